#pragma once

// Where the cloud client sends its requests and the key it signs them with,
// the service's web site and the breached-password range service. The build
// supplies the values (cvcServiceBaseURL, cvcDevServiceBaseURL, cvcAPIKey,
// cloudWebSiteURL, breachedPasswordServiceURL); a client can be given
// others, which is how the tests sign with a key of their own.

#include <QString>

class QUrl;

struct CloudServiceSettings {
    QString serviceBaseURL;
    QString devServiceBaseURL;
    QString apiKey;
    QString cloudWebSiteURL;
    QString breachedPasswordServiceURL;

    static CloudServiceSettings fromBuild();

    // The range service's base address in use: the build's, unless the
    // settings point at a loopback test service (breachServiceURLOverrideKey).
    static QString breachedPasswordServiceAddress();
    static QString breachServiceURLOverrideKey();

    // The settings key that points the client at a test service on this
    // machine; honoured only for a loopback host (see baseURLOverride).
    static QString baseURLOverrideKey();

    // The base address stored under baseURLOverrideKey, when it names a
    // loopback host; empty otherwise. A settings file can be restored from a
    // backup, so it must never be able to send the session token elsewhere.
    static QString baseURLOverride(const QString& storedValue);

    // Plain http only reaches a loopback host; every other address needs TLS.
    static bool isPermittedURL(const QUrl& url);
    // Whether a request of `method` to `from` may follow the service's
    // redirect to `to`. A POST carries the session token or the password's
    // digest, so it stays with its own scheme, host and port; a GET (a file
    // download, which carries neither) may go to any https address, and from
    // a loopback test service also to another loopback address.
    static bool isPermittedRedirect(const QString& method, const QUrl& from, const QUrl& to);
    static bool isLoopbackHost(const QString& host);
};
