#include "CloudTestService.h"

#include "VellUtilsKeys.h"

#include <QCryptographicHash>
#include <QHash>
#include <QTest>

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace {

const QString kReplyType = QStringLiteral("application/xml; charset=utf-8");
constexpr const char* kMultipartTypeHeader = "X-Test-Multipart-Content-Type";

QString sha1Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Percent escapes decoded; any other character as it stands.
QByteArray percentDecoded(const QByteArray& text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == '%' && i + 2 < text.size()) {
            bool ok = false;
            const int value = text.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out.append(static_cast<char>(value));
                i += 2;
                continue;
            }
        }
        out.append(text.at(i));
    }
    return out;
}

// The top-level elements of an envelope, in order.
QList<std::pair<QString, QString>> elementsOfEnvelope(const QString& envelope)
{
    QList<std::pair<QString, QString>> elements;
    QString inner = envelope;
    if (inner.startsWith(QLatin1String("<cvc>")))
        inner = inner.mid(5);
    if (inner.endsWith(QLatin1String("</cvc>")))
        inner.chop(6);
    qsizetype i = 0;
    while (true) {
        const qsizetype open = inner.indexOf(QLatin1Char('<'), i);
        if (open < 0)
            break;
        const qsizetype openEnd = inner.indexOf(QLatin1Char('>'), open);
        if (openEnd < 0)
            break;
        const QString tag = inner.mid(open + 1, openEnd - open - 1);
        const QString closing = QStringLiteral("</%1>").arg(tag);
        const qsizetype close = inner.indexOf(closing, openEnd + 1);
        if (close < 0)
            break;
        elements.append({tag, inner.mid(openEnd + 1, close - openEnd - 1)});
        i = close + closing.size();
    }
    return elements;
}

struct Multipart {
    bool ok = false;
    QString envelope;
    QString fileName;
    QString fileContentType;
    QByteArray fileBytes;
};

QByteArray headerValue(const QByteArray& headers, const QByteArray& name)
{
    for (const QByteArray& line : headers.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.toLower().startsWith(name.toLower() + ':'))
            return trimmed.mid(name.size() + 1).trimmed();
    }
    return QByteArray();
}

QByteArray quotedParameter(const QByteArray& header, const QByteArray& name)
{
    const QByteArray key = name + "=\"";
    const qsizetype start = header.indexOf(key);
    if (start < 0)
        return QByteArray();
    const qsizetype end = header.indexOf('"', start + key.size());
    return end < 0 ? QByteArray() : header.mid(start + key.size(), end - start - key.size());
}

// The framing the client writes: a line break before the first boundary,
// the envelope part, the file part, the closing boundary and a line break.
Multipart parseMultipart(const QByteArray& body, const QByteArray& boundary)
{
    Multipart result;
    const QByteArray delimiter = "\r\n--" + boundary;
    if (!body.startsWith(delimiter + "\r\n") || !body.endsWith(delimiter + "--\r\n"))
        return result;
    QList<QByteArray> pieces;
    qsizetype at = delimiter.size() + 2;
    while (true) {
        const qsizetype next = body.indexOf(delimiter, at);
        if (next < 0)
            break;
        pieces.append(body.mid(at, next - at));
        at = next + delimiter.size() + 2;
    }
    for (const QByteArray& piece : pieces) {
        const qsizetype split = piece.indexOf("\r\n\r\n");
        if (split < 0)
            return result;
        const QByteArray headers = piece.left(split);
        const QByteArray content = piece.mid(split + 4);
        const QByteArray disposition = headerValue(headers, "Content-Disposition");
        const QByteArray name = quotedParameter(disposition, "name");
        if (name == "cvcAPIData") {
            result.envelope = QString::fromUtf8(content);
        } else {
            result.fileName = QString::fromUtf8(quotedParameter(disposition, "filename"));
            result.fileContentType = QString::fromUtf8(headerValue(headers, "Content-Type"));
            result.fileBytes = content;
        }
    }
    result.ok = true;
    return result;
}

} // namespace

QString CloudTestRequest::element(const QString& tag) const
{
    for (const auto& [name, value] : elements) {
        if (name == tag)
            return value.isNull() ? QString(QLatin1String("")) : value;
    }
    return QString();
}

QStringList CloudTestRequest::dataValues() const
{
    static const QStringList kEnvelopeTags{QStringLiteral("ref"), QStringLiteral("session_token"),
                                           QStringLiteral("request_time"), QStringLiteral("cvcKey")};
    QStringList values;
    for (const auto& [name, value] : elements) {
        if (kEnvelopeTags.contains(name))
            break;
        values.append(value);
    }
    return values;
}

struct CloudTestService::Impl {
    CloudTestService* owner = nullptr;
    QString apiKey;
    QString host;
    httplib::Server server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    QHash<QString, Operation> operations;
    QHash<QString, Fault> faults;
    QHash<QString, std::pair<qint64, QString>> pendingFailures;
    QHash<QString, int> delays;
    QHash<QString, File> files;
    QHash<QString, File> rawReplies;
    QHash<QString, int> fileRequests;
    QHash<QString, qint64> bytesServed;
    QHash<QString, RangeAnswer> rangeAnswers;
    QList<CloudTestRangeRequest> rangeRequests;
    QStringList tokens;
    QList<CloudTestRequest> requests;
    int tokenCounter = 0;

    // The switch of the service, else the one for every service.
    template <typename Map>
    static auto switchFor(const Map& map, const QString& service) -> std::optional<typename Map::mapped_type>
    {
        for (const QString& key : {service, QString()}) {
            const auto it = map.constFind(key);
            if (it != map.constEnd())
                return *it;
        }
        return std::nullopt;
    }
    // The same, used up.
    template <typename Map>
    static auto takeSwitch(Map& map, const QString& service) -> std::optional<typename Map::mapped_type>
    {
        for (const QString& key : {service, QString()}) {
            if (map.contains(key))
                return map.take(key);
        }
        return std::nullopt;
    }

    CloudTestRequest parseRequest(const httplib::Request& request, const std::string& body, const QString& service);
    void answer(const httplib::Request& request, httplib::Response& response, const std::string& body);
    void serveFile(const QString& name, httplib::Response& response);
    // Serves the answer as a file is served; what goes out counts under name.
    void serveBody(const QString& name, const File& answer, httplib::Response& response);
    void answerRange(const httplib::Request& request, httplib::Response& response);
};

void CloudTestService::Impl::answerRange(const httplib::Request& request, httplib::Response& response)
{
    CloudTestRangeRequest asked;
    asked.path = QString::fromStdString(request.path);
    asked.prefix = QString::fromStdString(request.matches[1]);
    QStringList query;
    for (const auto& [name, value] : request.params)
        query << QString::fromStdString(name + "=" + value);
    asked.query = query.join(QLatin1Char('&'));
    asked.addPadding = QString::fromStdString(request.get_header_value("Add-Padding"));
    asked.userAgent = QString::fromStdString(request.get_header_value("User-Agent"));
    std::optional<RangeAnswer> answer;
    {
        std::lock_guard lock(mutex);
        rangeRequests.append(asked);
        answer = switchFor(rangeAnswers, asked.prefix);
    }
    if (!answer) {
        response.status = 404;
        response.set_content("no such range", "text/plain");
        return;
    }
    if (answer->delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(answer->delayMs));
    if (answer->dripMs > 0) {
        File drip;
        drip.bytes = answer->body;
        drip.mimeType = QStringLiteral("text/plain");
        drip.status = answer->status;
        drip.pieceBytes = 1;
        drip.pauseMs = answer->dripMs;
        serveBody(asked.path, drip, response);
        return;
    }
    response.status = answer->status;
    response.set_content(answer->body.toStdString(), "text/plain");
}

CloudTestRequest CloudTestService::Impl::parseRequest(const httplib::Request& request, const std::string& body,
                                                     const QString& service)
{
    CloudTestRequest parsed;
    parsed.service = service;
    parsed.rawBody = QByteArray::fromStdString(body);
    parsed.contentType = QString::fromStdString(request.has_header(kMultipartTypeHeader)
                                                    ? request.get_header_value(kMultipartTypeHeader)
                                                    : request.get_header_value("Content-Type"));
    parsed.userAgent = QString::fromStdString(request.get_header_value("User-Agent"));
    if (parsed.contentType.startsWith(QLatin1String("multipart/form-data"))) {
        const QByteArray boundary = parsed.contentType.section(QStringLiteral("boundary="), 1).toUtf8();
        const Multipart multipart = parseMultipart(parsed.rawBody, boundary);
        if (!multipart.ok)
            return parsed;
        parsed.envelope = multipart.envelope;
        parsed.fileName = multipart.fileName;
        parsed.fileContentType = multipart.fileContentType;
        parsed.fileBytes = multipart.fileBytes;
    } else if (parsed.rawBody.startsWith("cvcAPIData=")) {
        parsed.envelope = QString::fromUtf8(percentDecoded(parsed.rawBody.mid(11)));
    }
    parsed.elements = elementsOfEnvelope(parsed.envelope);

    const auto operation = operations.constFind(service);
    const QString keyData = operation != operations.constEnd() && operation->keyData ? operation->keyData(parsed)
                                                                                      : parsed.dataValues().join(QString());
    const QString token = parsed.element(QStringLiteral("session_token"));
    const QString signedPart = token.isEmpty() ? QString() : parsed.element(QStringLiteral("ref")) + token;
    const QString expected = sha1Hex(keyData + signedPart + parsed.element(QStringLiteral("request_time")) + apiKey);
    parsed.signatureValid = !parsed.envelope.isEmpty() && parsed.element(QStringLiteral("cvcKey")) == expected;
    return parsed;
}

void CloudTestService::Impl::answer(const httplib::Request& request, httplib::Response& response,
                                    const std::string& body)
{
    const QString service = QString::fromStdString(request.matches[1]);
    CloudTestRequest parsed;
    std::optional<Operation> operation;
    std::optional<std::pair<qint64, QString>> failure;
    Fault fault = Fault::None;
    int delayMs = 0;
    bool tokenAccepted = false;
    {
        std::lock_guard lock(mutex);
        parsed = parseRequest(request, body, service);
        requests.append(parsed);
        delayMs = switchFor(delays, service).value_or(0);
        fault = takeSwitch(faults, service).value_or(Fault::None);
        failure = takeSwitch(pendingFailures, service);
        if (const auto it = operations.constFind(service); it != operations.constEnd())
            operation = *it;
        tokenAccepted = tokens.contains(parsed.element(QStringLiteral("session_token")));
    }
    if (delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));

    std::optional<CloudTestReply> reply;
    if (!parsed.signatureValid)
        reply = CloudTestReply::failure(service, 1101, QStringLiteral("The request's signature does not hold."));
    else if (failure)
        reply = CloudTestReply::failure(service, failure->first, failure->second);
    else if (operation && operation->token == TokenRule::Required && !tokenAccepted)
        reply = CloudTestReply::failure(service, 1100, QStringLiteral("Please sign in again."));
    else if (operation)
        reply = operation->answer(parsed, *owner);

    switch (fault) {
    case Fault::EmptyBody: response.set_content(std::string(), kReplyType.toStdString()); return;
    case Fault::NotXML:
        response.status = 502;
        response.set_content("<html><body>Bad gateway</body></html>", "text/html");
        return;
    case Fault::NoCvcElement: response.set_content("<?xml version=\"1.0\"?>\n<reply/>\n", kReplyType.toStdString()); return;
    case Fault::BadSignature:
        if (reply)
            reply->signature(CloudTestReply::Signature::OtherText);
        break;
    case Fault::None: break;
    }
    if (!reply) {
        response.status = 404;
        response.set_content("unknown service", "text/plain");
        return;
    }
    response.set_content(reply->text(apiKey).toStdString(), kReplyType.toStdString());
}

void CloudTestService::Impl::serveFile(const QString& name, httplib::Response& response)
{
    File file;
    {
        std::lock_guard lock(mutex);
        fileRequests[name] += 1;
        if (!files.contains(name)) {
            response.status = 404;
            response.set_content("no such file", "text/plain");
            return;
        }
        file = files.value(name);
    }
    serveBody(name, file, response);
}

void CloudTestService::Impl::serveBody(const QString& name, const File& answer, httplib::Response& response)
{
    if (!answer.location.isEmpty()) {
        response.status = answer.status == 200 ? 302 : answer.status;
        response.set_header("Location", answer.location.toStdString());
        response.set_content("moved", "text/plain");
        return;
    }
    response.status = answer.status;
    const std::string type = answer.mimeType.toStdString();
    const auto bytes = std::make_shared<QByteArray>(answer.bytes);
    const qint64 size = std::max<qint64>(bytes->size(), answer.padTo);
    const qint64 piece = answer.pieceBytes > 0 ? answer.pieceBytes : std::min<qint64>(size, 1 << 16);
    const qint64 stop = answer.interruptAfter >= 0 ? answer.interruptAfter : size;
    const int pauseMs = answer.pauseMs;
    auto provider = [this, name, bytes, piece, stop, pauseMs](size_t offset, httplib::DataSink& sink) {
        const qint64 at = static_cast<qint64>(offset);
        if (at >= stop)
            return false; // closes the connection before the stated length
        if (pauseMs > 0 && at > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        const qint64 length = std::min(piece, stop - at);
        QByteArray out = bytes->mid(at, length);
        out.append(QByteArray(length - out.size(), ' '));
        if (!sink.write(out.constData(), static_cast<size_t>(out.size())))
            return false;
        std::lock_guard lock(mutex);
        bytesServed[name] += out.size();
        return true;
    };
    if (answer.statesLength) {
        response.set_content_provider(static_cast<size_t>(size), type,
                                      [provider](size_t offset, size_t, httplib::DataSink& sink) { return provider(offset, sink); });
        return;
    }
    response.set_chunked_content_provider(type, [provider, size](size_t offset, httplib::DataSink& sink) {
        if (static_cast<qint64>(offset) >= size) {
            sink.done();
            return true;
        }
        return provider(offset, sink);
    });
}

CloudTestService::CloudTestService(const QString& apiKey, const QString& host)
    : d(std::make_unique<Impl>())
{
    d->owner = this;
    d->host = host;
    d->apiKey = apiKey.isEmpty() ? VellUtils::keyForContext(QStringLiteral("c")) : apiKey;
    // One request per connection: a stopped server then never waits for an
    // idle kept-alive connection to time out.
    d->server.set_keep_alive_max_count(1);
    // The library would parse a multipart body itself (and refuses the
    // envelope part's disposition); the service reads every body raw and
    // checks its framing byte for byte, so the type is set aside here.
    d->server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
        auto& editable = const_cast<httplib::Request&>(request);
        const auto type = editable.headers.find("Content-Type");
        if (type != editable.headers.end() && type->second.rfind("multipart/form-data", 0) == 0) {
            editable.headers.emplace(kMultipartTypeHeader, type->second);
            type->second = "application/octet-stream";
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    d->server.Post(R"(/cvc/api/1\.0/(.+))",
                   [this](const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader) {
                       std::string body;
                       reader([&body](const char* data, size_t length) {
                           body.append(data, length);
                           return true;
                       });
                       const QString service = QString::fromStdString(request.matches[1]);
                       std::optional<File> raw;
                       {
                           std::lock_guard lock(d->mutex);
                           if (d->rawReplies.contains(service)) {
                               raw = d->rawReplies.value(service);
                               CloudTestRequest parsed;
                               parsed.service = service;
                               parsed.rawBody = QByteArray::fromStdString(body);
                               d->requests.append(parsed);
                           }
                       }
                       if (raw)
                           d->serveBody(service, *raw, response);
                       else
                           d->answer(request, response, body);
                   });
    d->server.Get(R"(/files/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
        d->serveFile(QString::fromStdString(request.matches[1]), response);
    });
    d->server.Get(R"(/range/([^/?]*))", [this](const httplib::Request& request, httplib::Response& response) {
        d->answerRange(request, response);
    });
    d->port = d->server.bind_to_any_port(host.toStdString());
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    for (int waited = 0; d->port > 0 && !d->server.is_running() && waited < 5000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

CloudTestService::~CloudTestService()
{
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
}

QString CloudTestService::baseURL() const
{
    return QStringLiteral("http://%1:%2").arg(d->host).arg(d->port);
}

QString CloudTestService::endpointURL(const QString& service) const
{
    return baseURL() + QStringLiteral("/cvc/api/1.0/") + service;
}

QString CloudTestService::apiKey() const
{
    return d->apiKey;
}

void CloudTestService::addOperation(Operation operation)
{
    std::lock_guard lock(d->mutex);
    d->operations.insert(operation.service, std::move(operation));
}

void CloudTestService::setReply(const QString& service, const CloudTestReply& reply, TokenRule token)
{
    addOperation({service, token, [reply](const CloudTestRequest&, CloudTestService&) { return reply; }});
}

QString CloudTestService::issueToken(const QString& account)
{
    std::lock_guard lock(d->mutex);
    const QString token = sha1Hex(QStringLiteral("%1:%2").arg(account).arg(++d->tokenCounter));
    d->tokens.append(token);
    return token;
}

void CloudTestService::revokeToken(const QString& token)
{
    std::lock_guard lock(d->mutex);
    d->tokens.removeAll(token);
}

bool CloudTestService::isValidToken(const QString& token) const
{
    std::lock_guard lock(d->mutex);
    return d->tokens.contains(token);
}

void CloudTestService::setFault(const QString& service, Fault fault)
{
    std::lock_guard lock(d->mutex);
    d->faults.insert(service, fault);
}

void CloudTestService::failNext(const QString& service, qint64 errorNumber, const QString& message)
{
    std::lock_guard lock(d->mutex);
    d->pendingFailures.insert(service, {errorNumber, message});
}

void CloudTestService::setDelayMs(const QString& service, int delayMs)
{
    std::lock_guard lock(d->mutex);
    d->delays.insert(service, delayMs);
}

void CloudTestService::setRangeAnswer(const QString& prefix, const RangeAnswer& answer)
{
    std::lock_guard lock(d->mutex);
    d->rangeAnswers.insert(prefix, answer);
}

QList<CloudTestRangeRequest> CloudTestService::rangeRequests() const
{
    std::lock_guard lock(d->mutex);
    return d->rangeRequests;
}

QString CloudTestService::addFile(const QString& name, const File& file)
{
    std::lock_guard lock(d->mutex);
    d->files.insert(name, file);
    return fileURL(name);
}

QString CloudTestService::fileURL(const QString& name) const
{
    return baseURL() + QStringLiteral("/files/") + name;
}

void CloudTestService::setRawReply(const QString& service, const File& answer)
{
    std::lock_guard lock(d->mutex);
    d->rawReplies.insert(service, answer);
}

void CloudTestService::removeRawReply(const QString& service)
{
    std::lock_guard lock(d->mutex);
    d->rawReplies.remove(service);
}

qint64 CloudTestService::bytesServed(const QString& name) const
{
    std::lock_guard lock(d->mutex);
    return d->bytesServed.value(name);
}

QList<CloudTestRequest> CloudTestService::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->requests;
}

QList<CloudTestRequest> CloudTestService::requestsFor(const QString& service) const
{
    QList<CloudTestRequest> matching;
    for (const CloudTestRequest& request : requests()) {
        if (request.service == service)
            matching.append(request);
    }
    return matching;
}

int CloudTestService::fileRequestCount(const QString& name) const
{
    std::lock_guard lock(d->mutex);
    return d->fileRequests.value(name);
}

bool CloudTestService::waitForRequestCount(int count, int timeoutMs) const
{
    return QTest::qWaitFor([this, count] { return requests().size() >= count; }, timeoutMs);
}
