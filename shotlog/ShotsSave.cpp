// The whole-row save of a take and the rules that make a take ready for it.

#include "Shots.h"

#include "VellUtils.h"

#include <QDateTime>

namespace {

QString withoutPlaceholderName(const QString& fileName)
{
    // The companion app once stored "ee" for a file name it had not been given.
    return fileName == QLatin1String("ee") ? QString() : fileName;
}

} // namespace

void Shots::normaliseForSave()
{
    if (m_row.shot_uuid.isEmpty())
        m_row.shot_uuid = stringWithNewUUID();
    if (m_row.project_id > 0)
        m_row.project_uuid = uuidForProjectID(m_row.project_id);
    if (m_row.mastershot_id != 0 && m_row.mastershot_uuid.isEmpty())
        m_row.mastershot_uuid = valueFromColumnForRecordWithID(QStringLiteral("shot_uuid"), m_row.mastershot_id).toString();

    if (m_row.dateCreated != 0)
        m_row.dateCreated = VellUtils::sanityCheckedTimeInterval(m_row.dateCreated);
    else
        m_row.dateCreated = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    if (m_row.duration == 0 && m_row.dateOut > 0 && m_row.dateOut != m_row.dateCreated)
        m_row.duration = m_row.dateOut - m_row.dateCreated;

    m_row.pictureFilename = withoutPlaceholderName(m_row.pictureFilename);
    m_row.soundFile1 = withoutPlaceholderName(m_row.soundFile1);
    m_row.soundFile2 = withoutPlaceholderName(m_row.soundFile2);
    if (m_row.cameraColor.size() < 6)
        m_row.cameraColor.clear();
    m_row.userBits.replace(QLatin1Char('O'), QLatin1Char('0'));
    clearMultiCamFields();

    m_row.shotIndicators = indicatorsForStart(m_row.shotIndicators, m_row.dateCreated);
    m_row.interiorIndicator = m_row.shotIndicators & IndicatorInterior;
    m_row.exteriorIndicator = m_row.shotIndicators & IndicatorExterior;
    m_row.nightIndicator = m_row.shotIndicators & IndicatorNight;
    m_row.soundIndicator = m_row.shotIndicators & IndicatorMOS;
}

void Shots::save()
{
    const qint64 recordID = pk();
    normaliseForSave();
    if (recordID <= 0)
        refreshTimeZoneInfo(); // a new take records the zone it was first stored in

    // What is written: the scene trimmed, jammedTimecodeStr never.
    ShotRow stored = m_row;
    stored.scene = sceneWithoutBlanks(m_row.scene);
    QStringList names;
    QVariantList values;
    for (const auto& column : columns()) {
        if (qstrcmp(column.name, "jammedTimecodeStr") == 0)
            continue;
        names << QLatin1String(column.name);
        values << column.stored(stored);
    }
    saveRowValues(names, values);
    updateNoteCountForID(pk());
}
