// The upgrade of the project table of a database file: the columns later
// layouts added, identities, upper-case names, names typed with no-break
// spaces and proposed abbreviations.
//
// The test answers YES only for work the upgrade can do, so one run is
// enough: a name whose abbreviation proposal is empty (such as "!!!") does
// not keep asking for an abbreviation, and a name made only of no-break
// spaces is cleaned to the empty name, which the shot log's upgrade of the
// same file then names like every other project without a name.

#include "Projects.h"

#include "Log.h"
#include "VellDAO.h"
#include "VellUtils.h"

namespace {

// No-break space (C2A0) and narrow no-break space (E280AF) in the stored
// UTF-8 text, found without relying on how the engine compares texts.
const char* const kNoBreakSpaceCondition =
    "instr(hex(`production`), 'C2A0') > 0 OR instr(hex(`production`), 'E280AF') > 0 OR "
    "instr(hex(`project_name`), 'C2A0') > 0 OR instr(hex(`project_name`), 'E280AF') > 0";

} // namespace

QList<QStringList> Projects::laterColumnPairs()
{
    return {{QStringLiteral("timecodeFontName"), QStringLiteral("varchar(63)")},
            {QStringLiteral("clapperHingeImageName"), QStringLiteral("varchar(31)")},
            {QStringLiteral("copyright"), QStringLiteral("varchar(63)")},
            {QStringLiteral("project_uuid"), QStringLiteral("varchar(37)")},
            {QStringLiteral("historyEmailBCC"), QStringLiteral("text")},
            {QStringLiteral("historyEmailAddress"), QStringLiteral("text")},
            {QStringLiteral("historyEmailContents"), QStringLiteral("text")},
            {QStringLiteral("clapperHingeOnRight"), QStringLiteral("boolean")},
            {QStringLiteral("scriptForMultiCam"), QStringLiteral("boolean")},
            {QStringLiteral("pdfScriptName"), QStringLiteral("varchar(63)")},
            {QStringLiteral("vividodiListGroups"), QStringLiteral("text")},
            {QStringLiteral("runningTime"), QStringLiteral("double")},
            {QStringLiteral("projectDirector"), QStringLiteral("varchar(127)")},
            {QStringLiteral("scriptBreakdownColors"), QStringLiteral("varchar(127)")},
            {QStringLiteral("project_name"), QStringLiteral("varchar(63)")},
            {QStringLiteral("scriptBreakdownScenePrefix"), QStringLiteral("varchar(15)")},
            {QStringLiteral("scriptBreakdownScannedPdfName"), QStringLiteral("varchar(63)")},
            {QStringLiteral("scriptBreakdownScannedPageCount"), QStringLiteral("float")},
            {QStringLiteral("projectAbbrev"), QStringLiteral("varchar(12)")},
            {QStringLiteral("shootDayScale"), QStringLiteral("integer")},
            {QStringLiteral("scriptFormat"), QStringLiteral("integer")}};
}

bool Projects::needsDataUpgrade()
{
    if (VellActiveRecord::needsDataUpgrade())
        return true;
    QStringList later;
    for (const QStringList& pair : laterColumnPairs())
        later << pair.first();
    if (needToAddFields(later))
        return true;
    const auto hasRowWhere = [this](const QString& condition) {
        doQueryAndFetchResultsAs(
            QStringLiteral("SELECT `pk` FROM `%1` WHERE %2 LIMIT 1").arg(myTableName(), condition),
            ResultSingleColumnValues);
        return !myDao()->theResults().isEmpty();
    };
    if (hasRowWhere(QStringLiteral("`project_uuid` = '' OR `project_uuid` IS NULL"))) {
        VELL_LOG(QStringLiteral("upgrade to populate project_uuid"));
        return true;
    }
    if (hasRowWhere(QStringLiteral("`project_name` = '' OR `project_name` IS NULL"))) {
        VELL_LOG(QStringLiteral("upgrade to populate project_name"));
        return true;
    }
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `production` FROM `%1` WHERE (`projectAbbrev` = '' OR "
                                            "`projectAbbrev` IS NULL) AND `production` <> ''")
                                 .arg(myTableName()),
                             ResultSingleColumnValues);
    const QVariantList unabbreviated = myDao()->theResults();
    for (const QVariant& production : unabbreviated) {
        if (!suggestedAbbrevFromProduction(production.toString()).isEmpty()) {
            VELL_LOG(QStringLiteral("upgrade to populate projectAbbrev"));
            return true;
        }
    }
    if (hasRowWhere(QLatin1String(kNoBreakSpaceCondition))) {
        VELL_LOG(QStringLiteral("upgrade to heal non-breaking-space project names"));
        return true;
    }
    return false;
}

void Projects::upgradeAllData()
{
    addFields(laterColumnPairs());
    for (const char* column : {"production", "project_name", "project_uuid"})
        addIndexToTableForFieldNamed(myTableName(), QLatin1String(column));
    populateUUIDfieldNamedInTableNamed(QStringLiteral("project_uuid"), myTableName());
    doQuery(QStringLiteral("UPDATE %1 SET `project_name` = UPPER(`production`) WHERE `project_name` = '' OR "
                           "`project_name` IS NULL")
                .arg(myTableName()));
    cv_healNonBreakingSpaceNames();
    populateProjectAbbrevs();
}

void Projects::populateProjectAbbrevs()
{
    // Every row, not one per name: rows that share a name each keep their
    // own abbreviation, and none is left asking for one.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk`, `projectAbbrev` FROM `%1` WHERE `production` <> '' "
                                            "ORDER BY `production` ASC, `pk` ASC")
                                 .arg(myTableName()),
                             ResultRowsAsArrays);
    const QVariantList rows = myDao()->theResults();
    for (const QVariant& entry : rows) {
        const QVariantList row = entry.toList();
        if (!trimmedOfBlanks(stringAt(row, 1)).isEmpty())
            continue;
        const qint64 projectID = integerAt(row, 0);
        openWithIntegerID(projectID);
        if (pk() != projectID || m_row.production.isEmpty())
            continue;
        m_row.projectAbbrev = suggestedAbbrevFromProduction(m_row.production);
        save();
    }
}

qint64 Projects::cv_healNonBreakingSpaceNames()
{
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `pk` FROM `%1` WHERE %2").arg(myTableName(), QLatin1String(kNoBreakSpaceCondition)),
        ResultSingleColumnValues);
    const QVariantList ids = myDao()->theResults();
    qint64 healed = 0;
    for (const QVariant& id : ids) {
        const qint64 projectID = id.toLongLong();
        openWithIntegerID(projectID);
        if (pk() != projectID)
            continue;
        const QString clean = trimmedOfBlanks(VellUtils::stringByReplacingNonBreakingSpacesInString(m_row.production));
        if (clean.isEmpty()) {
            // Nothing but invisible spaces: stored as no name at all, which
            // the shot log's upgrade names.
            m_row.production.clear();
            save();
        } else if (const qint64 otherID = cv_projectIDNamedExcludingID(clean, projectID); otherID == 0) {
            m_row.production = clean;
            save();
        } else if (countShotsForProjectWithID(projectID) > countShotsForProjectWithID(otherID)) {
            m_row.production = clean;
            save();
            cv_renameProjectIDToUniqueSuffixOfBase(otherID, clean);
        } else {
            m_row.production = cv_uniqueSuffixedNameForBaseExcludingID(clean, projectID);
            save();
        }
        VELL_LOG(QStringLiteral("healed non-breaking-space project name (pk %1) -> '%2'")
                     .arg(projectID)
                     .arg(m_row.production));
        ++healed;
    }
    return healed;
}

qint64 Projects::cv_projectIDNamedExcludingID(const QString& production, qint64 excludedID)
{
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `pk` FROM `%1` WHERE `production` = '%2' COLLATE NOCASE AND `pk` <> '%3' LIMIT 1")
            .arg(myTableName(), escape_str(production))
            .arg(excludedID),
        ResultSingleColumnValues);
    const QVariantList ids = myDao()->theResults();
    return ids.isEmpty() ? 0 : ids.first().toLongLong();
}

QString Projects::cv_uniqueSuffixedNameForBaseExcludingID(const QString& base, qint64 excludedID)
{
    QString candidate = base;
    for (qint64 counter = 2;
         !isUniqueValueStrForFieldInTableIgnoreRecordID(candidate, QStringLiteral("production"),
                                                         QStringLiteral("projects"), excludedID);
         ++counter)
        candidate = QStringLiteral("%1 (%2)").arg(base).arg(counter);
    return candidate;
}

void Projects::cv_renameProjectIDToUniqueSuffixOfBase(qint64 projectID, const QString& base)
{
    // A second record on the same file, so this one keeps its current row.
    auto other = myDatabasePath().isEmpty() ? VellActiveRecord::make<Projects>()
                                            : VellActiveRecord::makeWithDatabasePath<Projects>(myDatabasePath());
    other->openWithIntegerID(projectID);
    if (other->pk() != projectID)
        return;
    other->setProduction(other->cv_uniqueSuffixedNameForBaseExcludingID(base, projectID));
    other->save();
    VELL_LOG(QStringLiteral("suffixed colliding project (pk %1) -> '%2'").arg(projectID).arg(other->production()));
}
