// The delegate's operations that later parts of the application fill in.
// Each answers as "nothing to do" until then; the names and the moments they
// are called at are fixed already (start-up and activation call them).

#include "VividodiAppDelegate.h"

#include "Scheduler.h"
#include "VividodiPrefs.h"

// The damage test of the main database, and its repair.
void VividodiAppDelegate::testForDatabaseDamage() {}

// The internet and local-network monitors, then the silent cloud sign-in.
// Until the monitors exist the last known status stands.
void VividodiAppDelegate::startTestingNetworkConnectivity()
{
    if (networkStatus() != 0)
        loginSilentlyWithSavedRERizivCredentials();
}
