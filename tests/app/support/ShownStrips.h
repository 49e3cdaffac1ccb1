#pragma once

// The windows' strips of shortcut buttons turned on for one test (they are
// off unless the user turns them on), and back as they were after it, so
// a test of a window's strip leaves the next test the setting it found.

#include "TouchBarStrip.h"

class ShownStrips
{
public:
    ShownStrips() { TouchBarStrip::setShownSetting(true); }
    ~ShownStrips() { TouchBarStrip::setShownSetting(m_was); }
    ShownStrips(const ShownStrips&) = delete;
    ShownStrips& operator=(const ShownStrips&) = delete;

private:
    bool m_was = TouchBarStrip::isShownSetting();
};
