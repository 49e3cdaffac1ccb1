#pragma once

// The update feed: a small JSON document the maker publishes at the address
// of the build setting softwareUpdateFeedURL, listing released versions.
//
//     {"versions": [
//         {"version": "1.2.0", "title": "Corvantide Vividodi 1.2",
//          "pageURL": "https://…/download", "notes": "What changed, as text."}
//     ]}
//
// Only "version" (numbers separated by dots) and "pageURL" (an https page
// the user opens in the browser) are required. The program never downloads
// or runs anything from a feed: it only tells the user about a newer
// version and offers its page.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

#include <optional>

struct UpdateFeedEntry {
    QVersionNumber version;
    QString versionText;
    QString title;
    QString notes;
    QUrl pageURL;
};

namespace UpdateFeed {

// The newest well-formed entry; nullopt for a document that is not a feed
// or has none. Entries with a bad version or page are skipped.
std::optional<UpdateFeedEntry> newestEntry(const QByteArray& document);

// A version text as numbers: "1.2", "1.2.0", "v1.2.0" (a leading "v" is
// allowed); nothing may follow the numbers.
std::optional<QVersionNumber> parseVersion(const QString& text);

// A feed may be read from, and a feed's page opened at, an https address,
// or an http one on a loopback host (the tests' server).
bool isPermittedAddress(const QUrl& url);

// The feed of a build made without one: no address, or one on a host under
// the reserved top-level name "invalid", which never resolves (the
// project's own placeholder is such a one). Nothing is ever asked of it.
bool isPlaceholderAddress(const QUrl& url);

} // namespace UpdateFeed
