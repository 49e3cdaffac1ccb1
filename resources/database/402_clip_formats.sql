-- The formats of the FCPXML document imported last; empty by default.
CREATE TABLE IF NOT EXISTS `clip_formats` (`pk` integer PRIMARY KEY AUTOINCREMENT, `fps` float, `format_id_str` varchar(31), `attribs` text);
CREATE INDEX IF NOT EXISTS clip_formats_format_id_str ON clip_formats(format_id_str);
