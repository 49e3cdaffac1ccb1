#pragma once

// The HTTP layer under the cloud client: form POSTs of signed envelopes,
// multipart uploads of an envelope with a file, and GET downloads of files
// whose addresses came in earlier replies. It reports progress, failure and
// the complete body to its delegate and never looks at HTTP status codes or
// parses a reply.
//
// Every request keeps its own state (URL, response, body), so overlapping
// requests never mix their bodies. All work and every callback happen on the
// thread that owns the session (the main thread).
//
// Addresses: TLS verification is never switched off, and a plain http
// address is sent only to a loopback host (the test service); any other
// request fails. A POST (which carries the session token or the password's
// digest) follows a redirect only to its own scheme, host and port; a GET
// only to https (or, from the loopback test service, to another loopback
// address). Cookies are neither kept nor sent: the protocol has none.
//
// Answers are asked for uncompressed, so what is counted is what arrives.
//
// Bounds: every answer is counted as it arrives and stopped once it passes
// its cap (a stated length above the cap stops it before any byte is read),
// and every request ends by an overall deadline as well as by its
// inactivity time-out; either ends it as a transfer failure.

#include "HistoryUtilsZip.h"
#include "VellServerSessionDelegate.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QUrl;

class VellServerSession : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* kMultipartBoundary = "----WebKitFormBoundarycC4YiaUFwM44F6rT";
    // Inactivity time-outs: the longest pause allowed between two pieces.
    static constexpr int kFormPostTimeoutSeconds = 120;
    static constexpr int kDownloadTimeoutSeconds = 240;

    // The longest replies of the service, a page of the backups list or the
    // group list, hold some tens of items of well under a kilobyte each; no
    // real reply comes near 4 MiB, which is still small to hold in memory.
    // Any answer of type application/xml is held to it, a GET's included.
    static constexpr qint64 kMaxReplyBytes = qint64(4) << 20;
    // A download is written to disk as it arrives and only one file is ever
    // taken from it, so it is held to the cap the unpacking puts on that file.
    static constexpr qint64 kMaxDownloadBytes = qint64(HistoryUtils::kMaxUnpackedDownloadBytes);
    // What the network layer may hold of an answer before it is read: the
    // socket is read no further until this much is taken, so a fast sender
    // cannot fill memory ahead of the disk.
    static constexpr qint64 kReadBufferBytes = qint64(1) << 20;

    // Overall deadlines, from a request's start to its last byte. The
    // inactivity time-outs end a transfer that stalls; these end one that
    // trickles on. Tests shorten them.
    struct Deadlines {
        // A form POST and its reply of a few kilobytes: the two minutes the
        // inactivity time-out allows a single pause.
        int replyMs = 120 * 1000;
        // A multipart upload or a download: an hour lets the largest
        // download accepted (kMaxDownloadBytes) arrive at 10 Mbit/s.
        int transferMs = 60 * 60 * 1000;
    };
    // Progress is reported only for transfers larger than this.
    static constexpr qint64 kProgressThresholdBytes = 1024;
    static constexpr qint64 kMultipartChunkBytes = 65536;

    explicit VellServerSession(QObject* parent = nullptr);
    ~VellServerSession() override;

    VellServerSessionDelegate* vellServerDelegate() const { return m_delegate; }
    // Not owned.
    void setVellServerDelegate(VellServerSessionDelegate* delegate) { m_delegate = delegate; }
    bool loggingEnabled() const { return m_loggingEnabled; }
    void setLoggingEnabled(bool enabled) { m_loggingEnabled = enabled; }
    // Sent as "User-Agent" when not empty.
    QString customUserAgent() const { return m_customUserAgent; }
    void setCustomUserAgent(const QString& agent) { m_customUserAgent = agent; }
    // The URL of the last request started.
    QString currentURLstr() const { return m_currentURLstr; }
    // True while a request of sendDataStrForAppDeviceToBaseURLPath or
    // postDataStrKeyForAppDeviceToBaseURLPath is in flight.
    bool downloadingNow() const { return m_downloadingNow; }
    // The temporary multipart body of the last upload in flight.
    QString uploadTempFilePath() const { return m_uploadTempFilePath; }
    // Where download bodies are written while they arrive (the system's
    // temporary folder until set); placing a finished download is then a
    // rename within one file system.
    QString downloadFolder() const;
    void setDownloadFolder(const QString& folder) { m_downloadFolder = folder; }
    int requestsInFlight() const { return static_cast<int>(m_requests.size()); }
    const Deadlines& deadlines() const { return m_deadlines; }
    void setDeadlines(const Deadlines& deadlines) { m_deadlines = deadlines; }

    // Requests. A GET is held to maxBytes (to kMaxReplyBytes when its answer
    // is XML).
    void dataFromURLstring(const QString& urlString, qint64 maxBytes = kMaxDownloadBytes);
    void postDataToURLstr(const QString& body, const QString& urlString);
    // An empty path sends the form text as a form POST; otherwise a multipart
    // upload of the envelope (the form text without "cvcAPIData=") and the file.
    void postRERizivDataFileAtPathToURLstr(const QString& formText, const QString& filePath, const QString& urlString);
    void postFileAtPathToURLstr(const QString& filePath, const QString& urlString);
    void sendDataStrForAppDeviceToBaseURLPath(const QString& data, const QString& appDevice, const QString& baseURL,
                                              const QString& path);
    void postDataStrKeyForAppDeviceToBaseURLPath(const QString& data, const QString& key, const QString& appDevice,
                                                 const QString& baseURL, const QString& path);
    void postDataKeyFromURLstr(const QString& data, const QString& key, const QString& urlString);

    // The only reading of the service's XML: no attributes, no entities, no
    // nesting. The text inside the first element of that name, or "".
    static QString taggedDataFromStr(const QString& tag, const QString& text);
    // The texts of a run of elements of that name; one empty text when the
    // text has no such element, none for its empty-element form.
    static QStringList taggedArrayFromStr(const QString& tag, const QString& text);
    static QString mimeContentTypeForPath(const QString& path);
    // MD5 (32 lower-case hex digits) of data + secret, the secret cut at a NUL.
    static QString hashKeyForDataSecret(const QString& data, const QString& secret);
    // SHA-1 (40 lower-case hex digits) of data + secret.
    static QString sha1HashKeyForDataSecret(const QString& data, const QString& secret);
    static QString createEncodedString(const QByteArray& bytes);

    // The multipart pieces before the file's bytes, and the closing piece.
    // fieldName is "attachment" for an envelope upload, "file" for a file alone
    // (which has no envelope part: pass a null envelope).
    static QList<QByteArray> multipartPrefixParts(const QString& envelope, const QString& fieldName,
                                                  const QString& fileName, const QString& mimeType);
    static QByteArray multipartSuffix();
    // Streams prefix, source file (in 64 KiB pieces) and suffix into a new
    // file named by a fresh UUID in the temporary folder; its path, or empty
    // (nothing left behind) when any step fails.
    static QString CV_writeMultipartBodyToTempFileWithPrefixPartsSourceFilePathSuffix(
        const QList<QByteArray>& prefixParts, const QString& sourceFilePath, const QByteArray& suffix);
    static bool CV_writeAllBytesLengthToStream(const char* bytes, qint64 length, QIODevice* stream);

private:
    struct Request;

    QNetworkRequest requestForURL(const QUrl& url, int timeoutSeconds) const;
    std::unique_ptr<Request> beginRequest(const QString& urlString, const QString& method, qint64 maxBytes,
                                          int deadlineMs);
    void connectWithRequest(const QString& urlString, const QByteArray& body, const QByteArray& contentType);
    void postMultipart(const QString& filePath, const QString& urlString, const QList<QByteArray>& prefixParts);
    void connectUploadWithRequestFromTempFilePath(std::unique_ptr<Request> state, const QString& tempFilePath);
    void startTask(std::unique_ptr<Request> state, QNetworkReply* reply);
    void refreshProgressForSessionTask(Request& state);
    void uploadProgressed(Request& state, qint64 sent, qint64 total);
    void responseHeadersArrived(QNetworkReply* reply);
    void redirectAsked(QNetworkReply* reply, const QUrl& target);
    void bytesArrived(QNetworkReply* reply);
    // Keeps the bytes of an answer; false (nothing kept) once the answer
    // passes its cap.
    static bool takeBytes(Request& state, const QByteArray& bytes);
    // Ends the task at once as a failure told by `reason`.
    void abortTask(QNetworkReply* reply, const QString& reason);
    void taskCompleted(QNetworkReply* reply);
    // Reports a request that could not start, after the caller's own call
    // has returned, as a transfer failure would arrive.
    void failLater(const QString& urlString, const QString& description);
    void CV_deleteUploadTempFile(const QString& path);

    QNetworkAccessManager* m_manager = nullptr;
    VellServerSessionDelegate* m_delegate = nullptr;
    bool m_loggingEnabled = false;
    bool m_downloadingNow = false;
    QString m_customUserAgent;
    QString m_currentURLstr;
    QString m_uploadTempFilePath;
    QString m_downloadFolder;
    Deadlines m_deadlines;
    std::map<QNetworkReply*, std::unique_ptr<Request>> m_requests;
};
