#include "CloudImportViewController.h"

#include "Appearance.h"
#include "CloudImportWindowController.h"
#include "LocalizedStrings.h"
#include "MainViewServices.h"
#include "RERiziv.h"
#include "Scheduler.h"
#include "TouchBarForwarding.h"
#include "TouchBarIdentifiers.h"
#include "TouchBarStrip.h"

#include <QMainWindow>

namespace {

QString localized(const char* key)
{
    return NSLocalizedString(QLatin1String(key));
}

QString id(const char* suffix)
{
    return TouchBarIdentifiers::identifier(QLatin1String(suffix));
}

const char* const kCancelItem = ".reriziv.cancel";
const char* const kShareCodeItem = ".reriziv.sharecode";
const char* const kImportItem = ".reriziv.import";

// The blue of the strip's button that Return would press.
const QColor kBlueBezelColor = QColor::fromRgbF(17 / 255.0f, 102 / 255.0f, 254 / 255.0f, 1);

// Adds an item as a pop-up menu does: a title already present moves to the
// end, so every title occurs once.
void addMenuItem(QStringList& items, const QString& title)
{
    items.removeAll(title);
    items << title;
}

} // namespace

CloudImportViewController::CloudImportViewController(QObject* parent)
    : QObject(parent)
{
}

CloudImportViewController::~CloudImportViewController() = default;

QVariantList CloudImportViewController::groups() const
{
    if (m_groupsSource)
        return m_groupsSource();
    VividodiAppDelegate* app = appDelegate();
    RERiziv* client = app != nullptr ? app->myRERiziv() : nullptr;
    return client != nullptr ? client->groupsArray() : QVariantList();
}

// ---- Lifecycle ---------------------------------------------------------------------

void CloudImportViewController::viewDidLoad()
{
    emit changed();
}

void CloudImportViewController::viewWillAppear()
{
    refreshLightOrDarkMode();
    if (VividodiAppDelegate* app = appDelegate())
        app->window()->setWindowTitle(localized("ImportCorvantideCloud"));
    m_devSwitchShown = RERiziv::canShowRERizivDevUI();
    if (m_devSwitchShown) {
        VividodiAppDelegate* app = appDelegate();
        RERiziv* client = app != nullptr ? app->loadRERizivWithDelegate(nullptr) : nullptr;
        m_devSegment = client != nullptr && client->useDevCloudServer() ? Server::Development : Server::Live;
        if (app != nullptr && !app->isLoggedIntoRERiziv())
            useAppropriateCloudServer();
    }
    refreshGroupsUI();
    emit shareCodeFieldFocusRequested();
    refreshDownloadShareBtn();
}

void CloudImportViewController::viewWillDisappear() {}

void CloudImportViewController::refreshLightOrDarkMode()
{
    if (VividodiAppDelegate* app = appDelegate())
        app->refreshLightOrDarkModeForWindow(m_window);
}

// ---- State ----------------------------------------------------------------------------

void CloudImportViewController::setShareCodeText(const QString& text)
{
    if (m_shareCodeText == text)
        return;
    m_shareCodeText = text;
    refreshDownloadShareBtn();
}

QString CloudImportViewController::shareCodeStr() const
{
    return m_shareCodeText.trimmed().toUpper();
}

void CloudImportViewController::refreshGroupsUI()
{
    const QVariantList all = groups();
    m_hasGroups = !all.isEmpty();
    m_menuItems.clear();
    if (m_hasGroups) {
        addMenuItem(m_menuItems, localized("OnlyMyBackups"));
        m_menuItems << QString();
        for (const QVariant& group : all) {
            const QString name = group.toMap().value(QStringLiteral("groupName")).toString();
            if (!name.isEmpty())
                addMenuItem(m_menuItems, name);
        }
        m_menuItems << QString();
        addMenuItem(m_menuItems, localized("AllBackups"));
    }
    emit changed();
}

void CloudImportViewController::refreshDownloadShareBtn()
{
    const bool hasCode = isShareCodeBtnEnabled();
    enableTouchBarBtnWithIdentifier(hasCode, id(kShareCodeItem));
    useBlueColorForTouchBarBtnWithIdentifier(hasCode, id(kShareCodeItem));
    useBlueColorForTouchBarBtnWithIdentifier(!hasCode, id(kImportItem));
    emit changed();
}

void CloudImportViewController::controlTextDidChange(const QString& text)
{
    m_shareCodeText = text;
    refreshDownloadShareBtn();
}

void CloudImportViewController::controlTextDidEndEditing()
{
    refreshDownloadShareBtn();
}

// ---- Answers ----------------------------------------------------------------------------

void CloudImportViewController::close()
{
    if (m_closer)
        m_closer();
}

void CloudImportViewController::closeAndSend(const QString& actionName, const QVariant& object)
{
    close();
    m_actionsDelegate.send(actionName, object);
}

void CloudImportViewController::importDataBtnAction()
{
    closeAndSend(QStringLiteral("importCloudBackupData"), QString(QLatin1String("")));
}

void CloudImportViewController::importDataMenuBtnAction(const QString& title)
{
    close();
    if (!m_actionsDelegate)
        return;
    QVariant owner;
    if (title == localized("AllBackups")) {
        owner = QString(QLatin1String(""));
    } else if (title == localized("OnlyMyBackups")) {
        owner = QStringLiteral("owner");
    } else if (title == localized("Cancel")) {
        return;
    } else {
        for (const QVariant& value : groups()) {
            const QVariantMap group = value.toMap();
            if (group.value(QStringLiteral("groupName")).toString() == title) {
                owner = group.value(QStringLiteral("group_id")).toString();
                break;
            }
        }
    }
    if (owner.isValid())
        m_actionsDelegate.send(QStringLiteral("importCloudBackupData"), owner);
}

void CloudImportViewController::shareCodeBtnAction()
{
    closeAndSend(QStringLiteral("importSharedCloudData"), shareCodeStr());
}

void CloudImportViewController::cancelBtnAction()
{
    closeAndSend(QStringLiteral("cloudImportWindowCancelled"), QString(QLatin1String("")));
}

void CloudImportViewController::doActionNamedWithObject(const QString& actionName, const QVariant& object)
{
    if (actionName == QLatin1String("loginStatusChanged")) {
        VividodiAppDelegate* app = appDelegate();
        if (RERiziv::canShowRERizivDevUI() && app != nullptr && !app->isLoggedIntoRERiziv())
            useAppropriateCloudServer();
    } else if (actionName == QLatin1String("gotGroupInvitesCount")) {
        refreshGroupsUI();
    }
    m_actionsDelegate.send(actionName, object);
}

// ---- The development switch (never offered in this build) ---------------------------

void CloudImportViewController::useAppropriateCloudServer()
{
    if (!RERiziv::canShowRERizivDevUI())
        return;
    VividodiAppDelegate* app = appDelegate();
    RERiziv* client = app != nullptr ? app->loadRERizivWithDelegate(nullptr) : nullptr;
    const bool development = m_devSegment == Server::Development;
    if (client != nullptr && development != client->useDevCloudServer())
        client->useDevServer(development);
}

void CloudImportViewController::devLiveSegCntlChanged(Server segment)
{
    if (!RERiziv::canShowRERizivDevUI())
        return;
    m_devSegment = segment;
    VividodiAppDelegate* app = appDelegate();
    if (app == nullptr)
        return;
    if (!app->isLoggedIntoRERiziv()) {
        useAppropriateCloudServer();
        return;
    }
    RERiziv* client = app->loadRERizivWithDelegate(this);
    client->logout();
    client->resetGroupFetchTime();
    refreshGroupsUI();
    const QPointer<RERiziv> guard(client);
    app->scheduler().performAfterDelay(kDevSignInDelay, [guard] {
        if (guard)
            guard->loginSilentlyWithSavedCredentials();
    }, this);
    app->scheduler().performAfterDelay(kDevGroupsListDelay, [guard] {
        if (guard)
            guard->userGroupsList();
    }, this);
}

// ---- The strip ------------------------------------------------------------------------------

std::optional<QStringList> CloudImportViewController::makeTouchBar()
{
    if (!TouchBarForwarding::hasTouchBarAPI())
        return std::nullopt;
    using namespace TouchBarIdentifiers;
    return QStringList{kFlexibleSpace, id(kCancelItem), id(kShareCodeItem), id(kImportItem), kFlexibleSpace,
                       kOtherItemsProxy};
}

std::optional<TouchBarItem> CloudImportViewController::makeTouchbarItemForIdentifier(const QString& identifier)
{
    if (!TouchBarForwarding::hasTouchBarAPI())
        return std::nullopt;
    const auto button = [&identifier](const char* titleKey, bool enabled, std::function<void()> action) {
        return VividodiAppDelegate::makeTouchBarItemForBtnIdentifier(localized(titleKey), QString(), enabled,
                                                                    std::move(action), identifier);
    };
    const bool hasCode = isShareCodeBtnEnabled();
    std::optional<TouchBarItem> item;
    if (identifier == id(kCancelItem))
        item = button("Cancel", true, [this] { cancelBtnAction(); });
    else if (identifier == id(kShareCodeItem))
        item = button("ImportSharedData", hasCode, [this] { shareCodeBtnAction(); });
    else if (identifier == id(kImportItem))
        item = button("ImportFromBackups", true, [this] { importDataBtnAction(); });
    if (item && ((identifier == id(kShareCodeItem) && hasCode) || (identifier == id(kImportItem) && !hasCode)))
        item->bezelColor = kBlueBezelColor;
    return item;
}

TouchBarStrip* CloudImportViewController::myTouchBar() const
{
    if (!m_windowController || !TouchBarForwarding::hasTouchBarAPI())
        return nullptr;
    return m_windowController->touchBarForwarding().touchBar();
}

void CloudImportViewController::enableTouchBarBtnWithIdentifier(bool enabled, const QString& identifier)
{
    QWidget* view = VividodiAppDelegate::itemViewForTouchBarIdentifier(myTouchBar(), identifier);
    if (!view)
        return;
    view->setEnabled(enabled);
    view->update();
}

void CloudImportViewController::useBlueColorForTouchBarBtnWithIdentifier(bool blue, const QString& identifier)
{
    QWidget* view = VividodiAppDelegate::itemViewForTouchBarIdentifier(myTouchBar(), identifier);
    if (!view)
        return;
    Appearance::setBezelColor(view, blue ? kBlueBezelColor : QColor());
}
