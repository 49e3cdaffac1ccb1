#include "WalkDriver.h"

#include "LocalizedStrings.h"
#include "MainMenu.h"
#include "VividodiAppDelegate.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kPollMs = 100;
// Time for a window to be drawn before its picture is taken.
constexpr int kSettleMs = 700;
// The window counts as quiet when no alert, panel or sheet has shown for this long.
constexpr int kQuietMs = 1500;

QString environment(const char* name, const QString& fallback = QString())
{
    return qEnvironmentVariable(name, fallback);
}

template <typename T>
T* visibleWindowOf()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible())
            return found;
    }
    return nullptr;
}

QWidget* visibleNamed(const QString& name)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (window->objectName() == name)
            return window;
        if (auto* found = window->findChild<QWidget*>(name); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// Where a person clicks a check box: on its box, which sits at its left.
void clickCheckBox(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

void setCheckBox(QCheckBox* box, bool on)
{
    if (box != nullptr && box->isEnabled() && box->isChecked() != on)
        clickCheckBox(box);
}

// Steps a spin box with the arrow keys, as a person would, to `value`.
void stepSpinBox(QSpinBox* box, int value)
{
    if (box == nullptr)
        return;
    box->setFocus(Qt::OtherFocusReason);
    for (int guard = 0; guard < 100 && box->value() != value; ++guard)
        QTest::keyClick(box, box->value() < value ? Qt::Key_Up : Qt::Key_Down);
}

QString modelRows(QTableView* table)
{
    return table != nullptr && table->model() != nullptr ? QString::number(table->model()->rowCount()) : QStringLiteral("-");
}

QString textOf(const QString& name)
{
    QWidget* widget = visibleNamed(name);
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* box = qobject_cast<QComboBox*>(widget))
        return box->currentText();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    return QString();
}

} // namespace

void WalkDriver::startFromEnvironment()
{
    if (environment("VIVIDODI_WALK_PHASE").isEmpty())
        return;
    auto* driver = new WalkDriver;
    QTimer::singleShot(0, driver, [driver] { driver->begin(); });
}

WalkDriver::WalkDriver()
    : QObject(QCoreApplication::instance())
    , m_phase(environment("VIVIDODI_WALK_PHASE"))
    , m_reportPath(environment("VIVIDODI_WALK_REPORT"))
    , m_shotsFolder(environment("VIVIDODI_WALK_SHOTS"))
    , m_prefix(environment("VIVIDODI_WALK_PREFIX", QStringLiteral("walk")))
{
    if (!m_shotsFolder.isEmpty())
        QDir().mkpath(m_shotsFolder);
}

VividodiAppDelegate* WalkDriver::app() const
{
    return dynamic_cast<VividodiAppDelegate*>(myApp());
}

QWidget* WalkDriver::mainWindow() const
{
    VividodiAppDelegate* delegate = app();
    return delegate != nullptr ? delegate->window() : nullptr;
}

bool WalkDriver::quiet() const
{
    VividodiAppDelegate* delegate = app();
    if (delegate == nullptr || delegate->mainWindowHasSheet() || delegate->importingDataNow())
        return false;
    if (visibleWindowOf<QMessageBox>() || visibleWindowOf<QFileDialog>())
        return false;
    // Window-modal dialogs of the main window: progress, chooser, options.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && qobject_cast<QDialog*>(window) != nullptr)
            return false;
    }
    return true;
}

// ---- First launch -------------------------------------------------------------

void WalkDriver::begin()
{
    // The splash, while the launch goes on.
    QTimer::singleShot(kSettleMs, this, [this] {
        VividodiAppDelegate* delegate = app();
        if (delegate && delegate->aboutWindowController())
            shoot(QStringLiteral("splash"));
        waitFor(QStringLiteral("the main window"), [this] {
            VividodiAppDelegate* running = app();
            return running && running->window() && running->window()->isVisible() && running->okToQuit() && quiet();
        }, [this] {
            answerAlertsUntilQuiet(QStringLiteral("launch"), [this] {
                countRows();
                shootThen(QStringLiteral("launched"), [this] {
                    if (m_phase == QLatin1String("second"))
                        lookAtSecondLaunch();
                    else
                        stepTolerance();
                });
            });
        });
    });
}

// The matching tolerance, stepped with the stepper's arrows.
void WalkDriver::stepTolerance()
{
    const QString wanted = environment("VIVIDODI_WALK_TOLERANCE");
    auto* stepper = mainWindow()->findChild<QWidget*>(QStringLiteral("shotClipMatchToleranceStepper"));
    auto* field = mainWindow()->findChild<QLineEdit*>(QStringLiteral("shotClipMatchToleranceField"));
    if (!wanted.isEmpty() && stepper != nullptr && field != nullptr) {
        QToolButton* up = nullptr;
        QToolButton* down = nullptr;
        for (QToolButton* arrow : stepper->findChildren<QToolButton*>())
            (arrow->arrowType() == Qt::UpArrow ? up : down) = arrow;
        for (int guard = 0; guard < 60 && up && down && field->text().toInt() != wanted.toInt(); ++guard)
            QTest::mouseClick(field->text().toInt() < wanted.toInt() ? up : down, Qt::LeftButton);
        note(QStringLiteral("tolerance"), field->text());
    }
    openLog();
}

void WalkDriver::openLog()
{
    clickButton(mainWindow()->findChild<QWidget*>(QStringLiteral("logsImportFileBtn")));
    waitFor(QStringLiteral("the open panel of the companion log"), [] { return visibleWindowOf<QFileDialog>() != nullptr; },
            [this] {
                shootThen(QStringLiteral("log-panel"), [this] {
                    typeIntoFileDialog(environment("VIVIDODI_WALK_LOG"));
                    waitFor(QStringLiteral("the production chooser"),
                            [] { return visibleNamed(QStringLiteral("ChoicesView")) != nullptr; },
                            [this] { shootThen(QStringLiteral("chooser"), [this] { chooseProduction(); }); });
                });
            });
}

void WalkDriver::chooseProduction()
{
    QWidget* chooser = visibleNamed(QStringLiteral("ChoicesView"));
    const QString production = environment("VIVIDODI_WALK_PRODUCTION");
    QStringList offered;
    QList<QCheckBox*> rows;
    for (QCheckBox* box : chooser->findChildren<QCheckBox*>()) {
        if (box->parentWidget() && box->parentWidget()->objectName() == QLatin1String("ChoicesCell")) {
            rows << box;
            offered << box->text();
        }
    }
    note(QStringLiteral("chooser.rows"), offered.join(QStringLiteral(" | ")));
    for (QCheckBox* box : rows) {
        const QString name = box->text().section(QLatin1Char('\t'), 0, 0).trimmed();
        setCheckBox(box, production.isEmpty() || name == production);
    }
    shoot(QStringLiteral("chooser-ticked"));
    QPushButton* done = nullptr;
    for (QPushButton* button : chooser->findChildren<QPushButton*>()) {
        if (button->isDefault())
            done = button;
    }
    note(QStringLiteral("chooser.done"), done ? done->text() : QString());
    clickButton(done);
    answerAlertsUntilQuiet(QStringLiteral("log-import"), [this] { afterLogImport(); });
}

void WalkDriver::afterLogImport()
{
    countRows();
    note(QStringLiteral("log.production"), textOf(QStringLiteral("projectChoiceBtn")));
    chooseLogDay();
    shootThen(QStringLiteral("log-list"), [this] { readDocument(); });
}

// The shooting day the walk works on (VIVIDODI_WALK_DAY, an ISO date),
// chosen in the day popup as an editor does: the clips the document leaves
// without a day are then offered it.
void WalkDriver::chooseLogDay()
{
    const QDate day = QDate::fromString(environment("VIVIDODI_WALK_DAY"), Qt::ISODate);
    auto* popup = mainWindow()->findChild<QComboBox*>(QStringLiteral("dateChoiceBtn"));
    if (!day.isValid() || popup == nullptr || app() == nullptr)
        return;
    const int entry = popup->findText(app()->stringFromDateDouble(double(day.startOfDay().toSecsSinceEpoch())));
    if (entry >= 0 && entry != popup->currentIndex()) {
        popup->setCurrentIndex(entry);
        emit popup->activated(entry);
    }
    note(QStringLiteral("log.day"), popup->currentText());
}

void WalkDriver::readDocument()
{
    clickButton(mainWindow()->findChild<QWidget*>(QStringLiteral("clipsImportBtn")));
    waitFor(QStringLiteral("the open panel of the FCPXML document"),
            [] { return visibleWindowOf<QFileDialog>() != nullptr; }, [this] {
                shootThen(QStringLiteral("document-panel"), [this] {
                    typeIntoFileDialog(environment("VIVIDODI_WALK_DOCUMENT"));
                    answerAlertsUntilQuiet(QStringLiteral("document-read"), [this] { afterDocumentRead(); });
                });
            });
}

void WalkDriver::afterDocumentRead()
{
    countRows();
    shootThen(QStringLiteral("clips-and-matches"), [this] {
        // The first take of the log, selected: its clips show as matched.
        selectFirstTake();
        shootThen(QStringLiteral("take-selected"), [this] { exportWithEverythingOn(); });
    });
}

void WalkDriver::exportWithEverythingOn()
{
    clickButton(mainWindow()->findChild<QWidget*>(QStringLiteral("exportBtn")));
    waitFor(QStringLiteral("the export options sheet"), [] { return visibleNamed(QStringLiteral("ExportView")) != nullptr; },
            [this] { shootThen(QStringLiteral("export-sheet"), [this] { fillExportSheet(); }); });
}

void WalkDriver::fillExportSheet()
{
    QWidget* sheet = visibleNamed(QStringLiteral("ExportView"));
    // Every sequence kind and the titles on; the watch folder and the
    // export after each import stay as they are.
    QStringList on;
    for (QCheckBox* box : sheet->findChildren<QCheckBox*>()) {
        const QString name = box->objectName();
        if (!name.endsWith(QLatin1String("Cbox")) || name == QLatin1String("watchFolderCbox")
            || name == QLatin1String("autoExportCbox"))
            continue;
        setCheckBox(box, true);
        on << name + (box->isChecked() ? QString() : QStringLiteral("(off)"));
    }
    note(QStringLiteral("export.switches"), on.join(QLatin1Char(' ')));
    stepSpinBox(sheet->findChild<QSpinBox*>(QStringLiteral("lowerThirdsDurationStepper")),
                environment("VIVIDODI_WALK_LOWER_THIRDS", QStringLiteral("5")).toInt());
    stepSpinBox(sheet->findChild<QSpinBox*>(QStringLiteral("subclipsCountStepper")),
                environment("VIVIDODI_WALK_SUBCLIPS", QStringLiteral("2")).toInt());
    // Every slate field of every keyword category.
    for (int segment = 0;; ++segment) {
        auto* tab = sheet->findChild<QPushButton*>(QStringLiteral("keywordsSegCtl%1").arg(segment));
        if (tab == nullptr)
            break;
        clickButton(tab);
        clickButton(sheet->findChild<QPushButton*>(QStringLiteral("checkAllBtn")));
    }
    shootThen(QStringLiteral("export-options"), [this] {
        QWidget* shown = visibleNamed(QStringLiteral("ExportView"));
        auto* exportButton = shown ? shown->findChild<QPushButton*>(QStringLiteral("exportBtn")) : nullptr;
        if (exportButton == nullptr) {
            fail(QStringLiteral("the export options sheet has no export button"));
            return;
        }
        // With nothing matched there is nothing to export: the sheet is closed.
        const bool exporting = exportButton->isEnabled();
        note(QStringLiteral("export"), exporting ? QStringLiteral("on") : QStringLiteral("off"));
        clickButton(exporting ? exportButton : shown->findChild<QPushButton*>(QStringLiteral("cancelBtn")));
        answerAlertsUntilQuiet(QStringLiteral("export"), [this] { afterExport(); });
    });
}

void WalkDriver::afterExport()
{
    countRows();
    shootThen(QStringLiteral("exported"), [this] { quit(); });
}

// ---- Second launch ----------------------------------------------------------------

void WalkDriver::lookAtSecondLaunch()
{
    note(QStringLiteral("log.production"), textOf(QStringLiteral("projectChoiceBtn")));
    if (selectFirstTake()) {
        QTimer::singleShot(kSettleMs, this, [this] { shootThen(QStringLiteral("take-selected"), [this] { quit(); }); });
        return;
    }
    quit();
}

// Quit from the File menu, as a person ends the day.
void WalkDriver::quit()
{
    note(QStringLiteral("walk"), QStringLiteral("done"));
    VividodiAppDelegate* delegate = app();
    QMenu* file = delegate && delegate->mainMenu() ? delegate->mainMenu()->menu(QStringLiteral("FileMenu")) : nullptr;
    QMenuBar* bar = delegate && delegate->mainMenu() ? delegate->mainMenu()->menuBar() : nullptr;
    QAction* quitItem = file ? file->findChild<QAction*>(QStringLiteral("quitMenuItem")) : nullptr;
    if (file == nullptr || bar == nullptr || quitItem == nullptr) {
        fail(QStringLiteral("the File menu has no Quit item"));
        return;
    }
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    waitFor(QStringLiteral("the File menu"), [file] { return file->isVisible(); }, [this, file, quitItem] {
        shootThen(QStringLiteral("file-menu"), [this, file, quitItem] {
            QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(quitItem).center());
            // The program ends itself; a walk still running after this is stuck.
            QTimer::singleShot(20000, this, [this] { fail(QStringLiteral("the program did not quit")); });
        });
    });
}

// ---- Means ---------------------------------------------------------------------

void WalkDriver::waitFor(const QString& what, std::function<bool()> ready, std::function<void()> then, int seconds)
{
    auto* timer = new QTimer(this);
    auto left = std::make_shared<int>(seconds * 1000 / kPollMs);
    connect(timer, &QTimer::timeout, this, [this, timer, left, what, ready = std::move(ready), then = std::move(then)] {
        if (m_failed) {
            timer->deleteLater();
            return;
        }
        if (ready()) {
            timer->stop();
            timer->deleteLater();
            then();
            return;
        }
        if (--*left <= 0) {
            timer->stop();
            timer->deleteLater();
            fail(QStringLiteral("waited in vain for %1").arg(what));
        }
    });
    timer->start(kPollMs);
}

void WalkDriver::answerAlertsUntilQuiet(const QString& step, std::function<void()> then)
{
    auto* timer = new QTimer(this);
    auto quietFor = std::make_shared<int>(0);
    auto left = std::make_shared<int>(180000 / kPollMs);
    auto busy = std::make_shared<bool>(false);
    connect(timer, &QTimer::timeout, this, [this, timer, quietFor, left, busy, step, then = std::move(then)] {
        if (m_failed || *busy)
            return;
        if (--*left <= 0) {
            timer->stop();
            timer->deleteLater();
            fail(QStringLiteral("the window never came to rest after %1").arg(step));
            return;
        }
        if (visibleWindowOf<QMessageBox>() != nullptr) {
            *quietFor = 0;
            *busy = true;
            QTimer::singleShot(kSettleMs, this, [this, busy, step] {
                QMessageBox* alert = visibleWindowOf<QMessageBox>();
                if (alert == nullptr) {
                    *busy = false;
                    return;
                }
                const int number = ++m_alertNumber;
                note(QStringLiteral("alert.%1").arg(number),
                     QStringLiteral("%1: %2 — %3").arg(step, alert->text(), alert->informativeText()).simplified());
                shoot(QStringLiteral("%1-alert%2").arg(step).arg(number));
                // The button that only closes it: its escape button, or OK;
                // but clips without a day take the log's day when offered.
                QAbstractButton* answer = alert->escapeButton();
                const QList<QAbstractButton*> buttons = alert->buttons();
                const QString useLogDay =
                    NSLocalizedString(QStringLiteral("UseLogDate")).arg(textOf(QStringLiteral("dateChoiceBtn")));
                for (QAbstractButton* button : buttons) {
                    if (button->text() == useLogDay)
                        answer = button;
                }
                if (answer == nullptr && buttons.size() == 1)
                    answer = buttons.first();
                for (QAbstractButton* button : buttons) {
                    if (answer == nullptr && button->text().remove(QLatin1Char('&')) == QLatin1String("OK"))
                        answer = button;
                }
                if (answer == nullptr)
                    answer = alert->defaultButton();
                clickButton(answer);
                *busy = false;
            });
            return;
        }
        *quietFor = quiet() ? *quietFor + kPollMs : 0;
        if (*quietFor >= kQuietMs) {
            timer->stop();
            timer->deleteLater();
            then();
        }
    });
    timer->start(kPollMs);
}

void WalkDriver::shootThen(const QString& step, std::function<void()> then)
{
    QTimer::singleShot(kSettleMs, this, [this, step, then = std::move(then)] {
        if (m_failed)
            return;
        shoot(step);
        then();
    });
}

void WalkDriver::shoot(const QString& step)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (m_shotsFolder.isEmpty() || screen == nullptr)
        return;
    QImage picture;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        picture = screen->grabWindow(0).toImage();
    } else {
        // Without a display server the windows are drawn one by one where
        // they stand, the main window first.
        picture = QImage(screen->geometry().size(), QImage::Format_RGB32);
        picture.fill(QColor(60, 60, 60));
        QPainter painter(&picture);
        QList<QWidget*> windows;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                windows << window;
        }
        std::stable_sort(windows.begin(), windows.end(),
                         [this](QWidget* a, QWidget* b) { return a == mainWindow() && b != mainWindow(); });
        for (QWidget* window : windows)
            painter.drawPixmap(window->geometry().topLeft(), window->grab());
    }
    const QString name = QStringLiteral("%1-%2-%3.png").arg(m_prefix).arg(++m_shotNumber, 2, 10, QLatin1Char('0')).arg(step);
    picture.save(QDir(m_shotsFolder).filePath(name));
    note(QStringLiteral("shot.%1").arg(m_shotNumber, 2, 10, QLatin1Char('0')), name);
}

void WalkDriver::fail(const QString& why)
{
    if (m_failed)
        return;
    shoot(QStringLiteral("failed"));
    m_failed = true;
    note(QStringLiteral("failed"), why);
    QCoreApplication::exit(3);
}

void WalkDriver::note(const QString& key, const QString& value)
{
    if (!m_report.contains(key))
        m_reportKeys << key;
    m_report.insert(key, value);
    writeReport();
}

void WalkDriver::writeReport()
{
    if (m_reportPath.isEmpty())
        return;
    QFile file(m_reportPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    for (const QString& key : m_reportKeys)
        file.write((key + QLatin1Char('\t') + QString(m_report.value(key)).replace(QLatin1Char('\n'), QLatin1Char(' '))
                    + QLatin1Char('\n')).toUtf8());
}

void WalkDriver::clickButton(QWidget* button)
{
    if (button == nullptr) {
        fail(QStringLiteral("a button to click is not there"));
        return;
    }
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Types the path into the panel's name field and presses Return; a folder
// (a bundle) typed there is entered, which chooses it.
void WalkDriver::typeIntoFileDialog(const QString& path)
{
    QFileDialog* panel = visibleWindowOf<QFileDialog>();
    auto* name = panel ? panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (name == nullptr) {
        fail(QStringLiteral("the panel has no name field"));
        return;
    }
    note(QStringLiteral("panel.%1").arg(++m_panelNumber), panel->windowTitle() + QStringLiteral(": ") + path);
    name->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, path);
    if (name->completer() && name->completer()->popup() && name->completer()->popup()->isVisible())
        QTest::keyClick(name->completer()->popup(), Qt::Key_Escape);
    QTest::keyClick(name, Qt::Key_Return);
}

bool WalkDriver::selectFirstTake()
{
    auto* logs = mainWindow()->findChild<QTableView*>(QStringLiteral("logsTableView"));
    if (logs == nullptr || logs->model() == nullptr || logs->model()->rowCount() == 0)
        return false;
    QTest::mouseClick(logs->viewport(), Qt::LeftButton, {}, logs->visualRect(logs->model()->index(0, 0)).center());
    return true;
}

void WalkDriver::countRows()
{
    QWidget* window = mainWindow();
    if (window == nullptr)
        return;
    note(QStringLiteral("rows.logs"), modelRows(window->findChild<QTableView*>(QStringLiteral("logsTableView"))));
    note(QStringLiteral("rows.clips"), modelRows(window->findChild<QTableView*>(QStringLiteral("clipsTableView"))));
    for (const char* label : {"logRowsCountLabel", "logMatchCountLabel", "clipRowsCountLabel", "clipMatchCountLabel",
                              "clipsProjectLabel", "dateChoiceBtn", "projectChoiceBtn"})
        note(QStringLiteral("label.") + QLatin1String(label), textOf(QLatin1String(label)));
    note(QStringLiteral("title"), window->windowTitle());
}
