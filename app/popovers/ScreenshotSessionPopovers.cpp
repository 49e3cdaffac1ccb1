// The pictures of the clip date and start-timecode popovers, opened over the
// main window for its first clip as a click on their buttons opens them; the
// timecode typed over whole with a field beyond its limit; the date popover
// by the row a double click opened it from.

#include "ScreenshotSession.h"

#include "DateViewController.h"
#include "ClipListModel.h"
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
            later.performAfterDelay(kSettle, [this, view, &later] {
                shoot(QStringLiteral("popover-timecode"));
                // The whole timecode selected and typed over, one field
                // beyond its limit: marked, and Save refuses it.
                if (TimecodeViewController* timecode = view->timeViewController()) {
                    timecode->selectWholeTimecode();
                    timecode->typeOverWholeTimecode(QStringLiteral("10007512"));
                }
                later.performAfterDelay(kSettle, [this, view, &later] {
                    shoot(QStringLiteral("popover-timecode-typed"));
                    if (TimecodeViewController* timecode = view->timeViewController())
                        timecode->close();
                    // A double click on the third clip: the popover by its row.
                    const QModelIndex row = view->clipsModel()->index(2, 1);
                    view->selectClipRows({2});
                    view->doubleClickForClipRow(row);
                    later.performAfterDelay(kSettle, [this, view] {
                        shoot(QStringLiteral("popover-date-row"));
                        if (DateViewController* date = view->dateViewController())
                            date->close();
                        showCloudBackupsList();
                    }, this);
                }, this);
            }, this);
        }, this);
    }, this);
}
