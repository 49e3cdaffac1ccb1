#pragma once

// The shot log gateway: the take record through which the rest of the
// application queries and changes the takes, and the owner of what every
// take needs: the project record and the sound-channel record on the same
// database file, and two date formatters.
//
// The application's long-lived instance (myApp()->myHistory()) makes its
// own companions. A further instance made without a path (on the main
// database) shares that instance's companions: the same objects, so a take
// loaded through it also moves the long-lived project record. An instance
// on another file owns companions on that file.
//
// Loading a take opens its project in myProjects; saving a take makes sure
// it has a project ("Untitled" when it names none).
//
// Queries, deletes and upgrades of the takes live in further sources of
// this class, one per concern.

#include "HistoryTimeMatch.h"
#include "Shots.h"

#include <QHash>
#include <QString>

#include <memory>

class ActionsDelegate;
class DateFormatter;
class Projects;
class SoundChannels;

class History : public Shots
{
public:
    History();
    ~History() override;

    void wakeFromInit() override;
    void loadFieldMembers() override;
    void nuInstance() override;
    void save() override;
    void openUserData() override;
    void closeUserData() override;
    void setDaoActionsDelegate(ActionsDelegate* delegate) override;

    void configJoinedTableName();
    void loadScriptDeptDatabases();
    void loadScriptNotesDatabase();
    void addFieldsAndIndexes();
    // "`shots` s", so that queries can name columns as s.`column`.
    QString myTableNameAndAlias() const;

    // The take property that holds a slate field's value; empty for none.
    QString historyFieldForTextField(const QString& fieldName);
    bool hasHistoryFieldForTextField(const QString& fieldName);
    void configTextFieldsDict();

    qint64 idForProjectNamed(const QString& name);

    // The takes of the project that a clip's moments select (HistoryTimeMatch.h);
    // no order.
    QList<ShotTimeMatchRow> shotsWithProjectIDClipStartDateTimeClipEndDateTimeToleranceIgnoreEndTime(
        qint64 projectID, double clipStart, double clipEnd, double tolerance, bool ignoreEndTime);

    Projects* myProjects() const { return m_myProjects.get(); }
    void setMyProjects(std::shared_ptr<Projects> projects) { m_myProjects = std::move(projects); }
    SoundChannels* mySoundChannels() const { return m_mySoundChannels.get(); }
    void setMySoundChannels(std::shared_ptr<SoundChannels> channels) { m_mySoundChannels = std::move(channels); }
    DateFormatter* myDateFormatter() const { return m_myDateFormatter.get(); }
    void setMyDateFormatter(std::shared_ptr<DateFormatter> formatter) { m_myDateFormatter = std::move(formatter); }
    DateFormatter* myShortDateFormatter() const { return m_myShortDateFormatter.get(); }
    void setMyShortDateFormatter(std::shared_ptr<DateFormatter> formatter)
    {
        m_myShortDateFormatter = std::move(formatter);
    }
    QString joinedTableName() const { return m_joinedTableName; }
    void setJoinedTableName(const QString& value) { m_joinedTableName = value; }
    QString production() const { return m_production; }
    void setProduction(const QString& value) { m_production = value; }
    QString timeCodeColorName() const { return m_timeCodeColorName; }
    void setTimeCodeColorName(const QString& value) { m_timeCodeColorName = value; }
    QHash<QString, QString> textFieldsDict() const { return m_textFieldsDict; }
    void setTextFieldsDict(const QHash<QString, QString>& value) { m_textFieldsDict = value; }

private:
    std::shared_ptr<Projects> m_myProjects;
    std::shared_ptr<SoundChannels> m_mySoundChannels;
    std::shared_ptr<DateFormatter> m_myDateFormatter;
    std::shared_ptr<DateFormatter> m_myShortDateFormatter;
    QString m_joinedTableName;
    QString m_production;
    QString m_timeCodeColorName;
    QHash<QString, QString> m_textFieldsDict;
};
