/*
 * Gives a test an installed application object, its record objects and a small known set of rows,
 * with helpers that add rows and read them back. SetUp installs the delegate, makes the records,
 * empties the tables and inserts two projects and one take; the keys it keeps are what addTake and
 * addNote fall back on. Raw SQL and its inserted keys both go through the matches record, so a key
 * is read right after its insert. A matching test then adds clips, takes and notes, calls rebuild
 * and compares storedRows.
 */
#pragma once

// A headless application delegate with the shot log and clip store objects
// the matching reaches, all on the main database of the test's temporary
// home; projects, takes and notes are written by SQL with only the columns
// the matching reads.

#include "AppServices.h"
#include "ClipFormats.h"
#include "ClipLogMatches.h"
#include "ClipTags.h"
#include "Clips.h"
#include "DateFormatter.h"
#include "History.h"
#include "HistoryFields.h"
#include "ScopedZoneAndLocale.h"
#include "ShotNotes.h"
#include "TextFields.h"
#include "VellDAO.h"
#include "VividodiPrefs.h"

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

// The accessors lend plain pointers while the delegate keeps ownership. Those for formats, tags,
// history fields and text fields return null until a fixture fills the pointer.
class MatchingApp : public AppServices
{
public:
    VividodiPrefs* prefs() override { return m_prefs.get(); }
    History* myHistory() override { return history.get(); }
    ShotNotes* myShotNotes() override { return notes.get(); }
    Clips* myClips() override { return clips.get(); }
    ClipLogMatches* myClipLogMatches() override { return matches.get(); }
    ClipFormats* myClipFormats() override { return formats.get(); }
    ClipTags* myClipTags() override { return tags.get(); }
    HistoryFields* myHistoryFields() override { return historyFields.get(); }
    TextFields* myTextFields() override { return textFields.get(); }
    DateFormatter* dateFormatter() override { return &m_dateFormatter; }

    std::unique_ptr<VividodiPrefs> m_prefs = std::make_unique<VividodiPrefs>();
    std::unique_ptr<History> history;
    std::unique_ptr<ShotNotes> notes;
    std::unique_ptr<Clips> clips;
    std::unique_ptr<ClipLogMatches> matches;
    // Made only by the fixtures that write documents.
    std::unique_ptr<ClipFormats> formats;
    std::unique_ptr<ClipTags> tags;
    std::unique_ptr<HistoryFields> historyFields;
    std::unique_ptr<TextFields> textFields;
    DateFormatter m_dateFormatter{DateFormatter::Style::Short, DateFormatter::Style::Short};
};

namespace MatchingTest {

// Fixed notation keeps large moments free of exponents in the SQL: 1700000000.5 becomes
// 1700000000.500000. Digits past the sixth decimal are rounded.
inline QString sqlNumber(double value)
{
    return QString::number(value, 'f', 6);
}

struct Clip {
    double matchDate = 0;
    double startTC = 0;
    double duration = 60;
    QString mediaFilename = QStringLiteral("A001C001.mov");
    qint64 multicamType = Clips::OrdinaryAsset;
};

// start and end are stored as `dateCreated` and `dateOut`.
struct Take {
    double start = 0;
    double end = 0;
    QString picture = QString();
    QString cam = QStringLiteral("A");
    qint64 projectID = 0; // 0: the fixture's project
};

struct Note {
    QString kind = QStringLiteral("tolvane_L");
    QString text = QStringLiteral("Kitchen");
    double start = 0;
    double end = 0;
};

} // namespace MatchingTest

class MatchingTestBase : public ::testing::Test
{
protected:
    static constexpr const char* kProject = "Night Shoot";

    void SetUp() override
    {
        setMyApp(&app);
        app.history = VellActiveRecord::make<History>();
        app.notes = VellActiveRecord::make<ShotNotes>();
        app.clips = VellActiveRecord::make<Clips>();
        app.matches = VellActiveRecord::make<ClipLogMatches>();
        // Tests of one process can share the database file, so rows left by an earlier test are
        // removed first.
        exec("DELETE FROM `shots`");
        exec("DELETE FROM `shotnotes`");
        exec("DELETE FROM `projects`");
        exec("DELETE FROM `clip_log_matches`");
        exec("DELETE FROM `clips`");
        exec(QStringLiteral("INSERT INTO `projects` (`production`) VALUES ('%1')").arg(QLatin1String(kProject)));
        // Read before the next insert, which would replace it, and before the first addTake, which
        // uses it as the default project.
        projectID = app.matches->lastInsertID();
        exec("INSERT INTO `projects` (`production`) VALUES ('Other')");
        otherProjectID = app.matches->lastInsertID();
        // The take that carries the timed notes of the list-logging mode.
        noteCarrierID = addTake({.cam = QStringLiteral("Vividodi")});

        VividodiPrefs& prefs = *app.prefs();
        // The same name as the first project row, so takes added without a project belong to the
        // current project and those of otherProjectID do not.
        prefs.setCurrentProjectNameStr(QString::fromLatin1(kProject));
        prefs.setDoubleForKey(2, QStringLiteral("shotClipMatchTolerance"));
        prefs.setIntegerForKey(0, QStringLiteral("ignoreEndTCMatchingCbox"));
        prefs.setIntegerForKey(0, QStringLiteral("strictShotMatchingCbox"));
        prefs.setIntegerForKey(2, QStringLiteral("shotsNotesIndex"));
    }

    void TearDown() override
    {
        // The records go while the delegate is still installed; only then is the global pointer
        // cleared, before the app member it points to is destroyed. Resetting a pointer that was
        // never filled does nothing.
        app.textFields.reset();
        app.historyFields.reset();
        app.tags.reset();
        app.formats.reset();
        app.matches.reset();
        app.clips.reset();
        app.notes.reset();
        app.history.reset();
        setMyApp(nullptr);
    }

    // A failed ASSERT returns from exec only, so the calling helper or test carries on after the
    // failure is recorded.
    void exec(const QString& sql) { ASSERT_TRUE(app.matches->doQuery(sql)) << sql.toStdString(); }
    // Reads the bytes as Latin-1; SQL with other characters has to come as a QString.
    void exec(const char* sql) { exec(QString::fromLatin1(sql)); }

    // The list is returned by value, so a later query does not change what the caller holds.
    QVariantList values(const QString& sql)
    {
        app.matches->doQueryAndFetchResultsAs(sql, ResultSingleColumnValues);
        return app.matches->myDao()->theResults();
    }

    qint64 addClip(const MatchingTest::Clip& clip)
    {
        Clips& clips = *app.clips;
        clips.nuInstance();
        clips.setMatchDate(clip.matchDate);
        clips.setCreateDate(clip.matchDate);
        clips.setStartTC(clip.startTC);
        clips.setDuration(clip.duration);
        // The end is derived, not given: a startTC of 3600 with the default duration of 60 is
        // stored with an endTC of 3660.
        clips.setEndTC(clip.startTC + clip.duration);
        clips.setMediaFilename(clip.mediaFilename);
        clips.setMulticamType(clip.multicamType);
        clips.save();
        return clips.pk();
    }

    qint64 addTake(const MatchingTest::Take& take)
    {
        // One arg() call fills all five places in a single pass, so a "%4" inside a file name is
        // not taken for a placeholder; that is why the numbers are passed as text. Only the
        // picture is escaped, so cam must hold no single quote.
        exec(QStringLiteral("INSERT INTO `shots` (`project_id`, `cam`, `pictureFilename`, `dateCreated`, `dateOut`) "
                            "VALUES (%1, '%2', '%3', %4, %5)")
                 .arg(QString::number(take.projectID ? take.projectID : projectID), take.cam,
                      VellDAO::escape_str(take.picture), MatchingTest::sqlNumber(take.start),
                      MatchingTest::sqlNumber(take.end)));
        return app.matches->lastInsertID();
    }

    // With takeID 0 the note hangs on the carrier take made in SetUp. As in addTake, only the text
    // is escaped, not the kind.
    qint64 addNote(const MatchingTest::Note& note, qint64 takeID = 0)
    {
        exec(QStringLiteral("INSERT INTO `shotnotes` (`history_id`, `note`, `kind`, `dateCreated`, `dateOut`) "
                            "VALUES (%1, '%2', '%3', %4, %5)")
                 .arg(QString::number(takeID ? takeID : noteCarrierID), VellDAO::escape_str(note.text), note.kind,
                      MatchingTest::sqlNumber(note.start), MatchingTest::sqlNumber(note.end)));
        return app.matches->lastInsertID();
    }

    // Lists the clips as the main window would and rebuilds.
    void rebuild(const QVariantList& clipIDs, const QString& dayTitle = QString())
    {
        app.setClipIDsArray(clipIDs);
        app.matches->rebuildMatchesForDateString(dayTitle);
    }

    // The stored rows as "clip/shot/note/type start-end" texts, in key order.
    QStringList storedRows(double origin = 0)
    {
        QStringList rows;
        app.matches->doQueryAndFetchResultsAs(
            QStringLiteral("SELECT `clip_id`, `shot_id`, `note_id`, `matchType`, `startDate`, `endDate` FROM "
                           "`clip_log_matches` ORDER BY `pk`"),
            ResultRowsAsArrays);
        for (const QVariant& row : app.matches->myDao()->theResults()) {
            const QVariantList v = row.toList();
            // Moments print with six significant digits, so subtracting an origin keeps close ones
            // apart: with origin 1700000000, a match of clip 3 and take 5 from 1700000010 to
            // 1700000070 reads "3/5/0/0 10-70".
            rows << QStringLiteral("%1/%2/%3/%4 %5-%6")
                        .arg(v[0].toLongLong())
                        .arg(v[1].toLongLong())
                        .arg(v[2].toLongLong())
                        .arg(v[3].toLongLong())
                        .arg(v[4].toDouble() - origin)
                        .arg(v[5].toDouble() - origin);
        }
        return rows;
    }

    // Every matching test runs on the clock of Europe/Berlin, in the
    // process's own locale; made before the delegate's date formatter.
    ScopedZoneAndLocale zone{"Europe/Berlin", QLocale().name()};
    MatchingApp app;
    // These keys are 0 until SetUp has run, so a derived SetUp calls this one before it adds takes
    // or notes.
    qint64 projectID = 0;
    qint64 otherProjectID = 0;
    qint64 noteCarrierID = 0;
};
