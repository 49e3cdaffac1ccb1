#include "Clips.h"

#include "AppServices.h"
#include "ClipFormats.h"
#include "ClipStoreSupport.h"
#include "HeldAnswers.h"
#include "VellDAO.h"
#include "VellUtils.h"

#include "Log.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>

#include <utility>

namespace {

// New rows that go in together while a writer adds many: SQLite runs one
// statement for them, not one for each.
constexpr int kRowsPerStatementWhileAdding = 64;

// Column positions of `clips`.
enum Column : int {
    kMatchDate = 1,
    kCreateDate,
    kCreateTime,
    kDuration,
    kStartTC,
    kEndTC,
    kFps,
    kDropFrame,
    kMulticamType,
    kAngleCount,
    kAngleIndex,
    kAssetID,
    kFormatID,
    kMediaFilename,
    kName,
    kAttribs,
    kOrigStartTC,
    kIsAudioClip,
    kUid,
};

// The columns later layouts added, with their declared types.
const QList<QStringList>& laterColumns()
{
    static const QList<QStringList> columns = {
        {QStringLiteral("origStartTC"), QStringLiteral("double")},
        {QStringLiteral("isAudioClip"), QStringLiteral("boolean")},
        {QStringLiteral("uid"), QStringLiteral("varchar(31)")},
    };
    return columns;
}

const QStringList kIndexedColumns = {
    QStringLiteral("matchDate"), QStringLiteral("startTC"), QStringLiteral("endTC"),
    QStringLiteral("asset_id_str"), QStringLiteral("format_id_str"), QStringLiteral("multicamType"),
};

// The rate a clip gets when neither clips nor formats know a valid one.
constexpr double kFallbackFps = 30.0;
// Drop frame exists only around 29.97 fps.
constexpr double kLowestDropFrameFps = 29.0;
constexpr double kHighestDropFrameFps = 30.5;

QString keyText(qint64 value)
{
    return QString::number(value);
}

} // namespace

// Implementation note: each row as the statement that opens it by its key
// gives it, so a row loaded from memory is the row loaded from the table.
// A clip row's values as the record's members take them.
struct ClipRowValues {
    qint64 userSort = 0;
    double matchDate = 0;
    double createDate = 0;
    double createTime = 0;
    double duration = 0;
    double startTC = 0;
    double endTC = 0;
    double fps = 0;
    bool dropFrame = false;
    qint64 multicamType = 0;
    qint64 angleCount = 0;
    qint64 angleIndex = 0;
    QString assetID;
    QString formatID;
    QString mediaFilename;
    QString name;
    QString attribs;
    // Instead of attribs: their stored text's bytes, read only when asked for.
    std::optional<QByteArray> attribsStored;
    double origStartTC = 0;
    bool isAudioClip = false;
    QString uid;
};

namespace {

QVariant variantOf(const QVariant& value)
{
    return value;
}

QVariant variantOf(const StoredValue& value)
{
    return value.toVariant();
}

// An export seldom reads a clip's attributes: a held row keeps their
// stored bytes.
void readAttribs(ClipRowValues& row, const QVariant& value)
{
    row.attribs = value.toString();
}

void readAttribs(ClipRowValues& row, const StoredValue& value)
{
    row.attribsStored = value.textBytes();
    if (!row.attribsStored)
        row.attribs = value.toString();
}

// The values of a row of `count` columns as `SELECT *` gives them, value(i)
// reading column i (a variant or a stored value, which convert alike); the
// columns an older, shorter table lacks read as empty.
template <class Value>
ClipRowValues clipRowValuesOf(int count, const Value& value)
{
    ClipRowValues row;
    const auto number = [&](int column) { return column < count ? value(column).toDouble() : 0.0; };
    const auto integer = [&](int column) { return column < count ? value(column).toLongLong() : 0; };
    const auto text = [&](int column) { return column < count ? value(column).toString() : QString(); };
    const auto flag = [&](int column) {
        return column < count && VellActiveRecord::boolFromNumber(variantOf(value(column)));
    };
    row.userSort = integer(1);
    row.matchDate = number(kMatchDate);
    row.createDate = number(kCreateDate);
    row.createTime = number(kCreateTime);
    row.duration = number(kDuration);
    row.startTC = number(kStartTC);
    row.endTC = number(kEndTC);
    // The column is declared float: the rate is read at single precision.
    row.fps = static_cast<double>(static_cast<float>(number(kFps)));
    row.dropFrame = flag(kDropFrame);
    row.multicamType = integer(kMulticamType);
    row.angleCount = integer(kAngleCount);
    row.angleIndex = integer(kAngleIndex);
    row.assetID = text(kAssetID);
    row.formatID = text(kFormatID);
    row.mediaFilename = text(kMediaFilename);
    row.name = text(kName);
    if (kAttribs < count)
        readAttribs(row, value(kAttribs));
    row.origStartTC = number(kOrigStartTC);
    row.isAudioClip = flag(kIsAudioClip);
    row.uid = text(kUid);
    return row;
}

} // namespace

struct Clips::HeldRows {
    // Converted once, when the rows are read: a clip is opened several times.
    QHash<qint64, ClipRowValues> byKey;
    // The keys of the rows whose angle index is not 0, as the table answers
    // it; kept in step by the two writers of the angle index.
    QSet<qint64> withAngles;
};

const QStringList& Clips::columnNames()
{
    static const QStringList names = {
        QStringLiteral("matchDate"), QStringLiteral("createDate"), QStringLiteral("createTime"),
        QStringLiteral("duration"), QStringLiteral("startTC"), QStringLiteral("endTC"),
        QStringLiteral("fps"), QStringLiteral("dropFrame"), QStringLiteral("multicamType"),
        QStringLiteral("angleCount"), QStringLiteral("angleIndex"), QStringLiteral("asset_id_str"),
        QStringLiteral("format_id_str"), QStringLiteral("mediaFilename"), QStringLiteral("name"),
        QStringLiteral("attribs"), QStringLiteral("origStartTC"), QStringLiteral("isAudioClip"),
        QStringLiteral("uid"),
    };
    return names;
}

const QString& Clips::createTableSql()
{
    static const QString sql = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS `clips` (`pk` integer PRIMARY KEY AUTOINCREMENT, `matchDate` double, "
        "`createDate` double, `createTime` double, `duration` double, `startTC` double, `endTC` double, "
        "`fps` float, `dropFrame` boolean, `multicamType` integer, `angleCount` integer, `angleIndex` integer, "
        "`asset_id_str` varchar(31), `format_id_str` varchar(31), `mediaFilename` varchar(255), "
        "`name` varchar(255), `attribs` text, `origStartTC` double, `isAudioClip` boolean, `uid` varchar(31))");
    return sql;
}

void Clips::wakeFromInit()
{
    VellActiveRecord::wakeFromInit();
    m_audioFileExtensionsArray = {
        QStringLiteral("aac"), QStringLiteral("aiff"), QStringLiteral("bwf"), QStringLiteral("caf"),
        QStringLiteral("caff"), QStringLiteral("mp3"), QStringLiteral("rf64"), QStringLiteral("wav"),
    };
    wakeTable(QString::fromLatin1(kTableName), createTableSql(), ConnectionSettings::RebuildableData);
    ClipStoreSupport::addIndexes(*this, QString::fromLatin1(kTableName), kIndexedColumns);
    if (needsDataUpgrade())
        upgradeAllData();
    else // the reader finds each media representation's clip by its uid
        addIndexToTableForFieldNamed(QString::fromLatin1(kTableName), QStringLiteral("uid"));
    if (m_onOpen == OnOpen::Repair)
        sanityCheckData();
}

bool Clips::needsDataUpgrade()
{
    if (VellActiveRecord::needsDataUpgrade())
        return true;
    QStringList names;
    for (const QStringList& column : laterColumns())
        names << column.first();
    return needToAddFields(names);
}

void Clips::upgradeAllData()
{
    addFields(laterColumns());
    addIndexToTableForFieldNamed(QString::fromLatin1(kTableName), QStringLiteral("uid"));
    sanityCheckData();
}

void Clips::sanityCheckData()
{
    sanityCheckData(myApp()->myClipFormats());
}

void Clips::sanityCheckData(ClipFormats* fallbackFormats)
{
    const QString dropFrameOutOfRange = QStringLiteral("`dropFrame` <> 0 AND (`fps` < %1 OR `fps` > %2)")
                                            .arg(sqlLiteral(kLowestDropFrameFps), sqlLiteral(kHighestDropFrameFps));
    const QString audioNamed = audioFilenameCondition();
    // It runs at every start: one scan tells whether any clip needs a
    // repair, so that clean clips, the usual case, are not scanned once per
    // repair. A sound file already marked needs none.
    QString anyRepair = QStringLiteral("`fps` = 0 OR (%1) OR `origStartTC` = 0").arg(dropFrameOutOfRange);
    if (!audioNamed.isEmpty())
        anyRepair += QStringLiteral(" OR ((%1) AND `isAudioClip` IS NOT 1)").arg(audioNamed);
    if (doQueryAndFetchResultsAs(QStringLiteral("SELECT 1 FROM `clips` WHERE %1 LIMIT 1").arg(anyRepair),
                                 ResultSingleColumnValues)
        && myDao()->theResults().isEmpty())
        return;

    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `clips` WHERE `fps` = 0 LIMIT 1"), ResultSingleColumnValues);
    if (!myDao()->theResults().isEmpty()) {
        double fps = firstValidFps();
        if (fps <= 0 && fallbackFormats)
            fps = fallbackFormats->firstValidFps();
        if (fps <= 0)
            fps = kFallbackFps;
        doQuery(QStringLiteral("UPDATE `clips` SET `fps` = %1 WHERE `fps` = 0").arg(sqlLiteral(fps)));
    }
    doQuery(QStringLiteral("UPDATE `clips` SET `dropFrame` = '0' WHERE %1").arg(dropFrameOutOfRange));
    doQuery(QStringLiteral("UPDATE `clips` SET `origStartTC` = `startTC` WHERE `origStartTC` = 0"));
    if (!audioNamed.isEmpty())
        doQuery(QStringLiteral("UPDATE `clips` SET `isAudioClip` = '1' WHERE %1").arg(audioNamed));
}

// A name whose lowered last characters are one of the endings, as
// `lower(name) LIKE '%.wav'` would find it (both know case only in ASCII),
// with each name lowered once per length of ending instead of once per
// ending, and only where the dot of such an ending stands: no other
// character lowers to one, and most names have their dot elsewhere.
QString Clips::audioFilenameCondition() const
{
    QMap<qsizetype, QStringList> endingsByLength;
    for (const QString& extension : m_audioFileExtensionsArray)
        endingsByLength[extension.size() + 1] << sqlLiteral(QLatin1Char('.') + extension.toLower());
    QStringList audioTests;
    for (auto it = endingsByLength.cbegin(); it != endingsByLength.cend(); ++it)
        audioTests << QStringLiteral("(substr(`mediaFilename`, -%1, 1) = '.' AND lower(substr(`mediaFilename`, -%1)) IN (%2))")
                          .arg(it.key())
                          .arg(it.value().join(QLatin1Char(',')));
    return audioTests.join(QLatin1String(" OR "));
}

// The repair's tests as they read the stored row. A value that is not a
// number is stored as NULL, which none of them finds; it counts here.
bool Clips::currentRowMayNeedRepair() const
{
    if (!(m_fps != 0) || !(m_origStartTC != 0))
        return true;
    if (m_dropFrame && !(m_fps >= kLowestDropFrameFps && m_fps <= kHighestDropFrameFps))
        return true;
    return !m_isAudioClip && mayEndAsAudioFilename(m_mediaFilename);
}

// Whether the repair's test may find a sound file's ending: it reads the
// last characters of the stored name, lowered in ASCII only, so a name it
// finds ends in those characters here too. Stored names lose their NULs.
bool Clips::mayEndAsAudioFilename(const QString& filename) const
{
    const qsizetype size = filename.size();
    for (const QString& extension : m_audioFileExtensionsArray) {
        const qsizetype dot = size - extension.size() - 1;
        if (dot >= 0 && filename.at(dot) == QLatin1Char('.')
            && QStringView(filename).sliced(dot + 1).compare(extension, Qt::CaseInsensitive) == 0)
            return true;
    }
    return filename.contains(QChar(0));
}

double Clips::firstValidFps()
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT MIN(`fps`) FROM `clips` WHERE `fps` > 0"), ResultSingleColumnValues);
    return ClipStoreSupport::firstDoubleResult(*this);
}

void Clips::nuInstance()
{
    VellActiveRecord::nuInstance();
    m_matchDate = 0;
    m_createDate = 0;
    m_createTime = 0;
    m_duration = 0;
    m_startTC = 0;
    m_endTC = 0;
    m_fps = 30;
    m_dropFrame = false;
    m_multicamType = OrdinaryAsset;
    m_angleCount = 0;
    m_angleIndex = 0;
    m_asset_id_str.clear();
    m_format_id_str.clear();
    m_mediaFilename.clear();
    m_name.clear();
    m_attribsDict.clear();
    m_attribsText.clear();
    m_attribsStored.reset();
    m_attribsUtf8.reset();
    m_attribsParsed = true;
    m_attribsTextIsWritten = false;
    m_origStartTC = 0;
    m_isAudioClip = false;
    m_uid.clear();
}

void Clips::loadFieldMembers()
{
    const QVariantList row = currentRow();
    loadRowValues(clipRowValuesOf(int(row.size()), [&row](int column) -> const QVariant& { return row.at(column); }));
}

void Clips::loadRowValues(const ClipRowValues& row)
{
    m_matchDate = row.matchDate;
    m_createDate = row.createDate;
    m_createTime = row.createTime;
    m_duration = row.duration;
    m_startTC = row.startTC;
    m_endTC = row.endTC;
    m_fps = row.fps;
    m_dropFrame = row.dropFrame;
    m_multicamType = row.multicamType;
    m_angleCount = row.angleCount;
    m_angleIndex = row.angleIndex;
    m_asset_id_str = row.assetID;
    m_format_id_str = row.formatID;
    m_mediaFilename = row.mediaFilename;
    m_name = row.name;
    // Most readers never look at the attributes: their text is read only
    // when they do.
    m_attribsDict.clear();
    m_attribsText = row.attribs;
    m_attribsStored = row.attribsStored;
    m_attribsUtf8.reset();
    m_attribsParsed = false;
    m_attribsTextIsWritten = false;
    m_origStartTC = row.origStartTC;
    m_isAudioClip = row.isAudioClip;
    m_uid = row.uid;
}

bool Clips::isAudioFilename(const QString& filename) const
{
    // A name without a folder has no suffix without a dot, and otherwise what
    // follows its last dot unless that is its first character; anything else
    // is left to QFileInfo.
    const qsizetype lastDot = filename.lastIndexOf(QLatin1Char('.'));
    if (lastDot < 0 && !filename.contains(QLatin1Char('/')))
        return false;
    const bool plainName = lastDot > 0 && !filename.contains(QLatin1Char('/'));
    const QString extension = (plainName ? filename.mid(lastDot + 1) : QFileInfo(filename).suffix()).toLower();
    return !extension.isEmpty() && m_audioFileExtensionsArray.contains(extension);
}

void Clips::save()
{
    m_held.reset();
    if (m_origStartTC == 0)
        m_origStartTC = m_startTC;
    m_isAudioClip = isAudioFilename(m_mediaFilename);
    m_savedRowMayNeedRepair = m_savedRowMayNeedRepair || currentRowMayNeedRepair();
    const bool textIsWritten = m_attribsTextIsWritten && !m_attribsParsed;
    // A new row of the own statements takes written UTF-8 as it is.
    const bool storesUtf8 = textIsWritten && m_attribsUtf8 && pk() == 0 && m_inserter;
    const QString attribs = storesUtf8 ? QString()
        : !textIsWritten              ? VellUtils::jsonStringForDict(attribsDict())
        : m_attribsUtf8               ? QString::fromUtf8(*m_attribsUtf8)
                                      : m_attribsText;
    if (storesUtf8) {
        setPk(m_inserter->insertSpelled(*this, [this](ClipStoreSupport::SpelledValues& row) { spellRow(row, *m_attribsUtf8); }));
        if (!m_addingRows && !m_inserter->writeWaitingRows(*this))
            setPk(0);
    } else if (pk() == 0 && m_inserter) {
        setPk(m_inserter->insertSpelled(*this, [this, &attribs](ClipStoreSupport::SpelledValues& row) { spellRow(row, attribs); }));
        if (!m_addingRows && !m_inserter->writeWaitingRows(*this))
            setPk(0);
    } else {
        saveRowValues(columnNames(), {
            m_matchDate, m_createDate, m_createTime, m_duration, m_startTC, m_endTC, m_fps, m_dropFrame,
            m_multicamType, m_angleCount, m_angleIndex, m_asset_id_str, m_format_id_str, m_mediaFilename, m_name,
            attribs, m_origStartTC, m_isAudioClip, m_uid,
        });
    }
}

// The columns after the key, as a variant of each would be spelled.
void Clips::spellRow(ClipStoreSupport::SpelledValues& row, const QString& attribs) const
{
    spellRow(row, [&row, &attribs] { row.appendString(attribs); });
}

void Clips::spellRow(ClipStoreSupport::SpelledValues& row, const QByteArray& attribsUtf8) const
{
    spellRow(row, [&row, &attribsUtf8] { row.appendUtf8(attribsUtf8); });
}

void Clips::spellRow(ClipStoreSupport::SpelledValues& row, const std::function<void()>& spellAttribs) const
{
    for (const double value : {m_matchDate, m_createDate, m_createTime, m_duration, m_startTC, m_endTC, m_fps})
        row.appendDouble(value);
    row.appendInteger(m_dropFrame ? 1 : 0);
    row.appendInteger(m_multicamType);
    row.appendInteger(m_angleCount);
    row.appendInteger(m_angleIndex);
    for (const QString* text : {&m_asset_id_str, &m_format_id_str, &m_mediaFilename, &m_name})
        row.appendString(*text);
    spellAttribs();
    row.appendDouble(m_origStartTC);
    row.appendInteger(m_isAudioClip ? 1 : 0);
    row.appendString(m_uid);
}

void Clips::writeThroughOwnStatements(qint64 firstKey)
{
    m_inserter = std::make_shared<ClipStoreSupport::RowInserter>(QString::fromLatin1(kTableName), columnNames(),
                                                                 firstKey, kRowsPerStatementWhileAdding);
    m_inserter->writeFullStatementsApart();
}

void Clips::beginAddingRows()
{
    m_addingRows = m_inserter != nullptr;
}

bool Clips::endAddingRows()
{
    m_addingRows = false;
    return !m_inserter || m_inserter->writeWaitingRows(*this);
}

bool Clips::hasOwnStatementFailed() const
{
    return m_inserter && m_inserter->hasFailed();
}

QString Clips::ownStatementFailure() const
{
    return m_inserter ? m_inserter->firstFailure() : QString();
}

void Clips::deleteRecordWithID(qint64 pk)
{
    m_held.reset();
    beginTransaction();
    VellActiveRecord::deleteRecordWithID(pk);
    if (hasExistingTableNamed(QStringLiteral("clip_tags")))
        doQuery(QStringLiteral("DELETE FROM `clip_tags` WHERE `parent_id` = '%1' AND `parent_type` IN ('a', 'c')").arg(keyText(pk)));
    endTransaction();
}

QString Clips::usableSortKey(const QString& sortKey)
{
    if (sortKey == QLatin1String(kMatchCountSortKey) || sortKey == QLatin1String("pk") || columnNames().contains(sortKey))
        return sortKey;
    return QString::fromLatin1(kDefaultSortKey);
}

QVariantList Clips::idsForPictureClipsSoundClipsSortedByAscending(bool pictureClips, bool soundClips,
                                                                 const QString& sortKey, bool ascending)
{
    QString where;
    if (pictureClips && !soundClips)
        where = QStringLiteral(" WHERE c.`isAudioClip` = 0");
    else if (soundClips && !pictureClips)
        where = QStringLiteral(" WHERE c.`isAudioClip` = 1");

    const QString direction = ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
    const QString key = usableSortKey(sortKey);
    QString order;
    if (key == QLatin1String(kMatchCountSortKey)) {
        if (hasExistingTableNamed(QStringLiteral("clip_log_matches")))
            order = QStringLiteral("(SELECT COUNT(*) FROM `clip_log_matches` m WHERE m.`clip_id` = c.`pk`) %1").arg(direction);
        else
            order = QStringLiteral("c.`pk` %1").arg(direction);
    } else if (key == QLatin1String("multicamType")) {
        order = QStringLiteral("c.`multicamType` %1, c.`isAudioClip` %1, c.`mediaFilename` ASC").arg(direction);
    } else {
        order = QStringLiteral("c.`%1` %2").arg(key, direction);
    }
    // Rows that tie keep the order they were imported in.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT c.`pk` FROM `clips` c%1 ORDER BY %2, c.`pk` ASC").arg(where, order),
                             ResultSingleColumnValues);
    return myDao()->theResults();
}

QVariantList Clips::idsForClipsSortedByAscending(const QString& sortKey, bool ascending)
{
    return idsForPictureClipsSoundClipsSortedByAscending(true, true, sortKey, ascending);
}

QString Clips::timecodeStrFromColumnForRecordWithID(const QString& column, qint64 pk)
{
    return timecodeStrFromColumnForRecordWithIDMinusTime(column, pk, 0);
}

QString Clips::timecodeStrFromColumnForRecordWithIDMinusTime(const QString& column, qint64 pk, double seconds)
{
    Q_UNUSED(seconds);
    const QString none = QStringLiteral("-");
    const qsizetype index = columnNames().indexOf(column);
    if (index < 0)
        return none;
    // The key is bound as the quoted text it stood for: compiled once per column.
    doQueryWithValuesAndFetchResultsAs(
        QStringLiteral("SELECT `%1`, `fps`, `dropFrame` FROM `clips` WHERE `pk` = ? LIMIT 1").arg(column), {keyText(pk)},
        ResultRowsAsArrays);
    const QVariantList& results = myDao()->theResults();
    if (results.isEmpty())
        return none;
    const QVariantList row = results.first().toList();
    const double fps = static_cast<double>(static_cast<float>(row.value(1).toDouble()));
    return VellUtils::stringFromTimeWithColonsFPSDropFrame(row.value(0).toDouble(), true, fps, boolFromNumber(row.value(2)));
}

bool Clips::isAudioClipForRecordID(qint64 pk)
{
    return boolFromNumber(valueFromColumnForRecordWithID(QStringLiteral("isAudioClip"), pk));
}

QVariantList Clips::idsWhere(const QVariantList& ids, const QString& condition)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `clips` WHERE `pk` IN (%1) AND (%2)")
                                 .arg(delimitedStringForDataInArray(QVariantList(ids)), condition),
                             ResultSingleColumnValues);
    return ClipStoreSupport::keysInOrderOf(ids, myDao()->theResults());
}

QVariantList Clips::idsForClipIDsInArrayWhere(const QVariantList& ids, const QString& condition)
{
    return idsWhere(ids, condition);
}

QVariantList Clips::idsForPictureClipIDsInArray(const QVariantList& ids)
{
    return idsWhere(ids, QStringLiteral("`isAudioClip` = 0"));
}

QVariantList Clips::idsForDateRevertableClipIDsInArray(const QVariantList& ids)
{
    return idsWhere(ids, QStringLiteral("`matchDate` <> `createDate`"));
}

QVariantList Clips::idsForTCRevertableClipIDsInArray(const QVariantList& ids)
{
    return idsWhere(ids, QStringLiteral("`startTC` <> `origStartTC`"));
}

void Clips::revertDatesForClipIDs(const QVariantList& ids)
{
    doQuery(QStringLiteral("UPDATE `clips` SET `matchDate` = `createDate` WHERE `pk` IN (%1)")
                .arg(delimitedStringForDataInArray(ids)));
}

void Clips::revertTimecodeForClipIDs(const QVariantList& ids)
{
    doQuery(QStringLiteral("UPDATE `clips` SET `startTC` = `origStartTC`, `endTC` = `origStartTC` + `duration` WHERE `pk` IN (%1)")
                .arg(delimitedStringForDataInArray(ids)));
}

void Clips::resetAllMultiCamAngleIndexes()
{
    // Usually no clip has an angle set: while the rows are held, which ones
    // do is known without reading the table, and nothing needs writing.
    if (m_held) {
        if (m_held->withAngles.isEmpty())
            return;
        QVariantList changed;
        for (const qint64 pk : std::as_const(m_held->withAngles))
            changed.append(pk);
        m_held->withAngles.clear();
        doQuery(QStringLiteral("UPDATE `clips` SET `angleIndex` = '0' WHERE `angleIndex` <> 0"));
        refreshHeldRows(changed);
        return;
    }
    doQuery(QStringLiteral("UPDATE `clips` SET `angleIndex` = '0' WHERE `angleIndex` <> 0"));
}

void Clips::saveAngleIndexForRecordWithID(qint64 angleIndex, qint64 pk)
{
    saveIntegerToTableFieldForRecordWithID(angleIndex, QStringLiteral("angleIndex"), pk);
    if (m_held) {
        if (angleIndex != 0)
            m_held->withAngles.insert(pk);
        else
            m_held->withAngles.remove(pk);
    }
    refreshHeldRows({pk});
}

// ---- Rows held for reading ----------------------------------------------------

bool Clips::holdRowsForReading()
{
    holdRowsRead(readRowsForReading(ReadAlongside::onConnectionOf(*myDao())));
    return m_held != nullptr;
}

std::shared_ptr<Clips::HeldRows> Clips::readRowsForReading(const ReadAlongside::StepRows& step)
{
    auto held = std::make_shared<HeldRows>();
    if (!holdRowsOfQuery(*held, QStringLiteral("SELECT * FROM `clips`"), step))
        return nullptr;
    const auto angled = [&held](sqlite3_stmt* statement) {
        held->withAngles.insert(StoredValue(statement, 0).toLongLong());
    };
    const bool read = step(QStringLiteral("SELECT `pk` FROM `clips` WHERE `angleIndex` <> 0"), angled);
    return read ? held : nullptr;
}

void Clips::holdRowsRead(std::shared_ptr<HeldRows> rows)
{
    m_held = std::move(rows);
}

void Clips::releaseRowsForReading()
{
    m_held.reset();
}

bool Clips::holdRowsOfQuery(HeldRows& held, const QString& sql, const ReadAlongside::StepRows& step)
{
    return step(sql, [&held](sqlite3_stmt* statement) {
        const int count = sqlite3_column_count(statement);
        if (count < 1)
            return;
        held.byKey.insert(StoredValue(statement, 0).toLongLong(),
                          clipRowValuesOf(count, [statement](int column) { return StoredValue(statement, column); }));
    });
}

void Clips::refreshHeldRows(const QVariantList& ids)
{
    if (!m_held)
        return;
    for (const QVariant& id : ids) {
        const qint64 key = id.toLongLong();
        m_held->byKey.remove(key);
        // The key is a number, spelt as one.
        if (!holdRowsOfQuery(*m_held, QStringLiteral("SELECT * FROM `clips` WHERE `pk` = %1 LIMIT 1").arg(key),
                             ReadAlongside::onConnectionOf(*myDao()))) {
            m_held.reset();
            return;
        }
    }
}

void Clips::openWithRow(const QVariantList& row)
{
    // As the statement that opens it by its key would leave it.
    myDao()->theResults() = QVariantList{QVariant(row)};
    loadFromResults();
}

void Clips::openWithIntegerID(qint64 pk)
{
    if (!m_held) {
        VellActiveRecord::openWithIntegerID(pk);
        return;
    }
    const auto found = m_held->byKey.constFind(pk);
    if (found == m_held->byKey.cend()) {
        // As the statement would leave them: no row.
        myDao()->theResults().clear();
        nuInstance();
        return;
    }
    // As loadAfterOpen reads the row.
    setPk(pk);
    setUserSort(found->userSort);
    loadRowValues(*found);
}

QVariantMap Clips::attribsDict() const
{
    if (!m_attribsParsed) {
        // Stored bytes read as the held value would have read them.
        const QString text = m_attribsStored
            ? StoredValue(SQLITE_TEXT, 0, 0, m_attribsStored->constData(), int(m_attribsStored->size())).toString()
            : m_attribsUtf8 ? QString::fromUtf8(*m_attribsUtf8)
                            : m_attribsText;
        m_attribsDict = VellUtils::dictFromJsonString(text);
        m_attribsText.clear();
        m_attribsStored.reset();
        m_attribsUtf8.reset();
        m_attribsParsed = true;
    }
    return m_attribsDict;
}

void Clips::setAttribsJsonText(const QString& text)
{
    m_attribsDict.clear();
    m_attribsText = text;
    m_attribsStored.reset();
    m_attribsUtf8.reset();
    m_attribsParsed = false;
    m_attribsTextIsWritten = true;
}

void Clips::setAttribsJsonUtf8(const QByteArray& text)
{
    setAttribsJsonText(QString());
    m_attribsUtf8 = text;
}

void Clips::setAttribsDict(const QVariantMap& v)
{
    m_attribsDict = v;
    m_attribsText.clear();
    m_attribsStored.reset();
    m_attribsUtf8.reset();
    m_attribsParsed = true;
    m_attribsTextIsWritten = false;
}

qint64 Clips::idForClipWithUUID(const QString& uid)
{
    if (uid.isEmpty())
        return 0;
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `clips` WHERE `uid` = '%1'").arg(escape_str(uid)),
                             ResultSingleColumnValues);
    const QVariantList& results = myDao()->theResults();
    return results.size() == 1 ? results.first().toLongLong() : 0;
}

void Clips::markMultiChildrenForAssetRefStr(const QString& assetID)
{
    doQuery(QStringLiteral("UPDATE `clips` SET `multicamType` = '%1' WHERE `asset_id_str` = '%2'")
                .arg(keyText(MulticamChild), escape_str(assetID)));
}
