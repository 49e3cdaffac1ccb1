// The two lists' filters (project, day, takes/notes, picture/sound), the
// matching controls (end timecode, strict matching, tolerance) and the
// reloads that turn them into the rows of both lists and the clip-to-log
// matches. Every reload that can change what matches rebuilds the matches
// before the labels and the tables show them; a re-sort does not.

#include "MainViewController.h"

#include "AppServices.h"
#include "ClipListModel.h"
#include "ClipLogMatches.h"
#include "Clips.h"
#include "History.h"
#include "HistoryUtilsFiles.h"
#include "LocalizedStrings.h"
#include "LogListModel.h"
#include "Projects.h"
#include "VellNSTextField.h"
#include "VellStepper.h"
#include "VividodiPrefs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTableView>

namespace {

const QString kCurrentProjectKey = QStringLiteral("currentProject");
const QString kCurrentDateKey = QStringLiteral("currentDate");
const QString kShotsNotesIndexKey = QStringLiteral("shotsNotesIndex");
const QString kClipsFilterIndexKey = QStringLiteral("clipsFilterIndex");
const QString kToleranceKey = QStringLiteral("shotClipMatchTolerance");

QString localized(const char* key)
{
    return NSLocalizedString(QString::fromLatin1(key));
}

// "SHOTS: 12"
QString countText(const QString& title, qint64 count)
{
    return QStringLiteral("%1: %2").arg(title).arg(count).toUpper();
}

bool wantsTakes(int filter)
{
    return filter == 0 || filter == 2;
}

bool wantsNotes(int filter)
{
    return filter == 1 || filter == 2;
}

// Fills a popup with titles and selects `wanted`, else the first entry.
void fillPopup(QComboBox* popup, const QStringList& titles, const QString& wanted)
{
    popup->clear();
    popup->addItems(titles);
    const int index = wanted.isEmpty() ? -1 : popup->findText(wanted, Qt::MatchExactly | Qt::MatchCaseSensitive);
    popup->setCurrentIndex(index >= 0 ? index : 0);
}

// A popup of three fixed titles, at the stored index when it names one.
void fillIndexPopup(QComboBox* popup, const QStringList& titles, qint64 storedIndex)
{
    popup->clear();
    popup->addItems(titles);
    popup->setCurrentIndex(storedIndex >= 0 && storedIndex < popup->count() ? int(storedIndex) : 0);
}

} // namespace

void MainViewController::registerListActions(MainViewDispatcher& dispatcher)
{
    dispatcher.onAction(QStringLiteral("reloadClipDataAndTable"), [this](const QVariant&) { reloadClipDataAndTable(); });
    dispatcher.onCommand(QStringLiteral("selectAll"), [this] { selectAll(); });
    dispatcher.onCommand(QStringLiteral("selectNone"), [this] { selectNone(); });
}

// ---- Popup and control actions ---------------------------------------------------------

void MainViewController::projectChoiceBtnAction()
{
    saveCurrentProjectPref();
    rebuildDateChoiceBtn();
    reloadData();
}

void MainViewController::dateChoiceBtnAction()
{
    saveCurrentDatePref();
    reloadData();
}

void MainViewController::shotsNotesChoiceBtnAction()
{
    saveCurrentShotsNotesPref();
    rebuildDateChoiceBtn();
    reloadData();
}

void MainViewController::clipsFilterChoiceBtnAction()
{
    saveCurrentClipsFilterPref();
    rebuildClipsFilterChoiceBtn();
    reloadData();
}

void MainViewController::ignoreEndTCMatchingCboxAction()
{
    myApp()->savePrefsForKeyForStateOfCheckbox(QStringLiteral("ignoreEndTCMatchingCbox"),
                                               m_outlets.ignoreEndTCMatchingCbox->isChecked() ? 1 : 0);
    scheduleReload();
}

void MainViewController::strictShotMatchingCboxAction()
{
    myApp()->savePrefsForKeyForStateOfCheckbox(QStringLiteral("strictShotMatchingCbox"),
                                               m_outlets.strictShotMatchingCbox->isChecked() ? 1 : 0);
    scheduleReload();
}

void MainViewController::shotClipMatchToleranceStepperAction()
{
    shotClipMatchToleranceChanged();
}

void MainViewController::shotClipMatchToleranceChanged()
{
    if (VividodiPrefs* prefs = myApp()->prefs())
        prefs->setIntegerForKey(m_outlets.shotClipMatchToleranceStepper->integerValue(), kToleranceKey);
    refreshShotClipMatchToleranceField();
    scheduleReload();
}

void MainViewController::refreshShotClipMatchToleranceField()
{
    m_outlets.shotClipMatchToleranceField->setText(
        QString::number(m_outlets.shotClipMatchToleranceStepper->integerValue()));
}

// Several changes within the delay each schedule their own reload.
void MainViewController::scheduleReload()
{
    performAfterDelay(kControlReloadDelay, [this] { reloadData(); });
}

// ---- Popups ---------------------------------------------------------------------------------

void MainViewController::rebuildProjectChoiceBtn()
{
    QComboBox* popup = m_outlets.projectChoiceBtn;
    QStringList titles;
    if (History* history = myApp()->myHistory(); history && history->myProjects()) {
        for (const QVariant& title : history->myProjects()->allTitles())
            titles << title.toString();
    }
    QString remembered = currentProjectTitle();
    if (remembered.isEmpty() && myApp()->prefs())
        remembered = myApp()->prefs()->stringForKey(kCurrentProjectKey);

    if (titles.isEmpty()) {
        fillPopup(popup, {localized("NoProjects")}, QString());
        popup->setEnabled(false);
    } else {
        fillPopup(popup, titles, remembered);
        popup->setEnabled(true);
    }
    saveCurrentProjectPref();
}

void MainViewController::rebuildDateChoiceBtn()
{
    QComboBox* popup = m_outlets.dateChoiceBtn;
    QString remembered = currentDateTitle();
    if (remembered.isEmpty() && myApp()->prefs())
        remembered = myApp()->prefs()->stringForKey(kCurrentDateKey);

    QStringList days;
    const QString project = currentProjectTitle();
    History* history = myApp()->myHistory();
    if (!project.isEmpty() && history) {
        const qint64 projectID = history->idForProjectNamed(project);
        const int filter = logFilterIndex();
        if (projectID > 0)
            days = history->datesForShotsNotesWithProjectID(wantsTakes(filter), wantsNotes(filter), projectID);
    }
    if (days.size() >= 2)
        days.prepend(localized("AllDates"));

    if (days.isEmpty()) {
        fillPopup(popup, {localized("NoDates")}, QString());
        popup->setEnabled(false);
    } else {
        fillPopup(popup, days, remembered);
        popup->setEnabled(true);
    }
    saveCurrentDatePref();
}

void MainViewController::rebuildShotsNotesChoiceBtn()
{
    const qint64 stored = myApp()->prefs() ? myApp()->prefs()->integerForKey(kShotsNotesIndexKey) : 0;
    fillIndexPopup(m_outlets.shotsNotesChoiceBtn, m_shotNotesPopupTitlesArray, stored);
    saveCurrentShotsNotesPref();
}

void MainViewController::rebuildClipsFilterChoiceBtn()
{
    const qint64 stored = myApp()->prefs() ? myApp()->prefs()->integerForKey(kClipsFilterIndexKey) : 0;
    fillIndexPopup(m_outlets.clipsFilterChoiceBtn, m_clipsFilterPopupTitlesArray, stored);
    saveCurrentClipsFilterPref();
}

QString MainViewController::currentProjectTitle() const
{
    const QComboBox* popup = m_outlets.projectChoiceBtn;
    return popup && popup->isEnabled() ? popup->currentText() : QString();
}

QString MainViewController::currentDateTitle() const
{
    const QComboBox* popup = m_outlets.dateChoiceBtn;
    return popup && popup->isEnabled() ? popup->currentText() : QString();
}

int MainViewController::logFilterIndex() const
{
    const QComboBox* popup = m_outlets.shotsNotesChoiceBtn;
    return popup && popup->currentIndex() >= 0 ? popup->currentIndex() : 0;
}

int MainViewController::clipFilterIndex() const
{
    const QComboBox* popup = m_outlets.clipsFilterChoiceBtn;
    return popup && popup->currentIndex() >= 0 ? popup->currentIndex() : 0;
}

void MainViewController::saveCurrentProjectPref()
{
    VividodiPrefs* prefs = myApp()->prefs();
    if (!prefs)
        return;
    const QString title = currentProjectTitle();
    prefs->setCurrentProjectNameStr(title);
    prefs->setStringForKey(title, kCurrentProjectKey);
}

void MainViewController::saveCurrentDatePref()
{
    if (VividodiPrefs* prefs = myApp()->prefs())
        prefs->setStringForKey(currentDateTitle(), kCurrentDateKey);
}

void MainViewController::saveCurrentShotsNotesPref()
{
    if (VividodiPrefs* prefs = myApp()->prefs())
        prefs->setIntegerForKey(logFilterIndex(), kShotsNotesIndexKey);
}

void MainViewController::saveCurrentClipsFilterPref()
{
    if (VividodiPrefs* prefs = myApp()->prefs())
        prefs->setIntegerForKey(clipFilterIndex(), kClipsFilterIndexKey);
}

void MainViewController::saveCurrentClipsFilePref(const QString& fileName)
{
    m_outlets.clipsProjectLabel->setText(fileName);
    if (VividodiPrefs* prefs = myApp()->prefs())
        prefs->setCurrentClipsProject(fileName);
}

// ---- Reloading ---------------------------------------------------------------------------------

void MainViewController::rebuildChoicesAndReloadData()
{
    rebuildProjectChoiceBtn();
    rebuildDateChoiceBtn();
    reloadData();
}

void MainViewController::reloadData()
{
    reloadLogsData();
    reloadClipsData();
    myApp()->rebuildMatches();
    reorderListsSortedByMatchCount();
    refreshMatchLabels();
    reloadAllRowsForTableView(m_outlets.logsTableView);
    reloadAllRowsForTableView(m_outlets.clipsTableView);
}

void MainViewController::reloadClipDataAndTable()
{
    reloadClipsData();
    myApp()->rebuildMatches();
    reorderListsSortedByMatchCount();
    refreshMatchLabels();
    reloadAllRowsForTableView(m_outlets.clipsTableView);
    reloadAllRowsForTableView(m_outlets.logsTableView);
}

// The lists are queried before the matches are rebuilt (the matching reads
// the clips listed), so a list ordered by its match counts would show the
// order of the counts before the rebuild: such a list is queried again.
void MainViewController::reorderListsSortedByMatchCount()
{
    const QString byMatches = QStringLiteral("matchCount");
    if (storedSortKey(QStringLiteral("logsSortKey"), MainListColumns::kLogFirstUseSortKey, MainListColumns::logColumns())
        == byMatches)
        reloadLogsData();
    if (storedSortKey(QStringLiteral("clipsSortKey"), MainListColumns::kClipFirstUseSortKey,
                      MainListColumns::clipColumns())
        == byMatches)
        reloadClipsData();
}

QString MainViewController::storedSortKey(const QString& keyName, const QString& firstUseKey,
                                          const QList<MainListColumn>& columns)
{
    VividodiPrefs* prefs = myApp()->prefs();
    return MainListColumns::usableSortKey(columns, prefs ? prefs->stringForKey(keyName) : QString(), firstUseKey);
}

void MainViewController::reloadLogsData()
{
    const int filter = logFilterIndex();
    QVariantList rows;
    History* history = myApp()->myHistory();
    const QString project = currentProjectTitle();
    const qint64 projectID = history && !project.isEmpty() ? history->idForProjectNamed(project) : 0;
    if (projectID > 0) {
        VividodiPrefs* prefs = myApp()->prefs();
        const QString key = storedSortKey(QStringLiteral("logsSortKey"), MainListColumns::kLogFirstUseSortKey,
                                          MainListColumns::logColumns());
        const bool ascending = prefs ? prefs->booleanForKey(QStringLiteral("logsSortAscending")) : true;
        const double morning = myApp()->morningSecondsForDateStr(currentDateTitle());
        const QString dayClause = morning > 0 ? History::logDayWindowClauseForMorning(morning) : QString();
        rows = history->getIDsForShotsNotesWithProjectIDDateRangeStrSortByAscending(
            wantsTakes(filter), wantsNotes(filter), projectID, dayClause, key, ascending);
    }
    applyLogIDs(rows);

    const bool hasRows = !rows.isEmpty();
    m_outlets.logsTableView->setEnabled(hasRows);
    enableOrDisableLogsFrameRateBtn();
    m_outlets.noLogsDataLabel->setText(filter < m_noLogsDataMessagesArray.size() ? m_noLogsDataMessagesArray.at(filter)
                                                                                 : localized("NoLogData"));
    m_outlets.noLogsDataLabel->setHidden(hasRows);
    static const char* const kRowTitles[] = {"Shots", "Notes", "Items"};
    m_outlets.logRowsCountLabel->setText(countText(localized(kRowTitles[qBound(0, filter, 2)]), rows.size()));
}

void MainViewController::reloadClipsData()
{
    const int filter = clipFilterIndex();
    QVariantList ids;
    Clips* clips = myApp()->myClips();
    if (clips) {
        VividodiPrefs* prefs = myApp()->prefs();
        const QString key = storedSortKey(QStringLiteral("clipsSortKey"), MainListColumns::kClipFirstUseSortKey,
                                          MainListColumns::clipColumns());
        const bool ascending = prefs ? prefs->booleanForKey(QStringLiteral("clipsSortAscending")) : true;
        ids = clips->idsForPictureClipsSoundClipsSortedByAscending(wantsTakes(filter), wantsNotes(filter), key,
                                                                   ascending);
    }
    applyClipIDs(ids);

    const bool hasRows = !ids.isEmpty();
    m_outlets.clipsTableView->setEnabled(hasRows);
    enableOrDisableClipsDateBtn();
    m_outlets.clipsProjectLabel->setText(myApp()->prefs() ? myApp()->prefs()->currentClipsProject() : QString());
    m_outlets.clipRowsCountLabel->setText(countText(localized("Clips"), ids.size()));
    static const char* const kNoDataKeys[] = {"NoPictureClipData", "NoSoundClipData", "NoClipData"};
    m_outlets.noClipsDataLabel->setText(localized(kNoDataKeys[qBound(0, filter, 2)]));
    m_outlets.noClipsDataLabel->setHidden(hasRows);

    // A store with no clip at all forgets the last import; a filter that
    // only hides every clip leaves it alone.
    if (!hasRows && (!clips || clips->count() == 0)) {
        saveCurrentClipsFilePref(QString());
        const QString folder = QDir(HistoryUtils::dataFolderPath()).filePath(QStringLiteral("FCPX Import"));
        if (QFileInfo::exists(folder))
            HistoryUtils::deleteFileAtPath(folder);
    }
}

void MainViewController::refreshMatchLabels()
{
    ClipLogMatches* matches = myApp()->myClipLogMatches();
    const int filter = logFilterIndex();
    QString logText;
    QString clipText;
    if (matches) {
        switch (filter) {
        case 0:
            logText = countText(localized("MatchedClips"), matches->countAllClipShotMatches());
            clipText = countText(localized("MatchedShots"), matches->countAllShotMatches());
            break;
        case 1:
            logText = countText(localized("MatchedClips"), matches->countAllClipNoteMatches());
            clipText = countText(localized("MatchedNotes"), matches->countAllNoteMatches());
            break;
        default:
            logText = countText(localized("MatchedClips"), matches->countAllClipMatches());
            clipText = QStringLiteral("%1: %2   %3: %4")
                           .arg(localized("MatchedShots"))
                           .arg(matches->countAllShotMatches())
                           .arg(localized("Notes"))
                           .arg(matches->countAllNoteMatches())
                           .toUpper();
            break;
        }
    }
    m_outlets.logMatchCountLabel->setText(logText);
    m_outlets.clipMatchCountLabel->setText(clipText);

    // Timed notes match without a tolerance or the end-time options.
    const bool notesOnly = filter == 1;
    const MainViewOutlets& o = m_outlets;
    for (QWidget* control : {static_cast<QWidget*>(o.shotClipMatchToleranceLabel),
                             static_cast<QWidget*>(o.shotClipMatchToleranceField),
                             static_cast<QWidget*>(o.shotClipMatchToleranceStepper), static_cast<QWidget*>(o.secondsLabel),
                             static_cast<QWidget*>(o.strictShotMatchingCbox),
                             static_cast<QWidget*>(o.ignoreEndTCMatchingCbox)})
        control->setHidden(notesOnly);
    for (QWidget* control : {static_cast<QWidget*>(o.shotClipMatchToleranceField),
                             static_cast<QWidget*>(o.shotClipMatchToleranceStepper),
                             static_cast<QWidget*>(o.strictShotMatchingCbox),
                             static_cast<QWidget*>(o.ignoreEndTCMatchingCbox)})
        control->setEnabled(!notesOnly);
}

// ---- The tolerance field -------------------------------------------------------------------------

bool MainViewController::textViewShouldChangeTextInRangeReplacementString(int start, int length,
                                                                           const QString& replacement) const
{
    Q_UNUSED(start);
    Q_UNUSED(length);
    if (replacement.isEmpty())
        return true;
    for (const QChar c : replacement) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return true;
    }
    return false;
}

bool MainViewController::controlTextViewDoCommandBySelector(const QString& selector)
{
    VellNSTextField* field = m_outlets.shotClipMatchToleranceField;
    if (selector == QLatin1String("insertNewline:") || selector == QLatin1String("insertTab:")
        || selector == QLatin1String("cancelOperation:")) {
        field->clearFocus();
        controlTextDidEndEditing();
        return true;
    }
    if (selector == QLatin1String("delete:")) {
        field->clear();
        return true;
    }
    return false;
}

void MainViewController::controlTextDidChange()
{
    VellNSTextField* field = m_outlets.shotClipMatchToleranceField;
    QString text = field->text();
    if (text.size() >= 3)
        text = text.right(3);
    const qint64 maximum = m_outlets.shotClipMatchToleranceStepper->maxValue();
    if (text.toLongLong() > maximum)
        text = QString::number(maximum);
    if (text != field->text())
        field->setText(text);
    refreshStepperForTextField();
}

void MainViewController::controlTextDidEndEditing()
{
    refreshStepperForTextField();
}

void MainViewController::textFieldGotFocus(QObject* field)
{
    if (field != m_outlets.shotClipMatchToleranceField)
        return;
    refreshStepperForTextField();
    performAfterDelay(kControlReloadDelay, [this] { selectAllTextInField(); });
}

void MainViewController::selectAllTextInField()
{
    VellNSTextField* field = m_outlets.shotClipMatchToleranceField;
    field->end(false);
    field->selectAll();
}

void MainViewController::refreshStepperForTextField()
{
    m_outlets.shotClipMatchToleranceStepper->setIntegerValue(m_outlets.shotClipMatchToleranceField->text().toLongLong());
    shotClipMatchToleranceChanged();
}

// ---- Titles and the split view -----------------------------------------------------------------------

void MainViewController::localizeLabelTitleBaseSubTitleBase(QWidget* widget, const QString& titleKey,
                                                            const QString& subtitleKey)
{
    auto* label = qobject_cast<QLabel*>(widget);
    if (!label)
        return;
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(17);
    label->setFont(font);
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("%1 <span style=\"font-weight:normal; font-size:13px\">%2</span>")
                       .arg(NSLocalizedString(titleKey).toHtmlEscaped(), NSLocalizedString(subtitleKey).toHtmlEscaped()));
}

int MainViewController::splitViewConstrainMinCoordinate()
{
    return MainViewLayout::kMinTopHeight;
}

int MainViewController::splitViewConstrainMaxCoordinate(int height)
{
    return height - MainViewLayout::kMinBottomHeight;
}
