#pragma once

// A written FCPXML document as the checks of the main road need it, read
// with libxml2: the clips of the clip event with their keywords, markers,
// ratings, metadata and note, the collections of that event, and the
// sequence events with their projects, subclips and lower-third titles.
// The project's own reader keeps neither the keywords of the events the
// writer makes nor anything inside projects, so these are read here.

#include "FCPXMLTime.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// A keyword, marker or rating directly inside a clip element.
struct ExportedAnnotation {
    QString kind; // "keyword", "marker" or "rating"
    QString value;
    std::optional<FCPXMLTime> start;
    std::optional<FCPXMLTime> duration;
};

// A lower-third title inside a subclip.
struct ExportedTitle {
    QString ref;
    QString lane;
    std::optional<FCPXMLTime> offset;
    std::optional<FCPXMLTime> duration;
    QString text;    // first text line
    QString caption; // second text line
    QStringList styleRefs;
    QStringList styleDefIDs;
};

struct ExportedClip {
    QString tag; // "asset-clip", "clip", "mc-clip", ...
    QString key; // the asset (or multicam media) it shows
    QString name;
    std::optional<FCPXMLTime> start;
    std::optional<FCPXMLTime> duration;
    std::optional<FCPXMLTime> offset;
    std::optional<FCPXMLTime> mediaOffset;   // of its first video or audio child
    std::optional<FCPXMLTime> mediaDuration;
    bool hasMediaChild = false; // a video or audio child
    bool hasVideoChild = false;
    QList<ExportedAnnotation> annotations;
    QMap<QString, QString> metadata; // md key → value
    QString note;
    QList<ExportedTitle> titles;
    bool hasConformRate = false;
    QString conformSrcFrameRate;
    QList<ExportedAnnotation> annotationsOfKind(const QString& kind) const;
};

struct ExportedSequence {
    QString projectName;
    QMap<QString, QString> attributes; // of the sequence element
    QList<ExportedClip> spine;
};

struct ExportedEvent {
    QString name;
    QList<ExportedClip> clips;
    QList<ExportedSequence> projects;
    // keyword-collection names by the name of the collection-folder they
    // are in ("" directly in the event).
    QMap<QString, QStringList> keywordCollections;
    // smart-collection name → value of its match-ratings.
    QMap<QString, QString> smartCollections;
    QStringList folders;
};

class ExportedDocument
{
public:
    // Nothing, with the reason, when the file cannot be read as XML.
    static std::optional<ExportedDocument> read(const QString& path, QString* error);

    QString version;
    QHash<QString, QMap<QString, QString>> assets; // id → attributes
    QStringList formatIDs;
    bool hasLowerThirdEffect = false;
    QList<ExportedEvent> events; // the library's events in document order
    // In the resources and in the clips and asset clips of events, where a
    // reader keeps them.
    qint64 markersWhereReadersLook = 0;
    qint64 ratingsWhereReadersLook = 0;
    // The document's own keywords in its resources (in multicam angles, for
    // one): a reader keeps these, while it leaves out those of the events
    // the writer makes.
    qint64 keywordsInResources = 0;
};
