#pragma once

// Writes the clip store back out as an FCPXML document. The conversions
// between clip times and FCPXML texts, and the rules that give a sequence
// its format, audio rate and conform rate, are small pure operations of
// their own.

#include <QString>
#include <QVariantMap>
#include <QtGlobal>

#include <optional>

class FCPXMLWriter
{
public:
    // The version written on the root element.
    QString fcpxmlVersionStr() const { return m_fcpxmlVersionStr; }
    void setFcpxmlVersionStr(const QString& version) { m_fcpxmlVersionStr = version; }

    // Seconds of the day as an FCPXML time on whole frames of the rate; the
    // seconds wrap at one day first.
    static QString fcpxStringForSecondsFPSDropFrame(double seconds, double fps, bool dropFrame);
    static qint64 framesForSecondsFPSDropFrame(double seconds, double fps, bool dropFrame);

    // Parts of a time text; a text that is not "numerator/denominator" gives
    // its leading number as seconds and 0 for the two parts.
    static double secondsFromFcpxTimeStr(const QString& text);
    static qint64 numeratorFromFcpxTimeStr(const QString& text);
    static qint64 denomenatorFromFcpxTimeStr(const QString& text);

    // The sequence format that goes beside a clip format without a name and
    // without a colour space (id newID); nothing when the clip format needs
    // none or no standard format fits it.
    std::optional<QVariantMap> sequenceFormatAttribsForClipFormatAttribsNewID(
        const QVariantMap& clipFormatAttribs, const QString& newID) const;

    static QString sequenceAudioRateStrForAssetAudioRateStr(const QString& assetAudioRate);
    static QString conformRateStringForFPS(double fps);

private:
    QString m_fcpxmlVersionStr;
};
