/*
 * Builds a parentless view with one centred, word-wrapped welcome label and holds it, its window
 * and the window controller through QPointers, which turn null when the object is destroyed.
 * Whoever puts the view into a layout takes it over; until then this controller has to delete it.
 */
#include "MainViewController.h"

#include "MainWindowController.h"

#include "LocalizedStrings.h"
#include "Log.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

MainViewController::MainViewController(QObject* parent)
    : QObject(parent)
    , m_view(new QWidget)
{
    m_view->setObjectName(QStringLiteral("MainView"));
    auto* welcome = new QLabel(NSLocalizedString(QStringLiteral("MainViewWelcome")), m_view);
    welcome->setObjectName(QStringLiteral("welcomeLabel"));
    welcome->setAlignment(Qt::AlignCenter);
    welcome->setWordWrap(true);
    welcome->setForegroundRole(QPalette::PlaceholderText);
    auto* layout = new QVBoxLayout(m_view);
    layout->addWidget(welcome);
}

MainViewController::~MainViewController()
{
    // A null pointer means that a parent widget has already deleted the view. A view that still
    // has a parent is left to that parent, since deleting it here would pull it out of a living
    // window.
    if (m_view && m_view->parent() == nullptr)
        delete m_view;
}

MainWindowController* MainViewController::windowController() const
{
    return m_windowController;
}

void MainViewController::setWindowController(MainWindowController* controller)
{
    m_windowController = controller;
}

bool MainViewController::testAndUpgradeDatabaseAtPath(const QString& path)
{
    Q_UNUSED(path);
    return false;
}

void MainViewController::confirmRestoreFromFilePath(const QString& path)
{
    VELL_LOG(QStringLiteral("restore from '%1' is not available yet").arg(path));
}

void MainViewController::importClipsFromFilePath(const QString& path)
{
    VELL_LOG(QStringLiteral("import of '%1' is not available yet").arg(path));
}

void MainViewController::chooseProjectsToImportFromDatabaseAtPath(const QString& path)
{
    VELL_LOG(QStringLiteral("log import from '%1' is not available yet").arg(path));
}

QString MainViewController::currentDateTitle() const
{
    return QString();
}

void MainViewController::refreshLightOrDarkMode()
{
    // The view can be gone before the controller, because its parent widget deletes it.
    if (m_view)
        m_view->update();
}

void MainViewController::doActionNamedWithObject(const QString& actionName, const QVariant& object)
{
    Q_UNUSED(actionName);
    Q_UNUSED(object);
}
