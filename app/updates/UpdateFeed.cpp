/*
 * Decides which addresses may be used and picks the newest usable entry from a feed document.
 * newestEntry() puts each listed version through parseVersion() and isPermittedAddress() before
 * comparing it with the best so far, so one bad entry costs only itself. The functions keep no
 * state between calls.
 */
#include "UpdateFeed.h"

#include "CloudServiceSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Longer texts are cut: a feed is shown, never trusted with the screen.
constexpr qsizetype kMaxTitle = 200;
constexpr qsizetype kMaxNotes = 4000;

} // namespace

namespace UpdateFeed {

bool isPermittedAddress(const QUrl& url)
{
    // The cloud client's rule (TLS, or plain http to a loopback host), and no
    // credentials inside the address.
    return url.userInfo().isEmpty() && CloudServiceSettings::isPermittedURL(url);
}

bool isPlaceholderAddress(const QUrl& url)
{
    // The dot before "invalid" matters: "feed.invalid" and "feed.invalid." match, "myinvalid" does
    // not.
    const QString host = url.host(QUrl::FullyDecoded).toLower();
    return url.isEmpty() || host == QLatin1String("invalid") || host.endsWith(QLatin1String(".invalid"))
        || host.endsWith(QLatin1String(".invalid."));
}

std::optional<QVersionNumber> parseVersion(const QString& text)
{
    // One to six groups of at most nine digits, so that each number, 999999999 at most, fits an
    // int. "v1.2.0" gives 1.2.0; "1.2-beta" gives nothing.
    static const QRegularExpression pattern(QStringLiteral("^[vV]?(\\d{1,9}(?:\\.\\d{1,9}){0,5})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return QVersionNumber::fromString(match.captured(1));
}

std::optional<UpdateFeedEntry> newestEntry(const QByteArray& document)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return std::nullopt;
    const QJsonValue versions = json.object().value(QLatin1String("versions"));
    if (!versions.isArray())
        return std::nullopt;

    std::optional<UpdateFeedEntry> newest;
    for (const QJsonValue& value : versions.toArray()) {
        // A value that is no object becomes an empty one, whose missing version gets it skipped
        // below.
        const QJsonObject object = value.toObject();
        const std::optional<QVersionNumber> version = parseVersion(object.value(QLatin1String("version")).toString());
        const QUrl page(object.value(QLatin1String("pageURL")).toString(), QUrl::StrictMode);
        if (!version || !isPermittedAddress(page))
            continue;
        // Of two entries with the same version, the one listed first stays.
        if (newest && QVersionNumber::compare(*version, newest->version) <= 0)
            continue;
        UpdateFeedEntry entry;
        entry.version = *version;
        entry.versionText = object.value(QLatin1String("version")).toString().trimmed();
        entry.title = object.value(QLatin1String("title")).toString().left(kMaxTitle);
        entry.notes = object.value(QLatin1String("notes")).toString().left(kMaxNotes);
        entry.pageURL = page;
        newest = entry;
    }
    return newest;
}

} // namespace UpdateFeed
