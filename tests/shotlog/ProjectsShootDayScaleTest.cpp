// Shoot days at a project's scale: normalising, display and reading back,
// the lookups, and converting a whole-day project across its tables.

#include "Projects.h"
#include "ScriptLogTestSupport.h"

#include <limits>

TEST(ShootDayScale, NormalisedScaleAndDecimalPlaces)
{
    // Scales below 10, zero and negatives included, become 1, which means whole days; larger ones
    // stay as they are. The places are the digits of the scale less one, so 25 and 99 have one
    // place and 100 has two.
    const struct {
        qint64 scale, normalized, places;
    } cases[] = {
        {0, 1, 0}, {9, 1, 0}, {-5, 1, 0}, {1, 1, 0}, {10, 10, 1}, {25, 25, 1}, {99, 99, 1}, {100, 100, 2}, {1000, 1000, 3},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.scale);
        EXPECT_EQ(Projects::normalizedShootDayScale(row.scale), row.normalized);
        EXPECT_EQ(Projects::cv_decimalDigitsForShootDayScale(row.scale), row.places);
    }
}

TEST(ShootDayScale, DisplayTexts)
{
    // The day is split by the scale: 305 at 100 is 3 with 5 over, padded to "3.05", and a
    // remainder of zero drops the point. The remainder is shown as it is, so 49 at 25 gives 1 and
    // 24. For -5 at 10 the whole part is 0 and has no sign, so the minus must come from the day
    // itself. The smallest qint64 has no positive counterpart, so plain negation would overflow.
    const struct {
        qint64 day, scale;
        const char* text;
    } cases[] = {
        {35, 10, "3.5"},   {30, 10, "3"},     {-35, 10, "-3.5"}, {5, 10, "0.5"},  {-5, 10, "-0.5"},
        {305, 100, "3.05"}, {7, 5, "7"},       {-7, 0, "-7"},     {49, 25, "1.24"}, {0, 10, "0"},
        {std::numeric_limits<qint64>::min(), 10, "-922337203685477580.8"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Projects::displayStringForShootDayScale(row.day, row.scale), QString::fromUtf8(row.text));
    }
}

TEST(ShootDayScale, ReadingDisplayTexts)
{
    // Comma and point both separate, and blanks around the text are ignored. The fraction is
    // fitted to the places of the scale: "3.5" at 100 is padded to 350, "3.567" at 10 is cut, not
    // rounded, to 35. At scale 25 one place is read, so "1.24" becomes 1 * 25 + 2 = 27. A fraction
    // that is no number counts as zero.
    const struct {
        const char* text;
        qint64 scale, day;
    } cases[] = {
        {"3,5", 10, 35},   {"3.5", 10, 35},   {"-3.5", 10, -35}, {"3.567", 10, 35}, {"3.x", 10, 30},
        {"3", 10, 30},     {"3.5", 100, 350}, {" 3.5 ", 1, 3},   {"1.24", 25, 27},  {"", 10, 0},
        {"\n-0.5\t", 10, -5}, {"x", 10, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Projects::shootDayFromDisplayStringScale(QString::fromUtf8(row.text), row.scale), row.day);
    }
    // At the scales that show exactly, a day reads back as itself.
    for (qint64 scale : {10, 100, 1000})
        for (qint64 day : {-1234, -5, 0, 7, 305, 99999}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(day).arg(scale).toStdString());
            // For example, 99999 at 1000 is shown as 99.999 and read back as 99999. The scale 25
            // is left out because 49 shows as 1.24, which reads as 27.
            EXPECT_EQ(Projects::shootDayFromDisplayStringScale(Projects::displayStringForShootDayScale(day, scale), scale),
                      day);
        }
}

class ShootDayScaleTest : public ScriptLogTest
{
protected:
    // Hands out the history's own record by reference, so the tests neither own nor delete it. The
    // pointer is dereferenced unchecked and must not be null.
    Projects& projects() { return *history().myProjects(); }
};

TEST_F(ShootDayScaleTest, LookupsAndScriptFormat)
{
    const qint64 whole = addProject(QStringLiteral("Whole"));
    const qint64 decimal = addProject(QStringLiteral("Decimal's"));
    // Set by plain SQL, which changes the scale alone; going through the conversion would also
    // rewrite the stored days.
    db.exec(QStringLiteral("UPDATE projects SET shootDayScale = 100 WHERE pk = %1").arg(decimal));

    // The lookups run while this table is being filled, so they see the scales as set above and
    // not the later update to 9. A missing ID, row or name falls back to 1, whole days.
    const struct {
        const char* name;
        qint64 answer, expected;
    } cases[] = {
        {"whole days", projects().shootDayScaleForProjectID(whole), 1},
        {"decimal days", projects().shootDayScaleForProjectID(decimal), 100},
        {"no id", projects().shootDayScaleForProjectID(0), 1},
        {"no such project", projects().shootDayScaleForProjectID(decimal + 10), 1},
        {"by name", projects().shootDayScaleForProjectNamed(QStringLiteral("Decimal's")), 100},
        {"by a name of no project", projects().shootDayScaleForProjectNamed(QStringLiteral("None")), 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.answer, row.expected);
    }
    EXPECT_EQ(projects().displayStringForShootDayProjectID(305, decimal), QStringLiteral("3.05"));
    EXPECT_EQ(projects().displayStringForShootDayProjectID(305, whole), QStringLiteral("305"));
    EXPECT_TRUE(projects().anyProjectUsesScaledShootDays());
    // Without a WHERE this reaches both projects. A stored 9 normalises to 1, so it does not count
    // as a scaled project.
    db.exec(QStringLiteral("UPDATE projects SET shootDayScale = 9"));
    EXPECT_FALSE(projects().anyProjectUsesScaledShootDays());

    EXPECT_EQ(projects().scriptFormatForProjectID(whole), 0);
    // The format comes first and the ID second; both are integers, so the compiler would not
    // notice a swap.
    projects().saveScriptFormatForProjectID(2, whole);
    projects().saveScriptFormatForProjectID(3, 0);
    EXPECT_EQ(projects().scriptFormatForProjectID(whole), 2);
    EXPECT_EQ(projects().scriptFormatForProjectID(0), 0);
    // The save under ID 0 must not spill into a row: the other project still has format 0.
    EXPECT_EQ(db.value(QStringLiteral("SELECT scriptFormat FROM projects WHERE pk = %1").arg(decimal)), QStringLiteral("0"));
}

// Converts one of two projects, so each table checked shows both the multiplied days and the
// neighbour's untouched ones.
TEST_F(ShootDayScaleTest, ConvertingAWholeDayProject)
{
    const qint64 project = addProject(QStringLiteral("Convert"));
    const qint64 other = addProject(QStringLiteral("Stays"));
    // The last value is the shoot day, 3, which the conversion turns into 30.
    const qint64 take = addTakeRow({project, "1", "1", "", "1", "", 3});
    addTakeRow({other, "1", "1", "", "1", "", 3});
    addCameraRow(project, take, 3, "A");
    createScriptTables();
    db.exec(QStringLiteral("INSERT INTO script_scenes (project_id, shootDay, sceneRoot) VALUES (%1, 4, '1'), (%2, 4, '1')")
                .arg(project)
                .arg(other));
    db.exec(QStringLiteral("CREATE TABLE script_breakdown_shootdays (pk integer PRIMARY KEY, project_id integer, shootDay "
                           "integer)"));
    // One arg call fills every %1, so the first three rows belong to the converted project. They
    // cover an ordinary day, one that grows too large when multiplied, and 32766, which has to
    // stay as it is.
    db.exec(QStringLiteral("INSERT INTO script_breakdown_shootdays (project_id, shootDay) VALUES (%1, 2), (%1, 5000), "
                           "(%1, 32766), (%2, 7)")
                .arg(project)
                .arg(other));
    // Lists the rows as project:day in key order, so one comparison covers both projects in a
    // table.
    const auto days = [this](const char* table) {
        return db.column(QStringLiteral("SELECT project_id || ':' || shootDay FROM %1 ORDER BY pk").arg(QLatin1String(table)));
    };
    const QString p = QString::number(project), o = QString::number(other);

    // A scale of 5 normalises to 1 and is no decimal scale, so the call is refused, as is ID 0.
    // Both run before the real conversion: had the first changed anything, the 30 expected below
    // would not come out.
    EXPECT_FALSE(projects().convertProjectIDToShootDayScale(project, 5));
    EXPECT_FALSE(projects().convertProjectIDToShootDayScale(0, 10));
    ASSERT_TRUE(projects().convertProjectIDToShootDayScale(project, 10));
    EXPECT_EQ(days("shots"), (QStringList{p + ":30", o + ":3"}));
    EXPECT_EQ(days("script_cameras"), (QStringList{p + ":30"}));
    EXPECT_EQ(days("script_scenes"), (QStringList{p + ":40", o + ":4"}));
    // 2 becomes 20. 5000 times 10 would be 50000 and is capped at 32765, one below the reserved
    // 32766, which is passed over unmultiplied.
    EXPECT_EQ(days("script_breakdown_shootdays"), (QStringList{p + ":20", p + ":32765", p + ":32766", o + ":7"}));
    EXPECT_EQ(projects().shootDayScaleForProjectID(project), 10);
    EXPECT_EQ(projects().shootDayScaleForProjectID(other), 1);

    // Once decimal, never again.
    EXPECT_FALSE(projects().convertProjectIDToShootDayScale(project, 100));
    // A second run would have multiplied the 30 again; the days and the scale both stay.
    EXPECT_EQ(days("shots"), (QStringList{p + ":30", o + ":3"}));
    EXPECT_EQ(projects().shootDayScaleForProjectID(project), 10);
}

TEST_F(ShootDayScaleTest, AFailedTableLeavesTheProjectAsItWas)
{
    const qint64 project = addProject(QStringLiteral("Guarded"));
    addTakeRow({project, "1", "1", "", "1", "", 3});
    // A companion table whose day arithmetic the file refuses.
    db.exec(QStringLiteral("CREATE TABLE script_notes (pk integer PRIMARY KEY, project_id integer, shootDay integer "
                           "CHECK (shootDay < 10))"));
    // Day 3 satisfies the CHECK, but 3 * 10 = 30 breaks it, so the update of this table fails
    // during the conversion.
    db.exec(QStringLiteral("INSERT INTO script_notes (project_id, shootDay) VALUES (%1, 3)").arg(project));

    EXPECT_FALSE(projects().convertProjectIDToShootDayScale(project, 10));
    // The conversion holds as a whole or not at all. A take left at 30 beside a scale of 1 would
    // read as day 30 instead of day 3.
    EXPECT_EQ(db.value(QStringLiteral("SELECT shootDay FROM shots WHERE project_id = %1").arg(project)),
              QStringLiteral("3"));
    EXPECT_EQ(projects().shootDayScaleForProjectID(project), 1);
}
