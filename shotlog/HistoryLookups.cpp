// The gateway's small questions about the takes: the newest take of a
// project, id lists of a project, a day or a take's notes, a take's timing
// columns, and helpers that forward to the timecode utilities or build texts.

#include "History.h"

#include "HistoryQuerySupport.h"
#include "LocalizedStrings.h"
#include "Projects.h"
#include "VellDAO.h"
#include "VellUtils.h"



using namespace HistoryQuerySupport;

namespace {

// The base of the map links; its query keys "q" and "ll" name a place and
// the point to centre on.
const QLatin1String kMapsSearchBase("https://maps.google.com/?");

// Fixed notation with six decimals, so 51.5 becomes "51.500000" and a tiny value never turns into
// an exponent. QString::number ignores the user's locale and writes a dot, which keeps the comma
// free to separate the two coordinates in a link.
QString sixDecimals(double value)
{
    return QString::number(value, 'f', 6);
}

} // namespace

// ---------------------------------------------------------------------------
// One take or one value

qint64 History::idForLastShotInProject(const QString& projectName)
{
    // An empty name leaves the condition out, so the newest take of the whole log is found.
    const QString condition = projectName.isEmpty()
        ? QString()
        : QStringLiteral("WHERE `project_id` = '%1'").arg(idText(idForProjectNamed(projectName)));
    // When no row matches, the answer is an invalid QVariant, which converts to 0, so callers must
    // read 0 as "no take".
    return singleAnswer(*this, QStringLiteral("SELECT `pk` FROM %1 %2 ORDER BY `dateCreated` DESC LIMIT 1")
                                   .arg(myTableNameAndAlias(), condition))
        .toLongLong();
}

qint64 History::idForLastShotInProjectWithSoundRoll(const QString& projectName, const QString& soundRoll)
{
    const QString condition = projectName.isEmpty()
        ? QString()
        : QStringLiteral("AND `project_id` = '%1'").arg(idText(idForProjectNamed(projectName)));
    // The project test opens with AND because the sound roll already holds the WHERE. All three
    // texts go in through one arg call, which fills the markers in a single pass; chained calls
    // would also replace a "%3" that happens to stand in the sound roll's name.
    return singleAnswer(*this, QStringLiteral("SELECT `pk` FROM %1 WHERE `sound_roll` = '%2' %3 "
                                              "ORDER BY `dateCreated` DESC LIMIT 1")
                                   .arg(myTableNameAndAlias(), escape_str(soundRoll), condition))
        .toLongLong();
}

qint64 History::idForLastTakeInProject(const QString& projectName)
{
    // IFNULL lets a NULL column compare as empty text; without it a NULL `cam` would make the test
    // NULL and drop the row. A row with scene "12" and no take number counts, one with neither
    // does not. The brackets around the OR matter because the project test is appended with AND.
    QString condition = QStringLiteral("WHERE IFNULL(`cam`, '') != 'Vividodi' AND "
                                       "(IFNULL(`scene`, '') != '' OR IFNULL(`take`, '') != '')");
    if (!projectName.isEmpty())
        condition += QStringLiteral(" AND `project_id` = '%1'").arg(idText(idForProjectNamed(projectName)));
    return singleAnswer(*this, QStringLiteral("SELECT `pk` FROM %1 %2 ORDER BY `dateCreated` DESC LIMIT 1")
                                   .arg(myTableNameAndAlias(), condition))
        .toLongLong();
}

qint64 History::idForLastChildShotWithMasterShotIDCameraLetter(qint64 masterShotID, const QString& cameraLetter)
{
    // Several takes of one group can carry the same camera letter; the newest one wins, and 0
    // means there is none.
    return singleAnswer(*this, QStringLiteral("SELECT `pk` FROM %1 WHERE `mastershot_id` = '%2' AND `cam` = '%3' "
                                              "ORDER BY `dateCreated` DESC LIMIT 1")
                                   .arg(myTableNameAndAlias(), idText(masterShotID), escape_str(cameraLetter)))
        .toLongLong();
}

qint64 History::idForNewestShot()
{
    return singleAnswer(*this, QStringLiteral("SELECT `pk` FROM %1 ORDER BY `dateCreated` DESC LIMIT 1")
                                   .arg(myTableNameAndAlias()))
        .toLongLong();
}

QString History::mostRecentProjectName()
{
    // The name is read from the project row joined to the newest take, so p and s must stay the
    // aliases that joinedTableName() gives. An empty log yields an empty text.
    return singleAnswer(*this, QStringLiteral("SELECT p.`production` FROM %1 ORDER BY s.`dateCreated` DESC LIMIT 1")
                                   .arg(joinedTableName()))
        .toString();
}

bool History::openNewestShotInProjectNamed(const QString& projectName)
{
    // The QVariant is kept unconverted so that a missing row can be told from an id. An empty
    // project name does not widen the search to the whole log here, as it does in
    // idForLastShotInProject.
    const QVariant id =
        singleAnswer(*this, QStringLiteral("SELECT `pk` FROM %1 WHERE `project_id` = '%2' "
                                           "ORDER BY `dateCreated` DESC LIMIT 1")
                                .arg(myTableNameAndAlias(), idText(idForProjectNamed(projectName))));
    if (!id.isValid()) {
        nuInstance();
        return false;
    }
    open(id.toLongLong());
    return true;
}

QList<ShotTimingRow> History::dateTimeFieldDateForShotID(qint64 shotID)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `timecodeIn`, `timecodeOut`, `dateCreated`, `dateOut`, `fps`, "
                                            "`dropFrame` FROM %1 WHERE `pk` = '%2' LIMIT 1")
                                 .arg(myTableNameAndAlias(), idText(shotID)),
                             ResultRowsAsDictionaries);
    // The rows sit in the shared DAO until the next query, so they are copied out at once. LIMIT 1
    // means the list holds one row, or none when the id is unknown.
    QList<ShotTimingRow> rows;
    for (const QVariant& value : myDao()->theResults()) {
        const QVariantMap map = value.toMap();
        ShotTimingRow row;
        row.timecodeIn = map.value(QStringLiteral("timecodeIn")).toString();
        row.timecodeOut = map.value(QStringLiteral("timecodeOut")).toString();
        row.dateCreated = map.value(QStringLiteral("dateCreated")).toDouble();
        row.dateOut = map.value(QStringLiteral("dateOut")).toDouble();
        row.fps = map.value(QStringLiteral("fps")).toString();
        row.dropFrame = boolFromNumber(map.value(QStringLiteral("dropFrame")));
        rows << row;
    }
    return rows;
}

double History::durationsForProjectNamed(const QString& projectName)
{
    const QString condition = projectName.isEmpty()
        ? QString()
        : QStringLiteral("WHERE `project_id` = '%1'").arg(idText(idForProjectNamed(projectName)));
    // SUM skips NULL durations and gives NULL when no row matches, which reads as 0. The check for
    // an empty list covers a query that brought no row at all.
    const QVariantList values =
        columnValues(*this, QStringLiteral("SELECT SUM(`duration`) FROM %1 %2").arg(myTableNameAndAlias(), condition));
    return values.isEmpty() ? 0 : values.first().toDouble();
}

// ---------------------------------------------------------------------------
// Id lists

QList<qint64> History::recordsForProjectNamedWhereStrOrderByStr(const QString& projectName, const QString& condition,
                                                                const QString& order)
{
    // Condition and order are pasted in as they stand. For all projects the condition follows the
    // table name and must open with WHERE; for a single project it follows the project test and
    // must open with AND. The order has to be a complete ORDER BY clause, and values inside either
    // text must already be escaped.
    if (projectName == NSLocalizedString(QStringLiteral("AllProjects")))
        return idList(*this, QStringLiteral("SELECT `pk` FROM %1 %2 %3").arg(myTableNameAndAlias(), condition, order));
    return idList(*this, QStringLiteral("SELECT `pk` FROM %1 WHERE `project_id` = '%2' %3 %4")
                             .arg(myTableNameAndAlias(), idText(idForProjectNamed(projectName)), condition, order));
}

QList<qint64> History::recordsForProjectNamedOrderByStr(const QString& projectName, const QString& order)
{
    return recordsForProjectNamedWhereStrOrderByStr(projectName, QString(), order);
}

QList<qint64> History::recordsForProjectNamed(const QString& projectName)
{
    // No ORDER BY is sent on this path, so callers must not rely on the order of the ids.
    return recordsForProjectNamedOrderByStr(projectName, QString());
}

QList<qint64> History::recordsForProjectID(qint64 projectID)
{
    // Multi-camera masters are not filtered out here. deleteProjectStatements needs them in the
    // list, or their rows would outlive the project.
    return idList(*this, QStringLiteral("SELECT `pk` FROM %1 WHERE `project_id` = '%2'")
                             .arg(myTableNameAndAlias(), idText(projectID)));
}

QList<qint64> History::shotIDsForShootDaysInProject(const QVariantList& shootDays, const QString& projectName)
{
    return idList(*this, QStringLiteral("SELECT `pk` FROM %1 WHERE `project_id` = '%2' AND `shootDay` IN (%3)")
                             .arg(myTableNameAndAlias(), idText(idForProjectNamed(projectName)),
                                  delimitedStringForDataInArray(shootDays)));
}

QList<qint64> History::projectIDsForDayFromDateDouble(double localMidnight)
{
    // The day ends at the next midnight of the calendar: 23 or 25 hours
    // later across a clock change.
    const double dayEnd = VellUtils::nextLocalMidnightForDateDouble(localMidnight);
    // The range is half open: a take stamped exactly at the next midnight belongs to the next day
    // only. GROUP BY returns each project once, however many takes it has that day.
    return idList(*this, QStringLiteral("SELECT s.`project_id` FROM %1 WHERE s.`dateCreated` >= '%2' AND "
                                        "s.`dateCreated` < '%3' GROUP BY s.`project_id`")
                             .arg(joinedTableName(), momentText(localMidnight), momentText(dayEnd)));
}

QList<qint64> History::noteRecordsForHistoryIDWhere(qint64 shotID, const QString& condition)
{
    // An empty held list is an answer too, meaning no matching notes; only a missing one leads on
    // to the database.
    if (std::optional<QList<qint64>> held = heldNoteIDsForShotIDWhere(shotID, condition))
        return *held;
    if (shotID != 0) {
        // The take's key is bound, as the quoted literal it stands for, so an
        // export that asks once per take compiles the statement once.
        const QString extra = condition.isEmpty() ? QString() : QStringLiteral("AND %1").arg(condition);
        // The condition comes without a leading AND or WHERE. It is pasted in rather than bound,
        // so an OR inside it needs its own brackets: AND binds tighter, and notes of other takes
        // would slip in.
        doQueryWithValuesAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `shotnotes` WHERE `history_id` = ? %1 "
                                                          "ORDER BY `dateCreated` ASC")
                                               .arg(extra),
                                           {idText(shotID)}, ResultSingleColumnValues);
        QList<qint64> ids;
        for (const QVariant& value : myDao()->theResults())
            ids << value.toLongLong();
        return ids;
    }
    // Shot id 0 asks for the notes of every take.
    const QString where = condition.isEmpty() ? QString() : QStringLiteral("WHERE %1").arg(condition);
    return idList(*this, QStringLiteral("SELECT `pk` FROM `shotnotes` %1 ORDER BY `dateCreated` ASC").arg(where));
}

QList<qint64> History::noteRecordsForHistoryID(qint64 shotID)
{
    return noteRecordsForHistoryIDWhere(shotID, QString());
}

QVariantList History::arrayOfUniqueValuesForField(const QString& column)
{
    const bool isProduction = column == QLatin1String("production");
    const QString table = isProduction ? QStringLiteral("`projects`") : myTableNameAndAlias();
    // A column name cannot be bound as a value, so only names from this list reach the SQL text;
    // others return an empty list without a query.
    const QStringList known = isProduction ? QStringList{column} : fieldNamesArray();
    if (column.isEmpty() || !known.contains(column))
        return {};
    // The comparison with '' drops NULL as well, since it then yields NULL instead of true.
    return columnValues(*this, QStringLiteral("SELECT `%1` FROM %2 WHERE `%1` <> '' AND `%1` <> ' ' GROUP BY `%1` "
                                              "ORDER BY `%1`")
                                   .arg(column, table));
}

// ---------------------------------------------------------------------------
// Helpers

QDateTime History::dateForDateWithHourMinute(const QDateTime& date, int hour, int minute)
{
    if (!date.isValid())
        return {};
    // The calendar day is taken in local time, so a UTC moment late in the evening may already
    // fall on the next day.
    const QDate day = date.toLocalTime().date();
    if (hour == 0 && minute == 0)
        return day.startOfDay(Qt::LocalTime); // also on a day whose midnight the clock skips
    // An hour of 24 or a minute of 60 makes the QTime invalid, and Qt then falls back to midnight
    // of the same day.
    return QDateTime(day, QTime(hour, minute), Qt::LocalTime);
}

qint64 History::countFramesForRateStrFromInStrToOutStr(const QString& rate, const QString& in, const QString& out)
{
    // Drop-frame counting follows this gateway's own dropFrame() value, so the result depends on
    // the object's state as well as on the arguments.
    return VellUtils::countFramesForRateStrDropFrameFromInStrToOutStr(rate, dropFrame(), in, out);
}

qint64 History::countFramesForRateStrFromInStr(const QString& rate, const QString& in)
{
    return VellUtils::countFramesForRateStrDropFrameFromInStr(rate, dropFrame(), in);
}

qint64 History::countFramesForRateStrFromStartFramesToEndFrames(const QString& rate, qint64 startFrames,
                                                                qint64 endFrames)
{
    return VellUtils::countFramesForRateStrFromStartFramesToEndFrames(rate, startFrames, endFrames);
}

double History::fpsFromString(const QString& rate)
{
    // Without this case "29DF" would be cut to its leading digits and read as 29.
    const QString text = rate == QLatin1String("29DF") ? QStringLiteral("29.97") : rate.trimmed();
    // The leading number counts, as in "25 fps".
    qsizetype end = 0;
    // A sign is accepted only as the first character. "25 fps" stops at the space and gives 25;
    // "23,976" stops at the comma and gives 23; "1.2.3" is taken whole, fails to convert and gives
    // 0.
    while (end < text.size() && (text.at(end).isDigit() || text.at(end) == QLatin1Char('.')
                                 || (end == 0 && (text.at(0) == QLatin1Char('-') || text.at(0) == QLatin1Char('+')))))
        ++end;
    bool ok = false;
    // The value passes through float, so "29.97" comes back as about 29.9699993. Compare rates
    // with a tolerance, not with ==.
    const float value = text.left(end).toFloat(&ok);
    return ok ? double(value) : 0;
}

QString History::concatPrefixSuffixWithDelimiter(const QString& prefix, const QString& suffix,
                                                 const QString& delimiter)
{
    // Trimming removes the line break left by an empty side, so "A" and "" give "A" without a
    // dangling delimiter, while "A" and "B" with ", " give "A, B".
    const QString joined = (prefix + QLatin1Char('\n') + suffix).trimmed();
    // Line breaks inside either text are replaced too, not just the one added between them.
    return QString(joined).replace(QLatin1Char('\n'), delimiter);
}

QString History::mapsLinkStringForLocationNameLatitudeLongitude(const QString& name, double latitude,
                                                                double longitude)
{
    if (!name.isEmpty()) {
        // The coordinates are formatted apart and then appended, because a percent escape in the
        // name could be mistaken for an arg marker.
        QString link = kMapsSearchBase + QStringLiteral("q=")
            + emailEscapeString(QString(name).replace(QLatin1Char(' '), QLatin1Char('+')));
        // A value that is not a number counts as differing from 0.
        if (latitude != 0 && longitude != 0)
            link += QStringLiteral("&ll=%1,%2").arg(sixDecimals(latitude), sixDecimals(longitude));
        return link;
    }
    // A 0 in either coordinate counts as no position, and without a name there is then nothing to
    // link to.
    if (latitude == 0 || longitude == 0)
        return QString();
    const QString point = sixDecimals(latitude) + QLatin1Char(',') + sixDecimals(longitude);
    // The point is both the search text and the centre: 51.5 and -0.12 give
    // "q=51.500000,-0.120000&ll=51.500000,-0.120000".
    return kMapsSearchBase + QStringLiteral("q=") + point + QStringLiteral("&ll=") + point;
}

bool History::shouldAskToConfirmShootDayForDateStrInProjectNamed(qint64 shootDay, const QString& dayText,
                                                                 const QString& projectName)
{
    Q_UNUSED(shootDay);
    Q_UNUSED(dayText);
    Q_UNUSED(projectName);
    return false;
}
