#include "SoundChannels.h"

#include "Log.h"
#include "VellDAO.h"

#include <array>

namespace {

const std::array<RecordColumn<SoundChannelRow>, 7> kChannelColumns = {{
    {"shot_id", &SoundChannelRow::shot_id},
    {"channel", &SoundChannelRow::channel},
    {"enabled", &SoundChannelRow::enabled},
    {"source", &SoundChannelRow::source},
    {"micType", &SoundChannelRow::micType},
    {"shot_uuid", &SoundChannelRow::shot_uuid},
    {"trackHexColor", &SoundChannelRow::trackHexColor},
}};

} // namespace

SoundChannels::SoundChannels() = default;
SoundChannels::~SoundChannels() = default;

std::span<const RecordColumn<SoundChannelRow>> SoundChannels::columns()
{
    return kChannelColumns;
}

QString SoundChannels::createTableStatement(const QString& tableName)
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (pk integer PRIMARY KEY AUTOINCREMENT, shot_id integer, "
                          "channel integer, enabled integer, source varchar(31), micType varchar(31), shot_uuid "
                          "varchar(17),trackHexColor varchar(6))")
        .arg(tableName);
}

void SoundChannels::wakeFromInit()
{
    VellActiveRecord::wakeFromInit();
    wakeTable(QStringLiteral("sound_channels"), createTableStatement(QStringLiteral("sound_channels")));
    beginTransaction();
    addIndexToTableForFieldNamed(myTableName(), QStringLiteral("shot_id,channel"));
    addIndexToTableForFieldNamed(myTableName(), QStringLiteral("shot_id"));
    addIndexToTableForFieldNamed(myTableName(), QStringLiteral("channel"));
    endTransaction();
}

void SoundChannels::nuInstance()
{
    VellActiveRecord::nuInstance();
    m_row = SoundChannelRow();
}

void SoundChannels::loadFieldMembers()
{
    nuInstance();
    const QVariantList values = currentRow();
    if (!RecordColumns::isLoadable(values, kOldestColumnCount, myTableName()))
        return;
    setPk(integerAt(values, 0));
    RecordColumns::readValues(columns(), m_row, values);
}

void SoundChannels::save()
{
    if (m_row.shot_id > 0)
        m_row.shot_uuid = uuidForShotID(m_row.shot_id);
    if (m_row.trackHexColor == QLatin1String(kNoTrackColor))
        m_row.trackHexColor.clear();
    saveRowValues(RecordColumns::names(columns()), RecordColumns::storedValues(columns(), m_row));
}

void SoundChannels::openChannelForShotID(qint64 channelNumber, qint64 shotID)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT * FROM `%1` WHERE `channel` = '%2' AND `shot_id` = '%3' LIMIT 1")
                                 .arg(myTableName())
                                 .arg(channelNumber)
                                 .arg(shotID),
                             ResultRowsAsArrays);
    loadFromResults();
    if (pk() == 0) {
        m_row.channel = channelNumber;
        m_row.shot_id = shotID;
    }
}

void SoundChannels::deleteAllChannelsForShotID(qint64 shotID)
{
    doQuery(QStringLiteral("DELETE FROM `%1` WHERE `shot_id` = '%2' ").arg(myTableName()).arg(shotID));
}

void SoundChannels::deleteChannelsAboveForShotID(qint64 channelNumber, qint64 shotID)
{
    doQuery(QStringLiteral("DELETE FROM `%1` WHERE `channel` > '%2' AND `shot_id` = '%3'")
                .arg(myTableName())
                .arg(channelNumber)
                .arg(shotID));
}

qint64 SoundChannels::countChannelsForShotID(qint64 shotID)
{
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `channel` FROM `%1` WHERE `shot_id` = '%2' ORDER BY `channel` DESC LIMIT 1")
            .arg(myTableName())
            .arg(shotID),
        ResultSingleColumnValues);
    const QVariantList values = myDao()->theResults();
    return values.isEmpty() ? 0 : values.first().toLongLong();
}

qint64 SoundChannels::countEnabledChannelsForShotID(qint64 shotID)
{
    return countForQuery(QStringLiteral("SELECT COUNT(`pk`) FROM `%1` WHERE `shot_id` = '%2' AND `enabled` = '1'")
                             .arg(myTableName())
                             .arg(shotID));
}

void SoundChannels::cloneChannelsFromShotIDToShotID(qint64 fromShotID, qint64 toShotID)
{
    if (toShotID == 0)
        return;
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `pk` FROM `%1` WHERE `shot_id` = '%2' ").arg(myTableName()).arg(fromShotID),
        ResultSingleColumnValues);
    const QVariantList ids = myDao()->theResults();
    for (const QVariant& id : ids) {
        open(id.toLongLong());
        setPk(0);
        m_row.shot_id = toShotID;
        save();
    }
}

QString SoundChannels::csvStringWithDataFromFieldForShotIDPrefixStr(const QString& column, qint64 shotID,
                                                                    const QString& prefix)
{
    if (RecordColumns::indexOf(columns(), column) < 0) {
        VELL_LOG(QStringLiteral("no column '%1' in `%2`").arg(column, myTableName()));
        return QString();
    }
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `%1` FROM `%2` WHERE `shot_id` = '%3' AND `enabled` = '1' AND "
                                            "`%1` <> '' GROUP BY `%1` ORDER BY `%1`")
                                 .arg(column, myTableName())
                                 .arg(shotID),
                             ResultSingleColumnValues);
    QString text;
    for (const QVariant& value : myDao()->theResults()) {
        const QString item = value.toString();
        if (item.isEmpty())
            continue;
        text = text.isEmpty() ? QStringLiteral("%1 %2").arg(prefix, item)
                              : QStringLiteral("%1, %2 %3").arg(text, prefix, item);
    }
    return text;
}

QString SoundChannels::csvMicrophonesForShotIDPrefixStr(qint64 shotID, const QString& prefix)
{
    return csvStringWithDataFromFieldForShotIDPrefixStr(QStringLiteral("micType"), shotID, prefix);
}

QString SoundChannels::csvSourcesForShotIDPrefixStr(qint64 shotID, const QString& prefix)
{
    return csvStringWithDataFromFieldForShotIDPrefixStr(QStringLiteral("source"), shotID, prefix);
}

bool SoundChannels::hasChannelsWithoutShotUUID()
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1` WHERE `shot_id` <> '0' AND (`shot_uuid` = '' OR "
                                            "`shot_uuid` IS NULL) LIMIT 1")
                                 .arg(myTableName()),
                             ResultSingleColumnValues);
    return !myDao()->theResults().isEmpty();
}

bool SoundChannels::needsDataUpgrade()
{
    if (VellActiveRecord::needsDataUpgrade())
        return true;
    const bool logging = myDao()->loggingEnabled();
    const QStringList fields = fieldNamesArray();
    if (!fields.contains(QLatin1String("shot_uuid"))) {
        if (logging)
            VELL_LOG(QStringLiteral("shot_uuid field is missing"));
        return true;
    }
    if (!fields.contains(QLatin1String("trackHexColor"))) {
        if (logging)
            VELL_LOG(QStringLiteral("trackHexColor field is missing"));
        return true;
    }
    if (hasChannelsWithoutShotUUID()) {
        if (logging)
            VELL_LOG(QStringLiteral("upgrade to populate shot_uuid or delete orphans"));
        return true;
    }
    return false;
}

void SoundChannels::upgradeAllData()
{
    const QStringList fields = fieldNamesArray();
    if (!fields.contains(QLatin1String("shot_uuid")) || !fields.contains(QLatin1String("trackHexColor")))
        addFields({{QStringLiteral("shot_uuid"), QStringLiteral("varchar(17)")},
                   {QStringLiteral("trackHexColor"), QStringLiteral("varchar(6)")}});
    if (hasChannelsWithoutShotUUID()) {
        doQuery(QStringLiteral("UPDATE `sound_channels` SET `shot_uuid` = (SELECT `shot_uuid` FROM `shots` s WHERE "
                               "s.pk=`sound_channels`.shot_id)"));
        doQuery(QStringLiteral("DELETE FROM `sound_channels` WHERE `shot_uuid` = '' OR `shot_uuid` IS NULL"));
    }
    doQuery(QStringLiteral("UPDATE `sound_channels` SET `trackHexColor` = '' WHERE `trackHexColor` IS NULL"));
}
