#pragma once

// The running application (AppHarness, offscreen, virtual clock) in Berlin
// time with an English locale, and a small log and clip store written
// straight into its main database, so the main view's tests show exactly
// the rows they ask about.
//
// The small store (all on 14 March 2026 unless said otherwise):
//   production "Harbour" (id 1) and "Zephyr" (id 2, no takes);
//   takes  s1 A012C001 25 fps 10:00:00-10:00:30; s2 a012c002 29.97 DF
//          10:02:00-10:02:45; s3 B001C003 rate "0" 23:59:00 to 00:01:00 the
//          next day; s4 the note carrier ("Vividodi");
//   notes  n1 text "Boom\nin shot" red on s1; n2 location "Pier 4" white on
//          s4 09:59:50-10:05:00; n3 favourite "   " on s2 at 11:00; n4 on no
//          take; n5 keywords "neon" "F00" on s1; n6 mixer "fader" "FFFF" on s2;
//   clips  c1 A012C001.mov 10:00:00 30 s; c2 Sound01.wav (sound) 10:02:00
//          20 s; c3 multicam "MC 14" 10:10:00 60 s.

#include "AppHarness.h"
#include "ClipListModel.h"
#include "Clips.h"
#include "History.h"
#include "LogListModel.h"
#include "MainViewController.h"
#include "ScopedZoneAndLocale.h"
#include "VividodiPrefs.h"

#include <QComboBox>
#include <QDateTime>
#include <QTableView>

#include <gtest/gtest.h>

class MainViewTest : public ::testing::Test
{
protected:
    ScopedZoneAndLocale zone{"Europe/Berlin", QStringLiteral("en_GB")};
    AppHarness harness;

    static double at(const QDate& day, int hour, int minute = 0, int second = 0)
    {
        return double(QDateTime(day, QTime(hour, minute, second)).toSecsSinceEpoch());
    }
    static QDate day14() { return QDate(2026, 3, 14); }
    static double morning14() { return double(day14().startOfDay().toSecsSinceEpoch()); }

    VividodiAppDelegate& app() { return harness.app(); }
    MainViewController& view() { return *app().mainViewController(); }
    const MainViewOutlets& outlets() { return view().outlets(); }
    LogListModel& logs() { return *view().logsModel(); }
    ClipListModel& clips() { return *view().clipsModel(); }
    VividodiPrefs& prefs() { return *app().prefs(); }

    // The tests of a binary may share a home when run in one process: the
    // settings the main view reads start from their factory values.
    static void resetSettings()
    {
        VividodiPrefs stored;
        stored.setStringForKey(QStringLiteral("dateCreated"), QStringLiteral("logsSortKey"));
        stored.setBooleanForKey(true, QStringLiteral("logsSortAscending"));
        stored.setStringForKey(QStringLiteral("matchDate"), QStringLiteral("clipsSortKey"));
        stored.setBooleanForKey(true, QStringLiteral("clipsSortAscending"));
        stored.setIntegerForKey(2, QStringLiteral("shotsNotesIndex"));
        stored.setIntegerForKey(2, QStringLiteral("clipsFilterIndex"));
        stored.setIntegerForKey(2, QStringLiteral("shotClipMatchTolerance"));
        stored.setIntegerForKey(0, QStringLiteral("ignoreEndTCMatchingCbox"));
        stored.setIntegerForKey(0, QStringLiteral("strictShotMatchingCbox"));
        stored.setStringForKey(QString(), QStringLiteral("currentProject"));
        stored.setStringForKey(QString(), QStringLiteral("currentDate"));
    }
    void launch() { harness.launchAndSettle(); }

    void clearStore()
    {
        for (const char* table : {"clip_log_matches", "clips", "clip_formats", "clip_tags", "shotnotes", "shots",
                                  "projects"})
            sql(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
    }

    void sql(const QString& statement)
    {
        ASSERT_TRUE(app().myHistory()->doQuery(statement)) << statement.toStdString();
    }
    static QString n(double value) { return QString::number(value, 'f', 3); }

    void fillSmallStore()
    {
        clearStore();
        const double d = morning14();
        const double d15 = double(QDate(2026, 3, 15).startOfDay().toSecsSinceEpoch());
        sql(QStringLiteral("INSERT INTO projects (pk, production, project_uuid) VALUES (1, 'Harbour', 'P1'), "
                           "(2, 'Zephyr', 'P2')"));
        sql(QStringLiteral(
                "INSERT INTO shots (pk, project_id, cam, pictureFilename, fps, dropFrame, dateCreated, dateOut, "
                "timecodeIn, timecodeOut, mastershot_id) VALUES "
                "(1, 1, 'A', 'A012C001', '25', 0, %1, %2, '10:00:00:00', '10:00:30:00', 0), "
                "(2, 1, 'A', 'a012c002', '29.97', 1, %3, %4, '10:02:00;00', '10:02:45;00', 0), "
                "(3, 1, 'B', 'B001C003', '0', 0, %5, %6, '23:59:00:00', '00:01:00:00', 0), "
                "(4, 1, 'Vividodi', '', '25', 0, %7, %8, '09:00:00:00', '12:00:00:00', 0)")
                .arg(n(d + 36000), n(d + 36030), n(d + 36120), n(d + 36165), n(d + 86340), n(d15 + 60),
                     n(d + 32400), n(d + 43200)));
        sql(QStringLiteral(
                "INSERT INTO shotnotes (pk, history_id, kind, note, colorName, dateCreated, dateOut, timecode, "
                "timecodeOut) VALUES "
                "(1, 1, 'text', 'Boom' || char(10) || 'in shot', 'FF0000', %1, 0, '10:00:10:00', ''), "
                "(2, 4, 'tolvane_L', 'Pier 4', 'FFFFFF', %2, %3, '09:59:50:00', '10:05:00:00'), "
                "(3, 2, 'tolvane_F', '   ', '', %4, 0, '11:00:00;00', ''), "
                "(4, 999, 'text', 'Lost', '', %5, 0, '10:00:00:00', ''), "
                "(5, 1, 'keywords', 'neon', 'F00', %6, 0, '10:00:20:00', ''), "
                "(6, 2, 'mixer', 'fader', 'FFFF', %7, 0, '10:02:20;00', '')")
                .arg(n(d + 36010), n(d + 35990), n(d + 36300), n(d + 39600), n(d + 36000), n(d + 36020),
                     n(d + 36140)));
        sql(QStringLiteral(
                "INSERT INTO clips (pk, matchDate, createDate, createTime, duration, startTC, endTC, fps, dropFrame, "
                "multicamType, angleCount, angleIndex, asset_id_str, format_id_str, mediaFilename, name, attribs, "
                "origStartTC, isAudioClip, uid) VALUES "
                "(1, %1, %1, 0, 30, 36000, 36030, 25, 0, 0, 0, 0, 'r3', 'r1', 'A012C001.mov', 'A012C001', '', 36000, 0, 'U1'), "
                "(2, %1, %1, 0, 20, 36120, 36140, 25, 0, 0, 0, 0, 'r4', 'r1', 'Sound01.wav', 'Sound 01', '', 36120, 1, 'U2'), "
                "(3, %1, %1, 0, 60, 36600, 36660, 25, 0, 1, 2, 0, 'r5', 'r1', 'MC 14', 'Multicam 14', '', 36600, 0, 'U3')")
                .arg(n(d)));
        prefs().setCurrentClipsProject(QStringLiteral("Day 1.fcpxml"));
    }

    // Every cell's text of a list, row by row, columns joined by " | ".
    static QStringList texts(const MainListModel& model)
    {
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model.columnCount(); ++column)
                cells << model.cellText(row, column);
            rows << cells.join(QStringLiteral(" | "));
        }
        return rows;
    }
    // "s1", "n2": the log rows in order.
    QStringList logOrder()
    {
        QStringList ids;
        for (const LogListRow& row : logs().rows())
            ids << (row.isShot() ? QStringLiteral("s") : QStringLiteral("n")) + QString::number(row.pk);
        return ids;
    }
    QStringList clipOrder()
    {
        QStringList ids;
        for (qint64 id : clips().clipIDs())
            ids << QStringLiteral("c%1").arg(id);
        return ids;
    }
    static QStringList popupTitles(const QComboBox* popup)
    {
        QStringList titles;
        for (int i = 0; i < popup->count(); ++i)
            titles << popup->itemText(i);
        return titles;
    }
    // Picks an entry as the user does.
    static void choose(QComboBox* popup, int index)
    {
        popup->setCurrentIndex(index);
        emit popup->activated(index);
    }
    QVariant clipValue(const char* column, qint64 pk)
    {
        return app().myClips()->valueFromColumnForRecordWithID(QLatin1String(column), pk);
    }
    // Selects the rows of these clips, as clicks do, and enables the buttons.
    void selectClips(const QList<qint64>& ids)
    {
        QVariantList list;
        for (qint64 id : ids)
            list << id;
        selectRows(outlets().clipsTableView, view().clipsTableIndexSetForClipIDsInArray(list));
        view().enableOrDisableClipsDateBtn();
    }
    void selectRows(QTableView* table, const QList<int>& rows)
    {
        table->clearSelection();
        for (int row : rows)
            table->selectionModel()->select(table->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

// The running main view on the small store, its settings as they come.
class MainViewOnSmallStoreTest : public MainViewTest
{
protected:
    void SetUp() override
    {
        resetSettings();
        launch();
        fillSmallStore();
        view().rebuildChoicesAndReloadData();
    }
};
