// The watch folder on a virtual clock: what a tick takes, when, in which
// order, and where each item ends up; what holds a tick back.

#include "AppHarness.h"
#include "LocalizedStrings.h"
#include "RecordingMainView.h"
#include "TestEnvironment.h"
#include "VividodiPrefs.h"
#include "WindowDimmer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class WatchFolderTest : public ::testing::Test
{
protected:
    AppHarness harness;
    RecordingMainView* view = nullptr;
    QString folder;

    void SetUp() override
    {
        auto recording = std::make_unique<RecordingMainView>();
        view = recording.get();
        harness.app().setMainViewController(std::move(recording));
        harness.launchAndSettle();
        folder = QDir(QDir::tempPath()).filePath(QStringLiteral("Watch"));
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        harness.app().saveNewWatchFolderPath(folder);
        ASSERT_EQ(harness.app().prefs()->watchFolderPath(), folder);
        ASSERT_NE(harness.app().watchFolderTimer(), nullptr);
        // Ticks fall one second into each step of five below, so a step
        // holds one tick and the import it schedules.
        harness.clock().advance(1.0);
    }

    VividodiAppDelegate& app() { return harness.app(); }

    // One tick of the timer, and the import it may schedule (at most 0.5 s later).
    void tick() { harness.clock().advance(5.0); }

    // The import that a tick started has ended.
    void finishImport() { app().setImportingDataNow(false); }

    QString inFolder(const QString& name) const { return QDir(folder).filePath(name); }
    QString imported(const QString& name) const { return QDir(folder).filePath(QStringLiteral("Imported/") + name); }

    static void write(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(mode));
        file.write(bytes);
    }
    static QByteArray document(const char* name)
    {
        return QByteArray("<?xml version=\"1.0\"?>\n<fcpxml version=\"1.9\"><!-- ") + name + " --></fcpxml>\n";
    }
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList autoImports() const { return view->calls.filter(QStringLiteral("autoImport ")); }
};

TEST_F(WatchFolderTest, TakesOneSettledDocumentPerFreeTickInNameOrder)
{
    write(inFolder(QStringLiteral("b.fcpxml")), document("b"));
    write(inFolder(QStringLiteral("a.fcpxml")), document("a"));
    write(inFolder(QStringLiteral("c.fcpxmld/Info.fcpxml")), document("c"));
    write(inFolder(QStringLiteral("D.fcpxmld/Media/clip.mov")), "not yet");
    write(inFolder(QStringLiteral("notes.txt")), "a note");
    write(inFolder(QStringLiteral("E.fcpxml/inside.fcpxml")), document("a folder named like a document"));
    QDir().mkpath(inFolder(QStringLiteral("Other")));

    // First sight: nothing has been still for long enough yet.
    tick();
    EXPECT_TRUE(autoImports().isEmpty());
    EXPECT_FALSE(app().importingDataNow());

    const QStringList expected = {QStringLiteral("a.fcpxml"), QStringLiteral("b.fcpxml"), QStringLiteral("c.fcpxmld")};
    for (const QString& name : expected) {
        SCOPED_TRACE(name.toStdString());
        const int before = int(autoImports().size());
        tick();
        ASSERT_EQ(autoImports().size(), before + 1);
        EXPECT_EQ(autoImports().last(), QStringLiteral("autoImport ") + imported(name));
        EXPECT_FALSE(QFileInfo::exists(inFolder(name)));
        EXPECT_TRUE(QFileInfo::exists(imported(name)));
        EXPECT_TRUE(app().importingDataNow());
        EXPECT_TRUE(app().windowDimmer().isSpinnerShown());

        // While that import runs, ticks leave the folder alone.
        tick();
        tick();
        EXPECT_EQ(autoImports().size(), before + 1);
        finishImport();
        app().undimMainWindow();
    }
    EXPECT_EQ(contents(imported(QStringLiteral("a.fcpxml"))), document("a"));
    EXPECT_EQ(contents(imported(QStringLiteral("c.fcpxmld/Info.fcpxml"))), document("c"));

    // What is not a finished document stays where it is.
    tick();
    tick();
    EXPECT_EQ(autoImports().size(), expected.size());
    for (const char* name : {"D.fcpxmld", "notes.txt", "E.fcpxml", "Other"})
        EXPECT_TRUE(QFileInfo::exists(inFolder(QString::fromLatin1(name)))) << name;
}

TEST_F(WatchFolderTest, ADocumentStillBeingWrittenWaitsUntilItStopsChanging)
{
    struct Row {
        const char* name;
        const char* part;
    };
    const Row rows[] = {{"Growing.fcpxml", "Growing.fcpxml"}, {"Growing.fcpxmld", "Growing.fcpxmld/Info.fcpxml"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromLatin1(row.name);
        const QString part = inFolder(QString::fromLatin1(row.part));
        const int before = int(autoImports().size());
        write(part, "<?xml version=\"1.0\"?>\n<fcpxml version=\"1.9\">");
        tick();
        // Each tick finds it longer than before.
        for (int grow = 0; grow < 3; ++grow) {
            write(part, "<resources/>", QIODevice::Append);
            tick();
            EXPECT_EQ(autoImports().size(), before) << "tick " << grow;
        }
        write(part, "</fcpxml>\n", QIODevice::Append);
        tick();
        EXPECT_EQ(autoImports().size(), before);
        // Unchanged since the last tick: finished.
        tick();
        ASSERT_EQ(autoImports().size(), before + 1);
        EXPECT_EQ(autoImports().last(), QStringLiteral("autoImport ") + imported(name));
        finishImport();
    }
}

TEST_F(WatchFolderTest, ANameTakenInImportedGetsTheNextNumber)
{
    write(imported(QStringLiteral("Cut.fcpxml")), "first");
    write(imported(QStringLiteral("Cut_1.fcpxml")), "second");
    write(inFolder(QStringLiteral("Cut.fcpxml")), document("third"));
    write(inFolder(QStringLiteral("CUT.FCPXML")), document("upper case"));
    tick();
    tick();
    ASSERT_EQ(autoImports(), QStringList{QStringLiteral("autoImport ") + imported(QStringLiteral("CUT.FCPXML"))});
    finishImport();
    tick();
    ASSERT_EQ(autoImports().size(), 2);
    EXPECT_EQ(autoImports().last(), QStringLiteral("autoImport ") + imported(QStringLiteral("Cut_2.fcpxml")));
    EXPECT_EQ(contents(imported(QStringLiteral("Cut.fcpxml"))), QByteArray("first"));
    EXPECT_EQ(contents(imported(QStringLiteral("Cut_1.fcpxml"))), QByteArray("second"));
    EXPECT_EQ(contents(imported(QStringLiteral("Cut_2.fcpxml"))), document("third"));
}

TEST_F(WatchFolderTest, TheExportAlertGivesWayAndOtherSheetsHoldTheTickBack)
{
    write(inFolder(QStringLiteral("Day 2.fcpxml")), document("day 2"));
    tick();

    // Any other alert keeps the folder waiting.
    app().doAlertWithTitleMessage(QStringLiteral("Something else"), QStringLiteral("A question"));
    tick();
    tick();
    EXPECT_TRUE(autoImports().isEmpty());
    harness.alerts().press(QStringLiteral("OK"));

    // The export's own alert is dismissed and the import follows 0.5 s later.
    app().doAlertWithTitleMessageActionNamesActionBtnTitlesActionDelegate(
        NSLocalizedString(QStringLiteral("ExportComplete")), QStringLiteral("3\tTakes"), {}, {}, nullptr);
    ASSERT_TRUE(app().mainWindowHasSheet());
    harness.clock().advance(4.0); // to the tick
    EXPECT_FALSE(app().mainWindowHasSheet());
    EXPECT_TRUE(autoImports().isEmpty());
    harness.clock().advance(0.4);
    EXPECT_TRUE(autoImports().isEmpty());
    harness.clock().advance(0.1);
    EXPECT_EQ(autoImports(), QStringList{QStringLiteral("autoImport ") + imported(QStringLiteral("Day 2.fcpxml"))});
}

TEST_F(WatchFolderTest, AFolderThatIsGoneIsForgottenWithOneAlert)
{
    QDir(folder).removeRecursively();
    tick();
    EXPECT_TRUE(app().prefs()->watchFolderPath().isEmpty());
    EXPECT_EQ(app().watchFolderTimer(), nullptr);
    ASSERT_EQ(harness.alerts().count(), 1);
    EXPECT_EQ(harness.alerts().current()->content.title,
              NSLocalizedString(QStringLiteral("CannotLocateWatchFolder")));
    harness.alerts().press(QStringLiteral("OK"));
    tick();
    tick();
    EXPECT_EQ(harness.alerts().count(), 1);
}

TEST_F(WatchFolderTest, AnImportedFolderLeadingBackIntoTheFolderImportsNothing)
{
    ASSERT_TRUE(QFile::link(folder, imported(QString()).chopped(1)));
    write(inFolder(QStringLiteral("Loop.fcpxml")), document("loop"));
    for (int i = 0; i < 4; ++i)
        tick();
    EXPECT_TRUE(autoImports().isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Loop.fcpxml")});
}

TEST_F(WatchFolderTest, TheProgramsOwnFolderIsNeverWatchedHoweverItIsSpelt)
{
    const QString own = VividodiAppDelegate::programDocumentsFolderPath();
    ASSERT_TRUE(QDir().mkpath(own));
    const QString link = QDir(QDir::tempPath()).filePath(QStringLiteral("LinkToOwn"));
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(own, link));
    for (const QString& path : {own, own + QLatin1Char('/'), link, QDir(own).filePath(QStringLiteral("../")) +
                                                                       QFileInfo(own).fileName()}) {
        SCOPED_TRACE(path.toStdString());
        app().saveNewWatchFolderPath(folder);
        app().saveNewWatchFolderPath(path);
        EXPECT_TRUE(app().prefs()->watchFolderPath().isEmpty());
        EXPECT_EQ(app().watchFolderTimer(), nullptr);
    }
    // An empty path switches watching off.
    app().saveNewWatchFolderPath(folder);
    app().saveNewWatchFolderPath(QString());
    EXPECT_EQ(app().watchFolderTimer(), nullptr);
}

} // namespace
