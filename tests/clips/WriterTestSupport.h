#pragma once

// Reading documents in as the main window does, reading written documents
// back and checking them against the document type of their version.

#include "ActionsDelegate.h"
#include "FCPXMLParser.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

inline QByteArray readAllOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// xmllint as a child process with an argument list; its messages, empty when
// the document is valid.
inline QString dtdErrorsForVersion(const QString& documentPath, const QString& version)
{
    // The project carries the published document types; without them the
    // checkout is incomplete.
    if (TestEnvironment::fcpxmlDtdFolder().isEmpty())
        return QStringLiteral("the FCPXML document types are missing from tests/fixtures/fcpxml-dtd");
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

// Reads a document as the main window does (the reader is dropped before
// its actions arrive) and waits for its end; the actions it sent.
inline QStringList actionsOfDocumentRead(const QString& path)
{
    class Recorder : public ActionsDelegate
    {
    public:
        void doActionNamedWithObject(const QString& actionName, const QVariant&) override { names << actionName; }
        QStringList names;
    };
    Recorder recorder;
    {
        FCPXMLParser reader;
        reader.parseDocumentAtPathForDelegateDidAutoImport(path, &recorder, false);
    }
    const auto ended = [&recorder] {
        return recorder.names.contains(QStringLiteral("fcpxmlParseError"))
            || recorder.names.contains(QStringLiteral("fcpxmlParseComplete"));
    };
    EXPECT_TRUE(QTest::qWaitFor(ended, 10000)) << "the reader never finished " << path.toStdString();
    return recorder.names;
}
