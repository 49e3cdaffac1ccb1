// The launcher of the cloud backups list sheet.

#include "VividodiAppDelegate.h"

#include "CloudBackupsViewController.h"
#include "CloudBackupsWindowController.h"
#include "LocalizedStrings.h"
#include "MainMenu.h"
#include "Scheduler.h"

#include <QDialog>

namespace {

// Seconds after the sheet begins before the loading state is set once more.
constexpr double kSecondHideSearchDelay = 0.25;

} // namespace

bool VividodiAppDelegate::showListWithBackupsArrayChoicesDelegate(const QVariantList& backups, ChoicesDelegate* delegate)
{
    if (mainWindowHasSheet())
        return false;
    if (!m_cloudBackupsViewController) {
        m_cloudBackupsViewController = std::make_unique<CloudBackupsViewController>();
        connect(m_cloudBackupsViewController.get(), &CloudBackupsViewController::findMenuTargetChanged, this,
                [this](bool toSheet) {
                    if (toSheet)
                        mainMenu()->setTarget(QStringLiteral("findMenuItem"), m_cloudBackupsViewController.get());
                    else
                        refreshMenuTargets();
                });
    }
    if (!m_cloudBackupsWindowController)
        m_cloudBackupsWindowController = std::make_unique<CloudBackupsWindowController>(m_cloudBackupsViewController.get());
    m_cloudBackupsWindowController->setContentSize(listSheetContentSize());
    CloudBackupsViewController* sheet = m_cloudBackupsViewController.get();
    sheet->setCloudClient(myRERiziv());
    sheet->stopSearching();
    sheet->hideSearchUI();
    sheet->setDataArray(backups);
    sheet->reloadDataArray();
    sheet->reloadData();
    sheet->setChoicesDelegate(delegate);
    if (!launchSheet(m_cloudBackupsWindowController->window(), NSLocalizedString(QStringLiteral("ChooseBackupToImport"))))
        return false;
    scheduler().performAfterDelay(kSecondHideSearchDelay, [sheet] { sheet->hideSearchUI(); }, sheet);
    return true;
}
