#pragma once

// Formats and parses dates with ICU patterns ("yyyy-MM-dd HH:mm:ss") or with
// the locale's styles, in a given locale and time zone.
//
// A formatter is a small value: copying one copies its settings, so a caller
// that needs its own format copies the shared formatter and configures the
// copy, and no caller's format leaks into another's result. The ICU
// formatter behind it is made once per thread for each combination of
// settings and reused by every formatter with those settings. A formatter
// object is not safe to use from two threads at once; copies are.
//
// Until set otherwise the locale is the application's current one
// (QLocale()) and the time zone is the system's current one, looked up again
// at each use so a change of TZ in the process is seen.

#include <QString>

#include <memory>
#include <optional>

class DateFormatter
{
public:
    // Matches the platform's style numbering: 0 none, 1 short, 2 medium, 3 long.
    enum class Style { None = 0, Short = 1, Medium = 2, Long = 3, Full = 4 };

    DateFormatter();
    DateFormatter(Style dateStyle, Style timeStyle);
    DateFormatter(const DateFormatter& other);
    DateFormatter& operator=(const DateFormatter& other);
    ~DateFormatter();

    // An explicit pattern wins over the styles until a style is set again.
    void setDateFormat(const QString& pattern);
    QString dateFormat() const;

    void setDateStyle(Style style);
    void setTimeStyle(Style style);
    Style dateStyle() const { return m_dateStyle; }
    Style timeStyle() const { return m_timeStyle; }

    // An ICU/BCP 47 locale name ("de_DE", "en-US"); empty follows QLocale().
    void setLocaleName(const QString& name);
    QString localeName() const;

    // An IANA zone ("Europe/Berlin"); empty follows the system's zone.
    void setTimeZoneId(const QString& zoneId);
    QString timeZoneId() const { return m_timeZoneId; }

    // Seconds since 1970; the empty text when formatting fails.
    QString stringFromDate(double secondsSince1970) const;

    // Seconds since 1970; nothing when the whole text does not parse.
    std::optional<double> dateFromString(const QString& text) const;

    // The locale's pattern for a template of fields ("yy MM dd").
    static QString dateFormatFromTemplate(const QString& fieldTemplate, const QString& localeName = QString());

    // The ICU locale name that an empty name stands for.
    static QString currentLocaleName();

private:
    struct Cache;
    void invalidate();
    bool prepare() const;

    QString m_pattern;
    Style m_dateStyle = Style::None;
    Style m_timeStyle = Style::None;
    QString m_localeName;
    QString m_timeZoneId;
    mutable std::unique_ptr<Cache> m_cache;
};
