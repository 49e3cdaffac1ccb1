#pragma once

// The application's menu bar, built from one table of items: each row names
// the item (its outlet name, such as "saveBackupFileMenuItem"), its action,
// its title's key and form, its shortcut and the owner of its action (the
// application's delegate, the main view, or the widget with the keyboard
// focus for the editing items). Items ask their target (MenuTarget) whether
// they are enabled each time their menu is about to show, and again when
// chosen, so a shortcut never runs a command its menu would refuse.
//
// Adding an item: one row in MainMenu.cpp's table (menu, outlet, action,
// title key and form, shortcut, owner), the title key in the string table,
// and the action in the owner's validateMenuItem / performMenuAction.

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class MenuTarget;
class QAction;
class QMenu;
class QMenuBar;

class MainMenu : public QObject
{
    Q_OBJECT

public:
    enum class Owner { Delegate, MainView, FocusWidget };
    // Plain: the key's text; Ellipsis: followed by "…"; Send: "Send" and
    // the key's text.
    enum class TitleForm { Plain, Ellipsis, Send };

    struct ItemSpec {
        // The top-level menu's title key, or "" and a separator row.
        const char* menu = "";
        // The submenu the item sits in (its outlet), or "".
        const char* submenu = "";
        const char* outlet = "";
        const char* action = "";
        const char* titleKey = "";
        TitleForm form = TitleForm::Plain;
        Owner owner = Owner::Delegate;
        // The desktop's key for the command where it has one, else `keys`.
        QKeySequence::StandardKey standardKey = QKeySequence::UnknownKey;
        const char* keys = "";
        // Checkable items of one group show which choice holds.
        const char* group = "";
        qint64 tag = 0;

        bool isSeparator() const { return outlet[0] == '\0' && titleKey[0] == '\0'; }
        bool isSubmenu() const { return action[0] == '\0' && outlet[0] != '\0'; }
    };

    static const std::vector<ItemSpec>& itemSpecs();
    static QString titleFor(const QString& key, TitleForm form);

    explicit MainMenu(QObject* parent = nullptr);
    ~MainMenu() override;

    // The bar; a window that takes it (setMenuBar) owns it from then on.
    QMenuBar* menuBar() const;
    // The item of that outlet name; null for an unknown name.
    QAction* item(const QString& outlet) const;
    // The top-level menu of that title key ("FileMenu", "HelpMenu", ...), or
    // the submenu of that outlet name ("automaticallyCheckMenuItem").
    QMenu* menu(const QString& titleKey) const;
    QString actionOf(const QAction* item) const;
    QStringList outletsOwnedBy(Owner owner) const;

    void setTarget(const QString& outlet, MenuTarget* target);
    void setTargetForItems(const QStringList& outlets, MenuTarget* target);
    // Null when the item has none, or its target is gone.
    MenuTarget* targetOf(const QString& outlet) const;

    // What happens when the menu is about to show: every item asks its
    // target; items without one are disabled.
    void validateMenu(QMenu* menu);
    // What happens when an item is chosen: asked again, then carried out;
    // false when refused.
    bool performItem(QAction* item);

private:
    struct Entry {
        QAction* action = nullptr;
        QString outlet;
        QString actionName;
        MenuTarget* target = nullptr;
        QPointer<QObject> targetObject;
        bool targetIsObject = false;
    };
    const Entry* entryFor(const QAction* item) const;
    const Entry* entryForOutlet(const QString& outlet) const;
    MenuTarget* liveTarget(const Entry& entry) const;
    void build();
    void enableForShortcuts(QMenu* menu);

    QPointer<QMenuBar> m_menuBar;
    std::vector<Entry> m_entries;
    std::vector<QPointer<QMenu>> m_menus;
    MenuTarget* m_focusTarget = nullptr;
};
