#pragma once

// Where an open or save panel starts: the folder a panel of the same kind
// was last left in, while that folder still exists; else the user's
// Documents folder; else the home folder. Panels of one kind (choosing a
// companion log, an FCPXML document, a backup, a watch folder) remember
// their folders apart, since each kind of file tends to live in a place of
// its own.
//
// The folders are kept in the settings under "NSNavLastRootDirectory", the
// key that backups leave out as belonging to this machine, as a dictionary
// from kind to path. A plain path stored there serves every kind.

#include <QString>
#include <QStringList>

class UserDefaults;

class PanelStartFolders
{
public:
    explicit PanelStartFolders(UserDefaults& defaults);

    QString startFolderForKind(const QString& kind) const;
    void rememberFolderForKind(const QString& folder, const QString& kind);

    // The kinds: open panels by their extensions (or folders), save panels
    // by the extension they add.
    static QString kindOfOpenPanel(const QStringList& fileTypes, bool chooseDirectories);
    static QString kindOfSavePanel(const QStringList& fileTypes);

private:
    UserDefaults& m_defaults;
};
