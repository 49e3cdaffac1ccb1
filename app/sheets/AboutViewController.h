#pragma once

// The About window's content ("AboutView"): the application's icon, name,
// version and copyright, the maker's logo and two close buttons. As a splash
// the four buttons are hidden and disabled; as a panel they show.

#include <QObject>
#include <QPointer>

class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

class AboutViewController : public QObject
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

    // Shows and enables the four buttons as a panel; hides and disables
    // them as a splash.
    void setButtonsShown(bool shown);

    void closeBtnAction();
    void refreshLightOrDarkMode();

signals:
    // The icon and the logo: their destinations are the menus' to open.
    void vividodiIconBtnClicked();
    void corvantideLogoBtnClicked();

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
};
