#pragma once

// The window side of "a sheet over the main window". A sheet is a
// window-modal QDialog, opened with open() and never exec(): the event loop
// keeps running, so timers, network replies and the watch folder go on while
// it shows, and the answer arrives later through `ended`.
//
// The host keeps the sheets it began in order; attachedSheet() is the latest
// one still showing. How many sheets may show at once is the callers' rule
// (the application's delegate allows one; an alert may still come over a
// progress sheet): the host itself refuses nothing.
//
//     host.beginSheet(dialog, [](int result) { ... });   // shows it
//     host.endSheet(dialog, 1);                          // ended(1) runs

#include <QtGlobal>

#include <functional>

class QDialog;
class QWidget;

class SheetHost
{
public:
    virtual ~SheetHost() = default;

    // The window sheets attach to; the parent to give every sheet dialog.
    virtual QWidget* sheetParent() const = 0;

    // The latest sheet begun here that has not ended; null when none.
    virtual QDialog* attachedSheet() const = 0;
    bool hasAttachedSheet() const { return attachedSheet() != nullptr; }

    // Shows `sheet` window-modal over the window without waiting. `ended`
    // runs once with the dialog's result however the sheet ends: endSheet,
    // its own buttons, Escape, or the dialog being destroyed (result 0).
    // Beginning a sheet that is already attached changes nothing.
    virtual void beginSheet(QDialog* sheet, std::function<void(int result)> ended) = 0;

    // Ends a sheet begun here with `result`; nothing for any other dialog.
    virtual void endSheet(QDialog* sheet, int result) = 0;
};
