#pragma once

// The choices sheet's rules, without a widget: a list of options shown as
// checkboxes (any number chosen, with Check All and Check None) or radio
// buttons (one chosen), each row a title and an optional detail (the part of
// its option text after the first tab). The action button reports the
// chosen values and the sheet's context to the ChoicesDelegate after the
// sheet has ended; Cancel reports nothing.
//
// Two contexts add a control, recognised by the localized text of their key:
// "ChooseProjectsToImport" shows the checkbox that replaces the log data on
// import (stored the moment it is clicked), and "MergeProjects" shows the
// popup of the project to merge into, which always stays chosen.
//
// While the sheet is shown, the Edit menu's Select All and Select None act
// on it (the application's delegate points them here): they are Check All
// and Check None, in a single-choice list too.
//
// Values are reported in the order they were chosen: the initial ones,
// then clicks and popup choices in time order; after Check All, row order.
// One controller serves every showing; each showing resets all its fields.
// ChoicesWindowController lays it out and follows changed().

#include "ActionsDelegate.h"
#include "MenuTarget.h"
#include "WatchedPointer.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <functional>

class ChoicesViewController : public QObject, public MenuTarget
{
    Q_OBJECT

public:
    // One row as the list shows it.
    struct Row {
        QString title;
        QString detail;
        bool checked = false;
        // The option text had a tab: the detail shows in monospaced digits.
        bool hasDetailColumn = false;
        // The merge target's row, drawn in the accent colour.
        bool isMergeTarget = false;
    };

    explicit ChoicesViewController(QObject* parent = nullptr);
    ~ChoicesViewController() override;

    // Prepares a showing; the launcher shows the sheet afterwards.
    void showChoicesOptionsValuesTitlePromptMultiChoiceChoicesDelegateActionBtnTitle(
        const QVariantList& choices, const QStringList& options, const QVariantList& values, const QString& title,
        const QString& prompt, bool multiChoice, ChoicesDelegate* delegate, const QString& actionBtnTitle);

    // Ends the sheet; the window controller installs what that means.
    void setCloser(std::function<void()> closer) { m_closer = std::move(closer); }

    // ---- What the sheet shows ----
    QString context() const { return m_context; }
    QVariantList choicesArray() const { return m_choicesArray; }
    QStringList optionsArray() const { return m_optionsArray; }
    QVariantList valuesArray() const { return m_valuesArray; }
    bool isMultiChoice() const { return m_isMultiChoice; }
    int numberOfRows() const { return int(m_optionsArray.size()); }
    // An empty row for a row outside the list.
    Row rowAt(int row) const;
    QString prompt() const { return m_isMultiChoice ? QString() : m_prompt; }
    bool isPromptShown() const { return !m_isMultiChoice; }
    bool areCheckAllAndNoneShown() const { return m_isMultiChoice; }
    QString doneBtnTitle() const { return m_doneBtnTitle; }
    bool isDoneBtnEnabled() const;
    bool isReplaceLogDataCboxShown() const;
    bool replaceLogDataOnImport() const;
    bool isPopupShown() const { return isMergeContext(); }
    QString popupLabel() const;
    QStringList popupItems() const { return isMergeContext() ? m_optionsArray : QStringList(); }
    int popupSelectedIndex() const { return m_popupIndex; }
    QString popupSelectedTitle() const;

    // Splits an option text at its first tab into title and detail.
    static std::pair<QString, QString> titleAndDetailOfOption(const QString& option);

    // ---- What the user does ----
    void doneBtnAction();
    void cancelBtnAction();
    void checkAllBtnAction();
    void checkNoneBtnAction();
    void selectAll() { checkAllBtnAction(); }
    void selectNone() { checkNoneBtnAction(); }
    bool validateMenuItem(const QString& action) const;
    // MenuTarget: Select All and Select None.
    bool validateMenuItem(const QString& action, QAction* item) override;
    void performMenuAction(const QString& action, QAction* item) override;
    // The popup now shows item `index`.
    void popupBtnAction(int index);
    // The row's checkbox or radio button is now on or off; rows outside
    // the values are ignored.
    void choiceRowBtnAction(int row, bool on);
    void replaceLogDataOnImportCboxAction(bool checked);

    void close();
    void reportChoicesToDelegate();
    void reloadData();

signals:
    // Anything shown changed: the window reloads its rows and controls.
    void changed();

private:
    bool isMergeContext() const;
    void checkmarkMergedProjectChoice();

    std::function<void()> m_closer;
    WatchedPointer<ChoicesDelegate> m_choicesDelegate;
    QString m_context;
    QVariantList m_choicesArray;
    QStringList m_optionsArray;
    QVariantList m_valuesArray;
    bool m_isMultiChoice = false;
    QString m_prompt;
    QString m_doneBtnTitle;
    int m_popupIndex = -1;
};
