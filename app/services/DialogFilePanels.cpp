#include "DialogFilePanels.h"

#include "SheetHost.h"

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

QFileDialog* makeDialog(SheetHost& host, const QString& title, const QString& message)
{
    auto* dialog = new QFileDialog(host.sheetParent(), title);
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

// Runs `chosen` once with the answer and lets the dialog go.
void beginPanel(SheetHost& host, QFileDialog* dialog, std::shared_ptr<QString> bundleChoice,
                std::function<QString(QFileDialog*)> answer, std::function<void(const QString&)> chosen)
{
    const QPointer<QFileDialog> guard(dialog);
    host.beginSheet(dialog, [guard, bundleChoice, answer = std::move(answer), chosen = std::move(chosen)](int result) {
        QString path;
        if (guard) {
            if (!bundleChoice->isEmpty())
                path = *bundleChoice;
            else if (result == QDialog::Accepted)
                path = answer(guard);
            guard->deleteLater();
        }
        if (chosen)
            chosen(path);
    });
}

} // namespace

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
    QFileDialog* dialog = makeDialog(host, request.title, request.message);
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
    }, std::move(chosen));
    return dialog;
}

QDialog* DialogFilePanels::beginSavePanel(SheetHost& host, const SavePanelRequest& request,
                                          std::function<void(const QString& path)> chosen)
{
    QFileDialog* dialog = makeDialog(host, request.title, request.message);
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
    }, std::move(chosen));
    return dialog;
}
