#pragma once

// Writes the clip store back out as an FCPXML document. The conversions
// between clip times and FCPXML texts, and the rules that give a sequence
// its format, audio rate and conform rate, are small pure operations of
// their own.

#include "ActionsDelegate.h"
#include "ClipLogMatches.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtGlobal>

#include <libxml/tree.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class ClipTags;
class History;
class PartialOutput;
class QCollator;
class QFile;
class XMLLeafElements;
class XMLTreeStream;
struct ShotRow;

class FCPXMLWriter
{
public:
    FCPXMLWriter();
    virtual ~FCPXMLWriter();
    FCPXMLWriter(const FCPXMLWriter&) = delete;
    FCPXMLWriter& operator=(const FCPXMLWriter&) = delete;
    FCPXMLWriter(FCPXMLWriter&&);
    FCPXMLWriter& operator=(FCPXMLWriter&&);

    // ---- The export ----

    // Writes the whole clip store to path: a plain document, or Info.fcpxml
    // inside an ".fcpxmld" bundle. The previous output stays in place until
    // the new one is complete. Answers whether the document was written.
    bool writeDocumentToPathForDelegateAutoExport(const QString& path, ActionsDelegate* delegate, bool autoExport);
    // Schedules the action on the delegate through the main queue.
    void sendActionDelegateActionWithObject(const QString& actionName, const QVariant& object);

    // The output's name without extension and without "Corvantide"; for
    // Info.fcpxml inside a bundle, the bundle's name.
    static QString documentLabelForPath(const QString& path);
    // Where the editing application looks for metadata views.
    static QString metadataViewPath();
    // Copies the bundled metadata view there when none is installed.
    static bool installMetadataViewIfMissing();
    // The plain file, or Info.fcpxml inside a bundle for later versions, named
    // after the imported file.
    static QString outputPathForImportedFileInFolderVersion(const QString& importedName, const QString& folder,
                                                           const QString& version);

    // ---- Tree primitives; every element the writer makes goes through them ----

    // Attribute names in written order: id, name, uid, offset, start,
    // duration, srcFrameRate first, then the rest case-insensitively.
    static QStringList arrayForAttribsDict(const QVariantMap& attribs);
    // Case-insensitive, in the user's collation.
    static const QCollator& caseInsensitiveCollator();
    static void prioritizeStringInArray(const QString& text, QStringList& array);
    xmlNodePtr addNewChildNodeNamedWithAttribsDictContentsToParentNode(const QString& name, const QVariantMap& attribs,
                                                                      const QString& contents, xmlNodePtr parent);
    // The pairs of a stored attribute text that is a compact JSON object of
    // texts whose names are plain ASCII and whose values need no unescaping,
    // in name order, as views into the text; false for any other text
    // (escapes, white space, a repeated or empty name, characters XML cannot
    // carry), which only its dictionary reads.
    struct StoredAttribute {
        std::string_view name;
        std::string_view value;
    };
    static bool readStoredAttributes(std::string_view json, std::vector<StoredAttribute>& pairs);
    // Adds attributes in written order straight from their stored text
    // (compact JSON, UTF-8) when it is in the form whose names and values go
    // to the document as they are; false, adding nothing, for any other text
    // and for none.
    static bool addStoredAttributesToNode(const QByteArray& stored, xmlNodePtr node);
    // Appends an attribute of a plain text value (no NUL) to the element, as
    // libxml2 makes a new one in a document that declares no attributes,
    // without copying the value first; a short value is kept inside its
    // text node, as libxml2's compact parsing keeps short text.
    static void appendTextAttribute(xmlNodePtr element, const char* name, std::string_view value);
    // Gives the element's attribute of that name (without a prefix) that
    // value, as xmlSetProp does, or appends it as above when it has none.
    static void setTextAttribute(xmlNodePtr element, const char* name, std::string_view value);
    // One attribute of the element row open in tags, read from its stored
    // text where that allows, else from its dictionary; empty when absent.
    static QString attributeOfOpenElementRow(const ClipTags& tags, QLatin1StringView name);
    // Several attributes of that row, in the order asked, each as
    // attributeOfOpenElementRow gives it, from one reading of its text.
    static QStringList attributesOfOpenElementRow(const ClipTags& tags,
                                                  std::initializer_list<QLatin1StringView> names);
    // The same for attributes given in their written order (as
    // arrayForAttribsDict orders them), under names spelt in ASCII: for the
    // elements made by the thousand, without a dictionary to order.
    struct OrderedAttribute {
        const char* name;
        QString value;
        // Instead of value: printable ASCII (a fixed key), which is its own
        // UTF-8.
        const char* ascii = nullptr;
    };
    xmlNodePtr addNewChildNodeNamedWithOrderedAttributesToParentNode(const char* name,
                                                                    std::initializer_list<OrderedAttribute> attributes,
                                                                    xmlNodePtr parent);
    void addChildNodeToParentNode(xmlNodePtr child, xmlNodePtr parent);
    void insertChildNodeAtIndexInParentNode(xmlNodePtr child, qint64 index, xmlNodePtr parent);
    static xmlNodePtr findNodeNamedInNode(const QString& name, xmlNodePtr node);
    static QList<xmlNodePtr> findNodesWithQueryInNode(const QString& query, xmlNodePtr node);
    static std::optional<QString> stringForAttributeNameInNode(const QString& name, xmlNodePtr node);
    // The same for a name in UTF-8, as the writer's own names are spelt.
    static std::optional<QString> stringForAttributeNameInNode(const char* name, xmlNodePtr node);
    // Adds the attribute unless the element already has one of that name.
    static void addAttributeToNode(const QString& name, const QString& value, xmlNodePtr node);
    static void replaceAttributeInNode(const QString& name, const QString& value, xmlNodePtr node);
    static void setTextOfNode(const QString& text, xmlNodePtr node);
    xmlNodePtr moveMetadataToEndOfClipNode(xmlNodePtr clipNode);
    void removeNodeNamedFromClipNode(const QString& name, xmlNodePtr clipNode);
    void removeIllegalNodesFromClipNode(xmlNodePtr clipNode);
    static qint64 childElementCount(xmlNodePtr node);
    static qint64 indexOfChild(xmlNodePtr child);
    // While an export writes its document out as it is built: the element's
    // attributes are final and its children are written as they are
    // finished; a finished node is written under the element started last
    // and freed; the element started last is ended. Without an export in
    // progress the tree is kept whole.
    void startWrittenElement(xmlNodePtr element);
    void writeFinishedNode(xmlNodePtr node);
    void endWrittenElement();
    // For an element whose attributes are final only after its children
    // (a sequence's duration): its children go to text of their own, below
    // the element started last by `levels`, and are freed; that text then
    // follows the element's start tags. Nothing without an export in progress.
    std::unique_ptr<XMLTreeStream> fragmentStreamBelow(int levels, QByteArray& text);
    void writeFinishedNodeTo(XMLTreeStream& stream, xmlNodePtr node);
    void writeFragment(const QByteArray& text);
    // Unlinks and frees a node whose text is written.
    void discardWrittenNode(xmlNodePtr node);
    bool writesWhileBuilding() const { return m_stream != nullptr; }
    // While an export writes as it builds: frees the nodes cut from finished
    // ones; called once nothing under construction is left detached.
    void freeCutNodesWhileWriting();
    // Text without the characters XML 1.0 cannot carry.
    static QString xmlSafeString(const QString& text);

    // ---- Elements of the imported document ----

    xmlNodePtr addNewNodesForClipTagIDToParentNode(qint64 tagID, xmlNodePtr parent);
    // The clip as the event shows it: its own element (a clip, else an
    // asset-clip) or, for a multicam clip, an mc-clip of its current angle.
    xmlNodePtr nodeForClipID(qint64 clipID);
    // Every element of the document that shows the clip, in document order:
    // two clips of one asset are both written back.
    QList<xmlNodePtr> nodesForClipID(qint64 clipID);

    // ---- Annotations ----

    static QString fcpxEscapedNoteStr(const QString& text);
    qint64 indexForInsertingToClipNode(xmlNodePtr node, xmlNodePtr clipNode) const;
    void insertMarkerOrKeywordNodeToClipNode(xmlNodePtr node, xmlNodePtr clipNode);
    xmlNodePtr addMetadataNodeForKeyValueToParentNode(const QString& key, const QString& value, xmlNodePtr parent);
    xmlNodePtr addMetadataNodeForKeyValueTypeDisplayNameToParentNode(const QString& key, const QString& value,
                                                                     const QString& type, const QString& displayName,
                                                                     xmlNodePtr parent);
    void addKeywordsFromArrayToParentNodeKeywordFolderNodeFolderTitle(QStringList& keywords, xmlNodePtr parent,
                                                                      xmlNodePtr keywordFolder, const QString& title);

    // ---- Logged notes and takes on a clip element ----

    // Where the clip's own media time starts on its timeline, in seconds:
    // the element's start, a clip's first video or audio offset, an
    // asset-clip's asset start, else the clip's timecode.
    double timelineStartForClipNodeClipIDClipTimecode(xmlNodePtr clipNode, qint64 clipID, double clipTimecode);
    // Where the media's first frame lies in the element's own time, in
    // seconds: an asset-clip counts in its asset's time even when trimmed
    // (its start is then later than the media's first frame); any other
    // element as its timeline start.
    double mediaStartForClipNodeClipIDClipTimecode(xmlNodePtr clipNode, qint64 clipID, double clipTimecode);
    // One keyword, marker or rating per timed note matched to the clip, cut
    // to the clip's range; the note texts go to the keyword lists.
    void addKeywordRangesForClipIDToParentNode(qint64 clipID, xmlNodePtr clipNode);
    // Notes that start before the clip's range: kept (placed at its start)
    // or skipped.
    enum class OutsideRange { Keep, Skip };
    // One numbered marker per note at its timecode, shifted onto the clip's
    // timeline; clipTimecode and timelineStart are seconds.
    void addMarkersForNoteIDsToParentNodeClipTimecodeTimelineStartFPSDropFrameSkipOutsideRange(
        const QList<qint64>& noteIDs, xmlNodePtr clipNode, double clipTimecode, double timelineStart, double fps,
        bool dropFrame, OutsideRange outsideRange);
    // The keyword texts of one take, keyword notes first, then the enabled
    // keyword fields in catalogue order; fills the slate, camera, project and
    // sound lists.
    QStringList arrayOfKeywordsForShotID(qint64 shotID);
    // Which of a clip's matched takes recorded its media: the first whose
    // file name begins the media's name, else the first whose reel does;
    // -1 when none can be told.
    struct TakeMedia {
        QString pictureFilename;
        QString roll;
    };
    static qsizetype takeOfClipMedia(const QString& mediaFilename, const QList<TakeMedia>& takes);

    // ---- After an export ----

    // What the editing application imports: the ".fcpxmld" bundle for an
    // Info.fcpxml inside one, else the written file.
    static QString exportedDocumentPathForOutputPath(const QString& outputPath);
    // The completion alert's actions: "openExportedXMLinFCPX" opens the
    // exported document with the desktop's application for it,
    // "showExportedXMLinFinder" shows its folder. False for any other action
    // and when the desktop refused.
    static bool performExportedDocumentActionForOutputPath(const QString& actionName, const QString& outputPath);

    // ---- State of the last export ----

    ActionsDelegate* actionsDelegate() const { return m_actionsDelegate; }
    bool autoExportToFCPX() const { return m_autoExportToFCPX; }
    QString fallbackFormatIdStr() const { return m_fallbackFormatIdStr; }
    const QHash<QString, QString>& sequenceFormatIdsDict() const { return m_sequenceFormatIdsDict; }
    qint64 exportedShotsCount() const { return m_exportedShotsCount; }
    qint64 exportedVividodiCount() const { return m_exportedVividodiCount; }
    qint64 exportedSequencesCount() const { return m_exportedSequencesCount; }
    qint64 markerPrefixInt() const { return m_markerPrefixInt; }
    void setMarkerPrefixInt(qint64 v) { m_markerPrefixInt = v; }
    qint64 lowerThirdTitlesCount() const { return m_lowerThirdTitlesCount; }
    qint64 lowerThirdTitleDuration() const { return m_lowerThirdTitleDuration; }
    bool switchMultiCamAngles() const { return m_switchMultiCamAngles; }
    void setSwitchMultiCamAngles(bool v) { m_switchMultiCamAngles = v; }
    bool loggingEnabled() const { return m_loggingEnabled; }
    QStringList miscKeywordsArray;
    QStringList slateKeywordsArray;
    QStringList cameraKeywordsArray;
    QStringList projectKeywordsArray;
    QStringList soundKeywordsArray;
    QStringList activityKeywordsArray;
    QStringList locationKeywordsArray;
    QStringList peopleKeywordsArray;
    QStringList topicKeywordsArray;

    // ---- Sequences of noted moments and lower-third titles ----
    // One project per keyword of a timed list (or per person), whose
    // sequence plays the stretch of every clip during which that note ran,
    // back to back on one running offset in the time base of its first clip.

    // The titles under which the timed lists L, P, A and T appear: the
    // current project's own group titles when "sequenceEventTitles" is 1,
    // else the localized defaults.
    struct ListTitles {
        QString locations;
        QString people;
        QString activities;
        QString topics;
    };
    static ListTitles listTitlesForCurrentProject();

    // The material of one sequence: match pks or the matches themselves
    // (keyword form), or the stretches in which a person and another match
    // run together.
    using SequenceMatchEntry = std::variant<qint64, PersonMatchData, KeywordMatchData>;
    enum class SequenceForm { Keyword, Person };

    void addSequencesWithNameForNoteTypeTitleCaptionStrToParentNodeMinClipsCount(const QString& name, qint64 noteType,
                                                                               const QString& caption,
                                                                               xmlNodePtr parent, qint64 minClips);
    void addPersonSequencesWithNameForNoteTypeTitleCaptionStrToParentNodeMinClipsCount(const QString& name,
                                                                                     qint64 noteType,
                                                                                     const QString& caption,
                                                                                     xmlNodePtr parent,
                                                                                     qint64 minClips);
    void addSequenceNamedForNoteTypeForPersonTitleCaptionStrMatchDataArrayToParentNode(
        const QString& name, qint64 noteType, SequenceForm form, const QString& caption,
        const QList<SequenceMatchEntry>& matchData, xmlNodePtr parent);
    // A lower-third title anchored in clipNode (unattached without one);
    // nothing for a negative duration. The first title of a sequence carries
    // the sequence's text styles.
    xmlNodePtr addTitleNodeForTitleCaptionOffsetStrDurationStrToParentNode(const QString& title,
                                                                          const QString& caption,
                                                                          const QString& offsetStr,
                                                                          const QString& durationStr,
                                                                          xmlNodePtr clipNode);

    // Where a subclip lies in its clip's own time, in seconds, and its texts
    // at the sequence rate. mediaEnd 0: the media's end is unknown.
    struct SubclipTiming {
        double inPoint = 0;
        double length = 0;
        QString start;
        QString duration;
    };
    static SubclipTiming subclipTimingFor(double stretchStart, double stretchEnd, double clipStart,
                                          double mediaStart, double mediaEnd, double fps, bool dropFrame);

    // The titles naming the people present during a subclip (in the
    // clip's own time, seconds), each text at most once per sequence:
    // usedTitles collects the texts already placed.
    struct LowerThird {
        QString text;
        double begin = 0;
        double length = 0;
    };
    static QList<LowerThird> lowerThirdsForPeoplePresent(const QList<PersonTitleData>& people, double stretchStart,
                                                         double inPoint, double length, double titleDuration,
                                                         QStringList& usedTitles);
    // A conform-rate for a clip of another rate than its sequence; a clip
    // that already has one keeps it.
    void insertConformRateToClipNode(const QString& srcFrameRate, xmlNodePtr clipNode);
    // Where a title goes among a clip element's children.
    qint64 indexForTitleInClipNode(xmlNodePtr titleNode, xmlNodePtr clipNode) const;

    // What a sequence needs of one clip: its row's rate and times and its
    // asset's times, read once while sequences are built, and what its
    // element plays, learnt as the element is first made. Nothing when
    // there is no such clip, and nothing at all outside the building of a
    // sequence.
    struct SequenceClip;
    SequenceClip* sequenceClipForClipID(qint64 clipID);
    // The clip's element as the event shows it (nodeForClipID); while the
    // export writes as it builds, an element in the common form is made
    // without its row's own attributes, which writeSequenceNodeTo adds.
    xmlNodePtr newSequenceNodeForClip(SequenceClip& clip);
    // Writes that element, with everything below it, and frees it.
    void writeSequenceNodeTo(XMLTreeStream& stream, xmlNodePtr node, const SequenceClip& clip);

    // An element row's own attributes in written order, as plain values,
    // for an element whose start tag the writer spells itself.
    struct KeptAttributes {
        struct Place {
            quint32 nameAt = 0;
            quint32 nameSize = 0;
            quint32 valueAt = 0;
            quint32 valueSize = 0;
            // Whether the value is written as it is, without escapes.
            bool plain = false;
        };
        // The row's stored text, shared with the held row, which the places
        // point into.
        QByteArray stored;
        std::vector<Place> places;
        std::string_view name(const Place& place) const { return {stored.constData() + place.nameAt, place.nameSize}; }
        std::string_view value(const Place& place) const { return {stored.constData() + place.valueAt, place.valueSize}; }
    };
    // The written order of each set of attribute names, as arrayForAttribsDict
    // gives it, worked out once per set.
    struct RowTextOrders {
        QHash<QByteArray, std::vector<int>> byNames;
        std::string names;
        // pairs: in name order, each name once, as readStoredAttributes gives them.
        const std::vector<int>& orderOf(const std::vector<StoredAttribute>& pairs);
    };
    // Whether the element rows' text can be spelt here as the stream spells
    // their nodes: only while an export writes as it builds.
    bool writesRowsAsText() const;
    // The attributes of the row open in tags, when it is in the form whose
    // text is spelt here (held, attributes that readStoredAttributes takes,
    // no contents); false otherwise.
    static bool keepAttributesOfOpenRow(const ClipTags& tags, KeptAttributes& kept, RowTextOrders& orders);
    // Writes an element made without its kept attributes: its start tag has
    // them in their place, each with the value set on the element where it
    // has one, then the element's own attributes in their order; its
    // children follow as the stream writes them. Then frees it.
    void writeElementWithKeptAttributesTo(XMLTreeStream& stream, xmlNodePtr element, const KeptAttributes& kept);

protected:
    // The sequence events that follow the clip event, each kind when its
    // switch is on.
    void addSequenceEventsToLibraryNode(xmlNodePtr library, const QString& label);
    // Writes the next piece of the document to its new file; false stops
    // the export.
    virtual bool writeBytesToFile(QFile& file, const char* bytes, qint64 size, QString* error);

private:
    // The stored start of the clip's asset; nothing without an asset row.
    std::optional<double> assetStartForClipID(qint64 clipID);
    // Where a take's keywords go on its clip, and the clip's timing.
    struct ClipRange
    {
        QString start;
        QString duration;
        double clipTimecode = 0;
        double timelineStart = 0;
        double mediaStart = 0;
        double fps = 0;
        bool dropFrame = false;
        // A clip carries a few keywords: a list is searched faster than a
        // set is made.
        QStringList keywordsWritten;
    };
    // A clip element's places in whole frames of its rate, the same for
    // every take's keywords and markers on it: its timecode, timeline start
    // and media start, and its own start and duration attributes.
    struct ClipFrames {
        QString rateName;
        qint64 clipTimecode = 0;
        qint64 timelineStart = 0;
        qint64 mediaStart = 0;
        std::optional<qint64> start;
        std::optional<qint64> duration;
    };
    ClipFrames clipFramesFor(xmlNodePtr clipNode, double clipTimecode, double timelineStart, double mediaStart,
                             double fps, bool dropFrame);
    // addMarkersFor... with the clip's frames worked out; the markers' own
    // range starts at mediaStart.
    void addMarkersForNoteIDsToClipNodeOfFrames(const QList<qint64>& noteIDs, xmlNodePtr clipNode,
                                                const ClipFrames& frames, double fps, bool dropFrame,
                                                OutsideRange outsideRange);
    // addKeywordRangesForClipIDToParentNode for a clip whose timing the
    // caller has worked out already.
    void addKeywordRangesForClipIDToClipNodeOfRange(qint64 clipID, xmlNodePtr clipNode, const ClipRange& range,
                                                    const ClipFrames& frames);
    void addKeywordRangesOfRowsToClipNode(const QList<NoteMatchData>& rows, xmlNodePtr clipNode,
                                          const ClipRange& range, const ClipFrames& frames);
    // The clip's own element (a clip, else an asset-clip) rebuilt without a
    // parent; nothing when the clip has none.
    xmlNodePtr clipElementForClipID(qint64 clipID);
    // That element's row; 0 for none.
    qint64 clipElementRowIDForClipID(qint64 clipID);
    // The element-tree rows of every clip and asset-clip element linked to
    // the clip, in document order.
    QList<qint64> clipElementTagIDsForClipID(qint64 clipID);
    xmlNodePtr placedClipElement(xmlNodePtr node, const QString& offset);
    void addClipPassesToEventNode(xmlNodePtr event);
    QList<xmlNodePtr> takePassNodesForClipID(qint64 clipID);
    void addTakeKeywordsToClipNode(qint64 shotID, xmlNodePtr clipNode, ClipRange& range);
    // arrayOfKeywordsForShotID, and each text as fcpxEscapedNoteStr gives it
    // when asked for.
    QStringList keywordsForShotID(qint64 shotID, QStringList* escapedKeywords);
    // Whether a take's camera values go on the clip.
    enum class TakeMetadataUse { Write, Skip };
    void addTakeNotesAndMetadataToClipNode(qint64 shotID, xmlNodePtr clipNode, const ClipRange& range,
                                           const ClipFrames& frames, TakeMetadataUse metadataUse);
    QList<TakeMedia> takeMediaForShotIDs(const QList<qint64>& shotIDs);
    // As addMetadataNodeForKeyValueToParentNode for a key of the take's own
    // (ASCII, no attributes but key and value), in written order directly.
    void addTakeMetadataValueToNode(const char* key, const QString& value, xmlNodePtr metadata);

    // Builds the document, writing it to output as it goes when one is given.
    // Answers whether every piece was written.
    bool buildDocumentForLabel(const QString& label, QFile* output);
    void addResourcesToRoot(xmlNodePtr root);
    xmlNodePtr addNodeForClipTagIDToParentNode(qint64 tagID, xmlNodePtr parent);
    void mediaRepNodeForAssetTagID(qint64 assetTagID, const QString& uid, xmlNodePtr asset);
    // The media-rep row placed first inside an asset of that uid: the one it
    // names, else the one read inside it; 0 for none.
    static qint64 mediaRepIDForAssetUid(qint64 assetTagID, const QString& uid);
    // Writes each element row of the role, with the rows below it, under the
    // resources being written, as addNewNodesForClipTagIDToParentNode makes
    // them; rows of other roles are passed over.
    void writeResourceRowsOfRole(const QVariantList& tagIDs, const char* role, xmlNodePtr resources);
    // The text the stream writes at level for those nodes of the row, when
    // every row below it is in the common form; false otherwise, with text
    // left part made.
    bool appendElementRowsAsText(qint64 tagID, int level, std::string& text, RowTextOrders& orders);
    void addKeywordCollectionsToEventNode(xmlNodePtr event);
    QString startOffsetForClip(qint64 clipID);
    // The new document is written beside the old output (a sibling file, or
    // a sibling bundle holding it) and renamed over it once complete, so a
    // failure at any step leaves the previous document as it was.
    struct OutputPlace {
        QString file;
        QString bundle;
        // The file or bundle written, claimed while it is written.
        std::shared_ptr<PartialOutput> partial;
    };
    bool beginOutput(const QString& path, QFile& file, OutputPlace& place, QString* error);
    bool finishOutput(const QString& path, QFile& file, const OutputPlace& place, QString* error);
    static void discardOutput(const OutputPlace& place);
    void showCompletion(const QString& path, bool written, const QString& error);
    // An element made in the document, then given its text and placed
    // under its parent (or kept as detached).
    xmlNodePtr newElementNamed(const QString& name);
    // In written order.
    void addAttributesToNode(const QVariantMap& attribs, xmlNodePtr node);
    void placeNewElement(xmlNodePtr node, const QString& contents, xmlNodePtr parent);
    // The node stays valid while the document lives; detached nodes are
    // freed with it.
    void adopt(xmlNodePtr node);
    void freeDetachedNodes();
    void forgetDetachedBelow(xmlNodePtr node);

    struct DocumentDeleter
    {
        void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
    };
    std::unique_ptr<xmlDoc, DocumentDeleter> m_doc;
    // The clips kept while sequences are built.
    struct SequenceClips;
    class SequenceClipsScope;
    std::shared_ptr<SequenceClips> m_sequenceClips;
    // While a document is built: the start, duration and audio rate of every
    // asset row the resources wrote from its text, read there once for the
    // clips' media starts and the sequences too.
    struct AssetTimes {
        double start = 0;
        // 0: no duration.
        double end = 0;
        QString audioRate;
    };
    static AssetTimes assetTimesOf(const QString& start, const QString& duration, const QString& audioRate);
    QHash<qint64, AssetTimes> m_assetTimes;
    // Set while an export writes its document out as it is built.
    std::unique_ptr<XMLTreeStream> m_stream;
    // Set while the event's clips are written out one by one: their
    // keywords, markers and metadata values are made as held leaves.
    std::unique_ptr<XMLLeafElements> m_leafElements;
    class ClipLeavesScope;
    QString m_outputError;
    // A set: every element of the document passes through it once, so a
    // list searched at each step would make the export quadratic.
    QSet<xmlNodePtr> m_detachedNodes;
    // While a document is built, the field catalogue as the first take read it.
    struct KeywordCatalogue;
    void holdKeywordCatalogue();
    void releaseKeywordCatalogue();
    const ShotRow& openTake(History& history, qint64 shotID);
    // While a document is built: a take's row from the held takes, kept for
    // the clip being written; nothing otherwise.
    const ShotRow* keptTakeRow(qint64 shotID);
    void forgetKeptTakeRows();
    std::shared_ptr<KeywordCatalogue> m_keywordCatalogue;
    ActionsDelegate* m_actionsDelegate = nullptr;
    bool m_autoExportToFCPX = false;
    QString m_fallbackFormatIdStr;
    QHash<QString, QString> m_sequenceFormatIdsDict;
    qint64 m_exportedShotsCount = 0;
    qint64 m_exportedVividodiCount = 0;
    qint64 m_exportedSequencesCount = 0;
    qint64 m_markerPrefixInt = 1;
    qint64 m_lowerThirdTitlesCount = 0;
    qint64 m_lowerThirdTitleDuration = 0;
    bool m_switchMultiCamAngles = false;
    bool m_loggingEnabled = false;

public:
    // The version written on the root element.
    QString fcpxmlVersionStr() const { return m_fcpxmlVersionStr; }
    void setFcpxmlVersionStr(const QString& version) { m_fcpxmlVersionStr = version; }

    // Seconds of the day as an FCPXML time on whole frames of the rate; the
    // seconds wrap at one day first.
    static QString fcpxStringForSecondsFPSDropFrame(double seconds, double fps, bool dropFrame);
    static qint64 framesForSecondsFPSDropFrame(double seconds, double fps, bool dropFrame);
    // A count of whole frames of the rate as an FCPXML time, as
    // FinalCutFormats::durationStrForFrameCountFPS writes it for the rate's
    // name (VellUtils::fcpxStringForFPSDropFrame).
    static QString fcpxStringForFramesFPSDropFrame(qint64 frames, double fps, bool dropFrame);
    // VellUtils::fcpxStringForFPSDropFrame, kept for the rate asked last.
    static QString fcpxRateNameForFPSDropFrame(double fps, bool dropFrame);

    // Parts of a time text; a text that is not "numerator/denominator" gives
    // its leading number as seconds and 0 for the two parts.
    static double secondsFromFcpxTimeStr(const QString& text);
    static qint64 numeratorFromFcpxTimeStr(const QString& text);
    static qint64 denomenatorFromFcpxTimeStr(const QString& text);

    // The sequence format that goes beside a clip format without a name and
    // without a colour space (id newID); nothing when the clip format needs
    // none or no standard format fits it.
    std::optional<QVariantMap> sequenceFormatAttribsForClipFormatAttribsNewID(
        const QVariantMap& clipFormatAttribs, const QString& newID) const;

    static QString sequenceAudioRateStrForAssetAudioRateStr(const QString& assetAudioRate);
    static QString conformRateStringForFPS(double fps);

private:
    QString m_fcpxmlVersionStr;
};
