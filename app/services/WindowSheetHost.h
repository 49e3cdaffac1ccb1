#pragma once

// The sheets of one window, as window-modal dialogs over it (see SheetHost).

#include "SheetHost.h"

#include <QObject>
#include <QPointer>

#include <vector>

class WindowSheetHost : public SheetHost
{
public:
    explicit WindowSheetHost(QWidget* window);
    ~WindowSheetHost() override;

    QWidget* sheetParent() const override;
    QDialog* attachedSheet() const override;
    void beginSheet(QDialog* sheet, std::function<void(int result)> ended) override;
    void endSheet(QDialog* sheet, int result) override;

private:
    struct Attached {
        QPointer<QDialog> sheet;
        const QDialog* identity = nullptr; // still comparable once the dialog is gone
        std::function<void(int)> ended;
        QMetaObject::Connection finished;
        QMetaObject::Connection destroyed;
    };

    // Takes the sheet off the list and runs its `ended`.
    void sheetDidEnd(const QDialog* sheet, int result);

    QPointer<QWidget> m_window;
    QObject m_receiver;
    std::vector<Attached> m_attached;
};
