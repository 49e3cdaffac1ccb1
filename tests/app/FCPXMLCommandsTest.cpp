// The FCPXML import and export commands of the main window, driven as the
// user does: the button's command, the (fake) open panel, the dispatcher's
// delays on the virtual clock, the export options sheet and the export.

#include "ClipLogMatches.h"
#include "ExportViewController.h"
#include "FCPXMLCommandsTestSupport.h"
#include "MainListColumns.h"

#include <QDesktopServices>
#include <QDirIterator>
#include <QRegularExpression>

namespace {

// The desktop's handler of local files, so that nothing is really opened.
class FileOpenRecorder : public QObject
{
    Q_OBJECT

public:
    FileOpenRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl"); }
    ~FileOpenRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList opened;

public slots:
    void openUrl(const QUrl& url) { opened << url.toLocalFile(); }
};

TEST_F(FCPXMLCommandsTest, TheOpenPanelAsksForDocumentsAndBundles)
{
    ASSERT_TRUE(view().runCommand(QStringLiteral("clipsImportBtnAction")));
    const FakeFilePanels::Shown* panel = harness.panels().current();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->openRequest.fileTypes, (QStringList{QStringLiteral("fcpxml"), QStringLiteral("fcpxmld")}));
    EXPECT_FALSE(panel->openRequest.chooseDirectories);
    EXPECT_EQ(panel->openRequest.message, NSLocalizedString(QStringLiteral("ChooseFCPXFile")));
    EXPECT_TRUE(app().windowDimmer().isDimmed());

    // A cancelled panel only gives the window back.
    harness.panels().cancel();
    harness.clock().advance(1.0);
    EXPECT_FALSE(app().windowDimmer().isDimmed());
    EXPECT_FALSE(app().importingDataNow());
    EXPECT_EQ(harness.alerts().count(), 0);
}

TEST_F(FCPXMLCommandsTest, ImportsAFileAndABundle)
{
    struct Row {
        const char* name;
        const char* sample;
    };
    const Row rows[] = {
        {"plain document", "fcpx_clips.fcpxml"},
        {"bundle", "2997fps-rubric-clips.fcpxmld"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        importThroughPanel(sample(row.sample));
        EXPECT_FALSE(app().importingDataNow());
        EXPECT_EQ(outlets().clipsProjectLabel->text(), QString::fromLatin1(row.sample));
        EXPECT_EQ(prefs().currentClipsProject(), QString::fromLatin1(row.sample));
        EXPECT_GT(clips().rowCount(), 0);
        EXPECT_FALSE(app().windowDimmer().isDimmed() && !app().mainWindowHasSheet());
        settleAfterImport();
    }
}

TEST_F(FCPXMLCommandsTest, ClipsWithoutADayAreOfferedOneShortlyAfterTheImport)
{
    // An asset whose media is not there and that carries no date of its own.
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.9\">"
        "<resources><format id=\"r1\" frameDuration=\"1001/24000s\" width=\"1920\" height=\"1080\"/>"
        "<asset id=\"r2\" name=\"Undated\" src=\"file:///nowhere/Undated.mov\" start=\"0s\" duration=\"10s\""
        " hasVideo=\"1\" format=\"r1\"/></resources>"
        "<library><event name=\"Day\"><asset-clip ref=\"r2\" name=\"Undated\" duration=\"10s\" format=\"r1\"/>"
        "</event></library></fcpxml>\n";
    importThroughPanel(writeTemporaryDocument(QStringLiteral("Undated.fcpxml"), document));
    ASSERT_GT(clips().rowCount(), 0);
    // Not the day of the import: no day, shown as none, until one is given.
    EXPECT_EQ(clipValue("matchDate", clips().clipIDs().front()).toDouble(), 0);
    EXPECT_EQ(clips().cellText(0, MainListColumns::ClipDate), QStringLiteral("-"));
    const int alerts = harness.alerts().count();
    harness.clock().advance(1.4);
    EXPECT_EQ(harness.alerts().count(), alerts);
    harness.clock().advance(0.2);
    ASSERT_EQ(harness.alerts().count(), alerts + 1);
    EXPECT_EQ(harness.alerts().current()->content.title, NSLocalizedString(QStringLiteral("ClipDatesNotFoundTitle")));
    EXPECT_EQ(view().undatedClipIDsArray().size(), 1);
}

TEST_F(FCPXMLCommandsTest, ARefusedDocumentKeepsTheListsAndSaysWhyOnce)
{
    importThroughPanel(sample("fcpx_clips.fcpxml"));
    settleAfterImport();
    const QStringList clipsBefore = texts(clips());
    const qint64 storedBefore = storedClipCount();
    ASSERT_FALSE(clipsBefore.isEmpty());

    struct Row {
        const char* name;
        QByteArray document;
    };
    const Row rows[] = {
        {"version 1.4", "<?xml version=\"1.0\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.4\"><resources/></fcpxml>\n"},
        {"entities", "<?xml version=\"1.0\"?>\n<!DOCTYPE fcpxml [<!ENTITY a \"aaaaaaaa\">]>\n"
                     "<fcpxml version=\"1.9\"><resources/><library>&a;</library></fcpxml>\n"},
        {"not FCPXML", "<?xml version=\"1.0\"?>\n<html><body>no</body></html>\n"},
        {"broken", "<?xml version=\"1.0\"?>\n<fcpxml version=\"1.9\"><resources>"},
        {"no clip", "<?xml version=\"1.0\"?>\n<fcpxml version=\"1.9\"><resources><format id=\"r1\" "
                    "frameDuration=\"1/25s\"/></resources><library><event name=\"E\"><project name=\"P\">"
                    "<sequence format=\"r1\"><spine/></sequence></project></event></library></fcpxml>\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = writeTemporaryDocument(QStringLiteral("Refused.fcpxml"), row.document);
        const int alertsBefore = harness.alerts().count();
        importThroughPanel(path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return harness.alerts().count() > alertsBefore; }, 5000));
        QTest::qWait(400);
        EXPECT_EQ(harness.alerts().count(), alertsBefore + 1);
        harness.alerts().press(QStringLiteral("OK"));
        EXPECT_EQ(texts(clips()), clipsBefore);
        EXPECT_EQ(storedClipCount(), storedBefore);
        EXPECT_EQ(outlets().clipsProjectLabel->text(), QStringLiteral("fcpx_clips.fcpxml"));
        EXPECT_FALSE(app().windowDimmer().isDimmed());
        EXPECT_FALSE(app().importingDataNow());
    }
}

TEST_F(FCPXMLCommandsTest, AnExportWithoutClipsSaysSoAndWritesNothing)
{
    ASSERT_EQ(storedClipCount(), 0);
    ASSERT_TRUE(view().runCommand(QStringLiteral("exportBtnAction")));
    ASSERT_NE(view().exportViewController(), nullptr);
    const int alertsBefore = harness.alerts().count();
    view().exportViewController()->exportBtnAction();
    ASSERT_EQ(harness.alerts().count(), alertsBefore + 1);
    EXPECT_EQ(harness.alerts().current()->content.title, NSLocalizedString(QStringLiteral("NoClipData")));
    EXPECT_EQ(harness.alerts().current()->content.message, NSLocalizedString(QStringLiteral("NoClipDataToExportMsg")));
    EXPECT_TRUE(QDir(MainViewController::exportFolderPath()).isEmpty());
}

TEST_F(FCPXMLCommandsTest, ExportsAsAFileOrABundleByTheDocumentsVersion)
{
    struct Row {
        const char* sample;
        // The sample under another name with another version; null: as it is.
        const char* importedAs;
        const char* version;
        const char* exported;
        bool bundle;
    };
    const Row rows[] = {
        {"fcpx_clips.fcpxml", nullptr, "1.8", "fcpx_clips-Corvantide.fcpxml", false},
        {"StandaloneAssetClip.fcpxml", "Day 2.fcpxml", "1.9", "Day 2-Corvantide.fcpxml", false},
        {"StandaloneAssetClip.fcpxml", "Day 2.fcpxml", "1.10", "Day 2-Corvantide.fcpxmld", true},
        {"StandaloneAssetClip.fcpxml", nullptr, "1.11", "StandaloneAssetClip-Corvantide.fcpxmld", true},
        {"2997fps-rubric-clips.fcpxmld", nullptr, "1.13", "2997fps-rubric-clips-Corvantide.fcpxmld", true},
    };
    FileOpenRecorder desktop;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.sample) + " " + row.version);
        QString path = sample(row.sample);
        if (row.importedAs) {
            QByteArray bytes = readAllOf(path);
            bytes.replace("<fcpxml version=\"1.11\"", QByteArray("<fcpxml version=\"") + row.version + "\"");
            path = writeTemporaryDocument(QString::fromLatin1(row.importedAs), bytes);
        }
        importThroughPanel(path);
        settleAfterImport();
        const QString exported = exportThroughSheet();
        EXPECT_EQ(exported, QDir(MainViewController::exportFolderPath()).filePath(QString::fromLatin1(row.exported)));
        const QString document = row.bundle ? QDir(exported).filePath(QStringLiteral("Info.fcpxml")) : exported;
        EXPECT_EQ(QFileInfo(exported).isDir(), row.bundle);
        EXPECT_EQ(dtdErrorsForVersion(document, QString::fromLatin1(row.version)), QString());

        // The completion alert's folder button shows the exported item's folder.
        ASSERT_TRUE(harness.alerts().press(NSLocalizedString(QStringLiteral("ShowInFinder"))));
        EXPECT_EQ(desktop.opened.value(desktop.opened.size() - 1), MainViewController::exportFolderPath());
    }
}

TEST_F(FCPXMLCommandsTest, ARepeatedBundleExportReplacesThePreviousOneWhole)
{
    importThroughPanel(sample("StandaloneAssetClip.fcpxml"));
    settleAfterImport();
    const QString first = exportThroughSheet();
    ASSERT_FALSE(first.isEmpty());
    harness.alerts().answer(0);
    // Something of the user's inside the old bundle does not survive in the
    // new one, and nothing is left beside it.
    writeFile(QDir(first).filePath(QStringLiteral("stray.txt")), "x");
    const QString second = exportThroughSheet();
    EXPECT_EQ(second, first);
    EXPECT_EQ(QDir(second).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Info.fcpxml")});
    EXPECT_EQ(QDir(MainViewController::exportFolderPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(first).fileName()});
    EXPECT_EQ(dtdErrorsForVersion(QDir(second).filePath(QStringLiteral("Info.fcpxml")), QStringLiteral("1.11")),
              QString());
}

TEST_F(FCPXMLCommandsTest, TheOptionsSheetEndsWithTheExportOrItsCancel)
{
    ASSERT_TRUE(view().runCommand(QStringLiteral("exportBtnAction")));
    QPointer<ExportViewController> sheet = view().exportViewController();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(app().mainWindowHasSheet());
    EXPECT_TRUE(app().windowDimmer().isDimmed());
    EXPECT_EQ(app().window()->windowTitle(), NSLocalizedString(QStringLiteral("ExportOptions")));

    // While the sheet shows, the command shows nothing more.
    view().runCommand(QStringLiteral("exportBtnAction"));
    EXPECT_EQ(view().exportViewController(), sheet.data());

    sheet->cancelBtnAction();
    EXPECT_FALSE(app().mainWindowHasSheet());
    EXPECT_FALSE(app().windowDimmer().isDimmed());
    EXPECT_EQ(view().exportViewController(), nullptr);
    EXPECT_EQ(harness.alerts().count(), 0);
}

TEST_F(FCPXMLCommandsTest, AChosenWatchFolderIsStoredAndTheSheetShowsAgain)
{
    prefs().setWatchFolderPath(QString());
    ASSERT_TRUE(view().runCommand(QStringLiteral("exportBtnAction")));
    ExportViewController* sheet = view().exportViewController();
    ASSERT_NE(sheet, nullptr);
    sheet->watchFolderCboxAction();
    EXPECT_EQ(sheet->isVisible(), false);
    const FakeFilePanels::Shown* panel = harness.panels().current();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->openRequest.chooseDirectories);
    EXPECT_EQ(panel->openRequest.title, NSLocalizedString(QStringLiteral("ChooseWatchFolder")));

    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("watched"));
    ASSERT_TRUE(QDir().mkpath(folder));
    harness.panels().choose(folder);
    harness.clock().advance(0.5);
    EXPECT_EQ(prefs().watchFolderPath(), QFileInfo(folder).canonicalFilePath());
    EXPECT_EQ(view().exportViewController(), sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->checkboxState(QStringLiteral("watchFolderCbox")), 1);
    EXPECT_TRUE(sheet->isWatchFolderFinderShown());
    sheet->cancelBtnAction();
}

// A take over the first clip with scene "Q77", and the location "Pier 4"
// noted over the first two clips; then each row's switches are set on the
// sheet and the export is read for what they ask for.
TEST_F(FCPXMLCommandsTest, TheSheetsSwitchesReachTheExport)
{
    importThroughPanel(sample("fcpx_clips.fcpxml"));
    settleAfterImport();
    // The samples' clips have no day: given one, as the user does.
    sql(QStringLiteral("UPDATE clips SET matchDate = %1").arg(n(morning14())));
    view().reloadData();
    const auto ids = clips().clipIDs();
    ASSERT_GE(ids.size(), 2u);
    Clips& store = *app().myClips();
    double first = 0;
    double last = 0;
    QString picture;
    for (int i = 0; i < 2; ++i) {
        store.openWithIntegerID(ids.at(size_t(i)));
        const double start = store.matchDate() + store.startTC();
        first = i == 0 ? start : std::min(first, start);
        last = std::max(last, start + store.duration());
        if (i == 0)
            picture = QFileInfo(store.mediaFilename()).completeBaseName();
    }
    store.openWithIntegerID(ids.front());
    const double takeStart = store.matchDate() + store.startTC();
    sql(QStringLiteral("INSERT INTO projects (pk, production, project_uuid) VALUES (1, 'Harbour', 'P1')"));
    sql(QStringLiteral("INSERT INTO shots (pk, project_id, cam, pictureFilename, scene, dateCreated, dateOut, "
                       "mastershot_id) VALUES (1, 1, 'A', '%1', 'Q77', %2, %3, 0), "
                       "(2, 1, 'Vividodi', '', '', %4, %5, 0)")
            .arg(picture, n(takeStart), n(takeStart + store.duration()), n(first - 60), n(last + 60)));
    sql(QStringLiteral("INSERT INTO shotnotes (pk, history_id, kind, note, dateCreated, dateOut) VALUES "
                       "(1, 2, 'tolvane_L', 'Pier 4', %1, %2)")
            .arg(n(first), n(last)));
    prefs().setCurrentProjectNameStr(QStringLiteral("Harbour"));
    view().rebuildChoicesAndReloadData();
    ASSERT_TRUE(app().myClipLogMatches()->canExportXML());

    struct Row {
        const char* name;
        bool locations;
        qint64 minimumClips;
        bool sceneKeyword;
        bool locationSequence;
    };
    const Row rows[] = {
        {"locations, one clip each", true, 1, true, true},
        {"locations need three clips", true, 3, true, false},
        {"no location sequences, no scene keyword", false, 1, false, false},
    };
    const QRegularExpression locationSequence(QStringLiteral("<project [^>]*name=\"[^\"]*Pier 4"));
    const QRegularExpression sceneKeyword(QStringLiteral("<keyword [^>]*value=\"[^\"]*Q77"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(view().runCommand(QStringLiteral("exportBtnAction")));
        ExportViewController* sheet = view().exportViewController();
        ASSERT_NE(sheet, nullptr);
        sheet->selectNoneSequencesBtnAction();
        sheet->eachLocationCboxAction(row.locations);
        sheet->subclipsCountStepperAction(row.minimumClips);
        sheet->keywordsSegCtlAction(0);
        const qsizetype scene = sheet->guinamesArray().indexOf(QStringLiteral("SCENE"));
        ASSERT_GE(scene, 0);
        sheet->keywordCheckboxAction(int(scene), row.sceneKeyword);
        EXPECT_EQ(sheet->badgeTitle(QStringLiteral("eachLocationBadge")), row.minimumClips <= 2 ? "1" : "0");
        sheet->cancelBtnAction();

        const QString exported = exportThroughSheet();
        const QString text = QString::fromUtf8(readAllOf(exported));
        ASSERT_FALSE(text.isEmpty());
        EXPECT_EQ(text.contains(locationSequence), row.locationSequence);
        EXPECT_EQ(text.contains(sceneKeyword), row.sceneKeyword);
        EXPECT_EQ(dtdErrorsForVersion(exported, QStringLiteral("1.8")), QString());
        harness.alerts().answer(0);
    }
}

} // namespace

#include "FCPXMLCommandsTest.moc"
