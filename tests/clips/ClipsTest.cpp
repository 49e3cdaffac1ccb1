/*
 * Exercises the clip table through a real database in the test's temporary home: saving, loading,
 * sorting, reverting, repairing, upgrading and deleting clips. The tests mostly store rows with
 * addClip from a ClipSpec, disturb single columns with the direct field writers, and then read
 * back through the same record object. That object is shared by the whole test and holds one open
 * row at a time, so a test opens a row again before trusting its getters. Some tests make a second
 * record on a path of their own, to compare two ways of writing or to start from an older table.
 */
#include "ClipStoreFixture.h"
#include "TestEnvironment.h"
#include "UserDefaults.h"

#include "TestPrinters.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Describes a clip by what differs from a plain picture clip of ten seconds at 25 frames. Each
// setter returns the same object, so calls chain on a temporary; that temporary lives only until
// the end of the full expression, so pass it on or copy it, and never keep the returned reference.
struct ClipSpec {
    QString mediaFilename = QStringLiteral("A001.mov");
    double fps = 25;
    bool dropFrame = false;
    double startTC = 3600;
    double duration = 10;
    double matchDate = 1700000000;
    qint64 multicamType = Clips::OrdinaryAsset;

    ClipSpec& file(const QString& name)
    {
        mediaFilename = name;
        return *this;
    }
    // Leaving out the second argument also clears a drop-frame mark set earlier in the chain.
    ClipSpec& rate(double value, bool drop = false)
    {
        fps = value;
        dropFrame = drop;
        return *this;
    }
    // Takes a length, not an end: timecode(3723.5, 10) is stored by addClip with an end of 3733.5.
    ClipSpec& timecode(double start, double length)
    {
        startTC = start;
        duration = length;
        return *this;
    }
    ClipSpec& day(double midnight)
    {
        matchDate = midnight;
        return *this;
    }
    ClipSpec& type(qint64 value)
    {
        multicamType = value;
        return *this;
    }
};

// Stores one new row and leaves it open in the record, so a caller may go on setting fields and
// save again to change that same row. The key check is an EXPECT because gtest's ASSERT macros
// return without a value, which a function answering a key cannot do.
qint64 addClip(Clips& clips, const ClipSpec& spec)
{
    // Without a fresh instance the save would update the row left open by the previous call
    // instead of adding one.
    clips.nuInstance();
    clips.setMediaFilename(spec.mediaFilename);
    clips.setName(spec.mediaFilename);
    clips.setFps(spec.fps);
    clips.setDropFrame(spec.dropFrame);
    clips.setStartTC(spec.startTC);
    clips.setEndTC(spec.startTC + spec.duration);
    clips.setDuration(spec.duration);
    clips.setMatchDate(spec.matchDate);
    // Both dates start out equal, so a new clip has no date to revert until a test changes
    // matchDate on its own.
    clips.setCreateDate(spec.matchDate);
    clips.setMulticamType(spec.multicamType);
    clips.save();
    EXPECT_NE(clips.pk(), 0);
    return clips.pk();
}

} // namespace

class ClipsTest : public ClipStoreTest
{
};

TEST_F(ClipsTest, SavesAndLoadsEveryColumn)
{
    Clips& clips = *app.clips;
    clips.nuInstance();
    // A fresh record has a rate of 30 before anything is set, unlike the 25 that ClipSpec gives.
    EXPECT_EQ(clips.fps(), 30);
    clips.setMatchDate(1700000000);
    clips.setCreateDate(1700000000);
    // This and the other quarter and half values are exact in binary, so they can be compared for
    // equality after the round trip.
    clips.setCreateTime(45296.25);
    clips.setDuration(12.5);
    clips.setStartTC(3600);
    clips.setEndTC(3612.5);
    clips.setFps(29.97);
    clips.setDropFrame(true);
    clips.setMulticamType(Clips::MulticamClip);
    clips.setAngleCount(3);
    clips.setAngleIndex(2);
    clips.setAsset_id_str(QStringLiteral("r2"));
    clips.setFormat_id_str(QStringLiteral("r1"));
    // The apostrophe here, and the double quotes in the attributes below, would break a statement
    // or the stored attribute text if they were not escaped on the way in and out.
    clips.setMediaFilename(QStringLiteral("O'Brien take.mov"));
    clips.setName(QStringLiteral("O'Brien"));
    clips.setAttribsDict({{QStringLiteral("id"), QStringLiteral("r2")}, {QStringLiteral("name"), QStringLiteral("O'Brien \"A\"")}});
    clips.setUid(QStringLiteral("ABC-123"));
    clips.save();
    const qint64 pk = clips.pk();
    ASSERT_NE(pk, 0);

    // Clears the values just set, so what the getters answer below must have come from the table.
    clips.nuInstance();
    clips.openWithIntegerID(pk);
    EXPECT_EQ(clips.pk(), pk);
    EXPECT_EQ(clips.createTime(), 45296.25);
    EXPECT_EQ(clips.endTC(), 3612.5);
    // The rate comes back at single precision.
    EXPECT_EQ(clips.fps(), double(29.97f));
    EXPECT_TRUE(clips.dropFrame());
    EXPECT_EQ(clips.multicamType(), Clips::MulticamClip);
    EXPECT_EQ(clips.angleCount(), 3);
    EXPECT_EQ(clips.angleIndex(), 2);
    EXPECT_EQ(clips.asset_id_str(), QStringLiteral("r2"));
    EXPECT_EQ(clips.mediaFilename(), QStringLiteral("O'Brien take.mov"));
    EXPECT_EQ(clips.attribsDict().value(QStringLiteral("name")).toString(), QStringLiteral("O'Brien \"A\""));
    // Never set above: the first save took it from startTC. The audio mark below was likewise
    // worked out by the save, from the file name.
    EXPECT_EQ(clips.origStartTC(), 3600);
    EXPECT_FALSE(clips.isAudioClip());
    EXPECT_EQ(clips.uid(), QStringLiteral("ABC-123"));
    EXPECT_EQ(clips.idForClipWithUUID(QStringLiteral("ABC-123")), pk);
    // An empty identifier finds nothing, even though clips without one may be stored.
    EXPECT_EQ(clips.idForClipWithUUID(QString()), 0);
}

// Two columns belong to the save and not to its caller: origStartTC is filled once and then kept,
// while isAudioClip is worked out again from the file name each time.
TEST_F(ClipsTest, KeepsTheImportedStartAndMarksAudioOnEverySave)
{
    Clips& clips = *app.clips;
    const qint64 pk = addClip(clips, {});
    clips.openWithIntegerID(pk);
    EXPECT_EQ(clips.origStartTC(), 3600);
    // Moves the start on an already stored row. The second save must leave origStartTC at 3600,
    // since that is the value a timecode revert goes back to.
    clips.setStartTC(7200);
    clips.setIsAudioClip(true); // not the caller's to decide
    clips.save();
    clips.openWithIntegerID(pk);
    EXPECT_EQ(clips.startTC(), 7200);
    EXPECT_EQ(clips.origStartTC(), 3600);
    EXPECT_FALSE(clips.isAudioClip());

    // Only the ending after the last dot counts, in either case: "take.wav.mov" is picture, "wav"
    // has no dot, and the ".wav" in "Sound.wav/take" belongs to a folder.
    const std::pair<const char*, bool> names[] = {
        {"SOUND_01.WAV", true}, {"mix.Aiff", true}, {"A.bwf", true}, {"a.rf64", true}, {"voice.mp3", true},
        {"take.wav.mov", false}, {"wav", false}, {"", false}, {"A001.mov", false},
        {"a.b.WAV", true}, {"/Volumes/Sound/mix.wav", true}, {"Sound.wav/take", false},
    };
    for (const auto& [name, audio] : names) {
        SCOPED_TRACE(name);
        const qint64 id = addClip(clips, ClipSpec().file(QString::fromLatin1(name)));
        EXPECT_EQ(clips.isAudioClipForRecordID(id), audio);
    }
    // A key with no row answers false rather than failing.
    EXPECT_FALSE(clips.isAudioClipForRecordID(999));
}

TEST_F(ClipsTest, ListsPictureAndSoundClipsInTheAskedOrder)
{
    // The days are deliberately out of step with the keys and file names, so a list in key or name
    // order cannot pass for one sorted by day.
    Clips& clips = *app.clips;
    const qint64 multicam = addClip(clips, ClipSpec().file(QStringLiteral("M.mov")).day(300).type(Clips::MulticamClip));
    const qint64 pictureB = addClip(clips, ClipSpec().file(QStringLiteral("B.mov")).day(100));
    const qint64 sound = addClip(clips, ClipSpec().file(QStringLiteral("A.wav")).day(200));
    const qint64 pictureA = addClip(clips, ClipSpec().file(QStringLiteral("A.mov")).day(400));

    const QString date = QStringLiteral("matchDate");
    // A multicam clip counts as picture here: days 100, 300 and 400 are listed and the sound clip
    // of day 200 is left out.
    EXPECT_EQ(clips.idsForPictureClipsSoundClipsSortedByAscending(true, false, date, true), keys({pictureB, multicam, pictureA}));
    EXPECT_EQ(clips.idsForPictureClipsSoundClipsSortedByAscending(false, true, date, true), keys({sound}));
    const QVariantList all = keys({pictureB, sound, multicam, pictureA});
    EXPECT_EQ(clips.idsForPictureClipsSoundClipsSortedByAscending(true, true, date, true), all);
    // Asking for neither kind answers the same as asking for both, not an empty list.
    EXPECT_EQ(clips.idsForPictureClipsSoundClipsSortedByAscending(false, false, date, true), all);
    EXPECT_EQ(clips.idsForClipsSortedByAscending(date, false), keys({pictureA, multicam, sound, pictureB}));

    // Ordinary assets first, picture before sound, then by file name.
    EXPECT_EQ(clips.idsForClipsSortedByAscending(QStringLiteral("multicamType"), true), keys({pictureA, pictureB, sound, multicam}));

    // By the number of matches each clip has.
    ASSERT_TRUE(clips.doQuery(QStringLiteral("CREATE TABLE IF NOT EXISTS `clip_log_matches` (`pk` integer PRIMARY KEY, `clip_id` integer)")));
    // Gives the sound clip three matches, A.mov two, B.mov one and the multicam clip none. The
    // clip without matches must still be listed, so the count may not drop clips that have no row
    // in the match table.
    for (const qint64 clip : {sound, sound, sound, pictureA, pictureA, pictureB})
        ASSERT_TRUE(clips.doQuery(QStringLiteral("INSERT INTO `clip_log_matches` (`clip_id`) VALUES (%1)").arg(clip)));
    EXPECT_EQ(clips.idsForClipsSortedByAscending(QStringLiteral("matchCount"), false), keys({sound, pictureA, pictureB, multicam}));
}

// The sort key comes from the settings, which a restored backup replaces:
// anything but a column of the list or "matchCount" sorts by day.
TEST_F(ClipsTest, ASortKeyThatIsNoColumnSortsByDay)
{
    // The clip of the later day is stored first and has the earlier file name, so falling back to
    // key order or name order would give the wrong list.
    Clips& clips = *app.clips;
    const qint64 later = addClip(clips, ClipSpec().file(QStringLiteral("A.mov")).day(200));
    const qint64 earlier = addClip(clips, ClipSpec().file(QStringLiteral("B.mov")).day(100));
    // Covers an empty key, a name that is no column, texts with a backtick that would end a quoted
    // column name, a bare number, which SQL's ORDER BY reads as a column position, and the name of
    // a table.
    for (const char* key : {"", "dateCreated", "matchDate`; DROP TABLE `clips`; --", "name` DESC, (SELECT 1)--",
                            "1", "clip_log_matches"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Clips::usableSortKey(QString::fromLatin1(key)), QStringLiteral("matchDate"));
        EXPECT_EQ(clips.idsForClipsSortedByAscending(QString::fromLatin1(key), true), keys({earlier, later}));
    }
    // Both rows are still there, so none of the key texts ran as a statement.
    EXPECT_EQ(clips.count(), 2u);
    EXPECT_EQ(Clips::usableSortKey(QStringLiteral("mediaFilename")), QStringLiteral("mediaFilename"));
    EXPECT_EQ(Clips::usableSortKey(QStringLiteral("matchCount")), QStringLiteral("matchCount"));
    EXPECT_EQ(clips.idsForClipsSortedByAscending(QStringLiteral("mediaFilename"), true), keys({later, earlier}));
}

TEST_F(ClipsTest, NarrowsSelectionsAndRevertsDatesAndTimecodes)
{
    Clips& clips = *app.clips;
    const qint64 moved = addClip(clips, ClipSpec().timecode(3600, 10).day(1000));
    const qint64 untouched = addClip(clips, ClipSpec().timecode(100, 5).day(1000));
    const qint64 sound = addClip(clips, ClipSpec().file(QStringLiteral("S.wav")).day(1000));

    // Single-column writes change the current values and leave createDate and origStartTC alone.
    // That gap is what makes the clip revertable: day 5000 against 1000, start 4000 against 3600.
    clips.saveDoubleToTableFieldForRecordWithID(5000, QStringLiteral("matchDate"), moved);
    clips.saveDoubleToTableFieldForRecordWithID(4000, QStringLiteral("startTC"), moved);
    clips.saveDoubleToTableFieldForRecordWithID(4010, QStringLiteral("endTC"), moved);

    // Deliberately not in key order, and with a key that has no row. The picture clips come back
    // in the order of the selection, untouched before moved although moved has the lower key, and
    // 999 is dropped.
    const QVariantList selection = keys({sound, untouched, moved, 999});
    EXPECT_EQ(clips.idsForPictureClipIDsInArray(selection), keys({untouched, moved}));
    EXPECT_EQ(clips.idsForDateRevertableClipIDsInArray(selection), keys({moved}));
    EXPECT_EQ(clips.idsForTCRevertableClipIDsInArray(selection), keys({moved}));
    EXPECT_TRUE(clips.idsForPictureClipIDsInArray({}).isEmpty());

    clips.revertDatesForClipIDs(keys({moved}));
    clips.revertTimecodeForClipIDs(keys({moved}));
    clips.openWithIntegerID(moved);
    EXPECT_EQ(clips.matchDate(), 1000);
    EXPECT_EQ(clips.startTC(), 3600);
    // The end goes back together with the start, so the clip keeps its length of ten seconds: 3600
    // to 3610.
    EXPECT_EQ(clips.endTC(), 3610);
    // An empty list changes nothing.
    clips.revertTimecodeForClipIDs({});
    // Once reverted, the start matches origStartTC again and no clip of the selection qualifies
    // any longer.
    EXPECT_TRUE(clips.idsForTCRevertableClipIDsInArray(selection).isEmpty());
}

TEST_F(ClipsTest, TimecodeTextsAtEachClipsOwnRate)
{
    Clips& clips = *app.clips;
    const qint64 dropFrame = addClip(clips, ClipSpec().rate(29.97, true).timecode(3600.0, 10));
    const qint64 pal = addClip(clips, ClipSpec().rate(25).timecode(3723.5, 10));
    // One hour at 29.97 is 107892 frames. Drop-frame counting skips 108 numbers an hour, and
    // 107892 + 108 = 108000, which is exactly one hour of 30 numbers a second. The semicolon
    // before the frames marks drop frame.
    EXPECT_EQ(clips.timecodeStrFromColumnForRecordWithID(QStringLiteral("startTC"), dropFrame), QStringLiteral("01:00:00;00"));
    // 3723.5 seconds are 1 hour, 2 minutes, 3 seconds and half a second. At 25 frames the half is
    // 12.5 frames, which is rounded up to 13.
    EXPECT_EQ(clips.timecodeStrFromColumnForRecordWithID(QStringLiteral("startTC"), pal), QStringLiteral("01:02:03:13"));
    // The end is 3723.5 + 10 = 3733.5, and the text is that of 3733.5 itself: the 99 passed last
    // does not shift it.
    EXPECT_EQ(clips.timecodeStrFromColumnForRecordWithIDMinusTime(QStringLiteral("endTC"), pal, 99), QStringLiteral("01:02:13:13"));
    // A missing row and an unknown column both give a dash, so a caller can show the answer
    // without checking it first.
    EXPECT_EQ(clips.timecodeStrFromColumnForRecordWithID(QStringLiteral("startTC"), 999), QStringLiteral("-"));
    EXPECT_EQ(clips.timecodeStrFromColumnForRecordWithID(QStringLiteral("nope"), pal), QStringLiteral("-"));
}

// Held rows answer as the table does: every value of an opened clip, a
// missing key, the timecode texts; a reset of the angles is followed, and a
// save lets go of them.
TEST_F(ClipsTest, HeldRowsAnswerAsTheTable)
{
    Clips& clips = *app.clips;
    const qint64 dropFrame = addClip(clips, ClipSpec().rate(29.97, true).timecode(3600.0, 10));
    // Fills columns that addClip leaves at their defaults, so a column missing from the held rows
    // shows up as a difference instead of matching by chance.
    clips.openWithIntegerID(dropFrame);
    clips.setAttribsDict({{QStringLiteral("name"), QStringLiteral("A \"wide\" caf\u00e9")}});
    clips.setAngleIndex(2);
    clips.setAngleCount(3);
    clips.setCreateTime(45.25);
    clips.setAsset_id_str(QStringLiteral("r2"));
    clips.setFormat_id_str(QStringLiteral("r1"));
    clips.setUid(QStringLiteral("C0FFEE"));
    clips.setName(QStringLiteral("Caf\u00e9"));
    clips.save();
    const qint64 pal = addClip(clips, ClipSpec().rate(25).timecode(3723.5, 10).type(Clips::MulticamClip));
    clips.saveIntegerToTableFieldForRecordWithID(1, QStringLiteral("angleIndex"), pal);

    // Opens a row and collects its values with the key first, which is why index 0 is checked for
    // the missing clip below. A column added to the table should be added here too, or the
    // comparison will not notice it.
    const auto snapshot = [&clips](qint64 pk) {
        clips.openWithIntegerID(pk);
        return QVariantList{clips.pk(),         clips.userSort(),      clips.matchDate(),    clips.fps(),
                            clips.dropFrame(),  clips.startTC(),       clips.multicamType(), clips.angleIndex(),
                            clips.attribsDict(), clips.mediaFilename(), clips.origStartTC(),  clips.isAudioClip(),
                            clips.createDate(),  clips.createTime(),   clips.duration(),     clips.endTC(),
                            clips.angleCount(),  clips.asset_id_str(), clips.format_id_str(), clips.name(),
                            clips.uid(),
                            clips.timecodeStrFromColumnForRecordWithID(QStringLiteral("startTC"), pk),
                            clips.timecodeStrFromColumnForRecordWithID(QStringLiteral("endTC"), pk)};
    };
    // Inside this test the name hides the fixture's keys() function. The last key has no row.
    const QList<qint64> keys = {dropFrame, pal, 999};
    QList<QVariantList> fromTable;
    // Must run before the rows are held, because afterwards the same calls answer from memory and
    // would be compared with themselves.
    for (const qint64 pk : keys)
        fromTable << snapshot(pk);

    ASSERT_TRUE(clips.holdRowsForReading());
    for (qsizetype i = 0; i < keys.size(); ++i)
        EXPECT_EQ(snapshot(keys.at(i)), fromTable.at(i)) << keys.at(i);
    EXPECT_EQ(fromTable.at(2).at(0), 0);

    // Runs while rows are held, so it has to change both the table and the copies in memory; the
    // open that follows checks the result.
    clips.resetAllMultiCamAngleIndexes();
    clips.openWithIntegerID(dropFrame);
    EXPECT_EQ(clips.angleIndex(), 0);
    clips.saveAngleIndexForRecordWithID(2, pal);
    clips.openWithIntegerID(pal);
    EXPECT_EQ(clips.angleIndex(), 2);
    // An angle set while the rows are held is reset with the others.
    clips.resetAllMultiCamAngleIndexes();
    clips.openWithIntegerID(pal);
    EXPECT_EQ(clips.angleIndex(), 0);
    // Counts in the table itself, to show that the reset was stored and not only applied to the
    // held rows.
    EXPECT_EQ(clips.countForQuery(QStringLiteral("SELECT COUNT(*) FROM `clips` WHERE `angleIndex` <> 0")), 0);

    clips.save();
    EXPECT_FALSE(clips.holdsRowsForReading());
}

TEST_F(ClipsTest, RepairsRatesDropFrameAndAudioMarks)
{
    Clips& clips = *app.clips;
    ClipFormats& formats = *app.formats;
    // Writes the rate straight into the column, leaving the rest of the row as the save stored it.
    auto setFps = [&](qint64 pk, double fps) { clips.saveDoubleToTableFieldForRecordWithID(fps, QStringLiteral("fps"), pk); };

    // A clip without a rate takes the smallest valid clip rate...
    const qint64 zero = addClip(clips, {});
    const qint64 pal = addClip(clips, ClipSpec().rate(25));
    addClip(clips, ClipSpec().rate(29.97));
    // The remaining valid rates are 25 and 29.97, so the repair must pick 25.
    setFps(zero, 0);
    clips.sanityCheckData();
    clips.openWithIntegerID(zero);
    EXPECT_EQ(clips.fps(), 25);

    // ... else the smallest format rate, else 30.
    clips.deleteAllAndVacuum(false);
    // The larger rate is stored first, so taking the first format instead of the smallest would
    // give 50 and fail.
    for (const double fps : {50.0, 24.0}) {
        formats.nuInstance();
        formats.setFps(fps);
        formats.save();
    }
    const qint64 lone = addClip(clips, {});
    setFps(lone, 0);
    clips.sanityCheckData();
    clips.openWithIntegerID(lone);
    EXPECT_EQ(clips.fps(), 24);
    formats.deleteAllAndVacuum(false);
    // The previous repair stored 24 in this clip, so the rate has to be cleared again before the
    // last fallback can be seen.
    setFps(lone, 0);
    clips.sanityCheckData();
    clips.openWithIntegerID(lone);
    EXPECT_EQ(clips.fps(), 30);

    // Drop frame stays only around 29.97.
    clips.deleteAllAndVacuum(false);
    // Each rate is saved with drop frame on, and the second value says whether the mark survives
    // the repair. 30 and even 30.5 still count as near enough, while 25 and 59.94 do not.
    const std::pair<double, bool> rates[] = {{29.97, true}, {30, true}, {30.5, true}, {25, false}, {59.94, false}};
    QList<qint64> ids;
    for (const auto& [fps, kept] : rates)
        ids << addClip(clips, ClipSpec().rate(fps, true));
    clips.sanityCheckData();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(rates[i].first);
        clips.openWithIntegerID(ids[i]);
        EXPECT_EQ(clips.dropFrame(), rates[i].second);
    }

    // Audio marks are set from the file name, never cleared.
    clips.saveIntegerToTableFieldForRecordWithID(0, QStringLiteral("isAudioClip"), pal);
    // The direct write bypasses the save, so the row now has a sound file name without its mark.
    // The clip after it gets the opposite case, a mark on a picture file name, which the repair
    // must leave alone.
    clips.saveStringToTableFieldForRecordWithID(QStringLiteral("late.WAV"), QStringLiteral("mediaFilename"), ids[0]);
    clips.saveIntegerToTableFieldForRecordWithID(1, QStringLiteral("isAudioClip"), ids[1]);
    clips.sanityCheckData();
    EXPECT_TRUE(clips.isAudioClipForRecordID(ids[0]));
    EXPECT_TRUE(clips.isAudioClipForRecordID(ids[1]));
    // A dot and an ending are enough, as ".wav" shows. "wav" and "iff" are as short as or shorter
    // than an ending with its dot, so they also test that the comparison copes with short names.
    const std::pair<const char*, bool> names[] = {
        {"mix.Aiff", true}, {".wav", true}, {"a.RF64", true}, {"wav", false}, {"iff", false}, {"take.wav.mov", false},
    };
    QList<qint64> named;
    for (const auto& [name, audio] : names) {
        named << addClip(clips, {});
        clips.saveStringToTableFieldForRecordWithID(QString::fromLatin1(name), QStringLiteral("mediaFilename"), named.last());
        clips.saveIntegerToTableFieldForRecordWithID(0, QStringLiteral("isAudioClip"), named.last());
    }
    clips.sanityCheckData();
    for (qsizetype i = 0; i < named.size(); ++i) {
        SCOPED_TRACE(names[i].first);
        EXPECT_EQ(clips.isAudioClipForRecordID(named[i]), names[i].second);
    }

    // Each repair is found on its own among otherwise clean clips.
    clips.saveDoubleToTableFieldForRecordWithID(0, QStringLiteral("origStartTC"), ids[2]);
    clips.sanityCheckData();
    clips.openWithIntegerID(ids[2]);
    EXPECT_EQ(clips.origStartTC(), clips.startTC());
}

// A table holding only the rows one record saved may skip the repair when
// the record knows none of them needs it: it may say yes in doubt, never no
// for a row the repair changes.
TEST_F(ClipsTest, KnowsWhetherTheRowsItSavedNeedTheRepair)
{
    // The last column is the exact answer expected. A start of zero is a case of doubt: its
    // origStartTC is 0 as well, which looks the same as one never filled.
    const struct {
        const char* name;
        ClipSpec spec;
        bool mayNeedRepair;
    } rows[] = {
        {"picture clip", ClipSpec(), false},
        {"sound clip", ClipSpec().file(QStringLiteral("Boom 7.WAV")), false},
        {"ending without its dot", ClipSpec().file(QStringLiteral("takewav")), false},
        {"no rate", ClipSpec().rate(0), true},
        {"drop frame at 25", ClipSpec().rate(25, true), true},
        {"drop frame at 29.97", ClipSpec().rate(29.97, true), false},
        {"starts at zero", ClipSpec().timecode(0, 10), true},
        {"sound ending once stored", ClipSpec().file(QStringLiteral("take.w") + QChar(0) + QStringLiteral("av")), true},
    };
    // The record under test opens the same file as the store's own clips, so one writes the rows
    // and the other reads back what was really stored.
    const QString path = app.clips->myDao()->databasePath();
    // Reads whole rows, so a repair of any column makes the two readings differ.
    const auto storedRows = [this] {
        app.clips->doQueryAndFetchResultsAs(QStringLiteral("SELECT * FROM `clips`"), ResultRowsAsArrays);
        return app.clips->myDao()->theResults();
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The record can only answer for rows it saved itself, so the table must hold nothing
        // else. A new record is made each round for the same reason: it must not remember the rows
        // of the round before.
        app.clips->deleteAllAndVacuum(false);
        auto own = VellActiveRecord::makeWithDatabasePath<Clips>(path, Clips::OnOpen::LeaveAsStored);
        addClip(*own, row.spec);
        const QVariantList saved = storedRows();
        own->sanityCheckData();
        EXPECT_EQ(own->anySavedRowMayNeedRepair(), row.mayNeedRepair);
        // Checks one direction only: a changed row must have been announced, while an announced
        // row may turn out to need no change.
        if (storedRows() != saved) {
            EXPECT_TRUE(own->anySavedRowMayNeedRepair()) << "the repair changed a row said to need none";
        }
    }
}

TEST_F(ClipsTest, DeletingAClipRemovesItsAssetAndClipRowsOnly)
{
    Clips& clips = *app.clips;
    ClipTags& tags = *app.tags;
    const qint64 clip = addClip(clips, {});
    const qint64 other = addClip(clips, {});
    // Both element rows have the clip as parent, one in role "a" and one in role "c", and both
    // must go with it. The "media" row has the same parent key in role "m", so deleting by parent
    // alone would remove too much.
    addTag(tags, "asset", "a", clip);
    addTag(tags, "asset-clip", "c", clip);
    const qint64 media = addTag(tags, "media", "m", clip);
    const qint64 othersAsset = addTag(tags, "asset", "a", other);

    clips.deleteRecordWithID(clip);
    EXPECT_EQ(clips.count(), 1u);
    // Collected role by role, which puts the other clip's asset before the media row although it
    // was stored after it.
    QVariantList left;
    for (const char* role : {"a", "c", "m"}) {
        left += tags.tagIDsForParentIDParentType(clip, QString::fromLatin1(role));
        left += tags.tagIDsForParentIDParentType(other, QString::fromLatin1(role));
    }
    EXPECT_EQ(left, keys({othersAsset, media}));
}

TEST_F(ClipsTest, ResetsAnglesAndMarksMulticamChildren)
{
    Clips& clips = *app.clips;
    const qint64 first = addClip(clips, {});
    // addClip leaves its row open, so these fields and the save change the first clip rather than
    // adding another.
    clips.setAsset_id_str(QStringLiteral("r9"));
    clips.setAngleIndex(2);
    clips.save();
    const qint64 second = addClip(clips, {});
    clips.resetAllMultiCamAngleIndexes();
    // Marks by asset reference. The second clip has none, so it must stay an ordinary asset.
    clips.markMultiChildrenForAssetRefStr(QStringLiteral("r9"));
    clips.openWithIntegerID(first);
    EXPECT_EQ(clips.angleIndex(), 0);
    EXPECT_EQ(clips.multicamType(), Clips::MulticamChild);
    clips.openWithIntegerID(second);
    EXPECT_EQ(clips.multicamType(), Clips::OrdinaryAsset);
}

// A data folder from before the last three columns: the table is upgraded
// when the clip object is made.
TEST(ClipsUpgrade, UpgradesATableOfSeventeenColumns)
{
    const QString path = TestEnvironment::makeTempFolder(QStringLiteral("old")) + QStringLiteral("/old.zud");
    {
        // Builds the old table with a bare database object, because making a clip object would
        // already upgrade it. The database is closed again before the clip object opens the file.
        VellDAO dao;
        ASSERT_TRUE(dao.openDatabaseAtPath(path));
        ASSERT_TRUE(dao.doQuery(QStringLiteral(
            "CREATE TABLE `clips` (`pk` integer PRIMARY KEY AUTOINCREMENT, `matchDate` double, `createDate` double, "
            "`createTime` double, `duration` double, `startTC` double, `endTC` double, `fps` float, `dropFrame` boolean, "
            "`multicamType` integer, `angleCount` integer, `angleIndex` integer, `asset_id_str` varchar(31), "
            "`format_id_str` varchar(31), `mediaFilename` varchar(255), `name` varchar(255), `attribs` text)")));
        // No columns are named, so the 17 values must follow the order of the CREATE statement
        // above, key first.
        ASSERT_TRUE(dao.doQuery(QStringLiteral(
            "INSERT INTO `clips` VALUES (1, 100, 100, 5, 10, 3600, 3610, 25, 0, 0, 0, 0, 'r2', 'r1', 'A001.mov', 'A001', '{\"id\":\"r2\"}')")));
        ASSERT_TRUE(dao.doQuery(QStringLiteral(
            "INSERT INTO `clips` VALUES (2, 100, 100, 5, 10, 7200, 7210, 25, 0, 0, 0, 0, 'r3', 'r1', 'Sound.WAV', 'Sound', '')")));
        dao.closeDatabase();
    }

    auto clips = VellActiveRecord::makeWithDatabasePath<Clips>(path);
    // Making the object has already done the upgrade, so none is left to do.
    EXPECT_FALSE(clips->needsDataUpgrade());
    EXPECT_EQ(clips->fieldNamesArray(), QStringList({QStringLiteral("pk")}) + Clips::columnNames());

    clips->openWithIntegerID(1);
    // The added column is filled from startTC for rows that were there before, and the audio mark
    // from the file name. The uid has no older source and stays empty.
    EXPECT_EQ(clips->origStartTC(), 3600);
    EXPECT_FALSE(clips->isAudioClip());
    EXPECT_EQ(clips->uid(), QString());
    EXPECT_EQ(clips->attribsDict().value(QStringLiteral("id")).toString(), QStringLiteral("r2"));
    clips->openWithIntegerID(2);
    EXPECT_EQ(clips->origStartTC(), 7200);
    EXPECT_TRUE(clips->isAudioClip());

    // SQLite lists a table's indexes in sqlite_master. The upgraded table must have them all,
    // including the one on the new uid column; sorting by name makes the list comparable.
    ASSERT_TRUE(clips->doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `name` FROM `sqlite_master` WHERE `type` = 'index' AND `tbl_name` = 'clips' ORDER BY `name`"),
        ResultSingleColumnValues));
    QStringList indexes;
    for (const QVariant& name : clips->myDao()->theResults())
        indexes << name.toString();
    EXPECT_EQ(indexes, QStringList({QStringLiteral("clips_asset_id_str"), QStringLiteral("clips_endTC"),
                                    QStringLiteral("clips_format_id_str"), QStringLiteral("clips_matchDate"),
                                    QStringLiteral("clips_multicamType"), QStringLiteral("clips_startTC"),
                                    QStringLiteral("clips_uid")}));
}

// The table class and the default database create the same table.
TEST_F(ClipsTest, TheDefaultDatabaseHoldsTheSameTables)
{
    // columnNames() leaves out the key, so it is put in front. The comparison covers order as well
    // as names.
    EXPECT_EQ(app.clips->fieldNamesArray(), QStringList({QStringLiteral("pk")}) + Clips::columnNames());
    EXPECT_EQ(app.formats->fieldNamesArray(), QStringList({QStringLiteral("pk")}) + ClipFormats::columnNames());
    EXPECT_EQ(app.tags->fieldNamesArray(), QStringList({QStringLiteral("pk")}) + ClipTags::columnNames());
    EXPECT_FALSE(app.clips->needsDataUpgrade());
}

// A private import file writes its rows through statements of its own: each
// value must be stored as a plain save stores it, down to its type.
TEST_F(ClipsTest, RowsWrittenThroughOwnStatementsAreStoredAsASaveStoresThem)
{
    // Each row pairs a troublesome text with a troublesome number. 0.1 + 0.2 differs from 0.3 only
    // in its 17th digit, so a number written as text with fewer digits would be stored changed.
    // The length of 9 passed with the NUL text keeps all of it: 3 + 1 + 5 characters.
    const struct {
        const char* name;
        QString text;
        double number;
    } rows[] = {
        {"a spelling of null", QStringLiteral("NULL"), 0.1 + 0.2},
        {"another one", QStringLiteral("(null)"), 1765000000.0000009536},
        {"a short text", QStringLiteral("ab"), 1e-7},
        {"a text holding a NUL", QString::fromUtf16(u"abc\0defgh", 9), -3.5},
        {"a text of digits", QStringLiteral("0012345678"), 29.97},
        {"quotes and more than Latin-1", QStringLiteral("O'Brien \"\u00c4\" \U0001F3AC take"), 1e22},
        {"nothing", QString(), 0},
    };
    // A file of its own, as the import's: its keys do not meet the store's.
    auto own = VellActiveRecord::makeWithDatabasePath<Clips>(QDir(VellDAO::defaultDataFolder()).filePath(QStringLiteral("own.zud")));
    own->writeThroughOwnStatements(1000);
    // Keys are handed out from 1000 upwards without gaps, so the seven rows get 1000 to 1006.
    qint64 expectedKey = 1000;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        qint64 saved[2] = {};
        for (int at = 0; at < 2; ++at) {
            Clips& clips = at == 0 ? *app.clips : *own;
            clips.nuInstance();
            // Puts the same number into every floating-point column set here, the single-precision
            // rate included, so each one is checked with each difficult value.
            for (const auto setter : {&Clips::setMatchDate, &Clips::setCreateDate, &Clips::setCreateTime,
                                      &Clips::setDuration, &Clips::setStartTC, &Clips::setEndTC, &Clips::setFps})
                (clips.*setter)(row.number);
            clips.setDropFrame(true);
            clips.setAngleCount(3);
            clips.setAsset_id_str(row.text);
            clips.setMediaFilename(row.text);
            clips.setName(row.text);
            clips.setUid(row.text);
            clips.setAttribsDict({{QStringLiteral("name"), row.text}});
            clips.save();
            saved[at] = clips.pk();
        }
        EXPECT_EQ(saved[1], expectedKey++);
        QStringList cells[2];
        for (int at = 0; at < 2; ++at) {
            Clips& clips = at == 0 ? *app.clips : *own;
            for (const QString& column : Clips::columnNames()) {
                // quote() shows the value and typeof() its storage class, so a number stored as
                // text, or a null stored as an empty text, counts as a difference. Column names
                // cannot be bound as values, so they are put into the statement text.
                ASSERT_TRUE(clips.doQueryWithValuesAndFetchResultsAs(
                    QStringLiteral("SELECT typeof(`%1`) || ' ' || quote(`%1`) FROM `clips` WHERE `pk` = ?").arg(column),
                    {saved[at]}, ResultSingleColumnValues));
                cells[at] << column + QLatin1Char(' ') + clips.myDao()->theResults().value(0).toString();
            }
        }
        EXPECT_EQ(cells[1], cells[0]);
    }
    // The writer keeps failures of its own statements to itself until asked, so an empty text here
    // confirms that all the rows went in without one.
    EXPECT_TRUE(own->ownStatementFailure().isEmpty());
}
