/*
 * Turns a static table of rows into a menu bar and sends each chosen item to its MenuTarget. The
 * build step walks the table once, making menus, actions and check groups, and records an Entry
 * for each action; lookups search these by action or outlet. Editing items get the focus target at
 * once, the others have none until setTarget is called. Targets are asked when a menu opens and
 * again when an item is chosen; in between, closing a menu enables its items again for their
 * shortcuts. A target that is a QObject is watched for deletion; another kind must outlive its use
 * here.
 */
#include "MainMenu.h"

#include "LocalizedStrings.h"
#include "MenuTarget.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

using Owner = MainMenu::Owner;
using Form = MainMenu::TitleForm;
using Spec = MainMenu::ItemSpec;
using Key = QKeySequence;

// The editing items act on the widget that has the keyboard focus, when it
// offers the action (text fields do).
class FocusWidgetTarget : public MenuTarget
{
public:
    // The focused widget's meta-object decides, so no widget class is named here. For the action
    // "copy" the slot looked for is "copy()", which QLineEdit and QTextEdit both have; inherited
    // slots count too. Without a focused widget the item is refused.
    bool validateMenuItem(const QString& action, QAction* item) override
    {
        Q_UNUSED(item);
        const QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr)
            return false;
        const QByteArray slot = action.toLatin1() + "()";
        if (focus->metaObject()->indexOfSlot(slot.constData()) < 0)
            return false;
        // A widget without a readOnly property gives an invalid QVariant and counts as editable.
        // In a read-only field cut, paste, undo and redo are refused, while copy stays possible
        // because it changes nothing.
        const QVariant readOnly = focus->property("readOnly");
        const bool changes = action == QLatin1String("cut") || action == QLatin1String("paste")
            || action == QLatin1String("undo") || action == QLatin1String("redo");
        return !(changes && readOnly.isValid() && readOnly.toBool());
    }

    void performMenuAction(const QString& action, QAction* item) override
    {
        Q_UNUSED(item);
        // The focus is read afresh, not kept from the validation. invokeMethod takes the bare slot
        // name, without the "()" that indexOfSlot needs.
        if (QWidget* focus = QApplication::focusWidget())
            QMetaObject::invokeMethod(focus, action.toLatin1().constData());
    }
};

// Leaves submenu, group and tag at their defaults, so the item sits directly in the top-level menu
// and has no check mark.
Spec row(const char* menu, const char* outlet, const char* action, const char* titleKey, Form form, Owner owner,
         const char* keys = "", Key::StandardKey standardKey = Key::UnknownKey)
{
    Spec spec;
    spec.menu = menu;
    spec.outlet = outlet;
    spec.action = action;
    spec.titleKey = titleKey;
    spec.form = form;
    spec.owner = owner;
    spec.keys = keys;
    spec.standardKey = standardKey;
    return spec;
}

// The empty outlet and title key are what isSeparator tests. The menu name is still needed,
// because build uses it to find where the line goes.
Spec separator(const char* menu, const char* submenu = "")
{
    Spec spec;
    spec.menu = menu;
    spec.submenu = submenu;
    return spec;
}

// The group name makes the item checkable. The tag tells apart rows that share one action: the
// Hourly and Daily rows both use autoUpdateMenuItemAction, with 3600 and 86400.
Spec choice(const char* menu, const char* submenu, const char* outlet, const char* action, const char* titleKey,
            const char* group, qint64 tag)
{
    Spec spec = row(menu, outlet, action, titleKey, Form::Plain, Owner::Delegate);
    spec.submenu = submenu;
    spec.group = group;
    spec.tag = tag;
    return spec;
}

// The action stays empty, because an outlet without an action is how isSubmenu recognises the row.
// Rows inside the submenu name this outlet in their own submenu field.
Spec submenu(const char* menu, const char* outlet, const char* titleKey)
{
    Spec spec;
    spec.menu = menu;
    spec.outlet = outlet;
    spec.titleKey = titleKey;
    return spec;
}

// Row order is screen order: a top-level menu takes its place in the bar at the first row that
// names it. A submenu's own row must come before the rows inside it, or build passes over them.
std::vector<Spec> makeSpecs()
{
    constexpr const char* file = "FileMenu";
    constexpr const char* edit = "EditMenu";
    constexpr const char* data = "DataMenu";
    constexpr const char* view = "ViewMenu";
    constexpr const char* help = "HelpMenu";
    constexpr const char* autoCheck = "automaticallyCheckMenuItem";
    constexpr Owner app = Owner::Delegate;
    constexpr Owner mv = Owner::MainView;
    constexpr Owner focus = Owner::FocusWidget;
    return {
        row(file, "importCorvantideFileMenuItem", "logsImportFileBtnAction", "ImportCorvantideFile", Form::Ellipsis, mv, "Ctrl+I"),
        row(file, "importCorvantideCloudMenuItem", "logsImportCloudBtnAction", "ImportCorvantideCloud", Form::Ellipsis, mv, "Ctrl+Shift+I"),
        row(file, "loadFCPXMLFileMenuItem", "clipsImportBtnAction", "LoadPXXMLFile", Form::Ellipsis, mv, "Ctrl+O", Key::Open),
        row(file, "exportFCPXMLFileMenuItem", "exportBtnAction", "ExportFCPXML", Form::Plain, mv, "Ctrl+E"),
        separator(file),
        row(file, "saveBackupFileMenuItem", "saveBackup", "SaveBackup", Form::Ellipsis, mv, "Ctrl+Shift+B"),
        row(file, "restoreBackupFileMenuItem", "restoreBackup", "RestoreFromBackup", Form::Ellipsis, mv),
        separator(file),
        row(file, "closeWindowMenuItem", "performClose", "CloseWindow", Form::Plain, app, "Ctrl+W", Key::Close),
        row(file, "quitMenuItem", "terminate", "QuitVividodi", Form::Plain, app, "Ctrl+Q", Key::Quit),

        row(edit, "undoMenuItem", "undo", "Undo", Form::Plain, focus, "Ctrl+Z", Key::Undo),
        row(edit, "redoMenuItem", "redo", "Redo", Form::Plain, focus, "Ctrl+Shift+Z", Key::Redo),
        separator(edit),
        row(edit, "cutMenuItem", "cut", "Cut", Form::Plain, focus, "Ctrl+X", Key::Cut),
        row(edit, "copyMenuItem", "copy", "Copy", Form::Plain, focus, "Ctrl+C", Key::Copy),
        row(edit, "pasteMenuItem", "paste", "Paste", Form::Plain, focus, "Ctrl+V", Key::Paste),
        row(edit, "deleteSelectedRowsMenuItem", "deleteSelectedDataRows", "Delete", Form::Plain, mv, "Del", Key::Delete),
        row(edit, "selectAllMenuItem", "selectAll", "SelectAll", Form::Plain, mv, "Ctrl+A", Key::SelectAll),
        row(edit, "selectNoneMenuItem", "selectNone", "SelectNone", Form::Plain, mv, "Ctrl+Shift+A"),
        separator(edit),
        row(edit, "findMenuItem", "findMenuAction", "Find", Form::Ellipsis, mv, "Ctrl+F", Key::Find),
        separator(edit),
        row(edit, "preferencesMenuItem", "showPrefsWindow", "Preferences", Form::Ellipsis, app, "Ctrl+,"),

        row(data, "mergeProjectsMenuItem", "mergeProjects", "MergeProjects", Form::Ellipsis, mv),
        separator(data),
        row(data, "useShotDateInClipsMenuItem", "useShotDateInSelectedClips", "UseShotDateInSelectedClips", Form::Plain, mv),
        row(data, "useShotTCInClipsMenuItem", "useShotTCInSelectedClips", "UseShotTCInSelectedClips", Form::Plain, mv),
        row(data, "useShotDateAndTCInClipsMenuItem", "useShotDateAndTCInSelectedClips", "UseShotDateAndTCInSelectedClips", Form::Plain, mv),
        row(data, "revertDateInClipsMenuItem", "revertDateInSelectedClips", "RevertDateInSelectedClips", Form::Plain, mv),
        row(data, "revertTCInClipsMenuItem", "revertTCInSelectedClips", "RevertTCInSelectedClips", Form::Plain, mv),
        separator(data),
        row(data, "deleteSelectedLogDataRowsMenuItem", "deleteSelectedLogDataRows", "DeleteLogDataRows", Form::Plain, mv),
        row(data, "deleteSelectedClipDataRowsMenuItem", "deleteSelectedClipDataRows", "DeleteClipDataRows", Form::Plain, mv),
        row(data, "deleteProjectLogDataMenuItem", "deleteProjectLogData", "DeleteLogDataProjects", Form::Plain, mv),
        row(data, "deleteAllLogDataMenuItem", "deleteAllLogData", "DeleteLogDataAll", Form::Plain, mv),
        row(data, "deleteAllClipDataMenuItem", "deleteAllClipData", "DeleteClipDataAll", Form::Plain, mv),
        row(data, "deleteAllLogAndClipDataMenuItem", "deleteAllLogAndClipData", "DeleteAllData", Form::Plain, mv),

        choice(view, "", "lightModeMenuItem", "lightModeMenuAction", "LightBackground", "appearance", 0),
        choice(view, "", "darkModeMenuItem", "darkModeMenuAction", "DarkBackground", "appearance", 0),
        choice(view, "", "systemModeMenuItem", "systemDarkModeMenuAction", "MatchMenubar", "appearance", 0),
        separator(view),
        row(view, "showTouchBarStripMenuItem", "toggleTouchBarStrip", "ShowShortcutStrip", Form::Plain, app),

        row(help, "vividodiHelpMenuItem", "vividodiHelpMenuAction", "VividodiHelp", Form::Plain, app, "F1", Key::HelpContents),
        row(help, "howToVideosMenuItem", "howToVideosMenuAction", "HowToVideos", Form::Plain, app),
        separator(help),
        row(help, "feedbackMenuItem", "feedbackMenuAction", "Feedback", Form::Send, app),
        row(help, "featureRequestMenuItem", "featureRequestMenuAction", "FeatureRequest", Form::Send, app),
        row(help, "bugReportMenuItem", "bugReportMenuAction", "BugReport", Form::Send, app),
        row(help, "bugReportWithDataMenuItem", "bugReportWithDataMenuAction", "BugReportWithData", Form::Send, app),
        separator(help),
        row(help, "visitOurWebsiteMenuItem", "visitOurWebsite", "VisitOurWebsite", Form::Ellipsis, app),
        row(help, "privacyPolicyMenuItem", "showPrivacyPolicy", "PrivacyPolicy", Form::Ellipsis, app),
        row(help, "releaseNotesMenuItem", "showReleaseNotes", "ReleaseNotes", Form::Plain, app),
        separator(help),
        row(help, "checkForUpdatesMenuItem", "checkForUpdates", "CheckForUpdates", Form::Ellipsis, app),
        submenu(help, autoCheck, "AutomaticallyCheck"),
        choice(help, autoCheck, "autoUpdateHourlyMenuItem", "autoUpdateMenuItemAction", "Hourly", "interval", 3600),
        choice(help, autoCheck, "autoUpdateDailyMenuItem", "autoUpdateMenuItemAction", "Daily", "interval", 86400),
        choice(help, autoCheck, "autoUpdateWeeklyMenuItem", "autoUpdateMenuItemAction", "Weekly", "interval", 604800),
        choice(help, autoCheck, "autoUpdateMonthlyMenuItem", "autoUpdateMenuItemAction", "Monthly", "interval", 2592000),
        separator(help, autoCheck),
        choice(help, autoCheck, "autoUpdateNeverMenuItem", "autoUpdateMenuItemAction", "Never", "interval", 0),
        separator(help),
        row(help, "aboutMenuItem", "showAboutPanel", "AboutVividodi", Form::Plain, app),
    };
}

} // namespace

const std::vector<MainMenu::ItemSpec>& MainMenu::itemSpecs()
{
    // Built on the first call and kept for the life of the program. The rows hold bare char
    // pointers, which stay valid because they point to string literals.
    static const std::vector<ItemSpec> specs = makeSpecs();
    return specs;
}

QString MainMenu::titleFor(const QString& key, TitleForm form)
{
    const QString text = NSLocalizedString(key);
    switch (form) {
    case TitleForm::Ellipsis:
        return text + QChar(0x2026);
    case TitleForm::Send:
        // Both texts go into one arg call, which fills the places in a single pass, so a "%1" or
        // "%2" inside a translated text is not replaced in turn.
        return QStringLiteral("%1 %2").arg(NSLocalizedString(QStringLiteral("Send")), text);
    case TitleForm::Plain:
        break;
    }
    return text;
}

MainMenu::MainMenu(QObject* parent)
    : QObject(parent)
    , m_menuBar(new QMenuBar)
    , m_focusTarget(new FocusWidgetTarget)
{
    m_menuBar->setObjectName(QStringLiteral("mainMenu"));
    // Runs after the member initialisers because it needs the menu bar and copies m_focusTarget
    // into the entries of the editing items.
    build();
}

MainMenu::~MainMenu()
{
    // A window that took the bar deletes it, and the QPointer is null if that has already
    // happened. Only a bar without a parent is deleted here.
    if (m_menuBar && m_menuBar->parent() == nullptr)
        delete m_menuBar;
    delete m_focusTarget;
}

QMenuBar* MainMenu::menuBar() const
{
    return m_menuBar;
}

void MainMenu::build()
{
    // One map holds top-level menus by title key and submenus by outlet, so a submenu's outlet
    // must differ from every menu's title key.
    QHash<QString, QMenu*> menus;
    QHash<QString, QActionGroup*> groups;
    for (const ItemSpec& spec : itemSpecs()) {
        const QString menuKey = QString::fromLatin1(spec.menu);
        QMenu* top = menus.value(menuKey);
        if (top == nullptr) {
            top = m_menuBar->addMenu(NSLocalizedString(menuKey));
            top->setObjectName(menuKey);
            menus.insert(menuKey, top);
            m_menus.emplace_back(top);
        }
        // Null when no earlier row made the submenu; the row is then skipped, without an item or
        // an Entry.
        QMenu* parentMenu = spec.submenu[0] != '\0' ? menus.value(QString::fromLatin1(spec.submenu)) : top;
        if (parentMenu == nullptr)
            continue;
        if (spec.isSeparator()) {
            parentMenu->addSeparator();
            continue;
        }
        const QString outlet = QString::fromLatin1(spec.outlet);
        // Neither separators nor submenus get an Entry, so validation leaves them as they are.
        // item() finds a submenu through m_menus instead, by its object name.
        if (spec.isSubmenu()) {
            QMenu* sub = parentMenu->addMenu(titleFor(QString::fromLatin1(spec.titleKey), spec.form));
            sub->setObjectName(outlet);
            sub->menuAction()->setObjectName(outlet);
            menus.insert(outlet, sub);
            m_menus.emplace_back(sub);
            continue;
        }
        auto* action = new QAction(titleFor(QString::fromLatin1(spec.titleKey), spec.form), parentMenu);
        action->setObjectName(outlet);
        // The desktop's own keys where its theme names them; ours otherwise.
        const QList<QKeySequence> standard = QKeySequence::keyBindings(spec.standardKey);
        // All the bindings the theme lists are set, not just the first. Where it lists none, the
        // row's own text applies: Quit has no standard key on Windows, so "Ctrl+Q" is used there.
        // With an empty text as well, the item has no shortcut.
        if (!standard.isEmpty())
            action->setShortcuts(standard);
        else if (spec.keys[0] != '\0')
            action->setShortcut(QKeySequence(QString::fromLatin1(spec.keys)));
        if (spec.group[0] != '\0') {
            action->setCheckable(true);
            // The target gets the action along with its name and can read the tag from data().
            action->setData(spec.tag);
            const QString groupName = QString::fromLatin1(spec.group);
            QActionGroup* group = groups.value(groupName);
            if (group == nullptr) {
                group = new QActionGroup(m_menuBar);
                group->setObjectName(groupName);
                // At most one item of the group is checked, and none may be. Under the plain
                // Exclusive policy Qt would not let the checked item be unchecked.
                group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
                groups.insert(groupName, group);
            }
            group->addAction(action);
        }
        parentMenu->addAction(action);
        Entry entry;
        entry.action = action;
        entry.outlet = outlet;
        entry.actionName = QString::fromLatin1(spec.action);
        // targetIsObject stays false for this target, so liveTarget hands it out without a
        // deletion check. That holds because this object owns it and deletes it only in its
        // destructor.
        if (spec.owner == Owner::FocusWidget)
            entry.target = m_focusTarget;
        m_entries.push_back(std::move(entry));
        // Captures the action and not its Entry: m_entries is still growing, and a reallocation
        // would move the entries and leave a pointer to one dangling.
        connect(action, &QAction::triggered, this, [this, action] { performItem(action); });
    }
    // Connected after the loop, when m_menus holds the submenus too. The raw pointer in the
    // lambdas is also the sender, so the connection ends with the menu it points to.
    for (const QPointer<QMenu>& menu : m_menus) {
        QMenu* raw = menu;
        connect(raw, &QMenu::aboutToShow, this, [this, raw] { validateMenu(raw); });
        connect(raw, &QMenu::aboutToHide, this, [this, raw] { enableForShortcuts(raw); });
    }
}

// The returned pointer stays valid after construction, since only build adds entries. A null item
// matches no Entry and gives null, which callers treat as an unknown item.
const MainMenu::Entry* MainMenu::entryFor(const QAction* item) const
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [item](const Entry& e) { return e.action == item; });
    return it == m_entries.end() ? nullptr : &*it;
}

const MainMenu::Entry* MainMenu::entryForOutlet(const QString& outlet) const
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&outlet](const Entry& e) { return e.outlet == outlet; });
    return it == m_entries.end() ? nullptr : &*it;
}

QAction* MainMenu::item(const QString& outlet) const
{
    // Entries are searched first. "automaticallyCheckMenuItem" has none, so it is found among the
    // menus and its menuAction is returned; a title key such as "FileMenu" works the same way.
    if (const Entry* entry = entryForOutlet(outlet))
        return entry->action;
    for (const QPointer<QMenu>& menu : m_menus) {
        if (menu && menu->objectName() == outlet)
            return menu->menuAction();
    }
    return nullptr;
}

QMenu* MainMenu::menu(const QString& titleKey) const
{
    for (const QPointer<QMenu>& menu : m_menus) {
        if (menu && menu->objectName() == titleKey)
            return menu;
    }
    return nullptr;
}

QString MainMenu::actionOf(const QAction* item) const
{
    const Entry* entry = entryFor(item);
    return entry ? entry->actionName : QString();
}

QStringList MainMenu::outletsOwnedBy(Owner owner) const
{
    QStringList outlets;
    for (const ItemSpec& spec : itemSpecs()) {
        // The action test keeps out separators and submenu rows. Their owner is the default
        // Delegate, so they would otherwise show up in the delegate's list.
        if (spec.owner == owner && spec.action[0] != '\0')
            outlets << QString::fromLatin1(spec.outlet);
    }
    return outlets;
}

void MainMenu::setTarget(const QString& outlet, MenuTarget* target)
{
    for (Entry& entry : m_entries) {
        if (entry.outlet != outlet)
            continue;
        entry.target = target;
        // Crosses from the MenuTarget side to the QObject side of a class that inherits both. The
        // flag is stored because a null QPointer alone can't tell a deleted object from a target
        // that was not a QObject. A null target clears the item's target.
        entry.targetObject = dynamic_cast<QObject*>(target);
        entry.targetIsObject = !entry.targetObject.isNull();
    }
}

// Accepts the list outletsOwnedBy returns, so one call connects all the items of an owner. Names
// without an Entry are passed over.
void MainMenu::setTargetForItems(const QStringList& outlets, MenuTarget* target)
{
    for (const QString& outlet : outlets)
        setTarget(outlet, target);
}

MenuTarget* MainMenu::liveTarget(const Entry& entry) const
{
    // After a watched target is deleted, entry.target still holds its old address. Code that calls
    // a target must therefore get it from here and not from the field.
    if (entry.targetIsObject && entry.targetObject.isNull())
        return nullptr;
    return entry.target;
}

MenuTarget* MainMenu::targetOf(const QString& outlet) const
{
    const Entry* entry = entryForOutlet(outlet);
    return entry ? liveTarget(*entry) : nullptr;
}

void MainMenu::validateMenu(QMenu* menu)
{
    if (menu == nullptr)
        return;
    for (QAction* action : menu->actions()) {
        const Entry* entry = entryFor(action);
        if (entry == nullptr)
            continue;
        MenuTarget* target = liveTarget(*entry);
        // The null test comes first, so an item without a live target is disabled and nothing is
        // called.
        action->setEnabled(target != nullptr && target->validateMenuItem(entry->actionName, action));
    }
}

// A menu's items stay enabled while it is closed, so that their shortcuts
// reach performItem, which asks the target at that moment.
void MainMenu::enableForShortcuts(QMenu* menu)
{
    if (menu == nullptr)
        return;
    for (QAction* action : menu->actions()) {
        // Qt ignores the shortcut of a disabled action. If Copy was refused while the Edit menu
        // was open, Ctrl+C would stay dead after a text field gets the focus; enabling it here
        // lets performItem ask again. Items without a live target stay disabled.
        if (const Entry* entry = entryFor(action))
            action->setEnabled(liveTarget(*entry) != nullptr);
    }
}

bool MainMenu::performItem(QAction* item)
{
    const Entry* entry = entryFor(item);
    if (entry == nullptr)
        return false;
    MenuTarget* target = liveTarget(*entry);
    // A copy of its own, so the name stays valid through the target's calls whatever they do to
    // the entries.
    const QString actionName = entry->actionName;
    // A shortcut can arrive without its menu having been opened, so this may be the first time the
    // target is asked.
    if (target == nullptr || !target->validateMenuItem(actionName, item)) {
        // A refused choice leaves its check mark as it was.
        if (item->isCheckable())
            item->setChecked(!item->isChecked());
        return false;
    }
    target->performMenuAction(actionName, item);
    // True means that the target was called; it says nothing about how the command ended.
    return true;
}
