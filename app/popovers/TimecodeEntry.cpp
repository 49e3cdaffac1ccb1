#include "TimecodeEntry.h"

#include <cmath>

TimecodeEntry::TimecodeEntry(double fps)
    : m_fps(fps)
{
}

bool TimecodeEntry::type(const QString& text)
{
    bool took = false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || m_digits.size() >= kMostDigits)
            continue;
        m_digits.append(c);
        took = true;
    }
    return took;
}

void TimecodeEntry::deleteBackward()
{
    m_digits.chop(1);
}

std::array<QString, TimecodeEntry::kFieldCount> TimecodeEntry::fields() const
{
    const QString all = m_digits.rightJustified(kMostDigits, QLatin1Char('0'));
    return {all.mid(0, 2), all.mid(2, 2), all.mid(4, 2), all.mid(6, 2)};
}

int TimecodeEntry::fieldLimit(Field field, double fps)
{
    switch (field) {
    case Hours:
        return 23;
    case Minutes:
    case Seconds:
        return 59;
    case Frames:
        break;
    }
    // 23.976 counts 24 frames to its timecode second, 29.97 counts 30 and
    // 59.94 counts 60: the nominal count is the rate rounded.
    const long nominal = std::lround(fps);
    return nominal > 0 ? int(nominal - 1) : 0;
}

bool TimecodeEntry::isOutOfRange(Field field, const QString& text, double fps)
{
    return text.trimmed().toLongLong() > fieldLimit(field, fps);
}
