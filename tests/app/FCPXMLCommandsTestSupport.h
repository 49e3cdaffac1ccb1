#pragma once

// The running application with an empty clip store, and the user's way
// through the FCPXML commands: the import button's panel and the
// dispatcher's delays, and the export options sheet's export button.

#include "Clips.h"
#include "ExportViewController.h"
#include "FakeFilePanels.h"
#include "LocalizedStrings.h"
#include "MainViewTestSupport.h"
#include "TestEnvironment.h"
#include "WindowDimmer.h"
#include "WriterTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <QDialog>
#include "SheetHost.h"

class FCPXMLCommandsTest : public MainViewTest
{
protected:
    void SetUp() override
    {
        resetSettings();
        launch();
        clearStore();
        view().reloadData();
        // The default watch folder lives in the export folder that each test
        // empties: watching it would only report it gone.
        app().saveNewWatchFolderPath(QString());
        QDir(MainViewController::exportFolderPath()).removeRecursively();
    }

    static QString sample(const char* name)
    {
        return QDir(TestEnvironment::fcpxmlSamplesFolder()).filePath(QString::fromLatin1(name));
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    static QString writeTemporaryDocument(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(QDir::tempPath()).filePath(name);
        writeFile(path, bytes);
        return path;
    }

    qint64 storedClipCount() { return app().myClips()->count(); }

    // The import button, the panel's choice, the dispatcher's 0.5 s and
    // 0.25 s, then the reader's report through the event queue.
    void importThroughPanel(const QString& path)
    {
        ASSERT_TRUE(view().runCommand(QStringLiteral("clipsImportBtnAction")));
        ASSERT_TRUE(harness.panels().choose(path));
        harness.clock().advance(0.5);
        EXPECT_TRUE(app().windowDimmer().isSpinnerShown());
        harness.clock().advance(0.25);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !app().importingDataNow(); }, 30000));
        QCoreApplication::processEvents();
    }

    // The 2 s after an import, with the offer of a day for clips without
    // one declined (the samples' clips carry no dates).
    void settleAfterImport()
    {
        harness.clock().advance(2.0);
        const FakeAlertPresenter::Shown* alert = harness.alerts().current();
        if (alert != nullptr && alert->content.title == NSLocalizedString(QStringLiteral("ClipDatesNotFoundTitle"))) {
            EXPECT_TRUE(harness.alerts().press(NSLocalizedString(QStringLiteral("Cancel"))));
        }
    }

    // The export command's sheet, its export button, and the writer's
    // completion alert; the exported file or bundle.
    QString exportThroughSheet()
    {
        const int alertsBefore = harness.alerts().count();
        if (!view().runCommand(QStringLiteral("exportBtnAction")) || view().exportViewController() == nullptr) {
            const FakeAlertPresenter::Shown* alert = harness.alerts().current();
            ADD_FAILURE() << "no export options sheet; alert: "
                          << (alert ? (alert->content.title + QLatin1Char(' ') + alert->content.message).toStdString()
                                    : std::string("none"))
                          << "; sheet: " << (app().sheetHost().attachedSheet() ? app().sheetHost().attachedSheet()->metaObject()->className() : "none");
            return QString();
        }
        view().exportViewController()->exportBtnAction();
        EXPECT_EQ(view().exportViewController(), nullptr);
        EXPECT_EQ(harness.alerts().count(), alertsBefore + 1);
        const FakeAlertPresenter::Shown* alert = harness.alerts().current();
        EXPECT_TRUE(alert != nullptr
                    && alert->content.title == NSLocalizedString(QStringLiteral("ExportComplete")))
            << (alert ? alert->content.message.toStdString() : std::string("no alert"));
        return view().pathToExportedXML();
    }
};
