// Deletes and merges of the shot log gateway on a small log: what is gone,
// what is kept, which note files stay on disk, and that a failing delete or
// merge leaves everything as it was.

#include "ShotLogFixture.h"

#include "VividodiPrefs.h"

#include <functional>

namespace {

struct DeleteCase {
    const char* name;
    std::function<void(History&, const QMap<QString, qint64>& takes, const QMap<QString, qint64>& notes,
                       const QMap<QString, qint64>& projects)>
        run;
    QStringList goneTakes;
    QStringList goneNotes;
    QStringList goneFiles;
    QStringList goneProjects;
};

QVariantList logRow(qint64 id, const char* table)
{
    return QVariantList{id, QLatin1String(table), QVariant()};
}

} // namespace

class HistoryDeletesTest : public ShotLogFixtureTest
{
};

TEST_F(HistoryDeletesTest, EachDeleteRemovesExactlyItsRowsAndFiles)
{
    using Ids = const QMap<QString, qint64>&;
    const DeleteCase cases[] = {
        {"plain take: its notes, channels and camera rows; files stay",
         [](History& h, Ids t, Ids, Ids) { h.deleteRecordWithID(t["a1"]); },
         {"a1"},
         {"a1n", "a1f", "a1s"},
         {},
         {}},
        {"camera take of a group goes alone", [](History& h, Ids t, Ids, Ids) { h.deleteRecordWithID(t["c1"]); },
         {"c1"}, {"c1f"}, {}, {}},
        {"multi-camera master takes its group and the group's files, nothing of the other group",
         [](History& h, Ids t, Ids, Ids) { h.deleteRecordWithID(t["m"]); },
         {"m", "c1", "c2"},
         {"c1f"},
         {"c1.m4a"},
         {}},
        {"group delete by master id", [](History& h, Ids t, Ids, Ids) { h.deleteForMultiCamShotID(t["m2"]); },
         {"m2", "d1"}, {"d1n"}, {}, {}},
        {"note carrier with its timed notes", [](History& h, Ids t, Ids, Ids) { h.deleteShotWithID(t["v"]); },
         {"v"}, {"v1", "v2"}, {}, {}},
        {"take id 0 deletes nothing", [](History& h, Ids, Ids, Ids) { h.deleteShotWithID(0); }, {}, {}, {}, {}},
        {"sound roll: the project's takes of the roll but the master",
         [](History& h, Ids, Ids, Ids p) { h.deleteSoundRollWithProjectID(QStringLiteral("R1"), p["ALPHA"]); },
         {"a1", "c1", "c2"},
         {"a1n", "a1f", "a1s", "c1f"},
         {},
         {}},
        {"empty sound roll deletes nothing",
         [](History& h, Ids, Ids, Ids p) { h.deleteSoundRollWithProjectID(QString(), p["ALPHA"]); }, {}, {}, {}, {}},
        {"shoot day of a project",
         [](History& h, Ids, Ids, Ids p) { h.deleteShootDayWithProjectID(2, p["ALPHA"]); }, {"a2"}, {"a2n"}, {}, {}},
        {"shoot day without project deletes nothing",
         [](History& h, Ids, Ids, Ids) { h.deleteShootDayWithProjectID(1, 0); }, {}, {}, {}, {}},
        {"project by name: takes, notes, files no other note names, the row",
         [](History& h, Ids, Ids, Ids) { h.deleteForProjectNamed(QStringLiteral("ALPHA")); },
         {"a1", "a2", "m", "c1", "c2", "v"},
         {"a1n", "a1f", "a1s", "a2n", "c1f", "v1", "v2"},
         {"a1.jpg", "c1.m4a"},
         {"ALPHA"}},
        {"a name that names no project deletes nothing",
         [](History& h, Ids, Ids, Ids) { h.deleteForProjectNamed(QStringLiteral("CHARLIE")); }, {}, {}, {}, {}},
        {"project id 0 deletes nothing", [](History& h, Ids, Ids, Ids) { h.deleteForProjectID(0); }, {}, {}, {}, {}},
        {"several projects at once, the shared file with the last of them",
         [](History& h, Ids, Ids, Ids) {
             h.deleteForProjectsNamed({QStringLiteral("ALPHA"), QStringLiteral("BRAVO")});
         },
         kAllTakes,
         kAllNotes,
         kAllFiles,
         {"ALPHA", "BRAVO"}},
        {"the whole log; note files stay", [](History& h, Ids, Ids, Ids) { h.deleteAll(); }, kAllTakes, kAllNotes, {},
         {"ALPHA", "BRAVO"}},
        {"selected log rows: a take with one of its notes, and a lone note",
         [](History& h, Ids t, Ids n, Ids) {
             h.deleteLogRows({logRow(t["a1"], "shots"), logRow(n["a1n"], "shotnotes"), logRow(n["d1n"], "shotnotes")});
         },
         {"a1"},
         {"a1n", "a1f", "a1s", "d1n"},
         {},
         {}},
        {"selected log rows: a master row deletes its group",
         [](History& h, Ids t, Ids, Ids) { h.deleteLogRows({logRow(t["m"], "shots"), logRow(t["c2"], "shots")}); },
         {"m", "c1", "c2"},
         {"c1f"},
         {"c1.m4a"},
         {}},
    };
    for (const DeleteCase& row : cases) {
        SCOPED_TRACE(row.name);
        for (const char* table : {"shots", "projects", "shotnotes", "script_cameras", "sound_channels"})
            db.exec(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
        QDir(HistoryUtils::documentsPath()).removeRecursively();
        QDir().mkpath(HistoryUtils::documentsPath());
        takeIds.clear();
        noteIds.clear();
        buildLog();

        row.run(history(), takeIds, noteIds, projectIds);

        const QStringList keptTakes = allBut(kAllTakes, row.goneTakes);
        EXPECT_EQ(takes(), keptTakes);
        EXPECT_EQ(notesLeft(), allBut(kAllNotes, row.goneNotes));
        EXPECT_EQ(takesWithRowsIn("sound_channels"), keptTakes);
        EXPECT_EQ(takesWithRowsIn("script_cameras"), keptTakes);
        EXPECT_EQ(filesOnDisk(), allBut(kAllFiles, row.goneFiles));
        EXPECT_EQ(projects(), allBut({"ALPHA", "BRAVO"}, row.goneProjects));
    }
}

TEST_F(HistoryDeletesTest, DeletingNotesOfATakeCountsItsNotesAgain)
{
    buildLog();
    history().deleteLogRows({logRow(noteIds["d1n"], "shotnotes"), logRow(noteIds["a1f"], "shotnotes")});
    EXPECT_EQ(db.value(QStringLiteral("SELECT `notesCount` FROM `shots` WHERE `pk` = %1").arg(takeIds["d1"])),
              QStringLiteral("0"));
    EXPECT_EQ(db.value(QStringLiteral("SELECT `notesCount` FROM `shots` WHERE `pk` = %1").arg(takeIds["a1"])),
              QStringLiteral("2"));
    // A note deleted alone keeps its file: the take and other notes may show it.
    EXPECT_EQ(filesOnDisk(), kAllFiles);
}

TEST_F(HistoryDeletesTest, InProgressSettingsAreResetOnlyWhenTheirTakeGoes)
{
    struct Case {
        const char* name;
        const char* deleted;
        const char* takeInProgress;
        const char* multiCam;
        bool takeInProgressReset;
        bool multiCamReset;
    };
    const Case cases[] = {
        {"the take in progress", "a1", "a1", "m", true, false},
        {"another take", "a2", "a1", "m", false, false},
        {"the multi-camera take in progress", "m", "a2", "m", false, true},
        {"a camera take of the group in progress", "c1", "c1", "m", true, false},
        {"another group", "m2", "a1", "m", false, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        for (const char* table : {"shots", "projects", "shotnotes"})
            db.exec(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
        buildLog();
        VividodiPrefs* prefs = app.prefs();
        prefs->setTakeInProgressID(takeIds[row.takeInProgress]);
        prefs->setMultiCamShotID(takeIds[row.multiCam]);
        history().deleteRecordWithID(takeIds[row.deleted]);
        EXPECT_EQ(prefs->takeInProgressID(), row.takeInProgressReset ? 0 : takeIds[row.takeInProgress]);
        EXPECT_EQ(prefs->multiCamShotID(), row.multiCamReset ? 0 : takeIds[row.multiCam]);
    }
    app.prefs()->setTakeInProgressID(7);
    app.prefs()->setMultiCamShotID(8);
    history().deleteAll();
    EXPECT_EQ(app.prefs()->takeInProgressID(), 0);
    EXPECT_EQ(app.prefs()->multiCamShotID(), 0);
}

TEST_F(HistoryDeletesTest, AFailingStatementLeavesTheLogAndItsFilesAsTheyWere)
{
    buildLog();
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TRIGGER `refuse_take_delete` BEFORE DELETE ON `shots` BEGIN "
                                       "SELECT RAISE(ABORT, 'refused'); END")));
    history().deleteForProjectNamed(QStringLiteral("ALPHA"));
    history().deleteRecordWithID(takeIds["m"]);
    EXPECT_FALSE(history().deleteLogRows({QVariant(logRow(takeIds["a1"], "shots"))}));
    db.exec(QStringLiteral("DROP TRIGGER `refuse_take_delete`"));

    EXPECT_EQ(takes(), sorted(kAllTakes));
    EXPECT_EQ(notesLeft(), sorted(kAllNotes));
    EXPECT_EQ(takesWithRowsIn("sound_channels"), sorted(kAllTakes));
    EXPECT_EQ(projects(), (QStringList{"ALPHA", "BRAVO"}));
    EXPECT_EQ(filesOnDisk(), kAllFiles);
}

TEST_F(HistoryDeletesTest, MergeMovesEveryTakeIntoTheTargetBeforeTheSourceGoes)
{
    buildLog();
    const QString alphaUUID = history().uuidForProjectID(projectIds["ALPHA"]);
    ASSERT_FALSE(alphaUUID.isEmpty());
    EXPECT_TRUE(history().mergeProjectIDsIntoProjectID({projectIds["BRAVO"], projectIds["ALPHA"]}, projectIds["ALPHA"]));

    EXPECT_EQ(projects(), QStringList{"ALPHA"});
    EXPECT_EQ(takes(), sorted(kAllTakes));
    EXPECT_EQ(notesLeft(), sorted(kAllNotes));
    EXPECT_EQ(filesOnDisk(), kAllFiles);
    // The identity link moves too, so a later relinking by project identity keeps them here.
    EXPECT_EQ(db.column(QStringLiteral("SELECT DISTINCT `project_id` || ' ' || `project_uuid` FROM `shots`")),
              QStringList{QStringLiteral("%1 %2").arg(projectIds["ALPHA"]).arg(alphaUUID)});
    EXPECT_EQ(db.column(QStringLiteral("SELECT DISTINCT `project_id` FROM `script_cameras`")),
              QStringList{QString::number(projectIds["ALPHA"])});
}

TEST_F(HistoryDeletesTest, MergeThatCannotMoveTheTakesDeletesNothing)
{
    buildLog();
    EXPECT_FALSE(history().mergeProjectIDsIntoProjectID({projectIds["BRAVO"]}, 9999));
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TRIGGER `refuse_move` BEFORE UPDATE OF `project_id` ON `shots` BEGIN "
                                       "SELECT RAISE(ABORT, 'refused'); END")));
    EXPECT_FALSE(history().mergeProjectIDsIntoProjectID({projectIds["BRAVO"]}, projectIds["ALPHA"]));
    db.exec(QStringLiteral("DROP TRIGGER `refuse_move`"));

    EXPECT_EQ(projects(), (QStringList{"ALPHA", "BRAVO"}));
    EXPECT_EQ(labelsFor(QStringLiteral("SELECT `pk` FROM `shots` WHERE `project_id` = %1").arg(projectIds["BRAVO"]),
                        takeIds),
              (QStringList{"b1", "d1", "m2"}));
}

TEST_F(HistoryDeletesTest, DuplicatedProjectsKeepOneWithEveryTake)
{
    struct Case {
        const char* name;
        int firstTakes;
        int secondTakes;
        bool firstKept;
    };
    const Case cases[] = {
        {"only the second has takes", 0, 2, false},
        {"neither has takes", 0, 0, false},
        {"both have takes: the second's move to the first", 1, 2, true},
        {"only the first has takes", 3, 0, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        for (const char* table : {"shots", "projects", "shotnotes"})
            db.exec(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
        const qint64 first = insert(QStringLiteral("projects"), QStringLiteral("production, project_name, project_uuid"),
                                    QStringLiteral("'DESERT RUN', 'DESERT RUN', 'P1'"));
        const qint64 second = insert(QStringLiteral("projects"), QStringLiteral("production, project_name, project_uuid"),
                                     QStringLiteral("'Desert Run', 'DESERT RUN', 'P2'"));
        for (int i = 0; i < row.firstTakes; ++i)
            addTake(QStringLiteral("project_id, project_uuid"), QStringLiteral("%1, 'P1'").arg(first));
        for (int i = 0; i < row.secondTakes; ++i) {
            const qint64 take =
                addTake(QStringLiteral("project_id, project_uuid"), QStringLiteral("%1, 'P2'").arg(second));
            addNote(QStringLiteral("history_id, note"), QStringLiteral("%1, 'n'").arg(take));
        }

        history().clearDupedProjects();

        const qint64 kept = row.firstKept ? first : second;
        EXPECT_EQ(db.column(QStringLiteral("SELECT `pk` FROM `projects`")), QStringList{QString::number(kept)});
        EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM `shots` WHERE `project_id` = %1").arg(kept)),
                  QString::number(row.firstTakes + row.secondTakes));
        EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM `shotnotes`")), QString::number(row.secondTakes));
        EXPECT_TRUE(history().dupedProjectNames().isEmpty());
    }
}
