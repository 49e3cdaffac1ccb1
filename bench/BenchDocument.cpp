/*
 * Turns a plan of clips into an FCPXML document inside a bundle folder. writeBundle walks the clip
 * list twice: first for the resources, where each clip becomes an asset after the two formats,
 * then for the library, where the clips of a day share an event. Only a clip's position in the
 * list ties its two elements together, since the asset id is made from it, so both passes must run
 * over the same list in the same order. A separate lookup finds the XML file behind a bundle or a
 * plain file path.
 */
#include "BenchDocument.h"

#include "BenchPlan.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace {

// The formats take ids r1 and r2, so asset ids have to start at r3.
const QString kFormat25 = QStringLiteral("r1");
const QString kFormat2997 = QStringLiteral("r2");

// The MD5 of the text as 32 uppercase hex digits. Equal texts give equal ids on every run, so
// distinct items need distinct texts.
QString uidFor(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// A rational time of whole frames: 100/2500 s a frame at 25 fps, 1001/30000 s at 29.97.
QString timeForFrames(qint64 frames, bool dropFrame)
{
    // 250 frames at 25 fps give 25000/2500s, which is 10 s; 30 frames at 29.97 give 30030/30000s,
    // which is 1.001 s. Integers keep the fraction exact.
    return dropFrame ? QStringLiteral("%1/30000s").arg(frames * 1001) : QStringLiteral("%1/2500s").arg(frames * 100);
}

// "2026-03-02 19:00:00 +0100": the evening of the shooting day in local time.
QString modDateForDay(const QDate& day)
{
    const QDateTime evening(day, QTime(19, 0));
    // The offset is that of the shooting day's evening, so it follows summer time on that date.
    // The sign is written apart from the digits, hence the absolute value: 19800 s gives 330
    // minutes and so +0530.
    const int offset = evening.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return evening.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QStringLiteral("%1%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

void writeFormat(QXmlStreamWriter& xml, const QString& id, const QString& name, const QString& frameDuration)
{
    xml.writeEmptyElement(QStringLiteral("format"));
    xml.writeAttribute(QStringLiteral("id"), id);
    xml.writeAttribute(QStringLiteral("name"), name);
    xml.writeAttribute(QStringLiteral("frameDuration"), frameDuration);
    xml.writeAttribute(QStringLiteral("width"), QStringLiteral("1920"));
    xml.writeAttribute(QStringLiteral("height"), QStringLiteral("1080"));
    xml.writeAttribute(QStringLiteral("colorSpace"), QStringLiteral("1-1-1 (Rec. 709)"));
}

// Clip 0 gets r3, clip 1 gets r4. The asset and its asset-clip both take the id from here, which
// keeps the reference valid.
QString assetIDFor(int clipIndex)
{
    return QStringLiteral("r%1").arg(clipIndex + 3);
}

void writeAsset(QXmlStreamWriter& xml, const BenchClip& clip, int clipIndex, BenchDocument::MediaSignatures signatures)
{
    const QString uid = uidFor(clip.name);
    xml.writeStartElement(QStringLiteral("asset"));
    xml.writeAttribute(QStringLiteral("id"), assetIDFor(clipIndex));
    xml.writeAttribute(QStringLiteral("name"), clip.name);
    xml.writeAttribute(QStringLiteral("uid"), uid);
    xml.writeAttribute(QStringLiteral("start"), timeForFrames(clip.startFrame, clip.dropFrame));
    xml.writeAttribute(QStringLiteral("duration"), timeForFrames(clip.durationFrames, clip.dropFrame));
    xml.writeAttribute(QStringLiteral("hasVideo"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("format"), clip.dropFrame ? kFormat2997 : kFormat25);
    xml.writeAttribute(QStringLiteral("hasAudio"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("videoSources"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("audioSources"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("audioChannels"), QStringLiteral("2"));
    xml.writeAttribute(QStringLiteral("audioRate"), QStringLiteral("48000"));

    xml.writeEmptyElement(QStringLiteral("media-rep"));
    xml.writeAttribute(QStringLiteral("kind"), QStringLiteral("original-media"));
    if (signatures == BenchDocument::MediaSignatures::Signed)
        xml.writeAttribute(QStringLiteral("sig"), uid);
    // To arg(), %20 also reads as place marker 20, and the lowest number is replaced first. Two
    // calls use up %1 and %2 and leave the escaped spaces alone; a third would overwrite them. Day
    // index 0 with clip A001C001 ends in Day%2001/A001C001.mov.
    xml.writeAttribute(QStringLiteral("src"), QStringLiteral("file:///Volumes/Media/Harbour%20Lights/Day%20%1/%2.mov")
                                                  .arg(clip.dayIndex + 1, 2, 10, QLatin1Char('0'))
                                                  .arg(clip.name));

    xml.writeStartElement(QStringLiteral("metadata"));
    xml.writeEmptyElement(QStringLiteral("md"));
    xml.writeAttribute(QStringLiteral("key"), QStringLiteral("com.apple.proapps.studio.reel"));
    // The reel is the name up to the C: A001C001 gives A001.
    xml.writeAttribute(QStringLiteral("value"), clip.name.left(4));
    xml.writeEmptyElement(QStringLiteral("md"));
    xml.writeAttribute(QStringLiteral("key"), QStringLiteral("com.apple.proapps.mio.ingestDate"));
    xml.writeAttribute(QStringLiteral("value"), modDateForDay(clip.day));
    xml.writeEndElement(); // metadata
    xml.writeEndElement(); // asset
}

void writeAssetClip(QXmlStreamWriter& xml, const BenchClip& clip, int clipIndex)
{
    xml.writeEmptyElement(QStringLiteral("asset-clip"));
    xml.writeAttribute(QStringLiteral("ref"), assetIDFor(clipIndex));
    xml.writeAttribute(QStringLiteral("name"), clip.name);
    xml.writeAttribute(QStringLiteral("start"), timeForFrames(clip.startFrame, clip.dropFrame));
    xml.writeAttribute(QStringLiteral("duration"), timeForFrames(clip.durationFrames, clip.dropFrame));
    xml.writeAttribute(QStringLiteral("format"), clip.dropFrame ? kFormat2997 : kFormat25);
    xml.writeAttribute(QStringLiteral("tcFormat"), clip.dropFrame ? QStringLiteral("DF") : QStringLiteral("NDF"));
    xml.writeAttribute(QStringLiteral("modDate"), modDateForDay(clip.day));
    xml.writeAttribute(QStringLiteral("audioRole"), QStringLiteral("dialogue"));
}

} // namespace

namespace BenchDocument {

QString writeBundle(const BenchPlan& plan, const QString& folder, const QString& name, MediaSignatures signatures)
{
    const QString bundle = QDir(folder).filePath(name + QStringLiteral(".fcpxmld"));
    if (!QDir().mkpath(bundle))
        return QString();
    // The data goes to a temporary file until commit(), so a failed write leaves no partial
    // Info.fcpxml, though the bundle folder stays.
    QSaveFile file(QDir(bundle).filePath(QStringLiteral("Info.fcpxml")));
    if (!file.open(QIODevice::WriteOnly))
        return QString();

    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE fcpxml>"));
    xml.writeStartElement(QStringLiteral("fcpxml"));
    xml.writeAttribute(QStringLiteral("version"), QString::fromLatin1(kVersion));

    xml.writeStartElement(QStringLiteral("resources"));
    writeFormat(xml, kFormat25, QStringLiteral("FFVideoFormat1080p25"), QStringLiteral("100/2500s"));
    writeFormat(xml, kFormat2997, QStringLiteral("FFVideoFormat1080p2997"), QStringLiteral("1001/30000s"));
    const QList<BenchClip>& clips = plan.clips();
    for (int i = 0; i < clips.size(); ++i)
        writeAsset(xml, clips.at(i), i, signatures);
    xml.writeEndElement(); // resources

    xml.writeStartElement(QStringLiteral("library"));
    xml.writeAttribute(QStringLiteral("location"), QStringLiteral("file:///Users/editor/Movies/Harbour%20Lights.fcpbundle/"));
    for (int i = 0; i < clips.size(); ++i) {
        const BenchClip& clip = clips.at(i);
        // The plan lists clips day by day, so index 0 marks a new day. With 251 clips, clip 0
        // opens Day 01, and clip 250 closes it and opens Day 02.
        if (clip.indexInDay == 0) {
            if (i > 0)
                xml.writeEndElement(); // event
            xml.writeStartElement(QStringLiteral("event"));
            xml.writeAttribute(QStringLiteral("name"), QStringLiteral("Day %1").arg(clip.dayIndex + 1, 2, 10, QLatin1Char('0')));
            xml.writeAttribute(QStringLiteral("uid"), uidFor(QStringLiteral("event %1").arg(clip.dayIndex)));
        }
        writeAssetClip(xml, clip, i);
    }
    // The loop leaves the last event open. With no clips there is none, and this call would close
    // the library instead.
    if (!clips.isEmpty())
        xml.writeEndElement(); // event
    xml.writeEndElement(); // library
    xml.writeEndElement(); // fcpxml
    xml.writeEndDocument();
    return !xml.hasError() && file.commit() ? bundle : QString();
}

QString xmlFileOfItem(const QString& itemPath)
{
    // Cleaning drops a trailing slash. A path that is not an existing folder, even a missing one,
    // is answered as a file.
    const QString cleaned = QDir::cleanPath(itemPath);
    if (QFileInfo(cleaned).isDir())
        return QDir(cleaned).filePath(QStringLiteral("Info.fcpxml"));
    return cleaned;
}

} // namespace BenchDocument
