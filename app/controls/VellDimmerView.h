#pragma once

// The translucent cover of the main window while work runs. Shown, it
// swallows every mouse press, move and wheel turn over its area (nothing
// behind it can be clicked), shows the arrow cursor and takes the keyboard
// focus, so typing does not reach a field behind it either; menu shortcuts
// still work. Hidden, it lets everything through.
//
// Black at 0.75 opacity in the dark appearance, 0.6 in the light one, with a
// white spinner of 50 x 50 points centred, which stays centred when the
// window is resized.

#include <QWidget>

class VellSpinnerView;

class VellDimmerView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSpinnerSide = 50;

    explicit VellDimmerView(QWidget* parent = nullptr);

    VellSpinnerView* spinner() const { return m_spinner; }

    // Recolours for the current appearance (asked of the application).
    void refreshLightOrDarkMode();
    bool isDarkMode() const;
    // The cover's opacity in the current appearance.
    double coverOpacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void wakeup();
    void centreSpinner();

    VellSpinnerView* m_spinner = nullptr;
    bool m_dark = false;
};
