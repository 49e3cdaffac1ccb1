#include "HistoryUtilsZip.h"

#include "FileReplacement.h"
#include "HistoryUtilsFiles.h"
#include "Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace HistoryUtils {

namespace {

// Reading never changes the archive, so a read handle is discarded rather
// than closed (closing would try to write it back).
struct ArchiveDiscarder {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveDiscarder>;

struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

constexpr qint64 kReadPieceSize = 16384;

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

Archive openArchive(const QString& path, QString* errorText)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive)
        *errorText = zipErrorText(code);
    return Archive(archive);
}

// Names are UTF-8 when they decode as such; older archivers wrote GB 18030.
QString entryName(zip_t* archive, zip_uint64_t index)
{
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (!raw)
        return QString();
    const QByteArray bytes(raw);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString name = utf8.decode(bytes);
    if (!utf8.hasError())
        return name;
    QStringDecoder gb18030("GB18030");
    return gb18030.isValid() ? QString(gb18030.decode(bytes)) : QString::fromLatin1(bytes);
}

bool isSymbolicLinkEntry(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0)
        return false;
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// The entry's path as plain components, or nullopt when it must be skipped:
// empty, absolute, or climbing out with "..".
std::optional<QStringList> safeComponents(QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return std::nullopt;
    QStringList components;
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QStringLiteral(".."))
            return std::nullopt;
        if (part != QStringLiteral("."))
            components << part;
    }
    if (components.isEmpty())
        return std::nullopt;
    return components;
}

struct PlannedEntry {
    zip_uint64_t index = 0;
    QStringList components;
    bool isFolder = false;
    quint64 size = 0;
};

// Makes the folders of components under root, one at a time, refusing any
// that is a link or not a folder, so nothing can lead outside root.
bool makeFoldersInside(const QString& root, const QStringList& components, QString* path)
{
    QString current = root;
    for (const QString& component : components) {
        current += QLatin1Char('/') + component;
        const QFileInfo info(current);
        if (info.isSymLink())
            return false;
        if (info.exists()) {
            if (!info.isDir())
                return false;
            continue;
        }
        if (!QDir().mkdir(current))
            return false;
    }
    *path = current;
    return true;
}

class Unpacker
{
public:
    Unpacker(zip_t* archive, const QString& destPath)
        : m_archive(archive), m_destPath(destPath)
    {
    }

    bool run()
    {
        std::vector<PlannedEntry> plan;
        if (!makePlan(&plan))
            return false;
        for (const PlannedEntry& entry : plan) {
            if (!unpackEntry(entry))
                return false;
        }
        return true;
    }

    QString errorText() const { return m_error; }

private:
    bool makePlan(std::vector<PlannedEntry>* plan)
    {
        const zip_int64_t count = zip_get_num_entries(m_archive, 0);
        quint64 total = 0;
        for (zip_int64_t i = 0; i < count; ++i) {
            const auto index = static_cast<zip_uint64_t>(i);
            const QString name = entryName(m_archive, index);
            if (isSymbolicLinkEntry(m_archive, index)) {
                VELL_LOG(QStringLiteral("skipping entry '%1': it is a symbolic link").arg(name));
                continue;
            }
            const std::optional<QStringList> components = safeComponents(name);
            if (!components) {
                VELL_LOG(QStringLiteral("skipping entry '%1': not a plain path inside the archive").arg(name));
                continue;
            }
            zip_stat_t stat;
            zip_stat_init(&stat);
            if (zip_stat_index(m_archive, index, 0, &stat) != 0) {
                m_error = QString::fromUtf8(zip_strerror(m_archive));
                return false;
            }
            PlannedEntry entry;
            entry.index = index;
            entry.components = *components;
            entry.isFolder = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
            entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
            total += entry.size;
            plan->push_back(entry);
        }
        const QStorageInfo volume(m_destPath);
        m_available = volume.isValid() ? static_cast<quint64>(volume.bytesAvailable()) : 0;
        if (total > m_available) {
            m_error = QStringLiteral("the archive needs %1 bytes, only %2 are free")
                          .arg(QString::number(total), QString::number(m_available));
            return false;
        }
        return checkPassword(*plan);
    }

    // Opening the first file checks the password (AES keeps a verifier per
    // entry), so a wrong one is refused before anything is written.
    bool checkPassword(const std::vector<PlannedEntry>& plan)
    {
        for (const PlannedEntry& entry : plan) {
            if (entry.isFolder)
                continue;
            if (Entry(zip_fopen_index(m_archive, entry.index, 0)))
                return true;
            m_error = QStringLiteral("%1: %2").arg(entry.components.join(QLatin1Char('/')),
                                                   QString::fromUtf8(zip_strerror(m_archive)));
            return false;
        }
        return true;
    }

    bool unpackEntry(const PlannedEntry& entry)
    {
        const QString name = entry.components.join(QLatin1Char('/'));
        QString target;
        const QStringList folders = entry.isFolder ? entry.components : entry.components.mid(0, entry.components.size() - 1);
        if (!makeFoldersInside(m_destPath, folders, &target)) {
            VELL_LOG(QStringLiteral("skipping entry '%1': its folder leads through a link or a file").arg(name));
            return true;
        }
        if (entry.isFolder)
            return true;
        target = m_destPath + QLatin1Char('/') + name;
        if (QFileInfo(target).isDir() && !QFileInfo(target).isSymLink()) {
            VELL_LOG(QStringLiteral("skipping entry '%1': a folder of that name is there").arg(name));
            return true;
        }
        Entry file(zip_fopen_index(m_archive, entry.index, 0));
        if (!file) {
            m_error = QStringLiteral("%1: %2").arg(name, QString::fromUtf8(zip_strerror(m_archive)));
            return false;
        }
        const QString sibling = FileReplacement::siblingPathFor(target);
        if (!writeEntry(file.get(), name, sibling) || !FileReplacement::replaceWithSibling(sibling, target, &m_error)) {
            FileReplacement::removeItem(sibling);
            return false;
        }
        return true;
    }

    bool writeEntry(zip_file_t* file, const QString& name, const QString& sibling)
    {
        QFile out(sibling);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_error = QStringLiteral("%1: %2").arg(sibling, out.errorString());
            return false;
        }
        char buffer[kReadPieceSize];
        for (;;) {
            const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
            if (got < 0) {
                m_error = QStringLiteral("%1: %2").arg(name, QString::fromUtf8(zip_file_strerror(file)));
                return false;
            }
            if (got == 0)
                break;
            // Sizes in the archive's directory can lie; count what arrives.
            m_written += static_cast<quint64>(got);
            if (m_written > m_available) {
                m_error = QStringLiteral("%1: the unpacked data would exceed the free space").arg(name);
                return false;
            }
            if (out.write(buffer, got) != got) {
                m_error = QStringLiteral("%1: %2").arg(sibling, out.errorString());
                return false;
            }
        }
        if (!out.flush()) {
            m_error = QStringLiteral("%1: %2").arg(sibling, out.errorString());
            return false;
        }
        return true;
    }

    zip_t* m_archive;
    QString m_destPath;
    QString m_error;
    quint64 m_available = 0;
    quint64 m_written = 0;
};

bool unpackArchive(const QString& archivePath, const QString& destPath, const QString& password)
{
    QString error;
    Archive archive = openArchive(archivePath, &error);
    if (archive && !password.isEmpty() && zip_set_default_password(archive.get(), password.toUtf8().constData()) != 0)
        error = QString::fromUtf8(zip_strerror(archive.get()));
    if (archive && error.isEmpty()) {
        Unpacker unpacker(archive.get(), QFileInfo(destPath).absoluteFilePath());
        if (unpacker.run())
            return true;
        error = unpacker.errorText();
    }
    VELL_LOG(QStringLiteral("theError  '%1'").arg(error));
    return false;
}

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..")
        && !name.contains(QLatin1Char('/'));
}

} // namespace

bool unzipFileAtPathToDestPath(const QString& archivePath, const QString& destPath)
{
    return unzipFileAtPathToDestPathOnlySaveFilesInArray(archivePath, destPath, std::nullopt);
}

bool unzipFileAtPathToDestPathOnlySaveFilesInArray(const QString& archivePath, const QString& destPath,
                                                   const std::optional<QStringList>& names)
{
    return unzipFileAtPathToDestPathWithPassword(archivePath, destPath, QString(), names);
}

bool unzipFileAtPathToDestPathWithPassword(const QString& archivePath, const QString& destPath,
                                           const QString& password, const std::optional<QStringList>& names)
{
    if (archivePath.isEmpty() || destPath.isEmpty())
        return false;
    createDirectoryAtPath(destPath);
    if (!names)
        return unpackArchive(archivePath, destPath, password);

    // A fresh folder per unpacking, so two at once cannot meet and nothing is
    // left from an earlier one.
    QTemporaryDir staging(QDir::tempPath() + QStringLiteral("/CV8-XXXXXX"));
    if (!staging.isValid()) {
        VELL_LOG(QStringLiteral("theError  '%1'").arg(staging.errorString()));
        return false;
    }
    if (!unpackArchive(archivePath, staging.path(), password))
        return false;
    // An item that was unpacked but could not be put in place is a failure:
    // the caller would go on without it.
    bool moved = true;
    for (const QString& name : *names) {
        const QString item = staging.filePath(name);
        const QFileInfo info(item);
        if (isPlainName(name) && (info.exists() || info.isSymLink())
            && !moveItemAtPathToDestPath(item, QDir(destPath).filePath(name))) {
            VELL_LOG(QStringLiteral("could not move %1 into %2").arg(name, destPath));
            moved = false;
        }
    }
    return moved;
}

std::optional<QByteArray> dataForEntryNamedInZipFileAtPath(const QString& name, const QString& archivePath)
{
    if (name.isEmpty() || archivePath.isEmpty() || !QFileInfo(archivePath).isFile())
        return std::nullopt;
    QString error;
    Archive archive = openArchive(archivePath, &error);
    if (!archive) {
        VELL_LOG(QStringLiteral("%1: %2").arg(archivePath, error));
        return std::nullopt;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        QString entry = entryName(archive.get(), index);
        entry.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString lastComponent = entry.section(QLatin1Char('/'), -1);
        if (lastComponent.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        Entry file(zip_fopen_index(archive.get(), index, 0));
        if (!file)
            return std::nullopt;
        QByteArray bytes;
        char buffer[kReadPieceSize];
        for (;;) {
            const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
            if (got < 0)
                return std::nullopt;
            if (got == 0)
                return bytes;
            bytes.append(buffer, static_cast<qsizetype>(got));
        }
    }
    return std::nullopt;
}

namespace {

class ArchiveWriter
{
public:
    ArchiveWriter(zip_t* archive, const QByteArray& password)
        : m_archive(archive), m_password(password)
    {
    }

    bool addItem(const QString& path, const QString& nameInArchive)
    {
        const QFileInfo info(path);
        if (info.isSymLink()) {
            VELL_LOG(QStringLiteral("not archiving the link '%1'").arg(path));
            return true;
        }
        if (info.isDir()) {
            if (zip_dir_add(m_archive, (nameInArchive + QLatin1Char('/')).toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0)
                return failed(path);
            const QStringList children = QDir(path).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString& child : children) {
                if (!addItem(path + QLatin1Char('/') + child, nameInArchive + QLatin1Char('/') + child))
                    return false;
            }
            return true;
        }
        if (!info.isFile()) {
            m_error = QStringLiteral("%1: not a file, folder or link").arg(path);
            return false;
        }
        zip_source_t* source = zip_source_file(m_archive, QFile::encodeName(path).constData(), 0, -1);
        if (!source)
            return failed(path);
        const zip_int64_t index = zip_file_add(m_archive, nameInArchive.toUtf8().constData(), source,
                                               ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            return failed(path);
        }
        const auto entry = static_cast<zip_uint64_t>(index);
        struct stat status {};
        const zip_uint32_t permissions = ::stat(QFile::encodeName(path).constData(), &status) == 0 ? (status.st_mode & 07777) : 0644;
        const zip_uint32_t mode = S_IFREG | permissions;
        zip_file_set_external_attributes(m_archive, entry, 0, ZIP_OPSYS_UNIX, mode << 16);
        if (!m_password.isEmpty()
            && zip_file_set_encryption(m_archive, entry, ZIP_EM_AES_256, m_password.constData()) != 0)
            return failed(path);
        return true;
    }

    QString errorText() const { return m_error; }

private:
    bool failed(const QString& path)
    {
        m_error = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(zip_strerror(m_archive)));
        return false;
    }

    zip_t* m_archive;
    QByteArray m_password;
    QString m_error;
};

} // namespace

bool createZipFileAtPathWithFilePathsInArrayWithPassword(const QString& zipPath, const QStringList& paths,
                                                         const QString& password)
{
    return createZipFileAtPathWithFilePathsInArrayWithPasswordProgress(zipPath, paths, password, {});
}

namespace {

// Progress in thousandths: fine enough for a bar, coarse enough not to
// flood the receiver.
constexpr qint64 kProgressParts = 1000;

void reportZipProgress(zip_t*, double fraction, void* state)
{
    const auto* handler = static_cast<const ZipProgressHandler*>(state);
    (*handler)(std::clamp<qint64>(qRound64(fraction * kProgressParts), 0, kProgressParts), kProgressParts);
}

} // namespace

bool createZipFileAtPathWithFilePathsInArrayWithPasswordProgress(const QString& zipPath, const QStringList& paths,
                                                                 const QString& password,
                                                                 const ZipProgressHandler& progress)
{
    if (zipPath.isEmpty() || paths.isEmpty())
        return false;
    // Built beside the destination and renamed over it once complete.
    const QString sibling = FileReplacement::siblingPathFor(zipPath);
    int code = 0;
    Archive archive(zip_open(QFile::encodeName(sibling).constData(), ZIP_CREATE | ZIP_EXCL, &code));
    if (!archive) {
        VELL_LOG(QStringLiteral("%1: %2").arg(zipPath, zipErrorText(code)));
        return false;
    }
    const QByteArray passwordBytes = password.toUtf8();
    ArchiveWriter writer(archive.get(), passwordBytes);
    QString error;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink()) {
            error = QStringLiteral("no file at '%1'").arg(path);
            break;
        }
        if (!writer.addItem(path, info.fileName())) {
            error = writer.errorText();
            break;
        }
    }
    if (error.isEmpty()) {
        if (progress)
            zip_register_progress_callback_with_state(archive.get(), 0.01, reportZipProgress, nullptr,
                                                      const_cast<ZipProgressHandler*>(&progress));
        if (zip_close(archive.get()) == 0) {
            archive.release();
            if (FileReplacement::replaceWithSibling(sibling, zipPath, &error))
                return true;
        } else {
            error = QString::fromUtf8(zip_strerror(archive.get()));
        }
    }
    FileReplacement::removeItem(sibling);
    VELL_LOG(QStringLiteral("could not write the archive %1: %2").arg(zipPath, error));
    return false;
}

namespace {

bool isDriveLetter(const QString& component)
{
    return component.size() == 2 && component.at(1) == QLatin1Char(':') && component.at(0).isLetter();
}

StrictUnzipResult strictFailure(StrictUnzipStatus status, const QString& errorText)
{
    StrictUnzipResult result;
    result.status = status;
    result.errorText = errorText;
    VELL_LOG(errorText);
    return result;
}

quint64 freeBytesAt(const QString& folder)
{
    const QStorageInfo volume(folder);
    return volume.isValid() && volume.isReady() ? static_cast<quint64>(volume.bytesAvailable()) : 0;
}

} // namespace

StrictUnzipResult unzipOnlyTopLevelFileNamed(const QString& archivePath, const QString& destFolder,
                                             const QString& expectedName, const StrictUnzipLimits& limits)
{
    using Status = StrictUnzipStatus;
    if (archivePath.isEmpty() || destFolder.isEmpty() || !isPlainName(expectedName))
        return strictFailure(Status::Unreadable, QStringLiteral("nothing to unpack"));
    QString error;
    Archive archive = openArchive(archivePath, &error);
    if (!archive)
        return strictFailure(Status::Unreadable, QStringLiteral("%1: %2").arg(archivePath, error));

    // Every entry is judged before anything is written: one hostile entry
    // makes the whole archive suspect.
    std::optional<zip_uint64_t> found;
    quint64 declaredSize = 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const QString name = entryName(archive.get(), index);
        if (isSymbolicLinkEntry(archive.get(), index))
            return strictFailure(Status::UnsafeEntry, QStringLiteral("refused archive: '%1' is a symbolic link").arg(name));
        const std::optional<QStringList> components = safeComponents(name);
        if (!components || isDriveLetter(components->constFirst()))
            return strictFailure(Status::UnsafeEntry,
                                 QStringLiteral("refused archive: '%1' is not a plain path inside it").arg(name));
        const bool isFolder = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        if (isFolder || *components != QStringList{expectedName})
            continue;
        if (found)
            return strictFailure(Status::UnsafeEntry, QStringLiteral("refused archive: '%1' is in it twice").arg(name));
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0)
            return strictFailure(Status::Unreadable, QString::fromUtf8(zip_strerror(archive.get())));
        found = index;
        declaredSize = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    }
    if (!found)
        return strictFailure(Status::MissingItem, QStringLiteral("no top-level '%1' in %2").arg(expectedName, archivePath));

    if (!createDirectoryAtPath(destFolder) || !QFileInfo(destFolder).isDir() || QFileInfo(destFolder).isSymLink())
        return strictFailure(Status::CannotPlace, QStringLiteral("the folder '%1' cannot be made").arg(destFolder));
    const quint64 freeBytes = limits.freeBytes ? *limits.freeBytes : freeBytesAt(destFolder);
    const auto tooLarge = [&](quint64 size) {
        return strictFailure(Status::TooLarge, QStringLiteral("'%1' would unpack to %2 bytes, more than %3")
                                                   .arg(expectedName, QString::number(size),
                                                        QString::number(limits.maxUnpackedBytes)));
    };
    const auto noSpace = [&](quint64 size) {
        return strictFailure(Status::NoDiskSpace, QStringLiteral("'%1' needs %2 bytes, only %3 are free")
                                                      .arg(expectedName, QString::number(size), QString::number(freeBytes)));
    };
    if (declaredSize > limits.maxUnpackedBytes)
        return tooLarge(declaredSize);
    if (declaredSize > freeBytes)
        return noSpace(declaredSize);

    // A fresh folder per unpacking: nothing of an earlier or a parallel one
    // can be picked up, and the file reaches its place by one rename.
    QTemporaryDir staging(QDir(destFolder).filePath(QStringLiteral(".unzip-XXXXXX")));
    if (!staging.isValid())
        return strictFailure(Status::CannotPlace, staging.errorString());
    const QString unpacked = staging.filePath(expectedName);
    Entry file(zip_fopen_index(archive.get(), *found, 0));
    if (!file)
        return strictFailure(Status::Unreadable, QString::fromUtf8(zip_strerror(archive.get())));
    QFile out(unpacked);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return strictFailure(Status::CannotPlace, QStringLiteral("%1: %2").arg(unpacked, out.errorString()));
    quint64 written = 0;
    char buffer[kReadPieceSize];
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
        if (got < 0)
            return strictFailure(Status::Unreadable,
                                 QStringLiteral("%1: %2").arg(expectedName, QString::fromUtf8(zip_file_strerror(file.get()))));
        if (got == 0)
            break;
        written += static_cast<quint64>(got);
        if (written > limits.maxUnpackedBytes)
            return tooLarge(written);
        if (written > freeBytes)
            return noSpace(written);
        if (out.write(buffer, got) != got)
            return strictFailure(Status::CannotPlace, QStringLiteral("%1: %2").arg(unpacked, out.errorString()));
    }
    out.close();
    if (out.error() != QFileDevice::NoError)
        return strictFailure(Status::CannotPlace, QStringLiteral("%1: %2").arg(unpacked, out.errorString()));
    const QString destPath = QDir(destFolder).filePath(expectedName);
    if (!FileReplacement::replaceWithSibling(unpacked, destPath, &error))
        return strictFailure(Status::CannotPlace, QStringLiteral("%1: %2").arg(destPath, error));
    StrictUnzipResult result;
    result.status = Status::Unpacked;
    result.path = destPath;
    result.unpackedSize = written;
    return result;
}

bool isAes256Supported()
{
    return zip_encryption_method_supported(ZIP_EM_AES_256, 1) && zip_encryption_method_supported(ZIP_EM_AES_256, 0);
}

} // namespace HistoryUtils
