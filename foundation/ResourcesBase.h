#pragma once

// A record of a table that lists named resources: each row pairs an internal
// name (a file name or a key) with the name shown to the user. Row layout of
// a plain resource table: pk, filename, guiname.

#include "VellActiveRecord.h"

class ResourcesBase : public VellActiveRecord
{
public:
    void nuInstance() override;
    void loadFieldMembers() override;

    QString filename() const { return m_filename; }
    void setFilename(const QString& v) { m_filename = v; }
    QString guiname() const { return m_guiname; }
    void setGuiname(const QString& v) { m_guiname = v; }

    QVariantList fileNamesArray();
    QVariantList guiNamesArray();
    QVariantList arrayForField(const QString& column);
    QVariantList arrayForFieldSortBy(const QString& column, const QString& sortColumn);
    QString fileNameForGuiName(const QString& guiName);
    QString guiNameForFileName(const QString& fileName);
    QString flatDataForQuery(const QString& sql);
    // Loads the row of that internal name; false and the current row kept
    // when no row holds it.
    bool openWithFilename(const QString& fileName);
    // Kept for callers of the original interface: never finds anything.
    static qsizetype indexOfImageNamedInArray(const QString& name, const QStringList& names);

private:
    QString m_filename;
    QString m_guiname;
};
