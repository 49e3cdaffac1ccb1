// Display names of catalogue keys: the slate field's label where the key
// names a slate field, localized texts for the rows that name something
// else (ratings, indicators, report columns, tabs).

#include "HistoryFields.h"

#include "TextFields.h"

#include "LocalizedStrings.h"

namespace {

// Takes the Latin-1 constants of the tables below. Field names already held as a QString go to
// NSLocalizedString directly.
QString loc(const char* key)
{
    return NSLocalizedString(QString::fromLatin1(key));
}

// Rows named before any label is looked at; the first match wins.
QString ruleBaseName(const QString& key, const QString& field)
{
    // In context "g" the field name is itself the text key, so g_Scene looks up "Scene". No label
    // is read for such a key unless that text comes back empty.
    if (key.startsWith(QLatin1Char('g')))
        return NSLocalizedString(field);
    // Comparing whole keys ties these names to their contexts: k_Production matches nothing here
    // and gets its name from the field label.
    if (key == QLatin1String("p_Slate"))
        return loc("Corvantide");
    if (key == QLatin1String("w_Production") || key == QLatin1String("x_Production"))
        return loc("ProjectData");
    struct Ending {
        // A leading underscore makes the suffix stand for the whole field name: "_CameraRoll" fits
        // k_CameraRoll but not k_ScriptCameraRoll, which is left to its label and the qualifier
        // table. Suffixes without one, such as "ShotStart", fit any key that ends so.
        const char* suffix;
        const char* textKey;
        bool upperCase;
    };
    static constexpr Ending endings[] = {
        {"_Keywords", "KeywordNotes", false},
        {"_Timecode", "Timecode", false},
        {"_TimecodeNoFrames", "TimecodeNoFrames", false},
        {"_DataSlate", "DataSlate", false},
        {"p_Fps", "FpsProjectTimeBase", true},
        {"p_SensorFPS", "Framerate", true},
        {"ShotStart", "ShotStartNotification", true},
        {"ShotEnd", "ShotEndNotification", true},
        {"ScriptCameras", "ScriptCameras", true},
        {"_CameraLegend", "CameraLegend", false},
        {"_Date", "Date", false},
        {"_Time", "Time", false},
        {"_CameraLetter", "CameraLetter", false},
        {"_CameraRoll", "CameraRoll", false},
    };
    // The comparison is case-sensitive. No suffix in the table is the tail of another, so a key
    // fits at most one row and the order of the rows has no effect.
    for (const Ending& ending : endings) {
        if (key.endsWith(QLatin1String(ending.suffix))) {
            const QString text = loc(ending.textKey);
            // Upper-casing is applied to the translated text, not to the text key, which must keep
            // its spelling for the lookup.
            return ending.upperCase ? text.toUpper() : text;
        }
    }
    // An empty result tells displayNameForKey that no rule applied and that the labels are to be
    // asked.
    return QString();
}

// What a key ending in one of these names stands for, added in parentheses
// to its field label.
struct Qualifier {
    const char* suffix;
    const char* textKey;
};
// The tests look at the end of the key, so "_scriptPage" does not catch k_scriptPageCount, and the
// two rows can stand in either order.
constexpr Qualifier kQualifiers[] = {
    {"_scriptAct", "ActTitle"},
    {"_ScriptCameraAngle", "CameraAngle"},
    {"_shootCallTime", "CallTime"},
    {"_scriptShootDate", "ShootDate"},
    {"_scriptStoryDay", "StoryDay"},
    {"_shootingDay", "ShootDay"},
    {"_scriptSceneDesc", "SceneDescription"},
    {"_shootDinnerTime", "DinnerTime"},
    {"_ScriptCameraDistanceTo", "DistanceTo"},
    {"_scriptStoryDOW", "StoryDayOfWeek"},
    {"_scriptEpisode", "Episode"},
    {"_ScriptCameraFilename", "CameraFilename"},
    {"_ScriptCameraFilters", "CameraFilters"},
    {"_ScriptCameraFocalLength", "CameraFocalLength"},
    {"_ScriptCameraFPS", "CameraFPS"},
    {"_ScriptCameraFraming", "CameraFraming"},
    {"_ScriptCameraHeight", "CameraHeight"},
    {"_qualityIssue", "QualityIssue"},
    {"_shootLunchTime", "LunchTime"},
    {"_ScriptCameraMotion", "CameraMotion"},
    {"_scriptPageNumber", "ScriptPageNumber"},
    {"_scriptDayPages", "DayPageCount"},
    {"_scriptPage", "ScriptPageCount"},
    {"_scriptPageCount", "ScriptPageCount"},
    {"_scriptName", "ScriptName"},
    {"_scriptBreakdownScenePrefix", "BreakdownPrefix"},
    {"_ScriptPrefixScene", "ScenePrefix"},
    {"_ScriptCameraRoll", "CameraRoll"},
    {"_scriptRevision", "ScriptRevision"},
    {"_runningTime", "ScriptRunningTime"},
    {"_scriptDaySceneCount", "DaySceneCount"},
    {"_scriptSceneCount", "ScriptScenesCount"},
    {"_scriptDaySetupsCount", "DaySetupsCount"},
    {"_ScriptSetup", "ScriptSceneSetup"},
    {"_ScriptCameraShutterSpeed", "ShutterSpeed"},
    {"_scriptSlugline", "Slugline"},
    {"_ScriptScene", "ScriptScene"},
    {"_ScriptCameraSubject", "CameraSubject"},
    {"_SceneDuration", "SceneDuration"},
    {"_scriptDayTimeDuration", "DayScenesDuration"},
    {"_scriptStoryTOD", "StoryTimeOfDay"},
    {"_scriptDayWildlinesCount", "DayWildLines"},
    {"_shootWrapTime", "WrapTime"},
};

// Called only with a base name that is not empty, since the result would otherwise be a bare pair
// of parentheses after a space.
QString qualifiedName(const QString& key, const QString& baseName)
{
    for (const Qualifier& qualifier : kQualifiers) {
        if (!key.endsWith(QLatin1String(qualifier.suffix)))
            continue;
        const QString text = loc(qualifier.textKey);
        // With base name "A" and text "B" the result is "A (B)". Both values go in through one arg
        // call, so a "%2" inside a label is not taken for a placeholder. An empty text leaves the
        // base name without parentheses.
        return text.isEmpty() ? baseName : QStringLiteral("%1 (%2)").arg(baseName, text);
    }
    return baseName;
}

// Names of keys whose field has no label.
enum class Naming { Localized, JoinedLabels, Rating, CopyrightDefaultLabel };
// One row of the fallback table: the ending to look for, how to build the name, and the text or
// field names to build it from.
struct EmptyLabelRule {
    const char* suffix;
    Naming naming;
    // The text's key; for joined labels the field names, separated by ",".
    const char* text;
};
// Order matters here. Bare endings such as "Angle", "Height" and "FPS" fit many keys, and a row is
// never reached if an earlier suffix is the tail of its own. A new "_LensHeight" row, for example,
// has to stand before "Height".
const EmptyLabelRule kEmptyLabelRules[] = {
    {"_SlateSceneTake", Naming::JoinedLabels, "Slate,Scene,Take"},
    {"_SceneSlateTake", Naming::JoinedLabels, "Scene,Slate,Take"},
    {"_SceneTakeSlate", Naming::JoinedLabels, "Scene,Take,Slate"},
    {"_SceneTake", Naming::JoinedLabels, "Scene,Take"},
    {"_SlateRoll", Naming::JoinedLabels, "Slate,Roll"},
    {"_InDateStr", Naming::Localized, "DateIn"},
    {"_InTimeStr", Naming::Localized, "TimeIn"},
    {"_TimecodeIn", Naming::Localized, "TimecodeIn"},
    {"_OutDateStr", Naming::Localized, "DateOut"},
    {"_OutTimeStr", Naming::Localized, "TimeOut"},
    {"_TimecodeOut", Naming::Localized, "TimecodeOut"},
    {"_Duration", Naming::Localized, "Duration"},
    {"_CircledTakeStr", Naming::Localized, "CircledTake"},
    {"_FalseTakeStr", Naming::Localized, "FalseTake"},
    {"_VideoQuality", Naming::Rating, "VideoQuality"},
    {"_AudioQuality", Naming::Rating, "AudioQuality"},
    {"_IntExtNiteMOS", Naming::Localized, "IntExtNiteMOS"},
    {"_Interior", Naming::Localized, "Indicator_INT"},
    {"_Exterior", Naming::Localized, "Indicator_EXT"},
    {"_Night", Naming::Localized, "Indicator_TOD"},
    {"_MOS", Naming::Localized, "Indicator_MOS"},
    {"_GeoAddress", Naming::Localized, "Address"},
    {"_GeoCity", Naming::Localized, "City"},
    {"_GeoState", Naming::Localized, "State"},
    {"_GeoZipcode", Naming::Localized, "Zip"},
    {"_GeoCountryName", Naming::Localized, "Country"},
    {"_Latitude", Naming::Localized, "Latitude"},
    {"_Longitude", Naming::Localized, "Longitude"},
    {"_notesrow", Naming::Localized, "NotesInRows"},
    {"_notescol", Naming::Localized, "NotesAsColumn"},
    {"_LookData", Naming::Localized, "LookData"},
    {"_SongInfo", Naming::Localized, "MusicVideoSongInfo"},
    {"h_client", Naming::Localized, "Client"},
    {"h_soundTracks", Naming::Localized, "SoundTracksLong"},
    {"h_script_cam_framing", Naming::Localized, "CameraFraming"},
    {"h_script_cam_subject", Naming::Localized, "CameraSubject"},
    {"attitudePitch", Naming::Localized, "attitudePitch"},
    {"attitudeRoll", Naming::Localized, "attitudeRoll"},
    {"_MarkerNotes", Naming::Localized, "MarkerNotes"},
    {"_client", Naming::Localized, "Client"},
    {"_Copyright", Naming::CopyrightDefaultLabel, nullptr},
    {"_RawMode", Naming::Localized, "Raw"},
    {"_MultiCams", Naming::Localized, "MultiCams"},
    {"_SoundTracks", Naming::Localized, "SoundTracks"},
    {"w_Look", Naming::Localized, "Looks"},
    {"t_Filenames", Naming::Localized, "Filenames"},
    {"t_Rating", Naming::Localized, "Rating"},
    {"CameraOperator", Naming::Localized, "CameraOperator"},
    {"soundFile1", Naming::Localized, "SoundFilename1"},
    {"soundFile2", Naming::Localized, "SoundFilename2"},
    {"sound_folder", Naming::Localized, "SoundFolder"},
    {"sound_media", Naming::Localized, "SoundMedia"},
    {"sound_roll", Naming::Localized, "SoundRoll_long"},
    {"LensMarkMappings", Naming::Localized, "LensMarkMappings"},
    {"FPS", Naming::Localized, "FramesPerSecond"},
    {"Shutter", Naming::Localized, "Shutter"},
    {"Angle", Naming::Localized, "CameraAngle"},
    {"Height", Naming::Localized, "CameraHeight"},
    {"Motion", Naming::Localized, "CameraMotion"},
    // A file-name column whose field has no label of its own.
    {"_Filename", Naming::Localized, "Filename"},
    // The keyword of the recorder names spells its field with a small s.
    {"_soundRecorderNames", Naming::JoinedLabels, "SoundRecorderNames"},
};

QString emptyLabelName(const QString& key, TextFields& labels)
{
    // The first fitting row decides. Its result is returned even when empty, and later rows are
    // not tried.
    for (const EmptyLabelRule& rule : kEmptyLabelRules) {
        if (!key.endsWith(QLatin1String(rule.suffix)))
            continue;
        switch (rule.naming) {
        case Naming::Localized:
            return loc(rule.text);
        case Naming::Rating:
            // With the texts "A" and "B" this gives "A (B ★’s)".
            return QStringLiteral("%1 (%2 \u2605\u2019s)").arg(loc(rule.text), loc("Rating"));
        // This kind asks for one fixed field and does not read the row's text, which is why that
        // text may be a null pointer.
        case Naming::CopyrightDefaultLabel:
            return labels.defaultLabelForFieldNamed(QStringLiteral("copyright"));
        // "Scene,Take" is split into two field names, and their labels are joined in that order,
        // as in "Scene + Take". A row with a single field name yields just that label.
        case Naming::JoinedLabels: {
            QStringList parts;
            for (const QString& field : QString::fromLatin1(rule.text).split(QLatin1Char(',')))
                parts << labels.labelForFieldNamed(field);
            return parts.join(QLatin1String(" + "));
        }
        }
    }
    return QString();
}

} // namespace

// Sources are tried from the most specific to the most general: fixed rules, the field's label,
// its default label, the fallback table, and for tab rows the field name as a text key. The first
// one that gives text ends the search.
QString HistoryFields::displayNameForKey(const QString& key, TextFields& labels)
{
    // Drops the context letter and the underscore, so "k_Scene" becomes "Scene". This relies on
    // the context being exactly one character.
    const QString field = key.mid(2);
    QString baseName = ruleBaseName(key, field);
    if (baseName.isEmpty()) {
        // Report-style keys beginning with "h_" take the raw label; other contexts take the
        // regular one. Both fall back to the same default label.
        baseName = key.startsWith(QLatin1String("h_")) ? labels.rawLabelForFieldNamed(field)
                                                       : labels.labelForFieldNamed(field);
        if (baseName.isEmpty())
            baseName = labels.defaultLabelForFieldNamed(field);
    }
    // Only names from a rule or a label receive a qualifier. Names from the fallback table are
    // returned as they stand.
    if (!baseName.isEmpty())
        return qualifiedName(key, baseName);
    const QString named = emptyLabelName(key, labels);
    if (!named.isEmpty())
        return named;
    if (key.startsWith(QLatin1String("p_")))
        return NSLocalizedString(field);
    return QString(QLatin1String(""));
}

QStringList HistoryFields::sortedGUInamesArrayForContextCategoryEnabledOnlyIncludeSoundIncludeScript(
    const QString& context, const QString& category, Rows rows, SoundRows sound, ScriptRows script)
{
    // The names are derived from the key list instead of a second query, so both follow the same
    // conditions and order.
    const QStringList keys =
        sortedFilenamesArrayForContextCategoryEnabledOnlyIncludeSoundIncludeScript(context, category, rows, sound, script);
    if (keys.isEmpty())
        return {};
    // Labels are the main database's, whatever file this catalogue works on.
    auto labels = VellActiveRecord::make<TextFields>();
    QStringList names;
    names.reserve(keys.size());
    // A key without a name still adds an empty string, so the name at index i belongs to the key
    // at index i.
    for (const QString& key : keys)
        names << displayNameForKey(key, *labels);
    return names;
}

QStringList HistoryFields::sortedGUInamesArrayForContextEnabledOnly(const QString& context, Rows rows)
{
    // These arguments must stay the same as in sortedFilenamesArrayForContextEnabledOnly. If one
    // of the two filtered differently, names and keys would no longer pair by position.
    return sortedGUInamesArrayForContextCategoryEnabledOnlyIncludeSoundIncludeScript(
        context, QString(), rows, SoundRows::Include, m_hasScriptPlugin ? ScriptRows::Include : ScriptRows::Exclude);
}
