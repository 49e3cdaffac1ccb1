#pragma once

// What the HTTP transport tells its owner. Every operation has an empty
// default, so a delegate answers only what it needs.

#include "VellServerBody.h"

#include <QString>

class VellServerSession;

// One request as the delegate sees it.
struct VellServerTask {
    // The URL text exactly as the request was started with it; downloads are
    // matched to their purpose by this text.
    QString urlString;
    // "GET" or "POST".
    QString method;
    // The media type of the response, lower-cased and without parameters;
    // empty while no response has arrived.
    QString mimeType;
};

struct VellServerError {
    // Why the transfer failed, as the user may read it.
    QString localizedDescription;
};

class VellServerSessionDelegate
{
public:
    virtual ~VellServerSessionDelegate() = default;

    // The request failed (no connection, time-out, a refused address, an
    // empty or unsaved body); nothing is retried.
    virtual void sessionFailedWithError(VellServerSession* session, const VellServerError& error)
    {
        Q_UNUSED(session);
        Q_UNUSED(error);
    }

    // Not sent by the transport; kept for delegates written against it.
    virtual void sessionTaskDidCompleteWithError(VellServerSession* session, const VellServerTask& task,
                                                 const VellServerError& error)
    {
        Q_UNUSED(session);
        Q_UNUSED(task);
        Q_UNUSED(error);
    }

    // Progress of an upload (bytes sent) or of a download (bytes received).
    virtual void sessionTaskSentBytesOfTotal(VellServerSession* session, const VellServerTask& task, qint64 bytes,
                                             qint64 total)
    {
        Q_UNUSED(session);
        Q_UNUSED(task);
        Q_UNUSED(bytes);
        Q_UNUSED(total);
    }

    // The request finished without error with a body of at least one byte.
    virtual void sessionTaskReturnedData(VellServerSession* session, const VellServerTask& task,
                                         const VellServerBodyPtr& body)
    {
        Q_UNUSED(session);
        Q_UNUSED(task);
        Q_UNUSED(body);
    }
};
