/*
 * Checks unpacking and creating zip archives, mostly against small archives that buildArchive
 * writes entry by entry. A test builds its archive in a temporary folder, makes the call, and then
 * compares the files found on disk and, in several cases, the captured log lines with what is
 * expected. The two suites follow different rules: the ordinary unpacking skips an entry it will
 * not write and still succeeds, while the strict one refuses the whole archive because of a single
 * such entry. A LogCapture has to exist before the call whose messages it is meant to hold.
 */
#include "HistoryUtilsZip.h"

#include "LogCapture.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>

#include <vector>

namespace {

// One entry to be written. For a link, content is the path it points to, which is how zip archives
// store symbolic links.
struct FixtureEntry {
    QByteArray name;
    QByteArray content;
    bool isLink = false;
};

// Writes an archive with libzip exactly as listed: libzip stores any name it
// is given, hostile ones included, and raw bytes when a name is not UTF-8.
void buildArchive(const QString& path, const std::vector<FixtureEntry>& entries)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const FixtureEntry& entry : entries) {
        // libzip does not copy this buffer and reads it only in zip_close, so the entries must
        // stay alive and unchanged until then. The final 0 leaves ownership of the memory with the
        // caller.
        zip_source_t* source = zip_source_buffer(archive, entry.content.constData(),
                                                 static_cast<zip_uint64_t>(entry.content.size()), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_GUESS);
        ASSERT_GE(index, 0) << entry.name.constData();
        // The upper 16 bits of the external attributes hold the Unix file mode. S_IFLNK | 0777 is
        // 0xA1FF, so the stored value is 0xA1FF0000, and declaring the system as Unix is what
        // gives those bits their meaning.
        if (entry.isLink)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             (S_IFLNK | 0777) << 16);
    }
    // The archive is written to disk here; the calls before only queue the entries.
    ASSERT_EQ(zip_close(archive), 0);
}

// Lists folders as well as files, relative to the given folder and sorted, because the iterator
// promises no order. Hidden and System are included so that dot files and dangling links cannot go
// unnoticed. A folder that does not exist gives an empty list, so comparing with QStringList()
// holds whether or not the destination was created.
QStringList filesUnder(const QString& folder)
{
    QStringList found;
    QDirIterator items(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (items.hasNext()) {
        const QString path = items.next();
        found << QDir(folder).relativeFilePath(path);
    }
    found.sort();
    return found;
}

// The marker keeps a file that cannot be opened apart from an empty one, which matters where a
// test expects empty content.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(HistoryUtilsZip, OnlySafeEntriesArrive)
{
    const QString folder = TestEnvironment::makeTempFolder();
    const QString archive = folder + QStringLiteral("/hostile.zip");
    // With out as the destination, "../x" would land beside it as x, and "dir\..\..\y" would do
    // the same as y if backslashes were taken as separators. The bytes of the last name are not
    // valid UTF-8 and have to be read as GB18030 to give the expected Chinese name.
    buildArchive(archive, {
                              {"safe.txt", "safe"},
                              {"../x", "climbs out"},
                              {"/abs", "absolute"},
                              {"", "no name"},
                              {"link", "/etc/passwd", true},
                              {"dir\\..\\..\\y", "climbs out with backslashes"},
                              {"dir/inner.txt", "inner"},
                              {"\xc4\xe3\xba\xc3.txt", "gb18030 name"},
                          });
    const QString dest = folder + QStringLiteral("/out");
    LogCapture log;
    // Skipped entries do not make the call fail; they show up in the log instead.
    EXPECT_TRUE(HistoryUtils::unzipFileAtPathToDestPath(archive, dest));
    // The archive has no entry for the folder dir itself, so it must be created on the way to
    // dir/inner.txt.
    EXPECT_EQ(filesUnder(dest), QStringList({QStringLiteral("dir"), QStringLiteral("dir/inner.txt"),
                                             QStringLiteral("safe.txt"), QStringLiteral("你好.txt")}));
    EXPECT_EQ(readFile(dest + QStringLiteral("/safe.txt")), QByteArray("safe"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/x")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/y")));
    EXPECT_TRUE(log.contains(QStringLiteral("'link': it is a symbolic link")));
    EXPECT_TRUE(log.contains(QStringLiteral("'../x'")));
    EXPECT_TRUE(log.contains(QStringLiteral("'/abs'")));
}

TEST(HistoryUtilsZip, NeverWritesThroughALinkInTheDestination)
{
    const QString folder = TestEnvironment::makeTempFolder();
    const QString outside = TestEnvironment::makeTempFolder(QStringLiteral("outside"));
    const QString dest = folder + QStringLiteral("/out");
    QDir().mkpath(dest);
    // QFile::link takes the target first and the name of the link second. The destination thus
    // holds one link to a folder and one to a file, both leading outside it.
    ASSERT_TRUE(QFile::link(outside, dest + QStringLiteral("/sub")));
    QFile::copy(QStringLiteral("/dev/null"), outside + QStringLiteral("/target.txt"));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/target.txt"), dest + QStringLiteral("/file.txt")));

    const QString archive = folder + QStringLiteral("/a.zip");
    buildArchive(archive, {{"sub/evil.txt", "evil"}, {"file.txt", "replaced"}});
    EXPECT_TRUE(HistoryUtils::unzipFileAtPathToDestPath(archive, dest));
    EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/evil.txt")));
    // The empty target must stay empty. An entry named like the link replaces the link itself, so
    // file.txt ends up as a regular file with the new content.
    EXPECT_EQ(readFile(outside + QStringLiteral("/target.txt")), QByteArray());
    EXPECT_FALSE(QFileInfo(dest + QStringLiteral("/file.txt")).isSymLink());
    EXPECT_EQ(readFile(dest + QStringLiteral("/file.txt")), QByteArray("replaced"));
}

TEST(HistoryUtilsZip, NameListKeepsOnlyTheNamedTopLevelItems)
{
    const QString folder = TestEnvironment::makeTempFolder();
    const QString archive = folder + QStringLiteral("/backup.zip");
    buildArchive(archive, {{"a.sql", "database"}, {"b.txt", "other"}, {"Data/Info.plist", "<plist/>"}});
    const QString dest = folder + QStringLiteral("/dest");
    QDir().mkpath(dest);
    QFile old(dest + QStringLiteral("/a.sql"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old database");
    old.close();

    // Taken before the call and compared afterwards, so leftovers of earlier runs do not disturb
    // the check that no temporary item with this prefix remains.
    const QStringList tempBefore = QDir(QDir::tempPath()).entryList({QStringLiteral("CV8*")}, QDir::AllEntries);
    // Of the three names only a.sql is a top-level item. A name that climbs out of the folder and
    // one that the archive lacks are passed over without turning the result into a failure, and
    // the older a.sql is overwritten.
    EXPECT_TRUE(HistoryUtils::unzipFileAtPathToDestPathOnlySaveFilesInArray(
        archive, dest, QStringList({QStringLiteral("a.sql"), QStringLiteral("../b.txt"), QStringLiteral("missing")})));
    EXPECT_EQ(filesUnder(dest), QStringList({QStringLiteral("a.sql")}));
    EXPECT_EQ(readFile(dest + QStringLiteral("/a.sql")), QByteArray("database"));
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({QStringLiteral("CV8*")}, QDir::AllEntries), tempBefore);

    // The lookup finds Data/Info.plist although the request has no folder and a lower-case i. An
    // unknown name and an archive that does not exist both give an empty optional.
    EXPECT_EQ(HistoryUtils::dataForEntryNamedInZipFileAtPath(QStringLiteral("info.plist"), archive),
              QByteArray("<plist/>"));
    EXPECT_FALSE(HistoryUtils::dataForEntryNamedInZipFileAtPath(QStringLiteral("none"), archive).has_value());
    EXPECT_FALSE(HistoryUtils::dataForEntryNamedInZipFileAtPath(QStringLiteral("a.sql"), archive + QStringLiteral("x")).has_value());
}

TEST(HistoryUtilsZip, ANamedItemThatCannotBePutInPlaceIsAFailure)
{
    const QString folder = TestEnvironment::makeTempFolder();
    const QString archive = folder + QStringLiteral("/backup.zip");
    buildArchive(archive, {{"a.sql", "database"}});
    // The destination is a file, so nothing can be moved into it.
    const QString dest = folder + QStringLiteral("/dest");
    QFile blocker(dest);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Unlike a name missing from the archive, which is passed over, an item that was found but
    // could not be moved counts as a failure.
    EXPECT_FALSE(HistoryUtils::unzipFileAtPathToDestPathOnlySaveFilesInArray(archive, dest,
                                                                           QStringList{QStringLiteral("a.sql")}));
}

TEST(HistoryUtilsZip, BrokenArchivesAreRefusedWithALogLine)
{
    const QString folder = TestEnvironment::makeTempFolder();
    const QString archive = folder + QStringLiteral("/broken.zip");
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Begins with the signature of a local header but has no central directory, so looking at the
    // first bytes alone would take it for an archive.
    file.write("PK\x03\x04 this is no archive");
    file.close();
    LogCapture log;
    EXPECT_FALSE(HistoryUtils::unzipFileAtPathToDestPath(archive, folder + QStringLiteral("/out")));
    EXPECT_FALSE(HistoryUtils::unzipFileAtPathToDestPath(folder + QStringLiteral("/missing.zip"), folder + QStringLiteral("/out")));
    EXPECT_TRUE(log.contains(QStringLiteral("theError")));
    EXPECT_EQ(filesUnder(folder + QStringLiteral("/out")), QStringList());
}

TEST(HistoryUtilsZip, ArchiveLargerThanTheFreeSpaceIsRefused)
{
    // 4000 entries whose headers each claim almost 4 GiB: some 16 TB in all,
    // more than any test machine has free. None of it may be written.
    const QString folder = TestEnvironment::makeTempFolder();
    const QString archive = folder + QStringLiteral("/huge.zip");
    std::vector<FixtureEntry> entries;
    for (int i = 0; i < 4000; ++i)
        entries.push_back({QStringLiteral("e%1.bin").arg(i).toUtf8(), "x"});
    buildArchive(archive, entries);
    QByteArray bytes = readFile(archive);
    // The uncompressed size stands 22 bytes into a local header, 24 into a
    // central directory header.
    for (const auto& [signature, offset] : {std::pair{"PK\x03\x04", 22}, std::pair{"PK\x01\x02", 24}}) {
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4))
            bytes.replace(at + offset, 4, QByteArray("\xfe\xff\xff\xff", 4));
    }
    QFile out(archive);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    const QString dest = folder + QStringLiteral("/out");
    LogCapture log;
    EXPECT_FALSE(HistoryUtils::unzipFileAtPathToDestPath(archive, dest));
    // Ties the refusal to the space check, since an unreadable archive would return false as well.
    EXPECT_TRUE(log.contains(QStringLiteral("are free")));
    EXPECT_EQ(filesUnder(dest), QStringList());
}

TEST(HistoryUtilsZip, Aes256ArchivesRoundTripWithTheirPassword)
{
    // Everything below depends on a libzip built with AES support, so the test stops here if it is
    // absent.
    ASSERT_TRUE(HistoryUtils::isAes256Supported());
    const QString folder = TestEnvironment::makeTempFolder();
    const QString sources = folder + QStringLiteral("/sources");
    QDir().mkpath(sources + QStringLiteral("/Day 1"));
    // Both contents are non-empty on purpose: the loop over the finished archive recognises files
    // by a size above 0, which leaves out entries for folders.
    for (const auto& [name, content] : {std::pair{"userdata.sql", "rows"}, std::pair{"Day 1/Info.fcpxml", "<fcpxml/>"}}) {
        QFile file(sources + QLatin1Char('/') + QString::fromUtf8(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QString archive = folder + QStringLiteral("/backup.zip");
    const QString password = QStringLiteral("Sl8te!#Key");
    // One path is a file and the other a folder. The folder is added with its contents under its
    // own name, as Day 1/Info.fcpxml.
    ASSERT_TRUE(HistoryUtils::createZipFileAtPathWithFilePathsInArrayWithPassword(
        archive, {sources + QStringLiteral("/userdata.sql"), sources + QStringLiteral("/Day 1")}, password));

    // Every file entry is stored with AES-256.
    int code = 0;
    zip_t* reader = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    ASSERT_NE(reader, nullptr);
    int encryptedFiles = 0;
    // The encryption method is part of the entry's directory data, so it can be read without the
    // password.
    for (zip_int64_t i = 0; i < zip_get_num_entries(reader, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(reader, static_cast<zip_uint64_t>(i), 0, &stat);
        if (stat.size > 0) {
            EXPECT_EQ(stat.encryption_method, ZIP_EM_AES_256) << stat.name;
            ++encryptedFiles;
        }
    }
    zip_discard(reader);
    // Without this count the loop would also pass on an archive in which it found no file at all.
    EXPECT_EQ(encryptedFiles, 2);

    const QString dest = folder + QStringLiteral("/out");
    EXPECT_TRUE(HistoryUtils::unzipFileAtPathToDestPathWithPassword(archive, dest, password));
    EXPECT_EQ(readFile(dest + QStringLiteral("/userdata.sql")), QByteArray("rows"));
    EXPECT_EQ(readFile(dest + QStringLiteral("/Day 1/Info.fcpxml")), QByteArray("<fcpxml/>"));

    LogCapture log;
    const QString refused = folder + QStringLiteral("/refused");
    // A wrong password and a missing one must both fail and leave no partial files behind.
    EXPECT_FALSE(HistoryUtils::unzipFileAtPathToDestPathWithPassword(archive, refused, QStringLiteral("wrong")));
    EXPECT_FALSE(HistoryUtils::unzipFileAtPathToDestPath(archive, refused));
    EXPECT_EQ(filesUnder(refused), QStringList());
    // This lookup takes no password, so an encrypted entry gives an empty optional even though its
    // name is present.
    EXPECT_FALSE(HistoryUtils::dataForEntryNamedInZipFileAtPath(QStringLiteral("userdata.sql"), archive).has_value());

    // An empty list and a path that does not exist are both failures, and neither may remove the
    // archive already at that path.
    EXPECT_FALSE(HistoryUtils::createZipFileAtPathWithFilePathsInArrayWithPassword(archive, {}, password));
    EXPECT_FALSE(HistoryUtils::createZipFileAtPathWithFilePathsInArrayWithPassword(
        archive, {sources + QStringLiteral("/missing")}, password));
    EXPECT_TRUE(QFileInfo(archive).isFile()) << "a failed write leaves the earlier archive";
}

TEST(HistoryUtilsZipStrict, TakesOnlyTheExpectedTopLevelFileThroughAFreshFolder)
{
    const QString folder = TestEnvironment::makeTempFolder();
    const QString archive = folder + QStringLiteral("/backup.zip");
    // Three entries end in userdata.sql, but only the one without a folder in front may be taken.
    // The others are ignored rather than refused, as is historyUndo.sql.
    buildArchive(archive, {{"historyUndo.sql", "undo"},
                           {"userdata.sql", "database"},
                           {"__MACOSX/userdata.sql", "resource fork"},
                           {"UndoTrash/userdata.sql", "nested"}});
    const QString dest = folder + QStringLiteral("/CVC_Backup");
    QDir().mkpath(dest);
    QFile old(dest + QStringLiteral("/userdata.sql"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older download");
    old.close();

    const HistoryUtils::StrictUnzipResult result =
        HistoryUtils::unzipOnlyTopLevelFileNamed(archive, dest, QStringLiteral("userdata.sql"));
    ASSERT_TRUE(result.ok()) << result.errorText.toStdString();
    EXPECT_EQ(result.path, dest + QStringLiteral("/userdata.sql"));
    // The length of "database", counted in bytes.
    EXPECT_EQ(result.unpackedSize, 8u);
    EXPECT_EQ(readFile(result.path), QByteArray("database"));
    EXPECT_EQ(filesUnder(dest), QStringList{QStringLiteral("userdata.sql")}) << "the staging folder is gone";
}

TEST(HistoryUtilsZipStrict, RefusesWithoutWritingAnything)
{
    using Status = HistoryUtils::StrictUnzipStatus;
    // One row of the table: the archive to build, the limits to pass and the status that must come
    // back.
    struct Case {
        const char* name;
        std::vector<FixtureEntry> entries;
        HistoryUtils::StrictUnzipLimits limits;
        Status expected;
    };
    // The first limit caps the unpacked size, here 1 MiB; the second stands for the free disk
    // space, here 1 GiB. Passing the free space in lets the NoDiskSpace row run without filling a
    // disk: 4096 bytes fit under the cap of 1 MiB but not into 1000 bytes.
    const HistoryUtils::StrictUnzipLimits plenty{1 << 20, quint64(1) << 30};
    // The offending entry comes before the wanted file in some rows and after it in others, so
    // finding userdata.sql must not end the check early. "./userdata.sql" counts as the same name
    // and makes a duplicate. A folder called userdata.sql does not count as the file, hence
    // MissingItem.
    const std::vector<Case> cases = {
        {"a .. entry beside the file", {{"userdata.sql", "db"}, {"../evil", "x"}}, plenty, Status::UnsafeEntry},
        {"a .. entry in backslashes", {{"userdata.sql", "db"}, {"a\\..\\..\\evil", "x"}}, plenty, Status::UnsafeEntry},
        {"an absolute entry", {{"/etc/evil", "x"}, {"userdata.sql", "db"}}, plenty, Status::UnsafeEntry},
        {"a drive-letter entry", {{"C:\\evil", "x"}, {"userdata.sql", "db"}}, plenty, Status::UnsafeEntry},
        {"a link entry", {{"userdata.sql", "db"}, {"other", "/etc/passwd", true}}, plenty, Status::UnsafeEntry},
        {"the file itself a link", {{"userdata.sql", "/etc/passwd", true}}, plenty, Status::UnsafeEntry},
        {"the file twice", {{"userdata.sql", "db"}, {"./userdata.sql", "other"}}, plenty, Status::UnsafeEntry},
        {"the file only inside a folder", {{"Backup/userdata.sql", "db"}}, plenty, Status::MissingItem},
        {"a folder of the name", {{"userdata.sql/", ""}, {"userdata.sql/x", "db"}}, plenty, Status::MissingItem},
        {"an empty archive", {}, plenty, Status::Unreadable},
        {"larger than the cap", {{"userdata.sql", QByteArray(4096, 'x')}}, {1024, quint64(1) << 30}, Status::TooLarge},
        {"larger than the free space", {{"userdata.sql", QByteArray(4096, 'x')}}, {1 << 20, 1000}, Status::NoDiskSpace},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QString folder = TestEnvironment::makeTempFolder();
        const QString archive = folder + QStringLiteral("/a.zip");
        // A row without entries gets a file of plain text instead of a zip, so what it tests is a
        // file that cannot be opened as an archive.
        if (row.entries.empty()) {
            QFile file(archive);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not an archive at all");
        } else {
            buildArchive(archive, row.entries);
        }
        const QString dest = folder + QStringLiteral("/dest");
        LogCapture log;
        const HistoryUtils::StrictUnzipResult result =
            HistoryUtils::unzipOnlyTopLevelFileNamed(archive, dest, QStringLiteral("userdata.sql"), row.limits);
        // Whatever the reason, a refusal carries an empty path and a message, and leaves the
        // destination without files. The "evil" entries with .. in them would have landed directly
        // in folder, beside dest.
        EXPECT_EQ(result.status, row.expected);
        EXPECT_TRUE(result.path.isEmpty());
        EXPECT_FALSE(result.errorText.isEmpty());
        EXPECT_EQ(filesUnder(dest), QStringList());
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/evil")));
    }
}

TEST(HistoryUtilsZipStrict, ASizeTheArchiveUnderstatesIsCountedWhileUnpacking)
{
    // The directory claims 1 byte; the entry holds 64 KiB. The cap of 1 KiB
    // must stop the unpacking once the real bytes pass it.
    const QString folder = TestEnvironment::makeTempFolder();
    const QString archive = folder + QStringLiteral("/lying.zip");
    buildArchive(archive, {{"userdata.sql", QByteArray(65536, 'x')}});
    QByteArray bytes = readFile(archive);
    // Patches the size in both headers, as in the free space test. The explicit length of 4 is
    // needed here, because the replacement contains zero bytes and would otherwise end after the
    // first byte.
    for (const auto& [signature, offset] : {std::pair{"PK\x03\x04", 22}, std::pair{"PK\x01\x02", 24}}) {
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4))
            bytes.replace(at + offset, 4, QByteArray("\x01\x00\x00\x00", 4));
    }
    QFile out(archive);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    const QString dest = folder + QStringLiteral("/dest");
    LogCapture log;
    // The claimed size of 1 passes the cap of 1024, so a check of the directory alone would let
    // the entry through; only counting the 65536 real bytes can stop it.
    const HistoryUtils::StrictUnzipResult result =
        HistoryUtils::unzipOnlyTopLevelFileNamed(archive, dest, QStringLiteral("userdata.sql"), {1024, quint64(1) << 30});
    // The exact status is left open. What must hold is that the result is not Unpacked and that no
    // partial file stays in the destination.
    EXPECT_NE(result.status, HistoryUtils::StrictUnzipStatus::Unpacked);
    EXPECT_EQ(filesUnder(dest), QStringList());
}
