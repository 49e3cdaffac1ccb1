#include "DialogFilePanels.h"

#include "SheetHost.h"
#include "UserDefaults.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QFileSystemModel>

#include <memory>

namespace {

// Hides the files a request does not enable; folders always show.
class EnabledFilesFilter : public QSortFilterProxyModel
{
public:
    explicit EnabledFilesFilter(std::function<bool(const QString&)> shouldEnable, QObject* parent)
        : QSortFilterProxyModel(parent)
        , m_shouldEnable(std::move(shouldEnable))
    {
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr)
            return true;
        const QModelIndex index = files->index(row, 0, parent);
        if (files->isDir(index))
            return true;
        return m_shouldEnable(QFileInfo(files->filePath(index)).canonicalFilePath());
    }

private:
    std::function<bool(const QString&)> m_shouldEnable;
};

QFileDialog* makeDialog(SheetHost& host, const QString& title, const QString& message, const QString& startFolder)
{
    auto* dialog = new QFileDialog(host.sheetParent(), title, startFolder);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    // The dialog has no message line of its own: it goes in a row below.
    auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
    if (!message.isEmpty() && grid != nullptr) {
        auto* label = new QLabel(message, dialog);
        label->setObjectName(QStringLiteral("panelMessageLabel"));
        label->setWordWrap(true);
        grid->addWidget(label, grid->rowCount(), 0, 1, -1);
    }
    return dialog;
}

// Runs `chosen` once with the answer and lets the dialog go; a panel that
// chose something leaves its folder for the next panel of its kind.
void beginPanel(SheetHost& host, QFileDialog* dialog, std::shared_ptr<QString> bundleChoice,
                std::function<QString(QFileDialog*)> answer, std::function<void(const QString&)> chosen,
                std::function<void(const QString& folder)> remember)
{
    const QPointer<QFileDialog> guard(dialog);
    host.beginSheet(dialog, [guard, bundleChoice, answer = std::move(answer), chosen = std::move(chosen),
                             remember = std::move(remember)](int result) {
        QString path;
        if (guard) {
            QString folder;
            if (!bundleChoice->isEmpty()) {
                path = *bundleChoice;
                folder = QFileInfo(path).absolutePath();
            } else if (result == QDialog::Accepted) {
                path = answer(guard);
                folder = guard->directory().absolutePath();
            }
            if (!path.isEmpty())
                remember(folder);
            guard->deleteLater();
        }
        if (chosen)
            chosen(path);
    });
}

} // namespace

DialogFilePanels::DialogFilePanels(UserDefaults* defaults)
    : m_startFolders(defaults ? *defaults : UserDefaults::standardUserDefaults())
{
}

QString DialogFilePanels::nameFilterForFileTypes(const QStringList& fileTypes)
{
    QStringList patterns;
    for (const QString& type : fileTypes)
        patterns << QStringLiteral("*.") + type;
    return patterns.join(QLatin1Char(' '));
}

bool DialogFilePanels::isBundleOfFileTypes(const QString& folderPath, const QStringList& fileTypes)
{
    const QFileInfo info(folderPath);
    return info.isDir() && fileTypes.contains(info.suffix(), Qt::CaseInsensitive);
}

QDialog* DialogFilePanels::beginOpenPanel(SheetHost& host, const OpenPanelRequest& request,
                                          std::function<void(const QString& path)> chosen)
{
    const QString kind = PanelStartFolders::kindOfOpenPanel(request.fileTypes, request.chooseDirectories);
    QFileDialog* dialog = makeDialog(host, request.title, request.message, m_startFolders.startFolderForKind(kind));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    auto bundleChoice = std::make_shared<QString>();
    if (request.chooseDirectories) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
        if (!request.fileTypes.isEmpty())
            dialog->setNameFilter(nameFilterForFileTypes(request.fileTypes));
        if (request.shouldEnablePath)
            dialog->setProxyModel(new EnabledFilesFilter(request.shouldEnablePath, dialog));
        // A bundle is one document: entering it chooses it.
        const QStringList types = request.fileTypes;
        QObject::connect(dialog, &QFileDialog::directoryEntered, dialog, [dialog, bundleChoice, types](const QString& dir) {
            if (isBundleOfFileTypes(dir, types)) {
                *bundleChoice = QFileInfo(dir).canonicalFilePath();
                static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
            }
        });
    }
    beginPanel(host, dialog, bundleChoice, [](QFileDialog* d) {
        const QStringList files = d->selectedFiles();
        return files.isEmpty() ? QString() : QFileInfo(files.first()).canonicalFilePath();
    }, std::move(chosen), [folders = m_startFolders, kind](const QString& folder) mutable { folders.rememberFolderForKind(folder, kind); });
    return dialog;
}

QDialog* DialogFilePanels::beginSavePanel(SheetHost& host, const SavePanelRequest& request,
                                          std::function<void(const QString& path)> chosen)
{
    const QString kind = PanelStartFolders::kindOfSavePanel(request.fileTypes);
    QFileDialog* dialog = makeDialog(host, request.title, request.message, m_startFolders.startFolderForKind(kind));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!request.fileTypes.isEmpty()) {
        dialog->setNameFilter(nameFilterForFileTypes(request.fileTypes));
        dialog->setDefaultSuffix(request.fileTypes.first());
    }
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);
    beginPanel(host, dialog, std::make_shared<QString>(), [](QFileDialog* d) {
        const QStringList files = d->selectedFiles();
        return files.value(0);
    }, std::move(chosen), [folders = m_startFolders, kind](const QString& folder) mutable { folders.rememberFolderForKind(folder, kind); });
    return dialog;
}
