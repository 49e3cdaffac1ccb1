#pragma once

// The application's one settings object, reached as myApp()->prefs(). It
// answers every key of the companion catalogue and adds the factory values,
// the stored state of check boxes and the application's own keys.
//
// Keys that other parts read by name (the clip-matching tolerance and
// switches, the export options, the sort keys) are read with the typed reads
// of VellPrefs, e.g. integerForKey("strictShotMatchingCbox") or
// doubleForKey("shotClipMatchTolerance"); their factory values come from the
// resource "VividodiUserDefaults.plist".

#include "CorvantidePrefs.h"

#include <QString>

class VividodiPrefs : public CorvantidePrefs
{
public:
    explicit VividodiPrefs(UserDefaults* store = nullptr);

    // Registers the factory values of the resource "VividodiUserDefaults"
    // (registered values are never written to the settings file) and moves
    // legacy secrets out of the file. A missing or unreadable resource
    // registers nothing.
    void registerPrefs();

    // Stores a check box's state as an integer: 1 when ticked, 0 when not.
    // checkState is the control's state (Qt::CheckState: 0, 1 partial, 2).
    void savePrefsForKeyForStateOfCheckbox(const QString& key, int checkState);

    QString currentProjectNameStr();
    void setCurrentProjectNameStr(const QString& value);
    QString currentClipsProject();
    void setCurrentClipsProject(const QString& value);
    QString watchFolderPath();
    void setWatchFolderPath(const QString& value);
    QString currentProject();
    void setCurrentProject(const QString& value);
    // Old sort keys are mapped ("dateCreated" to "matchDate", "filename" to
    // "mediaFilename") and stored mapped.
    QString clipsSortKey();
    void setClipsSortKey(const QString& value);
};
