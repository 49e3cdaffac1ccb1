/*
 * Writes a start and an end instant as one range text. The two styles are turned into an ICU
 * skeleton, from which ICU picks the locale's interval pattern. The ICU formatter is built anew
 * for each call, so changed settings take effect without any invalidation.
 */
#include "DateIntervalFormatter.h"

#include "IcuSupport.h"

#include <unicode/dtitvfmt.h>

#include <cmath>

DateIntervalFormatter::DateIntervalFormatter() = default;

DateIntervalFormatter::DateIntervalFormatter(Style dateStyle, Style timeStyle)
    : m_dateStyle(dateStyle)
    , m_timeStyle(timeStyle)
{
}

// Date fields come first, then time fields: short and short give "yMdjm". Two None styles give an
// empty skeleton, which stringFromDateToDate treats as nothing to format.
QString DateIntervalFormatter::skeletonForStyles(Style dateStyle, Style timeStyle)
{
    QString skeleton;
    switch (dateStyle) {
    case Style::None: break;
    case Style::Short: skeleton += QStringLiteral("yMd"); break;
    case Style::Medium: skeleton += QStringLiteral("yMMMd"); break;
    case Style::Long: skeleton += QStringLiteral("yMMMMd"); break;
    case Style::Full: skeleton += QStringLiteral("yMMMMEEEEd"); break;
    }
    switch (timeStyle) {
    case Style::None: break;
    // "j" asks for the hour cycle the locale prefers, 12 or 24 hours.
    case Style::Short: skeleton += QStringLiteral("jm"); break;
    case Style::Medium: skeleton += QStringLiteral("jms"); break;
    case Style::Long:
    // Long and Full share one skeleton; "z" adds the short zone name.
    case Style::Full: skeleton += QStringLiteral("jmsz"); break;
    }
    return skeleton;
}

QString DateIntervalFormatter::stringFromDateToDate(double startSecondsSince1970, double endSecondsSince1970) const
{
    const QString skeleton = skeletonForStyles(m_dateStyle, m_timeStyle);
    if (skeleton.isEmpty() || !std::isfinite(startSecondsSince1970) || !std::isfinite(endSecondsSince1970))
        return QString();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateIntervalFormat> format(icu::DateIntervalFormat::createInstance(
        IcuSupport::toIcu(skeleton), IcuSupport::localeForName(m_localeName), status));
    if (U_FAILURE(status) || !format)
        return QString();
    std::unique_ptr<icu::TimeZone> zone = IcuSupport::timeZoneForId(m_timeZoneId);
    if (!zone)
        return QString();
    // The formatter takes ownership of the zone.
    format->adoptTimeZone(zone.release());
    const icu::DateInterval interval(startSecondsSince1970 * 1000.0, endSecondsSince1970 * 1000.0);
    icu::UnicodeString out;
    // The API demands a field position, but no field is tracked.
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    format->format(&interval, out, position, status);
    if (U_FAILURE(status))
        return QString();
    return IcuSupport::fromIcu(out);
}
