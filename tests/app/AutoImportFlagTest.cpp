// An automatic import (the watch folder's) holds `importingDataNow` until the
// export it started has been written, so no tick starts another import in
// between; an import by hand lets go at its end.

#include "ClipLogMatches.h"
#include "LocalizedStrings.h"
#include "MainViewTestSupport.h"

#include <QCoreApplication>

namespace {

class AutoImportFlagTest : public MainViewTest
{
protected:
    void SetUp() override
    {
        resetSettings();
        launch();
        clearStore();
        fillSmallStore();
        prefs().setCurrentProjectNameStr(QStringLiteral("Harbour"));
        view().rebuildChoicesAndReloadData();
        ASSERT_TRUE(app().myClipLogMatches()->canExportXML());
    }
};

TEST_F(AutoImportFlagTest, AnAutomaticExportKeepsTheImportRunningUntilItIsWritten)
{
    prefs().setIntegerForKey(1, QStringLiteral("autoExportCbox"));
    app().setImportingDataNow(true);
    view().doActionNamedWithObject(QStringLiteral("fcpxmlParseCompleteDidAutoImport"),
                                   QStringLiteral("/tmp/Watch/Imported/Day 1.fcpxml"));
    ASSERT_FALSE(myApp()->clipIDsArray().isEmpty());
    EXPECT_TRUE(app().importingDataNow());
    harness.clock().advance(1.0);
    EXPECT_TRUE(app().importingDataNow());
    EXPECT_TRUE(view().pathToExportedXML().isEmpty());
    harness.clock().advance(0.5);
    EXPECT_FALSE(view().pathToExportedXML().isEmpty());
    EXPECT_FALSE(app().importingDataNow());
    prefs().setIntegerForKey(0, QStringLiteral("autoExportCbox"));
}

TEST_F(AutoImportFlagTest, AnImportByHandLetsGoAtItsEnd)
{
    prefs().setIntegerForKey(1, QStringLiteral("autoExportCbox"));
    app().setImportingDataNow(true);
    view().doActionNamedWithObject(QStringLiteral("fcpxmlParseComplete"), QStringLiteral("/tmp/Day 1.fcpxml"));
    EXPECT_FALSE(app().importingDataNow());
    harness.clock().advance(2.0);
    EXPECT_TRUE(view().pathToExportedXML().isEmpty());
    prefs().setIntegerForKey(0, QStringLiteral("autoExportCbox"));
}

} // namespace
