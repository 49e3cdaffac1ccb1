#pragma once

// The desktop's own handlers: the browser and document applications through
// the desktop's URL handling, and mail with an attachment through
// "xdg-email", started with an argument list (never a shell line).

#include "DesktopHandoff.h"

#include <QStringList>

class SystemDesktopHandoff : public DesktopHandoff
{
public:
    bool openWebPage(const QString& address) override;
    bool openDocument(const QString& path) override;
    bool openMailLink(const QString& link) override;
    bool composeMail(const MailMessage& message) override;

    // The arguments given to "xdg-email" for a message.
    static QStringList xdgEmailArguments(const MailMessage& message);
};
