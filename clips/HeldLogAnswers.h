#pragma once

// For the length of an export: the questions it asks clip by clip and take
// by take of the matches, the takes and their notes are answered from rows
// read once (see HeldAnswers), and asked of the database again once the
// scope ends or anything is written through those records.

class ClipLogMatches;
class History;
class ShotNotes;

class HeldLogAnswers
{
public:
    // Any of the records may be missing.
    HeldLogAnswers(ClipLogMatches* matches, History* history, ShotNotes* notes);
    ~HeldLogAnswers();
    HeldLogAnswers(const HeldLogAnswers&) = delete;
    HeldLogAnswers& operator=(const HeldLogAnswers&) = delete;

private:
    ClipLogMatches* m_matches;
    History* m_history;
    ShotNotes* m_notes;
};
