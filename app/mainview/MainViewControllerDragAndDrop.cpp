// Drag and drop onto the main window: FCPXML documents, companion logs and
// backups dropped on the view, and FCPXML dragged from the editing
// application as text.
//
// One drop starts at most one piece of work of each kind: the first
// document, the first companion log, or (before both) the first backup.

#include "MainViewController.h"

#include "HistoryUtilsFiles.h"
#include "Log.h"
#include "MainViewServices.h"
#include "OpenRequests.h"
#include "VellDragAndDropView.h"

#include <QDir>
#include <QMimeData>
#include <QSaveFile>
#include <QUrl>

#include <set>

namespace {

// The text of a selection dragged out of the editing application.
const QString kEditorXMLType = QStringLiteral("com.apple.finalcutpro.xml");
const QString kDropFileName = QStringLiteral("Drag+Drop.fcpxml");

constexpr double kRestoreDelay = 0.25;
constexpr double kDropFileLifetime = 2.0;

bool carriesEditorXML(const QMimeData* pasteboard)
{
    return pasteboard->hasFormat(kEditorXMLType);
}

} // namespace

void MainViewController::registerDragAndDropActions(MainViewDispatcher& dispatcher)
{
    Q_UNUSED(dispatcher);
}

// Called each time the view is about to show.
void MainViewController::registerForDragAndDrop()
{
    QWidget* content = view();
    if (!m_dragAndDropView)
        m_dragAndDropView = new VellDragAndDropView(content);
    m_dragAndDropView->setGeometry(content->rect());
    m_dragAndDropView->setActionsDelegate(this);
    m_dragAndDropView->setDragDropDelegate(this);
    m_dragAndDropView->raise();
    // A child made after its window was shown stays hidden until shown.
    m_dragAndDropView->show();
}

VellDragAndDropView* MainViewController::dragAndDropView() const
{
    return m_dragAndDropView;
}

QStringList MainViewController::filePathsFromPasteboard(const QMimeData* pasteboard)
{
    QStringList paths;
    if (pasteboard == nullptr)
        return paths;
    for (const QUrl& url : pasteboard->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}

bool MainViewController::containsAcceptableURLsFromPasteboard(const QMimeData* pasteboard)
{
    VividodiAppDelegate* app = appDelegate();
    if (pasteboard == nullptr || app == nullptr || app->importingDataNow() || app->mainWindowHasSheet())
        return false;
    if (carriesEditorXML(pasteboard))
        return true;
    const QStringList paths = filePathsFromPasteboard(pasteboard);
    return std::any_of(paths.cbegin(), paths.cend(),
                       [](const QString& path) { return openRequestKindForPath(path) != OpenRequestKind::Unsupported; });
}

DragOperation MainViewController::draggingEntered(const QMimeData* pasteboard)
{
    m_numberOfValidItemsForDrop = 0;
    if (!containsAcceptableURLsFromPasteboard(pasteboard))
        return DragOperation::None;
    // One item of each kind counts: the drop takes no more than that.
    std::set<OpenRequestKind> kinds;
    if (carriesEditorXML(pasteboard))
        kinds.insert(OpenRequestKind::FCPXML);
    for (const QString& path : filePathsFromPasteboard(pasteboard)) {
        if (const OpenRequestKind kind = openRequestKindForPath(path); kind != OpenRequestKind::Unsupported)
            kinds.insert(kind);
    }
    m_numberOfValidItemsForDrop = int(kinds.size());
    return kinds.empty() ? DragOperation::None : DragOperation::Copy;
}

DragOperation MainViewController::draggingUpdated(const QMimeData* pasteboard)
{
    return containsAcceptableURLsFromPasteboard(pasteboard) ? DragOperation::Copy : DragOperation::None;
}

bool MainViewController::wantsPeriodicDraggingUpdates() const
{
    return false;
}

bool MainViewController::prepareForDragOperation(const QMimeData* pasteboard)
{
    return containsAcceptableURLsFromPasteboard(pasteboard);
}

bool MainViewController::performDragOperation(const QMimeData* pasteboard)
{
    if (pasteboard == nullptr)
        return false;
    if (carriesEditorXML(pasteboard))
        return importDroppedEditorXML(pasteboard->data(kEditorXMLType));

    const QStringList paths = filePathsFromPasteboard(pasteboard);
    if (paths.isEmpty())
        return false;
    QString backupPath;
    QString documentPath;
    QString companionPath;
    for (const QString& path : paths) {
        const OpenRequestKind kind = openRequestKindForPath(path);
        if (kind == OpenRequestKind::Backup) {
            // A restore replaces everything: nothing else of the drop runs.
            backupPath = path;
            documentPath.clear();
            companionPath.clear();
            break;
        }
        if (kind == OpenRequestKind::FCPXML && documentPath.isEmpty())
            documentPath = path;
        else if (kind == OpenRequestKind::CompanionLog && companionPath.isEmpty())
            companionPath = path;
    }
    if (!backupPath.isEmpty())
        performAfterDelay(kRestoreDelay, [this, backupPath] { confirmRestoreFromFilePath(backupPath); });
    if (!documentPath.isEmpty())
        importClipsFromFilePath(documentPath);
    if (!companionPath.isEmpty())
        chooseProjectsToImportFromDatabaseAtPath(companionPath);
    return !backupPath.isEmpty() || !documentPath.isEmpty() || !companionPath.isEmpty();
}

bool MainViewController::importDroppedEditorXML(const QByteArray& xml)
{
    const QString path = QDir(HistoryUtils::dataFolderPath()).filePath(kDropFileName);
    HistoryUtils::deleteFileAtPath(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size() || !file.commit()) {
        VELL_LOG(QStringLiteral("could not write the dropped document to '%1': %2").arg(path, file.errorString()));
        return false;
    }
    importClipsFromFilePath(path);
    // The reader has copied the document into its own folder by then.
    performAfterDelay(kDropFileLifetime, [path] { HistoryUtils::deleteFileAtPath(path); });
    return true;
}
