#pragma once

// Formats a span between two dates with the locale's interval patterns
// ("17.–19.05.24", "5/17/24, 6:17 – 7:30 PM"), chosen by a date style and
// a time style like DateFormatter's. A value type: copy it to configure it
// for one use.

#include "DateFormatter.h"

#include <QString>

class DateIntervalFormatter
{
public:
    using Style = DateFormatter::Style;

    DateIntervalFormatter();
    DateIntervalFormatter(Style dateStyle, Style timeStyle);

    void setDateStyle(Style style) { m_dateStyle = style; }
    void setTimeStyle(Style style) { m_timeStyle = style; }
    Style dateStyle() const { return m_dateStyle; }
    Style timeStyle() const { return m_timeStyle; }

    // Empty follows QLocale() and the system's zone, as DateFormatter.
    void setLocaleName(const QString& name) { m_localeName = name; }
    QString localeName() const { return m_localeName; }
    void setTimeZoneId(const QString& zoneId) { m_timeZoneId = zoneId; }
    QString timeZoneId() const { return m_timeZoneId; }

    // Seconds since 1970; the empty text when formatting fails or both
    // styles are none.
    QString stringFromDateToDate(double startSecondsSince1970, double endSecondsSince1970) const;

    // The ICU skeleton the two styles stand for ("yMd" + "jm").
    static QString skeletonForStyles(Style dateStyle, Style timeStyle);

private:
    Style m_dateStyle = Style::Short;
    Style m_timeStyle = Style::Short;
    QString m_localeName;
    QString m_timeZoneId;
};
