// The main window with real data: a companion log imported by the project
// import and an FCPXML document read by the reader, both through the
// library calls the commands use, then the lists, their filters and the
// match column as the window shows them.

#include "MainViewTestSupport.h"

#include "CompanionLogBuilder.h"
#include "FCPXMLParser.h"
#include "LocalizedStrings.h"
#include "TestEnvironment.h"
#include "VellActiveRecord.h"
#include "Workspaces.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

namespace {

// Three clips of the standard log's day, 25 fps: takes 12/1 and 12/2 as
// picture clips and a sound clip during take 12/2. Made for this test.
const char* const kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE fcpxml>
<fcpxml version="1.10">
    <resources>
        <format id="r1" name="FFVideoFormat1080p25" frameDuration="100/2500s" width="1920" height="1080"/>
        <asset id="r2" name="A012_C001" uid="WIDGET00000000000000000000000001" start="36000s" duration="30s" hasVideo="1" format="r1" hasAudio="1" audioSources="1" audioChannels="2" audioRate="48000">
            <media-rep kind="original-media" src="file:///Volumes/Media/A012_C001.mov"/>
        </asset>
        <asset id="r3" name="A012_C002" uid="WIDGET00000000000000000000000002" start="36120s" duration="45s" hasVideo="1" format="r1" hasAudio="1" audioSources="1" audioChannels="2" audioRate="48000">
            <media-rep kind="original-media" src="file:///Volumes/Media/A012_C002.mov"/>
        </asset>
        <asset id="r4" name="Sound_01" uid="WIDGET00000000000000000000000003" start="36130s" duration="20s" hasAudio="1" audioSources="1" audioChannels="2" audioRate="48000">
            <media-rep kind="original-media" src="file:///Volumes/Media/Sound_01.wav"/>
        </asset>
    </resources>
    <library>
        <event name="Day 1">
            <asset-clip ref="r2" name="A012_C001" start="36000s" duration="30s" format="r1" tcFormat="NDF" modDate="2026-03-14 19:00:00 +0100"/>
            <asset-clip ref="r3" name="A012_C002" start="36120s" duration="45s" format="r1" tcFormat="NDF" modDate="2026-03-14 19:00:00 +0100"/>
            <asset-clip ref="r4" name="Sound_01" start="36130s" duration="20s" modDate="2026-03-14 19:00:00 +0100"/>
        </event>
    </library>
</fcpxml>
)";

class MainWindowWidgetTest : public MainViewTest
{
protected:
    // The Match cell of the log row of that kind and start timecode.
    QString logMatch(const QString& kindKey, const QString& start)
    {
        const QString kind = NSLocalizedString(kindKey);
        for (int row = 0; row < logs().rowCount(); ++row) {
            if (logs().cellText(row, MainListColumns::LogKind) == kind
                && logs().cellText(row, MainListColumns::LogStartingTC) == start)
                return logs().cellText(row, MainListColumns::LogMatch);
        }
        return QStringLiteral("(no row)");
    }
    QString clipMatch(const QString& mediaFilename)
    {
        for (int row = 0; row < clips().rowCount(); ++row) {
            if (clips().cellText(row, MainListColumns::ClipMediaFilename) == mediaFilename)
                return clips().cellText(row, MainListColumns::ClipMatch);
        }
        return QStringLiteral("(no row)");
    }
};

TEST_F(MainWindowWidgetTest, ShowsTheLogAndTheDocumentWithTheirMatches)
{
    resetSettings();
    launch();
    clearStore();
    ASSERT_TRUE(app().window()->isVisible());

    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("widget"));
    const QString logPath = QDir(folder).filePath(QStringLiteral("Harbour.cvlog"));
    ASSERT_TRUE(CompanionLogBuilder::twoProductions().writeTo(logPath));
    {
        auto workspaces = VellActiveRecord::make<Workspaces>();
        ASSERT_FALSE(workspaces->importProjectsFromDatabaseAtPath({}, logPath).addedNothing());
    }

    const QString documentPath = QDir(folder).filePath(QStringLiteral("Day 1.fcpxml"));
    {
        QFile document(documentPath);
        ASSERT_TRUE(document.open(QIODevice::WriteOnly));
        document.write(kDocument);
    }
    {
        FCPXMLParser reader;
        reader.parseDocumentAtPathForDelegateDidAutoImport(documentPath, &view(), false);
    }
    // The reader's actions arrive through the event loop; its reload lists the clips.
    const QDeadlineTimer deadline(10000);
    while (clips().rowCount() < 3 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(clips().rowCount(), 3);
    view().saveCurrentClipsFilePref(QStringLiteral("Day 1.fcpxml"));
    view().rebuildChoicesAndReloadData();

    // The import writes the production's no-break space as a plain one.
    const QString harbour = QString(CompanionLogBuilder::kHarbourProduction).replace(QChar(0xA0), QLatin1Char(' '));
    EXPECT_EQ(popupTitles(outlets().projectChoiceBtn), (QStringList{harbour, CompanionLogBuilder::kNightMarketProduction}));
    EXPECT_EQ(view().currentProjectTitle(), harbour);
    EXPECT_EQ(popupTitles(outlets().dateChoiceBtn), QStringList{app().stringFromDateDouble(morning14())});
    EXPECT_EQ(outlets().clipsProjectLabel->text(), QStringLiteral("Day 1.fcpxml"));

    // Five takes (the note carrier is not one) and four notes.
    EXPECT_EQ(logs().rowCount(), 9);
    const struct {
        const char* name;
        const char* kind;
        const char* start;
        const char* match;
    } logRows[] = {
        {"take 12/1 matches its clip", "Shot", "10:00:00:00", "1"},
        {"take 12/2 matches its clip", "Shot", "10:02:00:00", "1"},
        {"the location spans all three clips", "Location", "10:00:00:00", "3"},
        {"the person is in the second clip and the sound", "People", "10:02:00:00", "2"},
        {"the marker falls in no clip", "MarkerNote", "10:10:20:00", "0"},
        {"a text note of a matched take", "ShotNote", "10:00:10:00", "+"},
    };
    for (const auto& row : logRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(logMatch(QString::fromLatin1(row.kind), QString::fromLatin1(row.start)), QString::fromLatin1(row.match));
    }
    EXPECT_EQ(clipMatch(QStringLiteral("A012_C001")), QStringLiteral("2"));
    EXPECT_EQ(clipMatch(QStringLiteral("A012_C002")), QStringLiteral("3"));
    EXPECT_EQ(clipMatch(QStringLiteral("Sound_01")), QStringLiteral("2"));

    // Filters: notes only, takes only, then the other production.
    choose(outlets().shotsNotesChoiceBtn, 1);
    EXPECT_EQ(logs().rowCount(), 4);
    choose(outlets().shotsNotesChoiceBtn, 0);
    EXPECT_EQ(logs().rowCount(), 5);
    EXPECT_EQ(outlets().logMatchCountLabel->text(),
              NSLocalizedString(QStringLiteral("MatchedClips")).toUpper() + QStringLiteral(": 2"));
    // With takes only, the location and the person no longer count.
    EXPECT_EQ(clipMatch(QStringLiteral("A012_C002")), QStringLiteral("1"));

    // A click on the clip list's Match header, twice: most matched first,
    // also after a filter change has rebuilt the matches.
    QHeaderView* header = outlets().clipsTableView->horizontalHeader();
    for (int click = 0; click < 2; ++click) {
        const QPoint point(header->sectionViewportPosition(MainListColumns::ClipMatch) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
    }
    EXPECT_EQ(header->sortIndicatorSection(), int(MainListColumns::ClipMatch));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    choose(outlets().shotsNotesChoiceBtn, 2);
    EXPECT_EQ(clips().cellText(0, MainListColumns::ClipMediaFilename), QStringLiteral("A012_C002"));
    EXPECT_EQ(clips().cellText(2, MainListColumns::ClipMatch), QStringLiteral("2"));

    choose(outlets().shotsNotesChoiceBtn, 2);
    choose(outlets().projectChoiceBtn, 1);
    EXPECT_EQ(logs().rowCount(), 3);
    EXPECT_EQ(logMatch(QStringLiteral("Shot"), QStringLiteral("20:00:00;00")), QStringLiteral("0"));
    EXPECT_EQ(clipMatch(QStringLiteral("A012_C001")), QStringLiteral("0"));
    EXPECT_EQ(logs().cellText(0, MainListColumns::LogFPS), QStringLiteral("29DF"));
}

} // namespace
