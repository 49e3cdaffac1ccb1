#pragma once

// A headless application delegate for the cloud tests: its own settings
// store and in-memory keychain, the network up, the client pointed at a test
// service through the settings, delays on a virtual clock, and every alert,
// progress change and browser request recorded as text. Installed as myApp()
// for its life.

#include "ActionsDelegate.h"
#include "AppServices.h"
#include "VirtualClockScheduler.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <utility>

class UserDefaults;
class VividodiPrefs;

class CloudTestApp : public AppServices
{
public:
    // serviceBaseURL: stored as the settings' service address override.
    explicit CloudTestApp(const QString& serviceBaseURL = QString());
    ~CloudTestApp() override;

    VividodiPrefs* prefs() override { return m_prefs.get(); }
    Scheduler& scheduler() override { return m_clock; }
    VirtualClockScheduler& clock() { return m_clock; }
    qint64 networkStatus() const override { return m_networkStatus; }
    void setNetworkStatus(qint64 status) { m_networkStatus = status; }

    // "Title: message" for a title key and a shown message; "Title / Message"
    // when both are keys; with the buttons' action names after " -> ".
    QStringList alerts;
    struct Progress {
        QString title;
        bool spinner = false;
        double progress = 0;
    };
    QList<Progress> progressShown;
    int progressClosed = 0;
    QStringList openedURLs;
    // How often the account sheet was asked to open.
    int loginSheetRequests = 0;

    void doAlertWithLocalizedTitleLocalizedMessage(const QString& titleKey, const QString& messageKey) override;
    void doAlertWithTitleMessage(const QString& title, const QString& message) override;
    void doAlertWithTitleMessageActionNamesActionBtnTitlesActionDelegate(const QString& title, const QString& message,
                                                                        const QStringList& actionNames,
                                                                        const QStringList& buttonTitles,
                                                                        ActionsDelegate* delegate) override;
    void showProgressWithTitleMessageShowSpinnerShowCancelBtnProgressActionDelegate(const QString& title,
                                                                                   const QString& message,
                                                                                   bool showSpinner, bool showCancel,
                                                                                   double progress,
                                                                                   ActionsDelegate* delegate) override;
    void closeProgressWindow() override { ++progressClosed; }
    void openURLInDefaultBrowser(const QString& urlString) override { openedURLs.append(urlString); }
    void showRERizivLoginAlert() override { ++loginSheetRequests; }

private:
    std::unique_ptr<UserDefaults> m_store;
    std::unique_ptr<VividodiPrefs> m_prefs;
    VirtualClockScheduler m_clock;
    qint64 m_networkStatus = 1;
};

// An action receiver that keeps every action it is sent, in order.
class RecordingActions : public ActionsDelegate
{
public:
    QList<std::pair<QString, QVariant>> actions;
    QStringList names() const;
    void doActionNamedWithObject(const QString& actionName, const QVariant& object) override
    {
        actions.append({actionName, object});
    }
};
