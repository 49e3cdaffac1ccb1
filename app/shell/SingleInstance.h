#pragma once

// One running program per user. The first launch listens on a local socket
// of the user's own (in the user's runtime folder, or a user-only socket in
// the temporary folder); a later launch hands its file paths to it and ends,
// so a document opened from the file manager while the program runs goes to
// the window that is already open.
//
// The socket is readable and writable by its user alone, so no other user
// can send requests. A request is one line of JSON, {"paths": [...]}, of at
// most kMaxRequestBytes; the running instance answers "OK" once it has taken
// the request. Paths are made absolute by the launch that sends them.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kMaxRequestBytes = 1 << 20;

    enum class Role {
        Forwarded,       // a running instance took the paths: this launch ends
        RunningInstance, // this launch is the running instance now
        Alone,           // neither: the socket could not be made; run without it
    };

    // The per-user socket path of the program.
    static QString defaultServerName();

    explicit SingleInstance(const QString& serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    QString serverName() const { return m_serverName; }

    // Hands the paths to a running instance, or becomes the running
    // instance. A lock file keeps two launches at the same moment from both
    // becoming it.
    Role claim(const QStringList& paths, int timeoutMs = 3000);

    // Only the sending half of claim: true when a running instance took the
    // paths.
    bool forwardToRunningInstance(const QStringList& paths, int timeoutMs = 3000);

    // The wire form of a request, and its reading (nullopt-like: false when
    // the line is no request).
    static QByteArray encodeRequest(const QStringList& paths);
    static bool decodeRequest(const QByteArray& line, QStringList* paths);

signals:
    // A later launch asked for these paths (empty when it only started).
    void launchRequested(const QStringList& paths);

private:
    bool listen();
    void readRequest(QLocalSocket* socket);

    QString m_serverName;
    std::unique_ptr<QLocalServer> m_server;
};
