#include "ApplicationMain.h"

#include "AppIcon.h"
#include "Appearance.h"
#include "LaunchOptions.h"
#include "ScreenshotSession.h"
#include "SingleInstance.h"
#include "StandardFolders.h"
#include "VividodiAppDelegate.h"
#include "VividodiPrefs.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int runVividodiApplication(int argc, char** argv)
{
    // Before Qt looks for it, which it does while the application starts.
    StandardFolders::ensureRuntimeFolder();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvantide Vividodi"));
    QApplication::setApplicationVersion(QStringLiteral(VIVIDODI_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("corvantide-vividodi"));

    const LaunchOptions options = LaunchOptions::parse(QApplication::arguments(), QDir::currentPath(),
                                                       qEnvironmentVariable("VIVIDODI_APPEARANCE"));
    if (options.helpRequested || !options.error.isEmpty()) {
        if (!options.error.isEmpty())
            std::fprintf(stderr, "vividodi: %s\n", qPrintable(options.error));
        std::fputs(qPrintable(LaunchOptions::usage()), options.helpRequested ? stdout : stderr);
        return options.helpRequested ? 0 : 2;
    }

    SingleInstance instance(SingleInstance::defaultServerName());
    if (instance.claim(options.paths) == SingleInstance::Role::Forwarded)
        return 0;

    QApplication::setWindowIcon(AppIcon::icon());
    if (options.appearance) {
        VividodiPrefs prefs;
        Appearance::storeChoice(prefs, *options.appearance);
    }

    VividodiAppDelegate delegate;
    QObject::connect(&instance, &SingleInstance::launchRequested, &delegate,
                     [&delegate](const QStringList& paths) { delegate.handleLaunchRequest(paths); });
    delegate.connectToApplication(&application);
    delegate.launch(options.paths);
    if (ScreenshotSession* screenshots = ScreenshotSession::fromEnvironment(delegate, &delegate))
        screenshots->start();
    return QApplication::exec();
}
