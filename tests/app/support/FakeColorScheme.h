#pragma once

// The desktop's colour scheme as a test sets it.

#include "SystemColorScheme.h"

class FakeColorScheme : public SystemColorScheme
{
    Q_OBJECT

public:
    bool prefersDark() const override { return m_dark; }

    // Changes the scheme and tells the program, as the desktop would.
    void setDark(bool dark)
    {
        if (dark == m_dark)
            return;
        m_dark = dark;
        emit colorSchemeChanged();
    }

private:
    bool m_dark = false;
};
