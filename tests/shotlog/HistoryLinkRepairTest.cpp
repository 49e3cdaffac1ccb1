// The link repairs between takes and their rows: each broken link of the
// table becomes the repaired (or NULL) link.

#include "LookupsTestSupport.h"

#include "ScriptCameraData.h"

namespace {

// One cell after a repair: the link column of one row.
struct Case {
    const char* name;
    QString table;
    QString column;
    qint64 pk;
    QString expected;
};

} // namespace

class HistoryLinkRepairTest : public LookupsTest
{
protected:
    HistoryLinkRepairTest()
    {
        m_cameras = VellActiveRecord::make<ScriptCameraData>();
        db.exec(QStringLiteral("DELETE FROM `sound_channels`"));
        db.exec(QStringLiteral("DELETE FROM `script_cameras`"));
    }
    QString cell(const QString& table, const QString& column, qint64 pk)
    {
        return db.value(QStringLiteral("SELECT IFNULL(`%1`, 'NULL') FROM `%2` WHERE `pk` = %3").arg(column, table).arg(pk));
    }

    template <std::size_t N>
    void expectCells(const Case (&cases)[N])
    {
        for (const Case& row : cases) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(cell(row.table, row.column, row.pk), row.expected);
        }
    }

private:
    std::unique_ptr<ScriptCameraData> m_cameras;
};

TEST_F(HistoryLinkRepairTest, IdLinksAreRebuiltFromIdentities)
{
    const qint64 project = addProject(QStringLiteral("ALPHA"));
    const qint64 master = addTake(QStringLiteral("project_id, cam, shot_uuid"),
                                  QStringLiteral("%1, 'MultiCam', 'U-M'").arg(project));
    const qint64 take = addTake(QStringLiteral("project_id, shot_uuid"), QStringLiteral("%1, 'U-T'").arg(project));

    const Case cases[] = {
        {"camera take with a stale master id", QStringLiteral("shots"), QStringLiteral("mastershot_id"),
         addTake(QStringLiteral("mastershot_id, mastershot_uuid, shot_uuid"), QStringLiteral("999, 'U-M', 'U-C1'")),
         QString::number(master)},
        {"camera take whose master is gone", QStringLiteral("shots"), QStringLiteral("mastershot_id"),
         addTake(QStringLiteral("mastershot_id, mastershot_uuid, shot_uuid"), QStringLiteral("998, 'U-GONE', 'U-C2'")),
         QStringLiteral("NULL")},
        {"take without a master identity keeps its id", QStringLiteral("shots"), QStringLiteral("mastershot_id"),
         addTake(QStringLiteral("mastershot_id, mastershot_uuid, shot_uuid"), QStringLiteral("5, '', 'U-C3'")),
         QStringLiteral("5")},
        {"note with a stale take id", QStringLiteral("shotnotes"), QStringLiteral("history_id"),
         addNote(QStringLiteral("history_id, shot_uuid, note"), QStringLiteral("777, 'U-T', 'n'")),
         QString::number(take)},
        {"note without a take", QStringLiteral("shotnotes"), QStringLiteral("history_id"),
         addNote(QStringLiteral("history_id, shot_uuid, note"), QStringLiteral("%1, 'U-GONE', 'n'").arg(take)),
         QStringLiteral("NULL")},
        {"sound channel with a stale take id", QStringLiteral("sound_channels"), QStringLiteral("shot_id"),
         insert(QStringLiteral("sound_channels"), QStringLiteral("shot_id, shot_uuid"), QStringLiteral("1, 'U-T'")),
         QString::number(take)},
        {"camera row of the master", QStringLiteral("script_cameras"), QStringLiteral("shot_id"),
         insert(QStringLiteral("script_cameras"), QStringLiteral("shot_id, shot_uuid"), QStringLiteral("0, 'U-M'")),
         QString::number(master)},
        {"camera row without a take", QStringLiteral("script_cameras"), QStringLiteral("shot_id"),
         insert(QStringLiteral("script_cameras"), QStringLiteral("shot_id, shot_uuid"), QStringLiteral("3, 'U-NONE'")),
         QStringLiteral("NULL")},
    };

    history().updateRelatedShotIDs();

    expectCells(cases);
}

TEST_F(HistoryLinkRepairTest, IdentityLinksFollowRenewedTakeIdentities)
{
    const qint64 project = addProject(QStringLiteral("ALPHA"));
    const qint64 master =
        addTake(QStringLiteral("project_id, cam, shot_uuid"), QStringLiteral("%1, 'MultiCam', 'OLD-M'").arg(project));
    const qint64 camera = addTake(QStringLiteral("project_id, mastershot_id, mastershot_uuid, shot_uuid"),
                                  QStringLiteral("%1, %2, 'OLD-M', 'OLD-C'").arg(project).arg(master));
    const qint64 plain = addTake(QStringLiteral("project_id, mastershot_id, mastershot_uuid, shot_uuid"),
                                 QStringLiteral("%1, 0, '', 'KEEP'").arg(project));

    const Case cases[] = {
        {"camera take's master identity", QStringLiteral("shots"), QStringLiteral("mastershot_uuid"), camera,
         QStringLiteral("NEW-M")},
        {"take without master keeps its empty link", QStringLiteral("shots"), QStringLiteral("mastershot_uuid"), plain,
         QString()},
        {"note of a renewed take", QStringLiteral("shotnotes"), QStringLiteral("shot_uuid"),
         addNote(QStringLiteral("history_id, shot_uuid, note"), QStringLiteral("%1, 'OLD-C', 'n'").arg(camera)),
         QStringLiteral("NEW-C")},
        {"note whose take no longer exists", QStringLiteral("shotnotes"), QStringLiteral("shot_uuid"),
         addNote(QStringLiteral("history_id, shot_uuid, note"), QStringLiteral("4242, 'OLD-X', 'n'")),
         QStringLiteral("NULL")},
        {"sound channel of a renewed take", QStringLiteral("sound_channels"), QStringLiteral("shot_uuid"),
         insert(QStringLiteral("sound_channels"), QStringLiteral("shot_id, shot_uuid"),
                QStringLiteral("%1, 'OLD-C'").arg(camera)),
         QStringLiteral("NEW-C")},
        {"camera row of the renewed master", QStringLiteral("script_cameras"), QStringLiteral("shot_uuid"),
         insert(QStringLiteral("script_cameras"), QStringLiteral("shot_id, shot_uuid"),
                QStringLiteral("%1, 'OLD-M'").arg(master)),
         QStringLiteral("NEW-M")},
    };
    db.exec(QStringLiteral("UPDATE `shots` SET `shot_uuid` = 'NEW-M' WHERE `pk` = %1").arg(master));
    db.exec(QStringLiteral("UPDATE `shots` SET `shot_uuid` = 'NEW-C' WHERE `pk` = %1").arg(camera));

    history().updateRelatedShotUUIDs();

    expectCells(cases);
}

TEST_F(HistoryLinkRepairTest, TakesMissingTheirProjectIdentityTakeItFromTheirProject)
{
    const qint64 project = addProject(QStringLiteral("ALPHA"));
    const QString uuid = history().uuidForProjectID(project);
    ASSERT_FALSE(uuid.isEmpty());
    const qint64 missing = addTake(QStringLiteral("project_id, project_uuid"), QStringLiteral("%1, ''").arg(project));
    const qint64 orphan = addTake(QStringLiteral("project_id, project_uuid"), QStringLiteral("555, ''"));

    history().populateRelatedProjectUUID();

    EXPECT_EQ(cell(QStringLiteral("shots"), QStringLiteral("project_uuid"), missing), uuid);
    // A take whose project is gone keeps what it has.
    EXPECT_EQ(cell(QStringLiteral("shots"), QStringLiteral("project_uuid"), orphan), QString());
}
