/*
 * Checks how named preferences turn into stored values, through typed accessors, through lookup by
 * name, and through the store underneath. The tests write on one side and read on the other: a
 * setter is followed by a look at the store key or the file text, or a raw store value is followed
 * by a getter. Many getters also write, so the first read of a key can behave differently from the
 * second, and the order of statements within a test matters. Secrets take another path and must
 * end up in the keychain, with neither name nor value left in the file.
 */
#include "PrefsTestFixture.h"

#include "CorvantidePrefs.h"
#include "LogCapture.h"

#include <map>

namespace {

using Kind = CorvantidePrefs::PrefKind;

using CorvantidePrefsTest = PrefsObjectTest<CorvantidePrefs>;

TEST_F(CorvantidePrefsTest, EveryPropertyIsReachableByNameWithItsKind)
{
    // A missing kind starts at zero through operator[], so the counts below need no setup. The
    // eight kinds checked add up to 540 of the 543 names; the other three names have a kind that
    // is not counted here.
    std::map<Kind, int> perKind;
    for (const QString& name : CorvantidePrefs::prefNames()) {
        const auto kind = CorvantidePrefs::kindOfPref(name);
        ASSERT_TRUE(kind.has_value()) << name.toStdString();
        ++perKind[*kind];
    }
    // The companion catalogue's shape: the same keys, kinds and sizes.
    EXPECT_EQ(CorvantidePrefs::prefNames().size(), 543);
    // The call returns how many entries it removed, so 0 proves the names are unique. A repeated
    // name could otherwise hide a missing one behind a correct total.
    EXPECT_EQ(CorvantidePrefs::prefNames().removeDuplicates(), 0);
    EXPECT_EQ(perKind[Kind::Bool], 257);
    EXPECT_EQ(perKind[Kind::Int], 106);
    EXPECT_EQ(perKind[Kind::Float], 40);
    EXPECT_EQ(perKind[Kind::Double], 11);
    EXPECT_EQ(perKind[Kind::Time], 8);
    EXPECT_EQ(perKind[Kind::String], 113);
    EXPECT_EQ(perKind[Kind::Array], 4);
    EXPECT_EQ(perKind[Kind::Bytes], 1);
    EXPECT_FALSE(CorvantidePrefs::kindOfPref(QStringLiteral("noSuchPref")).has_value());
    EXPECT_FALSE(m_prefs->setValueForPref(QStringLiteral("noSuchPref"), 1));
    EXPECT_EQ(CorvantidePrefs::storeKeyForPref(QStringLiteral("f1ThumbnailScale")), QStringLiteral("CVF1ThumbnailScale"));
    EXPECT_EQ(CorvantidePrefs::storeKeyForPref(QStringLiteral("scriptThumbnailScale")), QStringLiteral("CVScriptThumbnailScale"));
    // An empty store key marks a property that is never persisted; the running stopwatch lives
    // only in the prefs object.
    EXPECT_TRUE(CorvantidePrefs::storeKeyForPref(QStringLiteral("stopwatchIsRunning")).isEmpty());
}

TEST_F(CorvantidePrefsTest, PlainPropertiesRoundTripThroughTheirKey)
{
    struct Row {
        const char* name;
        QVariant value;
    };
    // Each value must come back equal, so the frame rate is rounded to single precision
    // beforehand: 23.976 as a double would differ from the same number after a trip through a
    // float. The byte array gets an explicit length because its first byte is zero and would end a
    // plain C string.
    const Row rows[] = {
        {"loggingEnabled", true},
        {"multiCamShotID", qint64(12)},
        {"framesPerSecond", static_cast<double>(23.976f)},
        {"songDuration", 12.345678901},
        {"cvcTokenExpirationTime", 786000000.5},
        {"historyEmailScope", QStringLiteral("pro_Feature")},
        {"historyPanelOrder", QVariantList{QStringLiteral("a"), QStringLiteral("b")}},
        {"cvcKnownPeersData", QByteArray("\x00\x01", 2)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromLatin1(row.name);
        ASSERT_TRUE(m_prefs->setValueForPref(name, row.value));
        EXPECT_EQ(m_prefs->valueForPref(name), row.value);
        EXPECT_TRUE(fileContents().contains(name));
    }
    m_prefs->setLoggingEnabled(false);
    // False is stored as a value of its own; switching off does not remove the key.
    EXPECT_EQ(m_store->objectForKey(QStringLiteral("loggingEnabled")), QVariant(false));
    EXPECT_FALSE(m_prefs->acceptCameraSlateData());
    EXPECT_EQ(m_prefs->takeInProgressID(), 0);
    EXPECT_TRUE(m_prefs->afterSavingNotes().isNull());
    // The three unset properties read just above return false, 0 and null without writing
    // anything. The domain therefore still holds one key for each row, and overwriting
    // loggingEnabled adds none.
    EXPECT_TRUE(m_store->persistentDomain().size() == qsizetype(std::size(rows)));
}

TEST_F(CorvantidePrefsTest, DefaultGettersStoreTheirDefaultUnlessAFactoryValueExists)
{
    struct Row {
        const char* name;
        QVariant expected;
    };
    // No row is set beforehand, so each read has to produce the default and also write it to the
    // file.
    const Row rows[] = {
        {"backupReminders", true},
        {"scriptHiliteParenthetical", false},
        {"historyUndoMaxDepth", qint64(10)},
        {"scriptMultiCamSquiggleStyle", qint64(51)},
        {"screenBrightnessSlate", 0.25},
        {"scriptBreakdownIncludedElements",
         QStringLiteral("cast,extras,prop,wardrobe,hair,makeup,sfx,stunts,vehicles,animals,set,other")},
        {"sortProjectsField", QStringLiteral("production")},
        {"scriptFreeTextFontName", QStringLiteral("")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromLatin1(row.name);
        EXPECT_EQ(m_prefs->valueForPref(name), row.expected);
        EXPECT_TRUE(fileContents().contains(name));
    }

    // A registered default counts as an existing value: the getter returns 64 and leaves the file
    // without the key, where an unregistered one would have been written.
    m_store->registerDefaults({{QStringLiteral("historyUndoMaxMB"), qint64(64)}});
    EXPECT_EQ(m_prefs->historyUndoMaxMB(), 64);
    EXPECT_FALSE(fileContents().contains(QStringLiteral("historyUndoMaxMB")));

    // The two flatten switches default to the shared one's current value.
    m_prefs->setScriptFlattenSharedPDFs(true);
    // This first read stores true under the key of scriptFlattenSides. When the shared switch goes
    // back to false, that stored value stays, while scriptFlattenScriptPDF is read for the first
    // time afterwards and picks up false.
    EXPECT_TRUE(m_prefs->scriptFlattenSides());
    m_prefs->setScriptFlattenSharedPDFs(false);
    EXPECT_TRUE(m_prefs->scriptFlattenSides());
    EXPECT_FALSE(m_prefs->scriptFlattenScriptPDF());
}

TEST_F(CorvantidePrefsTest, ShowTabsEverywhereSwitchesAllThreeTabKeysOnFirstRead)
{
    EXPECT_TRUE(m_prefs->showTabsEverywhere());
    EXPECT_TRUE(m_store->boolForKey(QStringLiteral("showTabsEverywhere")));
    EXPECT_TRUE(m_store->boolForKey(QStringLiteral("showTabsInVividodi")));
    EXPECT_TRUE(m_store->boolForKey(QStringLiteral("showTabsInScriptMarkup")));
    // Only the first read spreads to the other two keys. The setter changes its own key alone, so
    // both tab switches remain on.
    m_prefs->setShowTabsEverywhere(false);
    EXPECT_FALSE(m_prefs->showTabsEverywhere());
    EXPECT_TRUE(m_prefs->showTabsInVividodi());
    EXPECT_TRUE(m_prefs->showTabsInScriptMarkup());
}

TEST_F(CorvantidePrefsTest, SplitToolbarsModeMigratesTheOldFlag)
{
    // Old flag false becomes mode 2, and the read stores the result. From then on the flag is
    // derived from the mode: setting it to true writes mode 1 instead of keeping a separate
    // answer.
    m_store->setBoolForKey(false, QStringLiteral("slateBarOppositeToolbar"));
    EXPECT_EQ(m_prefs->scriptSplitToolbarsMode(), 2);
    EXPECT_EQ(m_store->integerForKey(QStringLiteral("scriptSplitToolbarsMode")), 2);
    EXPECT_FALSE(m_prefs->slateBarOppositeToolbar());
    m_prefs->setSlateBarOppositeToolbar(true);
    EXPECT_EQ(m_store->integerForKey(QStringLiteral("scriptSplitToolbarsMode")), 1);
    EXPECT_TRUE(m_prefs->slateBarOppositeToolbar());

    // An out-of-range mode reads as 0, but the getter leaves the stored 7 untouched.
    m_store->setIntegerForKey(7, QStringLiteral("scriptSplitToolbarsMode"));
    EXPECT_EQ(m_prefs->scriptSplitToolbarsMode(), 0);
    EXPECT_EQ(m_store->integerForKey(QStringLiteral("scriptSplitToolbarsMode")), 7);
    // Mode 0 follows the automatic switch.
    m_prefs->setScriptSplitToolbarsAutoOn(false);
    EXPECT_FALSE(m_prefs->slateBarOppositeToolbar());
}

TEST_F(CorvantidePrefsTest, SplitToolbarsModeWithoutAnyOldFlagIsZero)
{
    m_store->setBoolForKey(true, QStringLiteral("slateBarOppositeToolbar"));
    // Only a false flag is carried over, as mode 2; a true flag gives mode 0, not 1.
    EXPECT_EQ(m_prefs->scriptSplitToolbarsMode(), 0);
    // Both keys are removed so that the next read finds neither an old flag nor a mode from the
    // previous read. It then stores 0 as an integer.
    m_store->removeObjectForKey(QStringLiteral("slateBarOppositeToolbar"));
    m_store->removeObjectForKey(QStringLiteral("scriptSplitToolbarsMode"));
    EXPECT_EQ(m_prefs->scriptSplitToolbarsMode(), 0);
    EXPECT_EQ(m_store->objectForKey(QStringLiteral("scriptSplitToolbarsMode")), QVariant(qint64(0)));
}

TEST_F(CorvantidePrefsTest, PropertiesWithBehaviourOfTheirOwn)
{
    m_prefs->setCvcUserAccount(QStringLiteral("no-at-sign"));
    EXPECT_EQ(m_store->stringForKey(QStringLiteral("cvcUserAccount")), QStringLiteral(""));
    // Written past the setter, so the getter has to deal with an account lacking an at sign by
    // itself.
    m_store->setObjectForKey(QStringLiteral("bare"), QStringLiteral("cvcUserAccount"));
    EXPECT_EQ(m_prefs->cvcUserAccount(), QStringLiteral(""));
    m_prefs->setCvcUserAccount(QStringLiteral("ed@example.com"));
    EXPECT_EQ(m_prefs->cvcUserAccount(), QStringLiteral("ed@example.com"));
    m_store->removeObjectForKey(QStringLiteral("cvcUserAccount"));
    EXPECT_TRUE(m_prefs->cvcUserAccount().isNull());

    m_prefs->setSortDocumentsField(QStringLiteral("rank"));
    EXPECT_EQ(m_store->stringForKey(QStringLiteral("sortDocumentsField")), QStringLiteral("pictureRating"));
    // The old field name is translated on both paths. The setter stores the new name, and the
    // getter, meeting "rank" in the store, returns the new name and writes it back.
    m_store->setObjectForKey(QStringLiteral("rank"), QStringLiteral("sortDocumentsField"));
    EXPECT_EQ(m_prefs->sortDocumentsField(), QStringLiteral("pictureRating"));
    EXPECT_EQ(m_store->stringForKey(QStringLiteral("sortDocumentsField")), QStringLiteral("pictureRating"));

    // Negative counts become 0 on reading as well as on writing, since a stored -3 has not passed
    // through the setter.
    m_store->setIntegerForKey(-3, QStringLiteral("historyPanelsAcross"));
    EXPECT_EQ(m_prefs->historyPanelsAcross(), 0);
    m_prefs->setHistoryPanelsAcross(-1);
    EXPECT_EQ(m_store->integerForKey(QStringLiteral("historyPanelsAcross")), 0);

    // The setter records false, yet the getter answers true; callers cannot use it to learn the
    // stored value.
    m_prefs->setNonProjectPDFsInBackups(false);
    EXPECT_TRUE(m_prefs->nonProjectPDFsInBackups());
    EXPECT_EQ(m_store->objectForKey(QStringLiteral("nonProjectPDFsInBackups")), QVariant(false));

    // Unlike the getters that store their default, this one returns "opposite" and leaves the key
    // absent.
    EXPECT_EQ(m_prefs->scriptTramlinePlacement(), QStringLiteral("opposite"));
    EXPECT_TRUE(m_store->objectForKey(QStringLiteral("scriptTramlinePlacement")).isNull());

    // A stored value of the wrong type reads as an empty list or null bytes and is not converted.
    // Setting null bytes then removes the key, text and all.
    m_store->setObjectForKey(QStringLiteral("not an array"), QStringLiteral("historyHiddenPanels"));
    EXPECT_TRUE(m_prefs->historyHiddenPanels().isEmpty());
    m_store->setObjectForKey(QStringLiteral("not bytes"), QStringLiteral("cvcKnownPeersData"));
    EXPECT_TRUE(m_prefs->cvcKnownPeersData().isNull());
    m_prefs->setCvcKnownPeersData(QByteArray());
    EXPECT_TRUE(m_store->objectForKey(QStringLiteral("cvcKnownPeersData")).isNull());

    m_prefs->setLastTabSelected(3);
    EXPECT_EQ(m_store->objectForKey(QStringLiteral("lastTabSelected")), QVariant(qint64(3)));

    m_prefs->setStopwatchIsRunning(true);
    EXPECT_TRUE(m_prefs->stopwatchIsRunning());
    // A second prefs object over the same store reads false, which shows that the running state
    // belongs to the object and not to the store.
    EXPECT_FALSE(CorvantidePrefs(m_store.get()).stopwatchIsRunning());
    EXPECT_TRUE(m_store->objectForKey(QStringLiteral("stopwatchIsRunning")).isNull());
}

TEST_F(CorvantidePrefsTest, FooterVisibilityInheritsTheLayersSettingWhenNegative)
{
    // The breakdown footer has no value yet, so it takes 2 from the layers footer and stores a
    // copy under its own key.
    m_store->setIntegerForKey(2, QStringLiteral("scriptLayersFooterVisibility"));
    EXPECT_EQ(m_prefs->scriptBreakdownLayersFooterVisibility(), 2);
    EXPECT_EQ(m_store->integerForKey(QStringLiteral("scriptBreakdownLayersFooterVisibility")), 2);
}

TEST_F(CorvantidePrefsTest, ThumbnailScaleIsStoredUnderItsOwnKeyInSinglePrecision)
{
    // The first read returns the double default 0.3 but stores it as a float. The second read
    // returns that stored value, about 0.30000001, so the two reads are not equal and the test
    // expects each exactly.
    EXPECT_EQ(m_prefs->f1ThumbnailScale(), 0.3);
    EXPECT_EQ(m_store->objectForKey(QStringLiteral("CVF1ThumbnailScale")).toDouble(), static_cast<double>(0.3f));
    EXPECT_TRUE(m_store->objectForKey(QStringLiteral("f1ThumbnailScale")).isNull());
    EXPECT_EQ(m_prefs->f1ThumbnailScale(), static_cast<double>(0.3f));
}

TEST_F(CorvantidePrefsTest, SecretsLiveInTheKeychainNeverInTheFile)
{
    m_prefs->setCvcToken(QStringLiteral("token-1"));
    m_prefs->setTcbPassword(QStringLiteral("2468"));
    m_prefs->setZipPassword(QStringLiteral("zip!pw"));
    EXPECT_EQ(m_prefs->cvcToken(), QStringLiteral("token-1"));
    EXPECT_EQ(keychainItem(QStringLiteral("tcbPassword")), QStringLiteral("2468"));
    EXPECT_EQ(m_prefs->zipPassword(), QStringLiteral("zip!pw"));

    // Stored by key straight into the store, a secret still goes to the keychain.
    m_store->setObjectForKey(QStringLiteral("token-2"), QStringLiteral("cvcToken"));
    EXPECT_EQ(m_prefs->cvcToken(), QStringLiteral("token-2"));
    // An ordinary lookup in the store does not reveal the secret; only the accessor does.
    EXPECT_TRUE(m_store->objectForKey(QStringLiteral("cvcToken")).isNull());

    // Setting a null string deletes the keychain item instead of storing an empty one.
    m_prefs->setTcbPassword(QString());
    EXPECT_FALSE(keychainItem(QStringLiteral("tcbPassword")).has_value());
    EXPECT_TRUE(m_prefs->tcbPassword().isNull());

    // Searching for the key names also catches an entry whose value is empty or encoded.
    for (const QString& key : CorvantidePrefs::secretKeys())
        EXPECT_FALSE(fileContents().contains(key)) << key.toStdString();
}

TEST_F(CorvantidePrefsTest, ALegacySecretInTheFileMovesToTheKeychainAtFirstRead)
{
    ASSERT_TRUE(PlistFile::write(m_path, QVariantMap{{QStringLiteral("zipPassword"), QStringLiteral("old-zip")},
                                                     {QStringLiteral("backupReminders"), false}}));
    // Capture begins before the store is opened, so messages from loading and from the move are
    // both covered. A new store and prefs object are needed because the old contents were only
    // just written to disk.
    LogCapture log;
    UserDefaults legacyStore(m_path);
    CorvantidePrefs prefs(&legacyStore);
    EXPECT_EQ(prefs.zipPassword(), QStringLiteral("old-zip"));
    EXPECT_FALSE(fileContents().contains(QStringLiteral("zipPassword")));
    // The move takes out the secret alone; ordinary preferences in the same file stay.
    EXPECT_TRUE(fileContents().contains(QStringLiteral("backupReminders")));
    EXPECT_TRUE(log.lines().filter(QStringLiteral("old-zip")).isEmpty());
}

} // namespace
