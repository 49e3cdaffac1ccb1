// The per-take questions of an export answered from held rows: a take's
// notes that meet a condition, its count of notes with a start timecode,
// and single values of a take. Each whole-table statement is the per-take one
// with the take's key as the first ORDER BY (or GROUP BY) term instead of a
// bound condition; `history_id` = ? holds only for keys stored as integers
// (the column's affinity makes the bound text a number), so the whole-table
// statements keep those rows alone.

#include "Shots.h"

#include "HeldAnswers.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

// Whether two values of an ORDER BY column may compare equal in SQLite. The
// access object reads NULL and blobs as texts, so equal texts count as a tie
// whatever they were stored as.
bool mayTie(const QVariant& a, const QVariant& b)
{
    const auto isNumber = [](const QVariant& value) {
        return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
    };
    if (isNumber(a) != isNumber(b))
        return false;
    if (!isNumber(a))
        return a.toString() == b.toString();
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong)
        return a.toLongLong() == b.toLongLong();
    return a.toDouble() == b.toDouble();
}

} // namespace

struct Shots::Held {
    explicit Held(Shots& record)
        : answers(record)
    {
    }

    // The notes of each take in the order of their moments. A take with two
    // notes of one moment is asked of the file: how such notes are ordered
    // there depends on the way the statement finds them.
    struct NoteLists {
        QHash<qint64, QList<qint64>> byTake;
        QSet<qint64> tied;
    };

    static NoteLists noteListsFrom(const QVariantList& rows);

    HeldAnswers answers;
    std::optional<QHash<qint64, qint64>> markerNoteCounts;
    QHash<QString, std::optional<NoteLists>> noteListsByCondition;
};

Shots::Held::NoteLists Shots::Held::noteListsFrom(const QVariantList& rows)
{
    // Rows of take, note and moment, by take.
    NoteLists lists;
    qint64 take = 0;
    QVariant moment;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVariantList row = rows.at(i).toList();
        const qint64 rowTake = row.value(0).toLongLong();
        if (i > 0 && rowTake == take && mayTie(row.value(2), moment))
            lists.tied.insert(take);
        take = rowTake;
        moment = row.value(2);
        lists.byTake[take] << row.value(1).toLongLong();
    }
    return lists;
}

bool Shots::holdAnswersForReading()
{
    m_held = std::make_shared<Held>(*this);
    return m_held->answers.isCurrent();
}

void Shots::releaseAnswersForReading()
{
    m_held.reset();
}

Shots::Held* Shots::heldAnswers()
{
    return HeldAnswers::whileCurrent(m_held);
}

std::optional<QList<qint64>> Shots::heldNoteIDsForShotIDWhere(qint64 shotID, const QString& condition)
{
    Held* held = shotID != 0 ? heldAnswers() : nullptr;
    if (!held)
        return std::nullopt;
    // The condition follows "AND" in the take's statement: with an OR of its
    // own it would not narrow the take's notes alone.
    static const QRegularExpression orWord(QStringLiteral("\\bOR\\b"), QRegularExpression::CaseInsensitiveOption);
    if (condition.contains(orWord))
        return std::nullopt;
    const QString extra = condition.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(condition);
    const QString sql = QStringLiteral("SELECT `history_id`, `pk`, `dateCreated` FROM `shotnotes` "
                                       "WHERE typeof(`history_id`) = 'integer'%1 "
                                       "ORDER BY `history_id`, `dateCreated` ASC, `pk`")
                            .arg(extra);
    const Held::NoteLists* lists = held->answers.answer(held->noteListsByCondition[condition], sql, Held::noteListsFrom);
    if (!lists) {
        m_held.reset();
        return std::nullopt;
    }
    if (lists->tied.contains(shotID))
        return std::nullopt;
    return lists->byTake.value(shotID);
}

std::optional<qint64> Shots::heldMarkerNoteCount(qint64 shotID)
{
    Held* held = heldAnswers();
    if (!held)
        return std::nullopt;
    const auto counts = [](const QVariantList& rows) {
        QHash<qint64, qint64> byTake;
        byTake.reserve(rows.size());
        for (const QVariant& result : rows) {
            const QVariantList row = result.toList();
            byTake.insert(row.value(0).toLongLong(), row.value(1).toLongLong());
        }
        return byTake;
    };
    const QString sql = QStringLiteral("SELECT `history_id`, COUNT(`pk`) FROM `shotnotes` "
                                       "WHERE typeof(`history_id`) = 'integer' AND `timecode` <> '' AND "
                                       "`timecode` <> 'keywords' AND `timecode` <> 'mixer' GROUP BY `history_id`");
    const QHash<qint64, qint64>* byTake = held->answers.answer(held->markerNoteCounts, sql, counts);
    if (!byTake) {
        m_held.reset();
        return std::nullopt;
    }
    return byTake->value(shotID, 0);
}

std::optional<QVariant> Shots::heldColumnValue(const QString& column, qint64 recordID)
{
    Held* held = heldAnswers();
    return held ? held->answers.columnValue(column, recordID) : std::nullopt;
}
