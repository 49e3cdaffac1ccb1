#include "VellServerSession.h"

#include "CloudServiceSettings.h"
#include "Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

#include <limits>

// Everything one request needs from start to completion. Bodies of GETs go
// to a temporary file in the download folder as they arrive, their digest
// taken on the way; other bodies are short replies and stay in memory.
struct VellServerSession::Request {
    VellServerTask task;
    qint64 maxBytes = kMaxReplyBytes;
    int deadlineMs = 0;
    qint64 expectedLength = -1;
    QByteArray incomingData;
    std::unique_ptr<QTemporaryFile> incomingFile;
    std::unique_ptr<QCryptographicHash> incomingDigest;
    qint64 receivedBytes = 0;
    QString saveError;
    // Why the task was ended before its answer was whole.
    QString abortReason;
    QString uploadTempFilePath;
    std::unique_ptr<QFile> uploadBody;
};

namespace {

// The media type without parameters, lower-cased ("application/xml" of
// "Application/XML; charset=utf-8").
QString mimeTypeOfReply(const QNetworkReply* reply)
{
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    return contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

// An HTTP answer of any status counts as an answer: only failures to reach
// the server or to receive its whole answer are transport errors.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError)
        || error == QNetworkReply::ProtocolInvalidOperationError;
}

QString megabytes(qint64 bytes)
{
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 0);
}

QString tooLarge(qint64 maxBytes)
{
    return VellServerSession::tr("The cloud service's answer is larger than the %1 MB allowed.").arg(megabytes(maxBytes));
}

} // namespace

VellServerSession::VellServerSession(QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
    m_manager->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

VellServerSession::~VellServerSession()
{
    m_delegate = nullptr;
    for (auto& [reply, state] : m_requests) {
        reply->disconnect(this);
        reply->abort();
        CV_deleteUploadTempFile(state->uploadTempFilePath);
    }
    m_requests.clear();
}

QString VellServerSession::downloadFolder() const
{
    return m_downloadFolder.isEmpty() ? QDir::tempPath() : m_downloadFolder;
}

QNetworkRequest VellServerSession::requestForURL(const QUrl& url, int timeoutSeconds) const
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(timeoutSeconds * 1000);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Answers come as they are sent: the replies are a few kilobytes of XML
    // and the archives are compressed already, while an answer the network
    // layer had to unpack would grow out of the transport's sight (and, read
    // through a bounded buffer, can stall).
    request.setRawHeader("Accept-Encoding", "identity");
    if (!m_customUserAgent.isEmpty())
        request.setRawHeader("User-Agent", m_customUserAgent.toUtf8());
    return request;
}

std::unique_ptr<VellServerSession::Request> VellServerSession::beginRequest(const QString& urlString,
                                                                             const QString& method, qint64 maxBytes,
                                                                             int deadlineMs)
{
    m_currentURLstr = urlString;
    const QUrl url(urlString);
    if (!CloudServiceSettings::isPermittedURL(url)) {
        failLater(urlString, tr("The address “%1” cannot be reached securely.").arg(url.host()));
        return nullptr;
    }
    auto state = std::make_unique<Request>();
    state->task.urlString = urlString;
    state->task.method = method;
    state->maxBytes = maxBytes;
    state->deadlineMs = deadlineMs;
    state->incomingData.reserve(5000);
    return state;
}

void VellServerSession::failLater(const QString& urlString, const QString& description)
{
    if (m_loggingEnabled)
        VELL_LOG(QStringLiteral("request to '%1' not sent").arg(urlString));
    QTimer::singleShot(0, this, [this, description] {
        if (m_delegate)
            m_delegate->sessionFailedWithError(this, {description});
    });
}

void VellServerSession::startTask(std::unique_ptr<Request> owned, QNetworkReply* reply)
{
    Request& state = *owned;
    m_requests.emplace(reply, std::move(owned));
    if (!state.uploadTempFilePath.isEmpty())
        m_uploadTempFilePath = state.uploadTempFilePath;
    reply->setReadBufferSize(kReadBufferBytes);

    const int deadlineMs = state.deadlineMs;
    QTimer::singleShot(deadlineMs, reply, [this, reply, deadlineMs] {
        abortTask(reply, tr("The cloud service took longer than %1 s to answer.").arg(deadlineMs / 1000.0));
    });
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& target) { redirectAsked(reply, target); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { responseHeadersArrived(reply); });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { bytesArrived(reply); });
    connect(reply, &QNetworkReply::uploadProgress, this, [this, reply](qint64 sent, qint64 total) {
        const auto it = m_requests.find(reply);
        if (it != m_requests.end())
            uploadProgressed(*it->second, sent, total);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { taskCompleted(reply); });
}

void VellServerSession::redirectAsked(QNetworkReply* reply, const QUrl& target)
{
    const auto it = m_requests.find(reply);
    if (it == m_requests.end())
        return;
    // Judged against the address the request was made to (the reply's own
    // address may already be the target by now).
    const VellServerTask& task = it->second->task;
    if (CloudServiceSettings::isPermittedRedirect(task.method, QUrl(task.urlString), target)) {
        emit reply->redirectAllowed();
        return;
    }
    VELL_LOG(QStringLiteral("refused a redirect of a %1 request to '%2'").arg(task.method, target.host()));
    abortTask(reply, tr("The cloud service sent the request on to another address (%1), which is not followed.")
                         .arg(target.host()));
}

void VellServerSession::responseHeadersArrived(QNetworkReply* reply)
{
    const auto it = m_requests.find(reply);
    if (it == m_requests.end())
        return;
    Request& state = *it->second;
    // Again now that the network layer works on the request: said before it
    // started, the bound can reach it too late (or, for a POST, not at all).
    reply->setReadBufferSize(kReadBufferBytes);
    state.task.mimeType = mimeTypeOfReply(reply);
    if (state.task.mimeType == QLatin1String("application/xml"))
        state.maxBytes = std::min(state.maxBytes, kMaxReplyBytes);
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    state.expectedLength = length.isValid() ? length.toLongLong() : -1;
    if (state.expectedLength > state.maxBytes) {
        abortTask(reply, tr("The cloud service's answer of %1 MB is larger than the %2 MB allowed.")
                             .arg(megabytes(state.expectedLength), megabytes(state.maxBytes)));
        return;
    }
    refreshProgressForSessionTask(state);
}

void VellServerSession::bytesArrived(QNetworkReply* reply)
{
    const auto it = m_requests.find(reply);
    if (it == m_requests.end())
        return;
    Request& state = *it->second;
    const QByteArray chunk = reply->readAll();
    if (!takeBytes(state, chunk)) {
        abortTask(reply, tooLarge(state.maxBytes));
        return;
    }
    if (m_loggingEnabled)
        VELL_LOG(QStringLiteral("received %1 bytes").arg(chunk.size()));
    refreshProgressForSessionTask(state);
}

bool VellServerSession::takeBytes(Request& state, const QByteArray& bytes)
{
    state.receivedBytes += bytes.size();
    if (state.receivedBytes > state.maxBytes)
        return false;
    if (!state.incomingFile) {
        state.incomingData.append(bytes);
        return true;
    }
    if (state.saveError.isEmpty() && state.incomingFile->write(bytes) != bytes.size())
        state.saveError = state.incomingFile->errorString();
    state.incomingDigest->addData(bytes);
    return true;
}

void VellServerSession::abortTask(QNetworkReply* reply, const QString& reason)
{
    const auto it = m_requests.find(reply);
    if (it == m_requests.end() || !it->second->abortReason.isEmpty())
        return;
    it->second->abortReason = reason;
    // Ends the task through taskCompleted, which reports the reason.
    reply->abort();
}

void VellServerSession::uploadProgressed(Request& state, qint64 sent, qint64 total)
{
    if (m_delegate && total > kProgressThresholdBytes && total != std::numeric_limits<qint64>::max())
        m_delegate->sessionTaskSentBytesOfTotal(this, state.task, sent, total);
}

// A download reports progress only when the server stated a length above the
// threshold; the call made as the headers arrive reports 0 bytes.
void VellServerSession::refreshProgressForSessionTask(Request& state)
{
    if (!m_delegate || state.expectedLength <= kProgressThresholdBytes
        || state.expectedLength >= std::numeric_limits<qint64>::max())
        return;
    m_delegate->sessionTaskSentBytesOfTotal(this, state.task, state.receivedBytes, state.expectedLength);
}

void VellServerSession::taskCompleted(QNetworkReply* reply)
{
    const auto it = m_requests.find(reply);
    if (it == m_requests.end())
        return;
    std::unique_ptr<Request> state = std::move(it->second);
    m_requests.erase(it);
    reply->deleteLater();

    // Bytes still buffered when the reply finished.
    if (state->abortReason.isEmpty() && !takeBytes(*state, reply->readAll()))
        state->abortReason = tooLarge(state->maxBytes);

    const QNetworkReply::NetworkError error = reply->error();
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    VellServerSessionDelegate* delegate = m_delegate;
    if (!state->abortReason.isEmpty()) {
        VELL_LOG(QStringLiteral("request ended early: %1").arg(state->abortReason));
        if (delegate)
            delegate->sessionFailedWithError(this, {state->abortReason});
    } else if (error != QNetworkReply::NoError && !(answered && isHttpStatusError(error))) {
        if (m_loggingEnabled)
            VELL_LOG(QStringLiteral("request failed: %1").arg(reply->errorString()));
        if (delegate)
            delegate->sessionFailedWithError(this, {reply->errorString()});
    } else if (!state->saveError.isEmpty()) {
        VELL_LOG(QStringLiteral("download could not be saved: %1").arg(state->saveError));
        if (delegate)
            delegate->sessionFailedWithError(this, {tr("The download could not be saved: %1").arg(state->saveError)});
    } else if (state->receivedBytes == 0) {
        // Nothing to hand on; said as a failure so no progress display waits
        // for an answer that will not come.
        if (m_loggingEnabled)
            VELL_LOG(QStringLiteral("empty answer"));
        if (delegate)
            delegate->sessionFailedWithError(this, {tr("The service sent an empty answer.")});
    } else {
        if (m_loggingEnabled)
            VELL_LOG(QStringLiteral("complete body of %1 bytes").arg(state->receivedBytes));
        VellServerBodyPtr body;
        if (state->incomingFile) {
            state->incomingFile->flush();
            body = std::make_shared<VellServerBody>(std::move(state->incomingFile),
                                                    QString::fromLatin1(state->incomingDigest->result().toHex()));
        } else {
            body = std::make_shared<VellServerBody>(std::move(state->incomingData));
        }
        if (delegate)
            delegate->sessionTaskReturnedData(this, state->task, body);
    }
    m_downloadingNow = false;
    CV_deleteUploadTempFile(state->uploadTempFilePath);
}

void VellServerSession::CV_deleteUploadTempFile(const QString& path)
{
    if (path.isEmpty())
        return;
    QFile::remove(path);
    if (m_uploadTempFilePath == path)
        m_uploadTempFilePath.clear();
}

// ---- Requests --------------------------------------------------------------

void VellServerSession::dataFromURLstring(const QString& urlString, qint64 maxBytes)
{
    std::unique_ptr<Request> state = beginRequest(urlString, QStringLiteral("GET"), maxBytes, m_deadlines.transferMs);
    if (!state)
        return;
    auto file = std::make_unique<QTemporaryFile>(downloadFolder() + QStringLiteral("/.download-XXXXXX"));
    if (!file->open()) {
        failLater(urlString, tr("The download could not be saved: %1").arg(file->errorString()));
        return;
    }
    state->incomingFile = std::move(file);
    state->incomingDigest = std::make_unique<QCryptographicHash>(QCryptographicHash::Md5);
    QNetworkReply* reply = m_manager->get(requestForURL(QUrl(urlString), kDownloadTimeoutSeconds));
    startTask(std::move(state), reply);
}

void VellServerSession::postDataToURLstr(const QString& body, const QString& urlString)
{
    connectWithRequest(urlString, body.toUtf8(), QByteArrayLiteral("application/x-www-form-urlencoded"));
}

void VellServerSession::connectWithRequest(const QString& urlString, const QByteArray& body,
                                           const QByteArray& contentType)
{
    std::unique_ptr<Request> state = beginRequest(urlString, QStringLiteral("POST"), kMaxReplyBytes, m_deadlines.replyMs);
    if (!state)
        return;
    QNetworkRequest request = requestForURL(QUrl(urlString), kFormPostTimeoutSeconds);
    request.setHeader(QNetworkRequest::ContentLengthHeader, QByteArray::number(body.size()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply* reply = m_manager->post(request, body);
    startTask(std::move(state), reply);
}

void VellServerSession::postRERizivDataFileAtPathToURLstr(const QString& formText, const QString& filePath,
                                                          const QString& urlString)
{
    if (filePath.isEmpty()) {
        postDataToURLstr(formText, urlString);
        return;
    }
    QString envelope = formText;
    envelope.remove(QStringLiteral("cvcAPIData="));
    const QString fileName = QFileInfo(filePath).fileName();
    postMultipart(filePath, urlString,
                  multipartPrefixParts(envelope, QStringLiteral("attachment"), fileName, mimeContentTypeForPath(filePath)));
}

void VellServerSession::postFileAtPathToURLstr(const QString& filePath, const QString& urlString)
{
    const QString fileName = QFileInfo(filePath).fileName();
    postMultipart(filePath, urlString,
                  multipartPrefixParts(QString(), QStringLiteral("file"), fileName, mimeContentTypeForPath(filePath)));
}

void VellServerSession::postMultipart(const QString& filePath, const QString& urlString,
                                      const QList<QByteArray>& prefixParts)
{
    const QFileInfo info(filePath);
    if (info.fileName().size() <= 1 || !info.isFile()) {
        VELL_LOG(QStringLiteral("no file to upload at '%1'").arg(filePath));
        failLater(urlString, tr("The file “%1” to send could not be found.").arg(info.fileName()));
        return;
    }
    const QString tempPath =
        CV_writeMultipartBodyToTempFileWithPrefixPartsSourceFilePathSuffix(prefixParts, filePath, multipartSuffix());
    if (tempPath.isEmpty()) {
        failLater(urlString, tr("The file “%1” could not be prepared for sending.").arg(info.fileName()));
        return;
    }
    std::unique_ptr<Request> state =
        beginRequest(urlString, QStringLiteral("POST"), kMaxReplyBytes, m_deadlines.transferMs);
    if (!state) {
        QFile::remove(tempPath);
        return;
    }
    connectUploadWithRequestFromTempFilePath(std::move(state), tempPath);
}

void VellServerSession::connectUploadWithRequestFromTempFilePath(std::unique_ptr<Request> state,
                                                                 const QString& tempFilePath)
{
    auto body = std::make_unique<QFile>(tempFilePath);
    if (!body->open(QIODevice::ReadOnly)) {
        QFile::remove(tempFilePath);
        failLater(state->task.urlString, tr("The upload could not be read back: %1").arg(body->errorString()));
        return;
    }
    state->uploadTempFilePath = tempFilePath;
    QNetworkRequest request = requestForURL(QUrl(state->task.urlString), kFormPostTimeoutSeconds);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("multipart/form-data; boundary=%1").arg(QLatin1String(kMultipartBoundary)));
    request.setHeader(QNetworkRequest::ContentLengthHeader, QByteArray::number(body->size()));
    QNetworkReply* reply = m_manager->post(request, body.get());
    state->uploadBody = std::move(body);
    startTask(std::move(state), reply);
}

void VellServerSession::sendDataStrForAppDeviceToBaseURLPath(const QString& data, const QString& appDevice,
                                                             const QString& baseURL, const QString& path)
{
    m_downloadingNow = true;
    dataFromURLstring(QStringLiteral("%1/%2/%3/%4").arg(baseURL, appDevice, path, data));
}

void VellServerSession::postDataStrKeyForAppDeviceToBaseURLPath(const QString& data, const QString& key,
                                                                const QString& appDevice, const QString& baseURL,
                                                                const QString& path)
{
    m_downloadingNow = true;
    postDataKeyFromURLstr(data, key, QStringLiteral("%1/%2/%3/").arg(baseURL, appDevice, path));
}

void VellServerSession::postDataKeyFromURLstr(const QString& data, const QString& key, const QString& urlString)
{
    const QLocale locale;
    const QString text = QStringLiteral("key=%1&%2&cc=%3&lang=%4")
                             .arg(key, data, QLocale::territoryToCode(locale.territory()),
                                  QLocale::languageToCode(locale.language()));
    // ASCII with lossy conversion: anything else becomes "?".
    QByteArray ascii;
    ascii.reserve(text.size());
    for (const QChar c : text)
        ascii.append(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?');
    connectWithRequest(urlString, ascii, QByteArrayLiteral("application/x-www-form-urlencoded"));
}
