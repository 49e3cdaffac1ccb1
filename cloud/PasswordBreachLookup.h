#pragma once

// One question to the breached-password range service: a GET of
// "<base>/range/<first 5 hex digits of the SHA-1>" whose answer lists, one
// per line, "<other 35 digits>:<count>" for every known password sharing
// that prefix (padded with entries of count 0). Only the prefix leaves the
// computer; the suffix is looked up here.
//
// The answer is read strictly: a status other than 200, no whole answer
// within the time-out (counted from the start, so a trickling answer ends
// too), an answer over its cap, an empty body or a line that is not
// "<35 hex digits>:<number>" makes the lookup fail (-1), so a page from
// something other than the range service (a network's sign-in portal
// answering 200, say) never passes for "not breached".
//
// The lookup owns itself: start() returns at once, the completion runs once
// on the thread that started it, and the lookup is then deleted.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

class PasswordBreachLookup : public QObject
{
    Q_OBJECT

public:
    using Completion = std::function<void(qint64 count)>;

    // The whole lookup, from the request to the answer's last byte.
    static constexpr int kTimeoutMs = 6000;
    // A range answer lists under a thousand lines of 40 bytes (padded to
    // about that many), some 40 KB; 1 MiB is far above it.
    static constexpr qint64 kMaxAnswerBytes = qint64(1) << 20;

    struct DigestParts {
        QString prefix; // the first 5 upper-case hexadecimal digits
        QString suffix; // the other 35
    };
    static DigestParts digestParts(const QString& password);

    // The count of `suffix` in a range answer: its line's count, 0 when no
    // line has it, -1 when the body is empty or a line is malformed.
    static qint64 countInRangeAnswer(const QByteArray& body, const QString& suffix);

    // Starts the lookup against the service at baseURL.
    static void start(const QString& baseURL, const QString& password, Completion completion,
                      int timeoutMs = kTimeoutMs);

private:
    PasswordBreachLookup(const QString& suffix, Completion completion);
    void finish(QNetworkReply* reply);

    QNetworkAccessManager* m_network = nullptr;
    // Why the lookup was ended before its answer was whole.
    QString m_abortReason;
    QString m_suffix;
    Completion m_completion;
};
