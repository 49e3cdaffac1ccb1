// The gateway's texts and names: opening the current take's project, date
// and time texts, the star text of a rating, a free file name in a folder,
// and the helpers of the companion app's e-mailed reports (scope, addresses,
// statistics).

#include "History.h"

#include "AppServices.h"
#include "HistoryQuerySupport.h"
#include "HistoryUtils.h"
#include "LocalizedStrings.h"
#include "Projects.h"
#include "TextFields.h"
#include "VellDAO.h"
#include "VellUtils.h"
#include "VividodiPrefs.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace HistoryQuerySupport;

namespace {

// Upper limit for the star text; higher ratings are shown with this many stars.
constexpr qint64 kMostStars = 5;
const QChar kBlackStar(u'\u2605');
const QChar kEllipsis(u'\u2026');

// Without preferences the scope is empty. An empty scope matches none of the prefixes tested in
// projectIDforCurrentScope, so it leads to project 0.
QString emailScopeSetting()
{
    VividodiPrefs* prefs = myApp()->prefs();
    return prefs ? prefs->historyEmailScope() : QString();
}

// A scope belongs to a project only if exactly one was found; none and several both give 0.
qint64 soleID(const QList<qint64>& ids)
{
    return ids.size() == 1 ? ids.first() : 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Opening the project

void History::openProject()
{
    openProjectWithID(project_id());
}

void History::openProjectWithID(qint64 projectID)
{
    if (myProjects())
        myProjects()->openWithIntegerID(projectID);
}

void History::openProjectNamed(const QString& name)
{
    if (myProjects())
        myProjects()->openProjectNamed(name);
}

// Goes by the name in the "Production" text field, not by the loaded take, which is what
// openProject uses. Without text fields the name passed on is empty.
void History::openCurrentProject()
{
    TextFields* fields = myApp()->myTextFields();
    openProjectNamed(fields ? fields->textForFieldNamed(QStringLiteral("Production")) : QString());
}

// ---------------------------------------------------------------------------
// Texts

QString History::starsStringWithCount(qint64 count)
{
    // Zero and negative ratings give an empty text rather than a row of no stars.
    if (count < 1)
        return QString();
    // The limit is applied before the cast to int, so even a huge count cannot overflow: 3 gives
    // three stars, 7 gives five.
    return QString(int(std::min(count, kMostStars)), kBlackStar);
}

QString History::stringFromDateDoubleDateFormatTimeFormat(double seconds, DateFormatter::Style dateStyle,
                                                          DateFormatter::Style timeStyle)
{
    // A moment of 0 stands for "no date" and gives an empty text instead of the start of the
    // epoch.
    if (seconds == 0 || !myDateFormatter())
        return QString();
    // The formatter is shared by the methods here and keeps its settings between calls, so both
    // styles are set anew each time, before the text is made.
    myDateFormatter()->setDateStyle(dateStyle);
    myDateFormatter()->setTimeStyle(timeStyle);
    return myDateFormatter()->stringFromDate(seconds);
}

QString History::stringFromDateDoubleFormat(double seconds, DateFormatter::Style dateStyle)
{
    // Style None for the time leaves only the date; timeStrFromDateFormat does the reverse.
    return stringFromDateDoubleDateFormatTimeFormat(seconds, dateStyle, DateFormatter::Style::None);
}

QString History::dateStrFromDateFormat(double seconds, DateFormatter::Style dateStyle)
{
    return stringFromDateDoubleFormat(seconds, dateStyle);
}

QString History::timeStrFromDateFormat(double seconds, DateFormatter::Style timeStyle)
{
    return stringFromDateDoubleDateFormatTimeFormat(seconds, DateFormatter::Style::None, timeStyle);
}

QString History::stringFromDateDateFormatTimeFormat(double seconds, DateFormatter::Style dateStyle,
                                                    DateFormatter::Style timeStyle)
{
    return stringFromDateDoubleDateFormatTimeFormat(seconds, dateStyle, timeStyle);
}

QString History::dateStringFromDateDoubleFormatString(double seconds, const QString& format)
{
    if (seconds == 0 || !myDateFormatter())
        return QString();
    myDateFormatter()->setDateFormat(format);
    return myDateFormatter()->stringFromDate(seconds);
}

QString History::unixDateStringFromDateDouble(double seconds)
{
    // The quotes in the format keep the T as a plain letter between date and time. The text
    // carries no time zone.
    return dateStringFromDateDoubleFormatString(seconds, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

QString History::shortLocalizedDateStrFromDateDouble(double seconds)
{
    return myShortDateFormatter() ? myShortDateFormatter()->stringFromDate(seconds) : QString();
}

// Returns a bare file name, not a path, that is free in the folder. Root "Day 1/2" with suffix
// "pdf" gives "Day 1-2.pdf", then "Day 1-2_1.pdf" if that is taken, and so on. The suffix is given
// without its dot and is used as it is.
QString History::uniqueFilenameForPathRootSuffix(const QString& folder, const QString& root, const QString& suffix)
{
    QString clean = root;
    // Characters that some file systems forbid are swapped for similar ones, so the name stays
    // readable. The slashes also have to go because they would point into another folder.
    clean.replace(QLatin1Char('/'), QLatin1Char('-'))
        .replace(QLatin1Char('\\'), QLatin1Char('-'))
        .replace(QLatin1Char('|'), QLatin1Char('-'))
        .replace(QLatin1Char(':'), QLatin1Char(';'))
        .remove(QLatin1Char('*'))
        .remove(QLatin1Char('?'))
        .replace(QLatin1Char('"'), QLatin1Char('\''))
        .replace(QLatin1Char('<'), QLatin1Char('('))
        .replace(QLatin1Char('>'), QLatin1Char(')'));
    const QDir dir(folder);
    const auto withSuffix = [&suffix](const QString& base) {
        return suffix.isEmpty() ? base : base + QLatin1Char('.') + suffix;
    };
    // A dangling link counts as taken too: its name cannot be written to.
    const auto isTaken = [&dir](const QString& name) { return QFileInfo(dir.filePath(name)).isSymLink() ||
                                                              QFileInfo::exists(dir.filePath(name)); };
    QString name = withSuffix(clean);
    // The counter goes before the suffix to keep the file type intact. The file is not created
    // here, so two calls made before the first file is written give the same name.
    for (qint64 n = 1; isTaken(name); ++n)
        name = withSuffix(clean + QLatin1Char('_') + QString::number(n));
    return name;
}

QString History::emailEscapeString(const QString& text)
{
    return HistoryUtils::emailEscapeString(text);
}

QString History::emailFormatXMLstr()
{
    return NSLocalizedString(QStringLiteral("EmailFormatXML"));
}

// ---------------------------------------------------------------------------
// Report scope

qint64 History::projectIDforCurrentScope()
{
    // The scope is a text whose prefix names its kind and whose remainder holds the value. Each
    // branch below reduces it to one project, and 0 means that no single project could be
    // determined.
    const QString scope = emailScopeSetting();
    // For scopes that name a take: a text that is not a number gives 0 without a lookup.
    const auto takeProject = [this](const QString& pkText) {
        bool ok = false;
        const qint64 shotID = pkText.toLongLong(&ok);
        return ok ? valueFromColumnForRecordWithID(QStringLiteral("project_id"), shotID).toLongLong() : 0;
    };
    if (scope.startsWith(QLatin1String("pro_")))
        return idForProjectNamed(scope.mid(4));
    if (scope.startsWith(QLatin1String("snd_")))
        return takeProject(scope.mid(4));
    if (scope.startsWith(QLatin1String("rol_"))) {
        // The text after the prefix is the project id followed by the rolls, so "rol_12|3|4"
        // belongs to project 12. Without at least one separator there is no roll part and the
        // scope is not accepted.
        const QStringList parts = scope.mid(4).split(QLatin1Char('|'));
        return parts.size() >= 2 ? parts.first().toLongLong() : 0;
    }
    // Only three letters are tested, but four characters are cut, so "rec_57" yields take 57. A
    // bare "rec" leaves an empty text, which is no number and gives 0.
    if (scope.startsWith(QLatin1String("rec")))
        return takeProject(scope.mid(4));
    if (scope.startsWith(QLatin1String("all_"))) {
        const QVariantList ids = myProjects() ? myProjects()->allIDs() : QVariantList();
        // The scope of all takes has one project only when just one project exists.
        return ids.size() == 1 ? ids.first().toLongLong() : 0;
    }
    if (scope.startsWith(QLatin1String("day_"))) {
        bool ok = false;
        const double day = scope.mid(4).toDouble(&ok);
        return ok ? soleID(projectIDsForDayFromDateDouble(day)) : 0;
    }
    if (scope.startsWith(QLatin1String("dates_"))) {
        // The range is two internet dates separated by a single ellipsis character, not by three
        // dots.
        const QStringList parts = scope.mid(6).split(kEllipsis);
        if (parts.size() != 2)
            return 0;
        const QDateTime from = VellUtils::dateForInternetDateStr(parts.at(0));
        const QDateTime until = VellUtils::dateForInternetDateStr(parts.at(1));
        if (!from.isValid() || !until.isValid())
            return 0;
        // Qt counts in milliseconds and the takes in seconds, hence the division, done in floating
        // point to keep the fraction. Both ends of the range are included.
        return soleID(idList(*this, QStringLiteral("SELECT `project_id` FROM %1 WHERE `dateCreated` >= '%2' AND "
                                                   "`dateCreated` <= '%3' GROUP BY `project_id`")
                                        .arg(myTableNameAndAlias(),
                                             momentText(double(from.toMSecsSinceEpoch()) / 1000.0),
                                             momentText(double(until.toMSecsSinceEpoch()) / 1000.0))));
    }
    return 0;
}

QList<qint64> History::projectIDsForCurrentScope()
{
    const qint64 projectID = projectIDforCurrentScope();
    // A scope that comes down to one project needs no further query.
    if (projectID > 0)
        return {projectID};
    const QString scope = emailScopeSetting();
    // Only these three kinds can span several projects. For the others a missing project means
    // that the scope led nowhere, so the list is empty.
    if (!scope.startsWith(QLatin1String("all_")) && !scope.startsWith(QLatin1String("day_"))
        && !scope.startsWith(QLatin1String("dates_")))
        return {};
    QList<qint64> ids;
    for (qint64 id : idList(*this, QStringLiteral("SELECT DISTINCT s.`project_id` FROM %1 ORDER BY s.`project_id`").arg(joinedTableName()))) {
        // Takes without a project read as id 0 and are left out.
        if (id > 0 && !ids.contains(id))
            ids << id;
    }
    return ids;
}

QString History::stringForCurrentScopeProjectField(const QString& column)
{
    const qint64 projectID = projectIDforCurrentScope();
    // With several projects in scope there is no one value to return, so the answer is empty, and
    // the address methods below then turn to the preferences.
    if (projectID <= 0 || !myProjects())
        return QString();
    return myProjects()->valueFromColumnForRecordWithID(column, projectID).toString();
}

QString History::emailToAddressForCurrentScope()
{
    // The project's own address goes before the general one in the preferences, which serves
    // projects without an address and scopes of several projects. emailBCCaddrForCurrentScope
    // follows the same order.
    const QString address = stringForCurrentScopeProjectField(QStringLiteral("historyEmailAddress"));
    if (!address.isEmpty())
        return address;
    VividodiPrefs* prefs = myApp()->prefs();
    return prefs ? prefs->historyEmailAddress() : QString();
}

QString History::emailBCCaddrForCurrentScope()
{
    const QString address = stringForCurrentScopeProjectField(QStringLiteral("historyEmailBCC"));
    if (!address.isEmpty())
        return address;
    VividodiPrefs* prefs = myApp()->prefs();
    return prefs ? prefs->historyEmailBCC() : QString();
}

// Turns a project id and its rolls into an SQL condition without a leading AND: "12|3|4A" becomes
// project 12 with the rolls '3' and '4A'. An empty result means there is no usable condition.
QString History::andWhereStrForSoundRollScopeStr(const QString& scope)
{
    const QStringList parts = scope.split(QLatin1Char('|'));
    // A text without a project part names no rolls of any one project.
    if (parts.size() < 2 || parts.first().isEmpty())
        return QString();
    QString clause = QStringLiteral("s.`project_id` = '%1' AND s.`sound_roll` IN (")
                         .arg(idText(parts.first().toLongLong()));
    bool anyRoll = false;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // Empty parts are skipped, so "12||3" asks for roll '3' alone and not for takes without a
        // roll.
        if (parts.at(i).isEmpty())
            continue;
        clause += QStringLiteral("'%1',").arg(escape_str(parts.at(i)));
        anyRoll = true;
    }
    // A text such as "12|" has two parts but no roll. Without this exit, chop() would cut off the
    // opening bracket instead of a comma.
    if (!anyRoll)
        return QString();
    clause.chop(1);
    return clause + QLatin1Char(')');
}

QVariantList History::recordsWithEmptyResolutionForEmailScope()
{
    // The joined table can list a take once per camera row, and grouping by `pk` brings it back to
    // one entry. The scope condition follows directly on the others, so it has to bring its own
    // AND.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT s.`pk` FROM %1 WHERE s.`pk` IS NOT NULL AND "
                                            "IFNULL(s.`resolution`, '') = '' %2 GROUP BY s.`pk`")
                                 .arg(joinedTableName(), andWhereForEmailScope()),
                             ResultRowsAsArrays);
    return myDao()->theResults();
}

QVariantList History::recordsWithMissingPictureFilenameSuffixForEmailScope()
{
    // Looks for names without any dot. Takes with no file name at all are not reported, since they
    // have no suffix to miss.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT s.`pk` FROM %1 WHERE s.`pk` IS NOT NULL AND "
                                            "IFNULL(s.`pictureFilename`, '') != '' AND "
                                            "instr(s.`pictureFilename`, '.') = 0 %2 GROUP BY s.`pk`")
                                 .arg(joinedTableName(), andWhereForEmailScope()),
                             ResultRowsAsArrays);
    return myDao()->theResults();
}

void History::replaceEmptyResolutionInEmailScopeWithResolution(const QString& resolution)
{
    // Uses the same condition as recordsWithEmptyResolutionForEmailScope, so it fills the takes
    // listed there and leaves existing resolutions alone. The subselect needs no grouping because
    // IN ignores repeated ids.
    doQuery(QStringLiteral("UPDATE `shots` SET `resolution` = '%1' WHERE `pk` IN (SELECT s.`pk` FROM %2 WHERE "
                           "s.`pk` IS NOT NULL AND IFNULL(s.`resolution`, '') = '' %3)")
                .arg(escape_str(resolution), joinedTableName(), andWhereForEmailScope()));
}

QString History::statsStringForShotsLoggedSinceTime(double moment)
{
    const qint64 takes = countShotsSinceTime(moment);
    // No takes means no sentence at all, so the caller gets an empty text.
    if (takes == 0)
        return QString();
    const qint64 projects = countProjectsForShotsSinceTime(moment);
    // With a single project its count is left out of the sentence, and only the number of takes
    // decides between singular and plural.
    if (projects == 1) {
        QString text = NSLocalizedString(takes == 1 ? QStringLiteral("StatsShotMsg") : QStringLiteral("StatsShotsMsg"))
                           .arg(takes);
        if (moment > 0)
            text += QLatin1Char(' ') + NSLocalizedString(QStringLiteral("StatsSinceThen"));
        return text;
    }
    if (moment != 0)
        return NSLocalizedString(QStringLiteral("StatsShotsProjectsSinceMsg")).arg(takes).arg(projects);
    return NSLocalizedString(QStringLiteral("StatsShotsProjectsMsg")).arg(projects).arg(takes);
}
