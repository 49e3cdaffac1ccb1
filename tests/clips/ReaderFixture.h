#pragma once

// Runs imports the way the main window does: a headless application
// delegate holding the clip store, a delegate that records the actions the
// reader queues, and helpers that write documents and read the store back.

#include "ClipStoreFixture.h"
#include "FCPXMLParser.h"
#include "VellDAO.h"

#include "TestEnvironment.h"
#include "TestPrinters.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class ReaderApp : public ClipStoreApp
{
public:
    void deleteAllClipData() override
    {
        clips->deleteAllAndVacuum(false);
        formats->deleteAllAndVacuum(false);
        tags->deleteAllAndVacuum(false);
    }

    // Day texts that read back exactly, as the application's do.
    QString stringFromDateDouble(double seconds) override
    {
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(seconds * 1000)).date().toString(Qt::ISODate);
    }
    double morningSecondsForDateStr(const QString& dayText) override
    {
        const QDate day = QDate::fromString(dayText, Qt::ISODate);
        return day.isValid() ? static_cast<double>(day.startOfDay().toSecsSinceEpoch()) : 0;
    }

    void doAlertWithError(const QString& description) override { errorAlerts.append(description); }

    QStringList errorAlerts;
};

class ActionRecorder : public ActionsDelegate
{
public:
    void doActionNamedWithObject(const QString& actionName, const QVariant& object) override
    {
        names.append(actionName);
        objects.append(object);
    }

    QVariant objectFor(const QString& actionName) const
    {
        const qsizetype index = names.indexOf(actionName);
        return index >= 0 ? objects.at(index) : QVariant();
    }

    QStringList names;
    QVariantList objects;
};

struct ImportResult {
    QStringList actionsDuringCall; // must stay empty: actions are queued
    QStringList actions;
    QVariantList objects;
    QList<qint64> undatedClipIDs;
    QVariantMap alert; // the "doAlertForMessageDict" object, if any

    QVariant objectFor(const QString& name) const
    {
        const qsizetype index = actions.indexOf(name);
        return index >= 0 ? objects.at(index) : QVariant();
    }
};

class ReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setMyApp(&app);
        app.clips = VellActiveRecord::make<Clips>();
        app.formats = VellActiveRecord::make<ClipFormats>();
        app.tags = VellActiveRecord::make<ClipTags>();
        // Tests of one process share its database file.
        app.deleteAllClipData();
    }

    void TearDown() override { setMyApp(nullptr); }

    static QByteArray fcpxml(const QByteArray& version, const QByteArray& body)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"" + version + "\">\n"
            + body + "\n</fcpxml>\n";
    }

    static QString writeFile(const QString& path, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(content);
        return path;
    }

    QString writeDocument(const QByteArray& content, const QString& name = QStringLiteral("Import.fcpxml"))
    {
        return writeFile(QDir(TestEnvironment::makeTempFolder(QStringLiteral("doc"))).filePath(name), content);
    }

    // One import as the main window runs it; waits for the end action and,
    // when asked, for the alert that follows an error.
    enum class Alert { Expected, None };
    ImportResult importPath(const QString& path, Alert alert = Alert::None, bool autoImport = false)
    {
        ImportResult result;
        ActionRecorder recorder;
        {
            FCPXMLParser reader;
            reader.parseDocumentAtPathForDelegateDidAutoImport(path, &recorder, autoImport);
            result.actionsDuringCall = recorder.names;
            result.undatedClipIDs = reader.undatedClipIDs();
        } // the main window drops the reader before the actions arrive
        const auto ended = [&recorder] {
            return recorder.names.contains(QStringLiteral("fcpxmlParseError"))
                || recorder.names.contains(QStringLiteral("fcpxmlParseComplete"))
                || recorder.names.contains(QStringLiteral("fcpxmlParseCompleteDidAutoImport"));
        };
        EXPECT_TRUE(QTest::qWaitFor(ended, 5000));
        if (alert == Alert::Expected) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return recorder.names.contains(QStringLiteral("doAlertForMessageDict")) || !app.errorAlerts.isEmpty(); },
                2000));
        } else if (recorder.names.contains(QStringLiteral("fcpxmlParseError"))) {
            QTest::qWait(400); // long enough for an alert that should not come
        }
        result.actions = recorder.names;
        result.objects = recorder.objects;
        result.alert = recorder.objectFor(QStringLiteral("doAlertForMessageDict")).toMap();
        return result;
    }

    ImportResult importDocument(const QByteArray& content, Alert alert = Alert::None)
    {
        return importPath(writeDocument(content), alert);
    }

    QVariantList rows(const QString& sql)
    {
        EXPECT_TRUE(app.tags->doQueryAndFetchResultsAs(sql, ResultRowsAsArrays)) << sql.toStdString();
        return app.tags->myDao()->theResults();
    }

    // The element tree in document order, one line per row:
    // "<role> <tag> ^<parent> =<contents>", where the parent is the tag name
    // of the parent row ("t") or "#<asset id>" of the parent clip ("a", "c",
    // "m"; "#deleted" once the clip is gone), and "0" for none.
    QStringList tree()
    {
        QStringList lines;
        const QVariantList all = rows(QStringLiteral(
            "SELECT t.`parent_type`, t.`tag_name`, t.`parent_id`, t.`contents`, p.`tag_name`, c.`asset_id_str` "
            "FROM `clip_tags` t LEFT JOIN `clip_tags` p ON p.`pk` = t.`parent_id` "
            "LEFT JOIN `clips` c ON c.`pk` = t.`parent_id` ORDER BY t.`createDate`, t.`pk`"));
        for (const QVariant& value : all) {
            const QVariantList row = value.toList();
            const QString role = row.at(0).toString();
            QString parent = QStringLiteral("0");
            if (row.at(2).toLongLong() != 0 && role == QLatin1String("t"))
                parent = row.at(4).toString();
            else if (row.at(2).toLongLong() != 0)
                parent = row.at(5).toString().isEmpty() ? QStringLiteral("#deleted") : QLatin1Char('#') + row.at(5).toString();
            QString line = role + QLatin1Char(' ') + row.at(1).toString() + QStringLiteral(" ^") + parent;
            if (!row.at(3).toString().isEmpty())
                line += QStringLiteral(" =") + row.at(3).toString();
            lines.append(line);
        }
        return lines;
    }

    // pk of the clip with that asset id; 0 when none.
    qint64 clipForAsset(const QString& assetID)
    {
        return app.clips->idForFirstRecordWithValueInColumn(assetID, QStringLiteral("asset_id_str"));
    }

    // A clip stored before the import, to see whether it survives.
    qint64 seedEarlierImport()
    {
        app.clips->nuInstance();
        app.clips->setAsset_id_str(QStringLiteral("earlier"));
        app.clips->setMediaFilename(QStringLiteral("earlier.mov"));
        app.clips->save();
        const qint64 clip = app.clips->pk();
        addTag(*app.tags, "version", "v", 0, QStringLiteral("1.9"));
        return clip;
    }

    ReaderApp app;
};
