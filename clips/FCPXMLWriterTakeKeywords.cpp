// The keywords a matched take puts on its clip: the keyword notes the
// logger typed, then one short text per keyword field the user switched on
// in the field catalogue, in the catalogue's order. Each text starts with a
// symbol of its kind so that the editor's keyword list groups them.

#include "FCPXMLWriter.h"

#include "AppServices.h"
#include "History.h"
#include "HistoryFields.h"
#include "LocalizedStrings.h"
#include "Projects.h"
#include "ShotNotes.h"
#include "TextFields.h"
#include "VellUtilsVersion.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <functional>

namespace {

const QString kMarkerSymbol = QStringLiteral("\u2691");     // black flag
const QString kFlagSymbol = QStringLiteral("\u25A0");       // black square
const QString kRatingSymbol = QStringLiteral("\u2729");     // outlined white star
const QString kProductionSymbol = QStringLiteral("\u25C9"); // fisheye
const QString kFieldSymbol = QStringLiteral("\u25AB");      // white small square
const QString kSoundSymbol = QStringLiteral("\u25C6");      // black diamond

// The lowest three indicator bits (MOS, interior, exterior) have keywords of
// their own.
constexpr qint64 kOwnKeywordBits = 0x7;

QString localized(const char* key)
{
    return NSLocalizedString(QString::fromLatin1(key));
}

// "Shutter Speed" from "SHUTTER SPEED": each word's first letter upper case,
// the rest lower case.
QString capitalizedWords(const QString& text)
{
    QString out = text.toLower();
    bool wordStart = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            c = c.toUpper();
            wordStart = false;
        }
    }
    return out;
}

// "<symbol> <name>: <value>", or nothing when the value is empty.
QString fieldText(const QString& symbol, const QString& name, const QString& value)
{
    return value.isEmpty() ? QString() : symbol + QLatin1Char(' ') + name + QStringLiteral(": ") + value;
}

struct TakeContext {
    History& take;
    Projects* project;
    TextFields* textFields;
    QString markerText;
    qint64 shotID = 0;
    // The labels asked for so far in this export, by field.
    QHash<const char*, QString>* labels = nullptr;

    QString label(const char* field) const
    {
        return capitalizedWords(rawLabel(field));
    }
    QString rawLabel(const char* field) const
    {
        if (!textFields)
            return QString::fromLatin1(field);
        const auto known = labels->constFind(field);
        if (known != labels->cend())
            return *known;
        return *labels->insert(field, textFields->labelForFieldNamed(QString::fromLatin1(field)));
    }
    QString projectValue(QString (Projects::*getter)() const) const
    {
        return project ? (project->*getter)() : QString();
    }
};

struct KeywordEntry {
    const char* key;
    std::function<QString(const TakeContext&)> text;
};

// A slate field shown with its capitalized label.
KeywordEntry slateField(const char* key, const char* field, QString (Shots::*getter)() const)
{
    return {key, [field, getter](const TakeContext& c) { return fieldText(kFieldSymbol, c.label(field), (c.take.*getter)()); }};
}

KeywordEntry soundField(const char* key, const char* field, QString (Shots::*getter)() const)
{
    return {key, [field, getter](const TakeContext& c) { return fieldText(kSoundSymbol, c.label(field), (c.take.*getter)()); }};
}

KeywordEntry projectField(const char* key, const char* field, const QString& symbol,
                          QString (Projects::*getter)() const)
{
    return {key, [field, symbol, getter](const TakeContext& c) {
                return fieldText(symbol, c.label(field), c.projectValue(getter));
            }};
}

QString flagText(bool on, const char* key)
{
    return on ? kFlagSymbol + QLatin1Char(' ') + localized(key) : QString();
}

QString ratingText(qint64 rating, const char* key)
{
    if (rating < 1)
        return QString();
    return kRatingSymbol + QLatin1Char(' ') + localized(key) + QLatin1Char(' ') + History::starsStringWithCount(rating);
}

// In the order in which a catalogue key is compared with them: the first
// entry whose key the catalogue key ends with makes the text.
const QList<KeywordEntry>& keywordTable()
{
    static const QList<KeywordEntry> table = {
        {"k_MarkerNotes", [](const TakeContext& c) { return c.markerText; }},
        {"k_FalseTakeStr",
         [](const TakeContext& c) { return flagText(c.take.take().endsWith(QLatin1String("k_FT")), "FalseTake"); }},
        {"k_CircledTakeStr",
         [](const TakeContext& c) {
             return c.take.circledTake() ? kRatingSymbol + QLatin1Char(' ') + localized("Circled") : QString();
         }},
        {"k_VideoQuality", [](const TakeContext& c) { return ratingText(c.take.pictureRating(), "Picture"); }},
        {"k_AudioQuality", [](const TakeContext& c) { return ratingText(c.take.soundRating(), "Sound"); }},
        {"k_Production",
         [](const TakeContext& c) {
             return QLatin1Char(' ') + kProductionSymbol + QLatin1Char(' ') + c.take.projectNameForShotID(c.shotID);
         }},
        {"k_Director",
         [](const TakeContext& c) { return fieldText(kFieldSymbol, localized("Director"), c.take.director()); }},
        {"k_Dp", [](const TakeContext& c) { return fieldText(kFieldSymbol, localized("DP"), c.take.dp()); }},
        slateField("k_Cam", "Cam", &Shots::cam),
        slateField("k_Slate", "Slate", &Shots::slate),
        slateField("k_Roll", "Roll", &Shots::roll),
        slateField("k_Scene", "Scene", &Shots::scene),
        slateField("k_Take", "Take", &Shots::take),
        slateField("k_Title", "Title", &Shots::title),
        slateField("k_Data1", "Data1", &Shots::data1),
        slateField("k_Data2", "Data2", &Shots::data2),
        slateField("k_Data3", "Data3", &Shots::data3),
        slateField("k_Data4", "Data4", &Shots::data4),
        slateField("k_Data5", "Data5", &Shots::data5),
        slateField("k_Data6", "Data6", &Shots::data6),
        {"k_Interior", [](const TakeContext& c) { return flagText(c.take.interiorIndicator(), "InteriorShot"); }},
        {"k_Exterior", [](const TakeContext& c) { return flagText(c.take.exteriorIndicator(), "ExteriorShot"); }},
        {"k_Night",
         [](const TakeContext& c) {
             const qint64 bits = c.take.shotIndicators() & ~kOwnKeywordBits;
             if (bits == 0)
                 return QString();
             const QDateTime date = QDateTime::fromMSecsSinceEpoch(qint64(c.take.dateCreated() * 1000), Qt::LocalTime);
             const QString words = VellUtils::guiStrForShotIndicatorsDate(int(bits), date);
             return words.isEmpty() ? QString() : kFlagSymbol + QLatin1Char(' ') + words;
         }},
        {"k_MOS", [](const TakeContext& c) { return flagText(c.take.soundIndicator(), "MOSshot"); }},
        {"k_UserBits",
         [](const TakeContext& c) { return fieldText(kFlagSymbol, localized("Userbits"), c.take.userBits()); }},
        {"k_GeoCity", [](const TakeContext& c) { return fieldText(kFieldSymbol, localized("City"), c.take.geoCity()); }},
        {"k_GeoState",
         [](const TakeContext& c) { return fieldText(kFieldSymbol, localized("State"), c.take.geoState()); }},
        {"k_Date",
         [](const TakeContext& c) {
             if (!(c.take.dateCreated() > 0))
                 return QString();
             return fieldText(kFlagSymbol, localized("Date"), myApp()->stringFromDateDouble(c.take.dateCreated()));
         }},
        {"k_Fps", [](const TakeContext& c) { return fieldText(kFieldSymbol, c.rawLabel("Fps"), c.take.fps()); }},
        {"k_Resolution",
         [](const TakeContext& c) { return fieldText(kFlagSymbol, c.label("Resolution"), c.take.resolution()); }},
        {"k_ISO_Speed",
         [](const TakeContext& c) { return fieldText(kFieldSymbol, c.rawLabel("ISO_Speed"), c.take.isoSpeedText()); }},
        slateField("k_Aperture", "Aperture", &Shots::apertureText),
        slateField("k_ShutterSpeed", "ShutterSpeed", &Shots::shutterSpeedText),
        slateField("k_WhiteBalance", "WhiteBalance", &Shots::whiteBalanceText),
        slateField("k_LensText", "LensText", &Shots::lensText),
        slateField("k_FocalLength", "FocalLength", &Shots::focalLengthText),
        slateField("k_CameraHeight", "CameraHeight", &Shots::cameraHeightText),
        slateField("k_CameraAngle", "CameraAngle", &Shots::cameraAngleText),
        slateField("k_DistanceTo", "DistanceTo", &Shots::distanceToText),
        slateField("k_Filters", "Filters", &Shots::filtersText),
        projectField("k_episode", "episode", kFieldSymbol, &Projects::episode),
        projectField("k_producer", "producer", kFieldSymbol, &Projects::producer),
        projectField("k_client", "clientName", kFieldSymbol, &Projects::clientName),
        projectField("k_cameraFormat", "cameraFormat", kFieldSymbol, &Projects::cameraFormat),
        soundField("k_SoundRoll", "SoundRoll", &Shots::sound_roll),
        soundField("k_SoundFolder", "SoundFolder", &Shots::sound_folder),
        projectField("k_soundRecorderNames", "SoundRecorderNames", kSoundSymbol, &Projects::soundRecorderNames),
        projectField("k_soundMedia", "soundMedia", kSoundSymbol, &Projects::soundMedia),
        projectField("k_soundFileType", "soundFileType", kSoundSymbol, &Projects::soundFileType),
        projectField("k_soundSampleRate", "soundSampleRate", kSoundSymbol, &Projects::soundSampleRate),
        projectField("k_soundBitDepth", "soundBitDepth", kSoundSymbol, &Projects::soundBitDepth),
        projectField("k_soundToneLevel", "soundToneLevel", kSoundSymbol, &Projects::soundToneLevel),
    };
    return table;
}

QString keywordTextForCatalogueKey(const QString& key, const TakeContext& context)
{
    for (const KeywordEntry& entry : keywordTable()) {
        if (key.endsWith(QLatin1String(entry.key)))
            return entry.text(context);
    }
    return QString();
}

} // namespace

// Nothing of the field catalogue changes during an export, so what every
// take asks of it is read once.
struct FCPXMLWriter::KeywordCatalogue {
    bool loaded = false;
    QList<KeywordFieldRow> rows;
    bool keywordNotes = false;
    QHash<const char*, QString> labels;
    // What each keyword list holds, to add each text once.
    QHash<const QStringList*, QSet<QString>> collected;
};

void FCPXMLWriter::holdKeywordCatalogue()
{
    m_keywordCatalogue = std::make_shared<KeywordCatalogue>();
}

void FCPXMLWriter::releaseKeywordCatalogue()
{
    m_keywordCatalogue.reset();
}

// A take's keywords, notes and metadata are read one after the other; during
// an export nothing changes a take, so the one already open is not read again.
void FCPXMLWriter::openTake(History& history, qint64 shotID)
{
    if (!m_keywordCatalogue || shotID < 1 || history.pk() != shotID)
        history.openWithIntegerID(shotID);
}

QStringList FCPXMLWriter::arrayOfKeywordsForShotID(qint64 shotID)
{
    HistoryFields* catalogue = myApp()->myHistoryFields();
    History* history = myApp()->myHistory();
    QStringList keywords;
    if (!catalogue)
        return keywords;
    // Outside an export every call reads the catalogue as it stands.
    const std::shared_ptr<KeywordCatalogue> held =
        m_keywordCatalogue ? m_keywordCatalogue : std::make_shared<KeywordCatalogue>();
    KeywordCatalogue& known = *held;
    if (!known.loaded) {
        known.rows = catalogue->sortedKeywordsWithCategories();
        known.keywordNotes = catalogue->isEnabledFieldName(QStringLiteral("k_Keywords"));
        known.loaded = true;
    }
    const QList<KeywordFieldRow>& rows = known.rows;
    if (known.keywordNotes) {
        if (ShotNotes* notes = myApp()->myShotNotes())
            keywords = notes->keywordsNoteTextForShotID(shotID);
    }
    if (rows.isEmpty() || !history)
        return keywords;

    openTake(*history, shotID);
    TakeContext context{*history, history->myProjects(), myApp()->myTextFields(), QString(), shotID, &known.labels};
    if (history->countMarkerNotesForShotID(shotID) > 0)
        context.markerText = kMarkerSymbol + QLatin1Char(' ') + localized("Markers");

    for (const KeywordFieldRow& row : rows) {
        const QString text = keywordTextForCatalogueKey(row.filename, context);
        if (text.isEmpty())
            continue;
        const QString category = row.category.toLower();
        QStringList& list = category == QLatin1String("camera")    ? cameraKeywordsArray
                            : category == QLatin1String("project") ? projectKeywordsArray
                            : category == QLatin1String("sound")   ? soundKeywordsArray
                                                                   : slateKeywordsArray;
        // Collected as the clip carries it, so its collection finds the clip.
        const QString collected = fcpxEscapedNoteStr(text);
        QSet<QString>& inList = known.collected[&list];
        if (inList.size() != list.size())
            inList = QSet<QString>(list.cbegin(), list.cend());
        if (!collected.isEmpty() && !inList.contains(collected)) {
            list.append(collected);
            inList.insert(collected);
        }
        if (!keywords.contains(text))
            keywords.append(text);
    }
    return keywords;
}
