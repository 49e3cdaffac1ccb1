#include "MainRoadApp.h"

#include "ClipFormats.h"
#include "ClipLogMatches.h"
#include "ClipTags.h"
#include "Clips.h"
#include "History.h"
#include "HistoryFields.h"
#include "ShotNotes.h"
#include "TestEnvironment.h"
#include "TextFields.h"
#include "VellActiveRecord.h"
#include "VividodiPrefs.h"

#include "../clips/WriterTestSupport.h"

#include <QSet>

ClipStore::ClipStore() = default;
ClipStore::ClipStore(ClipStore&&) noexcept = default;
ClipStore& ClipStore::operator=(ClipStore&&) noexcept = default;
ClipStore::~ClipStore() = default;

ClipStore ClipStore::onDatabase(const QString& path)
{
    ClipStore store;
    if (path.isEmpty()) {
        store.clips = VellActiveRecord::make<Clips>();
        store.formats = VellActiveRecord::make<ClipFormats>();
        store.tags = VellActiveRecord::make<ClipTags>();
    } else {
        store.clips = VellActiveRecord::makeWithDatabasePath<Clips>(path);
        store.formats = VellActiveRecord::makeWithDatabasePath<ClipFormats>(path);
        store.tags = VellActiveRecord::makeWithDatabasePath<ClipTags>(path);
    }
    return store;
}

MainRoadApp::MainRoadApp()
    : m_prefs(std::make_unique<VividodiPrefs>())
{
    // Records reach each other through myApp() while they are set up, in
    // the order start-up makes them.
    setMyApp(this);
    m_activeStore = &m_mainStore;
    m_history = VellActiveRecord::make<History>();
    m_history->setDaoActionsDelegate(this);
    m_notes = VellActiveRecord::make<ShotNotes>();
    m_historyFields = VellActiveRecord::make<HistoryFields>();
    m_textFields = VellActiveRecord::make<TextFields>();
    m_mainStore = ClipStore::onDatabase();
    m_matches = VellActiveRecord::make<ClipLogMatches>();
}

MainRoadApp::~MainRoadApp()
{
    m_matches.reset();
    m_mainStore = ClipStore();
    m_textFields.reset();
    m_historyFields.reset();
    m_notes.reset();
    m_history.reset();
    setMyApp(nullptr);
}

Clips* MainRoadApp::myClips()
{
    return m_activeStore->clips.get();
}

ClipFormats* MainRoadApp::myClipFormats()
{
    return m_activeStore->formats.get();
}

ClipTags* MainRoadApp::myClipTags()
{
    return m_activeStore->tags.get();
}

void MainRoadApp::deleteAllClipData()
{
    m_activeStore->clips->deleteAllAndVacuum(false);
    m_activeStore->formats->deleteAllAndVacuum(false);
    m_activeStore->tags->deleteAllAndVacuum(false);
    if (m_activeStore == &m_mainStore)
        m_matches->deleteAllAndVacuum(false);
}

std::optional<QList<ClipFacts>> MainRoadApp::clipsOfScratchRead(const QString& documentPath)
{
    ClipStore scratch =
        ClipStore::onDatabase(TestEnvironment::makeTempFolder(QStringLiteral("scratch")) + QStringLiteral("/clips.zud"));
    useClipStore(&scratch);
    const QStringList actions = actionsOfDocumentRead(documentPath);
    useClipStore(nullptr);
    if (!actions.contains(QStringLiteral("fcpxmlParseComplete")))
        return std::nullopt;
    return ClipFacts::readFromStore(*scratch.clips);
}

std::optional<DayWindow> MainRoadApp::dayOf(const QList<ClipFacts>& clips, QString* title)
{
    QSet<qint64> days;
    for (const ClipFacts& clip : clips)
        days << static_cast<qint64>(clip.matchDate);
    if (days.size() != 1)
        return std::nullopt;
    const QString day = stringFromDateDouble(clips.first().matchDate);
    if (title != nullptr)
        *title = day;
    const double morning = morningSecondsForDateStr(day);
    return DayWindow{morning, morning + 86400};
}
