#pragma once

// One item of a window's strip of shortcut buttons, the stand-in for the
// Touch Bar: what a view controller answers for an identifier. The strip
// shows it; pressing it runs `action`, the same handler as the control or
// menu command it stands for.

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

struct TouchBarItem {
    enum class Kind {
        Button,
        Label,
        // A button that opens a list of entries (the frame-rate picker).
        Popover,
    };

    QString identifier;
    Kind kind = Kind::Button;
    // The shown text, localized.
    QString title;
    // A themed icon standing for the item's image; may be empty.
    QString imageName;
    // A button's own colour (the timecode popover's Save); invalid for the
    // palette's.
    QColor bezelColor;
    bool enabled = true;
    std::function<void()> action;
    // The named command `action` runs, when it runs one (the same name as
    // the button's and the menu item's).
    QString command;
    // A popover's entries and what picking one does (its index).
    QStringList entries;
    std::function<void(int index)> pick;
};
