#include "CompanionLogBuilder.h"

#include "SqliteHandles.h"
#include "VellDAO.h"
#include "VellUtils.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

QString errorOf(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// The CREATE statements of the three tables and their indexes, as the
// application's default database holds them.
QStringList schemaOfDefaultDatabase()
{
    const QString path = VellDAO::fullyQualifiedPathForDatabaseInBundle(QLatin1String(VellDAO::kMainDatabaseName));
    if (path.isEmpty()) {
        ADD_FAILURE() << "no default database among the resources";
        return {};
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    ConnectionPtr db(raw);
    if (rc != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return {};
    }
    const char* sql = "SELECT sql FROM sqlite_master WHERE tbl_name IN ('projects', 'shots', 'shotnotes') "
                      "AND sql IS NOT NULL ORDER BY type DESC, tbl_name";
    sqlite3_stmt* rawStatement = nullptr;
    sqlite3_prepare_v2(db.get(), sql, -1, &rawStatement, nullptr);
    StatementPtr statement(rawStatement);
    QStringList statements;
    while (statement && sqlite3_step(statement.get()) == SQLITE_ROW)
        statements << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)));
    return statements;
}

bool exec(sqlite3* db, const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    ADD_FAILURE() << sql.toStdString() << ": " << (error ? error : "");
    sqlite3_free(error);
    return false;
}

QStringList columnsOf(sqlite3* db, const QString& table)
{
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db, QStringLiteral("PRAGMA table_info('%1')").arg(table).toUtf8().constData(), -1, &raw, nullptr);
    StatementPtr statement(raw);
    QStringList names;
    while (statement && sqlite3_step(statement.get()) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 1)));
    return names;
}

void bindValue(sqlite3_stmt* statement, int index, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(statement, index, value.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(statement, index, value.toDouble());
        break;
    case QMetaType::UnknownType:
        sqlite3_bind_null(statement, index);
        break;
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(statement, index, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

// Inserts the rows, each with the columns the file's table has; a value for
// a column the table lacks is left out.
bool insertRows(sqlite3* db, const QString& table, const QList<QVariantMap>& rows)
{
    const QStringList tableColumns = columnsOf(db, table);
    for (const QVariantMap& row : rows) {
        QStringList names;
        QVariantList values;
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            if (!tableColumns.contains(it.key()))
                continue;
            names << QStringLiteral("`%1`").arg(it.key());
            values << it.value();
        }
        const QString sql = QStringLiteral("INSERT INTO `%1` (%2) VALUES (%3)")
                                .arg(table, names.join(QStringLiteral(", ")),
                                     QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &raw, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql.toStdString() << ": " << errorOf(db).toStdString();
            sqlite3_finalize(raw);
            return false;
        }
        StatementPtr statement(raw);
        for (int i = 0; i < values.size(); ++i)
            bindValue(statement.get(), i + 1, values.at(i));
        if (sqlite3_step(statement.get()) != SQLITE_DONE) {
            ADD_FAILURE() << sql.toStdString() << ": " << errorOf(db).toStdString();
            return false;
        }
    }
    return true;
}

void addMoments(QVariantMap& row, const QDate& day, const QString& in, const QString& out, const QString& fps,
                bool dropFrame)
{
    if (!day.isValid())
        return;
    const double start = CompanionLogBuilder::momentOf(day, in, fps, dropFrame);
    row.insert(QStringLiteral("dateCreated"), start);
    if (!out.isEmpty()) {
        const double end = CompanionLogBuilder::momentOf(day, out, fps, dropFrame);
        row.insert(QStringLiteral("dateOut"), end);
        row.insert(QStringLiteral("duration"), end - start);
    }
}

// The key of the first row with each identifier: rows are keyed 1, 2, ...
// in the order they were added.
template<typename Row>
QHash<QString, qint64> firstKeys(const QList<Row>& rows)
{
    QHash<QString, qint64> keys;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!keys.contains(rows.at(i).uuid))
            keys.insert(rows.at(i).uuid, i + 1);
    }
    return keys;
}

void insertMore(QVariantMap& row, const QVariantMap& more)
{
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        row.insert(it.key(), it.value());
}

} // namespace

const QString CompanionLogBuilder::kHarbourProduction = QStringLiteral("Harbour") + QChar(0x00A0) + QStringLiteral("Lights");
const QString CompanionLogBuilder::kHarbourProjectName = QStringLiteral("Harbour") + QChar(0x202F)
    + QStringLiteral("Lights Unit") + QChar(0x00A0) + QStringLiteral("A");
const QString CompanionLogBuilder::kNightMarketProduction = QStringLiteral("Night Market");

CompanionLogBuilder CompanionLogBuilder::twoProductions()
{
    CompanionLogBuilder log;
    const QDate day = standardDay();

    log.addProject(QLatin1String(kHarbourProjectUUID), kHarbourProduction).project_name = kHarbourProjectName;
    const auto harbourTake = [&](const char* uuid, const char* scene, const char* take, const char* cam,
                                 const char* in, const char* out) -> Take& {
        Take& row = log.addTake(QLatin1String(uuid), QLatin1String(kHarbourProjectUUID));
        row.scene = QLatin1String(scene);
        row.take = QLatin1String(take);
        row.cam = QLatin1String(cam);
        row.day = day;
        row.timecodeIn = QLatin1String(in);
        row.timecodeOut = QLatin1String(out);
        return row;
    };
    harbourTake(kHarbourTake1, "12", "1", "A", "10:00:00:00", "10:00:30:00");
    harbourTake(kHarbourTake2, "12", "2", "A", "10:02:00:00", "10:02:45:00")
        .more.insert(QStringLiteral("circledTake"), true);
    harbourTake(kHarbourMaster, "14", "1", "MultiCam", "10:10:00:00", "10:11:00:00");
    harbourTake(kHarbourCameraA, "14", "1", "A", "10:10:00:00", "10:11:00:00").mastershot_uuid =
        QLatin1String(kHarbourMaster);
    harbourTake(kHarbourCameraB, "14", "1", "B", "10:10:00:00", "10:11:00:00").mastershot_uuid =
        QLatin1String(kHarbourMaster);
    // The takes of cam "Vividodi" carry the timed list notes.
    harbourTake(kHarbourListCarrier, "", "", "Vividodi", "10:00:00:00", "10:30:00:00");

    const auto addNoteAt = [&](const char* uuid, const char* take, const char* kind, const QString& text,
                               const char* in, const char* out) {
        Note& row = log.addNote(QLatin1String(uuid), QLatin1String(take));
        row.kind = QLatin1String(kind);
        row.note = text;
        row.day = day;
        row.timecode = QLatin1String(in);
        row.timecodeOut = QLatin1String(out);
    };
    addNoteAt(kNoteOnHarbourTake1, kHarbourTake1, "text", QStringLiteral("Boom in shot"), "10:00:10:00", "");
    addNoteAt(kLocationNote, kHarbourListCarrier, "tolvane_L", QStringLiteral("Pier") + QChar(0x00A0) + QStringLiteral("4"),
              "10:00:00:00", "10:05:00:00");
    addNoteAt(kPeopleNote, kHarbourListCarrier, "tolvane_P", QStringLiteral("Ana"), "10:02:00:00", "10:03:00:00");
    addNoteAt(kMarkerNote, kHarbourListCarrier, "tolvane_M", QStringLiteral("Gull"), "10:10:20:00", "10:10:25:00");

    log.addProject(QLatin1String(kNightMarketProjectUUID), kNightMarketProduction).project_name =
        kNightMarketProduction;
    for (const bool first : {true, false}) {
        Take& row = log.addTake(QLatin1String(first ? kNightMarketTake1 : kNightMarketTake2),
                                QLatin1String(kNightMarketProjectUUID));
        row.scene = QStringLiteral("3");
        row.take = first ? QStringLiteral("1") : QStringLiteral("2");
        row.fps = QStringLiteral("29.97");
        row.dropFrame = true;
        row.day = day;
        row.timecodeIn = first ? QStringLiteral("20:00:00;00") : QStringLiteral("20:01:00;00");
        row.timecodeOut = first ? QStringLiteral("20:00:40;00") : QStringLiteral("20:01:50;00");
    }
    addNoteAt(kNightMarketNote, kNightMarketTake2, "keywords", QStringLiteral("neon, crowd"), "20:01:10;00", "");

    addNoteAt(kNoteWithoutTake, kMissingTake, "text", QStringLiteral("Lost note"), "11:00:00:00", "");
    return log;
}

CompanionLogBuilder::Project& CompanionLogBuilder::addProject(const QString& uuid, const QString& production)
{
    m_projects.append(Project{uuid, production, production, {}});
    return m_projects.last();
}

CompanionLogBuilder::Take& CompanionLogBuilder::addTake(const QString& uuid, const QString& projectUUID)
{
    Take take;
    take.uuid = uuid;
    take.project_uuid = projectUUID;
    take.day = standardDay();
    m_takes.append(take);
    return m_takes.last();
}

CompanionLogBuilder::Note& CompanionLogBuilder::addNote(const QString& uuid, const QString& shotUUID)
{
    Note note;
    note.uuid = uuid;
    note.shot_uuid = shotUUID;
    note.day = standardDay();
    m_notes.append(note);
    return m_notes.last();
}

CompanionLogBuilder::Take& CompanionLogBuilder::take(const QString& uuid)
{
    for (Take& row : m_takes) {
        if (row.uuid == uuid)
            return row;
    }
    ADD_FAILURE() << "no take " << uuid.toStdString();
    return addTake(uuid, QString());
}

CompanionLogBuilder::Note& CompanionLogBuilder::note(const QString& uuid)
{
    for (Note& row : m_notes) {
        if (row.uuid == uuid)
            return row;
    }
    ADD_FAILURE() << "no note " << uuid.toStdString();
    return addNote(uuid, QString());
}

void CompanionLogBuilder::omitColumn(const QString& table, const QString& column)
{
    m_columnChanges.append(ColumnChange{table, column, QString()});
}

void CompanionLogBuilder::omitTable(const QString& table)
{
    m_omittedTables << table;
}

bool CompanionLogBuilder::damageTablePage(const QString& path, const QString& table)
{
    qint64 rootPage = 0;
    {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        ConnectionPtr db(raw);
        sqlite3_stmt* rawStatement = nullptr;
        if (rc == SQLITE_OK)
            sqlite3_prepare_v2(db.get(), "SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?", -1,
                               &rawStatement, nullptr);
        StatementPtr statement(rawStatement);
        const QByteArray name = table.toUtf8();
        if (statement) {
            sqlite3_bind_text(statement.get(), 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(statement.get()) == SQLITE_ROW)
                rootPage = sqlite3_column_int64(statement.get(), 0);
        }
    }
    QFile file(path);
    if (rootPage < 2 || !file.open(QIODevice::ReadWrite)) {
        ADD_FAILURE() << "no page of " << table.toStdString() << " to damage in " << path.toStdString();
        return false;
    }
    // The page size is the big-endian number at offset 16 of the header; 1 means 65536.
    const QByteArray header = file.read(100);
    const int sizeField = (quint8(header.at(16)) << 8) | quint8(header.at(17));
    const qint64 pageSize = sizeField == 1 ? 65536 : sizeField;
    file.seek((rootPage - 1) * pageSize);
    return file.write(QByteArray(int(pageSize), '\x42')) == pageSize;
}

bool CompanionLogBuilder::dropIndexEntries(const QString& path, const QString& index, const QString& keptWhere)
{
    const auto run = [&path](const QString& sql) {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        const ConnectionPtr db(raw);
        char* error = nullptr;
        const bool ran = sqlite3_exec(db.get(), sql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK;
        if (!ran)
            ADD_FAILURE() << sql.toStdString() << ": " << (error ? error : "");
        sqlite3_free(error);
        return ran;
    };
    // The index made again over the kept rows only, then declared whole.
    QString declared;
    {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        const ConnectionPtr db(raw);
        sqlite3_stmt* rawStatement = nullptr;
        sqlite3_prepare_v2(db.get(), "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?", -1, &rawStatement, nullptr);
        const StatementPtr statement(rawStatement);
        const QByteArray name = index.toUtf8();
        if (statement) {
            sqlite3_bind_text(rawStatement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(rawStatement) == SQLITE_ROW)
                declared = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rawStatement, 0)));
        }
    }
    if (declared.isEmpty()) {
        ADD_FAILURE() << "no index " << index.toStdString() << " in " << path.toStdString();
        return false;
    }
    return run(QStringLiteral("DROP INDEX `%1`; %2 WHERE %3").arg(index, declared, keptWhere))
        && run(QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = '%1' WHERE name = '%2'; "
                              "PRAGMA writable_schema = OFF")
                   .arg(QString(declared).replace(QLatin1Char('\''), QStringLiteral("''")), index));
}

void CompanionLogBuilder::addColumn(const QString& table, const QString& column, const QString& type)
{
    m_columnChanges.append(ColumnChange{table, column, type});
}

double CompanionLogBuilder::momentOf(const QDate& day, const QString& timecode, const QString& fps, bool dropFrame)
{
    const double midnight = double(day.startOfDay().toMSecsSinceEpoch()) / 1000.0;
    return midnight + VellUtils::secondsFromStringFPSDropFrame(timecode, VellUtils::fpsForRateString(fps), dropFrame);
}

const CompanionLogBuilder::Take* CompanionLogBuilder::findTake(const QString& uuid) const
{
    for (const Take& row : m_takes) {
        if (row.uuid == uuid)
            return &row;
    }
    return nullptr;
}

QList<QVariantMap> CompanionLogBuilder::projectRows() const
{
    QList<QVariantMap> rows;
    qint64 pk = 0;
    for (const Project& project : m_projects) {
        QVariantMap row{{QStringLiteral("pk"), ++pk},
                        {QStringLiteral("project_uuid"), project.uuid},
                        {QStringLiteral("production"), project.production},
                        {QStringLiteral("project_name"), project.project_name}};
        insertMore(row, project.more);
        rows << row;
    }
    return rows;
}

QList<QVariantMap> CompanionLogBuilder::takeRows() const
{
    const QHash<QString, qint64> projectKeys = firstKeys(m_projects);
    const QHash<QString, qint64> takeKeys = firstKeys(m_takes);
    QHash<QString, qint64> noteCounts;
    for (const Note& note : m_notes)
        ++noteCounts[note.shot_uuid];

    QList<QVariantMap> rows;
    qint64 pk = 0;
    for (const Take& take : m_takes) {
        QVariantMap row{{QStringLiteral("pk"), ++pk},
                        {QStringLiteral("shot_uuid"), take.uuid},
                        {QStringLiteral("project_uuid"), take.project_uuid},
                        {QStringLiteral("project_id"), projectKeys.value(take.project_uuid)},
                        {QStringLiteral("scene"), take.scene},
                        {QStringLiteral("take"), take.take},
                        {QStringLiteral("cam"), take.cam},
                        {QStringLiteral("fps"), take.fps},
                        {QStringLiteral("dropFrame"), take.dropFrame},
                        {QStringLiteral("timecodeIn"), take.timecodeIn},
                        {QStringLiteral("timecodeOut"), take.timecodeOut},
                        {QStringLiteral("mastershot_uuid"), take.mastershot_uuid},
                        {QStringLiteral("mastershot_id"), takeKeys.value(take.mastershot_uuid)},
                        {QStringLiteral("notesCount"), noteCounts.value(take.uuid)}};
        addMoments(row, take.day, take.timecodeIn, take.timecodeOut, take.fps, take.dropFrame);
        insertMore(row, take.more);
        rows << row;
    }
    return rows;
}

QList<QVariantMap> CompanionLogBuilder::noteRows() const
{
    const QHash<QString, qint64> takeKeys = firstKeys(m_takes);

    QList<QVariantMap> rows;
    qint64 pk = 0;
    for (const Note& note : m_notes) {
        QVariantMap row{{QStringLiteral("pk"), ++pk},
                        {QStringLiteral("note_uuid"), note.uuid},
                        {QStringLiteral("shot_uuid"), note.shot_uuid},
                        {QStringLiteral("history_id"), takeKeys.value(note.shot_uuid)},
                        {QStringLiteral("kind"), note.kind},
                        {QStringLiteral("note"), note.note},
                        {QStringLiteral("timecode"), note.timecode},
                        {QStringLiteral("timecodeOut"), note.timecodeOut}};
        // A note is timed at its take's rate; one without a take at 25 fps.
        const Take* take = findTake(note.shot_uuid);
        addMoments(row, note.day, note.timecode, note.timecodeOut, take ? take->fps : QStringLiteral("25"),
                   take && take->dropFrame);
        insertMore(row, note.more);
        rows << row;
    }
    return rows;
}

bool CompanionLogBuilder::writeTo(const QString& path, Journal journal) const
{
    if (QFileInfo::exists(path)) {
        ADD_FAILURE() << "a file is already at " << path.toStdString();
        return false;
    }
    const QStringList schema = schemaOfDefaultDatabase();
    if (schema.isEmpty())
        return false;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    ConnectionPtr db(raw);
    if (rc != SQLITE_OK) {
        ADD_FAILURE() << "cannot make " << path.toStdString();
        return false;
    }
    if (journal == Journal::WriteAheadLogUnmerged) {
        // The rows stay in the "-wal" file: no checkpoint, not even at close.
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
        if (!exec(db.get(), QStringLiteral("PRAGMA journal_mode=WAL"))
            || !exec(db.get(), QStringLiteral("PRAGMA wal_autocheckpoint=0")))
            return false;
    }
    for (const QString& statement : schema) {
        const bool omitted = std::any_of(m_omittedTables.cbegin(), m_omittedTables.cend(), [&](const QString& table) {
            return statement.contains(QStringLiteral("`%1`").arg(table))
                || statement.contains(QStringLiteral(" ON %1(").arg(table));
        });
        // An index on a column the file lacks would keep the column from being dropped.
        const bool indexesOmittedColumn =
            std::any_of(m_columnChanges.cbegin(), m_columnChanges.cend(), [&](const ColumnChange& change) {
                return change.type.isEmpty() && statement.startsWith(QLatin1String("CREATE INDEX"))
                    && statement.contains(QStringLiteral(" ON %1(").arg(change.table))
                    && statement.contains(QRegularExpression(QStringLiteral("[(,\\s`]%1[),\\s`]")
                                                                 .arg(QRegularExpression::escape(change.column))));
            });
        if (!omitted && !indexesOmittedColumn && !exec(db.get(), statement))
            return false;
    }
    for (const ColumnChange& change : m_columnChanges) {
        const QString sql = change.type.isEmpty()
            ? QStringLiteral("ALTER TABLE `%1` DROP COLUMN `%2`").arg(change.table, change.column)
            : QStringLiteral("ALTER TABLE `%1` ADD COLUMN `%2` %3").arg(change.table, change.column, change.type);
        if (!exec(db.get(), sql))
            return false;
    }
    const auto fill = [&](const char* table, const QList<QVariantMap>& rows) {
        return m_omittedTables.contains(QLatin1String(table)) || insertRows(db.get(), QLatin1String(table), rows);
    };
    return exec(db.get(), QStringLiteral("BEGIN")) && fill("projects", projectRows()) && fill("shots", takeRows())
        && fill("shotnotes", noteRows()) && exec(db.get(), QStringLiteral("COMMIT"));
}
