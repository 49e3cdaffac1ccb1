/*
 * Asks myApp() for the settings object on each call and tests it for null, so nothing is cached
 * and an object made later is picked up; without one, logging counts as off.
 */
#include "ShotLogSettings.h"

#include "AppServices.h"
#include "VividodiPrefs.h"

namespace ShotLogSettings {

QString currentHistoryProject()
{
    VividodiPrefs* prefs = myApp()->prefs();
    return prefs ? prefs->currentHistoryProject() : QString();
}

void setCurrentHistoryProject(const QString& name)
{
    if (VividodiPrefs* prefs = myApp()->prefs())
        prefs->setCurrentHistoryProject(name);
}

QString storedText(const QString& key)
{
    VividodiPrefs* prefs = myApp()->prefs();
    return prefs ? prefs->stringForKey(key) : QString();
}

bool loggingEnabled()
{
    VividodiPrefs* prefs = myApp()->prefs();
    return prefs && prefs->loggingEnabled();
}

} // namespace ShotLogSettings
