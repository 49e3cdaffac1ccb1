#pragma once

// The colour scheme the desktop asks applications for, and word when the
// user changes it, so that "follow the system" repaints at once.

#include <QObject>

class SystemColorScheme : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool prefersDark() const = 0;

signals:
    void colorSchemeChanged();
};
