#pragma once

// A stand-in sheet for the fakes of alerts and panels: an empty dialog begun
// on the host, so a fake alert or panel counts as the main window's sheet
// exactly as the real one does, and ends through the host the same way.

#include "SheetHost.h"

#include <QDialog>
#include <QPointer>

#include <functional>

namespace PlaceholderSheet {

// Begins an empty dialog on the host; `ended` runs with its result. The
// dialog is deleted after it ended.
inline QDialog* begin(SheetHost& host, const QString& objectName, std::function<void(int)> ended)
{
    auto* sheet = new QDialog(host.sheetParent());
    sheet->setObjectName(objectName);
    const QPointer<QDialog> guard(sheet);
    host.beginSheet(sheet, [guard, ended = std::move(ended)](int result) {
        if (guard)
            guard->deleteLater();
        if (ended)
            ended(result);
    });
    return sheet;
}

} // namespace PlaceholderSheet
