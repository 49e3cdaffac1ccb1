#include "LocalizedStrings.h"
#include "NotificationCenter.h"
#include "Resources.h"
#include "StandardFolders.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>

TEST(StandardFolders, LieInsideTheTemporaryHome)
{
    const QString home = TestEnvironment::home();
    ASSERT_FALSE(home.isEmpty());
    EXPECT_TRUE(StandardFolders::applicationSupport().startsWith(home));
    EXPECT_TRUE(StandardFolders::documents().startsWith(home));
    EXPECT_TRUE(StandardFolders::configuration().startsWith(home));
    EXPECT_TRUE(QDir(StandardFolders::applicationSupport()).exists());
}

TEST(LocalizedStrings, ParsesTablesAndAnswersMissingKeysWithTheKey)
{
    const auto table = LocalizedStrings::parseTable(QStringLiteral(
        "/* comment */\n\"a\" = \"Alpha\";\n// line comment\n\"quote\" = \"say \\\"hi\\\"\\n\";\nbroken line\n\"b\"=\"B\";"));
    EXPECT_EQ(table.value(QStringLiteral("a")), QStringLiteral("Alpha"));
    EXPECT_EQ(table.value(QStringLiteral("quote")), QStringLiteral("say \"hi\"\n"));
    EXPECT_EQ(table.value(QStringLiteral("b")), QStringLiteral("B"));
    EXPECT_EQ(NSLocalizedString(QStringLiteral("OK")), QStringLiteral("OK"));
    EXPECT_EQ(NSLocalizedString(QStringLiteral("no such key")), QStringLiteral("no such key"));
}

TEST(Resources, FindsFilesOnlyInsideTheResourcesFolder)
{
    EXPECT_FALSE(Resources::pathForResource(QStringLiteral("Localizable"), QStringLiteral("strings")).isEmpty());
    EXPECT_TRUE(Resources::pathForResource(QStringLiteral("../etc/passwd")).isEmpty());
    EXPECT_TRUE(Resources::pathForResource(QStringLiteral("missing.txt")).isEmpty());
    EXPECT_EQ(Resources::splitResourceName(QStringLiteral("divorore_zuza.zud")),
              QStringList({QStringLiteral("divorore_zuza"), QStringLiteral("zud")}));
}

TEST(NotificationCenter, DeliversInOrderAndForgetsDestroyedContexts)
{
    auto& center = NotificationCenter::defaultCenter();
    QStringList seen;
    auto context = std::make_unique<QObject>();
    const quint64 first = center.addObserver(QStringLiteral("n"), [&] { seen << QStringLiteral("first"); });
    center.addObserver(QStringLiteral("n"), [&] { seen << QStringLiteral("second"); }, context.get());
    center.addObserver(QStringLiteral("other"), [&] { seen << QStringLiteral("other"); });
    center.postNotificationName(QStringLiteral("n"));
    EXPECT_EQ(seen, QStringList({QStringLiteral("first"), QStringLiteral("second")}));

    seen.clear();
    context.reset();
    center.removeObserver(first);
    center.postNotificationName(QStringLiteral("n"));
    EXPECT_TRUE(seen.isEmpty());
}
