// Alerts, the progress sheet, the dimmer and the sheet launcher: every
// message and question shows over the one main window, one sheet at a time.

#include "VividodiAppDelegate.h"

#include "LocalizedStrings.h"
#include "MainWindowController.h"
#include "ProgressViewController.h"
#include "ProgressWindowController.h"
#include "SheetHost.h"
#include "WindowDimmer.h"

#include <QDialog>
#include <QMainWindow>
#include <QRect>

// ---- Alerts --------------------------------------------------------------------------

void VividodiAppDelegate::doAlertWithTitleMessageActionNamesActionBtnTitlesActionDelegate(
    const QString& title, const QString& message, const QStringList& actionNames, const QStringList& buttonTitles,
    ActionsDelegate* delegate)
{
    AlertContent alert;
    alert.title = title;
    alert.message = message;
    if (!buttonTitles.isEmpty()) {
        alert.buttonTitles = buttonTitles;
        alert.buttonTitles << NSLocalizedString(QStringLiteral("Cancel"));
        alert.cancelButtonIndex = static_cast<int>(alert.buttonTitles.size()) - 1;
    }
    dimMainWindow(true);
    const ActionsDelegateHandle handle(delegate);
    auto sheet = std::make_shared<QPointer<QDialog>>();
    *sheet = alerts().beginAlert(sheetHost(), alert, [this, sheet, alert, actionNames, buttonTitles, handle](int response) {
        alertDidEnd(*sheet, response, alert, actionNames, buttonTitles, handle);
    });
    // An alert that ended at once (a presenter answering by itself) is not
    // the current alert.
    if (!sheet->isNull() && sheetHost().attachedSheet() == *sheet) {
        m_alertSheet = *sheet;
        m_alertContent = alert;
    }
}

void VividodiAppDelegate::alertDidEnd(QDialog* sheet, int response, const AlertContent& alert,
                                      const QStringList& actionNames, const QStringList& buttonTitles,
                                      const ActionsDelegateHandle& delegate)
{
    dimMainWindow(false);
    if (m_alertSheet.isNull() || m_alertSheet == sheet) {
        m_alertSheet = nullptr;
        m_alertContent = AlertContent();
    }
    ActionsDelegate* receiver = delegate.get();
    if (receiver == nullptr)
        return;
    // The first button answers 1000; anything below wraps to a large index.
    const auto index = static_cast<quint32>(response - AlertPresenter::kFirstButtonResponse);
    const QString pressed = index < static_cast<quint32>(alert.buttonTitles.size())
        ? alert.buttonTitles.at(static_cast<qsizetype>(index))
        : QString();
    if (!buttonTitles.isEmpty() && buttonTitles.contains(pressed) && index < static_cast<quint32>(actionNames.size())) {
        const QVariantMap object{{QStringLiteral("title"), alert.title}, {QStringLiteral("message"), alert.message}};
        receiver->doActionNamedWithObject(actionNames.at(static_cast<qsizetype>(index)), object);
    }
}

void VividodiAppDelegate::doAlertWithTitleMessage(const QString& titleKey, const QString& message)
{
    doAlertWithTitleMessageActionNamesActionBtnTitlesActionDelegate(NSLocalizedString(titleKey), message, {}, {}, nullptr);
}

void VividodiAppDelegate::doAlertWithLocalizedTitleMessage(const QString& titleKey, const QString& message)
{
    doAlertWithTitleMessage(titleKey, message);
}

void VividodiAppDelegate::doAlertWithLocalizedTitleLocalizedMessage(const QString& titleKey, const QString& messageKey)
{
    doAlertWithTitleMessage(titleKey, NSLocalizedString(messageKey));
}

void VividodiAppDelegate::doAlertWithError(const QString& errorDescription)
{
    doAlertWithTitleMessage(QStringLiteral("ImportClipsError"), errorDescription);
}

void VividodiAppDelegate::dismissAlert()
{
    if (m_alertSheet.isNull()) {
        m_alertContent = AlertContent();
        return;
    }
    // Ending it without a button undims and clears the current alert, so
    // the next alert is not taken for this one.
    sheetHost().endSheet(m_alertSheet, AlertPresenter::kNoButtonResponse);
    if (!m_alertSheet.isNull()) {
        // Not a sheet of the host any more: take it down all the same.
        m_alertSheet->hide();
        m_alertSheet = nullptr;
        m_alertContent = AlertContent();
        dimMainWindow(false);
    }
}

const AlertContent* VividodiAppDelegate::myAlert() const
{
    return m_alertSheet.isNull() ? nullptr : &m_alertContent;
}

// ---- Progress sheet ------------------------------------------------------------------

void VividodiAppDelegate::makeProgressControllers()
{
    if (!m_progressWindowController)
        m_progressWindowController = std::make_unique<ProgressWindowController>();
    if (!m_progressViewController) {
        m_progressViewController = std::make_unique<ProgressViewController>();
        m_progressWindowController->setViewController(m_progressViewController.get());
    }
}

void VividodiAppDelegate::showProgressWithTitleMessageShowSpinnerShowCancelBtnProgressActionDelegate(
    const QString& title, const QString& message, bool showSpinner, bool showCancel, double progress,
    ActionsDelegate* delegate)
{
    QDialog* attached = sheetHost().attachedSheet();
    const QDialog* progressWindow = m_progressWindowController ? m_progressWindowController->window() : nullptr;
    // The progress display never covers another sheet.
    if (attached != nullptr && attached != progressWindow)
        return;
    makeProgressControllers();
    ProgressViewController* view = m_progressViewController.get();
    view->setActionsDelegate(delegate);
    view->showCancelBtn(showCancel);
    view->setTitle(title);
    view->setMessage(message);
    view->refreshLightOrDarkMode();
    if (showSpinner)
        view->showSpinner();
    else
        view->showProgress(progress);

    const int height = showCancel ? ProgressWindowController::kHeightWithCancel
                                  : ProgressWindowController::kHeightWithoutCancel;
    m_progressWindowController->setContentSize({m_progressWindowController->contentSize().width(), height});

    QDialog* window = m_progressWindowController->window();
    if (attached != window) {
        dimMainWindow(true);
        sheetHost().beginSheet(window, [this](int) { dimMainWindow(false); });
    }
}

void VividodiAppDelegate::showProgressWithTitleMessage(const QString& title, const QString& message)
{
    showProgressWithTitleMessageShowSpinnerShowCancelBtnProgressActionDelegate(title, message, false, false, 0, nullptr);
    // Unless the call was ignored for another sheet.
    if (m_progressWindowController && sheetHost().attachedSheet() == m_progressWindowController->window())
        m_progressViewController->hideProgress();
}

void VividodiAppDelegate::closeProgressWindow()
{
    if (m_progressViewController)
        m_progressViewController->close();
}

// ---- Dimmer --------------------------------------------------------------------------

void VividodiAppDelegate::dimMainWindowWithSpinner(bool dim, bool withSpinner)
{
    WindowDimmer& dimmer = windowDimmer();
    if (dim) {
        dimmer.dim(withSpinner);
        return;
    }
    if (!dimmer.hasDimmerView())
        return;
    dimmer.undim();
    refreshWindowTitle();
}

// ---- Sheet launcher ------------------------------------------------------------------

bool VividodiAppDelegate::mainWindowHasSheet() const
{
    return m_mainWindowController && m_mainWindowController->sheetHost().hasAttachedSheet();
}

bool VividodiAppDelegate::launchSheet(QDialog* sheet, const QString& title, std::function<void(int result)> ended)
{
    if (sheet == nullptr || mainWindowHasSheet())
        return false;
    refreshLightOrDarkModeForWindow(sheet);
    if (!title.isEmpty())
        window()->setWindowTitle(title);
    dimMainWindow(true);
    sheetHost().beginSheet(sheet, [this, ended = std::move(ended)](int result) {
        dimMainWindow(false);
        if (ended)
            ended(result);
    });
    return true;
}

QSize VividodiAppDelegate::listSheetContentSize()
{
    return {600, window()->frameGeometry().height() - 40};
}

QPoint VividodiAppDelegate::centeredTopLeft(const QSize& size, const QRect& other)
{
    return {other.x() + (other.width() - size.width()) / 2, other.y() + (other.height() - size.height()) / 2};
}

void VividodiAppDelegate::centerWindowOnWindow(QWidget* window, QWidget* other)
{
    if (window == nullptr)
        return;
    const QRect otherFrame = other ? other->frameGeometry() : QRect();
    window->move(centeredTopLeft(window->frameGeometry().size(), otherFrame));
}
