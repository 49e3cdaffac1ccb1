// Activation, open-document requests and quitting.

#include "VividodiAppDelegate.h"

#include "AboutWindowController.h"
#include "MainViewController.h"
#include "MainWindowController.h"
#include "NotificationCenter.h"
#include "OpenRequests.h"
#include "RERiziv.h"
#include "Scheduler.h"
#include "SheetHost.h"

#include <QApplication>
#include <QMainWindow>

void VividodiAppDelegate::connectToApplication(QGuiApplication* application)
{
    if (application == nullptr)
        return;
    connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationDidBecomeActive();
        else if (state == Qt::ApplicationInactive)
            applicationWillResignActive();
    });
    connect(application, &QCoreApplication::aboutToQuit, this, [this] { applicationWillTerminate(); });
    QGuiApplication::setQuitOnLastWindowClosed(m_okToQuit);
}

void VividodiAppDelegate::applicationDidBecomeActive()
{
    refreshMenuTargets();
    startTestingNetworkConnectivity();
    scheduler().performAfterDelay(kDamageTestDelay, [this] { testForDatabaseDamage(); }, this);
}

void VividodiAppDelegate::applicationWillResignActive()
{
    NotificationCenter::defaultCenter().removeObserversForContext(this);
}

void VividodiAppDelegate::setOkToQuit(bool okToQuit)
{
    m_okToQuit = okToQuit;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setQuitOnLastWindowClosed(okToQuit);
}

bool VividodiAppDelegate::anyWindowShown() const
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) {
        return w->isVisible() && w->isWindow() && !(w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup);
    });
}

bool VividodiAppDelegate::applicationOpenFile(const QString& path)
{
    bool accepted = false;
    if (m_mainViewController && !mainWindowHasSheet() && !m_importingDataNow
        && !m_mainViewController->testAndUpgradeDatabaseAtPath(QString())) {
        switch (openRequestKindForPath(path)) {
        case OpenRequestKind::Backup:
            closeAboutWindow();
            dimMainWindowAndShowSpinner();
            scheduler().performAfterDelay(kOpenRequestDelay, [this, path] {
                m_mainViewController->confirmRestoreFromFilePath(path);
            }, this);
            accepted = true;
            break;
        case OpenRequestKind::FCPXML:
            closeAboutWindow();
            dimMainWindowAndShowSpinner();
            scheduler().performAfterDelay(kOpenRequestDelay, [this, path] {
                m_mainViewController->importClipsFromFilePath(path);
            }, this);
            accepted = true;
            break;
        case OpenRequestKind::CompanionLog:
            closeAboutWindow();
            m_mainViewController->chooseProjectsToImportFromDatabaseAtPath(path);
            accepted = true;
            break;
        case OpenRequestKind::Unsupported:
            break;
        }
    }
    m_launchedToImportFile = accepted;
    return accepted;
}

void VividodiAppDelegate::handleLaunchRequest(const QStringList& paths)
{
    bringAppToFront();
    for (const QString& path : paths)
        applicationOpenFile(path);
}

void VividodiAppDelegate::bringAppToFront()
{
    mainWindowController()->makeKeyAndOrderFront();
}
