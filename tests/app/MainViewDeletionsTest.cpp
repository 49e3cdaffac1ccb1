// The main view's deletions and merges in the running application: each
// command asks first, the confirmed delete removes what it names and nothing
// else, note files go only with their production, and the popups and lists
// show what the database holds afterwards.

#include "MainViewTestSupport.h"

#include "ChoicesViewController.h"
#include "HistoryUtilsFiles.h"
#include "LocalizedStrings.h"
#include "VellDAO.h"

#include <QDir>
#include <QFile>

namespace {

QString localized(const char* key)
{
    return NSLocalizedString(QString::fromLatin1(key));
}

// The main view with the choices sheet recorded instead of shown; the test
// answers it as the sheet would.
class ChoicesRecordingView : public MainViewController
{
public:
    struct Request {
        QVariantList chosen;
        QStringList options;
        QVariantList values;
        QString title;
        QString button;
    };
    bool showChoicesSheet(const QVariantList& chosen, const QStringList& options, const QVariantList& values,
                          const QString& title, const QString& actionBtnTitle) override
    {
        requests.push_back({chosen, options, values, title, actionBtnTitle});
        return true;
    }
    std::vector<Request> requests;
};

QVariantList variants(const QStringList& texts)
{
    QVariantList list;
    for (const QString& text : texts)
        list << text;
    return list;
}

} // namespace

class MainViewDeletionsTest : public MainViewTest
{
protected:
    void SetUp() override
    {
        resetSettings();
        if (m_recordChoices) {
            auto recording = std::make_unique<ChoicesRecordingView>();
            m_view = recording.get();
            app().setMainViewController(std::move(recording));
        }
        launch();
        fillLog();
    }

    // The small store, plus production "Orca" (id 3) with a multi-camera
    // master 10, its camera takes 11 (voice note 20 with file "orca.m4a")
    // and 12, and take 13 (note 21); note 1 of "Harbour" names "harbour.jpg".
    void fillLog()
    {
        fillSmallStore();
        const double d = morning14();
        sql(QStringLiteral("INSERT INTO projects (pk, production, project_uuid) VALUES (3, 'Orca', 'P3')"));
        sql(QStringLiteral("INSERT INTO shots (pk, project_id, project_uuid, cam, mastershot_id, dateCreated) VALUES "
                           "(10, 3, 'P3', 'MultiCam', 0, %1), (11, 3, 'P3', 'A', 10, %1), (12, 3, 'P3', 'B', 10, %1), "
                           "(13, 3, 'P3', 'A', 0, %2)")
                .arg(n(d + 50000), n(d + 51000)));
        sql(QStringLiteral("INSERT INTO shotnotes (pk, history_id, kind, note, filename, dateCreated) VALUES "
                           "(20, 11, 'voice', 'Memo', 'orca.m4a', %1), (21, 13, 'text', 'Wind', '', %2)")
                .arg(n(d + 50001), n(d + 51000)));
        sql(QStringLiteral("UPDATE shotnotes SET filename = 'harbour.jpg' WHERE pk = 1"));
        sql(QStringLiteral("UPDATE shots SET project_uuid = 'P1' WHERE project_id = 1"));
        sql(QStringLiteral("UPDATE shots SET notesCount = (SELECT COUNT(*) FROM shotnotes s WHERE s.history_id = "
                           "shots.pk)"));
        QDir().mkpath(HistoryUtils::documentsPath());
        for (const char* name : {"orca.m4a", "harbour.jpg"}) {
            QFile file(QDir(HistoryUtils::documentsPath()).filePath(QLatin1String(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("note");
        }
        view().rebuildChoicesAndReloadData();
    }

    QStringList column(const QString& statement)
    {
        History* history = app().myHistory();
        history->doQueryAndFetchResultsAs(statement, ResultSingleColumnValues);
        QStringList values;
        for (const QVariant& value : history->myDao()->theResults())
            values << value.toString();
        values.sort();
        return values;
    }
    QStringList shots() { return column(QStringLiteral("SELECT pk FROM shots")); }
    QStringList notes() { return column(QStringLiteral("SELECT pk FROM shotnotes")); }
    QStringList clipRows() { return column(QStringLiteral("SELECT pk FROM clips")); }
    QStringList productions() { return column(QStringLiteral("SELECT production FROM projects")); }
    QStringList files()
    {
        QStringList names = QDir(HistoryUtils::documentsPath()).entryList(QDir::Files);
        names.sort();
        return names;
    }
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    // False: the real choices sheet shows.
    bool m_recordChoices = true;
    ChoicesRecordingView* m_view = nullptr;
    const QStringList kAllShots = sorted({"1", "2", "3", "4", "10", "11", "12", "13"});
    const QStringList kAllNotes = sorted({"1", "2", "3", "4", "5", "6", "20", "21"});
    const QStringList kAllClips{"1", "2", "3"};
    const QStringList kAllProductions{"Harbour", "Orca", "Zephyr"};
};

TEST_F(MainViewDeletionsTest, ConfirmedDeletesRemoveWhatTheyNameAndNothingElse)
{
    struct Case {
        const char* name;
        const char* command;
        QList<int> logRows;
        QList<int> clipRows;
        const char* titleKey;
        const char* press;
        QStringList shots;
        QStringList notes;
        bool clipsKept;
        QStringList productions;
    };
    // The log rows of "Harbour": n2 s1 n1 n5 s2 n6 n3 s3.
    const Case cases[] = {
        {"all log data", "deleteAllLogData", {}, {}, "ConfirmDeleteAllLogData", "Delete", {}, {}, true, {}},
        {"all clip data", "deleteAllClipData", {}, {}, "ConfirmDeleteAllClipData", "Delete", kAllShots, kAllNotes,
         false, kAllProductions},
        {"all log and clip data", "deleteAllLogAndClipData", {}, {}, "ConfirmDeleteAllLogAndClipData", "Delete", {},
         {}, false, {}},
        {"a take with one of its notes, and a note of another take", "deleteSelectedLogDataRows", {1, 2, 5}, {},
         "ConfirmDeleteSelectedLogData", "Delete", sorted({"2", "3", "4", "10", "11", "12", "13"}),
         sorted({"2", "3", "4", "20", "21"}), true, kAllProductions},
        {"cancel deletes nothing", "deleteAllLogAndClipData", {}, {}, "ConfirmDeleteAllLogAndClipData", "Cancel",
         kAllShots, kAllNotes, true, kAllProductions},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        fillLog();
        selectRows(outlets().logsTableView, row.logRows);
        selectRows(outlets().clipsTableView, row.clipRows);

        ASSERT_TRUE(view().performMenuCommand(QLatin1String(row.command)));
        const FakeAlertPresenter::Shown* alert = harness.alerts().current();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->content.title, localized(row.titleKey));
        EXPECT_EQ(alert->content.message, localized("ActionCannotBeUndone"));
        EXPECT_EQ(alert->content.buttonTitles, (QStringList{"Delete", "Cancel"}));
        ASSERT_TRUE(harness.alerts().press(QLatin1String(row.press)));
        harness.clock().advance(0.25);

        EXPECT_EQ(shots(), row.shots);
        EXPECT_EQ(notes(), row.notes);
        EXPECT_EQ(clipRows(), row.clipsKept ? kAllClips : QStringList());
        EXPECT_EQ(productions(), row.productions);
        // Note files stay: only a production's delete removes them.
        EXPECT_EQ(files(), (QStringList{"harbour.jpg", "orca.m4a"}));
        // The lists show what is left.
        EXPECT_EQ(logs().rowCount() == 0, row.productions.isEmpty());
        EXPECT_EQ(clips().rowCount(), row.clipsKept ? 3 : 0);
        if (row.productions.isEmpty()) {
            EXPECT_EQ(popupTitles(outlets().projectChoiceBtn), QStringList{localized("NoProjects")});
            EXPECT_FALSE(outlets().projectChoiceBtn->isEnabled());
        }
    }
}

TEST_F(MainViewDeletionsTest, TheGeneralDeleteAsksWhichListWhenBothHaveSelections)
{
    ASSERT_FALSE(clips().clipIDs().empty());
    const qint64 firstClip = clips().clipIDs().front();
    selectRows(outlets().logsTableView, {1});
    selectRows(outlets().clipsTableView, {0});
    ASSERT_TRUE(view().performMenuCommand(QStringLiteral("deleteSelectedDataRows")));
    ASSERT_NE(harness.alerts().current(), nullptr);
    EXPECT_EQ(harness.alerts().current()->content.title, localized("ConfirmDeleteSelectedRowsata"));
    EXPECT_EQ(harness.alerts().current()->content.buttonTitles, (QStringList{"Logs", "Clips", "Cancel"}));
    ASSERT_TRUE(harness.alerts().press(QStringLiteral("Clips")));
    harness.clock().advance(0.25);
    EXPECT_FALSE(clipRows().contains(QString::number(firstClip)));
    EXPECT_EQ(clipRows().size(), 2);
    EXPECT_EQ(shots(), kAllShots);

    // One list with a selection: that list's own question.
    selectRows(outlets().clipsTableView, {});
    selectRows(outlets().logsTableView, {1});
    ASSERT_TRUE(view().performMenuCommand(QStringLiteral("deleteSelectedDataRows")));
    ASSERT_NE(harness.alerts().current(), nullptr);
    EXPECT_EQ(harness.alerts().current()->content.title, localized("ConfirmDeleteSelectedLogData"));
    ASSERT_TRUE(harness.alerts().press(QStringLiteral("Delete")));
    harness.clock().advance(0.25);
    EXPECT_FALSE(shots().contains(QStringLiteral("1")));
}

TEST_F(MainViewDeletionsTest, ProductionsToDeleteAreOfferedWithTheirCountsAndTheEmptyOnesChosen)
{
    ASSERT_TRUE(view().performMenuCommand(QStringLiteral("deleteProjectLogData")));
    ASSERT_EQ(m_view->requests.size(), 1u);
    const ChoicesRecordingView::Request& request = m_view->requests.back();
    EXPECT_EQ(request.title, localized("ChooseProjectsToDelete"));
    EXPECT_EQ(request.button, localized("Delete"));
    EXPECT_EQ(request.options, (QStringList{"Harbour\tShots: 0004, Notes: 0005", "Orca\tShots: 0004, Notes: 0002",
                                            "Zephyr\tShots: 0000, Notes: 0000"}));
    EXPECT_EQ(request.values, variants(kAllProductions));
    EXPECT_EQ(request.chosen, variants({"Zephyr"}));

    struct Case {
        const char* name;
        QStringList chosen;
        QString report;
        QStringList productions;
        QStringList shots;
        QStringList files;
    };
    const Case cases[] = {
        {"one production: its takes, notes and note files", {"Orca"}, QStringLiteral("Deleted production: Orca"),
         {"Harbour", "Zephyr"}, sorted({"1", "2", "3", "4"}), {"harbour.jpg"}},
        {"two productions", {"Zephyr", "Harbour"}, QStringLiteral("2 productions were deleted."), {"Orca"},
         sorted({"10", "11", "12", "13"}), {"orca.m4a"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        fillLog();
        view().userChoseContext(variants(row.chosen), localized("ChooseProjectsToDelete"));
        harness.clock().advance(1.0);
        ASSERT_NE(harness.alerts().current(), nullptr);
        EXPECT_EQ(harness.alerts().current()->content.title, row.report);
        harness.alerts().press(QStringLiteral("OK"));
        EXPECT_EQ(productions(), row.productions);
        EXPECT_EQ(shots(), row.shots);
        EXPECT_EQ(files(), row.files);
        EXPECT_EQ(popupTitles(outlets().projectChoiceBtn), row.productions);
    }

    // Nothing chosen: nothing deleted, nothing reported.
    const int alerts = harness.alerts().count();
    view().userChoseContext({}, localized("ChooseProjectsToDelete"));
    harness.clock().advance(2.0);
    EXPECT_EQ(harness.alerts().count(), alerts);
}

TEST_F(MainViewDeletionsTest, TheOnlyProductionIsDeletedAfterItsAlert)
{
    sql(QStringLiteral("DELETE FROM projects WHERE pk <> 1"));
    view().rebuildChoicesAndReloadData();
    ASSERT_TRUE(view().performMenuCommand(QStringLiteral("deleteProjectLogData")));
    ASSERT_NE(harness.alerts().current(), nullptr);
    EXPECT_EQ(harness.alerts().current()->content.title,
              localized("ConfirmDeleteProjectLogData").replace(QStringLiteral("XX"), QStringLiteral("Harbour")));
    ASSERT_TRUE(harness.alerts().press(QStringLiteral("Delete")));
    harness.clock().advance(0.25);

    EXPECT_TRUE(productions().isEmpty());
    // Takes of no production (their project row was gone before) stay.
    EXPECT_EQ(shots(), sorted({"10", "11", "12", "13"}));
    EXPECT_EQ(files(), QStringList{"orca.m4a"});
    EXPECT_EQ(popupTitles(outlets().projectChoiceBtn), QStringList{localized("NoProjects")});
    EXPECT_FALSE(outlets().projectChoiceBtn->isEnabled());
    EXPECT_FALSE(view().validateMenuItem(QStringLiteral("deleteProjectLogData")));
}

TEST_F(MainViewDeletionsTest, MergeKeepsTheTargetWhereverItStandsAndMovesEveryTakeIntoIt)
{
    ASSERT_TRUE(view().performMenuCommand(QStringLiteral("mergeProjects")));
    ASSERT_EQ(m_view->requests.size(), 1u);
    EXPECT_EQ(m_view->requests.back().title, localized("MergeProjects"));
    EXPECT_EQ(m_view->requests.back().button, localized("Merge"));
    EXPECT_EQ(m_view->requests.back().options, kAllProductions);
    EXPECT_EQ(m_view->requests.back().chosen, variants({"Harbour"}));

    struct Case {
        const char* name;
        QString target;
        QString uuid;
    };
    const Case cases[] = {
        {"target first", QStringLiteral("Harbour"), QStringLiteral("P1")},
        {"target in the middle", QStringLiteral("Orca"), QStringLiteral("P3")},
        {"target last", QStringLiteral("Zephyr"), QStringLiteral("P2")},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        fillLog();
        view().userChoseContext(variants(kAllProductions), localized("MergeProjects") + row.target);

        EXPECT_EQ(productions(), QStringList{row.target});
        EXPECT_EQ(shots(), kAllShots);
        EXPECT_EQ(notes(), kAllNotes);
        EXPECT_EQ(files(), (QStringList{"harbour.jpg", "orca.m4a"}));
        EXPECT_EQ(column(QStringLiteral("SELECT DISTINCT p.production || ' ' || s.project_uuid FROM shots s JOIN "
                                        "projects p ON p.pk = s.project_id")),
                  QStringList{row.target + QLatin1Char(' ') + row.uuid});
        EXPECT_EQ(view().currentProjectTitle(), row.target);
        EXPECT_EQ(prefs().currentProjectNameStr(), row.target);
        // The note carrier stays out of the list; every other take is listed.
        EXPECT_EQ(logs().rowCount(), 14);
    }

    // Only the target chosen: nothing changes.
    fillLog();
    view().userChoseContext(variants({"Orca"}), localized("MergeProjects") + QStringLiteral("Orca"));
    EXPECT_EQ(productions(), kAllProductions);
}

class MainViewDeletionsSheetTest : public MainViewDeletionsTest
{
protected:
    MainViewDeletionsSheetTest() { m_recordChoices = false; }
};

TEST_F(MainViewDeletionsSheetTest, TheChoicesSheetMergesAndDeletesProductions)
{
    ASSERT_TRUE(view().performMenuCommand(QStringLiteral("mergeProjects")));
    ChoicesViewController* chooser = app().choicesViewController();
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(app().mainWindowHasSheet());
    EXPECT_EQ(chooser->context(), localized("MergeProjects"));
    EXPECT_TRUE(chooser->isPopupShown());
    chooser->popupBtnAction(int(chooser->popupItems().indexOf(QStringLiteral("Orca"))));
    chooser->choiceRowBtnAction(0, true);
    chooser->doneBtnAction();
    harness.clock().advance(0.5);
    EXPECT_EQ(productions(), (QStringList{"Orca", "Zephyr"}));
    EXPECT_EQ(shots(), kAllShots);
    EXPECT_EQ(view().currentProjectTitle(), QStringLiteral("Orca"));

    // Zephyr holds nothing: it is chosen in advance.
    ASSERT_TRUE(view().performMenuCommand(QStringLiteral("deleteProjectLogData")));
    ASSERT_EQ(chooser->context(), localized("ChooseProjectsToDelete"));
    EXPECT_EQ(chooser->choicesArray(), QVariantList{QStringLiteral("Zephyr")});
    chooser->doneBtnAction();
    harness.clock().advance(1.5);
    ASSERT_NE(harness.alerts().current(), nullptr);
    EXPECT_EQ(harness.alerts().current()->content.title, QStringLiteral("%1: Zephyr").arg(localized("DeletedProject")));
    EXPECT_EQ(productions(), QStringList{"Orca"});
    EXPECT_EQ(shots(), kAllShots);
}
