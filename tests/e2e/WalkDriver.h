#pragma once

// Walks the running program as a person does, step by step, with mouse
// clicks and typed keys on its real widgets, and writes down what it saw.
//
// It reads its errand from the environment (WalkTest.cpp sets it):
//   VIVIDODI_WALK_PHASE       "first": open the log, choose the production,
//                             read the document, set the matching, export;
//                             "second": only look at what the launch finds
//   VIVIDODI_WALK_LOG         the companion log to open
//   VIVIDODI_WALK_PRODUCTION  the production to tick in the chooser (all when empty)
//   VIVIDODI_WALK_DOCUMENT    the FCPXML document (file or bundle) to read
//   VIVIDODI_WALK_TOLERANCE   the matching tolerance to step to, in seconds
//   VIVIDODI_WALK_LOWER_THIRDS, VIVIDODI_WALK_SUBCLIPS  export sheet steppers
//   VIVIDODI_WALK_REPORT      where to write what it saw (key<TAB>value lines)
//   VIVIDODI_WALK_SHOTS, VIVIDODI_WALK_PREFIX  screenshots "<prefix>-NN-<step>.png"
// It ends the program through its Quit menu item when done, or with status
// 3 when a step never came (the report names the step).

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class VividodiAppDelegate;

class WalkDriver : public QObject
{
    Q_OBJECT

public:
    // Starts a walk when the environment asks for one.
    static void startFromEnvironment();

private:
    WalkDriver();

    // Steps of the first launch.
    void begin();
    void stepTolerance();
    void openLog();
    void chooseProduction();
    void afterLogImport();
    void chooseLogDay();
    void readDocument();
    void afterDocumentRead();
    void exportWithEverythingOn();
    void fillExportSheet();
    void afterExport();
    // The second launch.
    void lookAtSecondLaunch();
    void quit();

    // Runs `then` once `ready` holds (polled), or fails the walk naming `what`.
    void waitFor(const QString& what, std::function<bool()> ready, std::function<void()> then, int seconds = 60);
    // Answers every alert that shows (shot, noted, its default button
    // clicked) until the window has been quiet for a while, then runs `then`.
    void answerAlertsUntilQuiet(const QString& step, std::function<void()> then);
    // A short pause for drawing, a picture, then `then`.
    void shootThen(const QString& step, std::function<void()> then);
    void shoot(const QString& step);
    void fail(const QString& why);
    void note(const QString& key, const QString& value);
    void writeReport();

    VividodiAppDelegate* app() const;
    QWidget* mainWindow() const;
    bool quiet() const;
    void clickButton(QWidget* button);
    void typeIntoFileDialog(const QString& path);
    void countRows();
    // Clicks the first take of the log list; false when the list is empty.
    bool selectFirstTake();

    QString m_phase;
    QString m_reportPath;
    QString m_shotsFolder;
    QString m_prefix;
    int m_shotNumber = 0;
    int m_alertNumber = 0;
    int m_panelNumber = 0;
    QStringList m_reportKeys;
    QHash<QString, QString> m_report;
    bool m_failed = false;
};
