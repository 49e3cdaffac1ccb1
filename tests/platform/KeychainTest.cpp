#include "LogCapture.h"
#include "MemoryKeychain.h"
#include "SecretServiceKeychain.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryKeychain, KeepsOneItemPerServiceAndAccount)
{
    MemoryKeychain keychain;
    EXPECT_FALSE(keychain.readPassword(QStringLiteral("s"), QStringLiteral("a")).has_value());
    EXPECT_TRUE(keychain.writePassword(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("1")));
    EXPECT_TRUE(keychain.writePassword(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("2")));
    EXPECT_TRUE(keychain.writePassword(QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("")));
    EXPECT_EQ(keychain.readPassword(QStringLiteral("s"), QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(keychain.readPassword(QStringLiteral("t"), QStringLiteral("a")), QStringLiteral(""));
    EXPECT_TRUE(keychain.deletePassword(QStringLiteral("s"), QStringLiteral("a")));
    EXPECT_FALSE(keychain.readPassword(QStringLiteral("s"), QStringLiteral("a")).has_value());
    EXPECT_EQ(keychain.readPassword(QStringLiteral("s"), QStringLiteral("b")), QStringLiteral("2"));
}

TEST(SecretServiceKeychain, WithoutASessionBusKeepsSecretsInMemoryAndSaysSo)
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", TestEnvironment::makeTempFolder(QStringLiteral("runtime")).toUtf8());
    ASSERT_FALSE(SecretServiceKeychain::sessionBusLooksAvailable());

    LogCapture log;
    SecretServiceKeychain keychain;
    EXPECT_TRUE(keychain.writePassword(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("pin")));
    EXPECT_EQ(keychain.readPassword(QStringLiteral("s"), QStringLiteral("a")), QStringLiteral("pin"));
    EXPECT_FALSE(keychain.isPersistent());
    EXPECT_TRUE(log.contains(QStringLiteral("kept in memory for this run only")));
    EXPECT_EQ(log.lines().filter(QStringLiteral("Secret Service")).size(), 1);
    // The secret itself is never logged.
    EXPECT_TRUE(log.lines().filter(QStringLiteral("pin")).isEmpty());
    EXPECT_TRUE(keychain.deletePassword(QStringLiteral("s"), QStringLiteral("a")));
    EXPECT_FALSE(keychain.readPassword(QStringLiteral("s"), QStringLiteral("a")).has_value());
}

} // namespace
