/*
 * Exercises the file helpers on real files, in temporary folders and in the test user's own
 * Documents and Application Support folders. Replacement is the central theme: copies and moves go
 * through a staged sibling with a dot name, so a failure must leave the old item whole and no
 * sibling behind. Other tests cover naming, text encoding, dates, deletion and the export of
 * preferences without the sign-in token. Failures are reported through return values or empty
 * results, and some also through a log line, which LogCapture collects from the point where it is
 * created. Tests that use Documents or environment variables touch state shared by the whole
 * process, so they create or restore what they need.
 */
#include "HistoryUtilsFiles.h"

#include "FileReplacement.h"
#include "LogCapture.h"
#include "PlistFile.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Creates missing parent folders and replaces earlier contents. The function returns void because
// ASSERT_TRUE needs that, and a failed assertion leaves only this helper: the calling test carries
// on. The data is flushed when the QFile is destroyed at the end.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The marker text keeps a missing file apart from an empty one, so a comparison against expected
// contents fails clearly.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Items whose names begin with "." (the staged siblings) left in a folder.
QStringList hiddenItems(const QString& folder)
{
    // Dot names are left out of a listing unless Hidden is given, and System adds entries such as
    // pipes and broken links. Only the folder's direct children are listed.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .filter(QRegularExpression(QStringLiteral("^\\.")));
}

} // namespace

TEST(HistoryUtilsFiles, NamesAndPathsFromTables)
{
    struct Row {
        const char* name;
        QString input;
        QString expected;
    };
    // A suffix is removed only if everything between the last dash and the extension is digits:
    // clip-12 becomes clip, while clip-A2 stays.
    const Row roots[] = {
        {"numeric suffix", QStringLiteral("clip-12.mov"), QStringLiteral("clip.mov")},
        {"letters in suffix", QStringLiteral("clip-A2.mov"), QStringLiteral("clip-A2.mov")},
        {"no dash", QStringLiteral("clip.mov"), QStringLiteral("clip.mov")},
        {"last dash counts", QStringLiteral("a-b-3.fcpxml"), QStringLiteral("a-b.fcpxml")},
    };
    for (const Row& row : roots) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HistoryUtils::rootFilenameForFilename(row.input), row.expected);
    }
    // Extensions are compared without regard to case, and an unlisted one falls back to the
    // generic binary type.
    const Row types[] = {
        {"upper case", QStringLiteral("REPORT.HTML"), QStringLiteral("text/html")},
        {"xmp", QStringLiteral("a.xmp"), QStringLiteral("text/xml")},
        {"fcpxml", QStringLiteral("a.fcpxml"), QStringLiteral("text/xml")},
        {"log", QStringLiteral("a.cvlog"), QStringLiteral("application/x-sqlite3")},
        {"edl", QStringLiteral("a.edl"), QStringLiteral("text/plain")},
        {"unknown", QStringLiteral("a.mov"), QStringLiteral("application/octet-stream")},
    };
    for (const Row& row : types) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HistoryUtils::mimeTypeForFilename(row.input), row.expected);
    }
    EXPECT_EQ(HistoryUtils::xmlFilenameForShotIDCameraIP(42, QStringLiteral("10.0.0.7")),
              QStringLiteral("hal_api_42_10.0.0.7.xml"));

    const QString folder = TestEnvironment::makeTempFolder();
    const QString path = folder + QStringLiteral("/a.fcpxml");
    // A free path is returned as it stands. With a.fcpxml and a-1.fcpxml both taken, the number
    // rises to 2, and a name without an extension gets its number at the end.
    EXPECT_EQ(HistoryUtils::pathWithNextAvailableFileNameForPath(path), path);
    writeFile(path, "x");
    writeFile(folder + QStringLiteral("/a-1.fcpxml"), "x");
    EXPECT_EQ(HistoryUtils::pathWithNextAvailableFileNameForPath(path), folder + QStringLiteral("/a-2.fcpxml"));
    writeFile(folder + QStringLiteral("/Backup"), "x");
    EXPECT_EQ(HistoryUtils::pathWithNextAvailableFileNameForPath(folder + QStringLiteral("/Backup")),
              folder + QStringLiteral("/Backup-1"));

    const QUrl temp = HistoryUtils::urlForTempFileWithRootExtension(QStringLiteral("report"), QStringLiteral("pdf"));
    EXPECT_TRUE(temp.isLocalFile());
    // The root is followed by an underscore and a generated part, so only the two ends of the name
    // can be checked.
    EXPECT_TRUE(temp.fileName().startsWith(QStringLiteral("report_")));
    EXPECT_TRUE(temp.fileName().endsWith(QStringLiteral(".pdf")));
}

TEST(HistoryUtilsFiles, FoldersLieInTheUsersFoldersAndAreMadeWhenAsked)
{
    const QString home = TestEnvironment::home();
    EXPECT_TRUE(HistoryUtils::documentsPath().startsWith(home));
    EXPECT_TRUE(HistoryUtils::appSupportPath().startsWith(home));
    EXPECT_EQ(HistoryUtils::pathForScriptFileNamed(QStringLiteral("s.pdf")),
              HistoryUtils::documentsPath() + QStringLiteral("/Scripts/s.pdf"));
    // The folder exists as soon as its path has been asked for; callers need not create it.
    EXPECT_TRUE(QFileInfo(HistoryUtils::pathForAvidLocatorsFolder()).isDir());
    EXPECT_TRUE(QFileInfo(HistoryUtils::fcpxImportFolderPath()).isDir());
    EXPECT_EQ(QFileInfo(HistoryUtils::fcpxImportFolderPath()).fileName(), QStringLiteral("FCPX Import"));

    const QString nested = TestEnvironment::makeTempFolder() + QStringLiteral("/a/b/c");
    EXPECT_TRUE(HistoryUtils::createDirectoryAtPath(nested));
    // Creating a folder that already exists counts as success, so callers can repeat the call. An
    // empty path is refused.
    EXPECT_TRUE(HistoryUtils::createDirectoryAtPath(nested));
    EXPECT_FALSE(HistoryUtils::createDirectoryAtPath(QString()));
    // A missing folder gives no value at all, whereas an existing empty one gives an empty list;
    // callers can tell the two apart.
    EXPECT_FALSE(HistoryUtils::arrayOfItemsInDirectoryPath(nested + QStringLiteral("/missing")).has_value());
    EXPECT_EQ(HistoryUtils::arrayOfItemsInDirectoryPath(nested), QStringList());
}

TEST(HistoryUtilsFiles, TextFilesAreWrittenAppendedAndRead)
{
    const QString path = TestEnvironment::makeTempFolder() + QStringLiteral("/notes.txt");
    // A file that does not exist reads as empty text, and the append that follows creates it.
    EXPECT_EQ(HistoryUtils::stringFromFileAtPath(path), QString());
    EXPECT_TRUE(HistoryUtils::appendStrToFileAtPath(QStringLiteral("Szene 5°\n"), path));
    EXPECT_TRUE(HistoryUtils::appendStrToFileAtPath(QStringLiteral("Take 2"), path));
    // Append adds nothing between the two pieces; the newline comes from the caller's first
    // string.
    EXPECT_EQ(HistoryUtils::stringFromFileAtPath(path), QStringLiteral("Szene 5°\nTake 2"));
    EXPECT_TRUE(HistoryUtils::writeStrToFileAtPath(QStringLiteral("replaced"), path));
    EXPECT_EQ(readFile(path), QByteArray("replaced"));
    EXPECT_TRUE(HistoryUtils::fileAtURLContainsString(QUrl::fromLocalFile(path), QStringLiteral("place")));
    // Searching in a missing file answers false, the same as a search without a match.
    EXPECT_FALSE(HistoryUtils::fileAtURLContainsString(QUrl::fromLocalFile(path + QStringLiteral("x")), QStringLiteral("r")));

    // Bytes that are not UTF-8 still read, as Latin-1.
    writeFile(path, QByteArray("caf\xe9"));
    EXPECT_EQ(HistoryUtils::stringFromFileAtPath(path), QStringLiteral("café"));

    LogCapture log;
    // Writing does not create missing parent folders, unlike writeFile above. The failure shows in
    // the return value and in the log.
    EXPECT_FALSE(HistoryUtils::writeStrToFileAtPath(QStringLiteral("x"), path + QStringLiteral("/../missing/dir/f.txt")));
    EXPECT_TRUE(log.contains(QStringLiteral("writeToFile error")));
}

TEST(HistoryUtilsFiles, DatesAndSizes)
{
    const QString path = TestEnvironment::makeTempFolder() + QStringLiteral("/a.bin");
    writeFile(path, QByteArray(1000, 'x'));
    EXPECT_EQ(HistoryUtils::sizeOfItemAtPath(path), 1000);
    // Zero stands for a missing file as well as an empty one, so the size alone does not prove
    // that a file exists.
    EXPECT_EQ(HistoryUtils::sizeOfItemAtPath(path + QStringLiteral(".missing")), 0);
    // A whole number of seconds lets the date survive file systems that drop fractions, which the
    // exact comparison needs.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1'600'000'000);
    EXPECT_TRUE(HistoryUtils::updateCreateDateModDateWithDateForItemAtPath(
        HistoryUtils::FileDate::Modification, when, path));
    EXPECT_EQ(HistoryUtils::modificationDateForForItemAtPath(path), when);
    EXPECT_TRUE(HistoryUtils::createDateForForItemAtPath(path).isValid());

    LogCapture log;
    // A missing file yields an invalid date, so callers have to test isValid before using it.
    EXPECT_FALSE(HistoryUtils::modificationDateForForItemAtPath(path + QStringLiteral(".missing")).isValid());
    EXPECT_TRUE(log.contains(QStringLiteral("NO fileExistsAtPath")));
}

TEST(HistoryUtilsFiles, CopyAndMoveReplaceTheDestination)
{
    const QString folder = TestEnvironment::makeTempFolder();
    const QString source = folder + QStringLiteral("/new.txt");
    const QString dest = folder + QStringLiteral("/old.txt");
    writeFile(source, "new");
    writeFile(dest, "old");
    EXPECT_TRUE(HistoryUtils::copyItemAtPathToDestPath(source, dest));
    EXPECT_EQ(readFile(dest), QByteArray("new"));
    EXPECT_EQ(readFile(source), QByteArray("new"));

    // A folder replaces a folder of the same name, whatever it held.
    writeFile(folder + QStringLiteral("/src/inner/a.txt"), "a");
    writeFile(folder + QStringLiteral("/dst/stale.txt"), "stale");
    EXPECT_TRUE(HistoryUtils::moveItemAtPathToDestPath(folder + QStringLiteral("/src"), folder + QStringLiteral("/dst")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/src")));
    EXPECT_EQ(readFile(folder + QStringLiteral("/dst/inner/a.txt")), QByteArray("a"));
    // The old folder is replaced, not merged: a file that existed only in the destination must be
    // gone.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/dst/stale.txt")));

    EXPECT_TRUE(HistoryUtils::renameItemAtPathToNewName(dest, QStringLiteral("renamed.txt")));
    EXPECT_EQ(readFile(folder + QStringLiteral("/renamed.txt")), QByteArray("new"));

    // Moving an item onto itself succeeds and changes nothing. Clearing the destination first
    // would destroy the only copy.
    EXPECT_TRUE(HistoryUtils::moveItemAtPathToDestPath(source, source));
    EXPECT_EQ(readFile(source), QByteArray("new"));
    {
        // The inner scope limits the capture to this one call, so the expected message cannot come
        // from an earlier step.
        LogCapture log;
        EXPECT_FALSE(HistoryUtils::moveItemAtPathToDestPath(folder + QStringLiteral("/none"), dest));
        EXPECT_TRUE(log.contains(QStringLiteral("no file at aSourcePath")));
    }
    EXPECT_FALSE(HistoryUtils::copyItemAtPathToDestPath(QString(), dest));
    // A folder cannot go inside itself: the copy would keep meeting its own output, and the move
    // would cut the tree off from its parent.
    EXPECT_FALSE(HistoryUtils::copyItemAtPathToDestPath(folder + QStringLiteral("/dst"), folder + QStringLiteral("/dst/inner/copy")));
    EXPECT_FALSE(HistoryUtils::moveItemAtPathToDestPath(folder + QStringLiteral("/dst"), folder + QStringLiteral("/dst/inner/moved")));
    // After successes and refusals alike, no staged sibling may remain in the folder.
    EXPECT_TRUE(hiddenItems(folder).isEmpty());
}

// The staged sibling of a name near the file system's limit shortens its
// copy of the name, never the kept name, and never splits a character.
TEST(HistoryUtilsFiles, NamesNearTheLengthLimitAreCopiedWhole)
{
    const QString folder = TestEnvironment::makeTempFolder();
    // Unix file systems commonly limit a name to 255 bytes, not characters, so the rows differ in
    // bytes per character. The first has 20 two-byte letters: 40 + 203 + 7 = 250 bytes. The third
    // has 62 four-byte characters and a four-byte extension, 252 bytes.
    const QString names[] = {
        QString(20, QChar(0xFC)) + QString(203, QLatin1Char('x')) + QStringLiteral(".fcpxml"), // 230 characters, 250 bytes
        QString(248, QLatin1Char('y')) + QStringLiteral(".fcpxml"),                             // 255 bytes
        QString::fromUtf8(QByteArray("\xF0\x9F\x8E\xAC").repeated(62)) + QStringLiteral(".mov"), // 4-byte characters
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString sibling = QFileInfo(FileReplacement::siblingPathFor(QDir(folder).filePath(name))).fileName();
        EXPECT_LE(QFile::encodeName(sibling).size(), 255);
        // A cut in the middle of a multi-byte character would decode to a replacement character,
        // and the round trip would no longer match.
        EXPECT_EQ(QFile::decodeName(QFile::encodeName(sibling)), sibling);

        const QString source = QDir(folder).filePath(QStringLiteral("source/") + name);
        const QString dest = QDir(folder).filePath(QStringLiteral("dest/") + name);
        writeFile(source, "new");
        // The destination's parent is made beforehand, so the copies below test the long name and
        // not the creation of folders.
        QDir().mkpath(QFileInfo(dest).absolutePath());
        EXPECT_TRUE(HistoryUtils::copyItemAtPathToDestPath(source, dest));
        // The first copy went to a free name; the changed source makes the second one replace an
        // existing item, and the new contents prove that it did.
        writeFile(source, "newer");
        QString error;
        EXPECT_TRUE(HistoryUtils::copyItemAtPathToDestPath(source, dest, &error)) << error.toStdString();
        EXPECT_EQ(readFile(dest), QByteArray("newer"));
        EXPECT_TRUE(hiddenItems(QDir(folder).filePath(QStringLiteral("dest"))).isEmpty());
    }
}

TEST(HistoryUtilsFiles, FailedCopyLeavesTheOldItem)
{
    // The source folder holds a file and then a named pipe, which has no data
    // to copy: the copy fails after its first item.
    const QString folder = TestEnvironment::makeTempFolder();
    const QString source = folder + QStringLiteral("/source");
    writeFile(source + QStringLiteral("/a.txt"), "new data");
    // This has to succeed, because without the pipe the copy would work and the rest of the test
    // would prove nothing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(source + QStringLiteral("/z.pipe")).constData(), 0600), 0);

    const QString dest = folder + QStringLiteral("/existing.txt");
    writeFile(dest, "old data");
    LogCapture log;
    // Here a folder is to replace a plain file, and below a folder is to replace a folder. In both
    // cases the old item must outlive the failed copy.
    EXPECT_FALSE(HistoryUtils::copyItemAtPathToDestPath(source, dest));
    EXPECT_TRUE(log.contains(QStringLiteral("move error")));
    EXPECT_EQ(readFile(dest), QByteArray("old data"));

    const QString destFolder = folder + QStringLiteral("/existing");
    writeFile(destFolder + QStringLiteral("/keep.txt"), "kept");
    EXPECT_FALSE(HistoryUtils::copyItemAtPathToDestPath(source, destFolder));
    EXPECT_EQ(readFile(destFolder + QStringLiteral("/keep.txt")), QByteArray("kept"));
    // The partly filled staged copy, which may already hold a.txt, has to be removed after each
    // failure.
    EXPECT_TRUE(hiddenItems(folder).isEmpty());
}

TEST(HistoryUtilsFiles, LinksAreReplacedNotWrittenThrough)
{
    const QString folder = TestEnvironment::makeTempFolder();
    const QString outside = folder + QStringLiteral("/outside.txt");
    writeFile(outside, "outside");
    const QString link = folder + QStringLiteral("/link.txt");
    ASSERT_TRUE(QFile::link(outside, link));
    const QString source = folder + QStringLiteral("/new.txt");
    writeFile(source, "new");

    // Opening the link for writing would follow it and change outside.txt. The replacement swaps
    // the link itself for a regular file and leaves the file it pointed to alone.
    EXPECT_TRUE(HistoryUtils::copyItemAtPathToDestPath(source, link));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(link), QByteArray("new"));
    EXPECT_EQ(readFile(outside), QByteArray("outside"));

    // Deleting a link to a folder removes the link only.
    writeFile(folder + QStringLiteral("/target/file.txt"), "x");
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/target"), folder + QStringLiteral("/dirlink")));
    EXPECT_TRUE(HistoryUtils::deleteFileAtPath(folder + QStringLiteral("/dirlink")));
    // Following the link while deleting would have emptied the target folder, so its file is the
    // thing to check.
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/target/file.txt")));
}

TEST(HistoryUtilsFiles, DeleteFileAtURLRemovesOnlyAnEmptyFolder)
{
    const QString folder = TestEnvironment::makeTempFolder();
    writeFile(folder + QStringLiteral("/shared/a.caf"), "a");
    writeFile(folder + QStringLiteral("/shared/b.caf"), "b");
    writeFile(folder + QStringLiteral("/single/c.caf"), "c");

    // Deleting the file also removes its folder once nothing else is in it: shared keeps b.caf and
    // stays, while single goes together with its only file.
    HistoryUtils::deleteFileAtURL(QUrl::fromLocalFile(folder + QStringLiteral("/shared/a.caf")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/shared/a.caf")));
    EXPECT_EQ(readFile(folder + QStringLiteral("/shared/b.caf")), QByteArray("b"));

    HistoryUtils::deleteFileAtURL(QUrl::fromLocalFile(folder + QStringLiteral("/single/c.caf")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/single")));

    const QString inDocuments = HistoryUtils::pathForDocumentFileNamed(QStringLiteral("only.txt"));
    writeFile(inDocuments, "x");
    HistoryUtils::deleteFileAtURL(QUrl::fromLocalFile(inDocuments));
    // Documents is an exception to the folder removal and remains after a file directly inside it
    // is deleted.
    EXPECT_TRUE(QFileInfo(HistoryUtils::documentsPath()).isDir());
}

TEST(HistoryUtilsFiles, ReportFileCleanupKeepsWhatIsNotAReport)
{
    // One expected outcome for each zip mode; a row with false in both columns must survive either
    // cleanup.
    struct Row {
        const char* name;
        bool deletedWithZipKept;
        bool deletedWithZipDeleted;
    };
    // Being a zip or a text file is not enough to be deleted: Backup.ZIP goes only in Delete mode,
    // Archive 2024.zip stays in both, and so do the two named text files. Locators goes despite
    // having no extension.
    const Row rows[] = {
        {"report.html", true, true},
        {"Backup.ZIP", false, true},
        {"take.fcpxml", true, true},
        {"Locators", true, true},
        {"email_contents.txt", false, false},
        {"StudioLogoBase64.txt", false, false},
        {"Archive 2024.zip", false, false},
        {"movie.mov", false, false},
    };
    for (const auto zipFiles : {HistoryUtils::ZipFiles::Keep, HistoryUtils::ZipFiles::Delete}) {
        // All files are written again for each mode, because the Keep pass has already deleted
        // some of them.
        for (const Row& row : rows)
            writeFile(HistoryUtils::pathForDocumentFileNamed(QString::fromUtf8(row.name)), "x");
        HistoryUtils::deleteReportFilesAndZipFile(zipFiles);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            const bool deleted = zipFiles == HistoryUtils::ZipFiles::Keep ? row.deletedWithZipKept : row.deletedWithZipDeleted;
            EXPECT_EQ(HistoryUtils::documentsFileExistsNamed(QString::fromUtf8(row.name)), !deleted);
        }
    }
}

TEST(HistoryUtilsFiles, PrefsForExportNeverCarryTheSignInToken)
{
    const QString prefsPath = HistoryUtils::pathForAppPrefsPlist();
    ASSERT_FALSE(prefsPath.isEmpty());

    ASSERT_TRUE(PlistFile::write(prefsPath, QVariantMap{{QStringLiteral("fps"), 25}}));
    // Without a token there is nothing to remove, so the path of the settings file itself is
    // handed out and no copy is made.
    EXPECT_EQ(HistoryUtils::pathForAppPrefsPlistForExport(), prefsPath);

    ASSERT_TRUE(PlistFile::write(prefsPath, QVariantMap{{QStringLiteral("fps"), 25},
                                                        {QStringLiteral("cvcToken"), QStringLiteral("secret")},
                                                        {QStringLiteral("cvcTokenExpirationTime"), 99}}));
    // With a token present, each call writes a filtered copy into a folder of its own. Two exports
    // therefore cannot overwrite each other, and removing one leaves the other usable.
    const QString first = HistoryUtils::pathForAppPrefsPlistForExport();
    const QString second = HistoryUtils::pathForAppPrefsPlistForExport();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, prefsPath);
    EXPECT_NE(QFileInfo(first).absolutePath(), QFileInfo(second).absolutePath());
    EXPECT_NE(QFileInfo(first).absolutePath(), QDir::tempPath() + QStringLiteral("/CVPrefsExport"));
    const QVariantMap exported = PlistFile::read(first).toMap();
    EXPECT_EQ(exported.value(QStringLiteral("fps")).toInt(), 25);
    EXPECT_FALSE(exported.contains(QStringLiteral("cvcToken")));
    // The expiry time goes along with the token, while unrelated settings such as fps are kept.
    EXPECT_FALSE(exported.contains(QStringLiteral("cvcTokenExpirationTime")));

    // Lists the export folders now present, so that two moments can be compared without assuming
    // the temporary folder was empty at the start.
    const auto copyFolders = [] {
        return QDir(QDir::tempPath()).entryList({QStringLiteral("CVPrefsExport-*")}, QDir::Dirs);
    };
    const QStringList foldersBefore = copyFolders();
    const QString duped = HistoryUtils::pathToDupedPrefsFile();
    EXPECT_TRUE(duped.startsWith(HistoryUtils::appSupportPath()));
    EXPECT_FALSE(PlistFile::read(duped).toMap().contains(QStringLiteral("cvcToken")));
    // The duplicate in Application Support may use a temporary export on the way, but no such
    // folder may be left over.
    EXPECT_EQ(copyFolders(), foldersBefore);

    // A used copy's folder goes; the settings file and the Application Support copy stay.
    HistoryUtils::removePrefsPlistCopyForExport(first);
    // Removal acts only on export copies. A caller can pass back whatever path it received, even
    // that of the settings file itself, and nothing else is deleted.
    HistoryUtils::removePrefsPlistCopyForExport(prefsPath);
    HistoryUtils::removePrefsPlistCopyForExport(duped);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(first).absolutePath()));
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_TRUE(QFileInfo::exists(prefsPath));
    EXPECT_TRUE(QFileInfo::exists(duped));

    // With no place to write the clean copy, nothing is handed out.
    const bool hadTemp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    const QString notAFolder = TestEnvironment::makeTempFolder() + QStringLiteral("/file");
    writeFile(notAFolder, "x");
    // On Unix, Qt takes the temporary folder from TMPDIR. Pointing it at a plain file makes it
    // impossible to create a folder there.
    qputenv("TMPDIR", QFile::encodeName(notAFolder));
    LogCapture log;
    // The empty path is essential: falling back to the settings file would hand out the token.
    // EXPECT is used up to the restore, so that a failure does not end the test while TMPDIR is
    // still changed.
    EXPECT_EQ(HistoryUtils::pathForAppPrefsPlistForExport(), QString());
    EXPECT_TRUE(log.contains(QStringLiteral("[CV-EXPORT]")));
    // The variable belongs to the whole process, so later tests would fail to create temporary
    // files if it were not put back.
    if (hadTemp)
        qputenv("TMPDIR", savedTemp);
    else
        qunsetenv("TMPDIR");

    // A file that cannot be parsed cannot be filtered either, so the export is refused instead of
    // passing the raw bytes along.
    writeFile(prefsPath, "not a property list, cvcToken");
    EXPECT_EQ(HistoryUtils::pathForAppPrefsPlistForExport(), QString());
}
