#pragma once

// The texts of the mails the user sends the maker (feedback, feature
// requests, problem reports): the subject names the application and the
// topic; the body leaves room for the user above a block of facts about the
// program and the system, which support needs with every report.

#include <QString>

namespace SupportMail {

struct SystemFacts {
    QString version;
    QString operatingSystem;
    QString device;
    QString locale;
};

SystemFacts currentSystemFacts();

// The localized application name without "®" and "™".
QString applicationName();

// "<application> - <topic>"
QString subjectForTopic(const QString& topic);

// The greeting, room to write, a rule, the facts and a closing rule.
QString bodyWithFacts(const SystemFacts& facts);

// "mailto:<recipient>?SUBJECT=<subject>&BODY=<body>", each of the three
// percent-encoded so no character of them can end its part early.
QString mailLink(const QString& recipient, const QString& subject, const QString& body);

} // namespace SupportMail
