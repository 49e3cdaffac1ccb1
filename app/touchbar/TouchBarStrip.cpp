#include "TouchBarStrip.h"

#include "Appearance.h"
#include "TouchBarIdentifiers.h"
#include "UserDefaults.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kLargeSpace = 24;
constexpr int kStripMargin = 6;
} // namespace

const QString TouchBarStrip::kShowSettingKey = QStringLiteral("showTouchBarStrip");

bool TouchBarStrip::isShownSetting()
{
    return UserDefaults::standardUserDefaults().boolForKey(kShowSettingKey);
}

void TouchBarStrip::setShownSetting(bool shown)
{
    UserDefaults::standardUserDefaults().setBoolForKey(shown, kShowSettingKey);
}

TouchBarStrip::TouchBarStrip(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("touchBarStrip"));
    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("touchBarSeparator"));
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    m_row = new QWidget(this);
    m_row->setAutoFillBackground(true);
    m_row->setBackgroundRole(QPalette::AlternateBase);
    m_layout = new QHBoxLayout(m_row);
    m_layout->setContentsMargins(kStripMargin, kStripMargin / 2, kStripMargin, kStripMargin / 2);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(separator);
    column->addWidget(m_row);
    hide();
}

TouchBarStrip::~TouchBarStrip() = default;

void TouchBarStrip::clearBar()
{
    m_identifiers.clear();
    m_items.clear();
    m_views.clear();
    // An item's view may be the sender of the click that rebuilds the bar.
    while (QLayoutItem* old = m_layout->takeAt(0)) {
        if (QWidget* widget = old->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete old;
    }
}

void TouchBarStrip::showBar(const QStringList& identifiers, const ItemMaker& makeItem)
{
    clearBar();
    m_identifiers = identifiers;
    for (const QString& identifier : identifiers) {
        if (identifier == TouchBarIdentifiers::kFixedSpaceLarge) {
            m_layout->addSpacing(kLargeSpace);
            continue;
        }
        if (identifier == TouchBarIdentifiers::kFlexibleSpace) {
            m_layout->addStretch(1);
            continue;
        }
        if (identifier == TouchBarIdentifiers::kOtherItemsProxy)
            continue;
        std::optional<TouchBarItem> made = makeItem ? makeItem(identifier) : std::nullopt;
        if (!made)
            continue;
        made->identifier = identifier;
        m_items.push_back(*made);
        QWidget* view = makeView(m_items.back());
        m_views.insert(identifier, view);
        m_layout->addWidget(view);
    }
    // The other items take the remaining room, unless flexible spaces share it.
    if (!identifiers.contains(TouchBarIdentifiers::kFlexibleSpace))
        m_layout->addStretch(1);
}

QWidget* TouchBarStrip::makeView(const TouchBarItem& item)
{
    QWidget* view = nullptr;
    const QString name = QStringLiteral("touchBarItem") + TouchBarIdentifiers::suffixOf(item.identifier);
    switch (item.kind) {
    case TouchBarItem::Kind::Label: {
        view = new QLabel(item.title, m_row);
        break;
    }
    case TouchBarItem::Kind::Popover: {
        auto* button = new QToolButton(m_row);
        button->setText(item.title);
        button->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(button);
        for (int i = 0; i < item.entries.size(); ++i) {
            const QString identifier = item.identifier;
            QAction* entry = menu->addAction(item.entries.at(i));
            connect(entry, &QAction::triggered, this, [this, identifier, i] { press(identifier, i); });
        }
        button->setMenu(menu);
        view = button;
        break;
    }
    case TouchBarItem::Kind::Button: {
        auto* button = new QPushButton(item.title, m_row);
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        if (!item.imageName.isEmpty())
            button->setIcon(QIcon::fromTheme(item.imageName));
        if (item.bezelColor.isValid())
            Appearance::setBezelColor(button, item.bezelColor);
        const QString identifier = item.identifier;
        connect(button, &QPushButton::clicked, this, [this, identifier] { press(identifier); });
        view = button;
        break;
    }
    }
    view->setObjectName(name);
    view->setToolTip(item.title);
    view->setEnabled(item.enabled);
    return view;
}

const TouchBarItem* TouchBarStrip::item(const QString& identifier) const
{
    for (const TouchBarItem& shown : m_items) {
        if (shown.identifier == identifier)
            return &shown;
    }
    return nullptr;
}

QWidget* TouchBarStrip::itemView(const QString& identifier) const
{
    return m_views.value(identifier);
}

bool TouchBarStrip::press(const QString& identifier, int index)
{
    const TouchBarItem* shown = item(identifier);
    QWidget* view = itemView(identifier);
    if (!shown || !view || !view->isEnabled())
        return false;
    // The handler may rebuild the bar, which drops this item: keep copies.
    if (shown->kind == TouchBarItem::Kind::Popover) {
        const auto pick = shown->pick;
        if (pick)
            pick(index);
        return true;
    }
    const auto action = shown->action;
    if (action)
        action();
    return true;
}
