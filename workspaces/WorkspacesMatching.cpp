// What a dialog needs before a shared-project merge: the incoming
// productions, the local projects that look like each of them with a
// score, and the pre-checks of decimal shoot-day switches and differing
// script pages.
//
// A score compares production names by their significant words (times,
// morning marks and episode words removed) and adds weight for the same
// episode number and the same script PDF; differing episode numbers rule a
// pair out.

#include "Workspaces.h"

#include "Log.h"
#include "VellDAO.h"
#include "WorkspacesSupport.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

// Schema name of the attached file in the SQL below, while `main` stands for the local database.
// It goes both into backtick-quoted query text and, unquoted, into the schema checks.
const QString kAlias = QLatin1String(Workspaces::kAttachedAlias);

// Candidates below this score are not offered.
constexpr int kCandidateScore = 50;

QSet<QString> asSet(const QStringList& words)
{
    return QSet<QString>(words.cbegin(), words.cend());
}

// The fields an incoming production and a local candidate share.
template <class Record>
void readProjectFields(const QVariantMap& row, Record& record)
{
    // The keys are the column aliases of the two project queries in this file, so a renamed alias
    // there has to be renamed here too. A key missing from the row gives an empty string or 0 and
    // no error, and a NULL column reads the same way.
    record.project_uuid = row.value(QStringLiteral("project_uuid")).toString();
    record.production = row.value(QStringLiteral("production")).toString();
    record.episode = row.value(QStringLiteral("episode")).toString();
    record.project_name = row.value(QStringLiteral("project_name")).toString();
    record.pdfScriptName = row.value(QStringLiteral("pdfScriptName")).toString();
    record.sceneCount = row.value(QStringLiteral("sceneCount")).toLongLong();
    record.shotCount = row.value(QStringLiteral("shotCount")).toLongLong();
}

} // namespace

using WorkspacesSupport::literalList;

// ---------------------------------------------------------------------------
// Scores

QString Workspaces::cv_replaceRegexInWith(const QString& pattern, const QString& text, const QString& replacement)
{
    if (text.isEmpty())
        return QString(QLatin1String(""));
    // Matching ignores case for every caller. A pattern that does not compile leaves the text as
    // it came, so a bad pattern shows up as words that were not removed and not as an error.
    const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption);
    if (!expression.isValid())
        return text;
    // The replace works in place, so it runs on a copy of the caller's text.
    return QString(text).replace(expression, replacement);
}

QString Workspaces::cv_episodeTokenForProductionEpisode(const QString& production, const QString& episode)
{
    // The episode goes in front, so a marked number there wins over one in the production name:
    // "Ep 12" with "Show #4" gives "Ep 12 Show #4" and the token "12".
    const QString text = QStringLiteral("%1 %2").arg(episode, production).trimmed();
    if (text.isEmpty())
        return QString();
    // The mark may be followed by spaces and a further "#", so "Episode # 7" gives "7". At most
    // four digits are captured, and they stay text.
    static const QRegularExpression named(QStringLiteral("(?:ep|episode|#)\\s*#?\\s*(\\d{1,4})"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = named.match(text);
    if (match.hasMatch())
        return match.captured(1);
    // A bare number of three or four digits, unless it is part of a time
    // such as 10:30.
    static const QRegularExpression bare(QStringLiteral("\\d{3,4}"));
    // Reached only when no marked number was found. The first number that passes the colon test
    // wins: "Show 205 10:30" gives "205". An unmarked number of one or two digits, such as an
    // episode field holding just "12", gives no token at all.
    for (auto it = bare.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch number = it.next();
        const qsizetype start = number.capturedStart();
        const qsizetype end = number.capturedEnd();
        const bool colonBefore = start > 0 && text.at(start - 1) == QLatin1Char(':');
        const bool colonAfter = end < text.size() && text.at(end) == QLatin1Char(':');
        if (!colonBefore && !colonAfter)
            return number.captured(0);
    }
    return QString();
}

QStringList Workspaces::cv_coreTokensForProductionEpisodeToken(const QString& production, const QString& episodeToken)
{
    // The order of the removals matters, because each works on the marks that the later ones
    // destroy. "The Long Road Ep 12 10:30 AM" with token "12" loses the time, then "am", then
    // "ep", then "12", and ends as "long" and "road".
    QString text = production.toLower();
    // Times go while their colon is still there; once punctuation is blanked, "10:30" would be
    // left as the two words "10" and "30".
    text = cv_replaceRegexInWith(QStringLiteral("\\d{1,2}:\\d{2}"), text, QStringLiteral(" "));
    text = cv_replaceRegexInWith(QStringLiteral("\\b[ap]\\.?m\\.?\\b"), text, QStringLiteral(" "));
    // The full word goes before the short form, otherwise removing "ep" would leave "isode" behind
    // as a word of the name.
    text = cv_replaceRegexInWith(QStringLiteral("episode"), text, QStringLiteral(" "));
    // Also inside longer words, on both sides alike.
    text = cv_replaceRegexInWith(QStringLiteral("ep#?\\d*"), text, QStringLiteral(" "));
    // The token is escaped because it is used as a pattern. It is removed wherever it stands, so
    // the number counts through the episode weight and not a second time as a shared word.
    if (!episodeToken.isEmpty())
        text = cv_replaceRegexInWith(QRegularExpression::escape(episodeToken), text, QStringLiteral(" "));
    // Everything but plain Latin letters and digits becomes a space, so punctuation and accented
    // letters split a word in two.
    text = cv_replaceRegexInWith(QStringLiteral("[^a-z0-9]"), text, QStringLiteral(" "));

    static const QStringList ignored = {QStringLiteral("the"), QStringLiteral("a"), QStringLiteral("am"),
                                        QStringLiteral("pm"), QStringLiteral("m")};
    QStringList tokens;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        // Single characters are dropped whatever they are, and a repeated word is kept once, in
        // its first place.
        if (word.size() > 1 && !ignored.contains(word) && !tokens.contains(word))
            tokens << word;
    }
    return tokens;
}

int Workspaces::cv_matchScoreForProductionEpisodePdfVsProductionEpisodePdf(const QString& production,
                                                                           const QString& episode, const QString& pdf,
                                                                           const QString& otherProduction,
                                                                           const QString& otherEpisode,
                                                                           const QString& otherPdf)
{
    // The result lies between 0 and 100: up to 50 for the share of common words, 50 for the same
    // episode and 30 for the same script PDF. Equal names without episode or PDF give exactly 50,
    // which is just enough to be offered.
    const QString token = cv_episodeTokenForProductionEpisode(production, episode);
    const QString otherToken = cv_episodeTokenForProductionEpisode(otherProduction, otherEpisode);
    // Both sides need a token to be ruled out. If one side has none, the pair goes on and merely
    // misses the episode weight.
    if (!token.isEmpty() && !otherToken.isEmpty() && token != otherToken)
        return 0;

    const QSet<QString> words = asSet(cv_coreTokensForProductionEpisodeToken(production, token));
    const QSet<QString> otherWords = asSet(cv_coreTokensForProductionEpisodeToken(otherProduction, otherToken));
    double similarity = 0;
    // Common words divided by all different words: {long, road} against {long, road, home} is 2/3,
    // which gives 33 points below. When neither name has a word left, similarity stays 0 and the
    // division is not reached.
    if (!words.isEmpty() || !otherWords.isEmpty()) {
        // QSet's intersect and unite change the set they are called on, so each starts from a
        // copy.
        const qsizetype shared = QSet<QString>(words).intersect(otherWords).size();
        const qsizetype all = QSet<QString>(words).unite(otherWords).size();
        similarity = all > 0 ? static_cast<double>(shared) / static_cast<double>(all) : 0;
    }
    const bool samePdf = !pdf.isEmpty() && !otherPdf.isEmpty() && pdf.compare(otherPdf, Qt::CaseInsensitive) == 0;
    const bool sameEpisode = !token.isEmpty() && token == otherToken;
    // The same episode number alone does not count when the names have words but share none:
    // "Harbor Ep 12" and "Meadow Ep 12" score 0. Only when both names are empty of words does the
    // number stand by itself, with 50.
    const bool counted = similarity > 0 || samePdf || (words.isEmpty() && otherWords.isEmpty() && sameEpisode);
    if (!counted)
        return 0;
    // The three weights can add up to 130, hence the cap. The limit is written as a long because
    // std::min needs both arguments of one type and lround returns long.
    const long score = std::lround(similarity * 50) + (sameEpisode ? 50 : 0) + (samePdf ? 30 : 0);
    return static_cast<int>(std::min(score, 100L));
}

// ---------------------------------------------------------------------------
// Incoming productions and their candidates

QList<IncomingSharedProject> Workspaces::incomingSharedProjectsMetadata()
{
    QList<IncomingSharedProject> incoming;
    // A failed attach ends the method only when no attachment lock is on. Under the lock the file
    // is attached already, and the attach call does nothing. The other methods here that read the
    // file use the same test.
    if (!attachDatabaseWithFilename(QLatin1String(kSharedDataFileName)) && !isAttachmentLocked())
        return incoming;
    // A file without the scenes table still lists its productions, with a scene count of 0. Naming
    // the missing table would make the whole query fail.
    const QString scenes = hasTableInSchema(QStringLiteral("script_scenes"), kAlias)
        ? QStringLiteral("(SELECT COUNT(*) FROM `%1`.`script_scenes` s WHERE s.`project_uuid` = p.`project_uuid`)").arg(kAlias)
        : QStringLiteral("0");
    const auto text = [](const QString& column) {
        return QStringLiteral("COALESCE(p.`%1`, '') as `%1`").arg(column);
    };
    // A column the file lacks is replaced by an empty text under the same alias, so the query
    // stays valid and the field reader finds its key either way.
    QStringList optional;
    for (const char* column : {"episode", "project_name", "pdfScriptName"}) {
        optional << (hasColumnInSchema(QStringLiteral("projects"), QLatin1String(column), kAlias)
                         ? text(QLatin1String(column))
                         : QStringLiteral("'' as `%1`").arg(QLatin1String(column)));
    }
    // The grouping gives one row for each identifier, even if the file holds several rows with it.
    // `projects` and `shots` are taken for granted here; only the scenes table and the three
    // columns above are optional.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT p.`project_uuid`, p.`production`, %1, %2 as `sceneCount`, (SELECT "
                                            "COUNT(*) FROM `%3`.`shots` sh WHERE sh.`project_uuid` = p.`project_uuid`) as "
                                            "`shotCount` FROM `%3`.`projects` p GROUP BY p.`project_uuid` ORDER BY "
                                            "p.`production`")
                                 .arg(optional.join(QStringLiteral(", ")), scenes, kAlias),
                             ResultRowsAsDictionaries);
    for (const QVariant& value : myDao()->theResults()) {
        const QVariantMap row = value.toMap();
        IncomingSharedProject project;
        readProjectFields(row, project);
        incoming << project;
    }
    detachExternalDatabaseAlias(kAlias);
    return incoming;
}

QList<SharedProjectMatchCandidate> Workspaces::matchCandidatesForIncomingProject(const IncomingSharedProject& incoming)
{
    // The same fallback as for the file, but asked of the local schema; nothing in this method
    // needs the file to be attached.
    const QString scenes = hasTableInSchema(QStringLiteral("script_scenes"), QStringLiteral("main"))
        ? QStringLiteral("(SELECT COUNT(*) FROM `main`.`script_scenes` s WHERE s.`project_uuid` = p.`project_uuid`)")
        : QStringLiteral("0");
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT p.`pk`, p.`project_uuid`, p.`production`, COALESCE(p.`episode`, '') as `episode`, "
                       "COALESCE(p.`project_name`, '') as `project_name`, COALESCE(p.`pdfScriptName`, '') as "
                       "`pdfScriptName`, %1 as `sceneCount`, (SELECT COUNT(*) FROM `main`.`shots` sh WHERE "
                       "sh.`project_uuid` = p.`project_uuid`) as `shotCount`, (SELECT MAX(`dateCreated`) FROM "
                       "`main`.`shots` sh WHERE sh.`project_uuid` = p.`project_uuid`) as `lastShotDate` FROM "
                       "`main`.`projects` p")
            .arg(scenes),
        ResultRowsAsDictionaries);
    QList<SharedProjectMatchCandidate> candidates;
    for (const QVariant& value : myDao()->theResults()) {
        const QVariantMap row = value.toMap();
        SharedProjectMatchCandidate candidate;
        // The row number is what tells local projects apart; unlike the incoming query, this one
        // is not grouped, so each local row is judged by itself.
        candidate.pk = row.value(QStringLiteral("pk")).toLongLong();
        readProjectFields(row, candidate);
        // A project without takes has NULL here, which reads as 0.
        candidate.lastShotDate = row.value(QStringLiteral("lastShotDate")).toDouble();
        // Two projects that both lack an identifier must not pass as the same one, hence the test
        // for empty. An equal identifier settles the match without a look at names, so a renamed
        // production is still found.
        if (!incoming.project_uuid.isEmpty() && incoming.project_uuid == candidate.project_uuid) {
            candidate.score = 100;
            candidate.isExactUUID = true;
        } else {
            candidate.score = cv_matchScoreForProductionEpisodePdfVsProductionEpisodePdf(
                incoming.production, incoming.episode, incoming.pdfScriptName, candidate.production, candidate.episode,
                candidate.pdfScriptName);
            if (candidate.score < kCandidateScore)
                continue;
        }
        candidates << candidate;
    }
    // Best score first, and equal scores keep the order of the query. A name match can reach 100
    // as well, so the exact one is not sure to be first; isExactUUID tells it apart.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& one, const auto& other) { return one.score > other.score; });
    return candidates;
}

// ---------------------------------------------------------------------------
// Pre-checks

QStringList Workspaces::cv_localProjectNamesNeedingDecimalSwitchForSharedProjects(const QStringList& projectNames)
{
    QStringList names;
    if (!attachDatabaseWithFilename(QLatin1String(kSharedDataFileName)) && !isAttachmentLocked())
        return names;
    // Comes before the identifiers are looked up, in the same order as in the import, so that the
    // check and the later import see the same productions.
    cv_applyMatchResolutionsInAttachedSharedDB();
    const bool fileHasScales = hasColumnInSchema(QStringLiteral("projects"), QStringLiteral("shootDayScale"), kAlias);
    for (const QString& uuid : cv_incomingProjectUUIDsForProjectNames(projectNames)) {
        doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk`, IFNULL(`production`, '') FROM `main`.`projects` WHERE "
                                                "`project_uuid` = '%1' LIMIT 1")
                                     .arg(escape_str(uuid)),
                                 ResultRowsAsArrays);
        // No local row gives an empty list and the number 0, so an incoming production that is new
        // here is skipped: there is nothing local to switch.
        const QVariantList local = myDao()->theResults().value(0).toList();
        const qint64 localID = local.value(0).toLongLong();
        if (localID <= 0 || !fileHasScales)
            continue;
        const qint64 incoming = cv_incomingShootDayScaleForProjectUUID(uuid);
        // A name is listed only if the local scale is 1, the incoming one is not, and the incoming
        // days are not whole in that scale. The days are looked up last, only when the two cheaper
        // tests have passed.
        if (localShootDayScaleForProjectID(localID) == 1 && incoming != 1
            && !cv_incomingDaysAreWholeForProjectUUIDScale(uuid, incoming))
            names << local.value(1).toString();
    }
    detachExternalDatabaseAlias(kAlias);
    return names;
}

SharedPagesPreCheck Workspaces::cv_takesWithDifferentPagesForSharedProjects(const QStringList& projectNames)
{
    SharedPagesPreCheck answer;
    if (!attachDatabaseWithFilename(QLatin1String(kSharedDataFileName)) && !isAttachmentLocked())
        return answer;
    cv_applyMatchResolutionsInAttachedSharedDB();
    const QStringList uuids = cv_incomingProjectUUIDsForProjectNames(projectNames);
    if (!uuids.isEmpty() && hasColumnInSchema(QStringLiteral("shots"), QStringLiteral("scriptPageStr"), kAlias)) {
        // The condition is built from the same two helpers as the page step of the merge refresh,
        // so the number told to the user and the rows the merge would change follow one definition
        // of a differing page.
        answer.count = cv_countMainShotsWhere(
            WorkspacesSupport::pageDiffersFromTwinCondition(WorkspacesSupport::sharedTwinTakeClause(uuids)));
    }
    // Asked separately from the page count, so the sender can be known even when no page differs.
    // Without the column or a row the name stays empty.
    if (hasColumnInSchema(QStringLiteral("workspace"), QStringLiteral("creatorName"), kAlias)) {
        doQueryAndFetchResultsAs(QStringLiteral("SELECT IFNULL(`creatorName`,'') FROM `%1`.`workspace` LIMIT 1").arg(kAlias),
                                 ResultSingleColumnValues);
        answer.sender = myDao()->theResults().value(0).toString().trimmed();
    }
    detachExternalDatabaseAlias(kAlias);
    VELL_LOG(QStringLiteral("[SHARE-DIAG] merge pre-check: %1 of our take(s) have a different page in the share from '%2'")
                 .arg(answer.count)
                 .arg(answer.sender));
    return answer;
}
