#include "LocalizedStrings.h"
#include "LogCapture.h"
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
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

TEST(StandardFolders, LieInsideTheTemporaryHome)
{
    const QString home = TestEnvironment::home();
    ASSERT_FALSE(home.isEmpty());
    EXPECT_TRUE(StandardFolders::applicationSupport().startsWith(home));
    EXPECT_TRUE(StandardFolders::documents().startsWith(home));
    EXPECT_TRUE(StandardFolders::configuration().startsWith(home));
    EXPECT_TRUE(QDir(StandardFolders::applicationSupport()).exists());
}

// Where the session names no runtime folder, the program makes a private
// one of its own in the temporary folder, which Qt then takes without a
// word; whatever else stands at that name is neither used nor touched.
TEST(StandardFolders, ARuntimeFolderIsMadePrivateWhereTheSessionNamesNone)
{
    const QByteArray sessionFolder = qgetenv("XDG_RUNTIME_DIR");
    const QString tmp = QDir::tempPath();
    const QString own = tmp + QStringLiteral("/corvantide-vividodi-runtime-%1").arg(::getuid());
    const QString elsewhere = TestEnvironment::makeTempFolder(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                     | QFile::ExeOther));
    const auto modeOf = [](const QString& path) {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : mode_t(0);
    };

    enum class Expect { Own, Fresh, Named };
    struct Case {
        const char* name;
        const char* variable; // nullptr: unset
        std::function<void()> prepare;
        Expect expect;
    };
    const Case cases[] = {
        {"unset, nothing there", nullptr, [] {}, Expect::Own},
        {"empty", "", [] {}, Expect::Own},
        {"names a missing folder", "/nonexistent/runtime", [] {}, Expect::Own},
        {"ours with a loose mode", nullptr, [&] { QDir().mkpath(own); QFile::setPermissions(own, QFile::Permissions(0x7755)); },
         Expect::Own},
        {"a link in its place", nullptr, [&] { QFile::link(elsewhere, own); }, Expect::Fresh},
        {"a file in its place", nullptr, [&] { QFile file(own); file.open(QIODevice::WriteOnly); }, Expect::Fresh},
        {"the session's folder", "session", [] {}, Expect::Named},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(own);
        QDir(own).removeRecursively();
        c.prepare();
        const QString session = TestEnvironment::makeTempFolder(QStringLiteral("session"));
        QFile::setPermissions(session, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (c.variable == nullptr)
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", qstrcmp(c.variable, "session") == 0 ? session.toUtf8() : QByteArray(c.variable));

        LogCapture log;
        const QString folder = StandardFolders::ensureRuntimeFolder();
        EXPECT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR"), folder);
        EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), folder);
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
        switch (c.expect) {
        case Expect::Own:
            EXPECT_EQ(folder, own);
            break;
        case Expect::Fresh:
            EXPECT_TRUE(folder.startsWith(own + QLatin1Char('-'))) << folder.toStdString();
            EXPECT_FALSE(QFileInfo(own).isDir() && !QFileInfo(own).isSymLink());
            break;
        case Expect::Named:
            EXPECT_EQ(folder, session);
            continue;
        }
        EXPECT_TRUE(S_ISDIR(modeOf(folder)));
        EXPECT_EQ(modeOf(folder) & 07777, mode_t(0700));
        // What the link pointed at keeps its mode.
        EXPECT_EQ(modeOf(elsewhere) & 07777, mode_t(0705));
        if (folder != own)
            QDir(folder).removeRecursively();
    }
    qputenv("XDG_RUNTIME_DIR", sessionFolder);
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
