#pragma once

// Property lists (XML or binary) as Qt values. Settings files, backups,
// resource lists and caches are property lists, as files from the
// original platform are; this layer reads either form and writes the one
// asked for.
//
// Mapping: dict ⇄ QVariantMap, array ⇄ QVariantList, string ⇄ QString,
// integer ⇄ qint64, real ⇄ double, boolean ⇄ bool, date ⇄ QDateTime (UTC),
// data ⇄ QByteArray. Other Qt values are written as their text.
//
// A property list may come from outside (a backup, a file to import), so
// reading is bounded: a file larger than kMaxBytes, one that nests values
// deeper than kMaxDepth, or a binary one whose shared values would unfold
// into more than kMaxValues is refused before the plist library parses it
// (the library and the conversion to Qt values recurse once per level, and
// a binary list's references can make a small file unfold into a huge one).

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace PlistFile {

enum class Format { Xml, Binary };

// Real settings, caches and resource lists are a few kilobytes, nest a
// handful of levels and hold a few thousand values.
inline constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
// Values on the way from the top value to the deepest one, both counted.
inline constexpr int kMaxDepth = 64;
inline constexpr qint64 kMaxValues = 1'000'000;

// Why a read gave no value.
enum class Problem {
    None,
    Unreadable, // missing, or not a file that opens
    TooLarge,   // more than kMaxBytes, or unfolding into more than kMaxValues
    TooDeep,    // nested deeper than kMaxDepth
    NotAPlist,  // neither form, or a damaged one
};

// Parses XML or binary plist bytes; an invalid QVariant when they are
// neither or exceed the limits, with the reason in *problem when asked.
QVariant fromData(const QByteArray& bytes, Problem* problem = nullptr);
QByteArray toData(const QVariant& value, Format format = Format::Xml);

// Reads the file at path; an invalid QVariant when it is missing, too large
// or not a plist, with the reason in *problem when asked.
QVariant read(const QString& path, Problem* problem = nullptr);

// Writes atomically (a sibling, then rename); false when it could not.
bool write(const QString& path, const QVariant& value, Format format = Format::Xml);

} // namespace PlistFile
