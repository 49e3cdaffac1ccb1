// Drops on the main window through Qt's drag-and-drop events: what a drag
// may bring, the highlight, and which work a drop starts.

#include "AppHarness.h"
#include "HistoryUtilsFiles.h"
#include "RecordingMainView.h"
#include "VellDragAndDropView.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QString kEditorXMLType = QStringLiteral("com.apple.finalcutpro.xml");

class DragAndDropTest : public ::testing::Test
{
protected:
    AppHarness harness;
    RecordingMainView* view = nullptr;

    void SetUp() override
    {
        auto recording = std::make_unique<RecordingMainView>();
        view = recording.get();
        harness.app().setMainViewController(std::move(recording));
        harness.launchAndSettle();
        ASSERT_NE(view->dragAndDropView(), nullptr);
        // It lies over the whole view, drawn but never in the way of a click.
        EXPECT_TRUE(view->dragAndDropView()->isVisibleTo(view->view()));
        EXPECT_EQ(view->dragAndDropView()->geometry(), view->view()->rect());
        EXPECT_EQ(view->view()->childAt(view->view()->rect().center()) == view->dragAndDropView(), false);
    }

    static std::unique_ptr<QMimeData> filesDrag(const QStringList& names)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& name : names)
            urls << QUrl::fromLocalFile(QStringLiteral("/home/editor/Desktop/") + name);
        data->setUrls(urls);
        return data;
    }
    static QString path(const QString& name) { return QStringLiteral("/home/editor/Desktop/") + name; }

    QWidget* dropSite() { return view->view(); }
    QPoint middle() { return dropSite()->rect().center(); }

    // Enters the window with the drag; whether it was accepted.
    bool enter(const QMimeData& data)
    {
        QDragEnterEvent event(middle(), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(dropSite(), &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    }
    bool drop(const QMimeData& data)
    {
        QDropEvent event(QPointF(middle()), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dropSite(), &event);
        return event.isAccepted();
    }
    void leave()
    {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(dropSite(), &event);
    }
    bool highlighted() { return view->dragAndDropView()->isHighlighted(); }
};

TEST_F(DragAndDropTest, EachKindOfFileStartsItsWork)
{
    struct Row {
        const char* name;
        QStringList files;
        int validItems;
        QStringList calls; // at once
        QStringList later; // 0.25 s later
    };
    const Row rows[] = {
        {"document", {"Day 1.fcpxml"}, 1, {"import " + path("Day 1.fcpxml")}, {}},
        {"bundle", {"Day 1.fcpxmld"}, 1, {"import " + path("Day 1.fcpxmld")}, {}},
        {"companion log, any case", {"Day1.CVLOG"}, 1, {"chooseProjects " + path("Day1.CVLOG")}, {}},
        {"companion database, any case", {"UserData.SQL"}, 1, {"chooseProjects " + path("UserData.SQL")}, {}},
        {"backup", {"Monday.qzbak"}, 1, {}, {"restore " + path("Monday.qzbak")}},
        {"two documents: the first", {"B.fcpxml", "A.fcpxml"}, 1, {"import " + path("B.fcpxml")}, {}},
        {"a document and a log: both",
         {"notes.txt", "Day1.cvlog", "Day 1.fcpxml"},
         2,
         {"import " + path("Day 1.fcpxml"), "chooseProjects " + path("Day1.cvlog")},
         {}},
        {"a backup wins over everything",
         {"Day 1.fcpxml", "Day1.cvlog", "Monday.qzbak", "Tuesday.qzbak"},
         3,
         {},
         {"restore " + path("Monday.qzbak")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        view->calls.clear();
        const auto data = filesDrag(row.files);
        EXPECT_TRUE(enter(*data));
        EXPECT_TRUE(highlighted());
        EXPECT_EQ(view->numberOfValidItemsForDrop(), row.validItems);
        EXPECT_TRUE(drop(*data));
        EXPECT_FALSE(highlighted());
        EXPECT_EQ(view->calls, row.calls);
        harness.clock().advance(0.25);
        EXPECT_EQ(view->calls, row.calls + row.later);
    }
}

TEST_F(DragAndDropTest, OtherFilesShowNoHighlightAndStartNothing)
{
    for (const QStringList& files : {QStringList{"notes.sql"}, QStringList{"clip.mov", "Day 1.fcpxml.txt"}}) {
        SCOPED_TRACE(files.join(QLatin1Char(' ')).toStdString());
        const auto data = filesDrag(files);
        EXPECT_FALSE(enter(*data));
        EXPECT_FALSE(highlighted());
        EXPECT_FALSE(drop(*data));
    }
    // A drag that leaves takes its highlight with it.
    const auto data = filesDrag({QStringLiteral("Day 1.fcpxml")});
    EXPECT_TRUE(enter(*data));
    leave();
    EXPECT_FALSE(highlighted());
    harness.clock().advance(1.0);
    EXPECT_TRUE(view->calls.isEmpty());
}

TEST_F(DragAndDropTest, DropsWaitForAnImportOrASheet)
{
    const auto data = filesDrag({QStringLiteral("Day 1.fcpxml")});
    harness.app().setImportingDataNow(true);
    EXPECT_FALSE(enter(*data));
    EXPECT_FALSE(highlighted());
    EXPECT_FALSE(drop(*data));
    harness.app().setImportingDataNow(false);

    harness.app().doAlertWithTitleMessage(QStringLiteral("A question"), QString());
    EXPECT_FALSE(enter(*data));
    EXPECT_FALSE(drop(*data));
    harness.alerts().press(QStringLiteral("OK"));
    EXPECT_TRUE(view->calls.isEmpty());

    EXPECT_TRUE(enter(*data));
    EXPECT_TRUE(drop(*data));
    EXPECT_EQ(view->calls, QStringList{"import " + path("Day 1.fcpxml")});
}

TEST_F(DragAndDropTest, TheEditorsSelectionIsImportedFromAShortLivedFile)
{
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<fcpxml version=\"1.9\"><resources/><!-- Kåre --></fcpxml>\n";
    auto data = filesDrag({QStringLiteral("Day 1.fcpxml"), QStringLiteral("Day1.cvlog")});
    data->setData(kEditorXMLType, xml);
    EXPECT_TRUE(enter(*data));
    EXPECT_EQ(view->numberOfValidItemsForDrop(), 2);
    EXPECT_TRUE(drop(*data));

    const QString file = QDir(HistoryUtils::dataFolderPath()).filePath(QStringLiteral("Drag+Drop.fcpxml"));
    EXPECT_EQ(view->calls, QStringList{"import " + file});
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), xml);
    written.close();
    harness.clock().advance(1.9);
    EXPECT_TRUE(QFile::exists(file));
    harness.clock().advance(0.2);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(view->calls.size(), 1);
}

} // namespace
