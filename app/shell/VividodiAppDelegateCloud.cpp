// The cloud client the delegate owns, whether the user counts as signed in,
// the silent sign-in of an activation, and the account sheet.

#include "VividodiAppDelegate.h"

#include "PrefsViewController.h"
#include "PrefsWindowController.h"
#include "RERiziv.h"
#include "VividodiPrefs.h"

RERiziv* VividodiAppDelegate::loadRERizivWithDelegate(ActionsDelegate* delegate)
{
    if (!m_myRERiziv)
        m_myRERiziv = std::make_unique<RERiziv>();
    if (delegate != nullptr)
        m_myRERiziv->setActionsDelegate(delegate);
    return m_myRERiziv.get();
}

bool VividodiAppDelegate::isRERizivAvailableShowAlerts(bool show)
{
    if (networkStatus() != 0 && m_prefs && !m_prefs->cvcUserAccount().isEmpty() && m_prefs->cvcHasLoggedIn())
        return true;
    if (show) {
        if (networkStatus() == 0)
            doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("NoInternetTitle"), QStringLiteral("NoInternetMsg"));
        else
            showRERizivLoginAlert();
    }
    return false;
}

bool VividodiAppDelegate::isLoggedIntoRERiziv()
{
    if (!isRERizivAvailableShowAlerts(false))
        return false;
    // An expiry equal to now still counts.
    const double now = loadRERizivWithDelegate(nullptr)->currentAbsoluteTime();
    return m_prefs->cvcTokenExpirationTime() >= now && !m_prefs->cvcToken().isEmpty();
}

void VividodiAppDelegate::showRERizivLoginAlert()
{
    showPrefsWindow();
}

// Only for an account that signed in on this machine before and whose
// password is remembered; every activation with the network up asks again.
void VividodiAppDelegate::loginSilentlyWithSavedRERizivCredentials()
{
    if (!isRERizivAvailableShowAlerts(false))
        return;
    if (!m_prefs->cvcRememberPassword() || m_prefs->cvcUserAccount().isEmpty())
        return;
    loadRERizivWithDelegate(nullptr)->loginSilentlyWithSavedCredentials();
}

// The account sheet, opened by Preferences.
bool VividodiAppDelegate::showPrefsWindow()
{
    if (mainWindowHasSheet())
        return false;
    if (!m_prefsViewController) {
        m_prefsViewController = std::make_unique<PrefsViewController>(*this);
        m_prefsWindowController = std::make_unique<PrefsWindowController>(*m_prefsViewController);
    }
    m_prefsViewController->viewWillAppear();
    return launchSheet(m_prefsWindowController->window(), QString(), [this](int) {
        if (m_prefsViewController)
            m_prefsViewController->viewWillDisappear();
    });
}
