#pragma once

// The WindowDimmer of a window: one VellDimmerView laid over the window's
// content widget, made on the first dim and reused, kept the size of the
// content and put back on top of its siblings at every dim.

#include "WindowDimmer.h"

#include <QObject>
#include <QPointer>

class QWidget;
class VellDimmerView;

class ContentDimmer : public QObject, public WindowDimmer
{
    Q_OBJECT

public:
    // `content` is the widget to cover (the main window's central widget).
    explicit ContentDimmer(QWidget* content, QObject* parent = nullptr);

    void dim(bool withSpinner) override;
    void undim() override;
    bool hasDimmerView() const override;
    bool isDimmed() const override;
    bool isSpinnerShown() const override;
    void refreshLightOrDarkMode() override;

    VellDimmerView* dimmerView() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_content;
    QPointer<VellDimmerView> m_dimmer;
    // The widget that had the keyboard focus before the dim gets it back.
    QPointer<QWidget> m_focusBeforeDim;
};
