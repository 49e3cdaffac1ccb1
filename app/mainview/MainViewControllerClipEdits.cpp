// Edits of the data matching reads: the clip date and date reverts, the clip
// start timecode and its reverts, copying a take's day and timecode to
// clips, and the frame-rate change of the selected takes.
//
// Rows this concern adds (registerClipEditActions): "clipsDateChanged",
// "useLogDateForUndatedClips", "chooseDateForUndatedClips",
// "clipsTimecodeCanceled", "clipsDateCanceled", "clipsTimecodeChanged"; the
// commands "logsFrameRateBtnAction", "useShotDateInSelectedClips",
// "useShotTCInSelectedClips", "useShotDateAndTCInSelectedClips",
// "revertDateInSelectedClips", "revertTCInSelectedClips". Their enabling is
// in MainViewControllerMenus.cpp.
//
// Each edit writes through one transaction, so a failed statement leaves
// every selected clip or take as it was.

#include "MainViewController.h"

#include "AppServices.h"
#include "ClipListModel.h"
#include "DateViewController.h"
#include "Clips.h"
#include "History.h"
#include "LocalizedStrings.h"
#include "LogListModel.h"
#include "ShotNotes.h"
#include "VellUtilsTimecode.h"

#include <QComboBox>
#include <QLoggingCategory>
#include <QTableView>

using namespace VellUtils;

namespace {
Q_LOGGING_CATEGORY(lcClipEdits, "vividodi.clipedits")
}

void MainViewController::registerClipEditActions(MainViewDispatcher& dispatcher)
{
    dispatcher.onAction(QStringLiteral("clipsDateChanged"), [this](const QVariant& object) {
        if (DateViewController* open = dateViewController())
            open->close();
        changeSelectedClipRowsDateTo(object.toDateTime());
    });
    dispatcher.onAction(QStringLiteral("clipsDateCanceled"), [this](const QVariant&) {
        deselectAllClipRows();
        enableOrDisableClipsDateBtn();
    });
    dispatcher.onAction(QStringLiteral("clipsTimecodeChanged"),
                        [this](const QVariant& object) { changeSelectedClipRowsToTimecodeInDict(object.toMap()); });
    dispatcher.onAction(QStringLiteral("clipsTimecodeCanceled"), [this](const QVariant&) {
        deselectAllClipRows();
        enableOrDisableClipsDateBtn();
    });
    dispatcher.onAction(QStringLiteral("useLogDateForUndatedClips"), [this](const QVariant&) {
        selectUndatedClipRows();
        const double morning = myApp()->morningSecondsForDateStr(m_undatedClipsLogDateStr);
        if (morning > 0)
            changeSelectedClipRowsDateTo(QDateTime::fromSecsSinceEpoch(qint64(morning)));
        deselectAllClipRows();
        enableOrDisableClipsDateBtn();
    });
    dispatcher.onCommand(QStringLiteral("logsFrameRateBtnAction"), [this] { logsFrameRateBtnAction(); });
    dispatcher.onCommand(QStringLiteral("useShotDateInSelectedClips"),
                         [this] { changeSelectedClipsToShotDateShotTimecode(true, false); });
    dispatcher.onCommand(QStringLiteral("useShotTCInSelectedClips"),
                         [this] { changeSelectedClipsToShotDateShotTimecode(false, true); });
    dispatcher.onCommand(QStringLiteral("useShotDateAndTCInSelectedClips"),
                         [this] { changeSelectedClipsToShotDateShotTimecode(true, true); });
    dispatcher.onCommand(QStringLiteral("revertDateInSelectedClips"), [this] { revertDateInSelectedClips(); });
    dispatcher.onCommand(QStringLiteral("revertTCInSelectedClips"), [this] { revertTCInSelectedClips(); });
}

// ---- Clip dates ------------------------------------------------------------------

void MainViewController::changeSelectedClipRowsDateTo(const QDateTime& date)
{
    Clips* clips = myApp()->myClips();
    const QVariantList ids = arrayOfSelectedClipIDs();
    // A date that names no moment would file the clips under no day at all:
    // nothing is written and the log says why.
    double morning = 0;
    if (date.isValid())
        morning = myApp()->morningSecondsForDateStr(myApp()->stringFromDateDouble(double(date.toSecsSinceEpoch())));
    if (morning <= 0) {
        qCInfo(lcClipEdits) << "clip date not changed: no valid day in" << date;
        enableOrDisableClipsDateBtn();
        return;
    }
    if (clips && !ids.isEmpty()) {
        clips->beginTransaction();
        for (const QVariant& id : ids)
            clips->saveDoubleToTableFieldForRecordWithID(morning, QStringLiteral("matchDate"), id.toLongLong());
        if (!clips->endTransaction())
            qCWarning(lcClipEdits) << "clip dates not saved";
        // The reload keeps these clips selected wherever the new order puts them.
        rebuildChoicesAndReloadData();
    }
    enableOrDisableClipsDateBtn();
}

QString MainViewController::dateStringForSelectedClipRows() const
{
    Clips* clips = myApp()->myClips();
    QString shared;
    for (const QVariant& id : arrayOfSelectedClipIDs()) {
        const double matchDate =
                clips->valueFromColumnForRecordWithID(QStringLiteral("matchDate"), id.toLongLong()).toDouble();
        // A clip without a day shares none.
        if (matchDate <= 0)
            return QString();
        const QString day = myApp()->stringFromDateDouble(matchDate);
        if (!shared.isNull() && day != shared)
            return QString();
        shared = day;
    }
    return shared.isNull() ? QString() : shared;
}

void MainViewController::revertDateInSelectedClips()
{
    revertSelectedClips(QStringLiteral("idsForDateRevertableClipIDsInArray"), &Clips::revertDatesForClipIDs);
}

// The selected clips the query finds revertable go back to what the import
// stored, in one statement; the lists and matches follow and those clips
// stay selected.
void MainViewController::revertSelectedClips(const QString& queryName, void (Clips::*revert)(const QVariantList&))
{
    const QVariantList ids = selectedClipsIdsForActionNamed(queryName);
    if (ids.isEmpty())
        return;
    (myApp()->myClips()->*revert)(ids);
    reloadData();
    selectClipRows(clipsTableIndexSetForClipIDsInArray(ids));
    enableOrDisableClipsDateBtn();
}

void MainViewController::selectUndatedClipRows()
{
    selectClipRows(clipsTableIndexSetForClipIDsInArray(m_undatedClipIDsArray));
    enableOrDisableClipsDateBtn();
}

// ---- Clip start timecodes ------------------------------------------------------------

void MainViewController::changeSelectedClipRowsToTimecodeInDict(const QVariantMap& dict)
{
    Clips* clips = myApp()->myClips();
    const QVariantList ids = arrayOfSelectedClipIDs();
    const QString timecode = dict.value(QStringLiteral("startTC")).toString();
    const double rate = dict.value(QStringLiteral("fps")).toDouble();
    const bool dropFrame = dict.value(QStringLiteral("dropFrame")).toBool();
    const bool useCreateTime = timecode == QLatin1String("multi");
    const double newStart = useCreateTime ? 0 : secondsFromStringFPSDropFrame(timecode, rate, dropFrame);
    qCDebug(lcClipEdits) << "timecode" << timecode << "rate" << rate << "drop frame" << dropFrame
                         << "creation times" << useCreateTime << "start" << newStart;
    if (!clips || ids.isEmpty()) {
        deselectAllClipRows();
        enableOrDisableClipsDateBtn();
        return;
    }
    clips->beginTransaction();
    for (const QVariant& value : ids) {
        const qint64 id = value.toLongLong();
        // Sound clips keep the times of their recorder.
        if (clips->isAudioClipForRecordID(id))
            continue;
        const double start =
                useCreateTime ? clips->valueFromColumnForRecordWithID(QStringLiteral("createTime"), id).toDouble()
                              : newStart;
        const double duration = clips->valueFromColumnForRecordWithID(QStringLiteral("duration"), id).toDouble();
        clips->saveDoubleToTableFieldForRecordWithID(start, QStringLiteral("startTC"), id);
        clips->saveDoubleToTableFieldForRecordWithID(start + duration, QStringLiteral("endTC"), id);
    }
    if (!clips->endTransaction())
        qCWarning(lcClipEdits) << "clip timecodes not saved";
    rebuildChoicesAndReloadData();
    enableOrDisableClipsDateBtn();
}

void MainViewController::revertTCInSelectedClips()
{
    revertSelectedClips(QStringLiteral("idsForTCRevertableClipIDsInArray"), &Clips::revertTimecodeForClipIDs);
}

void MainViewController::changeSelectedClipsToShotDateShotTimecode(bool useDate, bool useTimecode)
{
    const qint64 shotID = idForSelectedSingleShot();
    const QVariantList clipIDs = arrayOfSelectedClipIDs();
    History* history = myApp()->myHistory();
    Clips* clips = myApp()->myClips();
    if (clipIDs.isEmpty() || shotID <= 0 || !history || !clips)
        return;
    const double shotDay = myApp()->morningSecondsForDateStr(myApp()->stringFromDateDouble(
            history->valueFromColumnForRecordWithID(QStringLiteral("dateCreated"), shotID).toDouble()));
    const QString shotTimecode = history->valueFromColumnForRecordWithID(QStringLiteral("timecodeIn"), shotID).toString();
    const double shotRate =
            fpsForRateString(history->valueFromColumnForRecordWithID(QStringLiteral("fps"), shotID).toString());
    bool dropFrame =
            VellActiveRecord::boolFromNumber(history->valueFromColumnForRecordWithID(QStringLiteral("dropFrame"), shotID));
    double clipRate = 0;
    for (const QVariant& value : clipIDs) {
        const qint64 id = value.toLongLong();
        const double rate = clips->valueFromColumnForRecordWithID(QStringLiteral("fps"), id).toDouble();
        if (!clips->isAudioClipForRecordID(id) && rate > 0) {
            clipRate = rate;
            dropFrame = VellActiveRecord::boolFromNumber(
                    clips->valueFromColumnForRecordWithID(QStringLiteral("dropFrame"), id));
            break;
        }
    }
    if (useTimecode) {
        // The text is made at the clip's rate and flag, so it is read back at
        // them too: read at the take's rate it would name another moment.
        const double textRate = clipRate > 0 ? clipRate : shotRate;
        const QString text = stringFromTimeWithColonsFPSDropFrame(
                secondsFromStringFPSDropFrame(shotTimecode, textRate, dropFrame), true, textRate, dropFrame);
        changeSelectedClipRowsToTimecodeInDict({{QStringLiteral("startTC"), text},
                                                {QStringLiteral("fps"), textRate},
                                                {QStringLiteral("dropFrame"), dropFrame}});
    }
    if (useDate && shotDay > 0)
        changeSelectedClipRowsDateTo(QDateTime::fromSecsSinceEpoch(qint64(shotDay)));
    // The reloads kept the take and the clips selected.
    myApp()->rebuildMatches();
    refreshMatchLabels();
}

// ---- Log frame rates ------------------------------------------------------------------

// The frame-rate popup: its title entry, a separator and the rates.
void MainViewController::rebuildLogsFpsBtn()
{
    QComboBox* popup = m_outlets.logsFrameRateBtn;
    popup->clear();
    popup->addItem(NSLocalizedString(QStringLiteral("ChangeFPS")));
    popup->insertSeparator(1);
    popup->addItems(m_fpsTitlesArray);
    resetFrameRateBtn();
}

void MainViewController::resetFrameRateBtn()
{
    m_outlets.logsFrameRateBtn->setCurrentIndex(0);
    enableOrDisableLogsFrameRateBtn();
}

void MainViewController::enableOrDisableLogsFrameRateBtn()
{
    m_outlets.logsFrameRateBtn->setEnabled(m_outlets.logsTableView->isEnabled()
                                           && !selectedRows(m_outlets.logsTableView).isEmpty());
    rebuildTouchBar();
}

void MainViewController::logsFrameRateBtnAction()
{
    if (selectedRows(m_outlets.logsTableView).isEmpty()) {
        resetFrameRateBtn();
        return;
    }
    useFrameRateForString(m_outlets.logsFrameRateBtn->currentText());
}

void MainViewController::useFrameRateForString(const QString& entryTitle)
{
    History* history = myApp()->myHistory();
    ShotNotes* notes = myApp()->myShotNotes();
    if (entryTitle == NSLocalizedString(QStringLiteral("ChangeFPS")) || !history || !notes || !m_logsModel) {
        resetFrameRateBtn();
        return;
    }
    const bool newDrop = entryTitle.endsWith(QLatin1String("DF"));
    QString number = entryTitle;
    number.remove(QStringLiteral("DF"));
    float read = number.toFloat();
    double newRate = read;
    if (read == 29.0f)
        newRate = 29.97;
    else if (read == 59.0f)
        newRate = 59.94;
    const QString newRateText = stringForFPS(newRate);

    auto convert = [&](VellActiveRecord* store, const QString& column, qint64 pk, double oldRate, bool oldDrop) {
        const QString text = store->valueFromColumnForRecordWithID(column, pk).toString();
        if (text.isEmpty())
            return;
        const QString converted = timecodeStrForStrOldFPSOldDropNewFPSNewDrop(text, oldRate, oldDrop, newRate, newDrop);
        if (converted != text)
            store->saveStringToTableFieldForRecordWithID(converted, column, pk);
    };

    // Takes and notes sit behind their own connections: each store writes
    // in its own batch, the takes first.
    struct Change {
        qint64 shotID;
        double oldRate;
        bool oldDrop;
    };
    QList<Change> changes;
    QList<qint64> handled;
    const std::vector<LogListRow>& rows = m_logsModel->rows();
    for (int row : selectedRows(m_outlets.logsTableView)) {
        if (row < 0 || size_t(row) >= rows.size())
            continue;
        const LogListRow& logRow = rows[size_t(row)];
        const qint64 shotID = logRow.isShot()
                ? logRow.pk
                : notes->valueFromColumnForRecordWithID(QStringLiteral("history_id"), logRow.pk).toLongLong();
        if (shotID <= 0 || handled.contains(shotID))
            continue;
        handled << shotID;
        const float oldRate = history->valueFromColumnForRecordWithID(QStringLiteral("fps"), shotID).toString().toFloat();
        const bool oldDrop = VellActiveRecord::boolFromNumber(
                history->valueFromColumnForRecordWithID(QStringLiteral("dropFrame"), shotID));
        if (oldRate != float(newRate) || oldDrop != newDrop)
            changes << Change{shotID, oldRate, oldDrop};
    }
    history->beginTransaction();
    for (const Change& change : changes) {
        convert(history, QStringLiteral("timecodeIn"), change.shotID, change.oldRate, change.oldDrop);
        convert(history, QStringLiteral("timecodeOut"), change.shotID, change.oldRate, change.oldDrop);
        history->saveStringToTableFieldForRecordWithID(newRateText, QStringLiteral("fps"), change.shotID);
        history->saveBooleanToTableFieldForRecordWithID(newDrop, QStringLiteral("dropFrame"), change.shotID);
    }
    if (!history->endTransaction())
        qCWarning(lcClipEdits) << "take frame rates not saved";
    notes->beginTransaction();
    for (const Change& change : changes) {
        for (qint64 noteID : notes->noteIDsForShotID(change.shotID)) {
            convert(notes, QStringLiteral("timecode"), noteID, change.oldRate, change.oldDrop);
            convert(notes, QStringLiteral("timecodeOut"), noteID, change.oldRate, change.oldDrop);
        }
    }
    if (!notes->endTransaction())
        qCWarning(lcClipEdits) << "note timecodes not saved";

    qCDebug(lcClipEdits) << "frame rate" << newRateText << "drop frame" << newDrop << "for takes" << handled;
    // The takes' and notes' moments are read again from their timecodes at the new rate.
    recalcLogDataDateTimingsForShotIDs(handled);
    reloadData();
    resetFrameRateBtn();
}
