/*
 * Checks VividodiPrefs on top of the fixture's settings store and file, and the character rule for
 * archive passwords. The tests act through the prefs object and then look at the store, the file
 * or the keychain, so they fix the key names and stored forms as well as the answers. Factory
 * values come in only through registerPrefs, so a test that does not call it sees no defaults.
 */
#include "PrefsTestFixture.h"

#include "AppServices.h"
#include "LogCapture.h"
#include "VellUtilsCloud.h"
#include "VividodiPrefs.h"

namespace {

using VividodiPrefsTest = PrefsObjectTest<VividodiPrefs>;

// A stored value hides the factory value of its key, and removing it brings the factory value
// back: the tolerance goes from 2.0 to 5 and to 2.0 again.
TEST_F(VividodiPrefsTest, FactoryValuesAnswerUntilAValueIsStoredAndNeverReachTheFile)
{
    m_prefs->registerPrefs();
    // What the clip matching, the export and the list sorting read by name.
    EXPECT_EQ(m_prefs->doubleForKey(QStringLiteral("shotClipMatchTolerance")), 2.0);
    EXPECT_EQ(m_prefs->integerForKey(QStringLiteral("shotsNotesIndex")), 2);
    EXPECT_EQ(m_prefs->integerForKey(QStringLiteral("strictShotMatchingCbox")), 0);
    EXPECT_EQ(m_prefs->integerForKey(QStringLiteral("lowerThirdsCbox")), 1);
    EXPECT_EQ(m_prefs->stringForKey(QStringLiteral("logsSortKey")), QStringLiteral("dateCreated"));
    EXPECT_EQ(m_prefs->clipsSortKey(), QStringLiteral("matchDate"));
    EXPECT_TRUE(m_prefs->clapperAutoIncrementTake());
    EXPECT_FALSE(m_prefs->loggingEnabled());
    // The data upgrade's old-style test must not be switched on by a factory value.
    EXPECT_TRUE(m_store->objectForKey(QStringLiteral("rollLabel")).isNull());
    for (const QString& key : CorvantidePrefs::secretKeys())
        EXPECT_TRUE(m_store->registeredDefaults().value(key).isNull());

    m_prefs->setIntegerForKey(5, QStringLiteral("shotClipMatchTolerance"));
    EXPECT_EQ(m_prefs->integerForKey(QStringLiteral("shotClipMatchTolerance")), 5);
    m_store->removeObjectForKey(QStringLiteral("shotClipMatchTolerance"));
    EXPECT_EQ(m_prefs->doubleForKey(QStringLiteral("shotClipMatchTolerance")), 2.0);

    m_prefs->setCurrentProjectNameStr(QStringLiteral("Feature"));
    // The whole file is compared, so a factory value written by mistake, or a trace of the removed
    // tolerance, would fail here.
    EXPECT_EQ(fileContents(), (QVariantMap{{QStringLiteral("currentProjectNameStr"), QStringLiteral("Feature")}}));
}

TEST_F(VividodiPrefsTest, WithoutTheResourceNothingIsRegistered)
{
    // The variable must point to the folder without resources before registerPrefs runs, as that
    // call is what loads the factory values.
    qputenv("VIVIDODI_RESOURCES", TestEnvironment::makeTempFolder(QStringLiteral("noresources")).toUtf8());
    LogCapture log;
    m_prefs->registerPrefs();
    EXPECT_TRUE(m_store->registeredDefaults().isEmpty());
    EXPECT_TRUE(m_prefs->stringForKey(QStringLiteral("logsSortKey")).isNull());
}

// After start-up the two secrets must be gone from the file while the ordinary key beside them
// stays. One is then looked up in the keychain directly and the other through its getter, which
// shows that callers still get the value.
TEST_F(VividodiPrefsTest, StartUpMovesLegacySecretsOutOfTheSettingsFile)
{
    ASSERT_TRUE(PlistFile::write(m_path, QVariantMap{{QStringLiteral("cvcToken"), QStringLiteral("legacy-token")},
                                                     {QStringLiteral("tcbPassword"), QStringLiteral("8153")},
                                                     {QStringLiteral("watchFolderPath"), QStringLiteral("/w")}}));
    // A store of its own is opened on the file just written, so that it starts from the old
    // contents.
    UserDefaults legacyStore(m_path);
    VividodiPrefs prefs(&legacyStore);
    prefs.registerPrefs();
    EXPECT_EQ(fileContents(), (QVariantMap{{QStringLiteral("watchFolderPath"), QStringLiteral("/w")}}));
    EXPECT_EQ(keychainItem(QStringLiteral("cvcToken")), QStringLiteral("legacy-token"));
    EXPECT_EQ(prefs.tcbPassword(), QStringLiteral("8153"));
}

// The getter also writes: an old key is replaced in the store by its new name on the first read,
// so dateCreated becomes matchDate there too. A key that is still current, such as duration, is
// left alone.
TEST_F(VividodiPrefsTest, OldClipSortKeysAreMappedAndStored)
{
    struct Row {
        const char* stored;
        const char* answered;
        bool storedAgain;
    };
    const Row rows[] = {
        {"dateCreated", "matchDate", true},
        {"filename", "mediaFilename", true},
        {"duration", "duration", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        m_store->setObjectForKey(QString::fromLatin1(row.stored), QStringLiteral("clipsSortKey"));
        EXPECT_EQ(m_prefs->clipsSortKey(), QString::fromLatin1(row.answered));
        EXPECT_EQ(m_store->stringForKey(QStringLiteral("clipsSortKey")),
                  QString::fromLatin1(row.storedAgain ? row.answered : row.stored));
    }
    // No factory values were registered in this test, so the answer is null here and not
    // matchDate.
    m_store->removeObjectForKey(QStringLiteral("clipsSortKey"));
    EXPECT_TRUE(m_prefs->clipsSortKey().isNull());
}

// Qt::Checked has the value 2, so the state cannot be stored as it is. The type is checked too,
// since a bool or a 32-bit int would compare equal after toLongLong.
TEST_F(VividodiPrefsTest, ACheckboxStoresOneOrZero)
{
    struct Row {
        const char* name;
        int state;
        qint64 stored;
    };
    const Row rows[] = {
        {"ticked", Qt::Checked, 1},
        {"clear", Qt::Unchecked, 0},
        {"partly ticked counts as on", Qt::PartiallyChecked, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_prefs->savePrefsForKeyForStateOfCheckbox(QStringLiteral("strictShotMatchingCbox"), row.state);
        const QVariant value = m_store->objectForKey(QStringLiteral("strictShotMatchingCbox"));
        EXPECT_EQ(value.typeId(), QMetaType::LongLong);
        EXPECT_EQ(value.toLongLong(), row.stored);
    }
}

TEST_F(VividodiPrefsTest, TheApplicationsOwnTextKeys)
{
    m_prefs->setWatchFolderPath(QStringLiteral("/home/ed/Exports"));
    m_prefs->setCurrentClipsProject(QStringLiteral("Day 1.fcpxml"));
    m_prefs->setCurrentProject(QStringLiteral("Feature"));
    EXPECT_EQ(m_store->stringForKey(QStringLiteral("watchFolderPath")), QStringLiteral("/home/ed/Exports"));
    EXPECT_EQ(m_prefs->currentClipsProject(), QStringLiteral("Day 1.fcpxml"));
    EXPECT_EQ(m_prefs->currentProject(), QStringLiteral("Feature"));
    m_prefs->setWatchFolderPath(QStringLiteral(""));
    EXPECT_EQ(m_prefs->watchFolderPath(), QStringLiteral(""));
    // setCurrentProject has stored Feature above, but under another key, so the similarly named
    // currentProjectNameStr is still unset.
    EXPECT_TRUE(m_prefs->currentProjectNameStr().isNull());
}

// An empty password counts as valid. The accented letter is rejected although it is a letter, so
// only ASCII letters belong to the allowed set.
TEST(VellUtilsCloud, ArchivePasswordsUseOnlyTheAllowedCharacters)
{
    struct Row {
        const char* text;
        bool valid;
    };
    const Row rows[] = {
        {"", true},
        {"Abc123", true},
        {"!#*+-=${}[]<>()_?.,", true},
        {"with space", false},
        {"semi;colon", false},
        {"quote'", false},
        {"slash/", false},
        {"caf\xc3\xa9", false},
        {"tab\t", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(VellUtils::isValidZipPassword(QString::fromUtf8(row.text)), row.valid);
    }
}

} // namespace
