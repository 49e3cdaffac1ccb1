// The companion-log import: the open panel of a log file, the upgrade test
// of the chosen file, the production chooser and the import of the chosen
// productions, then the new takes' and notes' moments and a summary.
//
// The file the user chose is never opened for writing: the road starts by
// copying it (with its "-wal", "-shm" and "-journal" files) into the data
// folder and checking that the copy reads as a companion log; the upgrade,
// the chooser and the import then work on the copy, which is removed when
// the road ends (import done, nothing chosen, chooser cancelled, no
// productions). Files from open requests and drops take the same road.
//
// Rows this concern adds (registerCompanionLogActions):
// "chooseProjectsToImportFromDatabaseAtPath", "importCloudDataFromFileAtPath",
// "dataUpgradeComplete"; the choice "ChooseProjectsToImport"; the command
// "logsImportFileBtnAction".

#include "MainViewController.h"

#include "CompanionDatabaseCopy.h"
#include "CompanionLogFile.h"
#include "DataUpgrader.h"
#include "FilePanels.h"
#include "History.h"
#include "HistoryUtilsFiles.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "MainViewLayout.h"
#include "MainViewServices.h"
#include "Projects.h"
#include "ShotNotes.h"
#include "VellDAO.h"
#include "VellUtilsTimecode.h"
#include "VividodiPrefs.h"
#include "Workspaces.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QSet>

namespace {

constexpr double kUpgradeDelay = 1.0;
constexpr double kChooserDelay = 0.3;
constexpr double kImportDelay = 0.25;

const QString kChooseProjectsAction = QStringLiteral("chooseProjectsToImportFromDatabaseAtPath");
// The carriers of the timed list notes: their moments are the notes' span.
const QString kNoteCarrierCam = QStringLiteral("Vividodi");

QString localized(const char* key)
{
    return NSLocalizedString(QLatin1String(key));
}

// Stored production names have plain spaces where the companion app may
// write no-break ones; the chooser shows the names as the file has them.
QString storedProductionName(QString name)
{
    name.replace(QChar(0x00A0), QLatin1Char(' '));
    name.replace(QChar(0x202F), QLatin1Char(' '));
    return name;
}

QStringList asStrings(const QVariantList& values)
{
    QStringList strings;
    for (const QVariant& value : values)
        strings << value.toString();
    return strings;
}

} // namespace

void MainViewController::registerCompanionLogActions(MainViewDispatcher& dispatcher)
{
    dispatcher.onAction(kChooseProjectsAction, [this](const QVariant& object) {
        startCompanionLogRoad(object.toString());
    });
    dispatcher.onAction(QStringLiteral("importCloudDataFromFileAtPath"), [this](const QVariant& object) {
        myApp()->closeProgressWindow();
        startCompanionLogRoad(object.toString());
        // The road works on its private copy from here on, so the download
        // goes now, whichever way the road ends.
        deleteRERizivDownloadsFolder();
    });
    dispatcher.onAction(QStringLiteral("dataUpgradeComplete"), [this](const QVariant& object) {
        companionLogUpgradeComplete(object.toString());
    });
    dispatcher.onChoice(QStringLiteral("ChooseProjectsToImport"), [this](const QVariantList& choices, const QString&) {
        m_logsImportAnswered = true;
        const QStringList names = asStrings(choices);
        if (names.isEmpty()) {
            deleteRERizivDownloadsFolder();
            endCompanionLogRoad();
            return;
        }
        const QString path = m_pathToLogsImportDatabaseFile;
        // The progress sheet shows once the chooser has gone.
        performAfterDelay(kImportDelay, [this, names, path] { importProjectsFromDatabaseAtPath(names, path); });
    });
    dispatcher.onCommand(QStringLiteral("logsImportFileBtnAction"), [this] { logsImportFileBtnAction(); });
}

// ---- Open panel -------------------------------------------------------------------

void MainViewController::logsImportFileBtnAction()
{
    VividodiAppDelegate* app = appDelegate();
    if (app == nullptr || app->mainWindowHasSheet())
        return;
    // The panel enables folders, "*.cvlog" and "userdata.sql" by its message.
    showOpenPanelWithTitleMessageFileTypesChooseDirsBtnActionName(
        localized("ChooseFile"), localized("ChooseCorvantideFile"), {QStringLiteral("cvlog"), QStringLiteral("sql")},
        false, kChooseProjectsAction);
}

// ---- The road: private copy, upgrade test, chooser ---------------------------------

void MainViewController::startCompanionLogRoad(const QString& path)
{
    if (!takePrivateCopyOfLog(path))
        return;
    const QString copy = m_logsImportCopy->path();
    if (!testAndUpgradeDatabaseAtPath(copy))
        dimWithSpinnerAndPerformAfterDelay(kChooserDelay, [this, copy] { showProjectChooserForCopy(copy); });
}

bool MainViewController::takePrivateCopyOfLog(const QString& path)
{
    endCompanionLogRoad();
    auto copy = std::make_unique<CompanionDatabaseCopy>(path);
    if (!copy->isValid() || !CompanionLogFile::isReadableCompanionLogCopy(copy->path())) {
        if (VividodiAppDelegate* app = appDelegate())
            app->undimMainWindow();
        myApp()->doAlertWithTitleMessage(QStringLiteral("LogFileUnreadable"),
                                         localized("LogFileUnreadableMsg").arg(QFileInfo(path).fileName()));
        return false;
    }
    m_logsImportCopy = std::move(copy);
    return true;
}

void MainViewController::endCompanionLogRoad()
{
    m_logsImportCopy.reset();
    m_pathToLogsImportDatabaseFile.clear();
}

bool MainViewController::testAndUpgradeDatabaseAtPath(const QString& path)
{
    if (!m_myDataUpgrader) {
        m_myDataUpgrader = std::make_unique<DataUpgrader>();
        m_myDataUpgrader->setActionTarget(this);
    }
    if (m_myDataUpgrader->needsDataUpgradeForDatabaseFilePath(path)) {
        myApp()->showProgressWithTitleMessageShowSpinnerShowCancelBtnProgressActionDelegate(
            localized("UpdatingDataStructures"), localized("PleaseDontQuitTheApp"), true, false, 0, this);
        performAfterDelay(kUpgradeDelay, [this] {
            if (m_myDataUpgrader)
                m_myDataUpgrader->upgradeAllData();
        });
        return true;
    }
    m_myDataUpgrader.reset();
    if (VividodiAppDelegate* app = appDelegate())
        app->setRestoringFromBackup(false);
    return false;
}

void MainViewController::companionLogUpgradeComplete(const QString& path)
{
    myApp()->closeProgressWindow();
    VividodiAppDelegate* app = appDelegate();
    if (path.isEmpty()) {
        endCompanionLogRoad();
        // The lists were read before the main database's upgrade changed it.
        rebuildChoicesAndReloadData();
        if (app != nullptr) {
            app->undimMainWindow();
            app->setRestoringFromBackup(false);
        }
        return;
    }
    if (app != nullptr && app->restoringFromBackup()) {
        // The restore that started this upgrade ends here, not in the chooser.
        app->dimMainWindowAndShowSpinner();
        finishRestoreAfterUpgrade();
        return;
    }
    dimWithSpinnerAndPerformAfterDelay(kChooserDelay, [this, path] { chooseProjectsToImportFromDatabaseAtPath(path); });
}

void MainViewController::chooseProjectsToImportFromDatabaseAtPath(const QString& path)
{
    if (!m_logsImportCopy || m_logsImportCopy->path() != path) {
        startCompanionLogRoad(path);
        return;
    }
    showProjectChooserForCopy(path);
}

void MainViewController::showProjectChooserForCopy(const QString& path)
{
    VividodiAppDelegate* app = appDelegate();
    const auto workspaces = VellActiveRecord::make<Workspaces>();
    const QList<ProjectImportChoice> productions = workspaces->projectImportChoicesForDatabaseAtPath(path);
    if (productions.isEmpty()) {
        endCompanionLogRoad();
        if (app != nullptr)
            app->undimMainWindow();
        myApp()->doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("NoProjects"),
                                                           QStringLiteral("NoProjectsToImportMsg"));
        return;
    }
    m_pathToLogsImportDatabaseFile = path;

    QVariantList chosen;
    QStringList options;
    QVariantList values;
    for (const ProjectImportChoice& production : productions) {
        options << production.optionText();
        values << production.name;
        if (production.chosenInAdvance)
            chosen << production.name;
    }
    m_logsImportAnswered = false;
    // Cancel answers nothing: once the sheet has gone without an answer,
    // the copy goes too.
    const auto ended = [this] {
        performAfterDelay(0, [this] {
            if (!m_logsImportAnswered)
                endCompanionLogRoad();
        });
    };
    const bool shown = app != nullptr
        && app->showChoicesOptionsValuesTitlePromptMultiChoiceChoicesDelegateActionBtnTitle(
            chosen, options, values, localized("ChooseProjectsToImport"), QString(), true, this, localized("Import"),
            ended);
    if (!shown) {
        endCompanionLogRoad();
        if (app != nullptr)
            app->undimMainWindow();
    }
}

// ---- Import -------------------------------------------------------------------------

void MainViewController::importProjectsFromDatabaseAtPath(const QStringList& projectNames, const QString& path)
{
    AppServices* app = myApp();
    VividodiAppDelegate* delegate = appDelegate();
    if (delegate != nullptr)
        delegate->setImportingDataNow(true);
    app->showProgressWithTitleMessageShowSpinnerShowCancelBtnProgressActionDelegate(
        localized("ImportingCorvantideData"), localized("PleaseDontQuitTheApp"), true, false, 0, nullptr);

    // The log data to be replaced goes inside the import's own transaction,
    // so an import that is refused leaves it as it was.
    const bool replacing =
        app->prefs() != nullptr && app->prefs()->integerForKey(QStringLiteral("replaceLogDataOnImportCbox")) == 1;

    History* history = app->myHistory();
    Projects* projects = history != nullptr ? history->myProjects() : nullptr;
    QStringList before = projects != nullptr ? asStrings(projects->allTitles()) : QStringList();
    const ProjectImportCounts counts =
        VellActiveRecord::make<Workspaces>()->importProjectsFromDatabaseAtPath(projectNames, path, replacing);
    if (replacing && !counts.failed()) {
        before.clear();
        if (history != nullptr)
            history->finishDeleteAll();
    }
    const QStringList after = projects != nullptr ? asStrings(projects->allTitles()) : QStringList();

    if (history != nullptr)
        history->updateAllNoteCounts();
    if (ShotNotes* notes = app->myShotNotes())
        notes->removeTimecodeForNoteKinds({QStringLiteral("keywords")});
    rebuildChoicesAndReloadData();

    QComboBox* projectPopup = outlets().projectChoiceBtn;
    for (const QString& chosen : projectNames) {
        const QString name = storedProductionName(chosen);
        if (!after.contains(name) || before.contains(name))
            continue;
        recalcLogDataDateTimingsForProjectNamed(name);
        const int index = projectPopup->findText(name);
        if (index >= 0) {
            projectPopup->setCurrentIndex(index);
            projectChoiceBtnAction();
        }
    }
    app->closeProgressWindow();

    // A refused import says why: it changed nothing.
    QString summary;
    if (counts.failed()) {
        summary = counts.failure;
    } else if (counts.addedNothing()) {
        summary = localized("NoNewDataImported");
    } else {
        QStringList lines;
        const std::pair<const char*, qint64> parts[] = {
            {"Projects", counts.project_count}, {"Shots", counts.shot_count}, {"Notes", counts.notes_count}};
        for (const auto& [key, count] : parts) {
            if (count > 0)
                lines << QStringLiteral("%1:\t%2").arg(localized(key)).arg(count);
        }
        summary = lines.join(QLatin1Char('\n'));
    }
    app->doAlertWithTitleMessage(counts.failed() ? QStringLiteral("LogDataNotImported") : QStringLiteral("LogDataImport"), summary);

    deleteRERizivDownloadsFolder();
    endCompanionLogRoad();
    if (delegate != nullptr)
        delegate->setImportingDataNow(false);
}

void MainViewController::deleteRERizivDownloadsFolder()
{
    QDir(HistoryUtils::dataFolderPath() + QStringLiteral("/RERiziv")).removeRecursively();
}

// ---- Re-timing ------------------------------------------------------------------------

void MainViewController::recalcLogDataDateTimingsForProjectNamed(const QString& projectName)
{
    History* history = myApp()->myHistory();
    if (history == nullptr)
        return;
    const qint64 projectID = history->idForProjectNamed(projectName);
    if (projectID <= 0)
        return;
    recalcLogDataDateTimingsForShotIDs(history->recordsForProjectID(projectID));
}

void MainViewController::recalcLogDataDateTimingsForShotIDs(const QList<qint64>& shotIDs)
{
    AppServices* app = myApp();
    History* history = app->myHistory();
    ShotNotes* notes = app->myShotNotes();
    if (history == nullptr || notes == nullptr || shotIDs.isEmpty())
        return;
    const auto midnightOf = [app](double seconds) {
        return app->morningSecondsForDateStr(app->stringFromDateDouble(seconds));
    };
    const double todaysMidnight = midnightOf(double(QDateTime::currentSecsSinceEpoch()));
    // The end lies on its own day when it has one, else on the start's day.
    const auto momentsOf = [&](double dateCreated, double dateOut, const QString& in, const QString& out, double fps,
                               bool dropFrame) {
        const double startDay = midnightOf(dateCreated != 0 ? dateCreated : todaysMidnight);
        const double start = startDay + VellUtils::secondsFromStringFPSDropFrame(in, fps, dropFrame);
        double end = 0;
        if (!out.isEmpty()) {
            const double endDay = dateOut != 0 ? midnightOf(dateOut) : startDay;
            end = endDay + VellUtils::secondsFromStringFPSDropFrame(out, fps, dropFrame);
        }
        return std::pair{start, end};
    };

    QStringList idList;
    for (qint64 id : shotIDs)
        idList << QString::number(id);
    history->doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `shots` WHERE `cam` = '%1' AND `pk` IN (%2)")
                                          .arg(kNoteCarrierCam, idList.join(QLatin1Char(','))),
                                      ResultSingleColumnValues);
    QSet<qint64> carriers;
    for (const QVariant& value : history->myDao()->theResults())
        carriers.insert(value.toLongLong());

    history->beginTransaction();
    for (qint64 shotID : shotIDs) {
        if (carriers.contains(shotID))
            continue;
        const QList<ShotTimingRow> rows = history->dateTimeFieldDateForShotID(shotID);
        if (rows.size() != 1)
            continue;
        const ShotTimingRow& row = rows.first();
        const auto [start, end] = momentsOf(row.dateCreated, row.dateOut, row.timecodeIn, row.timecodeOut,
                                            VellUtils::fpsForRateString(row.fps), row.dropFrame);
        history->saveDoubleToTableFieldForRecordWithID(start, QStringLiteral("dateCreated"), shotID);
        history->saveDoubleToTableFieldForRecordWithID(end, QStringLiteral("dateOut"), shotID);
    }
    history->endTransaction();

    notes->beginTransaction();
    for (const NoteRateRow& rate : notes->noteIDsAndTimecodeInfoForShotIDs(shotIDs)) {
        const QList<NoteTimingRow> rows = notes->dateTimeFieldDateForNoteID(rate.pk);
        if (rows.isEmpty())
            continue;
        const NoteTimingRow& row = rows.first();
        const auto [start, end] = momentsOf(row.dateCreated, row.dateOut, row.timecode, row.timecodeOut,
                                            VellUtils::fpsForRateString(rate.fps), rate.dropFrame);
        notes->saveDoubleToTableFieldForRecordWithID(start, QStringLiteral("dateCreated"), rate.pk);
        notes->saveDoubleToTableFieldForRecordWithID(end, QStringLiteral("dateOut"), rate.pk);
    }
    notes->endTransaction();
}
