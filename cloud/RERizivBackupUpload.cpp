// The upload side of cloud backups: a bill of materials of the user's data
// files goes to the service, which answers with the files it still needs;
// those are zipped on a worker thread into "CVC_Backup.zip" in Documents and
// uploaded with the backup's name, id and the application description.
//
// No window starts an upload; the archive making also serves the repair
// upload. Only one archive is made at a time: the completion is one member,
// replaced by the next caller. The worker touches nothing but its own copies
// of the paths; its progress and completion come back as queued calls on the
// main thread, and the client waits for a running worker when it goes away.
//
// A file name in the service's needed list is used only when it is one plain
// name, so the list cannot reach outside the folders it names.

#include "RERiziv.h"

#include "AppServices.h"
#include "HistoryUtilsFiles.h"
#include "HistoryUtilsZip.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "Projects.h"
#include "ShotNotes.h"
#include "TextFields.h"
#include "VellServerSession.h"
#include "VellUtilsText.h"
#include "VellUtilsVersion.h"
#include "VividodiPrefs.h"
#include "Workspaces.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QThread>

namespace {

QString tagged(const QString& tag, const QString& text)
{
    return VellServerSession::taggedDataFromStr(tag, text);
}

const QString kBOMService = QStringLiteral("UserDataBackup/txrequest/");
const QString kArchiveService = QStringLiteral("UserDataBackup/archive/");
const QString kShareBackupService = QStringLiteral("editGroupBackup/");
const QString kBackupArchiveName = QStringLiteral("CVC_Backup.zip");
const QString kUpSyncArchiveName = QStringLiteral("CVC_UpSync.zip");
const QString kScriptPrefix = QStringLiteral("ScriptPDF-");
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// Longest default backup title before it is cut and ended with "…".
constexpr qsizetype kMaxTitleLength = 63;

// The named files of the data folder that belong in a backup.
const QStringList kAppSupportGraphics = {QStringLiteral("productionGraphic.png"), QStringLiteral("productionGraphicBase64.txt"),
                                         QStringLiteral("myLogoGraphic"), QStringLiteral("myLogoraphicBase64.txt")};

bool isLogoName(const QString& name)
{
    return name.endsWith(QLatin1String("Logo")) || name.endsWith(QLatin1String("LogoBase64.txt"));
}

QString withoutLeadingScriptPrefixes(QString name)
{
    while (name.startsWith(kScriptPrefix))
        name.remove(0, kScriptPrefix.size());
    return name;
}

QString localDateText(const QDateTime& date)
{
    return QLocale::c().toString(date.toLocalTime(), kDateTimeFormat);
}

QString bomItem(const QString& path)
{
    const QFileInfo info(path);
    const QDateTime modified = info.lastModified();
    if (!modified.isValid()) {
        VELL_LOG(QStringLiteral("no modification date for '%1'; left out of the bill of materials").arg(path));
        return QString();
    }
    return QStringLiteral("<item><name>") + RERiziv::xmlEscapedString(info.fileName()) + QStringLiteral("</name><size>")
        + QString::number(HistoryUtils::sizeOfItemAtPath(path)) + QStringLiteral("</size><date>") + localDateText(modified)
        + QStringLiteral("</date></item>");
}

} // namespace

void RERiziv::registerBackupUploadReplyHandlers()
{
    setReplyHandler(QStringLiteral("uploadUserDataBackupBOMresponse"),
                    [this](const CloudReply& reply) { uploadUserDataBackupBOMresponse(reply.inner); });
    setReplyHandler(QStringLiteral("uploadUserDataBackupResponse"),
                    [this](const CloudReply& reply) { uploadUserDataBackupResponse(reply.inner); });
}

// ---- Bill of materials ----------------------------------------------------------------

QString RERiziv::userDataBillOfMaterials()
{
    QStringList paths;
    if (ShotNotes* notes = myApp()->myShotNotes())
        paths << notes->pathsForImageAndSoundNoteFilesWhere(QString());
    {
        const std::unique_ptr<Workspaces> workspaces = VellActiveRecord::make<Workspaces>();
        workspaces->validateWorkspaces();
        paths << workspaces->pathsForWorkspaceFiles();
    }
    paths << HistoryUtils::archiveNamesArrayAsPaths(HistoryUtils::ItemNames::FullPaths);
    const QString appSupport = HistoryUtils::appSupportPath();
    for (const QString& name : kAppSupportGraphics)
        addPathToArray(QDir(appSupport).filePath(name), paths);
    for (const QString& name : QDir(appSupport).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        if (isLogoName(name))
            addPathToArray(QDir(appSupport).filePath(name), paths);
    }
    QString bom;
    for (const QString& path : paths) {
        if (QFileInfo::exists(path))
            bom += bomItem(path);
    }
    prefixScriptPDFs(false);
    return bom;
}

QString RERiziv::dataStrToHashForBOMstr(const QString& bom)
{
    QString data = bom;
    data.remove(QLatin1Char('\n'));
    for (const char* tag : {"<item>", "</item>", "<name>", "</name>", "<size>", "</size>", "<date>", "</date>"})
        data.remove(QLatin1String(tag));
    return data;
}

void RERiziv::sendBOMForUserDataBackupNamed(const QString& bom, const QString& name)
{
    m_userDataBackupGUIname = name;
    showHudWithMessageSpinnerProgressPercent(NSLocalizedString(QStringLiteral("RequestingFilesList")), true, false, 0);
    sendDataStrElementsStrFileAtPathServiceNameStrRefStr(dataStrToHashForBOMstr(bom),
                                                         QStringLiteral("<backup_bom>") + bom + QStringLiteral("</backup_bom>"),
                                                         QString(), kBOMService, name);
}

// ---- The needed files and the archive ---------------------------------------------------

QString RERiziv::pathForNeededBackupFileNamed(const QString& name)
{
    if (!isPlainFileName(name)) {
        VELL_LOG(QStringLiteral("refused needed file name '%1'").arg(name));
        return QString();
    }
    if (name.startsWith(kScriptPrefix))
        return QDir(HistoryUtils::documentsPath() + QStringLiteral("/Scripts")).filePath(name);
    static const QStringList kAppSupportNames = QStringList{QStringLiteral("divorore_zuza.zud")} + kAppSupportGraphics;
    if (kAppSupportNames.contains(name) || name.endsWith(QLatin1String(".sql")) || isLogoName(name))
        return QDir(HistoryUtils::appSupportPath()).filePath(name);
    return QDir(HistoryUtils::documentsPath()).filePath(name);
}

QStringList RERiziv::pathsForNeededBOM(const QString& neededBOM)
{
    QStringList paths;
    const QString appSupport = HistoryUtils::appSupportPath();
    for (const char* name : {"userdata.sql", "historyUndo.sql", "UndoTrash"})
        addPathToArray(QDir(appSupport).filePath(QLatin1String(name)), paths);
    addPathToArray(HistoryUtils::pathForAppPrefsPlistForExport(), paths);
    if (neededBOM.isEmpty() || neededBOM == QLatin1String("none"))
        return paths;
    for (const QString& piece : neededBOM.split(QStringLiteral("<item>"))) {
        const QString name = stringByDecodingHTMLEntitiesInString(tagged(QStringLiteral("name"), piece));
        if (name.isEmpty())
            continue;
        const QString path = pathForNeededBackupFileNamed(name);
        if (!path.isEmpty())
            addPathToArray(path, paths);
    }
    return paths;
}

void RERiziv::uploadUserDataBackupBOMresponse(const QString& inner)
{
    if (inner.isEmpty())
        return;
    const QString status = tagged(QStringLiteral("status"), inner);
    QString name = stringByDecodingHTMLEntitiesInString(tagged(QStringLiteral("ref"), inner));
    if (name.isEmpty())
        name = NSLocalizedString(QStringLiteral("Untitled"));
    const QString backupID = tagged(QStringLiteral("backup_session"), inner);
    const QString neededBOM = tagged(QStringLiteral("needed_bom"), inner);
    if (status != QLatin1String("SUCCESS"))
        return;
    prefixScriptPDFs(true);
    myApp()->flushDatabasesForExport();
    const QStringList paths = pathsForNeededBOM(neededBOM);
    const QString archive = HistoryUtils::pathForDocumentFileNamed(kBackupArchiveName);
    HistoryUtils::deleteFileAtPath(archive);
    m_userDataBackupGUIname = name;
    m_onZipFilesCompleted = [this, archive, name, backupID, paths] {
        // The archive holds the token-free settings copy now; its temporary folder can go.
        for (const QString& path : paths)
            HistoryUtils::removePrefsPlistCopyForExport(path);
        showHudWithMessageSpinnerProgressPercent(
            QStringLiteral("%1:\n%2").arg(NSLocalizedString(QStringLiteral("UploadingBackup")), name), true, false, 0);
        prefixScriptPDFs(false);
        sendUserDataBackupArchiveAtPathNamedBackupID(archive, name, backupID);
    };
    createZipFileAtPathWithPasswordForPathsInArray(archive, QString(), paths);
}

QString RERiziv::applicationDescriptionForBackup()
{
    const QString marketing = VellUtils::bundleVersionStr();
    const QString build = VellUtils::buildVersionStr();
    const QString prefix = NSLocalizedString(QStringLiteral("LocationAppNamePrefix"));
    if (marketing == build)
        return QStringLiteral("%1 %2").arg(prefix, marketing);
    return QStringLiteral("%1 %2 (%3)").arg(prefix, marketing, build);
}

void RERiziv::sendUserDataBackupArchiveAtPathNamedBackupID(const QString& archivePath, const QString& name,
                                                            const QString& backupID)
{
    const QString escapedName = xmlEscapedString(name);
    const QString escapedID = xmlEscapedString(backupID);
    const QString description = xmlEscapedString(applicationDescriptionForBackup());
    QString data = escapedName + escapedID;
    QString elements = QStringLiteral("<name>") + escapedName + QStringLiteral("</name><backup_session>") + escapedID
        + QStringLiteral("</backup_session>");
    if (!m_userDataUploadGroupsStr.isEmpty()) {
        const QString groups = xmlEscapedString(m_userDataUploadGroupsStr);
        data += groups;
        elements += QStringLiteral("<group_perms>") + groups + QStringLiteral("</group_perms>");
    }
    data += description;
    elements += QStringLiteral("<appinfo>") + description + QStringLiteral("</appinfo>");
    m_sizeOfLastUploadedZip = HistoryUtils::sizeOfItemAtPath(archivePath);
    sendDataStrElementsStrFileAtPathServiceNameStrRefStr(data, elements, archivePath, kArchiveService, kBackupArchiveName);
}

void RERiziv::uploadUserDataBackupResponse(const QString& inner)
{
    if (!inner.isEmpty()) {
        const QString status = tagged(QStringLiteral("status"), inner);
        QString archiveName = tagged(QStringLiteral("ref"), inner);
        if (archiveName.isEmpty())
            archiveName = kBackupArchiveName;
        if (status == QLatin1String("SUCCESS")) {
            if (VividodiPrefs* settings = prefs())
                settings->setLastBackupTime(currentAbsoluteTime());
            if (archiveName == kUpSyncArchiveName) {
                resetCvcTimerFireDate();
                deleteQueryLog();
            }
            myApp()->doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("BackupUploadCompleteTitle"),
                                                              QStringLiteral("BackupUploadCompleteMsg"));
        }
    }
    HistoryUtils::deleteFileAtPath(HistoryUtils::pathForDocumentFileNamed(kBackupArchiveName));
    HistoryUtils::deleteFileAtPath(HistoryUtils::pathForDocumentFileNamed(kUpSyncArchiveName));
    stopHUD();
}

void RERiziv::shareBackupSessionIDWithGroupIDs(const QString& backupID, const QString& groupIDs)
{
    sendElementsRequest(kShareBackupService, {{QStringLiteral("backup_session"), xmlEscapedString(backupID)},
                                              {QStringLiteral("groups"), xmlEscapedString(groupIDs)}});
}

// ---- Archive making on a worker thread ---------------------------------------------------

void RERiziv::createZipFileAtPathWithPasswordForPathsInArray(const QString& archivePath, const QString& password,
                                                            const QStringList& paths)
{
    if (paths.isEmpty() || archivePath.isEmpty()) {
        stopHUD();
        return;
    }
    QStringList existing;
    for (const QString& path : paths) {
        if (QFileInfo::exists(path))
            existing << path;
        else
            VELL_LOG(QStringLiteral("no file to archive at '%1'").arg(path));
    }
    if (existing.isEmpty()) {
        stopHUD();
        return;
    }
    zipFilesUsingDict(QVariantMap{{QStringLiteral("zipFilePath"), archivePath},
                                  {QStringLiteral("zipPassword"), password},
                                  {QStringLiteral("sourceFilePaths"), existing}});
}

void RERiziv::zipFilesUsingDict(const QVariantMap& dict)
{
    const QString archivePath = dict.value(QStringLiteral("zipFilePath")).toString();
    const QString password = dict.value(QStringLiteral("zipPassword")).toString();
    const QStringList paths = dict.value(QStringLiteral("sourceFilePaths")).toStringList();
    // One archive at a time: a second caller waits for the first worker.
    if (m_zipThread) {
        m_zipThread->wait();
        delete m_zipThread;
        m_zipThread = nullptr;
    }
    m_zipThread = QThread::create([this, archivePath, password, paths] {
        if (!paths.isEmpty()) {
            const bool made = HistoryUtils::createZipFileAtPathWithFilePathsInArrayWithPasswordProgress(
                archivePath, paths, password, [this](qint64 done, qint64 total) {
                    QMetaObject::invokeMethod(this, [this, done, total] { zipFileProgressEntryTotal(done, total); },
                                              Qt::QueuedConnection);
                });
            if (!made)
                VELL_LOG(QStringLiteral("the archive '%1' could not be made").arg(archivePath));
        }
        QMetaObject::invokeMethod(this, [this] { runZipCompletionBlock(); }, Qt::QueuedConnection);
    });
    m_zipThread->start();
}

void RERiziv::waitForZipWorker()
{
    if (!m_zipThread)
        return;
    m_zipThread->wait();
    delete m_zipThread;
    m_zipThread = nullptr;
}

void RERiziv::zipFileProgressEntryTotal(qint64 entry, qint64 total)
{
    if (entry == total) {
        stopHUD();
        return;
    }
    const double fraction = total > 0 ? static_cast<double>(entry) / static_cast<double>(total) : 0;
    showHudWithMessageSpinnerProgressPercent(NSLocalizedString(QStringLiteral("CompressingFiles")), true,
                                             fraction > 0 && total != 1, fraction);
}

void RERiziv::updateZipFileProgress(double fraction)
{
    showHudWithMessageSpinnerProgressPercent(NSLocalizedString(QStringLiteral("CompressingFiles")), true, fraction != 0,
                                             fraction);
}

void RERiziv::runZipCompletionBlock()
{
    std::function<void()> completion = std::move(m_onZipFilesCompleted);
    m_onZipFilesCompleted = nullptr;
    if (completion)
        completion();
}

// ---- Other operations of the family --------------------------------------------------------

QString RERiziv::defaultTitleForBackupAt(const QDateTime& now, const QStringList& projectTitles)
{
    QString title = QLocale::c().toString(now, QStringLiteral("yyyy/MM/dd, hh:mm AP"));
    if (!projectTitles.isEmpty())
        title += QStringLiteral(" - ") + projectTitles.join(QStringLiteral(", "));
    title = VellUtils::stringByStrippingAccentsAndDiacriticsFromString(title);
    for (const QChar quote : {QChar(u'"'), QChar(0x201C), QChar(0x201D), QChar(0x2018), QChar(0x2019)})
        title.replace(quote, QLatin1Char('\''));
    if (title.size() > kMaxTitleLength)
        title = title.left(kMaxTitleLength) + QChar(0x2026);
    return title;
}

QString RERiziv::defaultTitleForBackup()
{
    QStringList titles;
    const std::unique_ptr<Projects> projects = VellActiveRecord::make<Projects>();
    for (const QVariant& title : projects->allTitles())
        titles << title.toString();
    return defaultTitleForBackupAt(QDateTime::currentDateTime(), titles);
}

void RERiziv::uploadUserDataBackup()
{
    myApp()->flushDatabasesForExport();
}

qint64 RERiziv::totalSizeOfFilesAtPaths(const QStringList& paths)
{
    qint64 total = 0;
    for (const QString& path : paths)
        total += HistoryUtils::sizeOfItemAtPath(path);
    return total;
}

QString RERiziv::currentProjectScriptBaseName()
{
    TextFields* fields = myApp()->myTextFields();
    const QString project = fields ? fields->textForFieldNamed(QStringLiteral("Production")) : QString();
    if (project.isEmpty())
        return QString();
    const std::unique_ptr<Projects> projects = VellActiveRecord::make<Projects>();
    QString name = projects->stringForFieldNamedInProjectNamed(QStringLiteral("pdfScriptName"), project).toString();
    if (name.startsWith(kScriptPrefix))
        name.remove(0, kScriptPrefix.size());
    return name.isEmpty() ? QString() : name;
}

std::optional<QSet<QString>> RERiziv::selectedScriptBaseNames()
{
    if (m_backupSelectedPDFPaths.isEmpty())
        return std::nullopt;
    QSet<QString> names;
    for (const QString& path : m_backupSelectedPDFPaths) {
        QString name = QFileInfo(path).fileName();
        if (name.startsWith(kScriptPrefix))
            name.remove(0, kScriptPrefix.size());
        names.insert(name);
    }
    const QString current = currentProjectScriptBaseName();
    if (!current.isEmpty())
        names.insert(current);
    return names;
}

QSet<QString> RERiziv::projectAssociatedPDFPathsForInventorySharedTitles(const QVariantList& inventory,
                                                                         const std::optional<QStringList>& titles)
{
    QSet<QString> paths;
    for (const QVariant& entry : inventory) {
        const QVariantMap item = entry.toMap();
        const QVariantList projects = item.value(QStringLiteral("projects")).toList();
        if (projects.isEmpty())
            continue;
        bool wanted = !titles.has_value();
        for (const QVariant& project : projects) {
            if (wanted)
                break;
            wanted = titles->contains(project.toMap().value(QStringLiteral("title")).toString());
        }
        if (wanted)
            paths.insert(item.value(QStringLiteral("path")).toString());
    }
    return paths;
}

bool RERiziv::isFileAtPathInDictsArrayBOM(const QString& path, const QVariantList& bom)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    if (!info.isFile() || bom.isEmpty())
        return false;
    QString name = info.fileName();
    if (info.dir().dirName() == QLatin1String("Scripts") && !name.startsWith(kScriptPrefix))
        name = kScriptPrefix + name;
    for (const QVariant& entry : bom) {
        const QVariantMap item = entry.toMap();
        if (item.value(QStringLiteral("name")).toString() != name)
            continue;
        const QDateTime date = QDateTime::fromString(item.value(QStringLiteral("date")).toString(), kDateTimeFormat);
        return item.value(QStringLiteral("size")).toString() == QString::number(info.size()) && date.isValid()
            && date.toSecsSinceEpoch() == info.lastModified().toSecsSinceEpoch();
    }
    return false;
}

void RERiziv::addMessageStrToErrorMessageArray(const QString& message, QStringList& messages)
{
    if (!message.isEmpty() && !messages.contains(message))
        messages << message;
}

// ---- Script PDF prefixes -----------------------------------------------------------------

void RERiziv::prefixScriptPDFs(bool prefix)
{
    const QString folder = HistoryUtils::documentsPath() + QStringLiteral("/Scripts");
    const QDir scripts(folder);
    if (!scripts.exists())
        return;
    for (const QString& name : scripts.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        QString renamed;
        if (prefix && !name.startsWith(kScriptPrefix))
            renamed = kScriptPrefix + name;
        else if (!prefix && name.startsWith(kScriptPrefix))
            renamed = withoutLeadingScriptPrefixes(name);
        if (renamed.isEmpty() || renamed == name)
            continue;
        if (!QDir(folder).rename(name, renamed))
            VELL_LOG(QStringLiteral("could not rename '%1' to '%2'").arg(name, renamed));
    }
}

qint64 RERiziv::unprefixAllScriptPDFs()
{
    const QString folder = HistoryUtils::documentsPath() + QStringLiteral("/Scripts");
    QDir scripts(folder);
    if (!scripts.exists())
        return 0;
    qint64 repaired = 0;
    for (const QString& name : scripts.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!name.startsWith(kScriptPrefix))
            continue;
        const QString stripped = withoutLeadingScriptPrefixes(name);
        if (stripped.isEmpty())
            continue;
        if (QFileInfo::exists(scripts.filePath(stripped)) || QFileInfo(scripts.filePath(stripped)).isSymLink()) {
            VELL_LOG(QStringLiteral("unprefixAllScriptPDFs: skipping '%1' - target '%2' already exists").arg(name, stripped));
            continue;
        }
        if (scripts.rename(name, stripped))
            ++repaired;
    }
    if (repaired > 0)
        VELL_LOG(QStringLiteral("unprefixAllScriptPDFs: repaired %1 doubled/prefixed script filename(s)").arg(repaired));
    return repaired;
}
