// The camera rows' queries and small changes, on one production's takes
// with one to three cameras and a second production beside it.

#include "ScriptCameraData.h"
#include "ScriptLogTestSupport.h"

namespace {

// An empty literal becomes an item of its own, so texts({""}) is a list with one empty text and
// differs from the empty list {}. The roll queries below depend on that difference.
QStringList texts(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

} // namespace

class CameraQueriesTest : public ScriptLogTest
{
protected:
    // Made after the base class is constructed and before the constructor body adds rows. That
    // order does no harm, as the tests only ask for rows once the body is done.
    std::unique_ptr<ScriptCameraData> cameras = VellActiveRecord::make<ScriptCameraData>();
    ScriptCameraData& rows() { return *cameras; }

    qint64 project = 0, other = 0;
    // s1: a script department take on day 2 with cameras A (print), B (no
    // print, no framing) and C (nothing logged); s2: the same day, camera A
    // only, not the script department's; s3: day 3, camera A; s4: no rows.
    qint64 s1 = 0, s2 = 0, s3 = 0, s4 = 0, q1 = 0;
    // The pk values of the camera rows, named after the take and the camera letter. They rise in
    // the order of insertion, which the tests for the oldest and newest row rely on.
    qint64 s1A = 0, s1B = 0, s1C = 0, s2A = 0, s3A = 0, q1A = 0;

    // Fills both productions once per test. Tests that change rows afterwards therefore start from
    // the same state, whatever order they run in.
    CameraQueriesTest()
    {
        project = addProject(QStringLiteral("Cameras"));
        other = addProject(QStringLiteral("Other's"));
        s1 = addTakeRow({project, "1", "1", "", "1", "", 2, 100, 0, 1, "", "", "S0001"});
        // The roll of this take has seven characters, more than any other roll here. Since the
        // take is not the script department's, it must not count in the widest-roll query.
        s2 = addTakeRow({project, "1", "2", "", "1", "", 2, 200, 0, 0, "", "", "S000001"});
        s3 = addTakeRow({project, "2", "1", "", "2", "", 3, 300, 0, 1});
        s4 = addTakeRow({project, "3", "1", "", "3", "", 2, 400, 0, 1});
        q1 = addTakeRow({other, "1", "1", "", "1", "", 2, 500, 0, 1});
        // Gives each take an identity that a test can work out from its pk, such as "uuid-4" for
        // pk 4. Takes added later in a test need their own update.
        db.exec(QStringLiteral("UPDATE shots SET shot_uuid = 'uuid-' || pk"));
        s1A = addCameraRow(project, s1, 2, "A", "A001", 0, "1", "WS", "Bob");
        s1B = addCameraRow(project, s1, 2, "B", "B00001", 1, "2", "", "Ann");
        s1C = addCameraRow(project, s1, 2, "C", "", 0, "", "", "");
        s2A = addCameraRow(project, s2, 2, "A", "A002", 0, "1");
        s3A = addCameraRow(project, s3, 3, "A", "A003", 0, "1", "CU", "Eve");
        // The newest camera A row of all, but in the other production, so a query that forgot the
        // project would return it.
        q1A = addCameraRow(other, q1, 2, "A", "Z9", 0, "9");
        // Label 1 is on s1A, s2A and s3A; the other rows get no colour here.
        db.exec(QStringLiteral("UPDATE script_cameras SET colorName = 'FF0000' WHERE camLabel = '1'"));
    }

    QStringList column(const QString& sql) { return db.column(sql); }
};

TEST_F(CameraQueriesTest, OpenAndCloneRows)
{
    rows().openForShotIDCameraLetter(s1, QStringLiteral("B"));
    EXPECT_EQ(rows().pk(), s1B);
    EXPECT_EQ(rows().cam_roll(), QStringLiteral("B00001"));

    // No row matches, so the record stays new with pk 0 but already carries the take and letter
    // asked for. Setting a roll and saving is then enough to insert the row, and the save fetches
    // the take's shot_uuid.
    rows().openForShotIDCameraLetter(s4, QStringLiteral("D"));
    EXPECT_EQ(rows().pk(), 0);
    EXPECT_EQ(rows().shot_id(), s4);
    EXPECT_EQ(rows().cam_letter(), QStringLiteral("D"));
    rows().setCam_roll(QStringLiteral("D001"));
    rows().save();
    ASSERT_GT(rows().pk(), 0);
    EXPECT_EQ(column(QStringLiteral("SELECT shot_uuid || ' ' || cam_roll FROM script_cameras WHERE pk = %1")
                         .arg(rows().pk())),
              QStringList{QStringLiteral("uuid-%1 D001").arg(s4)});

    const QString count = QStringLiteral("SELECT COUNT(*) FROM script_cameras");
    const QString before = db.value(count);
    // Take 0 is no target to copy to, and the call below names a source beyond the last take.
    // Neither may add a row, which the count confirms.
    rows().cloneCamerasFromShotIDToShotID(s1, 0);
    const qint64 s5 = addTakeRow({project, "5", "1"});
    db.exec(QStringLiteral("UPDATE shots SET shot_uuid = 'uuid-5' WHERE pk = %1").arg(s5));
    rows().cloneCamerasFromShotIDToShotID(q1 + 100, s5);
    EXPECT_EQ(db.value(count), before);

    rows().cloneCamerasFromShotIDToShotID(s1, s5);
    // The columns a copy has to share with its source. The pk, shot_id and shot_uuid are left out
    // because they must differ.
    const QString description = QStringLiteral("project_id || shootDay || cam_letter || cam_roll || cam_framing || "
                                               "cam_subject || noprint || camLabel");
    EXPECT_EQ(column(QStringLiteral("SELECT %1 FROM script_cameras WHERE shot_id = %2 ORDER BY pk").arg(description).arg(s5)),
              column(QStringLiteral("SELECT %1 FROM script_cameras WHERE shot_id = %2 ORDER BY pk").arg(description).arg(s1)));
    // One distinct value for the three copies shows that they carry the new take's identity and
    // not uuid text copied from s1.
    EXPECT_EQ(column(QStringLiteral("SELECT DISTINCT shot_uuid FROM script_cameras WHERE shot_id = %1").arg(s5)),
              QStringList{QStringLiteral("uuid-5")});
}

TEST_F(CameraQueriesTest, PrintMarksAndDeletes)
{
    // Gives one text per camera of s1, the letter followed by noprint: "A0" is a print and "A1" is
    // not.
    const auto marks = [this] {
        return column(QStringLiteral("SELECT cam_letter || noprint FROM script_cameras WHERE shot_id = %1 ORDER BY "
                                     "cam_letter")
                          .arg(s1));
    };
    // A circled take is a print, so true writes noprint 0 and false writes 1. Ids may be numbers
    // or texts, and cameras not listed keep their mark, as C does here. An empty list changes
    // nothing.
    rows().circleTakesForIDsInArray(true, {s1B});
    EXPECT_EQ(marks(), texts({"A0", "B0", "C0"}));
    rows().circleTakesForIDsInArray(false, {s1A, QString::number(s1C)});
    EXPECT_EQ(marks(), texts({"A1", "B0", "C1"}));
    rows().circleTakesForIDsInArray(true, {});
    EXPECT_EQ(marks(), texts({"A1", "B0", "C1"}));

    // Both conditions have to hold: camera A rows of s3 and q1 stay because their takes are not
    // listed, and cameras B and C of s1 stay because of their letter.
    rows().deleteForCameraLetterShotIDs(QStringLiteral("A"), {s1, s2});
    EXPECT_EQ(column(QStringLiteral("SELECT pk FROM script_cameras WHERE cam_letter = 'A' ORDER BY pk")),
              (QStringList{QString::number(s3A), QString::number(q1A)}));
    rows().deleteForCameraLetterShotIDs(QStringLiteral("B"), {});
    EXPECT_EQ(marks(), texts({"B0", "C1"}));
}

TEST_F(CameraQueriesTest, SingleValues)
{
    // The answers are worked out while the array is built. The oldest row is the one with the
    // lowest pk, so {s3, s2} gives s2A despite the order of the list. Both counts answer 1 at
    // least, even for no rows. For days 2 and 3 the widest roll is B00001 with 6 characters, ahead
    // of S0001 with 5; day 3 alone has A003 with 4.
    const struct {
        const char* name;
        qint64 answer, expected;
    } numbers[] = {
        {"newest row of a letter", rows().mostRecentIDforCameraLetterProjectID(QStringLiteral("A"), project), s3A},
        {"no row of a letter", rows().mostRecentIDforCameraLetterProjectID(QStringLiteral("Z"), project), 0},
        {"oldest row per label", rows().oldestIDForLabelForCamLetterInShotIDsArray(QStringLiteral("A"), {s3, s2}), s2A},
        {"oldest of no rows", rows().oldestIDForLabelForCamLetterInShotIDsArray(QStringLiteral("B"), {s2}), 0},
        {"rows of takes", rows().countRecordsForShotIDsArray({s1, s2}), 4},
        {"no rows count 1", rows().countRecordsForShotIDsArray({s4}), 1},
        {"set-ups of takes", rows().countSetupsForShotIDsArray({s1, s2, s3}), 3},
        {"no set-ups count 1", rows().countSetupsForShotIDsArray({}), 1},
        {"widest roll: a camera roll", rows().lengthOfWidestRollForShootDaysProjectID(QStringLiteral("2,3"), project), 6},
        {"widest roll: the script department's takes only",
         rows().lengthOfWidestRollForShootDaysProjectID(QStringLiteral("3"), project), 4},
        {"widest roll: no script department take",
         rows().lengthOfWidestRollForShootDaysProjectID(QStringLiteral("7"), project), 0},
        {"widest roll: no project", rows().lengthOfWidestRollForShootDaysProjectID(QStringLiteral("2"), 0), 0},
    };
    for (const auto& row : numbers) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.answer, row.expected);
    }

    EXPECT_EQ(rows().labelForCameraLetterShotID(QStringLiteral("B"), s1), QStringLiteral("2"));
    // Take s2 has no camera B, and a missing row gives an empty text, as it does for the roll of
    // s4 below.
    EXPECT_EQ(rows().labelForCameraLetterShotID(QStringLiteral("B"), s2), QString());
    EXPECT_EQ(rows().cameraRollForShotIDCameraLetter(s1, QStringLiteral("A")), QStringLiteral("A001"));
    EXPECT_EQ(rows().cameraRollForShotIDCameraLetter(s4, QStringLiteral("A")), QString());

    const struct {
        const char* name;
        qint64 shot;
        const char* letter;
        bool circle;
    } circles[] = {
        {"a print", s1, "A", true},
        {"no print", s1, "B", false},
        {"no row", s4, "A", false},
    };
    for (const auto& row : circles) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(rows().shouldCircleCameraRollForShotIDCameraLetter(row.shot, QLatin1String(row.letter)), row.circle);
    }
    // An unset mark does not count as a print, so the circle that s1A had with noprint 0 goes
    // away.
    db.exec(QStringLiteral("UPDATE script_cameras SET noprint = NULL WHERE pk = %1").arg(s1A));
    EXPECT_FALSE(rows().shouldCircleCameraRollForShotIDCameraLetter(s1, QStringLiteral("A")));
}

TEST_F(CameraQueriesTest, DashedTakeCircle)
{
    // The dashed circle needs a script department take with at least one camera marked as no
    // print. In s1 that is camera B alone; s3 is the department's too, but its one camera is a
    // print.
    const struct {
        const char* name;
        qint64 shot;
        bool dashed;
    } cases[] = {
        {"script department take with a camera that is no print", s1, true},
        {"not the script department's", s2, false},
        {"a single camera", s3, false},
        {"no cameras", s4, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(rows().shouldDrawDashedTakeCircleForShotID(row.shot), row.dashed);
    }
    // With all three cameras printed the condition no longer holds, although s1 still has several
    // cameras.
    db.exec(QStringLiteral("UPDATE script_cameras SET noprint = 0 WHERE shot_id = %1").arg(s1));
    EXPECT_FALSE(rows().shouldDrawDashedTakeCircleForShotID(s1));
}

TEST_F(CameraQueriesTest, ListsOfATakeADayOrTakes)
{
    const QVariantList data = rows().dataForShotID(s1);
    ASSERT_EQ(data.size(), 3);
    EXPECT_EQ(data[0].toMap(), (QVariantMap{{QStringLiteral("pk"), s1A},
                                            {QStringLiteral("cam_letter"), QStringLiteral("A")},
                                            {QStringLiteral("cam_roll"), QStringLiteral("A001")},
                                            {QStringLiteral("cam_framing"), QStringLiteral("WS")},
                                            {QStringLiteral("cam_subject"), QStringLiteral("Bob")},
                                            {QStringLiteral("noprint"), qint64(0)},
                                            {QStringLiteral("camLabel"), QStringLiteral("1")},
                                            {QStringLiteral("colorName"), QStringLiteral("FF0000")}}));
    // This form gives each row as a plain list, so callers depend on the order letter, roll,
    // noprint.
    EXPECT_EQ(rows().cameraRowDataForShotID(s1)[1].toList(),
              (QVariantList{QStringLiteral("B"), QStringLiteral("B00001"), qint64(1)}));
    EXPECT_EQ(rows().cameraIDsForShotID(s1), (QList<qint64>{s1A, s1B, s1C}));

    // The first roll query matches camLabel, whatever its name says: "1" finds A001 and A002 on
    // day 2, and an empty label finds nothing. The query by letter keeps empty rolls, so camera C
    // gives one empty text. The query for letters of days gives nothing yet, because a row counts
    // only when none of its description columns is NULL.
    const struct {
        const char* name;
        QStringList answer, expected;
    } cases[] = {
        {"print letters", rows().printLettersForShotID(s1), texts({"A", "C"})},
        {"no-print letters", rows().noPrintLettersForShotID(s1), texts({"B"})},
        {"rolls of a label", rows().progressDataForShootDayProjectIDCameraLetter(2, project, QStringLiteral("1")),
         texts({"A001", "A002"})},
        {"rolls of an empty label: none", rows().progressDataForShootDayProjectIDCameraLetter(2, project, {}), {}},
        {"rolls of a label, without empty rolls",
         rows().progressDataForShootDayProjectIDCameraLabel(2, project, QStringLiteral("1")), texts({"A001", "A002"})},
        {"rolls of a letter", rows().arrayOfRollsForShootDayProjectIDCameraLetter(2, project, QStringLiteral("C")),
         texts({""})},
        {"rolls without a project", rows().arrayOfRollsForShootDayProjectIDCameraLetter(2, 0, QStringLiteral("A")), {}},
        {"letters of takes", rows().arrayOfCameraLettersForShotIDsArray({s1, s2, s3}), texts({"A", "B", "C"})},
        {"letter-labels of takes", rows().arrayOfCamLetterLabelsForShotIDsArray({s1, s2, s3}),
         texts({"A-1", "B-2", "C-"})},
        {"letters of days need every description column",
         rows().arrayOfCameraLettersForShootDaysProjectID(QStringLiteral("2, 3"), project), {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.answer, row.expected);
    }
    // Empty texts are enough to make these three rows count. Row s1A is left alone, so the letter
    // A can only come from another take.
    db.exec(QStringLiteral("UPDATE script_cameras SET cam_framing = '', aperture = '', cameraAngle = '', cameraHeight = "
                           "'', cameraMotion = '', distanceTo = '', filters = '', focalLength = '', fps = '', "
                           "shutterSpeed = '' WHERE pk IN (%1, %2, %3)")
                .arg(s1B)
                .arg(s2A)
                .arg(s3A));
    // s2 is not the script department's.
    EXPECT_EQ(rows().arrayOfCameraLettersForShootDaysProjectID(QStringLiteral("2, 3"), project), texts({"A", "B"}));
    EXPECT_EQ(rows().arrayOfCameraLettersForShootDaysProjectID(QStringLiteral("2"), project), texts({"B"}));

    const QVariantList labels = rows().arrayOfCamLabelsAndColorsForShootDayProjectID(2, project);
    // Day 2 has four rows in the project, but s1A and s2A share label and colour and become one
    // entry.
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[1].toMap(), (QVariantMap{{QStringLiteral("camLabel"), QStringLiteral("1")},
                                              {QStringLiteral("colorName"), QStringLiteral("FF0000")}}));
    EXPECT_TRUE(rows().arrayOfCamLabelsAndColorsForShootDayProjectID(2, 0).isEmpty());
    EXPECT_EQ(rows().arrayOfCameraIDsForShootDayProjectID(3, project), (QList<qint64>{s3A}));
    // Again one fewer than the four rows of the day: s1A and s2A have the same letter and label,
    // and only one of them is listed.
    EXPECT_EQ(rows().arrayOfCameraIDsForShootDayProjectID(2, project).size(), 3);
    EXPECT_TRUE(rows().arrayOfCameraIDsForShootDayProjectID(0, project).isEmpty());

    // Framing and subject of takes: a row with either NULL is left out.
    db.exec(QStringLiteral("UPDATE script_cameras SET cam_subject = NULL WHERE pk = %1").arg(s3A));
    const QVariantList info = rows().dataForFramingOrSubjectShotIDsArrayWithProjectID({s1, s3}, project);
    // Of the four rows of s1 and s3 two remain: s3A now has a NULL subject, and s1C has neither
    // framing nor subject to show.
    ASSERT_EQ(info.size(), 2);
    EXPECT_EQ(info[0].toMap().value(QStringLiteral("info_str")).toString(), QStringLiteral("WS Bob"));
    // The two parts are joined with a space even when the framing is empty, hence the space in
    // front of "Ann".
    EXPECT_EQ(info[1].toMap().value(QStringLiteral("info_str")).toString(), QStringLiteral(" Ann"));
    // The takes and the project have to agree: s1 is not in the other production, so nothing is
    // found.
    EXPECT_TRUE(rows().dataForFramingOrSubjectShotIDsArrayWithProjectID({s1}, other).isEmpty());
    EXPECT_TRUE(rows().dataForFramingOrSubjectShotIDsArrayWithProjectID({}, project).isEmpty());
}

TEST_F(CameraQueriesTest, TextsThatDescribeATakesCameras)
{
    const QString comma = QStringLiteral(", ");
    // Values are put after the camera's label, as in "1:A001", and a camera without a value is
    // left out together with its delimiter, so C adds nothing. A field name that is not a column
    // of the table gives an empty text. The description drops the space of a missing framing, "2:
    // Ann", where the framing query in the test above keeps it.
    const struct {
        const char* name;
        QString answer, expected;
    } cases[] = {
        {"labels skip empty ones", rows().cameraLabelsForShotIDDelimiter(s1, QStringLiteral("/")), "1/2"},
        {"labels of a take without rows", rows().cameraLabelsForShotIDDelimiter(s4, comma), ""},
        {"a column with values", rows().cameraMetadataForFieldShotIDDelimiter(QStringLiteral("cam_roll"), s1, comma),
         "1:A001, 2:B00001"},
        {"a column without values", rows().cameraMetadataForFieldShotIDDelimiter(QStringLiteral("filters"), s1, comma),
         ""},
        {"no column of the table",
         rows().cameraMetadataForFieldShotIDDelimiter(QStringLiteral("cam_roll` FROM script_cameras; --"), s1, comma),
         ""},
        {"framing and subject, subject only",
         rows().cameraDescriptionForShotIDDelimiter(s1, comma), "1: WS Bob, 2: Ann"},
        {"no rows", rows().cameraDescriptionForShotIDDelimiter(s4, comma), ""},
        {"report info", rows().reportInfoStringForCameraShotIDsArray(QStringLiteral("A"), {s1}), ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.answer, row.expected);
    }
}
