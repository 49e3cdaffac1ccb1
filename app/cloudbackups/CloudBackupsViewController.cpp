#include "CloudBackupsViewController.h"

#include "AppServices.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "RERiziv.h"
#include "Scheduler.h"

namespace {

QString text(const QVariantMap& backup, const char* key)
{
    return backup.value(QLatin1String(key)).toString();
}

bool flag(const QVariantMap& backup, const char* key)
{
    return text(backup, key).toUpper() == QLatin1String("YES");
}

} // namespace

CloudBackupsViewController::CloudBackupsViewController(QObject* parent)
    : ChoicesViewController(parent)
{
}

CloudBackupsViewController::~CloudBackupsViewController() = default;

void CloudBackupsViewController::setCloudClient(RERiziv* client)
{
    m_client = client;
}

RERiziv* CloudBackupsViewController::cloudClient() const
{
    return m_client;
}

void CloudBackupsViewController::setChoicesDelegate(ChoicesDelegate* delegate)
{
    m_choicesDelegate = delegate;
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    m_delegateIsObject = !m_delegateObject.isNull();
}

QString CloudBackupsViewController::promptText() const
{
    return NSLocalizedString(QStringLiteral("RERizivBackups"));
}

QString CloudBackupsViewController::stopBtnTitle() const
{
    return NSLocalizedString(QStringLiteral("Stop"));
}

QString CloudBackupsViewController::searchPlaceholder() const
{
    return NSLocalizedString(shouldSearchGroups() ? QStringLiteral("BackupAndGroupTitles") : QStringLiteral("BackupTitles"));
}

bool CloudBackupsViewController::shouldSearchGroups() const
{
    const QString type = m_client ? m_client->backupListType() : QString();
    return type.isEmpty() || type == QLatin1String("owner");
}

// ---- Search and reload -------------------------------------------------------------------

void CloudBackupsViewController::reloadDataArray()
{
    if (!m_searchText.isEmpty() && !m_dataArray.isEmpty()) {
        const QString query = m_searchText.toLower();
        const bool groups = shouldSearchGroups();
        m_searchedDataArray.clear();
        for (const QVariant& entry : m_dataArray) {
            const QVariantMap backup = entry.toMap();
            const QString groupNames = text(backup, "group_names").toLower();
            if (text(backup, "name").toLower().contains(query) || (groups && !groupNames.isEmpty() && groupNames.contains(query)))
                m_searchedDataArray << entry;
        }
    } else {
        m_searchedDataArray = m_dataArray;
    }
    reloadData();
}

void CloudBackupsViewController::reloadData()
{
    const qint64 total = m_client ? m_client->totalBackupsCount() : 0;
    const qint64 rows = m_searchedDataArray.size();
    if (m_client)
        m_progress = total > 0 ? 100.0 * static_cast<double>(rows) / static_cast<double>(total) : 0;
    if (rows > 0 && m_client)
        m_spinnerLabel = QStringLiteral("%1 %2 %3 %4")
                             .arg(NSLocalizedString(QStringLiteral("Downloading")), QString::number(rows),
                                  NSLocalizedString(QStringLiteral("of")), QString::number(total));
    else
        m_spinnerLabel = NSLocalizedString(QStringLiteral("Downloading")) + QStringLiteral("...");
    emit changed();
}

void CloudBackupsViewController::controlTextDidChange(const QString& text)
{
    m_searchText = text;
    reloadDataArray();
}

// ---- Rows -----------------------------------------------------------------------------------

CloudBackupsViewController::BackupRow CloudBackupsViewController::rowAt(int row) const
{
    BackupRow shown;
    if (row < 0 || row >= m_searchedDataArray.size())
        return shown;
    const QVariantMap backup = m_searchedDataArray.at(row).toMap();
    shown.title = text(backup, "name");
    if (shown.title.isEmpty()) {
        const QString url = text(backup, "url");
        shown.title = QStringLiteral("%1 %2").arg(NSLocalizedString(QStringLiteral("Backup")), url.size() < 3 ? url : url.right(3));
    }
    QString place = text(backup, "device_name");
    const QString groupNames = text(backup, "group_names");
    if (shouldSearchGroups() && !groupNames.isEmpty() && groupNames.toUpper() != QLatin1String("NONE")) {
        if (!groupNames.contains(QLatin1Char(',')))
            place = groupNames;
        else
            place = QStringLiteral("%1 %2").arg(QString::number(groupNames.split(QLatin1Char(',')).size()),
                                                NSLocalizedString(QStringLiteral("Groups")));
    }
    if (flag(backup, "ready")) {
        QString detail = text(backup, "display_date");
        if (!place.isEmpty())
            detail = QStringLiteral("%1 - %2").arg(detail, place);
        const QString version = text(backup, "app_version");
        if (version.startsWith(QLatin1String("CV")))
            detail = QStringLiteral("%1 - %2").arg(detail, version);
        else if (!version.isEmpty() && version != QLatin1String("0"))
            detail = QStringLiteral("%1 - v%2").arg(detail, version);
        shown.detail = detail;
        return shown;
    }
    shown.detailIsWarning = true;
    if (flag(backup, "incomplete"))
        shown.detail = NSLocalizedString(flag(backup, "isOwner") ? QStringLiteral("OwnerBackupIsIncomplete")
                                                                 : QStringLiteral("BackupIsIncomplete"))
                           .toUpper();
    else
        shown.detail = NSLocalizedString(QStringLiteral("ProcessingPleaseTryLater")).toUpper();
    return shown;
}

// ---- Choosing ---------------------------------------------------------------------------------

void CloudBackupsViewController::tableViewSelectionDidChange(int row)
{
    if (row < 0 || row >= m_searchedDataArray.size())
        return;
    const QVariantMap backup = m_searchedDataArray.at(row).toMap();
    if (!flag(backup, "ready")) {
        emit changed(); // deselects the row
        const bool incomplete = flag(backup, "incomplete");
        myApp()->scheduler().performAfterDelay(kNotReadyAlertDelay, [this, incomplete] {
            if (incomplete)
                showBackupIsIncompleteAlert();
            else
                showBackupIsProcessingAlert();
        }, this);
        return;
    }
    close();
    m_chosenArray = {backup};
    emit changed();
    if (m_choicesDelegate == nullptr || (m_delegateIsObject && m_delegateObject.isNull()))
        return;
    m_choicesDelegate->userChoseContext(m_chosenArray, NSLocalizedString(QStringLiteral("ChooseBackupToImport")));
}

void CloudBackupsViewController::showBackupIsIncompleteAlert()
{
    myApp()->doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("BackupIsIncompleteTitle"),
                                                      QStringLiteral("BackupIsIncompleteMsg"));
}

void CloudBackupsViewController::showBackupIsProcessingAlert()
{
    myApp()->doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("BackupIsProcessing"),
                                                      QStringLiteral("BackupIsProcessingMsg"));
}

// ---- Loading state and search controls ------------------------------------------------------

void CloudBackupsViewController::showSearchUI(bool show)
{
    if (!show) {
        dimMainWindowAndShowSpinner();
        m_downloadStatusVisible = true;
        m_searchFieldVisible = false;
        stopSearching();
        return;
    }
    undimMainWindow();
    m_downloadStatusVisible = false;
    m_searchFieldVisible = m_dataArray.size() >= 2;
    emit changed();
    emit findMenuTargetChanged(true);
}

void CloudBackupsViewController::stopBtnAction()
{
    if (m_client)
        m_client->setBackupListPage(-1);
    showSearchUI(true);
}

void CloudBackupsViewController::startSearching()
{
    if (!m_searchFieldVisible)
        return;
    m_searchFieldFocused = true;
    emit changed();
}

void CloudBackupsViewController::stopSearching()
{
    m_searchFieldFocused = false;
    if (!m_searchText.isEmpty()) {
        m_searchText.clear();
        reloadDataArray();
        return;
    }
    emit changed();
}

void CloudBackupsViewController::viewWillDisappear()
{
    m_searchFieldFocused = false;
    emit findMenuTargetChanged(false);
}

bool CloudBackupsViewController::validateMenuItem(const QString& action) const
{
    return action == QLatin1String("findMenuAction") && m_searchFieldVisible;
}

bool CloudBackupsViewController::validateMenuItem(const QString& action, QAction* item)
{
    Q_UNUSED(item);
    return validateMenuItem(action);
}

void CloudBackupsViewController::performMenuAction(const QString& action, QAction* item)
{
    Q_UNUSED(item);
    if (action == QLatin1String("findMenuAction"))
        findMenuAction();
}

void CloudBackupsViewController::dimMainWindowWithSpinner(bool dim, bool spinner)
{
    Q_UNUSED(spinner); // the loading display carries its own spinner
    m_listDimmed = dim;
    emit changed();
}
