/*
 * Checks a typed preferences layer, VellPrefs, that reads and writes through a key-value store
 * supplied by the test fixture. Results are examined from several sides: the value a getter
 * returns, the content of the store itself, a second UserDefaults opened on the same path, and the
 * contents of the backing file. A subclass that overrides the logging hooks turns them into a list
 * of strings, so the order and arguments of the hook calls can be compared too. The last tests
 * load property list files into the store and check which keys change.
 */
#include "PrefsTestFixture.h"

#include "LogCapture.h"
#include "VellPrefs.h"

#include <QFile>

#include <functional>

namespace {

using VellPrefsTest = PrefsTest;

// Records every logging hook call as "name key=value".
class RecordingPrefs : public VellPrefs
{
public:
    using VellPrefs::VellPrefs;
    // Grows in call order and is not cleared by the class, so a test has to use a new object or
    // compare the whole history.
    QStringList calls;

    void logMethodNameForKeyBoolean(const QString& name, const QString& key, bool value) override
    {
        // The three-string form of arg() substitutes in one pass, so a percent sign inside a name,
        // key or value is not taken for a placeholder.
        calls << QStringLiteral("%1 %2=%3").arg(name, key, value ? QStringLiteral("YES") : QStringLiteral("NO"));
    }
    void logMethodNameForKeyInteger(const QString& name, const QString& key, qint64 value) override
    {
        // The integer needs its own arg() call, because the multi-argument form used here takes
        // strings. It fills %3, the only marker left after the first call.
        calls << QStringLiteral("%1 %2=%3").arg(name, key).arg(value);
    }
    void logMethodNameForKeyFloat(const QString& name, const QString& key, double value) override
    {
        // QString::number() defaults to six significant digits without trailing zeros, so 0.5
        // gives "0.5" and 2.0 gives "2". Expected strings must be written in that form.
        calls << QStringLiteral("%1 %2=%3").arg(name, key, QString::number(value));
    }
    void logMethodNameForKeyDouble(const QString& name, const QString& key, double value) override
    {
        calls << QStringLiteral("%1 %2=%3").arg(name, key, QString::number(value));
    }
    void logMethodNameForKeyString(const QString& name, const QString& key, const QString& value) override
    {
        calls << QStringLiteral("%1 %2=%3").arg(name, key, value);
    }
};

TEST_F(VellPrefsTest, DefaultGettersStoreTheirDefaultForTheNextReader)
{
    VellPrefs prefs(m_store.get());
    EXPECT_TRUE(prefs.booleanForKeyDefaultBoolean(QStringLiteral("b"), true));
    EXPECT_EQ(prefs.integerForKeyDefaultInteger(QStringLiteral("i"), 43), 43);
    EXPECT_EQ(prefs.doubleForKeyDefaultDouble(QStringLiteral("d"), 0.1), 0.1);
    EXPECT_EQ(prefs.stringForKeyDefaultString(QStringLiteral("s"), QStringLiteral("FFF798")), QStringLiteral("FFF798"));
    EXPECT_EQ(prefs.stringForKeyDefaultString(QStringLiteral("empty"), QStringLiteral("")), QStringLiteral(""));

    // A separate reader on the same path shows that the defaults handed out above were really
    // written, not just returned by prefs.
    UserDefaults reader(m_path);
    EXPECT_EQ(reader.objectForKey(QStringLiteral("b")), QVariant(true));
    EXPECT_EQ(reader.integerForKey(QStringLiteral("i")), 43);
    EXPECT_EQ(reader.doubleForKey(QStringLiteral("d")), 0.1);
    EXPECT_EQ(reader.stringForKey(QStringLiteral("s")), QStringLiteral("FFF798"));
    EXPECT_EQ(reader.stringForKey(QStringLiteral("empty")), QStringLiteral(""));

    // Once stored, the stored value wins over another default.
    EXPECT_EQ(prefs.integerForKeyDefaultInteger(QStringLiteral("i"), 7), 43);
}

TEST_F(VellPrefsTest, ARegisteredFactoryValueCountsAsPresentAndIsNotStored)
{
    // Each registered value differs from the default passed to its getter below (false against
    // true, 5 against 9, 0.75 against 0.3), so the answer shows which source won.
    m_store->registerDefaults({{QStringLiteral("b"), false},
                               {QStringLiteral("i"), qint64(5)},
                               {QStringLiteral("f"), 0.75},
                               {QStringLiteral("s"), QStringLiteral("factory")}});
    VellPrefs prefs(m_store.get());
    EXPECT_FALSE(prefs.booleanForKeyDefaultBoolean(QStringLiteral("b"), true));
    EXPECT_EQ(prefs.integerForKeyDefaultInteger(QStringLiteral("i"), 9), 5);
    // 0.75 is exact in single precision, so this comparison holds whether or not the value is
    // narrowed on the way.
    EXPECT_EQ(prefs.floatForKeyDefaultFloat(QStringLiteral("f"), 0.3), 0.75);
    EXPECT_EQ(prefs.stringForKeyDefaultString(QStringLiteral("s"), QStringLiteral("other")), QStringLiteral("factory"));
    // A getter that stored its answer would leave an entry here. Registered values must stay out
    // of both the persistent domain and the file.
    EXPECT_TRUE(m_store->persistentDomain().isEmpty());
    EXPECT_TRUE(fileContents().isEmpty());
}

TEST_F(VellPrefsTest, FloatsAreKeptInSinglePrecision)
{
    VellPrefs prefs(m_store.get());
    const double nearestFloat = static_cast<double>(0.3f);
    // Guards the test's premise: 0.3f widened to double is about 0.300000012, and if the two were
    // equal the checks below could not tell them apart.
    ASSERT_NE(nearestFloat, 0.3);

    // The first call answers the default as given, later calls what was kept.
    EXPECT_EQ(prefs.floatForKeyDefaultFloat(QStringLiteral("scale"), 0.3), 0.3);
    // Same arguments as the call before, different answer: the key now exists, so the stored
    // single-precision value is returned and the default is ignored.
    EXPECT_EQ(prefs.floatForKeyDefaultFloat(QStringLiteral("scale"), 0.3), nearestFloat);
    EXPECT_EQ(prefs.floatForKey(QStringLiteral("scale")), nearestFloat);

    prefs.setFloatForKey(29.97, QStringLiteral("fps"));
    EXPECT_EQ(prefs.floatForKey(QStringLiteral("fps")), static_cast<double>(29.97f));
    UserDefaults reader(m_path);
    EXPECT_EQ(static_cast<double>(reader.floatForKey(QStringLiteral("fps"))), static_cast<double>(29.97f));

    // Doubles and absolute times keep every bit.
    prefs.setDoubleForKey(29.97, QStringLiteral("d"));
    // Near 786000000 adjacent floats are 64 apart, so passing through single precision would lose
    // the whole fraction .123456.
    prefs.setAbsoluteTimeForKey(786000000.123456, QStringLiteral("t"));
    EXPECT_EQ(prefs.doubleForKey(QStringLiteral("d")), 29.97);
    EXPECT_EQ(prefs.absoluteTimeForKey(QStringLiteral("t")), 786000000.123456);
}

TEST_F(VellPrefsTest, StoringNoTextRemovesTheKey)
{
    VellPrefs prefs(m_store.get());
    prefs.setStringForKey(QStringLiteral("x"), QStringLiteral("s"));
    // Setters take the value first and the key second, so this passes a null string as the new
    // value of "s", replacing the "x" just stored.
    prefs.setStringForKey(QString(), QStringLiteral("s"));
    EXPECT_TRUE(m_store->objectForKey(QStringLiteral("s")).isNull());
    EXPECT_TRUE(prefs.stringForKey(QStringLiteral("s")).isNull());
    // The default is answered and stored again only because the key is truly gone; a leftover
    // entry would count as present.
    EXPECT_EQ(prefs.stringForKeyDefaultString(QStringLiteral("s"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(fileContents().value(QStringLiteral("s")).toString(), QStringLiteral("d"));
}

// The calls build on each other: a default getter stores its value, the plain getter reads it
// back, then the setter replaces it. Reordering them changes the expected values.
TEST_F(VellPrefsTest, EveryTypedOperationCallsTheLoggingHookOfItsKind)
{
    RecordingPrefs prefs(m_store.get());
    prefs.booleanForKeyDefaultBoolean(QStringLiteral("b"), true);
    prefs.booleanForKey(QStringLiteral("b"));
    prefs.setBooleanForKey(false, QStringLiteral("b"));
    prefs.integerForKeyDefaultInteger(QStringLiteral("i"), 3);
    prefs.integerForKey(QStringLiteral("i"));
    prefs.setIntegerForKey(4, QStringLiteral("i"));
    prefs.floatForKeyDefaultFloat(QStringLiteral("f"), 0.5);
    prefs.floatForKey(QStringLiteral("f"));
    prefs.setFloatForKey(1.5, QStringLiteral("f"));
    prefs.doubleForKeyDefaultDouble(QStringLiteral("d"), 2);
    prefs.doubleForKey(QStringLiteral("d"));
    prefs.setDoubleForKey(2.5, QStringLiteral("d"));
    // Read before anything is stored under "t", so the hook reports 0 for an absent key.
    prefs.absoluteTimeForKey(QStringLiteral("t"));
    prefs.setAbsoluteTimeForKey(0, QStringLiteral("t"));
    prefs.stringForKeyDefaultString(QStringLiteral("s"), QStringLiteral("x"));
    prefs.stringForKey(QStringLiteral("s"));
    prefs.setStringForKey(QStringLiteral("y"), QStringLiteral("s"));
    // List equality covers order and count, so one extra hook call, such as a default getter also
    // logging through a setter, fails the test. The parentheses around the list keep the macro
    // from splitting it at its commas.
    EXPECT_EQ(prefs.calls, (QStringList{
        QStringLiteral("booleanForKey:DefaultBoolean b=YES"), QStringLiteral("booleanForKey b=YES"),
        QStringLiteral("setBoolean b=NO"), QStringLiteral("integerForKey:DefaultInteger i=3"),
        QStringLiteral("integerForKey i=3"), QStringLiteral("setInteger i=4"),
        QStringLiteral("floatForKey:DefaultFloat f=0.5"), QStringLiteral("floatForKey f=0.5"),
        QStringLiteral("setFloat f=1.5"), QStringLiteral("doubleForKey:DefaultDouble d=2"),
        QStringLiteral("doubleForKey d=2"), QStringLiteral("setDouble d=2.5"),
        QStringLiteral("absoluteTimeForKey t=0"), QStringLiteral("setAbsoluteTime t=0"),
        QStringLiteral("stringForKey:DefaultString s=x"), QStringLiteral("stringForKey s=x"),
        QStringLiteral("setString s=y")}));
}

TEST_F(VellPrefsTest, RestoreCopiesTheFileExceptIgnoredAndForeignKeys)
{
    const QString file = QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("backup.plist"));
    // Asserted because a failed write would leave nothing to restore, and the checks for unchanged
    // keys would then pass for the wrong reason.
    ASSERT_TRUE(PlistFile::write(file, QVariantMap{{QStringLiteral("backupReminders"), true},
                                                   {QStringLiteral("kept"), QStringLiteral("from file")},
                                                   {QStringLiteral("PSPDFKitSetting"), 1},
                                                   {QStringLiteral("WebKitCache"), 1},
                                                   {QStringLiteral("panels"), QVariantList{1, 2}}},
                                 PlistFile::Format::Binary));
    m_store->setObjectForKey(QStringLiteral("mine"), QStringLiteral("kept"));
    // One skipped key already exists here with 9 against 1 in the file, while "WebKitCache" is
    // absent, so the test covers both not overwriting and not adding.
    m_store->setIntegerForKey(9, QStringLiteral("PSPDFKitSetting"));
    m_store->setIntegerForKey(8, QStringLiteral("onlyHere"));

    VellPrefs prefs(m_store.get());
    prefs.restoreFromPlistAtPathIgnoringKeys(file, {QStringLiteral("kept")});

    EXPECT_TRUE(m_store->boolForKey(QStringLiteral("backupReminders")));
    EXPECT_EQ(m_store->stringForKey(QStringLiteral("kept")), QStringLiteral("mine"));
    EXPECT_EQ(m_store->integerForKey(QStringLiteral("PSPDFKitSetting")), 9);
    EXPECT_TRUE(m_store->objectForKey(QStringLiteral("WebKitCache")).isNull());
    // Restoring merges: a key the file lacks keeps its stored value.
    EXPECT_EQ(m_store->integerForKey(QStringLiteral("onlyHere")), 8);
    EXPECT_EQ(m_store->arrayForKey(QStringLiteral("panels")).size(), 2);
    // The restored values must have reached the file as well as the store's memory.
    EXPECT_EQ(fileContents(), m_store->persistentDomain());
}

TEST_F(VellPrefsTest, RestoreFromAMissingFileLogsAndChangesNothing)
{
    m_store->setIntegerForKey(1, QStringLiteral("a"));
    VellPrefs prefs(m_store.get());
    for (const QString& path : {QString(), QStringLiteral("/no/such/file.plist")}) {
        SCOPED_TRACE(path.toStdString());
        // A new capture for each path, so the message from the first round cannot satisfy the
        // check in the second.
        LogCapture log;
        prefs.restoreFromPlistAtPathIgnoringKeys(path);
        EXPECT_TRUE(log.contains(QStringLiteral("ERROR: Prefs file not found at '%1'").arg(path)));
        EXPECT_EQ(m_store->persistentDomain(), (QVariantMap{{QStringLiteral("a"), qint64(1)}}));
    }

    // A file that is no dictionary restores nothing either.
    const QString notADictionary = QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("list.plist"));
    // A valid property list whose top level is an array, so the file is found but has no keys to
    // copy.
    ASSERT_TRUE(PlistFile::write(notADictionary, QVariantList{1}));
    prefs.restoreFromPlistAtPathIgnoringKeys(notADictionary);
    EXPECT_EQ(m_store->persistentDomain(), (QVariantMap{{QStringLiteral("a"), qint64(1)}}));
}

} // namespace
