#include "ClipTags.h"

#include "ClipStoreSupport.h"
#include "VellDAO.h"
#include "VellUtils.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QPair>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <limits>
#include <numeric>
#include <utility>

namespace {

enum Column : int {
    kCreateDate = 1,
    kParentID,
    kParentType,
    kTagName,
    kContents,
    kAttribs,
};

// Sibling order: insertion time, then key for rows that share one.
const QString kSiblingOrder = QStringLiteral("ORDER BY `createDate` ASC, `pk` ASC");
const QString kNewestFirst = QStringLiteral("ORDER BY `createDate` DESC, `pk` DESC");
// A row's new parent, written through its own statement or the record's.
const QString kParentUpdate = QStringLiteral("UPDATE `clip_tags` SET `parent_type` = ?, `parent_id` = ? WHERE `pk` = ?");

// A microsecond: small enough never to matter as a time, large enough to be
// a distinct double for any date of this era.
constexpr double kCreateDateStep = 0.000001;

QString keyText(qint64 value)
{
    return QString::number(value);
}

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + VellActiveRecord::escape_str(text) + QLatin1Char('\'');
}

// The value a quoted() literal stands for, to be bound in its place: the
// look-ups the reader and the writer make once per element then compile
// their statement once. Tag names and roles stay in the text, where the
// planner sees them (the media representations' index is for one tag).
QVariant bound(const QString& text)
{
    return VellActiveRecord::sqlLiteralText(text);
}

// Attributes as a row of the table reads them from their stored text.
QVariantMap dictOfStoredText(const QByteArray& text)
{
    return VellUtils::dictFromJsonString(VellDAO::textOfColumnBytes(text.constData(), int(text.size())));
}

} // namespace

const QStringList& ClipTags::columnNames()
{
    static const QStringList names = {
        QStringLiteral("createDate"), QStringLiteral("parent_id"), QStringLiteral("parent_type"),
        QStringLiteral("tag_name"), QStringLiteral("contents"), QStringLiteral("attribs"),
    };
    return names;
}

const QString& ClipTags::createTableSql()
{
    static const QString sql = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS `clip_tags` (`pk` integer PRIMARY KEY AUTOINCREMENT, `createDate` double, "
        "`parent_id` integer, `parent_type` varchar(7), `tag_name` varchar(31), `contents` text, `attribs` text)");
    return sql;
}

void ClipTags::wakeFromInit()
{
    VellActiveRecord::wakeFromInit();
    wakeTable(QString::fromLatin1(kTableName), createTableSql(), ConnectionSettings::RebuildableData);
    ClipStoreSupport::addIndexes(*this, QString::fromLatin1(kTableName),
                                 {QStringLiteral("createDate"), QStringLiteral("parent_id"), QStringLiteral("parent_type"),
                                  QStringLiteral("parent_id,parent_type,createDate")});
    // The reader and the writer look up the children of one row, and each
    // asset's media representation by its signature, once per clip; without
    // these two indexes every lookup reads all rows of its role, and an
    // import or export of thousands of clips takes minutes.
    doQuery(QStringLiteral("CREATE INDEX IF NOT EXISTS clip_tags_media_rep ON clip_tags(contents, parent_type) "
                           "WHERE tag_name = 'media-rep'"));
}

void ClipTags::nuInstance()
{
    VellActiveRecord::nuInstance();
    m_createDate = 0;
    m_parent_id = 0;
    m_parent_type.clear();
    m_tag_name.clear();
    m_contents.clear();
    m_attribsDict.clear();
    m_attribsText.reset();
    m_attribsUtf8.reset();
    m_storedAttribs.clear();
    m_heldAt = -1;
    m_attribsParsed = true;
}

void ClipTags::loadFieldMembers()
{
    const QVariantList row = currentRow();
    m_createDate = doubleAt(row, kCreateDate);
    m_parent_id = integerAt(row, kParentID);
    m_parent_type = stringAt(row, kParentType);
    m_tag_name = stringAt(row, kTagName);
    m_contents = stringAt(row, kContents);
    m_attribsDict = VellUtils::dictFromJsonString(stringAt(row, kAttribs));
    m_attribsText.reset();
    m_attribsUtf8.reset();
    m_storedAttribs.clear();
    m_heldAt = -1;
    m_attribsParsed = true;
}

struct ClipTags::OwnStatements {
    OwnStatements(qint64 firstKey, int rowsPerStatement)
        : insert(QString::fromLatin1(kTableName), columnNames(), firstKey, rowsPerStatement)
    {
    }
    ClipStoreSupport::RowInserter insert;
    ClipStoreSupport::BoundStatement parentUpdate{kParentUpdate};
};

double ClipTags::nextCreateDate(double now, double latestStored)
{
    const double justAfter = std::max(latestStored + kCreateDateStep,
                                      std::nextafter(latestStored, std::numeric_limits<double>::infinity()));
    return std::max(now, justAfter);
}

void ClipTags::save()
{
    const bool isKeyword = m_tag_name.startsWith(QLatin1String("keyword"));
    // A new row of the own statements takes the UTF-8 as it is; any other
    // use reads it as its text.
    const bool storesUtf8 = m_attribsUtf8 && pk() == 0 && m_own && !isKeyword;
    const QString attribs = storesUtf8 ? QString()
        : m_attribsText               ? *m_attribsText
        : m_attribsUtf8               ? QString::fromUtf8(*m_attribsUtf8)
                                      : VellUtils::jsonStringForDict(attribsDict());
    m_held.reset();
    m_heldAt = -1;
    if (pk() == 0 && isKeyword) {
        // Identical keyword ranges of one clip, or collections of one name in
        // several events, are stored once.
        const qint64 existing = firstID(QStringLiteral("WHERE `parent_id` = '%1' AND `parent_type` = %2 AND `tag_name` = %3 "
                                                       "AND `contents` = %4 AND `attribs` = %5")
                                            .arg(keyText(m_parent_id), quoted(m_parent_type), quoted(m_tag_name),
                                                 quoted(m_contents), quoted(attribs)));
        if (existing != 0)
            return;
    }
    if (pk() == 0) {
        if (!m_followCreateDates || !m_latestCreateDate) {
            writeWaitingRows();
            doQueryAndFetchResultsAs(QStringLiteral("SELECT MAX(`createDate`) FROM `clip_tags`"), ResultSingleColumnValues);
            m_latestCreateDate = ClipStoreSupport::firstDoubleResult(*this);
        }
        const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        m_createDate = nextCreateDate(now, *m_latestCreateDate);
    }
    if (pk() == 0 && m_own) {
        setPk(m_own->insert.insertSpelled(*this, [this, &attribs, storesUtf8](ClipStoreSupport::SpelledValues& row) {
            row.appendDouble(m_createDate);
            row.appendInteger(m_parent_id);
            row.appendString(m_parent_type);
            row.appendString(m_tag_name);
            row.appendString(m_contents);
            if (storesUtf8)
                row.appendUtf8(*m_attribsUtf8);
            else
                row.appendString(attribs);
        }));
    } else {
        writeWaitingRows();
        saveRowValues(columnNames(), {m_createDate, m_parent_id, m_parent_type, m_tag_name, m_contents, attribs});
    }
    if (m_followCreateDates)
        m_latestCreateDate = std::max(m_latestCreateDate.value_or(m_createDate), m_createDate);
}

void ClipTags::writeThroughOwnStatements(qint64 firstKey, int rowsPerStatement)
{
    m_own = std::make_shared<OwnStatements>(firstKey, rowsPerStatement);
}

void ClipTags::writeManyRowsApart()
{
    if (m_own)
        m_own->insert.writeFullStatementsApart();
}

bool ClipTags::writeWaitingRows()
{
    return !m_own || m_own->insert.writeWaitingRows(*this);
}

bool ClipTags::hasOwnStatementFailed() const
{
    return m_own && (m_own->insert.hasFailed() || m_own->parentUpdate.hasFailed());
}

QString ClipTags::ownStatementFailure() const
{
    if (!m_own)
        return QString();
    const QString failure = m_own->insert.firstFailure();
    return failure.isEmpty() ? m_own->parentUpdate.firstFailure() : failure;
}

void ClipTags::saveParentForRecordWithID(const QString& parentType, qint64 parentID, qint64 pk)
{
    m_held.reset();
    if (m_own) {
        writeWaitingRows();
        m_own->parentUpdate.run(*this, {parentType, parentID, pk});
        return;
    }
    doQueryWithValuesAndFetchResultsAs(kParentUpdate, {bound(parentType), keyText(parentID), keyText(pk)},
                                       ResultSingleColumnValues);
}

bool ClipTags::saveParentForWaitingRowWithID(const QString& parentType, qint64 parentID, qint64 pk)
{
    // Bound as the update binds them, so the row stores what it would.
    return m_own && m_own->insert.changeWaitingRow(pk, kParentType - 1, parentType)
        && m_own->insert.changeWaitingRow(pk, kParentID - 1, parentID);
}

// ---- Rows held for reading ----------------------------------------------------

// Implementation note: rows in sibling order (createDate, then pk), and for
// each look-up the positions of its rows in that order, so every list
// answers in the order its statement would. Tag names and roles are a
// handful of texts shared by every row; attributes stay in their stored
// UTF-8 until asked for.
struct ClipTags::HeldRows {
    struct Row {
        qint64 pk = 0;
        double createDate = 0;
        qint64 userSort = 0;
        qint64 parentID = 0;
        // Places in texts.
        int parentType = 0;
        int tagName = 0;
        QString contents;
        bool contentsIsNull = false;
        QByteArray attribs;
    };
    std::vector<Row> rows;
    // The distinct tag names and roles, each held once.
    QStringList texts;
    QHash<QString, int> textIDs;
    // Key and place of every row, in key order.
    std::vector<std::pair<qint64, qsizetype>> byKey;
    // Places of the rows by parent, and by parent and role, each in sibling
    // order, beside the keys they are in order of; by tag name (its place in
    // texts).
    using ParentKey = std::pair<qint64, int>;
    std::vector<qsizetype> byParent;
    std::vector<ParentKey> parentKeys;
    std::vector<qsizetype> byParentAndRole;
    std::vector<ParentKey> parentAndRoleKeys;
    std::vector<std::vector<qsizetype>> byTag;
    // Keys of the asset and media-rep rows in key order.
    std::vector<std::pair<qint64, bool>> assetsAndRepsByKey; // key, is a media-rep
    // The attributes of the rows read last as a dictionary: a row is asked
    // several times close together. Only so many are kept, so the memory
    // they take does not grow with the document.
    static constexpr qsizetype kMostParsedAttributes = 4096;
    QHash<qsizetype, QVariantMap> parsedAttributes;
    // By tag name and role, the first row of each contents; made at the
    // first look-up of that pair (every asset looks up its media-rep).
    QHash<QPair<QString, QString>, QHash<QString, qint64>> firstByContents;

    int textID(const QString& text)
    {
        const auto known = textIDs.constFind(text);
        if (known != textIDs.cend())
            return *known;
        texts.append(text);
        byTag.emplace_back();
        return *textIDs.insert(text, int(texts.size() - 1));
    }
    // -1 for a text no row has.
    int knownTextID(const QString& text) const { return textIDs.value(text, -1); }
    const QString& text(int id) const { return texts.at(id); }

    void makeIndexes()
    {
        byKey.reserve(rows.size());
        for (size_t at = 0; at < rows.size(); ++at)
            byKey.emplace_back(rows[at].pk, qsizetype(at));
        std::sort(byKey.begin(), byKey.end());
        indexByParent([](const Row&) { return 0; }, byParent, parentKeys);
        indexByParent([](const Row& row) { return row.parentType; }, byParentAndRole, parentAndRoleKeys);
        std::sort(assetsAndRepsByKey.begin(), assetsAndRepsByKey.end());
    }
    // The places in order of parent and role, each parent's rows in sibling
    // order: the place breaks ties, and the rows lie in sibling order.
    template <typename RoleOf>
    void indexByParent(RoleOf roleOf, std::vector<qsizetype>& places, std::vector<ParentKey>& keys) const
    {
        std::vector<std::pair<ParentKey, qsizetype>> keyed(rows.size());
        for (size_t at = 0; at < rows.size(); ++at)
            keyed[at] = {{rows[at].parentID, roleOf(rows[at])}, qsizetype(at)};
        std::sort(keyed.begin(), keyed.end());
        places.resize(keyed.size());
        keys.resize(keyed.size());
        for (size_t i = 0; i < keyed.size(); ++i) {
            keys[i] = keyed[i].first;
            places[i] = keyed[i].second;
        }
    }

    const Row& row(qsizetype at) const { return rows[size_t(at)]; }
    std::optional<qsizetype> placeOf(qint64 pk) const
    {
        const auto found = std::lower_bound(byKey.cbegin(), byKey.cend(), std::pair<qint64, qsizetype>(pk, 0));
        if (found == byKey.cend() || found->first != pk)
            return std::nullopt;
        return found->second;
    }
    std::span<const qsizetype> childrenOf(qint64 parentID) const
    {
        return runOf(byParent, parentKeys, ParentKey(parentID, 0));
    }
    std::span<const qsizetype> childrenOf(qint64 parentID, const QString& parentType) const
    {
        const int role = knownTextID(parentType);
        if (role < 0)
            return {};
        return runOf(byParentAndRole, parentAndRoleKeys, ParentKey(parentID, role));
    }
    // The places of an index whose key is key.
    static std::span<const qsizetype> runOf(const std::vector<qsizetype>& places, const std::vector<ParentKey>& keys,
                                            ParentKey key)
    {
        const auto first = std::lower_bound(keys.cbegin(), keys.cend(), key);
        const auto last = std::upper_bound(first, keys.cend(), key);
        return {places.data() + (first - keys.cbegin()), size_t(last - first)};
    }
    std::span<const qsizetype> withTag(const QString& tagName) const
    {
        const int tag = knownTextID(tagName);
        return tag < 0 ? std::span<const qsizetype>() : std::span<const qsizetype>(byTag[size_t(tag)]);
    }
    QVariantList keysOf(std::span<const qsizetype> positions) const
    {
        QVariantList keys;
        keys.reserve(qsizetype(positions.size()));
        for (const qsizetype at : positions)
            keys.append(row(at).pk);
        return keys;
    }
};

namespace {
// Sibling order of rows read in table order: createDate, then key. Exact
// when every moment is a real, or an integer a double holds exactly (as
// SQLite compares them); otherwise the database orders them.
template <class Row>
bool inSiblingOrder(const Row& a, const Row& b)
{
    return a.createDate < b.createDate || (a.createDate == b.createDate && a.pk < b.pk);
}
constexpr qint64 kLargestExactInteger = qint64(1) << 53;
// An empty text column as the database object reads it.
const QString kEmptyContents = QStringLiteral("");
} // namespace

bool ClipTags::holdRowsForReading()
{
    writeWaitingRows();
    m_held.reset();
    m_heldAt = -1;
    auto held = std::make_shared<HeldRows>();
    VellDAO& dao = *myDao();
    // Each column as a fetched row would give it, read straight from the
    // statement: no row is made into variants first.
    const auto integer = [&dao](sqlite3_stmt* statement, int column) {
        return sqlite3_column_type(statement, column) == SQLITE_INTEGER ? qint64(sqlite3_column_int64(statement, column))
                                                                         : dao.valueOfColumn(statement, column).toLongLong();
    };
    // Tag names and roles by their stored bytes: a handful of texts, found
    // by a look along them before a hash is worth its cost.
    constexpr size_t kMostTextsLookedAlong = 16;
    // Roles and tag names each have their own few texts.
    std::array<std::vector<std::pair<QByteArray, int>>, 2> textsSeenOfColumn;
    QHash<QByteArray, int> textIDsByBytes;
    const auto textID = [&dao, &textsSeenOfColumn, &textIDsByBytes, &held](sqlite3_stmt* statement, int column,
                                                                            int type) {
        if (type != SQLITE_TEXT)
            return held->textID(dao.valueOfColumn(statement, column).toString());
        const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                                         sqlite3_column_bytes(statement, column));
        auto& textsSeen = textsSeenOfColumn[column == 3 ? 0 : 1];
        for (const auto& [seen, id] : textsSeen) {
            if (seen == bytes)
                return id;
        }
        auto known = textIDsByBytes.constFind(bytes);
        if (known == textIDsByBytes.cend()) {
            known = textIDsByBytes.insert(QByteArray(bytes.constData(), bytes.size()),
                                          held->textID(dao.valueOfColumn(statement, column).toString()));
            if (textsSeen.size() < kMostTextsLookedAlong)
                textsSeen.emplace_back(known.key(), *known);
        }
        return *known;
    };
    const int assetTag = held->textID(QStringLiteral("asset"));
    const int mediaRepTag = held->textID(QStringLiteral("media-rep"));
    // Rows are held only when every one has an integer parent, a role, a
    // tag name and a numeric moment: the look-ups compare them as such.
    bool holdable = true;
    bool exactOrder = true;
    const auto readRow = [&](sqlite3_stmt* statement) {
        const int dateType = sqlite3_column_type(statement, 1);
        const int roleType = sqlite3_column_type(statement, 3);
        const int tagType = sqlite3_column_type(statement, 4);
        if (!holdable || sqlite3_column_type(statement, 2) != SQLITE_INTEGER || roleType == SQLITE_NULL
            || tagType == SQLITE_NULL || (dateType != SQLITE_FLOAT && dateType != SQLITE_INTEGER)) {
            holdable = false;
            return;
        }
        HeldRows::Row row;
        row.pk = integer(statement, 0);
        if (dateType == SQLITE_INTEGER) {
            const qint64 createDate = sqlite3_column_int64(statement, 1);
            row.createDate = double(createDate);
            row.userSort = createDate;
            if (std::abs(createDate) > kLargestExactInteger)
                exactOrder = false;
        } else {
            row.createDate = sqlite3_column_double(statement, 1);
            // As a row opened by its key takes its second column.
            row.userSort = QVariant(row.createDate).toLongLong();
        }
        row.parentID = sqlite3_column_int64(statement, 2);
        row.parentType = textID(statement, 3, roleType);
        row.tagName = textID(statement, 4, tagType);
        const int contentsType = sqlite3_column_type(statement, 5);
        row.contentsIsNull = contentsType == SQLITE_NULL;
        // Nearly every row's contents are an empty text, which reads as one.
        if (contentsType == SQLITE_TEXT && sqlite3_column_bytes(statement, 5) == 0)
            row.contents = kEmptyContents;
        else if (!row.contentsIsNull)
            row.contents = dao.valueOfColumn(statement, 5).toString();
        const int attribsType = sqlite3_column_type(statement, 6);
        if (attribsType == SQLITE_TEXT || attribsType == SQLITE_BLOB)
            row.attribs = QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, 6)),
                                     sqlite3_column_bytes(statement, 6));
        else
            row.attribs = dao.valueOfColumn(statement, 6).toString().toUtf8();
        held->rows.push_back(std::move(row));
    };
    const QString columns =
        QStringLiteral("SELECT `pk`, `createDate`, `parent_id`, `parent_type`, `tag_name`, `contents`, `attribs` FROM `clip_tags`");
    // Read in the table's own order (no look-up per row through the moment's
    // index) and put in sibling order here; rows are mostly in it already.
    if (!dao.stepRowsOfQuery(columns, readRow) || !holdable)
        return false;
    if (!exactOrder) {
        held->rows.clear();
        if (!dao.stepRowsOfQuery(columns + QLatin1Char(' ') + kSiblingOrder, readRow) || !holdable)
            return false;
    } else if (!std::is_sorted(held->rows.cbegin(), held->rows.cend(), inSiblingOrder<HeldRows::Row>)) {
        std::vector<qsizetype> places(held->rows.size());
        std::iota(places.begin(), places.end(), qsizetype(0));
        std::sort(places.begin(), places.end(), [&held](qsizetype a, qsizetype b) {
            return inSiblingOrder(held->rows[size_t(a)], held->rows[size_t(b)]);
        });
        std::vector<HeldRows::Row> sorted;
        sorted.reserve(held->rows.size());
        for (const qsizetype at : places)
            sorted.push_back(std::move(held->rows[size_t(at)]));
        held->rows = std::move(sorted);
    }
    for (size_t at = 0; at < held->rows.size(); ++at) {
        const HeldRows::Row& row = held->rows[at];
        held->byTag[size_t(row.tagName)].push_back(qsizetype(at));
        if (row.tagName == assetTag || row.tagName == mediaRepTag)
            held->assetsAndRepsByKey.emplace_back(row.pk, row.tagName == mediaRepTag);
    }
    held->makeIndexes();
    m_held = std::move(held);
    return true;
}

void ClipTags::releaseRowsForReading()
{
    m_held.reset();
    m_heldAt = -1;
}

void ClipTags::openWithIntegerID(qint64 pk)
{
    if (!m_held) {
        writeWaitingRows();
        VellActiveRecord::openWithIntegerID(pk);
        return;
    }
    const std::optional<qsizetype> found = m_held->placeOf(pk);
    if (!found) {
        nuInstance();
        return;
    }
    const HeldRows::Row& row = m_held->row(*found);
    setPk(row.pk);
    setUserSort(row.userSort);
    m_createDate = row.createDate;
    m_parent_id = row.parentID;
    m_parent_type = m_held->text(row.parentType);
    m_tag_name = m_held->text(row.tagName);
    m_contents = row.contents;
    m_attribsDict.clear();
    m_attribsText.reset();
    m_attribsUtf8.reset();
    m_storedAttribs = row.attribs;
    m_heldAt = *found;
    m_attribsParsed = false;
}

QVariantMap ClipTags::attribsDict() const
{
    if (!m_attribsParsed) {
        m_attribsParsed = true;
        // A row opened several times close together (its element, then its
        // place in a sequence) is read from its text once.
        if (m_held && m_heldAt >= 0 && size_t(m_heldAt) < m_held->rows.size()) {
            auto parsed = m_held->parsedAttributes.constFind(m_heldAt);
            if (parsed == m_held->parsedAttributes.cend()) {
                if (m_held->parsedAttributes.size() >= HeldRows::kMostParsedAttributes)
                    m_held->parsedAttributes.clear();
                parsed = m_held->parsedAttributes.insert(m_heldAt, dictOfStoredText(m_storedAttribs));
            }
            m_attribsDict = *parsed;
        } else {
            m_attribsDict = m_attribsText ? VellUtils::dictFromJsonString(*m_attribsText)
                : m_attribsUtf8           ? VellUtils::dictFromJsonString(QString::fromUtf8(*m_attribsUtf8))
                                          : dictOfStoredText(m_storedAttribs);
        }
    }
    return m_attribsDict;
}

void ClipTags::setAttribsJsonUtf8(const QByteArray& text)
{
    setAttribsJsonText(QString());
    m_attribsText.reset();
    m_attribsUtf8 = text;
}

void ClipTags::setAttribsJsonText(const QString& text)
{
    m_attribsDict.clear();
    m_attribsText = text;
    m_attribsUtf8.reset();
    m_storedAttribs.clear();
    m_heldAt = -1;
    m_attribsParsed = false;
}

void ClipTags::setAttribsDict(const QVariantMap& v)
{
    m_attribsDict = v;
    m_attribsText.reset();
    m_attribsUtf8.reset();
    m_storedAttribs.clear();
    m_heldAt = -1;
    m_attribsParsed = true;
}

// ---- Look-ups ---------------------------------------------------------------------

qint64 ClipTags::firstID(const QString& where, bool newestFirst, const QVariantList& values)
{
    writeWaitingRows();
    doQueryWithValuesAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `clip_tags` %1 %2 LIMIT 1")
                                           .arg(where, newestFirst ? kNewestFirst : kSiblingOrder),
                                       values, ResultSingleColumnValues);
    const QVariantList& results = myDao()->theResults();
    return results.isEmpty() ? 0 : results.first().toLongLong();
}

QVariantList ClipTags::ids(const QString& where, const QVariantList& values)
{
    writeWaitingRows();
    doQueryWithValuesAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `clip_tags` %1 %2").arg(where, kSiblingOrder),
                                       values, ResultSingleColumnValues);
    return myDao()->theResults();
}

qint64 ClipTags::idForTagParentTypeParentID(const QString& tagName, const QString& parentType, qint64 parentID)
{
    if (tagName.isEmpty())
        return 0;
    if (m_held) {
        const int tag = m_held->knownTextID(tagName);
        for (const qsizetype at : m_held->childrenOf(parentID, parentType)) {
            if (m_held->row(at).tagName == tag)
                return m_held->row(at).pk;
        }
        return 0;
    }
    return firstID(QStringLiteral("WHERE `tag_name` = %1 AND `parent_type` = %2 AND `parent_id` = ?")
                       .arg(quoted(tagName), quoted(parentType)),
                   false, {keyText(parentID)});
}

qint64 ClipTags::idForOldestTagParentID(const QString& tagName, qint64 parentID)
{
    return idForTagParentIDSortDateDescending(tagName, parentID, false);
}

qint64 ClipTags::idForNewestTagParentID(const QString& tagName, qint64 parentID)
{
    return idForTagParentIDSortDateDescending(tagName, parentID, true);
}

qint64 ClipTags::idForTagParentIDSortDateDescending(const QString& tagName, qint64 parentID, bool descending)
{
    if (tagName.isEmpty() || parentID <= 0)
        return 0;
    if (m_held) {
        const std::span<const qsizetype> children = m_held->childrenOf(parentID);
        const int tag = m_held->knownTextID(tagName);
        const auto matches = [this, tag](qsizetype at) { return m_held->row(at).tagName == tag; };
        if (descending) {
            const auto found = std::find_if(children.rbegin(), children.rend(), matches);
            return found == children.rend() ? 0 : m_held->row(*found).pk;
        }
        const auto found = std::find_if(children.begin(), children.end(), matches);
        return found == children.end() ? 0 : m_held->row(*found).pk;
    }
    return firstID(QStringLiteral("WHERE `tag_name` = %1 AND `parent_id` = ?").arg(quoted(tagName)), descending,
                   {keyText(parentID)});
}

qint64 ClipTags::idForTagParentTypeContents(const QString& tagName, const QString& parentType, const QString& contents)
{
    if (tagName.isEmpty())
        return 0;
    if (m_held) {
        const QPair<QString, QString> kind{tagName, parentType};
        auto index = m_held->firstByContents.find(kind);
        if (index == m_held->firstByContents.end()) {
            QHash<QString, qint64> first;
            const int role = m_held->knownTextID(parentType);
            for (const qsizetype at : m_held->withTag(tagName)) {
                const HeldRows::Row& row = m_held->row(at);
                if (row.parentType == role && !row.contentsIsNull && !first.contains(row.contents))
                    first.insert(row.contents, row.pk);
            }
            index = m_held->firstByContents.insert(kind, first);
        }
        return index->value(bound(contents).toString(), 0);
    }
    return firstID(QStringLiteral("WHERE `tag_name` = %1 AND `parent_type` = %2 AND `contents` = ?")
                       .arg(quoted(tagName), quoted(parentType)),
                   false, {bound(contents)});
}

qint64 ClipTags::idForTagParentTypeAttribsSearchStr(const QString& tagName, const QString& parentType, const QString& pattern)
{
    if (tagName.isEmpty())
        return 0;
    return firstID(QStringLiteral("WHERE `tag_name` = %1 AND `parent_type` = %2 AND `attribs` LIKE %3 ESCAPE '\\'")
                       .arg(quoted(tagName), quoted(parentType), quoted(pattern)));
}

QVariantList ClipTags::tagIDsForTagParentTypeParentID(const QString& tagName, const QString& parentType, qint64 parentID)
{
    if (parentType.isEmpty())
        return {};
    if (m_held) {
        std::vector<qsizetype> tagged;
        const int tag = m_held->knownTextID(tagName);
        for (const qsizetype at : m_held->childrenOf(parentID, parentType)) {
            if (m_held->row(at).tagName == tag)
                tagged.push_back(at);
        }
        return m_held->keysOf(tagged);
    }
    return ids(QStringLiteral("WHERE `parent_id` = ? AND `parent_type` = %1 AND `tag_name` = %2")
                   .arg(quoted(parentType), quoted(tagName)),
               {keyText(parentID)});
}

QVariantList ClipTags::tagIDsForParentIDParentType(qint64 parentID, const QString& parentType)
{
    if (parentType.isEmpty())
        return {};
    if (m_held)
        return m_held->keysOf(m_held->childrenOf(parentID, parentType));
    return ids(QStringLiteral("WHERE `parent_id` = ? AND `parent_type` = %1").arg(quoted(parentType)), {keyText(parentID)});
}

QVariantList ClipTags::tagIDsForTagName(const QString& tagName)
{
    if (tagName.isEmpty())
        return {};
    if (m_held)
        return m_held->keysOf(m_held->withTag(tagName));
    return ids(QStringLiteral("WHERE `tag_name` = %1").arg(quoted(tagName)));
}

qint64 ClipTags::mediaRepIDInsideAssetTagID(qint64 assetTagID)
{
    if (assetTagID <= 0)
        return 0;
    if (m_held) {
        const auto& keys = m_held->assetsAndRepsByKey;
        const auto next = std::upper_bound(keys.cbegin(), keys.cend(), std::pair<qint64, bool>(assetTagID, true));
        return next != keys.cend() && next->second ? next->first : 0;
    }
    // A walk along the keys from the asset that stops at the next asset or
    // representation: the rows between two assets are the first one's own,
    // so an export reads each row at most once for all its assets.
    writeWaitingRows();
    doQueryWithValuesAndFetchResultsAs(QStringLiteral("SELECT `pk`, `tag_name` FROM `clip_tags` WHERE `pk` > ? "
                                                      "AND `tag_name` IN ('asset', 'media-rep') ORDER BY `pk` LIMIT 1"),
                                       {assetTagID}, ResultRowsAsArrays);
    const QVariantList& results = myDao()->theResults();
    if (results.isEmpty())
        return 0;
    const QVariantList row = results.first().toList();
    return row.value(1).toString() == QLatin1String("media-rep") ? row.value(0).toLongLong() : 0;
}

QStringList ClipTags::contentsForTagName(const QString& tagName)
{
    if (tagName.isEmpty())
        return {};
    if (m_held) {
        QStringList contents;
        for (const qsizetype at : m_held->withTag(tagName)) {
            if (!m_held->row(at).contents.isEmpty())
                contents << m_held->row(at).contents;
        }
        return contents;
    }
    writeWaitingRows();
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `contents` FROM `clip_tags` WHERE `tag_name` = %1 "
                                            "AND `contents` IS NOT NULL AND `contents` <> '' %2")
                                 .arg(quoted(tagName), kSiblingOrder),
                             ResultSingleColumnValues);
    QStringList contents;
    for (const QVariant& value : myDao()->theResults())
        contents << value.toString();
    return contents;
}

void ClipTags::deleteAllForTagName(const QString& tagName)
{
    writeWaitingRows();
    m_held.reset();
    doQuery(QStringLiteral("DELETE FROM `clip_tags` WHERE `tag_name` = %1").arg(quoted(tagName)));
}
