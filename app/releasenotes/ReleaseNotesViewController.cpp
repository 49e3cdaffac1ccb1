#include "ReleaseNotesViewController.h"

#include "AppServices.h"
#include "LocalizedStrings.h"
#include "Resources.h"
#include "VellUtilsVersion.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kPageName = QStringLiteral("_release_notes");
const QString kPageType = QStringLiteral("html");
} // namespace

ReleaseNotesViewController::ReleaseNotesViewController(QObject* parent)
    : QObject(parent)
    , m_view(new QWidget)
{
    m_view->setObjectName(QStringLiteral("ReleaseNotesView"));
    m_webBkgdView = new QWidget(m_view);
    m_webBkgdView->setObjectName(QStringLiteral("webBkgdView"));
    auto* pageLayout = new QVBoxLayout(m_webBkgdView);
    pageLayout->setContentsMargins(0, 0, 0, 0);

    m_closeBtn = new QPushButton(NSLocalizedString(QStringLiteral("Close")), m_view);
    m_closeBtn->setObjectName(QStringLiteral("closeBtn"));
    m_closeBtn->setDefault(true);
    connect(m_closeBtn, &QPushButton::clicked, this, &ReleaseNotesViewController::closeBtnAction);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_closeBtn);
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 12, 12);
    layout->addWidget(m_webBkgdView, 1);
    layout->addLayout(buttons);
}

ReleaseNotesViewController::~ReleaseNotesViewController()
{
    if (m_view && m_view->parent() == nullptr)
        delete m_view;
}

void ReleaseNotesViewController::viewWillAppear()
{
    if (m_webView == nullptr) {
        m_webView = new QTextBrowser(m_webBkgdView);
        m_webView->setObjectName(QStringLiteral("webView"));
        m_webView->setFrameShape(QFrame::NoFrame);
        m_webView->document()->setDocumentMargin(16);
        // Links leave for the browser; the page itself never navigates.
        m_webView->setOpenLinks(false);
        connect(m_webView, &QTextBrowser::anchorClicked, this,
                [](const QUrl& url) { myApp()->openURLInDefaultBrowser(url.toString()); });
        m_webView->viewport()->setAutoFillBackground(false);
        m_webView->setAutoFillBackground(false);
        m_webBkgdView->layout()->addWidget(m_webView);
    }
    refreshWindowTitle();
    refreshLightOrDarkMode();
}

void ReleaseNotesViewController::viewDidAppear()
{
    refreshLightOrDarkMode();
    refreshWindowTitle();
}

void ReleaseNotesViewController::refreshWindowTitle()
{
    if (m_window == nullptr)
        return;
    m_window->setWindowTitle(QStringLiteral("%1 \u2022 %2 %3")
                                 .arg(NSLocalizedString(QStringLiteral("ReleaseNotes")),
                                      NSLocalizedString(QStringLiteral("CorvantideVividodi")),
                                      VellUtils::bundleVersionStr()));
}

void ReleaseNotesViewController::refreshLightOrDarkMode()
{
    reloadData();
}

void ReleaseNotesViewController::reloadData()
{
    if (m_webView == nullptr)
        return;
    const QString path = Resources::pathForResource(kPageName, kPageType);
    QFile page(path);
    if (path.isEmpty() || !page.open(QIODevice::ReadOnly)) {
        m_webView->clear();
        return;
    }
    const int scroll = m_webView->verticalScrollBar() ? m_webView->verticalScrollBar()->value() : 0;
    m_webView->document()->setDefaultStyleSheet(styleSheet(myApp()->isDarkMode()));
    m_webView->setHtml(QString::fromUtf8(page.readAll()));
    m_webView->verticalScrollBar()->setValue(scroll);
}

void ReleaseNotesViewController::closeBtnAction()
{
    if (m_window)
        m_window->close();
}

QString ReleaseNotesViewController::styleSheet(bool dark)
{
    // Text takes the palette's colour; only accents differ by appearance.
    if (dark) {
        return QStringLiteral("a { color: #6ca8ff; } h1 { color: #f2f2f2; } h2 { color: #e0e0e0; }"
                              " .date { color: #9a9a9a; } code { color: #d8c690; }");
    }
    return QStringLiteral("a { color: #1a5fb4; } h1 { color: #1e1e1e; } h2 { color: #2b2b2b; }"
                          " .date { color: #6e6e6e; } code { color: #7a4b00; }");
}
