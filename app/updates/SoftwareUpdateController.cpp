#include "SoftwareUpdateController.h"

#include "AppServices.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "Scheduler.h"
#include "VellPrefs.h"

#include <QDateTime>

namespace {
const QString kEnabledKey = QStringLiteral("autoUpdateCheckEnabled");
const QString kIntervalKey = QStringLiteral("autoUpdateCheckInterval");
const QString kLastCheckKey = QStringLiteral("lastUpdateCheckTime");
const QString kSkippedKey = QStringLiteral("skippedUpdateVersion");
const QString kOpenPageAction = QStringLiteral("openUpdatePage");
const QString kSkipAction = QStringLiteral("skipUpdateVersion");
} // namespace

QStringList SoftwareUpdateController::settingsKeys()
{
    return {kEnabledKey, kIntervalKey, kLastCheckKey, kSkippedKey};
}

SoftwareUpdateController::SoftwareUpdateController(VellPrefs& prefs, Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_scheduler(scheduler)
    , m_checker(new UpdateChecker(this))
    , m_now([] { return static_cast<double>(QDateTime::currentSecsSinceEpoch()); })
{
    connect(m_checker, &UpdateChecker::finished, this, &SoftwareUpdateController::checkerFinished);
}

SoftwareUpdateController::~SoftwareUpdateController() = default;

bool SoftwareUpdateController::automaticallyChecksForUpdates() const
{
    return m_prefs.booleanForKeyDefaultBoolean(kEnabledKey, true);
}

void SoftwareUpdateController::setAutomaticallyChecksForUpdates(bool on)
{
    m_prefs.setBooleanForKey(on, kEnabledKey);
}

qint64 SoftwareUpdateController::updateCheckInterval() const
{
    return m_prefs.integerForKeyDefaultInteger(kIntervalKey, kDaily);
}

void SoftwareUpdateController::setUpdateCheckInterval(qint64 seconds)
{
    m_prefs.setIntegerForKey(seconds, kIntervalKey);
}

bool SoftwareUpdateController::hasFeed() const
{
    return !UpdateFeed::isPlaceholderAddress(m_checker->feedURL());
}

void SoftwareUpdateController::startUpdater()
{
    m_pollTimer.reset();
    if (m_firstCheckTask != 0) {
        m_scheduler.cancel(m_firstCheckTask);
        m_firstCheckTask = 0;
    }
    if (!hasFeed() || !automaticallyChecksForUpdates() || updateCheckInterval() <= 0)
        return;
    m_firstCheckTask = m_scheduler.performAfterDelay(kFirstCheckDelay, [this] {
        m_firstCheckTask = 0;
        checkIfDue();
    }, this);
    m_pollTimer = m_scheduler.scheduledTimer(kDuePollInterval, [this] { checkIfDue(); }, this);
}

void SoftwareUpdateController::checkIfDue()
{
    if (!automaticallyChecksForUpdates() || updateCheckInterval() <= 0)
        return;
    const double last = m_prefs.doubleForKeyDefaultDouble(kLastCheckKey, 0);
    // A last check in the future (the clock was set back) counts as due.
    const double now = m_now();
    if (last <= now && now - last < static_cast<double>(updateCheckInterval()))
        return;
    checkForUpdatesInBackground();
}

void SoftwareUpdateController::checkForUpdates()
{
    startCheck(Initiator::User);
}

void SoftwareUpdateController::checkForUpdatesInBackground()
{
    startCheck(Initiator::Schedule);
}

void SoftwareUpdateController::startCheck(Initiator initiator)
{
    if (!hasFeed()) {
        if (initiator == Initiator::User)
            myApp()->doAlertWithTitleMessage(
                QStringLiteral("NoUpdateFeedTitle"),
                NSLocalizedString(QStringLiteral("NoUpdateFeedMsg")).arg(m_checker->currentVersion().toString()));
        return;
    }
    if (m_checker->isChecking()) {
        if (initiator == Initiator::User)
            m_initiator = Initiator::User;
        return;
    }
    m_initiator = initiator;
    m_checker->check();
}

void SoftwareUpdateController::checkerFinished(const UpdateCheckResult& result)
{
    const Initiator initiator = m_initiator.value_or(Initiator::Schedule);
    m_initiator.reset();
    using Status = UpdateCheckResult::Status;
    if (result.status != Status::CouldNotCheck)
        m_prefs.setDoubleForKey(m_now(), kLastCheckKey);

    const QString version = m_checker->currentVersion().toString();
    if (initiator == Initiator::User) {
        switch (result.status) {
        case Status::NewerVersion:
            showNewerVersion(result.newest);
            break;
        case Status::UpToDate:
            myApp()->doAlertWithTitleMessage(QStringLiteral("UpToDateTitle"),
                                             NSLocalizedString(QStringLiteral("UpToDateMsg")).arg(version));
            break;
        case Status::CouldNotCheck:
            myApp()->doAlertWithTitleMessage(QStringLiteral("UpdateCheckFailedTitle"),
                                             NSLocalizedString(QStringLiteral("UpdateCheckFailedMsg")));
            break;
        }
    } else if (result.status == Status::NewerVersion
               && m_prefs.stringForKeyDefaultString(kSkippedKey, QString()) != result.newest.version.toString()) {
        m_pendingNotice = result.newest;
        showPendingNotice();
    }
    emit checkFinished(result);
}

void SoftwareUpdateController::showPendingNotice()
{
    if (!m_pendingNotice)
        return;
    if (m_isBusy && m_isBusy()) {
        m_scheduler.performAfterDelay(kNoticeRetryDelay, [this] { showPendingNotice(); }, this);
        return;
    }
    const UpdateFeedEntry entry = *m_pendingNotice;
    m_pendingNotice.reset();
    showNewerVersion(entry);
}

void SoftwareUpdateController::showNewerVersion(const UpdateFeedEntry& entry)
{
    m_shownEntry = entry;
    QString message = NSLocalizedString(QStringLiteral("UpdateAvailableMsg"))
                          .arg(entry.versionText, m_checker->currentVersion().toString());
    if (!entry.notes.isEmpty())
        message += QStringLiteral("\n\n") + entry.notes;
    message += QStringLiteral("\n\n") + entry.pageURL.toString();
    myApp()->doAlertWithTitleMessageActionNamesActionBtnTitlesActionDelegate(
        NSLocalizedString(QStringLiteral("UpdateAvailableTitle")), message, {kOpenPageAction, kSkipAction},
        {NSLocalizedString(QStringLiteral("ViewDownloadPage")), NSLocalizedString(QStringLiteral("SkipThisVersion"))},
        this);
}

void SoftwareUpdateController::doActionNamedWithObject(const QString& actionName, const QVariant& object)
{
    Q_UNUSED(object);
    if (actionName == kOpenPageAction) {
        if (UpdateFeed::isPermittedAddress(m_shownEntry.pageURL))
            myApp()->openURLInDefaultBrowser(m_shownEntry.pageURL.toString());
    } else if (actionName == kSkipAction) {
        m_prefs.setStringForKey(m_shownEntry.version.toString(), kSkippedKey);
    }
}
