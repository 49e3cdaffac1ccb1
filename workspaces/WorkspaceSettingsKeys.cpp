// The keys a workspace file keeps, by category and type. The list is shared
// with the companion app's workspace files: a key's category decides which
// settings a load of chosen categories brings back.

#include "WorkspaceSettings.h"

#include <QSet>

namespace {

// A scoped enum lets the compiler catch a misspelt type in the table below, which a plain text
// wouldn't. A new value also needs a case in typeText and a branch in both savePrefsForContext and
// storeCurrentRowIn.
enum class SettingType { Bool, Int, Float, Double, Str, Data };

// Gives the text that goes into a row's type column and that the saving and loading code compares
// letter by letter. If one of these texts changed, rows already written with the old one would
// match no branch on loading, and their settings would stay as they are.
QString typeText(SettingType type)
{
    switch (type) {
    case SettingType::Bool:
        return QStringLiteral("bool");
    case SettingType::Int:
        return QStringLiteral("int");
    case SettingType::Float:
        return QStringLiteral("float");
    case SettingType::Double:
        return QStringLiteral("double");
    case SettingType::Str:
        return QStringLiteral("str");
    case SettingType::Data:
        return QStringLiteral("data");
    }
    // The six cases all return, so this is reached only for a value outside them. Its null text
    // matches no branch of savePrefsForContext, and the keys of such a group would not be written.
    return QString();
}

// One entry of the table: keys that share a category and a type. The pointers refer to string
// literals, which last for the whole program, so nothing is owned or freed here.
struct KeyGroup {
    const char* category;
    SettingType type;
    const char* keys; // separated by blanks
};

// The order here is the order of the rows in a saved file. The type picks the user-defaults getter
// and the stored type text, so moving a key to another type changes how its value is written. A
// category has one group for each type it uses, and its name is in lower case, as save() stores
// it. Adjacent literals are joined without a separator: without the blank after
// "clapperHingeOnRight" the list would hold one key "clapperHingeOnRightshowBtnsInTolvaneRows" in
// place of two. A key listed twice would be saved as two rows.
const KeyGroup kGroups[] = {
    {"appearance", SettingType::Bool,
        "hideGhostedDigits showFlashGraphicName useRedSoundTrackBtns clapperHingeOnRight "
        "showBtnsInTolvaneRows showSlateMirrorBtn showSlateTimecodeZoomBtn showStartPlaybackBtn "
        "showCurrentMarkerCue wideTabbarButtons showtabBadges"},
    {"appearance", SettingType::Int,
        "datePickerFormatChoice soundTracksLayoutMode armTrackColorState scriptSceneNumTextSize"},
    {"appearance", SettingType::Float,
        "flasherDuration findLocationInterval scriptLineWidthPolygon scriptLineWidthCircle "
        "scriptLineWidthSquare scriptLineWidthPolyline scriptLineWidthLine scriptLineWidthMarker "
        "scriptLineWidthInk scriptFreeTextFontSize scriptSingleCamLineThickness scriptMultiCamLineThickness "
        "scriptSingleCamLineSpacing scriptMultiCamLineSpacing scriptPageCountToERT"},
    {"appearance", SettingType::Str,
        "backgroundKind clapperHingeImageName clapperImageNameBot clapperImageNameTop clapperTopCaption "
        "clapperSoundFileName colorChartGraphicName flasherGraphicGuiName flasherGraphicName "
        "focusCardGraphicName fontName grayCardGraphicName slateBackgroundImage textColorName "
        "timeCodeColorName timeCodeFontName scriptFreeTextFontName scriptTramlinePlacement "
        "scriptTimecodeFontName scriptStopwatchFontName scriptSceneNumFontName scriptSceneNumHexColor "
        "singleCamTramlineFontName multiCamTramlineFontName"},
    {"behavior", SettingType::Bool,
        "adaptiveLayoutEnabled showTabsEverywhere showTabsInVividodi showTabsInScriptMarkup "
        "clapperAutoIncrementFilename clapperAutoIncrementFilenameFT clapperAutoIncrementSlate "
        "clapperAutoIncrementSlateFT clapperAutoIncrementTake clapperAutoIncrementTakeFT clapperDelay "
        "clapperMotionDetection clapperPrefixTakeWithFT clapperSuffixTakeWithX clapperResetsTimecode "
        "clapperSaveHistoryForFT clapperShotEndPausesTimecode clapperShotEndShowsSlate clapperShowClapGraphic "
        "clapperShowFlasher clapperShowLeaderBeforeClap clapperShowLeaderRoll clapperShowEndRoll "
        "clapperShowTailSticks clapperShowTimecode clapperZoomTimecode clapperShowUserBits "
        "clapperSoundDetection clapperUnarmedDetection clapperSoundEffects clapperTimecodeFreeze "
        "clapperTriggerKind clapperLabelForMOS clapperVerticalForMOS clapperSoundFilesForMOS confirmShotEnd "
        "confirmSecondSticks lockDataInput preventSleep customScreenBrightness resetTake resetTakeForSlate "
        "resetSlate resetSlateForScene speakCredits speakCreditsBeforeClap speakEndCredits useNatoPhonetics "
        "fieldLabelsOnDeneckeSlate inverseLabelsOnDeneckeSlate appendMOStoDeneckeIdleText clapperSoundForMOS "
        "scriptScrollVert scriptScrollContinuous scriptTramlinePublicSingleCam scriptMultiCamUseCameraColor "
        "scriptWarnTooManyCameras scriptSingleCamSquiggleJagged scriptMultiCamSquiggleJagged "
        "scriptTramlinePublicMultiCam scriptAutoShowRatings useAbbrevInMergedNames suggestScriptPDFRename "
        "acceptCameraSlateData controlSyncedCameras syncedCamerasStartShots syncedCamerasStartMultiCamShots "
        "syncedCamerasStopMultiCamShots sendXMLtoHAL saveXMLtoFolder adjustSoundRecorderDateTime "
        "scriptShotsFromAnyTab scriptNotesInlineEditing scriptNotesAdjustTextSize "
        "scriptClearCamDataForTakeEnd scriptClearCamDataForSceneChange scriptNewSceneClearsSetup "
        "scriptNewSceneResetsTake scriptNewSetupResetsTake scriptFacingDayDateTime scriptEditorsDayDateTime "
        "scriptEditorsTakeNotes scriptEditorsSetupCounts scriptWildlineCounts scriptProgressSceneNotes "
        "scriptFacingNoteLineBreaks scriptEditorsNoteLineBreaks scriptFacingNoteImages "
        "scriptBuildFacingNoteImages scriptEditorsNoteImages scriptBookmarkFacingPages "
        "scriptFacingSceneBreaks scriptEditorsSceneBreaks scriptShowAllCameraFields scriptBreakdownPageBreaks "
        "scriptBreakdownPageBreaksVertical scriptBreakdownPageHeaders scriptShowHideBars "
        "scriptShowStripPageNumbers scriptSelectionToolLock scriptBreakdownLoggedData scriptBreakdownStoryDay "
        "scriptBreakdownTimings scriptBreakdownElementsAllCaps scriptBreakdownActorsAllCaps "
        "scriptBreakdownCastAllCaps scriptBreakdownCast scriptBreakdownCastUnderlines "
        "scriptBreakdownPageCounts scriptBreakdownPopulateTOD scriptToolbarPosition nonProjectPDFsInBackups "
        "archivesInCloudBackups imageSoundFilesInBackup scriptStopwatchAutoStart scriptStopwatchAutoStop "
        "scriptStopwatchAutoClear scriptStopwatchAutoSave scriptStopwatchAutoSaveLaps "
        "scriptStopwatchAutoReset scriptShowLapNoteEditorSwitch scriptPrefixLapsWithTake "
        "scriptStopwatchOmitHours fcp7markerColorsForPremiere vfxShot scriptBreakdownTitleForTiming "
        "scriptBreakdownTitleForPreProd scriptBreakdownTitleForProgress scriptMoreScenesAllSetups "
        "otherProjectPDFsInBackups scriptSingleTramLabelPrefix scriptMultiTramLabelPrefix"},
    {"behavior", SettingType::Int,
        "scriptBreakdownReportSortBy scriptSplitToolbarsMode scriptOfferBreakdownData prerollBeepsCount "
        "creditsShowType scriptStopwatchTextSize scriptTimecodeTextSize scriptSingleCamTextSize "
        "scriptSingleCamSquiggleStyle scriptMultiCamSquiggleStyle scriptSingleCamDashSpacing "
        "scriptMultiCamDashSpacing scriptMultiCamTextSize scriptShowPageArrows scriptLayersFooterVisibility "
        "scriptBreakdownLayersFooterVisibility scriptReportCamerasLayout scriptPageMode "
        "scriptFacingTimecodeStyle scriptEditorsTimecodeStyle scriptFacingNoteImagesStyle "
        "scriptBuildFacingNoteImagesStyle scriptEditorsNoteImagesStyle"},
    {"behavior", SettingType::Float,
        "CVF1ThumbnailScale CVScriptThumbnailScale creditsSticksUpDuration creditsDuration "
        "creditsShotEndsDuration creditsVoicePitch creditsVoiceRate prerollBeepsDuration prerollDuration "
        "songDelayDuration timecodeFreezeDuration clapperSoundDetectSensitivity "
        "clapperMotionDetectSensitivity screenBrightnessSlate screenBrightnessElsewhere "
        "screenBrightnessClapper"},
    {"behavior", SettingType::Str,
        "scriptSingleCamBubbleShape scriptMultiCamBubbleShape scriptRulerLineHexColor "
        "scriptBreakdownIncludedElements scriptBreakdownSearchScope scriptSaveVideoScreens "
        "creditsVoiceLanguageCode listForVividodiL listForVividodiP listForVividodiA listForVividodiT "
        "scriptPencilActionName"},
    {"history", SettingType::Bool,
        "clearSoundNotes compressReports dontSaveShotsToHistory fcpxExportCompoundClips fcpxExportForTCtracks "
        "findLocationOnAppOpen findLocationOnClap findLocationAtInterval findLocations logOnlyMode "
        "saveHTMLasPDF htmlReportNoteLineBreaks stripFilenamesInReportNotes saveToCameraRoll "
        "sceneArrowsInSoundReports trackArrowsInSoundReports useMyInfoInReports useShortReportFilenames "
        "pdfPortraitPage pdfLeftMargins hideSoundTracksInHistory"},
    {"history", SettingType::Int,
        "historyReportAction historyUndoMaxAgeDays historyUndoMaxDepth historyUndoMaxMB pdfPageSizeChoice "
        "slateCopyAction notesTimeDisplayMode"},
    {"history", SettingType::Str,
        "defaultNoteColorName scriptSceneNoteColorName scriptTakeNoteColorName historyAvidVideoFormat "
        "historyEmailFiles historyEmailFormat historyEmailScope saveClapperNotes afterSavingNotes "
        "xmlFCPexport xmlMarkersStickTo fcpxmlVersion"},
    {"snippets", SettingType::Bool,
        "showSnippetBtnsInNotes snippetAbbreviations snippetAskYet snippetBtnsAddReturns snippetExpansions "
        "snippetGroupChangesDefault"},
    {"timecode", SettingType::Bool,
        "autoEndWhenCameraEnds autoStartWhenCameraStarts chatEnabled chatNotifications ltcHeadphoneAutoJam "
        "ltcHeadphoneAutoReceive ltcSourceIsTapeBasedCamera sendMultiCamSlateData shouldSendWiFiData "
        "wifiRemoteHostData shouldReceiveWiFiData wifiAutoReceive wifiAutoReconnect wtsShouldSendCredits "
        "showBuddyLEDs showBuddyName useBuddyBlinkNetwork vividodiPreRollSeconds songMarkerStepValue"},
    {"timecode", SettingType::Int,
        "canHostRemoteControl audioChannelsForLTC chatTextSize soundRecorderInitialSync"},
    {"timecode", SettingType::Float,
        "autoShotIgnoreDuration"},
    {"timecode", SettingType::Double,
        "hostSyncDriftSeconds sendLTCcalibration tentacleTCcalibration"},
    {"timecode", SettingType::Data,
        "cvcKnownPeersData"},
};

// Flattens the groups into one entry for each key, in the order of the table. The "timecode" group
// of type Double, for example, yields three entries with the texts "timecode" and "double", named
// "hostSyncDriftSeconds", "sendLTCcalibration" and "tentacleTCcalibration".
QList<WorkspaceSettings::SavedSetting> buildSavedSettings()
{
    QList<WorkspaceSettings::SavedSetting> settings;
    for (const KeyGroup& group : kGroups) {
        const QString category = QLatin1String(group.category);
        const QString type = typeText(group.type);
        // SkipEmptyParts lets a doubled blank, or one at the end of a list, pass without making a
        // key with no name. The parts must stay owned strings: the text they are cut from is a
        // temporary that need not outlive the split, so views into it could dangle.
        for (const QString& key : QString::fromLatin1(group.keys).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            settings.append({category, type, key});
    }
    return settings;
}

} // namespace

// Returns the same list on every call, by reference to an object that lives until the program
// ends. savePrefsForContext walks it to write the rows, and isSavedSettingName builds its set from
// it, so a key added to the table is both written and accepted on loading with no further change.
const QList<WorkspaceSettings::SavedSetting>& WorkspaceSettings::savedSettings()
{
    // Built on the first call, not at program start, so it doesn't depend on the order in which
    // source files are initialised. C++ runs the initialisation of a local static once, even when
    // several threads arrive together.
    static const QList<SavedSetting> settings = buildSavedSettings();
    return settings;
}

// Decides which rows storeCurrentRowIn may put into the user defaults. The match is exact and
// case-sensitive: "fontName" is accepted, "fontname" is not.
bool WorkspaceSettings::isSavedSettingName(const QString& name)
{
    // The lambda is called on the spot, so the set is filled once, at the first question. A load
    // asks once for each row, and a hash set answers without searching the whole list each time.
    static const QSet<QString> names = [] {
        QSet<QString> all;
        for (const SavedSetting& setting : savedSettings())
            all.insert(setting.name);
        // savePrefsForContext writes this key for the shared data file without taking it from the
        // list. Without this line storeCurrentRowIn would log and skip the address on loading.
        all.insert(QStringLiteral("historyEmailAddress"));
        return all;
    }();
    return names.contains(name);
}
