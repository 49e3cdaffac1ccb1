#pragma once

// What the program hands to the desktop: a web page for the browser, a
// document for its default application, and a mail for the user's mail
// program (as a "mailto:" link, or composed with one attached file). The
// application's delegate reaches the desktop only through this, so tests
// record what would have opened instead of opening it.

#include <QString>

struct MailMessage {
    QString recipient;
    QString subject;
    QString body;
    // One file; mail programs attach files, not folders.
    QString attachmentPath;
};

class DesktopHandoff
{
public:
    virtual ~DesktopHandoff() = default;

    // http or https only; false when refused or nothing took it.
    virtual bool openWebPage(const QString& address) = 0;
    // A local file with the application the desktop chooses for it.
    virtual bool openDocument(const QString& path) = 0;
    // A complete "mailto:" link, already percent-encoded.
    virtual bool openMailLink(const QString& link) = 0;
    // A new message in the user's mail program with the attachment; false
    // when no mail program could be asked.
    virtual bool composeMail(const MailMessage& message) = 0;
};
