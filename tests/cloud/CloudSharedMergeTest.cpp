// The client's shared-projects merge over a real main database: the
// productions of the shared data file come in (checked row by row, with the
// note counts recounted), their files are copied where each kind belongs,
// names from the shared data reach no other folder, script PDFs that differ
// are kept both, and a merge that fails changes nothing and keeps the
// downloaded files.

#include "../workspaces/WorkspacesTestSupport.h"

#include "CloudTestApp.h"
#include "HistoryUtilsFiles.h"
#include "LocalizedStrings.h"
#include "LogCapture.h"
#include "RERiziv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using Log = CompanionLogBuilder;

const QString kHarbourUUID = QLatin1String(Log::kHarbourProjectUUID);
const char* kNewTake = "TAKE-H-12-3";
const char* kNewNote = "NOTE-H-12-3";
const char* kOddNote = "NOTE-H-12-3-ODD";
const QString kScriptName = QStringLiteral("Harbour.pdf");

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size();
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString scriptsFolder()
{
    return HistoryUtils::pathForScriptFileNamed();
}

} // namespace

class CloudSharedMergeTest : public WorkspacesTestBase
{
protected:
    void SetUp() override
    {
        WorkspacesTestBase::SetUp();
        m_app = std::make_unique<CloudTestApp>();
        m_client = std::make_unique<RERiziv>();
        QDir(RERiziv::cloudDataFolderPath()).removeRecursively();
        QDir(scriptsFolder()).removeRecursively();
        for (const char* name : {"take-12-3.jpg", "divorore_zuza.zud", "escape.pdf"})
            QFile::remove(HistoryUtils::pathForDocumentFileNamed(QLatin1String(name)));

        // The receiver: the standard log, with a note added since whose take
        // does not count it yet.
        ASSERT_EQ(makeWorkspaces()->importProjectsFromDatabaseAtPath({}, writeLog(Log::twoProductions())).project_count, 2);
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO shotnotes (history_id, shot_uuid, note_uuid, kind, note) SELECT pk, "
                                        "shot_uuid, 'NOTE-LOCAL', 'text', 'local' FROM shots WHERE shot_uuid = '%1'")
                             .arg(QLatin1String(Log::kHarbourTake2))));
        ASSERT_TRUE(exec(QStringLiteral("UPDATE projects SET pdfScriptName = '%1' WHERE project_uuid = '%2'").arg(kScriptName, kHarbourUUID)));
    }

    void TearDown() override
    {
        m_client.reset();
        m_app.reset();
    }

    // What a share-code download leaves: the shared data file in the data
    // folder and the productions' files in the shared data folder.
    void prepareDownload(const QByteArray& script = QByteArrayLiteral("%PDF shared"))
    {
        Log log = Log::twoProductions();
        log.projects()[0].more.insert(QStringLiteral("pdfScriptName"), kScriptName);
        for (Log::Project& project : log.projects()) {
            if (project.uuid != kHarbourUUID)
                project.more.insert(QStringLiteral("pdfScriptName"), QStringLiteral("../escape.pdf"));
        }
        Log::Take& added = log.addTake(QLatin1String(kNewTake), kHarbourUUID);
        added.scene = QStringLiteral("12");
        added.take = QStringLiteral("3");
        Log::Note& image = log.addNote(QLatin1String(kNewNote), QLatin1String(kNewTake));
        image.kind = QStringLiteral("image");
        image.more.insert(QStringLiteral("filename"), QStringLiteral("take-12-3.jpg"));
        // A note's file that bears the main database's name is still a note's file.
        Log::Note& odd = log.addNote(QLatin1String(kOddNote), QLatin1String(kNewTake));
        odd.kind = QStringLiteral("voice");
        odd.more.insert(QStringLiteral("filename"), QStringLiteral("divorore_zuza.zud"));
        const QString sharedData = VellDAO::defaultPathForDatabase(QStringLiteral("sharedData.sql"));
        QFile::remove(sharedData);
        ASSERT_TRUE(log.writeTo(sharedData));

        const QDir folder(RERiziv::sharedDataFilesFolderPath());
        ASSERT_TRUE(writeBytes(folder.filePath(QStringLiteral("take-12-3.jpg")), "jpeg"));
        ASSERT_TRUE(writeBytes(folder.filePath(QStringLiteral("divorore_zuza.zud")), "not a database"));
        ASSERT_TRUE(writeBytes(folder.filePath(kHarbourUUID + QStringLiteral("Logo")), "logo"));
        ASSERT_TRUE(writeBytes(folder.filePath(QStringLiteral("productionGraphic.png")), "graphic"));
        ASSERT_TRUE(writeBytes(folder.filePath(QStringLiteral("ScriptPDF-") + kScriptName), script));
        ASSERT_TRUE(writeBytes(QDir(RERiziv::cloudDataFolderPath()).filePath(QStringLiteral("escape.pdf")), "escaped"));
    }

    QVariantMap merge(const QStringList& kinds = {"note_image", "note_voice", "production_image", "script"})
    {
        return m_client->importSharedProjectsFileKindsSettingsCategories({Log::kHarbourProduction, Log::kNightMarketProduction},
                                                                         kinds, {QStringLiteral("projects_merge")});
    }

    static QStringList scripts()
    {
        return QDir(scriptsFolder()).entryList(QDir::Files, QDir::Name);
    }

    std::unique_ptr<CloudTestApp> m_app;
    std::unique_ptr<RERiziv> m_client;
};

TEST_F(CloudSharedMergeTest, MergeBringsTheProductionsAndTheirFiles)
{
    prepareDownload();
    const QVariantMap result = merge();

    EXPECT_TRUE(result.value(QStringLiteral("imported")).toBool());
    EXPECT_EQ(result.value(QStringLiteral("shot_count")).toLongLong(), 1);
    EXPECT_EQ(result.value(QStringLiteral("notes_count")).toLongLong(), 2);
    // The new take and its notes, linked; every take counts its notes again.
    const QList<QVariantMap> takes = rows(QStringLiteral("SELECT s.shot_uuid, s.notesCount, (SELECT COUNT(*) FROM shotnotes n WHERE "
                                                         "n.history_id = s.pk) AS linked FROM shots s WHERE s.project_uuid = '%1' "
                                                         "ORDER BY s.shot_uuid").arg(kHarbourUUID));
    for (const QVariantMap& take : takes) {
        SCOPED_TRACE(take.value(QStringLiteral("shot_uuid")).toString().toStdString());
        EXPECT_EQ(take.value(QStringLiteral("notesCount")).toLongLong(), take.value(QStringLiteral("linked")).toLongLong());
    }
    EXPECT_EQ(mainValues(QStringLiteral("SELECT n.note_uuid || ':' || n.kind || ':' || n.filename FROM shotnotes n JOIN shots s ON "
                                        "n.history_id = s.pk WHERE s.shot_uuid = '%1' ORDER BY n.note_uuid").arg(QLatin1String(kNewTake))),
              (QStringList{"NOTE-H-12-3:image:take-12-3.jpg", "NOTE-H-12-3-ODD:voice:divorore_zuza.zud"}));
    EXPECT_EQ(mainValues(QStringLiteral("SELECT notesCount FROM shots WHERE shot_uuid = '%1'").arg(QLatin1String(Log::kHarbourTake2))),
              QStringList{QString::number(value(QStringLiteral("SELECT COUNT(*) FROM shotnotes WHERE shot_uuid = '%1'")
                                                     .arg(QLatin1String(Log::kHarbourTake2)))
                                               .toLongLong())});

    // Each file where its kind belongs; the note named like the database
    // stays a note's file and the database is untouched.
    EXPECT_EQ(bytesOf(HistoryUtils::pathForDocumentFileNamed(QStringLiteral("take-12-3.jpg"))), QByteArray("jpeg"));
    EXPECT_EQ(bytesOf(HistoryUtils::pathForDocumentFileNamed(QStringLiteral("divorore_zuza.zud"))), QByteArray("not a database"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM projects")).toLongLong(), 2) << "the main database is whole";
    EXPECT_EQ(bytesOf(VellDAO::defaultPathForDatabase(kHarbourUUID + QStringLiteral("Logo"))), QByteArray("logo"));
    EXPECT_EQ(bytesOf(VellDAO::defaultPathForDatabase(QStringLiteral("productionGraphic.png"))), QByteArray("graphic"));
    EXPECT_EQ(bytesOf(QDir(scriptsFolder()).filePath(kScriptName)), QByteArray("%PDF shared"));
    // A script name with a slash is never followed.
    EXPECT_FALSE(QFileInfo::exists(HistoryUtils::pathForDocumentFileNamed(QStringLiteral("escape.pdf"))));
    EXPECT_EQ(result.value(QStringLiteral("file_count")).toLongLong(), 5);
    EXPECT_FALSE(QFileInfo::exists(RERiziv::cloudDataFolderPath())) << "the downloaded files are removed";
}

TEST_F(CloudSharedMergeTest, FailedMergeChangesNothingAndKeepsTheDownload)
{
    prepareDownload();
    ASSERT_TRUE(exec(QStringLiteral("CREATE TRIGGER refuse_note BEFORE INSERT ON shotnotes WHEN NEW.note_uuid = '%1' "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(QLatin1String(kNewNote))));
    const QStringList before = dumpOfMainDatabase();
    LogCapture log;
    const QVariantMap result = merge();
    EXPECT_FALSE(result.value(QStringLiteral("imported")).toBool());
    EXPECT_EQ(result.value(QStringLiteral("file_count")).toLongLong(), 0);
    EXPECT_EQ(dumpOfMainDatabase(), before);
    EXPECT_FALSE(QFileInfo::exists(HistoryUtils::pathForDocumentFileNamed(QStringLiteral("take-12-3.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(RERiziv::sharedDataFilesFolderPath()).filePath(QStringLiteral("take-12-3.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(VellDAO::defaultPathForDatabase(QStringLiteral("sharedData.sql"))));
    exec(QStringLiteral("DROP TRIGGER refuse_note"));
}

// The local script PDF against the shared one, merge after merge.
TEST_F(CloudSharedMergeTest, DifferingScriptPDFsAreKeptBoth)
{
    const struct {
        const char* name;
        QByteArray local; // empty: no local file
        bool replace;
        QStringList scriptsAfter;
        QString replacedNote; // "name>backup"
        QString sidecarNote;  // "name>shared"
        qint64 scriptCopies;
    } cases[] = {
        {"equal: nothing happens", "%PDF shared", false, {"Harbour.pdf"}, {}, {}, 0},
        {"different: the shared one beside it", "%PDF mine", false, {"Harbour (shared).pdf", "Harbour.pdf"}, {}, "Harbour.pdf>Harbour (shared).pdf", 1},
        {"the same again: the copy beside it is found", {}, false, {"Harbour (shared).pdf", "Harbour.pdf"}, {}, "Harbour.pdf>Harbour (shared).pdf", 0},
        {"replacing: the local one kept as mine", "%PDF mine", true, {"Harbour (mine).pdf", "Harbour.pdf"}, "Harbour.pdf>Harbour (mine).pdf", {}, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        if (!row.local.isEmpty()) {
            QDir(scriptsFolder()).removeRecursively();
            ASSERT_TRUE(writeBytes(QDir(scriptsFolder()).filePath(kScriptName), row.local));
        }
        prepareDownload();
        m_client->setReplaceSharedScriptPDFs(row.replace);
        const QVariantMap result = merge({QStringLiteral("script")});
        EXPECT_EQ(scripts(), row.scriptsAfter);
        EXPECT_EQ(result.value(QStringLiteral("file_count")).toLongLong(), row.scriptCopies);
        const auto entries = [&result](const char* key, const char* other) {
            QStringList texts;
            for (const QVariant& entry : result.value(QLatin1String(key)).toList())
                texts << entry.toMap().value(QStringLiteral("name")).toString() + QLatin1Char('>')
                        + entry.toMap().value(QLatin1String(other)).toString();
            return texts.join(QLatin1Char(','));
        };
        EXPECT_EQ(entries("script_pdfs_replaced", "backup"), row.replacedNote);
        EXPECT_EQ(entries("script_pdfs_sidecar", "shared"), row.sidecarNote);
        if (row.local != QByteArray("%PDF shared") && !row.local.isEmpty() && !row.replace) {
            EXPECT_EQ(bytesOf(QDir(scriptsFolder()).filePath(kScriptName)), row.local) << "the local script stays";
        }
    }
    EXPECT_EQ(bytesOf(QDir(scriptsFolder()).filePath(QStringLiteral("Harbour (mine).pdf"))), QByteArray("%PDF mine"));
    EXPECT_EQ(bytesOf(QDir(scriptsFolder()).filePath(kScriptName)), QByteArray("%PDF shared"));
}

TEST(CloudSharedDataNote, ScriptPDFNoteNamesEachEntry)
{
    const QVariantMap results{
        {QStringLiteral("script_pdfs_replaced"), QVariantList{QVariantMap{{"name", "A.pdf"}, {"backup", "A (mine).pdf"}}}},
        {QStringLiteral("script_pdfs_sidecar"),
         QVariantList{QVariantMap{{"name", "B.pdf"}, {"shared", "B (shared).pdf"}},
                      QVariantMap{{"name", "C.pdf"}, {"shared", "C (shared).pdf"}, {"new_project", true}}}},
    };
    EXPECT_EQ(RERiziv::sharedScriptPDFNoteFromResultsDict(results),
              NSLocalizedString(QStringLiteral("ImportScriptPDFReplaced")).arg(QStringLiteral("A.pdf"), QStringLiteral("A (mine).pdf"))
                  + QStringLiteral("\n\n")
                  + NSLocalizedString(QStringLiteral("ImportScriptPDFSidecar")).arg(QStringLiteral("B.pdf"), QStringLiteral("B (shared).pdf"))
                  + QStringLiteral("\n\n")
                  + NSLocalizedString(QStringLiteral("ImportScriptPDFSidecarNewProject"))
                        .arg(QStringLiteral("C.pdf"), QStringLiteral("C (shared).pdf")));
    EXPECT_EQ(RERiziv::sharedScriptPDFNoteFromResultsDict({}), QString());
}

TEST(CloudSharedDataSending, NoTitlesIsRefusedWithAnAlert)
{
    CloudTestApp app;
    RERiziv client;
    client.setSharedProjectNamesArray({QStringLiteral("old")});
    client.sendSharedDataForProjectTitlesForAirDropSender({}, false);
    EXPECT_TRUE(client.sharedProjectNamesArray().isEmpty());
    EXPECT_EQ(app.alerts, QStringList{"NoProjectsToShareTitle / NoProjectsToShareMsg"});
    client.sendSharedDataForProjectTitlesForAirDropSender({QStringLiteral("Harbour")}, true);
    EXPECT_EQ(client.sharedProjectNamesArray(), QStringList{"Harbour"});
}
