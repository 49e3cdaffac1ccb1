#pragma once

// The sound-channel record: one row of `sound_channels` per audio channel
// of a take's recorder (its number, whether it was on, what it recorded,
// with which microphone, the track colour). A row belongs to its take by
// `shot_id` locally and `shot_uuid` across databases. Rows arrive with
// imported data; this application deletes, upgrades, copies and reads them.

#include "RecordColumns.h"
#include "VellActiveRecord.h"

#include <QString>

#include <span>

// Columns 1 to 7 of `sound_channels` in table order.
struct SoundChannelRow {
    qint64 shot_id = 0;
    qint64 channel = 0;
    bool enabled = false;
    QString source;
    QString micType;
    QString shot_uuid;
    QString trackHexColor;
};

class SoundChannels : public VellActiveRecord
{
public:
    static constexpr int kColumnCount = 8;
    // The first layout had no shot_uuid or trackHexColor.
    static constexpr int kOldestColumnCount = 6;
    // The colour the companion app stores for a track without one.
    static constexpr const char* kNoTrackColor = "343434";

    SoundChannels();
    ~SoundChannels() override;

    static std::span<const RecordColumn<SoundChannelRow>> columns();
    static QString createTableStatement(const QString& tableName);

    void wakeFromInit() override;
    void nuInstance() override;
    void loadFieldMembers() override;
    void save() override;
    bool needsDataUpgrade() override;
    void upgradeAllData() override;

    void openChannelForShotID(qint64 channelNumber, qint64 shotID);
    void deleteAllChannelsForShotID(qint64 shotID);
    void deleteChannelsAboveForShotID(qint64 channelNumber, qint64 shotID);
    qint64 countChannelsForShotID(qint64 shotID);
    qint64 countEnabledChannelsForShotID(qint64 shotID);
    void cloneChannelsFromShotIDToShotID(qint64 fromShotID, qint64 toShotID);
    // "P a, P b" of the distinct non-empty values of the take's enabled channels.
    QString csvStringWithDataFromFieldForShotIDPrefixStr(const QString& column, qint64 shotID, const QString& prefix);
    QString csvMicrophonesForShotIDPrefixStr(qint64 shotID, const QString& prefix);
    QString csvSourcesForShotIDPrefixStr(qint64 shotID, const QString& prefix);

    const SoundChannelRow& row() const { return m_row; }
    qint64 shot_id() const { return m_row.shot_id; }
    void setShot_id(qint64 value) { m_row.shot_id = value; }
    qint64 channel() const { return m_row.channel; }
    void setChannel(qint64 value) { m_row.channel = value; }
    bool enabled() const { return m_row.enabled; }
    void setEnabled(bool value) { m_row.enabled = value; }
    QString source() const { return m_row.source; }
    void setSource(const QString& value) { m_row.source = value; }
    QString micType() const { return m_row.micType; }
    void setMicType(const QString& value) { m_row.micType = value; }
    QString shot_uuid() const { return m_row.shot_uuid; }
    void setShot_uuid(const QString& value) { m_row.shot_uuid = value; }
    QString trackHexColor() const { return m_row.trackHexColor; }
    void setTrackHexColor(const QString& value) { m_row.trackHexColor = value; }

private:
    bool hasChannelsWithoutShotUUID();

    SoundChannelRow m_row;
};
