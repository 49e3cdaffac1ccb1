// The field table of a fresh installation: every field the application
// reads or writes by name is there, once, with a label and a style.

#include "TextFields.h"
#include "VellDAO.h"
#include "VividodiPrefs.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Fields that code or the companion data address by name.
const char* const kNamedFields[] = {
    // Slate
    "Production", "Scene", "Take", "Slate", "Roll", "Cam", "Director", "Dp", "Title", "Data1", "Data2", "Data3",
    "Data4", "Data5", "Data6", "Date", "Fps", "Notes", "Keywords", "UserBits", "dataSlateData", "AliasDataSlate",
    "SlateDay", "Alias17",
    // Camera and look
    "CameraPosition", "Aperture", "ShutterSpeed", "ISO_Speed", "WhiteBalance", "LensText", "FocalLength",
    "CameraHeight", "CameraAngle", "DistanceTo", "Filters", "CameraNotes", "Resolution", "ScanType", "HDR",
    "SensorFPS", "Compression", "cameraoperator", "Filename", "PlayFileName", "LookID",
    // Sound
    "SoundRoll", "SoundFolder", "SoundNotes", "SoundRollNotes", "SoundSource", "SoundMicType", "soundRecordist",
    "SoundRecorderNames", "SoundFileOne", "SoundFileTwo", "SoundTrackPrefix",
    // Project
    "episode", "producer", "clientName", "cameraFormat", "copyright", "soundMedia", "soundFileType",
    "soundSampleRate", "soundBitDepth", "soundToneLevel", "LogoFileName",
    // User
    "UserName", "UserDept", "UserTitle", "UserUnit", "historyMyInfo",
    // Script
    "shootCallTime", "shootLunchTime", "shootDinnerTime", "shootWrapTime", "shootingDay", "ScriptPrefixScene",
    "ScriptScene", "ScriptSetup", "ScriptCameraFilename", "ScriptCameraFraming", "ScriptCameraSubject",
    "ScriptCameraRoll", "scriptCameraIndex", "scriptCameraNotes",
    // Cameras
    "MultiFile01", "FilenameMultiCam",
};

// Gives each test its own record on the main database. The tests share no record, but within a
// test every check works through m_fields, so the row it stands on depends on the last call that
// opened one.
class DefaultFieldRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No path: the main database, installed from the application's copy.
        m_fields = VellActiveRecord::make<TextFields>();
        // Checked after the record is made, because that is what puts the file in place. A fatal
        // failure here keeps the test body from running.
        ASSERT_TRUE(QFile::exists(VellDAO::defaultPathForDatabase(QString::fromLatin1(VellDAO::kMainDatabaseName))));
    }

    // Names of the rows that meet a condition, sorted. The condition is pasted into the SQL as it
    // stands, so it must be complete, with its own quotes. An empty list means that no row
    // matched, which several tests use to prove that something is absent.
    QStringList names(const QString& where)
    {
        m_fields->doQueryAndFetchResultsAs(QStringLiteral("SELECT name FROM textfields WHERE %1 ORDER BY name").arg(where),
                                           ResultSingleColumnValues);
        QStringList out;
        for (const QVariant& v : m_fields->myDao()->theResults())
            out << v.toString();
        return out;
    }

    std::unique_ptr<TextFields> m_fields;
};

} // namespace

TEST_F(DefaultFieldRows, AFreshInstallHoldsEveryNamedFieldOnce)
{
    for (const char* name : kNamedFields) {
        SCOPED_TRACE(name);
        // This call also moves the record to the field's row. The getters below take no name, so
        // they would describe the previous field if it were left out or placed later.
        EXPECT_TRUE(m_fields->hasFieldNamed(QString::fromLatin1(name)));
        EXPECT_FALSE(m_fields->category().isEmpty());
        EXPECT_FALSE(m_fields->input_style().isEmpty());
        // Alias17 and AliasDataSlate may have an empty label; they still need a category and an
        // input style. The prefix test respects case.
        if (!QString::fromLatin1(name).startsWith(QLatin1String("Alias"))) {
            EXPECT_FALSE(m_fields->labelForFieldNamed(QString::fromLatin1(name)).isEmpty());
        }
    }
    // One field for each camera letter: index 0 must carry the label A and index 25 the label Z.
    // As above, the lookup by name has to come first, since the getters read the row it opened.
    for (int i = 0; i < 26; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(m_fields->hasFieldNamed(TextFields::multiCamFieldNameForIndex(i)));
        // The sum of a char and an int is an int, so it is cast back before it becomes a
        // character.
        EXPECT_EQ(m_fields->label(), QString(QLatin1Char(char('A' + i))));
        EXPECT_EQ(m_fields->multicam_scriptLetter(), m_fields->label());
        // Colours are matched by position, so the list of default colours needs at least 26
        // entries and must keep its order; at() does not accept an index beyond the end.
        EXPECT_EQ(m_fields->multicam_color(), m_fields->defaultCamColorsArray().at(i));
        EXPECT_EQ(m_fields->multicam_synced(), QStringLiteral("0"));
    }
    // The pattern alone would also catch SoundTrackPrefix, which is a setting and not a track, so
    // it is taken out before the 48 are counted.
    EXPECT_EQ(names(QStringLiteral("name LIKE 'SoundTrack%' AND name <> 'SoundTrackPrefix'")).size(), 48);
    EXPECT_EQ(names(QStringLiteral("name LIKE 'MultiFile%'")).size(), 26);

    // Each difference is the number of surplus copies: codes a, a and b count 3 in total and 2
    // distinct, which leaves 1. Zero therefore means no repeats. The condition limits both
    // differences to rows that have a command code, and it drops NULL codes too, because comparing
    // NULL with '' is not true in SQL.
    m_fields->doQueryAndFetchResultsAs(
        QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT name), COUNT(mcp) - COUNT(DISTINCT mcp) FROM textfields WHERE "
                       "mcp <> ''"),
        ResultRowsAsArrays);
    // If the query gave no row, value(0) is an invalid variant and its list is empty, so the
    // comparison fails instead of reading out of range.
    EXPECT_EQ(m_fields->myDao()->theResults().value(0).toList(), (QVariantList{qint64(0), qint64(0)}));
    // Every command code has exactly three characters.
    EXPECT_TRUE(names(QStringLiteral("mcp <> '' AND length(mcp) <> 3")).isEmpty());
    // Names the upgrade removes are not shipped.
    EXPECT_TRUE(names(QStringLiteral("name IN ('CameraFormat', 'CameraSpeed', 'SoundToneLevel', 'SoundFileType', "
                                     "'SoundBitDepth', 'SoundMedia', 'framing') OR name LIKE 'ScriptFraming%' OR "
                                     "name LIKE 'ScriptSubject%' OR name LIKE 'ScriptRoll%'"))
                    .isEmpty());
}

TEST_F(DefaultFieldRows, TheFactoryRowsAreAlreadyUpToDate)
{
    // What the table's upkeep would otherwise repair at the first launch.
    const QString depts =
        QStringLiteral("Camera|Direction|Editing|Lighting|Logging|Makeup|Post|Production|Props|Script|Sound|Wardrobe");
    // The department's text is also its stored value, so both lists must be identical, order
    // included.
    EXPECT_EQ(m_fields->textListForFieldNamed(QStringLiteral("UserDept")), depts);
    EXPECT_EQ(m_fields->valuesListForFieldNamed(QStringLiteral("UserDept")), depts);
    // Text and value belong together by position in the two lists: Left is stored as 0, Center as
    // 1 and Right as 2. Reordering one list alone would change the meaning of stored values.
    EXPECT_EQ(m_fields->textListForFieldNamed(QStringLiteral("CameraPosition")), QStringLiteral("Left|Center|Right"));
    EXPECT_EQ(m_fields->valuesListForFieldNamed(QStringLiteral("CameraPosition")), QStringLiteral("0|1|2"));
    // The default label of Filename may have at most five characters.
    EXPECT_LT(m_fields->stringFromColumnForFieldNamed(QStringLiteral("label_default"), QStringLiteral("Filename")).size(), 6);
    EXPECT_FALSE(m_fields->defaultLabelForFieldNamed(QStringLiteral("ScriptCameraFilename")).isEmpty());
    EXPECT_EQ(m_fields->defaultLabelForFieldNamed(QStringLiteral("SoundSource")), QStringLiteral("Sound Track Name"));
    EXPECT_EQ(m_fields->categoryForFieldNamed(QStringLiteral("shootCallTime")), QStringLiteral("Script"));
    EXPECT_EQ(m_fields->categoryForFieldNamed(QStringLiteral("DistanceTo")), QStringLiteral("Camera"));
    EXPECT_EQ(m_fields->categoryForFieldNamed(QStringLiteral("cameraoperator")), QStringLiteral("Camera"));
    EXPECT_EQ(m_fields->categoryForFieldNamed(QStringLiteral("FilenameMultiCam")), QStringLiteral("MultiCam"));

    // Pairs a field with one piece of text that its additional styles must contain. A field with
    // several required styles appears once for each, as Scene and DistanceTo do.
    struct Options {
        const char* field;
        const char* contains;
    };
    for (const Options& o : {Options{"Scene", "123ABC -IO"}, Options{"Scene", "SitCom2"}, Options{"Take", "123abc -io"},
                             Options{"ShutterSpeed", "123°"}, Options{"CameraAngle", "123°"},
                             Options{"CameraHeight", "123 metric"}, Options{"DistanceTo", "123 metric"},
                             Options{"DistanceTo", "123 ft/in"}, Options{"SoundRoll", "123abc"},
                             Options{"Cam", "CAM"}, Options{"LookID", "CAM"}, Options{"Aperture", "T123"},
                             Options{"ScriptCameraFilename", "F_"}}) {
        SCOPED_TRACE(std::string(o.field) + " " + o.contains);
        // Only part of the column is compared, so further styles may be added without breaking the
        // test. The expected text is read as UTF-8 because of the degree sign, which takes two
        // bytes there; read as Latin-1 it would become two characters and not match. The field
        // names are plain ASCII, so Latin-1 is enough for them.
        EXPECT_TRUE(m_fields->stringFromColumnForFieldNamed(QStringLiteral("addl_styles"), QString::fromLatin1(o.field))
                        .contains(QString::fromUtf8(o.contains)));
    }
    // A bare number must not be the current style of Aperture; the T123 form is checked among its
    // additional styles above.
    EXPECT_NE(m_fields->inputStyleForFieldNamed(QStringLiteral("Aperture")), QStringLiteral("123"));
    for (const char* field : {"Filename", "SoundFileOne", "SoundFileTwo", "MultiFile01"}) {
        SCOPED_TRACE(field);
        const QString style = m_fields->inputStyleForFieldNamed(QString::fromLatin1(field));
        // Fields that hold a file name use either plain text, exactly ABC, or a filename style,
        // recognised by its F_ prefix. F_Sequential passes, abc does not.
        EXPECT_TRUE(style == QLatin1String("ABC") || style.startsWith(QLatin1String("F_")));
    }

    for (const char* field : {"Cam", "SoundNotes", "LookID", "Filename", "SoundFileOne", "SoundFileTwo", "MultiFile01",
                              "HDR", "SensorFPS", "Compression"}) {
        SCOPED_TRACE(field);
        EXPECT_TRUE(m_fields->canEditInputStyleForFieldNamed(QString::fromLatin1(field)));
    }
    for (const char* field : {"Notes", "Resolution", "Filename"}) {
        SCOPED_TRACE(field);
        EXPECT_TRUE(m_fields->canEditLabelForFieldNamed(QString::fromLatin1(field)));
    }
    // Camera field labels are fixed. The query looks for offenders, so the expected answer is an
    // empty list; a NULL in canEditLabel would not be reported, since NULL <> 0 is not true.
    EXPECT_TRUE(names(QStringLiteral("name LIKE 'Multi%' AND canEditLabel <> 0")).isEmpty());
}
