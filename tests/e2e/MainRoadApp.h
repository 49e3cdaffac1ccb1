#pragma once

// A headless application delegate with every long-lived record object the
// main road reaches, made on the main database of the test's temporary home
// as start-up makes them: the settings, the shot log (takes, notes), the
// slate fields and their catalogue, the clip store and the matches.
//
// The clip store can be swapped for a scratch one on another file, so a
// document can be read once to plan a log for it without touching the main
// database.

#include "AppServices.h"
#include "DateFormatter.h"
#include "MainRoadLog.h"

#include <QString>

#include <memory>
#include <optional>

class ClipFormats;
class ClipLogMatches;
class ClipTags;
class Clips;
class History;
class HistoryFields;
class ShotNotes;
class TextFields;
class VividodiPrefs;

// The three tables an FCPXML import fills, on one database file.
struct ClipStore {
    std::unique_ptr<Clips> clips;
    std::unique_ptr<ClipFormats> formats;
    std::unique_ptr<ClipTags> tags;

    // On the main database when the path is empty.
    static ClipStore onDatabase(const QString& path = QString());
    ClipStore();
    ClipStore(ClipStore&&) noexcept;
    ClipStore& operator=(ClipStore&&) noexcept;
    ~ClipStore();
};

class MainRoadApp : public AppServices
{
public:
    // Installs itself as myApp() with the clip store on the main database.
    MainRoadApp();
    ~MainRoadApp() override;

    VividodiPrefs* prefs() override { return m_prefs.get(); }
    History* myHistory() override { return m_history.get(); }
    ShotNotes* myShotNotes() override { return m_notes.get(); }
    TextFields* myTextFields() override { return m_textFields.get(); }
    HistoryFields* myHistoryFields() override { return m_historyFields.get(); }
    Clips* myClips() override;
    ClipFormats* myClipFormats() override;
    ClipTags* myClipTags() override;
    ClipLogMatches* myClipLogMatches() override { return m_matches.get(); }
    DateFormatter* dateFormatter() override { return &m_dateFormatter; }

    // What the main window does when an import starts: the clip store and
    // the matches that point into it are emptied together.
    void deleteAllClipData() override;

    // The clip store imports go to; null restores the main database's.
    void useClipStore(ClipStore* store) { m_activeStore = store ? store : &m_mainStore; }

    // The clips of a document read once into a scratch clip store of its
    // own, the main database untouched; none when the reader refuses it.
    std::optional<QList<ClipFacts>> clipsOfScratchRead(const QString& documentPath);

    // The day the main window lists the clips under (its title) and its
    // seconds; none when the clips span several days.
    std::optional<DayWindow> dayOf(const QList<ClipFacts>& clips, QString* title = nullptr);

private:
    std::unique_ptr<VividodiPrefs> m_prefs;
    std::unique_ptr<History> m_history;
    std::unique_ptr<ShotNotes> m_notes;
    std::unique_ptr<TextFields> m_textFields;
    std::unique_ptr<HistoryFields> m_historyFields;
    ClipStore m_mainStore;
    ClipStore* m_activeStore = nullptr;
    std::unique_ptr<ClipLogMatches> m_matches;
    DateFormatter m_dateFormatter{DateFormatter::Style::Short, DateFormatter::Style::Short};
};
