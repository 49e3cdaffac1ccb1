/*
 * Offers the settings and record objects to code that asks for the application's services, without
 * any window. The constructor registers the settings and then this object; loadActiveRecords()
 * must follow before a record is used, as the accessors answer null until then and
 * deleteAllClipData() does not check.
 */
#include "BenchApp.h"

#include "ClipFormats.h"
#include "ClipLogMatches.h"
#include "ClipTags.h"
#include "Clips.h"
#include "History.h"
#include "HistoryFields.h"
#include "ScriptCameraData.h"
#include "ShotNotes.h"
#include "TextFields.h"
#include "VividodiPrefs.h"

BenchApp::BenchApp()
    : m_prefs(std::make_unique<VividodiPrefs>())
{
    m_prefs->registerPrefs();
    setMyApp(this);
}

BenchApp::~BenchApp()
{
    // The reverse of the order in loadActiveRecords(), done by hand so that the records end while
    // this object is still registered as the application.
    m_matches.reset();
    m_tags.reset();
    m_formats.reset();
    m_clips.reset();
    m_textFields.reset();
    m_historyFields.reset();
    m_cameras.reset();
    m_notes.reset();
    m_history.reset();
    setMyApp(nullptr);
}

void BenchApp::loadActiveRecords()
{
    m_history = VellActiveRecord::make<History>();
    m_notes = VellActiveRecord::make<ShotNotes>();
    m_cameras = VellActiveRecord::make<ScriptCameraData>();
    m_historyFields = VellActiveRecord::make<HistoryFields>();
    m_textFields = VellActiveRecord::make<TextFields>();
    m_clips = VellActiveRecord::make<Clips>();
    m_formats = VellActiveRecord::make<ClipFormats>();
    m_tags = VellActiveRecord::make<ClipTags>();
    m_matches = VellActiveRecord::make<ClipLogMatches>();
}

void BenchApp::deleteAllClipData()
{
    m_clips->deleteAllAndVacuum(false);
    m_formats->deleteAllAndVacuum(false);
    m_tags->deleteAllAndVacuum(false);
    m_matches->deleteAllAndVacuum(true);
}
