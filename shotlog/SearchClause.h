#pragma once

// A search condition over the takes, as the gateway's search lists, counts
// and circle marks take it: conditions on take columns (alias s), joined by
// " AND ", without a leading "WHERE".
//
// The text is the gateway's own: only its builders make one, naming only
// take columns and writing a "?" wherever a value stands; the values travel
// beside it and are bound in order. A searched text therefore never becomes
// SQL, and quotes, LIKE wildcards or SQL words in it are plain characters.
// The operations may reshape the text (drop the alias, put "AND" in front)
// because it holds no value that such a change could corrupt.

#include <QString>
#include <QVariantList>

#include <utility>

class History;

class SearchClause
{
public:
    // No condition: every take.
    SearchClause() = default;

    const QString& text() const { return m_text; }
    const QVariantList& values() const { return m_values; }
    bool isEmpty() const { return m_text.isEmpty(); }

private:
    friend class History;
    SearchClause(QString text, QVariantList values)
        : m_text(std::move(text))
        , m_values(std::move(values))
    {
    }

    QString m_text;
    QVariantList m_values;
};
