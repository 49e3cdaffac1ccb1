#include "VellUtilsText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace VellUtils {

namespace {

// The leading number of a text in ASCII, for std::from_chars (which never
// looks at the C locale).
std::string leadingNumberText(const QString& text, bool allowFraction)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    std::string out;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        if (text.at(i) == QLatin1Char('-'))
            out += '-';
        ++i;
    }
    auto takeDigits = [&] {
        bool any = false;
        while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
            out += char(text.at(i).unicode());
            ++i;
            any = true;
        }
        return any;
    };
    bool digits = takeDigits();
    if (allowFraction) {
        if (i < text.size() && text.at(i) == QLatin1Char('.')) {
            out += '.';
            ++i;
            digits = takeDigits() || digits;
        }
        if (digits && i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
            const qsizetype mark = i;
            const size_t outMark = out.size();
            out += 'e';
            ++i;
            if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
                out += char(text.at(i).unicode());
                ++i;
            }
            if (!takeDigits()) {
                i = mark;
                out.resize(outMark);
            }
        }
    }
    return digits ? out : std::string();
}

} // namespace

double doubleValue(const QString& text)
{
    const std::string number = leadingNumberText(text, true);
    if (number.empty())
        return 0;
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return number.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    return result.ec == std::errc() ? value : 0;
}

qint64 integerValue(const QString& text)
{
    const std::string number = leadingNumberText(text, false);
    if (number.empty())
        return 0;
    qint64 value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return number.front() == '-' ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return result.ec == std::errc() ? value : 0;
}

int intValue(const QString& text)
{
    const qint64 value = integerValue(text);
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

QString stringByAppendingStringToStrWithSeparator(const QString& string, const QString& toStr, const QString& separator)
{
    if (string.isEmpty())
        return toStr;
    if (toStr.isEmpty())
        return string;
    return toStr + separator + string;
}

} // namespace VellUtils
