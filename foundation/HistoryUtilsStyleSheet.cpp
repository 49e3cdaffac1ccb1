// The style sheet of the HTML take and note reports. The first style element
// serves screen and print; the second only print, where table footers repeat
// on every page and links print their address. The fill-down marks are tiny
// PNG images (a 3 × 1 line repeated down the cell, a 9 × 11 arrow at its foot)
// inlined as data addresses so a mailed report needs no other file.

#include "HistoryUtilsEncoders.h"

namespace HistoryUtils {

// The order of the two style elements matters. When printing, both apply, and rules of equal
// weight are settled by the later one: a.corvantidelink drops the dotted underline set by a:link
// only because it comes second. The empty .no-print rule leaves such items visible on screen until
// the print element hides them. The colour-adjust line at the top asks browsers to keep
// backgrounds on paper; without it the white .colhead text could lose its dark ground, and the
// fill-down line, itself a background, could vanish.
QString htmlStyleSheet()
{
    // The CSS delimiter is required: the print rule for link addresses contains a closing
    // parenthesis followed by a quote, which would end a plain raw string early. Everything inside
    // is output as written, so a C++ comment there would become part of the report. The stripe
    // colours #FAFAFA and #EFEFEF recur in the row, note, dim, dimnote and ghost rules and must
    // change together. The fill-down cell is position: relative so that its arrow is placed
    // against the cell: in one 60 px wide, left 50% less 4 px puts the 9 px arrow at 26 to 35.
    static const QString kStyleSheet = QStringLiteral(R"CSS(<style type="text/css">
* { -webkit-print-color-adjust: exact; print-color-adjust: exact; color-adjust: exact; }
body { font-family: Verdana, Geneva, sans-serif; font-size: 10px; color: #222222; }
.table_bordered { border: 1px solid #555555; border-collapse: collapse; font-family: Verdana, Geneva, sans-serif; font-size: 10px; width: 1120px; }
.table_bordered td, .table_bordered th { border: 1px solid #555555; padding: 3px; }
.cameraops { border-collapse: collapse; width: 100%; }
.camop { font-size: 9px; padding: 1px 3px; white-space: nowrap; }
.colhead { font-size: 9px; font-weight: bold; text-transform: uppercase; color: #FFFFFF; background-color: #555555; }
.rollnotes { font-style: italic; padding: 4px; }
.row_lite, .notelite { background-color: #FAFAFA; }
.row_dark, .note_dark { background-color: #EFEFEF; }
.notehead { font-size: 9px; font-weight: bold; text-transform: uppercase; color: #777777; background-color: #FEF49C; }
.center { text-align: center; }
td.note, td.notelite, td.note_dark { vertical-align: top; }
.inlineColImageNote img { max-width: 80px; max-height: 80px; }
.inlineRowImageNote img { max-width: 160px; max-height: 160px; float: right; margin: 0 0 4px 4px; }
.noteylite { background-color: #FFFACE; } .noteydark { background-color: #FEF49C; }
.noteblite { background-color: #E3F0FF; } .notebdark { background-color: #B9D8FF; }
.noteglite { background-color: #E6F8E0; } .notegdark { background-color: #BDEBAE; }
.noteslite { background-color: #F1F1F1; } .notesdark { background-color: #D6D6D6; }
.noteplite { background-color: #FCE6F4; } .notepdark { background-color: #F6BCE2; }
.notealite { background-color: #E6FAFA; } .noteadark { background-color: #B5EDED; }
.noteklite { background-color: #EEEEEE; } .notekdark { background-color: #BBBBBB; }
.notedlite { background-color: #F3E9DD; } .noteddark { background-color: #DEC6A8; }
.noteflite { background-color: #F0E8FA; } .notefdark { background-color: #D4BFF2; }
.noterlite { background-color: #FDE4E1; } .noterdark { background-color: #F8B5AC; }
.notetlite { background-color: #E2F4F1; } .notetdark { background-color: #ADDFD6; }
.dim_lite { color: #999999; background-color: #FAFAFA; }
.dim_dark { color: #999999; background-color: #EFEFEF; }
.dimnote_lite { color: #AAAAAA; font-style: italic; background-color: #FAFAFA; }
.dimnote_dark { color: #AAAAAA; font-style: italic; background-color: #EFEFEF; }
.ghostlite { color: #CCCCCC; background-color: #FAFAFA; }
.ghostdark { color: #CCCCCC; background-color: #EFEFEF; }
.botrule { border-bottom: 1px solid #555555; }
.padfour { padding: 4px; }
.mono { font-family: Menlo, Monaco, "Courier New", monospace; }
.darkblue { color: #1A3D7C; }
.bold { font-weight: bold; }
.subhead { font-size: 11px; font-weight: bold; color: #555555; }
.right { text-align: right; }
a:link, a:visited { color: #1A3D7C; text-decoration: none; border-bottom: 1px dotted #1A3D7C; }
a:hover, a:active { color: #C00000; border-bottom: 1px dotted #C00000; }
.red { color: #C00000; }
.cr_header, .cd_day_header { border-collapse: collapse; width: 1120px; font-family: Verdana, Geneva, sans-serif; }
.cr_header td { font-size: 14px; font-weight: bold; padding: 4px 0; }
.cd_day_header td { font-size: 12px; font-weight: bold; color: #FFFFFF; background-color: #555555; padding: 4px; }
.circled, .ct { display: inline-block; border: 2px solid #C00000; border-radius: 20px; padding: 0 5px; }
#footer { font-size: 9px; color: #777777; }
.corvantidelink { color: #555555; }
.no-print { }
.tracks { border-collapse: collapse; }
.t { font-size: 9px; padding: 0 2px; white-space: nowrap; }
.fillDown, .fd { background-image: url("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAMAAAABCAYAAAAb4BS0AAAAEUlEQVR42mNgAILQ0ND/IBoADAEB/7CaokEAAAAASUVORK5CYII="); background-repeat: repeat-y; background-position: center top; position: relative; }
.fillDown:after, .fd:after { content: url("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAkAAAALCAYAAACtWacbAAAAJElEQVR42mNgQAOhoaH/GQiBIaMIJEgIE1RI0ESc7sGrAJ/DAXgoPcP8tYXHAAAAAElFTkSuQmCC"); position: absolute; bottom: 0; left: 50%; margin-left: -4px; }
</style>
<style type="text/css" media="print">
tfoot { display: table-footer-group; }
a.corvantidelink { text-decoration: none; border-bottom: none; }
a.corvantidelink:after { content: " (" attr(href) ")"; }
.table_bordered { width: 1120px; }
.no-print, audio { display: none; }
</style>
)CSS");
    // The text already includes its style tags and ends with a newline, so it goes into a page as
    // it is, not inside another style element. The static is initialised once even when threads
    // race for it and is const afterwards; the returned QString shares its data, and a caller that
    // edits its copy detaches from it without altering the sheet others receive.
    return kStyleSheet;
}

} // namespace HistoryUtils
