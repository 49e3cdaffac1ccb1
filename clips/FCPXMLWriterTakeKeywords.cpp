// The keywords a matched take puts on its clip: the keyword notes the
// logger typed, then one short text per keyword field the user switched on
// in the field catalogue, in the catalogue's order. Each text starts with a
// symbol of its kind so that the editor's keyword list groups them.

#include "FCPXMLWriter.h"

#include "AppServices.h"
#include "History.h"
#include "HistoryFields.h"
#include "LocalTimeCache.h"
#include "LocalizedStrings.h"
#include "Projects.h"
#include "ShotNotes.h"
#include "TextFields.h"
#include "VellUtilsVersion.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace {

const QString kMarkerSymbol = QStringLiteral("\u2691");     // black flag
const QString kFlagSymbol = QStringLiteral("\u25A0");       // black square
const QString kRatingSymbol = QStringLiteral("\u2729");     // outlined white star
const QString kProductionSymbol = QStringLiteral("\u25C9"); // fisheye
const QString kFieldSymbol = QStringLiteral("\u25AB");      // white small square
const QString kSoundSymbol = QStringLiteral("\u25C6");      // black diamond

// Moments beyond this many seconds from 1970 have no calendar day worth
// naming; their text is made each time.
constexpr double kCountableSeconds = 1.0e11;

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

// "<symbol> <name>: <value>", or nothing when the value is empty; made in
// one text of its length, as every take makes a few.
QString fieldText(const QString& symbol, const QString& name, const QString& value)
{
    if (value.isEmpty())
        return QString();
    QString text;
    text.reserve(symbol.size() + name.size() + value.size() + 3);
    text.append(symbol).append(QLatin1Char(' ')).append(name).append(QLatin1String(": ")).append(value);
    return text;
}

struct TakeContext {
    const ShotRow& take;
    History& history;
    Projects* project;
    TextFields* textFields;
    QString markerText;
    qint64 shotID = 0;
    // The labels asked for so far in this export, by field: as the text
    // fields give them and capitalized.
    QHash<const char*, std::pair<QString, QString>>* labels = nullptr;
    // The day texts made so far in this export, by local day.
    QHash<qint64, QString>* dayTexts = nullptr;

    QString label(const char* field) const { return labelsOf(field).second; }
    QString rawLabel(const char* field) const { return labelsOf(field).first; }
    std::pair<QString, QString> labelsOf(const char* field) const
    {
        if (!textFields) {
            const QString raw = QString::fromLatin1(field);
            return {raw, capitalizedWords(raw)};
        }
        const auto known = labels->constFind(field);
        if (known != labels->cend())
            return *known;
        const QString raw = textFields->labelForFieldNamed(QString::fromLatin1(field));
        return *labels->insert(field, {raw, capitalizedWords(raw)});
    }
    // A moment's text names its local day alone, so the takes of one day
    // share the text made for the first of them.
    QString dayText(double moment) const
    {
        const bool countable = std::isfinite(moment) && std::fabs(moment) < kCountableSeconds;
        const QDate day = countable ? LocalTimeCache::localMomentOf(qint64(std::floor(moment))).date : QDate();
        if (!dayTexts || !day.isValid())
            return myApp()->stringFromDateDouble(moment);
        const auto known = dayTexts->constFind(day.toJulianDay());
        if (known != dayTexts->cend())
            return *known;
        return *dayTexts->insert(day.toJulianDay(), myApp()->stringFromDateDouble(moment));
    }
    QString projectValue(QString (Projects::*getter)() const) const
    {
        return project ? (project->*getter)() : QString();
    }
};

using TakeColumn = RecordColumn<ShotRow>::Field;

struct KeywordEntry {
    const char* key;
    std::function<QString(const TakeContext&)> text;
    // The columns of the take the text reads.
    std::vector<TakeColumn> reads;
};

// A slate field shown with its capitalized label.
KeywordEntry slateField(const char* key, const char* field, QString ShotRow::*value)
{
    return {key,
            [field, value](const TakeContext& c) { return fieldText(kFieldSymbol, c.label(field), c.take.*value); },
            {value}};
}

KeywordEntry soundField(const char* key, const char* field, QString ShotRow::*value)
{
    return {key,
            [field, value](const TakeContext& c) { return fieldText(kSoundSymbol, c.label(field), c.take.*value); },
            {value}};
}

KeywordEntry projectField(const char* key, const char* field, const QString& symbol,
                          QString (Projects::*getter)() const)
{
    return {key,
            [field, symbol, getter](const TakeContext& c) {
                return fieldText(symbol, c.label(field), c.projectValue(getter));
            },
            {}};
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
        {"k_MarkerNotes", [](const TakeContext& c) { return c.markerText; }, {}},
        {"k_FalseTakeStr",
         [](const TakeContext& c) { return flagText(c.take.take.endsWith(QLatin1String("k_FT")), "FalseTake"); },
         {&ShotRow::take}},
        {"k_CircledTakeStr",
         [](const TakeContext& c) {
             return c.take.circledTake ? kRatingSymbol + QLatin1Char(' ') + localized("Circled") : QString();
         },
         {&ShotRow::circledTake}},
        {"k_VideoQuality", [](const TakeContext& c) { return ratingText(c.take.pictureRating, "Picture"); },
         {&ShotRow::pictureRating}},
        {"k_AudioQuality", [](const TakeContext& c) { return ratingText(c.take.soundRating, "Sound"); },
         {&ShotRow::soundRating}},
        {"k_Production",
         [](const TakeContext& c) {
             return QLatin1Char(' ') + kProductionSymbol + QLatin1Char(' ') + c.history.projectNameForShotID(c.shotID);
         },
         {}},
        {"k_Director",
         [](const TakeContext& c) { return fieldText(kFieldSymbol, localized("Director"), c.take.director); },
         {&ShotRow::director}},
        {"k_Dp", [](const TakeContext& c) { return fieldText(kFieldSymbol, localized("DP"), c.take.dp); },
         {&ShotRow::dp}},
        slateField("k_Cam", "Cam", &ShotRow::cam),
        slateField("k_Slate", "Slate", &ShotRow::slate),
        slateField("k_Roll", "Roll", &ShotRow::roll),
        slateField("k_Scene", "Scene", &ShotRow::scene),
        slateField("k_Take", "Take", &ShotRow::take),
        slateField("k_Title", "Title", &ShotRow::title),
        slateField("k_Data1", "Data1", &ShotRow::data1),
        slateField("k_Data2", "Data2", &ShotRow::data2),
        slateField("k_Data3", "Data3", &ShotRow::data3),
        slateField("k_Data4", "Data4", &ShotRow::data4),
        slateField("k_Data5", "Data5", &ShotRow::data5),
        slateField("k_Data6", "Data6", &ShotRow::data6),
        {"k_Interior", [](const TakeContext& c) { return flagText(c.take.interiorIndicator, "InteriorShot"); },
         {&ShotRow::interiorIndicator}},
        {"k_Exterior", [](const TakeContext& c) { return flagText(c.take.exteriorIndicator, "ExteriorShot"); },
         {&ShotRow::exteriorIndicator}},
        {"k_Night",
         [](const TakeContext& c) {
             const qint64 bits = c.take.shotIndicators & ~kOwnKeywordBits;
             if (bits == 0)
                 return QString();
             const QDateTime date = QDateTime::fromMSecsSinceEpoch(qint64(c.take.dateCreated * 1000), Qt::LocalTime);
             const QString words = VellUtils::guiStrForShotIndicatorsDate(int(bits), date);
             return words.isEmpty() ? QString() : kFlagSymbol + QLatin1Char(' ') + words;
         },
         {&ShotRow::shotIndicators, &ShotRow::dateCreated}},
        {"k_MOS", [](const TakeContext& c) { return flagText(c.take.soundIndicator, "MOSshot"); },
         {&ShotRow::soundIndicator}},
        {"k_UserBits",
         [](const TakeContext& c) { return fieldText(kFlagSymbol, localized("Userbits"), c.take.userBits); },
         {&ShotRow::userBits}},
        {"k_GeoCity", [](const TakeContext& c) { return fieldText(kFieldSymbol, localized("City"), c.take.geoCity); },
         {&ShotRow::geoCity}},
        {"k_GeoState",
         [](const TakeContext& c) { return fieldText(kFieldSymbol, localized("State"), c.take.geoState); },
         {&ShotRow::geoState}},
        {"k_Date",
         [](const TakeContext& c) {
             if (!(c.take.dateCreated > 0))
                 return QString();
             return fieldText(kFlagSymbol, localized("Date"), c.dayText(c.take.dateCreated));
         },
         {&ShotRow::dateCreated}},
        {"k_Fps", [](const TakeContext& c) { return fieldText(kFieldSymbol, c.rawLabel("Fps"), c.take.fps); },
         {&ShotRow::fps}},
        {"k_Resolution",
         [](const TakeContext& c) { return fieldText(kFlagSymbol, c.label("Resolution"), c.take.resolution); },
         {&ShotRow::resolution}},
        {"k_ISO_Speed",
         [](const TakeContext& c) { return fieldText(kFieldSymbol, c.rawLabel("ISO_Speed"), c.take.isoSpeedText); },
         {&ShotRow::isoSpeedText}},
        slateField("k_Aperture", "Aperture", &ShotRow::apertureText),
        slateField("k_ShutterSpeed", "ShutterSpeed", &ShotRow::shutterSpeedText),
        slateField("k_WhiteBalance", "WhiteBalance", &ShotRow::whiteBalanceText),
        slateField("k_LensText", "LensText", &ShotRow::lensText),
        slateField("k_FocalLength", "FocalLength", &ShotRow::focalLengthText),
        slateField("k_CameraHeight", "CameraHeight", &ShotRow::cameraHeightText),
        slateField("k_CameraAngle", "CameraAngle", &ShotRow::cameraAngleText),
        slateField("k_DistanceTo", "DistanceTo", &ShotRow::distanceToText),
        slateField("k_Filters", "Filters", &ShotRow::filtersText),
        projectField("k_episode", "episode", kFieldSymbol, &Projects::episode),
        projectField("k_producer", "producer", kFieldSymbol, &Projects::producer),
        projectField("k_client", "clientName", kFieldSymbol, &Projects::clientName),
        projectField("k_cameraFormat", "cameraFormat", kFieldSymbol, &Projects::cameraFormat),
        soundField("k_SoundRoll", "SoundRoll", &ShotRow::sound_roll),
        soundField("k_SoundFolder", "SoundFolder", &ShotRow::sound_folder),
        projectField("k_soundRecorderNames", "SoundRecorderNames", kSoundSymbol, &Projects::soundRecorderNames),
        projectField("k_soundMedia", "soundMedia", kSoundSymbol, &Projects::soundMedia),
        projectField("k_soundFileType", "soundFileType", kSoundSymbol, &Projects::soundFileType),
        projectField("k_soundSampleRate", "soundSampleRate", kSoundSymbol, &Projects::soundSampleRate),
        projectField("k_soundBitDepth", "soundBitDepth", kSoundSymbol, &Projects::soundBitDepth),
        projectField("k_soundToneLevel", "soundToneLevel", kSoundSymbol, &Projects::soundToneLevel),
    };
    return table;
}

// The places in Shots::columns() of the take's columns the writer reads:
// its title, metadata, camera media, rate and project, and those the
// given keyword entries read.
QList<int> takeColumnsReadWith(const QList<const KeywordEntry*>& entries)
{
    std::vector<TakeColumn> read = {
        &ShotRow::title, &ShotRow::roll, &ShotRow::scene, &ShotRow::take, &ShotRow::cameraModel, &ShotRow::cam,
        &ShotRow::geoAddress, &ShotRow::pictureFilename, &ShotRow::fps, &ShotRow::dropFrame, &ShotRow::project_id,
    };
    for (const KeywordEntry* entry : entries) {
        if (entry)
            read.insert(read.end(), entry->reads.begin(), entry->reads.end());
    }
    const std::span<const RecordColumn<ShotRow>> all = Shots::columns();
    QList<int> places;
    for (size_t i = 0; i < all.size(); ++i) {
        if (std::find(read.begin(), read.end(), all[i].field) != read.end())
            places << int(i);
    }
    return places;
}

// The entry that makes a catalogue key's text: the first whose key the
// catalogue key ends with; none for a key without one.
const KeywordEntry* entryForCatalogueKey(const QString& key)
{
    for (const KeywordEntry& entry : keywordTable()) {
        if (key.endsWith(QLatin1String(entry.key)))
            return &entry;
    }
    return nullptr;
}

// The list a field's texts are collected in, by its category.
QStringList FCPXMLWriter::*listForCategory(const QString& category)
{
    const QString lower = category.toLower();
    return lower == QLatin1String("camera")    ? &FCPXMLWriter::cameraKeywordsArray
           : lower == QLatin1String("project") ? &FCPXMLWriter::projectKeywordsArray
           : lower == QLatin1String("sound")   ? &FCPXMLWriter::soundKeywordsArray
                                               : &FCPXMLWriter::slateKeywordsArray;
}

} // namespace

// Nothing of the field catalogue changes during an export, so what every
// take asks of it is read once.
struct FCPXMLWriter::KeywordCatalogue {
    bool loaded = false;
    // The enabled fields in catalogue order: the entry that makes each one's
    // text (none: no text) and the list it is collected in.
    struct Field {
        const KeywordEntry* entry = nullptr;
        QStringList FCPXMLWriter::*list = nullptr;
    };
    QList<Field> fields;
    bool keywordNotes = false;
    QHash<const char*, std::pair<QString, QString>> labels;
    QHash<qint64, QString> dayTexts;
    // The text of a take with markers, in the language of the export.
    QString markerText;
    // What each keyword list holds, to add each text once.
    QHash<const QStringList*, QSet<QString>> collected;
    // The rows of the takes of the clip being written: its keywords, notes,
    // metadata and camera media each read them, and those only of the
    // take's columns.
    std::vector<std::pair<qint64, ShotRow>> takes;
    QList<int> takeColumns;

    void load(HistoryFields* catalogue)
    {
        if (loaded || !catalogue)
            return;
        QList<const KeywordEntry*> entries;
        for (const KeywordFieldRow& row : catalogue->sortedKeywordsWithCategories()) {
            fields.append({entryForCatalogueKey(row.filename), listForCategory(row.category)});
            entries << fields.last().entry;
        }
        keywordNotes = catalogue->isEnabledFieldName(QStringLiteral("k_Keywords"));
        takeColumns = takeColumnsReadWith(entries);
        loaded = true;
    }
};

void FCPXMLWriter::holdKeywordCatalogue()
{
    m_keywordCatalogue = std::make_shared<KeywordCatalogue>();
}

void FCPXMLWriter::releaseKeywordCatalogue()
{
    m_keywordCatalogue.reset();
}

void FCPXMLWriter::forgetKeptTakeRows()
{
    if (m_keywordCatalogue)
        m_keywordCatalogue->takes.clear();
}

const ShotRow* FCPXMLWriter::keptTakeRow(qint64 shotID)
{
    History* history = myApp()->myHistory();
    if (!m_keywordCatalogue || !history)
        return nullptr;
    KeywordCatalogue& known = *m_keywordCatalogue;
    std::vector<std::pair<qint64, ShotRow>>& takes = known.takes;
    for (const auto& [id, row] : takes) {
        if (id == shotID)
            return &row;
    }
    known.load(myApp()->myHistoryFields());
    std::optional<ShotRow> row =
        history->heldRowForShotID(shotID, known.loaded ? known.takeColumns : takeColumnsReadWith({}));
    if (!row)
        return nullptr;
    // A clip has a few takes; the sequences ask for any take, so they keep a
    // few at a time too.
    constexpr size_t kMostKept = 16;
    if (takes.size() >= kMostKept)
        takes.clear();
    takes.emplace_back(shotID, std::move(*row));
    return &takes.back().second;
}

// A take's keywords, notes and metadata are read one after the other; during
// an export nothing changes a take, so each is read once, without opening it
// where its held row can be had. Its project is opened as opening the take
// would, for the project's own keyword fields.
const ShotRow& FCPXMLWriter::openTake(History& history, qint64 shotID)
{
    if (const ShotRow* kept = keptTakeRow(shotID)) {
        Projects* projects = history.myProjects();
        if (kept->project_id != 0 && projects && projects->pk() != kept->project_id)
            projects->openWithIntegerID(kept->project_id);
        return *kept;
    }
    if (!m_keywordCatalogue || shotID < 1 || history.pk() != shotID)
        history.openWithIntegerID(shotID);
    return history.row();
}

QStringList FCPXMLWriter::arrayOfKeywordsForShotID(qint64 shotID)
{
    return keywordsForShotID(shotID, nullptr);
}

QStringList FCPXMLWriter::keywordsForShotID(qint64 shotID, QStringList* escapedKeywords)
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
    known.load(catalogue);
    if (known.keywordNotes) {
        if (ShotNotes* notes = myApp()->myShotNotes())
            keywords = notes->keywordsNoteTextForShotID(shotID);
    }
    if (escapedKeywords) {
        escapedKeywords->clear();
        escapedKeywords->reserve(keywords.size() + known.fields.size());
        for (const QString& keyword : std::as_const(keywords))
            escapedKeywords->append(fcpxEscapedNoteStr(keyword));
    }
    if (known.fields.isEmpty() || !history)
        return keywords;
    keywords.reserve(keywords.size() + known.fields.size());

    const ShotRow& take = openTake(*history, shotID);
    TakeContext context{
        take, *history, history->myProjects(), myApp()->myTextFields(), QString(), shotID, &known.labels,
        &known.dayTexts};
    std::optional<qint64> markerNotes;
    if (ShotNotes* notes = shotID > 0 ? myApp()->myShotNotes() : nullptr)
        markerNotes = notes->heldMarkerNoteCountForShotID(shotID);
    if ((markerNotes ? *markerNotes : history->countMarkerNotesForShotID(shotID)) > 0) {
        if (known.markerText.isEmpty())
            known.markerText = kMarkerSymbol + QLatin1Char(' ') + localized("Markers");
        context.markerText = known.markerText;
    }

    for (const KeywordCatalogue::Field& field : std::as_const(known.fields)) {
        const QString text = field.entry ? field.entry->text(context) : QString();
        if (text.isEmpty())
            continue;
        QStringList& list = this->*field.list;
        // Collected as the clip carries it, so its collection finds the clip.
        const QString collected = fcpxEscapedNoteStr(text);
        QSet<QString>& inList = known.collected[&list];
        if (inList.size() != list.size())
            inList = QSet<QString>(list.cbegin(), list.cend());
        if (!collected.isEmpty() && !inList.contains(collected)) {
            list.append(collected);
            inList.insert(collected);
        }
        if (!keywords.contains(text)) {
            keywords.append(text);
            if (escapedKeywords)
                escapedKeywords->append(collected);
        }
    }
    return keywords;
}
