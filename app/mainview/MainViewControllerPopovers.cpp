// The clip date and start-timecode popovers of the main view: opening them
// for the selected clips with the dates and timecodes they offer, their
// closing, and the offer of a day for clips an import found without one.
//
// Rows this concern adds (registerPopoverActions): "chooseDateForUndatedClips";
// the commands "clipsDateBtnAction" and "clipsTimecodeBtnAction". The
// popovers' answers ("clipsDateChanged", ...) are rows of the clip edits.

#include "MainViewController.h"

#include "AppServices.h"
#include "ClipListModel.h"
#include "Clips.h"
#include "DateView.h"
#include "DateViewController.h"
#include "LocalizedStrings.h"
#include "MainViewServices.h"
#include "Popover.h"
#include "TimecodeView.h"
#include "TimecodeViewController.h"
#include "VellActiveRecord.h"
#include "VellUtilsTimecode.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

using namespace VellUtils;

void MainViewController::registerPopoverActions(MainViewDispatcher& dispatcher)
{
    // Sent 1.5 s after an FCPXML import that found clips without a day.
    dispatcher.onAction(QStringLiteral("offerDatesForUndatedClipIDs"),
                        [this](const QVariant& clipIDs) { offerDatesForUndatedClipIDs(clipIDs.toList()); });
    dispatcher.onAction(QStringLiteral("chooseDateForUndatedClips"), [this](const QVariant&) {
        selectUndatedClipRows();
        performAfterDelay(kPopoverOpenDelay, [this] { clipsDateBtnAction(); });
    });
    dispatcher.onCommand(QStringLiteral("clipsDateBtnAction"), [this] { clipsDateBtnAction(); });
    dispatcher.onCommand(QStringLiteral("clipsTimecodeBtnAction"), [this] { clipsTimecodeBtnAction(); });
}

// ---- The date popover ------------------------------------------------------------------------

void MainViewController::clipsDateBtnAction()
{
    QPushButton* button = m_outlets.clipsDateBtn;
    openClipDatePopoverBeside(button, button ? button->rect() : QRect(), Popover::Edge::MinX);
}

// A double click opens the popover below the clip's row (above it when
// there is no room), where the eye already is.
void MainViewController::doubleClickForClipRow(const QModelIndex& index)
{
    QTableView* table = m_outlets.clipsTableView;
    if (index.isValid())
        openClipDatePopoverBeside(table->viewport(), table->visualRect(index), Popover::Edge::MaxY);
    else
        clipsDateBtnAction();
}

void MainViewController::openClipDatePopoverBeside(QWidget* view, const QRect& rect, Popover::Edge edge)
{
    if (m_dateViewController) {
        m_dateViewController->close();
        return;
    }
    VividodiAppDelegate* app = appDelegate();
    Clips* clips = myApp()->myClips();
    const QDateTime now = QDateTime::currentDateTime();
    auto dayOf = [app](double seconds) -> std::optional<QDateTime> {
        if (!app)
            return std::nullopt;
        const std::optional<double> morning = app->dateFromString(myApp()->stringFromDateDouble(seconds));
        if (!morning || *morning <= 0)
            return std::nullopt;
        return QDateTime::fromSecsSinceEpoch(qint64(*morning));
    };

    std::optional<QDateTime> defaultDate;
    const QString dayTitle = currentDateTitle();
    if (!dayTitle.isEmpty() && dayTitle != NSLocalizedString(QStringLiteral("All Dates")) && app) {
        if (const std::optional<double> morning = app->dateFromString(dayTitle); morning && *morning > 0)
            defaultDate = QDateTime::fromSecsSinceEpoch(qint64(*morning));
    }

    QDateTime shown = now;
    std::optional<QDateTime> fileDate;
    const QList<int> rows = selectedRows(m_outlets.clipsTableView);
    const std::vector<qint64>& listed = m_clipsModel->clipIDs();
    if (rows.size() == 1 && size_t(rows.first()) < listed.size() && clips) {
        const qint64 id = listed[size_t(rows.first())];
        const double matchDate = clips->valueFromColumnForRecordWithID(QStringLiteral("matchDate"), id).toDouble();
        const double createDate = clips->valueFromColumnForRecordWithID(QStringLiteral("createDate"), id).toDouble();
        if (matchDate > 0)
            shown = dayOf(matchDate).value_or(now);
        if (createDate > 0 && matchDate > 0
            && myApp()->stringFromDateDouble(createDate) != myApp()->stringFromDateDouble(matchDate))
            fileDate = dayOf(createDate);
    } else if (rows.size() != 1) {
        const QString shared = dateStringForSelectedClipRows();
        const std::optional<double> sharedMorning = app && !shared.isEmpty() ? app->dateFromString(shared) : std::nullopt;
        if (sharedMorning && *sharedMorning > 0) {
            shown = QDateTime::fromSecsSinceEpoch(qint64(*sharedMorning));
        } else {
            shown = defaultDate.value_or(now);
            defaultDate.reset();
        }
    }
    editClipDateBtnForFileDateBtnForShotDateBtnForDefaultDatePopOverViewPopOverRectPopOverEdge(
        shown, fileDate, std::nullopt, defaultDate, view, rect, edge);
}

void MainViewController::editClipDateBtnForFileDateBtnForShotDateBtnForDefaultDatePopOverViewPopOverRectPopOverEdge(
    const QDateTime& date, const std::optional<QDateTime>& fileDate, const std::optional<QDateTime>& shotDate,
    const std::optional<QDateTime>& defaultDate, QWidget* view, const QRect& rect, Popover::Edge edge)
{
    if (!m_dateViewController) {
        auto* popover = new Popover(m_window ? m_window.data() : m_view.data());
        auto* controller = new DateViewController(popover);
        controller->setActionsDelegate(this);
        controller->showDateBtnForFileDateBtnForShotDateBtnForDefaultDate(date, fileDate, shotDate, defaultDate);
        controller->setPopover(popover);
        auto* content = new DateView(*controller);
        controller->refreshLightOrDarkMode();
        popover->setContentView(content);
        popover->setContentSize(controller->preferredContentSize());
        connect(popover, &Popover::didClose, this, [this](Popover* closed) { popoverDidClose(closed); });
        m_dateViewController = controller;
        popover->setObstacles(popoverObstacles());
        popover->showRelativeToRectOfViewPreferredEdge(rect, view, edge);
    }
    rebuildTouchBar();
}

// ---- The timecode popover ------------------------------------------------------------------------

void MainViewController::clipsTimecodeBtnAction()
{
    if (m_timeViewController) {
        m_timeViewController->close();
        return;
    }
    Clips* clips = myApp()->myClips();
    const QList<int> rows = selectedRows(m_outlets.clipsTableView);
    const std::vector<qint64>& listed = m_clipsModel->clipIDs();
    bool allZero = true;
    double start = 0;
    double fps = 30;
    bool dropFrame = false;
    QString createTimecode;
    for (int row : rows) {
        if (!clips || row < 0 || size_t(row) >= listed.size())
            continue;
        const qint64 id = listed[size_t(row)];
        start = clips->valueFromColumnForRecordWithID(QStringLiteral("startTC"), id).toDouble();
        fps = clips->valueFromColumnForRecordWithID(QStringLiteral("fps"), id).toDouble();
        dropFrame = clips->valueFromColumnForRecordWithID(QStringLiteral("dropFrame"), id).toLongLong() == 1;
        if (start != 0) {
            allZero = false;
        } else if (rows.size() == 1) {
            const double createTime = clips->valueFromColumnForRecordWithID(QStringLiteral("createTime"), id).toDouble();
            createTimecode = stringFromTimeWithColonsFPSDropFrame(createTime, true, fps, dropFrame);
        }
    }
    const QString timecode = stringFromTimeWithColonsFPSDropFrame(start, true, fps, dropFrame);
    if (allZero && createTimecode.isEmpty())
        createTimecode = QStringLiteral("multi");

    auto* popover = new Popover(m_window ? m_window.data() : m_view.data());
    auto* controller = new TimecodeViewController(popover);
    controller->setActionsDelegate(this);
    controller->setPopover(popover);
    auto* content = new TimecodeView(*controller);
    controller->refreshLightOrDarkMode();
    controller->useTimecodeStringCreateTimecodeStringFrameRateDropFrame(timecode, createTimecode, fps, dropFrame);
    popover->setContentView(content);
    popover->setContentSize(controller->preferredContentSize());
    connect(popover, &Popover::didClose, this, [this](Popover* closed) { popoverDidClose(closed); });
    m_timeViewController = controller;
    QPushButton* button = m_outlets.clipsTimecodeBtn;
    popover->setObstacles(popoverObstacles());
    popover->showRelativeToRectOfViewPreferredEdge(button ? button->rect() : QRect(), button, Popover::Edge::MinX);
    controller->focusOnTextField(TimecodeViewController::Field::Hours);
    rebuildTouchBar();
}

// ---- Placing -----------------------------------------------------------------------------------------

namespace {

// The part of a label its text takes, in global coordinates.
QRect globalTextRect(const QLabel* label)
{
    const int width = std::min(label->sizeHint().width(), label->width());
    int left = 0;
    if (label->alignment() & Qt::AlignRight)
        left = label->width() - width;
    else if (label->alignment() & Qt::AlignHCenter)
        left = (label->width() - width) / 2;
    return {label->mapToGlobal(QPoint(left, 0)), QSize(width, label->height())};
}

} // namespace

// A popover must not cover the clip rows it edits (those in view) nor the
// lists' counters, and had better leave the lists' titles alone.
PopoverPlacement::Obstacles MainViewController::popoverObstacles() const
{
    PopoverPlacement::Obstacles obstacles;
    QTableView* table = m_outlets.clipsTableView;
    const QRect inView = table->viewport()->rect();
    const int firstRow = std::max(0, table->rowAt(inView.top()));
    int lastRow = table->rowAt(inView.bottom());
    if (lastRow < 0)
        lastRow = m_clipsModel->rowCount() - 1;
    for (int row = firstRow; row <= lastRow; ++row) {
        if (!table->selectionModel() || !table->selectionModel()->isRowSelected(row, QModelIndex()))
            continue;
        QRect rowRect = table->visualRect(m_clipsModel->index(row, 0));
        rowRect.setLeft(inView.left());
        rowRect.setRight(inView.right());
        rowRect = rowRect.intersected(inView);
        if (!rowRect.isEmpty())
            obstacles.mustAvoid << QRect(table->viewport()->mapToGlobal(rowRect.topLeft()), rowRect.size());
    }
    for (const QLabel* counter : {m_outlets.logRowsCountLabel, m_outlets.logMatchCountLabel,
                                  m_outlets.clipRowsCountLabel, m_outlets.clipMatchCountLabel}) {
        if (counter && counter->isVisible())
            obstacles.mustAvoid << globalTextRect(counter);
    }
    for (const QLabel* title : {m_outlets.logsLabel, m_outlets.clipsLabel}) {
        if (title && title->isVisible())
            obstacles.ratherAvoid << globalTextRect(title);
    }
    return obstacles;
}

// ---- Closing -----------------------------------------------------------------------------------------

void MainViewController::popoverDidClose(Popover* popover)
{
    if (m_dateViewController && m_dateViewController->popover() == popover)
        m_dateViewController = nullptr;
    if (m_timeViewController && m_timeViewController->popover() == popover)
        m_timeViewController = nullptr;
    rebuildTouchBar();
}

// ---- Clips without a day -------------------------------------------------------------------------

void MainViewController::offerDatesForUndatedClipIDs(const QVariantList& clipIDs)
{
    const QVariantList listed = myApp()->clipIDsArray();
    QVariantList kept;
    for (const QVariant& id : clipIDs) {
        if (listed.contains(id))
            kept << id;
    }
    if (kept.isEmpty())
        return;
    m_undatedClipIDsArray = kept;
    const QString dayTitle = currentDateTitle();
    m_undatedClipsLogDateStr =
        dayTitle == NSLocalizedString(QStringLiteral("All Dates")) ? QString() : dayTitle;
    const QString message = kept.size() == 1
        ? NSLocalizedString(QStringLiteral("ClipDateNotFoundMsgOne"))
        : NSLocalizedString(QStringLiteral("ClipDatesNotFoundMsg")).arg(kept.size());
    QStringList actions;
    QStringList titles;
    if (!m_undatedClipsLogDateStr.isEmpty()) {
        actions << QStringLiteral("useLogDateForUndatedClips");
        titles << NSLocalizedString(QStringLiteral("UseLogDate")).arg(m_undatedClipsLogDateStr);
    }
    actions << QStringLiteral("chooseDateForUndatedClips");
    titles << NSLocalizedString(QStringLiteral("ChooseDate"));
    myApp()->doAlertWithTitleMessageActionNamesActionBtnTitlesActionDelegate(
        NSLocalizedString(QStringLiteral("ClipDatesNotFoundTitle")), message, actions, titles, this);
}

DateViewController* MainViewController::dateViewController() const
{
    return m_dateViewController.data();
}

TimecodeViewController* MainViewController::timeViewController() const
{
    return m_timeViewController.data();
}
