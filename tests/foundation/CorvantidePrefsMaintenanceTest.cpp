/*
 * Checks three upkeep operations on the preferences: the reset to factory values, the sanity check
 * that replaces missing or out-of-range values, and the restore from a backup plist. Values go in
 * through m_prefs or straight into m_store, the operation runs, and the results are read back by
 * key, by accessor or from the preferences file itself. Secret keys are kept in the keychain: they
 * must stay readable through m_prefs and must not appear in the file. The keychain is therefore
 * state beside the file, and the table of sanity rules clears both between its cases.
 */
#include "PrefsTestFixture.h"

#include "CorvantidePrefs.h"
#include "LocalizedStrings.h"

#include <limits>
#include <vector>

namespace {

using PrefsMaintenanceTest = PrefsObjectTest<CorvantidePrefs>;

// The listed preferences are first overwritten with an invalid QVariant, so the values compared at
// the end have to come from the reset and not from an earlier state.
TEST_F(PrefsMaintenanceTest, ResetStoresTheFactoryValues)
{
    struct Row {
        const char* name;
        QVariant expected;
    };
    // Constants with an f suffix are expected at float precision: 0.01f widened to double is about
    // 0.0099999998, not 0.01. Replacing them with plain double literals would change the expected
    // value.
    const std::vector<Row> rows{
        {"clapperAutoIncrementSlate", true},
        {"wifiRemoteHostData", true},
        {"takeInProgress", false},
        {"showAutoIncrementIcons", false},
        {"takeInProgressID", qint64(0)},
        {"historyViewLevel", qint64(1)},
        {"creditsShowType", qint64(2)},
        {"cameraTrackCount", qint64(4)},
        {"soundTrackCount", qint64(8)},
        {"historyUndoMaxMB", qint64(500)},
        {"lockToOrientation", std::numeric_limits<qint64>::max()},
        {"currentHistoryShootDay", qint64(-2147483648LL)},
        {"redSyncCmdDelay", static_cast<double>(0.01f)},
        {"voiceNotePlayVolume", static_cast<double>(0.9f)},
        {"cvcUpSyncDuration", 30.0},
        {"lensMasterWidth", 180.0},
        {"dateTextOverride", 0.0},
        {"sendLTCcalibration", 0.1125},
        {"historyEmailScope", QStringLiteral("all")},
        {"fpsText", QStringLiteral("29.97")},
        {"sortSoundRollsDirection", QStringLiteral("ASC")},
        {"timeCodeFontName", QStringLiteral("Corvantide-Italic")},
        {"selectedLookName", QStringLiteral("_d_e_f_a_u_l_t_")},
        {"peerUniqueID", QStringLiteral("")},
        {"currentHistoryProject", NSLocalizedString(QStringLiteral("AllProjects"))},
        {"themeName", NSLocalizedString(QStringLiteral("ThemeCurrent"))},
        // No built-in PIN: the timecode device's password resets to empty.
        {"tcbPassword", QStringLiteral("")},
    };
    for (const Row& row : rows)
        m_prefs->setValueForPref(QString::fromLatin1(row.name), QVariant());
    // Comes after the loop, which would otherwise overwrite it, and gives the reset a PIN to
    // erase.
    m_prefs->setTcbPassword(QStringLiteral("8153"));

    m_prefs->resetSettingsToDefault();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(m_prefs->valueForPref(QString::fromLatin1(row.name)), row.expected);
    }
    // The expected project name also goes through NSLocalizedString, so the row above would agree
    // even if no translation were found and the key came back. This makes sure that a real text
    // exists.
    EXPECT_NE(NSLocalizedString(QStringLiteral("AllProjects")), QStringLiteral("AllProjects"));
    // Resetting the PIN must not write its key to the file, not even with an empty value.
    EXPECT_FALSE(fileContents().contains(QStringLiteral("tcbPassword")));
}

// Factory values can still be changed by the sanity check: cvcUpSyncDuration is reset to 30.0 and
// then becomes 300.0. An acceptable value is left alone, as historyEmailScope keeps "all",
// although an empty scope would become "all_".
TEST_F(PrefsMaintenanceTest, ResetThenSanityCheck)
{
    m_prefs->resetSettingsToDefault();
    m_prefs->sanityCheckDefaults();
    EXPECT_EQ(m_prefs->cvcUpSyncDuration(), 300.0);
    EXPECT_FALSE(m_prefs->clapperDelay());
    EXPECT_EQ(m_prefs->prerollDuration(), 3.0);
    EXPECT_EQ(m_prefs->historyEmailScope(), QStringLiteral("all"));
}

// Each case stores its set-up values, runs the sanity check and compares.
TEST_F(PrefsMaintenanceTest, SanityRules)
{
    using Values = std::vector<std::pair<const char*, QVariant>>;
    // A key named in after but not in before is absent when the check starts, so the row states
    // which default gets filled in. A key named just in before is set-up and is not compared.
    struct Row {
        const char* name;
        Values before;
        Values after;
    };
    const QString allProjects = NSLocalizedString(QStringLiteral("AllProjects"));
    // Neighbouring rows mark the limits: a chatTextSize of 11 becomes 16 while 12 stays. Zero can
    // have a rule of its own: creditsSticksUpDuration goes from 0.0 to 1.0, but from 0.05 to 0.1.
    // A rejected password is dropped whole, so "pass word" becomes empty and not "password". Line
    // spacing depends on thickness: at thickness 1.5 a spacing of 1.5 grows to 4.5, at 3.0 a
    // spacing of 3.0 stays, and at 5.0 a spacing of 0.5 is raised to 2.0.
    const std::vector<Row> rows{
        {"sticks-up 0 becomes 1", {{"creditsSticksUpDuration", 0.0}}, {{"creditsSticksUpDuration", 1.0}}},
        {"credit durations at least 0.1",
         {{"creditsSticksUpDuration", 0.05}, {"creditsDuration", 0.0}, {"creditsShotEndsDuration", 0.2}},
         {{"creditsSticksUpDuration", static_cast<double>(0.1f)},
          {"creditsDuration", static_cast<double>(0.1f)},
          {"creditsShotEndsDuration", static_cast<double>(0.2f)}}},
        {"empty graphics names", {{"grayCardGraphicName", QStringLiteral("")}},
         {{"grayCardGraphicName", QStringLiteral("graycard")}, {"colorChartGraphicName", QStringLiteral("colorbars_SMPTE_HD")},
          {"focusCardGraphicName", QStringLiteral("focuschart1")}, {"timeCodeColorName", QStringLiteral("red")}}},
        {"pre-roll beeps", {{"prerollBeepsDuration", 0.0}, {"prerollBeepsCount", qint64(9)}},
         {{"prerollBeepsDuration", 1.0}, {"prerollBeepsCount", qint64(3)}}},
        {"music speed", {{"musicSourceSpeed", qint64(0)}}, {{"musicSourceSpeed", qint64(1)}}},
        {"chat text 11", {{"chatTextSize", qint64(11)}}, {{"chatTextSize", qint64(16)}}},
        {"chat text 12 stays", {{"chatTextSize", qint64(12)}}, {{"chatTextSize", qint64(12)}}},
        {"script text sizes", {{"scriptTimecodeTextSize", qint64(1)}, {"scriptMultiCamTextSize", qint64(2)}},
         {{"scriptTimecodeTextSize", qint64(16)}, {"scriptMultiCamTextSize", qint64(2)}}},
        {"up-sync too long", {{"cvcUpSyncDuration", 7000.0}}, {{"cvcUpSyncDuration", static_cast<double>(5999.4f)}}},
        {"up-sync in range", {{"cvcUpSyncDuration", 600.0}}, {{"cvcUpSyncDuration", 600.0}}},
        {"freeze", {{"timecodeFreezeDuration", 0.0}}, {{"timecodeFreezeDuration", 4.0}}},
        {"old xml mail", {{"historyEmailFormat", QStringLiteral("askxml")}}, {{"historyEmailFormat", QStringLiteral("cvxml")}}},
        {"empty scope and images", {{"historyEmailScope", QStringLiteral("")}},
         {{"historyEmailScope", QStringLiteral("all_")}, {"clapperHingeImageName", QStringLiteral("triangle")},
          {"clapperImageNameBot", QStringLiteral(">")}}},
        {"rates", {{"framesPerSecond", 0.0}, {"songMarkerStepValue", 0.0}},
         {{"framesPerSecond", static_cast<double>(29.97f)}, {"songMarkerStepValue", 1.0}}},
        {"pitch", {{"creditsVoicePitch", 2.5}}, {{"creditsVoicePitch", 1.0}}},
        {"LTC channels", {{"audioChannelsForLTC", qint64(4)}}, {{"audioChannelsForLTC", qint64(3)}}},
        {"LTC channels 2 stays", {{"audioChannelsForLTC", qint64(2)}}, {{"audioChannelsForLTC", qint64(2)}}},
        {"page arrows", {{"scriptShowPageArrows", qint64(5)}}, {{"scriptShowPageArrows", qint64(2)}}},
        {"bad zip password", {{"zipPassword", QStringLiteral("pass word")}}, {{"zipPassword", QStringLiteral("")}}},
        {"good zip password", {{"zipPassword", QStringLiteral("Ab1!#*+-=${}")}},
         {{"zipPassword", QStringLiteral("Ab1!#*+-=${}")}}},
        {"songs and user bits", {{"userbits", QStringLiteral("AB12")}},
         {{"songName", QStringLiteral("")}, {"songArtist", QStringLiteral("")}, {"songAlbum", QStringLiteral("")},
          {"userbits", QStringLiteral("AB12")}, {"fpsText", QStringLiteral("")}}},
        {"absent user bits stored empty", {}, {{"userbits", QStringLiteral("")}}},
        {"current project", {}, {{"currentHistoryProject", allProjects}}},
        {"sort and search",
         {},
         {{"sortDocumentsField", QStringLiteral("dateCreated")}, {"sortDocumentsDirection", QStringLiteral("DESC")},
          {"sortSoundRollsDirection", QStringLiteral("DESC")}, {"sortShootDaysDirection", QStringLiteral("ASC")},
          {"searchInputContext", QStringLiteral("scene")}}},
        {"an empty PIN stays empty", {{"tcbPassword", QStringLiteral("")}}, {{"tcbPassword", QStringLiteral("")}}},
        {"an absent PIN becomes empty", {}, {{"tcbPassword", QStringLiteral("")}}},
        {"absent versus empty",
         {{"selectedLookName", QStringLiteral("")}},
         {{"selectedLookName", QStringLiteral("")}, {"deneckeSlateDefaultFieldName", QStringLiteral("SceneTake")},
          {"historyTakeSearchStr", QStringLiteral("")}}},
        {"export texts", {{"fcpxmlVersion", QStringLiteral("")}},
         {{"fcpxmlVersion", QStringLiteral("1.3")}, {"xmlMarkersStickTo", QStringLiteral("shot")},
          {"xmlFCPexport", QStringLiteral("all")}, {"saveClapperNotes", QStringLiteral("next")},
          {"afterSavingNotes", QStringLiteral("image")}, {"pictureFilenameSuffix", QStringLiteral("mov")},
          {"backgroundKind", QStringLiteral("pattern")}, {"historyAvidVideoFormat", QStringLiteral("NTSC")}}},
        {"clapper delay", {{"clapperDelay", true}, {"prerollDuration", 9.0}},
         {{"clapperDelay", false}, {"prerollDuration", 3.0}}},
        {"camera-driven start clears calibrations",
         {{"autoEndWhenCameraEnds", true}, {"sendLTCcalibration", 0.5}, {"tentacleTCcalibration", 0.25}},
         {{"sendLTCcalibration", 0.0}, {"tentacleTCcalibration", 0.0}}},
        {"calibrations kept otherwise", {{"sendLTCcalibration", 0.5}}, {{"sendLTCcalibration", 0.5}}},
        {"zero brushes and lines",
         {},
         {{"brushOpacity", 1.0}, {"brushWidth", 5.0}, {"scriptLineWidthMarker", 10.0}, {"scriptFreeTextFontSize", 12.0},
          {"scriptLineWidthInk", 1.5}, {"scriptMultiCamLineThickness", 1.5}}},
        {"thin tramlines widen their spacing",
         {{"scriptSingleCamLineThickness", 1.5}, {"scriptSingleCamLineSpacing", 1.5}},
         {{"scriptSingleCamLineSpacing", 4.5}}},
        {"thick tramlines keep at least 2",
         {{"scriptMultiCamLineThickness", 5.0}, {"scriptMultiCamLineSpacing", 0.5}},
         {{"scriptMultiCamLineSpacing", 2.0}}},
        {"wide enough tramlines stay",
         {{"scriptSingleCamLineThickness", 3.0}, {"scriptSingleCamLineSpacing", 3.0}},
         {{"scriptSingleCamLineSpacing", 3.0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Empties the domain before each row, so that keys not named in before are really absent
        // and no row builds on the result of another.
        m_store->removePersistentDomain();
        // Secrets are held in the keychain, apart from the domain; without this step the
        // zipPassword stored by one row could still be there for the next.
        for (const QString& key : CorvantidePrefs::secretKeys())
            Keychain::shared().deletePassword(CorvantidePrefs::keychainService(), key);
        // Storing has to succeed, or the check would run on a state other than the one the row
        // describes.
        for (const auto& [name, value] : row.before)
            ASSERT_TRUE(m_prefs->setValueForPref(QString::fromLatin1(name), value));
        m_prefs->sanityCheckDefaults();
        for (const auto& [name, value] : row.after) {
            // Nested inside the trace of the row, so a failure names both the row and the
            // preference.
            SCOPED_TRACE(name);
            const QVariant actual = m_prefs->valueForPref(QString::fromLatin1(name));
            EXPECT_EQ(actual, value);
            // Qt treats a null QString and an empty one as equal, so expected text gets a separate
            // null check on top of the comparison. It matters for the rows that expect an empty
            // string, such as the one for absent user bits.
            if (value.typeId() == QMetaType::QString) {
                EXPECT_FALSE(actual.isNull());
            }
        }
    }
}

// The backup and this machine hold different values for the same keys, so the value found after
// the restore shows which side won. Secrets fall into both groups: cvcToken stays local, while
// zipPassword and tcbPassword are taken from the backup.
TEST_F(PrefsMaintenanceTest, RestoreKeepsTheMachineLocalKeysAndRoutesSecretsToTheKeychain)
{
    const QString backup = QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("settings.plist"));
    ASSERT_TRUE(PlistFile::write(backup, QVariantMap{{QStringLiteral("cvcUserAccount"), QStringLiteral("other@example.com")},
                                                     {QStringLiteral("cvcUserLevel"), qint64(9)},
                                                     {QStringLiteral("lockToOrientation"), qint64(1)},
                                                     {QStringLiteral("TCSBleMonitor_singleStoredBcid"), QStringLiteral("B2")},
                                                     {QStringLiteral("backupReminders"), false},
                                                     {QStringLiteral("cvcToken"), QStringLiteral("their-token")},
                                                     {QStringLiteral("zipPassword"), QStringLiteral("theirZip")},
                                                     {QStringLiteral("tcbPassword"), QStringLiteral("1357")}}));
    m_prefs->setCvcUserAccount(QStringLiteral("me@example.com"));
    m_prefs->setCvcUserLevel(2);
    m_prefs->setLockToOrientation(5);
    m_store->setObjectForKey(QStringLiteral("B1"), QStringLiteral("TCSBleMonitor_singleStoredBcid"));
    // The opposite of the false in the backup, so reading false afterwards proves that the restore
    // took place. Otherwise a restore that did nothing would satisfy the checks for the kept
    // values.
    m_prefs->setBackupReminders(true);
    m_prefs->setCvcToken(QStringLiteral("my-token"));

    m_prefs->restoreFromPlistAtPath(backup);

    EXPECT_FALSE(m_prefs->backupReminders());
    EXPECT_EQ(m_prefs->cvcUserAccount(), QStringLiteral("me@example.com"));
    EXPECT_EQ(m_prefs->cvcUserLevel(), 2);
    EXPECT_EQ(m_prefs->lockToOrientation(), 5);
    EXPECT_EQ(m_store->stringForKey(QStringLiteral("TCSBleMonitor_singleStoredBcid")), QStringLiteral("B1"));
    // Being secret does not decide the outcome: this key is also one to preserve, so the token in
    // the backup is ignored.
    EXPECT_EQ(m_prefs->cvcToken(), QStringLiteral("my-token"));
    // The two passwords were plain entries in the backup plist; they must arrive here while the
    // loop below finds no trace of them in the file.
    EXPECT_EQ(m_prefs->zipPassword(), QStringLiteral("theirZip"));
    EXPECT_EQ(m_prefs->tcbPassword(), QStringLiteral("1357"));
    const QVariantMap file = fileContents();
    // Without this check an empty or unwritten file would pass the loop below as well.
    EXPECT_TRUE(file.contains(QStringLiteral("backupReminders")));
    for (const QString& key : CorvantidePrefs::secretKeys())
        EXPECT_FALSE(file.contains(key)) << key.toStdString();
}

// Here the secrets arrive in bulk through the store and not through the setters of m_prefs, and
// they must still end up in the keychain.
TEST_F(PrefsMaintenanceTest, ReplacingTheWholeDomainAlsoKeepsSecretsOutOfTheFile)
{
    m_store->setPersistentDomain({{QStringLiteral("zipPassword"), QStringLiteral("z1")},
                                  {QStringLiteral("cvcToken"), QStringLiteral("t1")},
                                  {QStringLiteral("currentProject"), QStringLiteral("Feature")}});
    EXPECT_EQ(m_prefs->zipPassword(), QStringLiteral("z1"));
    EXPECT_EQ(m_prefs->cvcToken(), QStringLiteral("t1"));
    // Compares the whole map, so the file may hold the one ordinary entry and nothing else.
    EXPECT_EQ(fileContents(), (QVariantMap{{QStringLiteral("currentProject"), QStringLiteral("Feature")}}));
}

// Where the restore test above samples a few keys, this one takes the list from
// keysToPreserveOnRestore() and adds two keys with other outcomes for contrast.
TEST_F(PrefsMaintenanceTest, EveryMachineLocalKeySurvivesARestore)
{
    QVariantMap fromBackup;
    for (const QString& key : CorvantidePrefs::keysToPreserveOnRestore()) {
        // Secrets are skipped because their values belong in the keychain and not in the domain
        // examined here; the restore test above covers cvcToken.
        if (CorvantidePrefs::isSecretKey(key))
            continue;
        // The local side says "here" and the backup "there", so one look at a value tells where it
        // came from.
        m_store->setObjectForKey(QStringLiteral("here"), key);
        fromBackup.insert(key, QStringLiteral("there"));
    }
    // This key gets no local value, and the restore must not bring in the one from the backup, so
    // it has to be absent afterwards.
    fromBackup.insert(QStringLiteral("PSPDFKitLast"), QStringLiteral("there"));
    // An ordinary preference that must change to "there"; it shows that the restore ran at all.
    fromBackup.insert(QStringLiteral("sortNotesField"), QStringLiteral("there"));
    // Stands for 16 preserved keys that are not secret plus the two added above. A map holds a key
    // once, so duplicates in the list would not count. Whoever changes the list has to adjust this
    // number, and a list that came back empty cannot pass unnoticed.
    ASSERT_EQ(fromBackup.size(), 18);
    const QString backup = QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("settings.plist"));
    ASSERT_TRUE(PlistFile::write(backup, fromBackup));

    m_prefs->restoreFromPlistAtPath(backup);
    for (auto it = fromBackup.constBegin(); it != fromBackup.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // Sorts the keys into three outcomes: sortNotesField takes the backup value, a key
        // starting with PSPDF ends up as an invalid QVariant, and the others keep their local
        // value.
        const bool restored = it.key() == QLatin1String("sortNotesField");
        const QVariant expected = restored ? QVariant(QStringLiteral("there"))
                                  : it.key().startsWith(QLatin1String("PSPDF")) ? QVariant()
                                                                                 : QVariant(QStringLiteral("here"));
        // Reads by key from the store, because these keys were also written there directly and not
        // through setters.
        EXPECT_EQ(m_store->objectForKey(it.key()), expected);
    }
}

} // namespace
