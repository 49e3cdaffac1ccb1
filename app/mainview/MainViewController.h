#pragma once

// The main view: the log list (takes and notes of one project, optionally
// of one day) above the clip list (the clips of the imported FCPXML
// document), their filters and matching controls, and the hub of every
// command of the main window. Components that finish work on the user's
// behalf report to it by action name (ActionsDelegate), the choices sheets
// answer it (ChoicesDelegate), and the menus ask it which commands are
// enabled (validateMenuItem) and run them through it (performMenuCommand).
//
// One class, many files: each concern lives in its own source and fills its
// own rows of the dispatcher (MainViewDispatcher) from its register...()
// function, which the constructor calls once:
//   MainViewController.cpp          view, set-up, appearance, the delays of the chained commands
//   MainViewControllerDispatch.cpp  doActionNamedWithObject, choices, commands, rows of its own
//   MainViewControllerMenus.cpp     menu validation and menu titles
//   MainViewControllerLists.cpp     filters, matching controls, reloading, labels
//   MainViewControllerSelection.cpp selection helpers, Select All / None, button enabling
//   MainViewControllerTables.cpp    columns, header sorting, selection changes, row drawing
//   MainViewControllerFCPXML.cpp, ...CompanionLog.cpp, ...Backups.cpp, ...Deletions.cpp,
//   ...ClipEdits.cpp, ...Popovers.cpp, ...Cloud.cpp, ...DragAndDrop.cpp, ...WatchFolder.cpp, ...TouchBar.cpp:
//                                   the commands of those concerns
// A concern adds its members in its own section below.
//
// Everything runs on the main thread. Delays go through myApp()->scheduler()
// with the view as context, so a step never runs after the view is gone and
// tests run them on a virtual clock. The commands the application delegate
// starts stay virtual: tests swap in a recording main view.

#include "ActionsDelegate.h"
#include "BackupFolder.h"
#include "DraggingDestination.h"
#include "LogListRow.h"
#include "MainListColumns.h"
#include "MainViewDispatcher.h"
#include "MainViewLayout.h"
#include "Popover.h"
#include "TouchBarProvider.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ClipListModel;
class CloudImportViewController;
class CloudImportWindowController;
class Clips;
class CompanionDatabaseCopy;
class DataUpgrader;
class DateViewController;
class ExportViewController;
class ExportWindowController;
class FCPXMLParser;
class FCPXMLWriter;
class LogListModel;
class MainWindowController;
class QMimeData;
class QTableView;
class RERiziv;
class TimecodeViewController;
class TouchBarStrip;
class VellDragAndDropView;
class VellNSTableRowView;

class MainViewController : public QObject,
                           public ActionsDelegate,
                           public ChoicesDelegate,
                           public DraggingDestination,
                           public TouchBarProvider
{
    Q_OBJECT

public:
    explicit MainViewController(QObject* parent = nullptr);
    ~MainViewController() override;

    // ---- View, window and set-up (MainViewController.cpp) -------------------------

    // The view is made, and set up, on first use.
    QWidget* view();
    const MainViewOutlets& outlets();
    QWidget* window() const { return m_window; }
    void setWindow(QWidget* window) { m_window = window; }
    MainWindowController* windowController() const;
    void setWindowController(MainWindowController* controller);

    // Runs once, when the view is made.
    void viewDidLoad();
    // Each time the view is about to show (and after a restore): appearance,
    // matching controls from the settings, every popup, a full reload.
    void viewWillAppear();
    void viewDidAppear();
    virtual void refreshLightOrDarkMode();

    LogListModel* logsModel() const { return m_logsModel; }
    ClipListModel* clipsModel() const { return m_clipsModel; }

    // The chained command pattern: after the sheet, panel or alert that
    // answered has closed, the work starts a moment later on the main run
    // loop, the window dimmed with the spinner while it runs.
    void performAfterDelay(double seconds, std::function<void()> work);
    void dimWithSpinnerAndPerformAfterDelay(double seconds, std::function<void()> work);

    // ---- Dispatch (MainViewControllerDispatch.cpp) ---------------------------------

    void doActionNamedWithObject(const QString& actionName, const QVariant& object) override;
    // {"actionName", "object"}, as the main view's open and save panels deliver.
    void doActionForDict(const QVariantMap& dict);
    void userChoseContext(const QVariant& choices, const QString& context) override;
    // A button's command: runs it when a concern has registered it.
    bool runCommand(const QString& name);
    // The rows by name; a concern adds its own from its register...() function.
    MainViewDispatcher& dispatcher() { return m_dispatcher; }

    // ---- Menus (MainViewControllerMenus.cpp) ------------------------------------------

    // Whether the menu item of a command is enabled, asked when its menu is
    // about to show; commands are named by their action ("mergeProjects",
    // "selectAll", "exportBtnAction", ...).
    bool validateMenuItem(const QString& action);
    // The title the command's item should show now, or empty to keep its
    // own: "deleteProjectLogData" reads singular with one project.
    QString menuItemTitleForAction(const QString& action);
    // Validates again, then runs the command; false when it is disabled.
    bool performMenuCommand(const QString& action);
    void findMenuAction();

    // ---- Lists: filters, matching controls, reloading (MainViewControllerLists.cpp) ---

    void projectChoiceBtnAction();
    void dateChoiceBtnAction();
    void shotsNotesChoiceBtnAction();
    void clipsFilterChoiceBtnAction();
    void ignoreEndTCMatchingCboxAction();
    void strictShotMatchingCboxAction();
    void shotClipMatchToleranceStepperAction();
    void shotClipMatchToleranceChanged();
    void refreshShotClipMatchToleranceField();

    void rebuildProjectChoiceBtn();
    void rebuildDateChoiceBtn();
    void rebuildShotsNotesChoiceBtn();
    void rebuildClipsFilterChoiceBtn();
    QString currentProjectTitle() const;
    virtual QString currentDateTitle() const;
    void saveCurrentProjectPref();
    void saveCurrentDatePref();
    void saveCurrentShotsNotesPref();
    void saveCurrentClipsFilterPref();
    void saveCurrentClipsFilePref(const QString& fileName);

    void rebuildChoicesAndReloadData();
    // Both lists, the matches, the labels and both tables.
    void reloadData();
    // The clip list, the matches, the labels and both tables.
    void reloadClipDataAndTable();
    void reloadLogsData();
    void reloadClipsData();
    void refreshMatchLabels();

    // The log filter (0 takes, 1 notes, 2 both) and the clip filter (0
    // picture, 1 sound, 2 both), as the popups stand.
    int logFilterIndex() const;
    int clipFilterIndex() const;

    // The tolerance field's editing.
    bool textViewShouldChangeTextInRangeReplacementString(int start, int length, const QString& replacement) const;
    bool controlTextViewDoCommandBySelector(const QString& selector);
    void controlTextDidChange();
    void controlTextDidEndEditing();
    void textFieldGotFocus(QObject* field);
    void selectAllTextInField();
    void refreshStepperForTextField();

    // The list titles: the title, a blank and the subtitle in a lighter font.
    void localizeLabelTitleBaseSubTitleBase(QWidget* label, const QString& titleKey, const QString& subtitleKey);
    // The split view's divider limits for a view of `height`.
    static int splitViewConstrainMinCoordinate();
    static int splitViewConstrainMaxCoordinate(int height);

    const QStringList& shotNotesPopupTitlesArray() const { return m_shotNotesPopupTitlesArray; }
    const QStringList& clipsFilterPopupTitlesArray() const { return m_clipsFilterPopupTitlesArray; }
    const QStringList& noLogsDataMessagesArray() const { return m_noLogsDataMessagesArray; }
    const QStringList& fpsTitlesArray() const { return m_fpsTitlesArray; }

    // ---- Selection (MainViewControllerSelection.cpp) ---------------------------------

    void enableOrDisableClipsDateBtn();
    // Selected clip ids in ascending row order.
    QVariantList arrayOfSelectedClipIDs() const;
    QVariantList selectedClipsIdsForActionNamed(const QString& queryName) const;
    bool hasSelectedVideoClips() const;
    bool hasSelectedDateRevertableClips() const;
    bool hasSelectedTCRevertableClips() const;
    qint64 idForSelectedSingleShot() const;
    QList<int> clipsTableIndexSetForClipIDsInArray(const QVariantList& clipIDs) const;
    QList<int> selectedRows(QTableView* table) const;
    void selectClipRows(const QList<int>& rows);
    void deselectAllClipRows();
    QTableView* tableViewWithFocus() const;
    void selectAll();
    void selectNone();

    // ---- Tables (MainViewControllerTables.cpp) -------------------------------------------

    void configTableViewColumnsWithTitlesArraySortArray(QTableView* table, const QStringList& headerKeys,
                                                        const QStringList& sortKeys);
    int numberOfRowsInTableView(QTableView* table) const;
    // A header click: the key and direction are stored and the list is
    // queried again in the new order (the matches stay as they are).
    void tableViewSortDescriptorsDidChange(QTableView* table, const QString& sortKey, bool ascending);
    void tableViewSelectionDidChange(QTableView* table);
    // Opens the date popover beside the double-clicked row.
    void doubleClickForClipRow(const QModelIndex& index);
    void reloadAllRowsForTableView(QTableView* table);
    static QFont monospacedDigitsFont();
    static QFont monospacedDigitsFontOfSize(int size);

    // ---- File panels of every file command (MainViewControllerPanels.cpp) ----------
    // A chosen path comes back 0.5 s after the panel closed, through
    // doActionForDict with {"actionName", "object"}; a cancelled panel or
    // an empty name or path delivers nothing.
    void showSavePanelWithTitleMessageFileNameFileTypesBtnActionName(const QString& title, const QString& message,
                                                                    const QString& fileName,
                                                                    const QStringList& fileTypes,
                                                                    const QString& actionName);
    void showOpenPanelWithTitleMessageFileTypesChooseDirsBtnActionName(const QString& title, const QString& message,
                                                                      const QStringList& fileTypes, bool chooseDirs,
                                                                      const QString& actionName);
    // Which files an open panel with this message lets the user choose.
    static bool panelShouldEnableURL(const QString& panelMessage, const QString& path);
    // The extensions a panel allows, each once, in order (no list: any file).
    static QStringList contentTypesForFileExtensions(const QStringList& extensions);

    // ---- FCPXML import and export (MainViewControllerFCPXML.cpp) -------------------
    void clipsImportBtnAction();
    virtual void importClipsFromFilePath(const QString& path);
    virtual void autoImportClipsFromFilePath(const QString& path);
    void importClipsFromFilePathDidAutoImport(const QString& path, bool didAutoImport);
    void exportBtnAction();
    void exportXML();
    void autoExportXML();
    void exportXMLandAutoExport(bool autoExport);
    // The last exported file or bundle.
    QString pathToExportedXML() const { return m_pathToExportedXML; }
    // The options sheet while it is kept (null otherwise).
    ExportViewController* exportViewController() const;
    ExportWindowController* exportWindowController() const;
    // Where exports go: "Corvantide Vividodi" in the Documents folder.
    static QString exportFolderPath();

    // ---- Companion-log import (MainViewControllerCompanionLog.cpp) -----------------
    // A log the user chose (panel, open request, drop, download) is copied
    // into the data folder first; the upgrade, the chooser and the import
    // work on that private copy, which goes when the road ends.

    // The open panel of a companion log.
    void logsImportFileBtnAction();
    // Runs the upgrade test of a database file (the main database for the
    // empty path); true when it started an upgrade.
    virtual bool testAndUpgradeDatabaseAtPath(const QString& path);
    // Shows the production chooser of the private copy; any other path is
    // copied and tested first.
    virtual void chooseProjectsToImportFromDatabaseAtPath(const QString& path);
    void importProjectsFromDatabaseAtPath(const QStringList& projectNames, const QString& path);
    // The start and end moments of new takes and notes from their day and timecode.
    void recalcLogDataDateTimingsForProjectNamed(const QString& projectName);
    void recalcLogDataDateTimingsForShotIDs(const QList<qint64>& shotIDs);
    // The cloud client's downloads folder "RERiziv" of the data folder.
    static void deleteRERizivDownloadsFolder();
    DataUpgrader* myDataUpgrader() const { return m_myDataUpgrader.get(); }
    // The private copy the road is working on; empty when none.
    QString pathToLogsImportDatabaseFile() const { return m_pathToLogsImportDatabaseFile; }

    // ---- Backup and restore (MainViewControllerBackups.cpp) ------------------------
    // "Pilot 2026-12-15" for the project Pilot on that day (the panel adds the extension).
    static QString proposedBackupName(const QString& project, double today);
    // The menu commands: the save panel of a backup, the open panel of one to restore.
    void saveBackup();
    void restoreBackup();
    void saveBackupToFilePath(const QString& path);
    // Writes the backup folder; false when it could not (a normal backup
    // then tells the user). A problem report's backup keeps this machine's
    // own settings and leaves the window as it is.
    bool saveBackupToFilePathForBugReport(const QString& path, BackupFolder::Purpose purpose);
    virtual void confirmRestoreFromFilePath(const QString& path);
    void restoreBackupFromFilePath(const QString& path);
    // The end of a restore whose database needed an upgrade: the window back,
    // the restoring flag cleared, and the remembered project and day selected.
    void finishRestoreAfterUpgrade();
    // Selects them when the popups have them; otherwise nothing changes.
    void selectRestoredProjectTitleDateTitle(const QString& project, const QString& day);
    // What a restore selects again once its upgrade completes; a null
    // project selects nothing.
    void setRestoredProjectTitleDateTitle(const QString& project, const QString& day)
    {
        m_restoredProjectTitle = project;
        m_restoredDateTitle = day;
    }
    // Copies the key's value from `from` into `to` when `from` has one.
    static void setObjectForKeyFromDictToDict(const QString& key, const QVariantMap& from, QVariantMap& to);
    QString pathToBackupToRestore() const { return m_pathToBackupToRestore; }

    // ---- Deletions and merges (MainViewControllerDeletions.cpp) --------------------
    // An alert with the title, "ActionCannotBeUndone", a "Delete" button that
    // sends the action to this view, and Cancel.
    void confirmDeleteWithTitleActionName(const QString& title, const QString& actionName);
    // The general Delete: with selections in both lists it asks which list.
    void deleteSelectedDataRows();
    // One production: the alert; several: the choices sheet, the empty ones
    // chosen in advance.
    void deleteProjectLogData();
    // The choices sheet of the productions to merge, with the target popup.
    void mergeProjects();
    // The choices sheet over the main window, answering this view.
    virtual bool showChoicesSheet(const QVariantList& chosen, const QStringList& options, const QVariantList& values,
                                  const QString& title, const QString& actionBtnTitle);
    // Deletes the named productions in one transaction and reports it.
    void deleteProjectsInArray(const QStringList& names);
    // The takes of every chosen production but the target move to the
    // target, and the emptied productions go; the target becomes current.
    void mergeProjectsChosenIntoTarget(const QVariantList& choices, const QString& target);
    // The executors, each after its confirmation; each rebuilds the lists.
    void doDeleteProjectLogData();
    // Every note, take, project, sound channel and camera row.
    void doDeleteAllLogData();
    void doDeleteAllClipData();
    void doDeleteAllLogAndClipData();
    void doDeleteSelectedLogDataRows();
    void doDeleteSelectedClipDataRows();

    // ---- Clip date, timecode and frame-rate edits (MainViewControllerClipEdits.cpp) --
    void rebuildLogsFpsBtn();
    void resetFrameRateBtn();
    void enableOrDisableLogsFrameRateBtn();
    void logsFrameRateBtnAction();
    // Gives the selected takes (and the takes of the selected notes) the
    // rate of a popup entry ("25", "29DF", ...), keeping every timecode's moment.
    void useFrameRateForString(const QString& entryTitle);
    // Writes the day of `date` into the selected clips; an invalid date changes nothing.
    void changeSelectedClipRowsDateTo(const QDateTime& date);
    QString dateStringForSelectedClipRows() const;
    void revertDateInSelectedClips();
    // {"startTC": text or "multi", "fps": rate, "dropFrame": flag}.
    void changeSelectedClipRowsToTimecodeInDict(const QVariantMap& dict);
    void revertTCInSelectedClips();
    void changeSelectedClipsToShotDateShotTimecode(bool useDate, bool useTimecode);
    void selectUndatedClipRows();

    // ---- Clip date and timecode popovers (MainViewControllerPopovers.cpp) -----------
    // Each opens its popover for the selected clips, or closes it when open.
    void clipsDateBtnAction();
    void clipsTimecodeBtnAction();
    void editClipDateBtnForFileDateBtnForShotDateBtnForDefaultDatePopOverViewPopOverRectPopOverEdge(
        const QDateTime& date, const std::optional<QDateTime>& fileDate, const std::optional<QDateTime>& shotDate,
        const std::optional<QDateTime>& defaultDate, QWidget* view, const QRect& rect, Popover::Edge edge);
    void popoverDidClose(Popover* popover);
    // What the popovers must not cover: the edited clip rows in view and
    // the lists' counters (and had better not: the lists' titles).
    PopoverPlacement::Obstacles popoverObstacles() const;
    // The alert offering a day for clips an import found without one.
    void offerDatesForUndatedClipIDs(const QVariantList& clipIDs);
    DateViewController* dateViewController() const;
    TimecodeViewController* timeViewController() const;
    const QVariantList& undatedClipIDsArray() const { return m_undatedClipIDsArray; }
    QString undatedClipsLogDateStr() const { return m_undatedClipsLogDateStr; }
    // Seconds between choosing to date the undated clips and the popover.
    static constexpr double kPopoverOpenDelay = 0.25;

    // ---- Cloud commands (MainViewControllerCloud.cpp) --------------------------------
    // Import from the cloud: the import sheet for a signed-in user, the
    // account sheet otherwise.
    void logsImportCloudBtnAction();
    // The import sheet over the main window, its code field empty, this view
    // its receiver; false when another sheet shows.
    bool showCloudImportSheet();
    // The cloud client, made when needed, with this view as its receiver.
    RERiziv* loadRERiziv();
    // Runs the client's operation a moment later (0.25 s, the window dimmed
    // with the spinner; else 0.007 s); the object goes along only when the
    // name ends with ":". Nothing is sent, and nothing dimmed, without internet.
    void doRERizivActionWithObjectSpinner(const QString& action, const QVariant& object, bool spinner);
    void importFromCloudBackupDict(const QVariantMap& backup);
    // The groups of the client's group list; 0 without a client.
    qint64 groupsCount() const;
    void forgetCloudImportWindow();
    // The import sheet's controllers while they are kept (null otherwise).
    CloudImportViewController* cloudImportViewController() const;
    CloudImportWindowController* cloudImportWindowController() const;
    // Seconds before a client request, with and without the spinner.
    static constexpr double kRERizivSpinnerDelay = 0.25;
    static constexpr double kRERizivDelay = 0.007;

    // ---- Drag and drop (MainViewControllerDragAndDrop.cpp) ---------------------------
    // Lays the drop layer over the view (once) and makes this view its delegate.
    void registerForDragAndDrop();
    VellDragAndDropView* dragAndDropView() const;
    // The local files a drag carries, in its order.
    static QStringList filePathsFromPasteboard(const QMimeData* pasteboard);
    // No import running, no sheet up, and a document, a companion log, a
    // backup or the editing application's selection among what it carries.
    bool containsAcceptableURLsFromPasteboard(const QMimeData* pasteboard);
    DragOperation draggingEntered(const QMimeData* pasteboard) override;
    DragOperation draggingUpdated(const QMimeData* pasteboard) override;
    bool wantsPeriodicDraggingUpdates() const override;
    bool prepareForDragOperation(const QMimeData* pasteboard) override;
    bool performDragOperation(const QMimeData* pasteboard) override;
    // What the last drag that entered may bring: one item of each kind.
    int numberOfValidItemsForDrop() const { return m_numberOfValidItemsForDrop; }

    // ---- Watch folder (MainViewControllerWatchFolder.cpp) ----------------------------

    // ---- Touch Bar strip (MainViewControllerTouchBar.cpp) ----------------------------
    // The main window's bar: its default item identifiers by the popovers'
    // state, and the item of each identifier.
    std::optional<QStringList> makeTouchBar() override;
    std::optional<TouchBarItem> makeTouchbarItemForIdentifier(const QString& identifier) override;
    // Clears the window's bar, which is made again at once.
    void rebuildTouchBar();
    // The strip while it shows the window's bar; null otherwise.
    TouchBarStrip* myTouchBar() const;
    void enableTouchBarBtnWithIdentifier(bool enabled, const QString& identifier);
    // The frame-rate picker's entries and the pick.
    int numberOfItemsForScrubber() const;
    QString scrubberViewForItemAtIndex(int index) const;
    QSize scrubberLayoutSizeForItemAtIndex(int index) const;
    void scrubberDidSelectItemAtIndex(int index);
    // Seconds between a picked rate and its change.
    static constexpr double kScrubberPickDelay = 0.1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Tests may wait for the reloads the checkboxes and the tolerance start.
    static constexpr double kControlReloadDelay = 0.1;

private:
    // One per concern, each in its concern's file; the constructor calls them in this order.
    void registerDispatchActions(MainViewDispatcher& dispatcher);
    void registerListActions(MainViewDispatcher& dispatcher);
    void registerFCPXMLActions(MainViewDispatcher& dispatcher);
    void registerCompanionLogActions(MainViewDispatcher& dispatcher);
    void registerBackupActions(MainViewDispatcher& dispatcher);
    void registerDeletionActions(MainViewDispatcher& dispatcher);
    void registerClipEditActions(MainViewDispatcher& dispatcher);
    void registerPopoverActions(MainViewDispatcher& dispatcher);
    void openClipDatePopoverBeside(QWidget* view, const QRect& rect, Popover::Edge edge);
    void revertSelectedClips(const QString& queryName, void (Clips::*revert)(const QVariantList&));
    void registerCloudActions(MainViewDispatcher& dispatcher);
    void showUserDataBackupsList(const QVariantList& backups);
    void registerDragAndDropActions(MainViewDispatcher& dispatcher);
    bool importDroppedEditorXML(const QByteArray& xml);
    void registerWatchFolderActions(MainViewDispatcher& dispatcher);
    void handleFCPXMLParseCompleteNamed(const QString& actionName, const QString& path);
    void handleFCPXMLParseError();
    void forgetExportSheet();
    void performExportedXMLAction(const QString& actionName);
    bool hasSomethingToDeleteFor(const QString& action);

    // The companion-log road's own steps.
    void startCompanionLogRoad(const QString& path);
    bool takePrivateCopyOfLog(const QString& path);
    void endCompanionLogRoad();
    void companionLogUpgradeComplete(const QString& path);
    void showProjectChooserForCopy(const QString& path);

    void connectControls();
    void connectTables();
    void applyLogIDs(const QVariantList& rows);
    void applyClipIDs(const QVariantList& ids);
    void scheduleReload();
    void reorderListsSortedByMatchCount();
    QString storedSortKey(const QString& keyName, const QString& firstUseKey, const QList<MainListColumn>& columns);

    MainViewDispatcher m_dispatcher;
    QPointer<QWidget> m_view;
    MainViewOutlets m_outlets;
    bool m_viewLoaded = false;
    QPointer<QWidget> m_window;
    QPointer<MainWindowController> m_windowController;
    LogListModel* m_logsModel = nullptr;
    ClipListModel* m_clipsModel = nullptr;
    VellNSTableRowView* m_rowView = nullptr;

    QStringList m_shotNotesPopupTitlesArray;
    QStringList m_clipsFilterPopupTitlesArray;
    QStringList m_noLogsDataMessagesArray;
    QStringList m_fpsTitlesArray;
    quint64 m_focusObserver = 0;

    // ---- State of the commands' concerns (each set by its own file) ----
    QString m_pathToLogsImportDatabaseFile; // companion-log import
    std::unique_ptr<DataUpgrader> m_myDataUpgrader;
    std::unique_ptr<CompanionDatabaseCopy> m_logsImportCopy;
    bool m_logsImportAnswered = false;
    QString m_pathToExportedXML;            // FCPXML export
    std::unique_ptr<FCPXMLParser> m_myFCPXMLParser;
    std::unique_ptr<FCPXMLWriter> m_myFCPXMLWriter;
    QPointer<ExportViewController> m_exportViewController;
    QPointer<ExportWindowController> m_exportWindowController;
    QString m_pathToBackupToRestore;        // restore
    QPointer<VellDragAndDropView> m_dragAndDropView; // drops
    int m_numberOfValidItemsForDrop = 0;
    QVariantList m_undatedClipIDsArray;     // clip date edits
    QString m_undatedClipsLogDateStr;
    QPointer<DateViewController> m_dateViewController; // popovers
    QPointer<TimecodeViewController> m_timeViewController;
    QString m_restoredProjectTitle;         // restore
    QString m_restoredDateTitle;
    QPointer<CloudImportViewController> m_cloudImportViewController; // cloud import
    QPointer<CloudImportWindowController> m_cloudImportWindowController;
};
