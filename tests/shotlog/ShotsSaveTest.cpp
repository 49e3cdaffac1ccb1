// The rules the whole-row save applies to a take before storing it.

#include "History.h"
#include "ShotLogTestApp.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

double localMoment(int year, int month, int day, int hour, int minute)
{
    return double(QDateTime(QDate(year, month, day), QTime(hour, minute)).toSecsSinceEpoch());
}

class ShotsSaveTest : public ::testing::Test
{
protected:
    void SetUp() override { history = app.makeLongLivedHistory(); }

    // Saves a new take made by `prepare` and answers it as stored.
    template <typename Prepare>
    std::unique_ptr<History> savedTake(Prepare prepare)
    {
        history->nuInstance();
        prepare(*history);
        history->save();
        auto reader = VellActiveRecord::make<History>();
        reader->openWithIntegerID(history->pk());
        return reader;
    }

    ShotLogTestApp app;
    History* history = nullptr;
};

} // namespace

TEST(ShotIndicators, TimeOfDayFollowsTheLocalHourOfTheStart)
{
    struct Case {
        const char* name;
        qint64 bits;
        int hour;
        int minute;
        qint64 expected;
    } const cases[] = {
        {"noon", 0x8, 12, 30, 0x28},
        {"night before dawn", 0x8, 3, 10, 0x108},
        {"last evening minute", 0x8, 19, 59, 0x88},
        {"first morning hour", 0x8, 4, 0, 0x18},
        {"afternoon", 0x8, 16, 59, 0x48},
        {"night after evening", 0x8, 20, 0, 0x108},
        {"old time bit replaced", 0x8 | 0x80 | 0x2, 9, 0, 0x8 | 0x10 | 0x2},
        {"clock not followed", 0x80 | 0x1, 9, 0, 0x81},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Shots::indicatorsForStart(row.bits, localMoment(2024, 3, 5, row.hour, row.minute)), row.expected);
    }
}

TEST_F(ShotsSaveTest, IndicatorFlagsFollowTheBits)
{
    auto take = savedTake([](History& h) {
        h.setShotIndicators(0x103);
        h.setExteriorIndicator(true);
    });
    EXPECT_EQ(take->shotIndicators(), 0x103);
    EXPECT_TRUE(take->soundIndicator());
    EXPECT_TRUE(take->interiorIndicator());
    EXPECT_TRUE(take->nightIndicator());
    EXPECT_FALSE(take->exteriorIndicator());

    auto clock = savedTake([](History& h) {
        h.setShotIndicators(0x8);
        h.setDateCreated(localMoment(2024, 6, 1, 3, 10));
    });
    EXPECT_EQ(clock->shotIndicators(), 0x108);
    EXPECT_TRUE(clock->nightIndicator());
}

TEST_F(ShotsSaveTest, DatesAndDurations)
{
    const double start2024 = localMoment(2024, 6, 1, 10, 0);
    struct Case {
        const char* name;
        double dateCreated;
        double dateOut;
        double duration;
        double expectedStart;
        double expectedDuration;
    } const cases[] = {
        {"duration worked out", start2024, start2024 + 60, 0, start2024, 60},
        {"no end", start2024, 0, 0, start2024, 0},
        {"end equals start", start2024, start2024, 0, start2024, 0},
        {"given duration kept", start2024, start2024 + 60, 12, start2024, 12},
        // Seconds since 2001 read as 2005 when taken from 1970.
        {"2001-based start", localMoment(2005, 6, 1, 10, 0), localMoment(2005, 6, 1, 10, 0) + 978307200 + 30, 0,
         localMoment(2005, 6, 1, 10, 0) + 978307200, 30},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto take = savedTake([&](History& h) {
            h.setDateCreated(row.dateCreated);
            h.setDateOut(row.dateOut);
            h.setDuration(row.duration);
        });
        EXPECT_DOUBLE_EQ(take->dateCreated(), row.expectedStart);
        EXPECT_DOUBLE_EQ(take->duration(), row.expectedDuration);
    }

    const double before = double(QDateTime::currentSecsSinceEpoch());
    auto now = savedTake([](History& h) { h.setDateCreated(0); });
    EXPECT_GE(now->dateCreated(), before - 1);
    EXPECT_LE(now->dateCreated(), double(QDateTime::currentSecsSinceEpoch()) + 1);
}

TEST_F(ShotsSaveTest, TextsAreCleanedForStoring)
{
    auto take = savedTake([](History& h) {
        h.setPictureFilename(QStringLiteral("ee"));
        h.setSoundFile1(QStringLiteral("ee"));
        h.setSoundFile2(QStringLiteral("eee"));
        h.setCameraColor(QStringLiteral("FF00"));
        h.setUserBits(QStringLiteral("O1O2"));
        h.setScene(QStringLiteral(" 12A\t"));
    });
    EXPECT_EQ(take->pictureFilename(), QString());
    EXPECT_EQ(take->soundFile1(), QString());
    EXPECT_EQ(take->soundFile2(), QStringLiteral("eee"));
    EXPECT_EQ(take->cameraColor(), QString());
    EXPECT_EQ(take->userBits(), QStringLiteral("0102"));
    EXPECT_EQ(take->scene(), QStringLiteral("12A"));
    EXPECT_EQ(SqlFile(mainDatabasePath()).value(QStringLiteral("SELECT scene FROM shots WHERE pk = %1").arg(take->pk())),
              QStringLiteral("12A"));
    // The record keeps what it was given, but the user bits.
    EXPECT_EQ(history->scene(), QStringLiteral(" 12A\t"));
    EXPECT_EQ(history->userBits(), QStringLiteral("0102"));

    auto colour = savedTake([](History& h) { h.setCameraColor(QStringLiteral("FF0000")); });
    EXPECT_EQ(colour->cameraColor(), QStringLiteral("FF0000"));
}

TEST_F(ShotsSaveTest, MultiCamMasterKeepsNoCameraDetailsAndCameraTakesNameIt)
{
    auto fill = [](History& h, const QString& cam) {
        h.setCam(cam);
        h.setSoundTrackCount(8);
        h.setRoll(QStringLiteral("A001"));
        h.setPictureFilename(QStringLiteral("A001C001"));
        h.setSoundFile1(QStringLiteral("S.wav"));
        h.setCameraColor(QStringLiteral("00FF00"));
        h.setSoundDeptShot(true);
        h.setScene(QStringLiteral("4"));
    };
    auto master = savedTake([&](History& h) { fill(h, QStringLiteral("MultiCam")); });
    EXPECT_EQ(master->soundTrackCount(), 0);
    EXPECT_EQ(master->mastershot_id(), 0);
    EXPECT_FALSE(master->soundDeptShot());
    EXPECT_EQ(master->roll(), QString());
    EXPECT_EQ(master->pictureFilename(), QString());
    EXPECT_EQ(master->soundFile1(), QString());
    EXPECT_EQ(master->cameraColor(), QString());
    EXPECT_EQ(master->scene(), QStringLiteral("4"));

    auto lookalike = savedTake([&](History& h) { fill(h, QStringLiteral("MultiCamA")); });
    EXPECT_EQ(lookalike->soundTrackCount(), 8);
    EXPECT_EQ(lookalike->roll(), QStringLiteral("A001"));

    auto camera = savedTake([&](History& h) {
        fill(h, QStringLiteral("A"));
        h.setMastershot_id(master->pk());
    });
    EXPECT_EQ(camera->mastershot_id(), master->pk());
    EXPECT_EQ(camera->mastershot_uuid(), master->shot_uuid());
    EXPECT_EQ(camera->roll(), QStringLiteral("A001"));
}

TEST_F(ShotsSaveTest, NewTakeGetsItsIdentityOnceAndUpdatesInPlace)
{
    history->nuInstance();
    history->setGmtInfo(QStringLiteral("stale"));
    history->save();
    const qint64 id = history->pk();
    const QString uuid = history->shot_uuid();
    ASSERT_GT(id, 0);
    EXPECT_EQ(uuid.size(), 36);
    EXPECT_EQ(history->gmtInfo(), Shots::gmtInfoAt(double(QDateTime::currentSecsSinceEpoch())));

    history->setTake(QStringLiteral("2"));
    history->setGmtInfo(QStringLiteral("3600"));
    history->save();
    EXPECT_EQ(history->pk(), id);
    EXPECT_EQ(history->shot_uuid(), uuid);
    SqlFile file(mainDatabasePath());
    EXPECT_EQ(file.value(QStringLiteral("SELECT count(*) FROM shots")), QStringLiteral("1"));
    EXPECT_EQ(file.value(QStringLiteral("SELECT gmtInfo FROM shots")), QStringLiteral("3600"));
    EXPECT_EQ(file.value(QStringLiteral("SELECT take FROM shots")), QStringLiteral("2"));
}

TEST_F(ShotsSaveTest, ZoneTextIsOffsetAndDaylightFlag)
{
    qputenv("TZ", "Europe/Berlin");
    const QString summer = Shots::gmtInfoAt(localMoment(2024, 7, 1, 12, 0));
    const QString winter = Shots::gmtInfoAt(localMoment(2024, 1, 1, 12, 0));
    qunsetenv("TZ");
    EXPECT_EQ(summer, QStringLiteral("7200,DST"));
    EXPECT_EQ(winter, QStringLiteral("3600"));
}
