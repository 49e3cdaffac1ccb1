// The sharing side that no command of the application reaches: the entry
// for sending chosen productions (whose sending steps have no effect here),
// and the merge of downloaded shared projects with their files.
//
// The merge moves the project data in one transaction on the main database
// (a failure leaves it as it was and keeps the downloaded files for another
// try); only then are the productions' files copied from the shared data
// folder. Where a file goes follows from what it is (a note's file, a logo,
// a script PDF), never from its name, so a name in the shared data can never
// reach the main database or another folder. A local script PDF that differs
// from the shared one is never lost: it is kept under a "(mine)" name, or the
// shared one is stored beside it under a "(shared)" name.

#include "RERiziv.h"

#include "AppServices.h"
#include "History.h"
#include "HistoryUtilsFiles.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "Projects.h"
#include "ShotNotes.h"
#include "VellDAO.h"
#include "Workspaces.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kScriptPrefix = QStringLiteral("ScriptPDF-");

// Where a shared file is copied to.
enum class FileDestination { Documents, DataFolder, Scripts };

struct SharedFile {
    QString name;
    FileDestination destination = FileDestination::Documents;
};

QByteArray digestOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

bool haveSameContents(const QString& first, const QString& second)
{
    const QFileInfo a(first);
    const QFileInfo b(second);
    if (!a.isFile() || !b.isFile() || a.size() != b.size())
        return false;
    const QByteArray digest = digestOfFile(first);
    return !digest.isEmpty() && digest == digestOfFile(second);
}

// The next free path for "<path without extension> (<tag>).<extension>";
// empty when every numbered name is taken.
QString nextFreePathTagged(const QString& path, const QString& tag)
{
    const QFileInfo info(path);
    const QString extension = info.suffix();
    const QString stem = extension.isEmpty() ? path : path.left(path.size() - extension.size() - 1);
    const QString candidate = HistoryUtils::pathWithNextAvailableFileNameForPath(
        QStringLiteral("%1 (%2).%3").arg(stem, tag, extension));
    const QFileInfo chosen(candidate);
    return chosen.exists() || chosen.isSymLink() ? QString() : candidate;
}

QString destinationFolder(FileDestination destination)
{
    switch (destination) {
    case FileDestination::DataFolder: return HistoryUtils::dataFolderPath();
    case FileDestination::Scripts: {
        const QString folder = HistoryUtils::pathForScriptFileNamed();
        HistoryUtils::createDirectoryAtPath(folder);
        return folder;
    }
    case FileDestination::Documents: break;
    }
    return HistoryUtils::documentsPath();
}

QVariantMap scriptEntry(const QString& name, const QString& otherKey, const QString& otherPath)
{
    return {{QStringLiteral("name"), name}, {otherKey, QFileInfo(otherPath).fileName()}};
}

// What one merge did with the files, for its result.
struct FileCopies {
    qint64 count = 0;
    QVariantList replaced;
    QVariantList sidecar;
};

} // namespace

// ---- Sending -------------------------------------------------------------------------------

void RERiziv::sendSharedDataForProjectTitlesForAirDropSender(const QStringList& titles, bool airDropSender)
{
    if (titles.isEmpty()) {
        m_sharedProjectNamesArray.clear();
        myApp()->doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("NoProjectsToShareTitle"),
                                                          QStringLiteral("NoProjectsToShareMsg"));
        return;
    }
    m_sharedProjectNamesArray = titles;
    if (!airDropSender)
        promptForShareDataEmailRecipients();
    else if (m_localDeviceBackup)
        buildFullLocalBackup();
    else
        buildSharedProjectDataForAirDropSender(true);
}

// ---- Downloaded files --------------------------------------------------------------------------

QString RERiziv::sharedDataFilesFolderPath()
{
    return cloudDataFolderPath() + QStringLiteral("/SharedData");
}

void RERiziv::deleteDownloadedFiles()
{
    HistoryUtils::deleteFileAtPath(cloudDataFolderPath());
}

QString RERiziv::cv_existingSharedCopyOfScriptPDFAtPathForDestPath(const QString& sourcePath, const QString& destPath)
{
    const QFileInfo destination(destPath);
    const QString extension = destination.suffix();
    const QString fileName = destination.fileName();
    const QString stem = extension.isEmpty() ? fileName : fileName.left(fileName.size() - extension.size() - 1);
    const QString prefix = stem + QStringLiteral(" (shared)");
    QDir folder = destination.dir();
    const QStringList names = folder.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (!name.startsWith(prefix) || QFileInfo(name).suffix() != extension)
            continue;
        const QString path = folder.filePath(name);
        if (!QFileInfo(path).isSymLink() && haveSameContents(sourcePath, path))
            return path;
    }
    return QString();
}

QString RERiziv::sharedScriptPDFNoteFromResultsDict(const QVariantMap& results)
{
    QStringList paragraphs;
    for (const QVariant& value : results.value(QStringLiteral("script_pdfs_replaced")).toList()) {
        const QVariantMap entry = value.toMap();
        paragraphs << NSLocalizedString(QStringLiteral("ImportScriptPDFReplaced"))
                          .arg(entry.value(QStringLiteral("name")).toString(), entry.value(QStringLiteral("backup")).toString());
    }
    for (const QVariant& value : results.value(QStringLiteral("script_pdfs_sidecar")).toList()) {
        const QVariantMap entry = value.toMap();
        const QString key = entry.value(QStringLiteral("new_project")).toBool() ? QStringLiteral("ImportScriptPDFSidecarNewProject")
                                                                                 : QStringLiteral("ImportScriptPDFSidecar");
        paragraphs << NSLocalizedString(key).arg(entry.value(QStringLiteral("name")).toString(),
                                                 entry.value(QStringLiteral("shared")).toString());
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

// ---- The merge -------------------------------------------------------------------------------

namespace {

// The titles as the main database may hold them: a production name comes
// in with its no-break spaces made plain.
QVariantList titlesAsStored(const QStringList& titles)
{
    QVariantList stored;
    for (const QString& title : titles) {
        QString plain = title;
        plain.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
        for (const QString& form : {title, plain}) {
            if (!stored.contains(form))
                stored << form;
        }
    }
    return stored;
}

// The files of the chosen kinds that belong to the productions, each with
// where it goes.
QList<SharedFile> sharedFilesForTitlesKinds(const QStringList& titles, const QStringList& fileKinds, ShotNotes& notes,
                                            Projects& projects)
{
    QList<SharedFile> files;
    const bool logos = fileKinds.contains(QStringLiteral("production_image"));
    if (!titles.isEmpty()) {
        const QVariantList titleList = titlesAsStored(titles);
        const QString condition =
            QStringLiteral("p.`production` IN (%1)").arg(VellActiveRecord::quoteDelimitedStringForComponentsInArray(titleList));
        for (const char* kind : {"image", "voice"}) {
            if (!fileKinds.contains(QStringLiteral("note_") + QLatin1String(kind)))
                continue;
            for (const QString& name : notes.filenamesForKindWhere(QLatin1String(kind), condition))
                files << SharedFile{name, FileDestination::Documents};
        }
        if (logos) {
            for (const QVariant& uuid : projects.uuidsForProjectNamesInArray(titleList)) {
                files << SharedFile{uuid.toString() + QStringLiteral("Logo"), FileDestination::DataFolder};
                files << SharedFile{uuid.toString() + QStringLiteral("LogoBase64.txt"), FileDestination::DataFolder};
            }
        }
        if (fileKinds.contains(QStringLiteral("script"))) {
            for (const QVariant& script : projects.scriptNamesForProjectNamesInArray(titleList)) {
                if (!script.toString().isEmpty())
                    files << SharedFile{kScriptPrefix + script.toString(), FileDestination::Scripts};
            }
        }
    }
    if (logos) {
        files << SharedFile{QStringLiteral("productionGraphic.png"), FileDestination::DataFolder};
        files << SharedFile{QStringLiteral("productionGraphicBase64.txt"), FileDestination::DataFolder};
    }
    return files;
}

// The shared script PDF copied beside the local one under a free "(shared)"
// name.
void copyScriptPDFBeside(const QString& source, const QString& destination, FileCopies& copies)
{
    const QString shared = nextFreePathTagged(destination, QStringLiteral("shared"));
    if (!shared.isEmpty() && HistoryUtils::copyItemAtPathToDestPath(source, shared)) {
        copies.sidecar << scriptEntry(QFileInfo(destination).fileName(), QStringLiteral("shared"), shared);
        ++copies.count;
    }
}

// A differing script PDF: the shared one replaces the local one, which is
// kept under a "(mine)" name; when that cannot be made, the shared one is
// stored beside it.
void replaceScriptPDF(const QString& source, const QString& destination, FileCopies& copies)
{
    const QString name = QFileInfo(destination).fileName();
    const QString backup = nextFreePathTagged(destination, QStringLiteral("mine"));
    if (!backup.isEmpty() && HistoryUtils::moveItemAtPathToDestPath(destination, backup)) {
        if (HistoryUtils::copyItemAtPathToDestPath(source, destination)) {
            copies.replaced << scriptEntry(name, QStringLiteral("backup"), backup);
            ++copies.count;
        } else if (!HistoryUtils::moveItemAtPathToDestPath(backup, destination)) {
            VELL_LOG(QStringLiteral("the local script '%1' stays as '%2'").arg(name, QFileInfo(backup).fileName()));
        }
        return;
    }
    copyScriptPDFBeside(source, destination, copies);
}

// A differing script PDF kept as it is: the shared one is stored beside it
// once; a later merge of the same file finds that copy.
void storeScriptPDFBeside(const QString& source, const QString& destination, FileCopies& copies)
{
    const QString name = QFileInfo(destination).fileName();
    const QString existing = RERiziv::cv_existingSharedCopyOfScriptPDFAtPathForDestPath(source, destination);
    if (!existing.isEmpty()) {
        copies.sidecar << scriptEntry(name, QStringLiteral("shared"), existing);
        return;
    }
    copyScriptPDFBeside(source, destination, copies);
}

void copySharedFile(const SharedFile& file, bool replaceScripts, FileCopies& copies)
{
    if (!RERiziv::isPlainFileName(file.name)) {
        VELL_LOG(QStringLiteral("shared file '%1' skipped: not a plain file name").arg(file.name));
        return;
    }
    const QString source = QDir(RERiziv::sharedDataFilesFolderPath()).filePath(file.name);
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isFile() || sourceInfo.isSymLink()) {
        VELL_LOG(QStringLiteral("shared file '%1' skipped: not in the shared data").arg(file.name));
        return;
    }
    const bool script = file.destination == FileDestination::Scripts;
    const QString name = script ? file.name.mid(kScriptPrefix.size()) : file.name;
    const QString destination = QDir(destinationFolder(file.destination)).filePath(name);
    const QFileInfo destinationInfo(destination);
    if (destinationInfo.isDir() || destinationInfo.isSymLink()) {
        VELL_LOG(QStringLiteral("shared file '%1' skipped: its destination is not a file").arg(file.name));
        return;
    }
    if (!destinationInfo.exists() || !script) {
        // The copy replaces what is there only once it is complete.
        if (HistoryUtils::copyItemAtPathToDestPath(source, destination))
            ++copies.count;
        return;
    }
    if (haveSameContents(source, destination))
        return;
    if (replaceScripts)
        replaceScriptPDF(source, destination, copies);
    else
        storeScriptPDFBeside(source, destination, copies);
}

} // namespace

QVariantMap RERiziv::importSharedProjectsFileKindsSettingsCategories(const QStringList& titles, const QStringList& fileKinds,
                                                                     const QStringList& settingsCategories)
{
    auto workspaces = VellActiveRecord::make<Workspaces>();
    QMap<QString, QString> resolutions;
    for (auto it = m_matchResolutionMap.cbegin(); it != m_matchResolutionMap.cend(); ++it)
        resolutions.insert(it.key(), it.value().toString());
    workspaces->setMatchResolutionMap(resolutions);
    const SharedProjectImportCounts counts = workspaces->importSharedProjectsWorkspaceCategories(titles, settingsCategories);

    QVariantMap result{
        {QStringLiteral("project_count"), counts.project_count},
        {QStringLiteral("shot_count"), counts.shot_count},
        {QStringLiteral("notes_count"), counts.notes_count},
        {QStringLiteral("scene_count"), counts.scene_count},
        {QStringLiteral("imported"), counts.imported},
    };
    FileCopies copies;
    if (!counts.imported) {
        VELL_LOG(QStringLiteral("shared projects not imported; their files are kept for another try"));
    } else {
        std::unique_ptr<History> ownHistory;
        History* history = myApp()->myHistory();
        if (!history) {
            ownHistory = VellActiveRecord::make<History>();
            history = ownHistory.get();
        }
        std::unique_ptr<ShotNotes> ownNotes;
        ShotNotes* notes = myApp()->myShotNotes();
        if (!notes) {
            ownNotes = VellActiveRecord::make<ShotNotes>();
            notes = ownNotes.get();
        }
        if (!titles.isEmpty())
            history->updateAllNoteCounts();
        if (!fileKinds.isEmpty()) {
            for (const SharedFile& file : sharedFilesForTitlesKinds(titles, fileKinds, *notes, *history->myProjects()))
                copySharedFile(file, m_replaceSharedScriptPDFs, copies);
        }
        deleteDownloadedFiles();
    }
    result.insert(QStringLiteral("file_count"), copies.count);
    result.insert(QStringLiteral("script_pdfs_replaced"), copies.replaced);
    result.insert(QStringLiteral("script_pdfs_sidecar"), copies.sidecar);
    return result;
}
