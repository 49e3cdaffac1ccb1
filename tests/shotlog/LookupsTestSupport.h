#pragma once

// A shot log on the main database for the lookup, count and text tests:
// the long-lived gateway, the notes record and the slate fields of a
// headless delegate, and rows written straight into the tables so each test
// shows exactly the data it asks about.

#include "History.h"
#include "Projects.h"
#include "ShotLogTestApp.h"
#include "ShotNotes.h"
#include "VellActiveRecord.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class LookupsTestApp : public ShotLogTestApp
{
public:
    LookupsTestApp()
    {
        history = makeLongLivedHistory();
        m_notes = VellActiveRecord::make<ShotNotes>();
    }
    ~LookupsTestApp() override { m_notes.reset(); }

    ShotNotes* myShotNotes() override { return m_notes.get(); }

    History* history = nullptr;

private:
    std::unique_ptr<ShotNotes> m_notes;
};

class LookupsTest : public ::testing::Test
{
protected:
    LookupsTestApp app;
    SqlFile db{mainDatabasePath()};

    // The tests of one binary may share a database when run in one process.
    LookupsTest()
    {
        for (const char* table : {"shots", "projects", "shotnotes", "script_cameras"})
            db.exec(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
    }

    History& history() { return *app.history; }
    ShotNotes& notes() { return *app.myShotNotes(); }

    qint64 addProject(const QString& name)
    {
        Projects* projects = history().myProjects();
        projects->nuInstance();
        projects->setProduction(name);
        projects->save();
        return projects->pk();
    }

    // Columns and values as SQL texts: addTake("project_id, scene", "1, '5'").
    qint64 insert(const QString& table, const QString& columns, const QString& values)
    {
        const QString sql = QStringLiteral("INSERT INTO `%1` (%2) VALUES (%3)").arg(table, columns, values);
        EXPECT_TRUE(db.exec(sql)) << sql.toStdString();
        return db.value(QStringLiteral("SELECT MAX(pk) FROM `%1`").arg(table)).toLongLong();
    }
    qint64 addTake(const QString& columns, const QString& values) { return insert(QStringLiteral("shots"), columns, values); }
    qint64 addNote(const QString& columns, const QString& values)
    {
        return insert(QStringLiteral("shotnotes"), columns, values);
    }
};
