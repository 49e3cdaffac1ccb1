#include "ClipTags.h"

#include "ClipStoreSupport.h"
#include "VellDAO.h"
#include "VellUtils.h"

#include <QDateTime>
#include <QPair>

#include <algorithm>
#include <optional>
#include <cmath>
#include <limits>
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
}

double ClipTags::nextCreateDate(double now, double latestStored)
{
    const double justAfter = std::max(latestStored + kCreateDateStep,
                                      std::nextafter(latestStored, std::numeric_limits<double>::infinity()));
    return std::max(now, justAfter);
}

void ClipTags::save()
{
    m_held.reset();
    const QString attribs = VellUtils::jsonStringForDict(m_attribsDict);
    if (pk() == 0 && m_tag_name.startsWith(QLatin1String("keyword"))) {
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
            doQueryAndFetchResultsAs(QStringLiteral("SELECT MAX(`createDate`) FROM `clip_tags`"), ResultSingleColumnValues);
            m_latestCreateDate = ClipStoreSupport::firstDoubleResult(*this);
        }
        const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        m_createDate = nextCreateDate(now, *m_latestCreateDate);
    }
    saveRowValues(columnNames(), {m_createDate, m_parent_id, m_parent_type, m_tag_name, m_contents, attribs});
    if (m_followCreateDates)
        m_latestCreateDate = std::max(m_latestCreateDate.value_or(m_createDate), m_createDate);
}

// ---- Rows held for reading ----------------------------------------------------

// Implementation note: rows in sibling order (createDate, then pk), and for
// each look-up the positions of its rows in that order, so every list
// answers in the order its statement would.
struct ClipTags::HeldRows {
    struct Row {
        qint64 pk = 0;
        double createDate = 0;
        qint64 userSort = 0;
        qint64 parentID = 0;
        QString parentType;
        QString tagName;
        QString contents;
        bool contentsIsNull = false;
        QString attribs;
    };
    std::vector<Row> rows;
    QHash<qint64, qsizetype> byKey;
    // Children by parent and role; by parent in any role; by tag name.
    QHash<QPair<qint64, QString>, QList<qsizetype>> byParentAndRole;
    QHash<qint64, QList<qsizetype>> byParent;
    QHash<QString, QList<qsizetype>> byTag;
    // Keys of the asset and media-rep rows in key order.
    std::vector<std::pair<qint64, bool>> assetsAndRepsByKey; // key, is a media-rep
    // The attributes of the rows opened last, read from their text: a row
    // is opened several times close together (its element, then its place
    // in a sequence). Only so many are kept, so the memory they take does
    // not grow with the document.
    static constexpr qsizetype kMostParsedAttributes = 4096;
    QHash<qsizetype, QVariantMap> parsedAttributes;
    // By tag name and role, the first row of each contents; made at the
    // first look-up of that pair (every asset looks up its media-rep).
    QHash<QPair<QString, QString>, QHash<QString, qint64>> firstByContents;

    QVariantList keysOf(const QList<qsizetype>& positions) const
    {
        QVariantList keys;
        keys.reserve(positions.size());
        for (const qsizetype at : positions)
            keys.append(rows[size_t(at)].pk);
        return keys;
    }
};

bool ClipTags::holdRowsForReading()
{
    m_held.reset();
    if (countForQuery(QStringLiteral("SELECT COUNT(*) FROM `clip_tags` WHERE typeof(`parent_id`) <> 'integer' "
                                     "OR `parent_type` IS NULL OR `tag_name` IS NULL OR typeof(`createDate`) "
                                     "NOT IN ('real', 'integer')"))
        != 0)
        return false;
    if (!doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk`, `createDate`, `parent_id`, `parent_type`, `tag_name`, "
                                                 "`contents`, `attribs` FROM `clip_tags` %1")
                                      .arg(kSiblingOrder),
                                  ResultRowsAsArrays))
        return false;
    auto held = std::make_shared<HeldRows>();
    // Each fetched row is let go once copied, so the rows are not held twice
    // at any moment (their texts are shared, not copied).
    QVariantList results = std::exchange(myDao()->theResults(), QVariantList());
    held->rows.reserve(size_t(results.size()));
    held->byKey.reserve(results.size());
    for (QVariant& result : results) {
        const QVariantList values = std::exchange(result, QVariant()).toList();
        HeldRows::Row row;
        row.pk = integerAt(values, 0);
        row.createDate = doubleAt(values, 1);
        // As a row opened by its key takes its second column.
        row.userSort = values.value(1).toLongLong();
        row.parentID = integerAt(values, 2);
        row.parentType = stringAt(values, 3);
        row.tagName = stringAt(values, 4);
        row.contents = stringAt(values, 5);
        row.contentsIsNull = values.value(5).isNull();
        row.attribs = stringAt(values, 6);
        const qsizetype at = qsizetype(held->rows.size());
        held->byKey.insert(row.pk, at);
        held->byParentAndRole[{row.parentID, row.parentType}].append(at);
        held->byParent[row.parentID].append(at);
        held->byTag[row.tagName].append(at);
        if (row.tagName == QLatin1String("asset") || row.tagName == QLatin1String("media-rep"))
            held->assetsAndRepsByKey.emplace_back(row.pk, row.tagName == QLatin1String("media-rep"));
        held->rows.push_back(std::move(row));
    }
    std::sort(held->assetsAndRepsByKey.begin(), held->assetsAndRepsByKey.end());
    m_held = std::move(held);
    return true;
}

void ClipTags::releaseRowsForReading()
{
    m_held.reset();
}

void ClipTags::openWithIntegerID(qint64 pk)
{
    if (!m_held) {
        VellActiveRecord::openWithIntegerID(pk);
        return;
    }
    const auto found = m_held->byKey.constFind(pk);
    if (found == m_held->byKey.cend()) {
        nuInstance();
        return;
    }
    const HeldRows::Row& row = m_held->rows[size_t(*found)];
    auto parsed = m_held->parsedAttributes.constFind(*found);
    if (parsed == m_held->parsedAttributes.cend()) {
        if (m_held->parsedAttributes.size() >= HeldRows::kMostParsedAttributes)
            m_held->parsedAttributes.clear();
        parsed = m_held->parsedAttributes.insert(*found, VellUtils::dictFromJsonString(row.attribs));
    }
    setPk(row.pk);
    setUserSort(row.userSort);
    m_createDate = row.createDate;
    m_parent_id = row.parentID;
    m_parent_type = row.parentType;
    m_tag_name = row.tagName;
    m_contents = row.contents;
    m_attribsDict = *parsed;
}

// ---- Look-ups ---------------------------------------------------------------------

qint64 ClipTags::firstID(const QString& where, bool newestFirst, const QVariantList& values)
{
    doQueryWithValuesAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `clip_tags` %1 %2 LIMIT 1")
                                           .arg(where, newestFirst ? kNewestFirst : kSiblingOrder),
                                       values, ResultSingleColumnValues);
    const QVariantList& results = myDao()->theResults();
    return results.isEmpty() ? 0 : results.first().toLongLong();
}

QVariantList ClipTags::ids(const QString& where, const QVariantList& values)
{
    doQueryWithValuesAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `clip_tags` %1 %2").arg(where, kSiblingOrder),
                                       values, ResultSingleColumnValues);
    return myDao()->theResults();
}

qint64 ClipTags::idForTagParentTypeParentID(const QString& tagName, const QString& parentType, qint64 parentID)
{
    if (tagName.isEmpty())
        return 0;
    if (m_held) {
        for (const qsizetype at : m_held->byParentAndRole.value({parentID, parentType})) {
            if (m_held->rows[size_t(at)].tagName == tagName)
                return m_held->rows[size_t(at)].pk;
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
        const QList<qsizetype> children = m_held->byParent.value(parentID);
        const auto matches = [this, &tagName](qsizetype at) { return m_held->rows[size_t(at)].tagName == tagName; };
        if (descending) {
            const auto found = std::find_if(children.crbegin(), children.crend(), matches);
            return found == children.crend() ? 0 : m_held->rows[size_t(*found)].pk;
        }
        const auto found = std::find_if(children.cbegin(), children.cend(), matches);
        return found == children.cend() ? 0 : m_held->rows[size_t(*found)].pk;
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
            for (const qsizetype at : m_held->byTag.value(tagName)) {
                const HeldRows::Row& row = m_held->rows[size_t(at)];
                if (row.parentType == parentType && !row.contentsIsNull && !first.contains(row.contents))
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
        QList<qsizetype> tagged;
        for (const qsizetype at : m_held->byParentAndRole.value({parentID, parentType})) {
            if (m_held->rows[size_t(at)].tagName == tagName)
                tagged.append(at);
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
        return m_held->keysOf(m_held->byParentAndRole.value({parentID, parentType}));
    return ids(QStringLiteral("WHERE `parent_id` = ? AND `parent_type` = %1").arg(quoted(parentType)), {keyText(parentID)});
}

QVariantList ClipTags::tagIDsForTagName(const QString& tagName)
{
    if (tagName.isEmpty())
        return {};
    if (m_held)
        return m_held->keysOf(m_held->byTag.value(tagName));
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
        for (const qsizetype at : m_held->byTag.value(tagName)) {
            if (!m_held->rows[size_t(at)].contents.isEmpty())
                contents << m_held->rows[size_t(at)].contents;
        }
        return contents;
    }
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
    m_held.reset();
    doQuery(QStringLiteral("DELETE FROM `clip_tags` WHERE `tag_name` = %1").arg(quoted(tagName)));
}
