/*
 * Carries one look at the feed from request to answer, and turns each outcome into a single
 * finished() signal. check() either queues a refusal or sends the request; replyFinished() sorts
 * out what came back and hands a good body to resultForFeed(). Both routes end in finish().
 * m_reply marks a request in flight: check() sets it and finish() clears it.
 */
#include "UpdateChecker.h"

#include "Log.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>
#include <QUrlQuery>

namespace {

UpdateCheckResult couldNotCheck(const QString& reason)
{
    UpdateCheckResult result;
    result.status = UpdateCheckResult::Status::CouldNotCheck;
    result.reason = reason;
    return result;
}

} // namespace

UpdateChecker::UpdateChecker(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    qRegisterMetaType<UpdateCheckResult>();
    m_network->setCookieJar(nullptr);
    // Redirects never lead from https to plain http.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

UpdateChecker::~UpdateChecker()
{
    // Disconnected first, because abort() emits finished() at once and would otherwise run
    // replyFinished() on an object being destroyed. The reply itself belongs to m_network and goes
    // with it.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QUrl UpdateChecker::requestURL() const
{
    if (!m_sendsSystemProfile)
        return m_feedURL;
    QUrl url = m_feedURL;
    // Starts from the query the feed address already has, so its own items stay and the profile is
    // added behind them.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("appVersion"), m_currentVersion.toString());
    query.addQueryItem(QStringLiteral("osName"), QSysInfo::productType());
    query.addQueryItem(QStringLiteral("osVersion"), QSysInfo::productVersion());
    query.addQueryItem(QStringLiteral("cpuArch"), QSysInfo::currentCpuArchitecture());
    query.addQueryItem(QStringLiteral("lang"), QLocale::system().name());
    url.setQuery(query);
    return url;
}

bool UpdateChecker::check()
{
    if (isChecking())
        return false;
    // Tested ahead of the https rule, so that a build without a feed is reported as such and not
    // as having a wrong address.
    if (UpdateFeed::isPlaceholderAddress(m_feedURL)) {
        QMetaObject::invokeMethod(this, [this] { finish(couldNotCheck(QStringLiteral("this build has no update feed"))); },
                                  Qt::QueuedConnection);
        return true;
    }
    if (!UpdateFeed::isPermittedAddress(m_feedURL)) {
        // Answered later, as every check is, so callers see one order.
        QMetaObject::invokeMethod(this, [this] { finish(couldNotCheck(QStringLiteral("the feed address is not https"))); },
                                  Qt::QueuedConnection);
        return true;
    }
    QNetworkRequest request(requestURL());
    request.setTransferTimeout(m_timeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("CorvantideVividodi/%1").arg(m_currentVersion.toString()));
    // Left set by an earlier oversized feed, it would make replyFinished() reject this one too.
    m_tooLarge = false;
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        // The limit is 512 * 1024 = 524288 bytes; the first report above it stops the transfer.
        // The flag must be set before abort(), which runs replyFinished() before it returns.
        if (received > kMaxFeedBytes && m_reply) {
            m_tooLarge = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &UpdateChecker::replyFinished);
    return true;
}

void UpdateChecker::replyFinished()
{
    QNetworkReply* reply = m_reply;
    if (reply == nullptr)
        return;
    // Deleted later, because this runs inside a signal of the reply itself.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Asked before error(): the abort leaves a "cancelled" error there, which would hide the real
    // reason.
    if (m_tooLarge) {
        finish(couldNotCheck(QStringLiteral("the feed is larger than %1 bytes").arg(kMaxFeedBytes)));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        finish(couldNotCheck(reply->errorString()));
        return;
    }
    // An answer such as 204 counts as no error, yet brings no feed.
    if (status != 200) {
        finish(couldNotCheck(QStringLiteral("the feed answered with status %1").arg(status)));
        return;
    }
    finish(resultForFeed(reply->readAll(), m_currentVersion));
}

UpdateCheckResult UpdateChecker::resultForFeed(const QByteArray& document, const QVersionNumber& currentVersion)
{
    const std::optional<UpdateFeedEntry> newest = UpdateFeed::newestEntry(document);
    if (!newest)
        return couldNotCheck(QStringLiteral("the feed lists no version"));
    UpdateCheckResult result;
    result.newest = *newest;
    // Segments are compared as numbers, not as text, so 1.10.0 is newer than 1.9.3.
    result.status = QVersionNumber::compare(newest->version, currentVersion) > 0
        ? UpdateCheckResult::Status::NewerVersion
        : UpdateCheckResult::Status::UpToDate;
    return result;
}

void UpdateChecker::finish(UpdateCheckResult result)
{
    // Cleared before the signal, so that a slot finds isChecking() false and can start the next
    // check.
    m_reply = nullptr;
    if (result.status == UpdateCheckResult::Status::CouldNotCheck)
        VELL_LOG(QStringLiteral("could not check for updates: %1").arg(result.reason));
    emit finished(result);
}
