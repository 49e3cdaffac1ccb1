/*
 * Checks the helpers that build version, machine and shot indicator texts, and the one that picks
 * a step size from elapsed time. Functions that take their input as arguments are compared with
 * fixed results, while those that read the running build or machine are checked only for being
 * non-empty, for a prefix or for agreeing with each other.
 */
#include "VellUtilsVersion.h"

#include "LocalizedStrings.h"
#include "ScopedZoneAndLocale.h"
#include "TestEnvironment.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

using namespace VellUtils;

TEST(VersionTexts, VersionBuildAndMachine)
{
    EXPECT_TRUE(isBetaVersion(QStringLiteral("2.5b3")));
    EXPECT_FALSE(isBetaVersion(QStringLiteral("2.5")));
    EXPECT_EQ(buildVersionStrFrom(QStringLiteral("245.0.0")), QStringLiteral("245"));
    EXPECT_EQ(buildVersionStrFrom(QStringLiteral("245.1")), QStringLiteral("245.1"));
    EXPECT_FALSE(bundleVersionStr().isEmpty());
    EXPECT_FALSE(buildVersionStr().isEmpty());
    EXPECT_EQ(isBetaBuild(), bundleVersionStr().contains(QLatin1Char('b')));

    const QString folder = TestEnvironment::makeTempFolder();
    QFile file(folder + QStringLiteral("/product_name"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Precision 5570\n");
    // QFile buffers what is written, so the file has to be closed before the function opens it by
    // name.
    file.close();
    EXPECT_EQ(machineModelFromFile(file.fileName()), QStringLiteral("Precision 5570"));
    EXPECT_EQ(machineModelFromFile(folder + QStringLiteral("/missing")), QStringLiteral("Mac"));
    EXPECT_FALSE(stringForMacModel().isEmpty());
    EXPECT_EQ(deviceNameStr(), stringForMacModel());

    // The expected text is CV, 31, 1461 and Mac14,2 joined: both versions lose their dots, and the
    // build in brackets is left out.
    EXPECT_EQ(locationAppDataStrFrom(QStringLiteral("CV"), QStringLiteral("3.1"), QStringLiteral("Version 14.6.1 (Build 23G93)"),
                                     QStringLiteral("Mac14,2")),
              QStringLiteral("CV311461Mac14,2"));
    EXPECT_EQ(locationAppDataStrFrom(QStringLiteral("CV"), QStringLiteral("3b"), QStringLiteral("Version 10.15.7"), QStringLiteral("M")),
              QStringLiteral("CV30157M"));
    EXPECT_EQ(locationAppDataStrFrom(QStringLiteral("CV"), QStringLiteral("12.0.4"), QStringLiteral("12"), QStringLiteral("M")),
              QStringLiteral("CV1212M"));
    EXPECT_TRUE(locationAppDataStr().startsWith(NSLocalizedString(QStringLiteral("LocationAppNamePrefix"))));
}

// The expected words come from the same string table as the result, so the test holds in any
// language. The date matters only with the clock bit set: the second case passes an evening but
// gets the morning word from its own bit. At noon the clock's word also takes the place of DAY.
TEST(VersionTexts, IndicatorWords)
{
    auto word = [](const char* key) { return NSLocalizedString(QString::fromLatin1(key)); };
    const QDateTime evening(QDate(2024, 5, 17), QTime(18, 30));
    const QDateTime night(QDate(2024, 5, 17), QTime(3, 0));
    EXPECT_EQ(guiStrForShotIndicatorsDate(kIndicatorINT | kIndicatorClockTimeOfDay, evening),
              word("Indicator_INT") + QLatin1Char(' ') + word("Indicator_EVE"));
    EXPECT_EQ(guiStrForShotIndicatorsDate(kIndicatorEXT | kIndicatorMORN | kIndicatorMOS, evening),
              word("Indicator_EXT") + QLatin1Char(' ') + word("Indicator_MORN") + QLatin1Char(' ') + word("Indicator_MOS"));
    EXPECT_EQ(guiStrForShotIndicatorsDate(kIndicatorClockTimeOfDay, night), word("Indicator_NITE"));
    EXPECT_EQ(guiStrForShotIndicatorsDate(kIndicatorClockTimeOfDay | kIndicatorDAY, QDateTime(QDate(2024, 5, 17), QTime(12, 0))),
              word("Indicator_NOON"));
    EXPECT_EQ(guiStrForShotIndicatorsDate(kIndicatorNOON | kIndicatorNITE, evening),
              word("Indicator_NOON") + QLatin1Char(' ') + word("Indicator_NITE"));
    EXPECT_EQ(guiStrForShotIndicatorsDate(0, evening), QString());
}

TEST(VersionTexts, StepValueGrowsWhileHeld)
{
    // 978307200 is the number of seconds from the start of 1970 to the start of 2001 in UTC, so
    // the function is given times counted from 2001.
    const double now2001 = double(QDateTime::currentSecsSinceEpoch()) - 978307200.0;
    EXPECT_EQ(stepValueForTimeSince(now2001), 1);
    EXPECT_EQ(stepValueForTimeSince(now2001 - 3), 10);
    EXPECT_EQ(stepValueForTimeSince(now2001 - 5), 100);
    EXPECT_EQ(stepValueForTimeSince(now2001 - 7), 500);
    EXPECT_EQ(stepValueForTimeSince(now2001 - 9), 1000);
    EXPECT_FALSE(isWidePhone());
}
