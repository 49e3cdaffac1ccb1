#pragma once

// What the windows of the list sheets share (the choices sheet and the
// cloud backups list, whose rules are a ChoicesViewController): the sheet
// dialog, owned here and named as the window, holding one view named as the
// view; a heading and a wrapped prompt at the top of that view; the list of
// rows whose cells are widgets; Cancel at the bottom right; and how the
// sheet ends. The controller's close ends the dialog, Escape and the
// window's close button mean Cancel, and the controller keeps no closer
// into a window that has gone.
//
// A subclass adds its own controls and the list between the prompt and the
// buttons, then calls addButtonRow (widgets are made in the order that Tab
// walks them), and shows the controller's state in
// reloadFromController, which runs whenever the controller changes.

#include <QObject>
#include <QPointer>

class ChoicesViewController;
class QDialog;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class QWidget;
class SheetDialog;

class ListSheetWindowController : public QObject
{
    Q_OBJECT

public:
    ~ListSheetWindowController() override;

    QDialog* window() const;
    void setContentSize(const QSize& size);

    QListWidget* choicesTableView() const { return m_choicesTableView; }
    QLabel* promptLabel() const { return m_promptLabel; }
    QPushButton* cancelBtn() const { return m_cancelBtn; }

    // Shows the controller's state.
    virtual void reloadFromController() = 0;

protected:
    ListSheetWindowController(ChoicesViewController* viewController, const QString& windowName,
                              const QString& viewName, QObject* parent);

    ChoicesViewController* listViewController() const;
    QWidget* view() const { return m_view; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QVBoxLayout* viewLayout() const { return m_layout; }

    // Makes the list, with alternate row colours, in `parent`.
    QListWidget* makeChoicesTableView(QWidget* parent);
    // Makes Cancel and puts it at the right of the last row of the view;
    // answers the row, for a button that follows Cancel.
    QHBoxLayout* addButtonRow();
    // The cell of a row; null outside the list.
    QWidget* cellWidgetAt(int row) const;
    // Runs when the controller closes the sheet, before the dialog ends.
    virtual void sheetWillClose() {}

private:
    QPointer<ChoicesViewController> m_viewController;
    QPointer<SheetDialog> m_window;
    QWidget* m_view = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_promptLabel = nullptr;
    QListWidget* m_choicesTableView = nullptr;
    QPushButton* m_cancelBtn = nullptr;
};
