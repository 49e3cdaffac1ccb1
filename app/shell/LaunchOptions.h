#pragma once

// What a launch of the program asks for on its command line: the documents
// to open (made absolute against the launch's working folder) and, for
// screenshots and support, the appearance to wear (as choosing it in the
// menu would: the choice is kept).
//
//     vividodi [--appearance light|dark|system] [FILE...]
//
// VIVIDODI_APPEARANCE sets the appearance when the option is not given.

#include "Appearance.h"

#include <QString>
#include <QStringList>

#include <optional>

struct LaunchOptions {
    QStringList paths;
    std::optional<Appearance::Mode> appearance;
    // Set when the command line could not be read; the text says why.
    QString error;
    bool helpRequested = false;

    // `arguments` as the program got them, the program's name first.
    static LaunchOptions parse(const QStringList& arguments, const QString& workingDirectory,
                               const QString& appearanceFromEnvironment = QString());
    static QString usage();
};
