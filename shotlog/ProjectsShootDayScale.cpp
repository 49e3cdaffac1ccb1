// Shoot days at a project's scale: display texts and their reading, the
// scale lookups, and the conversion of a whole-day project to decimal days.

#include "Projects.h"

#include "VellUtils.h"

#include <limits>

namespace {

// The companion's script breakdown keeps days in a 16-bit range and marks
// days outside the schedule with 32766 and above; scaled days stay below.
constexpr qint64 kBreakdownDayLimit = 32766;
constexpr qint64 kBreakdownDayCap = 32765;

// The tables whose `shootDay` counts the project's days, in the order they
// are converted.
const char* const kScaledTables[] = {"shots",   "script_shootdays", "script_scenes",      "script_notes",
                                     "scripts", "script_cameras",   "script_scenes_more", "script_scene_setups"};
// Kept out of kScaledTables because its days also need a cap and its marker values must not be
// multiplied.
const QLatin1String kBreakdownTable("script_breakdown_shootdays");

// On overflow the signs of the operands pick the limit to return. Zero never overflows, so the
// sign test only sees nonzero operands.
qint64 saturatingProduct(qint64 a, qint64 b)
{
    qint64 product = 0;
    if (!__builtin_mul_overflow(a, b, &product))
        return product;
    return (a < 0) != (b < 0) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

// A sum overflows only when both operands have the same sign, so the sign of `a` alone tells which
// limit was passed.
qint64 saturatingSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return a < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

} // namespace

// Scale 1 means whole days. Zero, negative values and anything else below 10 fall back to it, so
// callers can divide by the result.
qint64 Projects::normalizedShootDayScale(qint64 scale)
{
    return scale < 10 ? 1 : scale;
}

// Counts the digits after the leading one: 10 gives 1 and 100 gives 2.
qint64 Projects::cv_decimalDigitsForShootDayScale(qint64 scale)
{
    if (scale < 10)
        return 0;
    return QString::number(scale).size() - 1;
}

// At scale 100, day 1205 splits into whole 12 and fraction 5, which is padded to two places and
// shown as "12.05"; 1200 has no fraction and shows as "12".
QString Projects::displayStringForShootDayScale(qint64 shootDay, qint64 scale)
{
    const qint64 normalized = normalizedShootDayScale(scale);
    if (normalized == 1)
        return QString::number(shootDay);
    // Unsigned, so that the smallest day has a magnitude too.
    const quint64 magnitude = shootDay < 0 ? 0 - quint64(shootDay) : quint64(shootDay);
    const quint64 whole = magnitude / quint64(normalized);
    const quint64 fraction = magnitude % quint64(normalized);
    // The sign is kept apart because the whole part can be 0: day -5 at scale 10 must show as
    // "-0.5".
    const QString sign = shootDay < 0 ? QStringLiteral("-") : QString();
    if (fraction == 0)
        return sign + QString::number(whole);
    const int places = int(cv_decimalDigitsForShootDayScale(normalized));
    return sign + QString::number(whole) + QLatin1Char('.')
        + QString::number(fraction).rightJustified(places, QLatin1Char('0'));
}

// Accepts a comma or a point as the separator. At scale 100, "12,5" gives whole 12 and fraction
// digits "5", padded to "50", so the day is 1250.
qint64 Projects::shootDayFromDisplayStringScale(const QString& text, qint64 scale)
{
    const qint64 normalized = normalizedShootDayScale(scale);
    QString trimmed = text.trimmed();
    if (normalized == 1)
        return VellUtils::integerValue(trimmed);
    trimmed.replace(QLatin1Char(','), QLatin1Char('.'));
    // The minus is taken off first, so the fraction adds to the magnitude and "-0.5" does not lose
    // its sign with a whole part of 0.
    const bool negative = trimmed.startsWith(QLatin1Char('-'));
    if (negative)
        trimmed.remove(0, 1);
    const QStringList pieces = trimmed.split(QLatin1Char('.'));
    const qint64 whole = VellUtils::integerValue(pieces.first());
    qint64 fraction = 0;
    if (pieces.size() > 1) {
        QString digits;
        for (const QChar c : pieces.at(1)) {
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits += c;
        }
        const int places = int(cv_decimalDigitsForShootDayScale(normalized));
        // Surplus digits are cut, not rounded: "1.259" at scale 100 gives 125.
        fraction = VellUtils::integerValue(digits.left(places).leftJustified(places, QLatin1Char('0')));
    }
    const qint64 day = saturatingSum(saturatingProduct(normalized, whole), fraction);
    // The smallest qint64 has no positive counterpart, so negating it would overflow; the largest
    // value is returned instead.
    return negative ? (day == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -day) : day;
}

qint64 Projects::shootDayScaleForProjectID(qint64 projectID)
{
    if (projectID < 1)
        return 1;
    return normalizedShootDayScale(
        VellUtils::integerValue(valueFromColumnForRecordWithID(QStringLiteral("shootDayScale"), projectID).toString()));
}

qint64 Projects::shootDayScaleForProjectNamed(const QString& name)
{
    return normalizedShootDayScale(
        VellUtils::integerValue(stringForFieldNamedInProjectNamed(QStringLiteral("shootDayScale"), name).toString()));
}

QString Projects::displayStringForShootDayProjectID(qint64 shootDay, qint64 projectID)
{
    return displayStringForShootDayScale(shootDay, shootDayScaleForProjectID(projectID));
}

// Uses the same threshold of 10 as normalizedShootDayScale; rows where the column is NULL do not
// match.
bool Projects::anyProjectUsesScaledShootDays()
{
    return countForQuery(QStringLiteral("SELECT COUNT(`pk`) FROM `%1` WHERE `shootDayScale` >= 10").arg(myTableName()))
        >= 1;
}

// Works only from whole days to a scale of 10 or more. Once the new scale is stored, a second call
// returns false, which keeps the days from being multiplied twice.
bool Projects::convertProjectIDToShootDayScale(qint64 projectID, qint64 scale)
{
    const qint64 newScale = normalizedShootDayScale(scale);
    if (projectID < 1 || newScale == 1 || shootDayScaleForProjectID(projectID) != 1)
        return false;
    const auto hasDayColumns = [this](const QString& table) {
        if (!hasExistingTableNamed(table))
            return false;
        const QStringList columns = fieldNamesArrayForTableNamed(table);
        return columns.contains(QLatin1String("shootDay")) && columns.contains(QLatin1String("project_id"));
    };
    const QString id = QString::number(projectID);
    const QString factor = QString::number(newScale);

    if (!beginTransaction()) {
        endTransaction();
        return false;
    }
    for (const char* name : kScaledTables) {
        const QString table = QLatin1String(name);
        if (hasDayColumns(table)) {
            doQuery(QStringLiteral("UPDATE `%1` SET `shootDay` = `shootDay` * %2 WHERE `project_id` = '%3'")
                        .arg(table, factor, id));
        }
    }
    // Rows at 32766 and above keep their marker value. The others are multiplied and capped: day
    // 4000 at scale 10 would be 40000 and is stored as 32765.
    if (hasDayColumns(kBreakdownTable)) {
        doQuery(QStringLiteral("UPDATE `%1` SET `shootDay` = MIN(`shootDay` * %2, %3) WHERE `project_id` = '%4' AND "
                               "`shootDay` < %5")
                    .arg(kBreakdownTable, factor, QString::number(kBreakdownDayCap), id,
                         QString::number(kBreakdownDayLimit)));
    }
    // Belongs in the same transaction as the day updates: multiplied days read at the old scale
    // would show day 12 as 120.
    doQuery(QStringLiteral("UPDATE `%1` SET `shootDayScale` = '%2' WHERE `pk` = '%3'").arg(myTableName(), factor, id));
    return endTransaction();
}

qint64 Projects::scriptFormatForProjectID(qint64 projectID)
{
    if (projectID < 1)
        return 0;
    return VellUtils::integerValue(valueFromColumnForRecordWithID(QStringLiteral("scriptFormat"), projectID).toString());
}

void Projects::saveScriptFormatForProjectID(qint64 scriptFormat, qint64 projectID)
{
    if (projectID >= 1)
        saveIntegerToTableFieldForRecordWithID(scriptFormat, QStringLiteral("scriptFormat"), projectID);
}
