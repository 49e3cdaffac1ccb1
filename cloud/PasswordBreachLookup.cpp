#include "PasswordBreachLookup.h"

#include "Log.h"
#include "RERiziv.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

constexpr qsizetype kSuffixLength = 35;

bool isHexDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    });
}

bool isDecimalDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

PasswordBreachLookup::DigestParts PasswordBreachLookup::digestParts(const QString& password)
{
    const QString digest = RERiziv::hash(password).toUpper();
    return {digest.left(5), digest.mid(5)};
}

qint64 PasswordBreachLookup::countInRangeAnswer(const QByteArray& body, const QString& suffix)
{
    const QString text = QString::fromUtf8(body);
    if (text.trimmed().isEmpty())
        return -1;
    qint64 found = 0;
    bool matched = false;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(QLatin1Char(':'));
        if (parts.size() != 2)
            return -1;
        const QString hash = parts.at(0).trimmed();
        const QString count = parts.at(1).trimmed();
        if (hash.size() != kSuffixLength || !isHexDigits(hash) || !isDecimalDigits(count))
            return -1;
        if (!matched && hash.toUpper() == suffix) {
            found = count.toLongLong();
            matched = true;
        }
    }
    return found;
}

PasswordBreachLookup::PasswordBreachLookup(const QString& suffix, Completion completion)
    : m_network(new QNetworkAccessManager(this))
    , m_suffix(suffix)
    , m_completion(std::move(completion))
{
}

void PasswordBreachLookup::start(const QString& baseURL, const QString& password, Completion completion, int timeoutMs)
{
    if (!completion)
        return;
    const DigestParts parts = digestParts(password);
    auto* lookup = new PasswordBreachLookup(parts.suffix, std::move(completion));
    QNetworkRequest request(QUrl(baseURL + QStringLiteral("/range/") + parts.prefix));
    request.setTransferTimeout(timeoutMs);
    request.setRawHeader("Add-Padding", "true");
    request.setRawHeader("User-Agent", "Corvantide");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = lookup->m_network->get(request);
    const auto abort = [lookup, reply](const QString& reason) {
        if (!lookup->m_abortReason.isEmpty() || reply->isFinished())
            return;
        lookup->m_abortReason = reason;
        reply->abort();
    };
    QTimer::singleShot(timeoutMs, reply, [abort] { abort(QStringLiteral("no whole answer in time")); });
    connect(reply, &QNetworkReply::readyRead, lookup, [reply, abort] {
        if (reply->bytesAvailable() > kMaxAnswerBytes)
            abort(QStringLiteral("the answer is too large"));
    });
    connect(reply, &QNetworkReply::finished, lookup, [lookup, reply] { lookup->finish(reply); });
}

void PasswordBreachLookup::finish(QNetworkReply* reply)
{
    qint64 count = -1;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_abortReason.isEmpty() && reply->error() == QNetworkReply::NoError && status == 200)
        count = countInRangeAnswer(reply->readAll(), m_suffix);
    if (count < 0)
        VELL_LOG(QStringLiteral("The breached-password check could not run (status %1, %2)")
                     .arg(status)
                     .arg(m_abortReason.isEmpty() ? reply->errorString() : m_abortReason));
    reply->deleteLater();
    const Completion completion = std::move(m_completion);
    m_completion = nullptr;
    deleteLater();
    if (completion)
        completion(count);
}
