// The table itself: set-up, rows read by column name, saves, aliases and the
// category lists.

#include "TextFieldsFixture.h"

#include "LogCapture.h"
#include "TestEnvironment.h"
#include "VellDAO.h"

namespace {

// A table as an outside file might hold it: the columns in another order
// and the later ones missing.
const char* kShuffledTable =
    "CREATE TABLE textfields (`name` varchar(31) NOT NULL, `fieldtext` text, `pk` integer NOT NULL PRIMARY KEY "
    "AUTOINCREMENT, `label` varchar(31) NOT NULL, `category` varchar(15), `input_style` varchar(31), "
    "`label_default` varchar(31) NOT NULL, `flags` varchar(31), `canEditLabel` integer, `userEdit` integer, "
    "`canEditStyle` integer, `addl_styles` varchar(63), `fieldsubtext` text)";

} // namespace

// No step of the test creates the table. makeWithDatabasePath must have done it by the time the
// columns are read, so the test covers set-up as a side effect of opening a path.
TEST_F(TextFieldsFixture, SetUpOnAnEmptyFileCreatesTheTableWithItsColumnsAndIndexes)
{
    const QString path = TestEnvironment::makeTempFolder(QStringLiteral("empty")) + QStringLiteral("/empty.zud");
    auto fields = VellActiveRecord::makeWithDatabasePath<TextFields>(path);
    // Both sides are ordered lists, so the order and the number of columns count as well as the
    // names. A column added to columnNames() but not to the created table, or put in another
    // place, fails here.
    EXPECT_EQ(fields->fieldNamesArray(), TextFields::columnNames());
    // ResultSingleColumnValues gives a flat list of values instead of rows, which is why the loop
    // below can call toString on each result directly. ORDER BY name makes the comparison
    // independent of the order in which the indexes were created.
    fields->doQueryAndFetchResultsAs(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'textfields' ORDER BY name"),
        ResultSingleColumnValues);
    QStringList indexes;
    for (const QVariant& v : fields->myDao()->theResults())
        indexes << v.toString();
    EXPECT_EQ(indexes, (QStringList{"textfields_addl_styles", "textfields_category", "textfields_flags",
                                    "textfields_mcp", "textfields_name"}));
    // These lengths are pinned, so adding or removing a default entry means changing the number
    // here too. Index 32 counts from zero and is the 33rd of the 48 colours.
    EXPECT_EQ(fields->defaultCamColorsArray().size(), 48);
    EXPECT_EQ(fields->defaultCamColorsArray().at(32), QStringLiteral("B51208"));
    EXPECT_EQ(fields->sitCom2ScenesArray().size(), 23);
    EXPECT_EQ(fields->filenameDataFieldValuesArray().size(), 24);
    EXPECT_EQ(fields->filenamdDataFieldOptionsArray().size(), 24);
}

// The file is first built through a bare VellDAO and then opened as TextFields, so set-up meets a
// table it did not create. The same row is then loaded by name and by key, and both loads have to
// fill the same members.
TEST_F(TextFieldsFixture, RowsOfAnOutsideTableLoadByColumnNameWhateverTheirOrder)
{
    const QString path = TestEnvironment::makeTempFolder(QStringLiteral("outside")) + QStringLiteral("/outside.zud");
    {
        // The inner block ends the first connection before TextFields opens the same file. The
        // asserts stop the test at once if the outside table could not be built, since the checks
        // further down would mean nothing without it.
        VellDAO dao;
        ASSERT_TRUE(dao.openDatabaseAtPath(path));
        ASSERT_TRUE(dao.doQuery(QString::fromLatin1(kShuffledTable)));
        // The values are chosen to show a mix-up. The label 'Reel' differs from label_default
        // 'Roll', and userEdit is 0 between two flags that are 1. In this table name comes first
        // and pk third, so values taken by position from the wrong place would land in the wrong
        // members.
        ASSERT_TRUE(dao.doQuery(QStringLiteral(
            "INSERT INTO textfields (name, fieldtext, pk, label, category, input_style, label_default, flags, "
            "canEditLabel, userEdit, canEditStyle, addl_styles, fieldsubtext) VALUES ('Roll', 'A004', 7, 'Reel', "
            "'Slate', '123', 'Roll', 'x', 1, 0, 1, '123|ABC', 'sub')")));
        dao.closeDatabase();
    }
    auto fields = VellActiveRecord::makeWithDatabasePath<TextFields>(path);

    // The lambda holds a reference to fields and checks whatever row is loaded when it runs, so a
    // load has to come before each call.
    const auto expectRoll = [&fields] {
        EXPECT_EQ(fields->pk(), 7);
        EXPECT_EQ(fields->name(), QStringLiteral("Roll"));
        EXPECT_EQ(fields->label(), QStringLiteral("Reel"));
        EXPECT_EQ(fields->label_default(), QStringLiteral("Roll"));
        EXPECT_EQ(fields->category(), QStringLiteral("Slate"));
        EXPECT_EQ(fields->input_style(), QStringLiteral("123"));
        EXPECT_EQ(fields->flags(), QStringLiteral("x"));
        EXPECT_EQ(fields->fieldtext(), QStringLiteral("A004"));
        EXPECT_EQ(fields->fieldsubtext(), QStringLiteral("sub"));
        EXPECT_EQ(fields->addl_styles(), QStringLiteral("123|ABC"));
        EXPECT_FALSE(fields->userEdit());
        EXPECT_TRUE(fields->canEditStyle());
        EXPECT_TRUE(fields->canEditLabel());
        // The columns set-up added at the end are empty, not shifted values.
        EXPECT_EQ(fields->textList(), QString());
        EXPECT_EQ(fields->mcp(), QString());
        // A missing text column reads as an empty string, a missing integer column as 0. Comparing
        // with QString() does not tell null from empty, because Qt treats the two as equal.
        EXPECT_EQ(fields->edit_behavior(), 0);
    };
    fields->openForFieldNamed(QStringLiteral("Roll"));
    expectRoll();
    // The base's own loads hand over positional rows; they land the same.
    fields->nuInstance();
    // The insert set key 7 itself, so this load finds the same row as the name did and the same
    // checks can judge it.
    fields->openWithIntegerID(7);
    expectRoll();

    // A save writes every column by name and reads back unchanged.
    fields->openForFieldNamed(QStringLiteral("Roll"));
    // min_value is not in the outside table's own columns, so saving it also shows that a column
    // added by set-up can be written. The setters change the object alone; the table changes at
    // save().
    fields->setFieldtext(QStringLiteral("B001"));
    fields->setMin_value(QStringLiteral("1"));
    fields->save();
    // Opening the row again replaces the members with what the table holds, so the checks below do
    // not merely read back the setters. The label was not set before the save and must still be
    // 'Reel'.
    fields->openForFieldNamed(QStringLiteral("Roll"));
    EXPECT_EQ(fields->fieldtext(), QStringLiteral("B001"));
    EXPECT_EQ(fields->min_value(), QStringLiteral("1"));
    EXPECT_EQ(fields->label(), QStringLiteral("Reel"));
}

TEST_F(TextFieldsFixture, ARowWithFewerColumnsLoadsWithTheMissingOnesEmpty)
{
    // Replace the table behind the object's back with the sixteen-column
    // layout of older files.
    sql(QStringLiteral("DROP TABLE textfields"));
    // Sixteen columns, ending with mcp. The object was opened before the swap, so the row reaches
    // the loader short, unlike the outside file above, where set-up added the late columns first.
    sql(QStringLiteral("CREATE TABLE textfields (pk integer PRIMARY KEY, userEdit integer, canEditStyle integer, "
                       "canEditLabel integer, category text, name text, label text, label_default text, input_style "
                       "text, addl_styles text, flags text, fieldtext text, fieldsubtext text, textList text, "
                       "valuesList text, mcp text)"));
    // The insert names no columns, so its sixteen values must stay in the order of the CREATE
    // TABLE above.
    sql(QStringLiteral("INSERT INTO textfields VALUES (3, 1, 1, 1, 'Slate', 'Slate', 'Slate', 'Slate', '123', '', "
                       "'', '12', '', 'a|b', '1|2', 'SLT')"));
    m_fields->openForFieldNamed(QStringLiteral("Slate"));
    EXPECT_EQ(m_fields->pk(), 3);
    EXPECT_EQ(m_fields->fieldtext(), QStringLiteral("12"));
    EXPECT_EQ(m_fields->valuesList(), QStringLiteral("1|2"));
    // mcp is the last column this table has, and the three members checked after it lie beyond the
    // end of the row. Together they cover both sides of that edge: the last value still arrives,
    // and the rest fall back to empty or 0.
    EXPECT_EQ(m_fields->mcp(), QStringLiteral("SLT"));
    EXPECT_EQ(m_fields->min_value(), QString());
    EXPECT_EQ(m_fields->max_value(), QString());
    EXPECT_EQ(m_fields->edit_behavior(), 0);
}

TEST_F(TextFieldsFixture, AnEmptyTableTakesTheDefaultRowsWithTheirKeys)
{
    const QString path = TestEnvironment::makeTempFolder(QStringLiteral("empty")) + QStringLiteral("/empty.zud");
    auto fields = VellActiveRecord::makeWithDatabasePath<TextFields>(path);
    fields->importAllRecordsFromBundle();
    // The fixture's table serves as the reference instead of a fixed number, so default rows can
    // be added without touching this test.
    EXPECT_EQ(fields->count(), m_fields->count());
    m_fields->openForFieldNamed(QStringLiteral("Scene"));
    fields->openForFieldNamed(QStringLiteral("Scene"));
    // The count alone would also match if the rows had been numbered afresh. Comparing the key of
    // one row shows that the import keeps the stored pk.
    EXPECT_EQ(fields->pk(), m_fields->pk());
    EXPECT_EQ(fields->addl_styles(), m_fields->addl_styles());
    EXPECT_EQ(fields->mcp(), m_fields->mcp());
    EXPECT_EQ(fields->stringFromColumnForFieldNamed(QStringLiteral("multicam_color"), QStringLiteral("MultiCam16")),
              QStringLiteral("FF00FF"));
}

// The steps share one object and build on each other: an unknown name leaves a new row, saving it
// without a name is refused, and giving it a name lets the same object be inserted.
TEST_F(TextFieldsFixture, NewRowDefaultsAndSaveRules)
{
    // Opening a name that has no row is not an error. The object then holds a new row with pk 0
    // and its defaults, so callers can tell a miss by the key.
    m_fields->openForFieldNamed(QStringLiteral("NoSuchField"));
    EXPECT_EQ(m_fields->pk(), 0);
    EXPECT_TRUE(m_fields->userEdit());
    EXPECT_EQ(m_fields->input_style(), QStringLiteral("ABC"));
    EXPECT_FALSE(m_fields->hasFieldNamed(QStringLiteral("NoSuchField")));

    // No name, no row.
    const QString before = value(QStringLiteral("SELECT COUNT(*) FROM textfields"));
    // The key and the row count are both checked, because a nameless row could be inserted without
    // its key coming back to the object.
    m_fields->save();
    EXPECT_EQ(m_fields->pk(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM textfields")), before);

    // The apostrophes test that saved texts are quoted properly. The stored() calls below take the
    // name with its quote doubled, ready for an SQL literal, while setName takes it plain.
    m_fields->setName(QStringLiteral("Brand'New"));
    m_fields->setLabel(QStringLiteral("It's new"));
    m_fields->setInput_style(QStringLiteral("S_Locations"));
    m_fields->save();
    // After an insert the object carries the new key, so it now stands for the stored row.
    EXPECT_GT(m_fields->pk(), 0);
    EXPECT_EQ(stored(QStringLiteral("label"), QStringLiteral("Brand''New")), QStringLiteral("It's new"));
    // Snippet groups are off, so a group name does not survive.
    EXPECT_EQ(stored(QStringLiteral("input_style"), QStringLiteral("Brand''New")), QStringLiteral("S_"));

    struct Case {
        const char* text;
        const char* stored;
    };
    // Texts not recognised as interlaced end as "p", the empty one and "x" included. This goes
    // through save() on the whole row, so the rule holds there as well as in
    // saveTextForFieldNamed.
    for (const Case& c : {Case{"p", "p"}, Case{"P", "p"}, Case{"x", "p"}, Case{"", "p"}, Case{"i", "i"},
                          Case{"Interlaced", "i"}}) {
        SCOPED_TRACE(c.text);
        m_fields->openForFieldNamed(QStringLiteral("ScanType"));
        m_fields->setFieldtext(QString::fromUtf8(c.text));
        m_fields->save();
        EXPECT_EQ(stored(QStringLiteral("fieldtext"), QStringLiteral("ScanType")), QString::fromUtf8(c.stored));
    }

    m_fields->openForFieldNamed(QStringLiteral("Scene"));
    m_fields->setFieldtext(QStringLiteral("12a"));
    m_fields->save();
    EXPECT_EQ(stored(QStringLiteral("fieldtext"), QStringLiteral("Scene")), QStringLiteral("12A"));
}

TEST_F(TextFieldsFixture, AliasesResolveOneLevelDeep)
{
    sql(QStringLiteral("UPDATE textfields SET fieldtext = 'Sunrise' WHERE name = 'Title'"));
    m_fields->linkAliasFieldToFieldNamed(QStringLiteral("Alias17"), QStringLiteral("Title"));
    // Alias18 points at Alias17, which points at Title. Resolving stops instead of going on to
    // Title, so two aliases linked to each other cannot make a loop.
    m_fields->linkAliasFieldToFieldNamed(QStringLiteral("Alias18"), QStringLiteral("Alias17"));
    m_fields->linkAliasFieldToFieldNamed(QStringLiteral("Alias19"), QStringLiteral("ALIAS3"));

    struct Case {
        const char* name;
        const char* resolved;
    };
    for (const Case& c : {
             Case{"Alias17", "Title"},       // linked
             Case{"Alias18", "Alias18"},     // points at another alias: not followed
             Case{"Alias19", "Alias19"},     // target begins "alias" in any case
             Case{"Alias1", "Alias1"},       // unlinked (empty target)
             Case{"AliasMissing", "AliasMissing"},
             Case{"alias17", "alias17"},     // the prefix is tested with case
             Case{"Scene", "Scene"},
         }) {
        SCOPED_TRACE(c.name);
        // A name that does not resolve comes back as it was given, not empty, so the caller can
        // use the answer as a field name without a further test.
        EXPECT_EQ(m_fields->resolvedFieldName(QString::fromLatin1(c.name)), QString::fromLatin1(c.resolved));
    }

    // Reads and writes through an alias reach the target.
    EXPECT_EQ(m_fields->textForFieldNamed(QStringLiteral("Alias17")), QStringLiteral("Sunrise"));
    m_fields->saveTextForFieldNamed(QStringLiteral("Sunset"), QStringLiteral("Alias17"));
    EXPECT_EQ(stored(QStringLiteral("fieldtext"), QStringLiteral("Title")), QStringLiteral("Sunset"));
    // Opening follows the link, so the object holds the target's row and name() answers "Title". A
    // change made and saved now would go to Title, not to the alias.
    m_fields->openForFieldNamed(QStringLiteral("Alias17"));
    EXPECT_EQ(m_fields->name(), QStringLiteral("Title"));
    // hasFieldNamed looks for the alias's own row and loads it, as the changed name() on the next
    // line shows. Calling it between an open and a save therefore swaps the row being edited.
    EXPECT_TRUE(m_fields->hasFieldNamed(QStringLiteral("Alias17")));
    EXPECT_EQ(m_fields->name(), QStringLiteral("Alias17"));
    EXPECT_EQ(m_fields->idForFieldName(QStringLiteral("Alias17")),
              m_fields->idForFieldName(QStringLiteral("Title")));

    // Link and unlink accept the prefix in any case and refuse other names.
    m_fields->unlinkAliasFieldNamed(QStringLiteral("Alias17"));
    EXPECT_EQ(m_fields->resolvedFieldName(QStringLiteral("Alias17")), QStringLiteral("Alias17"));
    LogCapture log;
    // This call and its check must come before the refused link below. That refusal logs a text
    // which also contains "Alias' prefix", and the log keeps it, so the check would fail if the
    // two were swapped.
    m_fields->unlinkAliasFieldNamed(QStringLiteral("alias17"));
    EXPECT_FALSE(log.contains(QStringLiteral("Alias' prefix")));
    m_fields->linkAliasFieldToFieldNamed(QStringLiteral("Scene"), QStringLiteral("Take"));
    EXPECT_TRUE(log.contains(QStringLiteral("expected a aFieldName with 'Alias' prefix")));
    // The refused link must leave Scene's label_default as it was, not overwrite it with "Take".
    EXPECT_EQ(stored(QStringLiteral("label_default"), QStringLiteral("Scene")), QStringLiteral("Scene"));
    EXPECT_EQ(m_fields->resolvedDataSlateFieldName(), QStringLiteral("dataSlateData"));
}

TEST_F(TextFieldsFixture, ColumnReadsAnswerTextsOnlyAndRefuseUnknownColumns)
{
    EXPECT_EQ(m_fields->stringFromColumnForFieldNamed(QStringLiteral("category"), QStringLiteral("Scene")),
              QStringLiteral("Slate"));
    // canEditStyle is an integer column, so the answer is empty although the row exists. An
    // unknown field gives the same empty answer, so an empty string does not prove that a field is
    // missing.
    EXPECT_EQ(m_fields->stringFromColumnForFieldNamed(QStringLiteral("canEditStyle"), QStringLiteral("Scene")),
              QString());
    EXPECT_EQ(m_fields->stringFromColumnForFieldNamed(QStringLiteral("label"), QStringLiteral("NoSuchField")),
              QString());
    EXPECT_EQ(m_fields->stringFromColumnForFieldNamed(QStringLiteral("multicam_color"), QStringLiteral("MultiCam02")),
              QStringLiteral("FF8000"));
    LogCapture log;
    // Column names cannot be bound as SQL parameters, so they have to stand in the statement
    // itself. This one would close the backtick quotes and name a second column, hence the
    // comparison with the known columns.
    EXPECT_EQ(m_fields->stringFromColumnForFieldNamed(QStringLiteral("name`, `label"), QStringLiteral("Scene")),
              QString());
    m_fields->saveStringToTableFieldForFieldNamed(QStringLiteral("x"), QStringLiteral("label` = 'x', `name"),
                                                  QStringLiteral("Scene"));
    EXPECT_EQ(stored(QStringLiteral("label"), QStringLiteral("Scene")), QStringLiteral("Scene"));
    // One message from either call satisfies this check. The unchanged label above is what shows
    // that the write was refused.
    EXPECT_TRUE(log.contains(QStringLiteral("unknown column")));
    EXPECT_EQ(m_fields->idForFieldName(QStringLiteral("NoSuchField")), 0);
}

// The lists are worked out on each call from the flags as they stand. The same object over the
// same table gives other categories as soon as a flag changes, with no reload.
TEST_F(TextFieldsFixture, CategoryListsFollowThePlugInFlags)
{
    QStringList all = m_fields->categoryNamesSorted();
    EXPECT_FALSE(all.contains(QStringLiteral("Script")));
    EXPECT_FALSE(all.contains(QStringLiteral("Sound")));
    EXPECT_FALSE(all.contains(QStringLiteral("MultiCam")));
    EXPECT_TRUE(all.contains(QStringLiteral("Slate")));
    m_fields->setHasSoundPlugin(true);
    m_fields->setHasMultiCamPlugin(true);
    all = m_fields->categoryNamesSorted();
    EXPECT_TRUE(all.contains(QStringLiteral("Sound")));
    EXPECT_TRUE(all.contains(QStringLiteral("MultiCam")));
    EXPECT_FALSE(all.contains(QStringLiteral("Script")));

    // Without the sound option the project's sound fields stay out, except
    // the sample rate.
    m_fields->setHasSoundPlugin(false);
    QStringList names;
    // The list holds row keys, so each is turned back into a name by a read that goes by key.
    for (const QVariant& id : m_fields->idsForCategorySortBy(QStringLiteral("Project"), QStringLiteral("name")))
        names << m_fields->valueFromColumnForRecordWithID(QStringLiteral("name"), id.toLongLong()).toString();
    // soundSampleRate and episode also show that the list is filled. Without them, soundMedia
    // would count as left out of an empty list too.
    EXPECT_TRUE(names.contains(QStringLiteral("soundSampleRate")));
    EXPECT_TRUE(names.contains(QStringLiteral("episode")));
    EXPECT_FALSE(names.contains(QStringLiteral("soundMedia")));
    // An unknown sort column gives an empty list, not an unsorted one.
    EXPECT_TRUE(m_fields->idsForCategorySortBy(QStringLiteral("Slate"), QStringLiteral("bogus")).isEmpty());

    const QStringList choices = m_fields->aliasChoiceFieldsNamesForCategory(QStringLiteral("Slate"));
    EXPECT_TRUE(choices.contains(QStringLiteral("Scene")));
    EXPECT_FALSE(choices.contains(QStringLiteral("Notes")));
    // Names and labels come from two separate calls. A filter applied in one and not in the other
    // would make the lengths differ, and an index in one list would no longer fit the other.
    EXPECT_EQ(choices.size(), m_fields->aliasChoiceFieldsLabelsForCategory(QStringLiteral("Slate")).size());
}

TEST_F(TextFieldsFixture, OwnsTheFilenameStylesOfItsFile)
{
    auto fields = VellActiveRecord::make<TextFields>();
    // The assert ends the test on null, so the next line does not follow a null pointer.
    ASSERT_NE(fields->myFilenameStyles(), nullptr);
    EXPECT_GT(fields->myFilenameStyles()->idForNameInCategory(QStringLiteral("Sequential"), QStringLiteral("camera")), 0);

    const QString path = TestEnvironment::makeTempFolder(QStringLiteral("other")) + QStringLiteral("/other.zud");
    auto other = VellActiveRecord::makeWithDatabasePath<TextFields>(path);
    ASSERT_NE(other->myFilenameStyles(), nullptr);
    // The styles must be opened on the same file as the fields that own them. Otherwise a field in
    // one file would be given filename styles from another.
    EXPECT_EQ(other->myFilenameStyles()->myDatabasePath(), path);
}
