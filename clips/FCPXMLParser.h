#pragma once

// Reads one FCPXML document into the clip store. The reading of time texts,
// frame durations and version texts is pure and shared with the writer.
//
// One reader serves one import. parseDocumentAtPathForDelegateDidAutoImport
// runs the whole import on the calling (main) thread: the document streams
// through an event parser, every stored element becomes a row the moment it
// starts, and post-processing ties clips, assets and media together at the
// end. The delegate hears about it only afterwards, through the main
// thread's event queue, so it may drop the reader from any action.
//
// Guarantees: an import is all or nothing. The document is read inside a
// transaction of its own (ClipImportStore), committed in place of the clip
// store's rows only when it was read to its end, tied together, every row of
// it was stored and at least one clip came of it; a document that is not
// FCPXML, breaks off, holds a bad byte, nests its elements deeper than
// kMaxElementDepth, holds a text longer than kMaxElementText, meets a failing
// write, or yields no clip (a project alone, no resources, references to
// nothing) leaves the clip store, its matches, the user's edits and the kept
// copy of the last import as they were. An import ends in exactly one
// completion or error action; after either, no parser event reaches the
// reader.

#include "FCPXMLParserAttributes.h"
#include "XMLEventParser.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <deque>
#include <memory>
#include <optional>

class ActionsDelegate;
class AppServices;
class ClipImportStore;
class Clips;
class KeptImportCopy;

class FCPXMLParser : public XMLEventParserDelegate
{
public:
    // Documents whose elements nest deeper than this are refused: real ones
    // stay within a few dozen levels, and everything that later walks the
    // stored tree must be able to rely on a bound.
    static constexpr qsizetype kMaxElementDepth = 1000;
    // The longest text of one element taken, in characters: the limit the
    // XML parser itself keeps for an attribute's value, and for text when it
    // builds a tree. No document from the editing application comes near.
    static constexpr qsizetype kMaxElementText = 10000000;

    FCPXMLParser();
    ~FCPXMLParser() override;
    FCPXMLParser(const FCPXMLParser&) = delete;
    FCPXMLParser& operator=(const FCPXMLParser&) = delete;

    // Seconds of a time text ("1001/30000s", "3600s"). Texts that are not
    // clean fractions are read part by part from their leading numbers; a
    // zero or negative denominator reads as 0. Results above one second carry
    // an extra 0.005 s, so that truncating a start to whole frames never
    // lands on the frame before it.
    static double secondsForFcpXmlTimeStr(const QString& text);
    // The same of a time text given as UTF-8.
    static double secondsForFcpXmlTimeUtf8(QByteArrayView text);

    // Frames per second of a frame duration ("1001/30000s" gives 29.97).
    // NTSC rates snap to the names the rest of the system reads: 23.976,
    // 29.97 and 59.98. Empty text gives 0; anything unusable gives 30.
    static double fpsForFrameDurationStr(const QString& text);

    // Seconds since 1970 of a "modDate" text in the form the editing
    // application writes ("2024-05-17 18:17:39 +0800"), read directly;
    // nothing for any other text, which the general date reading takes.
    static std::optional<double> secondsForPlainModDate(const QString& text);

    // Whether a version text ("1.10", "1.5.1") is at least the minimum,
    // comparing runs of digits by value. A version that does not begin with
    // a digit is never at least anything.
    static bool isFCPXMLVersionAtLeast(const QString& version, const QString& minimum);

    // ---- The import -----------------------------------------------------
    // Reads an ".fcpxml" file, or the "Info.fcpxml" of an ".fcpxmld" bundle,
    // and reports to the delegate (not owned) by action name.
    void parseDocumentAtPathForDelegateDidAutoImport(const QString& path, ActionsDelegate* delegate,
                                                      bool didAutoImport);

    // Clips dated by the moment of the import, in the order they were found.
    QList<qint64> undatedClipIDs() const;

    ActionsDelegate* actionsDelegate() const { return m_actionsDelegate; }
    QString xmlFilePathStr() const { return m_xmlFilePathStr; }
    QString fcpxFilePathStr() const { return m_fcpxFilePathStr; }
    bool didAutoImport() const { return m_didAutoImport; }
    QString fcpxmlVersionStr() const { return m_fcpxmlVersionStr; }
    bool versionIsOK() const { return m_versionIsOK; }
    QString fcpxLibraryStr() const { return m_fcpxLibraryStr; }
    bool loggingEnabled() const { return m_loggingEnabled; }
    void setLoggingEnabled(bool enabled) { m_loggingEnabled = enabled; }

    // ---- Helpers shared with post-processing -----------------------------
    // A media "src" as a file path: percent escapes removed and "file://"
    // dropped. Remembers the library bundle of the first path inside one.
    QString mediaPathFromString(const QString& text);
    // Seconds since 1970 of the item's creation; 0 when unknown.
    static double secondsForCreateDateOfFileAtPath(const QString& path);
    static double secondsForCreateDateOfFileAtPathBookmarkStr(const QString& path, const QString& bookmark);
    // Local midnight of the moment, through the application's day texts.
    static double morningSecondsFromSeconds(double seconds);
    // The same for the moments of one import: every moment of a local day has
    // the same morning, so the day's bounds are kept with the last one found
    // and a document of many clips a day reads one day text a day.
    double morningOfMoment(double seconds);
    // The day (local midnight) and time of day a clip takes from its moment.
    // No moment (0) gives neither: an undated clip has no day until the user
    // gives it one, rather than the day of the import.
    struct ClipDay {
        double morning = 0;
        double timeOfDay = 0;
    };
    ClipDay clipDayOfMoment(double seconds);
    void noteClipIDUsedToday(qint64 clipID, bool usedToday);

    // ---- XMLEventParserDelegate -------------------------------------------
    void parserDidStartDocument(XMLEventParser* parser) override;
    void parserDidStartElement(XMLEventParser* parser, const QString& elementName,
                               const Attributes& attributes) override;
    void parserDidStartElementWithUtf8(XMLEventParser* parser, const QString& elementName,
                                       const Utf8Attributes& attributes) override;
    void parserFoundCharacters(XMLEventParser* parser, const QString& text) override;
    void parserFoundCharactersUtf8(XMLEventParser* parser, QByteArrayView text) override;
    void parserDidEndElement(XMLEventParser* parser, const QString& elementName) override;
    void parserDidEndDocument(XMLEventParser* parser) override;
    void parserParseErrorOccurred(XMLEventParser* parser, const XMLParseError& error) override;
    void parserValidationErrorOccurred(XMLEventParser* parser, const XMLParseError& error) override;

private:
    // What the start of one open element did, undone at its end.
    struct OpenElement {
        bool pushedRow = false;
        bool raisedLevel = false;
        // Its row is a top-level clip's.
        bool topClip = false;
    };

    static QString lowerName(const QString& name);
    // Start-of-element rules, tried in order (FCPXMLParserElements.cpp).
    void startElement(const QString& elementName, const ElementAttributes& attributes);
    bool startFcpxmlElement(const ElementAttributes& attributes);
    void startStoredElement(const QString& name, const QString& spelledName, const ElementAttributes& attributes,
                            OpenElement& open);
    bool startResourceElement(const QString& name, const QString& spelledName, const ElementAttributes& attributes,
                              OpenElement& open);
    qint64 startAssetElement(const QString& spelledName, const ElementAttributes& attributes);
    void startClipElement(const QString& spelledName, const ElementAttributes& attributes, OpenElement& open);
    void startOtherElement(const QString& spelledName, const ElementAttributes& attributes, OpenElement& open);
    // Writes one element-tree row; answers its pk (0 when none was written).
    qint64 writeClipTag(const QString& tagName, const QString& parentType, qint64 parentID,
                        const QString& contents, const ElementAttributes& attributes = ElementAttributes());
    void pushClipTagID(qint64 tagID, OpenElement& open);
    void linkTopLevelClipWhileWaiting(qint64 tagID);
    void endClipTagRecord();
    qint64 topClipTagID() const;

    // Ends of the import.
    void stopParsing();
    void exit();
    void exitForError();
    // Stops with the error alert that names what went wrong.
    void exitWithErrorAlert(const QString& description);
    void exitWithLocalizedAlert(const QString& messageKey);
    // Stops once a row of the import could not be stored.
    void exitWhenImportStoreFailed();
    bool replaceClipStoreWithImport();
    // Ties the rows together; false when no clip is left to list.
    bool postProcessImportedData();
    // Keeps the imported item in "FCPX Import"; answers why it could not,
    // empty when it was kept.
    QString copyImportedItemIntoImportFolder();

    // What post-processing needs of the element rows, noted as they are
    // written, so that tying clips to assets asks the store nothing per
    // clip. Rows are listed in the order they were written, which is their
    // sibling order; a row deleted while reading is skipped.
    struct WrittenRows {
        // A top-level clip element: the attributes its linking reads.
        struct TopClip {
            qint64 tagID = 0;
            QString tagName;
            QString ref;
            QString modDate;
            QString name;
            QString tcFormat;
            QString format;
            // Moved under its asset's clip row before its row was written.
            bool linkedEarly = false;
            // The clip row it was moved under; 0 while none.
            qint64 linkedClipID = 0;
        };
        struct MediaRep {
            qint64 tagID = 0;
            qint64 clipID = 0;
            QString source;
            // As stored: a text that ended the element replaces the signature.
            QString contents;
        };
        struct Child {
            qint64 tagID = 0;
            QString ref;
        };
        QList<TopClip> topClips;
        QList<MediaRep> mediaReps;
        // By parent row: its "video" rows with their references, its
        // "bookmark" rows.
        QHash<qint64, QList<Child>> videos;
        QHash<qint64, QList<qint64>> bookmarks;
        // The asset rows of each clip row.
        QHash<qint64, QList<qint64>> assetTags;
        // Contents stored when an element ended, by row.
        QHash<qint64, QString> endContents;
        QSet<qint64> deleted;
        // Clip rows by stored signature: the key of the first, and how many.
        QHash<QString, QPair<qint64, int>> clipsByUid;
        // The first clip row of each asset, by its id as stored.
        QHash<QString, qint64> firstClipByAsset;
        // Whether a "title" row was written.
        bool anyTitle = false;
        // The rate of the first format of each id, by its id as stored.
        QHash<QString, double> firstFormatRate;
        // Whether a clip of this format counts dropped frames after the
        // read as it does now: the first format of the id has been read,
        // with a rate so far inside the 29.97 family that no rounding of the
        // stored rate moves it out.
        bool keepsDropFrame(const QString& formatID) const;
        // The clip row of each asset, held until post-processing has tied
        // it to its clip elements, so that each is written once. Their keys
        // run from firstClipID in the order the assets were read.
        struct Clip {
            double matchDate = 0;
            double createDate = 0;
            double createTime = 0;
            double duration = 0;
            double startTC = 0;
            double endTC = 0;
            double fps = 30;
            bool dropFrame = false;
            // Stored since the clip was written; its day is read back from
            // the store.
            bool written = false;
            QString assetID;
            QString formatID;
            QString mediaFilename;
            QString name;
            QString uid;
            // The asset's attributes; a media representation's source
            // replaces "src" when the row is written.
            ElementAttributes attributes;
            QString source;
            bool sourceReplaced = false;
        };
        qint64 firstClipID = 1;
        // A deque: appending never moves the rows already held.
        std::deque<Clip> clips;
        qsizetype clipCount() const { return qsizetype(clips.size()); }

        void clear() { *this = WrittenRows(); }
        void noteRow(qint64 tagID, const QString& tagName, const QString& parentType, qint64 parentID,
                     const QString& contents, const ElementAttributes& attributes);
        qint64 firstLive(const QList<qint64>& tagIDs) const;
        // The clip row a top-level clip element stands for: the first of the
        // asset its first video, or an asset clip itself, refers to; 0 when
        // none.
        qint64 assetClipOf(const TopClip& clip) const;
        // The stored contents of a row written without any.
        QString contentsOf(qint64 tagID) const { return endContents.value(tagID, QStringLiteral("")); }
        // The clip of a media representation's signature while reading: the
        // one clip that carries it, else 0.
        qint64 clipIDForUid(const QString& uid) const;
        // Whether every held clip row has a row under it that is kept: a
        // media representation or a top-level clip linked to it.
        bool listsEveryHeldClip() const;
    };

    // Post-processing steps (FCPXMLParserPostProcess.cpp).
    class ClipRows;
    void rateClipsByTheirAssetFormat();
    void linkTopLevelClips(ClipRows& rows);
    void linkTopLevelClip(WrittenRows::TopClip& clip, ClipRows& rows);
    void writeHeldClips();
    static void setHeldClipAttributes(Clips& clips, const WrittenRows::Clip& clip);
    void makeMultiCamClips();
    void makeMultiCamClip(qint64 mediaTagID);
    void addLibraryRowWhenMissing();
    void redateClipsFromMediaRepresentations(ClipRows& rows);
    bool deleteUnusedClips();

    // Delivery to the delegate and the user.
    void sendActionDelegateActionWithObject(const QString& actionName, const QVariant& object);
    void doAlertWithLocalizedTitleLocalizedMessage(const QString& titleKey, const QString& messageKey);
    void doAlertWithTitleMessageDict(const QVariantMap& titleAndMessage);
    void bringAppToFront();
    static AppServices* myApp();

    ActionsDelegate* m_actionsDelegate = nullptr;
    // The clip data being read, and the copy of the item to keep once it is
    // stored; both made when the version is accepted.
    std::unique_ptr<ClipImportStore> m_importStore;
    std::unique_ptr<KeptImportCopy> m_keptCopy;
    // The parser of the running import (owned by the running parse); null once stopped.
    XMLEventParser* m_myParser = nullptr;
    QString m_xmlFilePathStr;
    QString m_fcpxFilePathStr;
    bool m_didAutoImport = false;
    QString m_fcpxmlVersionStr;
    bool m_versionIsOK = false;
    QString m_fcpxLibraryStr;
    QString m_currentEventStr;
    QString m_currentElementStr;
    QList<qint64> m_clipTagIDsArray;
    QList<OpenElement> m_openElements;
    qint64 m_currentClipTagLevel = 0;
    bool m_isInProjectTag = false;
    bool m_isInSequenceTag = false;
    bool m_isInAssetTag = false;
    bool m_isInMediaTag = false;
    bool m_ignoreChildTags = false;
    bool m_isInFormatTag = false;
    bool m_isInMultiCamTag = false;
    // Undated clips: each note appended, the live one of each clip by its
    // position, so noting and un-noting thousands of clips stays linear.
    QList<qint64> m_undatedNotes;
    QHash<qint64, qsizetype> m_undatedAt;
    WrittenRows m_writtenRows;
    ElementAttributes::Shapes m_attributeShapes;
    struct LocalDay {
        double start = 0;
        double end = 0;
        double morning = 0;
    };
    std::optional<LocalDay> m_lastDay;
    bool m_loggingEnabled = false;
};
