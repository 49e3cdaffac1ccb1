#pragma once

// Reading written documents back and checking them against the document
// type of their version.

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <iostream>

inline QByteArray readAllOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// xmllint as a child process with an argument list; its messages, empty when
// the document is valid.
inline QString dtdErrorsForVersion(const QString& documentPath, const QString& version)
{
    // Without the published document types (a checkout without the shared
    // folder) the check cannot run; everything else a test checks still does.
    if (TestEnvironment::fcpxmlDtdFolder().isEmpty()) {
        std::cout << "[ NOTE     ] no FCPXML document types; " << documentPath.toStdString() << " not validated\n";
        return QString();
    }
    const QString dtd = QDir(TestEnvironment::fcpxmlDtdFolder())
                            .filePath(QStringLiteral("Final_Cut_Pro_XML_DTD_version_%1.dtd").arg(version));
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--dtdvalid"), dtd, documentPath});
    if (!lint.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    if (lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0)
        return QString();
    const QString errors = QString::fromUtf8(lint.readAllStandardError());
    return errors.isEmpty() ? QStringLiteral("xmllint failed") : errors;
}
