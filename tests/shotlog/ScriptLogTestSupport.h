#pragma once

// A small shot log for the scene, search, camera-row, shoot-day and scale
// tests: two productions (one named with a quote), takes with empty texts
// and NULL cells, a multi-camera group with camera rows, and the
// companion's script tables made the way its files hold them. Rows are
// written straight into the tables so each test shows what it asks about.

#include "LookupsTestSupport.h"

#include <QString>
#include <QStringList>

#include <optional>

// A take as the tests write it; nullptr stands for a NULL cell.
struct TakeRow {
    qint64 project = 0;
    const char* scene = "";
    const char* take = "";
    const char* prefix = "";
    const char* root = "";
    const char* page = "";
    qint64 day = 0;
    double created = 0;
    int circled = 0;
    int scriptDept = 0;
    const char* slate = "";
    const char* roll = "";
    const char* soundRoll = "";
    const char* cam = "";
    qint64 master = 0;
};

class ScriptLogTest : public LookupsTest
{
protected:
    ScriptLogTest()
    {
        for (const char* table : {"script_scenes", "script_scenes_more", "script_notes", "script_shootdays", "scripts",
                                  "script_scene_setups", "script_breakdown_shootdays"})
            db.exec(QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(QLatin1String(table)));
    }

    // A text as an SQL literal; nullptr as NULL.
    static QString literal(const char* text)
    {
        if (!text)
            return QStringLiteral("NULL");
        return QLatin1Char('\'') + QString::fromUtf8(text).replace(QLatin1Char('\''), QStringLiteral("''"))
            + QLatin1Char('\'');
    }

    qint64 addTakeRow(const TakeRow& row)
    {
        return addTake(QStringLiteral("project_id, scene, take, scriptPrefixScene, scriptScene, scriptPageStr, shootDay, "
                                      "dateCreated, circledTake, sceneCompleted, slate, roll, sound_roll, cam, "
                                      "mastershot_id"),
                       QStringList{QString::number(row.project), literal(row.scene), literal(row.take),
                                   literal(row.prefix), literal(row.root), literal(row.page),
                                   QString::number(row.day), QString::number(row.created, 'f', 3),
                                   QString::number(row.circled), QString::number(row.scriptDept), literal(row.slate),
                                   literal(row.roll), literal(row.soundRoll), literal(row.cam),
                                   QString::number(row.master)}
                           .join(QStringLiteral(", ")));
    }

    qint64 addCameraRow(qint64 project, qint64 shot, qint64 day, const char* letter, const char* roll = "",
                        int noprint = 0, const char* label = "", const char* framing = "", const char* subject = "")
    {
        return insert(QStringLiteral("script_cameras"),
                      QStringLiteral("project_id, shot_id, shootDay, cam_letter, cam_roll, noprint, camLabel, "
                                     "cam_framing, cam_subject"),
                      QStringList{QString::number(project), QString::number(shot), QString::number(day),
                                  literal(letter), literal(roll), QString::number(noprint), literal(label),
                                  literal(framing), literal(subject)}
                          .join(QStringLiteral(", ")));
    }

    // The companion's script tables, with the columns these operations use.
    void createScriptTables()
    {
        const QStringList statements = {
            QStringLiteral("CREATE TABLE script_scenes (pk integer PRIMARY KEY AUTOINCREMENT, project_id integer, "
                           "shootDay integer, sceneRoot text, prefix text, omitFromProgReport boolean DEFAULT 0)"),
            QStringLiteral("CREATE TABLE script_scenes_more (pk integer PRIMARY KEY AUTOINCREMENT, project_id "
                           "integer, shootDay integer, sceneRoot text, relatedScene text, relatedSetup text, "
                           "project_uuid text)"),
            QStringLiteral("CREATE TABLE script_notes (pk integer PRIMARY KEY AUTOINCREMENT, project_id integer, "
                           "shootDay integer, keyStr text, keyValueStr text, noteColorName text, noteText text, "
                           "project_uuid text, filename text, note_uuid text)"),
            QStringLiteral("CREATE TABLE script_shootdays (pk integer PRIMARY KEY AUTOINCREMENT, project_id integer, "
                           "shootDay integer, callTime text, lunchTime text, lunchEndTime text, dinnerTime text, "
                           "dinnerEndTime text, wrapTime text, shootDate text, scenesScheduled text, shootDayLabel "
                           "text)"),
        };
        for (const QString& sql : statements)
            EXPECT_TRUE(db.exec(sql)) << sql.toStdString();
    }

    // The ids of the small log.
    struct SmallLog {
        qint64 feature = 0, other = 0;
        qint64 t1 = 0, t2 = 0, t3 = 0, t4 = 0, wildTrack = 0, nullCells = 0;
        qint64 master = 0, camA = 0, camB = 0;
        qint64 o1 = 0, o2 = 0;
    };

    // Feature: scene 12 (takes 1, 2), set-up 12A (takes 1, 10), a wild track
    // 7 (prefix WT) on day 3; on day 4 a take whose prefix, scene root and
    // page are NULL and whose scene holds a quote and wildcards, and a
    // multi-camera master with camera takes A and B. It's Other: scene 12
    // and scene "5%" on day 3. Circled: take 2 and 12A take 10.
    SmallLog buildSmallLog()
    {
        SmallLog log;
        log.feature = addProject(QStringLiteral("Feature"));
        log.other = addProject(QStringLiteral("It's Other"));
        const qint64 f = log.feature;
        log.t1 = addTakeRow({f, "12", "1", "", "12", "5", 3, 1000, 0, 1, "100", "A001", "S01"});
        log.t2 = addTakeRow({f, "12", "2", "", "12", "5", 3, 1100, 1, 1, "100", "A001", "S01"});
        log.t3 = addTakeRow({f, "12A", "1", "", "12", "5A", 3, 1200, 0, 1, "101", "A002", "S02"});
        log.t4 = addTakeRow({f, "12A", "10", "", "12", "6", 3, 1300, 1, 1, "101", "A002", "S03"});
        log.wildTrack = addTakeRow({f, "7", "1", "WT", "7", "", 3, 1400, 0, 1, "", "", "S03"});
        log.nullCells = addTakeRow({f, "O'Brien 5%_", "1", nullptr, nullptr, nullptr, 4, 2000, 0, 0, "102"});
        log.master = addTakeRow({f, "20", "1", "", "20", "", 4, 2100, 0, 0, "103", "", "", "MultiCam"});
        log.camA = addTakeRow({f, "20", "1", "", "20", "", 4, 2101, 0, 0, "103", "A003", "", "A", log.master});
        log.camB = addTakeRow({f, "20", "1", "", "20", "", 4, 2102, 0, 0, "103", "B001", "", "B", log.master});
        log.o1 = addTakeRow({log.other, "12", "1", "", "12", "5", 3, 1050, 0, 1, "100"});
        log.o2 = addTakeRow({log.other, "5%", "2", "", "5", "", 3, 1060, 0, 0, "Bus."});
        // The multi-camera master stands once per camera in the joined source.
        addCameraRow(f, log.master, 4, "A", "A003");
        addCameraRow(f, log.master, 4, "B", "B001");
        addCameraRow(f, log.t1, 3, "A", "A001");
        return log;
    }
};
