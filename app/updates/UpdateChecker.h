#pragma once

// One look at the update feed: fetches the feed (GET, no cookies, nothing
// stored), finds its newest version and compares it with the running one.
// Whatever goes wrong on the way (no network, no answer within the timeout,
// an error status, an oversized or malformed feed) ends as CouldNotCheck,
// never as an error of the program. Only one check runs at a time.

#include "UpdateFeed.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVersionNumber>

class QNetworkAccessManager;
class QNetworkReply;

struct UpdateCheckResult {
    enum class Status { NewerVersion, UpToDate, CouldNotCheck };
    Status status = Status::CouldNotCheck;
    // The newest version of the feed (NewerVersion and UpToDate).
    UpdateFeedEntry newest;
    // Why a check could not be made, for the log.
    QString reason;
};

Q_DECLARE_METATYPE(UpdateCheckResult)

class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultTimeoutMs = 20000;
    // A feed lists versions; anything larger is not one.
    static constexpr qint64 kMaxFeedBytes = 512 * 1024;

    explicit UpdateChecker(QObject* parent = nullptr);
    ~UpdateChecker() override;

    void setFeedURL(const QUrl& url) { m_feedURL = url; }
    QUrl feedURL() const { return m_feedURL; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void setCurrentVersion(const QVersionNumber& version) { m_currentVersion = version; }
    QVersionNumber currentVersion() const { return m_currentVersion; }
    // With the system profile the request names the program's version, the
    // operating system, the processor and the language (no identifier of
    // the user or the machine), so the maker can tell what to support.
    void setSendsSystemProfile(bool sends) { m_sendsSystemProfile = sends; }
    bool sendsSystemProfile() const { return m_sendsSystemProfile; }

    // Starts a check; false when one is running already.
    bool check();
    bool isChecking() const { return !m_reply.isNull(); }

    // The address asked: the feed with the profile's query items, if sent.
    QUrl requestURL() const;

    // The answer to a feed document, compared with the running version.
    static UpdateCheckResult resultForFeed(const QByteArray& document, const QVersionNumber& currentVersion);

signals:
    void finished(const UpdateCheckResult& result);

private:
    void replyFinished();
    void finish(UpdateCheckResult result);

    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QUrl m_feedURL;
    QVersionNumber m_currentVersion;
    int m_timeoutMs = kDefaultTimeoutMs;
    bool m_sendsSystemProfile = true;
    bool m_tooLarge = false;
};
