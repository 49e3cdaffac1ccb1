/*
 * Shows the cloud account preferences as three stacked panes (sign in, signed in, create account)
 * above a row with help and Done. The view mirrors PrefsViewController: user edits and clicks go
 * to the controller, and its signals come back as sync() for contents, showPane() for the visible
 * pane and focusControl() for the keyboard focus. Text fields are registered in one map by
 * Control, which sync() walks to set text and visibility. The panes lie outside any layout so that
 * they can slide, so placePanes() has to size them. The create-account pane is built when first
 * needed, and code that touches it must allow for null before that.
 */
#include "PrefsView.h"

#include "LocalizedStrings.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shared by the panes and the bottom row, so that their left and right edges line up.
constexpr int kMargin = 20;
constexpr int kEyeSize = 22;

// Lightness runs from 0 to 255, and the lower half counts as dark. sync() picks the shade of red
// for errors by it.
bool isDarkPalette(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

// An open eye, or one struck through, drawn in the given colour.
QIcon eyeIcon(bool slashed, const QColor& color)
{
    // All coordinates below are in this 32 by 32 square; the eye buttons scale the result down to
    // 18 by 18.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2.4));
    QPainterPath outline;
    // Two curves between the corners (3,16) and (29,16) form the lids. A quadratic curve reaches
    // only halfway to its control point, so control heights 4 and 28 put the lids at 10 and 22,
    // leaving room for a pupil of radius 4.5.
    outline.moveTo(3, 16);
    outline.quadTo(16, 4, 29, 16);
    outline.quadTo(16, 28, 3, 16);
    painter.drawPath(outline);
    // The brush is set only after the outline is drawn. Set earlier, it would fill the whole eye
    // and hide the pupil.
    painter.setBrush(color);
    painter.drawEllipse(QPointF(16, 16), 4.5, 4.5);
    if (slashed) {
        painter.setPen(QPen(color, 2.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(6, 27), QPointF(26, 5));
    }
    return QIcon(pixmap);
}

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QToolButton* eyeButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    // Without this, a click on the eye would pull the focus out of the password field and end its
    // editing. It also keeps the button out of the Tab order.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(kEyeSize, kEyeSize);
    button->setIconSize(QSize(18, 18));
    return button;
}

} // namespace

// Keeps a reference to the controller, which must therefore outlive the use of this view. The
// panes are built before the signals are connected and before the first showPane() and sync(),
// since both reach into their widgets.
PrefsView::PrefsView(PrefsViewController& controller, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("PrefsView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 12);

    m_paneContainer = new QWidget(this);
    m_paneContainer->setObjectName(QStringLiteral("paneContainer"));
    // The panes are not managed by a layout, so the container's resize events are watched to keep
    // them at its size.
    m_paneContainer->installEventFilter(this);
    outer->addWidget(m_paneContainer, 1);

    layoutSignInView();
    buildSignOutView();

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(kMargin, 0, kMargin, 0);
    m_helpBtn = new QToolButton(this);
    m_helpBtn->setObjectName(QStringLiteral("helpBtn"));
    m_helpBtn->setText(QStringLiteral("?"));
    m_helpBtn->setToolTip(NSLocalizedString(QStringLiteral("Help")));
    m_helpBtn->setFixedSize(24, 24);
    bottom->addWidget(m_helpBtn);
    bottom->addStretch(1);
    m_cancelBtn = new QPushButton(NSLocalizedString(QStringLiteral("Done")), this);
    m_cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    // Keeps Return for the pane's main button even while Done has the focus.
    m_cancelBtn->setAutoDefault(false);
    bottom->addWidget(m_cancelBtn);
    outer->addLayout(bottom);

    connect(m_helpBtn, &QToolButton::clicked, &m_controller, &PrefsViewController::helpBtnAction);
    connect(m_cancelBtn, &QPushButton::clicked, &m_controller, &PrefsViewController::cancelBtnAction);
    connect(&m_controller, &PrefsViewController::stateChanged, this, &PrefsView::sync);
    connect(&m_controller, &PrefsViewController::paneChanged, this, &PrefsView::showPane);
    connect(&m_controller, &PrefsViewController::focusRequested, this, &PrefsView::focusControl);
    // The signal covers the whole application, so changes to another window, or to no widget at
    // all, are ignored. The controller thus keeps the last control while the window is inactive.
    // Within this window, a widget that is not a registered field reports Control::None.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && now->window() == window())
            m_controller.setFocusedControl(controlForWidget(now));
    });

    // With no layout around the panes, the container has no size of its own to ask for. It takes
    // the larger width and height of the two, at least 440 wide: hints of 400 by 300 and 380 by
    // 320 give 440 by 320.
    m_paneContainer->setMinimumSize(
        m_signInView->sizeHint().expandedTo(m_signOutView->sizeHint()).expandedTo(QSize(440, 0)));
    // The first pane appears without sliding. With no current pane yet, the signed-in pane is
    // hidden so that it does not cover the sign-in one, which was created before it and lies
    // underneath.
    if (const std::optional<Pane> pane = m_controller.currentPane())
        showPane(*pane, PrefsViewController::Slide::None);
    else
        m_signOutView->hide();
    refreshHelpBtnColor();
    sync();
}

PrefsView::~PrefsView() = default;

// The signed-in state maps to the widget named for signing out. CreateAccount gives null until
// that pane has been built, so callers have to check.
QWidget* PrefsView::paneWidget(Pane pane) const
{
    switch (pane) {
    case Pane::SignIn: return m_signInView;
    case Pane::SignedIn: return m_signOutView;
    case Pane::CreateAccount: return m_createAccountView;
    }
    return nullptr;
}

QLabel* PrefsView::sectionTitle(const QString& key, QWidget* parent)
{
    auto* label = new QLabel(NSLocalizedString(key), parent);
    QFont font = label->font();
    font.setBold(true);
    // Relative to the default font: 13 points give 15.
    font.setPointSizeF(font.pointSizeF() * 15.0 / 13.0);
    label->setFont(font);
    return label;
}

// Registers the field under its control, which is how sync() and the focus tracking find it, so
// each control may have only one field. The field starts without a parent and gets one when its
// grid is installed on the pane. Making it visible before that would open it as a separate window.
QLineEdit* PrefsView::makeField(Control control, bool secure)
{
    auto* field = new QLineEdit;
    if (secure)
        field->setEchoMode(QLineEdit::Password);
    m_fields.insert(control, field);
    // Only the user's edits emit textEdited. The setText() in sync() does not, so mirroring the
    // controller's text cannot loop back into it.
    connect(field, &QLineEdit::textEdited, this, [this, control](const QString& text) {
        m_controller.controlTextDidChange(control, text);
    });
    connect(field, &QLineEdit::editingFinished, this, [this, control, field] {
        // The sheet's window giving up the focus (to an alert, another
        // application) ends no editing: the field keeps it within the window.
        if (QApplication::focusWidget() == nullptr && field->window()->focusWidget() == field)
            return;
        m_controller.controlTextDidEndEditing(control);
    });
    return field;
}

void PrefsView::addBackgroundToPane(QWidget* pane)
{
    // Opaque, so a pane sliding over another never shows it through.
    pane->setAutoFillBackground(true);
    pane->setBackgroundRole(QPalette::Window);
}

void PrefsView::addSectionTitle(QVBoxLayout* layout, const QString& key, QWidget* parent)
{
    layout->addWidget(sectionTitle(key, parent));
    layout->addWidget(separator(parent));
}

// Installs the pane's one layout, so it may be called once per pane. Callers append their content
// below the title and do not own the returned layout, which belongs to the pane.
QVBoxLayout* PrefsView::paneLayoutWithTitle(QWidget* pane, const QString& titleKey)
{
    addBackgroundToPane(pane);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(kMargin, 16, kMargin, 12);
    layout->setSpacing(8);
    addSectionTitle(layout, titleKey, pane);
    return layout;
}

// The grid has labels in column 0, fields in column 1 and the eye in column 2. Rows without an eye
// span columns 1 and 2, so that their right edges line up with it.
void PrefsView::layoutSignInView()
{
    m_signInView = new QWidget(m_paneContainer);
    m_signInView->setObjectName(QStringLiteral("signInView"));
    QVBoxLayout* layout = paneLayoutWithTitle(m_signInView, QStringLiteral("AlreadyAMember"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(8);
    auto* emailLabel = new QLabel(NSLocalizedString(QStringLiteral("EmailLabel")), m_signInView);
    grid->addWidget(emailLabel, 0, 0, Qt::AlignRight);
    QLineEdit* userName = makeField(Control::UserName, false);
    userName->setObjectName(QStringLiteral("userNameTextField"));
    userName->setPlaceholderText(NSLocalizedString(QStringLiteral("EmailPlaceholder")));
    grid->addWidget(userName, 0, 1, 1, 2);

    grid->addWidget(new QLabel(NSLocalizedString(QStringLiteral("PasswordLabel")), m_signInView), 1, 0, Qt::AlignRight);
    QLineEdit* password = makeField(Control::Password, true);
    password->setObjectName(QStringLiteral("passwordTextField"));
    // The readable twin of the password field shares its grid cell. sync() shows whichever of the
    // two the controller names, so revealing the password swaps the fields without moving
    // anything.
    QLineEdit* plain = makeField(Control::PlainPassword, false);
    plain->setObjectName(QStringLiteral("plainPasswordField"));
    plain->hide();
    grid->addWidget(password, 1, 1);
    grid->addWidget(plain, 1, 1);
    m_revealPasswordBtn = eyeButton(m_signInView);
    m_revealPasswordBtn->setObjectName(QStringLiteral("revealPasswordBtn"));
    grid->addWidget(m_revealPasswordBtn, 1, 2);

    m_keychainPasswordCbox = new QCheckBox(NSLocalizedString(QStringLiteral("SavePasswordInKeychain")), m_signInView);
    m_keychainPasswordCbox->setObjectName(QStringLiteral("keychainPasswordCbox"));
    grid->addWidget(m_keychainPasswordCbox, 2, 1, 1, 2);
    m_showPasswordCbox = new QCheckBox(NSLocalizedString(QStringLiteral("RevealPassword")), m_signInView);
    m_showPasswordCbox->setObjectName(QStringLiteral("showPasswordCbox"));
    m_showPasswordCbox->hide();
    m_messageLabel = new QLabel(m_signInView);
    m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
    m_messageLabel->setWordWrap(true);
    grid->addWidget(m_messageLabel, 3, 1, 1, 2);

    auto* signInRow = new QHBoxLayout;
    m_signInBtn = new QPushButton(NSLocalizedString(QStringLiteral("SignIn")), m_signInView);
    m_signInBtn->setObjectName(QStringLiteral("signInBtn"));
    m_signInBtn->setMinimumWidth(130);
    signInRow->addWidget(m_signInBtn);
    m_forgotPasswordBtn = new QPushButton(NSLocalizedString(QStringLiteral("ForgotPasswordQuestion")), m_signInView);
    m_forgotPasswordBtn->setObjectName(QStringLiteral("forgotPasswordBtn"));
    m_forgotPasswordBtn->setFlat(true);
    // Flat buttons are auto-default as well, so this keeps Return with the sign-in button.
    m_forgotPasswordBtn->setAutoDefault(false);
    m_forgotPasswordBtn->setCursor(Qt::PointingHandCursor);
    signInRow->addWidget(m_forgotPasswordBtn);
    signInRow->addStretch(1);
    grid->addLayout(signInRow, 4, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    layout->addSpacing(10);
    addSectionTitle(layout, QStringLiteral("NewToRERiziv"), m_signInView);
    auto* note = new QLabel(NSLocalizedString(QStringLiteral("NewToRERizivMsg")), m_signInView);
    note->setObjectName(QStringLiteral("newToRERizivNote"));
    note->setWordWrap(true);
    QFont small = note->font();
    // Small print at 11/13 of the normal size, so 13 points become 11.
    small.setPointSizeF(small.pointSizeF() * 11.0 / 13.0);
    note->setFont(small);
    note->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(note);
    m_registerLabel = new QLabel(NSLocalizedString(QStringLiteral("IfNotYetMember")), m_signInView);
    m_registerLabel->hide();
    auto* registerRow = new QHBoxLayout;
    m_registerBtn = new QPushButton(NSLocalizedString(QStringLiteral("CreateAccountEllipsis")), m_signInView);
    m_registerBtn->setObjectName(QStringLiteral("registerBtn"));
    m_registerBtn->setAutoDefault(false);
    m_registerBtn->setMinimumWidth(130);
    registerRow->addWidget(m_registerBtn);
    registerRow->addStretch(1);
    layout->addLayout(registerRow);
    layout->addStretch(1);

    // The forgot button reads as a link.
    QPalette link = m_forgotPasswordBtn->palette();
    link.setColor(QPalette::ButtonText, link.color(QPalette::Link));
    m_forgotPasswordBtn->setPalette(link);

    connect(m_signInBtn, &QPushButton::clicked, &m_controller, &PrefsViewController::signInBtnAction);
    connect(m_forgotPasswordBtn, &QPushButton::clicked, &m_controller, &PrefsViewController::forgotPasswordBtnAction);
    connect(m_registerBtn, &QPushButton::clicked, &m_controller, &PrefsViewController::registerBtnAction);
    connect(m_revealPasswordBtn, &QToolButton::clicked, &m_controller, &PrefsViewController::toggleRevealPasswordAction);
    // clicked comes from the user's action and not from setChecked(), so sync() can set the box
    // without triggering the action again.
    connect(m_keychainPasswordCbox, &QCheckBox::clicked, &m_controller, &PrefsViewController::keychainPasswordCboxAction);
    connect(m_showPasswordCbox, &QCheckBox::clicked, &m_controller, &PrefsViewController::showPasswordCboxAction);
}

// Needs no text fields: the name shown here comes from the controller in sync(), and both buttons
// only forward their clicks.
void PrefsView::buildSignOutView()
{
    m_signOutView = new QWidget(m_paneContainer);
    m_signOutView->setObjectName(QStringLiteral("signOutView"));
    QVBoxLayout* layout = paneLayoutWithTitle(m_signOutView, QStringLiteral("CorvantideCloudPrefs"));
    layout->addSpacing(12);
    m_usernameCaptionLabel = new QLabel(NSLocalizedString(QStringLiteral("SignedInAs")), m_signOutView);
    m_usernameCaptionLabel->setObjectName(QStringLiteral("usernameCaptionLabel"));
    m_usernameCaptionLabel->setForegroundRole(QPalette::PlaceholderText);
    m_usernameCaptionLabel->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_usernameCaptionLabel);
    m_usernameLabel = new QLabel(m_signOutView);
    m_usernameLabel->setObjectName(QStringLiteral("usernameLabel"));
    m_usernameLabel->setAlignment(Qt::AlignHCenter);
    // Lets the user select and copy the account name, which a label does not allow by default.
    m_usernameLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = m_usernameLabel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 15.0 / 13.0);
    m_usernameLabel->setFont(bold);
    layout->addWidget(m_usernameLabel);
    layout->addSpacing(16);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_signOutBtn = new QPushButton(NSLocalizedString(QStringLiteral("SignOut")), m_signOutView);
    m_signOutBtn->setObjectName(QStringLiteral("signOutBtn"));
    m_signOutBtn->setAutoDefault(false);
    m_signOutBtn->setMinimumWidth(130);
    buttons->addWidget(m_signOutBtn);
    m_manageBtn = new QPushButton(NSLocalizedString(QStringLiteral("Manage")), m_signOutView);
    m_manageBtn->setObjectName(QStringLiteral("manageBtn"));
    m_manageBtn->setAutoDefault(false);
    m_manageBtn->setMinimumWidth(130);
    buttons->addWidget(m_manageBtn);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
    connect(m_signOutBtn, &QPushButton::clicked, &m_controller, &PrefsViewController::signOutBtnAction);
    connect(m_manageBtn, &QPushButton::clicked, &m_controller, &PrefsViewController::manageBtnAction);
}

// Called from sync() or showPane(), whichever needs the pane first. Both test the pointer
// beforehand; a second call would build another pane and replace the registered fields.
void PrefsView::buildCreateAccountView()
{
    m_createAccountView = new QWidget(m_paneContainer);
    m_createAccountView->setObjectName(QStringLiteral("createAccountView"));
    // Hidden explicitly, because a child that was never hidden would appear together with its
    // parent when the window is first shown.
    m_createAccountView->hide();
    QVBoxLayout* layout = paneLayoutWithTitle(m_createAccountView, QStringLiteral("CreateAccountTitle"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(8);
    // The last argument names the readable twin. Control::None means an ordinary field, while the
    // two password rows name a twin and therefore also get an eye button.
    createAccountRowInViewYLabelKeyFieldXFieldWidthSecure(grid, 0, QStringLiteral("EmailLabel"), Control::SignupEmail, Control::None);
    createAccountRowInViewYLabelKeyFieldXFieldWidthSecure(grid, 1, QStringLiteral("FirstName"), Control::FirstName, Control::None);
    createAccountRowInViewYLabelKeyFieldXFieldWidthSecure(grid, 2, QStringLiteral("LastName"), Control::LastName, Control::None);
    createAccountRowInViewYLabelKeyFieldXFieldWidthSecure(grid, 3, QStringLiteral("PasswordLabel"), Control::SignupPassword,
                                                          Control::SignupPasswordPlain);
    createAccountRowInViewYLabelKeyFieldXFieldWidthSecure(grid, 4, QStringLiteral("ConfirmPasswordLabel"), Control::ConfirmPassword,
                                                          Control::ConfirmPasswordPlain);
    // The row helper returns nothing, so the eyes are fetched from their cells. Rows 3 and 4 must
    // match the row numbers passed above: in a row without an eye, column 2 holds the text field
    // and the cast would give null.
    m_signupPasswordEyeBtn = qobject_cast<QToolButton*>(grid->itemAtPosition(3, 2)->widget());
    m_confirmPasswordEyeBtn = qobject_cast<QToolButton*>(grid->itemAtPosition(4, 2)->widget());
    fieldFor(Control::SignupEmail)->setPlaceholderText(NSLocalizedString(QStringLiteral("EmailPlaceholder")));

    m_createAccountErrorLabel = new QLabel(m_createAccountView);
    m_createAccountErrorLabel->setObjectName(QStringLiteral("createAccountErrorLabel"));
    m_createAccountErrorLabel->setWordWrap(true);
    m_createAccountErrorLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = m_createAccountErrorLabel->font();
    font.setPointSizeF(font.pointSizeF() * 12.0 / 13.0);
    m_createAccountErrorLabel->setFont(font);
    // Reserves room for two lines, so the buttons below do not jump when a message appears. With a
    // line spacing of 15 this is 34 pixels.
    m_createAccountErrorLabel->setMinimumHeight(2 * QFontMetrics(font).lineSpacing() + 4);
    grid->addWidget(m_createAccountErrorLabel, 5, 1, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_createAccountBtn = new QPushButton(NSLocalizedString(QStringLiteral("CreateAccount")), m_createAccountView);
    m_createAccountBtn->setObjectName(QStringLiteral("createAccountBtn"));
    m_createAccountBtn->setMinimumWidth(130);
    buttons->addWidget(m_createAccountBtn);
    m_createAccountCancelBtn = new QPushButton(NSLocalizedString(QStringLiteral("Cancel")), m_createAccountView);
    m_createAccountCancelBtn->setObjectName(QStringLiteral("createAccountCancelBtn"));
    m_createAccountCancelBtn->setAutoDefault(false);
    m_createAccountCancelBtn->setMinimumWidth(100);
    buttons->addWidget(m_createAccountCancelBtn);
    buttons->addStretch(1);
    grid->addLayout(buttons, 6, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch(1);

    connect(m_createAccountBtn, &QPushButton::clicked, &m_controller, &PrefsViewController::createAccountSubmitAction);
    connect(m_createAccountCancelBtn, &QPushButton::clicked, &m_controller, &PrefsViewController::createAccountCancelAction);
    // Both eyes trigger the same action, since the two passwords are revealed and hidden together.
    for (QToolButton* eye : {m_signupPasswordEyeBtn, m_confirmPasswordEyeBtn})
        connect(eye, &QToolButton::clicked, &m_controller, &PrefsViewController::toggleSignupPasswordsAction);

    // This pane was not there when the constructor computed the minimum, so the container grows if
    // the new one needs more and never shrinks. The fresh pane then still needs its geometry,
    // which placePanes() gives it.
    m_paneContainer->setMinimumSize(m_paneContainer->minimumSize().expandedTo(m_createAccountView->sizeHint()));
    placePanes();
}

// The twin decides the kind of row. Without one, a plain field spans columns 1 and 2; with one,
// the field is masked and shares column 1 with its hidden twin, leaving column 2 to the eye.
void PrefsView::createAccountRowInViewYLabelKeyFieldXFieldWidthSecure(QGridLayout* grid, int row, const QString& labelKey,
                                                                      Control control, Control plainTwin)
{
    auto* label = new QLabel(NSLocalizedString(labelKey), m_createAccountView);
    grid->addWidget(label, row, 0, Qt::AlignRight);
    const bool secure = plainTwin != Control::None;
    QLineEdit* field = makeField(control, secure);
    if (!secure) {
        grid->addWidget(field, row, 1, 1, 2);
        return;
    }
    grid->addWidget(field, row, 1);
    revealTwinForSecureFieldInView(field, grid, row, plainTwin);
    eyeButtonForSecureFieldInView(grid, row);
}

// Takes the masked field's font and cell so that swapping the two does not shift the text. It
// stays hidden until sync() finds that the controller wants it shown.
QLineEdit* PrefsView::revealTwinForSecureFieldInView(QLineEdit* secure, QGridLayout* grid, int row, Control plainTwin)
{
    QLineEdit* twin = makeField(plainTwin, false);
    twin->setFont(secure->font());
    twin->hide();
    grid->addWidget(twin, row, 1);
    return twin;
}

// Column 2 is where buildCreateAccountView() later looks for the button.
QToolButton* PrefsView::eyeButtonForSecureFieldInView(QGridLayout* grid, int row)
{
    QToolButton* eye = eyeButton(m_createAccountView);
    grid->addWidget(eye, row, 2);
    return eye;
}

// ---- Mirroring the presenter --------------------------------------------------------------

PrefsView::Control PrefsView::controlForWidget(const QWidget* widget) const
{
    // A reverse search through the map, which holds just a handful of fields. Null and
    // unregistered widgets fall through to Control::None.
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it) {
        if (it.value() == widget)
            return it.key();
    }
    return Control::None;
}

// Copies the controller's whole state into the widgets. It can run at any time and any number of
// times, as it replaces what is shown and reports nothing back.
void PrefsView::sync()
{
    // Comes before the loop because building the pane adds its fields to the map, and they must be
    // filled in this same pass.
    if (m_controller.createAccountViewBuilt() && m_createAccountView == nullptr)
        buildCreateAccountView();
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it) {
        QLineEdit* field = it.value();
        const QString text = m_controller.text(it.key());
        // Setting even the same text would send the cursor to the end, so the field being typed in
        // is written only when the controller holds something different.
        if (field->text() != text)
            field->setText(text);
        // This is what swaps a masked field and its readable twin: both keep their place in the
        // grid and the controller says which one shows.
        field->setVisible(m_controller.isControlShown(it.key()));
    }
    m_messageLabel->setText(m_controller.messageLabelText());
    m_usernameLabel->setText(m_controller.usernameLabelText());
    // Holds back the box's signals until the function returns, so setting the check mark is not
    // announced as a change.
    const QSignalBlocker keychainBlocker(m_keychainPasswordCbox);
    m_keychainPasswordCbox->setChecked(m_controller.keychainPasswordCboxChecked());
    const QSignalBlocker revealBlocker(m_showPasswordCbox);
    m_showPasswordCbox->setChecked(m_controller.showPasswordCboxChecked());
    m_signInBtn->setEnabled(m_controller.signInBtnEnabled());
    const std::optional<Pane> pane = m_controller.currentPane();
    // Return belongs to the sign-in button only while its pane is current; otherwise it would
    // compete with the create-account button. An empty pane compares unequal, so without a current
    // pane there is no default here.
    m_signInBtn->setDefault(m_controller.signInBtnIsDefault() && pane == Pane::SignIn);
    m_signInBtn->setAutoDefault(m_signInBtn->isDefault());
    if (m_createAccountView) {
        m_createAccountBtn->setEnabled(m_controller.createAccountBtnEnabled());
        m_createAccountBtn->setDefault(pane == Pane::CreateAccount);
        m_createAccountErrorLabel->setText(m_controller.createAccountErrorText());
        QPalette palette = m_createAccountErrorLabel->palette();
        // A lighter red on dark backgrounds and a deeper one on light ones keep the message
        // readable. Text that is not an error uses the muted placeholder colour.
        const QColor red = isDarkPalette(palette) ? QColor(255, 118, 110) : QColor(196, 38, 38);
        palette.setColor(QPalette::WindowText, m_controller.createAccountErrorIsError()
                                                   ? red
                                                   : palette.color(QPalette::PlaceholderText));
        m_createAccountErrorLabel->setPalette(palette);
        // The key-view loop runs through the fields that show.
        QWidget* password = fieldFor(m_controller.isControlShown(Control::SignupPassword) ? Control::SignupPassword
                                                                                          : Control::SignupPasswordPlain);
        QWidget* confirm = fieldFor(m_controller.isControlShown(Control::ConfirmPassword) ? Control::ConfirmPassword
                                                                                          : Control::ConfirmPasswordPlain);
        // Repeated on every sync because the visible password fields can change. The chain runs
        // from e-mail through first and last name to the password and its confirmation, using the
        // shown one of each pair.
        setTabOrder(fieldFor(Control::SignupEmail), fieldFor(Control::FirstName));
        setTabOrder(fieldFor(Control::FirstName), fieldFor(Control::LastName));
        setTabOrder(fieldFor(Control::LastName), password);
        setTabOrder(password, confirm);
    }
    refreshIcons();
}

// Icons are pixmaps painted in one fixed colour, so they must be redrawn after a palette change as
// well as after a reveal. The struck-through eye stands for a password that is currently readable.
void PrefsView::refreshIcons()
{
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    m_revealPasswordBtn->setIcon(eyeIcon(m_controller.isPasswordRevealed(), secondary));
    m_revealPasswordBtn->setToolTip(m_controller.revealPasswordToolTip());
    m_revealPasswordBtn->setAccessibleName(m_controller.revealPasswordToolTip());
    for (QToolButton* eye : {m_signupPasswordEyeBtn, m_confirmPasswordEyeBtn}) {
        // Both sign-up eyes are null until the create-account pane has been built.
        if (eye == nullptr)
            continue;
        eye->setIcon(eyeIcon(m_controller.signupPasswordsShown(), secondary));
        eye->setToolTip(m_controller.signupPasswordsToolTip());
        eye->setAccessibleName(m_controller.signupPasswordsToolTip());
    }
}

// The style sheet holds the colours as fixed names and does not follow the palette, so
// changeEvent() calls this again. The radius of 12 is half the button's 24 pixels, which makes it
// round.
void PrefsView::refreshHelpBtnColor()
{
    const QPalette colors = palette();
    m_helpBtn->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 12px; background: %2; color: %3;"
                                            " font-weight: bold; }")
                                 .arg(colors.color(QPalette::Mid).name(), colors.color(QPalette::Button).name(),
                                      colors.color(QPalette::ButtonText).name()));
}

void PrefsView::focusControl(Control control)
{
    // The wanted field may still be hidden, for instance a twin about to be revealed, and a hidden
    // widget cannot take the focus. Syncing first makes it visible.
    sync();
    QLineEdit* field = fieldFor(control);
    if (field == nullptr) {
        // With no field to focus, the focus is dropped, but only if one of this window's
        // registered fields has it. Buttons and other windows keep theirs.
        if (QWidget* focused = QApplication::focusWidget(); focused && focused->window() == window()
            && controlForWidget(focused) != Control::None)
            focused->clearFocus();
        return;
    }
    field->setFocus(Qt::OtherFocusReason);
    // Puts the cursor behind the text without selecting it, so further typing appends and does not
    // replace.
    field->end(false);
}

// ---- Panes ----------------------------------------------------------------------------------

void PrefsView::placePanes()
{
    // Hidden panes are sized too, so they are ready when shown. This also moves every pane back to
    // the container's origin, which is why it must not run in the middle of a slide.
    const QRect bounds = m_paneContainer->rect();
    for (QWidget* pane : {m_signInView, m_signOutView, m_createAccountView}) {
        if (pane != nullptr)
            pane->setGeometry(bounds);
    }
}

// The animation group deletes itself once stopped, so the pointer is tested before its state is
// read.
bool PrefsView::isSliding() const
{
    return m_slide && m_slide->state() == QAbstractAnimation::Running;
}

// Makes one pane visible, either at once or by sliding it in. It does not change the controller's
// current pane, but only follows it.
void PrefsView::showPane(Pane pane, PrefsViewController::Slide slide)
{
    if (pane == Pane::CreateAccount && m_createAccountView == nullptr)
        buildCreateAccountView();
    QWidget* next = paneWidget(pane);
    if (next == nullptr)
        return;
    // The pane to slide out is a visible one other than the target. If an interrupted slide left
    // two such panes, the later in the list is taken and the other is hidden below.
    QWidget* previous = nullptr;
    for (QWidget* candidate : {m_signInView, m_signOutView, m_createAccountView}) {
        if (candidate && candidate != next && candidate->isVisible())
            previous = candidate;
    }
    // An animation stopped midway does not emit finished, so its cleanup never runs. The panes are
    // left part-way across, and placePanes() puts them back before the next step.
    if (m_slide)
        m_slide->stop();
    placePanes();
    // A slide needs something to leave and someone to see it. Otherwise the target is shown
    // directly and the other panes are hidden.
    if (slide == PrefsViewController::Slide::None || previous == nullptr || !isVisible()) {
        for (QWidget* candidate : {m_signInView, m_signOutView, m_createAccountView}) {
            if (candidate)
                candidate->setVisible(candidate == next);
        }
        return;
    }
    // The new pane enters from one side while the old one leaves by the other.
    for (QWidget* candidate : {m_signInView, m_signOutView, m_createAccountView}) {
        if (candidate && candidate != next && candidate != previous)
            candidate->hide();
    }
    const int width = m_paneContainer->width();
    // With a width of 440, FromLeft starts the new pane at -440 while the old one ends at 440. The
    // other direction swaps the signs, so the two edges stay together all the way.
    const int offset = slide == PrefsViewController::Slide::FromLeft ? -width : width;
    // Moved before it is shown, so it does not flash at its final place for a moment. Only the
    // position is animated; the size was already set by placePanes().
    next->move(offset, 0);
    next->show();
    next->raise();
    auto* group = new QParallelAnimationGroup(this);
    auto* in = new QPropertyAnimation(next, "pos", group);
    in->setStartValue(QPoint(offset, 0));
    in->setEndValue(QPoint(0, 0));
    auto* out = new QPropertyAnimation(previous, "pos", group);
    out->setStartValue(QPoint(0, 0));
    out->setEndValue(QPoint(-offset, 0));
    for (QPropertyAnimation* animation : {in, out}) {
        animation->setDuration(kSlideMs);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
    }
    const QPointer<QWidget> leaving(previous);
    connect(group, &QAbstractAnimation::finished, this, [this, leaving] {
        // Asks the controller again, because the current pane may have changed during the slide.
        // The leaving pane is hidden unless it has become the current one. The placement
        // afterwards catches up with any resize that was ignored meanwhile.
        const std::optional<Pane> current = m_controller.currentPane();
        if (leaving && (!current || paneWidget(*current) != leaving))
            leaving->hide();
        placePanes();
    });
    // Stored before the start, so isSliding() already holds when the first step moves the panes.
    m_slide = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

bool PrefsView::eventFilter(QObject* watched, QEvent* event)
{
    // During a slide, placing the panes would snap both to the origin, so the resize is left to
    // the slide's finished handler. The event is only observed here and still goes on to the
    // container.
    if (watched == m_paneContainer && event->type() == QEvent::Resize && !isSliding())
        placePanes();
    return QWidget::eventFilter(watched, event);
}

// Colours baked into the help button and the icons do not follow a theme change by themselves. The
// create-account error colour is chosen in sync(), so once that pane exists a full sync is needed,
// and it redraws the icons too.
void PrefsView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        refreshHelpBtnColor();
        if (m_createAccountView)
            sync();
        else
            refreshIcons();
    }
    QWidget::changeEvent(event);
}
