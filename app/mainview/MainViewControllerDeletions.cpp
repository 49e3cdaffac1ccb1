// Deletions and project merges: the confirmations and the deletions of
// selected rows, of a project's log data, of all log or clip data, and the
// merge of productions.
//
// Rows this concern adds (registerDeletionActions): the six "confirmDelete..."
// actions; the choices "ChooseProjectsToDelete" and the prefix
// "MergeProjects"; the commands "mergeProjects", "deleteProjectLogData",
// "deleteAllLogData", "deleteAllClipData", "deleteSelectedDataRows",
// "deleteSelectedLogDataRows", "deleteSelectedClipDataRows",
// "deleteAllLogAndClipData". Their enabling is in MainViewControllerMenus.cpp.
//
// Every command asks first; the confirmed work is one transaction of the
// take store (or of the clip store), after which the popups and lists are
// rebuilt from what the database holds, whether or not the delete went
// through.

#include "MainViewController.h"

#include "Clips.h"
#include "History.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "MainViewServices.h"
#include "VividodiPrefs.h"

#include <QComboBox>
#include <QTableView>

namespace {

QString text(const char* key)
{
    // Keys are plain Latin-1 literals. The result is a fresh QString, which is why callers can run
    // replace() on it directly to fill in "XX".
    return NSLocalizedString(QLatin1String(key));
}

// The executors start a moment after their alert has closed.
constexpr double kDeleteDelay = 0.25;
// The chosen productions are deleted a second after the window is dimmed.
constexpr double kDeleteProjectsDelay = 1.0;

// One deletion that needs a yes. The command asks the question, the action is the name the alert
// sends back on consent, and the executor does the work. titleKey is looked up in the localized
// strings only when the question is shown.
struct Confirmation {
    const char* command;
    const char* titleKey;
    const char* action;
    void (MainViewController::*executor)();
};

// The action names must match those in hasSomethingToDeleteFor, deleteSelectedDataRows and
// deleteProjectLogData, which spell them out again. A mistyped name there would no longer reach
// its executor, or would skip the check for a selection.
const Confirmation kConfirmations[] = {
    {"deleteSelectedLogDataRows", "ConfirmDeleteSelectedLogData", "confirmDeleteSelectedLogDataRows",
     &MainViewController::doDeleteSelectedLogDataRows},
    {"deleteAllLogData", "ConfirmDeleteAllLogData", "confirmDeleteAllLogData", &MainViewController::doDeleteAllLogData},
    {"deleteAllClipData", "ConfirmDeleteAllClipData", "confirmDeleteAllClipData",
     &MainViewController::doDeleteAllClipData},
    {"deleteSelectedClipDataRows", "ConfirmDeleteSelectedClipData", "confirmDeleteSelectedClipDataRows",
     &MainViewController::doDeleteSelectedClipDataRows},
    {"deleteAllLogAndClipData", "ConfirmDeleteAllLogAndClipData", "confirmDeleteAllLogAndClipData",
     &MainViewController::doDeleteAllLogAndClipData},
    // Asked by deleteProjectLogData when there is one production.
    {nullptr, nullptr, "confirmDeleteProjectLogData", &MainViewController::doDeleteProjectLogData},
};

// "Shots: 0000" and "Notes: 0000", the ends of a production's count text
// when it holds nothing.
QString zeroCount(const char* key)
{
    // The number is padded to four digits with zeros, so the key "Shots" yields its localized word
    // followed by ": 0000". deleteProjectLogData compares this with the history's count text, so
    // the two formats have to stay the same.
    return QStringLiteral("%1: %2").arg(text(key)).arg(0, 4, 10, QLatin1Char('0'));
}

} // namespace

// Turns the table into two kinds of entries: a command that asks, and an action that runs the
// executor after the delay. For "deleteAllLogData" the path is command, alert,
// "confirmDeleteAllLogData", a quarter of a second, then doDeleteAllLogData. The commands with
// their own way of asking are added after the loop.
void MainViewController::registerDeletionActions(MainViewDispatcher& dispatcher)
{
    for (const Confirmation& row : kConfirmations) {
        const auto executor = row.executor;
        dispatcher.onAction(QLatin1String(row.action), [this, executor](const QVariant&) {
            performAfterDelay(kDeleteDelay, [this, executor] { (this->*executor)(); });
        });
        // The row without a command gets only its action, because its question contains a
        // production's name and is built in deleteProjectLogData. Its null titleKey is therefore
        // not read.
        if (row.command) {
            const QString title = QLatin1String(row.titleKey);
            const QString action = QLatin1String(row.action);
            // The strings are captured by value since the handler runs long after this loop has
            // ended. With nothing selected in the list concerned, the command ends here without an
            // alert.
            dispatcher.onCommand(QLatin1String(row.command), [this, title, action] {
                if (hasSomethingToDeleteFor(action))
                    confirmDeleteWithTitleActionName(NSLocalizedString(title), action);
            });
        }
    }
    dispatcher.onCommand(QStringLiteral("deleteSelectedDataRows"), [this] { deleteSelectedDataRows(); });
    dispatcher.onCommand(QStringLiteral("deleteProjectLogData"), [this] { deleteProjectLogData(); });
    dispatcher.onCommand(QStringLiteral("mergeProjects"), [this] { mergeProjects(); });

    dispatcher.onChoice(QStringLiteral("ChooseProjectsToDelete"), [this](const QVariantList& choices, const QString&) {
        QStringList names;
        for (const QVariant& choice : choices)
            names << choice.toString();
        // Confirming the sheet with nothing ticked deletes nothing and does not dim the window.
        if (names.isEmpty())
            return;
        dimWithSpinnerAndPerformAfterDelay(kDeleteProjectsDelay, [this, names] { deleteProjectsInArray(names); });
    });
    dispatcher.onChoicePrefix(QStringLiteral("MergeProjects"), [this](const QVariantList& choices,
                                                                      const QString& context) {
        // The context holds the localized title with the target production's name directly after
        // it, so cutting off the title's length leaves the name. An empty remainder is turned away
        // by mergeProjectsChosenIntoTarget.
        mergeProjectsChosenIntoTarget(choices, context.mid(text("MergeProjects").size()));
    });
}

// ---------------------------------------------------------------------------
// Asking

void MainViewController::confirmDeleteWithTitleActionName(const QString& title, const QString& actionName)
{
    // The alert gets one action name and one button title, paired by position. This controller is
    // the delegate, so consent comes back as an action name through the dispatcher, not as a
    // return value here.
    myApp()->doAlertWithTitleMessageActionNamesActionBtnTitlesActionDelegate(
        title, text("ActionCannotBeUndone"), {actionName}, {text("Delete")}, this);
}

// Only the two actions on selected rows depend on a selection. Any other action name gets true, so
// deleting all data asks even when the lists are empty.
bool MainViewController::hasSomethingToDeleteFor(const QString& action)
{
    view();
    if (action == QLatin1String("confirmDeleteSelectedLogDataRows"))
        return !selectedRows(m_outlets.logsTableView).isEmpty();
    if (action == QLatin1String("confirmDeleteSelectedClipDataRows"))
        return !selectedRows(m_outlets.clipsTableView).isEmpty();
    return true;
}

void MainViewController::deleteSelectedDataRows()
{
    view();
    const bool logs = !selectedRows(m_outlets.logsTableView).isEmpty();
    const bool clips = !selectedRows(m_outlets.clipsTableView).isEmpty();
    // The two action names and the two button titles pair up by position, so "Logs" must stay
    // first with the log action. These buttons lead straight to the confirm actions, which makes
    // this alert the only question asked.
    if (logs && clips) {
        // One list at a time: the user says which.
        myApp()->doAlertWithTitleMessageActionNamesActionBtnTitlesActionDelegate(
            text("ConfirmDeleteSelectedRowsata"), text("ActionCannotBeUndone"),
            {QStringLiteral("confirmDeleteSelectedLogDataRows"), QStringLiteral("confirmDeleteSelectedClipDataRows")},
            {text("Logs"), text("Clips")}, this);
    } else if (logs) {
        // Going through the command, not the executor, keeps the confirmation: the command checks
        // the selection again and then shows its own alert.
        runCommand(QStringLiteral("deleteSelectedLogDataRows"));
    } else if (clips) {
        runCommand(QStringLiteral("deleteSelectedClipDataRows"));
    }
}

// The number of productions in the popup decides the way of asking. None does nothing, a single
// one gets a plain confirmation, and two or more get a sheet where several can be ticked.
void MainViewController::deleteProjectLogData()
{
    QComboBox* popup = outlets().projectChoiceBtn;
    if (popup->count() == 1) {
        if (currentProjectTitle().isEmpty())
            return;
        // The name in the question comes from the preferences when there are any, the same source
        // doDeleteProjectLogData reads when it runs. Changing one of them alone could make the
        // alert name a different production from the one deleted.
        const QString name = myApp()->prefs() ? myApp()->prefs()->currentProjectNameStr() : currentProjectTitle();
        confirmDeleteWithTitleActionName(text("ConfirmDeleteProjectLogData").replace(QStringLiteral("XX"), name),
                                         QStringLiteral("confirmDeleteProjectLogData"));
        return;
    }
    if (popup->count() < 2)
        return;
    History* history = myApp()->myHistory();
    const QString noTakes = zeroCount("Shots");
    const QString noNotes = zeroCount("Notes");
    QVariantList chosen;
    QStringList options;
    QVariantList values;
    for (int i = 0; i < popup->count(); ++i) {
        const QString title = popup->itemText(i);
        const QString counts = history ? history->stringWithCountsForShotsAndNotesInProjectNamed(title) : QString();
        // The option is what the user reads, the title and its counts separated by a tab, while
        // the value at the same index is the bare title. The answer is used as production names,
        // so counts must not get into the values. Passing both strings in one arg() call keeps a
        // title containing "%2" intact.
        options << (counts.isEmpty() ? title : QStringLiteral("%1\t%2").arg(title, counts));
        values << title;
        // A production that holds nothing is offered for deletion first.
        if (counts.startsWith(noTakes) && counts.endsWith(noNotes))
            chosen << title;
    }
    showChoicesSheet(chosen, options, values, text("ChooseProjectsToDelete"), text("Delete"));
}

void MainViewController::mergeProjects()
{
    QComboBox* popup = outlets().projectChoiceBtn;
    if (popup->count() <= 1)
        return;
    QStringList titles;
    QVariantList values;
    for (int i = 0; i < popup->count(); ++i) {
        titles << popup->itemText(i);
        values << popup->itemText(i);
    }
    // The current production starts out ticked. If it later turns out to be the target,
    // mergeProjectsChosenIntoTarget drops it from the sources.
    QVariantList chosen;
    if (!currentProjectTitle().isEmpty())
        chosen << currentProjectTitle();
    showChoicesSheet(chosen, titles, values, text("MergeProjects"), text("Merge"));
}

// Shows a sheet that allows several ticks and has an empty prompt. The user's answer arrives later
// in userChoseContext, so the bool speaks only of showing the sheet: it is false when there is no
// app delegate.
bool MainViewController::showChoicesSheet(const QVariantList& chosen, const QStringList& options,
                                          const QVariantList& values, const QString& title,
                                          const QString& actionBtnTitle)
{
    VividodiAppDelegate* app = appDelegate();
    if (!app) {
        VELL_LOG(QStringLiteral("no window for the choices sheet '%1'").arg(title));
        return false;
    }
    return app->showChoicesOptionsValuesTitlePromptMultiChoiceChoicesDelegateActionBtnTitle(
        chosen, options, values, title, QString(), true, this, actionBtnTitle);
}

// ---------------------------------------------------------------------------
// Productions

void MainViewController::deleteProjectsInArray(const QStringList& names)
{
    if (names.isEmpty())
        return;
    VividodiAppDelegate* app = appDelegate();
    if (app)
        app->dimMainWindowAndShowSpinner();
    if (History* history = myApp()->myHistory())
        history->deleteForProjectsNamed(names);
    rebuildChoicesAndReloadData();
    if (app)
        app->undimMainWindow();
    // A single named production is reported by name; otherwise the count replaces "XX", so three
    // names put "3" into the text.
    const QString report = names.size() == 1 && !names.first().isEmpty()
        ? QStringLiteral("%1: %2").arg(text("DeletedProject"), names.first())
        : text("ProjectsWereDeleted").replace(QStringLiteral("XX"), QString::number(names.size()));
    myApp()->doAlertWithTitleMessage(report, QString());
}

void MainViewController::mergeProjectsChosenIntoTarget(const QVariantList& choices, const QString& target)
{
    QStringList names;
    for (const QVariant& choice : choices) {
        // A production must not be merged into itself. With A, B and C ticked and B as target,
        // only A and C become sources; with B alone ticked the list stays empty and nothing is
        // merged.
        if (choice.toString() != target)
            names << choice.toString();
    }
    History* history = myApp()->myHistory();
    if (names.isEmpty() || target.isEmpty() || !history)
        return;
    QList<qint64> sources;
    for (const QString& name : std::as_const(names))
        sources << history->idForProjectNamed(name);
    history->mergeProjectIDsIntoProjectID(sources, history->idForProjectNamed(target));

    const MainViewOutlets& o = outlets();
    rebuildProjectChoiceBtn();
    // Rebuilding the popup may change its selection, so the target is selected again by its text
    // before the preference is saved. findText gives -1 when the target is absent, and the
    // selection is then left as the rebuild made it.
    if (const int index = o.projectChoiceBtn->findText(target); index >= 0)
        o.projectChoiceBtn->setCurrentIndex(index);
    saveCurrentProjectPref();
    rebuildDateChoiceBtn();
    // The date goes back to all dates so that the merged takes are not hidden by a date chosen
    // earlier. This follows the rebuild of the date popup, and reloadData comes last, once both
    // choices are settled.
    if (const int index = o.dateChoiceBtn->findText(text("AllDates")); index >= 0) {
        o.dateChoiceBtn->setCurrentIndex(index);
        saveCurrentDatePref();
    }
    reloadData();
}

// ---------------------------------------------------------------------------
// Executors

void MainViewController::doDeleteProjectLogData()
{
    if (History* history = myApp()->myHistory(); history && myApp()->prefs())
        history->deleteForProjectNamed(myApp()->prefs()->currentProjectNameStr());
    rebuildChoicesAndReloadData();
}

void MainViewController::doDeleteAllLogData()
{
    if (History* history = myApp()->myHistory())
        history->deleteAll();
    rebuildChoicesAndReloadData();
}

void MainViewController::doDeleteAllClipData()
{
    myApp()->deleteAllClipData();
    // Only the clip list is refreshed, as the log data and the popups of productions and dates are
    // not touched by this.
    reloadClipDataAndTable();
}

void MainViewController::doDeleteAllLogAndClipData()
{
    if (History* history = myApp()->myHistory())
        history->deleteAll();
    // Runs outside the check for the history, so the clips are deleted even when there is no log
    // store.
    myApp()->deleteAllClipData();
    rebuildChoicesAndReloadData();
}

void MainViewController::doDeleteSelectedLogDataRows()
{
    const QVariantList logRows = myApp()->logIDsArray();
    QVariantList rows;
    for (int index : selectedRows(outlets().logsTableView)) {
        // A selected row is an index into the list of IDs, so row 2 takes the third entry. An
        // index beyond the end is skipped, since the table and the list may differ in length.
        if (index < logRows.size())
            rows << logRows.at(index);
    }
    if (History* history = myApp()->myHistory(); history && !rows.isEmpty())
        history->deleteLogRows(rows);
    rebuildChoicesAndReloadData();
}

void MainViewController::doDeleteSelectedClipDataRows()
{
    const QVariantList clipIDs = myApp()->clipIDsArray();
    Clips* clips = myApp()->myClips();
    if (clips) {
        // The begin and end calls must stay paired: an early return from the loop would leave the
        // transaction open. The IDs were fetched before it, so deleting one record does not shift
        // the index of the next.
        clips->beginTransaction();
        for (int index : selectedRows(outlets().clipsTableView)) {
            if (index < clipIDs.size())
                clips->deleteRecordWithID(clipIDs.at(index).toLongLong());
        }
        clips->endTransaction();
    }
    reloadClipDataAndTable();
}
