// The queries through which the export reads the matches: the clip lists it
// walks, the takes and notes of one clip, and the keyword and person
// sequences with their counts.
//
// Every query is one statement on the main database. Note texts are compared
// exactly, as SQLite compares text by default. Where rows are grouped and
// ordered by a time, the group's earliest time orders it, and equal times
// fall back to the key, so an export lists its material in the same order
// every time.
//
// While an export holds the answers, each per-clip question is answered
// from one statement over the whole table: the per-clip statement with the
// clip's key as the first GROUP BY and ORDER BY term instead of a bound
// condition, so every clip's rows come out grouped and ordered as its own
// statement gives them. The conditions `clip_id` = ? and `pk` = ? hold only
// for rows whose key is stored as an integer (the column's affinity makes
// the bound text a number), so the whole-table statements keep those rows
// alone.

#include "ClipLogMatches.h"

#include "HeldAnswers.h"
#include "HeldMatchTable.h"
#include "LocalizedStrings.h"
#include "VellDAO.h"

namespace {

QString number(qint64 value)
{
    return QString::number(value);
}

// Match m overlaps match p: it starts no later than p ends and ends after p
// starts.
QString overlapOf(const char* m, const char* p)
{
    return QStringLiteral("%1.`startDate` <= %2.`endDate` AND %1.`endDate` > %2.`startDate`")
        .arg(QLatin1String(m), QLatin1String(p));
}

QString countWhereType(qint64 matchType)
{
    return QStringLiteral("SELECT COUNT(`pk`) FROM `clip_log_matches` WHERE `matchType` = '%1'").arg(number(matchType));
}

// The pairs of a person (p, type 2) with the matches m of a type on the
// same clip that overlap it; n is the person's note, mn (when asked for)
// m's note.
enum class OtherNote { Omitted, Joined };

QString personPairsFromWhere(qint64 matchType, OtherNote otherNote = OtherNote::Omitted)
{
    const QString otherJoin = otherNote == OtherNote::Joined
        ? QStringLiteral("LEFT JOIN `shotnotes` mn ON mn.`pk` = m.`note_id` ")
        : QString();
    return QStringLiteral("FROM `clip_log_matches` p JOIN `clip_log_matches` m ON m.`clip_id` = p.`clip_id` "
                          "JOIN `shotnotes` n ON n.`pk` = p.`note_id` %1"
                          "WHERE p.`matchType` = '%2' AND m.`matchType` = '%3' AND %4")
        .arg(otherJoin, number(ClipLogMatches::PersonList), number(matchType), overlapOf("m", "p"));
}

QString keywordGroupsSql(qint64 matchType, qint64 minimum)
{
    return QStringLiteral("SELECT n.`note` FROM `shotnotes` n JOIN `clip_log_matches` m ON n.`pk` = m.`note_id` "
                          "WHERE m.`matchType` = '%1' GROUP BY n.`note` HAVING COUNT(m.`pk`) >= %2 "
                          "ORDER BY n.`note`")
        .arg(number(matchType), number(minimum));
}

QString personGroupsSql(qint64 matchType, qint64 minimum)
{
    return QStringLiteral("SELECT n.`note` %1 GROUP BY n.`note` HAVING COUNT(*) >= %2 ORDER BY n.`note`")
        .arg(personPairsFromWhere(matchType), number(minimum));
}

// The note matches of a type whose note n meets the condition, by their
// start.
QString noteMatchesSql(const QString& columns, qint64 matchType, const QString& noteCondition)
{
    return QStringLiteral("SELECT %1 FROM `clip_log_matches` m JOIN `shotnotes` n ON n.`pk` = m.`note_id` "
                          "WHERE m.`matchType` = '%2' AND %3 ORDER BY m.`startDate`, m.`pk`")
        .arg(columns, number(matchType), noteCondition);
}

QString keywordCondition(const QString& escapedKeyword)
{
    return QStringLiteral("n.`note` = '%1'").arg(escapedKeyword);
}

// What a keyword sequence reads of a match, from this column on.
const QString kKeywordMatchColumns = QStringLiteral("m.`pk`, m.`clip_id`, m.`startDate`, m.`endDate`, n.`note`");

KeywordMatchData keywordMatch(qint64 matchType, const QVariantList& values, int first)
{
    return {matchType, values.value(first).toLongLong(), values.value(first + 1).toLongLong(),
            values.value(first + 2).toDouble(), values.value(first + 3).toDouble(), values.value(first + 4).toString()};
}

// Distinct values of one column of a clip's rows, earliest first. The
// clip's key (and any other value) is bound, as the quoted literal it
// replaces, so the statement is compiled once for all clips of an export.
QString distinctForClipSql(const char* column, const QString& condition = QString())
{
    return QStringLiteral("SELECT `%1` FROM `clip_log_matches` WHERE `clip_id` = ?%2 GROUP BY `%1` "
                          "ORDER BY MIN(`startDate`), `%1`")
        .arg(QLatin1String(column), condition);
}

// One clip id per clip with a row of the condition, by the clip's start.
QString clipsWithRowsSql(const QString& condition)
{
    return QStringLiteral("SELECT `clip_id` FROM `clip_log_matches` WHERE %1 GROUP BY `clip_id` "
                          "ORDER BY MIN(`startDate`), `clip_id`")
        .arg(condition);
}

} // namespace

// ---------------------------------------------------------------------------
// Answers held for an export
// ---------------------------------------------------------------------------

struct ClipLogMatches::Held {
    explicit Held(ClipLogMatches& record)
        : answers(record)
    {
    }
    HeldAnswers answers;
    // Read on the first question; nothing when it cannot be held.
    bool tableRead = false;
    std::optional<HeldMatchTable> table;
    std::optional<HeldMatchTable> offeredTable;
    VellDAO::ReadStamp offeredAt;
    std::optional<QHash<qint64, QList<qint64>>> shotsByClip;
    std::optional<QHash<qint64, QList<qint64>>> notesByClip;
    // By match type.
    QHash<qint64, std::optional<QHash<qint64, QList<qint64>>>> typedNotesByClip;
    std::optional<QHash<qint64, QList<NoteMatchData>>> noteDataByClip;
    std::optional<QHash<qint64, QList<PersonTitleData>>> peopleByMatch;
    // By the type of the match.
    QHash<qint64, std::optional<QHash<qint64, QList<PersonTitleData>>>> peopleByTypedMatch;
    // By match type, each type's note matches by their note's text as stored.
    QHash<qint64, std::optional<QHash<QByteArray, QList<KeywordMatchData>>>> keywordMatchesByType;
    std::optional<bool> textIsUtf8;
};

namespace {

// distinctForClipSql for every clip at once.
QString distinctByClipSql(const char* column)
{
    return QStringLiteral("SELECT `clip_id`, `%1` FROM `clip_log_matches` WHERE typeof(`clip_id`) = 'integer' "
                          "GROUP BY `clip_id`, `%1` ORDER BY `clip_id`, MIN(`startDate`), `%1`")
        .arg(QLatin1String(column));
}

// The held answer in slot: made from the held table when there is one,
// else as HeldAnswers::answer gives it, with its statement made only when it
// is first read: the per-clip and per-match questions are asked once for
// every clip or match.
template <class Answer, class TableOf, class FromTable, class MakeSql, class Shape>
const Answer* heldAnswer(HeldAnswers& answers, std::optional<Answer>& slot, TableOf tableOf, FromTable fromTable,
                         MakeSql makeSql, Shape shape)
{
    if (slot && answers.isCurrent())
        return &*slot;
    if (const HeldMatchTable* table = tableOf()) {
        slot = fromTable(*table);
        return &*slot;
    }
    return answers.answer(slot, makeSql(), shape);
}

bool isUtf8(const QVariantList& rows)
{
    return rows.size() == 1 && rows.first().toList().value(0).toString() == QLatin1String("UTF-8");
}

// The people of a match, at most this many.
constexpr qsizetype kPeoplePerMatch = 10;

// personTitleDataForMatchID's statement for every match at once, or for
// those of a further condition on the match a.
QString peopleByMatchSql(const QString& matchCondition)
{
    return QStringLiteral("SELECT a.`pk`, n.`note` AS personName, MIN(MAX(a.`startDate`, p.`startDate`)) AS "
                          "personStartDate FROM `clip_log_matches` a JOIN `clip_log_matches` p ON p.`clip_id` = "
                          "a.`clip_id` JOIN `shotnotes` n ON n.`pk` = p.`note_id` "
                          "WHERE p.`matchType` = '%1' AND %2%3 "
                          "GROUP BY a.`pk`, n.`note` ORDER BY a.`pk`, personStartDate, personName")
        .arg(number(ClipLogMatches::PersonList), overlapOf("a", "p"), matchCondition);
}

QHash<qint64, QList<PersonTitleData>> peopleByMatch(const QVariantList& rows)
{
    QHash<qint64, QList<PersonTitleData>> byMatch =
        HeldAnswers::listsByFirstColumn<PersonTitleData>(rows, [](const QVariantList& values) {
            return PersonTitleData{values.value(1).toString(), values.value(2).toDouble()};
        });
    for (QList<PersonTitleData>& people : byMatch) {
        if (people.size() > kPeoplePerMatch)
            people.resize(kPeoplePerMatch);
    }
    return byMatch;
}

} // namespace

bool ClipLogMatches::holdAnswersForReading()
{
    m_held = std::make_shared<Held>(*this);
    return m_held->answers.isCurrent();
}

void ClipLogMatches::offerHeldTable(HeldMatchTable table, const VellDAO::ReadStamp& stamp)
{
    if (!m_held || m_held->tableRead)
        return;
    m_held->offeredTable = std::move(table);
    m_held->offeredAt = stamp;
}

void ClipLogMatches::releaseAnswersForReading()
{
    m_held.reset();
}

ClipLogMatches::Held* ClipLogMatches::heldAnswers()
{
    return HeldAnswers::whileCurrent(m_held);
}

// The table is read in the state of the file the held answers were read in:
// the encoding's answer, read through them, ties them to that state first.
// Only a file keeping its text as UTF-8 keeps the bytes a statement's text has.
const HeldMatchTable* ClipLogMatches::heldTable(Held& held)
{
    if (!held.tableRead) {
        const bool* utf8 = held.answers.answer(held.textIsUtf8, QStringLiteral("PRAGMA encoding"), isUtf8);
        if (!utf8)
            return nullptr;
        held.tableRead = true;
        const std::optional<VellDAO::ReadStamp> before = myDao()->readStamp();
        if (*utf8 && held.offeredTable && before == held.offeredAt)
            held.table = std::move(held.offeredTable);
        else if (*utf8)
            held.table = HeldMatchTable::read(*myDao());
        held.offeredTable.reset();
        if (!before || myDao()->readStamp() != before)
            held.table.reset();
    }
    return held.table && held.answers.isCurrent() ? &*held.table : nullptr;
}

QList<qint64> ClipLogMatches::idsForQuery(const QString& sql, const QVariantList& values)
{
    if (values.isEmpty())
        doQueryAndFetchResultsAs(sql, ResultSingleColumnValues);
    else
        doQueryWithValuesAndFetchResultsAs(sql, values, ResultSingleColumnValues);
    QList<qint64> ids;
    for (const QVariant& value : myDao()->theResults())
        ids << value.toLongLong();
    return ids;
}

QStringList ClipLogMatches::textsForQuery(const QString& sql)
{
    doQueryAndFetchResultsAs(sql, ResultSingleColumnValues);
    QStringList texts;
    for (const QVariant& value : myDao()->theResults())
        texts << value.toString();
    return texts;
}

QString ClipLogMatches::joinedTrimmed(const QStringList& texts)
{
    return texts.join(QLatin1Char('\n')).trimmed();
}

// ---------------------------------------------------------------------------
// Clip lists
// ---------------------------------------------------------------------------

QList<qint64> ClipLogMatches::allClipIDs()
{
    return idsForQuery(QStringLiteral("SELECT `pk` FROM `clips` ORDER BY `matchDate` ASC, `pk` ASC"));
}

QList<qint64> ClipLogMatches::clipIDsForShotsNotNotes()
{
    if (Held* held = heldAnswers()) {
        if (const HeldMatchTable* table = heldTable(*held))
            return table->clipsWithRowsOf(HeldMatchTable::Column::Shot);
    }
    return idsForQuery(clipsWithRowsSql(QStringLiteral("`shot_id` != 0 AND `note_id` = 0")));
}

QList<qint64> ClipLogMatches::clipIDsForNotesNotShots()
{
    if (Held* held = heldAnswers()) {
        if (const HeldMatchTable* table = heldTable(*held))
            return table->clipsWithRowsOf(HeldMatchTable::Column::Note);
    }
    return idsForQuery(clipsWithRowsSql(QStringLiteral("`note_id` != 0 AND `shot_id` = 0")));
}

QList<qint64> ClipLogMatches::clipIDsForUnmatchedClips()
{
    return idsForQuery(QStringLiteral("SELECT c.`pk` FROM `clips` c WHERE NOT EXISTS (SELECT 1 FROM "
                                      "`clip_log_matches` m WHERE m.`clip_id` = c.`pk`) ORDER BY c.`pk`"));
}

// ---------------------------------------------------------------------------
// Per-clip lists
// ---------------------------------------------------------------------------

QList<qint64> ClipLogMatches::shotIDsForClipID(qint64 clipID)
{
    if (Held* held = heldAnswers()) {
        if (const auto* lists = heldAnswer(
                held->answers, held->shotsByClip, [&] { return heldTable(*held); },
                [](const HeldMatchTable& table) { return table.distinctByClip(HeldMatchTable::Column::Shot, {}); },
                [] { return distinctByClipSql("shot_id"); }, HeldAnswers::integerListsByFirstColumn))
            return lists->value(clipID);
        m_held.reset();
    }
    return idsForQuery(distinctForClipSql("shot_id"), {number(clipID)});
}

QList<qint64> ClipLogMatches::noteIDsForClipID(qint64 clipID)
{
    if (Held* held = heldAnswers()) {
        if (const auto* lists = heldAnswer(
                held->answers, held->notesByClip, [&] { return heldTable(*held); },
                [](const HeldMatchTable& table) { return table.distinctByClip(HeldMatchTable::Column::Note, {}); },
                [] { return distinctByClipSql("note_id"); }, HeldAnswers::integerListsByFirstColumn))
            return lists->value(clipID);
        m_held.reset();
    }
    return idsForQuery(distinctForClipSql("note_id"), {number(clipID)});
}

QList<qint64> ClipLogMatches::noteIDsForClipIDMatchType(qint64 clipID, qint64 matchType)
{
    if (Held* held = heldAnswers()) {
        // The rows of one type only: an export asks for one or two types.
        const auto sql = [matchType] {
            return QStringLiteral("SELECT `clip_id`, `note_id` FROM `clip_log_matches` WHERE typeof(`clip_id`) = "
                                  "'integer' AND `matchType` = %1 GROUP BY `clip_id`, `note_id` "
                                  "ORDER BY `clip_id`, MIN(`startDate`), `note_id`")
                .arg(number(matchType));
        };
        const auto fromTable = [matchType](const HeldMatchTable& table) {
            return table.distinctByClip(HeldMatchTable::Column::Note, matchType);
        };
        if (const auto* byClip = heldAnswer(held->answers, held->typedNotesByClip[matchType],
                                            [&] { return heldTable(*held); }, fromTable, sql,
                                            HeldAnswers::integerListsByFirstColumn))
            return byClip->value(clipID);
        m_held.reset();
    }
    return idsForQuery(distinctForClipSql("note_id", QStringLiteral(" AND `matchType` = ?")),
                       {number(clipID), number(matchType)});
}

QList<NoteMatchData> ClipLogMatches::noteDataForClipID(qint64 clipID)
{
    if (Held* held = heldAnswers()) {
        const auto shape = [](const QVariantList& rows) {
            return HeldAnswers::listsByFirstColumn<NoteMatchData>(rows, [](const QVariantList& values) {
                return NoteMatchData{doubleAt(values, 1), doubleAt(values, 2), integerAt(values, 3),
                                     stringAt(values, 4)};
            });
        };
        const auto sql = [] {
            return QStringLiteral(
                "SELECT m.`clip_id`, m.`startDate`, m.`endDate`, m.`matchType`, n.`note` FROM `clip_log_matches` m "
                "JOIN `shotnotes` n ON n.`pk` = m.`note_id` WHERE typeof(m.`clip_id`) = 'integer' AND "
                "m.`note_id` != 0 ORDER BY m.`clip_id`, m.`matchType`, m.`startDate`, m.`pk`");
        };
        if (const auto* byClip = heldAnswer(
                held->answers, held->noteDataByClip, [&] { return heldTable(*held); },
                [](const HeldMatchTable& table) { return table.noteDataByClip(); }, sql, shape))
            return byClip->value(clipID);
        m_held.reset();
    }
    doQueryWithValuesAndFetchResultsAs(
        QStringLiteral("SELECT m.`startDate`, m.`endDate`, m.`matchType`, n.`note` FROM `clip_log_matches` m "
                       "JOIN `shotnotes` n ON n.`pk` = m.`note_id` WHERE m.`clip_id` = ? AND m.`note_id` != 0 "
                       "ORDER BY m.`matchType`, m.`startDate`, m.`pk`"),
        {number(clipID)}, ResultRowsAsArrays);
    QList<NoteMatchData> rows;
    for (const QVariant& result : myDao()->theResults()) {
        const QVariantList values = result.toList();
        rows.append({doubleAt(values, 0), doubleAt(values, 1), integerAt(values, 2), stringAt(values, 3)});
    }
    return rows;
}

QStringList ClipLogMatches::noteTextForMatchedClipID(qint64 clipID)
{
    const QString clipCondition =
        clipID != 0 ? QStringLiteral(" WHERE m.`clip_id` = '%1'").arg(number(clipID)) : QString();
    return textsForQuery(QStringLiteral("SELECT DISTINCT n.`note` FROM `shotnotes` n JOIN `clip_log_matches` m ON "
                                        "n.`pk` = m.`note_id`%1 ORDER BY n.`note` ASC")
                             .arg(clipCondition));
}

// ---------------------------------------------------------------------------
// Keyword sequences
// ---------------------------------------------------------------------------

QStringList ClipLogMatches::keywordsForNoteTypeSubClipsMinimum(qint64 matchType, qint64 minimum)
{
    if (Held* held = heldAnswers()) {
        if (const HeldMatchTable* table = heldTable(*held))
            return table->keywordGroups(matchType, minimum);
    }
    return textsForQuery(keywordGroupsSql(matchType, minimum));
}

qint64 ClipLogMatches::countSequencesForNoteTypeSubClipsMinimum(qint64 matchType, qint64 minimum)
{
    // Favourites make one sequence of their own, whatever their texts.
    if (matchType == Favorite)
        return countForQuery(countWhereType(Favorite)) >= minimum ? 1 : 0;
    return countForQuery(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(keywordGroupsSql(matchType, minimum)));
}

QString ClipLogMatches::toolTipTextForNoteTypeSubClipsMinimum(qint64 matchType, qint64 minimum)
{
    if (matchType == Favorite) {
        const qint64 favorites = countForQuery(countWhereType(Favorite));
        if (favorites < 1)
            return QString();
        return QStringLiteral("%1 %2").arg(number(favorites), NSLocalizedString(QStringLiteral("Favorites")));
    }
    return joinedTrimmed(keywordsForNoteTypeSubClipsMinimum(matchType, minimum));
}

QList<qint64> ClipLogMatches::matchIDsForNoteTypeKeyword(qint64 matchType, const QString& keyword)
{
    return idsForQuery(noteMatchesSql(QStringLiteral("m.`pk`"), matchType, keywordCondition(escape_str(keyword))));
}

// While answers are held, the statement compares the notes' texts with the
// keyword's (as the statement spells it) byte for byte: the matches of the
// type are read once and found by those bytes.
QList<KeywordMatchData> ClipLogMatches::matchDataForNoteTypeKeyword(qint64 matchType, const QString& keyword)
{
    const QString escaped = escape_str(keyword);
    if (Held* held = heldAnswers()) {
        if (const auto* byNote = heldKeywordMatches(*held, matchType))
            return byNote->value(QString(escaped).replace(QLatin1String("''"), QLatin1String("'")).toUtf8());
    }
    doQueryAndFetchResultsAs(noteMatchesSql(kKeywordMatchColumns, matchType, keywordCondition(escaped)),
                             ResultRowsAsArrays);
    QList<KeywordMatchData> rows;
    for (const QVariant& result : myDao()->theResults())
        rows.append(keywordMatch(matchType, result.toList(), 0));
    return rows;
}

// Only text is ever equal to the keyword's text, and only a file keeping
// its text as UTF-8 keeps the bytes the statement's text has.
const QHash<QByteArray, QList<KeywordMatchData>>* ClipLogMatches::heldKeywordMatches(Held& held, qint64 matchType)
{
    const bool* utf8 = held.answers.answer(held.textIsUtf8, QStringLiteral("PRAGMA encoding"), isUtf8);
    if (!utf8 || !*utf8)
        return nullptr;
    const auto byNote = [matchType](const QVariantList& rows) {
        QHash<QByteArray, QList<KeywordMatchData>> matches;
        for (const QVariant& result : rows) {
            const QVariantList values = result.toList();
            matches[QByteArray::fromHex(values.value(0).toString().toLatin1())].append(
                keywordMatch(matchType, values, 1));
        }
        return matches;
    };
    const auto sql = [matchType] {
        return noteMatchesSql(QStringLiteral("hex(n.`note`), ") + kKeywordMatchColumns, matchType,
                              QStringLiteral("typeof(n.`note`) = 'text'"));
    };
    const auto fromTable = [matchType](const HeldMatchTable& table) { return table.keywordMatchesByNote(matchType); };
    return heldAnswer(held.answers, held.keywordMatchesByType[matchType], [&] { return heldTable(held); }, fromTable,
                      sql, byNote);
}

// ---------------------------------------------------------------------------
// Person sequences
// ---------------------------------------------------------------------------

QStringList ClipLogMatches::peopleNamesForNoteTypeSubClipsMinimum(qint64 matchType, qint64 minimum)
{
    return textsForQuery(personGroupsSql(matchType, minimum));
}

qint64 ClipLogMatches::countPersonSequencesForNoteTypeSubClipsMinimum(qint64 matchType, qint64 minimum)
{
    return countForQuery(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(personGroupsSql(matchType, minimum)));
}

QString ClipLogMatches::personToolTipTextForNoteTypeSubClipsMinimum(qint64 matchType, qint64 minimum)
{
    return joinedTrimmed(peopleNamesForNoteTypeSubClipsMinimum(matchType, minimum));
}

QList<PersonMatchData> ClipLogMatches::matchDataForNoteTypePersonName(qint64 matchType, const QString& personName)
{
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT n.`note`, mn.`note`, m.`pk`, m.`clip_id`, MAX(m.`startDate`, p.`startDate`) AS "
                       "a_startDate, MIN(m.`endDate`, p.`endDate`) AS a_endDate %1 AND n.`note` = '%2' "
                       "ORDER BY a_startDate, m.`pk`")
            .arg(personPairsFromWhere(matchType, OtherNote::Joined), escape_str(personName)),
        ResultRowsAsArrays);
    QList<PersonMatchData> rows;
    for (const QVariant& result : myDao()->theResults()) {
        const QVariantList values = result.toList();
        rows.append({stringAt(values, 0), stringAt(values, 1), integerAt(values, 2), integerAt(values, 3),
                     doubleAt(values, 4), doubleAt(values, 5)});
    }
    return rows;
}

QList<PersonTitleData> ClipLogMatches::personTitleDataForMatchID(qint64 matchID)
{
    if (Held* held = heldAnswers()) {
        const auto fromTable = [](const HeldMatchTable& table) { return table.peopleByMatch({}, kPeoplePerMatch); };
        if (const auto* byMatch =
                heldAnswer(held->answers, held->peopleByMatch, [&] { return heldTable(*held); }, fromTable,
                           [] { return peopleByMatchSql(QString()); }, peopleByMatch))
            return byMatch->value(matchID);
        m_held.reset();
    }
    // A person overlapping the match more than once starts at the earliest.
    doQueryWithValuesAndFetchResultsAs(
        QStringLiteral("SELECT n.`note` AS personName, MIN(MAX(a.`startDate`, p.`startDate`)) AS personStartDate "
                       "FROM `clip_log_matches` a JOIN `clip_log_matches` p ON p.`clip_id` = a.`clip_id` "
                       "JOIN `shotnotes` n ON n.`pk` = p.`note_id` "
                       "WHERE a.`pk` = ? AND p.`matchType` = '%1' AND %2 "
                       "GROUP BY n.`note` ORDER BY personStartDate, personName LIMIT %3")
            .arg(number(PersonList), overlapOf("a", "p"), number(kPeoplePerMatch)),
        {number(matchID)}, ResultRowsAsArrays);
    QList<PersonTitleData> rows;
    for (const QVariant& result : myDao()->theResults()) {
        const QVariantList values = result.toList();
        rows.append({stringAt(values, 0), doubleAt(values, 1)});
    }
    return rows;
}

QList<PersonTitleData> ClipLogMatches::personTitleDataForMatchIDMatchType(qint64 matchID, qint64 matchType)
{
    if (Held* held = heldAnswers()) {
        // A match's people are grouped under it alone, so leaving out the
        // matches of other types leaves its own as they are.
        const auto sql = [matchType] {
            return peopleByMatchSql(QStringLiteral(" AND a.`matchType` = '%1'").arg(number(matchType)));
        };
        const auto fromTable = [matchType](const HeldMatchTable& table) {
            return table.peopleByMatch(matchType, kPeoplePerMatch);
        };
        if (const auto* byMatch = heldAnswer(held->answers, held->peopleByTypedMatch[matchType],
                                             [&] { return heldTable(*held); }, fromTable, sql, peopleByMatch))
            return byMatch->value(matchID);
    }
    return personTitleDataForMatchID(matchID);
}
