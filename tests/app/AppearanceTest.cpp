// Light, dark and "follow the system": the settings, the check marks of the
// appearance items, every window's palette, and the desktop's colour scheme
// read from the desktop portal over a D-Bus of the test's own.

#include "AppHarness.h"

#include "AboutWindowController.h"
#include "MainMenu.h"
#include "PortalColorScheme.h"
#include "ReleaseNotesViewController.h"
#include "ReleaseNotesWindowController.h"
#include "SoftwareUpdateController.h"
#include "UserDefaults.h"
#include "VividodiPrefs.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMainWindow>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextBrowser>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

// Gives one character per item in the order light, dark, system: x for checked, - for unchecked.
// "--x" thus means that the system item is checked and the other two are not, so one comparison
// also catches a mark left behind on another item.
QString marks(MainMenu& menu)
{
    QString text;
    for (const char* outlet : {"lightModeMenuItem", "darkModeMenuItem", "systemModeMenuItem"})
        text += menu.item(QString::fromLatin1(outlet))->isChecked() ? QLatin1Char('x') : QLatin1Char('-');
    return text;
}

// The palette a window paints with once the change has reached it.
bool windowsLookDark(QWidget* window)
{
    // Delivers the events already queued, so that a palette change travelling as a posted event
    // has arrived before the palette is read.
    QCoreApplication::sendPostedEvents();
    const QPalette palette = window->palette();
    // Compares background with text instead of naming colours, so the test holds for whichever
    // dark or light palette is used. Equal lightness counts as light.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

} // namespace

// Runs every row through one running program. Each row sets all three inputs again, so no row
// depends on what the one before it left behind.
TEST(Appearance, CheckMarksAndWindowsForEverySetting)
{
    struct Case {
        const char* name;
        bool systemDarkMode;
        bool darkMode;
        bool desktopDark;
        const char* marks; // light, dark, system
        bool dark;
    };
    // All eight combinations of the three switches. While systemDarkMode is on, the desktop
    // decides and darkMode has no effect; while it is off, darkMode decides and the desktop has no
    // effect. For example false, false, true gives "x--" and light windows although the desktop is
    // dark.
    const Case cases[] = {
        {"follow a light desktop", true, false, false, "--x", false},
        {"follow a dark desktop", true, false, true, "--x", true},
        {"follow the desktop, dark setting ignored", true, true, false, "--x", false},
        {"follow a dark desktop, dark setting ignored", true, true, true, "--x", true},
        {"light", false, false, false, "x--", false},
        {"light on a dark desktop", false, false, true, "x--", false},
        {"dark", false, true, false, "-x-", true},
        {"dark on a dark desktop", false, true, true, "-x-", true},
    };
    AppHarness h;
    h.launchAndSettle();
    VividodiAppDelegate& app = h.app();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.prefs()->setBooleanForKey(c.systemDarkMode, QStringLiteral("systemDarkMode"));
        app.prefs()->setBooleanForKey(c.darkMode, QStringLiteral("darkMode"));
        h.colorScheme().setDark(c.desktopDark);
        // Comes after all three inputs are in place, so the checks below see the whole row and not
        // a mixture with the previous one.
        app.refreshLightOrDarkMode();
        EXPECT_EQ(marks(*app.mainMenu()), QString::fromLatin1(c.marks));
        EXPECT_EQ(app.isDarkMode(), c.dark);
        EXPECT_EQ(windowsLookDark(app.window()), c.dark);
    }
}

// Goes through the menu actions themselves. Each choice is arranged to flip the window's look, so
// an item that does nothing cannot pass.
TEST(Appearance, ChoosingAnItemStoresItAndMarksItAlone)
{
    AppHarness h;
    h.launchAndSettle();
    VividodiAppDelegate& app = h.app();
    MainMenu& menu = *app.mainMenu();
    h.colorScheme().setDark(true);
    app.prefs()->setBooleanForKey(true, QStringLiteral("systemDarkMode"));
    app.refreshLightOrDarkMode();
    ASSERT_TRUE(windowsLookDark(app.window()));

    // The desktop is still dark here, so a light window shows that the stored choice wins over it.
    menu.item(QStringLiteral("lightModeMenuItem"))->trigger();
    // Light has no key of its own: it is stored as both settings off.
    EXPECT_FALSE(app.prefs()->booleanForKey(QStringLiteral("systemDarkMode")));
    EXPECT_FALSE(app.prefs()->booleanForKey(QStringLiteral("darkMode")));
    EXPECT_EQ(marks(menu), QStringLiteral("x--"));
    EXPECT_FALSE(windowsLookDark(app.window()));

    menu.item(QStringLiteral("darkModeMenuItem"))->trigger();
    EXPECT_TRUE(app.prefs()->booleanForKey(QStringLiteral("darkMode")));
    EXPECT_EQ(marks(menu), QStringLiteral("-x-"));
    EXPECT_TRUE(windowsLookDark(app.window()));

    // The window is dark by choice at this point. With the desktop now light, returning to the
    // system item has to turn it light again.
    h.colorScheme().setDark(false);
    menu.item(QStringLiteral("systemModeMenuItem"))->trigger();
    EXPECT_TRUE(app.prefs()->booleanForKey(QStringLiteral("systemDarkMode")));
    EXPECT_EQ(marks(menu), QStringLiteral("--x"));
    EXPECT_FALSE(windowsLookDark(app.window()));
}

// Nothing here calls refreshLightOrDarkMode(): the change has to reach the windows from the colour
// scheme alone. The test needs a program that starts out light and follows the desktop.
TEST(Appearance, ADesktopChangeRepaintsEveryWindowAtOnceOnlyWhileFollowingIt)
{
    AppHarness h;
    h.launchAndSettle();
    VividodiAppDelegate& app = h.app();
    // Both extra windows are opened before the desktop changes, so the change must reach windows
    // that already exist.
    app.showAboutPanel();
    app.showReleaseNotes();
    QTextBrowser* notes = app.releaseNotesViewController()->webView();
    ASSERT_NE(notes, nullptr);
    const QString lightSheet = ReleaseNotesViewController::styleSheet(false);
    const QString darkSheet = ReleaseNotesViewController::styleSheet(true);
    ASSERT_EQ(notes->document()->defaultStyleSheet(), lightSheet);

    h.colorScheme().setDark(true);
    for (QWidget* window : {static_cast<QWidget*>(app.window()), app.aboutWindowController()->window(),
                            app.releaseNotesWindowController()->window()})
        EXPECT_TRUE(windowsLookDark(window)) << window->objectName().toStdString();
    // The notes take colours from a style sheet as well as from the palette. Qt applies a default
    // style sheet only to HTML inserted after it is set, so text already shown does not change by
    // itself; the next check makes sure the text is still there after the switch.
    EXPECT_EQ(notes->document()->defaultStyleSheet(), darkSheet);
    EXPECT_FALSE(notes->toPlainText().isEmpty());

    // Choosing light by hand ends the following. The desktop is already dark, so it goes to light
    // first; that makes the step to dark a real change, which the window and the notes must
    // ignore.
    app.useDarkMode(false);
    h.colorScheme().setDark(false);
    h.colorScheme().setDark(true);
    EXPECT_FALSE(windowsLookDark(app.window()));
    EXPECT_EQ(notes->document()->defaultStyleSheet(), lightSheet);
}

TEST(Appearance, IntervalCheckMarksForEverySetting)
{
    // The interval is in seconds: a day is 24 * 3600 = 86400, a week 7 * 86400 = 604800, and a
    // month counts as 30 days, 2592000.
    struct Case {
        const char* name;
        bool automatic;
        qint64 interval;
        const char* marks; // hourly, daily, weekly, monthly, never
    };
    // "Never" is marked when checks are off, whatever the interval, and also when they are on with
    // interval 0. An interval between the offered ones, such as 7200, marks nothing instead of the
    // nearest item.
    const Case cases[] = {
        {"hourly", true, 3600, "x----"},
        {"daily", true, 86400, "-x---"},
        {"weekly", true, 604800, "--x--"},
        {"monthly", true, 2592000, "---x-"},
        {"automatic checks off", false, 86400, "----x"},
        {"off with no interval", false, 0, "----x"},
        {"on with interval 0", true, 0, "----x"},
        {"an interval no item offers", true, 7200, "-----"},
    };
    AppHarness h;
    h.launchAndSettle();
    VividodiAppDelegate& app = h.app();
    // The order must match the columns of the marks in the table above.
    const QStringList outlets{QStringLiteral("autoUpdateHourlyMenuItem"), QStringLiteral("autoUpdateDailyMenuItem"),
                              QStringLiteral("autoUpdateWeeklyMenuItem"), QStringLiteral("autoUpdateMonthlyMenuItem"),
                              QStringLiteral("autoUpdateNeverMenuItem")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.updaterController()->setAutomaticallyChecksForUpdates(c.automatic);
        app.updaterController()->setUpdateCheckInterval(c.interval);
        app.refreshAutoUpdateMenuItems();
        QString shown;
        for (const QString& outlet : outlets)
            shown += app.mainMenu()->item(outlet)->isChecked() ? QLatin1Char('x') : QLatin1Char('-');
        EXPECT_EQ(shown, QString::fromLatin1(c.marks));
    }

    // Choosing an item sets the interval from its tag; the tag 0 turns the
    // automatic checks off.
    app.mainMenu()->item(QStringLiteral("autoUpdateWeeklyMenuItem"))->trigger();
    // The last row left the interval at 7200, so the weekly value can only come from the item just
    // triggered.
    EXPECT_TRUE(app.updaterController()->automaticallyChecksForUpdates());
    EXPECT_EQ(app.updaterController()->updateCheckInterval(), SoftwareUpdateController::kWeekly);
    app.mainMenu()->item(QStringLiteral("autoUpdateNeverMenuItem"))->trigger();
    EXPECT_FALSE(app.updaterController()->automaticallyChecksForUpdates());
    // No refresh is called after the trigger, so choosing an item has to move the mark by itself.
    EXPECT_TRUE(app.mainMenu()->item(QStringLiteral("autoUpdateNeverMenuItem"))->isChecked());
    EXPECT_FALSE(app.mainMenu()->item(QStringLiteral("autoUpdateWeeklyMenuItem"))->isChecked());
}

TEST(Appearance, FactoryDefaultsFollowTheSystemAndCheckDaily)
{
    // Other tests of this process may have stored choices of their own.
    UserDefaults::standardUserDefaults().removePersistentDomain();
    // Launched only after the stored settings are gone, so what the menu shows comes from the
    // defaults.
    AppHarness h;
    h.launchAndSettle();
    EXPECT_EQ(marks(*h.app().mainMenu()), QStringLiteral("--x"));
    EXPECT_TRUE(h.app().mainMenu()->item(QStringLiteral("autoUpdateDailyMenuItem"))->isChecked());
}

// ---- The desktop portal ----------------------------------------------------------------------

namespace {

// The portal's settings interface, answering "Read" as the portal does
// (the value inside two variants).
class FakePortalSettings : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // The answer to Read, where 1 means dark. announce() sends its own value and leaves this one
    // alone.
    uint scheme = 1;

public slots:
    // The slot's name and parameter types become the D-Bus method that clients call, so renaming
    // it would break the read.
    QDBusVariant Read(const QString& nameSpace, const QString& key)
    {
        if (nameSpace != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
            return QDBusVariant(QVariant());
        // The return type is the outer variant and the value inside it the second: 1 travels as a
        // variant holding a variant holding an unsigned 1.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }
};

// The portal runs on a thread of its own, as it would in its own process,
// so the program's blocking read gets its answer.
class PortalThread : public QThread
{
public:
    explicit PortalThread(QString address)
        : m_address(std::move(address))
    {
    }
    // A test that stops early still ends the portal's thread.
    ~PortalThread() override
    {
        // Ends exec() in run() and waits for the clean-up after it. The thread uses members of
        // this object, and Qt does not allow a running QThread to be destroyed. After a test that
        // has already stopped the thread, both calls do nothing.
        quit();
        wait();
    }
    // Written by the portal's thread and polled by the test's thread, hence atomic.
    std::atomic<bool> ready{false};

    // What the portal sends when the user picks another scheme.
    void announce(uint value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        // The changed value sits in one variant here, not in two as in the reply to Read.
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(value));
        // Looks up the connection that run() opened under this name, so it works only after ready
        // is set and before the thread ends. The signal therefore comes from the connection that
        // owns the portal's service name.
        QDBusConnection(QStringLiteral("fake-portal")).send(signal);
    }

protected:
    void run() override
    {
        // Created inside run() so that it belongs to this thread, whose event loop then answers
        // the calls.
        FakePortalSettings portal;
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("fake-portal"));
        // The object is registered before the service name, and ready is set last: whoever finds
        // the name or sees the flag also finds an object that can answer.
        bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal, QDBusConnection::ExportAllSlots);
        bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
        ready = true;
        exec();
        bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }

private:
    QString m_address;
};

// A session bus of the test's own, from the dbus-daemon that the setup
// installs; without one the test fails and says why.
class PrivateBus
{
public:
    // A fatal gtest assertion cannot be used in a constructor, so a failure is kept as text and
    // the address stays empty. Tests must check the address before using the bus.
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            failure = "dbus-daemon is not installed (scripts/setup.sh installs it)";
            return;
        }
        // Without forking, the daemon stays the direct child of this process, so the destructor's
        // kill() reaches it. The printed address is how clients find this bus instead of the
        // user's own.
        m_process.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_process.waitForStarted(5000) || !m_process.waitForReadyRead(5000)) {
            failure = "dbus-daemon did not start: " + m_process.readAllStandardError().toStdString();
            return;
        }
        // The address comes as a line of its own, so the line break has to be trimmed off.
        address = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString address;
    std::string failure;

private:
    QProcess m_process;
};

} // namespace

// The bus is declared before the portal, so on an early return the portal's thread ends first,
// while its daemon is still running.
TEST(DesktopPortal, ReadsTheSchemeAndFollowsItsChanges)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << bus.failure;
    PortalThread portal(bus.address);
    portal.start();
    ASSERT_TRUE(QTest::qWaitFor([&portal] { return portal.ready.load(); }, 5000));

    {
        // The inner block destroys the scheme and this handle before the connection is closed by
        // name below.
        QDBusConnection client = QDBusConnection::connectToBus(bus.address, QStringLiteral("client"));
        PortalColorScheme scheme(client, 5000);
        EXPECT_TRUE(scheme.portalAnswered());
        EXPECT_TRUE(scheme.prefersDark());

        QSignalSpy changed(&scheme, &SystemColorScheme::colorSchemeChanged);
        // Starting from 1, each value differs from the one before. The step from 2 to 0 must be
        // signalled too, although prefersDark() stays false across it.
        for (uint value : {2u, 0u, 1u}) {
            portal.announce(value);
            // The spy's wait runs the event loop, which delivers the D-Bus signal to the scheme in
            // this thread.
            ASSERT_TRUE(changed.wait(5000)) << value;
            EXPECT_EQ(scheme.prefersDark(), value == 1) << value;
        }
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    portal.quit();
    portal.wait();
}

// The bus itself works, but nobody owns the portal's name on it, so the read fails and the answer
// has to come from the palette.
TEST(DesktopPortal, ABusWithoutAPortalLeavesTheDesktopsPalette)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << bus.failure;
    {
        QDBusConnection client = QDBusConnection::connectToBus(bus.address, QStringLiteral("lonely"));
        PortalColorScheme scheme(client, 2000);
        EXPECT_FALSE(scheme.portalAnswered());
        // The offscreen desktop's palette is light.
        EXPECT_FALSE(scheme.prefersDark());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("lonely"));
}

TEST(DesktopPortal, PortalValuesHoweverWrapped)
{
    // An empty result is written as -1, which no unsigned scheme value in the table can be
    // mistaken for.
    struct Case {
        const char* name;
        QVariant value;
        int expected; // -1 refused
    };
    // The wrapped forms are those the fake portal uses: one variant in the change signal, two in
    // the reply to Read. Text is refused even when it says "dark", and so is an empty value.
    const Case cases[] = {
        {"plain", QVariant(1u), 1},
        {"one variant", QVariant::fromValue(QDBusVariant(2u)), 2},
        {"two variants", QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(0u)))), 0},
        {"text", QVariant(QStringLiteral("dark")), -1},
        {"nothing", QVariant(), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<uint> value = PortalColorScheme::schemeValue(c.value);
        EXPECT_EQ(value ? static_cast<int>(*value) : -1, c.expected);
    }
}

#include "AppearanceTest.moc"
