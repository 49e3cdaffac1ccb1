#include "CompanionDatabaseCopy.h"

#include "Log.h"
#include "VellDAO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

constexpr const char* kCopyFolderTemplate = "companion-import-XXXXXX";
constexpr const char* kNeutralCopyName = "companion.sql";

// The copy keeps the original's name, so that what is said of the copy
// (an import refused, a file that is no log) names the user's file. The
// name of the application's own database is not kept: the upgrade takes a
// file of that name for the main database.
QString copyNameFor(const QFileInfo& source)
{
    const QString name = source.fileName();
    if (name.isEmpty() || name.compare(QLatin1String(VellDAO::kMainDatabaseName), Qt::CaseInsensitive) == 0)
        return QLatin1String(kNeutralCopyName);
    return name;
}

bool copyFile(const QString& source, const QString& destination)
{
    QFile input(source);
    if (input.copy(destination)) {
        // The copy is ours to open read-write even when the original is read-only.
        QFile::setPermissions(destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    }
    VELL_LOG(QStringLiteral("could not copy %1: %2").arg(source, input.errorString()));
    return false;
}

} // namespace

CompanionDatabaseCopy::CompanionDatabaseCopy(const QString& sourcePath)
{
    const QFileInfo source(sourcePath);
    if (!source.isFile() || !source.isReadable()) {
        VELL_LOG(QStringLiteral("no readable database file at %1").arg(sourcePath));
        return;
    }
    m_folder = std::make_unique<QTemporaryDir>(VellDAO::defaultDataFolder() + QLatin1Char('/')
                                               + QLatin1String(kCopyFolderTemplate));
    if (!m_folder->isValid()) {
        VELL_LOG(QStringLiteral("could not make a folder for the copy of %1: %2")
                     .arg(sourcePath, m_folder->errorString()));
        m_folder.reset();
        return;
    }
    const QString copy = m_folder->filePath(copyNameFor(source));
    if (!copyFile(source.absoluteFilePath(), copy))
        return;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString companion = source.absoluteFilePath() + QLatin1String(suffix);
        if (QFileInfo(companion).isFile() && !copyFile(companion, copy + QLatin1String(suffix)))
            return;
    }
    m_path = copy;
}

CompanionDatabaseCopy::~CompanionDatabaseCopy() = default;

QStringList CompanionDatabaseCopy::removeLeftovers()
{
    // The names QTemporaryDir gives the template, and nothing else.
    static const QRegularExpression form(QStringLiteral("^companion-import-[A-Za-z0-9]{6}$"));
    const QDir data(VellDAO::defaultDataFolder());
    QStringList removed;
    for (const QFileInfo& item : data.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (item.isSymLink() || !form.match(item.fileName()).hasMatch())
            continue;
        if (QDir(item.absoluteFilePath()).removeRecursively())
            removed << item.absoluteFilePath();
        else
            VELL_LOG(QStringLiteral("could not remove the left-over copy %1").arg(item.absoluteFilePath()));
    }
    return removed;
}
