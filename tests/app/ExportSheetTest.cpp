// The export options sheet's rules, headless: settings in and out, the
// watch-folder and automatic-export rules, the keyword list by category,
// how the sheet ends, and its window drawing that state.

#include "CheckboxTableCellView.h"
#include "ExportView.h"
#include "ShownStrips.h"
#include "TouchBarIdentifiers.h"
#include "FCPXMLCommandsTestSupport.h"
#include "HistoryFields.h"
#include "Projects.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>

namespace {

class Recorder : public ActionsDelegate
{
public:
    void doActionNamedWithObject(const QString& actionName, const QVariant&) override { names << actionName; }
    QStringList names;
};

class ExportSheetTest : public FCPXMLCommandsTest
{
protected:
    qint64 setting(const char* key) { return prefs().integerForKey(QString::fromLatin1(key)); }
    void setSetting(const char* key, qint64 value) { prefs().setIntegerForKey(value, QString::fromLatin1(key)); }
};

TEST_F(ExportSheetTest, EveryControlStoresItsSettingAtOnce)
{
    ExportViewController sheet;
    sheet.viewWillAppear();
    struct Row {
        const char* name;
        std::function<void()> act;
        const char* key;
        qint64 stored;
    };
    const Row rows[] = {
        {"location sequences off", [&] { sheet.eachLocationCboxAction(false); }, "eachLocationCbox", 0},
        {"person topics on", [&] { sheet.eachPersonsTopicCboxAction(true); }, "eachPersonsTopicCbox", 1},
        {"lower thirds on", [&] { sheet.lowerThirdsCboxAction(true); }, "lowerThirdsCbox", 1},
        {"byline off", [&] { sheet.lowerThirdsSubTitleCboxAction(false); }, "lowerThirdsSubTitleCbox", 0},
        {"three clips", [&] { sheet.subclipsCountStepperAction(3); }, "subclipsCount", 3},
        {"no fewer than one clip", [&] { sheet.subclipsCountStepperAction(0); }, "subclipsCount", 1},
        {"eight seconds", [&] { sheet.lowerThirdsDurationStepperAction(8); }, "lowerThirdsDuration", 8},
        {"group names", [&] { sheet.snippetGroupsRadioAction(); }, "sequenceEventTitles", 1},
        {"list names", [&] { sheet.listNamesRadioAction(); }, "sequenceEventTitles", 0},
        {"first angle", [&] { sheet.firstAngleRadioAction(); }, "multiCamAngles", 0},
        {"switch angles", [&] { sheet.switchAnglesRadioAction(); }, "multiCamAngles", 1},
        {"automatic export on", [&] { sheet.autoExportCboxAction(true); }, "autoExportCbox", 1},
        {"all sequences", [&] { sheet.selectAllSequencesBtnAction(); }, "eachActivityCbox", 1},
        {"no sequences", [&] { sheet.selectNoneSequencesBtnAction(); }, "allFavoritesCbox", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.act();
        EXPECT_EQ(setting(row.key), row.stored);
    }

    // Reopened, the sheet shows what was stored last.
    ExportViewController reopened;
    reopened.viewWillAppear();
    EXPECT_EQ(reopened.lowerThirdsDuration(), 8);
    EXPECT_EQ(reopened.subclipsCount(), 1);
    EXPECT_EQ(reopened.multiCamAngles(), 1);
    EXPECT_EQ(reopened.checkboxState(QStringLiteral("eachActivityCbox")), 0);
}

TEST_F(ExportSheetTest, TheBylineFollowsTheLowerThirdsButKeepsItsState)
{
    setSetting("lowerThirdsSubTitleCbox", 1);
    setSetting("lowerThirdsCbox", 0);
    ExportViewController sheet;
    sheet.viewWillAppear();
    EXPECT_FALSE(sheet.isLowerThirdsSubTitleEnabled());
    EXPECT_EQ(sheet.checkboxState(QStringLiteral("lowerThirdsSubTitleCbox")), 1);
    sheet.lowerThirdsCboxAction(true);
    EXPECT_TRUE(sheet.isLowerThirdsSubTitleEnabled());
    EXPECT_EQ(setting("lowerThirdsSubTitleCbox"), 1);
}

TEST_F(ExportSheetTest, WatchFolderAndAutomaticExport)
{
    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("watch"));
    QDir().mkpath(folder);
    struct Row {
        const char* name;
        QString watchFolder;
        bool editingApplication;
        bool autoExportEnabled;
        qint64 storedAfter;
    };
    const Row rows[] = {
        {"no watch folder", QString(), true, false, 1},
        {"a watch folder", folder, true, true, 1},
        {"no application to hand the export to", folder, false, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        prefs().setWatchFolderPath(row.watchFolder);
        setSetting("autoExportCbox", 1);
        ExportViewController sheet;
        sheet.setEditingApplicationPresent([&row] { return row.editingApplication; });
        sheet.viewWillAppear();
        EXPECT_EQ(sheet.isAutoExportEnabled(), row.autoExportEnabled);
        EXPECT_EQ(sheet.isWatchFolderFinderShown(), !row.watchFolder.isEmpty());
        EXPECT_EQ(setting("autoExportCbox"), row.storedAfter);
    }

    // With a folder set, the check box forgets it at once.
    ExportViewController sheet;
    int ended = -1;
    int chooserCalls = 0;
    sheet.setSheetEnder([&](int result) { ended = result; });
    sheet.setWatchFolderChooser([&] { ++chooserCalls; });
    sheet.viewWillAppear();
    sheet.watchFolderCboxAction();
    EXPECT_EQ(prefs().watchFolderPath(), QString());
    EXPECT_FALSE(sheet.isWatchFolderFinderShown());
    EXPECT_EQ(ended, -1);
    // Clicked again, the sheet ends and the folder panel is asked for.
    sheet.watchFolderCboxAction();
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(chooserCalls, 1);
}

TEST_F(ExportSheetTest, TheButtonsEndTheSheetThenTellTheDelegate)
{
    struct Row {
        const char* name;
        void (ExportViewController::*press)();
        int result;
        const char* action;
    };
    const Row rows[] = {
        {"export", &ExportViewController::exportBtnAction, -1002, "exportXML"},
        {"close", &ExportViewController::cancelBtnAction, 0, "exportWindowCancelled"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExportViewController sheet;
        Recorder delegate;
        QStringList order;
        sheet.setSheetEnder([&](int result) { order << QStringLiteral("ended %1").arg(result); });
        sheet.setActionsDelegate(&delegate);
        (sheet.*row.press)();
        EXPECT_EQ(order, QStringList{QStringLiteral("ended %1").arg(row.result)});
        EXPECT_EQ(delegate.names, QStringList{QString::fromLatin1(row.action)});

        // Without a delegate the sheet only ends.
        ExportViewController alone;
        int ended = 1;
        alone.setSheetEnder([&](int result) { ended = result; });
        (alone.*row.press)();
        EXPECT_EQ(ended, row.result);
    }
}

TEST_F(ExportSheetTest, TheKeywordListShowsOneCategoryAndSwitchesOnlyIt)
{
    HistoryFields& fields = *app().myHistoryFields();
    ExportViewController sheet;
    sheet.viewWillAppear();
    EXPECT_EQ(sheet.categoryStr(), QStringLiteral("Slate"));
    sheet.keywordsSegCtlAction(1);
    EXPECT_EQ(sheet.categoryStr(), QStringLiteral("Camera"));
    const auto camera = fields.sortedArrayForContextCategory(QStringLiteral("k"), QStringLiteral("Camera"));
    const auto slateBefore = fields.sortedArrayForContextCategory(QStringLiteral("k"), QStringLiteral("Slate"));
    ASSERT_FALSE(camera.isEmpty());
    EXPECT_EQ(sheet.dataArray(), camera);
    EXPECT_EQ(sheet.guinamesArray().size(), camera.size());

    sheet.checkNoneBtnAction();
    for (const CatalogueEnableRow& row : sheet.dataArray())
        EXPECT_FALSE(row.enabled) << row.filename.toStdString();
    sheet.checkAllBtnAction();
    for (const CatalogueEnableRow& row : sheet.dataArray())
        EXPECT_TRUE(row.enabled) << row.filename.toStdString();
    EXPECT_EQ(fields.sortedArrayForContextCategory(QStringLiteral("k"), QStringLiteral("Slate")), slateBefore);

    // One row switched off is stored at once.
    const QString key = sheet.dataArray().first().filename;
    sheet.keywordCheckboxAction(0, false);
    EXPECT_FALSE(fields.isEnabledFieldName(key));
    sheet.keywordCheckboxAction(99999, true);

    // Select All and Select None act on the list while the sheet is up.
    EXPECT_TRUE(sheet.validateMenuItem(QStringLiteral("selectNone")));
    EXPECT_FALSE(sheet.validateMenuItem(QStringLiteral("exportBtnAction")));
    EXPECT_TRUE(sheet.performMenuCommand(QStringLiteral("selectAll")));
    EXPECT_TRUE(fields.isEnabledFieldName(key));

    // No segment, or one past the list: every keyword row.
    sheet.keywordsSegCtlAction(7);
    EXPECT_EQ(sheet.categoryStr(), QString());
}

TEST_F(ExportSheetTest, ListTitleTooltipFillsMissingGroupsWithDefaults)
{
    sql(QStringLiteral("INSERT INTO projects (pk, production, project_uuid) VALUES (1, 'Harbour', 'P1')"));
    app().myHistory()->myProjects()->saveVividodiListGroupsDictForProjectID({{QStringLiteral("P"), QStringLiteral("Cast")}}, 1);
    prefs().setCurrentProjectNameStr(QStringLiteral("Harbour"));
    ExportViewController sheet;
    sheet.viewWillAppear();
    EXPECT_EQ(sheet.toolTip(QStringLiteral("snippetGroupsRadio")),
              QStringList({NSLocalizedString(QStringLiteral("Locations")), QStringLiteral("Cast"),
                           NSLocalizedString(QStringLiteral("Activities")), NSLocalizedString(QStringLiteral("Topics"))})
                  .join(QLatin1Char('\n')));
}

TEST(ExportSheetRows, DarkRowsAlternateBetweenTwoGreys)
{
    EXPECT_EQ(ExportViewController::rowBackgroundForRowDarkMode(0, false), std::nullopt);
    EXPECT_EQ(ExportViewController::rowBackgroundForRowDarkMode(0, true), QColor(36, 36, 36));
    EXPECT_EQ(ExportViewController::rowBackgroundForRowDarkMode(1, true), QColor(20, 20, 20));
}

TEST_F(ExportSheetTest, TheStripAndTheWindowShowTheSheetsState)
{
    const ShownStrips strips;
    ExportViewController sheet;
    ExportView window(sheet);
    setSetting("lowerThirdsCbox", 0);
    setSetting("eachTopicCbox", 1);
    sheet.viewWillAppear();

    EXPECT_FALSE(sheet.makeTouchbarItemForIdentifier(QStringLiteral("other")).has_value());
    auto none = sheet.makeTouchbarItemForIdentifier(TouchBarIdentifiers::identifier(QStringLiteral(".export.seq.none")));
    ASSERT_TRUE(none && none->action);
    none->action();
    EXPECT_EQ(setting("eachTopicCbox"), 0);

    EXPECT_FALSE(qobject_cast<QCheckBox*>(window.control(QStringLiteral("eachTopicCbox")))->isChecked());
    EXPECT_FALSE(window.control(QStringLiteral("lowerThirdsSubTitleCbox"))->isEnabled());
    EXPECT_EQ(window.keywordsTableView()->rowCount(), sheet.numberOfRowsInTableView());
    // Without matches there is nothing to export.
    EXPECT_FALSE(window.control(QStringLiteral("exportBtn"))->isEnabled());
    EXPECT_EQ(qobject_cast<QPushButton*>(window.control(QStringLiteral("shotCountBadge")))->text(), QStringLiteral("0"));

    // A click on a keyword row's box reaches the catalogue.
    auto* cell = qobject_cast<CheckboxTableCellView*>(window.keywordsTableView()->cellWidget(0, 0));
    ASSERT_NE(cell, nullptr);
    const bool was = sheet.dataArray().first().enabled;
    cell->checkBtn()->click();
    EXPECT_EQ(app().myHistoryFields()->isEnabledFieldName(sheet.dataArray().first().filename), !was);
}

} // namespace
