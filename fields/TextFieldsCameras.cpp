// The camera rows "MultiCam01" to "MultiCam26" and the sound-track rows
// "SoundTrack01" to "SoundTrack48" of the field table. They keep the
// companion app's layout: a camera row stores its colour in label_default,
// its synced flag in input_style, its take in progress in addl_styles and so
// on (columnForMultiCamColumn). Flags and ids are texts ("1", "0").

#include "TextFields.h"

#include "HistoryUtils.h"
#include "VellDAO.h"
#include "VividodiPrefs.h"

#include <QHash>

namespace {

// Builds SQL text against the field table, using shared row filters so that camera and track
// queries select their rows the same way. Bulk changes are single UPDATE statements, while default
// colours are written row by row inside one transaction. Readers return texts, counts or lists,
// but the two loaders copy one row's columns into the object's members and leave the remaining
// members as they were. The synced flag steers the enabling writes: a synced camera is skipped
// until it has been unsynced.
constexpr int kCameraCount = 26;
constexpr int kSoundTrackCount = 48;

const QString kCameraRows = QStringLiteral("`name` LIKE 'MultiCam%'");
const QString kTrackRows = QStringLiteral("`name` LIKE 'SoundTrack%'");
// An empty text and "0" both mean that the camera has no take. A NULL column fails these
// comparisons too, so such rows are left out.
const QString kShotInProgress = QStringLiteral("`addl_styles` <> '' AND `addl_styles` <> '0'");

} // namespace

// Translates a companion column name to the real one, for example "multicam_roll" to "fieldtext".
// A name without an alias comes back unchanged, so real column names such as "label" can be passed
// as well; it is therefore no check that the column exists.
QString TextFields::columnForMultiCamColumn(const QString& column)
{
    static const QHash<QString, QString> aliases = {
        {QStringLiteral("multicam_color"), QStringLiteral("label_default")},
        {QStringLiteral("multicam_synced"), QStringLiteral("input_style")},
        {QStringLiteral("multicam_shotid"), QStringLiteral("addl_styles")},
        {QStringLiteral("multicam_visible"), QStringLiteral("flags")},
        {QStringLiteral("multicam_roll"), QStringLiteral("fieldtext")},
        {QStringLiteral("multicam_scriptLetter"), QStringLiteral("fieldsubtext")},
        {QStringLiteral("multicam_operator"), QStringLiteral("textList")},
        {QStringLiteral("multicam_model"), QStringLiteral("valuesList")},
    };
    return aliases.value(column, column);
}

QString TextFields::multiCamFieldNameForCamLetter(const QString& letter)
{
    return HistoryUtils::multiCamFieldNameForCamLetter(letter);
}

QString TextFields::multiCamFieldNameForIndex(qint64 index)
{
    return HistoryUtils::multiCamFieldNameForIndex(index);
}

bool TextFields::isValidCamLetter(const QString& text)
{
    // Only the first character decides, in either case: "b2" passes, "7A" does not. The empty test
    // must come first because at(0) needs a character.
    if (text.isEmpty())
        return false;
    const QChar first = text.at(0).toUpper();
    return first >= QLatin1Char('A') && first <= QLatin1Char('Z');
}

// ---- Camera reads ---------------------------------------------------------------------

QVariantMap TextFields::columnsOfFieldNamed(const QString& columns, const QString& fieldName)
{
    // The column list goes into the statement as it stands, so callers pass fixed, already quoted
    // lists; only the field name is escaped.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT %1 FROM %2 WHERE `name` = '%3' LIMIT 1")
                                 .arg(columns, table(), esc(resolvedFieldName(fieldName))),
                             ResultRowsAsDictionaries);
    const QVariantList rows = myDao()->theResults();
    // A missing row gives an empty map, which the loaders turn into empty texts instead of keeping
    // the values of the field loaded before.
    return rows.isEmpty() ? QVariantMap() : rows.first().toMap();
}

// Fills the members directly, without opening the row. The sub-text and input style are not among
// the columns read, so those members still hold what they held before the call.
void TextFields::loadCameraDataForFieldNamed(const QString& fieldName)
{
    const QVariantMap row = columnsOfFieldNamed(
        QStringLiteral("`label`, `label_default`, `addl_styles`, `flags`, `fieldtext`, `textList`, `valuesList`"),
        fieldName);
    const auto text = [&row](const char* column) { return row.value(QLatin1String(column)).toString(); };
    m_label = text("label");
    m_label_default = text("label_default");
    m_addl_styles = text("addl_styles");
    m_flags = text("flags");
    m_fieldtext = text("fieldtext");
    m_textList = text("textList");
    m_valuesList = text("valuesList");
}

QString TextFields::cameraColorStrForFieldNamed(const QString& fieldName)
{
    // Passes the alias, not the column: this relies on the reader accepting "multicam_color",
    // which stands for `label_default`.
    return stringFromColumnForFieldNamed(QStringLiteral("multicam_color"), fieldName);
}

// When several cameras share a label, the ascending order makes the lowest name win, such as
// MultiCam02 before MultiCam05. No match gives no field name.
QString TextFields::fieldNameForCameraLabel(const QString& label)
{
    return firstStringValue(QStringLiteral("SELECT `name` FROM %1 WHERE %2 AND `label` = '%3' ORDER BY `name` ASC LIMIT 1")
                                .arg(table(), kCameraRows, esc(label)));
}

QStringList TextFields::arrayOfChildShotIDsForMultiCamShotInProgress()
{
    // A multi-camera shot ID of 0 ends the call before any query, even if camera rows still hold
    // take ids.
    if (settings().multiCamShotID() == 0)
        return {};
    return stringValues(QStringLiteral("SELECT `addl_styles` FROM %1 WHERE %2 AND %3 ORDER BY upper(`name`) ASC")
                            .arg(table(), kCameraRows, kShotInProgress));
}

// Sorts the synced cameras by name in descending order and takes the first, so with MultiCam02 and
// MultiCam07 synced the result is 7. The two-digit numbers make text order equal number order.
// With no synced camera the result is 1.
qint64 TextFields::multiCamTrackMin()
{
    const QVariantList names = singleValues(
        QStringLiteral("SELECT `name` FROM %1 WHERE %2 AND `input_style` = '1' ORDER BY upper(`name`) DESC LIMIT 1")
            .arg(table(), kCameraRows));
    if (names.size() != 1)
        return 1;
    return names.first().toString().remove(QStringLiteral("MultiCam")).toLongLong();
}

qint64 TextFields::countMultiCamShotsInProgress()
{
    // The word 'NULL' stored as a text is excluded here, in addition to the empty text and "0"
    // that the shared condition rejects.
    return countOf(QStringLiteral("%1 AND %2 AND `addl_styles` <> 'NULL'").arg(kCameraRows, kShotInProgress));
}

qint64 TextFields::countSyncedMultiCamShotsInProgress()
{
    return countOf(QStringLiteral("%1 AND %2 AND `addl_styles` <> 'NULL' AND `input_style` = '1'")
                       .arg(kCameraRows, kShotInProgress));
}

qint64 TextFields::countSyncedMultiCams()
{
    return countOf(QStringLiteral("%1 AND `input_style` = '1'").arg(kCameraRows));
}

qint64 TextFields::countEnabledMultiCams()
{
    return countOf(QStringLiteral("%1 AND `flags` = '1'").arg(kCameraRows));
}

QStringList TextFields::enabledMultiCamNames()
{
    return stringValues(QStringLiteral("SELECT `name` FROM %1 WHERE %2 AND `flags` = '1' ORDER BY upper(`name`) ASC")
                            .arg(table(), kCameraRows));
}

QStringList TextFields::unsyncedMultiCamNames()
{
    return stringValues(
        QStringLiteral("SELECT `name` FROM %1 WHERE %2 AND `input_style` = '0' ORDER BY upper(`name`) ASC")
            .arg(table(), kCameraRows));
}

QStringList TextFields::allMultiCamNames()
{
    return stringValues(
        QStringLiteral("SELECT `name` FROM %1 WHERE %2 ORDER BY upper(`name`) ASC").arg(table(), kCameraRows));
}

// Each entry holds the row name first and the label second, following the column order of the
// SELECT. The query sets no order, so callers must not rely on one.
QList<QStringList> TextFields::syncedMultiCamsNamesAndLetters()
{
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `name`, `label` FROM %1 WHERE %2 AND `input_style` = '1'").arg(table(), kCameraRows),
        ResultRowsAsArrays);
    QList<QStringList> pairs;
    for (const QVariant& item : myDao()->theResults()) {
        const QVariantList row = item.toList();
        pairs << QStringList{row.value(0).toString(), row.value(1).toString()};
    }
    return pairs;
}

QStringList TextFields::multiCamScriptLabels()
{
    return stringValues(QStringLiteral("SELECT `fieldsubtext` FROM %1 WHERE %2").arg(table(), kCameraRows));
}

bool TextFields::canControlCameraAperture()
{
    // The sub-text serves as a switch: exactly "1" means yes, and anything else, including an
    // empty text, means no.
    return subTextForFieldNamed(QStringLiteral("Aperture")) == QLatin1String("1");
}

bool TextFields::canControlCameraFocus()
{
    return subTextForFieldNamed(QStringLiteral("DistanceTo")) == QLatin1String("1");
}

// ---- Camera writes ----------------------------------------------------------------------

void TextFields::enableAllMultiCams(bool enable)
{
    // A synced camera is in use and keeps its flag.
    doQuery(QStringLiteral("UPDATE %1 SET `flags` = '%2' WHERE %3 AND `input_style` <> '1'")
                .arg(table(), enable ? QStringLiteral("1") : QStringLiteral("0"), kCameraRows));
}

// Works in two steps, first enabling the three and then disabling the others. Both skip synced
// rows, so a synced MultiCam05 stays enabled and a synced, disabled MultiCam02 stays disabled.
// Call unsyncAllMultiCams first if every camera has to follow the reset.
void TextFields::resetMultiCamsToFirstThreeEnabled()
{
    doQuery(QStringLiteral("UPDATE %1 SET `flags` = '1' WHERE `name` IN ('MultiCam01', 'MultiCam02', 'MultiCam03') "
                           "AND `input_style` <> '1'")
                .arg(table()));
    doQuery(QStringLiteral("UPDATE %1 SET `flags` = '0' WHERE %2 AND `name` NOT IN ('MultiCam01', 'MultiCam02', "
                           "'MultiCam03') AND `input_style` <> '1'")
                .arg(table(), kCameraRows));
}

void TextFields::unsyncAllMultiCams()
{
    // Writes "0" and not an empty text because unsyncedMultiCamNames looks for exactly "0".
    doQuery(QStringLiteral("UPDATE %1 SET `input_style` = '0' WHERE %2").arg(table(), kCameraRows));
}

void TextFields::clearAllCameraColors()
{
    // A cleared camera colour is "0", whereas clearAllSoundTrackColors stores an empty text.
    doQuery(QStringLiteral("UPDATE %1 SET `label_default` = '0' WHERE %2").arg(table(), kCameraRows));
}

void TextFields::loadDefaultColorsIntoColumnForNamePattern(const QString& column, const QString& namePrefix, int rows)
{
    // One transaction holds all the row updates, 26 for cameras and 48 for tracks.
    beginTransaction();
    for (int n = 1; n <= rows; ++n) {
        // Rows beyond the end of the colour list get an empty text, so their old colour is
        // removed, not kept.
        const QString colour = n <= m_defaultCamColorsArray.size() ? m_defaultCamColorsArray.at(n - 1) : QString();
        // Pads the number to two digits to match the row names: 7 with the prefix "MultiCam" gives
        // "MultiCam07".
        const QString name = namePrefix + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        doQuery(QStringLiteral("UPDATE %1 SET `%2` = '%3' WHERE `name` = '%4'").arg(table(), column, esc(colour), name));
    }
    endTransaction();
}

void TextFields::loadDefaultCameraColors()
{
    loadDefaultColorsIntoColumnForNamePattern(QStringLiteral("label_default"), QStringLiteral("MultiCam"), kCameraCount);
}

void TextFields::loadDefaultCameraLabels()
{
    // Copies each row's own label into its script letter, replacing letters that were set by hand.
    doQuery(QStringLiteral("UPDATE %1 SET `fieldsubtext` = `label` WHERE %2").arg(table(), kCameraRows));
}

// ---- Sound tracks -------------------------------------------------------------------------

QStringList TextFields::soundTrackLabels()
{
    return stringValues(QStringLiteral("SELECT `label` FROM %1 WHERE %2 AND `name` <> 'SoundTrackPrefix' ORDER BY "
                                       "upper(`name`) ASC")
                            .arg(table(), kTrackRows));
}

// Shared reader behind the four track list methods. Entry 0 belongs to the first track, because
// the rows are sorted by name.
QStringList TextFields::trackColumnValues(const QString& column, qint64 count)
{
    // The column name becomes part of the statement, so it has to be a known column. A count of
    // zero or less gives an empty list without a query.
    if (count <= 0 || !isKnownColumn(column))
        return {};
    // The filter also matches SoundTrackPrefix, but digits sort before letters, so the numbered
    // rows come first and fill the limit.
    return stringValues(QStringLiteral("SELECT `%1` FROM %2 WHERE %3 ORDER BY `name` ASC LIMIT %4")
                            .arg(column, table(), kTrackRows, QString::number(count)));
}

QStringList TextFields::labelsForSoundTracksCount(qint64 count)
{
    return trackColumnValues(QStringLiteral("label"), count);
}

QStringList TextFields::enabledFlagsForSoundTracksCount(qint64 count)
{
    return trackColumnValues(QStringLiteral("flags"), count);
}

QStringList TextFields::textForSoundTracksCount(qint64 count)
{
    return trackColumnValues(QStringLiteral("fieldtext"), count);
}

QStringList TextFields::allTrackHexColorStrsForSoundTracksCount(qint64 count)
{
    return trackColumnValues(QStringLiteral("textList"), count);
}

// Makes the name list for an IN clause: a limit of 2 covers SoundTrack01 and SoundTrack02. The
// limit is not capped at the number of tracks; names without a row simply match nothing.
QString TextFields::soundTrackFieldNamesForLimit(qint64 limit)
{
    QVariantList names;
    for (qint64 n = 1; n <= limit; ++n)
        names << QStringLiteral("SoundTrack%1").arg(n, 2, 10, QLatin1Char('0'));
    return delimitedStringForDataInArray(names);
}

qint64 TextFields::countEnabledSoundTracksWithLimit(qint64 limit)
{
    return countOf(QStringLiteral("`name` IN (%1) AND `flags` = '1'").arg(soundTrackFieldNamesForLimit(limit)));
}

// The track counterpart of loadCameraDataForFieldNamed. It reads the sub-text but not
// `label_default`, `addl_styles` or `valuesList`, so those members keep their earlier content.
void TextFields::loadChannelDataForFieldNamed(const QString& fieldName)
{
    const QVariantMap row =
        columnsOfFieldNamed(QStringLiteral("`label`, `flags`, `fieldtext`, `fieldsubtext`, `textList`"), fieldName);
    const auto text = [&row](const char* column) { return row.value(QLatin1String(column)).toString(); };
    m_label = text("label");
    m_flags = text("flags");
    m_fieldtext = text("fieldtext");
    m_fieldsubtext = text("fieldsubtext");
    m_textList = text("textList");
}

void TextFields::clearAllSoundTrackColors()
{
    // Leaves SoundTrackPrefix alone, since it matches the name pattern without being a track.
    doQuery(QStringLiteral("UPDATE %1 SET `textList` = '' WHERE %2 AND `name` <> 'SoundTrackPrefix'")
                .arg(table(), kTrackRows));
}

void TextFields::loadDefaultSoundTrackColors()
{
    // Track colours live in `textList`, not in `label_default` as for cameras, but come from the
    // same default colour list.
    loadDefaultColorsIntoColumnForNamePattern(QStringLiteral("textList"), QStringLiteral("SoundTrack"),
                                              kSoundTrackCount);
}
