// The project record: its save with the name rules and the rename
// follow-up, its row load and its list-group titles.

#include "History.h"
#include "LogCapture.h"
#include "Projects.h"
#include "ShotLogTestApp.h"
#include "TestEnvironment.h"
#include "TextFields.h"
#include "VividodiPrefs.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// Both blanks are given by code point because they cannot be told from a plain one in the source.
const QString kNoBreak = QString(QChar(0x00A0));
const QString kNarrowNoBreak = QString(QChar(0x202F));

// One record object serves a whole test, so stored values are read back by SQL or through a second
// record where the record's own memory could hide a missing write.
class ProjectsTest : public ::testing::Test
{
protected:
    void SetUp() override { projects = VellActiveRecord::make<Projects>(); }

    // Saves a new project and answers its stored name.
    QString savedName(const QString& production, const QString& episode)
    {
        // Starts a fresh project, so that a second call in the same test does not overwrite the
        // row of the first.
        projects->nuInstance();
        projects->setProduction(production);
        projects->setEpisode(episode);
        projects->save();
        // The key is read after the save, which assigns it to a new row.
        return SqlFile(mainDatabasePath())
            .value(QStringLiteral("SELECT production FROM projects WHERE pk = %1").arg(projects->pk()));
    }

    // Stands before the record so that it is constructed first and outlives it.
    ShotLogTestApp app;
    std::unique_ptr<Projects> projects;
};

} // namespace

TEST(ProjectNames, EpisodeFoldsIntoTheName)
{
    // A number after # is replaced together with what trails it, so "Show #1a" with 2 becomes
    // "Show #2". A # without a number is plain text, and the episode is appended: "Show # #3". A
    // name that already contains the episode number, as in "S5 Finale", stays, and an empty name
    // does not become a bare number.
    struct Case {
        const char* production;
        const char* episode;
        const char* expected;
    } const cases[] = {
        {"My Show", "5", "My Show #5"},  {"Show #1", "2", "Show #2"},
        {"Show #1a", "2", "Show #2"},    {"Show #", "3", "Show # #3"},
        {"Show # part", "3", "Show # part #3"}, {"Pilot 5", "5", "Pilot 5"},
        {"S5 Finale", "5", "S5 Finale"}, {"Show", "", "Show"},
        {"", "4", ""},                   {"Show", "12", "Show #12"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.production);
        EXPECT_EQ(Projects::productionWithEpisode(QString::fromUtf8(row.production), QString::fromUtf8(row.episode)),
                  QString::fromUtf8(row.expected));
    }
}

TEST_F(ProjectsTest, SaveNormalisesTheName)
{
    EXPECT_EQ(savedName(QStringLiteral("My Show"), QStringLiteral("5")), QStringLiteral("My Show #5"));
    // The second name column carries the upper-case form of the name, with the episode already
    // folded in.
    EXPECT_EQ(projects->project_name(), QStringLiteral("MY SHOW #5"));
    // 32 hex digits and four dashes, without the braces that QUuid writes by default.
    EXPECT_EQ(projects->project_uuid().size(), 36);
    EXPECT_EQ(projects->project_uuid(), projects->project_uuid().toUpper());
    const QString uuid = projects->project_uuid();
    // Saving again must change nothing: the 5 is not appended twice, and the identifier stays, as
    // other data may refer to the project by it.
    projects->save();
    EXPECT_EQ(projects->production(), QStringLiteral("My Show #5"));
    EXPECT_EQ(projects->project_uuid(), uuid);

    // Blanks at both ends go, the tab and the narrow no-break one included, while the no-break
    // space between the words turns into a plain one.
    EXPECT_EQ(savedName(QStringLiteral(" My") + kNoBreak + QStringLiteral("Show\t") + kNarrowNoBreak, QString()),
              QStringLiteral("My Show"));
    EXPECT_EQ(savedName(QStringLiteral("Director's Cut"), QString()), QStringLiteral("Director's Cut"));
    EXPECT_EQ(savedName(QString(), QStringLiteral("2")), QString());
    EXPECT_EQ(projects->project_name(), QString());
    EXPECT_EQ(savedName(QStringLiteral("straße"), QString()), QStringLiteral("straße"));
    // The sharp s becomes SS, so the upper-case name is one character longer than the name.
    // SQLite's built-in upper() handles ASCII alone and would not give this.
    EXPECT_EQ(projects->project_name(), QStringLiteral("STRASSE"));
}

TEST_F(ProjectsTest, RenameByEpisodeFollowsIntoSlateFieldAndSetting)
{
    TextFields* textFields = app.makeTextFields();
    // Puts the record, the slate field and the setting back to "Show" and leaves the episode set
    // but unsaved, so the caller's next save is the rename. Without this reset a later stage would
    // start from the names an earlier one had already changed.
    auto prepare = [&](Projects& record) {
        record.nuInstance();
        record.setProduction(QStringLiteral("Show"));
        record.save();
        // The text comes first and the field name second.
        textFields->saveTextForFieldNamed(QStringLiteral("Show"), QStringLiteral("Production"));
        app.prefs()->setCurrentHistoryProject(QStringLiteral("Show"));
        record.setEpisode(QStringLiteral("2"));
    };

    prepare(*projects);
    projects->save();
    EXPECT_EQ(projects->production(), QStringLiteral("Show #2"));
    EXPECT_EQ(textFields->textForFieldNamed(QStringLiteral("Production")), QStringLiteral("Show #2"));
    EXPECT_EQ(app.prefs()->currentHistoryProject(), QStringLiteral("Show #2"));

    // An unsaved project is not followed.
    prepare(*projects);
    // Without a key the record counts as new. Its name still gets the episode, but the slate field
    // and the setting keep "Show".
    projects->setPk(0);
    projects->save();
    EXPECT_EQ(projects->production(), QStringLiteral("Show #2"));
    EXPECT_EQ(textFields->textForFieldNamed(QStringLiteral("Production")), QStringLiteral("Show"));
    EXPECT_EQ(app.prefs()->currentHistoryProject(), QStringLiteral("Show"));

    // Nor is a project of another file, such as a companion log being upgraded.
    const QString path = QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("userdata.sql"));
    // This record lives in a file of its own, so its rename is no business of the running
    // application's slate.
    auto companion = VellActiveRecord::makeWithDatabasePath<Projects>(path);
    EXPECT_FALSE(companion->isOnMainDatabase());
    prepare(*companion);
    companion->save();
    EXPECT_EQ(companion->production(), QStringLiteral("Show #2"));
    EXPECT_EQ(textFields->textForFieldNamed(QStringLiteral("Production")), QStringLiteral("Show"));
    EXPECT_EQ(app.prefs()->currentHistoryProject(), QStringLiteral("Show"));

    // A record bound to the main database by its path is the main database.
    auto byPath = VellActiveRecord::makeWithDatabasePath<Projects>(mainDatabasePath());
    // What counts is the file, not the way the record was made, so this rename is followed again.
    EXPECT_TRUE(byPath->isOnMainDatabase());
    prepare(*byPath);
    byPath->save();
    EXPECT_EQ(app.prefs()->currentHistoryProject(), QStringLiteral("Show #2"));
}

TEST_F(ProjectsTest, ListGroupsRoundTripAndDistrustImportedShapes)
{
    projects->nuInstance();
    projects->setProduction(QStringLiteral("Doc"));
    projects->setVividodiListGroupsDict({{QStringLiteral("L"), QStringLiteral("Places")},
                                         {QStringLiteral("P"), QStringLiteral("Faces")}});
    projects->save();
    const qint64 id = projects->pk();
    // A second record, so the titles have to come from the database and not from the memory of the
    // one that saved them.
    auto reader = VellActiveRecord::make<Projects>();
    reader->openWithIntegerID(id);
    EXPECT_EQ(reader->vividodiListGroupsDict().value(QStringLiteral("L")).toString(), QStringLiteral("Places"));
    EXPECT_EQ(reader->vividodiListGroupsDictForProjectID(id).value(QStringLiteral("P")).toString(),
              QStringLiteral("Faces"));
    // A title that looks like a placeholder stays text and reaches its row.
    reader->saveVividodiListGroupsDictForProjectID({{QStringLiteral("L"), QStringLiteral("%1 sets, 100%")}}, id);
    // Chained QString::arg calls would take a %1 inside the title for a marker and put the ID
    // there, so the title would change and the statement lose its key.
    EXPECT_EQ(reader->vividodiListGroupsDictForProjectID(id).value(QStringLiteral("L")).toString(),
              QStringLiteral("%1 sets, 100%"));

    // Text that is no JSON object counts as no titles. In the last row the string under L
    // survives, while the nested object, the array and the number are dropped, which leaves one
    // entry.
    struct Case {
        const char* name;
        const char* json;
        qsizetype entries;
    } const cases[] = {
        {"empty", "", 0},
        {"not json", "{L: places", 0},
        {"array", "[\"L\", \"P\"]", 0},
        {"plain value", "42", 0},
        {"mixed values", "{\"L\": \"Places\", \"P\": {\"x\": 1}, \"A\": [1], \"T\": 7}", 1},
    };
    SqlFile file(mainDatabasePath());
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Written by SQL to get past the setter. The texts hold no apostrophe and no % marker, so
        // they can stand between the quotes and the second arg still fills the key.
        ASSERT_TRUE(file.exec(QStringLiteral("UPDATE projects SET vividodiListGroups = '%1' WHERE pk = %2")
                                  .arg(QString::fromUtf8(row.json))
                                  .arg(id)));
        // Opened again in each round, since the record would otherwise still hold the titles of
        // the row before.
        reader->openWithIntegerID(id);
        EXPECT_EQ(reader->vividodiListGroupsDict().size(), row.entries);
        EXPECT_EQ(reader->vividodiListGroupsDictForProjectID(id).size(), row.entries);
    }
    EXPECT_TRUE(reader->vividodiListGroupsDictForProjectID(0).isEmpty());
    EXPECT_TRUE(reader->vividodiListGroupsDictForProjectID(9999).isEmpty());

    reader->setVividodiListGroupsDict({});
    reader->save();
    // No titles are stored as an empty text and not as an empty JSON object.
    EXPECT_EQ(file.value(QStringLiteral("SELECT vividodiListGroups FROM projects WHERE pk = %1").arg(id)), QString());
}

TEST_F(ProjectsTest, OlderRowsLoadWithTheirColumnsAndTooShortOnesDoNot)
{
    // The value comes first, the key second. The old table below has no hinge column, so this
    // setting is what the record must fall back to.
    app.prefs()->setStringForKey(QStringLiteral("Hinge-1"), QStringLiteral("clapperHingeImageName"));
    const QString path = QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("old.sql"));
    {
        // The inner block ends the life of this SqlFile before the record opens the same file.
        SqlFile file(path);
        QStringList columns{QStringLiteral("pk integer PRIMARY KEY AUTOINCREMENT")};
        // The key is written by hand and is not part of columns(), hence the i - 1. Together with
        // it the table has exactly kOldestColumnCount columns, the narrowest layout that is still
        // read.
        for (int i = 1; i < Projects::kOldestColumnCount; ++i)
            columns << QStringLiteral("%1 varchar(63)").arg(QLatin1String(Projects::columns()[size_t(i - 1)].name));
        ASSERT_TRUE(file.exec(QStringLiteral("CREATE TABLE projects (%1)").arg(columns.join(QStringLiteral(", ")))));
        ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO projects (production, soundToneLevel) VALUES ('Old', '-18')")));
    }
    auto old = VellActiveRecord::makeWithDatabasePath<Projects>(path);
    old->openWithIntegerID(1);
    EXPECT_EQ(old->pk(), 1);
    EXPECT_EQ(old->production(), QStringLiteral("Old"));
    EXPECT_EQ(old->soundToneLevel(), QStringLiteral("-18"));
    // Fields whose columns the old table lacks stay empty, and the row loads all the same.
    EXPECT_EQ(old->project_uuid(), QString());
    EXPECT_EQ(old->projectAbbrev(), QString());
    EXPECT_EQ(old->clapperHingeImageName(), QStringLiteral("Hinge-1"));
    // The record gives the raw 0 here; normalizedShootDayScale turns it into 1 where the scale is
    // used.
    EXPECT_EQ(old->shootDayScale(), 0);

    // A table narrower than any stored layout is not read by position.
    const QString narrowPath = QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("narrow.sql"));
    {
        SqlFile file(narrowPath);
        // Three columns are far below the limit. Read by position, the values would land in
        // whichever fields come first.
        ASSERT_TRUE(file.exec(QStringLiteral("CREATE TABLE projects (pk integer PRIMARY KEY, production text, x text)")));
        ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO projects VALUES (1, 'Narrow', 'y')")));
    }
    old = VellActiveRecord::makeWithDatabasePath<Projects>(narrowPath);
    // Has to exist before the open, or the message would be missed.
    LogCapture log;
    old->openWithIntegerID(1);
    // Nothing of the row is taken over: the key stays 0, so the record looks unsaved instead of
    // half filled.
    EXPECT_EQ(old->pk(), 0);
    EXPECT_EQ(old->production(), QString());
    EXPECT_TRUE(log.contains(QStringLiteral("fewer than 21")));
}

TEST_F(ProjectsTest, SlateLookFallsBackToSettings)
{
    app.prefs()->setStringForKey(QStringLiteral("Green"), QStringLiteral("timeCodeColorName"));
    projects->nuInstance();
    // No colour was set on the record, so the one from the settings shows through.
    EXPECT_EQ(projects->timeCodeColorName(), QStringLiteral("Green"));
    projects->setProduction(QStringLiteral("Look"));
    projects->save();
    // The save writes the borrowed colour into the row, so the project then has a value of its
    // own.
    EXPECT_EQ(SqlFile(mainDatabasePath())
                  .value(QStringLiteral("SELECT timeCodeColorName FROM projects WHERE pk = %1").arg(projects->pk())),
              QStringLiteral("Green"));
}

TEST_F(ProjectsTest, OpenProjectNamedFindsOrStartsOne)
{
    savedName(QStringLiteral("Known"), QString());
    const qint64 known = projects->pk();
    projects->openProjectNamed(QStringLiteral("Known"));
    EXPECT_EQ(projects->pk(), known);
    // The case differs, so nothing is found, and the record becomes a new one with key 0 and the
    // name asked for.
    projects->openProjectNamed(QStringLiteral("known"));
    EXPECT_EQ(projects->pk(), 0);
    EXPECT_EQ(projects->production(), QStringLiteral("known"));
    projects->setEpisode(QStringLiteral("3"));
    projects->save();
    // A higher key shows that a row was added and that of "Known" was not overwritten.
    EXPECT_GT(projects->pk(), known);
    EXPECT_EQ(projects->production(), QStringLiteral("known #3"));
}

TEST_F(ProjectsTest, RenamingByColumnKeepsTheUpperCaseName)
{
    // Stored as "Before #9", so the column write below has a folded episode to replace.
    savedName(QStringLiteral("Before"), QStringLiteral("9"));
    // This route is not the full save. The no-break space becomes a plain blank, but the trailing
    // blank stays, and the 9 is not folded into the new name.
    projects->saveStringToTableFieldForRecordWithID(QStringLiteral("A") + kNoBreak + QStringLiteral("b "),
                                                    QStringLiteral("production"), projects->pk());
    SqlFile file(mainDatabasePath());
    EXPECT_EQ(file.value(QStringLiteral("SELECT production FROM projects WHERE pk = %1").arg(projects->pk())),
              QStringLiteral("A b "));
    // The upper-case column has to follow the name even though a single column was asked for,
    // trailing blank included.
    EXPECT_EQ(file.value(QStringLiteral("SELECT project_name FROM projects WHERE pk = %1").arg(projects->pk())),
              QStringLiteral("A B "));
}
