#pragma once

// What the shared-project merge answers, and what a dialog needs before it:
// the incoming productions of a shared data file, the local projects that
// look like one of them, and the pre-check of differing script pages.

#include <QString>

// The growth of the main database's tables over one shared-project import:
// projects, takes and notes over their copy steps, and the scenes (script
// scenes plus breakdown scenes) over the script copy step.
struct SharedProjectImportCounts {
    qint64 project_count = 0;
    qint64 shot_count = 0;
    qint64 notes_count = 0;
    qint64 scene_count = 0;
    // False when nothing was imported: no shared data file, or a failure
    // that left the main database as it was.
    bool imported = false;
};

// One production of the shared data file (one per project_uuid).
struct IncomingSharedProject {
    QString project_uuid;
    QString production;
    QString episode;
    QString project_name;
    QString pdfScriptName;
    qint64 sceneCount = 0; // the file's script scenes of the project
    qint64 shotCount = 0;  // the file's takes of the project
};

// A local project that may be the same production as an incoming one.
struct SharedProjectMatchCandidate {
    qint64 pk = 0;
    QString project_uuid;
    QString production;
    QString episode;
    QString project_name;
    QString pdfScriptName;
    qint64 sceneCount = 0;
    qint64 shotCount = 0;
    double lastShotDate = 0; // the latest start of its takes; 0 without takes
    int score = 0;           // 0 to 100; the same identifier scores 100
    bool isExactUUID = false;
};

// Local takes whose script page differs from the sender's, and the sender.
struct SharedPagesPreCheck {
    qint64 count = 0;
    QString sender;
};
