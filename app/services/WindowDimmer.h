#pragma once

// The cover a window wears while work runs: it lies over the whole content,
// above every other view, and swallows the mouse, so nothing behind it can be
// clicked; a turning spinner shows in its middle when asked. Dimming is not
// counted: one undim removes the cover however many dims came before.

class WindowDimmer
{
public:
    virtual ~WindowDimmer() = default;

    // Shows the cover (made on first use); dimming again only updates it.
    virtual void dim(bool withSpinner) = 0;
    // Takes the cover away; nothing when none was ever made.
    virtual void undim() = 0;

    // Whether the cover was ever made (an undim before that does nothing).
    virtual bool hasDimmerView() const = 0;
    virtual bool isDimmed() const = 0;
    virtual bool isSpinnerShown() const = 0;

    // Recolours the cover for the current appearance.
    virtual void refreshLightOrDarkMode() = 0;
};
