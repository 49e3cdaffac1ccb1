#include "HistoryTimeMatch.h"

#include "History.h"

#include "NotesTestSupport.h"
#include "SqlMoments.h"
#include "TakeSpans.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <gtest/gtest.h>

using namespace NotesTest;

namespace {

enum class EndTime { Compared, Ignored };

class ClipToTakeMatch : public NotesFixture
{
protected:
    void SetUp() override
    {
        NotesFixture::SetUp();
        history = VellActiveRecord::make<History>();
    }

    QList<ShotTimeMatchRow> match(double start, double end, double tolerance, EndTime endTime, qint64 projectID = 1)
    {
        return history->shotsWithProjectIDClipStartDateTimeClipEndDateTimeToleranceIgnoreEndTime(
            projectID, start, end, tolerance, endTime == EndTime::Ignored);
    }

    // Every answer of the query is checked against the project's takes
    // matched in memory, which must select the same takes in key order.
    QList<qint64> matchedIDs(double start, double end, double tolerance, EndTime endTime, qint64 projectID = 1)
    {
        QList<qint64> ids;
        for (const ShotTimeMatchRow& row : match(start, end, tolerance, endTime, projectID))
            ids << row.pk;
        std::sort(ids.begin(), ids.end());
        const auto takes = history->timeMatchShotsWithProjectID(projectID);
        const auto bounds = HistoryTimeMatch::boundsFor(start, end, tolerance);
        EXPECT_TRUE(takes && bounds);
        if (takes && bounds) {
            QList<qint64> inMemory;
            const auto endRule = endTime == EndTime::Ignored ? HistoryTimeMatch::EndTime::Ignored
                                                             : HistoryTimeMatch::EndTime::Compared;
            for (const ShotTimeMatchRow& row : TakeSpans(*takes).takesWithin(*bounds, endRule))
                inMemory << row.pk;
            EXPECT_EQ(inMemory, ids);
        }
        return ids;
    }

    std::unique_ptr<History> history;
};

} // namespace

TEST_F(ClipToTakeMatch, BoundsAreInclusiveAtExactlyTheTolerance)
{
    struct Case {
        const char* name;
        double start;
        double end;
        bool withEnd;    // selected when the end is compared
        bool endIgnored; // selected when the end is ignored
    };
    // Clip 1000 to 1100, tolerance 2.
    const Case cases[] = {
        {"same moments", 1000, 1100, true, true},
        {"start tolerance early", 998, 1100, true, true},
        {"start tolerance late", 1002, 1100, true, true},
        {"start beyond early", 997.999999, 1100, false, false},
        {"start beyond late", 1002.000001, 1100, false, false},
        {"end tolerance early", 1000, 1098, true, true},
        {"end tolerance late", 1000, 1102, true, true},
        {"end beyond", 1000, 1102.000001, false, true},
        {"no end", 1000, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(*notes, "DELETE FROM shots");
        const qint64 id = addTake(*notes, {.start = c.start, .end = c.end});
        EXPECT_EQ(matchedIDs(1000, 1100, 2, EndTime::Compared), c.withEnd ? QList<qint64>{id} : QList<qint64>{});
        EXPECT_EQ(matchedIDs(1000, 1100, 2, EndTime::Ignored), c.endIgnored ? QList<qint64>{id} : QList<qint64>{});
    }
}

TEST_F(ClipToTakeMatch, BoundsOfRealMomentsKeepATakeLyingOnThem)
{
    // A clip start with more digits than six decimals hold: the bounds still
    // take a take exactly tolerance away, and tolerance 0 the same moment.
    const double start = 1700000000.0333667;
    const double end = start + 12.5125;
    const double tolerance = 0.5;
    const qint64 early = addTake(*notes, {.start = start - tolerance, .end = end - tolerance});
    const qint64 late = addTake(*notes, {.start = start + tolerance, .end = end + tolerance});
    const qint64 same = addTake(*notes, {.start = start, .end = end});
    EXPECT_EQ(matchedIDs(start, end, tolerance, EndTime::Compared), (QList<qint64>{early, late, same}));
    EXPECT_EQ(matchedIDs(start, end, 0, EndTime::Compared), QList<qint64>{same});
    EXPECT_EQ(matchedIDs(start, end, 0, EndTime::Ignored), QList<qint64>{same});
}

TEST_F(ClipToTakeMatch, MastersNoteCarriersAndOtherProjectsAreNeverCandidates)
{
    const qint64 master = addTake(*notes, {.cam = "MultiCam", .start = 1000, .end = 1100});
    const qint64 cameraA = addTake(*notes, {.cam = "A", .start = 1000, .end = 1100, .picture = "A001.mov"});
    exec(*notes, QStringLiteral("UPDATE shots SET mastershot_id = %1 WHERE pk = %2").arg(master).arg(cameraA));
    addTake(*notes, {.cam = "Vividodi", .start = 1000, .end = 1100});
    addTake(*notes, {.cam = QVariant(), .start = 1000, .end = 1100});
    const qint64 emptyCam = addTake(*notes, {.cam = "", .start = 1000, .end = 1100});
    addTake(*notes, {.projectID = 2, .start = 1000, .end = 1100});

    for (EndTime endTime : {EndTime::Compared, EndTime::Ignored})
        EXPECT_EQ(matchedIDs(1000, 1100, 1, endTime), (QList<qint64>{cameraA, emptyCam}));

    const QList<ShotTimeMatchRow> rows = match(1000, 1100, 0, EndTime::Compared);
    bool sawPicture = false;
    for (const ShotTimeMatchRow& row : rows)
        sawPicture = sawPicture || (row.pk == cameraA && row.pictureFilename == "A001.mov");
    EXPECT_TRUE(sawPicture);
}

TEST_F(ClipToTakeMatch, TakesWithATextMomentAreLeftToTheDatabase)
{
    const qint64 take = addTake(*notes, {.start = 1000, .end = 1100});
    // A take without a start is left out; one without an end comes with none.
    exec(*notes, "INSERT INTO shots (project_id, cam, dateCreated, dateOut) VALUES (1, 'A', NULL, 1100)");
    const auto listed = history->timeMatchShotsWithProjectID(1);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1);
    EXPECT_EQ(listed->first().pk, take);

    // A text end on a take without a start still leaves every take to the database.
    exec(*notes, "INSERT INTO shots (project_id, cam, dateCreated, dateOut) VALUES (1, 'A', NULL, 'later')");
    EXPECT_FALSE(history->timeMatchShotsWithProjectID(1));
    exec(*notes, "DELETE FROM shots WHERE dateOut = 'later'");
    ASSERT_TRUE(history->timeMatchShotsWithProjectID(1));
    exec(*notes, "INSERT INTO shots (project_id, cam, dateCreated, dateOut) VALUES (1, 'A', 'soon', 1100)");
    EXPECT_FALSE(history->timeMatchShotsWithProjectID(1));
    EXPECT_FALSE(HistoryTimeMatch::boundsFor(std::nan(""), 1100, 1));
    EXPECT_FALSE(HistoryTimeMatch::boundsFor(1000, INFINITY, 1));
}

// The bounds as numbers are bit for bit the texts read back: moments of
// these years with fractions of every kind, whole microseconds, values just
// off them, and both sides of the range the numbers are computed in.
TEST(SqlMoments, BoundValuesAreTheirTextsReadBack)
{
    QList<double> values = {0, -0.0, 1e-7, -1e-7, 998, 0.1 + 0.2, 2147483647.9999995, 2147483648.0000005,
                            -2147483647.25, 4e9 + 1e-6, 1e15 + 0.5};
    quint64 state = 88172645463325252ull;
    const auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 20000; ++i) {
        const double micros = static_cast<double>(next() % 2000000000000000ull); // up to 2033
        values << micros / 1e6 << std::nextafter(micros / 1e6, 0.0) << std::nextafter(micros / 1e6, 1e300)
               << micros / 1e6 + static_cast<double>(next() % 1000) / 1e9;
    }
    for (const double v : values) {
        EXPECT_EQ(std::bit_cast<quint64>(SqlMoments::valueAtOrBelow(v)), std::bit_cast<quint64>(SqlMoments::textAtOrBelow(v).toDouble()))
            << qPrintable(QString::number(v, 'g', 17));
        EXPECT_EQ(std::bit_cast<quint64>(SqlMoments::valueAtOrAbove(v)), std::bit_cast<quint64>(SqlMoments::textAtOrAbove(v).toDouble()))
            << qPrintable(QString::number(v, 'g', 17));
    }
}

TEST(SqlMoments, RoundedBoundsReadBackOnTheirSide)
{
    const double values[] = {0, 998, 1000.1 - 0.1, 0.1 + 0.2, 1699999999.5333667, 1700000000.5333667,
                             1234.0000005, -3.2500004, 86399.999999999};
    for (double v : values) {
        SCOPED_TRACE(v);
        const QString below = SqlMoments::textAtOrBelow(v);
        const QString above = SqlMoments::textAtOrAbove(v);
        EXPECT_LE(below.toDouble(), v);
        EXPECT_GE(above.toDouble(), v);
        EXPECT_LE(above.toDouble() - below.toDouble(), 2.5e-6);
        EXPECT_EQ(below.section('.', 1).size(), 6);
        EXPECT_EQ(SqlMoments::exactText(v).toDouble(), v);
    }
    EXPECT_EQ(SqlMoments::textAtOrBelow(998), "998.000000");
    EXPECT_EQ(SqlMoments::valueAtOrBelow(1e10 + 0.25), 1e10 + 0.25);
    EXPECT_EQ(SqlMoments::textAtOrAbove(1002), "1002.000000");
    EXPECT_EQ(HistoryTimeMatch::timeCondition(1000, 1100, 2, HistoryTimeMatch::EndTime::Ignored),
              "`dateCreated` >= '998.000000' AND `dateCreated` <= '1002.000000'");
}
