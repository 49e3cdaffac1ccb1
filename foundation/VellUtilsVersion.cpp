/*
 * Builds short texts about the running application and its machine, and turns a take's indicator
 * bits into words. The functions without arguments fetch the build macros, the system version or
 * the product name file, then hand them to the pure functions beside them, which hold the rules
 * and work for any input. The location text joins a prefix, two version characters, the system
 * number and the machine model. No state is kept between calls, so each call reads its sources
 * anew.
 */
#include "VellUtilsVersion.h"

#include "LocalizedStrings.h"
#include "VellUtilsDates.h"
#include "VellUtilsText.h"

#include <QFile>
#include <QStringList>
#include <QSysInfo>

#ifndef VIVIDODI_VERSION
// Must be a quoted string literal, since QStringLiteral takes it directly below.
#define VIVIDODI_VERSION "0"
#endif
#ifndef VIVIDODI_BUILD
#define VIVIDODI_BUILD "0"
#endif

namespace VellUtils {

namespace {

// Where the firmware names the machine ("ThinkPad X1 Carbon Gen 9").
const QString kProductNamePath = QStringLiteral("/sys/class/dmi/id/product_name");

void appendWord(QString& text, const char* key)
{
    text = stringByAppendingStringToStrWithSeparator(NSLocalizedString(QString::fromLatin1(key)), text, QStringLiteral(" "));
}

} // namespace

QString bundleVersionStr()
{
    return QStringLiteral(VIVIDODI_VERSION);
}

bool isBetaVersion(const QString& version)
{
    return version.contains(QLatin1Char('b'));
}

bool isBetaBuild()
{
    return isBetaVersion(bundleVersionStr());
}

QString buildVersionStrFrom(const QString& bundleVersion)
{
    if (bundleVersion.endsWith(QLatin1String(".0.0")))
        return bundleVersion.chopped(4);
    return bundleVersion;
}

QString buildVersionStr()
{
    return buildVersionStrFrom(QStringLiteral(VIVIDODI_BUILD));
}

QString machineModelFromFile(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // At most 256 bytes are read, and simplified() drops the trailing newline, so a blank file
        // counts as empty and falls through to the default.
        const QString model = QString::fromUtf8(file.read(256)).simplified();
        if (!model.isEmpty())
            return model;
    }
    return QStringLiteral("Mac");
}

QString stringForMacModel()
{
    return machineModelFromFile(kProductNamePath);
}

QString deviceNameStr()
{
    return stringForMacModel();
}

QString locationAppDataStrFrom(const QString& prefix, const QString& version, const QString& osDescription,
                               const QString& model)
{
    QString versionPart = stringByStrippingCharactersInArrayFromString(
        {QStringLiteral("."), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")}, version);
    // Exactly two characters result: "7" is padded to "70", "213" is cut to "21".
    versionPart = versionPart.left(2).leftJustified(2, QLatin1Char('0'));

    const QStringList words = osDescription.split(QLatin1Char(' '));
    QString osPart = words.size() > 1 ? words.at(1) : osDescription;
    // Has to come before the dots are removed, as the test needs the one after "10". "10.15.7"
    // gives "157", and "12.6" gives "126".
    if (osPart.startsWith(QLatin1String("10.")))
        osPart.remove(0, 3);
    osPart.remove(QLatin1Char('.'));
    return prefix + versionPart + osPart + model;
}

QString locationAppDataStr()
{
    // The system's version told as "Version 12 (...)", the second word the number.
    const QString osDescription = QStringLiteral("Version %1 (Kernel %2)")
                                      .arg(QSysInfo::productVersion(), QSysInfo::kernelVersion());
    return locationAppDataStrFrom(NSLocalizedString(QStringLiteral("LocationAppNamePrefix")), bundleVersionStr(),
                                  osDescription, stringForMacModel());
}

QString guiStrForShotIndicatorsDate(int indicators, const QDateTime& date)
{
    QString text;
    if (indicators & kIndicatorINT)
        appendWord(text, "Indicator_INT");
    if (indicators & kIndicatorEXT)
        appendWord(text, "Indicator_EXT");
    if (indicators & kIndicatorClockTimeOfDay) {
        // The clock bit overrides the stored time-of-day bits. Hours 20 to 23 and 0 to 3 reach the
        // last branch, as does an invalid date, whose hour is -1.
        const int hour = date.toLocalTime().time().hour();
        if (hour >= 4 && hour <= 11)
            appendWord(text, "Indicator_MORN");
        else if (hour == 12)
            appendWord(text, "Indicator_NOON");
        else if (hour >= 13 && hour <= 16)
            appendWord(text, "Indicator_DAY");
        else if (hour >= 17 && hour <= 19)
            appendWord(text, "Indicator_EVE");
        else
            appendWord(text, "Indicator_NITE");
    } else {
        static const struct {
            int bit;
            const char* key;
        } kTimesOfDay[] = {
            {kIndicatorMORN, "Indicator_MORN"},
            {kIndicatorNOON, "Indicator_NOON"},
            {kIndicatorDAY, "Indicator_DAY"},
            {kIndicatorEVE, "Indicator_EVE"},
            {kIndicatorNITE, "Indicator_NITE"},
        };
        // Bits are tested independently, so several set together give several words, in table
        // order.
        for (const auto& time : kTimesOfDay) {
            if (indicators & time.bit)
                appendWord(text, time.key);
        }
    }
    if (indicators & kIndicatorMOS)
        appendWord(text, "Indicator_MOS");
    return text;
}

int stepValueForTimeSince(double absoluteTime)
{
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - kSecondsFrom1970To2001;
    // Limits are exclusive: 5 seconds gives 100, exactly 2 gives 1. A start time in the future
    // makes this negative and also gives 1.
    const double held = now - absoluteTime;
    if (held > 8)
        return 1000;
    if (held > 6)
        return 500;
    if (held > 4)
        return 100;
    if (held > 2)
        return 10;
    return 1;
}

bool isWidePhone()
{
    return false;
}

} // namespace VellUtils
