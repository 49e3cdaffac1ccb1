#include "LaunchOptions.h"

#include <QDir>

LaunchOptions LaunchOptions::parse(const QStringList& arguments, const QString& workingDirectory,
                                   const QString& appearanceFromEnvironment)
{
    LaunchOptions options;
    const QDir base(workingDirectory);
    QString appearanceName = appearanceFromEnvironment;
    bool optionsEnded = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
            options.helpRequested = true;
        } else if (!optionsEnded && argument == QLatin1String("--appearance")) {
            if (i + 1 >= arguments.size()) {
                options.error = QStringLiteral("--appearance needs light, dark or system");
                return options;
            }
            appearanceName = arguments.at(++i);
        } else if (!optionsEnded && argument.startsWith(QLatin1String("--appearance="))) {
            appearanceName = argument.mid(static_cast<int>(qstrlen("--appearance=")));
        } else if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            options.error = QStringLiteral("unknown option %1").arg(argument);
            return options;
        } else if (!argument.isEmpty()) {
            options.paths << QDir::cleanPath(base.absoluteFilePath(argument));
        }
    }
    if (!appearanceName.isEmpty()) {
        options.appearance = Appearance::modeFromName(appearanceName);
        if (!options.appearance)
            options.error = QStringLiteral("unknown appearance '%1': use light, dark or system").arg(appearanceName);
    }
    return options;
}

QString LaunchOptions::usage()
{
    return QStringLiteral("Usage: vividodi [--appearance light|dark|system] [FILE...]\n"
                          "Opens FCPXML documents (.fcpxml, .fcpxmld), companion logs (.cvlog, userdata.sql)\n"
                          "and backups (.qzbak); a running program takes them in its window.\n");
}
