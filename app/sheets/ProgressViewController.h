#pragma once

// The progress sheet's content ("ProgressView"): a title, a message, and
// either a turning spinner or a bar that callers fill with a percentage
// (0 to 100), with an optional cancel button. Pressing cancel ends the sheet
// and tells the actions delegate "progressViewDidCancel" once, with this
// controller as the object.
//
// The sheet itself (showing it, sizing it, dimming the main window) belongs
// to the application's delegate.

#include "ActionsDelegateHandle.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;
class VellSpinnerView;

class ProgressViewController : public QObject
{
    Q_OBJECT

public:
    explicit ProgressViewController(QObject* parent = nullptr);
    ~ProgressViewController() override;

    QWidget* view() const { return m_view; }
    QDialog* window() const { return m_window; }
    void setWindow(QDialog* window) { m_window = window; }

    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* messageLabel() const { return m_messageLabel; }
    VellSpinnerView* spinner() const { return m_spinner; }
    QProgressBar* progressIndicator() const { return m_progressIndicator; }
    QPushButton* cancelBtn() const { return m_cancelBtn; }

    ActionsDelegate* actionsDelegate() const { return m_actionsDelegate.get(); }
    void setActionsDelegate(ActionsDelegate* delegate) { m_actionsDelegate = ActionsDelegateHandle(delegate); }

    void setTitle(const QString& title);
    void setMessage(const QString& message);
    // Bar hidden; spinner shown and turning.
    void showSpinner();
    // Spinner hidden and stopped; bar shown at the percentage.
    void showProgress(double percent);
    void hideProgress();
    void showCancelBtn(bool show);
    bool isCancelBtnShown() const;

    // Ends the sheet (result 0); a window that is no sheet is hidden.
    void close();
    void cancelBtnAction();

    // The spinner is white in the dark appearance and black in the light one.
    void refreshLightOrDarkMode();
    void viewWillAppear();

private:
    QPointer<QWidget> m_view;
    QPointer<QDialog> m_window;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_messageLabel = nullptr;
    VellSpinnerView* m_spinner = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
    QPushButton* m_cancelBtn = nullptr;
    ActionsDelegateHandle m_actionsDelegate;
};
