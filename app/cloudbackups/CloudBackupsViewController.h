#pragma once

// The cloud backups list sheet's rules, without a widget: the backups
// received so far (dataArray), the rows shown (searchedDataArray: those whose
// name, or group names when groups are searched, hold the search text), the
// loading state while further pages arrive (the list covered, a count and a
// bar, no search field), and the choice. Choosing a ready backup ends the
// sheet and reports it to the ChoicesDelegate with the context
// "ChooseBackupToImport"; a backup still processed by the service, or never
// completed, cannot be chosen and says why 0.2 s later.
//
// It is a choices sheet whose list is filled through dataArray: the base's
// Done and Cancel only end the sheet, since nothing is reported through the
// base. CloudBackupsWindowController lays it out and follows changed().

#include "ChoicesViewController.h"
#include "TouchBarProvider.h"

#include <QPointer>
#include <QVariantList>

class RERiziv;

class CloudBackupsViewController : public ChoicesViewController, public TouchBarProvider
{
    Q_OBJECT

public:
    // Seconds before the alert about a backup that cannot be chosen.
    static constexpr double kNotReadyAlertDelay = 0.2;

    // One row as the list shows it.
    struct BackupRow {
        QString title;
        QString detail;
        // A status in red instead of the gray date line.
        bool detailIsWarning = false;
    };

    explicit CloudBackupsViewController(QObject* parent = nullptr);
    ~CloudBackupsViewController() override;

    // The client whose list this is (counts, list type, Stop); not owned.
    void setCloudClient(RERiziv* client);
    RERiziv* cloudClient() const;

    QVariantList dataArray() const { return m_dataArray; }
    void setDataArray(const QVariantList& backups) { m_dataArray = backups; }
    // Appends a further page; the caller then runs reloadDataArray.
    void appendToDataArray(const QVariantList& backups) { m_dataArray += backups; }
    QVariantList searchedDataArray() const { return m_searchedDataArray; }
    ChoicesDelegate* choicesDelegate() const { return m_choicesDelegate; }
    void setChoicesDelegate(ChoicesDelegate* delegate);
    // The backup chosen last, as reported.
    QVariantList chosenArray() const { return m_chosenArray; }

    // ---- What the sheet shows ----
    QString promptText() const;
    QString searchPlaceholder() const;
    QString searchText() const { return m_searchText; }
    bool isSearchFieldVisible() const { return m_searchFieldVisible; }
    bool isSearchFieldFocused() const { return m_searchFieldFocused; }
    bool isDownloadStatusViewVisible() const { return m_downloadStatusVisible; }
    bool isListDimmed() const { return m_listDimmed; }
    QString spinnerLabelText() const { return m_spinnerLabel; }
    double progressValue() const { return m_progress; }
    QString stopBtnTitle() const;
    int numberOfRowsInTableView() const { return int(m_searchedDataArray.size()); }
    BackupRow rowAt(int row) const;
    bool shouldSearchGroups() const;

    // ---- What the user and the main view do ----
    void reloadDataArray();
    void reloadData();
    void controlTextDidChange(const QString& text);
    void tableViewSelectionDidChange(int row);
    void stopBtnAction();
    void findMenuAction() { startSearching(); }
    void startSearching();
    void stopSearching();
    void hideSearchUI() { showSearchUI(false); }
    void showSearchUI(bool show);
    void viewWillDisappear();
    bool validateMenuItem(const QString& action) const;
    // MenuTarget: Find, while the search field shows, and nothing else.
    bool validateMenuItem(const QString& action, QAction* item) override;
    void performMenuAction(const QString& action, QAction* item) override;
    void showBackupIsIncompleteAlert();
    void showBackupIsProcessingAlert();
    void dimMainWindowAndShowSpinner() { dimMainWindowWithSpinner(true, false); }
    void undimMainWindow() { dimMainWindowWithSpinner(false, false); }
    void dimMainWindow(bool dim) { dimMainWindowWithSpinner(dim, false); }
    void dimMainWindowWithSpinner(bool dim, bool spinner);

    // The window's strip: the list offers no bar of its own.
    std::optional<QStringList> makeTouchBar() override { return std::nullopt; }
    std::optional<TouchBarItem> makeTouchbarItemForIdentifier(const QString&) override { return std::nullopt; }

signals:
    // The Find menu item should point at this sheet (true) or back at the
    // main view (false).
    void findMenuTargetChanged(bool toSheet);

private:
    QPointer<RERiziv> m_client;
    ChoicesDelegate* m_choicesDelegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    QVariantList m_dataArray;
    QVariantList m_searchedDataArray;
    QVariantList m_chosenArray;
    QString m_searchText;
    bool m_searchFieldVisible = false;
    bool m_searchFieldFocused = false;
    bool m_downloadStatusVisible = false;
    bool m_listDimmed = false;
    QString m_spinnerLabel;
    double m_progress = 0;
};
