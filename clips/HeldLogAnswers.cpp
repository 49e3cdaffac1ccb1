/*
 * Switches the given records to held answers on construction and back in reverse order on
 * destruction, skipping null ones. It keeps plain pointers, so the records must outlive this
 * object.
 */
#include "HeldLogAnswers.h"

#include "ClipLogMatches.h"
#include "History.h"
#include "ShotNotes.h"

HeldLogAnswers::HeldLogAnswers(ClipLogMatches* matches, History* history, ShotNotes* notes)
    : m_matches(matches)
    , m_history(history)
    , m_notes(notes)
{
    if (m_matches)
        m_matches->holdAnswersForReading();
    if (m_history)
        m_history->holdAnswersForReading();
    if (m_notes)
        m_notes->holdAnswersForReading();
}

HeldLogAnswers::~HeldLogAnswers()
{
    if (m_notes)
        m_notes->releaseAnswersForReading();
    if (m_history)
        m_history->releaseAnswersForReading();
    if (m_matches)
        m_matches->releaseAnswersForReading();
}
