#pragma once

// The main view: the log and clip lists and every command of the main
// window. This is its frame for now: the view ("MainView") with a welcome
// line, and the commands the application's delegate starts (open requests,
// the database upgrade test, the selected day). Each command below answers
// as "nothing to do" until the view's own work arrives in its files.

#include "ActionsDelegate.h"

#include <QObject>
#include <QPointer>

class MainWindowController;
class QWidget;

class MainViewController : public QObject, public ActionsDelegate
{
    Q_OBJECT

public:
    explicit MainViewController(QObject* parent = nullptr);
    ~MainViewController() override;

    QWidget* view() const { return m_view; }
    QWidget* window() const { return m_window; }
    void setWindow(QWidget* window) { m_window = window; }
    MainWindowController* windowController() const;
    void setWindowController(MainWindowController* controller);

    // Runs the upgrade test of a database file (the main database for the
    // empty path); true when it started an upgrade.
    virtual bool testAndUpgradeDatabaseAtPath(const QString& path);
    // The commands of an accepted open request.
    virtual void confirmRestoreFromFilePath(const QString& path);
    virtual void importClipsFromFilePath(const QString& path);
    virtual void chooseProjectsToImportFromDatabaseAtPath(const QString& path);

    // The day chosen in the day filter; empty for every day.
    virtual QString currentDateTitle() const;

    virtual void refreshLightOrDarkMode();

    void doActionNamedWithObject(const QString& actionName, const QVariant& object) override;

private:
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_window;
    QPointer<MainWindowController> m_windowController;
};
