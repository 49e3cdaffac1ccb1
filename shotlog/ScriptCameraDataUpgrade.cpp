// The upgrade of the camera rows: later columns, identity links, the
// cameras' labels and colours from their MultiCam slate field rows, and the
// repair of rows whose project does not match their take's.

#include "ScriptCameraData.h"

#include "HistoryUtilsEncoders.h"
#include "Log.h"
#include "VellDAO.h"

namespace {

// Rows whose project identity is not their take's (rows without a take are left out).
const char* const kMismatchedProjectJoin =
    "FROM `script_cameras` c JOIN `shots` s ON s.pk=c.shot_id WHERE c.`project_uuid` <> s.`project_uuid`";

} // namespace

// The condition becomes part of the statement as it is, so it must be fixed text and never a
// caller's value. The query replaces the results held by the DAO; copy any that are still needed
// before calling this.
bool ScriptCameraData::hasRowWhere(const QString& condition)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1` WHERE %2 LIMIT 1").arg(myTableName(), condition),
                             ResultSingleColumnValues);
    return !myDao()->theResults().isEmpty();
}

bool ScriptCameraData::needsDataUpgrade()
{
    if (VellActiveRecord::needsDataUpgrade()) {
        VELL_LOG(QStringLiteral("upgrade for ScriptCameraData super"));
        return true;
    }
    QStringList later;
    for (const QStringList& pair : laterColumnPairs())
        later << pair.first();
    // The columns are checked before any row is, because the conditions further down name
    // `project_uuid`, `shot_uuid` and `camLabel`, which a table of the first layout does not have.
    if (needToAddFields(later)) {
        VELL_LOG(QStringLiteral("upgrade to add fields"));
        return true;
    }
    if (count() == 0)
        return false;
    if (hasRowWhere(QStringLiteral("(`project_uuid` = '' OR `project_uuid` IS NULL) AND `project_id` <> '0'"))) {
        VELL_LOG(QStringLiteral("upgrade to populate project_uuid"));
        return true;
    }
    if (hasRowWhere(QStringLiteral("(`shot_uuid` = '' OR `shot_uuid` IS NULL) AND `shot_id` <> '0'"))) {
        VELL_LOG(QStringLiteral("upgrade to populate shot_uuid"));
        return true;
    }
    if (hasRowWhere(QStringLiteral("(`camLabel` = '' OR `camLabel` IS NULL) AND `shot_id` <> '0'"))) {
        VELL_LOG(QStringLiteral("upgrade to populate camLabel"));
        return true;
    }
    // A comparison with NULL is never true, so a row whose project text is NULL on either side is
    // no mismatch here. Empty texts on the camera row have been caught further up.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT c.`pk` %1 LIMIT 1").arg(QLatin1String(kMismatchedProjectJoin)),
                             ResultSingleColumnValues);
    if (!myDao()->theResults().isEmpty()) {
        VELL_LOG(QStringLiteral("upgrade to repair `project_uuid` and `project_id`"));
        return true;
    }
    return false;
}

void ScriptCameraData::upgradeAllData()
{
    // Must come first: the indexes and all the updates below use columns that an older table gets
    // only here.
    addFields(laterColumnPairs());
    for (const char* column : {"project_uuid", "noprint", "shot_uuid", "cam_filename"})
        addIndexToTableForFieldNamed(myTableName(), QLatin1String(column));
    // The added column is NULL in existing rows, and the print and no-print lists compare with 0
    // and 1, so these rows would be in neither. They become prints.
    doQuery(QStringLiteral("UPDATE `%1` SET `noprint` = '0' WHERE `noprint` IS NULL").arg(myTableName()));
    // Rows without a project go before the identity texts are filled in, as there is no project to
    // take one from.
    doQuery(QStringLiteral("DELETE FROM `%1` WHERE `project_id` = '0'").arg(myTableName()));
    populateRelatedProjectUUID();
    // The check only decides whether the update runs. Once a single row lacks its text, the
    // statement sets it anew on all rows, from the take each one names.
    if (hasRowWhere(QStringLiteral("`shot_id` <> '0' AND (`shot_uuid` = '' OR `shot_uuid` IS NULL)")))
        doQuery(QStringLiteral("UPDATE `%1` SET `shot_uuid` = (SELECT `shot_uuid` FROM `shots` s WHERE "
                               "s.pk=`%1`.shot_id)")
                    .arg(myTableName()));
    doQuery(QStringLiteral("UPDATE `%1` SET `cam_filename` = '' WHERE `cam_filename` IS NULL").arg(myTableName()));
    if (hasRowWhere(QStringLiteral("`camLabel` = '' OR `camLabel` IS NULL")))
        relabelCamerasFromMultiCamFields();
    // Comes last because it compares project texts, which have to be filled in by then.
    repairProjectLinks();
}

// Goes through the letters A to Z, looks up the slate field of each and gives its label and colour
// to all rows of that letter, including those already labelled. Letters without a field keep what
// they have.
void ScriptCameraData::relabelCamerasFromMultiCamFields()
{
    for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
        const QString fieldName = HistoryUtils::multiCamFieldNameForCamLetter(QString(QChar(letter)));
        doQueryAndFetchResultsAs(
            QStringLiteral("SELECT `fieldsubtext`, `label_default` FROM `textfields` WHERE `name` = '%1' LIMIT 1")
                .arg(escape_str(fieldName)),
            ResultRowsAsArrays);
        const QVariantList rows = myDao()->theResults();
        if (rows.isEmpty())
            continue;
        const QVariantList field = rows.first().toList();
        // The values stand between quotes in the text, hence the escaping. Passing all four to one
        // arg() call matters too: a label that happens to contain "%3" is not filled in again, as
        // it would be with chained calls.
        doQuery(QStringLiteral("UPDATE `%1` SET `camLabel` = '%2', `colorName` = '%3' WHERE `cam_letter` = '%4'")
                    .arg(myTableName(), escape_str(stringAt(field, 0)), escape_str(sixDigitColor(stringAt(field, 1))),
                         QString(QChar(letter))));
    }
}

// The take is the authority: its project id and text are copied to the camera row, never the other
// way.
void ScriptCameraData::repairProjectLinks()
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT c.`pk` AS `pk`, s.`project_id` AS `project_id`, s.`project_uuid` "
                                            "AS `project_uuid` %1")
                                 .arg(QLatin1String(kMismatchedProjectJoin)),
                             ResultRowsAsDictionaries);
    // The list is copied before the loop, since opening and saving rows runs further queries on
    // the same DAO and would replace the results being walked through.
    const QVariantList mismatched = myDao()->theResults();
    if (mismatched.isEmpty())
        return;
    VELL_LOG(QStringLiteral("Repairing data for '%1' records").arg(mismatched.size()));
    for (const QVariant& entry : mismatched) {
        const QVariantMap link = entry.toMap();
        // The whole row is loaded first because save() writes all 22 columns; only the two project
        // members differ when it goes back.
        openWithIntegerID(link.value(QStringLiteral("pk")).toLongLong());
        m_row.project_id = link.value(QStringLiteral("project_id")).toLongLong();
        m_row.project_uuid = link.value(QStringLiteral("project_uuid")).toString();
        save();
    }
}
