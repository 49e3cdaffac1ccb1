// Snippet groups and snippets: made, filled, found, ordered and deleted; the
// factory rows as a fixed point of the upgrades; the move of the older
// snippet table.

#include "SnippetGroups.h"
#include "Snippets.h"
#include "SnippetsLegacy.h"

#include "CatalogueTestSupport.h"

#include <gtest/gtest.h>

using namespace CatalogueTest;

namespace {

// Turns a list of single values, whatever their type, into texts, so that it can be compared with
// a QStringList.
QStringList texts(const QVariantList& values)
{
    QStringList out;
    for (const QVariant& value : values)
        out << value.toString();
    return out;
}

// The phrases of a group's rows of [pk, abbrev, phrase].
QStringList phrasesOf(const QVariantList& rows)
{
    // value(2) gives an empty text for a row that is too short, so a malformed row fails the
    // comparison instead of reading out of range.
    QStringList out;
    for (const QVariant& row : rows)
        out << row.toList().value(2).toString();
    return out;
}

// Gives each test an empty database with groups and snippets opened on the same file. The two
// objects share state only through that file: a group added by m_groups is found by m_snippets
// through a query.
class SnippetTablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GoogleTest creates a new fixture for every test, so each starts with its own file and no
        // rows.
        m_path = freshDatabasePath(QStringLiteral("snippets.zud"));
        m_groups = VellActiveRecord::makeWithDatabasePath<SnippetGroups>(m_path);
        m_snippets = VellActiveRecord::makeWithDatabasePath<Snippets>(m_path);
    }

    // Saves one snippet and returns its key. The group is found ignoring case; a name that matches
    // no group, or more than one, yields the group key 0.
    qint64 addSnippet(const QString& group, const QString& phrase, const QString& abbrev = QString())
    {
        // Starts a new record; without it the setters would change whichever snippet was loaded
        // last.
        m_snippets->nuInstance();
        m_snippets->setCategory_id(m_snippets->categoryIDforKind(group));
        m_snippets->setPhrase(phrase);
        m_snippets->setAbbrev(abbrev);
        m_snippets->save();
        return m_snippets->pk();
    }

    QString m_path;
    std::unique_ptr<SnippetGroups> m_groups;
    std::unique_ptr<Snippets> m_snippets;
};

} // namespace

TEST_F(SnippetTablesTest, GroupsAndSnippetsAreMadeFromText)
{
    // Six lines give four groups. The blank line is skipped, the carriage return after Sound is
    // trimmed away and the second Camera counts as already present.
    EXPECT_TRUE(m_groups->addSnippetGroupsFromString(QStringLiteral("  Camera \n\nSound\r\nMotion\nKamera Ü\nCamera\n")));
    EXPECT_EQ(m_groups->categoryNames(),
              (QStringList{QStringLiteral("Camera"), QStringLiteral("Sound"), QStringLiteral("Motion"),
                           QStringLiteral("Kamera Ü")}));
    // The result tells whether anything was added, so a text that holds only existing names, or
    // only white space, returns false.
    EXPECT_FALSE(m_groups->addSnippetGroupsFromString(QStringLiteral("Camera\nSound")));
    EXPECT_FALSE(m_groups->addSnippetGroupsFromString(QStringLiteral(" \r\n\t")));

    // Lines are trimmed of spaces and tabs only; a carriage return stays.
    EXPECT_TRUE(m_snippets->addSnippetsFromStringToCategoryNamed(
        QStringLiteral("  Pan left\n\tPan left  \nTilt up\r\n\nZoom – in"), QStringLiteral("MOTION")));
    // The phrase exists in that group already, so nothing is added.
    EXPECT_FALSE(m_snippets->addSnippetsFromStringToCategoryNamed(QStringLiteral("Pan left"), QStringLiteral("Motion")));
    // Snippets are never put into a group that doesn't exist, and the call doesn't create one.
    EXPECT_FALSE(m_snippets->addSnippetsFromStringToCategoryNamed(QStringLiteral("Lost"), QStringLiteral("No group")));
    // Five lines give three phrases: both forms of Pan left become equal after trimming, and the
    // blank line is dropped. The group is found although the case differs.
    EXPECT_EQ(phrasesOf(m_snippets->snippetsArrayForKind(QStringLiteral("motion"))),
              (QStringList{QStringLiteral("Pan left"), QStringLiteral("Tilt up\r"), QStringLiteral("Zoom – in")}));
    EXPECT_EQ(m_snippets->countSnippetsOfKind(QStringLiteral("Motion")), 3);

    m_snippets->nuInstance();
    // A new record counts as made by the user from the start, which sets it apart from the factory
    // rows, and it has no group yet.
    EXPECT_TRUE(m_snippets->userEdit());
    EXPECT_EQ(m_snippets->kind(), QString());
    addSnippet(QStringLiteral("Camera"), QStringLiteral("Soft focus"), QStringLiteral("Sf"));
    addSnippet(QStringLiteral("kamera ü"), QStringLiteral("Schärfe weich"), QStringLiteral("sw"));
    // An empty group name lists every group's snippets.
    EXPECT_EQ(m_snippets->snippetsArrayForKind(QString()).size(), 5);
    // Needs Ü and ü to be treated as the same letter. SQLite's own NOCASE folds ASCII letters only
    // and wouldn't find this group.
    EXPECT_EQ(phrasesOf(m_snippets->snippetsArrayForKind(QStringLiteral("KAMERA ü"))),
              QStringList{QStringLiteral("Schärfe weich")});
}

TEST_F(SnippetTablesTest, LookUpsByNameAndAbbreviation)
{
    m_groups->addSnippetGroupsFromString(QStringLiteral("Camera\nSound"));
    const qint64 camera = m_groups->idForGroupName(QStringLiteral("Camera"));
    // A key of 0 means not found, and the rest of the test needs a real group.
    ASSERT_GT(camera, 0);
    // Loads the row first so that save updates this group instead of adding another.
    m_groups->open(camera);
    m_groups->setHexcolor(QStringLiteral("3DA8D6"));
    m_groups->save();
    const qint64 soft = addSnippet(QStringLiteral("Camera"), QStringLiteral("Soft focus"), QStringLiteral("Sf"));

    // The snippets find a group ignoring case; the exact look-ups do not.
    EXPECT_EQ(m_snippets->categoryIDforKind(QStringLiteral("cAMERA")), camera);
    // An exact look-up that fails returns 0, which is no valid key.
    EXPECT_EQ(m_groups->idForGroupName(QStringLiteral("camera")), 0);
    EXPECT_EQ(m_groups->hexColorForGroupName(QStringLiteral("Camera")), QStringLiteral("3DA8D6"));
    EXPECT_EQ(m_groups->hexColorForGroupName(QStringLiteral("camera")), std::nullopt);
    // Sound exists but has no colour, and the result is the same as for an unknown group.
    EXPECT_EQ(m_groups->hexColorForGroupName(QStringLiteral("Sound")), std::nullopt);
    EXPECT_EQ(m_snippets->hexColorForGroupKind(QStringLiteral("Camera")), QStringLiteral("3DA8D6"));
    // The snippets object answers with an empty text where the groups object returns nullopt. This
    // look-up is one of the exact ones too.
    EXPECT_EQ(m_snippets->hexColorForGroupKind(QStringLiteral("camera")), QString());
    // Returns the name as stored, not as typed by the caller.
    EXPECT_EQ(m_snippets->snippetKindGUIstrForKind(QStringLiteral("sound")), QStringLiteral("Sound"));
    EXPECT_EQ(m_snippets->snippetKindGUIstrForCatID(camera), QStringLiteral("Camera"));
    EXPECT_EQ(m_snippets->categoryNameForID(999), QString());
    // The index counts the groups in display order from 0, so 1 is Sound. An index past the end
    // gives an empty text.
    EXPECT_EQ(m_snippets->snippetKindStrForIndex(1), QStringLiteral("Sound"));
    EXPECT_EQ(m_snippets->snippetKindGUIstrForIndex(7), QString());

    // Abbreviations are found ignoring case: Sf is stored and sF is asked for.
    EXPECT_EQ(m_snippets->snippetForAbbreviation(QStringLiteral("sF")), QStringLiteral("Soft focus"));
    // An empty abbreviation must find nothing, or it could match any snippet saved without one.
    EXPECT_EQ(m_snippets->snippetForAbbreviation(QString()), QString());
    // The text must be compared as a plain value. Pasted unescaped into the query, its quotes
    // would turn the condition into one that is true for every row.
    EXPECT_EQ(m_snippets->snippetForAbbreviation(QStringLiteral("x' OR '1'='1")), QString());
    EXPECT_EQ(m_snippets->idForSnippetWithGroupID(QStringLiteral("Soft focus"), camera), soft);
    // Phrases are matched exactly, unlike abbreviations, so a phrase differing only in case is a
    // different snippet.
    EXPECT_EQ(m_snippets->idForSnippetWithGroupID(QStringLiteral("soft focus"), camera), 0);

    m_snippets->open(soft);
    m_snippets->setPreroll(1.5);
    m_snippets->setStopafter(12.25);
    m_snippets->setHexcolor(QStringLiteral("FF8000"));
    m_snippets->save();
    const QVariantList rows = m_snippets->vividodInippetsArrayForKind(QStringLiteral("Camera"));
    ASSERT_EQ(rows.size(), 1);
    // These rows are maps keyed by column name, while snippetsArrayForKind returns lists read by
    // index.
    const QVariantMap row = rows.first().toMap();
    EXPECT_EQ(row.value(QStringLiteral("pk")).toLongLong(), soft);
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("preroll")).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("stopafter")).toDouble(), 12.25);
    EXPECT_EQ(row.value(QStringLiteral("hexcolor")).toString(), QStringLiteral("FF8000"));

    // Two groups whose names differ only by case are no single match.
    m_groups->addSnippetGroupsFromString(QStringLiteral("CAMERA"));
    // CAMERA could be added beside Camera because names are compared exactly when groups are made.
    // The look-up ignoring case now has two candidates and returns 0 instead of choosing one.
    EXPECT_EQ(m_snippets->categoryIDforKind(QStringLiteral("camera")), 0);
}

TEST_F(SnippetTablesTest, GroupWideWritesAndOrderTexts)
{
    m_groups->addSnippetGroupsFromString(QStringLiteral("Camera\nMotion"));
    m_snippets->addSnippetsFromStringToCategoryNamed(QStringLiteral("Tilt\nPan\nZoom"), QStringLiteral("Motion"));
    addSnippet(QStringLiteral("Camera"), QStringLiteral("Flare"), QStringLiteral("fl"));

    // Writes one value into the named column of every snippet in the group. The apostrophe has to
    // arrive unchanged.
    m_snippets->saveStringForFieldNamedKind(QStringLiteral("mo'v"), QStringLiteral("abbrev"), QStringLiteral("motion"));
    // An empty group name reads all groups. Ordered by pk, the three Motion rows come first and
    // the Camera row, still with its own abbreviation, last.
    EXPECT_EQ(texts(m_snippets->dataForFieldNamedKindSortBy(QStringLiteral("abbrev"), QString(), QStringLiteral("pk"))),
              (QStringList{QStringLiteral("mo'v"), QStringLiteral("mo'v"), QStringLiteral("mo'v"), QStringLiteral("fl")}));
    // The key, an unknown column or group, and empty names change nothing.
    for (const char* column : {"pk", "nope", ""}) {
        SCOPED_TRACE(column);
        m_snippets->saveStringForFieldNamedKind(QStringLiteral("9"), QString::fromLatin1(column), QStringLiteral("Motion"));
    }
    m_snippets->saveStringForFieldNamedKind(QStringLiteral("x"), QStringLiteral("abbrev"), QStringLiteral("Nope"));
    // The count is still three, so none of the refused writes replaced an abbreviation in Motion.
    EXPECT_EQ(texts(m_snippets->dataForFieldNamedKindSortBy(QStringLiteral("abbrev"), QString(), QStringLiteral("pk"))).count(QStringLiteral("mo'v")), 3);
    // An empty group name counts everything: three in Motion and one in Camera.
    EXPECT_EQ(m_snippets->countSnippetsOfKind(QString()), 4);

    struct Order {
        const char* text;
        QStringList phrases;
    };
    // Accepted are column names, quoted or inside upper(), with a collation and a direction,
    // separated by commas. A second statement, a subquery or a repeated direction is refused.
    const Order orders[] = {
        {"phrase", {"Pan", "Tilt", "Zoom"}},
        {"`phrase` DESC", {"Zoom", "Tilt", "Pan"}},
        {"upper(phrase) COLLATE NOCASE ASC, pk", {"Pan", "Tilt", "Zoom"}},
        {"phrase; DROP TABLE snips", {}},
        {"(SELECT 1)", {}},
        {"phrase DESC DESC", {}},
    };
    for (const Order& o : orders) {
        SCOPED_TRACE(o.text);
        // A refused order text gives an empty list, not the rows in some other order, so a caller
        // can't mistake it for a sorted result.
        EXPECT_EQ(texts(m_snippets->snippetPhrasesForKindSortBy(QStringLiteral("Motion"), QString::fromLatin1(o.text))),
                  o.phrases);
    }
    // Also shows that the table and its three snippets survived the order text that tried to drop
    // it.
    EXPECT_EQ(m_snippets->idsForKindSortBy(QStringLiteral("Motion"), QStringLiteral("pk")).size(), 3);
    // An unknown column gives an empty list, just as a refused order text does.
    EXPECT_TRUE(m_snippets->dataForFieldNamedKindSortBy(QStringLiteral("nope"), QString(), QStringLiteral("pk")).isEmpty());
}

TEST_F(SnippetTablesTest, OrderingGroupsAndSnippets)
{
    // The groups get positions in the order of the text: Sound 0, Hidden 1, Camera 2, Action 3.
    m_groups->addSnippetGroupsFromString(QStringLiteral("Sound\nHidden\nCamera\nAction"));
    m_snippets->addSnippetsFromStringToCategoryNamed(QStringLiteral("Wind\nBoom\nPlane"), QStringLiteral("Sound"));
    addSnippet(QStringLiteral("Action"), QStringLiteral("Stunt"));
    addSnippet(QStringLiteral("Hidden"), QStringLiteral("Secret"));
    const qint64 hidden = m_groups->idForGroupName(QStringLiteral("Hidden"));
    m_groups->open(hidden);
    m_groups->setHidden(true);
    m_groups->save();

    EXPECT_EQ(m_groups->categoryNames(),
              (QStringList{QStringLiteral("Sound"), QStringLiteral("Camera"), QStringLiteral("Action")}));
    EXPECT_EQ(m_snippets->categoryNames(), m_groups->categoryNames());
    // Leaves out hidden groups like categoryNames, and also groups without snippets, which is why
    // Camera is missing.
    EXPECT_EQ(m_groups->activeCategoryNames(), (QStringList{QStringLiteral("Sound"), QStringLiteral("Action")}));

    // Visible groups renumbered from 0 by name; the hidden one keeps its place.
    m_groups->alphabetizeCategories();
    EXPECT_EQ(m_groups->categoryNames(),
              (QStringList{QStringLiteral("Action"), QStringLiteral("Camera"), QStringLiteral("Sound")}));
    // Listed by pk to show the stored positions. Action, Camera and Sound become 0, 1 and 2, while
    // Hidden keeps its old 1. So Hidden and Camera now share a position, which doesn't disturb the
    // visible list.
    EXPECT_EQ(strings(*m_groups, QStringLiteral("SELECT name || ' ' || userSort FROM snip_categories ORDER BY pk")),
              (QStringList{QStringLiteral("Sound 2"), QStringLiteral("Hidden 1"), QStringLiteral("Camera 1"),
                           QStringLiteral("Action 0")}));
    const QVariantList idsAndNames = m_groups->categoryIDsAndNames();
    ASSERT_EQ(idsAndNames.size(), 3);
    // Each entry is a list of key and name, so index 1 is the name.
    EXPECT_EQ(idsAndNames.first().toList().value(1).toString(), QStringLiteral("Action"));

    // The index refers to the visible groups in their new order, where 2 is Sound. Called before
    // the groups were sorted, it would have meant Action.
    m_snippets->alphabetizeSnippetsForKindIndex(2);
    EXPECT_EQ(phrasesOf(m_snippets->snippetsArrayForKindSortBy(QStringLiteral("Sound"), QStringLiteral("userSort"))),
              (QStringList{QStringLiteral("Boom"), QStringLiteral("Plane"), QStringLiteral("Wind")}));
    // Reads the positions from the table itself, to show that the new order was stored as 0, 1, 2
    // without gaps.
    EXPECT_EQ(strings(*m_snippets, QStringLiteral("SELECT s.userSort FROM snips s JOIN snip_categories c ON c.pk = "
                                                  "s.category_id WHERE c.name = 'Sound' ORDER BY s.userSort")),
              (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(SnippetTablesTest, DeletesTakeTheirLinks)
{
    m_groups->addSnippetGroupsFromString(QStringLiteral("Camera\nSound"));
    const qint64 flare = addSnippet(QStringLiteral("Camera"), QStringLiteral("Flare"));
    const qint64 bump = addSnippet(QStringLiteral("Camera"), QStringLiteral("Bump"));
    const qint64 wind = addSnippet(QStringLiteral("Sound"), QStringLiteral("Wind"));
    const qint64 camera = m_groups->idForGroupName(QStringLiteral("Camera"));
    const qint64 sound = m_groups->idForGroupName(QStringLiteral("Sound"));

    // Without a link table the deletes still go through.
    m_snippets->deleteRecordWithIDVacuum(bump, false);
    // Bump is gone and Flare remains, so the absent link table didn't stop the delete.
    EXPECT_EQ(m_snippets->countSnippetsOfKind(QStringLiteral("Camera")), 1);

    // Adds the link table to the file that the two objects already have open.
    makeDatabase(m_path, "CREATE TABLE tolvane_links (pk integer PRIMARY KEY, triggerSnippetID integer, "
                         "targetSnippetID integer, triggerGroupID integer, targetGroupID integer);");
    // Inserts one link; 0 marks a column that points to nothing.
    const auto link = [this](qint64 triggerSnippet, qint64 targetSnippet, qint64 triggerGroup, qint64 targetGroup) {
        m_snippets->doQuery(QStringLiteral("INSERT INTO tolvane_links (triggerSnippetID, targetSnippetID, "
                                           "triggerGroupID, targetGroupID) VALUES (%1, %2, %3, %4)")
                                .arg(triggerSnippet)
                                .arg(targetSnippet)
                                .arg(triggerGroup)
                                .arg(targetGroup));
    };
    // Five links: Flare as trigger, Flare as target, Wind as target, the group Camera as trigger
    // and the group Sound as target. Each delete below is checked by how many of them remain.
    link(flare, 0, 0, 0);
    link(0, flare, 0, 0);
    link(0, wind, 0, 0);
    link(0, 0, camera, 0);
    link(0, 0, 0, sound);
    const auto links = [this] { return column(*m_snippets, QStringLiteral("SELECT COUNT(*) FROM tolvane_links")).value(0).toInt(); };

    // Every link has 0 in its unused columns, so a delete for key 0 that reached the link table
    // would remove all five.
    m_snippets->deleteRecordWithIDVacuum(0, true);
    EXPECT_EQ(links(), 5);
    m_snippets->open(flare);
    m_snippets->deleteRecord();
    // Both links that name Flare go, whichever side it stood on, and three remain.
    EXPECT_EQ(links(), 3);
    // Bump was deleted earlier and Flare just now, so Camera is empty.
    EXPECT_EQ(m_snippets->countSnippetsOfKind(QStringLiteral("Camera")), 0);

    // A deleted group leaves its snippets; deleting a group's snippets keeps the group.
    m_groups->deleteRecordWithIDVacuum(camera, true);
    // Only the link whose trigger is the group Camera goes with it.
    EXPECT_EQ(links(), 2);
    m_snippets->deleteAllOfKind(QStringLiteral("sound"));
    // Deleting the snippets of Sound takes the link to Wind. The link to the group Sound stays
    // because the group itself is still there.
    EXPECT_EQ(links(), 1);
    EXPECT_EQ(m_groups->categoryNames(), QStringList{QStringLiteral("Sound")});
    EXPECT_EQ(m_snippets->countSnippetsOfKind(QString()), 0);

    addSnippet(QStringLiteral("Sound"), QStringLiteral("Plane"));
    m_snippets->deleteAll();
    // The last link named only a group, yet it goes too: deleting all snippets empties the link
    // table instead of matching it snippet by snippet.
    EXPECT_EQ(links(), 0);
    EXPECT_EQ(m_snippets->count(), 0u);
    m_groups->deleteAll();
    EXPECT_EQ(m_groups->count(), 0u);
}

TEST(SnippetDefaults, AreSoundAndAFixedPoint)
{
    // A fresh installation carries the factory groups and snippets.
    auto groups = VellActiveRecord::make<SnippetGroups>();
    auto snippets = VellActiveRecord::make<Snippets>();
    EXPECT_FALSE(groups->needsDataUpgrade());
    EXPECT_FALSE(snippets->needsDataUpgrade());
    // Both tables are recorded before any upgrade has run, as the reference for every later
    // comparison.
    const QStringList factoryGroups = dump(*groups, QStringLiteral("snip_categories"));
    const QStringList factorySnippets = dump(*snippets, QStringLiteral("snips"));
    // Without rows the comparisons below would hold trivially.
    ASSERT_FALSE(factoryGroups.isEmpty());
    ASSERT_FALSE(factorySnippets.isEmpty());

    // Every group is visible and holds snippets numbered 0, 1, 2 ...; every
    // abbreviation stands for one phrase only.
    EXPECT_EQ(groups->activeCategoryNames(), groups->categoryNames());
    // The dump counts all groups and categoryNames only the visible ones, so equal sizes mean that
    // none is hidden. The line before adds that each has snippets.
    EXPECT_EQ(groups->categoryNames().size(), factoryGroups.size());
    EXPECT_TRUE(groups->categoryNames().contains(QStringLiteral("Motion")));
    // Looks for snippets whose group key matches no group; the LEFT JOIN keeps those rows with a
    // NULL group.
    EXPECT_TRUE(strings(*snippets, QStringLiteral("SELECT s.pk FROM snips s LEFT JOIN snip_categories c ON c.pk = "
                                                  "s.category_id WHERE c.pk IS NULL"))
                    .isEmpty());
    // In a group of three, for example, the lowest position must be 0 and the highest 2. Any group
    // outside these bounds is returned and fails the check.
    EXPECT_TRUE(strings(*snippets, QStringLiteral("SELECT category_id FROM snips GROUP BY category_id "
                                                  "HAVING MIN(userSort) <> 0 OR MAX(userSort) <> COUNT(*) - 1"))
                    .isEmpty());
    // Grouped ignoring case because abbreviations are also looked up that way; two that differ
    // only in case would make the look-up ambiguous.
    EXPECT_TRUE(strings(*snippets, QStringLiteral("SELECT abbrev FROM snips GROUP BY abbrev COLLATE NOCASE "
                                                  "HAVING COUNT(*) > 1"))
                    .isEmpty());
    for (const QString& group : groups->categoryNames()) {
        SCOPED_TRACE(group.toStdString());
        // SQLite doesn't enforce a declared length such as varchar(15), so the limit has to be
        // checked here.
        EXPECT_LE(group.size(), 15);
        // Six characters, as in 3DA8D6. A missing colour becomes an empty text and fails with size
        // 0.
        EXPECT_EQ(groups->hexColorForGroupName(group).value_or(QString()).size(), 6);
        const QVariantList rows = snippets->snippetsArrayForKind(group);
        for (const QVariant& row : rows) {
            const QString abbrev = row.toList().value(1).toString();
            // Asks with the abbreviation in upper case and expects the phrase of the same row,
            // which ties the look-up to all factory snippets.
            EXPECT_EQ(snippets->snippetForAbbreviation(abbrev.toUpper()), row.toList().value(2).toString());
        }
    }

    // Running the upgrades on the factory rows changes nothing.
    groups->upgradeAllData();
    snippets->upgradeAllData();
    EXPECT_EQ(dump(*groups, QStringLiteral("snip_categories")), factoryGroups);
    EXPECT_EQ(dump(*snippets, QStringLiteral("snips")), factorySnippets);

    // Empty tables are seeded with exactly the factory rows, once.
    const QString path = freshDatabasePath(QStringLiteral("empty.zud"));
    // Opening the objects on a new file leaves both tables without rows; the upgrade does the
    // seeding.
    auto emptyGroups = VellActiveRecord::makeWithDatabasePath<SnippetGroups>(path);
    auto emptySnippets = VellActiveRecord::makeWithDatabasePath<Snippets>(path);
    // The first run fills the tables, the second must recognise the rows and add nothing. The
    // dumps include the keys, so the seeded rows also carry the same pk values as the factory
    // rows.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        emptyGroups->upgradeAllData();
        emptySnippets->upgradeAllData();
        EXPECT_EQ(dump(*emptyGroups, QStringLiteral("snip_categories")), factoryGroups);
        EXPECT_EQ(dump(*emptySnippets, QStringLiteral("snips")), factorySnippets);
    }
}

TEST(SnippetDefaults, MissingGroupsImportTheirFactorySnippets)
{
    const QString path = freshDatabasePath(QStringLiteral("import.zud"));
    auto groups = VellActiveRecord::makeWithDatabasePath<SnippetGroups>(path);
    auto snippets = VellActiveRecord::makeWithDatabasePath<Snippets>(path);
    groups->addSnippetGroupsFromString(QStringLiteral("Camera"));
    // A snippet of the user's own in a group that the factory has too; the import below must not
    // mix factory snippets into it.
    snippets->addSnippetsFromStringToCategoryNamed(QStringLiteral("Mine"), QStringLiteral("Camera"));

    groups->importSnippetsForGroupNamesInArray(
        {QStringLiteral("Motion"), QStringLiteral("Camera"), QStringLiteral("No such group"), QStringLiteral("motion")});
    // Three groups are new. The lower-case motion gets its own row because existing names are
    // compared exactly.
    EXPECT_EQ(groups->categoryNames(),
              (QStringList{QStringLiteral("Camera"), QStringLiteral("Motion"), QStringLiteral("No such group"),
                           QStringLiteral("motion")}));
    // An existing group is left alone; a group the factory lacks stays empty.
    EXPECT_EQ(phrasesOf(snippets->snippetsArrayForKind(QStringLiteral("Camera"))), QStringList{QStringLiteral("Mine")});
    EXPECT_EQ(snippets->snippetsArrayForKind(QStringLiteral("No such group")).size(), 0);

    auto factory = VellActiveRecord::make<Snippets>();
    // Sorted by phrase because the import inserts in that order, which the query by pk below
    // confirms.
    const QStringList factoryMotion = texts(factory->snippetPhrasesForKindSortBy(QStringLiteral("Motion"), QStringLiteral("phrase")));
    ASSERT_FALSE(factoryMotion.isEmpty());
    // Uses the exact look-up: with both Motion and motion present, categoryIDforKind would find
    // two matches and return 0.
    const qint64 motion = groups->idForGroupName(QStringLiteral("Motion"));
    EXPECT_EQ(strings(*snippets, QStringLiteral("SELECT phrase FROM snips WHERE category_id = %1 ORDER BY pk").arg(motion)),
              factoryMotion);
    // Imported snippets are marked as the user's, unlike the same rows in the factory table.
    EXPECT_EQ(strings(*snippets, QStringLiteral("SELECT DISTINCT userEdit FROM snips WHERE category_id = %1").arg(motion)),
              QStringList{QStringLiteral("1")});
}

TEST(SnippetUpgrade, OlderLayoutsGainColumnsAndTheLegacyTableMoves)
{
    const QString path = freshDatabasePath(QStringLiteral("old.zud"));
    // The tables lack the newer columns. The legacy rows cover each way of moving: an old group
    // name (1), a phrase the factory also has (2), a group in other case (3), rows not marked 1 as
    // user edited (4 and 5) and a group that doesn't exist (6).
    makeDatabase(path,
                 "CREATE TABLE snip_categories (pk integer PRIMARY KEY AUTOINCREMENT UNIQUE, userSort integer, "
                 "name varchar(15), userEdit integer, hidden integer);"
                 "INSERT INTO snip_categories VALUES (1, 0, 'Takes', 0, 1), (3, 1, 'Motion', 0, 1), (9, 2, 'Extra', 1, NULL);"
                 "CREATE TABLE snips (pk integer PRIMARY KEY AUTOINCREMENT UNIQUE, userSort integer, category_id integer, "
                 "abbrev varchar(15), phrase text, userEdit integer);"
                 "CREATE TABLE snippets (pk integer PRIMARY KEY, userSort integer, kind text, abbrev text, phrase text, "
                 "userEdit integer, lang text);"
                 "INSERT INTO snippets VALUES (1, 0, 'movement', 'PL', 'Pan left', 1, 'en'),"
                 " (2, 1, 'Takes', 'gt', 'Good take', 1, 'en'), (3, 2, 'takes', 'kp', 'Keeper', 1, 'en'),"
                 " (4, 3, 'Takes', 'x', 'Not mine', 0, 'en'), (5, 4, 'Takes', 'y', 'Not mine either', 2, 'en'),"
                 " (6, 5, 'Lost', 'u', 'Orphan', 1, 'de');");

    auto groups = VellActiveRecord::makeWithDatabasePath<SnippetGroups>(path);
    // A five-column group row loads its hidden flag and no colour.
    groups->open(3);
    EXPECT_TRUE(groups->hidden());
    EXPECT_EQ(groups->hexcolor(), QString());
    EXPECT_TRUE(groups->needsDataUpgrade());
    groups->upgradeAllData();
    EXPECT_FALSE(groups->needsDataUpgrade());
    // Takes stays hidden, Motion becomes visible and the NULL of Extra turns into 0. The new
    // colour column must hold an empty text, since joining a NULL with || would make the whole
    // line NULL.
    EXPECT_EQ(strings(*groups, QStringLiteral("SELECT name || ' ' || IFNULL(hidden, 'NULL') || ' [' || hexcolor || ']' "
                                              "FROM snip_categories ORDER BY pk")),
              (QStringList{QStringLiteral("Takes 1 []"), QStringLiteral("Motion 0 []"), QStringLiteral("Extra 0 []")}));

    auto legacy = VellActiveRecord::makeWithDatabasePath<SnippetsLegacy>(path);
    // Only a userEdit of exactly 1 counts, so row 4 with 0 and row 5 with 2 are left out.
    EXPECT_EQ(texts(legacy->idsOfUserEditedRecords()),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("6")}));
    // The legacy look-up matches the group exactly: Keeper, filed under takes, isn't listed.
    EXPECT_EQ(phrasesOf(legacy->snippetsArrayForKind(QStringLiteral("Takes"))),
              (QStringList{QStringLiteral("Good take"), QStringLiteral("Not mine"), QStringLiteral("Not mine either")}));
    // In descending order Pan left comes before Orphan, so row 1 is first.
    EXPECT_EQ(texts(legacy->idsForKindSortBy(QString(), QStringLiteral("phrase DESC"))).first(), QStringLiteral("1"));
    legacy->open(5);
    // The stored value is 2, which loads as false, in line with the list of keys above.
    EXPECT_FALSE(legacy->userEdit());
    EXPECT_EQ(legacy->lang(), QStringLiteral("en"));
    // Lets go of the legacy table first, because the upgrade below removes it.
    legacy.reset();

    auto snippets = VellActiveRecord::makeWithDatabasePath<Snippets>(path);
    EXPECT_TRUE(snippets->needsDataUpgrade());
    snippets->upgradeAllData();
    EXPECT_FALSE(snippets->needsDataUpgrade());
    EXPECT_FALSE(snippets->hasExistingTableNamed(QStringLiteral("snippets")));

    // The factory rows came in with their keys; the user's rows joined them.
    auto factory = VellActiveRecord::make<Snippets>();
    const qint64 factoryCount = static_cast<qint64>(factory->count());
    // Four user-edited rows are considered, but only Keeper and Orphan become new rows. Pan left
    // and Good take match factory phrases in their groups.
    EXPECT_EQ(static_cast<qint64>(snippets->count()), factoryCount + 2);
    const qint64 motion = snippets->categoryIDforKind(QStringLiteral("Motion"));
    const qint64 takes = snippets->categoryIDforKind(QStringLiteral("Takes"));
    struct Row {
        const char* phrase;
        qint64 group;
        const char* abbrev;
        const char* userEdit;
    };
    const Row rows[] = {
        {"Keeper", takes, "kp", "1"},
        {"Orphan", 0, "u", "1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.phrase);
        const qint64 id = snippets->idForSnippetWithGroupID(QString::fromLatin1(r.phrase), r.group);
        // The factory rows come in first with their own keys, so a key above their number belongs
        // to an added row. The check also keeps open from being called with 0.
        ASSERT_GT(id, factoryCount);
        snippets->open(id);
        EXPECT_EQ(snippets->abbrev(), QString::fromLatin1(r.abbrev));
        EXPECT_TRUE(snippets->userEdit());
        EXPECT_EQ(snippets->hexcolor(), QString());
    }
    // "movement" is now "motion": the factory's "Pan left" there takes the
    // user's abbreviation.
    const qint64 panLeft = snippets->idForSnippetWithGroupID(QStringLiteral("Pan left"), motion);
    ASSERT_GT(panLeft, 0);
    // A key in the factory range shows that the existing row was changed and no second Pan left
    // was added.
    ASSERT_LE(panLeft, factoryCount);
    snippets->open(panLeft);
    EXPECT_EQ(snippets->abbrev(), QStringLiteral("PL"));
    // The changed abbreviation makes this factory row count as the user's.
    EXPECT_TRUE(snippets->userEdit());
    // The same phrase with the same abbreviation is left as the factory made it.
    snippets->open(snippets->idForSnippetWithGroupID(QStringLiteral("Good take"), takes));
    EXPECT_EQ(snippets->abbrev(), QStringLiteral("gt"));
    // Nothing differed, so the row isn't marked as the user's although its legacy twin was.
    EXPECT_FALSE(snippets->userEdit());

    // A table that already has rows keeps a legacy table untouched.
    const QString second = freshDatabasePath(QStringLiteral("second.zud"));
    // One snippet in the older six-column layout, beside a legacy table that still holds a
    // user-edited row.
    makeDatabase(second,
                 "CREATE TABLE snips (pk integer PRIMARY KEY AUTOINCREMENT UNIQUE, userSort integer, category_id integer, "
                 "abbrev varchar(15), phrase text, userEdit integer);"
                 "INSERT INTO snips VALUES (1, 0, 0, NULL, 'Mine', 1);"
                 "CREATE TABLE snippets (pk integer PRIMARY KEY, userSort integer, kind text, abbrev text, phrase text, "
                 "userEdit integer, lang text);"
                 "INSERT INTO snippets VALUES (1, 0, 'Takes', 'kp', 'Keeper', 1, 'en');");
    auto kept = VellActiveRecord::makeWithDatabasePath<Snippets>(second);
    kept->open(1);
    // Before the upgrade the row has no colour column and loads with an empty colour.
    EXPECT_EQ(kept->hexcolor(), QString());
    kept->upgradeAllData();
    EXPECT_TRUE(kept->hasExistingTableNamed(QStringLiteral("snippets")));
    // The six old columns keep their values, with the NULL abbreviation shown as empty. Three new
    // columns follow, one empty and two 0, and Keeper hasn't been moved in.
    EXPECT_EQ(dump(*kept, QStringLiteral("snips")), QStringList{QStringLiteral("1|0|0||Mine|1||0|0")});
}
