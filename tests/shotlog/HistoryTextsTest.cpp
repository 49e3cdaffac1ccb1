// The gateway's texts, report scope and take helpers.

#include "LocalizedStrings.h"
#include "LookupsTestSupport.h"
#include "ScopedZoneAndLocale.h"
#include "TestEnvironment.h"
#include "TextFields.h"
#include "VividodiPrefs.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

// Creates an empty file. It returns void because the ASSERT macros require that; a failed
// assertion leaves only this helper, and the calling test goes on.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

// Zero and negative counts give an empty text and 9 gives the same five stars as 5, so a caller
// may pass any of these without checking the range first.
TEST(HistoryTexts, StarsAreCappedAtFive)
{
    const struct {
        qint64 count;
        QString expected;
    } rows[] = {
        {-2, QString()},
        {0, QString()},
        {1, QStringLiteral("\u2605")},
        {3, QStringLiteral("\u2605\u2605\u2605")},
        {5, QStringLiteral("\u2605\u2605\u2605\u2605\u2605")},
        {9, QStringLiteral("\u2605\u2605\u2605\u2605\u2605")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.count);
        EXPECT_EQ(History::starsStringWithCount(row.count), row.expected);
    }
}

// The root is cleaned first and then made unique, so the comparison with existing files uses the
// cleaned name.
TEST(HistoryTexts, FreeFileNameNextToExistingOnes)
{
    const QString folder = TestEnvironment::makeTempFolder();
    const QString root = QStringLiteral("a/b:c?");
    // The slash becomes a hyphen, the colon a semicolon, and the question mark is dropped: a/b:c?
    // turns into a-b;c.
    EXPECT_EQ(History::uniqueFilenameForPathRootSuffix(folder, root, QStringLiteral("fcpxml")),
              QStringLiteral("a-b;c.fcpxml"));
    touch(QDir(folder).filePath(QStringLiteral("a-b;c.fcpxml")));
    touch(QDir(folder).filePath(QStringLiteral("a-b;c_1.fcpxml")));
    // The plain name and the one ending in _1 both exist by now, so the counter moves on to _2.
    EXPECT_EQ(History::uniqueFilenameForPathRootSuffix(folder, root, QStringLiteral("fcpxml")),
              QStringLiteral("a-b;c_2.fcpxml"));
    // A folder of that name is taken too; the other characters are cleaned.
    QDir(folder).mkdir(QStringLiteral("('x')-y-z*.fcpxml"));
    // Angle brackets become parentheses, double quotes become single ones, the backslash and the
    // bar become hyphens, and the asterisk is dropped.
    EXPECT_EQ(History::uniqueFilenameForPathRootSuffix(folder, QStringLiteral("<\"x\">\\y|z*"), QStringLiteral("fcpxml")),
              QStringLiteral("('x')-y-z.fcpxml"));
}

TEST(HistoryTexts, SmallTextHelpers)
{
    // The delimiter appears only between two non-empty parts, so a missing prefix leaves no
    // leading comma.
    EXPECT_EQ(History::concatPrefixSuffixWithDelimiter(QString(), QStringLiteral("B"), QStringLiteral(", ")),
              QStringLiteral("B"));
    // Both parts are trimmed before they are joined: the space before A and the line break after B
    // disappear.
    EXPECT_EQ(History::concatPrefixSuffixWithDelimiter(QStringLiteral(" A"), QStringLiteral("B\n"), QStringLiteral(", ")),
              QStringLiteral("A, B"));
    // The short form 29DF stands for the fractional rate 29.97, not for 29.
    EXPECT_DOUBLE_EQ(History::fpsFromString(QStringLiteral("29DF")), History::fpsFromString(QStringLiteral("29.97")));
    EXPECT_DOUBLE_EQ(History::fpsFromString(QString()), 0);
    EXPECT_DOUBLE_EQ(History::fpsFromString(QStringLiteral("25 fps")), 25);

    // A roll counts as non-numeric by its first character, so 1A still passes as a number. MOS in
    // upper or lower case is exempt, and one roll such as A2 is enough for true.
    const struct {
        const char* name;
        QStringList rolls;
        bool expected;
    } rolls[] = {
        {"empty", {}, false},
        {"numbers and mos", {"1", "12", "MOS", "mos"}, false},
        {"begins with a digit", {"1A", "02"}, false},
        {"begins with a letter", {"1", "A2"}, true},
    };
    for (const auto& row : rolls) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(History::hasNonNumericDataInSoundRollsArray(row.rolls), row.expected);
    }

    // Characters other than digits, colons and semicolons are removed here. The semicolon before
    // the frames has to survive, since it marks drop-frame timecode.
    EXPECT_EQ(History::cleanedStringForTimecodeString(QStringLiteral("TC 01:02:03;04x")), QStringLiteral("01:02:03;04"));
    EXPECT_EQ(History::cleanedStringForTimecodeString(QStringLiteral("01:02:03:04")), QStringLiteral("01:02:03:04"));
}

// The scope text is a project id followed by rolls, separated by bars.
TEST(HistoryTexts, SoundRollScopeClause)
{
    // Each roll is quoted and its own quotes are doubled, so R'2 becomes 'R''2'. The clause does
    // not begin with AND.
    EXPECT_EQ(History::andWhereStrForSoundRollScopeStr(QStringLiteral("7|R1|R'2")),
              QStringLiteral("s.`project_id` = '7' AND s.`sound_roll` IN ('R1','R''2')"));
    // Without a roll the result is empty, with or without the bar, because IN () with nothing in
    // it would select no rows.
    EXPECT_EQ(History::andWhereStrForSoundRollScopeStr(QStringLiteral("7|")), QString());
    EXPECT_EQ(History::andWhereStrForSoundRollScopeStr(QStringLiteral("7")), QString());
}

// The scope is a text in the settings whose prefix tells how to read the rest. The single id is
// given only when the scope comes down to one project; otherwise it is 0 and the list has to be
// used.
TEST_F(LookupsTest, ReportScopeNamesItsProjects)
{
    const qint64 feature = addProject(QStringLiteral("Feature"));
    const qint64 other = addProject(QStringLiteral("Other"));
    // This project appears in none of the expected lists, not even for the scope all_, because it
    // has no takes.
    addProject(QStringLiteral("No takes"));
    const qint64 take = addTake(QStringLiteral("project_id, dateCreated"),
                                QStringLiteral("%1, %2").arg(feature).arg(qint64(localSeconds(2020, 5, 1, 10))));
    addTake(QStringLiteral("project_id, dateCreated"),
            QStringLiteral("%1, %2").arg(other).arg(qint64(localSeconds(2020, 6, 1, 10))));
    VividodiPrefs* prefs = app.prefs();

    // Takes are resolved to their projects, so snd_ and rec_ with a take's pk give Feature. Date
    // ranges include their end: the range up to 10:00:00 on 1 June still catches the take of that
    // second. A single date without the ellipsis does not narrow the scope, while a text without
    // an underscore selects nothing.
    const struct {
        const char* name;
        QString scope;
        qint64 id;
        QList<qint64> ids;
    } rows[] = {
        {"production", QStringLiteral("pro_Other"), other, {other}},
        {"take", QStringLiteral("snd_%1").arg(take), feature, {feature}},
        {"record", QStringLiteral("rec_%1").arg(take), feature, {feature}},
        {"rolls", QStringLiteral("rol_%1|R1").arg(other), other, {other}},
        {"rolls without a roll", QStringLiteral("rol_%1").arg(other), 0, {}},
        {"all", QStringLiteral("all_"), 0, {feature, other}},
        {"dates", QStringLiteral("dates_2020-05-01 00:00:00\u20262020-05-01 23:59:59"), feature, {feature}},
        {"dates of two projects", QStringLiteral("dates_2020-05-01 00:00:00\u20262020-06-01 10:00:00"), 0,
         {feature, other}},
        {"one date", QStringLiteral("dates_2020-05-01 00:00:00"), 0, {feature, other}},
        {"no prefix", QStringLiteral("all"), 0, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Both methods read the scope from the settings when called, so it has to be set before
        // each pair of checks.
        prefs->setHistoryEmailScope(row.scope);
        EXPECT_EQ(history().projectIDforCurrentScope(), row.id);
        // The ids come in the order the query gives them, which no index fixes.
        QList<qint64> ids = history().projectIDsForCurrentScope();
        QList<qint64> expected = row.ids;
        std::sort(ids.begin(), ids.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ids, expected);
    }

    prefs->setHistoryEmailScope(QStringLiteral("pro_Feature"));
    prefs->setHistoryEmailAddress(QStringLiteral("office@example.com"));
    // Feature has no address of its own yet, so the one from the settings is used.
    EXPECT_EQ(history().emailToAddressForCurrentScope(), QStringLiteral("office@example.com"));
    // Once the project row has an address, it takes precedence over the one in the settings.
    db.exec(QStringLiteral("UPDATE projects SET historyEmailAddress = 'set@example.com' WHERE pk = %1").arg(feature));
    EXPECT_EQ(history().emailToAddressForCurrentScope(), QStringLiteral("set@example.com"));
}

// The wording changes with the numbers: no takes give an empty text, one take its own message, and
// takes in several projects a message with two numbers.
TEST_F(LookupsTest, StatisticsText)
{
    const qint64 feature = addProject(QStringLiteral("Feature"));
    EXPECT_EQ(history().statsStringForShotsLoggedSinceTime(0), QString());
    addTake(QStringLiteral("project_id, dateCreated"), QStringLiteral("%1, 1000").arg(feature));
    EXPECT_EQ(history().statsStringForShotsLoggedSinceTime(0),
              NSLocalizedString(QStringLiteral("StatsShotMsg")).arg(1));
    addTake(QStringLiteral("project_id, dateCreated"), QStringLiteral("%1, 2000").arg(addProject(QStringLiteral("Other"))));
    addTake(QStringLiteral("project_id, dateCreated"), QStringLiteral("%1, 3000").arg(feature));
    // QString::arg fills the lowest numbered marker first, so the 2 projects go in before the 3
    // takes. Translations have to keep that numbering.
    EXPECT_EQ(history().statsStringForShotsLoggedSinceTime(0),
              NSLocalizedString(QStringLiteral("StatsShotsProjectsMsg")).arg(2).arg(3));
}

// Covers the circle flag, read by uuid and by slate values, and then matching a clip file to the
// take that holds the start of its name.
TEST_F(LookupsTest, CircledTakesAndPictureNames)
{
    const qint64 feature = addProject(QStringLiteral("Feature"));
    // The script prefix is NULL on purpose. Joining NULL to a text with || gives NULL in SQL, so a
    // lookup by displayed scene must allow for it to find 12A.
    const qint64 take = addTake(QStringLiteral("project_id, shot_uuid, circledTake, shootDay, scriptPrefixScene, scene, take"),
                                QStringLiteral("%1, 'U1', 0, 3, NULL, '12A', '2'").arg(feature));
    EXPECT_FALSE(history().isTakeCircledForShotUUID(QStringLiteral("U1")));
    history().toggleTakeCircleInShotID(take);
    EXPECT_TRUE(history().isTakeCircledForShotUUID(QStringLiteral("U1")));
    EXPECT_TRUE(history().isTakeCircledForDisplaySceneTakeShootDayProjectID(QStringLiteral("12A"), QStringLiteral("2"), 3,
                                                                            feature));
    // Project id 0 matches no take here; it does not stand for any project.
    EXPECT_FALSE(history().isTakeCircledForDisplaySceneTakeShootDayProjectID(QStringLiteral("12A"), QStringLiteral("2"), 3, 0));
    history().toggleTakeCircleInShotID(take);
    EXPECT_FALSE(history().isTakeCircledForShotUUID(QStringLiteral("U1")));
    EXPECT_FALSE(history().isTakeCircledForShotUUID(QString()));

    // Two takes share the same unfinished name and differ in date and camera serial number; the
    // update below must settle on the second one.
    addTake(QStringLiteral("pictureFilename, dateCreated, cameraSerialNum"), QStringLiteral("'A001C002_', 10, 'redX1'"));
    const qint64 red = addTake(QStringLiteral("pictureFilename, dateCreated, cameraSerialNum"),
                               QStringLiteral("'A001C002_', 20, 'red-42'"));
    // With the bare clip name and no end timecode, the method returns 0 instead of a take's pk.
    EXPECT_EQ(history().updateREDshotFilenameTimecodeInTimecodeOut(QStringLiteral("A001C002"), QStringLiteral("01:00:00:00"),
                                                                   QString()),
              0);
    // The full file name starts with the stored A001C002_, which ties it to the take. The return
    // value is the pk of the updated row.
    EXPECT_EQ(history().updateREDshotFilenameTimecodeInTimecodeOut(QStringLiteral("A001C002_0101AB.R3D"),
                                                                   QStringLiteral("01:00:00:00"),
                                                                   QStringLiteral("01:00:10:00")),
              red);
    // Both columns are read back in one text, so the name and the end timecode must have been
    // saved together.
    EXPECT_EQ(db.value(QStringLiteral("SELECT pictureFilename || ' ' || timecodeOut FROM shots WHERE pk = %1").arg(red)),
              QStringLiteral("A001C002_0101AB.R3D 01:00:10:00"));
}

// Saving leaves the gateway on the new take, which is why pk() can be read straight afterwards.
TEST_F(LookupsTest, NewTakeAndNewNote)
{
    const qint64 feature = addProject(QStringLiteral("Feature"));
    history().saveNewShotWithProjectID(feature);
    const qint64 take = history().pk();
    ASSERT_GT(take, 0);
    EXPECT_EQ(history().recordsForProjectID(feature), (QList<qint64>{take}));
    EXPECT_EQ(history().projectNameForShotID(take), QStringLiteral("Feature"));

    history().saveNewShotNoteForShotID(QStringLiteral("A note"), take);
    // The note is stored with the kind text, although the caller names no kind.
    EXPECT_EQ(db.column(QStringLiteral("SELECT note || '/' || kind FROM shotnotes WHERE history_id = %1").arg(take)),
              (QStringList{"A note/text"}));
    EXPECT_EQ(history().noteRecordsForHistoryID(take).size(), 1);
}

// Follows takes that cameras are still recording. Each MultiCam row in textfields keeps the pk of
// its camera's take in addl_styles, with 0 for an idle camera, and the takes point to their master
// through mastershot_id.
TEST_F(LookupsTest, InProgressCameraTakes)
{
    const qint64 feature = addProject(QStringLiteral("Feature"));
    const qint64 master = addTake(QStringLiteral("project_id, cam, title"), QStringLiteral("%1, 'MultiCam', ''").arg(feature));
    const qint64 onA = addTake(QStringLiteral("project_id, cam, mastershot_id"), QStringLiteral("%1, 'A', %2").arg(feature).arg(master));
    const qint64 onB = addTake(QStringLiteral("project_id, cam, mastershot_id, roll, pictureFilename"),
                               QStringLiteral("%1, 'B', %2, 'B001', 'B001C001'").arg(feature).arg(master));
    const qint64 idle = addTake(QStringLiteral("project_id, cam, roll"), QStringLiteral("%1, 'C', 'C001'").arg(feature));
    // Sets every camera to idle first and gives it a label made from its subtext, so that
    // MultiCam01 reads Cam A. The next two statements then occupy two cameras.
    db.exec(QStringLiteral("UPDATE textfields SET addl_styles = '0', label = 'Cam ' || fieldsubtext WHERE name LIKE 'MultiCam%'"));
    db.exec(QStringLiteral("UPDATE textfields SET addl_styles = '%1' WHERE name = 'MultiCam01'").arg(onA));
    db.exec(QStringLiteral("UPDATE textfields SET addl_styles = '%1' WHERE name = 'MultiCam02'").arg(onB));
    app.prefs()->setMultiCamShotID(0);
    app.makeTextFields();

    EXPECT_EQ(history().camLetterOfMultiCamShotID(onA), QStringLiteral("Cam A"));
    EXPECT_TRUE(history().isMultiCamShotID(onB));
    EXPECT_FALSE(history().isMultiCamShotID(idle));
    // Idle rows hold 0 as well, so id 0 must be turned away instead of being matched against them.
    EXPECT_EQ(history().camLetterOfMultiCamShotID(0), QString());

    // Without a master in the settings every camera's take still gets the title.
    history().updateInProgressMultiCamShotsWithTitle(QStringLiteral("Car chase"));
    // In pk order these are the master, the takes on A and B, and the idle one. Only takes held by
    // a camera row change; the idle take keeps its NULL title.
    EXPECT_EQ(db.column(QStringLiteral("SELECT title FROM shots ORDER BY pk")),
              (QStringList{"", "Car chase", "Car chase", "<NULL>"}));
    // With the master's pk in the settings, the master itself is retitled too.
    app.prefs()->setMultiCamShotID(master);
    history().updateInProgressMultiCamShotsWithTitle(QStringLiteral("Chase"));
    EXPECT_EQ(db.value(QStringLiteral("SELECT title FROM shots WHERE pk = %1").arg(master)), QStringLiteral("Chase"));

    // A sound take frees the camera that held it; another take leaves the rows alone.
    history().saveAsSoundShotWithID(idle);
    // The take just saved as sound was held by no camera, so both rows must still name their
    // takes.
    EXPECT_EQ(db.column(QStringLiteral("SELECT addl_styles FROM textfields WHERE name IN ('MultiCam01', 'MultiCam02') "
                                       "ORDER BY name")),
              (QStringList{QString::number(onA), QString::number(onB)}));
    history().saveAsSoundShotWithID(onB);
    EXPECT_EQ(db.value(QStringLiteral("SELECT addl_styles FROM textfields WHERE name = 'MultiCam02'")), QStringLiteral("0"));
    // The roll and the picture name are emptied, not set to NULL: a NULL in any part would make
    // the whole joined text NULL instead of 1//.
    EXPECT_EQ(db.value(QStringLiteral("SELECT soundDeptShot || '/' || roll || '/' || pictureFilename FROM shots WHERE pk = %1")
                           .arg(onB)),
              QStringLiteral("1//"));

    // Two cameras naming the same take name no camera.
    db.exec(QStringLiteral("UPDATE textfields SET addl_styles = '%1' WHERE name = 'MultiCam03'").arg(onA));
    // MultiCam01 and MultiCam03 now both hold this take, so the letter is ambiguous and the result
    // is empty instead of the first match.
    EXPECT_EQ(history().camLetterOfMultiCamShotID(onA), QString());
}
