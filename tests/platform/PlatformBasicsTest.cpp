#include "LocalizedStrings.h"
#include "NotificationCenter.h"
#include "Resources.h"
#include "StandardFolders.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QSet>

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

// A key with no text shows the user the key itself: every literal key the
// program's sources ask for must be in a table.
TEST(LocalizedStrings, EveryKeyTheSourcesAskForHasAText)
{
    const QDir source(QStringLiteral(VIVIDODI_SOURCE_DIR));
    QSet<QString> keys;
    QDirIterator tables(source.filePath(QStringLiteral("resources/en.lproj")), {QStringLiteral("*.strings")}, QDir::Files);
    while (tables.hasNext()) {
        QFile table(tables.next());
        ASSERT_TRUE(table.open(QIODevice::ReadOnly));
        const auto parsed = LocalizedStrings::parseTable(QString::fromUtf8(table.readAll()));
        for (auto it = parsed.cbegin(); it != parsed.cend(); ++it)
            keys.insert(it.key());
    }
    ASSERT_FALSE(keys.isEmpty());

    static const QRegularExpression asked(
        QStringLiteral(R"re((?:NSLocalizedString|LocalizedTitleLocalizedMessage\w*)\(\s*QStringLiteral\("([^"]+)"\)\s*(?:\)|,\s*QStringLiteral\("([^"]+)"\)))re"));
    QStringList missing;
    for (const char* folder : {"app", "cloud", "clips", "fields", "foundation", "platform", "shotlog", "workspaces"}) {
        QDirIterator files(source.filePath(QLatin1String(folder)), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = asked.globalMatch(text); match.hasNext();) {
                const auto found = match.next();
                for (int group : {1, 2}) {
                    const QString key = found.captured(group);
                    if (!key.isEmpty() && !keys.contains(key))
                        missing << source.relativeFilePath(file.fileName()) + QStringLiteral(": ") + key;
                }
            }
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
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
