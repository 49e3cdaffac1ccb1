#pragma once

// A desktop that opens nothing and records what it was handed, in order.

#include "DesktopHandoff.h"

#include <QList>
#include <QStringList>

class RecordingDesktopHandoff : public DesktopHandoff
{
public:
    QStringList webPages;
    QStringList documents;
    QStringList mailLinks;
    QList<MailMessage> composedMails;
    // What composeMail answers (false: no mail program).
    bool mailProgramAvailable = true;

    bool openWebPage(const QString& address) override
    {
        webPages << address;
        return true;
    }
    bool openDocument(const QString& path) override
    {
        documents << path;
        return true;
    }
    bool openMailLink(const QString& link) override
    {
        mailLinks << link;
        return true;
    }
    bool composeMail(const MailMessage& message) override
    {
        if (!mailProgramAvailable)
            return false;
        composedMails << message;
        return true;
    }
};
