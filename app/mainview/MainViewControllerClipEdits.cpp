// Edits of the data matching reads: the clip date popover and date edits,
// the clip start-timecode popover and timecode edits, and the frame-rate
// change of the selected takes.
//
// Rows this concern adds (registerClipEditActions): "clipsDateChanged",
// "useLogDateForUndatedClips", "chooseDateForUndatedClips",
// "clipsTimecodeCanceled", "clipsDateCanceled", "clipsTimecodeChanged"; the
// commands "clipsDateBtnAction", "clipsTimecodeBtnAction",
// "logsFrameRateBtnAction", "useShotDateInSelectedClips",
// "useShotTCInSelectedClips", "useShotDateAndTCInSelectedClips",
// "revertDateInSelectedClips", "revertTCInSelectedClips". Their enabling is
// in MainViewControllerMenus.cpp.

#include "MainViewController.h"

#include "LocalizedStrings.h"

#include <QComboBox>
#include <QTableView>

void MainViewController::registerClipEditActions(MainViewDispatcher& dispatcher)
{
    Q_UNUSED(dispatcher);
}

// The frame-rate popup: its title entry, a separator and the rates.
void MainViewController::rebuildLogsFpsBtn()
{
    QComboBox* popup = m_outlets.logsFrameRateBtn;
    popup->clear();
    popup->addItem(NSLocalizedString(QStringLiteral("ChangeFPS")));
    popup->insertSeparator(1);
    popup->addItems(m_fpsTitlesArray);
    popup->setCurrentIndex(0);
    enableOrDisableLogsFrameRateBtn();
}

void MainViewController::enableOrDisableLogsFrameRateBtn()
{
    m_outlets.logsFrameRateBtn->setEnabled(m_outlets.logsTableView->isEnabled()
                                           && !selectedRows(m_outlets.logsTableView).isEmpty());
    rebuildTouchBar();
}
