#include "ClipStoreFixture.h"

#include "TestPrinters.h"

#include <QDateTime>
#include <QDir>

#include <array>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

class ClipTagsTest : public ClipStoreTest
{
};

TEST_F(ClipTagsTest, FindsParentsChildrenAndRootsInDocumentOrder)
{
    ClipTags& tags = *app.tags;
    const qint64 clipRow = addTag(tags, "asset-clip", "clip", 0, QString(), {{QStringLiteral("ref"), QStringLiteral("r2")}});
    const qint64 marker = addTag(tags, "marker", "t", clipRow, QStringLiteral("first"));
    const qint64 keyword = addTag(tags, "keyword", "t", clipRow, QString(), {{QStringLiteral("value"), QStringLiteral("Scene 1")}});
    const qint64 secondMarker = addTag(tags, "marker", "t", clipRow, QStringLiteral("second"));
    const qint64 nested = addTag(tags, "note", "t", keyword, QStringLiteral("deep"));
    const qint64 version = addTag(tags, "version", "v", 0, QStringLiteral("1.10"));
    const qint64 asset = addTag(tags, "asset", "a", 7);
    // A child stored after rows of other parents still comes after its siblings.
    const qint64 lateMarker = addTag(tags, "marker", "t", clipRow, QStringLiteral("late"));

    // Every look-up answers the same from the rows held in memory.
    for (const char* reading : {"by statements", "from held rows"}) {
        SCOPED_TRACE(reading);
        if (reading == std::string_view("from held rows")) {
            ASSERT_TRUE(tags.holdRowsForReading());
        }
        EXPECT_EQ(tags.tagIDsForParentIDParentType(clipRow, QStringLiteral("t")),
                  keys({marker, keyword, secondMarker, lateMarker}));
        EXPECT_EQ(tags.tagIDsForParentIDParentType(keyword, QStringLiteral("t")), keys({nested}));
        EXPECT_EQ(tags.tagIDsForParentIDParentType(0, QStringLiteral("clip")), keys({clipRow}));
        EXPECT_EQ(tags.tagIDsForParentIDParentType(7, QStringLiteral("a")), keys({asset}));
        EXPECT_TRUE(tags.tagIDsForParentIDParentType(clipRow, QString()).isEmpty());
        EXPECT_EQ(tags.tagIDsForTagParentTypeParentID(QStringLiteral("marker"), QStringLiteral("t"), clipRow),
                  keys({marker, secondMarker, lateMarker}));
        EXPECT_TRUE(tags.tagIDsForTagParentTypeParentID(QStringLiteral("marker"), QString(), clipRow).isEmpty());
        EXPECT_EQ(tags.tagIDsForTagName(QStringLiteral("marker")), keys({marker, secondMarker, lateMarker}));
        EXPECT_TRUE(tags.tagIDsForTagName(QString()).isEmpty());

        EXPECT_EQ(tags.idForTagParentTypeParentID(QStringLiteral("version"), QStringLiteral("v"), 0), version);
        EXPECT_EQ(tags.idForTagParentTypeParentID(QString(), QStringLiteral("v"), 0), 0);
        EXPECT_EQ(tags.idForOldestTagParentID(QStringLiteral("marker"), clipRow), marker);
        EXPECT_EQ(tags.idForNewestTagParentID(QStringLiteral("marker"), clipRow), lateMarker);
        // Rows at the top are never found through a parent id of 0.
        EXPECT_EQ(tags.idForOldestTagParentID(QStringLiteral("version"), 0), 0);
        EXPECT_EQ(tags.idForTagParentTypeContents(QStringLiteral("marker"), QStringLiteral("t"), QStringLiteral("second")), secondMarker);
        EXPECT_EQ(tags.valueFromColumnForRecordWithID(QStringLiteral("contents"), version).toString(), QStringLiteral("1.10"));

        tags.openWithIntegerID(keyword);
        EXPECT_EQ(tags.parent_id(), clipRow);
        EXPECT_EQ(tags.parent_type(), QStringLiteral("t"));
        EXPECT_EQ(tags.attribsDict().value(QStringLiteral("value")).toString(), QStringLiteral("Scene 1"));
        tags.openWithIntegerID(asset + 100);
        EXPECT_EQ(tags.pk(), 0);
    }

    // A change lets go of the held rows.
    tags.deleteAllForTagName(QStringLiteral("marker"));
    EXPECT_FALSE(tags.holdsRowsForReading());
    EXPECT_EQ(tags.tagIDsForParentIDParentType(clipRow, QStringLiteral("t")), keys({keyword}));
}

// An asset's representation is the one read inside it, never the next
// asset's, however many rows lie between them.
TEST_F(ClipTagsTest, FindsTheRepresentationReadInsideEachAsset)
{
    ClipTags& tags = *app.tags;
    const qint64 first = addTag(tags, "asset", "a", 1);
    addTag(tags, "md", "t", first);
    const qint64 firstRep = addTag(tags, "media-rep", "c", 0, QString());
    // Found by its contents only in its own role, and only the first of a contents.
    addTag(tags, "media-rep", "t", first, QStringLiteral("UID3"));
    const qint64 bare = addTag(tags, "asset", "a", 2); // an older document's asset: no representation
    addTag(tags, "metadata", "t", bare);
    const qint64 last = addTag(tags, "asset", "a", 3);
    const qint64 lastRep = addTag(tags, "media-rep", "c", 3, QStringLiteral("UID3"));
    addTag(tags, "media-rep", "c", 3, QStringLiteral("UID3"));
    const qint64 trailing = addTag(tags, "asset", "a", 4);
    addTag(tags, "asset-clip", "clip", 0);
    // A representation without contents is found by none, not even by an empty text.
    ASSERT_TRUE(tags.doQuery(QStringLiteral("UPDATE `clip_tags` SET `contents` = NULL WHERE `pk` = %1").arg(firstRep)));

    for (const char* reading : {"by statements", "from held rows"}) {
        SCOPED_TRACE(reading);
        if (reading == std::string_view("from held rows")) {
            ASSERT_TRUE(tags.holdRowsForReading());
        }
        EXPECT_EQ(tags.mediaRepIDInsideAssetTagID(first), firstRep);
        EXPECT_EQ(tags.mediaRepIDInsideAssetTagID(bare), 0);
        EXPECT_EQ(tags.mediaRepIDInsideAssetTagID(last), lastRep);
        EXPECT_EQ(tags.mediaRepIDInsideAssetTagID(trailing), 0);
        EXPECT_EQ(tags.mediaRepIDInsideAssetTagID(0), 0);
        EXPECT_EQ(tags.idForTagParentTypeContents(QStringLiteral("media-rep"), QStringLiteral("c"), QStringLiteral("UID3")),
                  lastRep);
        EXPECT_EQ(tags.idForTagParentTypeContents(QStringLiteral("media-rep"), QStringLiteral("c"), QStringLiteral("UID9")), 0);
        EXPECT_EQ(tags.idForTagParentTypeContents(QStringLiteral("media-rep"), QStringLiteral("c"), QString()), 0);
        EXPECT_EQ(tags.contentsForTagName(QStringLiteral("media-rep")),
                  QStringList(3, QStringLiteral("UID3")));
    }
}

// Every new row is stored later than every row before it, so siblings keep
// the order they were read in even when the clock steps back or rows arrive
// faster than it ticks.
TEST_F(ClipTagsTest, SiblingOrderNeverDependsOnTheClockAlone)
{
    ClipTags& tags = *app.tags;
    const qint64 parent = addTag(tags, "asset-clip", "clip");
    QVariantList inserted;
    for (int i = 0; i < 200; ++i)
        inserted << QVariant(addTag(tags, "marker", "t", parent, QString::number(i)));
    EXPECT_EQ(tags.tagIDsForParentIDParentType(parent, QStringLiteral("t")), inserted);

    // A row stored while the clock was an hour ahead.
    const double future = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 + 3600;
    tags.saveDoubleToTableFieldForRecordWithID(future, QStringLiteral("createDate"), inserted.last().toLongLong());
    const qint64 after = addTag(tags, "marker", "t", parent, QStringLiteral("after"));
    tags.openWithIntegerID(after);
    EXPECT_GT(tags.createDate(), future);
    EXPECT_EQ(tags.tagIDsForParentIDParentType(parent, QStringLiteral("t")).last().toLongLong(), after);
    EXPECT_EQ(tags.contentsForTagName(QStringLiteral("marker")).last(), QStringLiteral("after"));

    // Rows that share a time keep their key order.
    ASSERT_TRUE(tags.doQuery(QStringLiteral("UPDATE `clip_tags` SET `createDate` = 5 WHERE `parent_id` = '%1'").arg(parent)));
    inserted << QVariant(after);
    EXPECT_EQ(tags.tagIDsForParentIDParentType(parent, QStringLiteral("t")), inserted);
}

// Held rows are put in sibling order whatever order the table keeps them
// in; a row the look-ups could not compare is never held.
TEST_F(ClipTagsTest, HeldRowsFollowTheMomentsNotTheTableOrder)
{
    ClipTags& tags = *app.tags;
    const qint64 parent = addTag(tags, "asset-clip", "clip");
    const qint64 a = addTag(tags, "marker", "t", parent, QStringLiteral("a"));
    const qint64 b = addTag(tags, "marker", "t", parent, QStringLiteral("b"));
    const qint64 c = addTag(tags, "marker", "t", parent, QStringLiteral("c"));
    const qint64 d = addTag(tags, "marker", "t", parent, QStringLiteral("d"));
    for (const auto& [key, moment] : {std::pair(a, 30.5), std::pair(b, 10.0), std::pair(c, 20.25), std::pair(d, 10.0)})
        tags.saveDoubleToTableFieldForRecordWithID(moment, QStringLiteral("createDate"), key);
    const QVariantList siblings = keys({b, d, c, a});

    for (const char* reading : {"by statements", "from held rows"}) {
        SCOPED_TRACE(reading);
        if (reading == std::string_view("from held rows")) {
            ASSERT_TRUE(tags.holdRowsForReading());
        }
        EXPECT_EQ(tags.tagIDsForParentIDParentType(parent, QStringLiteral("t")), siblings);
        EXPECT_EQ(tags.tagIDsForTagName(QStringLiteral("marker")), siblings);
        EXPECT_EQ(tags.idForOldestTagParentID(QStringLiteral("marker"), parent), b);
        EXPECT_EQ(tags.idForNewestTagParentID(QStringLiteral("marker"), parent), a);
    }

    ASSERT_TRUE(tags.doQuery(QStringLiteral("UPDATE `clip_tags` SET `tag_name` = NULL WHERE `pk` = %1").arg(c)));
    EXPECT_FALSE(tags.holdRowsForReading());
    EXPECT_FALSE(tags.holdsRowsForReading());
}

TEST_F(ClipTagsTest, TheNextInsertionTimeIsStrictlyLater)
{
    const struct {
        const char* name;
        double now;
        double latest;
    } rows[] = {
        {"clock ahead", 1700000000.5, 1700000000.25},
        {"same tick", 1700000000.5, 1700000000.5},
        {"clock stepped back", 1700000000.0, 1700003600.0},
        {"empty table", 1700000000.0, 0},
        {"far future", 1700000000.0, 1e300},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const double next = ClipTags::nextCreateDate(row.now, row.latest);
        EXPECT_GT(next, row.latest);
        EXPECT_GE(next, row.now);
        // A microsecond at most beyond the later of the two.
        if (row.latest < 1e20) {
            EXPECT_LE(next - std::max(row.now, row.latest), 0.0000011);
        }
    }
}

TEST_F(ClipTagsTest, UpdatesKeepTheInsertionTimeExactly)
{
    ClipTags& tags = *app.tags;
    const qint64 first = addTag(tags, "media", "m");
    const qint64 second = addTag(tags, "media", "m");
    tags.openWithIntegerID(first);
    const double stored = tags.createDate();
    tags.setParent_type(QStringLiteral("c"));
    tags.setParent_id(second);
    tags.save();
    tags.openWithIntegerID(first);
    EXPECT_EQ(tags.createDate(), stored);
    EXPECT_EQ(tags.pk(), first);
    tags.saveIntegerToTableFieldForRecordWithID(0, QStringLiteral("parent_id"), first);
    tags.saveStringToTableFieldForRecordWithID(QStringLiteral("m"), QStringLiteral("parent_type"), first);
    EXPECT_EQ(tags.tagIDsForParentIDParentType(0, QStringLiteral("m")), keys({first, second}));
}

TEST_F(ClipTagsTest, StoresEachIdenticalKeywordRowOnce)
{
    ClipTags& tags = *app.tags;
    const QVariantMap range = {{QStringLiteral("start"), QStringLiteral("0s")}, {QStringLiteral("value"), QStringLiteral("Scene 1")}};
    const qint64 first = addTag(tags, "keyword", "t", 5, QString(), range);
    ASSERT_NE(first, 0);
    EXPECT_EQ(addTag(tags, "keyword", "t", 5, QString(), range), 0);

    QVariantMap otherRange = range;
    otherRange.insert(QStringLiteral("duration"), QStringLiteral("5s"));
    EXPECT_NE(addTag(tags, "keyword", "t", 5, QString(), otherRange), 0);
    EXPECT_NE(addTag(tags, "keyword", "t", 6, QString(), range), 0);
    // The rule reads the exact tag name: other cases and other elements are stored.
    EXPECT_NE(addTag(tags, "Keyword", "t", 5, QString(), range), 0);
    EXPECT_NE(addTag(tags, "Keyword", "t", 5, QString(), range), 0);
    EXPECT_NE(addTag(tags, "marker", "t", 5, QString(), range), 0);
    EXPECT_NE(addTag(tags, "marker", "t", 5, QString(), range), 0);

    // Collections of one name in two events: one row.
    EXPECT_NE(addTag(tags, "keyword-collection", "e", 0, QStringLiteral("Day 1")), 0);
    EXPECT_EQ(addTag(tags, "keyword-collection", "e", 0, QStringLiteral("Day 1")), 0);
    EXPECT_NE(addTag(tags, "keyword-collection", "e", 0, QString()), 0);
    EXPECT_NE(addTag(tags, "keyword-collection", "e", 0, QStringLiteral("Day 2")), 0);
    EXPECT_EQ(tags.contentsForTagName(QStringLiteral("keyword-collection")), QStringList({QStringLiteral("Day 1"), QStringLiteral("Day 2")}));
    EXPECT_EQ(tags.tagIDsForTagName(QStringLiteral("keyword")).size(), 3);
}

TEST_F(ClipTagsTest, SearchesAttributeTextWithPatternsThatHoldQuotes)
{
    ClipTags& tags = *app.tags;
    const qint64 asset = addTag(tags, "asset", "a", 3, QString(),
                                       {{QStringLiteral("id"), QStringLiteral("r2")}, {QStringLiteral("name"), QStringLiteral("O'Brien")}});
    addTag(tags, "asset", "a", 4, QString(), {{QStringLiteral("id"), QStringLiteral("r3")}});
    EXPECT_EQ(tags.idForTagParentTypeAttribsSearchStr(QStringLiteral("asset"), QStringLiteral("a"), QStringLiteral("%\"name\":\"O'Brien\"%")), asset);
    EXPECT_EQ(tags.idForTagParentTypeAttribsSearchStr(QStringLiteral("asset"), QStringLiteral("a"), QStringLiteral("%\"id\":\"r2\"%")), asset);
    EXPECT_EQ(tags.idForTagParentTypeAttribsSearchStr(QStringLiteral("asset"), QStringLiteral("a"), QStringLiteral("%' OR '1' = '1")), 0);
    EXPECT_EQ(tags.idForTagParentTypeAttribsSearchStr(QString(), QStringLiteral("a"), QStringLiteral("%")), 0);
    EXPECT_EQ(tags.count(), 2u);

    // A name's own "%" and "_" match only themselves once escaped.
    const QString wildName = QStringLiteral("%") + ClipTags::likeEscaped(QStringLiteral("\"name\":\"O_Br%n\"")) + QLatin1Char('%');
    EXPECT_EQ(tags.idForTagParentTypeAttribsSearchStr(QStringLiteral("asset"), QStringLiteral("a"), wildName), 0);
    addTag(tags, "asset", "a", 0, QString(), {{QStringLiteral("name"), QStringLiteral("O_Br%n")}});
    EXPECT_EQ(tags.idForTagParentTypeAttribsSearchStr(QStringLiteral("asset"), QStringLiteral("a"), wildName), tags.pk());
}

// A private import file writes its element rows, and moves them under their
// clips, through statements of its own: each stored value must be what a
// plain save and update store, down to its type.
TEST_F(ClipTagsTest, RowsWrittenThroughOwnStatementsAreStoredAsASaveStoresThem)
{
    const struct {
        const char* name;
        QString text;
    } rows[] = {
        {"a spelling of null", QStringLiteral("nil")},
        {"a short text", QStringLiteral("c")},
        {"a text holding a NUL", QString::fromUtf16(u"abc\0defgh", 9)},
        {"a text of digits", QStringLiteral("0012345678")},
        {"quotes and more than Latin-1", QStringLiteral("O'Brien \"\u00c4\" \U0001F3AC")},
        {"nothing", QString()},
    };
    // Files of their own, as the import's: their keys do not meet the
    // store's. One writes each row at once, one four rows to a statement,
    // so some rows go in together and the last ones wait for a look-up,
    // and one does the same with its statements of four rows on a thread
    // of their own.
    const auto ownFile = [](const char* name, int rowsPerStatement, bool apart) {
        auto own = VellActiveRecord::makeWithDatabasePath<ClipTags>(QDir(VellDAO::defaultDataFolder()).filePath(QLatin1String(name)));
        // As the import's writer, which asks nothing of the table between
        // rows, so they can wait.
        own->followCreateDatesInMemory();
        own->writeThroughOwnStatements(5000, rowsPerStatement);
        if (apart)
            own->writeManyRowsApart();
        return own;
    };
    const std::unique_ptr<ClipTags> own[] = {ownFile("own.zud", 1, false), ownFile("together.zud", 4, false),
                                             ownFile("apart.zud", 4, true)};
    ClipTags* writers[] = {app.tags.get(), own[0].get(), own[1].get(), own[2].get()};
    constexpr int kWriters = 4;
    const int rowCount = int(std::size(rows));
    std::vector<std::array<qint64, kWriters>> saved(rowCount);
    for (int at = 0; at < kWriters; ++at) {
        for (int row = 0; row < rowCount; ++row)
            saved[row][at] = addTag(*writers[at], "media-rep", "t", 7, rows[row].text, {{QStringLiteral("src"), rows[row].text}});
        for (int row = 0; row < rowCount; ++row)
            writers[at]->saveParentForRecordWithID(rows[row].text, 12, saved[row][at]);
    }
    for (int row = 0; row < rowCount; ++row) {
        SCOPED_TRACE(rows[row].name);
        EXPECT_GT(saved[row][0], 0);
        for (int at = 1; at < kWriters; ++at)
            EXPECT_EQ(saved[row][at], 5000 + row);
        QStringList cells[kWriters];
        for (int at = 0; at < kWriters; ++at) {
            for (const QString& column : ClipTags::columnNames()) {
                if (column == QLatin1String("createDate"))
                    continue; // a moment of its own for each row
                ASSERT_TRUE(writers[at]->doQueryWithValuesAndFetchResultsAs(
                    QStringLiteral("SELECT typeof(`%1`) || ' ' || quote(`%1`) FROM `clip_tags` WHERE `pk` = ?").arg(column),
                    {saved[row][at]}, ResultSingleColumnValues));
                cells[at] << column + QLatin1Char(' ') + writers[at]->myDao()->theResults().value(0).toString();
            }
        }
        for (int at = 1; at < kWriters; ++at)
            EXPECT_EQ(cells[at], cells[0]);
    }
    for (const auto& writer : own)
        EXPECT_TRUE(writer->ownStatementFailure().isEmpty());
}

TEST_F(ClipTagsTest, AStatementOfManyRowsThatFailsApartIsReportedByItsWriter)
{
    auto own = VellActiveRecord::makeWithDatabasePath<ClipTags>(QDir(VellDAO::defaultDataFolder()).filePath(QStringLiteral("refusing.zud")));
    // As the import's writer: nothing asked of the table between rows.
    own->followCreateDatesInMemory();
    own->writeThroughOwnStatements(1, 4);
    own->writeManyRowsApart();
    ASSERT_TRUE(own->doQuery(QStringLiteral("CREATE TRIGGER `refuse` BEFORE INSERT ON `clip_tags` WHEN NEW.`contents` = 'refused' "
                                            "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    // Two statements of four rows, the second refused, and one row waiting.
    for (const char* contents : {"a", "b", "c", "d", "e", "refused", "g", "h", "i"})
        addTag(*own, "marker", "t", 7, QString::fromLatin1(contents));
    EXPECT_TRUE(own->writeWaitingRows());
    EXPECT_TRUE(own->ownStatementFailure().contains(QLatin1String("disk full"))) << own->ownStatementFailure().toStdString();
    EXPECT_EQ(own->contentsForTagName(QStringLiteral("marker")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                           QStringLiteral("i")}));
}
