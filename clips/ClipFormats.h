#pragma once

// The formats of the FCPXML document imported last: one row of
// `clip_formats` per `format` element, with the frame rate read from its
// frame duration and its attributes as the writer gives them back.

#include "VellActiveRecord.h"

#include <QString>
#include <QVariantMap>

class ClipFormats : public VellActiveRecord
{
public:
    static constexpr const char* kTableName = "clip_formats";
    // The rate of a format the store does not know.
    static constexpr double kUnknownFormatFps = 30.0;

    static const QStringList& columnNames();
    static const QString& createTableSql();

    void wakeFromInit() override;
    void nuInstance() override;
    void loadFieldMembers() override;
    void save() override;

    // The rate of the oldest row with that id, at single precision; 30 when
    // no row has it.
    double fpsForFormatIDstr(const QString& formatID);
    double firstValidFps();
    // Formats without a rate take the smallest valid one of the others.
    void sanityCheckData();

    double fps() const { return m_fps; }
    void setFps(double v) { m_fps = v; }
    QString format_id_str() const { return m_format_id_str; }
    void setFormat_id_str(const QString& v) { m_format_id_str = v; }
    QVariantMap attribsDict() const { return m_attribsDict; }
    void setAttribsDict(const QVariantMap& v) { m_attribsDict = v; }

private:
    double m_fps = 0;
    QString m_format_id_str;
    QVariantMap m_attribsDict;
};
