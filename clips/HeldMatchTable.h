#pragma once

// Every row of `clip_log_matches`, and the text of every note a row names,
// read once with typed columns while an export holds its answers; the
// export's per-clip and per-match questions are then answered from them in
// the very order their statements give, instead of by a statement each
// that sorts and groups the table again.
//
// Only a table of the usual types is held: integers in the key columns,
// reals in the dates and text in the notes named. Any other value (a null,
// a text date, a blob note) compares in SQLite's own way, so then nothing is
// held and the statements answer as before.
//
// Texts are compared as SQLite compares text without a collation: by their
// bytes, a shorter text ahead of a longer one it begins.

#include "ClipLogMatches.h"
#include "ReadAlongside.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class VellDAO;

class HeldMatchTable
{
public:
    struct Row {
        qint64 pk = 0;
        double startDate = 0;
        double endDate = 0;
        qint64 clipID = 0;
        qint64 shotID = 0;
        qint64 noteID = 0;
        qint64 matchType = 0;
    };
    struct Note {
        QByteArray bytes;
        QString text;
    };

    HeldMatchTable(std::vector<Row> rows, QHash<qint64, Note> notes);

    // The table as the connection reads it now; nothing when a value is not
    // of its column's usual type or a read fails.
    static std::optional<HeldMatchTable> read(VellDAO& dao);
    // The same, read by `step` on any connection and thread.
    static std::optional<HeldMatchTable> read(const ReadAlongside::StepRows& step);

    // The clips with a row of a take and no note (Shot) or of a note and no
    // take (Note), by the earliest start of those rows, then by id.
    enum class Column { Shot, Note };
    QList<qint64> clipsWithRowsOf(Column column) const;
    // A clip's distinct take (or note) ids, of one match type or of all,
    // by the earliest start of their rows, then by id.
    QHash<qint64, QList<qint64>> distinctByClip(Column column, std::optional<qint64> matchType) const;
    // A clip's note matches by type, start and key, with their notes' texts.
    QHash<qint64, QList<NoteMatchData>> noteDataByClip() const;
    // The note matches of a type by their start and key, under their notes'
    // bytes.
    QHash<QByteArray, QList<KeywordMatchData>> keywordMatchesByNote(qint64 matchType) const;
    // The people (person matches on the same clip that overlap a match) of
    // every match, or of the matches of a type: each person once at the
    // latest of the two starts, the earliest such first, then by name; at
    // most `limit` a match.
    QHash<qint64, QList<PersonTitleData>> peopleByMatch(std::optional<qint64> matchType, qsizetype limit) const;
    // The notes' texts of a type's note matches with at least `minimum`
    // matches each, in text order.
    QStringList keywordGroups(qint64 matchType, qint64 minimum) const;

private:
    const Note* noteOf(const Row& row) const;

    std::vector<Row> m_rows;
    QHash<qint64, Note> m_notes;
};
