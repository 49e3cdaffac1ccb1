#pragma once

// Finds dates in free text, as the platform's data detectors do for the
// FCPXML reader's "modDate" texts and for typed call times.
//
// It reads, anywhere in the text:
// - "2024-05-17 18:17:39 +0800" and "2024-05-17 6:17:39 PM +0800" (FCPXML),
// - ISO 8601: "2024-05-17", "2024-05-17T18:17:39", with fractions and "Z"
//   or "+08:00",
// - numeric dates in the order of the locale's short date ("05/17/2024" in
//   en_US, "17.05.2024" in de_DE, with "/", "." or "-"),
// - written months of the locale and of English ("May 17, 2024",
//   "17 May 2024", "17. Mai 2024", "Fri, 17 May 2024"),
// each optionally followed by a time ("18:17", "6:17:39 PM") and an offset.
// A time without an offset is local time; missing time fields are 0.

#include <QString>

#include <optional>

namespace DateDetector {

struct Match {
    qsizetype position = 0;
    qsizetype length = 0;
    double secondsSince1970 = 0;
};

// The first date in the text (by position); nothing when none is found.
// localeName empty means the application's current locale.
std::optional<Match> firstMatch(const QString& text, const QString& localeName = QString());

} // namespace DateDetector
