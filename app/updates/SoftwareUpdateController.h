#pragma once

// The program's software updates: a check of the update feed when the user
// asks for one, and automatic checks at the interval chosen in the menu.
// A newer version is told to the user with its page, which opens in the
// browser on request; nothing is ever downloaded or run. A background check
// speaks only of a newer version the user has not chosen to skip, and only
// while no sheet is up; a check the user asked for always answers, a failed
// one with a plain "could not check".
//
// Settings: "autoUpdateCheckEnabled" (BOOL), "autoUpdateCheckInterval"
// (seconds), "lastUpdateCheckTime" (seconds since 1970 of the last check
// that reached the feed), "skippedUpdateVersion".
//
// Automatic checks run when one is due: a poll every hour, and one shortly
// after start, look at the time of the last check, so intervals of weeks
// need no long-running timer and survive a suspended machine.

#include "ActionsDelegate.h"
#include "UpdateChecker.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class RepeatingTimer;
class Scheduler;
class VellPrefs;

class SoftwareUpdateController : public QObject, public ActionsDelegate
{
    Q_OBJECT

public:
    // The tags of the interval menu items, in seconds; never is 0.
    static constexpr qint64 kHourly = 3600;
    static constexpr qint64 kDaily = 86400;
    static constexpr qint64 kWeekly = 604800;
    static constexpr qint64 kMonthly = 2592000;
    static constexpr qint64 kNever = 0;
    // The settings the updater keeps: this machine's own, so a backup
    // leaves them out and a restore keeps them.
    static QStringList settingsKeys();

    static constexpr double kFirstCheckDelay = 15.0;
    static constexpr double kDuePollInterval = 3600.0;
    static constexpr double kNoticeRetryDelay = 60.0;

    SoftwareUpdateController(VellPrefs& prefs, Scheduler& scheduler, QObject* parent = nullptr);
    ~SoftwareUpdateController() override;

    UpdateChecker& checker() { return *m_checker; }
    // False for a build whose feed is a placeholder: it checks nothing, and
    // the user's check says that this build has no feed.
    bool hasFeed() const;

    // Starts the automatic checks (when switched on); again after a change
    // of the switch or the interval.
    void startUpdater();
    // The check the user asked for: always answers.
    void checkForUpdates();
    // A check of the automatic schedule: speaks only of a newer version.
    void checkForUpdatesInBackground();

    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    qint64 updateCheckInterval() const;
    void setUpdateCheckInterval(qint64 seconds);

    // Whether a notice must wait (a sheet is up, an import runs).
    void setBusyTest(std::function<bool()> isBusy) { m_isBusy = std::move(isBusy); }
    // Seconds since 1970; the system clock unless a test sets another.
    void setClock(std::function<double()> now) { m_now = std::move(now); }

    // The alert's answers: "openUpdatePage", "skipUpdateVersion".
    void doActionNamedWithObject(const QString& actionName, const QVariant& object) override;

signals:
    void checkFinished(const UpdateCheckResult& result);

private:
    enum class Initiator { User, Schedule };
    void startCheck(Initiator initiator);
    void checkIfDue();
    void checkerFinished(const UpdateCheckResult& result);
    void showNewerVersion(const UpdateFeedEntry& entry);
    void showPendingNotice();

    VellPrefs& m_prefs;
    Scheduler& m_scheduler;
    UpdateChecker* m_checker = nullptr;
    std::unique_ptr<RepeatingTimer> m_pollTimer;
    quint64 m_firstCheckTask = 0;
    std::function<bool()> m_isBusy;
    std::function<double()> m_now;
    // What the running check was started by; a user's request wins over a
    // check of the schedule that runs already.
    std::optional<Initiator> m_initiator;
    std::optional<UpdateFeedEntry> m_pendingNotice;
    UpdateFeedEntry m_shownEntry;
};
