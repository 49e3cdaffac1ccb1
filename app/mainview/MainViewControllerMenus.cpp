// Which menu commands are enabled, asked when a menu is about to show and
// again when its command runs. The items' titles are the menu bar's own
// (MainMenu); the view only retitles an item whose title follows its state.

#include "MainViewController.h"

#include "LocalizedStrings.h"
#include "MainViewServices.h"
#include "VividodiPrefs.h"

#include <QComboBox>
#include <QTableView>

namespace {

// Commands that are always enabled while no sheet shows.
const char* const kAlwaysEnabled[] = {"logsImportFileBtnAction", "clipsImportBtnAction", "logsImportCloudBtnAction",
                                      "exportBtnAction",         "saveBackup",           "restoreBackup"};

} // namespace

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
