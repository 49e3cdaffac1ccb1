// Maintenance of the companion catalogue as a whole: the reset to factory
// values, the sanity check that repairs empty or out-of-range values, and the
// restore from a settings file. Every value goes through the properties'
// setters, so secrets reach the keychain and mapped values stay mapped.

#include "CorvantidePrefs.h"

#include "LocalizedStrings.h"
#include "UserDefaults.h"
#include "VellUtilsCloud.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Groups the properties by the value they share, so one value is written once with the list of
// names that receive it. The names are string literals, so the bare pointers stay valid.
struct ResetGroup {
    QVariant value;
    std::vector<const char*> names;
};

// The companion app's factory values; the timecode device's PIN resets to
// empty rather than to a built-in PIN.
const std::vector<ResetGroup>& resetTable()
{
    // The type of each value matters: true, qint64(0) and 0.0 make a bool, an integer and a double
    // QVariant. Names must match the catalogue exactly, because an unknown one is skipped without
    // a message. The setters apply here too, so the empty "tcbPassword" is written to the keychain
    // as an empty item and not deleted.
    static const std::vector<ResetGroup> table{
        {true, {"appendMOStoDeneckeIdleText", "autoApplySelectedLook", "autoLockLensPresets",
                "clapperAutoIncrementFilename", "clapperAutoIncrementSlate", "clapperAutoIncrementTake",
                "clapperDelay", "clapperLabelForMOS", "clapperMotionDetection", "clapperShotEndShowsSlate",
                "clapperShowFlasher", "clapperShowLeaderBeforeClap", "clapperShowLeaderRoll",
                "clapperShowTimecode", "clapperSoundDetection", "clapperSoundEffects", "clapperTimecodeFreeze",
                "compressReports", "confirmSecondSticks", "confirmShotEnd", "htmlReportNoteLineBreaks",
                "imageSoundFilesInBackups", "ltcHeadphoneAutoJam", "ltcHeadphoneAutoReceive", "notesAutoCorrect",
                "resetTake", "saveHTMLasPDF", "sceneArrowsInSoundReports", "scriptAutoShowRatings",
                "scriptToolsVisible", "shouldSendWiFiData", "showCurrentMarkerCue", "showLevels",
                "showStartPlaybackBtn", "speakCreditsBeforeClap", "speakerIsOn", "timerUsesClockTime",
                "trackArrowsInSoundReports", "useMyInfoInReports", "wifiRemoteHostData"}},
        {false, {"adaptiveLayoutEnabled", "autoEndWhenCameraEnds", "autoStartWhenCameraStarts",
                 "circledTakeColorMatchesTC", "clapperAutoIncrementFilenameFT", "clapperAutoIncrementSlateFT",
                 "clapperAutoIncrementTakeFT", "clapperPrefixTakeWithFT", "clapperResetsTimecode",
                 "clapperSaveHistoryForFT", "clapperShotEndPausesTimecode", "clapperShowClapGraphic",
                 "clapperShowEndRoll", "clapperShowTailSticks", "clapperShowUserBits", "clapperSoundFilesForMOS",
                 "clapperSuffixTakeWithX", "clapperUseModernDetector", "clapperVerticalForMOS",
                 "clapperZoomTimecode", "controlSyncedCameras", "customScreenBrightness",
                 "dontSaveShotsToHistory", "findLocationOnClap", "findLocations", "fpsTextOverride",
                 "hingeIsLocked", "hingeLocksClapper", "hingeLocksDataInput", "hingeLocksScrollClapper",
                 "hingeLocksScrollData", "hingeLocksScrollTimecode", "logOnlyMode", "preventSleep", "resetSlate",
                 "resetSlateForScene", "resetTakeForSlate", "saveToCameraRoll", "shouldReceiveWiFiData",
                 "showAutoIncrementIcons", "showDropFrame", "showFlashGraphicName", "showSlateMirrorBtn",
                 "showSlateTimecodeZoomBtn", "snippetAbbreviations", "snippetAskYet", "snippetExpansions",
                 "syncedCamerasStartShots", "takeInProgress", "tapToOpenTapToClose", "useTimeColorForCicledTakes",
                 "userTimecodePaused", "wtsShouldSendCredits"}},
        {qint64(0), {"currentHistoryID", "currentHistoryMultiCamID", "filenameScrollIndex", "historyReportAction",
                     "historyRightScrollIndex", "historytablesScrollIndex", "lastTabSelected", "lensDetailViewLevel",
                     "lookID", "rollSceneTakeScrollIndex", "scriptCameraScrollIndex", "snippetIndex",
                     "soundRecorderInitialSync", "soundTracksLayoutMode", "takeInProgressID"}},
        {qint64(1), {"historyViewLevel", "musicSourceSpeed", "productionScrollIndex", "timecodeScrollIndex"}},
        {qint64(2), {"clapperScrollIndex", "creditsShowType"}},
        {qint64(3), {"prerollBeepsCount", "settingsViewLevel"}},
        {qint64(4), {"cameraTrackCount"}},
        {qint64(8), {"soundTrackCount"}},
        {qint64(10), {"historyUndoMaxDepth"}},
        {qint64(16), {"chatTextSize", "scriptMultiCamTextSize", "scriptSingleCamTextSize", "scriptStopwatchTextSize",
                      "scriptTimecodeTextSize"}},
        {qint64(30), {"historyUndoMaxAgeDays"}},
        {qint64(500), {"historyUndoMaxMB"}},
        {std::numeric_limits<qint64>::max(), {"lockToOrientation"}},
        {qint64(std::numeric_limits<qint32>::min()), {"currentHistoryShootDay"}},
        {0.0, {"songDelayDuration", "dateTextOverride", "lastVersionCheckTime", "tentacleTCcalibration"}},
        {0.01, {"redSyncCmdDelay"}},
        {0.1, {"creditsDuration", "creditsShotEndsDuration"}},
        {0.5, {"creditsVoiceRate"}},
        {0.9, {"voiceNotePlayVolume"}},
        {1.0, {"brushOpacity", "creditsSticksUpDuration", "creditsVoicePitch", "flasherDuration",
               "prerollBeepsDuration"}},
        {2.0, {"autoShotIgnoreDuration"}},
        {3.0, {"prerollDuration"}},
        {4.0, {"timecodeFreezeDuration"}},
        {6.0, {"brushWidth"}},
        {30.0, {"cvcUpSyncDuration", "framesPerSecond"}},
        {180.0, {"lensMasterWidth"}},
        {0.1125, {"sendLTCcalibration"}},
        {QStringLiteral(""),
         {"buddyDeviceID", "clapperTopCaption", "clapperTriggerKind", "currentHistorySoundRoll", "currentHistoryUnit",
          "flasherGraphicGuiName", "historyEmailAddress", "historyEmailBCC", "historyEmailFromAddress",
          "historyRollSearchStr", "historySceneSearchStr", "historySlateSearchStr", "historySoundRollSearchStr",
          "historyTakeSearchStr", "peerUniqueID", "peerUniqueIDDeviceWitness", "tcbPassword"}},
        {QStringLiteral("00000000"), {"userTimecodePauseStr"}},
        {QStringLiteral("01000000"), {"jammedTimecodeStr"}},
        {QStringLiteral("0:00.0"), {"stopwatchStr"}},
        {QStringLiteral("29.97"), {"fpsText"}},
        {QStringLiteral(">"), {"clapperImageNameBot"}},
        {QStringLiteral("all"), {"historyEmailScope"}},
        {QStringLiteral("ASC"), {"sortDocumentsDirection", "sortNotesDirection", "sortProjectsDirection",
                                 "sortShootDaysDirection", "sortSoundRollsDirection"}},
        {QStringLiteral("ask"), {"historyEmailFormat"}},
        {QStringLiteral("black"), {"textColorName"}},
        {QStringLiteral("blackwhite"), {"clapperImageNameTop"}},
        {QStringLiteral("colorbars_SMPTE_HD"), {"colorChartGraphicName"}},
        {QStringLiteral("Corvantide-Italic"), {"timeCodeFontName"}},
        {QStringLiteral("dateCreated"), {"sortDocumentsField", "sortNotesField"}},
        {QStringLiteral("DC"), {"powerSourceName"}},
        {QStringLiteral("focuschart1"), {"focusCardGraphicName"}},
        {QStringLiteral("graycard"), {"grayCardGraphicName"}},
        {QStringLiteral("Helvetica"), {"fontName"}},
        {QStringLiteral("LOCK"), {"hingeTriggerKind"}},
        {QStringLiteral("pattern"), {"backgroundKind"}},
        {QStringLiteral("production"), {"sortProjectsField"}},
        {QStringLiteral("red"), {"timeCodeColorName"}},
        {QStringLiteral("scene"), {"searchInputContext"}},
        {QStringLiteral("SceneTake"), {"deneckeSlateDefaultFieldName"}},
        {QStringLiteral("solid_color"), {"flasherGraphicName"}},
        {QStringLiteral("sound_clapper"), {"clapperSoundFileName"}},
        {QStringLiteral("square"), {"clapperHingeImageName"}},
        {QStringLiteral("white"), {"slateBackgroundImage"}},
        {QStringLiteral("_d_e_f_a_u_l_t_"), {"selectedLookName"}},
    };
    return table;
}

} // namespace

void CorvantidePrefs::resetSettingsToDefault()
{
    // The base class resets first, so a value set below wins wherever both touch the same key.
    VellPrefs::resetSettingsToDefault();
    // Lives until the function returns, so it spans the whole table and the two localized settings
    // after it, but not the base reset above.
    UserDefaults::Batch batch(store());
    for (const ResetGroup& group : resetTable()) {
        for (const char* name : group.names)
            setValueForPref(QString::fromLatin1(name), group.value);
    }
    // These two texts depend on the language. They are looked up at each reset, because the static
    // table would keep the language of its first use.
    setCurrentHistoryProject(NSLocalizedString(QStringLiteral("AllProjects")));
    setThemeName(NSLocalizedString(QStringLiteral("ThemeCurrent")));
}

void CorvantidePrefs::sanityCheckTrackCount()
{
}

void CorvantidePrefs::sanityCheckHingeLockPrefs()
{
}

// Zero counts as "never set" and gives the factory value 1.0, while any other number below 0.1 is
// raised only to the minimum: 0.05 becomes 0.1.
void CorvantidePrefs::sanityCheckCreditDurations()
{
    const double sticksUp = creditsSticksUpDuration();
    if (sticksUp == 0)
        setCreditsSticksUpDuration(1.0);
    else if (sticksUp < 0.1)
        setCreditsSticksUpDuration(0.1);
    // These two have 0.1 as both minimum and factory value, so zero needs no case of its own.
    if (creditsDuration() < 0.1)
        setCreditsDuration(0.1);
    if (creditsShotEndsDuration() < 0.1)
        setCreditsShotEndsDuration(0.1);
}

void CorvantidePrefs::validateSongStrings()
{
    // isEmpty is also true for a null text, so an absent song name becomes a stored empty one; a
    // text that is already empty is written again unchanged.
    if (songName().isEmpty())
        setSongName(QStringLiteral(""));
    if (songArtist().isEmpty())
        setSongArtist(QStringLiteral(""));
    if (songAlbum().isEmpty())
        setSongAlbum(QStringLiteral(""));
}

// Repairs settings one by one, reading through the getters and replacing only what fails a check.
// The order matters in places: the line widths must be filled in before the tramline spacing is
// worked out at the end, since that uses the thickness.
void CorvantidePrefs::sanityCheckDefaults()
{
    // The base class repairs its own settings first; the batch opened next covers the writes of
    // this function and of the helpers it calls.
    VellPrefs::sanityCheckDefaults();
    UserDefaults::Batch batch(store());

    // fillEmpty repairs a text that is absent or empty; fillAbsent only an
    // absent one, so a deliberately empty text stays.
    const auto fillEmpty = [this](const char* name, const QString& replacement) {
        const QString key = QString::fromLatin1(name);
        // The name must be a catalogue property that holds a text. An unknown name reads as empty
        // and the write is then ignored, so a typing error here goes unnoticed.
        if (valueForPref(key).toString().isEmpty())
            setValueForPref(key, replacement);
    };
    const auto fillAbsent = [this](const char* name, const QString& replacement) {
        const QString key = QString::fromLatin1(name);
        // Works because toVariant turns a null text into a null QVariant; an empty text is not
        // null and is kept.
        if (valueForPref(key).isNull())
            setValueForPref(key, replacement);
    };

    sanityCheckTrackCount();
    sanityCheckCreditDurations();

    fillEmpty("colorChartGraphicName", QStringLiteral("colorbars_SMPTE_HD"));
    fillEmpty("grayCardGraphicName", QStringLiteral("graycard"));
    fillEmpty("focusCardGraphicName", QStringLiteral("focuschart1"));
    fillEmpty("timeCodeColorName", QStringLiteral("red"));
    fillEmpty("timeCodeFontName", QStringLiteral("Corvantide-Italic"));

    // A beep duration of zero marks the whole pair as unset, so the count goes back to 3 as well,
    // even if another count was stored.
    if (prerollBeepsDuration() == 0) {
        setPrerollBeepsCount(3);
        setPrerollBeepsDuration(1.0);
    }

    fillEmpty("clapperSoundFileName", QStringLiteral("sound_clapper"));

    // Anything below 1, including zero, becomes 1; higher values are not limited here.
    if (musicSourceSpeed() < 1)
        setMusicSourceSpeed(1);

    // A size below the limit jumps to the default of 16, not to the limit itself: 11 becomes 16,
    // while 12 stays. The script sizes below work alike with a limit of 2.
    if (chatTextSize() < 12)
        setChatTextSize(16);
    if (scriptStopwatchTextSize() < 2)
        setScriptStopwatchTextSize(16);
    if (scriptTimecodeTextSize() < 2)
        setScriptTimecodeTextSize(16);
    if (scriptSingleCamTextSize() < 2)
        setScriptSingleCamTextSize(16);
    if (scriptMultiCamTextSize() < 2)
        setScriptMultiCamTextSize(16);

    // The up-sync interval is held between 5 minutes and just under 100.
    const double upSync = cvcUpSyncDuration();
    // The value is in seconds: 300 is 5 minutes and 5999.4 is 99.99 minutes. Values outside move
    // to the nearer bound, so 30 becomes 300 and 7200 becomes 5999.4.
    if (upSync < 300)
        setCvcUpSyncDuration(300);
    else if (upSync > 5999.4)
        setCvcUpSyncDuration(5999.4);

    if (timecodeFreezeDuration() == 0)
        setTimecodeFreezeDuration(4.0);

    const QString emailFormat = historyEmailFormat();
    // Two older format names are both mapped to the present one; other values, including an empty
    // text, pass unchanged.
    if (emailFormat == QLatin1String("xml") || emailFormat == QLatin1String("askxml"))
        setHistoryEmailFormat(QStringLiteral("cvxml"));

    sanityCheckHingeLockPrefs();

    fillEmpty("historyEmailScope", QStringLiteral("all_"));
    // These fallbacks are kept separately from the reset table and can differ from it: an empty
    // hinge image becomes "triangle" here, but a reset sets "square". A change in one place does
    // not carry over to the other.
    fillEmpty("clapperHingeImageName", QStringLiteral("triangle"));
    fillEmpty("clapperImageNameBot", QStringLiteral(">"));

    // Only an exact zero is replaced, so a rate such as 23.976 is left alone.
    if (framesPerSecond() == 0)
        setFramesPerSecond(29.97);
    if (songMarkerStepValue() == 0)
        setSongMarkerStepValue(1.0);

    const double pitch = creditsVoicePitch();
    // Both bounds are allowed. A pitch outside them returns to the neutral 1.0 and not to the
    // nearer bound, so 2.5 becomes 1.0.
    if (pitch < 0.5 || pitch > 2.0)
        setCreditsVoicePitch(1.0);

    const qint64 ltcChannels = audioChannelsForLTC();
    // Only 1, 2 and 3 are accepted; anything else, including an unset 0, becomes 3.
    if (ltcChannels != 1 && ltcChannels != 2 && ltcChannels != 3)
        setAudioChannelsForLTC(3);

    // Only the upper end is held: 5 becomes 2, while lower numbers pass.
    if (scriptShowPageArrows() > 2)
        setScriptShowPageArrows(2);

    // Read once into a local, because each call of the getter looks through the settings for
    // legacy secrets and then asks the keychain.
    const QString archivePassword = zipPassword();
    // An empty password means none is set and skips the test. One that fails the test is replaced
    // by an empty text, which is stored as an empty keychain item.
    if (!archivePassword.isEmpty() && !VellUtils::isValidZipPassword(archivePassword))
        setZipPassword(QStringLiteral(""));

    validateSongStrings();
    // Filling with an empty text changes nothing visible, but an absent value becomes a stored
    // one.
    fillEmpty("fpsText", QStringLiteral(""));
    fillEmpty("userbits", QStringLiteral(""));

    // The replacement is looked up in the current language but then stored, so it does not follow
    // a later change of language.
    fillEmpty("currentHistoryProject", NSLocalizedString(QStringLiteral("AllProjects")));

    // The getter has already turned an old "rank" into "pictureRating" before the test for
    // emptiness, so that choice survives.
    fillEmpty("sortDocumentsField", QStringLiteral("dateCreated"));
    fillEmpty("sortDocumentsDirection", QStringLiteral("DESC"));
    fillEmpty("sortSoundRollsDirection", QStringLiteral("DESC"));
    fillEmpty("sortShootDaysDirection", QStringLiteral("ASC"));
    fillEmpty("searchInputContext", QStringLiteral("scene"));

    // For these texts empty is a valid state, so only a missing one is written. For "tcbPassword"
    // the test reads the keychain, and a missing item is created with an empty text.
    for (const char* name : {"historySlateSearchStr", "historyRollSearchStr", "historySoundRollSearchStr",
                             "historySceneSearchStr", "historyTakeSearchStr", "tcbPassword", "buddyDeviceID",
                             "peerUniqueID", "peerUniqueIDDeviceWitness"})
        fillAbsent(name, QStringLiteral(""));
    fillAbsent("deneckeSlateDefaultFieldName", QStringLiteral("SceneTake"));
    // The same care for a look name: a deliberately empty one stays, and only a missing one gets
    // the marker text.
    fillAbsent("selectedLookName", QStringLiteral("_d_e_f_a_u_l_t_"));

    fillEmpty("fcpxmlVersion", QStringLiteral("1.3"));
    fillEmpty("xmlMarkersStickTo", QStringLiteral("shot"));
    fillEmpty("xmlFCPexport", QStringLiteral("all"));
    fillEmpty("saveClapperNotes", QStringLiteral("next"));
    fillEmpty("afterSavingNotes", QStringLiteral("image"));
    fillEmpty("pictureFilenameSuffix", QStringLiteral("mov"));
    fillEmpty("backgroundKind", QStringLiteral("pattern"));
    fillEmpty("historyAvidVideoFormat", QStringLiteral("NTSC"));

    // Converts the old flag into a pre-roll of 3 seconds and clears it, so a pre-roll chosen later
    // is not overwritten at the next check. A reset sets the flag again, but also sets the
    // pre-roll to 3.0, so converting it then changes only the flag.
    if (clapperDelay()) {
        setPrerollDuration(3.0);
        setClapperDelay(false);
    }

    // If either automatic camera option is on, both calibrations are set to zero at every check,
    // so a calibration entered meanwhile does not last.
    if (autoStartWhenCameraStarts() || autoEndWhenCameraEnds()) {
        setSendLTCcalibration(0);
        setTentacleTCcalibration(0);
    }

    // In this group zero counts as unset, while any other number is kept, however small.
    if (brushOpacity() == 0)
        setBrushOpacity(1.0);
    if (brushWidth() == 0)
        setBrushWidth(5.0);
    if (scriptLineWidthMarker() == 0)
        setScriptLineWidthMarker(10.0);
    if (scriptFreeTextFontSize() == 0)
        setScriptFreeTextFontSize(12.0);
    for (const char* name : {"scriptLineWidthPolygon", "scriptLineWidthCircle", "scriptLineWidthSquare",
                             "scriptLineWidthPolyline", "scriptLineWidthLine", "scriptLineWidthInk",
                             "scriptSingleCamLineThickness", "scriptMultiCamLineThickness",
                             "scriptSingleCamLineSpacing", "scriptMultiCamLineSpacing"}) {
        // The name is used directly as a store key and bypasses the accessors. That works because
        // none of these properties has a mapped key; a name such as "f1ThumbnailScale" would miss
        // its value here.
        const QString key = QString::fromLatin1(name);
        if (floatForKey(key) == 0)
            setFloatForKey(1.5, key);
    }

    // Tramlines need at least 6 points of thickness plus spacing.
    const auto widenSpacing = [](double thickness, double spacing) {
        // When the sum falls short, the spacing makes up the difference but is never less than 2.
        // Thickness 1.5 with spacing 1.5 gives 4.5, a total of 6; thickness 5 with spacing 0.5
        // gives 2, a total of 7. Thickness 4 with spacing 2 already reaches 6 and is kept.
        return thickness + spacing < 6 ? std::max(6 - thickness, 2.0) : spacing;
    };
    const double singleSpacing = widenSpacing(scriptSingleCamLineThickness(), scriptSingleCamLineSpacing());
    // widenSpacing hands back the very same number when nothing is needed, so the exact comparison
    // is enough to avoid a needless write.
    if (singleSpacing != scriptSingleCamLineSpacing())
        setScriptSingleCamLineSpacing(singleSpacing);
    // The multi-camera lines follow the same rule with their own thickness, independently of the
    // single-camera ones.
    const double multiSpacing = widenSpacing(scriptMultiCamLineThickness(), scriptMultiCamLineSpacing());
    if (multiSpacing != scriptMultiCamLineSpacing())
        setScriptMultiCamLineSpacing(multiSpacing);
}

// These are store keys, not property names, so a property with a mapped key would have to be
// listed under that key. Of the three secrets only "cvcToken" is listed; the other two can be
// replaced by a restore, which sends them to the keychain.
QStringList CorvantidePrefs::keysToPreserveOnRestore()
{
    return {QStringLiteral("cvcHasLoggedIn"),
            QStringLiteral("cvcRememberPassword"),
            QStringLiteral("cvcUpsyncEnabled"),
            QStringLiteral("cvcUpsyncNotifications"),
            QStringLiteral("cvcUserLevel"),
            QStringLiteral("cvcTokenExpirationTime"),
            QStringLiteral("cvcUsername"),
            QStringLiteral("cvcUserAccount"),
            QStringLiteral("cvcToken"),
            QStringLiteral("versionNumber"),
            QStringLiteral("lockToOrientation"),
            QStringLiteral("tempOrientationLock"),
            QStringLiteral("nonProjectPDFsInBackups"),
            QStringLiteral("WebDatabaseDirectory"),
            QStringLiteral("TCSBleMonitor_singleStoredBcid"),
            QStringLiteral("TCSBleMonitor_singleStoredCcid"),
            QStringLiteral("TCSBleMonitor_singleStoredDeviceName")};
}

void CorvantidePrefs::restoreFromPlistAtPath(const QString& path)
{
    // The base class does the restore; this class takes part through its overrides
    // storeRestoredValueForKey and restoreDidStoreValues, which keep restored secrets out of the
    // settings file.
    restoreFromPlistAtPathIgnoringKeys(path, keysToPreserveOnRestore());
}
