#pragma once

// What the written document must hold for a planned log: the checks of the
// clip event (take keywords, timed-note ranges, markers, ratings, metadata),
// of its collections, and of the sequence events with their titles. Each
// check reports through GoogleTest and adds what it saw to the counts.

#include "ExportedDocument.h"
#include "MainRoadLog.h"

#include <QHash>
#include <QString>

// Everything the checks compare the document with.
struct RoadState {
    QList<ClipFacts> clips;
    MainRoadLog log;
    QList<ExpectedClipMatches> matches; // by clip
    QString label;                      // the document label the writer names events after
    qint64 lowerThirdSeconds = 0;
    // How many clip elements of the imported document's events show each
    // asset: every one of them is written back.
    QHash<QString, int> eventClipElements;

    // The clip a written clip element shows; -1 for none.
    int clipForKey(const QString& key) const;
};

struct RoadCounts {
    qint64 clips = 0;
    qint64 clipElements = 0;
    qint64 plannedClips = 0;
    qint64 matchedClips = 0;
    qint64 takeMatches = 0;
    qint64 noteMatches = 0;
    qint64 takeKeywords = 0;
    qint64 ranges = 0;
    qint64 markers = 0;
    qint64 ratings = 0;
    qint64 sequenceEvents = 0;
    qint64 sequences = 0;
    qint64 subclips = 0;
    qint64 titles = 0;

    QString line(const QString& document, const QString& version) const;
};

class ClipLogMatches;

namespace MainRoadChecks {

// How many clip elements of the events of a document (file or bundle) show
// each asset.
QHash<QString, int> eventClipElementsOf(const QString& documentPath);

// The written document against the published document type of its
// version (a note instead when the project carries none for it).
void checkValidForItsVersion(const QString& documentPath, const QString& version, const QString& entry);

// The match table the rebuild left against the matches the plan calls for,
// clip by clip.
void checkStoredMatches(const RoadState& state, ClipLogMatches& matches, RoadCounts& counts);

// The clip event: every clip once per clip element of the imported
// document's events that shows it; the annotations of its matches at their
// logged frames, and none of the log's on a clip without matches.
void checkClipEvent(const RoadState& state, const ExportedDocument& document, const ExportedEvent& event,
                    RoadCounts& counts);

// The keyword collection folders and the Favorites and Rejected smart
// collections of the clip event.
void checkCollections(const RoadState& state, const ExportedEvent& event);

// The sequence events after the clip event: one project per keyword or
// person, its subclips back to back, and the lower-third titles.
void checkSequenceEvents(const RoadState& state, const ExportedDocument& document, RoadCounts& counts);

} // namespace MainRoadChecks
