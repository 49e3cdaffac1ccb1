/*
 * Formats and parses dates through ICU and supplies the locale and time zone lookups behind it.
 * Setters store a setting and drop the object's cache; formatting and parsing go through prepare,
 * which refills the cache when it is gone or when the effective locale or zone has changed. The
 * ICU objects come from a per-thread table in readyFormat and are shared by formatters with equal
 * settings, so they must not be reconfigured after they are handed out.
 */
#include "DateFormatter.h"

#include "IcuSupport.h"

#include <QHash>
#include <QLocale>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <cmath>
#include <cstdlib>
#include <mutex>

using IcuSupport::fromIcu;
using IcuSupport::toIcu;

namespace IcuSupport {

QString currentLocaleName()
{
    const QString name = QLocale().name();
    // The "C" locale has no language for ICU to use, so its POSIX locale stands in.
    if (name == QLatin1String("C") || name.isEmpty())
        return QStringLiteral("en_US_POSIX");
    return name;
}

icu::Locale localeForName(const QString& name)
{
    const QString effective = name.isEmpty() ? currentLocaleName() : name;
    // Canonicalizing lets "en-US" and "en_US" name the same locale.
    return icu::Locale::createCanonical(effective.toUtf8().constData());
}

QString hostTimeZoneId()
{
    // Asking ICU for the host zone reads the system's files; ask again only
    // when TZ has changed.
    thread_local QByteArray lastTZ;
    thread_local QString lastId;
    const char* tz = std::getenv("TZ");
    // A TZ that is set always begins with "=" here, so neither an empty value nor the text "unset"
    // is confused with a missing variable.
    const QByteArray current = tz ? QByteArray("=") + tz : QByteArray("unset");
    // An empty id is not treated as cached; detection is tried again at the next call.
    if (current != lastTZ || lastId.isEmpty()) {
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
        icu::UnicodeString id;
        if (zone)
            zone->getID(id);
        lastId = fromIcu(id);
        lastTZ = current;
    }
    return lastId;
}

std::unique_ptr<icu::TimeZone> timeZoneForId(const QString& zoneId)
{
    // ICU answers an unknown id with a zone that behaves like GMT, not with null, so a misspelt
    // name does not show up as a failure. The caller owns the result.
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(toIcu(zoneId.isEmpty() ? hostTimeZoneId() : zoneId)));
}

} // namespace IcuSupport

namespace {

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style)
{
    switch (style) {
    case DateFormatter::Style::None: return icu::DateFormat::kNone;
    case DateFormatter::Style::Short: return icu::DateFormat::kShort;
    case DateFormatter::Style::Medium: return icu::DateFormat::kMedium;
    case DateFormatter::Style::Long: return icu::DateFormat::kLong;
    case DateFormatter::Style::Full: return icu::DateFormat::kFull;
    }
    // Reached when a value outside the enumeration was cast to Style.
    return icu::DateFormat::kNone;
}

// Building an ICU formatter loads locale data, so each thread keeps one
// ready formatter per pattern (or pair of styles), locale and zone and every
// DateFormatter with those settings on that thread uses it. Shared only by
// equal settings, it carries no caller's format into another's result.
std::shared_ptr<icu::DateFormat> readyFormat(const QString& pattern, DateFormatter::Style dateStyle,
                                             DateFormatter::Style timeStyle, const QString& localeName,
                                             const QString& zoneId)
{
    thread_local QHash<QString, std::shared_ptr<icu::DateFormat>> ready;
    // Short date and medium time in German give "styles 1 2|de_DE|Europe/Berlin". The leading word
    // keeps a pattern from colliding with a pair of styles.
    const QString key = (pattern.isEmpty() ? QStringLiteral("styles %1 %2").arg(int(dateStyle)).arg(int(timeStyle))
                                           : QStringLiteral("pattern ") + pattern)
        + QLatin1Char('|') + localeName + QLatin1Char('|') + zoneId;
    auto found = ready.constFind(key);
    if (found != ready.constEnd())
        return found.value();

    const icu::Locale locale = IcuSupport::localeForName(localeName);
    std::shared_ptr<icu::DateFormat> made;
    if (!pattern.isEmpty()) {
        UErrorCode status = U_ZERO_ERROR;
        auto simple = std::make_shared<icu::SimpleDateFormat>(toIcu(pattern), locale, status);
        // A pattern that ICU rejects leaves made null, as does having neither a pattern nor a
        // style.
        if (U_SUCCESS(status))
            made = simple;
    } else if (dateStyle != DateFormatter::Style::None || timeStyle != DateFormatter::Style::None) {
        made.reset(icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), locale));
    }
    if (made) {
        // Strict parsing rejects 30 February; lenient parsing would roll it over into March.
        made->setLenient(false);
        std::unique_ptr<icu::TimeZone> zone = IcuSupport::timeZoneForId(zoneId);
        // adoptTimeZone takes ownership, hence the release.
        if (zone)
            made->adoptTimeZone(zone.release());
        else
            made.reset();
    }
    // A failure is stored as null too, so unusable settings are not built again at each call.
    ready.insert(key, made);
    return made;
}

} // namespace

// Records the locale and zone the format was fetched for, because both can change without a setter
// call. Pattern and styles need no record: changing them drops the cache.
struct DateFormatter::Cache {
    std::shared_ptr<icu::DateFormat> format;
    QString builtForLocale;
    QString zoneId;
};

DateFormatter::DateFormatter() = default;

DateFormatter::DateFormatter(Style dateStyle, Style timeStyle)
    : m_dateStyle(dateStyle)
    , m_timeStyle(timeStyle)
{
}

// The cache is left out on purpose: the copy fetches its own at first use, from the table of the
// thread it is used on, and so does not share an ICU object with another thread.
DateFormatter::DateFormatter(const DateFormatter& other)
    : m_pattern(other.m_pattern)
    , m_dateStyle(other.m_dateStyle)
    , m_timeStyle(other.m_timeStyle)
    , m_localeName(other.m_localeName)
    , m_timeZoneId(other.m_timeZoneId)
{
}

DateFormatter& DateFormatter::operator=(const DateFormatter& other)
{
    if (this != &other) {
        m_pattern = other.m_pattern;
        m_dateStyle = other.m_dateStyle;
        m_timeStyle = other.m_timeStyle;
        m_localeName = other.m_localeName;
        m_timeZoneId = other.m_timeZoneId;
        invalidate();
    }
    return *this;
}

// Defined here because unique_ptr needs the complete Cache type to delete it.
DateFormatter::~DateFormatter() = default;

void DateFormatter::invalidate()
{
    m_cache.reset();
}

void DateFormatter::setDateFormat(const QString& pattern)
{
    if (pattern == m_pattern)
        return;
    m_pattern = pattern;
    invalidate();
}

QString DateFormatter::dateFormat() const
{
    // Returns the explicit pattern if there is one. If prepare fails, m_pattern is empty and so is
    // the result; otherwise the pattern behind the styles is read back from ICU.
    if (!m_pattern.isEmpty() || !prepare())
        return m_pattern;
    const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(m_cache->format.get());
    if (!simple)
        return QString();
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return fromIcu(pattern);
}

void DateFormatter::setDateStyle(Style style)
{
    m_dateStyle = style;
    // readyFormat prefers a pattern to the styles, so the new style would have no effect if the
    // old pattern stayed.
    m_pattern.clear();
    invalidate();
}

void DateFormatter::setTimeStyle(Style style)
{
    m_timeStyle = style;
    m_pattern.clear();
    invalidate();
}

void DateFormatter::setLocaleName(const QString& name)
{
    m_localeName = name;
    invalidate();
}

QString DateFormatter::localeName() const
{
    return m_localeName.isEmpty() ? currentLocaleName() : m_localeName;
}

void DateFormatter::setTimeZoneId(const QString& zoneId)
{
    m_timeZoneId = zoneId;
    invalidate();
}

// Must succeed before m_cache->format is used. It is const because refilling the mutable cache
// does not alter the settings; a failed build stays in the cache as a null format until a setting,
// the locale or the zone changes.
bool DateFormatter::prepare() const
{
    const QString locale = localeName();
    // The system zone is looked up at each use: TZ may have changed.
    const QString zoneId = m_timeZoneId.isEmpty() ? IcuSupport::hostTimeZoneId() : m_timeZoneId;
    if (!m_cache || m_cache->builtForLocale != locale || m_cache->zoneId != zoneId) {
        m_cache = std::make_unique<Cache>();
        m_cache->builtForLocale = locale;
        m_cache->zoneId = zoneId;
        m_cache->format = readyFormat(m_pattern, m_dateStyle, m_timeStyle, locale, zoneId);
    }
    return m_cache->format != nullptr;
}

QString DateFormatter::stringFromDate(double secondsSince1970) const
{
    if (!std::isfinite(secondsSince1970) || !prepare())
        return QString();
    icu::UnicodeString out;
    // ICU counts in milliseconds: 1.5 seconds become 1500.
    m_cache->format->format(UDate(secondsSince1970 * 1000.0), out);
    return fromIcu(out);
}

std::optional<double> DateFormatter::dateFromString(const QString& text) const
{
    if (text.isEmpty() || !prepare())
        return std::nullopt;
    const icu::UnicodeString input = toIcu(text);
    icu::ParsePosition position(0);
    const UDate date = m_cache->format->parse(input, position);
    // The error index is -1 after a successful parse. The position must also have reached the end:
    // with "yyyy-MM-dd", the text "2024-05-17 x" parses but leaves a remainder and is refused.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    return date / 1000.0;
}

QString DateFormatter::dateFormatFromTemplate(const QString& fieldTemplate, const QString& localeName)
{
    const QString locale = localeName.isEmpty() ? currentLocaleName() : localeName;
    static std::mutex mutex;
    static QHash<QString, QString> cache;
    const QString key = fieldTemplate + QLatin1Char('|') + locale;
    {
        // The lock is released before the slow generator is built. Two threads may then compute
        // the same key, which is harmless because both insert the same pattern. Failures return
        // before the insertion and are tried again.
        std::lock_guard lock(mutex);
        const auto found = cache.constFind(key);
        if (found != cache.constEnd())
            return found.value();
    }
    // The template names fields only; separators and spaces carry no meaning.
    QString skeleton;
    // "yy MM dd" becomes the skeleton "yyMMdd".
    for (const QChar c : fieldTemplate) {
        if (c.isLetter())
            skeleton += c;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(IcuSupport::localeForName(locale), status));
    if (U_FAILURE(status) || !generator)
        return QString();
    const icu::UnicodeString pattern = generator->getBestPattern(toIcu(skeleton), status);
    if (U_FAILURE(status))
        return QString();
    const QString result = fromIcu(pattern);
    std::lock_guard lock(mutex);
    cache.insert(key, result);
    return result;
}

QString DateFormatter::currentLocaleName()
{
    return IcuSupport::currentLocaleName();
}
