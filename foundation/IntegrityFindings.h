#pragma once

// What SQLite's integrity check answers, as problems one per line, and
// which of them rebuilding indexes repairs.
//
// The check answers "ok" alone, or rows of problems; a row may hold several
// lines, and the problems it finds in a database's pages come in one row
// that opens with a line naming the database ("*** in database main ***"),
// which says nothing of its own.

#include <QString>
#include <QStringList>

#include <optional>

namespace IntegrityFindings {

// The problems the check's rows tell; empty when it answered "ok".
QStringList problemsOf(const QStringList& rows);

// The index a problem names when it is a missing or surplus index entry,
// which rebuilding the index repairs; empty for any other problem.
QString indexOfProblem(const QString& problem);

// The indexes to rebuild when every problem is one they repair, each once;
// nothing when some problem is not (or there is none): the tables
// themselves are then not whole.
std::optional<QStringList> indexesRepairing(const QStringList& problems);

} // namespace IntegrityFindings
