// The damage test of the main database after each activation, and its
// repair from a text dump.

#include "VividodiAppDelegate.h"

#include "DatabaseRepair.h"
#include "HistoryUtilsFiles.h"
#include "LocalizedStrings.h"
#include "MainViewController.h"
#include "NotificationCenter.h"
#include "Scheduler.h"
#include "TextFields.h"
#include "VellActiveRecord.h"
#include "VellDAO.h"

#include <QDir>
#include <QFile>

// The check behind it runs once per run (the text fields remember the
// answer): only a database found damaged, and not yet repaired, is
// repaired; a repair under way is not started again.
bool VividodiAppDelegate::testForDatabaseDamage()
{
    if (m_repairingDatabase)
        return true;
    TextFields* fields = myTextFields();
    if (fields == nullptr || !fields->isDatabaseDamaged())
        return false;
    startDatabaseRepair();
    return true;
}

void VividodiAppDelegate::startDatabaseRepair()
{
    m_repairingDatabase = true;
    stopWatchFolderTimer();
    NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(VellActiveRecord::kRestoreWillBegin));
    showProgressWithTitleMessageShowSpinnerShowCancelBtnProgressActionDelegate(
        NSLocalizedString(QStringLiteral("RepairingData")), NSLocalizedString(QStringLiteral("PleaseDontQuitTheApp")),
        true, false, 0, nullptr);
    // The sheet shows before the main thread waits for the tool.
    scheduler().performAfterDelay(kRepairStartDelay, [this] {
        DatabaseRepair repair(HistoryUtils::dataFolderPath(), QString::fromLatin1(VellDAO::kMainDatabaseName),
                              m_databaseRepairTool);
        const DatabaseRepair::Outcome outcome = repair.run();
        scheduler().performAfterDelay(kRepairCompletionDelay, [this, key = outcome.messageKey] {
            completeDatabaseRepairWithLocalizedMessage(key);
        }, this);
    }, this);
}

void VividodiAppDelegate::completeDatabaseRepairWithLocalizedMessage(const QString& messageKey)
{
    QFile::remove(QDir(HistoryUtils::dataFolderPath()).filePath(QString::fromLatin1(DatabaseRepair::kDumpFileName)));
    // A missing database file is installed fresh from the default copy here.
    NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(VellActiveRecord::kRestoreDidEnd));
    if (TextFields* fields = myTextFields())
        fields->isDatabaseDamagedAfterRepairAttempt();
    closeProgressWindow();
    if (m_mainViewController)
        m_mainViewController->reloadData();
    doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("DataRepair"), messageKey);
    m_repairingDatabase = false;
    startWatchFolderTimer();
}
