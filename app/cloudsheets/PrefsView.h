#pragma once

// The account sheet's content ("PrefsView"): three panes in one clipping
// container that slide between each other (sign-in, signed-in, and the
// create-account pane, built the first time it is asked for), with a help
// button and "Done" below. It lays out what PrefsViewController holds,
// sends it every edit, focus change and press, and mirrors its state; it
// decides nothing itself. Colours come from the palette.

#include "PrefsViewController.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QAbstractAnimation;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

class PrefsView : public QWidget
{
    Q_OBJECT

public:
    using Control = PrefsViewController::Control;
    using Pane = PrefsViewController::Pane;

    static constexpr int kSlideMs = 300;

    explicit PrefsView(PrefsViewController& controller, QWidget* parent = nullptr);
    ~PrefsView() override;

    QWidget* paneContainer() const { return m_paneContainer; }
    QWidget* signInView() const { return m_signInView; }
    QWidget* signOutView() const { return m_signOutView; }
    QWidget* createAccountView() const { return m_createAccountView; }
    QWidget* paneWidget(Pane pane) const;
    QLineEdit* fieldFor(Control control) const { return m_fields.value(control); }

    QLabel* usernameCaptionLabel() const { return m_usernameCaptionLabel; }
    QLabel* usernameLabel() const { return m_usernameLabel; }
    QLabel* messageLabel() const { return m_messageLabel; }
    QPushButton* signInBtn() const { return m_signInBtn; }
    QPushButton* signOutBtn() const { return m_signOutBtn; }
    QPushButton* manageBtn() const { return m_manageBtn; }
    QPushButton* forgotPasswordBtn() const { return m_forgotPasswordBtn; }
    QPushButton* registerBtn() const { return m_registerBtn; }
    QToolButton* helpBtn() const { return m_helpBtn; }
    QPushButton* cancelBtn() const { return m_cancelBtn; }
    QToolButton* revealPasswordBtn() const { return m_revealPasswordBtn; }
    QCheckBox* keychainPasswordCbox() const { return m_keychainPasswordCbox; }
    QCheckBox* showPasswordCbox() const { return m_showPasswordCbox; }
    QLabel* createAccountErrorLabel() const { return m_createAccountErrorLabel; }
    QPushButton* createAccountBtn() const { return m_createAccountBtn; }
    QPushButton* createAccountCancelBtn() const { return m_createAccountCancelBtn; }
    QToolButton* signupPasswordEyeBtn() const { return m_signupPasswordEyeBtn; }
    QToolButton* confirmPasswordEyeBtn() const { return m_confirmPasswordEyeBtn; }

    // Whether a slide between panes is under way.
    bool isSliding() const;
    void refreshHelpBtnColor();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutSignInView();
    void buildSignOutView();
    void buildCreateAccountView();
    // One labelled row of the create-account form; a secure row gets its
    // clear-text twin and eye button.
    void createAccountRowInViewYLabelKeyFieldXFieldWidthSecure(QGridLayout* grid, int row, const QString& labelKey,
                                                               Control control, Control plainTwin);
    QLineEdit* revealTwinForSecureFieldInView(QLineEdit* secure, QGridLayout* grid, int row, Control plainTwin);
    QToolButton* eyeButtonForSecureFieldInView(QGridLayout* grid, int row);
    static void addBackgroundToPane(QWidget* pane);
    QLineEdit* makeField(Control control, bool secure);
    QLabel* sectionTitle(const QString& key, QWidget* parent);
    // A bold title over a separator line.
    void addSectionTitle(QVBoxLayout* layout, const QString& key, QWidget* parent);
    // An opaque pane's column, begun with its titled section.
    QVBoxLayout* paneLayoutWithTitle(QWidget* pane, const QString& titleKey);

    void sync();
    void showPane(Pane pane, PrefsViewController::Slide slide);
    void placePanes();
    void focusControl(Control control);
    void refreshIcons();
    Control controlForWidget(const QWidget* widget) const;

    PrefsViewController& m_controller;
    QWidget* m_paneContainer = nullptr;
    QWidget* m_signInView = nullptr;
    QWidget* m_signOutView = nullptr;
    QWidget* m_createAccountView = nullptr;
    QPointer<QAbstractAnimation> m_slide;
    QHash<Control, QLineEdit*> m_fields;

    QLabel* m_usernameCaptionLabel = nullptr;
    QLabel* m_usernameLabel = nullptr;
    QLabel* m_messageLabel = nullptr;
    QLabel* m_registerLabel = nullptr;
    QPushButton* m_signInBtn = nullptr;
    QPushButton* m_signOutBtn = nullptr;
    QPushButton* m_manageBtn = nullptr;
    QPushButton* m_forgotPasswordBtn = nullptr;
    QPushButton* m_registerBtn = nullptr;
    QToolButton* m_helpBtn = nullptr;
    QPushButton* m_cancelBtn = nullptr;
    QToolButton* m_revealPasswordBtn = nullptr;
    QCheckBox* m_keychainPasswordCbox = nullptr;
    QCheckBox* m_showPasswordCbox = nullptr;
    QLabel* m_createAccountErrorLabel = nullptr;
    QPushButton* m_createAccountBtn = nullptr;
    QPushButton* m_createAccountCancelBtn = nullptr;
    QToolButton* m_signupPasswordEyeBtn = nullptr;
    QToolButton* m_confirmPasswordEyeBtn = nullptr;
};
