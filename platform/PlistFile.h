#pragma once

// Property lists (XML or binary) as Qt values. Settings files, backups,
// resource lists and caches are property lists, as files from the
// original platform are; this layer reads either form and writes the one
// asked for.
//
// Mapping: dict ⇄ QVariantMap, array ⇄ QVariantList, string ⇄ QString,
// integer ⇄ qint64, real ⇄ double, boolean ⇄ bool, date ⇄ QDateTime (UTC),
// data ⇄ QByteArray. Other Qt values are written as their text.

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace PlistFile {

enum class Format { Xml, Binary };

// Parses XML or binary plist bytes; an invalid QVariant when they are neither.
QVariant fromData(const QByteArray& bytes);
QByteArray toData(const QVariant& value, Format format = Format::Xml);

// Reads the file at path; an invalid QVariant when it is missing or not a plist.
QVariant read(const QString& path);

// Writes atomically (a sibling, then rename); false when it could not.
bool write(const QString& path, const QVariant& value, Format format = Format::Xml);

} // namespace PlistFile
