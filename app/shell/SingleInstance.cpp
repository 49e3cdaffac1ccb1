#include "SingleInstance.h"

#include "Log.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {
const QByteArray kAcknowledgement = QByteArrayLiteral("OK\n");
const char* const kSocketName = "corvantide-vividodi.sock";
} // namespace

QString SingleInstance::defaultServerName()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(QString::fromLatin1(kSocketName));
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("corvantide-vividodi-%1.sock").arg(static_cast<qulonglong>(::getuid())));
}

SingleInstance::SingleInstance(const QString& serverName, QObject* parent)
    : QObject(parent)
    , m_serverName(serverName)
{
}

SingleInstance::~SingleInstance() = default;

QByteArray SingleInstance::encodeRequest(const QStringList& paths)
{
    QJsonObject request;
    request.insert(QStringLiteral("paths"), QJsonArray::fromStringList(paths));
    return QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
}

bool SingleInstance::decodeRequest(const QByteArray& line, QStringList* paths)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonValue value = document.object().value(QStringLiteral("paths"));
    if (!value.isArray())
        return false;
    QStringList result;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString())
            return false;
        result << item.toString();
    }
    if (paths)
        *paths = result;
    return true;
}

bool SingleInstance::forwardToRunningInstance(const QStringList& paths, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(encodeRequest(paths));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
        answer += socket.readAll();
    }
    return answer.startsWith(kAcknowledgement);
}

SingleInstance::Role SingleInstance::claim(const QStringList& paths, int timeoutMs)
{
    QLockFile lock(m_serverName + QStringLiteral(".lock"));
    const bool locked = lock.tryLock(timeoutMs);
    if (forwardToRunningInstance(paths, timeoutMs))
        return Role::Forwarded;
    if (!locked)
        VELL_LOG(QStringLiteral("could not lock '%1'; listening all the same").arg(lock.fileName()));
    return listen() ? Role::RunningInstance : Role::Alone;
}

bool SingleInstance::listen()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered, so a socket file left by a program that died is stale.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)) {
        VELL_LOG(QStringLiteral("cannot listen on '%1': %2").arg(m_serverName, m_server->errorString()));
        m_server.reset();
        return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
            readRequest(socket);
        }
    });
    return true;
}

void SingleInstance::readRequest(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequestBytes) {
            VELL_LOG(QStringLiteral("dropped a launch request longer than %1 bytes").arg(kMaxRequestBytes));
            socket->abort();
        }
        return;
    }
    const QByteArray line = socket->readLine(kMaxRequestBytes);
    QStringList paths;
    if (!decodeRequest(line, &paths)) {
        VELL_LOG(QStringLiteral("dropped a launch request that is not one"));
        socket->abort();
        return;
    }
    socket->write(kAcknowledgement);
    socket->flush();
    emit launchRequested(paths);
}
