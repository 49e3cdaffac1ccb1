// The productions of a companion log and their detail texts in the chooser.

#include "WorkspacesTestSupport.h"

#include "ScopedZoneAndLocale.h"

namespace {

using Log = CompanionLogBuilder;

class ProjectImportChoicesTest : public WorkspacesTestBase
{
};

TEST_F(ProjectImportChoicesTest, ListsEveryNamedProductionWithItsRatesAndCounts)
{
    Log log = Log::twoProductions();
    log.addProject(QStringLiteral("PROJ-EMPTY"), QStringLiteral("Empty Reel"));
    log.addProject(QStringLiteral("PROJ-NAMELESS"), QString());
    // A name no production has, which the chooser would lay out whole.
    log.addProject(QStringLiteral("PROJ-ENDLESS"), QString(Workspaces::kMaxProductionNameLength + 1, QLatin1Char('x')));
    // A second rate in one production: lowest and highest, compared as text.
    Log::Take& pickup = log.addTake(QStringLiteral("TAKE-H-PICKUP"), QLatin1String(Log::kHarbourProjectUUID));
    pickup.fps = QStringLiteral("29.97");
    pickup.dropFrame = true;
    pickup.timecodeIn = QStringLiteral("12:00:00;00");
    const QString path = writeLog(log);

    const QList<ProjectImportChoice> choices = makeWorkspaces()->projectImportChoicesForDatabaseAtPath(path);

    struct Expected {
        QString name;
        QString detail;
        bool chosenInAdvance;
    };
    const QList<Expected> expected = {
        {QStringLiteral("Empty Reel"), QStringLiteral("Shots: 0000, Notes: 0000"), false},
        {Log::kHarbourProduction, QStringLiteral("25 - 29DF fps, Shots: 0007, Notes: 0004"), true},
        {Log::kNightMarketProduction, QStringLiteral("29DF fps, Shots: 0002, Notes: 0001"), true},
    };
    ASSERT_EQ(choices.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected.at(i).name.toStdString());
        EXPECT_EQ(choices.at(i).name, expected.at(i).name);
        EXPECT_EQ(choices.at(i).detail, expected.at(i).detail);
        EXPECT_EQ(choices.at(i).chosenInAdvance, expected.at(i).chosenInAdvance);
        EXPECT_EQ(choices.at(i).optionText(), expected.at(i).name + QLatin1Char('\t') + expected.at(i).detail);
    }

    // The single-production calls answer the same.
    auto workspaces = makeWorkspaces();
    QStringList names;
    for (const Expected& row : expected)
        names << row.name;
    EXPECT_EQ(workspaces->projectNamesForDatabaseAtPath(path), names);
    EXPECT_EQ(workspaces->stringWithCountsForShotsAndNotesInProjectNamedForDatabaseAtPath(Log::kHarbourProduction, path),
              expected.at(1).detail);
}

TEST_F(ProjectImportChoicesTest, DetailIsEmptyWhenTheTakesCannotBeCounted)
{
    Log log = Log::twoProductions();
    log.omitColumn(QStringLiteral("shots"), QStringLiteral("notesCount"));
    const QString path = writeLog(log);

    const QList<ProjectImportChoice> choices = makeWorkspaces()->projectImportChoicesForDatabaseAtPath(path);

    ASSERT_EQ(choices.size(), 2);
    EXPECT_EQ(choices.first().detail, QString());
    EXPECT_TRUE(choices.first().chosenInAdvance);
    EXPECT_EQ(choices.first().optionText(), Log::kHarbourProduction);
}

TEST_F(ProjectImportChoicesTest, NoFileGivesNoProductions)
{
    auto workspaces = makeWorkspaces();
    const QString missing = companionPath(QStringLiteral("gone.cvlog"));
    EXPECT_TRUE(workspaces->projectImportChoicesForDatabaseAtPath(missing).isEmpty());
    EXPECT_TRUE(workspaces->projectNamesForDatabaseAtPath(missing).isEmpty());
    EXPECT_EQ(workspaces->stringWithCountsForShotsAndNotesInProjectNamedForDatabaseAtPath(QStringLiteral("x"), missing),
              QString());
}

TEST(FpsStringForRateWithDropSuffix, ReadsTheRateAndTheDropDigit)
{
    // Rates are read the same way whatever the user's number format.
    ScopedZoneAndLocale german("Europe/Berlin", QStringLiteral("de_DE"));
    const struct {
        const char* value;
        const char* expected;
    } cases[] = {
        {"", ""},           {"250", "25"},      {"29.971", "29DF"}, {"29.970", "29.97"},
        {"23.9760", "23.976"}, {"300", "30"},   {"301", "30DF"},    {"59.941", "59DF"},
        {"240", "24"},      {"25.00", "25"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(Workspaces::fpsStringForRateWithDropSuffix(QLatin1String(row.value)), QLatin1String(row.expected));
    }
}

} // namespace
