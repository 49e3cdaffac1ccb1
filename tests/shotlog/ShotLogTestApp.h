#pragma once

// A headless application delegate for the shot log tests: the settings
// object, the shared date formatter, the slate fields and the long-lived
// shot log gateway, installed as myApp() for the fixture's life.

#include "AppServices.h"
#include "DateFormatter.h"

#include <QString>

#include <memory>

class History;
class TextFields;
class VividodiPrefs;

class ShotLogTestApp : public AppServices
{
public:
    ShotLogTestApp();
    ~ShotLogTestApp() override;

    VividodiPrefs* prefs() override { return m_prefs.get(); }
    History* myHistory() override { return m_history.get(); }
    TextFields* myTextFields() override { return m_textFields.get(); }
    DateFormatter* dateFormatter() override { return &m_dateFormatter; }

    // Makes the long-lived gateway the way start-up does.
    History* makeLongLivedHistory();
    // Makes the slate fields on the main database.
    TextFields* makeTextFields();

private:
    std::unique_ptr<VividodiPrefs> m_prefs;
    std::unique_ptr<History> m_history;
    std::unique_ptr<TextFields> m_textFields;
    DateFormatter m_dateFormatter{DateFormatter::Style::Short, DateFormatter::Style::Short};
};

// Runs statements on a database file outside the record classes, for
// building fixtures and reading back what was stored.
class SqlFile
{
public:
    explicit SqlFile(const QString& path);
    ~SqlFile();
    SqlFile(const SqlFile&) = delete;
    SqlFile& operator=(const SqlFile&) = delete;

    bool exec(const QString& sql);
    // The first column of every row, as text.
    QStringList column(const QString& sql);
    QString value(const QString& sql);
    // Column names of a table in table order.
    QStringList columnNames(const QString& table);
    QStringList columnTypes(const QString& table);

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

// The path of the main database of this test process.
QString mainDatabasePath();
