/*
 * Builds the import sheet's widgets once, wires them to the presenter, and from then on redraws
 * from the presenter's state. Edits and clicks go to the presenter, which answers with changed(),
 * and reloadFromController() then reads everything back, so no import state is kept here. The
 * constructor connects everything and installs the closer before it calls viewDidLoad(), and it
 * finishes with one explicit reload. The dialog belongs to this object, while the presenter is
 * only watched and may disappear first.
 */
#include "CloudImportWindowController.h"

#include "CloudImportViewController.h"
#include "LocalizedStrings.h"
#include "SheetDialog.h"
#include "TouchBarForwarding.h"
#include "TouchBarStrip.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString localized(const char* key)
{
    return NSLocalizedString(QLatin1String(key));
}

// Wide enough for the help texts to wrap into two or three lines.
constexpr int kViewWidth = 480;

// Word wrap makes the label's height depend on its width, which the fixed width of the content
// view settles.
QLabel* helpLabel(const char* key, QWidget* parent)
{
    auto* label = new QLabel(localized(key), parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The dialog is created without a parent, so the destructor has to delete it. The widgets inside
// are children of the dialog and go with it.
CloudImportWindowController::CloudImportWindowController(CloudImportViewController* viewController, QObject* parent)
    : QObject(parent)
    , m_viewController(viewController)
    , m_window(new SheetDialog)
{
    m_window->setObjectName(QStringLiteral("CloudImportWindow"));
    m_window->setWindowTitle(localized("ImportCorvantideCloud"));
    m_view = new QWidget(m_window);
    m_view->setObjectName(QStringLiteral("CloudImportView"));
    m_view->setFixedWidth(kViewWidth);

    auto* title = new QLabel(localized("ImportCorvantideCloud"), m_view);
    QFont heading = title->font();
    heading.setBold(true);
    // Scaled from the label's own font instead of set to a fixed size, so it follows the system
    // font: 13 points become 14.95.
    heading.setPointSizeF(heading.pointSizeF() * 1.15);
    title->setFont(heading);

    m_importDataLabel = helpLabel("ImportFromBackupsHelp", m_view);
    m_importDataBtn = new QPushButton(localized("ImportFromBackups"), m_view);
    m_importDataBtn->setObjectName(QStringLiteral("importDataBtn"));
    // Carries the same caption as the plain button and sits in the same row. The presenter shows
    // exactly one of the two, the menu variant when there are groups.
    m_importDataMenuBtn = new QPushButton(localized("ImportFromBackups"), m_view);
    m_importDataMenuBtn->setObjectName(QStringLiteral("importDataMenuBtn"));
    // setMenu() does not take ownership, so the menu is made a child of its button and is
    // destroyed with it.
    m_importDataMenu = new QMenu(m_importDataMenuBtn);
    m_importDataMenuBtn->setMenu(m_importDataMenu);

    auto* rule = new QFrame(m_view);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    m_shareCodeLabel = helpLabel("ImportSharedDataHelp", m_view);
    m_shareCodeTextField = new QLineEdit(m_view);
    m_shareCodeTextField->setObjectName(QStringLiteral("shareCodeTextField"));
    m_shareCodeTextField->setPlaceholderText(localized("ShareCode"));
    m_shareCodeBtn = new QPushButton(localized("ImportSharedData"), m_view);
    m_shareCodeBtn->setObjectName(QStringLiteral("shareCodeBtn"));
    m_cancelBtn = new QPushButton(localized("Cancel"), m_view);
    m_cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused Cancel would
    // then take Return away from the import buttons.
    m_cancelBtn->setAutoDefault(false);

    // Live and development service; never shown in this build.
    m_devLiveSegCntl = new QWidget(m_view);
    m_devLiveSegCntl->setObjectName(QStringLiteral("devLiveSegCntl"));
    auto* segments = new QHBoxLayout(m_devLiveSegCntl);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    auto* segmentGroup = new QButtonGroup(m_devLiveSegCntl);
    for (const char* name : {"Live", "Dev"}) {
        auto* segment = new QToolButton(m_devLiveSegCntl);
        segment->setText(QLatin1String(name));
        segment->setCheckable(true);
        // The id is the number of buttons already in the group, so "Live" gets 0 and "Dev" gets 1.
        // These must stay equal to the values of the Server enum, because the idClicked handler
        // casts the id straight to it.
        segmentGroup->addButton(segment, segmentGroup->buttons().size());
        segments->addWidget(segment);
    }
    m_devLiveSegCntl->hide();

    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(20, 16, 20, 12);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(m_importDataLabel);
    auto* backupsRow = new QHBoxLayout;
    backupsRow->addStretch(1);
    backupsRow->addWidget(m_importDataBtn);
    backupsRow->addWidget(m_importDataMenuBtn);
    layout->addLayout(backupsRow);
    layout->addWidget(rule);
    layout->addWidget(m_shareCodeLabel);
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(m_shareCodeTextField, 1);
    codeRow->addWidget(m_shareCodeBtn);
    layout->addLayout(codeRow);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_devLiveSegCntl);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_cancelBtn);
    layout->addSpacing(6);
    layout->addLayout(buttonRow);

    auto* strip = new TouchBarStrip(m_window);
    auto* outer = new QVBoxLayout(m_window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Ties the dialog to its size hint: it follows when widgets are shown or hidden, and the user
    // cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->addWidget(m_view);
    outer->addWidget(strip);
    m_touchBar = new TouchBarForwarding(strip, this);
    m_touchBar->setViewController(viewController);

    CloudImportViewController* controller = viewController;
    controller->setWindow(m_window);
    controller->setWindowController(this);
    connect(m_importDataBtn, &QPushButton::clicked, controller, &CloudImportViewController::importDataBtnAction);
    connect(m_shareCodeBtn, &QPushButton::clicked, controller, &CloudImportViewController::shareCodeBtnAction);
    connect(m_cancelBtn, &QPushButton::clicked, controller, &CloudImportViewController::cancelBtnAction);
    // textEdited fires for the user's typing but not for setText(), so a text written by
    // reloadFromController() does not come back to the presenter as an edit.
    connect(m_shareCodeTextField, &QLineEdit::textEdited, controller, &CloudImportViewController::controlTextDidChange);
    connect(m_shareCodeTextField, &QLineEdit::editingFinished, controller,
            &CloudImportViewController::controlTextDidEndEditing);
    // The title is the only thing that identifies the choice, so the items must show the
    // presenter's titles unchanged.
    connect(m_importDataMenu, &QMenu::triggered, controller,
            [controller](QAction* item) { controller->importDataMenuBtnAction(item->text()); });
    connect(segmentGroup, &QButtonGroup::idClicked, controller, [controller](int segment) {
        controller->devLiveSegCntlChanged(static_cast<CloudImportViewController::Server>(segment));
    });
    connect(controller, &CloudImportViewController::changed, this, &CloudImportWindowController::reloadFromController);
    connect(controller, &CloudImportViewController::shareCodeFieldFocusRequested, m_shareCodeTextField,
            [field = m_shareCodeTextField] { field->setFocus(Qt::OtherFocusReason); });

    // The presenter keeps the closer, so it holds a guarded pointer: once the dialog is gone,
    // closing does nothing.
    const QPointer<SheetDialog> window = m_window;
    controller->setCloser([window] {
        if (window)
            window->done(0);
    });
    // Escape takes the same path as the Cancel button, so the presenter hears of it too. The guard
    // covers a presenter destroyed before the dialog.
    const QPointer<CloudImportViewController> guard(controller);
    m_window->setRejectHandler([guard] {
        if (guard)
            guard->cancelBtnAction();
    });
    // Runs after all connections are made, so a change signalled while loading already reaches
    // this window. The reload below fills the widgets even if nothing was signalled.
    controller->viewDidLoad();
    reloadFromController();
}

// Detaches from the presenter first, when it still exists, so that it keeps neither a closer nor a
// window controller from here. The guarded window pointer is null if the dialog was already
// destroyed, and deleting null does nothing.
CloudImportWindowController::~CloudImportWindowController()
{
    if (m_viewController) {
        m_viewController->setCloser({});
        m_viewController->setWindowController(nullptr);
    }
    delete m_window;
}

QDialog* CloudImportWindowController::window() const
{
    return m_window;
}

// clear() also deletes the old actions, as the menu owns them, so no action pointer may be kept
// across a reload. Titles "A", "", "B" give two items with a separator between them.
void CloudImportWindowController::rebuildMenu()
{
    m_importDataMenu->clear();
    for (const QString& title : m_viewController->importDataMenuItems()) {
        if (title.isEmpty())
            m_importDataMenu->addSeparator();
        else
            m_importDataMenu->addAction(title);
    }
}

void CloudImportWindowController::reloadFromController()
{
    if (!m_viewController)
        return;
    CloudImportViewController& controller = *m_viewController;
    m_importDataBtn->setVisible(controller.isImportDataBtnShown());
    m_importDataMenuBtn->setVisible(controller.isImportDataMenuBtnShown());
    rebuildMenu();
    // setText() moves the cursor to the end, so an unchanged text is left alone. Otherwise typing
    // in the middle of the code would lose its place with each changed().
    if (m_shareCodeTextField->text() != controller.shareCodeText()) {
        const QSignalBlocker quiet(m_shareCodeTextField);
        m_shareCodeTextField->setText(controller.shareCodeText());
    }
    m_shareCodeBtn->setEnabled(controller.isShareCodeBtnEnabled());
    // Return moves between the two buttons with the code field: blank text gives it to the backups
    // button, while "ab1" enables the share-code button and gives it Return. Auto-default is
    // switched along with default so that the button without Return does not claim it on gaining
    // focus.
    const bool codeTakesReturn = controller.returnKeyOwner() == CloudImportViewController::ReturnKey::ShareCodeBtn;
    m_shareCodeBtn->setDefault(codeTakesReturn);
    m_shareCodeBtn->setAutoDefault(codeTakesReturn);
    m_importDataBtn->setDefault(!codeTakesReturn);
    m_importDataBtn->setAutoDefault(!codeTakesReturn);
    m_devLiveSegCntl->setVisible(controller.isDevLiveSegCntlShown());
    if (!m_touchBar->touchBar() && TouchBarForwarding::hasTouchBarAPI())
        m_touchBar->setTouchBar(nullptr);
}
