/*
 * Reads the older snippet table through SQL and hands back either ids or [pk, abbrev, phrase]
 * rows. The object must be woken on a table first; the query methods then fetch into the DAO and
 * return its results, while loadFieldMembers turns the current row into the members. Order texts
 * pass SnippetTables::isKnownOrderText before they become part of a statement, and kind names are
 * escaped.
 */
#include "SnippetsLegacy.h"

#include "SnippetTables.h"
#include "VellDAO.h"

const QStringList& SnippetsLegacy::columnNames()
{
    static const QStringList names = {
        QStringLiteral("pk"),     QStringLiteral("userSort"), QStringLiteral("kind"),
        QStringLiteral("abbrev"), QStringLiteral("phrase"),   QStringLiteral("userEdit"),
        QStringLiteral("lang"),
    };
    return names;
}

void SnippetsLegacy::wakeFromInit()
{
    VellActiveRecord::wakeFromInit();
    wakeTable(QString::fromLatin1(kTableName), QString(), ConnectionSettings::SQLiteDefaults);
}

void SnippetsLegacy::nuInstance()
{
    VellActiveRecord::nuInstance();
    m_kind = QString(QLatin1String(""));
    m_abbrev = QString(QLatin1String(""));
    m_phrase = QString(QLatin1String(""));
    m_lang = QString(QLatin1String(""));
    m_userEdit = true;
}

void SnippetsLegacy::loadFieldMembers()
{
    const QVariantList row = currentRow();
    if (row.isEmpty()) {
        nuInstance();
        return;
    }
    // Values are taken by their place in columnNames, so index 2 is `kind`; index 1, `userSort`,
    // is not loaded. A changed column order must be followed here.
    m_kind = stringAt(row, 2);
    m_abbrev = stringAt(row, 3);
    m_phrase = stringAt(row, 4);
    // Only a 1 marks a snippet the user made in this layout.
    m_userEdit = integerAt(row, 5) == 1;
    m_lang = stringAt(row, 6);
}

QVariantList SnippetsLegacy::idsOfUserEditedRecords()
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1` WHERE `userEdit` = 1 ORDER BY `pk`").arg(myTableName()),
                             ResultSingleColumnValues);
    return myDao()->theResults();
}

QVariantList SnippetsLegacy::snippetsArrayForKindSortBy(const QString& kind, const QString& sortBy)
{
    if (!SnippetTables::isKnownOrderText(sortBy, columnNames()))
        return {};
    // An empty kind adds no condition. The text ends in a space because ORDER BY follows it
    // directly.
    const QString condition =
        kind.isEmpty() ? QString() : QStringLiteral("WHERE `kind` = '%1' ").arg(escape_str(kind));
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk`, `abbrev`, `phrase` FROM `%1` %2ORDER BY %3")
                                 .arg(myTableName(), condition, sortBy),
                             ResultRowsAsArrays);
    return myDao()->theResults();
}

QVariantList SnippetsLegacy::snippetsArrayForKind(const QString& kind)
{
    return snippetsArrayForKindSortBy(kind, QStringLiteral("pk"));
}

QVariantList SnippetsLegacy::idsForKindSortBy(const QString& kind, const QString& sortBy)
{
    if (!SnippetTables::isKnownOrderText(sortBy, columnNames()))
        return {};
    // Snippets with an empty phrase are left out here, while snippetsArrayForKindSortBy keeps
    // them, so the two can differ in length for the same kind.
    QString condition = QStringLiteral("WHERE `phrase` <> ''");
    if (!kind.isEmpty())
        condition += QStringLiteral(" AND `kind` = '%1'").arg(escape_str(kind));
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1` %2 ORDER BY %3").arg(myTableName(), condition, sortBy),
                             ResultSingleColumnValues);
    return myDao()->theResults();
}
