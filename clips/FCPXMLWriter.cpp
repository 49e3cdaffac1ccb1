// The writer's document: the assembly of one export from the clip store,
// the order and stored text of attributes, and the safe write of a file or
// bundle. Its tree primitives are in FCPXMLWriterTree.cpp.

#include "FCPXMLWriter.h"

#include "ActionsDelegateHandle.h"
#include "AppServices.h"
#include "ClipFormats.h"
#include "ClipTags.h"
#include "Clips.h"
#include "FCPXMLParser.h"
#include "FileReplacement.h"
#include "ClipLogMatches.h"
#include "HeldLogAnswers.h"
#include "HeldMatchTable.h"
#include "History.h"
#include "LocalTimeCache.h"
#include "LocalizedStrings.h"
#include "PartialOutput.h"
#include "ReadAlongside.h"
#include "Resources.h"
#include "ShotNotes.h"
#include "StandardFolders.h"
#include "VividodiPrefs.h"
#include "XMLLeafElements.h"
#include "XMLTreeStream.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

const char* const kBundleExtension = "fcpxmld";
const char* const kBundleDocument = "Info.fcpxml";

} // namespace

FCPXMLWriter::FCPXMLWriter() = default;
FCPXMLWriter::FCPXMLWriter(FCPXMLWriter&&) = default;
FCPXMLWriter& FCPXMLWriter::operator=(FCPXMLWriter&&) = default;

FCPXMLWriter::~FCPXMLWriter()
{
    m_stream.reset();
    freeDetachedNodes();
}

// Roots are collected before any is freed: a listed node that hangs inside
// another root's subtree goes with that root.
void FCPXMLWriter::freeDetachedNodes()
{
    QList<xmlNodePtr> roots;
    for (xmlNodePtr node : std::as_const(m_detachedNodes)) {
        if (node && !node->parent)
            roots.append(node);
    }
    m_detachedNodes.clear();
    for (xmlNodePtr node : std::as_const(roots))
        xmlFreeNode(node);
}

// ---- Tree primitives ----

void FCPXMLWriter::prioritizeStringInArray(const QString& text, QStringList& array)
{
    const qsizetype index = array.indexOf(text);
    if (index > 0)
        array.move(index, 0);
}

namespace {
// Counts the collators made, so orders worked out with an earlier one are
// not used with a later one.
thread_local quint64 t_collatorsMade = 0;

// Attribute orders by their set of names, worked out with the current
// collator; emptied when a new collator is made or when it grows large.
template <class Names, class Order>
QHash<Names, Order>& attributeOrdersForCurrentCollator()
{
    thread_local QHash<Names, Order> orders;
    thread_local quint64 ordersCollator = 0;
    constexpr qsizetype kMostOrders = 1024;
    if (ordersCollator != t_collatorsMade || orders.size() >= kMostOrders) {
        orders.clear();
        ordersCollator = t_collatorsMade;
    }
    return orders;
}
} // namespace

namespace {
// Set for the length of an export: the locale stays as it is, so its
// collation is looked up once instead of for every element.
thread_local bool t_collationHeld = false;
thread_local bool t_collationLookedUp = false;

class CollationScope
{
public:
    CollationScope()
        : m_outer(std::exchange(t_collationHeld, true))
    {
        t_collationLookedUp = false;
    }
    ~CollationScope() { t_collationHeld = m_outer; }
    CollationScope(const CollationScope&) = delete;
    CollationScope& operator=(const CollationScope&) = delete;

private:
    bool m_outer;
};
} // namespace

// Making a collator costs more than ordering one element's attributes, and
// every element asks: one is kept while the locale stays the same.
const QCollator& FCPXMLWriter::caseInsensitiveCollator()
{
    thread_local std::optional<QLocale> locale;
    thread_local std::optional<QCollator> collator;
    if (collator && t_collationHeld && t_collationLookedUp)
        return *collator;
    t_collationLookedUp = t_collationHeld;
    // As a collator made without a locale takes it.
    const QLocale current = QLocale().collation();
    if (!collator || !locale || *locale != current) {
        collator.emplace(current);
        collator->setCaseSensitivity(Qt::CaseInsensitive);
        locale = current;
        ++t_collatorsMade;
    }
    return *collator;
}

namespace {

// Attribute names in written order: id, name, uid, offset, start, duration,
// srcFrameRate first, then the rest case-insensitively in the collator's
// order (names that compare equal keep their given order).
QStringList orderedAttributeNames(QStringList names, const QCollator& collator)
{
    std::stable_sort(names.begin(), names.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    for (const char* name : {"srcFrameRate", "duration", "start", "offset", "uid", "name", "id"})
        FCPXMLWriter::prioritizeStringInArray(QString::fromLatin1(name), names);
    return names;
}

} // namespace

QStringList FCPXMLWriter::arrayForAttribsDict(const QVariantMap& attribs)
{
    QStringList names = attribs.keys();
    const QCollator& collator = caseInsensitiveCollator();
    // Elements of one kind carry the same names, and the order depends on the
    // names and the collation alone: each set of names is ordered once.
    QHash<QStringList, QStringList>& orders = attributeOrdersForCurrentCollator<QStringList, QStringList>();
    if (const auto known = orders.constFind(names); known != orders.cend())
        return *known;
    const QStringList ordered = orderedAttributeNames(names, collator);
    orders.insert(names, ordered);
    return ordered;
}

bool FCPXMLWriter::addStoredAttributesToNode(const QByteArray& stored, xmlNodePtr node)
{
    if (!node || stored.isEmpty())
        return false;
    thread_local std::vector<StoredAttribute> pairs;
    if (!readStoredAttributes(std::string_view(stored.constData(), size_t(stored.size())), pairs))
        return false;
    // The written order of each set of names, as positions in name order;
    // worked out again with a new collator. The names, each ended, also
    // name the attributes.
    const QCollator& collator = caseInsensitiveCollator();
    QHash<QByteArray, std::vector<int>>& orders = attributeOrdersForCurrentCollator<QByteArray, std::vector<int>>();
    thread_local std::string names;
    thread_local std::vector<size_t> nameAt;
    names.clear();
    nameAt.clear();
    for (const StoredAttribute& pair : pairs) {
        nameAt.push_back(names.size());
        names.append(pair.name).push_back('\0');
    }
    auto order = orders.constFind(QByteArray::fromRawData(names.data(), qsizetype(names.size())));
    if (order == orders.cend()) {
        QStringList sorted;
        for (const StoredAttribute& pair : pairs)
            sorted.append(QString::fromLatin1(pair.name.data(), qsizetype(pair.name.size())));
        std::vector<int> positions;
        for (const QString& name : orderedAttributeNames(sorted, collator))
            positions.push_back(int(sorted.indexOf(name)));
        order = orders.insert(QByteArray(names.data(), qsizetype(names.size())), positions);
    }
    for (const int position : *order)
        appendTextAttribute(node, names.data() + nameAt[size_t(position)], pairs[size_t(position)].value);
    return true;
}

QString FCPXMLWriter::xmlSafeString(const QString& text)
{
    // Nearly every text holds only characters XML allows: it stays as it is.
    bool clean = true;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if ((unit < 0x20 && unit != 0x9 && unit != 0xA && unit != 0xD) || (unit >= 0xD800 && unit <= 0xDFFF)
            || unit == 0xFFFE || unit == 0xFFFF) {
            clean = false;
            break;
        }
    }
    if (clean)
        return text;
    QString safe;
    safe.reserve(text.size());
    const QList<uint> codePoints = text.toUcs4();
    for (const uint c : codePoints) {
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
                             || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
        if (allowed)
            safe.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1));
    }
    return safe;
}

// ---- Paths ----

QString FCPXMLWriter::documentLabelForPath(const QString& path)
{
    const QFileInfo info(path);
    QString label = info.completeBaseName();
    const QFileInfo folder(info.absolutePath());
    if (info.fileName() == QLatin1String(kBundleDocument)
        && folder.suffix().compare(QLatin1String(kBundleExtension), Qt::CaseInsensitive) == 0)
        label = folder.completeBaseName();
    return label.remove(QStringLiteral("Corvantide"));
}

QString FCPXMLWriter::outputPathForImportedFileInFolderVersion(const QString& importedName, const QString& folder,
                                                              const QString& version)
{
    const QString base = QFileInfo(importedName).completeBaseName();
    if (FCPXMLParser::isFCPXMLVersionAtLeast(version, QStringLiteral("1.10")))
        return QDir(folder).filePath(QStringLiteral("%1-Corvantide.%2/%3")
                                         .arg(base, QLatin1String(kBundleExtension), QLatin1String(kBundleDocument)));
    return QDir(folder).filePath(QStringLiteral("%1-Corvantide.fcpxml").arg(base));
}

QString FCPXMLWriter::metadataViewPath()
{
    return QDir(StandardFolders::applicationSupport())
        .filePath(QStringLiteral("ProApps/Metadata Definitions/Vividodi metadata view.plist"));
}

bool FCPXMLWriter::installMetadataViewIfMissing()
{
    const QString target = metadataViewPath();
    if (QFileInfo::exists(target))
        return true;
    const QString source = Resources::pathForResource(QStringLiteral("Vividodi metadata view"), QStringLiteral("plist"));
    if (source.isEmpty() || !StandardFolders::ensureFolder(QFileInfo(target).absolutePath()))
        return false;
    QString error;
    return FileReplacement::copyReplacing(source, target, &error);
}

// ---- The export ----

void FCPXMLWriter::sendActionDelegateActionWithObject(const QString& actionName, const QVariant& object)
{
    if (m_actionsDelegate == nullptr || !QCoreApplication::instance())
        return;
    // The report arrives later; a main view closed meanwhile must not receive it.
    const ActionsDelegateHandle delegate(m_actionsDelegate);
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [delegate, actionName, object] { delegate.send(actionName, object); });
}

namespace {

// The clip rows and the match table, read on threads of their own while the
// export's thread reads the element rows, the longest of its first reads.
// Each is taken only while its record's connection reads the very state it
// was read in; otherwise the record reads as usual.
class RowsReadAlongside
{
public:
    // Call before the records' read snapshots begin.
    RowsReadAlongside(Clips* clips, ClipLogMatches* matches)
    {
        if (clips) {
            m_clips.emplace(*clips->myDao());
            m_clips->start([this](const ReadAlongside::StepRows& step) {
                m_clipRows = Clips::readRowsForReading(step);
                return m_clipRows != nullptr;
            });
        }
        if (matches) {
            m_matches.emplace(*matches->myDao());
            m_matches->start([this](const ReadAlongside::StepRows& step) {
                m_matchTable = HeldMatchTable::read(step);
                return m_matchTable.has_value();
            });
        }
    }

    // Call once the snapshots have begun, before anything is read in them.
    void confirmSameState()
    {
        if (m_clips)
            m_clipsStamp = m_clips->confirmSameState();
        if (m_matches)
            m_matchesStamp = m_matches->confirmSameState();
    }

    // Holds the clip rows read alongside, or reads them as usual.
    void holdClipRows(Clips* clips)
    {
        if (!clips)
            return;
        if (readInFull(m_clips) && clips->myDao()->readStamp() == m_clipsStamp)
            clips->holdRowsRead(std::move(m_clipRows));
        else
            clips->holdRowsForReading();
    }

    // Call once the matches hold their answers.
    void offerMatchTable(ClipLogMatches* matches)
    {
        if (matches && readInFull(m_matches) && m_matchesStamp)
            matches->offerHeldTable(std::move(*m_matchTable), *m_matchesStamp);
    }

private:
    static bool readInFull(std::optional<ReadsAlongside>& reads)
    {
        return reads && reads->waitForReads() == std::vector<bool>{true};
    }

    std::shared_ptr<Clips::HeldRows> m_clipRows;
    std::optional<HeldMatchTable> m_matchTable;
    std::optional<VellDAO::ReadStamp> m_clipsStamp;
    std::optional<VellDAO::ReadStamp> m_matchesStamp;
    // Last, so that their threads are joined before what they fill goes.
    std::optional<ReadsAlongside> m_clips;
    std::optional<ReadsAlongside> m_matches;
};

} // namespace

bool FCPXMLWriter::writeDocumentToPathForDelegateAutoExport(const QString& path, ActionsDelegate* delegate,
                                                            bool autoExport)
{
    m_actionsDelegate = delegate;
    m_autoExportToFCPX = autoExport;
    m_exportedShotsCount = 0;
    m_exportedVividodiCount = 0;
    m_exportedSequencesCount = 0;
    m_lowerThirdTitlesCount = 0;
    m_fallbackFormatIdStr.clear();
    m_sequenceFormatIdsDict.clear();

    const QString label = documentLabelForPath(path);
    installMetadataViewIfMissing();

    Clips* clips = myApp()->myClips();
    ClipFormats* formats = myApp()->myClipFormats();
    if (clips)
        clips->resetAllMultiCamAngleIndexes();
    if ((!clips || clips->count() == 0) && (!formats || formats->count() == 0)) {
        myApp()->doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("NoClipData"),
                                                           QStringLiteral("NoClipDataToExportMsg"));
        return false;
    }

    myApp()->showProgressWithTitleMessageShowSpinnerShowCancelBtnProgressActionDelegate(
        NSLocalizedString(QStringLiteral("SavingFCPXXML")), NSLocalizedString(QStringLiteral("SavingFCPXXMLmsg")),
        true, false, 0, nullptr);

    QString error;
    QFile output;
    OutputPlace place;
    bool written = beginOutput(path, output, place, &error);
    if (written) {
        // The zone stays as it is for the length of one export; its days are
        // learnt once instead of the zone being read at every conversion.
        const LocalTimeCache::Scope localTimes;
        const CollationScope collation;
        ClipLogMatches* matches = myApp()->myClipLogMatches();
        RowsReadAlongside alongside(clips, matches);
        // The export asks tens of questions per clip; each table's reads
        // share one transaction instead of taking the file's locks anew.
        QList<VellActiveRecord*> snapshots;
        const QList<VellActiveRecord*> read = {clips, formats, myApp()->myClipTags(), matches,
                                               myApp()->myHistory(), myApp()->myShotNotes()};
        for (VellActiveRecord* record : read) {
            if (record && record->beginReadSnapshot())
                snapshots << record;
        }
        alongside.confirmSameState();
        // The element and clip rows are read many times each: once, into memory.
        ClipTags* tags = myApp()->myClipTags();
        if (tags)
            tags->holdRowsForReading();
        alongside.holdClipRows(clips);
        holdKeywordCatalogue();
        // The match, take and note questions of each clip: from rows read once.
        const HeldLogAnswers logAnswers(matches, myApp()->myHistory(), myApp()->myShotNotes());
        alongside.offerMatchTable(matches);
        m_outputError.clear();
        written = buildDocumentForLabel(label, &output);
        releaseKeywordCatalogue();
        if (clips)
            clips->releaseRowsForReading();
        if (tags)
            tags->releaseRowsForReading();
        // The clips' own writes (angle indexes) commit last, once no other
        // connection holds the file.
        for (auto record = snapshots.crbegin(); record != snapshots.crend(); ++record)
            (*record)->endReadSnapshot();
        if (!written)
            error = m_outputError.isEmpty() ? QStringLiteral("The document could not be serialised.") : m_outputError;
        if (written)
            written = finishOutput(path, output, place, &error);
        else
            discardOutput(place);
    }
    myApp()->closeProgressWindow();

    freeDetachedNodes();
    m_doc.reset();

    showCompletion(path, written, error);
    return written;
}

bool FCPXMLWriter::buildDocumentForLabel(const QString& label, QFile* output)
{
    m_doc.reset(xmlNewDoc(BAD_CAST "1.0"));
    // Element and attribute names come from the document's dictionary: the
    // few names of a whole document are kept once, not copied into every
    // node and freed with it.
    if (m_doc && !m_doc->dict)
        m_doc->dict = xmlDictCreate();
    if (output)
        m_stream = std::make_unique<XMLTreeStream>(m_doc.get(), [this, output](const char* bytes, int size) {
            return writeBytesToFile(*output, bytes, size, &m_outputError);
        });
    ClipTags* tags = myApp()->myClipTags();

    auto contentsOfRow = [tags](const char* tag, const char* role) {
        if (!tags)
            return QString();
        const qint64 id = tags->idForTagParentTypeParentID(QString::fromLatin1(tag), QString::fromLatin1(role), 0);
        if (id <= 0)
            return QString();
        tags->openWithIntegerID(id);
        return tags->contents();
    };

    QString libraryLocation = contentsOfRow("library", ClipTags::kLibraryRole).trimmed();
    for (QStringList* list : {&miscKeywordsArray, &slateKeywordsArray, &cameraKeywordsArray, &projectKeywordsArray,
                              &soundKeywordsArray, &activityKeywordsArray, &locationKeywordsArray,
                              &peopleKeywordsArray, &topicKeywordsArray})
        list->clear();

    QString version = contentsOfRow("version", ClipTags::kVersionRole).trimmed();
    if (version.isEmpty())
        version = QStringLiteral("1.5");
    m_fcpxmlVersionStr = version;

    xmlCreateIntSubset(m_doc.get(), BAD_CAST "fcpxml", nullptr, nullptr);
    xmlNodePtr root = addNewChildNodeNamedWithAttribsDictContentsToParentNode(
        QStringLiteral("fcpxml"), {{QStringLiteral("version"), version}}, QString(), nullptr);
    m_detachedNodes.remove(root);
    xmlDocSetRootElement(m_doc.get(), root);
    startWrittenElement(root);

    if (libraryLocation.size() >= 2) {
        QString localPath = QUrl::fromPercentEncoding(libraryLocation.toUtf8());
        if (localPath.startsWith(QLatin1String("file://")))
            localPath = localPath.mid(7);
        if (!localPath.isEmpty() && QFileInfo::exists(localPath)) {
            xmlNodePtr options = addNewChildNodeNamedWithAttribsDictContentsToParentNode(
                QStringLiteral("import-options"), {}, QString(), root);
            addNewChildNodeNamedWithAttribsDictContentsToParentNode(
                QStringLiteral("option"),
                {{QStringLiteral("key"), QStringLiteral("library location")}, {QStringLiteral("value"), libraryLocation}},
                QString(), options);
            writeFinishedNode(options);
        } else {
            libraryLocation.clear();
        }
    }

    addResourcesToRoot(root);

    QVariantMap libraryAttribs;
    if (!libraryLocation.isEmpty())
        libraryAttribs.insert(QStringLiteral("location"), libraryLocation);
    xmlNodePtr library = addNewChildNodeNamedWithAttribsDictContentsToParentNode(QStringLiteral("library"),
                                                                                libraryAttribs, QString(), root);
    startWrittenElement(library);
    xmlNodePtr event = addNewChildNodeNamedWithAttribsDictContentsToParentNode(
        QStringLiteral("event"), {{QStringLiteral("name"), QStringLiteral("%1%2").arg(label, QStringLiteral("Vividodi"))}},
        QString(), library);
    startWrittenElement(event);

    addClipPassesToEventNode(event);

    addKeywordCollectionsToEventNode(event);
    if (m_stream) {
        while (xmlNodePtr child = event->children)
            writeFinishedNode(child);
    }
    endWrittenElement();

    addSequenceEventsToLibraryNode(library, label);
    if (!m_stream)
        return true;
    const bool written = m_stream->finish();
    m_stream.reset();
    return written;
}

void FCPXMLWriter::addResourcesToRoot(xmlNodePtr root)
{
    xmlNodePtr resources =
        addNewChildNodeNamedWithAttribsDictContentsToParentNode(QStringLiteral("resources"), {}, QString(), root);
    startWrittenElement(resources);
    m_assetTimes.clear();
    ClipTags* tags = myApp()->myClipTags();
    // Media of multicam clips hang off their clip; all of them, in import order.
    if (tags)
        writeResourceRowsOfRole(tags->tagIDsForTagName(QStringLiteral("media")), ClipTags::kMediaRole, resources);

    if (ClipFormats* formats = myApp()->myClipFormats()) {
        for (const QVariant& id : formats->allRecordIDs()) {
            formats->openWithIntegerID(id.toLongLong());
            const QVariantMap attribs = formats->attribsDict();
            writeFinishedNode(addNewChildNodeNamedWithAttribsDictContentsToParentNode(QStringLiteral("format"), attribs,
                                                                                      QString(), resources));
            const QString formatID = attribs.value(QStringLiteral("id")).toString();
            if (formatID.isEmpty())
                continue;
            if (m_fallbackFormatIdStr.isEmpty())
                m_fallbackFormatIdStr = formatID;
            const QString sequenceID = QStringLiteral("%1qzseq").arg(formatID);
            if (const auto sequence = sequenceFormatAttribsForClipFormatAttribsNewID(attribs, sequenceID)) {
                writeFinishedNode(addNewChildNodeNamedWithAttribsDictContentsToParentNode(
                    QStringLiteral("format"), *sequence, QString(), resources));
                m_sequenceFormatIdsDict.insert(formatID, sequenceID);
            }
        }
    }

    if (tags)
        writeResourceRowsOfRole(tags->tagIDsForTagName(QStringLiteral("asset")), ClipTags::kAssetRole, resources);

    writeFinishedNode(addNewChildNodeNamedWithAttribsDictContentsToParentNode(
        QStringLiteral("effect"),
        {{QStringLiteral("id"), QStringLiteral("rBLTefx1")},
         {QStringLiteral("name"), QStringLiteral("Basic Lower Third")},
         {QStringLiteral("uid"),
          QStringLiteral(".../Titles.localized/Lower Thirds.localized/Basic Lower Third.localized/Basic Lower Third.moti")}},
        QString(), resources));
    endWrittenElement();
}

void FCPXMLWriter::addKeywordCollectionsToEventNode(xmlNodePtr event)
{
    xmlNodePtr folder = addNewChildNodeNamedWithAttribsDictContentsToParentNode(
        QStringLiteral("collection-folder"),
        {{QStringLiteral("name"), QStringLiteral("%1, %2").arg(NSLocalizedString(QStringLiteral("Keywords")),
                                                                NSLocalizedString(QStringLiteral("Ratings")))}},
        QString(), event);

    QStringList collections;
    if (ClipTags* tags = myApp()->myClipTags())
        collections = tags->contentsForTagName(QStringLiteral("keyword-collection"));
    while (xmlNodePtr stray = findNodeNamedInNode(QStringLiteral("keyword-collection"), event)) {
        xmlUnlinkNode(stray);
        adopt(stray);
    }
    collections << miscKeywordsArray;
    addKeywordsFromArrayToParentNodeKeywordFolderNodeFolderTitle(collections, folder, folder, QString());

    const ListTitles lists = listTitlesForCurrentProject();
    const std::pair<QStringList*, QString> titled[] = {
        {&slateKeywordsArray, NSLocalizedString(QStringLiteral("Slate"))},
        {&cameraKeywordsArray, NSLocalizedString(QStringLiteral("Camera"))},
        {&projectKeywordsArray, NSLocalizedString(QStringLiteral("Project"))},
        {&soundKeywordsArray, NSLocalizedString(QStringLiteral("Sound"))},
        {&activityKeywordsArray, lists.activities},
        {&locationKeywordsArray, lists.locations},
        {&peopleKeywordsArray, lists.people},
        {&topicKeywordsArray, lists.topics},
    };
    for (const auto& [list, title] : titled)
        addKeywordsFromArrayToParentNodeKeywordFolderNodeFolderTitle(*list, event, folder, title);

    if (childElementCount(folder) == 0) {
        xmlUnlinkNode(folder);
        adopt(folder);
    }
}

bool FCPXMLWriter::beginOutput(const QString& path, QFile& file, OutputPlace& place, QString* error)
{
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    const bool isBundle = info.fileName() == QLatin1String(kBundleDocument)
                          && folder.suffix().compare(QLatin1String(kBundleExtension), Qt::CaseInsensitive) == 0;
    place = OutputPlace();
    const QString outputPath = isBundle ? folder.absoluteFilePath() : info.absoluteFilePath();
    // What an export killed half way left beside its place goes first.
    PartialOutput::removeLeftoversInFolder(QFileInfo(outputPath).absolutePath());
    place.partial = std::make_shared<PartialOutput>(outputPath);
    if (!isBundle) {
        place.file = place.partial->path();
    } else {
        if (!QDir().mkpath(folder.absolutePath())) {
            *error = QStringLiteral("The folder of \"%1\" cannot be made.").arg(outputPath);
            return false;
        }
        if (!QDir().mkdir(place.partial->path())) {
            *error = QStringLiteral("The bundle \"%1\" cannot be made.").arg(outputPath);
            return false;
        }
        place.bundle = place.partial->path();
        place.file = QDir(place.bundle).filePath(QLatin1String(kBundleDocument));
    }
    file.setFileName(place.file);
    // A new file, never an existing one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = file.errorString();
        discardOutput(place);
        return false;
    }
    // Held until the file is closed, so no export of another process takes
    // it for a leftover.
    PartialOutput::lockWhileWriting(file.handle());
    return true;
}

bool FCPXMLWriter::writeBytesToFile(QFile& file, const char* bytes, qint64 size, QString* error)
{
    if (file.write(bytes, size) != size) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool FCPXMLWriter::finishOutput(const QString& path, QFile& file, const OutputPlace& place, QString* error)
{
    // On the disk before it is renamed into place: a crash then leaves the
    // old document or the whole new one, never an empty file.
    if (!file.flush() || ::fsync(file.handle()) != 0) {
        *error = file.errorString();
        discardOutput(place);
        return false;
    }
    // The file stays open, and so locked, until it is in its place.
    const bool finished = place.bundle.isEmpty()
                              ? FileReplacement::replaceWithSibling(place.file, path, error)
                              : FileReplacement::flushToDisk(place.bundle, error)
                                    && FileReplacement::replaceWithSibling(
                                        place.bundle, QFileInfo(QFileInfo(path).absolutePath()).absoluteFilePath(), error);
    file.close();
    if (!finished)
        discardOutput(place);
    return finished;
}

void FCPXMLWriter::discardOutput(const OutputPlace& place)
{
    FileReplacement::removeItem(place.bundle.isEmpty() ? place.file : place.bundle);
}

void FCPXMLWriter::showCompletion(const QString& path, bool written, const QString& error)
{
    Q_UNUSED(path);
    if (!written) {
        myApp()->doAlertWithError(error);
        return;
    }
    QStringList names;
    QStringList titles;
    if (!m_autoExportToFCPX) {
        // The editing application is reached through the desktop's handler
        // for the document, which is always there to ask.
        names << QStringLiteral("openExportedXMLinFCPX") << QStringLiteral("showExportedXMLinFinder");
        titles << NSLocalizedString(QStringLiteral("SendToFCPX")) << NSLocalizedString(QStringLiteral("ShowInFinder"));
    }
    QString message;
    if (m_exportedShotsCount == 0 && m_exportedVividodiCount == 0 && m_exportedSequencesCount == 0) {
        message = NSLocalizedString(QStringLiteral("ExportCompleteNoMatchedData"));
    } else {
        QStringList lines;
        const std::pair<qint64, const char*> counts[] = {{m_exportedShotsCount, "ShotsExported"},
                                                         {m_exportedVividodiCount, "VividodiExported"},
                                                         {m_exportedSequencesCount, "SequencesExported"}};
        for (const auto& [count, key] : counts) {
            if (count > 0)
                lines << QStringLiteral("%1\t%2").arg(count).arg(NSLocalizedString(QString::fromLatin1(key)));
        }
        message = lines.join(QLatin1Char('\n'));
    }
    myApp()->doAlertWithTitleMessageActionNamesActionBtnTitlesActionDelegate(
        NSLocalizedString(QStringLiteral("ExportComplete")), message, names, titles, m_actionsDelegate);
    if (m_autoExportToFCPX)
        sendActionDelegateActionWithObject(QStringLiteral("openExportedXMLinFCPX"), QString());
}
