#pragma once

// Writes the benchmark's FCPXML document: an ".fcpxmld" bundle as the
// editing application exports it for recent versions, with the two formats,
// one asset per clip holding its media in a media-rep, and one event per
// shooting day whose asset-clips carry the day in "modDate".

#include <QString>

class BenchPlan;

namespace BenchDocument {

constexpr const char* kVersion = "1.13";

// Whether each media-rep carries its asset's uid as its signature, as the
// editing application writes it, or none, as older and hand-made documents
// do (the asset's representation is then the one inside it).
enum class MediaSignatures { Signed, Unsigned };

// Makes "<folder>/<name>.fcpxmld"; answers its path, or an empty text when
// it could not be written.
QString writeBundle(const BenchPlan& plan, const QString& folder, const QString& name,
                    MediaSignatures signatures = MediaSignatures::Signed);

// The XML file of a document item: "Info.fcpxml" inside a bundle, or the
// file itself.
QString xmlFileOfItem(const QString& itemPath);

} // namespace BenchDocument
