#pragma once

// The cloud service of the tests: a real HTTP server on 127.0.0.1 (or
// another loopback address), on a free port, speaking the service side of
// the protocol. It decodes each request's
// envelope (form or multipart), checks its signature and session token, and
// answers with a signed reply from the operation registered for the service
// name; it also serves files for downloads. Every request is recorded.
//
// Adding an operation is one table row:
//
//     service.addOperation({QStringLiteral("listGroups/"), CloudTestService::TokenRule::Required,
//                           [](const CloudTestRequest& request, CloudTestService& service) {
//                               return CloudTestReply::success(QStringLiteral("listGroups/"))
//                                   .element(QStringLiteral("groups"), QStringLiteral("<group>...</group>"));
//                           }});
//
// or, for a fixed answer, setReply("listGroups/", CloudTestReply::success(...)).
// The key data the signature covers is, unless the row says otherwise, the
// request's element values in order (everything before ref, session_token,
// request_time and cvcKey), as they stand in the envelope.
//
// It also plays the breached-password range service: GET /range/<prefix>
// answers what setRangeAnswer gave for that prefix (or for every prefix).
//
// Answers are made on the server's threads: an operation may use only its
// arguments and the service (which locks itself), never the test's objects.

#include "CloudTestReply.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

struct CloudTestRequest {
    QString service;      // "SignIn/"
    QString contentType;  // as sent
    QString userAgent;
    QByteArray rawBody;
    QString envelope;     // "<cvc>...</cvc>", decoded
    QList<std::pair<QString, QString>> elements; // in order, as they stand
    bool signatureValid = false;
    // Multipart uploads only.
    QString fileName;
    QString fileContentType;
    QByteArray fileBytes;

    // The first element of that name; null when there is none.
    QString element(const QString& tag) const;
    bool hasElement(const QString& tag) const { return !element(tag).isNull(); }
    // The element values before ref, session_token, request_time and cvcKey.
    QStringList dataValues() const;
};

// One question to the range service, as it arrived.
struct CloudTestRangeRequest {
    QString path;       // "/range/ABCDE"
    QString prefix;     // "ABCDE"
    QString query;      // anything after "?"
    QString addPadding; // the "Add-Padding" header
    QString userAgent;
};

class CloudTestService
{
public:
    enum class TokenRule { Required, None };
    // How the next answer of a service misbehaves.
    enum class Fault { None, BadSignature, EmptyBody, NotXML, NoCvcElement };

    struct Operation {
        QString service;
        TokenRule token = TokenRule::Required;
        std::function<CloudTestReply(const CloudTestRequest&, CloudTestService&)> answer;
        // The key data of a request; its data values joined when not given.
        std::function<QString(const CloudTestRequest&)> keyData = {};
    };

    // A file to download, or any answer served the same way (setRawReply).
    struct File {
        QByteArray bytes;
        QString mimeType = QStringLiteral("application/zip");
        // Pieces of this size, each after a short pause, so progress shows.
        qint64 pieceBytes = 0;
        int pauseMs = 0;
        bool statesLength = true;
        // When not negative, the connection closes after this many bytes.
        qint64 interruptAfter = -1;
        // When larger than bytes, the body goes on with spaces up to this
        // size, made as they are sent: a huge answer costs no memory here.
        qint64 padTo = -1;
        int status = 200;
        // When set, the answer is a redirect there (status 302 unless given).
        QString location = {};
    };

    // The key the service signs with; the build's key when none is given.
    // host: the loopback address it listens on.
    explicit CloudTestService(const QString& apiKey = QString(), const QString& host = QStringLiteral("127.0.0.1"));
    ~CloudTestService();
    CloudTestService(const CloudTestService&) = delete;
    CloudTestService& operator=(const CloudTestService&) = delete;

    // "http://127.0.0.1:<port>"
    QString baseURL() const;
    // The address of a service's endpoint: baseURL + "/cvc/api/1.0/" + service.
    QString endpointURL(const QString& service) const;
    QString apiKey() const;

    void addOperation(Operation operation);
    void setReply(const QString& service, const CloudTestReply& reply, TokenRule token = TokenRule::Required);

    // Session tokens the service accepts.
    QString issueToken(const QString& account);
    void revokeToken(const QString& token);
    bool isValidToken(const QString& token) const;

    // Switches; an empty service name applies to every service. A fault and
    // a failure spoil the next answer only; a delay holds every answer.
    void setFault(const QString& service, Fault fault);
    void failNext(const QString& service, qint64 errorNumber, const QString& message = QString());
    void setDelayMs(const QString& service, int delayMs);

    // The range service's answer to a prefix ("" for every prefix); 404
    // without one. delayMs holds the answer back, for time-outs.
    struct RangeAnswer {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
        // When set, the body goes out one byte at a time with this pause.
        int dripMs = 0;
    };
    void setRangeAnswer(const QString& prefix, const RangeAnswer& answer);
    QList<CloudTestRangeRequest> rangeRequests() const;

    // Serves the file at fileURL(name).
    QString addFile(const QString& name, const File& file);
    QString fileURL(const QString& name) const;
    // Every request to the service is then answered with the answer as a
    // file is served, without reading its envelope: for redirects, answers
    // too large and answers that trickle.
    void setRawReply(const QString& service, const File& answer);
    void removeRawReply(const QString& service);
    // The bytes of a file or raw reply (by its name or service) that went
    // out before the client stopped taking them.
    qint64 bytesServed(const QString& name) const;

    QList<CloudTestRequest> requests() const;
    QList<CloudTestRequest> requestsFor(const QString& service) const;
    int fileRequestCount(const QString& name) const;
    // Waits (running the test's event loop) until that many requests came.
    bool waitForRequestCount(int count, int timeoutMs = 5000) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
