// Which menu commands are enabled, asked when a menu is about to show and
// again when its command runs, and the titles of the application's menu
// items.

#include "MainViewController.h"

#include "LocalizedStrings.h"
#include "MainViewServices.h"
#include "VividodiPrefs.h"

#include <QComboBox>
#include <QTableView>

namespace {

enum class TitleForm { Ellipsis, Plain, Send };

struct MenuItemTitle {
    const char* item;
    const char* key;
    TitleForm form;
};

const MenuItemTitle kMenuItemTitles[] = {
    {"preferencesMenuItem", "Preferences", TitleForm::Ellipsis},
    {"visitOurWebsiteMenuItem", "VisitOurWebsite", TitleForm::Ellipsis},
    {"privacyPolicyMenuItem", "PrivacyPolicy", TitleForm::Ellipsis},
    {"importCorvantideFileMenuItem", "ImportCorvantideFile", TitleForm::Ellipsis},
    {"importCorvantideCloudMenuItem", "ImportCorvantideCloud", TitleForm::Ellipsis},
    {"loadFCPXMLFileMenuItem", "LoadPXXMLFile", TitleForm::Ellipsis},
    {"saveBackupFileMenuItem", "SaveBackup", TitleForm::Ellipsis},
    {"restoreBackupFileMenuItem", "RestoreFromBackup", TitleForm::Ellipsis},
    {"checkForUpdatesMenuItem", "CheckForUpdates", TitleForm::Ellipsis},
    {"mergeProjectsMenuItem", "MergeProjects", TitleForm::Ellipsis},
    {"automaticallyCheckMenuItem", "AutomaticallyCheck", TitleForm::Plain},
    {"autoUpdateHourlyMenuItem", "Hourly", TitleForm::Plain},
    {"autoUpdateDailyMenuItem", "Daily", TitleForm::Plain},
    {"autoUpdateWeeklyMenuItem", "Weekly", TitleForm::Plain},
    {"autoUpdateMonthlyMenuItem", "Monthly", TitleForm::Plain},
    {"autoUpdateNeverMenuItem", "Never", TitleForm::Plain},
    {"exportFCPXMLFileMenuItem", "ExportFCPXML", TitleForm::Plain},
    {"deleteProjectLogDataMenuItem", "DeleteLogDataProjects", TitleForm::Plain},
    {"deleteAllLogDataMenuItem", "DeleteLogDataAll", TitleForm::Plain},
    {"deleteSelectedClipDataRowsMenuItem", "DeleteClipDataRows", TitleForm::Plain},
    {"deleteSelectedLogDataRowsMenuItem", "DeleteLogDataRows", TitleForm::Plain},
    {"deleteAllClipDataMenuItem", "DeleteClipDataAll", TitleForm::Plain},
    {"deleteAllLogAndClipDataMenuItem", "DeleteAllData", TitleForm::Plain},
    {"useShotDateInClipsMenuItem", "UseShotDateInSelectedClips", TitleForm::Plain},
    {"useShotTCInClipsMenuItem", "UseShotTCInSelectedClips", TitleForm::Plain},
    {"useShotDateAndTCInClipsMenuItem", "UseShotDateAndTCInSelectedClips", TitleForm::Plain},
    {"revertDateInClipsMenuItem", "RevertDateInSelectedClips", TitleForm::Plain},
    {"revertTCInClipsMenuItem", "RevertTCInSelectedClips", TitleForm::Plain},
    {"vividodiHelpMenuItem", "VividodiHelp", TitleForm::Plain},
    {"howToVideosMenuItem", "HowToVideos", TitleForm::Plain},
    {"deleteSelectedRowsMenuItem", "Delete", TitleForm::Plain},
    {"releaseNotesMenuItem", "ReleaseNotes", TitleForm::Plain},
    {"lightModeMenuItem", "LightBackground", TitleForm::Plain},
    {"darkModeMenuItem", "DarkBackground", TitleForm::Plain},
    {"systemModeMenuItem", "MatchMenubar", TitleForm::Plain},
    {"feedbackMenuItem", "Feedback", TitleForm::Send},
    {"featureRequestMenuItem", "FeatureRequest", TitleForm::Send},
    {"bugReportMenuItem", "BugReport", TitleForm::Send},
    {"bugReportWithDataMenuItem", "BugReportWithData", TitleForm::Send},
};

// Commands that are always enabled while no sheet shows.
const char* const kAlwaysEnabled[] = {"logsImportFileBtnAction", "clipsImportBtnAction", "logsImportCloudBtnAction",
                                      "exportBtnAction",         "saveBackup",           "restoreBackup"};

} // namespace

QString MainViewController::menuItemTitle(const QString& menuItemName)
{
    for (const MenuItemTitle& entry : kMenuItemTitles) {
        if (menuItemName != QLatin1String(entry.item))
            continue;
        const QString text = NSLocalizedString(QString::fromLatin1(entry.key));
        switch (entry.form) {
        case TitleForm::Ellipsis:
            return text + QChar(0x2026);
        case TitleForm::Send:
            return QStringLiteral("%1 %2").arg(NSLocalizedString(QStringLiteral("Send")), text);
        case TitleForm::Plain:
            return text;
        }
    }
    return QString();
}

QStringList MainViewController::menuItemNames()
{
    QStringList names;
    for (const MenuItemTitle& entry : kMenuItemTitles)
        names << QString::fromLatin1(entry.item);
    return names;
}

bool MainViewController::validateMenuItem(const QString& action)
{
    view();
    if (VividodiAppDelegate* app = appDelegate(); app && app->mainWindowHasSheet())
        return false;
    // A command no concern has built yet stays disabled.
    if (!m_dispatcher.hasCommand(action))
        return false;

    const MainViewOutlets& o = m_outlets;
    const QString project = myApp()->prefs() ? myApp()->prefs()->currentProjectNameStr() : QString();
    const bool hasClips = !myApp()->clipIDsArray().isEmpty();
    const bool logSelection = !selectedRows(o.logsTableView).isEmpty();
    const bool clipSelection = !selectedRows(o.clipsTableView).isEmpty();
    const auto is = [&action](const char* name) { return action == QLatin1String(name); };

    if (is("mergeProjects"))
        return o.projectChoiceBtn->count() > 1;
    if (is("deleteProjectLogData") || is("deleteAllLogData"))
        return !project.isEmpty();
    if (is("deleteAllClipData"))
        return hasClips;
    if (is("deleteSelectedDataRows"))
        return logSelection || clipSelection;
    if (is("deleteSelectedLogDataRows"))
        return logSelection;
    if (is("deleteSelectedClipDataRows"))
        return clipSelection;
    if (is("useShotTCInSelectedClips") || is("useShotDateAndTCInSelectedClips"))
        return idForSelectedSingleShot() != 0 && hasSelectedVideoClips();
    if (is("useShotDateInSelectedClips"))
        return clipSelection && idForSelectedSingleShot() != 0;
    if (is("revertDateInSelectedClips"))
        return hasSelectedDateRevertableClips();
    if (is("revertTCInSelectedClips"))
        return hasSelectedTCRevertableClips();
    if (is("selectAll") || is("selectNone")) {
        QTableView* table = tableViewWithFocus();
        return table && numberOfRowsInTableView(table) > 0;
    }
    if (is("deleteAllLogAndClipData"))
        return !project.isEmpty() || hasClips;
    for (const char* name : kAlwaysEnabled) {
        if (is(name))
            return true;
    }
    return m_dispatcher.hasOwnValidator(action) && m_dispatcher.ownValidatorAllows(action);
}

QString MainViewController::menuItemTitleForAction(const QString& action)
{
    if (action != QLatin1String("deleteProjectLogData"))
        return QString();
    return NSLocalizedString(outlets().projectChoiceBtn->count() == 1 ? QStringLiteral("DeleteLogDataProject")
                                                                      : QStringLiteral("DeleteLogDataProjects"));
}

bool MainViewController::performMenuCommand(const QString& action)
{
    if (!validateMenuItem(action))
        return false;
    return m_dispatcher.runCommand(action);
}
