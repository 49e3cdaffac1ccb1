#include "ExportViewController.h"

#include "AppServices.h"
#include "ClipLogMatches.h"
#include "DesktopServices.h"
#include "History.h"
#include "LocalizedStrings.h"
#include "Projects.h"
#include "TouchBarIdentifiers.h"
#include "VividodiAppDelegate.h"
#include "VividodiPrefs.h"

#include <QFileInfo>

namespace {

// The sequence kinds in the order the sheet lists them.
const QList<ExportViewController::SequenceKind> kSequenceKinds = {
    {"allFavoritesCbox", "allFavoritesBadge", "AllFavorites", ClipLogMatches::Favorite, false},
    {"eachLocationCbox", "eachLocationBadge", "EachLocationKeyword", ClipLogMatches::ListL, false},
    {"eachActivityCbox", "eachActivityBadge", "EachActivityKeyword", ClipLogMatches::ListA, false},
    {"eachTopicCbox", "eachTopicBadge", "EachTopicKeyword", ClipLogMatches::ListT, false},
    {"eachPersonCbox", "eachPersonBadge", "EachPersonKeyword", ClipLogMatches::PersonList, false},
    {"eachPersonsActivityCbox", "eachPersonsActivityBadge", "EachPersonsActivityKeyword", ClipLogMatches::ListA, true},
    {"eachPersonsTopicCbox", "eachPersonsTopicBadge", "EachPersonsTopicKeyword", ClipLogMatches::ListT, true},
};

// The catalogue's keyword categories, which the four segments show.
const QStringList kKeywordCategories = {QStringLiteral("Slate"), QStringLiteral("Camera"), QStringLiteral("Project"),
                                        QStringLiteral("Sound")};

QString localized(const char* key)
{
    return NSLocalizedString(QString::fromLatin1(key));
}

} // namespace

const QList<ExportViewController::SequenceKind>& ExportViewController::sequenceKinds()
{
    return kSequenceKinds;
}

const QStringList& ExportViewController::checkboxKeys()
{
    static const QStringList keys = [] {
        QStringList list{QStringLiteral("autoExportCbox")};
        for (const SequenceKind& kind : kSequenceKinds)
            list << QString::fromLatin1(kind.checkbox);
        list << QStringLiteral("lowerThirdsCbox") << QStringLiteral("lowerThirdsSubTitleCbox");
        return list;
    }();
    return keys;
}

ExportViewController::ExportViewController(QObject* parent)
    : QObject(parent)
{
    viewDidLoad();
}

ExportViewController::~ExportViewController() = default;

// ---- Life of the sheet --------------------------------------------------------------

void ExportViewController::viewDidLoad()
{
    const std::pair<const char*, const char*> texts[] = {
        {"exportBtn", "ExportFCPXML"},
        {"cancelBtn", "Close"},
        {"checkAllBtn", "CheckAll"},
        {"checkNoneBtn", "CheckNone"},
        {"autoExportCbox", "AutoExportXMLtoFCPX"},
        {"watchFolderCbox", "AutoImportXMLfromWatchFolder"},
        {"lowerThirdsCbox", "CreateLowerThirdTitles"},
        {"lowerThirdsSubTitleCbox", "WithSecondTeirTextForByline"},
        {"switchAnglesRadio", "SwitchAnglesAtClipBreaks"},
        {"firstAngleRadio", "AlwaysUseTheFirstAngle"},
        {"listNamesRadio", "UseListNames"},
        {"snippetGroupsRadio", "UseSnippetGroupNames"},
        {"sequencesLabel", "CreateSequencesFor"},
        {"sequenceGroupsLabel", "SequenceEventTitles"},
        {"multicamOptionsLabel", "MultiCamClipOptions"},
        {"automationLabel", "Automation"},
        {"subclipsCountLabel", "SubclipCountsRequired"},
        {"keywordsLabel", "CreateKeywordCollections"},
        {"lowerThirdsDurationLabel", "Seconds"},
    };
    for (const auto& [control, key] : texts)
        m_texts.insert(QString::fromLatin1(control), localized(key));
    for (const SequenceKind& kind : kSequenceKinds)
        m_texts.insert(QString::fromLatin1(kind.checkbox), localized(kind.titleKey));
    m_texts.insert(QStringLiteral("sequenceCountsLabel"), localized("Sequences").toUpper());
    m_texts.insert(QStringLiteral("shotCountLabel"), localized("Shots").toUpper());

    m_keywordSegmentLabels.clear();
    for (const QString& category : kKeywordCategories)
        m_keywordSegmentLabels << NSLocalizedString(category);
    m_keywordCategoriesArray = kKeywordCategories;
    m_badgeTitles.clear();
}

void ExportViewController::viewWillAppear()
{
    m_visible = true;
    loadPrefs();
    refreshWatchFolderUI();
    reloadData();
    refreshSequenceCountBadges();
    refreshShotCountBadge();
    refreshListTitleToolTips();
    emit changed();
}

void ExportViewController::viewDidAppear() {}

void ExportViewController::viewWillDisappear()
{
    m_visible = false;
}

void ExportViewController::refreshLightOrDarkMode()
{
    // The window takes the application's palette; the rows' greys follow
    // isDarkMode when the list is drawn again.
    reloadData();
}

// ---- Settings ------------------------------------------------------------------------

qint64 ExportViewController::integerSetting(const QString& key) const
{
    VividodiPrefs* prefs = myApp()->prefs();
    return prefs ? prefs->integerForKey(key) : 0;
}

void ExportViewController::setIntegerSetting(const QString& key, qint64 value)
{
    if (VividodiPrefs* prefs = myApp()->prefs())
        prefs->setIntegerForKey(value, key);
}

void ExportViewController::loadPrefs()
{
    for (const QString& key : checkboxKeys())
        m_checkboxStates.insert(key, integerSetting(key) != 0 ? 1 : 0);
    refreshLowerThirdsSubTitleCbox();
    m_multiCamAngles = integerSetting(QStringLiteral("multiCamAngles"));
    m_sequenceEventTitles = integerSetting(QStringLiteral("sequenceEventTitles"));
    m_subclipsCount = qBound<qint64>(kMinSubclipsCount, integerSetting(QStringLiteral("subclipsCount")),
                                     kMaxSubclipsCount);
    m_lowerThirdsDuration = qBound<qint64>(kMinLowerThirdsDuration,
                                           integerSetting(QStringLiteral("lowerThirdsDuration")),
                                           kMaxLowerThirdsDuration);
    emit changed();
}

void ExportViewController::refreshLowerThirdsSubTitleCbox()
{
    m_lowerThirdsSubTitleEnabled = integerSetting(QStringLiteral("lowerThirdsCbox")) == 1;
}

// ---- Tooltips and badges -------------------------------------------------------------

void ExportViewController::refreshListTitleToolTips()
{
    QStringList titles{localized("Locations"), localized("People"), localized("Activities"), localized("Topics")};
    History* history = myApp()->myHistory();
    VividodiPrefs* prefs = myApp()->prefs();
    if (history && prefs && history->myProjects()) {
        const qint64 projectID = history->idForProjectNamed(prefs->currentProjectNameStr());
        const QVariantMap groups = history->myProjects()->vividodiListGroupsDictForProjectID(projectID);
        const char* const lists[] = {"L", "P", "A", "T"};
        for (int i = 0; i < 4; ++i) {
            const QString own = groups.value(QLatin1String(lists[i])).toString();
            if (!own.isEmpty())
                titles[i] = own;
        }
    }
    m_toolTips.insert(QStringLiteral("snippetGroupsRadio"), titles.join(QLatin1Char('\n')));
    m_toolTips.insert(QStringLiteral("listNamesRadio"), localized("UseListNamesToolTip"));
}

void ExportViewController::refreshSequenceCountBadges()
{
    ClipLogMatches* matches = myApp()->myClipLogMatches();
    for (const SequenceKind& kind : kSequenceKinds) {
        qint64 count = 0;
        QString tip;
        if (matches) {
            count = kind.person ? matches->countPersonSequencesForNoteTypeSubClipsMinimum(kind.noteType, m_subclipsCount)
                                : matches->countSequencesForNoteTypeSubClipsMinimum(kind.noteType, m_subclipsCount);
            tip = kind.person ? matches->personToolTipTextForNoteTypeSubClipsMinimum(kind.noteType, m_subclipsCount)
                              : matches->toolTipTextForNoteTypeSubClipsMinimum(kind.noteType, m_subclipsCount);
        }
        m_badgeTitles.insert(QString::fromLatin1(kind.badge), QString::number(count));
        m_toolTips.insert(QString::fromLatin1(kind.badge), tip);
    }
    refreshExportBtn();
}

void ExportViewController::refreshShotCountBadge()
{
    ClipLogMatches* matches = myApp()->myClipLogMatches();
    m_badgeTitles.insert(QStringLiteral("shotCountBadge"), QString::number(matches ? matches->countAllShotMatches() : 0));
}

void ExportViewController::refreshExportBtn()
{
    ClipLogMatches* matches = myApp()->myClipLogMatches();
    m_exportEnabled = matches && matches->canExportXML();
    emit changed();
}

// ---- Keyword check list --------------------------------------------------------------

QString ExportViewController::categoryStr() const
{
    if (m_selectedKeywordSegment < 0 || m_selectedKeywordSegment >= m_keywordCategoriesArray.size())
        return QString();
    return m_keywordCategoriesArray.at(m_selectedKeywordSegment);
}

void ExportViewController::reloadData()
{
    m_dataArray.clear();
    m_guinamesArray.clear();
    if (HistoryFields* fields = myApp()->myHistoryFields()) {
        const QString category = categoryStr();
        m_dataArray = fields->sortedArrayForContextCategory(QStringLiteral("k"), category);
        m_guinamesArray = fields->sortedGUInamesArrayForContextCategoryEnabledOnlyIncludeSoundIncludeScript(
            QStringLiteral("k"), category, HistoryFields::Rows::All, HistoryFields::SoundRows::Include,
            HistoryFields::ScriptRows::Include);
    }
    emit changed();
}

std::optional<QColor> ExportViewController::rowBackgroundForRowDarkMode(int row, bool darkMode)
{
    if (!darkMode)
        return std::nullopt;
    const int grey = row % 2 == 1 ? 20 : 36;
    return QColor(grey, grey, grey);
}

void ExportViewController::keywordsSegCtlAction(int segment)
{
    m_selectedKeywordSegment = segment;
    reloadData();
}

void ExportViewController::keywordCheckboxAction(int row, bool on)
{
    if (row < 0 || row >= m_dataArray.size())
        return;
    if (HistoryFields* fields = myApp()->myHistoryFields())
        fields->enableForFilename(on, m_dataArray.at(row).filename);
    // The list shown keeps its rows; only the one switch changed.
    m_dataArray[row].enabled = on;
}

void ExportViewController::checkAllBtnAction()
{
    if (HistoryFields* fields = myApp()->myHistoryFields())
        fields->enableForAllRecordsInContextCategory(true, QStringLiteral("k"), categoryStr());
    reloadData();
}

void ExportViewController::checkNoneBtnAction()
{
    if (HistoryFields* fields = myApp()->myHistoryFields())
        fields->enableForAllRecordsInContextCategory(false, QStringLiteral("k"), categoryStr());
    reloadData();
}

bool ExportViewController::validateMenuItem(const QString& action) const
{
    return action == QLatin1String("selectAll") || action == QLatin1String("selectNone");
}

bool ExportViewController::performMenuCommand(const QString& action)
{
    if (action == QLatin1String("selectAll"))
        checkAllBtnAction();
    else if (action == QLatin1String("selectNone"))
        checkNoneBtnAction();
    else
        return false;
    return true;
}

// ---- Sequence options ----------------------------------------------------------------

void ExportViewController::sequenceCboxAction(const QString& key, bool on)
{
    setIntegerSetting(key, on ? 1 : 0);
    m_checkboxStates.insert(key, on ? 1 : 0);
    refreshExportBtn();
}

void ExportViewController::saveSequencePrefsForCheckboxState(int state)
{
    for (const SequenceKind& kind : kSequenceKinds)
        setIntegerSetting(QString::fromLatin1(kind.checkbox), state != 0 ? 1 : 0);
}

void ExportViewController::selectAllSequencesBtnAction()
{
    saveSequencePrefsForCheckboxState(1);
    loadPrefs();
}

void ExportViewController::selectNoneSequencesBtnAction()
{
    saveSequencePrefsForCheckboxState(0);
    loadPrefs();
}

void ExportViewController::lowerThirdsCboxAction(bool on)
{
    setIntegerSetting(QStringLiteral("lowerThirdsCbox"), on ? 1 : 0);
    m_checkboxStates.insert(QStringLiteral("lowerThirdsCbox"), on ? 1 : 0);
    refreshLowerThirdsSubTitleCbox();
    emit changed();
}

void ExportViewController::lowerThirdsSubTitleCboxAction(bool on)
{
    setIntegerSetting(QStringLiteral("lowerThirdsSubTitleCbox"), on ? 1 : 0);
    m_checkboxStates.insert(QStringLiteral("lowerThirdsSubTitleCbox"), on ? 1 : 0);
    emit changed();
}

void ExportViewController::subclipsCountStepperAction(qint64 value)
{
    m_subclipsCount = qBound<qint64>(kMinSubclipsCount, value, kMaxSubclipsCount);
    setIntegerSetting(QStringLiteral("subclipsCount"), m_subclipsCount);
    refreshSequenceCountBadges();
}

void ExportViewController::lowerThirdsDurationStepperAction(qint64 value)
{
    m_lowerThirdsDuration = qBound<qint64>(kMinLowerThirdsDuration, value, kMaxLowerThirdsDuration);
    setIntegerSetting(QStringLiteral("lowerThirdsDuration"), m_lowerThirdsDuration);
    emit changed();
}

void ExportViewController::saveSequenceEventTitlesInteger(qint64 value)
{
    m_sequenceEventTitles = value;
    setIntegerSetting(QStringLiteral("sequenceEventTitles"), value);
    emit changed();
}

void ExportViewController::saveMultiCamAngleInteger(qint64 value)
{
    m_multiCamAngles = value;
    setIntegerSetting(QStringLiteral("multiCamAngles"), value);
    emit changed();
}

// ---- Watch folder and automation -----------------------------------------------------

void ExportViewController::refreshWatchFolderUI()
{
    VividodiPrefs* prefs = myApp()->prefs();
    const QString folder = prefs ? prefs->watchFolderPath() : QString();
    m_toolTips.insert(QStringLiteral("autoExportCbox"), localized("AutoExportXMLtoolTip"));
    m_toolTips.insert(QStringLiteral("watchFolderCbox"), localized("ChooseWatchFolderMsg"));
    m_toolTips.insert(QStringLiteral("watchFolderFinderBtn"), folder);
    if (!folder.isEmpty()) {
        m_checkboxStates.insert(QStringLiteral("watchFolderCbox"), 1);
        m_watchFolderFinderShown = true;
        m_autoExportEnabled = !m_editingApplicationPresent || m_editingApplicationPresent();
        if (!m_autoExportEnabled) {
            m_checkboxStates.insert(QStringLiteral("autoExportCbox"), 0);
            setIntegerSetting(QStringLiteral("autoExportCbox"), 0);
        }
    } else {
        m_checkboxStates.insert(QStringLiteral("watchFolderCbox"), 0);
        m_watchFolderFinderShown = false;
        m_autoExportEnabled = false;
    }
    emit changed();
}

void ExportViewController::watchFolderCboxAction()
{
    VividodiPrefs* prefs = myApp()->prefs();
    if (prefs && !prefs->watchFolderPath().isEmpty()) {
        myApp()->saveNewWatchFolderPath(QString());
        refreshWatchFolderUI();
        return;
    }
    chooseWatchFolder();
}

void ExportViewController::watchFolderFinderBtnAction()
{
    VividodiPrefs* prefs = myApp()->prefs();
    const QString folder = prefs ? prefs->watchFolderPath() : QString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        DesktopServices::openWithDefaultApplication(folder);
        return;
    }
    chooseWatchFolder();
}

void ExportViewController::autoExportCboxAction(bool on)
{
    setIntegerSetting(QStringLiteral("autoExportCbox"), on ? 1 : 0);
    m_checkboxStates.insert(QStringLiteral("autoExportCbox"), on ? 1 : 0);
    emit changed();
}

void ExportViewController::chooseWatchFolder()
{
    if (m_sheetEnder)
        m_sheetEnder(kCancelReturnCode);
    if (m_watchFolderChooser)
        m_watchFolderChooser();
}

// ---- Ending the sheet ----------------------------------------------------------------

void ExportViewController::exportBtnAction()
{
    endSheetAndSend(kExportReturnCode, QStringLiteral("exportXML"));
}

void ExportViewController::cancelBtnAction()
{
    endSheetAndSend(kCancelReturnCode, QStringLiteral("exportWindowCancelled"));
}

void ExportViewController::endSheetAndSend(int result, const QString& actionName)
{
    // The delegate may let this controller go when it hears the action.
    const ActionsDelegateHandle delegate = m_actionsDelegate;
    if (m_sheetEnder)
        m_sheetEnder(result);
    delegate.send(actionName, QString());
}

// ---- The strip of shortcut buttons ----------------------------------------------------------------

std::optional<QStringList> ExportViewController::makeTouchBar()
{
    if (!VividodiAppDelegate::hasTouchBarAPI())
        return std::nullopt;
    using namespace TouchBarIdentifiers;
    const auto id = [](const char* suffix) { return identifier(QLatin1String(suffix)); };
    return QStringList{kFlexibleSpace,       id(".export.seq.label"), id(".export.seq.all"),
                       id(".export.seq.none"), kFlexibleSpace,        id(".export.key.label"),
                       id(".export.key.all"),  id(".export.key.none"), kFlexibleSpace,
                       kOtherItemsProxy};
}

std::optional<TouchBarItem> ExportViewController::makeTouchbarItemForIdentifier(const QString& identifier)
{
    const QString suffix = TouchBarIdentifiers::suffixOf(identifier);
    const auto is = [&suffix](const char* name) { return suffix == QLatin1String(name); };
    const auto label = [&identifier](const char* titleKey) {
        return VividodiAppDelegate::makeTouchBarLabelItemWithTitleIdentifier(localized(titleKey), identifier);
    };
    const auto button = [&identifier](const char* titleKey, std::function<void()> action) {
        return VividodiAppDelegate::makeTouchBarItemForBtnIdentifier(localized(titleKey), QString(), true,
                                                                    std::move(action), identifier);
    };
    if (is(".export.seq.label"))
        return label("Sequences");
    if (is(".export.key.label"))
        return label("Keywords");
    if (is(".export.seq.all"))
        return button("CheckAll", [this] { selectAllSequencesBtnAction(); });
    if (is(".export.seq.none"))
        return button("CheckNone", [this] { selectNoneSequencesBtnAction(); });
    if (is(".export.key.all"))
        return button("CheckAll", [this] { checkAllBtnAction(); });
    if (is(".export.key.none"))
        return button("CheckNone", [this] { checkNoneBtnAction(); });
    return std::nullopt;
}
