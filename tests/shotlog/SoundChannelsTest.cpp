// The sound-channel record: load of older rows, save rules, copies, texts
// and the upgrade.

#include "LogCapture.h"
#include "ShotLogTestApp.h"
#include "SoundChannels.h"
#include "TestEnvironment.h"
#include "VellDAO.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

class SoundChannelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        channels = VellActiveRecord::make<SoundChannels>();
        SqlFile file(mainDatabasePath());
        ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO shots (pk, shot_uuid) VALUES (1, 'TAKE-1'), (2, 'TAKE-2')")));
    }

    void addChannel(qint64 shot, qint64 number, bool enabled, const QString& source, const QString& mic)
    {
        channels->nuInstance();
        channels->setShot_id(shot);
        channels->setChannel(number);
        channels->setEnabled(enabled);
        channels->setSource(source);
        channels->setMicType(mic);
        channels->save();
    }

    ShotLogTestApp app;
    std::unique_ptr<SoundChannels> channels;
};

} // namespace

TEST_F(SoundChannelsTest, SaveTakesTheTakeIdentityAndDropsTheNoColourValue)
{
    channels->nuInstance();
    channels->setShot_id(1);
    channels->setChannel(2);
    channels->setTrackHexColor(QStringLiteral("343434"));
    channels->setShot_uuid(QStringLiteral("stale"));
    channels->save();
    ASSERT_GT(channels->pk(), 0);
    auto reader = VellActiveRecord::make<SoundChannels>();
    reader->openWithIntegerID(channels->pk());
    EXPECT_EQ(reader->shot_uuid(), QStringLiteral("TAKE-1"));
    EXPECT_EQ(reader->trackHexColor(), QString());
    EXPECT_EQ(reader->channel(), 2);

    channels->setShot_id(77); // the take is gone
    channels->save();
    reader->openWithIntegerID(channels->pk());
    EXPECT_EQ(reader->shot_uuid(), QString());

    channels->nuInstance();
    channels->setShot_uuid(QStringLiteral("KEPT"));
    channels->save();
    reader->openWithIntegerID(channels->pk());
    EXPECT_EQ(reader->shot_uuid(), QStringLiteral("KEPT"));
}

TEST_F(SoundChannelsTest, CountsCopiesAndTexts)
{
    addChannel(1, 1, true, QStringLiteral("Boom"), QStringLiteral("MKH"));
    addChannel(1, 2, true, QStringLiteral("Lav"), QStringLiteral("MKH"));
    addChannel(1, 4, false, QStringLiteral("Spare"), QStringLiteral("Other"));
    addChannel(1, 3, true, QString(), QString());
    EXPECT_EQ(channels->countChannelsForShotID(1), 4);
    EXPECT_EQ(channels->countChannelsForShotID(2), 0);
    EXPECT_EQ(channels->countEnabledChannelsForShotID(1), 3);
    EXPECT_EQ(channels->csvMicrophonesForShotIDPrefixStr(1, QStringLiteral("Mic")), QStringLiteral("Mic MKH"));
    EXPECT_EQ(channels->csvSourcesForShotIDPrefixStr(1, QStringLiteral("Src")), QStringLiteral("Src Boom, Src Lav"));
    EXPECT_EQ(channels->csvSourcesForShotIDPrefixStr(2, QStringLiteral("Src")), QString());

    channels->cloneChannelsFromShotIDToShotID(1, 0);
    channels->cloneChannelsFromShotIDToShotID(2, 1);
    EXPECT_EQ(channels->count(), 4u);
    channels->cloneChannelsFromShotIDToShotID(1, 2);
    EXPECT_EQ(channels->count(), 8u);
    EXPECT_EQ(channels->countEnabledChannelsForShotID(2), 3);
    SqlFile file(mainDatabasePath());
    EXPECT_EQ(file.value(QStringLiteral("SELECT count(*) FROM sound_channels WHERE shot_id = 2 AND shot_uuid = 'TAKE-2'")),
              QStringLiteral("4"));
    EXPECT_EQ(file.value(QStringLiteral("SELECT count(*) FROM sound_channels WHERE shot_id = 1 AND shot_uuid = 'TAKE-1'")),
              QStringLiteral("4"));

    channels->openChannelForShotID(9, 2);
    EXPECT_EQ(channels->pk(), 0);
    EXPECT_EQ(channels->channel(), 9);
    EXPECT_EQ(channels->shot_id(), 2);
    channels->deleteChannelsAboveForShotID(2, 2);
    EXPECT_EQ(channels->countChannelsForShotID(2), 2);
    channels->deleteAllChannelsForShotID(1);
    EXPECT_EQ(channels->count(), 2u);
}

TEST_F(SoundChannelsTest, OldTableLoadsAndIsUpgraded)
{
    const QString path = QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("old.sql"));
    {
        SqlFile file(path);
        ASSERT_TRUE(file.exec(QStringLiteral("CREATE TABLE sound_channels (pk integer PRIMARY KEY AUTOINCREMENT, "
                                             "shot_id integer, channel integer, enabled integer, source varchar(31), "
                                             "micType varchar(31))")));
        ASSERT_TRUE(file.exec(QStringLiteral("CREATE TABLE shots (pk integer PRIMARY KEY, shot_uuid text)")));
        ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO shots VALUES (5, 'FIVE')")));
        ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO sound_channels (shot_id, channel, enabled, source, micType) "
                                             "VALUES (5, 1, 1, 'Boom', 'MKH'), (6, 1, 1, 'Gone', ''), (0, 2, 0, '', '')")));
    }
    auto old = VellActiveRecord::makeWithDatabasePath<SoundChannels>(path);
    old->openWithIntegerID(1);
    EXPECT_EQ(old->source(), QStringLiteral("Boom"));
    EXPECT_EQ(old->shot_uuid(), QString());
    EXPECT_EQ(old->trackHexColor(), QString());

    old->myDao()->setLoggingEnabled(true);
    LogCapture log;
    EXPECT_TRUE(old->needsDataUpgrade());
    EXPECT_TRUE(log.contains(QStringLiteral("shot_uuid field is missing")));
    old->upgradeAllData();
    EXPECT_FALSE(old->needsDataUpgrade());
    SqlFile file(path);
    EXPECT_EQ(file.columnNames(QStringLiteral("sound_channels")).size(), SoundChannels::kColumnCount);
    EXPECT_EQ(file.column(QStringLiteral("SELECT shot_uuid || '/' || trackHexColor FROM sound_channels")),
              QStringList{QStringLiteral("FIVE/")});
}

TEST_F(SoundChannelsTest, RowNarrowerThanTheFirstLayoutIsNotRead)
{
    const QString path = QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("narrow.sql"));
    {
        SqlFile file(path);
        ASSERT_TRUE(file.exec(QStringLiteral("CREATE TABLE sound_channels (pk integer PRIMARY KEY, shot_id integer, "
                                             "channel integer)")));
        ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO sound_channels VALUES (1, 5, 2)")));
    }
    auto narrow = VellActiveRecord::makeWithDatabasePath<SoundChannels>(path);
    LogCapture log;
    narrow->openWithIntegerID(1);
    EXPECT_EQ(narrow->pk(), 0);
    EXPECT_EQ(narrow->shot_id(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("fewer than 6")));
}
