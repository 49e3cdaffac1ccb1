#pragma once

// The About window's content ("AboutView"): the application's icon, name,
// version and copyright, the maker's logo and two close buttons, a link to
// the privacy policy, and a strip of buttons for the web site, the release
// notes and the user guide. As a splash every button is hidden and
// disabled; as a panel they show. The buttons only say they were pressed:
// what they open is the application delegate's to decide. The window's
// strip of shortcut buttons offers the web site, the release notes and the
// user guide too (AboutWindowController shows it only for the panel).

#include "TouchBarProvider.h"

#include <QObject>
#include <QPointer>

class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

class AboutViewController : public QObject, public TouchBarProvider
{
    Q_OBJECT

public:
    explicit AboutViewController(QObject* parent = nullptr);
    ~AboutViewController() override;

    QWidget* view() const { return m_view; }
    QWidget* window() const { return m_window; }
    void setWindow(QWidget* window) { m_window = window; }

    QLabel* appNameLabel() const { return m_appNameLabel; }
    QLabel* appVersionLabel() const { return m_appVersionLabel; }
    QLabel* copyrightLabel() const { return m_copyrightLabel; }
    QToolButton* corvantideLogoBtn() const { return m_corvantideLogoBtn; }
    QToolButton* vividodiIconBtn() const { return m_vividodiIconBtn; }
    QToolButton* close1Btn() const { return m_close1Btn; }
    QPushButton* close2Btn() const { return m_close2Btn; }
    QPushButton* privacyPolicyBtn() const { return m_privacyPolicyBtn; }
    // The strip below the content: web site, release notes, user guide.
    QWidget* buttonStrip() const { return m_buttonStrip; }
    QPushButton* websiteBtn() const { return m_websiteBtn; }
    QPushButton* releaseNotesBtn() const { return m_releaseNotesBtn; }
    QPushButton* userGuideBtn() const { return m_userGuideBtn; }

    // Shows and enables the buttons as a panel; hides and disables them as
    // a splash.
    void setButtonsShown(bool shown);

    void closeBtnAction();
    // The buttons' actions: each tells which page or window was asked for.
    void corvantideLogoBtnAction() { emit corvantideLogoBtnClicked(); }
    void vividodiIconBtnAction() { emit vividodiIconBtnClicked(); }
    void releaseNotesBtnAction() { emit releaseNotesBtnClicked(); }
    void userGuideBtnAction() { emit userGuideBtnClicked(); }
    void showPrivacyPolicy() { emit privacyPolicyBtnClicked(); }
    void refreshLightOrDarkMode();

    std::optional<QStringList> makeTouchBar() override;
    std::optional<TouchBarItem> makeTouchbarItemForIdentifier(const QString& identifier) override;

signals:
    // The icon and the web site button: the product's page.
    void vividodiIconBtnClicked();
    // The logo: the maker's page.
    void corvantideLogoBtnClicked();
    void releaseNotesBtnClicked();
    void privacyPolicyBtnClicked();
    void userGuideBtnClicked();

private:
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_window;
    QLabel* m_appNameLabel = nullptr;
    QLabel* m_appVersionLabel = nullptr;
    QLabel* m_copyrightLabel = nullptr;
    QToolButton* m_corvantideLogoBtn = nullptr;
    QToolButton* m_vividodiIconBtn = nullptr;
    QToolButton* m_close1Btn = nullptr;
    QPushButton* m_close2Btn = nullptr;
    QPushButton* m_privacyPolicyBtn = nullptr;
    QWidget* m_buttonStrip = nullptr;
    QPushButton* m_websiteBtn = nullptr;
    QPushButton* m_releaseNotesBtn = nullptr;
    QPushButton* m_userGuideBtn = nullptr;
};
