#pragma once

// What the storage, shot log, slate-field and clip layers need of the
// application delegate, as an interface those layers can include without
// depending on the application. The application's delegate implements it;
// tests install a headless one. Every method has a quiet default so a
// headless delegate overrides only what a test needs.
//
// Reached through myApp(); nothing else holds global state for it.

#include "ActionsDelegate.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class VividodiPrefs;
class History;
class ShotNotes;
class TextFields;
class HistoryFields;
class ScriptCameraData;
class Clips;
class ClipFormats;
class ClipTags;
class ClipLogMatches;
class DateFormatter;
class DateIntervalFormatter;
class Scheduler;

class AppServices : public ActionsDelegate
{
public:
    ~AppServices() override = default;

    // Long-lived objects; null until start-up makes them.
    virtual VividodiPrefs* prefs() { return nullptr; }
    virtual History* myHistory() { return nullptr; }
    virtual ShotNotes* myShotNotes() { return nullptr; }
    virtual TextFields* myTextFields() { return nullptr; }
    virtual HistoryFields* myHistoryFields() { return nullptr; }
    virtual ScriptCameraData* myScriptCameras() { return nullptr; }
    virtual Clips* myClips() { return nullptr; }
    virtual ClipFormats* myClipFormats() { return nullptr; }
    virtual ClipTags* myClipTags() { return nullptr; }
    virtual ClipLogMatches* myClipLogMatches() { return nullptr; }
    // By default one process-wide pair with short date and time styles, so
    // headless use formats as the application does.
    virtual DateFormatter* dateFormatter();
    virtual DateIntervalFormatter* dateRangeFormatter();

    // "Later, on the main run loop": every delayed step goes through it. By
    // default one process-wide scheduler on the event loop's timers; the
    // application's delegate hands out its own (a virtual clock in tests).
    virtual Scheduler& scheduler();

    virtual void loadActiveRecords() {}
    virtual void configAppBadges() {}
    virtual bool isRunningOn_iPad() const { return false; }
    virtual bool isDarkMode() const { return false; }

    // checkState as stored: 1 checked, 0 not.
    virtual void savePrefsForKeyForStateOfCheckbox(const QString& key, int checkState)
    {
        Q_UNUSED(key);
        Q_UNUSED(checkState);
    }

    virtual QVariantList logIDsArray() const { return m_logIDsArray; }
    virtual void setLogIDsArray(const QVariantList& rows) { m_logIDsArray = rows; }
    virtual QVariantList clipIDsArray() const { return m_clipIDsArray; }
    virtual void setClipIDsArray(const QVariantList& ids) { m_clipIDsArray = ids; }

    // The main window's selected day title; empty for all days.
    virtual QString currentDateTitle() const { return QString(); }
    virtual void rebuildMatches() {}
    virtual void deleteAllClipData() {}
    virtual void saveNewWatchFolderPath(const QString& path) { Q_UNUSED(path); }

    virtual QString stringFromTimecodeStringWithColonsDropFrame(const QString& timecode, bool colons, bool dropFrame);
    virtual QString stringFromDateDouble(double seconds);
    virtual double morningSecondsForDateStr(const QString& dayText);

    // Alerts and progress; headless delegates only log them.
    virtual void doAlertWithLocalizedTitleLocalizedMessage(const QString& titleKey, const QString& messageKey);
    virtual void doAlertWithError(const QString& errorDescription);
    virtual void doAlertWithTitleMessage(const QString& title, const QString& message);
    virtual void doAlertWithTitleMessageActionNamesActionBtnTitlesActionDelegate(
        const QString& title, const QString& message, const QStringList& actionNames,
        const QStringList& buttonTitles, ActionsDelegate* delegate);
    virtual void showProgressWithTitleMessageShowSpinnerShowCancelBtnProgressActionDelegate(
        const QString& title, const QString& message, bool showSpinner, bool showCancel,
        double progress, ActionsDelegate* delegate);
    virtual void closeProgressWindow() {}
    // Writes what the main database holds in memory or in its journal into
    // the database file, before the file is copied or sent.
    virtual void flushDatabasesForExport() {}

    // The internet monitor's last status; 0 means not reachable. Nothing
    // reaches the cloud service while it is 0.
    virtual qint64 networkStatus() const { return 0; }
    // Opens a web address in the user's browser.
    virtual void openURLInDefaultBrowser(const QString& urlString);
    // Activates the application, ignoring other applications.
    virtual void bringAppToFront() {}
    // Opens the cloud account sheet, where the user signs in.
    virtual void showRERizivLoginAlert() {}

    // ActionsDelegate: the delegate answers nothing and does nothing by default.
    void doActionNamedWithObject(const QString& actionName, const QVariant& object) override
    {
        Q_UNUSED(actionName);
        Q_UNUSED(object);
    }

private:
    QVariantList m_logIDsArray;
    QVariantList m_clipIDsArray;
};

// The application's delegate. Never null: before one is installed a quiet
// headless delegate answers.
AppServices* myApp();

// Installs the delegate (not owned); null restores the quiet default.
void setMyApp(AppServices* app);
