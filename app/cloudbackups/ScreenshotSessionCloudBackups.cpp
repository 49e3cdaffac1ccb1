// The pictures of the cloud backups list: still loading its pages, and
// complete with its search field. The backups are made up here; nothing is
// asked of any service.

#include "ScreenshotSession.h"

#include "CloudBackupsViewController.h"
#include "RERiziv.h"
#include "Scheduler.h"
#include "VividodiAppDelegate.h"

#include <QCoreApplication>

namespace {

constexpr double kSettle = 0.8;

QVariantMap backup(const char* name, const char* date, const char* device, const char* groups, const char* version,
                   const char* ready = "YES", const char* incomplete = "NO")
{
    return {{QStringLiteral("name"), QString::fromUtf8(name)},
            {QStringLiteral("display_date"), QString::fromUtf8(date)},
            {QStringLiteral("device_name"), QString::fromUtf8(device)},
            {QStringLiteral("group_names"), QString::fromUtf8(groups)},
            {QStringLiteral("app_version"), QString::fromUtf8(version)},
            {QStringLiteral("url"), QStringLiteral("https://files.invalid/backup.zip")},
            {QStringLiteral("isOwner"), QStringLiteral("YES")},
            {QStringLiteral("ready"), QString::fromUtf8(ready)},
            {QStringLiteral("incomplete"), QString::fromUtf8(incomplete)}};
}

} // namespace

void ScreenshotSession::showCloudBackupsList()
{
    const QVariantList firstPage = {
        backup("Harbour Lights - Day 12", "2024-03-14, 19:42", "Mara's iPad", "NONE", "CV 8.4.1"),
        backup("Harbour Lights - Day 11", "2024-03-13, 20:05", "Mara's iPad", "Camera Team", "8.4.1"),
        backup("Night Market pickups", "2024-03-12, 18:30", "Script iPhone", "Camera Team, Editorial, Sound", "8.3"),
        backup("Harbour Lights - Day 10", "2024-03-12, 09:12", "Mara's iPad", "", "0", "NO", "NO"),
        backup("", "2024-03-11, 22:47", "Script iPhone", "", "8.3", "NO", "YES"),
    };
    const QVariantList secondPage = {
        backup("Harbour Lights - Day 9", "2024-03-11, 19:58", "Mara's iPad", "Editorial", "8.4.1"),
        backup("Location scout, Södermalm", "2024-03-08, 16:20", "Mara's iPhone", "", "8.4"),
    };
    RERiziv* client = m_app.loadRERizivWithDelegate(nullptr);
    client->setBackupListType(QString());
    client->setTotalBackupsCount(firstPage.size() + secondPage.size() + 2);
    Scheduler& later = m_app.scheduler();
    // The popover before has gone once the window is drawn again.
    later.performAfterDelay(kSettle, [this, firstPage, secondPage, &later] {
    if (!m_app.showListWithBackupsArrayChoicesDelegate(firstPage, nullptr)) {
        QCoreApplication::quit();
        return;
    }
    CloudBackupsViewController* sheet = m_app.cloudBackupsViewController();
    later.performAfterDelay(kSettle, [this, sheet, secondPage, &later] {
        shoot(QStringLiteral("cloudbackups-loading"));
        sheet->appendToDataArray(secondPage);
        sheet->reloadDataArray();
        sheet->showSearchUI(true);
        later.performAfterDelay(kSettle, [this, sheet] {
            shoot(QStringLiteral("cloudbackups"));
            sheet->cancelBtnAction();
            showStrips();
        }, this);
    }, this);
    }, this);
}
