/*
 * Writes a database of takes and notes that line up with the clips of a BenchPlan. write() copies
 * the table definitions from the program's default database into a new file, then fills it in one
 * transaction through writeRows(). LogWriter hands out the row keys and works out the dates, and
 * RowInserter binds the values. The first failure stops the run, with its reason passed back in
 * `error`.
 */
#include "BenchCompanionLog.h"

#include "BenchPlan.h"
#include "SqliteHandles.h"
#include "VellDAO.h"
#include "VellUtilsTimecode.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <memory>

namespace {

const QString kProjectUUID = QStringLiteral("BENCH-PROJECT-HARBOUR");
// Both lists are walked round by index in writeListNotes(), so names repeat across the clips in a
// fixed order.
const QStringList kPeople = {QStringLiteral("Ana"), QStringLiteral("Bo Lindqvist"), QStringLiteral("Chidi"),
                             QStringLiteral("Dana Ruiz"), QStringLiteral("Emeka"), QStringLiteral("Fran")};
const QStringList kLocations = {QStringLiteral("Pier 4"), QStringLiteral("Harbour office"),
                                QStringLiteral("Fish market"), QStringLiteral("Lighthouse")};

QString sqliteError(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

ConnectionPtr openFile(const QString& path, int flags)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    // Owned before the result code is looked at, because SQLite can hand out a connection even
    // when opening fails, and that one needs closing too.
    ConnectionPtr db(raw);
    return rc == SQLITE_OK ? std::move(db) : nullptr;
}

// The CREATE statements of the three tables and their indexes, tables first.
QStringList companionSchema(QString* error)
{
    const QString path = VellDAO::fullyQualifiedPathForDatabaseInBundle(QLatin1String(VellDAO::kMainDatabaseName));
    // Opened read-only, so the default database is neither changed nor created when missing.
    const ConnectionPtr db = path.isEmpty() ? nullptr : openFile(path, SQLITE_OPEN_READONLY);
    if (!db) {
        *error = QStringLiteral("no default database among the resources");
        return {};
    }
    sqlite3_stmt* raw = nullptr;
    // Descending order puts "table" before "index", which matters because an index cannot be made
    // before its table. Rows without SQL are indexes SQLite makes by itself along with a table, so
    // they need no statement.
    sqlite3_prepare_v2(db.get(),
                       "SELECT sql FROM sqlite_master WHERE tbl_name IN ('projects', 'shots', 'shotnotes') "
                       "AND sql IS NOT NULL ORDER BY type DESC, tbl_name",
                       -1, &raw, nullptr);
    const StatementPtr statement(raw);
    QStringList statements;
    // A failed prepare leaves the statement null; the list then stays empty and is reported below.
    while (statement && sqlite3_step(statement.get()) == SQLITE_ROW)
        statements << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)));
    if (statements.isEmpty())
        *error = QStringLiteral("the default database has no companion tables");
    return statements;
}

bool exec(sqlite3* db, const QString& sql, QString* error)
{
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    *error = sqliteError(db);
    return false;
}

// One prepared INSERT per table, its columns named once and bound by position.
class RowInserter
{
public:
    // For the columns scene and take of the table shots this prepares INSERT INTO `shots`
    // (`scene`, `take`) VALUES (?, ?). A constructor has no result to return, so a failed prepare
    // shows as a null statement at the first insert().
    RowInserter(sqlite3* db, const QString& table, const QStringList& columns)
        : m_db(db)
    {
        QStringList quoted;
        for (const QString& column : columns)
            quoted << QStringLiteral("`%1`").arg(column);
        const QString sql = QStringLiteral("INSERT INTO `%1` (%2) VALUES (%3)")
                                .arg(table, quoted.join(QStringLiteral(", ")),
                                     QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &raw, nullptr);
        m_statement.reset(raw);
    }

    // The values must come in the order of the constructor's columns, and there must be one for
    // each: a reset keeps the old bindings, so a value left out would repeat the one of the row
    // before.
    bool insert(const QVariantList& values, QString* error)
    {
        if (!m_statement) {
            *error = sqliteError(m_db);
            return false;
        }
        // A statement that has been stepped takes no new bindings until it is reset.
        sqlite3_reset(m_statement.get());
        // SQLite counts parameters from 1, the list from 0.
        for (int i = 0; i < values.size(); ++i)
            bind(i + 1, values.at(i));
        if (sqlite3_step(m_statement.get()) == SQLITE_DONE)
            return true;
        *error = sqliteError(m_db);
        return false;
    }

private:
    // Chooses the storage class by the value's type: a bool is stored as 0 or 1, and whatever is
    // neither whole number nor double goes in as text. A null QString is therefore stored as empty
    // text, not as NULL.
    void bind(int index, const QVariant& value)
    {
        sqlite3_stmt* statement = m_statement.get();
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::LongLong:
            sqlite3_bind_int64(statement, index, value.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(statement, index, value.toDouble());
            break;
        default: {
            const QByteArray text = value.toString().toUtf8();
            // SQLite has to take its own copy, since `text` is gone before the statement is
            // stepped.
            sqlite3_bind_text(statement, index, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }

    sqlite3* m_db;
    StatementPtr m_statement;
};

// Seconds since 1970: the local midnight of the day plus the timecode's seconds. An empty timecode
// gives 0, which is how a note without an end gets its dateOut.
double momentOf(const QDate& day, const QString& timecode, double fps, bool dropFrame)
{
    if (timecode.isEmpty())
        return 0;
    return static_cast<double>(day.startOfDay().toMSecsSinceEpoch()) / 1000.0
        + VellUtils::secondsFromStringFPSDropFrame(timecode, fps, dropFrame);
}

// What differs from take to take; the roll, frame rate and day come from the clip passed along
// with it.
struct TakeRow {
    QString uuid;
    QString scene;
    QString take;
    QString cam;
    QString timecodeIn;
    QString timecodeOut;
    QString pictureFilename;
    qint64 notesCount = 0;
    bool circled = false;
};

// An empty timecodeOut makes the note a point in time rather than a span.
struct NoteRow {
    QString uuid;
    QString kind;
    QString text;
    QString timecode;
    QString timecodeOut;
};

// Fills the takes and notes tables and numbers their rows. The column lists here and the value
// lists in addTake() and addNote() must keep the same order, as nothing but the position ties them
// together. Keys start at 1, which leaves 0 free to mean failure.
class LogWriter
{
public:
    explicit LogWriter(sqlite3* db)
        : m_takes(db, QStringLiteral("shots"),
                  {QStringLiteral("pk"), QStringLiteral("shot_uuid"), QStringLiteral("project_uuid"),
                   QStringLiteral("project_id"), QStringLiteral("scene"), QStringLiteral("take"), QStringLiteral("cam"),
                   QStringLiteral("roll"), QStringLiteral("fps"), QStringLiteral("dropFrame"),
                   QStringLiteral("timecodeIn"), QStringLiteral("timecodeOut"), QStringLiteral("dateCreated"),
                   QStringLiteral("dateOut"), QStringLiteral("duration"), QStringLiteral("pictureFilename"),
                   QStringLiteral("notesCount"), QStringLiteral("circledTake"), QStringLiteral("mastershot_uuid"),
                   QStringLiteral("mastershot_id")})
        , m_notes(db, QStringLiteral("shotnotes"),
                  {QStringLiteral("pk"), QStringLiteral("note_uuid"), QStringLiteral("shot_uuid"),
                   QStringLiteral("history_id"), QStringLiteral("kind"), QStringLiteral("note"),
                   QStringLiteral("timecode"), QStringLiteral("timecodeOut"), QStringLiteral("dateCreated"),
                   QStringLiteral("dateOut")})
    {
    }

    // Answers the take's key; 0 when it was not written.
    qint64 addTake(const BenchClip& clip, const TakeRow& take, QString* error)
    {
        const double start = momentOf(clip.day, take.timecodeIn, clip.fps(), clip.dropFrame);
        const double end = momentOf(clip.day, take.timecodeOut, clip.fps(), clip.dropFrame);
        const qint64 pk = ++m_takeCount;
        // The 1 is the key writeRows() gives the only project. The roll is the first four
        // characters of the clip's name, and the closing empty text and 0 say that the take has no
        // master shot.
        const bool ok = m_takes.insert({pk, take.uuid, kProjectUUID, 1, take.scene, take.take, take.cam,
                                        clip.name.left(4), clip.fpsText(), clip.dropFrame, take.timecodeIn,
                                        take.timecodeOut, start, end, end - start, take.pictureFilename,
                                        take.notesCount, take.circled, QString(), 0},
                                       error);
        return ok ? pk : 0;
    }

    bool addNote(const BenchClip& clip, qint64 takePK, const QString& takeUUID, const NoteRow& note, QString* error)
    {
        const qint64 pk = ++m_noteCount;
        // The take's key goes into the column history_id, and its uuid into shot_uuid, so a note
        // can be traced to its take by either.
        return m_notes.insert({pk, note.uuid, takeUUID, takePK, note.kind, note.text, note.timecode, note.timecodeOut,
                               momentOf(clip.day, note.timecode, clip.fps(), clip.dropFrame),
                               momentOf(clip.day, note.timecodeOut, clip.fps(), clip.dropFrame)},
                              error);
    }

    qint64 takeCount() const { return m_takeCount; }
    qint64 noteCount() const { return m_noteCount; }

private:
    RowInserter m_takes;
    RowInserter m_notes;
    qint64 m_takeCount = 0;
    qint64 m_noteCount = 0;
};

// The takes of one clip: the one lined up with it, with its text note, and
// the one in the gap after it.
bool writeClipTakes(LogWriter& log, const BenchClip& clip, QString* error)
{
    TakeRow take;
    take.uuid = QStringLiteral("TAKE-%1").arg(clip.name);
    // Five takes make a scene: clip 7 of a day is scene 1 + 7 / 5 = 2, take 1 + 7 % 5 = 3. The
    // fifth take of each scene, such as clip 9, is the circled one.
    take.scene = QString::number(1 + clip.indexInDay / 5);
    take.take = QString::number(1 + clip.indexInDay % 5);
    take.cam = QStringLiteral("A");
    take.timecodeIn = clip.timecodeIn;
    take.timecodeOut = clip.timecodeOut;
    take.pictureFilename = clip.name + QStringLiteral(".mov");
    // Must match the one text note added below.
    take.notesCount = 1;
    take.circled = clip.indexInDay % 5 == 4;
    const qint64 takePK = log.addTake(clip, take, error);
    if (takePK == 0)
        return false;
    const NoteRow note{QStringLiteral("NOTE-%1").arg(clip.name), QStringLiteral("text"),
                       QStringLiteral("Boom dipped at the end of %1").arg(clip.name),
                       BenchPlan::timecodeForSecondOfDay(clip.startSecond + 10, clip.dropFrame), QString()};
    if (!log.addNote(clip, takePK, take.uuid, note, error))
        return false;

    TakeRow gap;
    gap.uuid = QStringLiteral("TAKE-%1-GAP").arg(clip.name);
    gap.scene = take.scene;
    // Ten more than the clip's own take, so 11 to 15, which cannot collide with the 1 to 5 of the
    // scene. This take names no picture file and has no notes.
    gap.take = QString::number(take.take.toInt() + 10);
    gap.cam = QStringLiteral("A");
    gap.timecodeIn = BenchPlan::timecodeForSecondOfDay(clip.startSecond + 80, clip.dropFrame);
    gap.timecodeOut = BenchPlan::timecodeForSecondOfDay(clip.startSecond + 110, clip.dropFrame);
    return log.addTake(clip, gap, error) != 0;
}

// The timed list notes around one clip, on the day's carrier take.
bool writeListNotes(LogWriter& log, const BenchClip& clip, qint64 carrierPK, const QString& carrierUUID,
                    QString* error)
{
    // The offset may be negative, for a note that begins before the clip does.
    const auto tc = [&clip](int secondsAfterStart) {
        return BenchPlan::timecodeForSecondOfDay(clip.startSecond + secondsAfterStart, clip.dropFrame);
    };
    // Counts on across the days, so a new day does not start the lists over. Index 8 gives person
    // 8 % 6 = 2, "Chidi".
    const int index = clip.dayIndex * BenchPlan::kClipsPerDay + clip.indexInDay;
    if (!log.addNote(clip, carrierPK, carrierUUID,
                     {QStringLiteral("NOTE-%1-P").arg(clip.name), QStringLiteral("tolvane_P"),
                      kPeople.at(index % kPeople.size()), tc(5), tc(30)},
                     error))
        return false;
    // One location for ten clips: it runs from 5 seconds before this clip for ten clip spacings.
    // With clips evenly spaced, it ends where the next location note begins. Index 40 gives
    // location 40 / 10 % 4 = 0, "Pier 4".
    if (clip.indexInDay % 10 == 0
        && !log.addNote(clip, carrierPK, carrierUUID,
                        {QStringLiteral("NOTE-%1-L").arg(clip.name), QStringLiteral("tolvane_L"),
                         kLocations.at(index / 10 % kLocations.size()), tc(-5),
                         tc(10 * BenchPlan::kSecondsBetweenClips - 5)},
                        error))
        return false;
    // Clips 2, 7, 12 and so on get a note at a single moment, 20 seconds in.
    if (clip.indexInDay % 5 == 2
        && !log.addNote(clip, carrierPK, carrierUUID,
                        {QStringLiteral("NOTE-%1-M").arg(clip.name), QStringLiteral("tolvane_M"),
                         QStringLiteral("Gull on the rail"), tc(20), QString()},
                        error))
        return false;
    return true;
}

// Relies on the plan's order: the first clip of a day must come before the day's others, because
// it makes the carrier take that their list notes hang on. For a day of ten clips this writes 1 +
// 2 * 10 = 21 takes and 10 + 10 + 1 + 2 = 23 notes.
bool writeRows(sqlite3* db, const BenchPlan& plan, BenchCompanionLog::Counts* counts, QString* error)
{
    RowInserter projects(db, QStringLiteral("projects"),
                         {QStringLiteral("pk"), QStringLiteral("project_uuid"), QStringLiteral("production"),
                          QStringLiteral("project_name")});
    if (!projects.insert({1, kProjectUUID, BenchPlan::productionName(), BenchPlan::productionName()}, error))
        return false;

    LogWriter log(db);
    qint64 carrierPK = 0;
    QString carrierUUID;
    for (const BenchClip& clip : plan.clips()) {
        if (clip.indexInDay == 0) {
            TakeRow carrier;
            carrier.uuid = carrierUUID = QStringLiteral("TAKE-DAY%1-VIVIDODI").arg(clip.dayIndex + 1);
            carrier.cam = QStringLiteral("Vividodi");
            // From 07:30 (27000 seconds) to 19:00 (68400 seconds).
            carrier.timecodeIn = BenchPlan::timecodeForSecondOfDay(7 * 3600 + 1800, clip.dropFrame);
            carrier.timecodeOut = BenchPlan::timecodeForSecondOfDay(19 * 3600, clip.dropFrame);
            carrierPK = log.addTake(clip, carrier, error);
            if (carrierPK == 0)
                return false;
        }
        if (!writeClipTakes(log, clip, error) || !writeListNotes(log, clip, carrierPK, carrierUUID, error))
            return false;
    }
    counts->takes = log.takeCount();
    counts->notes = log.noteCount();
    // Each clip has exactly one text note; the rest are list notes. In the ten-clip day that is 23
    // - 10 = 13.
    counts->timedNotes = log.noteCount() - plan.clips().size();
    return true;
}

} // namespace

namespace BenchCompanionLog {

// The counts are filled in before the COMMIT, so they mean something only when the answer is true.
bool write(const BenchPlan& plan, const QString& path, Counts* counts, QString* error)
{
    // The schema's CREATE statements need an empty database, and an existing file is never
    // overwritten.
    if (QFileInfo::exists(path)) {
        *error = QStringLiteral("a file is already at %1").arg(path);
        return false;
    }
    const QStringList schema = companionSchema(error);
    if (schema.isEmpty())
        return false;
    const ConnectionPtr db = openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!db) {
        *error = QStringLiteral("cannot make %1").arg(path);
        return false;
    }
    for (const QString& statement : schema) {
        if (!exec(db.get(), statement, error))
            return false;
    }
    // One transaction around all rows spares SQLite a commit for each INSERT. When a row fails,
    // COMMIT is not reached and closing the connection rolls the rows back; the tables, made
    // before BEGIN, stay.
    return exec(db.get(), QStringLiteral("BEGIN"), error) && writeRows(db.get(), plan, counts, error)
        && exec(db.get(), QStringLiteral("COMMIT"), error);
}

} // namespace BenchCompanionLog
