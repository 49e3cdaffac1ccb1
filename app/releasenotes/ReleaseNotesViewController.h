#pragma once

// The release notes window's content ("ReleaseNotesView"): the page
// "_release_notes.html" of the resources in a text browser that is made the
// first time the view shows, inside `webBkgdView`, and a close button. The
// page carries no colours of its own; a style sheet of the light or dark
// appearance gives it its links and accents, and the browser draws no
// background of its own, so the page sits on the window's colour.

#include <QObject>
#include <QPointer>

class QPushButton;
class QTextBrowser;
class QWidget;

class ReleaseNotesViewController : public QObject
{
    Q_OBJECT

public:
    explicit ReleaseNotesViewController(QObject* parent = nullptr);
    ~ReleaseNotesViewController() override;

    QWidget* view() const { return m_view; }
    QWidget* window() const { return m_window; }
    void setWindow(QWidget* window) { m_window = window; }

    QWidget* webBkgdView() const { return m_webBkgdView; }
    // Null until the view first appears.
    QTextBrowser* webView() const { return m_webView; }
    QPushButton* closeBtn() const { return m_closeBtn; }

    void viewWillAppear();
    void viewDidAppear();
    void refreshWindowTitle();
    void refreshLightOrDarkMode();
    void reloadData();
    void closeBtnAction();

    // The style sheet the page is shown with.
    static QString styleSheet(bool dark);

private:
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_window;
    QWidget* m_webBkgdView = nullptr;
    QTextBrowser* m_webView = nullptr;
    QPushButton* m_closeBtn = nullptr;
};
