#pragma once

// Small pieces shared by the gateway's query sources: numbers and moments
// as SQL texts (never locale-dependent) and the common ways of reading a
// statement's answer on a record's connection.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

class VellActiveRecord;
struct sqlite3_stmt;

namespace HistoryQuerySupport {

// An integer as the body of a quoted SQL value.
QString idText(qint64 id);
// A moment (seconds since 1970) as a decimal text that reads back as the
// same double.
QString momentText(double seconds);
// A sort direction: "DESC" for that text in any letter case, else "ASC".
QString directionText(const QString& direction);

// The value of a one-column statement when exactly one row came back;
// an invalid value otherwise.
QVariant singleAnswer(VellActiveRecord& record, const QString& sql);
// The bare values of a one-column statement, in the statement's order.
QVariantList columnValues(VellActiveRecord& record, const QString& sql);
QList<qint64> idList(VellActiveRecord& record, const QString& sql);
QStringList textList(VellActiveRecord& record, const QString& sql);

// The same readings for a statement with a "?" per value, bound in order.
QVariantList boundRows(VellActiveRecord& record, const QString& sql, const QVariantList& values, qint64 shape);
QVariant boundSingleAnswer(VellActiveRecord& record, const QString& sql, const QVariantList& values);
QList<qint64> boundIdList(VellActiveRecord& record, const QString& sql, const QVariantList& values);
QStringList boundTextList(VellActiveRecord& record, const QString& sql, const QVariantList& values);
// The integer of a one-value statement; 0 unless exactly one row came back.
qint64 boundCount(VellActiveRecord& record, const QString& sql, const QVariantList& values);

// The rows of a time-match read, each handed to row while it is current.
// Its last two columns (4 and 5) tell a row whose moments compare in ways
// only the database reproduces (a text moment), which leaves the whole
// match to the database: the answer is then false, as for a failed read;
// and a row that meets no clip, which row never sees. Read on a connection
// of its own to alongsideFile when one is named (ReadAlongside), so that it
// can run on another thread; the record's connection is then not touched.
bool stepTimeMatchRows(VellActiveRecord& record, const QString& sql, const std::function<void(sqlite3_stmt*)>& row,
                       const QString& alongsideFile = QString());

// A take that is not a camera take of a multi-camera master: its master id
// is 0 or NULL. Every count of top-level takes uses this one condition.
inline constexpr const char* kTopLevelTakeCondition = "IFNULL(`mastershot_id`, 0) = 0";

// A list of any length as one bound value: "`pk` IN " + kBoundList takes
// boundListValue(ids) as its parameter. Numbers stay numbers; texts stay
// texts and compare as the column's affinity makes them.
inline constexpr const char* kBoundList = "(SELECT `value` FROM json_each(?))";
QVariant boundListValue(const QVariantList& values);
QVariant boundListValue(const QStringList& values);

// A shoot-day list text ("3, 5,7") as day numbers: each element trimmed and
// read as an integer (0 when it starts with none); empty elements dropped.
QList<qint64> shootDaysFromListText(const QString& text);
// Numbers as the body of an SQL IN list: "3,5,0".
QString numberListText(const QList<qint64>& numbers);

} // namespace HistoryQuerySupport
