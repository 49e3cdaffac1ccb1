#pragma once

// The turning indicator of the dimmer and the progress sheet: a ring of short
// lines, one of them brightest, the brightness walking round while it turns.
// Its turning is only drawing (a timer of the widget's own); no work waits on it.
// Unless given a colour it draws in its palette's text colour, so it reads
// on the window's own background in the light and the dark appearance.

#include <QBasicTimer>
#include <QColor>
#include <QWidget>

class VellSpinnerView : public QWidget
{
    Q_OBJECT

public:
    explicit VellSpinnerView(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    // The colour it draws in.
    QColor color() const;
    void setLineLength(int length) { m_lineLength = length; update(); }
    void setLineWidth(int width) { m_lineWidth = width; update(); }
    void setNumberOfLines(int lines) { m_lines = qMax(1, lines); update(); }
    void setInnerMargin(int margin) { m_innerMargin = margin; update(); }

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_timer.isActive(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer m_timer;
    // Invalid: the palette's text colour.
    QColor m_color;
    int m_lineLength = 15;
    int m_lineWidth = 1;
    int m_lines = 12;
    int m_innerMargin = 10;
    int m_step = 0;
};
