#pragma once

// Conversions between Qt and ICU shared by the platform's ICU layers.
// Private to platform/: nothing outside includes ICU headers.

#include <QString>

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace IcuSupport {

inline icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

inline QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The ICU locale a name stands for; empty means the application's current
// locale, and the C locale reads as en_US_POSIX.
icu::Locale localeForName(const QString& name);
QString currentLocaleName();

// The system's zone as TZ (or the system's setting) says now.
QString hostTimeZoneId();

// An IANA zone, or for an empty id the system's zone as TZ says now.
std::unique_ptr<icu::TimeZone> timeZoneForId(const QString& zoneId);

} // namespace IcuSupport
