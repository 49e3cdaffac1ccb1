// The main window's strip of shortcut buttons (the stand-in for the Touch
// Bar): the import buttons, then the buttons of the open timecode or date
// popover, or else the frame-rate picker and the buttons opening the two
// popovers. The bar is made again whenever a popover opens or closes and
// whenever the log selection changes; the clip selection only enables its
// two buttons in place.

#include "MainViewController.h"

#include "DateViewController.h"
#include "LocalizedStrings.h"
#include "MainWindowController.h"
#include "TimecodeViewController.h"
#include "TouchBarForwarding.h"
#include "TouchBarIdentifiers.h"
#include "TouchBarStrip.h"
#include "VividodiAppDelegate.h"

#include <QColor>
#include <QTableView>

namespace {

// Builds the full identifier from a short suffix such as ".main.date".
// makeTouchbarItemForIdentifier takes the suffix off again and compares it with literal strings,
// so a suffix put in the bar needs the same spelling there.
QString id(const char* suffix)
{
    return TouchBarIdentifiers::identifier(QLatin1String(suffix));
}

// The Save button of the timecode popover's bar stands out in blue.
const QColor kSaveBezelColor = QColor::fromRgbF(17 / 255.0f, 102 / 255.0f, 254 / 255.0f, 1);

} // namespace

// Lists identifiers only, in the order they are added; the items themselves come from
// makeTouchbarItemForIdentifier. An empty optional means there is no bar to make at all. The
// timecode popover is tested first, so its buttons win if both controllers are set.
std::optional<QStringList> MainViewController::makeTouchBar()
{
    if (!TouchBarForwarding::hasTouchBarAPI())
        return std::nullopt;
    using TouchBarIdentifiers::kFixedSpaceLarge;
    QStringList bar{kFixedSpaceLarge, id(".main.cvlog"), id(".main.reriziv"), id(".main.fcpxml"), kFixedSpaceLarge};
    if (m_timeViewController) {
        bar << id(".main.timecode.clear") << id(".main.timecode.cancel") << id(".main.timecode.save");
    } else if (m_dateViewController) {
        bar << id(".main.date.cancel");
        // The button for the current date joins Cancel only when a particular date is shown. The
        // test compares localized text, so currentDateTitle has to give the same translation of
        // "All Dates" for the button to stay away.
        const QString day = currentDateTitle();
        if (!day.isEmpty() && day != NSLocalizedString(QStringLiteral("All Dates")))
            bar << id(".main.date.current");
    } else {
        // The frame-rate slot switches between two identifiers because the two items differ in
        // kind: the active one is a popover with entries, the dimmed one a plain disabled button.
        // Enabling a widget in place could not turn one into the other, so a changed log selection
        // needs a new bar.
        const bool logSelection =
            m_outlets.logsTableView->isEnabled() && !selectedRows(m_outlets.logsTableView).isEmpty();
        bar << (logSelection ? id(".main.fps.active") : id(".main.fps.dimmed")) << id(".main.timecode")
            << id(".main.date");
    }
    bar << TouchBarIdentifiers::kOtherItemsProxy;
    return bar;
}

// Works down a chain of suffix tests and returns the first match. An unknown suffix gives no item,
// and so does a popover button whose controller is no longer set.
std::optional<TouchBarItem> MainViewController::makeTouchbarItemForIdentifier(const QString& identifier)
{
    if (!TouchBarForwarding::hasTouchBarAPI())
        return std::nullopt;
    const QString suffix = TouchBarIdentifiers::suffixOf(identifier);
    const auto is = [&suffix](const char* name) { return suffix == QLatin1String(name); };
    // The import buttons are disabled while either popover is open. The value is read once, as the
    // item is made, and stays right because opening or closing a popover remakes the bar.
    const bool noPopover = !m_timeViewController && !m_dateViewController;
    // Gives the timecode and date buttons their starting state, so a remade bar agrees with the
    // clip selection without a later call to enable them.
    const bool clipSelection =
        m_outlets.clipsTableView->isEnabled() && !selectedRows(m_outlets.clipsTableView).isEmpty();
    // Holds the identifier by reference and so must not be kept beyond this call. The actions
    // passed to it run later, on a click, and therefore capture what they need by value.
    const auto button = [&identifier](const QString& title, const QString& image, bool enabled,
                                      std::function<void()> action) {
        return VividodiAppDelegate::makeTouchBarItemForBtnIdentifier(title, image, enabled, std::move(action),
                                                                    identifier);
    };
    // The click goes through runCommand by name, and the same name is stored on the item, so both
    // refer to one registered command. The item is optional and is tested before the name is set.
    const auto commandButton = [this, &button](const char* titleKey, const char* image, bool enabled,
                                               const char* command) {
        const QString name = QLatin1String(command);
        std::optional<TouchBarItem> item = button(NSLocalizedString(QLatin1String(titleKey)), QLatin1String(image),
                                                  enabled, [this, name] { runCommand(name); });
        if (item)
            item->command = name;
        return item;
    };

    if (is(".main.cvlog"))
        return commandButton("CorvantideFile", "document-open", noPopover, "logsImportFileBtnAction");
    if (is(".main.reriziv"))
        return commandButton("CorvantideCloud", "folder-cloud", noPopover, "logsImportCloudBtnAction");
    if (is(".main.fcpxml"))
        return commandButton("FCPXXMLFile", "video-x-generic", noPopover, "clipsImportBtnAction");
    if (is(".main.timecode"))
        return button(NSLocalizedString(QStringLiteral("StartTC")), QStringLiteral("chronometer"), clipSelection,
                      [this] { clipsTimecodeBtnAction(); });
    if (is(".main.date"))
        return button(NSLocalizedString(QStringLiteral("Date")), QString(), clipSelection,
                      [this] { clipsDateBtnAction(); });
    // The popover actions hold their own copy of the controller pointer and test it on the click.
    // Reading the member at that time could find it cleared or set to another popover.
    if (is(".main.timecode.clear") && m_timeViewController)
        return button(NSLocalizedString(QStringLiteral("Clear")), QStringLiteral("edit-clear"), true,
                      [tc = m_timeViewController] { if (tc) tc->clearTimecodeBtnAction(); });
    if (is(".main.timecode.cancel") && m_timeViewController)
        return button(NSLocalizedString(QStringLiteral("Cancel")), QString(), true,
                      [tc = m_timeViewController] { if (tc) tc->cancelBtnAction(); });
    if (is(".main.timecode.save") && m_timeViewController) {
        std::optional<TouchBarItem> save = button(NSLocalizedString(QStringLiteral("Save")), QString(), true,
                                                  [tc = m_timeViewController] { if (tc) tc->saveBtnAction(); });
        if (save)
            save->bezelColor = kSaveBezelColor;
        return save;
    }
    if (is(".main.date.cancel") && m_dateViewController)
        return button(NSLocalizedString(QStringLiteral("Cancel")), QString(), true,
                      [dv = m_dateViewController] { if (dv) dv->cancelBtnAction(); });
    if (is(".main.date.current") && m_dateViewController)
        return button(currentDateTitle(), QString(), true,
                      [dv = m_dateViewController] { if (dv) dv->defaultDateBtnAction(); });
    if (is(".main.fps.dimmed"))
        return button(NSLocalizedString(QStringLiteral("FPS")), QString(), false, {});
    if (is(".main.fps.active")) {
        // This item is put together by hand instead of through the button helper, so its
        // identifier has to be set here too.
        TouchBarItem item;
        item.identifier = identifier;
        item.kind = TouchBarItem::Kind::Popover;
        item.title = NSLocalizedString(QStringLiteral("FPS"));
        // Entries keep the order of m_fpsTitlesArray, because a picked index is looked up in that
        // array again: picking index 2 uses the third title.
        for (int i = 0; i < numberOfItemsForScrubber(); ++i)
            item.entries << scrubberViewForItemAtIndex(i);
        item.pick = [this](int index) { scrubberDidSelectItemAtIndex(index); };
        return item;
    }
    return std::nullopt;
}

// Only passes a null bar to the forwarding object; makeTouchBar is not called from here.
void MainViewController::rebuildTouchBar()
{
    if (m_windowController && TouchBarForwarding::hasTouchBarAPI())
        m_windowController->touchBarForwarding().setTouchBar(nullptr);
}

// The result is null while there is no window controller or no touch bar API.
TouchBarStrip* MainViewController::myTouchBar() const
{
    if (!m_windowController || !TouchBarForwarding::hasTouchBarAPI())
        return nullptr;
    return m_windowController->touchBarForwarding().touchBar();
}

// Changes the existing widget and leaves the rest of the bar alone. When the bar lacks the
// identifier, as with ".main.date" while a popover is open, there is no widget and the call does
// nothing.
void MainViewController::enableTouchBarBtnWithIdentifier(bool enabled, const QString& identifier)
{
    QWidget* view = VividodiAppDelegate::itemViewForTouchBarIdentifier(myTouchBar(), identifier);
    if (!view)
        return;
    view->setEnabled(enabled);
    view->update();
}

int MainViewController::numberOfItemsForScrubber() const
{
    return int(m_fpsTitlesArray.size());
}

// An index outside the titles gives an empty string, since QList::at must not be called out of
// range.
QString MainViewController::scrubberViewForItemAtIndex(int index) const
{
    return index >= 0 && index < m_fpsTitlesArray.size() ? m_fpsTitlesArray.at(index) : QString();
}

QSize MainViewController::scrubberLayoutSizeForItemAtIndex(int index) const
{
    Q_UNUSED(index);
    return {58, 30};
}

// A pick is dropped when its index is outside the titles or no log row is selected at that moment.
void MainViewController::scrubberDidSelectItemAtIndex(int index)
{
    // The picker's list has closed with the pick.
    if (index < 0 || selectedRows(m_outlets.logsTableView).isEmpty() || index >= m_fpsTitlesArray.size())
        return;
    // The title is taken before the delay, so a change to the array in the meantime cannot make
    // the index mean another rate.
    const QString title = m_fpsTitlesArray.at(index);
    performAfterDelay(kScrubberPickDelay, [this, title] { useFrameRateForString(title); });
}
