#pragma once

// The progress sheet's window ("ProgressWindow"): a sheet dialog holding the
// progress view. Escape and the window's close button do not end it; its
// work or its cancel button does.

#include <QObject>
#include <QPointer>
#include <QSize>

class ProgressViewController;
class SheetDialog;
class QDialog;

class ProgressWindowController : public QObject
{
    Q_OBJECT

public:
    static constexpr int kContentWidth = 460;
    static constexpr int kHeightWithCancel = 160;
    static constexpr int kHeightWithoutCancel = 120;

    explicit ProgressWindowController(QObject* parent = nullptr);
    ~ProgressWindowController() override;

    QDialog* window() const;

    // Puts the view controller's view into the window's content.
    void setViewController(ProgressViewController* viewController);

    QSize contentSize() const;
    void setContentSize(const QSize& size);

private:
    QPointer<SheetDialog> m_window;
};
