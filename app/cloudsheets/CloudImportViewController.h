#pragma once

// The import-from-cloud sheet's presenter: it asks a signed-in user what to
// import from the cloud service, cloud backups (all, only the user's own, or
// those of one group) or the productions somebody shared under a share
// code. It does no cloud work itself: it closes the sheet and only then
// reports the choice by action name to its receiver (the main view).
//
// Sent: "importCloudBackupData" with "" (all backups), "owner" or a group's
// "group_id"; "importSharedCloudData" with the trimmed, upper-cased code;
// "cloudImportWindowCancelled" with "".
//
// The groups come from the cloud client's group list and are read when the
// sheet appears (and on "gotGroupInvitesCount"); a list that arrives later
// does not change an open sheet. CloudImportWindowController lays the sheet
// out, hands edits and clicks back here and follows changed().

#include "ActionsDelegateHandle.h"
#include "TouchBarProvider.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <functional>

class CloudImportWindowController;
class QWidget;
class TouchBarStrip;

class CloudImportViewController : public QObject, public ActionsDelegate, public TouchBarProvider
{
    Q_OBJECT

public:
    // Which button Return presses.
    enum class ReturnKey { ShareCodeBtn, ImportDataBtn };
    // The development switch's segments.
    enum class Server { Live = 0, Development = 1 };
    // Seconds between the development switch's sign-out and the sign-in,
    // and the group list after it.
    static constexpr double kDevSignInDelay = 0.25;
    static constexpr double kDevGroupsListDelay = 0.5;

    explicit CloudImportViewController(QObject* parent = nullptr);
    ~CloudImportViewController() override;

    QWidget* window() const { return m_window; }
    void setWindow(QWidget* window) { m_window = window; }
    CloudImportWindowController* windowController() const { return m_windowController; }
    void setWindowController(CloudImportWindowController* controller) { m_windowController = controller; }
    // Not owned; a QObject receiver is forgotten once destroyed.
    ActionsDelegate* actionsDelegate() const { return m_actionsDelegate.get(); }
    void setActionsDelegate(ActionsDelegate* delegate) { m_actionsDelegate = ActionsDelegateHandle(delegate); }
    // Where the groups come from; the cloud client's list unless replaced.
    void setGroupsSource(std::function<QVariantList()> source) { m_groupsSource = std::move(source); }
    // Ends the sheet; the window controller installs what that means.
    void setCloser(std::function<void()> closer) { m_closer = std::move(closer); }

    // ---- Lifecycle ----
    void viewDidLoad();
    void viewWillAppear();
    void viewWillDisappear();
    void refreshLightOrDarkMode();

    // ---- What the sheet shows ----
    QString shareCodeText() const { return m_shareCodeText; }
    // The main view empties the field before each showing.
    void setShareCodeText(const QString& text);
    // The field's text without surrounding white space, in capitals.
    QString shareCodeStr() const;
    bool isImportDataBtnShown() const { return !m_hasGroups; }
    bool isImportDataMenuBtnShown() const { return m_hasGroups; }
    // The backups menu's item titles in order; "" is a separator.
    QStringList importDataMenuItems() const { return m_menuItems; }
    bool isShareCodeBtnEnabled() const { return !shareCodeStr().isEmpty(); }
    ReturnKey returnKeyOwner() const { return isShareCodeBtnEnabled() ? ReturnKey::ShareCodeBtn : ReturnKey::ImportDataBtn; }
    bool isDevLiveSegCntlShown() const { return m_devSwitchShown; }
    Server devLiveSegment() const { return m_devSegment; }

    // ---- What the user does ----
    void controlTextDidChange(const QString& text);
    void controlTextDidEndEditing();
    void importDataBtnAction();
    // A menu item was chosen, by its title.
    void importDataMenuBtnAction(const QString& title);
    void shareCodeBtnAction();
    void cancelBtnAction();
    void devLiveSegCntlChanged(Server segment);

    void close();
    void refreshGroupsUI();
    void refreshDownloadShareBtn();
    void useAppropriateCloudServer();

    // Actions of the cloud client while the sheet is its receiver; every
    // action goes on to actionsDelegate.
    void doActionNamedWithObject(const QString& actionName, const QVariant& object) override;

    // ---- The strip below the sheet ----
    std::optional<QStringList> makeTouchBar() override;
    std::optional<TouchBarItem> makeTouchbarItemForIdentifier(const QString& identifier) override;
    // The sheet's strip while it shows a bar; null otherwise.
    TouchBarStrip* myTouchBar() const;
    void enableTouchBarBtnWithIdentifier(bool enabled, const QString& identifier);
    void useBlueColorForTouchBarBtnWithIdentifier(bool blue, const QString& identifier);

signals:
    // Anything shown changed: the window reads everything again.
    void changed();
    // The share-code field should take the keyboard focus.
    void shareCodeFieldFocusRequested();

private:
    void closeAndSend(const QString& actionName, const QVariant& object);
    QVariantList groups() const;

    QPointer<QWidget> m_window;
    QPointer<CloudImportWindowController> m_windowController;
    ActionsDelegateHandle m_actionsDelegate;
    std::function<QVariantList()> m_groupsSource;
    std::function<void()> m_closer;
    QString m_shareCodeText;
    bool m_hasGroups = false;
    QStringList m_menuItems;
    bool m_devSwitchShown = false;
    Server m_devSegment = Server::Live;
};
