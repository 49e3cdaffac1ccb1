#include "MainRoadLog.h"

#include "Clips.h"
#include "VellUtilsTimecode.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

qint64 matchTypeOf(const QString& kind, const QString& text)
{
    if (kind == QLatin1String("tolvane_L"))
        return 1;
    if (kind == QLatin1String("tolvane_P"))
        return 2;
    if (kind == QLatin1String("tolvane_A"))
        return 3;
    if (kind == QLatin1String("tolvane_T"))
        return 4;
    if (kind == QLatin1String("tolvane_F"))
        return text == QLatin1String("Reject") ? 6 : 5;
    if (kind == QLatin1String("tolvane_R"))
        return 6;
    if (kind == QLatin1String("tolvane_M"))
        return 7;
    return 0;
}

bool isPlannable(const ClipFacts& clip)
{
    // The topic note runs five seconds past the clip's end: all of it stays
    // inside the clip's day.
    return clip.fps > 0 && ClipRate::of(clip).nominal > 0 && clip.matchDate >= 0
        && clip.duration >= MainRoadLog::kShortestPlannedClip && clip.startTC >= 0
        && clip.startTC + clip.duration + 10 <= 86400;
}

// The clips that get a log, in store order: those that overlap none chosen
// before them first, then the others, at most kMostPlannedClips. Every note
// also matches the clips it overlaps, so a long document whose clips share
// one stretch of time keeps its match table small.
QList<int> clipsToPlan(const QList<ClipFacts>& clips)
{
    QList<int> chosen;
    const auto overlapsChosen = [&](const ClipFacts& clip) {
        return std::any_of(chosen.cbegin(), chosen.cend(), [&](int other) {
            return clips.at(other).start() < clip.end() && clip.start() < clips.at(other).end();
        });
    };
    for (const bool apart : {true, false}) {
        for (int index = 0; index < clips.size() && chosen.size() < MainRoadLog::kMostPlannedClips; ++index) {
            const ClipFacts& clip = clips.at(index);
            if (!chosen.contains(index) && isPlannable(clip) && (!apart || !overlapsChosen(clip)))
                chosen << index;
        }
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

} // namespace

QDate ClipFacts::day() const
{
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(matchDate * 1000))).date();
}

QList<ClipFacts> ClipFacts::readFromStore(Clips& clips)
{
    QList<ClipFacts> facts;
    for (const QVariant& id : clips.idsForClipsSortedByAscending(QStringLiteral("pk"), true)) {
        clips.openWithIntegerID(id.toLongLong());
        ClipFacts clip;
        clip.pk = clips.pk();
        clip.assetID = clips.asset_id_str();
        clip.mediaFilename = clips.mediaFilename();
        clip.matchDate = clips.matchDate();
        clip.startTC = clips.startTC();
        clip.duration = clips.duration();
        clip.fps = clips.fps();
        clip.dropFrame = clips.dropFrame();
        clip.multicam = clips.multicamType() == Clips::MulticamClip;
        clip.audio = clips.isAudioClip();
        facts << clip;
    }
    return facts;
}

ClipRate ClipRate::of(const ClipFacts& clip)
{
    ClipRate rate;
    rate.fps = clip.fps;
    rate.dropFrame = clip.dropFrame;
    const VellUtils::FrameRateInfo info = VellUtils::frameRateInfoForFPS(clip.fps);
    if (info.rateNumerator > 0) {
        rate.frameNumerator = info.rateDenominator;
        rate.frameDenominator = info.rateNumerator;
    }
    rate.nominal = static_cast<qint64>(std::llround(info.nominal));
    return rate;
}

QString ClipRate::rateText() const
{
    return VellUtils::stringForFPS(fps);
}

std::optional<QString> ClipRate::timecodeForFrame(qint64 frame) const
{
    const double seconds = double(frame) * double(frameNumerator) / double(frameDenominator);
    const QString timecode = VellUtils::stringFromTimeWithColonsFPSDropFrame(seconds, true, fps, dropFrame);
    if (VellUtils::frameNumberForTimecodeStrFPSDropFrame(timecode, fps, dropFrame) != frame)
        return std::nullopt;
    return timecode;
}

FrameLabel ClipRate::labelForSecondsOfDay(double seconds) const
{
    FrameLabel label;
    label.timecode = VellUtils::stringFromTimeWithColonsFPSDropFrame(seconds, true, fps, dropFrame);
    label.frames = VellUtils::frameNumberForTimecodeStrFPSDropFrame(label.timecode, fps, dropFrame);
    return label;
}

MainRoadLog MainRoadLog::planFor(const QList<ClipFacts>& clips, const QString& production)
{
    MainRoadLog log;
    log.production = production;
    log.projectUUID = QStringLiteral("PROJ-E2E");

    for (const int index : clipsToPlan(clips)) {
        const ClipFacts& clip = clips.at(index);
        const ClipRate rate = ClipRate::of(clip);
        const QDate day = clip.matchDate > 0 ? clip.day() : dayForUndatedClips();
        const qint64 first = rate.labelForSecondsOfDay(clip.startTC).frames;
        const qint64 length = static_cast<qint64>(std::floor(clip.duration * double(rate.frameDenominator)
                                                                 / double(rate.frameNumerator) + 1e-6));
        const qint64 last = rate.labelForSecondsOfDay(clip.startTC + clip.duration).frames;
        const auto at = [&](double fraction) { return first + static_cast<qint64>(std::floor(fraction * double(length))); };

        const int n = static_cast<int>(log.plannedClips.size()) + 1;
        const QString fpsText = rate.rateText();
        bool usable = rate.timecodeForFrame(first).has_value() && rate.timecodeForFrame(last).has_value();

        const auto makeNote = [&](const QString& uuid, const char* kind, const QString& text, qint64 in,
                                  std::optional<qint64> out) {
            PlannedNote note;
            note.uuid = uuid;
            note.kind = QLatin1String(kind);
            note.text = text;
            note.clip = index;
            note.frameIn = in;
            const std::optional<QString> inText = rate.timecodeForFrame(in);
            usable = usable && inText.has_value();
            note.timecode = inText.value_or(QString());
            note.start = CompanionLogBuilder::momentOf(day, note.timecode, fpsText, clip.dropFrame);
            if (out) {
                note.frameOut = *out;
                const std::optional<QString> outText = rate.timecodeForFrame(*out);
                usable = usable && outText.has_value();
                note.timecodeOut = outText.value_or(QString());
                note.end = CompanionLogBuilder::momentOf(day, note.timecodeOut, fpsText, clip.dropFrame);
            }
            note.matchType = matchTypeOf(note.kind, note.text);
            return note;
        };

        const QString number = QString::number(n);
        Carrier carrier{QStringLiteral("CARRIER-%1").arg(number), fpsText, clip.dropFrame, day};
        QList<PlannedNote> timed{
            makeNote(QStringLiteral("NOTE-%1-L").arg(number), "tolvane_L", QStringLiteral("Pier %1").arg(number), at(0),
                     at(0.95)),
            makeNote(QStringLiteral("NOTE-%1-P").arg(number), "tolvane_P", QStringLiteral("Ana %1").arg(number), at(0.1),
                     at(0.5)),
            makeNote(QStringLiteral("NOTE-%1-A").arg(number), "tolvane_A", QStringLiteral("Walk %1").arg(number), at(0.3),
                     at(0.7)),
            makeNote(QStringLiteral("NOTE-%1-T").arg(number), "tolvane_T", QStringLiteral("Tide %1").arg(number),
                     at(0.45), last + 5 * rate.nominal),
            makeNote(QStringLiteral("NOTE-%1-M").arg(number), "tolvane_M", QStringLiteral("Gull %1").arg(number),
                     at(0.25), at(0.25) + rate.nominal),
            makeNote(QStringLiteral("NOTE-%1-F").arg(number), "tolvane_F", QStringLiteral("Favorite"), at(0.2), at(0.4)),
            makeNote(QStringLiteral("NOTE-%1-R").arg(number), "tolvane_R", QStringLiteral("Reject"), at(0.8), at(0.9)),
        };

        PlannedTake take;
        if (!clip.multicam) {
            take.uuid = QStringLiteral("TAKE-%1").arg(number);
            take.scene = QStringLiteral("Sc%1").arg(number);
            take.take = QString::number(n + 1);
            take.roll = QStringLiteral("R%1").arg(number);
            take.soundRoll = QStringLiteral("SR%1").arg(number);
            take.cameraModel = QStringLiteral("Harbour Cam %1").arg(number);
            take.geoAddress = QStringLiteral("%1 Quay Road").arg(number);
            take.title = QStringLiteral("Title %1").arg(number);
            take.keywordNote = QStringLiteral("kw%1 harbour").arg(number);
            take.fps = fpsText;
            take.dropFrame = clip.dropFrame;
            take.timecodeIn = rate.timecodeForFrame(first).value_or(QString());
            take.timecodeOut = rate.timecodeForFrame(last).value_or(QString());
            take.start = CompanionLogBuilder::momentOf(day, take.timecodeIn, fpsText, clip.dropFrame);
            take.end = CompanionLogBuilder::momentOf(day, take.timecodeOut, fpsText, clip.dropFrame);
            take.clip = index;
            take.notes = {
                makeNote(QStringLiteral("NOTE-%1-BOOM").arg(number), "text", QStringLiteral("Boom %1").arg(number),
                         at(0.5), std::nullopt),
                makeNote(QStringLiteral("NOTE-%1-CLAP").arg(number), "text", QStringLiteral("Clap %1").arg(number),
                         at(0.6), at(0.65)),
            };
        }
        if (!usable)
            continue; // a timecode that does not read back: reported by the rate tests, not here

        log.plannedClips << index;
        log.m_carriers << carrier;
        for (const PlannedNote& note : timed) {
            log.timedNotes << note;
            log.m_noteCarrier << carrier.uuid;
        }
        if (!take.uuid.isEmpty())
            log.takes << take;
    }
    return log;
}

CompanionLogBuilder MainRoadLog::builder() const
{
    CompanionLogBuilder log;
    log.addProject(projectUUID, production);
    for (const PlannedTake& planned : takes) {
        CompanionLogBuilder::Take& take = log.addTake(planned.uuid, projectUUID);
        take.scene = planned.scene;
        take.take = planned.take;
        take.cam = planned.cam;
        take.fps = planned.fps;
        take.dropFrame = planned.dropFrame;
        take.timecodeIn = planned.timecodeIn;
        take.timecodeOut = planned.timecodeOut;
        take.day = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(planned.start * 1000))).date();
        take.more = {{QStringLiteral("roll"), planned.roll},
                     {QStringLiteral("sound_roll"), planned.soundRoll},
                     {QStringLiteral("cameraModel"), planned.cameraModel},
                     {QStringLiteral("geoAddress"), planned.geoAddress},
                     {QStringLiteral("title"), planned.title},
                     {QStringLiteral("circledTake"), true}};
        // Keyword notes carry no time.
        CompanionLogBuilder::Note& keywords = log.addNote(planned.uuid + QStringLiteral("-KW"), planned.uuid);
        keywords.kind = QStringLiteral("keywords");
        keywords.note = planned.keywordNote;
        keywords.day = QDate();
        for (const PlannedNote& plannedNote : planned.notes) {
            CompanionLogBuilder::Note& note = log.addNote(plannedNote.uuid, planned.uuid);
            note.kind = plannedNote.kind;
            note.note = plannedNote.text;
            note.day = take.day;
            note.timecode = plannedNote.timecode;
            note.timecodeOut = plannedNote.timecodeOut;
        }
    }
    for (const Carrier& carrier : m_carriers) {
        CompanionLogBuilder::Take& take = log.addTake(carrier.uuid, projectUUID);
        take.cam = QStringLiteral("Vividodi");
        take.fps = carrier.fps;
        take.dropFrame = carrier.dropFrame;
        take.day = carrier.day;
    }
    for (int i = 0; i < timedNotes.size(); ++i) {
        const PlannedNote& planned = timedNotes.at(i);
        CompanionLogBuilder::Note& note = log.addNote(planned.uuid, m_noteCarrier.at(i));
        note.kind = planned.kind;
        note.note = planned.text;
        note.day = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(planned.start * 1000))).date();
        note.timecode = planned.timecode;
        note.timecodeOut = planned.timecodeOut;
    }
    return log;
}

QList<ExpectedClipMatches> MainRoadLog::expectedMatches(const QList<ClipFacts>& clips,
                                                        const std::optional<DayWindow>& window) const
{
    QList<ExpectedClipMatches> all;
    for (const ClipFacts& clip : clips) {
        ExpectedClipMatches matches;
        const double start = clip.start();
        const double end = clip.end();
        const bool insideDay = !window || (start >= window->start && end <= window->end);
        if (!clip.multicam && insideDay) {
            for (int i = 0; i < takes.size(); ++i) {
                const PlannedTake& take = takes.at(i);
                if (std::fabs(take.start - start) <= kTolerance && std::fabs(take.end - end) <= kTolerance)
                    matches.takes << i;
            }
        }
        for (int i = 0; i < timedNotes.size(); ++i) {
            const PlannedNote& note = timedNotes.at(i);
            const bool overlaps = note.start <= end && (note.end > start || (note.end == 0 && note.start >= start));
            const bool inWindow = !window || (note.start >= window->start && note.end <= window->end);
            if (note.text.isEmpty() || !overlaps || !inWindow)
                continue;
            ExpectedNoteMatch match;
            match.note = i;
            match.matchType = note.matchType;
            match.start = note.start > start ? note.start : start;
            match.end = (note.end > end || note.end <= 0) ? end : note.end;
            matches.notes << match;
        }
        all << matches;
    }
    return all;
}
