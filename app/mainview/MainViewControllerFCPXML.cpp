// FCPXML import and export: the open panel of a document, its reading into
// the clip store and the completion that reloads the lists; the export
// options sheet and the writing of the document.
//
// Rows this concern adds (registerFCPXMLActions): "importClipsFromFilePath",
// "exportXML", "exportWindowCancelled", "showExportedXMLinFinder",
// "openExportedXML", "openExportedXMLinFCPX", "fcpxmlParseError",
// "fcpxmlParseComplete" and "fcpxmlParseCompleteDidAutoImport"; the commands
// "clipsImportBtnAction" and "exportBtnAction".
//
// The reader refuses a document it cannot take whole (not FCPXML, an old
// version, entities, a broken file, no clip at all) before the clip store
// changes, and says why in its own alert; here the window is only given back.

#include "MainViewController.h"

#include "ClipLogMatches.h"
#include "ClipTags.h"
#include "DesktopServices.h"
#include "ExportView.h"
#include "ExportViewController.h"
#include "ExportWindowController.h"
#include "FCPXMLParser.h"
#include "FCPXMLWriter.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "MainViewServices.h"
#include "Scheduler.h"
#include "SheetHost.h"
#include "VividodiPrefs.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace {

// The window settles this long before an import starts reading.
constexpr double kImportDelay = 0.25;
// The completion sheet stays this long; an automatic export follows then.
constexpr double kAutoExportDelay = 1.25;
// Undated clips are offered dates once the completion sheet has gone.
constexpr double kUndatedClipsDelay = 1.5;

QString localized(const char* key)
{
    return NSLocalizedString(QString::fromLatin1(key));
}

// The version the reader stored for the imported document; "1.5" when none.
QString importedDocumentVersion()
{
    ClipTags* tags = myApp()->myClipTags();
    if (tags == nullptr)
        return QStringLiteral("1.5");
    const qint64 id = tags->idForTagParentTypeParentID(QStringLiteral("version"),
                                                       QString::fromLatin1(ClipTags::kVersionRole), 0);
    if (id <= 0)
        return QStringLiteral("1.5");
    tags->openWithIntegerID(id);
    const QString version = tags->contents().trimmed();
    return version.isEmpty() ? QStringLiteral("1.5") : version;
}

} // namespace

void MainViewController::registerFCPXMLActions(MainViewDispatcher& dispatcher)
{
    dispatcher.onCommand(QStringLiteral("clipsImportBtnAction"), [this] { clipsImportBtnAction(); });
    dispatcher.onCommand(QStringLiteral("exportBtnAction"), [this] { exportBtnAction(); });

    dispatcher.onAction(QStringLiteral("importClipsFromFilePath"), [this](const QVariant& object) {
        const QString path = object.toString();
        dimWithSpinnerAndPerformAfterDelay(kImportDelay, [this, path] { importClipsFromFilePath(path); });
    });
    for (const char* name : {"fcpxmlParseComplete", "fcpxmlParseCompleteDidAutoImport"}) {
        const QString actionName = QString::fromLatin1(name);
        dispatcher.onAction(actionName, [this, actionName](const QVariant& object) {
            handleFCPXMLParseCompleteNamed(actionName, object.toString());
        });
    }
    dispatcher.onAction(QStringLiteral("fcpxmlParseError"), [this](const QVariant&) { handleFCPXMLParseError(); });
    dispatcher.onAction(QStringLiteral("exportXML"), [this](const QVariant&) {
        forgetExportSheet();
        exportXML();
    });
    dispatcher.onAction(QStringLiteral("exportWindowCancelled"), [this](const QVariant&) { forgetExportSheet(); });
    for (const char* name : {"showExportedXMLinFinder", "openExportedXML", "openExportedXMLinFCPX"}) {
        const QString actionName = QString::fromLatin1(name);
        dispatcher.onAction(actionName, [this, actionName](const QVariant&) { performExportedXMLAction(actionName); });
    }
}

// ---- Import ----------------------------------------------------------------------------

void MainViewController::clipsImportBtnAction()
{
    showOpenPanelWithTitleMessageFileTypesChooseDirsBtnActionName(
        localized("ChooseFile"), localized("ChooseFCPXFile"), {QStringLiteral("fcpxml"), QStringLiteral("fcpxmld")},
        false, QStringLiteral("importClipsFromFilePath"));
}

void MainViewController::importClipsFromFilePath(const QString& path)
{
    importClipsFromFilePathDidAutoImport(path, false);
}

void MainViewController::autoImportClipsFromFilePath(const QString& path)
{
    importClipsFromFilePathDidAutoImport(path, true);
}

void MainViewController::importClipsFromFilePathDidAutoImport(const QString& path, bool didAutoImport)
{
    if (VividodiAppDelegate* app = appDelegate())
        app->setImportingDataNow(true);
    if (!m_myFCPXMLParser)
        m_myFCPXMLParser = std::make_unique<FCPXMLParser>();
    m_myFCPXMLParser->parseDocumentAtPathForDelegateDidAutoImport(path, this, didAutoImport);
}

void MainViewController::handleFCPXMLParseCompleteNamed(const QString& actionName, const QString& path)
{
    VividodiAppDelegate* app = appDelegate();
    if (app && !app->mainWindowHasSheet())
        app->undimMainWindow();

    const QString label = QFileInfo(QDir::cleanPath(path)).fileName();
    saveCurrentClipsFilePref(label);
    QVariantList undatedClipIDs;
    if (m_myFCPXMLParser) {
        for (qint64 id : m_myFCPXMLParser->undatedClipIDs())
            undatedClipIDs << id;
    }
    m_myFCPXMLParser.reset();

    reloadClipDataAndTable();

    bool autoExportPending = false;
    if (!myApp()->clipIDsArray().isEmpty()) {
        if (app) {
            app->showProgressWithTitleMessage(localized("ImportComplete"),
                                              QStringLiteral("%1: %2").arg(localized("From"), label));
            myApp()->scheduler().performAfterDelay(kAutoExportDelay, [app] { app->closeProgressWindow(); }, app);
        }
        VividodiPrefs* prefs = myApp()->prefs();
        ClipLogMatches* matches = myApp()->myClipLogMatches();
        if (actionName == QLatin1String("fcpxmlParseCompleteDidAutoImport") && prefs
            && prefs->integerForKey(QStringLiteral("autoExportCbox")) != 0 && matches && matches->canExportXML()) {
            // The import is not over before its export: the watch folder
            // waits for both.
            autoExportPending = true;
            performAfterDelay(kAutoExportDelay, [this] {
                autoExportXML();
                if (VividodiAppDelegate* delegate = appDelegate())
                    delegate->setImportingDataNow(false);
            });
        } else if (!undatedClipIDs.isEmpty()) {
            m_undatedClipIDsArray = undatedClipIDs;
            performAfterDelay(kUndatedClipsDelay, [this, undatedClipIDs] {
                doActionNamedWithObject(QStringLiteral("offerDatesForUndatedClipIDs"), undatedClipIDs);
            });
        }
    } else {
        myApp()->doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("NoClipsImportedTitle"),
                                                           QStringLiteral("NoClipsImportedMsg"));
    }
    if (app && !autoExportPending)
        app->setImportingDataNow(false);
}

void MainViewController::handleFCPXMLParseError()
{
    VividodiAppDelegate* app = appDelegate();
    if (app && !app->mainWindowHasSheet())
        app->undimMainWindow();
    m_myFCPXMLParser.reset();
    if (app)
        app->setImportingDataNow(false);
}

// ---- The export options sheet ------------------------------------------------------------

void MainViewController::exportBtnAction()
{
    VividodiAppDelegate* app = appDelegate();
    if (app == nullptr || app->mainWindowHasSheet())
        return;
    if (!m_exportViewController) {
        m_exportViewController = new ExportViewController(this);
        m_exportWindowController = new ExportWindowController(*m_exportViewController, app->sheetHost().sheetParent());
        ExportView* sheet = m_exportWindowController->window();
        m_exportViewController->setWindow(sheet);
        m_exportViewController->setSheetEnder([sheet = QPointer<ExportView>(sheet)](int result) {
            if (VividodiAppDelegate* delegate = appDelegate(); delegate && sheet)
                delegate->sheetHost().endSheet(sheet, result);
        });
        m_exportViewController->setWatchFolderChooser([this] {
            showOpenPanelWithTitleMessageFileTypesChooseDirsBtnActionName(
                localized("ChooseWatchFolder"), localized("ChooseWatchFolderMsg"), {}, true,
                QStringLiteral("chooseWatchFolder"));
        });
    }
    ExportViewController* controller = m_exportViewController;
    ExportView* sheet = m_exportWindowController->window();
    sheet->resize(sheet->sizeHint().expandedTo(QSize(820, 560)));
    controller->refreshLightOrDarkMode();
    controller->setActionsDelegate(this);
    controller->viewWillAppear();
    const QPointer<ExportViewController> guard(controller);
    if (!app->launchSheet(sheet, localized("ExportOptions"), [guard](int) {
            if (guard)
                guard->viewWillDisappear();
        }))
        return;
    controller->viewDidAppear();
}

ExportViewController* MainViewController::exportViewController() const
{
    return m_exportViewController;
}

ExportWindowController* MainViewController::exportWindowController() const
{
    return m_exportWindowController;
}

void MainViewController::forgetExportSheet()
{
    if (m_exportWindowController)
        m_exportWindowController->deleteLater();
    if (m_exportViewController)
        m_exportViewController->deleteLater();
    m_exportWindowController = nullptr;
    m_exportViewController = nullptr;
}

// ---- Export ----------------------------------------------------------------------------

QString MainViewController::exportFolderPath()
{
    return VividodiAppDelegate::programDocumentsFolderPath();
}

void MainViewController::exportXML()
{
    exportXMLandAutoExport(false);
}

void MainViewController::autoExportXML()
{
    exportXMLandAutoExport(true);
}

void MainViewController::exportXMLandAutoExport(bool autoExport)
{
    if (!m_myFCPXMLWriter)
        m_myFCPXMLWriter = std::make_unique<FCPXMLWriter>();
    const QString label = m_outlets.clipsProjectLabel ? m_outlets.clipsProjectLabel->text() : QString();
    const QString folder = exportFolderPath();
    if (!QDir().mkpath(folder)) {
        myApp()->doAlertWithError(QStringLiteral("The folder \"%1\" cannot be made.").arg(folder));
        return;
    }
    // The writer builds a bundle beside its target and renames it into
    // place, so an earlier export stays whole until the new one is there.
    const QString documentPath = FCPXMLWriter::outputPathForImportedFileInFolderVersion(
        label.isEmpty() ? QStringLiteral("Clips.fcpxml") : label, folder, importedDocumentVersion());
    m_pathToExportedXML = FCPXMLWriter::exportedDocumentPathForOutputPath(documentPath);
    m_myFCPXMLWriter->writeDocumentToPathForDelegateAutoExport(documentPath, this, autoExport);
}

void MainViewController::performExportedXMLAction(const QString& actionName)
{
    if (m_pathToExportedXML.isEmpty() || !QFileInfo::exists(m_pathToExportedXML))
        return;
    if (actionName == QLatin1String("openExportedXML"))
        DesktopServices::openWithDefaultApplication(m_pathToExportedXML);
    else
        FCPXMLWriter::performExportedDocumentActionForOutputPath(actionName, m_pathToExportedXML);
}
