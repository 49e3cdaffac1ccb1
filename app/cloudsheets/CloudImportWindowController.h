#pragma once

// The import-from-cloud sheet's window ("CloudImportWindow" holding
// "CloudImportView"): the backups help and its button, or its menu when the
// user belongs to groups; the share-code help, field and button; Cancel;
// the hidden development switch; and the strip of shortcut buttons. It only
// lays out what CloudImportViewController says and hands edits and clicks
// back to it; Escape means Cancel.

#include <QObject>
#include <QPointer>

class CloudImportViewController;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;
class SheetDialog;
class TouchBarForwarding;

class CloudImportWindowController : public QObject
{
    Q_OBJECT

public:
    explicit CloudImportWindowController(CloudImportViewController* viewController, QObject* parent = nullptr);
    ~CloudImportWindowController() override;

    QDialog* window() const;
    QWidget* contentView() const { return m_view; }
    CloudImportViewController* viewController() const { return m_viewController; }
    TouchBarForwarding& touchBarForwarding() const { return *m_touchBar; }

    QLabel* importDataLabel() const { return m_importDataLabel; }
    QPushButton* importDataBtn() const { return m_importDataBtn; }
    QPushButton* importDataMenuBtn() const { return m_importDataMenuBtn; }
    QLabel* shareCodeLabel() const { return m_shareCodeLabel; }
    QLineEdit* shareCodeTextField() const { return m_shareCodeTextField; }
    QPushButton* shareCodeBtn() const { return m_shareCodeBtn; }
    QPushButton* cancelBtn() const { return m_cancelBtn; }
    QWidget* devLiveSegCntl() const { return m_devLiveSegCntl; }

    // Shows the controller's state: buttons, menu, field, strip.
    void reloadFromController();

private:
    void rebuildMenu();

    QPointer<CloudImportViewController> m_viewController;
    QPointer<SheetDialog> m_window;
    QWidget* m_view = nullptr;
    QLabel* m_importDataLabel = nullptr;
    QPushButton* m_importDataBtn = nullptr;
    QPushButton* m_importDataMenuBtn = nullptr;
    QMenu* m_importDataMenu = nullptr;
    QLabel* m_shareCodeLabel = nullptr;
    QLineEdit* m_shareCodeTextField = nullptr;
    QPushButton* m_shareCodeBtn = nullptr;
    QPushButton* m_cancelBtn = nullptr;
    QWidget* m_devLiveSegCntl = nullptr;
    TouchBarForwarding* m_touchBar = nullptr;
};
