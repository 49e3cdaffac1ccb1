#pragma once

// A main view that only records which of its commands the application's
// delegate started, and can pretend the main database needs an upgrade.

#include "MainViewController.h"
#include "MainViewServices.h"

#include <QStringList>

class RecordingMainView : public MainViewController
{
public:
    // Each call as "<command> <path>".
    QStringList calls;
    bool upgradeStarts = false;
    int upgradeTests = 0;

    bool testAndUpgradeDatabaseAtPath(const QString& path) override
    {
        ++upgradeTests;
        Q_UNUSED(path);
        return upgradeStarts;
    }
    void confirmRestoreFromFilePath(const QString& path) override { calls << QStringLiteral("restore ") + path; }
    void importClipsFromFilePath(const QString& path) override { calls << QStringLiteral("import ") + path; }
    // The import stays "running" (importingDataNow) until the test ends it.
    void autoImportClipsFromFilePath(const QString& path) override
    {
        calls << QStringLiteral("autoImport ") + path;
        if (VividodiAppDelegate* app = appDelegate())
            app->setImportingDataNow(true);
    }
    void chooseProjectsToImportFromDatabaseAtPath(const QString& path) override
    {
        calls << QStringLiteral("chooseProjects ") + path;
    }
};
