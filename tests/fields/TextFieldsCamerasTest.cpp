// Camera and sound-track rows: naming, counts, lists, colours and resets.

#include "TextFieldsFixture.h"

// Both tables below call static functions, so only the closing steps need a row in the database.
TEST_F(TextFieldsFixture, CameraColumnAliasesAndNames)
{
    struct Case {
        const char* column;
        const char* real;
    };
    // Camera rows share the general columns of textfields, so a camera value is stored under an
    // unrelated-looking name: the shot id sits in addl_styles, the synced flag in input_style. The
    // last three cases show that a name without an alias comes back unchanged.
    for (const Case& c : {Case{"multicam_color", "label_default"}, Case{"multicam_synced", "input_style"},
                          Case{"multicam_shotid", "addl_styles"}, Case{"multicam_visible", "flags"},
                          Case{"multicam_roll", "fieldtext"}, Case{"multicam_scriptLetter", "fieldsubtext"},
                          Case{"multicam_operator", "textList"}, Case{"multicam_model", "valuesList"},
                          Case{"multicam_angle", "multicam_angle"}, Case{"multicam_enabled", "multicam_enabled"},
                          Case{"label", "label"}}) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(TextFields::columnForMultiCamColumn(QString::fromLatin1(c.column)), QString::fromLatin1(c.real));
    }
    struct Letter {
        const char* text;
        const char* name;
        bool valid;
    };
    // Validity and having a name are separate answers. "ABC" resolves by its first letter, while
    // "ABCD" is valid yet gives no field name, so a caller that needs a row has to test the
    // returned name.
    for (const Letter& c : {Letter{"a", "MultiCam01", true}, Letter{"A", "MultiCam01", true},
                            Letter{"ABC", "MultiCam01", true}, Letter{"z", "MultiCam26", true},
                            Letter{"ABCD", "", true}, Letter{"", "", false}, Letter{"3", "", false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextFields::multiCamFieldNameForCamLetter(QString::fromLatin1(c.text)), QString::fromLatin1(c.name));
        EXPECT_EQ(TextFields::isValidCamLetter(QString::fromLatin1(c.text)), c.valid);
    }
    // The index counts from 0 and the name from 1, so 25 gives MultiCam26. An index outside 0 to
    // 25 gives an empty string.
    EXPECT_EQ(TextFields::multiCamFieldNameForIndex(25), QStringLiteral("MultiCam26"));
    EXPECT_EQ(TextFields::multiCamFieldNameForIndex(26), QString());
    EXPECT_EQ(TextFields::multiCamFieldNameForIndex(-1), QString());

    // The shot log frees a camera through the alias of its take column.
    m_fields->saveStringToTableFieldForFieldNamed(QStringLiteral("0"), QStringLiteral("multicam_shotid"),
                                                  m_fields->fieldNameForCameraLabel(QStringLiteral("C")));
    EXPECT_EQ(stored(QStringLiteral("addl_styles"), QStringLiteral("MultiCam03")), QStringLiteral("0"));
    // The label lookup found "C" above but expects nothing for "c", unlike the letter lookup,
    // which takes both cases.
    EXPECT_EQ(m_fields->fieldNameForCameraLabel(QStringLiteral("c")), QString());
}

TEST_F(TextFieldsFixture, CameraCountsAndListsReadTheFlagTexts)
{
    EXPECT_EQ(m_fields->allMultiCamNames().size(), 26);
    EXPECT_EQ(m_fields->countEnabledMultiCams(), 3);
    EXPECT_EQ(m_fields->countSyncedMultiCams(), 0);
    // With no camera synced the minimum falls back to 1.
    EXPECT_EQ(m_fields->multiCamTrackMin(), 1);
    EXPECT_EQ(m_fields->unsyncedMultiCamNames().size(), 26);

    sql(QStringLiteral("UPDATE textfields SET input_style = '1' WHERE name IN ('MultiCam02', 'MultiCam12')"));
    // Of 26 cameras, two are now synced and one has an empty flag, which leaves 23 unsynced.
    sql(QStringLiteral("UPDATE textfields SET input_style = '' WHERE name = 'MultiCam20'"));
    // The highest synced camera sets the minimum: cameras 2 and 12 are synced, so the result is
    // 12.
    EXPECT_EQ(m_fields->multiCamTrackMin(), 12);
    EXPECT_EQ(m_fields->countSyncedMultiCams(), 2);
    // An empty synced flag is neither synced nor unsynced.
    EXPECT_EQ(m_fields->unsyncedMultiCamNames().size(), 23);
    EXPECT_EQ(m_fields->syncedMultiCamsNamesAndLetters(),
              (QList<QStringList>{{"MultiCam02", "B"}, {"MultiCam12", "L"}}));

    // Gives cameras 1 and 2 real shot ids, camera 3 the text NULL and the rest 0, to show which of
    // these count as a shot in progress.
    sql(QStringLiteral("UPDATE textfields SET addl_styles = CASE name WHEN 'MultiCam01' THEN '41' WHEN 'MultiCam02' "
                       "THEN '42' WHEN 'MultiCam03' THEN 'NULL' ELSE '0' END WHERE name LIKE 'MultiCam%'"));
    EXPECT_EQ(m_fields->countMultiCamShotsInProgress(), 2);
    // Cameras 1 and 2 have shots, but only camera 2 is also synced.
    EXPECT_EQ(m_fields->countSyncedMultiCamShotsInProgress(), 1);
    EXPECT_TRUE(m_fields->arrayOfChildShotIDsForMultiCamShotInProgress().isEmpty());
    // The child list stays empty until the preferences name a parent shot. Once they do, it leaves
    // out the 0 rows but passes the text NULL through, so it can be longer than the count above:
    // three entries against two.
    m_prefs.setMultiCamShotID(40);
    EXPECT_EQ(m_fields->arrayOfChildShotIDsForMultiCamShotInProgress(), (QStringList{"41", "42", "NULL"}));

    // Loading camera data keeps the style and sub-text of the row loaded before.
    m_fields->openForFieldNamed(QStringLiteral("Scene"));
    m_fields->loadCameraDataForFieldNamed(QStringLiteral("MultiCam02"));
    EXPECT_EQ(m_fields->label(), QStringLiteral("B"));
    EXPECT_EQ(m_fields->multicam_color(), QStringLiteral("FF8000"));
    EXPECT_EQ(m_fields->multicam_shotid(), QStringLiteral("42"));
    EXPECT_EQ(m_fields->multicam_visible(), QStringLiteral("1"));
    // This is the style of Scene. Camera 2 has '1' in the same column by now, so the camera load
    // has not touched it.
    EXPECT_EQ(m_fields->input_style(), QStringLiteral("123ABC"));
    m_fields->loadCameraDataForFieldNamed(QStringLiteral("NoSuchCamera"));
    // A name with no row clears the label instead of leaving the "B" of the last camera.
    EXPECT_EQ(m_fields->label(), QString());
}

TEST_F(TextFieldsFixture, CameraResetsKeepSyncedCameras)
{
    // Camera 5 is synced and on, camera 2 synced and off, so the resets below can be seen to leave
    // either state alone.
    sql(QStringLiteral("UPDATE textfields SET input_style = '1', flags = '1' WHERE name = 'MultiCam05'"));
    sql(QStringLiteral("UPDATE textfields SET input_style = '1', flags = '0' WHERE name = 'MultiCam02'"));
    m_fields->resetMultiCamsToFirstThreeEnabled();
    // Cameras 1 and 3 are switched on as part of the first three. Camera 2 stays off and camera 5
    // stays on because both are synced.
    EXPECT_EQ(m_fields->enabledMultiCamNames(), (QStringList{"MultiCam01", "MultiCam03", "MultiCam05"}));
    m_fields->enableAllMultiCams(true);
    // All 24 unsynced cameras plus camera 5 make 25; camera 2 is still off.
    EXPECT_EQ(m_fields->countEnabledMultiCams(), 25);
    m_fields->enableAllMultiCams(false);
    EXPECT_EQ(m_fields->enabledMultiCamNames(), QStringList{"MultiCam05"});
    m_fields->unsyncAllMultiCams();
    EXPECT_EQ(m_fields->countSyncedMultiCams(), 0);

    m_fields->clearAllCameraColors();
    // A single distinct value proves that each camera row was cleared. Cleared camera colours are
    // "0", whereas cleared track colours further down are empty.
    EXPECT_EQ(values(QStringLiteral("SELECT DISTINCT label_default FROM textfields WHERE name LIKE 'MultiCam%'")),
              QVariantList{QStringLiteral("0")});
    m_fields->loadDefaultCameraColors();
    for (int n = 1; n <= 26; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(m_fields->cameraColorStrForFieldNamed(TextFields::multiCamFieldNameForIndex(n - 1)),
                  m_fields->defaultCamColorsArray().at(n - 1));
    }
    sql(QStringLiteral("UPDATE textfields SET fieldsubtext = '' WHERE name LIKE 'MultiCam%'"));
    m_fields->loadDefaultCameraLabels();
    EXPECT_EQ(m_fields->multiCamScriptLabels().mid(0, 3), (QStringList{"A", "B", "C"}));
}

TEST_F(TextFieldsFixture, SoundTracksCountsColoursAndThePrefixRow)
{
    EXPECT_EQ(m_fields->soundTrackLabels().size(), 48);
    EXPECT_FALSE(m_fields->soundTrackLabels().contains(QStringLiteral("Track Prefix")));
    const QStringList labels = m_fields->labelsForSoundTracksCount(60);
    // Asking for 60 returns the 48 tracks and then the prefix row, so a count above 48 brings in a
    // row that is not a track.
    ASSERT_EQ(labels.size(), 49);
    EXPECT_EQ(labels.first(), QStringLiteral("Track 1"));
    EXPECT_EQ(labels.last(), QStringLiteral("Track Prefix"));
    EXPECT_EQ(m_fields->enabledFlagsForSoundTracksCount(3), (QStringList{"1", "1", "0"}));
    EXPECT_EQ(m_fields->textForSoundTracksCount(0), QStringList());

    EXPECT_EQ(TextFields::soundTrackFieldNamesForLimit(2), QStringLiteral("'SoundTrack01', 'SoundTrack02'"));
    // A limit of zero gives one quoted empty string rather than empty text, so an SQL IN list
    // built from it still has an entry.
    EXPECT_EQ(TextFields::soundTrackFieldNamesForLimit(0), QStringLiteral("''"));
    EXPECT_EQ(m_fields->countEnabledSoundTracksWithLimit(0), 0);
    EXPECT_EQ(m_fields->countEnabledSoundTracksWithLimit(1), 1);
    EXPECT_EQ(m_fields->countEnabledSoundTracksWithLimit(48), 2);

    const QStringList colours = m_fields->allTrackHexColorStrsForSoundTracksCount(48);
    // Tracks and cameras share one default palette. It has 48 entries, of which the cameras use
    // the first 26.
    EXPECT_EQ(colours, m_fields->defaultCamColorsArray());
    m_fields->clearAllSoundTrackColors();
    EXPECT_EQ(m_fields->allTrackHexColorStrsForSoundTracksCount(48), QStringList(48, QString()));
    // The prefix row keeps a colour in the same column as the tracks, and clearing the tracks must
    // not wipe it.
    sql(QStringLiteral("UPDATE textfields SET textList = 'ABCDEF' WHERE name = 'SoundTrackPrefix'"));
    m_fields->clearAllSoundTrackColors();
    EXPECT_EQ(stored(QStringLiteral("textList"), QStringLiteral("SoundTrackPrefix")), QStringLiteral("ABCDEF"));
    m_fields->loadDefaultSoundTrackColors();
    EXPECT_EQ(m_fields->allTrackHexColorStrsForSoundTracksCount(48), colours);

    m_fields->openForFieldNamed(QStringLiteral("Scene"));
    m_fields->loadChannelDataForFieldNamed(QStringLiteral("SoundTrack02"));
    EXPECT_EQ(m_fields->label(), QStringLiteral("Track 2"));
    EXPECT_EQ(m_fields->flags(), QStringLiteral("1"));
    EXPECT_EQ(m_fields->textList(), QStringLiteral("FF8000"));
    // Loading a track replaces label, flags and textList, but the object still carries the name of
    // the row opened before.
    EXPECT_EQ(m_fields->name(), QStringLiteral("Scene"));
}
