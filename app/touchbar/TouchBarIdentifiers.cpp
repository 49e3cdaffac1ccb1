#include "TouchBarIdentifiers.h"

#include "AppBuildSettings.h"

namespace TouchBarIdentifiers {

QString prefix()
{
    return QString::fromUtf8(AppBuildSettings::touchBarIdentifierPrefix);
}

QString identifier(const QString& suffix)
{
    return prefix() + suffix;
}

QString suffixOf(const QString& identifier)
{
    const QString ours = prefix();
    if (!identifier.startsWith(ours) || identifier.size() == ours.size())
        return QString();
    return identifier.mid(ours.size());
}

} // namespace TouchBarIdentifiers
