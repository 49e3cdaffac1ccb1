#include "SecretServiceKeychain.h"

#include "Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

enum class JobOutcome { Done, NotFound, Unavailable };

// Runs a QtKeychain job to its end; the jobs report through the event loop.
JobOutcome runJob(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    switch (job.error()) {
    case QKeychain::NoError:
        return JobOutcome::Done;
    case QKeychain::EntryNotFound:
        return JobOutcome::NotFound;
    default:
        return JobOutcome::Unavailable;
    }
}

bool onApplicationThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

bool SecretServiceKeychain::sessionBusLooksAvailable()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

bool SecretServiceKeychain::usesMemory()
{
    if (m_unavailable)
        return true;
    if (!sessionBusLooksAvailable()) {
        switchToMemory(QStringLiteral("no session bus"));
        return true;
    }
    // The jobs report through the application's event loop, on its thread.
    if (!QCoreApplication::instance()) {
        switchToMemory(QStringLiteral("no application object"));
        return true;
    }
    if (!onApplicationThread()) {
        VELL_LOG(QStringLiteral("ERROR: keychain used off the main thread; this secret is kept in memory only"));
        return true;
    }
    return false;
}

void SecretServiceKeychain::switchToMemory(const QString& reason)
{
    if (!m_unavailable.exchange(true))
        VELL_LOG(QStringLiteral("No Secret Service answers (%1); secrets are kept in memory for this run only and will not be saved").arg(reason));
}

std::optional<QString> SecretServiceKeychain::readPassword(const QString& service, const QString& account)
{
    if (usesMemory())
        return m_memory.readPassword(service, account);
    QKeychain::ReadPasswordJob job(service);
    job.setKey(account);
    switch (runJob(job)) {
    case JobOutcome::Done:
        return job.textData();
    case JobOutcome::NotFound:
        return std::nullopt;
    case JobOutcome::Unavailable:
        break;
    }
    switchToMemory(job.errorString());
    return m_memory.readPassword(service, account);
}

bool SecretServiceKeychain::writePassword(const QString& service, const QString& account, const QString& secret)
{
    if (usesMemory())
        return m_memory.writePassword(service, account, secret);
    QKeychain::WritePasswordJob job(service);
    job.setKey(account);
    job.setTextData(secret);
    if (runJob(job) == JobOutcome::Done)
        return true;
    switchToMemory(job.errorString());
    return m_memory.writePassword(service, account, secret);
}

bool SecretServiceKeychain::deletePassword(const QString& service, const QString& account)
{
    m_memory.deletePassword(service, account);
    if (usesMemory())
        return true;
    QKeychain::DeletePasswordJob job(service);
    job.setKey(account);
    const JobOutcome outcome = runJob(job);
    if (outcome == JobOutcome::Unavailable) {
        switchToMemory(job.errorString());
        return false;
    }
    return true;
}
