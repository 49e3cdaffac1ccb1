#include "IntegrityFindings.h"

#include <QRegularExpression>

namespace IntegrityFindings {

QStringList problemsOf(const QStringList& rows)
{
    QStringList problems;
    for (const QString& row : rows) {
        for (const QString& line : row.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString problem = line.trimmed();
            if (!problem.isEmpty() && !problem.startsWith(QLatin1String("*** in database ")))
                problems << problem;
        }
    }
    if (problems.size() == 1 && problems.first().compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0)
        return {};
    return problems;
}

QString indexOfProblem(const QString& problem)
{
    static const QRegularExpression wrongCount(QStringLiteral("^wrong # of entries in index (\\S+)$"));
    static const QRegularExpression missingRow(QStringLiteral("^row \\d+ missing from index (\\S+)$"));
    for (const QRegularExpression* pattern : {&wrongCount, &missingRow}) {
        const QRegularExpressionMatch match = pattern->match(problem.trimmed());
        if (match.hasMatch())
            return match.captured(1);
    }
    return QString();
}

std::optional<QStringList> indexesRepairing(const QStringList& problems)
{
    QStringList indexes;
    for (const QString& problem : problems) {
        const QString index = indexOfProblem(problem);
        if (index.isEmpty())
            return std::nullopt;
        if (!indexes.contains(index))
            indexes << index;
    }
    if (indexes.isEmpty())
        return std::nullopt;
    return indexes;
}

} // namespace IntegrityFindings
