// Shoot-day replacement in the companion's script tables: the scene
// records, related-scene records, scene and day notes and the shoot-day
// record of one day of a project carried to another day.
//
// This application never creates these tables. Each operation runs as one
// batch on the gateway's connection, so a failing statement leaves the day
// as it was instead of half carried; a table the file lacks is passed over
// rather than failing the batch, since older companion files lack some.

#include "History.h"

#include "HistoryQuerySupport.h"
#include "VellDAO.h"
#include "VellUtils.h"

using namespace HistoryQuerySupport;

namespace {

const QLatin1String kScenes("script_scenes");
const QLatin1String kScenesMore("script_scenes_more");
const QLatin1String kNotes("script_notes");
const QLatin1String kShootDays("script_shootdays");

// The nine fields of a shoot-day record, in table order.
const char* const kDayFields[] = {"callTime",      "lunchTime", "lunchEndTime", "dinnerTime",     "dinnerEndTime",
                                  "wrapTime",      "shootDate", "scenesScheduled", "shootDayLabel"};

// One batch for the life of the object: committed when every statement
// succeeded, rolled back otherwise.
class Batch
{
public:
    // Batches nest: the carry of a scene opens one and calls methods that open their own. For the
    // carry to succeed or fail as a whole, beginTransaction and endTransaction have to work as
    // pairs inside each other.
    explicit Batch(History& history)
        : m_history(history)
    {
        m_history.beginTransaction();
    }
    // Runs on each way out of the enclosing block, early returns included, so no method here calls
    // endTransaction itself.
    ~Batch() { m_history.endTransaction(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    History& m_history;
};

QString text(const QVariantMap& row, const char* key)
{
    return row.value(QLatin1String(key)).toString();
}

// Narrows a selection by one condition with a "?", when its value is given.
void narrow(QString& sql, QVariantList& values, const char* condition, const std::optional<QString>& value)
{
    // No value adds no condition, whereas a given empty text is compared as such. The condition
    // has to open with " AND" and hold exactly one "?", so that text and values stay in step.
    if (!value)
        return;
    sql += QLatin1String(condition);
    values << *value;
}

void setRowShootDay(History& history, const QString& table, qint64 pk, qint64 shootDay)
{
    history.doQueryWithValuesAndFetchResultsAs(QStringLiteral("UPDATE `%1` SET `shootDay` = ? WHERE `pk` = ?").arg(table),
                                               {shootDay, pk}, ResultSingleColumnValues);
}

void deleteRow(History& history, const QString& table, qint64 pk)
{
    history.doQueryWithValuesAndFetchResultsAs(QStringLiteral("DELETE FROM `%1` WHERE `pk` = ?").arg(table), {pk},
                                               ResultSingleColumnValues);
}

} // namespace

qint64 History::cv_dayReplaceTakesLeftForProjectIDShootDayScriptScenePrefix(qint64 projectID, qint64 shootDay,
                                                                            const std::optional<QString>& scriptScene,
                                                                            const std::optional<QString>& prefix)
{
    QString sql = QStringLiteral("SELECT COUNT(`pk`) FROM `shots` WHERE `project_id` = ? AND `shootDay` = ?");
    QVariantList values{projectID, shootDay};
    narrow(sql, values, " AND `scriptScene` = ?", scriptScene);
    // The prefix counts only together with a scene, and no prefix then means "takes without one",
    // not "any": scene "12" alone leaves out a take of scene "12" with prefix "A". IFNULL lets a
    // NULL prefix match the empty text.
    if (scriptScene)
        narrow(sql, values, " AND IFNULL(`scriptPrefixScene`, '') = ?", prefix.value_or(QString()));
    return boundCount(*this, sql, values);
}

// Reads the project id back out of a condition's text. In "`project_id` = '7'" the opening has 16
// characters, so the reading starts at 16, the closing quote stands at 17 and one character, "7",
// is taken. Spaces and backticks must match exactly; without the opening the answer is 0.
qint64 History::cv_dayReplaceProjectIDFromWhereStr(const QString& condition)
{
    static const QString opening = QStringLiteral("`project_id` = '");
    const qsizetype start = condition.indexOf(opening);
    if (start < 0)
        return 0;
    const qsizetype from = start + opening.size();
    const qsizetype end = condition.indexOf(QLatin1Char('\''), from);
    return VellUtils::integerValue(condition.mid(from, end < 0 ? -1 : end - from));
}

// A record moves when the target day has none with the same scene root and prefix; otherwise the
// target's own stays and the source record is deleted. The test for equal days matters: there each
// record would find itself on the target and be deleted.
void History::cv_dayReplaceCarrySceneRecordsForRootPrefixProjectIDFromShootDayToShootDayCopyOnly(
    const std::optional<QString>& sceneRoot, const std::optional<QString>& prefix, qint64 projectID,
    qint64 fromShootDay, qint64 toShootDay, bool copyOnly)
{
    // A copy leaves the scene records where they are: the target day's
    // schedule is its own.
    if (copyOnly || fromShootDay == toShootDay || !hasExistingTableNamed(kScenes))
        return;
    Batch batch(*this);
    QString sql = QStringLiteral("SELECT `pk`, `sceneRoot`, IFNULL(`prefix`, '') AS `prefix` FROM `script_scenes` "
                                 "WHERE `project_id` = ? AND `shootDay` = ?");
    QVariantList values{projectID, fromShootDay};
    narrow(sql, values, " AND `sceneRoot` = ?", sceneRoot);
    if (sceneRoot)
        narrow(sql, values, " AND IFNULL(`prefix`, '') = ?", prefix);
    const QVariantList rows = boundRows(*this, sql, values, ResultRowsAsDictionaries);
    for (const QVariant& value : rows) {
        const QVariantMap row = value.toMap();
        const qint64 pk = row.value(QStringLiteral("pk")).toLongLong();
        // Counted afresh for each row, since an earlier pass may have filled the target. With two
        // records of scene "12" and one prefix going from day 3 to day 5, the first finds 0 and
        // moves; the second then finds 1 and is deleted, so day 5 ends with one.
        const qint64 onTarget = boundCount(*this,
                                           QStringLiteral("SELECT COUNT(`pk`) FROM `script_scenes` WHERE `project_id` = ? "
                                                          "AND `shootDay` = ? AND `sceneRoot` = ? AND "
                                                          "IFNULL(`prefix`, '') = ?"),
                                           {projectID, toShootDay, text(row, "sceneRoot"), text(row, "prefix")});
        if (onTarget == 0)
            setRowShootDay(*this, kScenes, pk, toShootDay);
        else
            deleteRow(*this, kScenes, pk);
    }
}

// Carries the scene records, the related-scene records and the scene notes of a day in one batch.
// The scene root narrows the first two kinds and the prefix the first; the notes go by noteKey
// alone, so a call without it carries the scene notes of the whole day.
void History::cv_dayReplaceCarrySceneRootPrefixNoteKeyProjectIDFromShootDayToShootDayCopyOnly(
    const std::optional<QString>& sceneRoot, const std::optional<QString>& prefix,
    const std::optional<QString>& noteKey, qint64 projectID, qint64 fromShootDay, qint64 toShootDay, bool copyOnly)
{
    if (fromShootDay == toShootDay)
        return;
    Batch batch(*this);
    // With a scene, a prefix not given becomes an empty text, so that only records without a
    // prefix go. The callee would read no value as "any prefix".
    const std::optional<QString> scenePrefix =
        sceneRoot ? std::optional<QString>(prefix.value_or(QString())) : std::nullopt;
    cv_dayReplaceCarrySceneRecordsForRootPrefixProjectIDFromShootDayToShootDayCopyOnly(
        sceneRoot, scenePrefix, projectID, fromShootDay, toShootDay, copyOnly);

    if (hasExistingTableNamed(kScenesMore)) {
        QString sql = QStringLiteral("SELECT `pk`, IFNULL(`sceneRoot`, '') AS `sceneRoot`, IFNULL(`relatedScene`, '') "
                                     "AS `relatedScene`, IFNULL(`relatedSetup`, '') AS `relatedSetup` FROM "
                                     "`script_scenes_more` WHERE `project_id` = ? AND `shootDay` = ?");
        QVariantList values{projectID, fromShootDay};
        if (sceneRoot) {
            // A record belongs to the scene from either side, as its related scene or as its root,
            // so the scene is bound twice.
            sql += QStringLiteral(" AND (`relatedScene` = ? OR `sceneRoot` = ?)");
            values << *sceneRoot << *sceneRoot;
        }
        const QVariantList rows = boundRows(*this, sql, values, ResultRowsAsDictionaries);
        for (const QVariant& value : rows) {
            const QVariantMap row = value.toMap();
            const qint64 pk = row.value(QStringLiteral("pk")).toLongLong();
            const QString rowRoot = text(row, "sceneRoot");
            const qint64 onTarget =
                boundCount(*this,
                           QStringLiteral("SELECT COUNT(`pk`) FROM `script_scenes_more` WHERE `project_id` = ? AND "
                                          "`shootDay` = ? AND IFNULL(`sceneRoot`, '') = ? AND IFNULL(`relatedScene`, "
                                          "'') = ? AND IFNULL(`relatedSetup`, '') = ?"),
                           {projectID, toShootDay, rowRoot, text(row, "relatedScene"), text(row, "relatedSetup")});
            // A record found by its related scene can hang on another root: for scene "12", a
            // record with root "10" and related scene "12" takes the records of scene "10" along,
            // whatever their prefix. Without a scene root this is not needed, as the whole day's
            // scene records went before. In a copy the call returns at once.
            if (sceneRoot && !rowRoot.isEmpty() && rowRoot != *sceneRoot) {
                cv_dayReplaceCarrySceneRecordsForRootPrefixProjectIDFromShootDayToShootDayCopyOnly(
                    rowRoot, std::nullopt, projectID, fromShootDay, toShootDay, copyOnly);
            }
            // A record the target day already has is not doubled: a move drops the source row, and
            // a copy leaves both days alone.
            if (onTarget > 0) {
                if (!copyOnly)
                    deleteRow(*this, kScenesMore, pk);
            } else if (copyOnly) {
                // The row is copied inside the database with just the day replaced. The pk stays
                // out of the column list, as the new row cannot share the source's key.
                doQueryWithValuesAndFetchResultsAs(
                    QStringLiteral("INSERT INTO `script_scenes_more` (`project_id`, `shootDay`, `sceneRoot`, "
                                   "`relatedScene`, `relatedSetup`, `project_uuid`) SELECT `project_id`, ?, "
                                   "`sceneRoot`, `relatedScene`, `relatedSetup`, `project_uuid` FROM "
                                   "`script_scenes_more` WHERE `pk` = ?"),
                    {toShootDay, pk}, ResultSingleColumnValues);
            } else {
                setRowShootDay(*this, kScenesMore, pk, toShootDay);
            }
        }
    }

    if (!hasExistingTableNamed(kNotes))
        return;
    // Notes with the key 'day' are not among these; they travel with the shoot-day record in the
    // last method.
    QString sql = QStringLiteral("SELECT `pk`, `keyStr`, IFNULL(`keyValueStr`, '') AS `keyValueStr` FROM "
                                 "`script_notes` WHERE `project_id` = ? AND `shootDay` = ? AND `keyStr` IN ('scene', "
                                 "'prnote', 'morescene')");
    QVariantList values{projectID, fromShootDay};
    narrow(sql, values, " AND `keyValueStr` = ?", noteKey);
    const QVariantList notes = boundRows(*this, sql, values, ResultRowsAsDictionaries);
    for (const QVariant& value : notes) {
        const QVariantMap note = value.toMap();
        cv_dayReplaceCarryNoteIDKeyStrKeyValueStrProjectIDToShootDayCopyOnly(
            note.value(QStringLiteral("pk")).toLongLong(), text(note, "keyStr"), text(note, "keyValueStr"), projectID,
            toShootDay, copyOnly);
    }
}

// A moved note ends in one of three ways: deleted when the target day has its twin, joined to the
// first note under the same key, or moved as it is. A copy is made only when the target day has
// nothing under that key.
void History::cv_dayReplaceCarryNoteIDKeyStrKeyValueStrProjectIDToShootDayCopyOnly(qint64 noteID,
                                                                                   const QString& keyStr,
                                                                                   const QString& keyValueStr,
                                                                                   qint64 projectID, qint64 toShootDay,
                                                                                   bool copyOnly)
{
    if (!hasExistingTableNamed(kNotes))
        return;
    Batch batch(*this);
    const QVariantList sources = boundRows(*this,
                                           QStringLiteral("SELECT `shootDay`, IFNULL(`noteText`, '') AS `noteText`, "
                                                          "IFNULL(`note_uuid`, '') AS `note_uuid` FROM "
                                                          "`script_notes` WHERE `pk` = ?"),
                                           {noteID}, ResultRowsAsDictionaries);
    if (sources.size() != 1)
        return;
    const QVariantMap source = sources.first().toMap();
    // A note already on the target day would count as its own twin.
    if (source.value(QStringLiteral("shootDay")).toLongLong() == toShootDay)
        return;
    const QString noteText = text(source, "noteText");
    const QString noteUUID = text(source, "note_uuid");

    const QString sameKey = QStringLiteral("`project_id` = ? AND `shootDay` = ? AND `keyStr` = ? AND "
                                           "IFNULL(`keyValueStr`, '') = ?");
    const QVariantList keyValues{projectID, toShootDay, keyStr, keyValueStr};
    // A twin has the same project, day and key, and either the same text or the same UUID. The
    // test "? <> ''" keeps two notes without a UUID from passing as one, and it is why the UUID is
    // bound twice.
    const qint64 twins =
        boundCount(*this,
                   QStringLiteral("SELECT COUNT(`pk`) FROM `script_notes` WHERE %1 AND (IFNULL(`noteText`, '') = ? OR "
                                  "(? <> '' AND `note_uuid` = ?))")
                       .arg(sameKey),
                   keyValues + QVariantList{noteText, noteUUID, noteUUID});
    // boundCount fetches a pk here rather than a count, and the code below reads 0 as "no such
    // note". Of several notes the one with the lowest pk is taken.
    const qint64 target = boundCount(
        *this, QStringLiteral("SELECT `pk` FROM `script_notes` WHERE %1 ORDER BY `pk` LIMIT 1").arg(sameKey), keyValues);

    if (copyOnly) {
        if (target != 0)
            return;
        // The copy gets a UUID of its own. With the source's, a later move between the two days
        // would take them for twins even after their texts had come to differ.
        doQueryWithValuesAndFetchResultsAs(
            QStringLiteral("INSERT INTO `script_notes` (`project_id`, `shootDay`, `keyStr`, `keyValueStr`, "
                           "`noteColorName`, `noteText`, `project_uuid`, `filename`, `note_uuid`) SELECT `project_id`, "
                           "?, `keyStr`, `keyValueStr`, `noteColorName`, `noteText`, `project_uuid`, `filename`, ? "
                           "FROM `script_notes` WHERE `pk` = ?"),
            {toShootDay, stringWithNewUUID(), noteID}, ResultSingleColumnValues);
        return;
    }
    // Twins are tested first because a twin is also a target: the other way round, the same text
    // would be appended a second time. A note "Rain" joined to a different note "Wind" gives
    // "Wind", a line break and "Rain".
    if (twins > 0) {
        deleteRow(*this, kNotes, noteID);
    } else if (target != 0) {
        doQueryWithValuesAndFetchResultsAs(QStringLiteral("UPDATE `script_notes` SET `noteText` = IFNULL(`noteText`, '') "
                                                          "|| char(10) || ? WHERE `pk` = ?"),
                                           {noteText, target}, ResultSingleColumnValues);
        deleteRow(*this, kNotes, noteID);
    } else {
        setRowShootDay(*this, kNotes, noteID, toShootDay);
    }
}

// The day's record moves whole when the target day has none; when both days have one, they are
// merged and the source day's is deleted. The day's notes then follow, each by the rules for a
// moved note, even if there was no record to carry.
void History::cv_dayReplaceMoveDayRecordForProjectIDFromShootDayToShootDay(qint64 projectID, qint64 fromShootDay,
                                                                          qint64 toShootDay)
{
    // Equal days would merge the record into itself and then delete it together with its day.
    if (fromShootDay == toShootDay)
        return;
    Batch batch(*this);
    if (hasExistingTableNamed(kShootDays)) {
        const QString first = QStringLiteral("SELECT `pk` FROM `script_shootdays` WHERE `project_id` = ? AND "
                                             "`shootDay` = ? ORDER BY `pk` LIMIT 1");
        const qint64 target = boundCount(*this, first, {projectID, toShootDay});
        const qint64 source = boundCount(*this, first, {projectID, fromShootDay});
        if (source != 0 && target == 0) {
            doQueryWithValuesAndFetchResultsAs(QStringLiteral("UPDATE `script_shootdays` SET `shootDay` = ? WHERE "
                                                              "`project_id` = ? AND `shootDay` = ?"),
                                               {toShootDay, projectID, fromShootDay}, ResultSingleColumnValues);
        } else if (source != 0) {
            // The target keeps every field it has; an empty one takes the source's.
            QStringList assignments;
            for (const char* field : kDayFields) {
                // Each "%1" is the same field, and each field brings one "?" for the source
                // record. An empty callTime on the target takes the source's "07:00", while an
                // existing "08:00" stays.
                assignments << QStringLiteral("`%1` = CASE WHEN IFNULL(`%1`, '') = '' THEN (SELECT `%1` FROM "
                                              "`script_shootdays` WHERE `pk` = ?) ELSE `%1` END")
                                   .arg(QLatin1String(field));
            }
            QVariantList values;
            // One source id per field, then the target: nine fields make ten values. The number
            // comes from the assignments, so a field added to kDayFields brings its own value.
            for (qsizetype i = 0; i < assignments.size(); ++i)
                values << source;
            values << target;
            doQueryWithValuesAndFetchResultsAs(
                QStringLiteral("UPDATE `script_shootdays` SET %1 WHERE `pk` = ?").arg(assignments.join(QStringLiteral(", "))),
                values, ResultSingleColumnValues);
            // The merge has to come first, because its subselects read the source row that is
            // deleted here.
            doQueryWithValuesAndFetchResultsAs(
                QStringLiteral("DELETE FROM `script_shootdays` WHERE `project_id` = ? AND `shootDay` = ?"),
                {projectID, fromShootDay}, ResultSingleColumnValues);
        }
    }

    if (!hasExistingTableNamed(kNotes))
        return;
    const QVariantList notes = boundRows(*this,
                                         QStringLiteral("SELECT `pk`, IFNULL(`keyValueStr`, '') AS `keyValueStr` FROM "
                                                        "`script_notes` WHERE `project_id` = ? AND `shootDay` = ? AND "
                                                        "`keyStr` = 'day'"),
                                         {projectID, fromShootDay}, ResultRowsAsDictionaries);
    for (const QVariant& value : notes) {
        const QVariantMap note = value.toMap();
        cv_dayReplaceCarryNoteIDKeyStrKeyValueStrProjectIDToShootDayCopyOnly(
            note.value(QStringLiteral("pk")).toLongLong(), QStringLiteral("day"), text(note, "keyValueStr"), projectID,
            toShootDay, false);
    }
}
