// The reader's import road on hand-made documents: version gate, errors and
// hostile documents, the rows each element leaves, and the kept copy.

#include "ReaderFixture.h"

#include "ClipImportStore.h"
#include "ClipLogMatches.h"
#include "HistoryUtils.h"
#include "LocalizedStrings.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace {

const QString kComplete = QStringLiteral("fcpxmlParseComplete");
const QString kError = QStringLiteral("fcpxmlParseError");
const QString kReload = QStringLiteral("reloadClipDataAndTable");
const QString kAlert = QStringLiteral("doAlertForMessageDict");

// An asset without a file, one format and its top-level clip.
const QByteArray kOneClipBody =
    "<resources>"
    "<format id=\"r1\" frameDuration=\"1001/30000s\" width=\"1920\" height=\"1080\"/>"
    "<asset id=\"r2\" name=\"A001\" uid=\"U2\" src=\"file:///nowhere/A001%20take.mov\" start=\"3600s\" "
    "duration=\"10s\" format=\"r1\"/>"
    "</resources>"
    "<event name=\"Day 1\">"
    "<asset-clip ref=\"r2\" name=\"A001 clip\" duration=\"10s\" format=\"r1\" tcFormat=\"NDF\"/>"
    "</event>";

QVariantMap alertFor(const char* messageKey)
{
    return {{QStringLiteral("title"), NSLocalizedString(QStringLiteral("ImportClipsError"))},
            {QStringLiteral("message"), NSLocalizedString(QLatin1String(messageKey))}};
}

} // namespace

TEST_F(ReaderTest, AcceptsVersionsFromOnePointFiveAndRefusesOthersWithoutTouchingTheStore)
{
    const struct {
        const char* name;
        QByteArray versionAttribute;
        bool accepted;
        QString storedVersion;
    } rows[] = {
        {"1.4", "version=\"1.4\"", false, {}},
        {"missing", "", false, {}},
        {"not a number", "version=\"v1.9\"", false, {}},
        {"1.5", "version=\"1.5\"", true, QStringLiteral("1.5")},
        {"1.10 after 1.9", "version=\"1.10\"", true, QStringLiteral("1.10")},
        {"blanks around and inside", "version=\" 1. 8 \"", true, QStringLiteral("1.8")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        app.deleteAllClipData();
        const qint64 earlier = seedEarlierImport();
        const QByteArray document = "<?xml version=\"1.0\"?>\n<fcpxml " + row.versionAttribute + ">"
            + kOneClipBody + "</fcpxml>";
        const QString path = writeDocument(document);
        const ImportResult result = importPath(path, row.accepted ? Alert::None : Alert::Expected);
        EXPECT_TRUE(result.actionsDuringCall.isEmpty());
        if (row.accepted) {
            EXPECT_EQ(result.actions, (QStringList{kReload, kComplete}));
            EXPECT_EQ(result.objectFor(kComplete).toString(), path);
            EXPECT_EQ(app.clips->valueFromColumnForRecordWithID(QStringLiteral("asset_id_str"), earlier).toString(),
                      QString());
            EXPECT_TRUE(tree().contains(QStringLiteral("v version ^0 =") + row.storedVersion));
            EXPECT_GT(clipForAsset(QStringLiteral("r2")), 0);
        } else {
            EXPECT_EQ(result.actions, (QStringList{kError, kAlert}));
            EXPECT_EQ(result.alert, alertFor("RequiresFCPXMLVersion"));
            EXPECT_EQ(app.clips->allRecordIDs(), QVariantList{earlier});
            EXPECT_EQ(tree(), QStringList{QStringLiteral("v version ^0 =1.9")});
        }
    }
}

TEST_F(ReaderTest, MissingAndUnreadableFilesEndInAnErrorWithTheirAlert)
{
    const qint64 earlier = seedEarlierImport();
    const QString folder = TestEnvironment::makeTempFolder();

    ImportResult missing = importPath(QDir(folder).filePath(QStringLiteral("gone.fcpxml")), Alert::Expected);
    EXPECT_EQ(missing.actions, (QStringList{kError, kAlert}));
    EXPECT_EQ(missing.alert, alertFor("FileNotFound"));

    // A bundle whose document is missing is not found either.
    QDir(folder).mkpath(QStringLiteral("Empty.fcpxmld"));
    ImportResult emptyBundle = importPath(QDir(folder).filePath(QStringLiteral("Empty.fcpxmld")), Alert::Expected);
    EXPECT_EQ(emptyBundle.alert, alertFor("FileNotFound"));

    // A folder where the document should be cannot be opened as one.
    QDir(folder).mkpath(QStringLiteral("Odd.fcpxmld/Info.fcpxml"));
    ImportResult notAFile = importPath(QDir(folder).filePath(QStringLiteral("Odd.fcpxmld")), Alert::Expected);
    EXPECT_EQ(notAFile.actions, (QStringList{kError, kAlert}));
    EXPECT_EQ(notAFile.alert, alertFor("UnknownErrorMsg"));

    EXPECT_EQ(app.clips->allRecordIDs(), QVariantList{earlier});
}

TEST_F(ReaderTest, HostileDocumentsAreRefusedAndNeverReadTheFilesTheyName)
{
    const QString secret = writeFile(QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("secret.txt")),
                                     "TOP-SECRET-CONTENT");
    const QByteArray laughs =
        "<!DOCTYPE fcpxml [<!ENTITY a \"ha\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>";
    const struct {
        const char* name;
        QByteArray document;
    } rows[] = {
        {"external entity naming a local file",
         "<?xml version=\"1.0\"?><!DOCTYPE fcpxml [<!ENTITY s SYSTEM \"file://" + secret.toUtf8()
             + "\">]><fcpxml version=\"1.9\"><event name=\"&s;\"><asset-clip name=\"&s;\">&s;</asset-clip>"
               "</event></fcpxml>"},
        {"nested entity expansion",
         "<?xml version=\"1.0\"?>" + laughs
             + "<fcpxml version=\"1.9\"><event name=\"&d;\"><asset-clip name=\"&d;\"/></event></fcpxml>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        app.deleteAllClipData();
        const qint64 earlier = seedEarlierImport();
        const ImportResult result = importDocument(row.document, Alert::Expected);
        EXPECT_EQ(result.actions, (QStringList{kError, kAlert}));
        EXPECT_EQ(result.alert, alertFor("FileNotReadable"));
        EXPECT_EQ(app.clips->allRecordIDs(), QVariantList{earlier});
        EXPECT_FALSE(tree().join(QLatin1Char('\n')).contains(QStringLiteral("SECRET")));
    }
}

// A store with an earlier import, a date the user changed and a match: what
// a refused import must leave exactly as it was.
class FilledStoreTest : public ReaderTest
{
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        matches = VellActiveRecord::make<ClipLogMatches>();
        matches->deleteAllAndVacuum(false);
        ASSERT_EQ(importDocument(fcpxml("1.9", kOneClipBody)).actions, (QStringList{kReload, kComplete}));
        const qint64 clip = clipForAsset(QStringLiteral("r2"));
        ASSERT_GT(clip, 0);
        app.clips->saveDoubleToTableFieldForRecordWithID(86400 * 20000, QStringLiteral("matchDate"), clip);
        ASSERT_TRUE(matches->doQuery(QStringLiteral("INSERT INTO `clip_log_matches` (`clip_id`, `shot_id`, `note_id`, "
                                                    "`matchType`) VALUES (%1, 7, 0, 0)")
                                         .arg(clip)));
        before = snapshot();
    }

    void TearDown() override
    {
        matches.reset();
        ReaderTest::TearDown();
    }

    // Every row of the four clip tables, and what the folder of the kept
    // copy holds.
    QStringList snapshot()
    {
        const QString importFolder = HistoryUtils::fcpxImportFolderPath();
        QStringList lines = QDir(importFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const char* table : {"clips", "clip_formats", "clip_tags", "clip_log_matches"}) {
            for (const QVariant& row : rows(QStringLiteral("SELECT * FROM `%1` ORDER BY `pk`").arg(QLatin1String(table)))) {
                QStringList cells;
                for (const QVariant& cell : row.toList())
                    cells << cell.toString();
                lines << QLatin1String(table) + QLatin1Char(' ') + cells.join(QLatin1Char('|'));
            }
        }
        return lines;
    }

    std::unique_ptr<ClipLogMatches> matches;
    QStringList before;
};

TEST_F(FilledStoreTest, ADamagedOrForeignDocumentLeavesTheStoreItsMatchesAndEditsAsTheyWere)
{
    const QByteArray whole = fcpxml("1.9", kOneClipBody);
    QByteArray badByte = whole;
    badByte.insert(badByte.indexOf("A001 clip") + 4, "\xC3\x28");
    QByteArray missingValue = whole;
    missingValue.replace("duration=\"10s\" format=\"r1\" tcFormat", "duration= format=\"r1\" tcFormat");
    QByteArray deep = "<?xml version=\"1.0\"?><fcpxml version=\"1.9\"><library><event name=\"Deep\">"
                      "<asset-clip ref=\"r2\" name=\"x\">";
    const int depth = 100000;
    deep += QByteArray("<note>").repeated(depth) + QByteArray("</note>").repeated(depth);
    deep += "</asset-clip></event></library></fcpxml>";
    QByteArray longText = whole;
    longText.replace("tcFormat=\"NDF\"/>",
                     "tcFormat=\"NDF\"><note>" + QByteArray(FCPXMLParser::kMaxElementText + 1, 'a') + "</note></asset-clip>");
    QByteArray longValue = whole;
    longValue.replace("name=\"A001 clip\"", "name=\"" + QByteArray(FCPXMLParser::kMaxElementText + 1, 'a') + "\"");

    const struct {
        const char* name;
        QByteArray document;
        const char* errorText;  // in the error alert
        const char* messageKey; // or the reader's own alert
    } rows[] = {
        {"cut off", whole.left(whole.indexOf("tcFormat")), "could not be read", nullptr},
        {"a bad byte half way", badByte, "could not be read", nullptr},
        {"a missing attribute value", missingValue, "could not be read", nullptr},
        {"an empty file", QByteArray(), "the file is empty", nullptr},
        {"blanks only", "  \n\n ", "the file is empty", nullptr},
        {"no XML at all", "Clip list, Day 1\nA001, 10:00:00:00\n", "not an XML document", nullptr},
        {"a root other than fcpxml", "<?xml version=\"1.0\"?><xmeml version=\"5\"><clip/></xmeml>", nullptr,
         "NotFCPXMLDocument"},
        {"nested 100,000 deep", deep, nullptr, "DocumentTooDeep"},
        {"a text too long", longText, nullptr, "ElementTextTooLong"},
        {"a value too long", longValue, "could not be read", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        app.errorAlerts.clear();
        const ImportResult result = importDocument(row.document, Alert::Expected);
        if (row.messageKey) {
            EXPECT_EQ(result.actions, (QStringList{kError, kAlert}));
            EXPECT_EQ(result.alert, alertFor(row.messageKey));
        } else {
            EXPECT_EQ(result.actions, QStringList{kError});
            ASSERT_EQ(app.errorAlerts.size(), 1);
            EXPECT_TRUE(app.errorAlerts.first().contains(QLatin1String(row.errorText)))
                << app.errorAlerts.first().toStdString();
        }
        EXPECT_EQ(snapshot(), before);
    }
}

// Whole, valid documents that give the clip list nothing: the earlier import
// stays, with the user's edits, its matches and its kept copy.
TEST_F(FilledStoreTest, ADocumentThatYieldsNoClipLeavesTheStoreItsMatchesAndEditsAsTheyWere)
{
    // An asset without a media representation is listed only through a clip
    // element of an event that refers to it.
    const QByteArray resources =
        "<resources><format id=\"r1\" frameDuration=\"1001/30000s\" width=\"1920\" height=\"1080\"/>"
        "<asset id=\"r2\" name=\"B002\" uid=\"U9\" src=\"file:///nowhere/B002.mov\" start=\"0s\" duration=\"10s\" "
        "format=\"r1\"/></resources>";
    const QByteArray project = "<project name=\"Cut\"><sequence format=\"r1\" duration=\"10s\"><spine>"
                               "<asset-clip ref=\"r2\" offset=\"0s\" name=\"B002\" duration=\"5s\"/>"
                               "</spine></sequence></project>";
    const struct {
        const char* name;
        QByteArray body;
    } rows[] = {
        {"a project alone", resources + "<library><event name=\"Day 2\">" + project + "</event></library>"},
        {"no resources", "<library><event name=\"Day 2\"><asset-clip ref=\"r2\" name=\"B002\" duration=\"10s\"/>"
                         "</event></library>"},
        {"no event", resources + "<library location=\"file:///nowhere/Show.fcpbundle/\"/>"},
        {"references to nothing", resources + "<library><event name=\"Day 2\"><asset-clip ref=\"r7\" name=\"B002\" "
                                              "duration=\"10s\"/><clip name=\"C\" duration=\"5s\"><video ref=\"r8\" "
                                              "duration=\"5s\"/></clip></event></library>"},
    };
    const QVariantMap noClips = {{QStringLiteral("title"), NSLocalizedString(QStringLiteral("NoClipsImportedTitle"))},
                                 {QStringLiteral("message"), NSLocalizedString(QStringLiteral("NoClipsImportedMsg"))}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ImportResult result = importDocument(fcpxml("1.13", row.body), Alert::Expected);
        EXPECT_EQ(result.actions, (QStringList{kError, kAlert}));
        EXPECT_EQ(result.alert, noClips);
        EXPECT_TRUE(app.errorAlerts.isEmpty());
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(FilledStoreTest, AFailingRowWriteEndsInTheErrorAlertAndKeepsNothingOfTheImport)
{
    const struct {
        const char* name;
        QString sql;   // makes the writes fail
        QString undo;
    } rows[] = {
        // The import counts its keys on from the clip store's: two
        // element rows later they run out, and the next insert fails as it
        // would on a full disk.
        {"a row of the import's own store",
         QStringLiteral("UPDATE `sqlite_sequence` SET `seq` = 9223372036854775805 WHERE `name` = 'clip_tags'"),
         QStringLiteral("UPDATE `sqlite_sequence` SET `seq` = (SELECT MAX(`pk`) FROM `clip_tags`) WHERE `name` = 'clip_tags'")},
        {"a row put into the clip store",
         QStringLiteral("CREATE TRIGGER `refuse_tags` BEFORE INSERT ON `clip_tags` BEGIN SELECT RAISE(ABORT, 'disk "
                        "full'); END"),
         QStringLiteral("DROP TRIGGER `refuse_tags`")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        app.errorAlerts.clear();
        ASSERT_TRUE(app.tags->doQuery(row.sql));
        before = snapshot();
        const ImportResult result = importDocument(fcpxml("1.10", kOneClipBody), Alert::Expected);
        EXPECT_EQ(result.actions, QStringList{kError});
        ASSERT_EQ(app.errorAlerts.size(), 1);
        EXPECT_TRUE(app.errorAlerts.first().startsWith(QLatin1String("The clips could not be stored")))
            << app.errorAlerts.first().toStdString();
        EXPECT_EQ(snapshot(), before);
        ASSERT_TRUE(app.tags->doQuery(row.undo));
    }
}

TEST_F(ReaderTest, ABrokenDocumentBeforeItsVersionKeepsTheEarlierImport)
{
    const qint64 earlier = seedEarlierImport();
    const ImportResult result = importDocument("<?xml version=\"1.0\"?><fcpxml version=\"1.9\"", Alert::Expected);
    EXPECT_EQ(result.actions, QStringList{kError});
    EXPECT_EQ(app.errorAlerts.size(), 1);
    EXPECT_EQ(app.clips->allRecordIDs(), QVariantList{earlier});
}

TEST_F(ReaderTest, StoresTheElementsTheWriterGivesBack)
{
    const QByteArray body =
        "<import-options><option key=\"x\" value=\"1\"/></import-options>"
        "<resources>"
        "<format id=\"r1\" frameDuration=\"100/2500s\"/>"
        "<asset id=\"r2\" name=\"Named\" uid=\"U2\" src=\"\" start=\"0s\" duration=\"5s\" format=\"r1\">"
        "<metadata><md key=\"k\" value=\"v\"/></metadata></asset>"
        "<media id=\"r3\" name=\"Compound\"><sequence format=\"r1\"><spine>"
        "<asset-clip ref=\"r2\" offset=\"0s\" duration=\"5s\"/></spine></sequence></media>"
        "</resources>"
        "<library location=\"file:///Volumes/Media/Show.fcpbundle/\">"
        "<event name=\"Day 1\">"
        "<keyword-collection name=\"Interviews\"/>"
        "<keyword-collection name=\"\"/>"
        "<asset-clip ref=\"r2\" name=\"One\" duration=\"5s\" format=\"r1\">"
        "<keyword start=\"0s\" duration=\"5s\" value=\"Interviews\"/>"
        "<keyword start=\"0s\" duration=\"5s\" value=\"Interviews\"><note>under nothing</note></keyword>"
        "<note>  Tom &amp; Jerry  </note>"
        "<marker start=\"1s\" duration=\"1/25s\" value=\"Look\"/>"
        "</asset-clip>"
        "<project name=\"Cut\"><sequence format=\"r1\"><spine>"
        "<asset-clip ref=\"r2\" offset=\"0s\" duration=\"5s\"><marker start=\"0s\" value=\"In project\"/></asset-clip>"
        "</spine></sequence></project>"
        "<clip name=\"Two\" duration=\"5s\" format=\"r1\"><marker start=\"0s\" value=\"After the project\"/></clip>"
        "</event>"
        "<event name=\"Day 1-Vividodi\">"
        "<keyword-collection name=\"Scene 1\"/>"
        "<asset-clip ref=\"r2\" name=\"Ours\" duration=\"5s\" format=\"r1\">"
        "<keyword start=\"0s\" duration=\"5s\" value=\"Scene 1\"/>"
        "<marker start=\"2s\" duration=\"1/25s\" value=\"Kept\"/>"
        "</asset-clip>"
        "</event>"
        "</library>";
    const ImportResult result = importDocument(fcpxml("1.9", body));
    EXPECT_EQ(result.actions, (QStringList{kReload, kComplete}));
    EXPECT_EQ(tree(), (QStringList{
                          QStringLiteral("a asset ^#r2"),
                          QStringLiteral("t metadata ^asset"),
                          QStringLiteral("t md ^metadata"),
                          QStringLiteral("l library ^0 =file:///Volumes/Media/Show.fcpbundle/"),
                          QStringLiteral("e keyword-collection ^0 =Interviews"),
                          QStringLiteral("c asset-clip ^#r2"),
                          QStringLiteral("t keyword ^asset-clip"),
                          QStringLiteral("t note ^0 =under nothing"),
                          QStringLiteral("t note ^asset-clip =Tom & Jerry"),
                          QStringLiteral("t marker ^asset-clip"),
                          QStringLiteral("clip clip ^0"),
                          QStringLiteral("t marker ^clip"),
                          QStringLiteral("c asset-clip ^#r2"),
                          QStringLiteral("t marker ^asset-clip"),
                          QStringLiteral("v version ^0 =1.9"),
                      }));
    // The asset without a source is named by its "name" and dated by the import.
    const qint64 clip = clipForAsset(QStringLiteral("r2"));
    app.clips->openWithIntegerID(clip);
    EXPECT_EQ(app.clips->mediaFilename(), QStringLiteral("Named"));
    EXPECT_EQ(app.formats->fpsForFormatIDstr(QStringLiteral("r1")), 25.0);
}

TEST_F(ReaderTest, ReplacingTheStoreKeepsItWholeAndItsIndexesInOneOrder)
{
    const auto indexes = [this] {
        QStringList names;
        for (const QVariant& row : rows(QStringLiteral("SELECT `name` FROM `sqlite_master` WHERE `type` = 'index' "
                                                       "AND `tbl_name` LIKE 'clip%' ORDER BY `rowid`")))
            names << row.toList().value(0).toString();
        return names;
    };
    seedEarlierImport();
    QStringList afterFirst;
    for (const char* import : {"over the earlier import", "over its own rows"}) {
        SCOPED_TRACE(import);
        ASSERT_EQ(importDocument(fcpxml("1.9", kOneClipBody)).actions, (QStringList{kReload, kComplete}));
        // Every index answers as its table does, those remade after the read too.
        EXPECT_EQ(rows(QStringLiteral("PRAGMA integrity_check")).value(0).toList().value(0).toString(),
                  QStringLiteral("ok"));
        if (afterFirst.isEmpty())
            afterFirst = indexes();
        else
            EXPECT_EQ(indexes(), afterFirst);
    }
    EXPECT_FALSE(afterFirst.isEmpty());
}

// The import writes into the clip store's own file: until it commits, every
// other connection reads the earlier rows, and one given up leaves them and
// the keys the next import counts on from.
TEST_F(ReaderTest, AnImportIsSeenByOtherConnectionsOnlyOnceCommitted)
{
    const qint64 earlier = seedEarlierImport();
    const auto keys = [this] { return rows(QStringLiteral("SELECT * FROM `sqlite_sequence` ORDER BY `name`")); };
    const QVariantList keysBefore = keys();
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "given up");
        QString error;
        auto import = ClipImportStore::beginOn(*app.clips, &error);
        ASSERT_TRUE(import) << error.toStdString();
        Clips& clips = import->clips();
        clips.nuInstance();
        clips.setAsset_id_str(QStringLiteral("new"));
        clips.save();
        EXPECT_EQ(clips.count(), 1U);
        EXPECT_EQ(app.clips->allRecordIDs(), QVariantList{earlier});
        if (commit) {
            ASSERT_TRUE(import->replaceClipStore(&error)) << error.toStdString();
            EXPECT_EQ(app.clips->allRecordIDs(), QVariantList{clipForAsset(QStringLiteral("new"))});
            EXPECT_GT(clipForAsset(QStringLiteral("new")), earlier);
        }
        import.reset();
        if (!commit) {
            EXPECT_EQ(app.clips->allRecordIDs(), QVariantList{earlier});
            EXPECT_EQ(keys(), keysBefore);
        }
    }
}

TEST_F(ReaderTest, AnAssetWithoutItsFileHasNoDayAndIsNamedByItsSource)
{
    const ImportResult result = importDocument(fcpxml("1.8", kOneClipBody));
    const qint64 clip = clipForAsset(QStringLiteral("r2"));
    ASSERT_GT(clip, 0);
    app.clips->openWithIntegerID(clip);
    EXPECT_EQ(app.clips->mediaFilename(), QStringLiteral("A001 take.mov"));
    EXPECT_EQ(app.clips->name(), QStringLiteral("A001 clip"));
    EXPECT_EQ(app.clips->uid(), QStringLiteral("U2"));
    EXPECT_DOUBLE_EQ(app.clips->startTC(), 3600.005);
    EXPECT_DOUBLE_EQ(app.clips->endTC(), 3600.005 + 10.005);
    // Not the day of the import: no day until the user gives one.
    EXPECT_EQ(app.clips->matchDate(), 0);
    EXPECT_EQ(app.clips->createDate(), 0);
    EXPECT_EQ(app.clips->createTime(), 0);
    EXPECT_EQ(result.undatedClipIDs, QList<qint64>{clip});
}

TEST_F(ReaderTest, ABundleIsReadFromItsDocumentAndKeptWholeWithItsLinksAsLinks)
{
    const QString folder = TestEnvironment::makeTempFolder();
    const QString outside = writeFile(QDir(folder).filePath(QStringLiteral("outside.txt")), "outside");
    const QString bundle = QDir(folder).filePath(QStringLiteral("Day 1.fcpxmld"));
    writeFile(QDir(bundle).filePath(QStringLiteral("Info.fcpxml")), fcpxml("1.11", kOneClipBody));
    ASSERT_TRUE(QFile::link(outside, QDir(bundle).filePath(QStringLiteral("link.txt"))));
    // Whatever an earlier import left in the folder goes.
    const QString importFolder = HistoryUtils::fcpxImportFolderPath();
    writeFile(QDir(importFolder).filePath(QStringLiteral("Earlier.fcpxml")), "earlier");

    // Chosen as a folder, with a trailing slash.
    const ImportResult result = importPath(bundle + QLatin1Char('/'), Alert::None, true);
    EXPECT_EQ(result.actions, (QStringList{kReload, QStringLiteral("fcpxmlParseCompleteDidAutoImport")}));
    EXPECT_EQ(result.objectFor(QStringLiteral("fcpxmlParseCompleteDidAutoImport")).toString(), bundle + QLatin1Char('/'));
    EXPECT_GT(clipForAsset(QStringLiteral("r2")), 0);

    EXPECT_EQ(QDir(importFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Day 1.fcpxmld")});
    const QString kept = QDir(importFolder).filePath(QStringLiteral("Day 1.fcpxmld"));
    EXPECT_TRUE(QFileInfo(QDir(kept).filePath(QStringLiteral("Info.fcpxml"))).isFile());
    const QFileInfo keptLink(QDir(kept).filePath(QStringLiteral("link.txt")));
    EXPECT_TRUE(keptLink.isSymLink());
    EXPECT_EQ(keptLink.symLinkTarget(), outside);
}

TEST_F(ReaderTest, ABundleWhoseDocumentLinksOutIsRefusedAndAnySuffixCaseIsABundle)
{
    const QString folder = TestEnvironment::makeTempFolder();
    const qint64 earlier = seedEarlierImport();
    const QString importFolder = HistoryUtils::fcpxImportFolderPath();
    const QStringList keptBefore = QDir(importFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // A valid document elsewhere, reached through the bundle's Info.fcpxml.
    const QString outside = writeFile(QDir(folder).filePath(QStringLiteral("elsewhere.fcpxml")), fcpxml("1.11", kOneClipBody));
    const QString linked = QDir(folder).filePath(QStringLiteral("Linked.fcpxmld"));
    QDir().mkpath(linked);
    ASSERT_TRUE(QFile::link(outside, QDir(linked).filePath(QStringLiteral("Info.fcpxml"))));
    const ImportResult refused = importPath(linked, Alert::Expected);
    EXPECT_EQ(refused.actions, (QStringList{kError, kAlert}));
    EXPECT_EQ(refused.alert, alertFor("BundleDocumentOutside"));
    EXPECT_EQ(app.clips->allRecordIDs(), QVariantList{earlier});
    EXPECT_EQ(QDir(importFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), keptBefore);

    const QString upper = QDir(folder).filePath(QStringLiteral("Upper.FCPXMLD"));
    writeFile(QDir(upper).filePath(QStringLiteral("Info.fcpxml")), fcpxml("1.11", kOneClipBody));
    EXPECT_EQ(importPath(upper).actions, (QStringList{kReload, kComplete}));
    EXPECT_GT(clipForAsset(QStringLiteral("r2")), 0);
}

TEST_F(ReaderTest, ReimportingTheKeptCopyKeepsIt)
{
    const QByteArray document = fcpxml("1.9", kOneClipBody);
    importDocument(document);
    const QString kept = QDir(HistoryUtils::fcpxImportFolderPath()).filePath(QStringLiteral("Import.fcpxml"));
    ASSERT_TRUE(QFileInfo(kept).isFile());

    const ImportResult again = importPath(kept);
    EXPECT_EQ(again.actions, (QStringList{kReload, kComplete}));
    EXPECT_GT(clipForAsset(QStringLiteral("r2")), 0);
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), document);
}

// The imported item is kept in "FCPX Import" even when its name fills most of
// what the file system takes; an item that cannot be copied is reported
// once the clips are in, and nothing half-copied stays behind.
TEST_F(ReaderTest, TheImportedItemIsKeptWhateverItsNameAndAFailedCopyIsReported)
{
    const QString importFolder = HistoryUtils::fcpxImportFolderPath();
    const auto kept = [&importFolder] {
        return QDir(importFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    // 230 characters, 250 bytes.
    const QString longName = QString(20, QChar(0xFC)) + QString(203, QLatin1Char('x')) + QStringLiteral(".fcpxml");
    ASSERT_EQ(longName.size(), 230);
    const ImportResult plain = importPath(writeDocument(fcpxml("1.9", kOneClipBody), longName));
    EXPECT_EQ(plain.actions, (QStringList{kReload, kComplete}));
    EXPECT_EQ(kept(), QStringList{longName});

    // A pipe has no data to copy, so the bundle holding one cannot be kept.
    const QString bundle = QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("Day 2.fcpxmld"));
    writeFile(QDir(bundle).filePath(QStringLiteral("Info.fcpxml")), fcpxml("1.9", kOneClipBody));
    ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(bundle).filePath(QStringLiteral("z.pipe"))).constData(), 0600), 0);
    const ImportResult piped = importPath(bundle, Alert::Expected);
    EXPECT_EQ(piped.actions, (QStringList{kReload, kComplete, kAlert}));
    EXPECT_GT(clipForAsset(QStringLiteral("r2")), 0);
    EXPECT_EQ(piped.alert.value(QStringLiteral("title")).toString(), NSLocalizedString(QStringLiteral("ImportCopyNotKept")));
    const QString message = piped.alert.value(QStringLiteral("message")).toString();
    EXPECT_TRUE(message.contains(QStringLiteral("“Day 2.fcpxmld”")) && message.contains(QStringLiteral("z.pipe")))
        << message.toStdString();
    EXPECT_TRUE(kept().isEmpty()) << kept().join(QLatin1Char(' ')).toStdString();
}
