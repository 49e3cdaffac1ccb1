// The texts of the companion slate app's field link: each field travels as
// its three-character command code followed directly by its data, and the
// sync list brings a device up to date with every coded field at once. The
// texts are the peer's wire format, so their shape is fixed to the character.
//
// Values inside one field's data are joined by "<^>". A script-camera field
// carries per-camera values that are themselves joined by "<^>"; inside its
// data those become "<_>", so its label and its text stay two values.
//
// Each sync entry is one concatenation made by the database: a NULL in any
// of its columns makes the whole entry empty, and such an entry keeps its
// place in the list.

#include "TextFields.h"

#include "VellDAO.h"

namespace {

const QString kValueSeparator = QStringLiteral("<^>");
const QString kScriptCameraSeparator = QStringLiteral("<_>");

constexpr qsizetype kCommandCodeLength = 3;

// Rows that take part in the link at all.
const QString kHasCode = QStringLiteral("`mcp` <> '' AND `mcp` IS NOT NULL");

// The SQL concatenation of `mcp` and the columns, joined by the separator.
QString commandExpression(const QStringList& columns)
{
    QStringList quoted;
    for (const QString& column : columns)
        quoted << QLatin1Char('`') + column + QLatin1Char('`');
    return QStringLiteral("`mcp` || ") + quoted.join(QStringLiteral(" || '<^>' || "));
}

const QStringList kFilenameColumns = {QStringLiteral("input_style"), QStringLiteral("fieldtext"),
                                      QStringLiteral("fieldsubtext")};

const QStringList kCameraColumns = {
    QStringLiteral("label"),     QStringLiteral("label_default"), QStringLiteral("input_style"),
    QStringLiteral("addl_styles"), QStringLiteral("flags"),       QStringLiteral("fieldtext"),
    QStringLiteral("textList"),  QStringLiteral("valuesList"),
};

QString scriptCameraData(const QString& label, const QString& text)
{
    return QString(label).replace(kValueSeparator, kScriptCameraSeparator) + kValueSeparator
        + QString(text).replace(kValueSeparator, kScriptCameraSeparator);
}

} // namespace

// ---- Codes and names -------------------------------------------------------------------

QString TextFields::fieldNameForMCP(const QString& code)
{
    if (code.size() != kCommandCodeLength)
        return QString(QLatin1String(""));
    const QStringList names = stringValues(
        QStringLiteral("SELECT `name` FROM %1 WHERE `mcp` = '%2' ORDER BY `pk` LIMIT 1").arg(table(), esc(code)));
    return names.isEmpty() ? QString(QLatin1String("")) : names.first();
}

QString TextFields::mcpForFieldName(const QString& fieldName)
{
    return stringFromColumnForFieldNamed(QStringLiteral("mcp"), fieldName);
}

// ---- One field ------------------------------------------------------------------------------

QString TextFields::wifiCommandAndDataForFieldName(const QString& fieldName)
{
    const QString name = resolvedFieldName(fieldName);
    return mcpForFieldName(name) + wifiDataForFieldName(name);
}

QString TextFields::wifiDataForFieldName(const QString& fieldName)
{
    const QString name = resolvedFieldName(fieldName);
    if (name == QLatin1String("Filename") || name.startsWith(QLatin1String("MultiFile")))
        return wifiFilenameDataForFieldName(name);
    if (name.startsWith(QLatin1String("MultiCam"))) {
        openForFieldNamed(name);
        return QStringList{m_label, m_label_default, m_input_style, m_addl_styles, m_flags, m_fieldtext, m_textList,
                           m_valuesList}
            .join(kValueSeparator);
    }
    if (name.startsWith(QLatin1String("ScriptCamera"))) {
        openForFieldNamed(name);
        return scriptCameraData(m_label, m_fieldtext);
    }
    if (name.startsWith(QLatin1String("SoundFile")))
        return wifiFilenameDataForFieldName(name);
    if (name.startsWith(QLatin1String("SoundTrack"))) {
        openForFieldNamed(name);
        return QStringList{m_flags, m_fieldtext, m_fieldsubtext, m_textList}.join(kValueSeparator);
    }
    return textForFieldNamed(name);
}

QString TextFields::wifiFilenameDataForFieldName(const QString& fieldName)
{
    openForFieldNamed(fieldName);
    return QStringList{m_input_style, m_fieldtext, m_fieldsubtext}.join(kValueSeparator);
}

// ---- The sync list ----------------------------------------------------------------------------

QStringList TextFields::syncEntries(const QString& expression, const QString& condition, const QString& order)
{
    // IFNULL keeps an entry with a NULL column in its place, as the empty text.
    return stringValues(QStringLiteral("SELECT IFNULL(%1, '') FROM %2 WHERE (%3) AND %4%5")
                            .arg(expression, table(), condition, kHasCode,
                                 order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order));
}

QStringList TextFields::wifiSyncData()
{
    const QString byName = QStringLiteral("upper(`name`)");
    QStringList entries;

    QString general = QStringLiteral(
        "IFNULL(`category`, '') <> 'Project' AND `name` NOT LIKE 'Multi%' AND `name` NOT LIKE 'ScriptCamera%' "
        "AND `name` NOT LIKE 'SoundTrack%' AND `name` NOT LIKE '%File%'");
    if (!m_hasScriptPlugin)
        general += QStringLiteral(" AND IFNULL(`category`, '') <> 'Script'");
    entries << syncEntries(QStringLiteral("`mcp` || `fieldtext`"), general, QStringLiteral("`pk`"));

    if (m_hasSoundPlugin) {
        entries << syncEntries(commandExpression({QStringLiteral("flags"), QStringLiteral("fieldtext"),
                                                  QStringLiteral("fieldsubtext")}),
                               QStringLiteral("`name` LIKE 'SoundTrack%' AND `name` <> 'SoundTrackPrefix'"), byName);
    }

    QString filenames = QStringLiteral("`name` = 'Filename'");
    if (m_hasSoundPlugin)
        filenames += QStringLiteral(" OR `name` IN ('SoundFileOne', 'SoundFileTwo')");
    if (m_hasMultiCamPlugin)
        filenames += QStringLiteral(" OR `name` LIKE 'MultiFile%'");
    entries << syncEntries(commandExpression(kFilenameColumns), filenames, byName);

    entries << wifiSyncDataForMultiCams();
    if (m_hasMultiCamPlugin) {
        entries << syncEntries(commandExpression(kFilenameColumns), QStringLiteral("`name` LIKE 'MultiFile%'"),
                               byName);
    }
    entries << wifiSyncDataForScriptCameras();
    return entries;
}

QStringList TextFields::wifiSyncDataForMultiCams()
{
    if (!m_hasMultiCamPlugin)
        return {};
    return syncEntries(commandExpression(kCameraColumns), QStringLiteral("`name` LIKE 'MultiCam%'"),
                       QStringLiteral("upper(`name`)"));
}

QStringList TextFields::wifiSyncDataForScriptCameras()
{
    if (!m_hasScriptPlugin)
        return {};
    // The same shape as scriptCameraData, made by the database.
    const QString expression = QStringLiteral(
        "`mcp` || replace(`label`, '<^>', '<_>') || '<^>' || replace(`fieldtext`, '<^>', '<_>')");
    return syncEntries(expression,
                       QStringLiteral("`name` LIKE 'ScriptCamera%' AND `name` NOT IN ('scriptCameraIndex', "
                                      "'scriptCameraNotes')"),
                       QString());
}
