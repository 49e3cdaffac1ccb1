// The files of picture and voice notes, in the user's Documents folder.
//
// A note's file name arrives with imported data, so it is treated as
// untrusted: only one plain name is ever joined to the folder, and only a
// regular file there is listed or removed. A name such as "../x", a link
// or a folder is left alone, so no list or delete can reach outside the
// folder or take a folder tree with it.

#include "ShotNotes.h"

#include "HistoryUtilsFiles.h"
#include "Log.h"
#include "VellDAO.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kNoteFileKinds = QStringLiteral("(n.`kind` = 'image' OR n.`kind` = 'voice')");

QString withCondition(const QString& base, const QString& condition)
{
    return condition.isEmpty() ? base : QStringLiteral("%1 AND %2").arg(condition, base);
}

} // namespace

bool ShotNotes::isPlainNoteFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString ShotNotes::pathForNoteFileNamed(const QString& name)
{
    if (!isPlainNoteFileName(name))
        return QString();
    return HistoryUtils::pathForDocumentFileNamed(name);
}

bool ShotNotes::isUsableNoteFileName(const QString& name)
{
    const QString path = pathForNoteFileNamed(name);
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.isSymLink())
        return false;
    return !info.exists() || info.isFile();
}

bool ShotNotes::deleteNoteFileNamed(const QString& name)
{
    const QString path = pathForNoteFileNamed(name);
    if (path.isEmpty()) {
        VELL_LOG(QStringLiteral("not a plain note file name: '%1'").arg(name));
        return false;
    }
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return false;
    if (!QFile::remove(path)) {
        VELL_LOG(QStringLiteral("could not remove note file '%1'").arg(name));
        return false;
    }
    return true;
}

QStringList ShotNotes::pathsForImageAndSoundNoteFilesWhere(const QString& condition)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT n.`filename` FROM %1 WHERE n.`filename` <> '' AND %2 ORDER BY "
                                            "n.`filename`")
                                 .arg(joinedTableStr(), withCondition(kNoteFileKinds, condition)),
                             ResultSingleColumnValues);
    const QVariantList names = myDao()->theResults();
    QStringList paths;
    for (const QVariant& name : names) {
        if (isUsableNoteFileName(name.toString()))
            paths << pathForNoteFileNamed(name.toString());
    }
    return paths;
}

QStringList ShotNotes::filenamesForKindWhere(const QString& kind, const QString& condition)
{
    const QString kindCondition = (kind == QLatin1String("image") || kind == QLatin1String("voice"))
        ? QStringLiteral("n.`kind` = '%1' ").arg(kind)
        : QStringLiteral("n.`kind` <> 'text' ");
    doQueryAndFetchResultsAs(QStringLiteral("SELECT n.`filename` FROM %1 WHERE n.`filename` <> '' AND %2 ORDER BY "
                                            "n.`filename`")
                                 .arg(joinedTableStr(), withCondition(kindCondition, condition)),
                             ResultSingleColumnValues);
    const QVariantList names = myDao()->theResults();
    QStringList usable;
    for (const QVariant& name : names) {
        if (isUsableNoteFileName(name.toString()))
            usable << name.toString();
    }
    return usable;
}

// The counts count the notes of the file kinds, whether or not a file is named.

qint64 ShotNotes::countAllNoteFiles()
{
    return countForQuery(
        QStringLiteral("SELECT COUNT(`pk`) FROM `%1` WHERE (`kind` = 'image' OR `kind` = 'voice')").arg(myTableName()));
}

qint64 ShotNotes::countNoteFilesForProjectID(qint64 projectID)
{
    return countForQuery(QStringLiteral("SELECT COUNT(n.`pk`) FROM %1 AND %2")
                             .arg(joinedTableStrForProjectID(projectID), kNoteFileKinds));
}

qint64 ShotNotes::countNoteFilesForSoundRollWithProjectID(const QString& soundRoll, qint64 projectID)
{
    return countForQuery(QStringLiteral("SELECT COUNT(n.`pk`) FROM %1 AND %2 AND s.`sound_roll` = '%3'")
                             .arg(joinedTableStrForProjectID(projectID), kNoteFileKinds, escape_str(soundRoll)));
}

qint64 ShotNotes::countNoteFilesForShotID(qint64 shotID)
{
    return countForQuery(
        QStringLiteral("SELECT COUNT(`pk`) FROM `%1` WHERE `history_id` = '%2' AND (`kind` = 'image' OR `kind` = 'voice')")
            .arg(myTableName(), QString::number(shotID)));
}

qint64 ShotNotes::countNoteFilesOfKindForShotID(const QString& kind, qint64 shotID)
{
    return countForQuery(QStringLiteral("SELECT COUNT(`pk`) FROM `%1` WHERE `history_id` = '%2' AND `kind` = '%3'")
                             .arg(myTableName(), QString::number(shotID), escape_str(kind)));
}
