#pragma once

// A small shot log with what the deletes and merges must tell apart: two
// productions, a multi-camera group in each, a note carrier with timed
// notes, notes with files on disk (one file named by notes of both
// productions), sound channels and camera rows. Rows are written straight
// into the tables and named by label, so a test states what survives.

#include "HistoryUtilsFiles.h"
#include "LookupsTestSupport.h"
#include "ScriptCameraData.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>

#include <algorithm>

class ShotLogFixtureTest : public LookupsTest
{
protected:
    ShotLogFixtureTest()
    {
        m_cameras = VellActiveRecord::make<ScriptCameraData>();
        db.exec(QStringLiteral("DELETE FROM `sound_channels`"));
        db.exec(QStringLiteral("DELETE FROM `script_cameras`"));
        QDir(HistoryUtils::documentsPath()).removeRecursively();
        QDir().mkpath(HistoryUtils::documentsPath());
    }

    // ALPHA: a1 (notes a1n text, a1f "a1.jpg", a1s "shared.jpg"), a2 (note
    // a2n), multi-camera master m with camera takes c1 (note c1f "c1.m4a")
    // and c2, note carrier v (timed notes v1, v2). BRAVO: b1 (notes b1f
    // "b1.jpg", b1s "shared.jpg"), master m2 with camera take d1 (note d1n).
    // Every take has a sound channel and a camera row.
    void buildLog()
    {
        projectIds[QStringLiteral("ALPHA")] = addProject(QStringLiteral("ALPHA"));
        projectIds[QStringLiteral("BRAVO")] = addProject(QStringLiteral("BRAVO"));
        addTakeLabelled("a1", "ALPHA", "", "", "R1", 1, 100);
        addTakeLabelled("a2", "ALPHA", "", "", "R2", 2, 200);
        addTakeLabelled("m", "ALPHA", "MultiCam", "", "R1", 1, 300);
        addTakeLabelled("c1", "ALPHA", "A", "m", "R1", 1, 301);
        addTakeLabelled("c2", "ALPHA", "B", "m", "R1", 1, 302);
        addTakeLabelled("v", "ALPHA", "Vividodi", "", "", 1, 400);
        addTakeLabelled("b1", "BRAVO", "", "", "R1", 1, 500);
        addTakeLabelled("m2", "BRAVO", "MultiCam", "", "R1", 1, 600);
        addTakeLabelled("d1", "BRAVO", "A", "m2", "R1", 1, 601);
        addNoteLabelled("a1n", "a1", "text", "", "Soft focus");
        addNoteLabelled("a1f", "a1", "image", "a1.jpg", "Frame");
        addNoteLabelled("a1s", "a1", "image", "shared.jpg", "Board");
        addNoteLabelled("a2n", "a2", "text", "", "Good");
        addNoteLabelled("c1f", "c1", "voice", "c1.m4a", "Memo");
        addNoteLabelled("v1", "v", "tolvane_L", "", "Laugh");
        addNoteLabelled("v2", "v", "tolvane_P", "", "Plane");
        addNoteLabelled("b1f", "b1", "image", "b1.jpg", "Frame");
        addNoteLabelled("b1s", "b1", "image", "shared.jpg", "Board");
        addNoteLabelled("d1n", "d1", "text", "", "Reflection");
        db.exec(QStringLiteral("UPDATE `shots` SET `notesCount` = (SELECT COUNT(*) FROM `shotnotes` n WHERE "
                               "n.`history_id` = `shots`.`pk`)"));
    }

    void addTakeLabelled(const char* label, const char* project, const char* cam, const char* master,
                         const char* soundRoll, int shootDay, double created)
    {
        const QString l = QLatin1String(label);
        const qint64 projectID = projectIds.value(QLatin1String(project));
        const qint64 masterID = *master ? takeIds.value(QLatin1String(master)) : 0;
        const qint64 id = addTake(QStringLiteral("project_id, project_uuid, shot_uuid, mastershot_id, mastershot_uuid, "
                                                 "cam, scene, take, sound_roll, shootDay, dateCreated"),
                                  QStringLiteral("%1, '%2', 'S-%3', %4, '%5', '%6', '1', '%3', '%7', %8, %9")
                                      .arg(projectID)
                                      .arg(history().uuidForProjectID(projectID), l)
                                      .arg(masterID)
                                      .arg(*master ? QStringLiteral("S-") + QLatin1String(master) : QString(),
                                           QLatin1String(cam), QLatin1String(soundRoll))
                                      .arg(shootDay)
                                      .arg(1.7e9 + created, 0, 'f', 0));
        takeIds[l] = id;
        insert(QStringLiteral("sound_channels"), QStringLiteral("shot_id, shot_uuid, channel"),
               QStringLiteral("%1, 'S-%2', 1").arg(id).arg(l));
        insert(QStringLiteral("script_cameras"), QStringLiteral("shot_id, shot_uuid, project_id, cam_letter"),
               QStringLiteral("%1, 'S-%2', %3, 'A'").arg(id).arg(l).arg(projectID));
    }

    void addNoteLabelled(const char* label, const char* take, const char* kind, const char* fileName,
                         const char* text)
    {
        const qint64 shotID = takeIds.value(QLatin1String(take));
        noteIds[QLatin1String(label)] =
            addNote(QStringLiteral("history_id, shot_uuid, kind, filename, note, dateCreated"),
                    QStringLiteral("%1, 'S-%2', '%3', '%4', '%5', %6")
                        .arg(shotID)
                        .arg(QLatin1String(take), QLatin1String(kind), QLatin1String(fileName), QLatin1String(text))
                        .arg(1.7e9 + double(shotID), 0, 'f', 0));
        if (*fileName) {
            QFile file(QDir(HistoryUtils::documentsPath()).filePath(QLatin1String(fileName)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("note");
        }
    }

    // The labels of the rows a statement selects by `pk`, sorted.
    QStringList labelsFor(const QString& sql, const QMap<QString, qint64>& labelled)
    {
        QStringList labels;
        for (const QString& pk : db.column(sql))
            labels << labelled.key(pk.toLongLong(), QStringLiteral("?") + pk);
        labels.sort();
        return labels;
    }
    QStringList takes() { return labelsFor(QStringLiteral("SELECT `pk` FROM `shots`"), takeIds); }
    QStringList notesLeft() { return labelsFor(QStringLiteral("SELECT `pk` FROM `shotnotes`"), noteIds); }
    QStringList projects() { return labelsFor(QStringLiteral("SELECT `pk` FROM `projects`"), projectIds); }
    // Takes named by the rows of a table that point to a take.
    QStringList takesWithRowsIn(const char* table)
    {
        return labelsFor(QStringLiteral("SELECT `shot_id` FROM `%1`").arg(QLatin1String(table)), takeIds);
    }
    QStringList filesOnDisk()
    {
        QStringList names = QDir(HistoryUtils::documentsPath()).entryList(QDir::Files);
        names.sort();
        return names;
    }
    static QStringList sorted(QStringList labels)
    {
        labels.sort();
        return labels;
    }
    // Every label of the fixture's takes (or notes) but the given ones.
    QStringList allBut(const QStringList& all, const QStringList& gone)
    {
        QStringList kept;
        for (const QString& label : all) {
            if (!gone.contains(label))
                kept << label;
        }
        return sorted(kept);
    }

    static inline const QStringList kAllTakes{"a1", "a2", "m", "c1", "c2", "v", "b1", "m2", "d1"};
    static inline const QStringList kAllNotes{"a1n", "a1f", "a1s", "a2n", "c1f", "v1", "v2", "b1f", "b1s", "d1n"};
    static inline const QStringList kAllFiles{"a1.jpg", "b1.jpg", "c1.m4a", "shared.jpg"};

    QMap<QString, qint64> projectIds;
    QMap<QString, qint64> takeIds;
    QMap<QString, qint64> noteIds;

private:
    std::unique_ptr<ScriptCameraData> m_cameras;
};
