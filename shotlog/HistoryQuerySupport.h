#pragma once

// Small pieces shared by the gateway's query sources: numbers and moments
// as SQL texts (never locale-dependent) and the common ways of reading a
// statement's answer on a record's connection.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

class VellActiveRecord;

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

} // namespace HistoryQuerySupport
