// The main window with a large day's work loaded: how long opening the
// window, changing the day filter and re-sorting each list take, from the
// command to the window drawn again. The store is written straight into the
// main database of a temporary home (one production over five days, takes
// ten seconds apart, every other take with a clip, a text note on every
// fourth take and timed notes on the note carrier), then the real main
// window is shown offscreen.
//
//     vividodi_mainview_bench [--takes 20000] [--clips 10000] [--repeat 3]
//
// Prints one line per step: the runs, the median and the slowest time. A
// step that takes more than a tenth of a second is marked, since an editor
// feels that as the window hanging.

#include "BenchHome.h"

#include "History.h"
#include "LogListModel.h"
#include "MainListColumns.h"
#include "MainViewController.h"
#include "MainWindowController.h"
#include "VividodiAppDelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMainWindow>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

namespace {

constexpr int kDays = 5;
// Takes start at 08:00 and follow in steps of ten seconds. With 20000 takes, 4000 a day, the last
// one starts at 28800 + 3999 * 10 = 68790 seconds, or 19:06:30, before the note carrier ends at
// 20:00.
constexpr int kTakeSpacingSeconds = 10;
constexpr int kFirstTakeSecond = 8 * 3600;
constexpr double kInteractiveMs = 100.0;

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Fills the named places of a statement ("{morning}"). The statements hold
// SQLite's own printf formats, which QString::arg would take for its
// placeholders.
QString filled(QString sql, const QList<std::pair<const char*, QString>>& values)
{
    // Places are filled in list order, so a place named inside a value would be filled only if its
    // own pair came later. The values passed in here are complete and hold no places.
    for (const auto& [name, value] : values)
        sql.replace(QLatin1Char('{') + QLatin1String(name) + QLatin1Char('}'), value);
    return sql;
}

// "HH:MM:SS:00" of the second of the day that the SQL expression names.
QString timecodeSql(const QString& second)
{
    // The expression is pasted in as text, and the brackets around each {s} let a sum such as
    // (28800 + i * 10) + 8 be divided as a whole. Second 28868 gives 08:01:08:00.
    return filled(QStringLiteral("printf('%02d:%02d:%02d:00', ({s}) / 3600, (({s}) / 60) % 60, ({s}) % 60)"),
                  {{"s", second}});
}

QString number(double value)
{
    // Fixed notation keeps epoch seconds exact; the default format has six significant digits and
    // would turn 1773014400 into 1.77301e+09.
    return QString::number(value, 'f', 3);
}

// Empties the tables, writes the production, then each day's rows, and last the text notes, which
// select from the takes already stored. Stops at the first statement that fails and puts its first
// 300 characters into failed, which must not be null.
bool fillStore(History& history, int takes, int clips, QString* failed)
{
    const auto run = [&history, failed](const QString& sql) {
        if (history.doQuery(sql))
            return true;
        *failed = sql.left(300);
        return false;
    };
    // Rows that point at others go first: shotnotes name a shot in history_id, and shots name a
    // project in project_id.
    for (const char* table : {"clip_log_matches", "clips", "shotnotes", "shots", "projects"}) {
        if (!run(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table))))
            return false;
    }
    if (!run(QStringLiteral("INSERT INTO projects (pk, production, project_uuid) VALUES (1, 'Harbour', 'BENCH1')")))
        return false;

    // Whole-number division drops the remainder: 20003 takes give 4000 a day, 20000 in all. The
    // lower bound of one keeps lastTake from becoming negative.
    const int takesPerDay = std::max(1, takes / kDays);
    const int clipsPerDay = std::max(1, clips / kDays);
    const QDate first(2026, 3, 9);
    for (int day = 0; day < kDays; ++day) {
        const QString morning = number(double(first.addDays(day).startOfDay().toSecsSinceEpoch()));
        const QString roll = QStringLiteral("%1").arg(day + 1, 3, 10, QLatin1Char('0'));
        const QString takeSecond = QStringLiteral("(%1 + i * %2)").arg(kFirstTakeSecond).arg(kTakeSpacingSeconds);
        // Clip i has the second of take 2 * i, and its name uses the same number: on the first day
        // clip 3 starts at 28800 + 60 seconds like take 6, and both are called A001C0006.
        const QString clipSecond = QStringLiteral("(%1 + i * %2)").arg(kFirstTakeSecond).arg(2 * kTakeSpacingSeconds);
        const QList<std::pair<const char*, QString>> values = {
            {"lastTake", QString::number(takesPerDay - 1)},
            {"takesPerDay", QString::number(takesPerDay)},
            {"lastClip", QString::number(clipsPerDay - 1)},
            {"morning", morning},
            {"roll", roll},
            {"day", QString::number(day)},
            {"second", takeSecond},
            {"clipSecond", clipSecond},
            {"tcIn", timecodeSql(takeSecond)},
            {"tcOut", timecodeSql(takeSecond + QStringLiteral(" + 8"))},
            {"noteOut", timecodeSql(takeSecond + QStringLiteral(" + 1000"))},
            {"carrierIn", number(double(first.addDays(day).startOfDay().toSecsSinceEpoch()) + kFirstTakeSecond)},
            {"carrierOut", number(double(first.addDays(day).startOfDay().toSecsSinceEpoch()) + 20 * 3600)},
        };
        // The order counts: the list notes take MAX(pk) of shots as their owner, so the day's
        // carrier has to be the last shot inserted before them. Each WITH RECURSIVE clause makes
        // one row per value of i, starting at 0. For the list notes i grows by 100, so 4000 takes
        // give 40 notes, each 1000 seconds long and reaching to the start of the next.
        const QStringList statements = {
            // The takes of camera A, ten seconds apart, eight seconds long.
            QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < {lastTake}) "
                           "INSERT INTO shots (project_id, cam, pictureFilename, fps, dropFrame, dateCreated, dateOut, "
                           "timecodeIn, timecodeOut, mastershot_id) "
                           "SELECT 1, 'A', printf('A{roll}C%04d', i), '25', 0, {morning} + {second}, "
                           "{morning} + {second} + 8, {tcIn}, {tcOut}, 0 FROM k"),
            // The day's note carrier with a location every hundred takes.
            QStringLiteral("INSERT INTO shots (project_id, cam, pictureFilename, fps, dateCreated, dateOut, timecodeIn, "
                           "timecodeOut, mastershot_id) VALUES (1, 'Vividodi', '', '25', {carrierIn}, {carrierOut}, "
                           "'08:00:00:00', '20:00:00:00', 0)"),
            QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 100 FROM k WHERE i + 100 < {takesPerDay}) "
                           "INSERT INTO shotnotes (history_id, kind, note, colorName, dateCreated, dateOut, timecode, "
                           "timecodeOut) SELECT (SELECT MAX(pk) FROM shots), 'tolvane_L', printf('Set %d', i / 100), "
                           "'3366FF', {morning} + {second}, {morning} + {second} + 1000, {tcIn}, {noteOut} FROM k"),
            // Every other take has its clip.
            QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < {lastClip}) "
                           "INSERT INTO clips (matchDate, createDate, createTime, duration, startTC, endTC, fps, "
                           "dropFrame, multicamType, angleCount, angleIndex, asset_id_str, format_id_str, mediaFilename, "
                           "name, attribs, origStartTC, isAudioClip, uid) "
                           "SELECT {morning}, {morning}, 0, 8, {clipSecond}, {clipSecond} + 8, 25, 0, 0, 0, 0, "
                           "printf('r%d', i + 3), 'r1', printf('A{roll}C%04d.mov', i * 2), printf('A{roll}C%04d', i * 2), "
                           "'', {clipSecond}, 0, printf('U{day}_%d', i) FROM k"),
        };
        for (const QString& statement : statements) {
            if (!run(filled(statement, values)))
                return false;
        }
    }
    // A text note on every fourth take.
    return run(QStringLiteral("INSERT INTO shotnotes (history_id, kind, note, colorName, dateCreated, dateOut, "
                              "timecode, timecodeOut) SELECT pk, 'text', 'Focus soft at the end', '', dateCreated + 2, "
                              "0, timecodeIn, '' FROM shots WHERE cam = 'A' AND pk % 4 = 0"));
}

struct Timing {
    QString step;
    QList<double> ms;
};

// Runs the command, then draws the window, and answers the milliseconds.
double timed(QMainWindow& window, const std::function<void()>& command)
{
    QElapsedTimer timer;
    timer.start();
    command();
    // repaint draws at once, where update would only queue the drawing. Events are processed
    // afterwards so that work the command posted to the queue is timed too.
    window.repaint();
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

// For an even number of runs the median is the upper of the two middle values: of six samples, the
// fourth smallest. The mark goes by the slowest run, so 90, 95 and 101 ms are marked slow although
// their median is 95.
void printTimings(const QList<Timing>& timings)
{
    out() << QStringLiteral("step").leftJustified(44) << QStringLiteral("runs").rightJustified(6)
          << QStringLiteral("median ms").rightJustified(11) << QStringLiteral("max ms").rightJustified(9) << Qt::endl;
    out() << QString(70, QLatin1Char('-')) << Qt::endl;
    for (const Timing& timing : timings) {
        QList<double> sorted = timing.ms;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted.isEmpty() ? 0 : sorted.at(sorted.size() / 2);
        const double slowest = sorted.isEmpty() ? 0 : sorted.last();
        out() << timing.step.leftJustified(44) << QString::number(sorted.size()).rightJustified(6)
              << QString::number(median, 'f', 1).rightJustified(11) << QString::number(slowest, 'f', 1).rightJustified(9)
              << (slowest > kInteractiveMs ? QStringLiteral("  slow") : QString()) << Qt::endl;
    }
}

// Fills the store before makeKeyAndOrderFront, so that the first timed step meets the full store.
// Returns 1 if the filling failed and otherwise 0, however slow the steps were.
int runBench(int takes, int clips, int repeat)
{
    VividodiAppDelegate app{AppPorts{}};
    app.applicationWillFinishLaunching();
    QString failed;
    if (!fillStore(*app.myHistory(), takes, clips, &failed)) {
        out() << "could not fill the store: " << failed << Qt::endl;
        return 1;
    }
    MainViewController& view = *app.mainViewController();
    QMainWindow& window = *app.window();
    window.resize(1280, 860);

    QList<Timing> timings;
    Timing open{QStringLiteral("open the window (lists, matches, drawing)"), {}};
    // This step has a single sample whatever repeat says, so its median equals its maximum.
    open.ms << timed(window, [&app] { app.mainWindowController()->makeKeyAndOrderFront(); });
    timings << open;
    const MainViewOutlets& o = view.outlets();
    out() << "log rows " << view.logsModel()->rowCount() << ", clip rows " << o.clipsTableView->model()->rowCount()
          << ", days " << o.dateChoiceBtn->count() << Qt::endl;

    Timing oneDay{QStringLiteral("day filter: one day"), {}};
    Timing allDays{QStringLiteral("day filter: all days"), {}};
    for (int round = 0; round < repeat; ++round) {
        // Entry 0 goes to the samples for all days and the others to those for one day: a box of
        // six entries gives one and five a round. QComboBox emits activated only for a choice by
        // the user, so the action is called directly, which also makes it run when the index does
        // not change.
        for (int index = 0; index < o.dateChoiceBtn->count(); ++index) {
            (index == 0 ? allDays : oneDay).ms << timed(window, [&] {
                o.dateChoiceBtn->setCurrentIndex(index);
                view.dateChoiceBtnAction();
            });
        }
    }
    timings << oneDay << allDays;

    // Header clicks on every column of both lists, with every day shown.
    o.dateChoiceBtn->setCurrentIndex(0);
    view.dateChoiceBtnAction();
    const struct {
        const char* name;
        QTableView* table;
        const QList<MainListColumn>& columns;
    } lists[] = {{"log", o.logsTableView, MainListColumns::logColumns()},
                 {"clip", o.clipsTableView, MainListColumns::clipColumns()}};
    for (const auto& list : lists) {
        // The place in the column list serves as the header's section number, so the list must
        // follow the order of the table's columns, or the label would name another column than the
        // one sorted.
        for (int column = 0; column < list.columns.size(); ++column) {
            Timing sort{QStringLiteral("re-sort %1 list by %2").arg(QLatin1String(list.name), list.columns.at(column).sortKey),
                        {}};
            for (int round = 0; round < repeat; ++round) {
                // Changing the order each time keeps a call from setting the indicator that the
                // one before it set, which QHeaderView would ignore. Three rounds give six samples
                // a column.
                for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder})
                    sort.ms << timed(window, [&] { list.table->horizontalHeader()->setSortIndicator(column, order); });
            }
            timings << sort;
        }
    }
    Timing scroll{QStringLiteral("scroll the log list to its end"), {}};
    scroll.ms << timed(window, [&] { o.logsTableView->scrollToBottom(); });
    timings << scroll;

    printTimings(timings);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/vividodi-mainview-bench-XXXXXX"));
    // The temporary home has to be in place before the application object exists. root is declared
    // before that object and so destroyed after it, which keeps the folder there until the end.
    if (!root.isValid() || !BenchHome::useHomeUnder(root.path())) {
        std::fputs("cannot make a temporary home folder\n", stderr);
        return 1;
    }
    // QApplication reads this variable in its constructor, so it is set before. A value from
    // outside wins, for example to watch the run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication application(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral(
        "Times the main window with a large log and clip store: opening it, the day filter and re-sorting."));
    options.addHelpOption();
    options.addOption({QStringLiteral("takes"), QStringLiteral("Takes in the log (default 20000)."), QStringLiteral("n"),
                       QStringLiteral("20000")});
    options.addOption({QStringLiteral("clips"), QStringLiteral("Clips in the clip store (default 10000)."),
                       QStringLiteral("n"), QStringLiteral("10000")});
    options.addOption({QStringLiteral("repeat"), QStringLiteral("Rounds of each step (default 3)."), QStringLiteral("n"),
                       QStringLiteral("3")});
    options.process(application);
    // toInt gives 0 for text that is no number, so such input ends at the lower bound: five takes
    // or clips, one for each day, and one round.
    const int takes = std::max(kDays, options.value(QStringLiteral("takes")).toInt());
    const int clips = std::max(kDays, options.value(QStringLiteral("clips")).toInt());
    const int repeat = std::max(1, options.value(QStringLiteral("repeat")).toInt());
    out() << "takes " << takes << ", clips " << clips << ", rounds " << repeat << Qt::endl;
    return runBench(takes, clips, repeat);
}
