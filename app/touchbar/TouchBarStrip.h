#pragma once

// The strip of shortcut buttons below a window's content: the stand-in for
// the Touch Bar. It shows a bar (default item identifiers) with the items its
// window controller makes for them, and nothing else: each button runs its
// item's handler, which is the same as that of the control or menu command
// it stands for.
//
// The strip is shown while the setting "showTouchBarStrip" is on (the View
// menu's item); while it is off, no window has a bar.

#include "TouchBarItem.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;

class TouchBarStrip : public QWidget
{
    Q_OBJECT

public:
    static const QString kShowSettingKey;
    // Whether the strips show: the setting, off unless the user turned it on.
    static bool isShownSetting();
    static void setShownSetting(bool shown);

    explicit TouchBarStrip(QWidget* parent = nullptr);
    ~TouchBarStrip() override;

    using ItemMaker = std::function<std::optional<TouchBarItem>(const QString& identifier)>;
    // Shows the bar's identifiers in order, each item made by `makeItem`; an
    // identifier without an item leaves no place.
    void showBar(const QStringList& identifiers, const ItemMaker& makeItem);
    void clearBar();

    QStringList identifiers() const { return m_identifiers; }
    // The items shown, in order (spaces and the other-items place left out).
    const std::vector<TouchBarItem>& items() const { return m_items; }
    const TouchBarItem* item(const QString& identifier) const;
    // The widget of an item; null when the bar has no such item.
    QWidget* itemView(const QString& identifier) const;
    // Runs an item's handler as a click on it does; false when it is missing
    // or disabled. A popover item picks `index` from its entries.
    bool press(const QString& identifier, int index = -1);

private:
    QWidget* makeView(const TouchBarItem& item);

    QWidget* m_row = nullptr;
    QHBoxLayout* m_layout = nullptr;
    QStringList m_identifiers;
    std::vector<TouchBarItem> m_items;
    QHash<QString, QPointer<QWidget>> m_views;
};
