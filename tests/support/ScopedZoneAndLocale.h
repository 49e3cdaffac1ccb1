#pragma once

// Puts the process in a given time zone (TZ) and application locale for
// the life of the object and restores both, so date tests see fixed clock
// changes and formats whatever the machine runs with.

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <ctime>
#include <ostream>

class ScopedZoneAndLocale
{
public:
    ScopedZoneAndLocale(const char* zone, const QString& localeName)
        : m_hadTZ(qEnvironmentVariableIsSet("TZ"))
        , m_oldTZ(qgetenv("TZ"))
    {
        useZone(zone);
        useLocale(localeName);
    }

    ~ScopedZoneAndLocale()
    {
        if (m_hadTZ)
            qputenv("TZ", m_oldTZ);
        else
            qunsetenv("TZ");
        tzset();
        QLocale::setDefault(m_oldLocale);
    }

    ScopedZoneAndLocale(const ScopedZoneAndLocale&) = delete;
    ScopedZoneAndLocale& operator=(const ScopedZoneAndLocale&) = delete;

    static void useZone(const char* zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

    static void useLocale(const QString& name) { QLocale::setDefault(QLocale(name)); }

private:
    bool m_hadTZ;
    QByteArray m_oldTZ;
    QLocale m_oldLocale;
};

// Seconds since 1970 of a wall-clock time in the current zone, and in UTC.
inline double localSeconds(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return double(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime).toSecsSinceEpoch());
}

inline double utcSeconds(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return double(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toSecsSinceEpoch());
}

// Shows QString values readably in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
