#pragma once

// The running application's version and build, the machine it runs on, and
// the words of a take's indicator bits.
//
// Version and build come from the build's configuration (the project
// version and VIVIDODI_BUILD_NUMBER); the machine model from the system's
// DMI product name.

#include <QDateTime>
#include <QString>

namespace VellUtils {

// Indicator bits as a take's shotIndicators column stores them.
enum ShotIndicator : int {
    kIndicatorMOS = 0x1,
    kIndicatorINT = 0x2,
    kIndicatorEXT = 0x4,
    kIndicatorClockTimeOfDay = 0x8,
    kIndicatorMORN = 0x10,
    kIndicatorNOON = 0x20,
    kIndicatorDAY = 0x40,
    kIndicatorEVE = 0x80,
    kIndicatorNITE = 0x100,
};

QString bundleVersionStr();
bool isBetaBuild();
QString buildVersionStr();
QString stringForMacModel();
QString deviceNameStr();
QString locationAppDataStr();
QString guiStrForShotIndicatorsDate(int indicators, const QDateTime& date);
// An absolute time in seconds since 2001-01-01 UTC.
int stepValueForTimeSince(double absoluteTime);
bool isWidePhone();

// The pure rules behind the texts above, for any input.
bool isBetaVersion(const QString& version);
QString buildVersionStrFrom(const QString& bundleVersion);
QString locationAppDataStrFrom(const QString& prefix, const QString& version, const QString& osDescription,
                               const QString& model);
// The model name from a DMI product name file; "Mac" when it cannot be read.
QString machineModelFromFile(const QString& path);

} // namespace VellUtils
