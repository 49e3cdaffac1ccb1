#include "LogCapture.h"
#include "PlistFile.h"
#include "TestEnvironment.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class UserDefaultsTest : public ::testing::Test
{
protected:
    QString m_path = QDir(TestEnvironment::makeTempFolder(QStringLiteral("defaults"))).filePath(QStringLiteral("Settings.plist"));

    QVariantMap fileContents() const { return PlistFile::read(m_path).toMap(); }
};

TEST_F(UserDefaultsTest, RegisteredValuesAnswerReadsButNeverReachTheFile)
{
    UserDefaults store(m_path);
    store.registerDefaults({{QStringLiteral("tolerance"), 2.5}, {QStringLiteral("flag"), true}});
    store.setIntegerForKey(7, QStringLiteral("count"));

    EXPECT_EQ(store.doubleForKey(QStringLiteral("tolerance")), 2.5);
    EXPECT_FALSE(store.objectForKey(QStringLiteral("flag")).isNull());
    EXPECT_FALSE(store.hasPersistentValueForKey(QStringLiteral("tolerance")));

    store.setDoubleForKey(4.0, QStringLiteral("tolerance"));
    EXPECT_EQ(store.doubleForKey(QStringLiteral("tolerance")), 4.0);
    store.removeObjectForKey(QStringLiteral("tolerance"));
    EXPECT_EQ(store.doubleForKey(QStringLiteral("tolerance")), 2.5);

    const QVariantMap file = fileContents();
    EXPECT_EQ(file.value(QStringLiteral("count")).toLongLong(), 7);
    EXPECT_FALSE(file.contains(QStringLiteral("tolerance")));
    EXPECT_FALSE(file.contains(QStringLiteral("flag")));
}

TEST_F(UserDefaultsTest, ChangesAreWrittenThroughAndSeenByASecondReader)
{
    {
        UserDefaults store(m_path);
        store.setBoolForKey(true, QStringLiteral("b"));
        store.setFloatForKey(0.3f, QStringLiteral("f"));
        store.setObjectForKey(QVariantList{QStringLiteral("x"), qint64(2)}, QStringLiteral("list"));
        store.setObjectForKey(QByteArray("\x01\x02", 2), QStringLiteral("bytes"));
    }
    UserDefaults reader(m_path);
    EXPECT_TRUE(reader.boolForKey(QStringLiteral("b")));
    // A float comes back as the same single-precision value.
    EXPECT_EQ(reader.floatForKey(QStringLiteral("f")), 0.3f);
    EXPECT_EQ(reader.arrayForKey(QStringLiteral("list")), (QVariantList{QStringLiteral("x"), qint64(2)}));
    EXPECT_EQ(reader.dataForKey(QStringLiteral("bytes")), QByteArray("\x01\x02", 2));
    EXPECT_TRUE(reader.arrayForKey(QStringLiteral("b")).isEmpty());
    EXPECT_TRUE(reader.dataForKey(QStringLiteral("list")).isNull());
}

TEST_F(UserDefaultsTest, ABatchWritesTheFileOnceAtItsEnd)
{
    UserDefaults store(m_path);
    store.setIntegerForKey(1, QStringLiteral("a"));
    {
        UserDefaults::Batch batch(store);
        store.setIntegerForKey(2, QStringLiteral("a"));
        store.setIntegerForKey(3, QStringLiteral("b"));
        EXPECT_EQ(fileContents().value(QStringLiteral("a")).toLongLong(), 1);
        EXPECT_FALSE(fileContents().contains(QStringLiteral("b")));
    }
    EXPECT_EQ(fileContents().value(QStringLiteral("a")).toLongLong(), 2);
    EXPECT_EQ(fileContents().value(QStringLiteral("b")).toLongLong(), 3);
}

TEST_F(UserDefaultsTest, TypedReadsConvertAsAStoreReaderExpects)
{
    struct Row {
        const char* name;
        QVariant value;
        bool asBool;
        qint64 asInteger;
        double asDouble;
        QString asString;
    };
    const Row rows[] = {
        {"text YES", QStringLiteral("YES"), true, 1, 0, QStringLiteral("YES")},
        {"text yes", QStringLiteral("yes"), true, 1, 0, QStringLiteral("yes")},
        {"text true", QStringLiteral("true"), true, 1, 0, QStringLiteral("true")},
        {"text 1", QStringLiteral("1"), true, 1, 1, QStringLiteral("1")},
        {"text NO", QStringLiteral("NO"), false, 0, 0, QStringLiteral("NO")},
        {"text 0", QStringLiteral("0"), false, 0, 0, QStringLiteral("0")},
        {"decimal text, any locale", QStringLiteral("12.5"), true, 12, 12.5, QStringLiteral("12.5")},
        {"number with a tail", QStringLiteral(" 29.97 fps"), true, 29, 29.97, QStringLiteral(" 29.97 fps")},
        {"negative text", QStringLiteral("-3"), true, -3, -3, QStringLiteral("-3")},
        {"no number", QStringLiteral("abc"), false, 0, 0, QStringLiteral("abc")},
        {"boolean", true, true, 1, 1, QStringLiteral("1")},
        {"integer", qint64(42), true, 42, 42, QStringLiteral("42")},
        {"double", 2.75, true, 2, 2.75, QStringLiteral("2.75")},
        {"zero double", 0.0, false, 0, 0, QStringLiteral("0")},
        {"bytes", QByteArray("1"), false, 0, 0, QString()},
        {"array", QVariantList{1}, false, 0, 0, QString()},
    };
    UserDefaults store(m_path);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store.setObjectForKey(row.value, QStringLiteral("k"));
        EXPECT_EQ(store.boolForKey(QStringLiteral("k")), row.asBool);
        EXPECT_EQ(store.integerForKey(QStringLiteral("k")), row.asInteger);
        EXPECT_DOUBLE_EQ(store.doubleForKey(QStringLiteral("k")), row.asDouble);
        EXPECT_EQ(store.stringForKey(QStringLiteral("k")), row.asString);
        EXPECT_EQ(store.stringForKey(QStringLiteral("k")).isNull(), row.asString.isNull());
    }
    EXPECT_FALSE(store.boolForKey(QStringLiteral("absent")));
    EXPECT_TRUE(store.stringForKey(QStringLiteral("absent")).isNull());
}

TEST_F(UserDefaultsTest, DivertedKeysNeverEnterTheStoreByAnyRoute)
{
    UserDefaults store(m_path);
    QVariantMap diverted;
    store.setDivertedKeys({QStringLiteral("secret")}, [&](const QString& key, const QVariant& value) {
        diverted.insert(key, value);
    });
    store.registerDefaults({{QStringLiteral("secret"), QStringLiteral("factory")}});
    store.setObjectForKey(QStringLiteral("one"), QStringLiteral("secret"));
    EXPECT_EQ(diverted.value(QStringLiteral("secret")).toString(), QStringLiteral("one"));

    store.setPersistentDomain({{QStringLiteral("secret"), QStringLiteral("two")}, {QStringLiteral("plain"), 1}});
    EXPECT_EQ(diverted.value(QStringLiteral("secret")).toString(), QStringLiteral("two"));

    EXPECT_TRUE(store.objectForKey(QStringLiteral("secret")).isNull());
    EXPECT_FALSE(fileContents().contains(QStringLiteral("secret")));
    EXPECT_TRUE(fileContents().contains(QStringLiteral("plain")));
}

TEST_F(UserDefaultsTest, ReplacingTheDomainKeepsRegisteredValues)
{
    UserDefaults store(m_path);
    store.registerDefaults({{QStringLiteral("r"), 5}});
    store.setIntegerForKey(1, QStringLiteral("old"));
    store.setPersistentDomain({{QStringLiteral("new"), 2}});
    EXPECT_TRUE(store.objectForKey(QStringLiteral("old")).isNull());
    EXPECT_EQ(store.integerForKey(QStringLiteral("new")), 2);
    EXPECT_EQ(store.integerForKey(QStringLiteral("r")), 5);
    store.removePersistentDomain();
    EXPECT_TRUE(fileContents().isEmpty());
    EXPECT_EQ(store.integerForKey(QStringLiteral("r")), 5);
}

TEST_F(UserDefaultsTest, ADamagedFileStartsEmptyAndIsKeptAside)
{
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a property list");
    file.close();

    LogCapture log;
    UserDefaults store(m_path);
    EXPECT_TRUE(store.persistentDomain().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("not a dictionary")));
    EXPECT_TRUE(QFile::exists(m_path + QStringLiteral(".damaged")));
    store.setIntegerForKey(1, QStringLiteral("a"));
    EXPECT_EQ(fileContents().value(QStringLiteral("a")).toLongLong(), 1);
}

} // namespace
