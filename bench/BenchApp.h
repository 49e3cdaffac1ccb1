#pragma once

// The headless application delegate of the benchmark: the settings object
// and the long-lived record objects on the main database of the run's own
// home folder, made in the order the application makes them at start-up.

#include "AppServices.h"

#include <memory>

class BenchApp : public AppServices
{
public:
    BenchApp();
    ~BenchApp() override;

    VividodiPrefs* prefs() override { return m_prefs.get(); }
    History* myHistory() override { return m_history.get(); }
    ShotNotes* myShotNotes() override { return m_notes.get(); }
    TextFields* myTextFields() override { return m_textFields.get(); }
    HistoryFields* myHistoryFields() override { return m_historyFields.get(); }
    ScriptCameraData* myScriptCameras() override { return m_cameras.get(); }
    Clips* myClips() override { return m_clips.get(); }
    ClipFormats* myClipFormats() override { return m_formats.get(); }
    ClipTags* myClipTags() override { return m_tags.get(); }
    ClipLogMatches* myClipLogMatches() override { return m_matches.get(); }

    void loadActiveRecords() override;
    void deleteAllClipData() override;

private:
    std::unique_ptr<VividodiPrefs> m_prefs;
    std::unique_ptr<History> m_history;
    std::unique_ptr<ShotNotes> m_notes;
    std::unique_ptr<ScriptCameraData> m_cameras;
    std::unique_ptr<HistoryFields> m_historyFields;
    std::unique_ptr<TextFields> m_textFields;
    std::unique_ptr<Clips> m_clips;
    std::unique_ptr<ClipFormats> m_formats;
    std::unique_ptr<ClipTags> m_tags;
    std::unique_ptr<ClipLogMatches> m_matches;
};
