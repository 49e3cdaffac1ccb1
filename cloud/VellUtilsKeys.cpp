#include "VellUtilsKeys.h"

#include "CloudBuildSettings.h"

namespace VellUtils {

QString keyForContext(const QString& contextName)
{
    if (contextName != QLatin1String("c"))
        return QString(QLatin1String(""));
    QByteArray key;
    key.reserve(8 * CloudBuildSettings::kKeySliceLength);
    for (const CloudBuildSettings::KeySlice& slice : CloudBuildSettings::kKeySlices)
        key.append(reinterpret_cast<const char*>(slice.text) + slice.offset, CloudBuildSettings::kKeySliceLength);
    return QString::fromLatin1(key);
}

} // namespace VellUtils
