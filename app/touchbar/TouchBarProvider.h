#pragma once

// What a view controller offers its window's strip: the bar's default item
// identifiers (none when it has no bar) and the item for each identifier
// (none for one it does not know, which leaves no place).

#include "TouchBarItem.h"

#include <QStringList>

#include <optional>

class TouchBarProvider
{
public:
    virtual ~TouchBarProvider() = default;
    virtual std::optional<QStringList> makeTouchBar() = 0;
    virtual std::optional<TouchBarItem> makeTouchbarItemForIdentifier(const QString& identifier) = 0;
};
