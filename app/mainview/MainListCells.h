#pragma once

// What each cell of the main window's log and clip lists shows, from the
// stored values of its row. Pure functions over plain values, so each rule
// (the kind texts, the one-line content, the day range, the drop-frame
// semicolon, the 30 shown for a missing rate, the "+" and "-" of text notes,
// the colour swatch) is tested without a window.

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace MainListCells {

// The stored values of one log row (a take, or a note with its take).
struct LogCellValues {
    bool exists = false;  // the row's record was found
    bool isShot = false;
    bool hasTake = false; // a take: itself; a note: its take is stored
    QString kind;         // a note's kind
    QString content;      // a take's picture file name, a note's text
    QString colorName;    // a note's colour
    double dateCreated = 0;
    double dateOut = 0;
    QString timecodeIn;   // a take's timecodeIn, a note's timecode
    QString timecodeOut;
    QString fps;          // the take's rate text (a note's take's)
    bool dropFrame = false;
    qint64 matchCount = 0;     // of the take or of the note
    qint64 takeMatchCount = 0; // a note's take's
};

// The stored values of one clip.
struct ClipCellValues {
    bool exists = false;
    qint64 multicamType = 0;
    bool isAudioClip = false;
    QString mediaFilename;
    QString name;
    double matchDate = 0;
    double startTC = 0;
    double endTC = 0;
    double fps = 0;
    bool dropFrame = false;
    qint64 matchCount = 0;
};

// ---- Log cells ----
QString logKindText(const LogCellValues& row);
// Line feeds become blanks, the ends are trimmed; "-" when nothing is left.
QString loggedContentText(const QString& content);
// The day of the start, or "start - end" when the row ends on a later day;
// empty without a start.
QString datesText(double dateCreated, double dateOut);
// With colons, and a semicolon before the frames for drop frame; "-" for none.
QString logTimecodeText(const QString& timecode, bool dropFrame);
// A rate that reads as 0 shows as 30.
QString logFpsText(const QString& fps, bool dropFrame);
// Timed, marker and transcript notes are matched themselves.
bool isSelfMatchedNoteKind(const QString& kind);
QString logMatchText(const LogCellValues& row);
// The colour of a note's swatch: none for no colour, "FFFFFF", or a text
// that is not 3 or 6 hexadecimal digits after an optional "#".
std::optional<QColor> swatchColor(const QString& colorName);

// ---- Clip cells ----
QString clipKindIconName(qint64 multicamType, bool isAudioClip, bool selected);
// A clip without a day (0: the import found no date) shows "-".
QString clipDateText(double matchDate);
// Seconds of the day as timecode at the clip's rate (read at single precision).
QString clipTimecodeText(double seconds, double fps, bool dropFrame);
QString clipFpsText(double fps, bool dropFrame);

// ---- Fonts ----
// The system font at `pixelSize` when its digits all have one width, else
// the fixed-width system font one pixel smaller.
QFont monospacedDigitsFontOfSize(int pixelSize);
QFont monospacedDigitsFont();

} // namespace MainListCells
