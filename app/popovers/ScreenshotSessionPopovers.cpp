// The pictures of the clip date and start-timecode popovers, opened over the
// main window for its first clip as a click on their buttons opens them.

#include "ScreenshotSession.h"

#include "DateViewController.h"
#include "MainViewController.h"
#include "PrefsViewController.h"
#include "Scheduler.h"
#include "TimecodeViewController.h"
#include "VividodiAppDelegate.h"

#include <QCoreApplication>

namespace {
constexpr double kSettle = 0.8;
} // namespace

void ScreenshotSession::showPopovers()
{
    if (PrefsViewController* sheet = m_app.prefsViewController())
        sheet->close();
    MainViewController* view = m_app.mainViewController();
    if (view == nullptr) {
        QCoreApplication::quit();
        return;
    }
    Scheduler& later = m_app.scheduler();
    later.performAfterDelay(kSettle, [this, view, &later] {
        view->selectClipRows({0});
        view->enableOrDisableClipsDateBtn();
        view->clipsDateBtnAction();
        later.performAfterDelay(kSettle, [this, view, &later] {
            shoot(QStringLiteral("popover-date"));
            if (DateViewController* date = view->dateViewController())
                date->close();
            view->clipsTimecodeBtnAction();
            later.performAfterDelay(kSettle, [this, view] {
                shoot(QStringLiteral("popover-timecode"));
                if (TimecodeViewController* timecode = view->timeViewController())
                    timecode->close();
                showCloudBackupsList();
            }, this);
        }, this);
    }, this);
}
