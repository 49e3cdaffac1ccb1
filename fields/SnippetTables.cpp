/*
 * Holds the SQL helpers for the groups and links tables, run through whatever record the caller
 * passes in and so on that record's connection. Order texts are taken apart word by word and
 * compared with a list of columns before a caller puts them into a statement. The queries replace
 * the record's current results, so the group look-ups copy their rows out before returning.
 */
#include "SnippetTables.h"

#include "VellActiveRecord.h"
#include "VellDAO.h"

#include "Log.h"

#include <algorithm>
#include <utility>

namespace SnippetTables {

namespace {

// The column of one order term's first word: `x`, x, upper(x) or lower(x).
QString termColumn(QString word)
{
    for (const char* function : {"upper(", "lower("}) {
        if (word.startsWith(QLatin1String(function), Qt::CaseInsensitive) && word.endsWith(QLatin1Char(')'))) {
            // Both prefixes have 6 characters and the closing bracket makes 7 to drop:
            // `upper(phrase)` has 13, so 6 are kept from position 6, giving phrase. One layer
            // comes off; a nested call stays and matches no column.
            word = word.mid(6, word.size() - 7);
            break;
        }
    }
    if (word.size() > 2 && word.startsWith(QLatin1Char('`')) && word.endsWith(QLatin1Char('`')))
        word = word.mid(1, word.size() - 2);
    return word;
}

// Reads the words from left to right and accepts the term only if none is left over: `phrase
// COLLATE NOCASE DESC` moves i from 1 to 3 to 4, the word count. A space inside the brackets
// splits the column and gets the term refused.
bool isKnownTerm(const QString& term, const QStringList& columns)
{
    const QStringList words = term.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty() || !columns.contains(termColumn(words.first()), Qt::CaseInsensitive))
        return false;
    qsizetype i = 1;
    if (i < words.size() && words.at(i).compare(QLatin1String("COLLATE"), Qt::CaseInsensitive) == 0) {
        static const QStringList collations = {QStringLiteral("NOCASE"), QStringLiteral("BINARY"),
                                               QStringLiteral("RTRIM")};
        if (i + 1 >= words.size() || !collations.contains(words.at(i + 1), Qt::CaseInsensitive))
            return false;
        i += 2;
    }
    if (i < words.size() && (words.at(i).compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0
                             || words.at(i).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0))
        ++i;
    return i == words.size();
}

} // namespace

bool isKnownOrderText(const QString& order, const QStringList& columns)
{
    // split() keeps empty parts, so an empty text or a trailing comma yields an empty term, which
    // is refused.
    const QStringList terms = order.split(QLatin1Char(','));
    const bool known = std::all_of(terms.begin(), terms.end(),
                                   [&columns](const QString& term) { return isKnownTerm(term.trimmed(), columns); });
    if (!known)
        VELL_LOG(QStringLiteral("ERROR: order '%1' names no column of the snippet tables").arg(order));
    return known;
}

void deleteLinksWhere(VellActiveRecord& record, const QString& condition)
{
    if (!record.hasExistingTableNamed(QString::fromLatin1(kLinksTable)))
        return;
    record.doQuery(QStringLiteral("DELETE FROM `%1` WHERE %2").arg(QLatin1String(kLinksTable), condition));
}

void deleteAllLinks(VellActiveRecord& record)
{
    if (!record.hasExistingTableNamed(QString::fromLatin1(kLinksTable)))
        return;
    record.deleteAllFromTableNamedVacuum(QString::fromLatin1(kLinksTable), true);
}

QList<std::pair<qint64, QString>> groups(VellActiveRecord& record)
{
    record.doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `pk`, `name` FROM `%1` ORDER BY `pk`").arg(QLatin1String(kGroupsTable)),
        ResultRowsAsArrays);
    QList<std::pair<qint64, QString>> out;
    for (const QVariant& row : std::as_const(record.myDao()->theResults())) {
        const QVariantList cells = row.toList();
        out.append({cells.value(0).toLongLong(), cells.value(1).toString()});
    }
    return out;
}

QString visibleCondition(VellActiveRecord& record)
{
    if (!record.fieldNamesArrayForTableNamed(QString::fromLatin1(kGroupsTable)).contains(QLatin1String("hidden")))
        return QStringLiteral("1");
    // In SQL, NULL <> 1 is NULL and selects nothing, so without IFNULL a group whose flag was
    // never set would drop out of the lists.
    return QStringLiteral("IFNULL(`hidden`, 0) <> 1");
}

QStringList visibleGroupNames(VellActiveRecord& record)
{
    const QString condition = visibleCondition(record);
    record.doQueryAndFetchResultsAs(QStringLiteral("SELECT `name` FROM `%1` WHERE %2 ORDER BY `userSort`")
                                        .arg(QLatin1String(kGroupsTable), condition),
                                    ResultSingleColumnValues);
    QStringList names;
    for (const QVariant& value : std::as_const(record.myDao()->theResults()))
        names << value.toString();
    return names;
}

} // namespace SnippetTables
