/*
 * Keeps the frame rate, id and attributes of formats as table rows and looks rates up by format
 * id. Waking makes the table and its index first, since the repair of rows with a zero rate that
 * follows needs them in place. Loading fills the member fields from the current row, and saving
 * writes them back with the attributes as JSON text.
 */
#include "ClipFormats.h"

#include "ClipStoreSupport.h"
#include "VellDAO.h"
#include "VellUtils.h"

namespace {

// Position 0 is `pk`, so these start at 1 and must keep the order of the table's columns.
enum Column : int {
    kFps = 1,
    kFormatID,
    kAttribs,
};

} // namespace

const QStringList& ClipFormats::columnNames()
{
    static const QStringList names = {QStringLiteral("fps"), QStringLiteral("format_id_str"), QStringLiteral("attribs")};
    return names;
}

const QString& ClipFormats::createTableSql()
{
    static const QString sql = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS `clip_formats` (`pk` integer PRIMARY KEY AUTOINCREMENT, `fps` float, "
        "`format_id_str` varchar(31), `attribs` text)");
    return sql;
}

void ClipFormats::wakeFromInit()
{
    VellActiveRecord::wakeFromInit();
    wakeTable(QString::fromLatin1(kTableName), createTableSql(), ConnectionSettings::RebuildableData);
    ClipStoreSupport::addIndexes(*this, QString::fromLatin1(kTableName), {QStringLiteral("format_id_str")});
    sanityCheckData();
}

void ClipFormats::nuInstance()
{
    VellActiveRecord::nuInstance();
    m_fps = 0;
    m_format_id_str.clear();
    m_attribsDict.clear();
}

void ClipFormats::loadFieldMembers()
{
    const QVariantList row = currentRow();
    m_fps = doubleAt(row, kFps);
    m_format_id_str = stringAt(row, kFormatID);
    m_attribsDict = VellUtils::dictFromJsonString(stringAt(row, kAttribs));
}

void ClipFormats::save()
{
    saveRowValues(columnNames(), {m_fps, m_format_id_str, VellUtils::jsonStringForDict(m_attribsDict)});
}

double ClipFormats::fpsForFormatIDstr(const QString& formatID)
{
    // Asked once per clip: the format's key is bound as the text its quoted
    // literal stood for, so the statement is compiled once.
    QString bound = sqlLiteralText(formatID);
    bound.remove(QChar(0));
    // In SQL a comparison with NULL is true for no row, while empty text can still match a row
    // whose id is empty.
    if (bound.isNull())
        bound = QStringLiteral("");
    doQueryWithValuesAndFetchResultsAs(
        QStringLiteral("SELECT `fps` FROM `clip_formats` WHERE `format_id_str` = ? ORDER BY `pk` ASC LIMIT 1"), {bound},
        ResultSingleColumnValues);
    if (myDao()->theResults().isEmpty())
        return kUnknownFormatFps;
    // A rate of 29.97 comes back as about 29.9699993, so an exact comparison with the double 29.97
    // fails.
    return static_cast<double>(static_cast<float>(ClipStoreSupport::firstDoubleResult(*this)));
}

double ClipFormats::firstValidFps()
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT MIN(`fps`) FROM `clip_formats` WHERE `fps` > 0"), ResultSingleColumnValues);
    return ClipStoreSupport::firstDoubleResult(*this);
}

void ClipFormats::sanityCheckData()
{
    const double fps = firstValidFps();
    // Rates of 0, 25 and 50 become 25, 25 and 50. A NULL rate does not equal 0 and stays as it is.
    if (fps > 0)
        doQuery(QStringLiteral("UPDATE `clip_formats` SET `fps` = %1 WHERE `fps` = 0").arg(sqlLiteral(fps)));
}
