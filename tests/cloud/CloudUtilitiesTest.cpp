// The client's identity, addresses, progress texts and text utilities.

#include "CloudClientFixture.h"

#include "CloudServiceSettings.h"
#include "DeviceIdentifier.h"
#include "LocalizedStrings.h"
#include "LogCapture.h"
#include "TestEnvironment.h"
#include "UserDefaults.h"
#include "VellUtilsKeys.h"
#include "VellUtilsVersion.h"
#include "VividodiPrefs.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QUrl>

#include <gtest/gtest.h>

// The lookup matches the context exactly: upper case "C", the doubled "cc" and the other letters
// get an empty string, not a near match. The length check catches a build configured with a key
// that was cut short or padded.
TEST(CloudKeysTest, OnlyTheCloudContextHasAKey)
{
    EXPECT_EQ(VellUtils::keyForContext(QStringLiteral("c")), QStringLiteral(VIVIDODI_BUILD_CVC_API_KEY));
    EXPECT_EQ(VellUtils::keyForContext(QStringLiteral("c")).size(), 128);
    for (const char* other : {"", "C", "p", "s", "x", "cc"})
        EXPECT_EQ(VellUtils::keyForContext(QString::fromLatin1(other)), QString()) << other;
    // The service settings must take the same key as the lookup, so that the two ways to it cannot
    // drift apart.
    EXPECT_EQ(CloudServiceSettings::fromBuild().apiKey, VellUtils::keyForContext(QStringLiteral("c")));
}

TEST(CloudAddressesTest, PlainHttpOnlyForLoopbackHosts)
{
    const struct {
        const char* url;
        bool permitted;
    } cases[] = {
        {"https://cloud.example.com/cvc/api/1.0/SignIn/", true},
        {"http://127.0.0.1:8080/cvc/", true},
        {"http://127.5.6.7/x", true},
        {"http://localhost:1234/x", true},
        {"http://[::1]:99/x", true},
        {"http://cloud.example.com/x", false},
        {"http://192.0.2.1/x", false},
        {"ftp://127.0.0.1/x", false},
        {"file:///etc/passwd", false},
        {"not a url", false},
    };
    for (const auto& row : cases)
        EXPECT_EQ(CloudServiceSettings::isPermittedURL(QUrl(QString::fromLatin1(row.url))), row.permitted) << row.url;
}

TEST(CloudAddressesTest, SettingsOverrideOnlyNamesALoopbackService)
{
    // The override is stricter than isPermittedURL: https to a remote host is refused here too. A
    // single trailing slash is dropped, so that joining a service path does not double it, while
    // an address with a path of its own is refused as a whole and not shortened.
    const struct {
        const char* stored;
        const char* used;
    } cases[] = {
        {"http://127.0.0.1:4711", "http://127.0.0.1:4711"},
        {"http://127.0.0.1:4711/", "http://127.0.0.1:4711"},
        {"https://localhost:8443", "https://localhost:8443"},
        {"https://cloud.example.com", ""},
        {"http://cloud.example.com", ""},
        {"http://127.0.0.1:4711/other/path", ""},
        {"", ""},
    };
    for (const auto& row : cases) {
        LogCapture quiet;
        EXPECT_EQ(CloudServiceSettings::baseURLOverride(QString::fromLatin1(row.stored)), QString::fromLatin1(row.used))
            << row.stored;
    }
}

TEST_F(CloudClientTest, EndpointsAndIdentity)
{
    // With the override emptied the client falls back to its built-in address, which the next two
    // checks expect. The address of the test service is put back further down, before
    // serverAddress is compared.
    m_app->prefs()->setStringForKey(QString(), CloudServiceSettings::baseURLOverrideKey());
    EXPECT_EQ(m_client->endPointStrForServiceNamed(QStringLiteral("SignIn/")),
              QStringLiteral("https://cloud.corvantide.invalid/cvc/api/1.0/SignIn/"));
    // A name without a closing slash gains one, while "SignIn/" above keeps its single slash, so
    // callers may pass either form.
    EXPECT_EQ(m_client->endPointStrForServiceNamed(QStringLiteral("listGroups")),
              QStringLiteral("https://cloud.corvantide.invalid/cvc/api/1.0/listGroups/"));
    m_client->useDevServer(true);
    EXPECT_FALSE(m_client->useDevCloudServer()) << "the development switch stays off";
    // The address is read from the preferences on use: the existing client follows the change
    // without being made anew.
    m_app->prefs()->setStringForKey(m_service->baseURL(), CloudServiceSettings::baseURLOverrideKey());
    EXPECT_EQ(m_client->serverAddress(), m_service->baseURL());

    EXPECT_EQ(m_client->cvcUserAgentString(),
              QStringLiteral("Corvantide8/926000.%1 CFNetwork Darwin").arg(VellUtils::buildVersionStr()));
    const QString vendor = m_client->vendorIDstr();
    const QByteArray machineId = QSysInfo::machineUniqueId();
    // Qt returns an empty id where the system offers none, so the form of the vendor id can be
    // checked only when there is one. Its 64 characters are the length of a 256-bit digest in hex.
    if (!machineId.isEmpty()) {
        EXPECT_EQ(vendor.size(), 64);
        EXPECT_FALSE(vendor.contains(QString::fromLatin1(machineId), Qt::CaseInsensitive)) << "never the raw id";
    }
    // A fixed input pins the derivation. Any change to it, even in letter case, would give a
    // device a different identity towards the service.
    EXPECT_EQ(DeviceIdentifier::digestForMachineId("0123456789abcdef"),
              QStringLiteral("1B7A2872B1471A8213BBBC3FDEB7DC4DF88BE15A121B5D05F9FABEA003D8B1D2"));
    EXPECT_EQ(DeviceIdentifier::digestForMachineId(QByteArray()), QString());
    // This is the well-known SHA-1 test value for "abc". It is expected in lower case, unlike the
    // device digest above.
    EXPECT_EQ(RERiziv::hash(QStringLiteral("abc")), QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
}

TEST_F(CloudClientTest, TokenIsKeptInTheKeychainNotTheSettingsFile)
{
    m_client->saveCVCtoken(QStringLiteral("secret-token"));
    EXPECT_EQ(m_app->prefs()->cvcToken(), QStringLiteral("secret-token"));
    EXPECT_TRUE(m_app->prefs()->cvcHasLoggedIn());
    // Pending values are written out first. Without this the token could be absent from the file
    // merely because nothing had been saved yet.
    m_app->prefs()->store().synchronize();
    QFile settings(m_app->prefs()->store().filePath());
    // This has to be an ASSERT: an unopened file reads as empty, and the check that the token is
    // absent would then pass without proving anything.
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_FALSE(settings.readAll().contains("secret-token"));
}

TEST_F(CloudClientTest, ProgressTextsByAddress)
{
    // The names and addresses set here are what progressTextForURLFraction works with. Uploads are
    // recognised by the service path in the address, downloads by comparison with these stored
    // addresses, and an address that fits neither gives an empty text.
    m_client->setUserDataBackupGUIname(QStringLiteral("Day 1"));
    m_client->setWorkspaceGUIname(QStringLiteral("Notes"));
    m_client->setWorkspaceURLstr(QStringLiteral("https://files.example/ws"));
    m_client->setRepairedUserDataURLstr(QStringLiteral("https://files.example/repaired"));
    m_client->setUserDataBackupURLstr(QStringLiteral("https://files.example/backup"));
    m_client->setShareDataDownloadURL(QStringLiteral("https://files.example/share"));
    // Expected texts go through the same localisation lookup as the client's, so the rows hold in
    // whatever language the tests run.
    const auto text = [](const char* key) { return NSLocalizedString(QString::fromLatin1(key)); };
    // The two backup rows differ only in the fraction: 0 means that the service is still preparing
    // the file, and 0.01 already counts as downloading.
    const struct {
        const char* url;
        double fraction;
        QString expected;
    } cases[] = {
        {"https://svc/cvc/api/1.0/UserDataBackup/archive/", 0.5, text("UploadingBackup") + ":\nDay 1"},
        {"https://svc/cvc/api/1.0/Workspaces/upload/file/", 0.5, text("UploadingWorkspace") + ": “Notes”"},
        {"https://files.example/ws", 0.5, text("DownloadingWorkspace") + ": “Notes”"},
        {"https://files.example/repaired", 0.5, text("DownloadingRepairedData")},
        {"https://files.example/backup", 0, text("RequestingBackup") + ": “Day 1”"},
        {"https://files.example/backup", 0.01, text("DownloadingBackup") + ": “Day 1”"},
        {"https://files.example/share", 0.5, text("DownloadingSharedProjectData")},
        {"https://files.example/other", 0.5, QString()},
    };
    for (const auto& row : cases)
        EXPECT_EQ(m_client->progressTextForURLFraction(QString::fromLatin1(row.url), row.fraction), row.expected) << row.url;

    // A transfer at its end shows nothing; the sheet gets the fraction in percent.
    m_client->sessionTaskSentBytesOfTotal(nullptr, {QStringLiteral("https://files.example/share"), {}, {}}, 2048, 2048);
    EXPECT_TRUE(m_app->progressShown.isEmpty());
    // 512 of 2048 bytes is a fraction of 0.25, which reaches the sheet as 25. The list was empty
    // before, so exactly one entry shows that one report leads to one update.
    m_client->sessionTaskSentBytesOfTotal(nullptr, {QStringLiteral("https://files.example/share"), {}, {}}, 512, 2048);
    ASSERT_EQ(m_app->progressShown.size(), 1);
    EXPECT_DOUBLE_EQ(m_app->progressShown.first().progress, 25);
    EXPECT_FALSE(m_app->progressShown.first().spinner);
}

TEST(CloudTextUtilitiesTest, DecodingHTMLEntities)
{
    // Numeric entities work in hex and decimal: hex 41 is 65, the letter A, and 66 is B. Code
    // 128512 lies beyond 16 bits and must become a surrogate pair, while a lone surrogate or a
    // zero turns into the replacement character. A doubly escaped ampersand is undone completely,
    // and unknown names or bare ampersands stay as they are.
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {"Tom &amp; Jerry", "Tom & Jerry"},
        {"&amp;amp; twice escaped", "& twice escaped"},
        {"Caf&eacute; &lt;b&gt; &quot;x&quot; &apos;y&#39; &#x41;&#66;", "Café <b> \"x\" 'y' AB"},
        {"&#128512; &#xD800; &#0;", QStringLiteral("\U0001F600 \uFFFD \uFFFD")},
        {"AT&T & &unknown; &;", "AT&T & &unknown; &;"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(RERiziv::stringByDecodingHTMLEntitiesInString(row.text), row.expected) << row.text.toStdString();
}

TEST(CloudTextUtilitiesTest, FixingMojibake)
{
    // Mojibake here is UTF-8 read as Windows-1252: é is the bytes C3 A9, which show as Ã and ©.
    // The repair takes the whole text or nothing. A Ã before a space or a lone € (byte 80) is not
    // valid UTF-8, and the snowman has no Windows-1252 byte, so those texts come back unchanged,
    // including the part that could have been repaired.
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {"CafÃ©", "Café"},
        {"Ã„rger â€“ done", "Ärger – done"},
        {"Ã‚", "Â"},
        {"plain text", "plain text"},
        {"", ""},
        {"Ã alone", "Ã alone"},
        {"Ãœ and €", "Ãœ and €"},
        {"Ã© and ☃", "Ã© and ☃"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(RERiziv::stringByFixingMojibake(row.text), row.expected) << row.text.toStdString();
}

TEST(CloudTextUtilitiesTest, DisplayNamesOfMembers)
{
    // A user name counts only in the form "Last, First", which is turned round and trimmed; "Lee"
    // without a comma falls through to the address. "Unknown" is treated as a missing name part,
    // so it is neither shown nor joined to the other part.
    const struct {
        QString user, first, last, email, expected;
    } cases[] = {
        {"", "Ann", "Lee", "a@x.com", "Ann Lee"},
        {"", "Ann", "", "a@x.com", "Ann"},
        {"", "", "Lee", "a@x.com", "Lee"},
        {"Lee , Ann\n", "", "", "a@x.com", "Ann Lee"},
        {"Lee", "", "", "a@x.com", "a@x.com"},
        {"", "Unknown", "Unknown", "a@x.com", "a@x.com"},
        {"", "Unknown", "Lee", "a@x.com", "Lee"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(RERiziv::guiStringForUserNameFirstLastEmail(row.user, row.first, row.last, row.email), row.expected)
            << row.user.toStdString() << "|" << row.first.toStdString() << "|" << row.last.toStdString();
}

TEST(CloudTextUtilitiesTest, PlainFileNames)
{
    for (const char* name : {"CVC_Backup.zip", "a", ".hidden", "x..y"})
        EXPECT_TRUE(RERiziv::isPlainFileName(QString::fromLatin1(name))) << name;
    // Both kinds of slash are refused on every platform. The last name ends in a NUL character,
    // which could cut it short in a system call; it is appended as a QChar so that it really is
    // part of the string.
    for (const QString& name : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../x"),
                                QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("a") + QChar(0)})
        EXPECT_FALSE(RERiziv::isPlainFileName(name)) << name.toStdString();
}

TEST(CloudTextUtilitiesTest, AddingPathsToAnUploadList)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("paths"));
    const auto make = [&folder](const char* name) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(name));
        // Opening for writing is enough to create the file. It stays empty, because the list asks
        // for existence and not for content.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    };
    const QString notes = make("notes.jpg");
    const QString database = make("userdata.sql");
    QStringList list;
    RERiziv::addPathToArray(notes, list);
    RERiziv::addPathToArray(database, list);
    RERiziv::addPathToArray(QDir(folder).filePath(QStringLiteral("missing.png")), list);
    RERiziv::addPathToArray(QString(), list);
    // Capturing starts after the first four calls, so the message found below belongs to the
    // repeated path.
    LogCapture log;
    RERiziv::addPathToArray(notes, list);
    // The database was added second but stands first. The missing file, the empty path and the
    // repetition have left no entry.
    EXPECT_EQ(list, (QStringList{database, notes}));
    EXPECT_TRUE(log.contains(QStringLiteral("ALREADY ADDED PATH: '%1'").arg(notes)));
}

TEST(CloudTextUtilitiesTest, StoppingADownloadQueueMarksEveryEntry)
{
    // One entry has the flag set to NO and the other lacks it, so both overwriting and inserting
    // are covered. Maps taken out of a QVariant are copies, so the function has to write each
    // changed map back into the list.
    QVariantList queue{QVariantMap{{QStringLiteral("downloading"), QStringLiteral("NO")}}, QVariantMap{}};
    RERiziv::stopDownloadQueue(queue);
    for (const QVariant& entry : queue)
        EXPECT_EQ(entry.toMap().value(QStringLiteral("downloading")).toString(), QStringLiteral("YES"));
}
