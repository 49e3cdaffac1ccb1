// Upkeep of the slate-field table: the remembered damage test, the upgrade
// test and the upgrade, which after one run leaves nothing to upgrade.

#include "DatabaseFixtures.h"
#include "LogCapture.h"
#include "TextFieldsFixture.h"

namespace {

// Adds the row-count and damage helpers that the tests share. The table itself is reached through
// m_fields, or directly by SQL through sql(), value(), values() and stored(). Both counts are
// strings so that they can be compared with what value() returns.
class TextFieldsUpkeepTest : public TextFieldsFixture
{
protected:
    QString rowCount() { return value(QStringLiteral("SELECT count(*) FROM textfields")); }
    // The number of default records is asked of m_fields rather than written down here, so the
    // tests keep working when default rows are added.
    QString defaultRowCount() { return QString::number(m_fields->countBundleRecords()); }

    // The partial index's schema text loses its condition.
    void dropIndexCondition()
    {
        // Just the text in sqlite_master changes; the stored index entries stay as they were. A
        // connection that reads this schema afterwards takes the index to cover the whole table,
        // while it holds entries only for rows that met the old condition. Without writable_schema
        // SQLite refuses the UPDATE.
        DatabaseFixtures::makeDatabase(m_path, "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = 'CREATE "
                                               "INDEX textfields_damaged ON textfields(label)' WHERE name = "
                                               "'textfields_damaged';");
    }
};

} // namespace

TEST_F(TextFieldsUpkeepTest, TheDefaultTableNeedsNothing)
{
    // The capture has to exist before needsDataUpgrade() runs, so that a failure can print what
    // was logged.
    LogCapture log;
    EXPECT_FALSE(m_fields->needsDataUpgrade()) << log.lines().join(u'\n').toStdString();
}

// Walks one table of cases: each spoils the default data, expects the upgrade to be asked for,
// runs it, then checks the repaired detail, the row count and that no second upgrade is wanted.
TEST_F(TextFieldsUpkeepTest, EachOutdatedDetailAsksForTheUpgradeWhichSettlesIt)
{
    // The checks built on sum() fail if their rows are lost, because sum() over no rows is NULL in
    // SQLite and a comparison with NULL does not give 1. The last case makes two changes but
    // queries just the script letter; its Notes label is covered by the closing
    // needsDataUpgrade(), which reacts to that change as the "notes label locked" case shows.
    struct Case {
        const char* name;
        const char* change; // statements separated by "; "
        const char* check; // a query that answers 1 once the upgrade settled it
    } const cases[] = {
        {"newest row missing", "DELETE FROM textfields WHERE name = 'ScriptCameraFilename'",
         "SELECT count(*) FROM textfields WHERE name = 'ScriptCameraFilename'"},
        {"alias rows missing", "DELETE FROM textfields WHERE name LIKE 'Alias%'",
         "SELECT count(*) = 1 FROM textfields WHERE name = 'Alias17'"},
        {"a field of our own", "INSERT INTO textfields (name, label, label_default) VALUES ('Mine', 'M', 'M')",
         "SELECT count(*) = 0 FROM textfields WHERE name = 'Mine'"},
        {"camera labels editable", "UPDATE textfields SET canEditLabel = 1 WHERE name LIKE 'MultiCam%'",
         "SELECT sum(canEditLabel) = 0 FROM textfields WHERE name LIKE 'Multi%'"},
        {"notes label locked", "UPDATE textfields SET canEditLabel = 0 WHERE name = 'Notes'",
         "SELECT canEditLabel FROM textfields WHERE name = 'Notes'"},
        {"file style locked", "UPDATE textfields SET canEditStyle = 0 WHERE name IN ('Filename', 'MultiFile01')",
         "SELECT sum(canEditStyle) = 2 FROM textfields WHERE name IN ('Filename', 'MultiFile01')"},
        {"HDR style locked", "UPDATE textfields SET canEditStyle = 0, input_style = 'ABC' WHERE name = 'HDR'",
         "SELECT canEditStyle = 1 AND input_style = '123' FROM textfields WHERE name = 'HDR'"},
        {"distance among optics", "UPDATE textfields SET category = 'Optics' WHERE name = 'DistanceTo'",
         "SELECT category = 'Camera' FROM textfields WHERE name = 'DistanceTo'"},
        {"distance without metres", "UPDATE textfields SET addl_styles = '123|ABC' WHERE name = 'DistanceTo'",
         "SELECT instr(addl_styles, '123 metric') > 0 FROM textfields WHERE name = 'DistanceTo'"},
        {"file name of an old style", "UPDATE textfields SET input_style = '123' WHERE name = 'Filename'",
         "SELECT input_style = 'F_Sequential' AND fieldtext = 'A001' FROM textfields WHERE name = 'Filename'"},
        {"aperture without options", "UPDATE textfields SET addl_styles = '', input_style = '123' WHERE name = "
                                     "'Aperture'",
         "SELECT input_style = 'F123' AND addl_styles = 'F123|T123' FROM textfields WHERE name = 'Aperture'"},
        {"long file label", "UPDATE textfields SET label_default = 'Filename' WHERE name = 'Filename'",
         "SELECT label = 'FILE' AND label_default = 'FILE' FROM textfields WHERE name = 'Filename'"},
        {"scene without the US sets", "UPDATE textfields SET addl_styles = '123|ABC' WHERE name = 'Scene'",
         "SELECT instr(addl_styles, '123ABC -IO') > 0 FROM textfields WHERE name = 'Scene'"},
        {"call times without category", "UPDATE textfields SET category = '' WHERE name LIKE 'shoot%Time'",
         "SELECT count(*) = 4 FROM textfields WHERE name LIKE 'shoot%Time' AND category = 'Script'"},
        {"old framing row", "INSERT INTO textfields (name, label, label_default) VALUES ('framing', 'F', 'F')",
         "SELECT count(*) = 0 FROM textfields WHERE name = 'framing'"},
        {"departments of old", "UPDATE textfields SET textList = 'Camera|Sound' WHERE name = 'UserDept'",
         "SELECT textList = valuesList AND instr(textList, 'Wardrobe') > 0 FROM textfields WHERE name = 'UserDept'"},
        {"compression locked", "UPDATE textfields SET canEditStyle = NULL, input_style = 'ABC' WHERE name = "
                               "'Compression'",
         "SELECT canEditStyle = 1 AND input_style = '123' FROM textfields WHERE name = 'Compression'"},
        {"camera positions without list", "UPDATE textfields SET textList = '' WHERE name = 'CameraPosition'",
         "SELECT textList = 'Left|Center|Right' AND valuesList = '0|1|2' FROM textfields WHERE name = "
         "'CameraPosition'"},
        {"camera row without a script letter", "UPDATE textfields SET fieldsubtext = '' WHERE name = 'MultiCam03'; "
                                               "UPDATE textfields SET canEditLabel = 0 WHERE name = 'Notes'",
         "SELECT fieldsubtext = label FROM textfields WHERE name = 'MultiCam03'"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // GoogleTest has already called SetUp() once for the whole test; this call starts each
        // case afresh, because the loop itself does not undo its changes.
        SetUp();
        // A single statement yields a list of one, the MultiCam03 case a list of two. The split
        // knows nothing of SQL, so a literal containing "; " would be cut in half.
        for (const QString& statement : QString::fromUtf8(row.change).split(QStringLiteral("; ")))
            sql(statement);
        // ASSERT leaves the whole test function, so a failure here also skips the remaining cases.
        ASSERT_TRUE(m_fields->needsDataUpgrade());
        m_fields->upgradeAllData();
        EXPECT_EQ(value(QString::fromUtf8(row.check)), QStringLiteral("1"));
        // Catches an upgrade that repairs the detail but loses default rows, keeps foreign ones or
        // adds some twice.
        EXPECT_EQ(rowCount(), defaultRowCount());
        // Created after the upgrade, so a failure message lists just what the second test logged.
        LogCapture log;
        EXPECT_FALSE(m_fields->needsDataUpgrade()) << log.lines().join(u'\n').toStdString();
    }
}

// Swaps rows one for one so that the total stays at the default, which shows that the upgrade test
// looks at the names and not merely at the count.
TEST_F(TextFieldsUpkeepTest, MissingRowsAreAddedEvenWhenTheCountsAgree)
{
    // The newest row missing and a row of our own in its place.
    sql(QStringLiteral("DELETE FROM textfields WHERE name = 'ScriptCameraFilename'"));
    sql(QStringLiteral("INSERT INTO textfields (name, label, label_default) VALUES ('Mine', 'M', 'M')"));
    // One row out and one row in cancel out; if the totals did differ, the count alone could
    // explain the answer below.
    ASSERT_EQ(rowCount(), defaultRowCount());
    EXPECT_TRUE(m_fields->needsDataUpgrade());
    m_fields->upgradeAllData();
    EXPECT_EQ(stored(QStringLiteral("label_default"), QStringLiteral("ScriptCameraFilename")).isEmpty(), false);
    // stored() answers "<no row>" when the name is not found, so the extra row must have been
    // deleted.
    EXPECT_EQ(stored(QStringLiteral("name"), QStringLiteral("Mine")), QStringLiteral("<no row>"));
    EXPECT_FALSE(m_fields->needsDataUpgrade());

    // A name stored twice in place of a missing row: one pass settles both.
    const QString firstRowid = value(QStringLiteral("SELECT rowid FROM textfields WHERE name = 'Take'"));
    // Marks the original row, as the copy inserted below carries 'second'; together with the rowid
    // this tells which of the two survives.
    sql(QStringLiteral("UPDATE textfields SET fieldtext = 'first' WHERE name = 'Take'"));
    sql(QStringLiteral("DELETE FROM textfields WHERE name = 'LookID'"));
    sql(QStringLiteral("INSERT INTO textfields (name, label, label_default, fieldtext) VALUES ('Take', 'T', 'T', "
                       "'second')"));
    ASSERT_EQ(rowCount(), defaultRowCount());
    LogCapture log;
    EXPECT_TRUE(m_fields->needsDataUpgrade());
    // The number counts surplus rows, not the rows involved: two rows named Take make 1 duplicate.
    EXPECT_TRUE(log.contains(QStringLiteral("because 1 duplicate record(s) found")));
    m_fields->upgradeAllData();
    // With a rowid of 12, say, the one expected value is "12first". Two values would mean that the
    // duplicate stayed, and "second" that the original was the one deleted.
    EXPECT_EQ(values(QStringLiteral("SELECT rowid || fieldtext FROM textfields WHERE name = 'Take'")),
              QVariantList{firstRowid + QStringLiteral("first")});
    EXPECT_NE(stored(QStringLiteral("name"), QStringLiteral("LookID")), QStringLiteral("<no row>"));
    EXPECT_FALSE(m_fields->needsDataUpgrade());
}

TEST_F(TextFieldsUpkeepTest, AnEmptyTableGetsEveryDefaultRowWithItsKey)
{
    sql(QStringLiteral("DELETE FROM textfields"));
    EXPECT_TRUE(m_fields->needsDataUpgrade());
    m_fields->upgradeAllData();
    EXPECT_EQ(rowCount(), defaultRowCount());
    // With N rows whose keys are distinct positive integers, a highest key of N means that they
    // run from 1 to N without a gap.
    EXPECT_EQ(value(QStringLiteral("SELECT max(pk) FROM textfields")), defaultRowCount());
    EXPECT_FALSE(m_fields->needsDataUpgrade());
}

// needsDataUpgrade() does more than answer: it also rewrites the flags of the ShutterSpeed row to
// suit its input_style, even when it returns false.
TEST_F(TextFieldsUpkeepTest, EveryTestRefreshesTheShutterFlags)
{
    for (const auto& [style, flags] : {std::pair{"123°", "1"}, std::pair{"ABC", "0"}}) {
        // 'x' is neither of the expected flags, so a value left untouched cannot pass. The degree
        // sign is not ASCII, hence fromUtf8().
        sql(QStringLiteral("UPDATE textfields SET input_style = '%1', flags = 'x' WHERE name = 'ShutterSpeed'")
                .arg(QString::fromUtf8(style)));
        EXPECT_FALSE(m_fields->needsDataUpgrade());
        EXPECT_EQ(stored(QStringLiteral("flags"), QStringLiteral("ShutterSpeed")), QLatin1String(flags));
    }
}

TEST_F(TextFieldsUpkeepTest, ComposedNameOnOneCameraSurvivesTheUpgrade)
{
    // The camera rows' own style column ("0", "1") no longer decides: each
    // file-name field is tested itself.
    sql(QStringLiteral("UPDATE textfields SET input_style = 'F_Sequential', fieldsubtext = 'B:042', fieldtext = "
                       "'B042' WHERE name = 'MultiFile02'"));
    sql(QStringLiteral("UPDATE textfields SET fieldtext = 'typed' WHERE name = 'MultiFile01'"));
    sql(QStringLiteral("UPDATE textfields SET input_style = '1' WHERE name = 'MultiCam01'"));
    // This change is enough to call for the upgrade, as the "long file label" case shows, so the
    // upgrade runs over the camera rows prepared above.
    sql(QStringLiteral("UPDATE textfields SET label_default = 'Filename' WHERE name = 'Filename'"));
    ASSERT_TRUE(m_fields->needsDataUpgrade());
    m_fields->upgradeAllData();
    EXPECT_EQ(stored(QStringLiteral("fieldtext"), QStringLiteral("MultiFile02")), QStringLiteral("B042"));
    EXPECT_EQ(stored(QStringLiteral("fieldsubtext"), QStringLiteral("MultiFile02")), QStringLiteral("B:042"));
    EXPECT_EQ(stored(QStringLiteral("fieldtext"), QStringLiteral("MultiFile01")), QStringLiteral("typed"));
    // The '1' set on MultiCam01 must not carry over to its file-name field, which ends with style
    // ABC and its typed text.
    EXPECT_EQ(stored(QStringLiteral("input_style"), QStringLiteral("MultiFile01")), QStringLiteral("ABC"));
    EXPECT_FALSE(m_fields->needsDataUpgrade());
}

TEST_F(TextFieldsUpkeepTest, DamageAnswerIsRememberedUntilARepairAttempt)
{
    // An index built partial whose schema then loses its condition: it lacks
    // entries, which rebuilding the index repairs.
    sql(QStringLiteral("CREATE INDEX textfields_damaged ON textfields(label) WHERE pk > 200"));
    // The order matters: the old object goes before the schema is edited, so the one made
    // afterwards opens the altered database and has no remembered answer.
    m_fields.reset();
    dropIndexCondition();
    m_fields = VellActiveRecord::makeWithDatabasePath<TextFields>(m_path);
    LogCapture log;
    EXPECT_TRUE(m_fields->isDatabaseDamaged());
    EXPECT_TRUE(m_fields->hasTestedForDataDamage());
    // Rebuilds the index outside m_fields, so its entries are complete by now and a true answer
    // afterwards can come only from memory.
    DatabaseFixtures::makeDatabase(m_path, "REINDEX textfields_damaged");
    EXPECT_TRUE(m_fields->isDatabaseDamaged()) << "the first answer holds";

    // REINDEX filled the index under its unconditional text, so it has to be dropped and built
    // partial again before removing the condition can cause damage a second time.
    sql(QStringLiteral("DROP INDEX textfields_damaged"));
    sql(QStringLiteral("CREATE INDEX textfields_damaged ON textfields(label) WHERE pk > 200"));
    m_fields.reset();
    dropIndexCondition();
    m_fields = VellActiveRecord::makeWithDatabasePath<TextFields>(m_path);
    // The new object tests for itself and finds the renewed damage. No REINDEX follows in this
    // round, so the false answer below depends on the repair attempt itself.
    EXPECT_TRUE(m_fields->isDatabaseDamaged());
    // The retest after the rebuilt index answers afresh, and that answer is
    // the one remembered.
    EXPECT_FALSE(m_fields->isDatabaseDamagedAfterRepairAttempt());
    // If the retest did not replace the remembered answer, this would still return the true found
    // above.
    EXPECT_FALSE(m_fields->isDatabaseDamaged());
}
