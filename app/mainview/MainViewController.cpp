// The main view's making and set-up: the widgets and their texts, the two
// table models, the appearance, and the delays of the chained commands.

#include "MainViewController.h"

#include "ClipListModel.h"
#include "CloudImportViewController.h"
#include "CloudImportWindowController.h"
#include "CompanionDatabaseCopy.h"
#include "DataUpgrader.h"
#include "DateViewController.h"
#include "FCPXMLParser.h"
#include "FCPXMLWriter.h"
#include "LocalizedStrings.h"
#include "LogListModel.h"
#include "MainViewServices.h"
#include "MainWindowController.h"
#include "NotificationCenter.h"
#include "Scheduler.h"
#include "TimecodeViewController.h"
#include "VellNSTableRowView.h"
#include "VellNSTextField.h"
#include "VellStepper.h"
#include "VellUtilsTimecode.h"
#include "VividodiPrefs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

namespace {

// Calls the view's appearance steps when it is shown.
class AppearanceWatcher : public QObject
{
public:
    AppearanceWatcher(MainViewController& controller, QObject* parent)
        : QObject(parent)
        , m_controller(controller)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            m_controller.viewWillAppear();
            m_controller.viewDidAppear();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    MainViewController& m_controller;
};

// The tolerance stepper's range; the field takes at most three digits.
constexpr qint64 kToleranceMinimum = 0;
constexpr qint64 kToleranceMaximum = 300;

} // namespace

MainViewController::MainViewController(QObject* parent)
    : QObject(parent)
{
    registerDispatchActions(m_dispatcher);
    registerListActions(m_dispatcher);
    registerFCPXMLActions(m_dispatcher);
    registerCompanionLogActions(m_dispatcher);
    registerBackupActions(m_dispatcher);
    registerDeletionActions(m_dispatcher);
    registerClipEditActions(m_dispatcher);
    registerPopoverActions(m_dispatcher);
    registerCloudActions(m_dispatcher);
    registerDragAndDropActions(m_dispatcher);
    registerWatchFolderActions(m_dispatcher);
}

MainViewController::~MainViewController()
{
    delete m_cloudImportWindowController;
    delete m_cloudImportViewController;
    if (m_view && m_view->parent() == nullptr)
        delete m_view;
}

QWidget* MainViewController::view()
{
    if (!m_viewLoaded) {
        m_viewLoaded = true;
        m_view = new QWidget;
        m_view->setObjectName(QStringLiteral("MainView"));
        m_outlets = MainViewLayout::build(m_view);
        m_view->installEventFilter(new AppearanceWatcher(*this, m_view));
        viewDidLoad();
    }
    return m_view;
}

const MainViewOutlets& MainViewController::outlets()
{
    view();
    return m_outlets;
}

MainWindowController* MainViewController::windowController() const
{
    return m_windowController;
}

void MainViewController::setWindowController(MainWindowController* controller)
{
    m_windowController = controller;
}

void MainViewController::viewDidLoad()
{
    const MainViewOutlets& o = m_outlets;
    const auto localized = [](const char* key) { return NSLocalizedString(QString::fromLatin1(key)); };

    m_fpsTitlesArray.clear();
    for (double rate : {23.976, 24.0, 25.0, 29.97})
        m_fpsTitlesArray << VellUtils::stringForFPS(rate);
    m_fpsTitlesArray << VellUtils::stringForFPSDropFrame(29.97, true) << VellUtils::stringForFPS(30)
                     << VellUtils::stringForFPSDropFrame(30, true) << VellUtils::stringForFPS(59.94)
                     << VellUtils::stringForFPSDropFrame(59.94, true) << VellUtils::stringForFPS(60)
                     << VellUtils::stringForFPS(72) << VellUtils::stringForFPS(100);
    m_shotNotesPopupTitlesArray = {localized("Shots"), localized("Notes"), localized("ShotsAndNotes")};
    m_clipsFilterPopupTitlesArray = {localized("Picture"), localized("Sound"), localized("SoundAndPicture")};
    m_noLogsDataMessagesArray = {localized("NoShotData"), localized("NoNotesData"), localized("NoShotOrNotesData")};

    o.exportBtn->setText(localized("ExportFCPXML"));
    o.clipsImportBtn->setText(localized("FCPXXMLFile"));
    o.clipsDateBtn->setText(localized("ChangeDate"));
    o.clipsTimecodeBtn->setText(localized("ChangeStartTC"));
    o.logsImportFileBtn->setText(localized("CorvantideFile"));
    o.logsImportCloudBtn->setText(localized("CorvantideCloud"));
    o.strictShotMatchingCbox->setText(localized("StrictShotClipMatching"));
    o.ignoreEndTCMatchingCbox->setText(localized("IgnoreEndTCShotClipMatching"));

    o.strictShotMatchingCbox->setToolTip(localized("StrictShotClipMatchingToolTip"));
    o.shotClipMatchToleranceLabel->setToolTip(localized("MatchShotClipWithinToolTip"));
    o.shotClipMatchToleranceField->setToolTip(localized("MatchShotClipWithinToolTip"));
    for (QWidget* control : {static_cast<QWidget*>(o.clipsTimecodeBtn), static_cast<QWidget*>(o.clipsDateBtn),
                             static_cast<QWidget*>(o.logsFrameRateBtn)})
        control->setToolTip(localized("ChangeMatchDataToolTip"));

    rebuildLogsFpsBtn();

    o.logsProjectLabel->setText(localized("UseProject"));
    o.logsImportLabel->setText(localized("ImportFrom"));
    o.clipsImportLabel->setText(localized("LoadFrom"));
    o.noLogsDataLabel->setText(localized("NoLogData"));
    o.noClipsDataLabel->setText(localized("NoClipData"));
    o.shotClipMatchToleranceLabel->setText(localized("MatchShotClipWithin"));
    o.secondsLabel->setText(localized("Seconds").toUpper());

    for (QLabel* message : {o.noLogsDataLabel, o.noClipsDataLabel}) {
        QFont font = message->font();
        font.setPixelSize(24);
        font.setWeight(QFont::Light);
        message->setFont(font);
        message->setForegroundRole(QPalette::PlaceholderText);
    }
    for (QLabel* count : {o.logRowsCountLabel, o.logMatchCountLabel, o.clipRowsCountLabel, o.clipMatchCountLabel})
        count->setFont(monospacedDigitsFontOfSize(QFontInfo(count->font()).pixelSize()));

    localizeLabelTitleBaseSubTitleBase(o.logsLabel, QStringLiteral("Logs"), QStringLiteral("LogsSubTitle"));
    localizeLabelTitleBaseSubTitleBase(o.clipsLabel, QStringLiteral("Clips"), QStringLiteral("ClipsSubTitle"));

    o.shotClipMatchToleranceStepper->setLimits(kToleranceMinimum, kToleranceMaximum);
    o.shotClipMatchToleranceStepper->setIncrement(1);

    m_logsModel = new LogListModel(this);
    m_clipsModel = new ClipListModel(this);
    m_rowView = new VellNSTableRowView(this);
    o.logsTableView->setModel(m_logsModel);
    o.clipsTableView->setModel(m_clipsModel);
    for (QTableView* table : {o.logsTableView, o.clipsTableView})
        table->setItemDelegate(m_rowView);
    configTableViewColumnsWithTitlesArraySortArray(o.logsTableView, MainListColumns::headerKeys(MainListColumns::logColumns()),
                                                   MainListColumns::sortKeys(MainListColumns::logColumns()));
    configTableViewColumnsWithTitlesArraySortArray(o.clipsTableView,
                                                   MainListColumns::headerKeys(MainListColumns::clipColumns()),
                                                   MainListColumns::sortKeys(MainListColumns::clipColumns()));
    connectTables();
    connectControls();
}

void MainViewController::viewWillAppear()
{
    view();
    refreshLightOrDarkMode();
    registerForDragAndDrop();
    if (VividodiPrefs* prefs = myApp()->prefs()) {
        m_outlets.ignoreEndTCMatchingCbox->setChecked(prefs->integerForKey(QStringLiteral("ignoreEndTCMatchingCbox")) != 0);
        m_outlets.strictShotMatchingCbox->setChecked(prefs->integerForKey(QStringLiteral("strictShotMatchingCbox")) != 0);
        m_outlets.shotClipMatchToleranceStepper->setIntegerValue(
            prefs->integerForKey(QStringLiteral("shotClipMatchTolerance")));
    }
    refreshShotClipMatchToleranceField();
    rebuildShotsNotesChoiceBtn();
    rebuildClipsFilterChoiceBtn();
    rebuildChoicesAndReloadData();
    if (m_focusObserver == 0) {
        m_focusObserver = NotificationCenter::defaultCenter().addObjectObserver(
            VellNSTextField::kBecameFirstResponderNotification, [this](QObject* field) { textFieldGotFocus(field); },
            this);
    }
}

void MainViewController::viewDidAppear()
{
    // The Select All and Select None menu items act on this view; the menus
    // reach them by name (validateMenuItem, performMenuCommand).
}

void MainViewController::refreshLightOrDarkMode()
{
    if (!m_viewLoaded)
        return;
    if (VividodiAppDelegate* app = appDelegate())
        app->refreshLightOrDarkModeForWindow(m_window);
    for (QTableView* table : {m_outlets.logsTableView, m_outlets.clipsTableView})
        VellNSTableRowView::applyRowBackgrounds(table);
    reloadAllRowsForTableView(m_outlets.logsTableView);
    reloadAllRowsForTableView(m_outlets.clipsTableView);
    if (m_dateViewController)
        m_dateViewController->refreshLightOrDarkMode();
    if (m_timeViewController)
        m_timeViewController->refreshLightOrDarkMode();
}

void MainViewController::performAfterDelay(double seconds, std::function<void()> work)
{
    myApp()->scheduler().performAfterDelay(seconds, std::move(work), this);
}

void MainViewController::dimWithSpinnerAndPerformAfterDelay(double seconds, std::function<void()> work)
{
    if (VividodiAppDelegate* app = appDelegate())
        app->dimMainWindowAndShowSpinner();
    performAfterDelay(seconds, std::move(work));
}

void MainViewController::connectControls()
{
    const MainViewOutlets& o = m_outlets;
    connect(o.projectChoiceBtn, &QComboBox::activated, this, [this] { projectChoiceBtnAction(); });
    connect(o.dateChoiceBtn, &QComboBox::activated, this, [this] { dateChoiceBtnAction(); });
    connect(o.shotsNotesChoiceBtn, &QComboBox::activated, this, [this] { shotsNotesChoiceBtnAction(); });
    connect(o.clipsFilterChoiceBtn, &QComboBox::activated, this, [this] { clipsFilterChoiceBtnAction(); });
    connect(o.ignoreEndTCMatchingCbox, &QCheckBox::clicked, this, [this] { ignoreEndTCMatchingCboxAction(); });
    connect(o.strictShotMatchingCbox, &QCheckBox::clicked, this, [this] { strictShotMatchingCboxAction(); });
    connect(o.shotClipMatchToleranceStepper, &VellStepper::action, this,
            [this] { shotClipMatchToleranceStepperAction(); });

    VellNSTextField* field = o.shotClipMatchToleranceField;
    field->setShouldChangeText([this](int start, int length, const QString& replacement) {
        return textViewShouldChangeTextInRangeReplacementString(start, length, replacement);
    });
    connect(field, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
    connect(field, &QLineEdit::editingFinished, this, [this] { controlTextDidEndEditing(); });
    field->installEventFilter(this);

    // The buttons run their concern's command by name.
    const QList<QPair<QAbstractButton*, QString>> buttons = {
        {o.logsImportFileBtn, QStringLiteral("logsImportFileBtnAction")},
        {o.logsImportCloudBtn, QStringLiteral("logsImportCloudBtnAction")},
        {o.clipsImportBtn, QStringLiteral("clipsImportBtnAction")},
        {o.exportBtn, QStringLiteral("exportBtnAction")},
        {o.clipsDateBtn, QStringLiteral("clipsDateBtnAction")},
        {o.clipsTimecodeBtn, QStringLiteral("clipsTimecodeBtnAction")},
    };
    for (const auto& [button, command] : buttons)
        connect(button, &QAbstractButton::clicked, this, [this, command = command] { runCommand(command); });
    connect(o.logsFrameRateBtn, &QComboBox::activated, this, [this] { runCommand(QStringLiteral("logsFrameRateBtnAction")); });
}

// The keys that end editing of the tolerance field, as commands.
bool MainViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_outlets.shotClipMatchToleranceField && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        QString selector;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            selector = QStringLiteral("insertNewline:");
        else if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            selector = QStringLiteral("insertTab:");
        else if (key->key() == Qt::Key_Escape)
            selector = QStringLiteral("cancelOperation:");
        if (!selector.isEmpty() && controlTextViewDoCommandBySelector(selector))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
