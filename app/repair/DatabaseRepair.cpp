#include "DatabaseRepair.h"

#include "FileReplacement.h"
#include "Log.h"
#include "VellDAO.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kRepaired = QStringLiteral("DataWasRepaired");
const QString kNotRepaired = QStringLiteral("DataNotRepaired");

// Runs the program to its end; false (after stopping it) when it did not
// start, did not end within the time or ended otherwise than with status 0.
bool runTool(QProcess& process, const QString& program, const QStringList& arguments, int timeoutMs,
             QString* failure)
{
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        *failure = QStringLiteral("'%1' did not start: %2").arg(program, process.errorString());
        return false;
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        *failure = QStringLiteral("'%1' was stopped after %2 ms").arg(program).arg(timeoutMs);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *failure = QStringLiteral("'%1' ended with status %2: %3")
                       .arg(program)
                       .arg(process.exitCode())
                       .arg(QString::fromUtf8(process.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

bool integrityIsOk(const QString& path, QString* failure)
{
    VellDAO dao;
    if (!dao.openOutsideDatabaseAtPath(path)) {
        *failure = QStringLiteral("the rebuilt database does not open");
        return false;
    }
    const bool ran = dao.doQueryAndFetchResultsAs(QStringLiteral("PRAGMA integrity_check"), ResultSingleColumnValues);
    const QVariantList rows = dao.theResults();
    dao.closeDatabase();
    if (!ran || rows.size() != 1 || rows.first().toString().compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0) {
        *failure = QStringLiteral("the rebuilt database fails its integrity check");
        return false;
    }
    return true;
}

// A name beside `path` that nothing has yet.
QString freeSiblingName(const QString& path, const QString& mark)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = QStringLiteral("%1.%2-%3").arg(path, mark, stamp);
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = QStringLiteral("%1.%2-%3-%4").arg(path, mark, stamp).arg(n);
    return candidate;
}

} // namespace

DatabaseRepair::DatabaseRepair(const QString& dataFolder, const QString& fileName, const QString& toolPath)
    : m_dataFolder(dataFolder)
    , m_fileName(fileName)
    , m_toolPath(toolPath.isEmpty() ? defaultToolPath() : toolPath)
{
}

QString DatabaseRepair::defaultToolPath()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    return found.isEmpty() ? QStringLiteral("/usr/bin/sqlite3") : found;
}

bool DatabaseRepair::isCompleteDump(const QByteArray& dump)
{
    if (dump.size() < 17)
        return false;
    return QString::fromUtf8(dump.right(16)).toUpper().contains(QLatin1String("COMMIT;"));
}

QString DatabaseRepair::databasePath() const
{
    return QDir(m_dataFolder).filePath(m_fileName);
}

DatabaseRepair::Outcome DatabaseRepair::run()
{
    Outcome outcome;
    outcome.messageKey = kNotRepaired;
    const QString dumpPath = QDir(m_dataFolder).filePath(QString::fromLatin1(kDumpFileName));

    QProcess dump;
    dump.setWorkingDirectory(m_dataFolder);
    const bool dumped = runTool(dump, m_toolPath, {m_fileName, QStringLiteral(".dump")}, kDumpTimeoutMs, &outcome.failure);
    const QByteArray text = dumped ? dump.readAllStandardOutput() : QByteArray();
    if (dumped && !isCompleteDump(text))
        outcome.failure = QStringLiteral("the dump is incomplete (%1 bytes)").arg(text.size());

    QString rebuiltPath;
    if (dumped && outcome.failure.isEmpty()) {
        QSaveFile file(dumpPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
            outcome.failure = QStringLiteral("'%1' could not be written: %2").arg(dumpPath, file.errorString());
    }
    if (outcome.failure.isEmpty()) {
        rebuiltPath = FileReplacement::siblingPathFor(databasePath());
        QProcess rebuild;
        rebuild.setWorkingDirectory(m_dataFolder);
        rebuild.setStandardInputFile(dumpPath);
        // -bail: the first failed statement ends the rebuild with an error.
        if (runTool(rebuild, m_toolPath, {QStringLiteral("-bail"), rebuiltPath}, m_rebuildTimeoutMs, &outcome.failure))
            integrityIsOk(rebuiltPath, &outcome.failure);
    }

    // Whatever happened, the damaged file leaves its place: a fresh database
    // or the rebuilt one takes it.
    QString keepFailure;
    outcome.keptDamagedPath = keepDamagedFile(&keepFailure);
    if (outcome.keptDamagedPath.isEmpty() && outcome.failure.isEmpty())
        outcome.failure = keepFailure;

    if (outcome.failure.isEmpty()) {
        if (QFile::rename(rebuiltPath, databasePath())) {
            outcome.repaired = true;
            outcome.messageKey = kRepaired;
        } else {
            outcome.failure = QStringLiteral("the rebuilt database could not take the damaged one's place");
        }
    }
    if (!rebuiltPath.isEmpty() && !outcome.repaired) {
        QFile::remove(rebuiltPath);
        QFile::remove(rebuiltPath + QStringLiteral("-journal"));
    }
    QFile::remove(dumpPath);
    if (!outcome.failure.isEmpty())
        VELL_LOG(QStringLiteral("database repair failed: %1").arg(outcome.failure));
    return outcome;
}

// The damaged file and its write-ahead log go to the trash together (a
// new database must never meet the old one's log); the shared-memory file
// is only a cache and goes away.
QString DatabaseRepair::keepDamagedFile(QString* failure)
{
    const QString path = databasePath();
    if (!QFileInfo::exists(path)) {
        *failure = QStringLiteral("the damaged database is gone");
        return QString();
    }
    const QString wal = path + QStringLiteral("-wal");
    QString kept;
    if (QFile::moveToTrash(path, &kept)) {
        QString keptWal;
        if (QFileInfo::exists(wal) && !QFile::moveToTrash(wal, &keptWal))
            QFile::rename(wal, kept.isEmpty() ? freeSiblingName(wal, QStringLiteral("damaged")) : kept + QStringLiteral("-wal"));
        if (kept.isEmpty())
            kept = QStringLiteral("trash");
    } else {
        kept = freeSiblingName(path, QStringLiteral("damaged"));
        if (!QFile::rename(path, kept)) {
            *failure = QStringLiteral("the damaged database could not be moved aside");
            return QString();
        }
        if (QFileInfo::exists(wal))
            QFile::rename(wal, kept + QStringLiteral("-wal"));
    }
    // A log that could not follow its file must not meet the new database.
    if (QFileInfo::exists(wal) && QFile::remove(wal))
        VELL_LOG(QStringLiteral("the damaged database's write-ahead log could not be kept and was removed"));
    QFile::remove(path + QStringLiteral("-shm"));
    VELL_LOG(QStringLiteral("the damaged database is kept as '%1'").arg(kept));
    return kept;
}
