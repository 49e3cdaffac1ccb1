#pragma once

// The export options sheet's rules, without a widget: which sequence kinds
// to build and how many each would give, which slate fields become keywords,
// lower-third titles, the smallest clip count, multicam angles, list titles,
// the watch folder and the automatic export. Every change is stored in the
// settings the moment it is made (the writer reads them there), keyword
// switches in the field catalogue; closing the sheet therefore keeps every
// change. The view (ExportView) only shows this state and forwards clicks;
// it redraws itself on changed().
//
// The sheet ends through a port the main view sets (its sheet host ends the
// dialog), and only then is "exportXML" or "exportWindowCancelled" sent to
// the actions delegate; without a delegate the sheet just closes.

#include "ActionsDelegateHandle.h"
#include "HistoryFields.h"
#include "TouchBarProvider.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class ExportViewController : public QObject, public TouchBarProvider
{
    Q_OBJECT

public:
    // The sheet's return codes.
    static constexpr int kExportReturnCode = -1002;
    static constexpr int kCancelReturnCode = 0;
    // The steppers' ranges: a sequence of one clip up to 99; a title shown
    // for one second up to a minute.
    static constexpr qint64 kMinSubclipsCount = 1;
    static constexpr qint64 kMaxSubclipsCount = 99;
    static constexpr qint64 kMinLowerThirdsDuration = 1;
    static constexpr qint64 kMaxLowerThirdsDuration = 60;

    // One sequence kind: its check box (named as its setting), its badge,
    // the note type it counts, and whether it counts person sequences.
    struct SequenceKind {
        const char* checkbox;
        const char* badge;
        const char* titleKey;
        qint64 noteType;
        bool person;
    };
    static const QList<SequenceKind>& sequenceKinds();
    // Every check box stored as an integer setting under its own name.
    static const QStringList& checkboxKeys();

    explicit ExportViewController(QObject* parent = nullptr);
    ~ExportViewController() override;

    // ---- Life of the sheet ----
    void viewDidLoad();
    void viewWillAppear();
    void viewDidAppear();
    void viewWillDisappear();
    void refreshLightOrDarkMode();
    bool isVisible() const { return m_visible; }

    QDialog* window() const { return m_window; }
    void setWindow(QDialog* window) { m_window = window; }
    ActionsDelegate* actionsDelegate() const { return m_actionsDelegate.get(); }
    void setActionsDelegate(ActionsDelegate* delegate) { m_actionsDelegate = ActionsDelegateHandle(delegate); }

    // ---- Ports ----
    // Ends the sheet with a return code; unset, ending does nothing.
    void setSheetEnder(std::function<void(int result)> ender) { m_sheetEnder = std::move(ender); }
    // Asks the main window for the watch-folder panel, after the sheet ended.
    void setWatchFolderChooser(std::function<void()> chooser) { m_watchFolderChooser = std::move(chooser); }
    // Whether an application takes the exported document (the automatic
    // export hands it over); unset, the desktop's handler is taken as there.
    void setEditingApplicationPresent(std::function<bool()> present) { m_editingApplicationPresent = std::move(present); }

    // ---- State the view shows ----
    int checkboxState(const QString& key) const { return m_checkboxStates.value(key, 0); }
    bool isLowerThirdsSubTitleEnabled() const { return m_lowerThirdsSubTitleEnabled; }
    bool isAutoExportEnabled() const { return m_autoExportEnabled; }
    bool isWatchFolderFinderShown() const { return m_watchFolderFinderShown; }
    bool isExportEnabled() const { return m_exportEnabled; }
    // Stored radio values; a radio is on when its pair's value is its own.
    qint64 sequenceEventTitles() const { return m_sequenceEventTitles; }
    qint64 multiCamAngles() const { return m_multiCamAngles; }
    qint64 subclipsCount() const { return m_subclipsCount; }
    qint64 lowerThirdsDuration() const { return m_lowerThirdsDuration; }
    // Titles of the badges by name ("eachLocationBadge", "shotCountBadge").
    QString badgeTitle(const QString& badge) const { return m_badgeTitles.value(badge, QStringLiteral("0")); }
    // Tooltips by control name ("snippetGroupsRadio", "eachLocationBadge").
    QString toolTip(const QString& control) const { return m_toolTips.value(control); }
    // Localized texts of the controls by name, set when the view loads.
    QString text(const QString& control) const { return m_texts.value(control); }
    const QStringList& keywordSegmentLabels() const { return m_keywordSegmentLabels; }

    // ---- Keyword check list ----
    const QStringList& keywordCategoriesArray() const { return m_keywordCategoriesArray; }
    int selectedKeywordSegment() const { return m_selectedKeywordSegment; }
    QString categoryStr() const;
    const QList<CatalogueEnableRow>& dataArray() const { return m_dataArray; }
    const QStringList& guinamesArray() const { return m_guinamesArray; }
    int numberOfRowsInTableView() const { return int(m_dataArray.size()); }
    // The opaque grey behind a keyword row in dark mode; nothing in light
    // mode, where rows keep the table's own colours.
    static std::optional<QColor> rowBackgroundForRowDarkMode(int row, bool darkMode);

    // ---- Control actions ----
    void exportBtnAction();
    void cancelBtnAction();
    void keywordsSegCtlAction(int segment);
    void checkAllBtnAction();
    void checkNoneBtnAction();
    void selectAllSequencesBtnAction();
    void selectNoneSequencesBtnAction();
    void keywordCheckboxAction(int row, bool on);
    void watchFolderCboxAction();
    void watchFolderFinderBtnAction();
    void autoExportCboxAction(bool on);
    // A sequence check box by its setting name.
    void sequenceCboxAction(const QString& key, bool on);
    void allFavoritesCboxAction(bool on) { sequenceCboxAction(QStringLiteral("allFavoritesCbox"), on); }
    void eachActivityCboxAction(bool on) { sequenceCboxAction(QStringLiteral("eachActivityCbox"), on); }
    void eachLocationCboxAction(bool on) { sequenceCboxAction(QStringLiteral("eachLocationCbox"), on); }
    void eachTopicCboxAction(bool on) { sequenceCboxAction(QStringLiteral("eachTopicCbox"), on); }
    void eachPersonCboxAction(bool on) { sequenceCboxAction(QStringLiteral("eachPersonCbox"), on); }
    void eachPersonsActivityCboxAction(bool on) { sequenceCboxAction(QStringLiteral("eachPersonsActivityCbox"), on); }
    void eachPersonsTopicCboxAction(bool on) { sequenceCboxAction(QStringLiteral("eachPersonsTopicCbox"), on); }
    void lowerThirdsCboxAction(bool on);
    void lowerThirdsSubTitleCboxAction(bool on);
    void subclipsCountStepperAction(qint64 value);
    void lowerThirdsDurationStepperAction(qint64 value);
    void listNamesRadioAction() { saveSequenceEventTitlesInteger(0); }
    void snippetGroupsRadioAction() { saveSequenceEventTitlesInteger(1); }
    void firstAngleRadioAction() { saveMultiCamAngleInteger(0); }
    void switchAnglesRadioAction() { saveMultiCamAngleInteger(1); }

    // ---- Menus: Select All and Select None act on the keyword list ----
    bool validateMenuItem(const QString& action) const;
    bool performMenuCommand(const QString& action);

    // ---- The window's strip of shortcut buttons (ExportWindowController shows it) ----
    std::optional<QStringList> makeTouchBar() override;
    std::optional<TouchBarItem> makeTouchbarItemForIdentifier(const QString& identifier) override;

    // ---- Steps ----
    void loadPrefs();
    void refreshWatchFolderUI();
    void refreshLowerThirdsSubTitleCbox();
    void refreshSequenceCountBadges();
    void refreshExportBtn();
    void reloadData();
    void saveSequencePrefsForCheckboxState(int state);
    void saveSequenceEventTitlesInteger(qint64 value);
    void saveMultiCamAngleInteger(qint64 value);

signals:
    // Any shown value changed: the view reads everything again.
    void changed();

private:
    void endSheetAndSend(int result, const QString& actionName);
    void chooseWatchFolder();
    void refreshListTitleToolTips();
    void refreshShotCountBadge();
    qint64 integerSetting(const QString& key) const;
    void setIntegerSetting(const QString& key, qint64 value);

    QPointer<QDialog> m_window;
    ActionsDelegateHandle m_actionsDelegate;
    std::function<void(int)> m_sheetEnder;
    std::function<void()> m_watchFolderChooser;
    std::function<bool()> m_editingApplicationPresent;
    bool m_visible = false;

    QHash<QString, int> m_checkboxStates;
    bool m_lowerThirdsSubTitleEnabled = false;
    bool m_autoExportEnabled = false;
    bool m_watchFolderFinderShown = false;
    bool m_exportEnabled = false;
    qint64 m_sequenceEventTitles = 0;
    qint64 m_multiCamAngles = 0;
    qint64 m_subclipsCount = 1;
    qint64 m_lowerThirdsDuration = 5;
    QHash<QString, QString> m_badgeTitles;
    QHash<QString, QString> m_toolTips;
    QHash<QString, QString> m_texts;
    QStringList m_keywordSegmentLabels;

    QStringList m_keywordCategoriesArray;
    int m_selectedKeywordSegment = 0;
    QList<CatalogueEnableRow> m_dataArray;
    QStringList m_guinamesArray;
};
