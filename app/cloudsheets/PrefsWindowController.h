#pragma once

// The account sheet's window ("PrefsWindow"): a sheet dialog holding the
// account view, and below it the window's strip of shortcut buttons, which
// the view controller fills. Escape and the window's close button mean the
// shown pane's way out: "Cancel" on the create-account pane, "Done"
// elsewhere.

#include <QObject>
#include <QPointer>

class PrefsView;
class PrefsViewController;
class QDialog;
class SheetDialog;
class TouchBarForwarding;

class PrefsWindowController : public QObject
{
    Q_OBJECT

public:
    explicit PrefsWindowController(PrefsViewController& viewController, QObject* parent = nullptr);
    ~PrefsWindowController() override;

    QDialog* window() const;
    PrefsViewController& viewController() const { return m_viewController; }
    PrefsView* view() const { return m_view; }
    TouchBarForwarding& touchBarForwarding() const { return *m_touchBar; }

private:
    PrefsViewController& m_viewController;
    QPointer<SheetDialog> m_window;
    PrefsView* m_view = nullptr;
    TouchBarForwarding* m_touchBar = nullptr;
};
