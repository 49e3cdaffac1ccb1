#pragma once

// Digits typed over a whole selected timecode, taken as editing
// applications take them: each digit enters at the end of the frames and
// pushes the earlier ones to the left, so eight digits fill hours to frames
// ("08363000" is 08:36:30:00) and fewer fill from the right ("1000" is
// 00:00:10:00). Digits past the eighth are ignored.
//
// A field beyond its limit (hours past 23, minutes or seconds past 59,
// frames past the rate's last frame) keeps what was typed: it is shown and
// refused, never quietly changed into another timecode.

#include <QString>

#include <array>

class TimecodeEntry
{
public:
    enum Field { Hours, Minutes, Seconds, Frames };
    static constexpr int kFieldCount = 4;
    static constexpr int kMostDigits = 2 * kFieldCount;

    explicit TimecodeEntry(double fps = 30);

    // Takes the digits of the text while fewer than eight are typed;
    // answers whether any was taken.
    bool type(const QString& text);
    void deleteBackward();

    QString digits() const { return m_digits; }
    // Hours, minutes, seconds and frames, two digits each.
    std::array<QString, kFieldCount> fields() const;

    // The highest value a field holds at a rate: 23, 59, 59 and the last
    // frame number (the nominal frame count minus one: 23 at 23.976, 29 at
    // 29.97).
    static int fieldLimit(Field field, double fps);
    // Whether a field's text names a value beyond its limit.
    static bool isOutOfRange(Field field, const QString& text, double fps);

private:
    double m_fps;
    QString m_digits;
};
