-- The clips of the FCPXML document imported last; empty by default.
CREATE TABLE IF NOT EXISTS `clips` (`pk` integer PRIMARY KEY AUTOINCREMENT, `matchDate` double, `createDate` double, `createTime` double, `duration` double, `startTC` double, `endTC` double, `fps` float, `dropFrame` boolean, `multicamType` integer, `angleCount` integer, `angleIndex` integer, `asset_id_str` varchar(31), `format_id_str` varchar(31), `mediaFilename` varchar(255), `name` varchar(255), `attribs` text, `origStartTC` double, `isAudioClip` boolean, `uid` varchar(31));
CREATE INDEX IF NOT EXISTS clips_matchDate ON clips(matchDate);
CREATE INDEX IF NOT EXISTS clips_startTC ON clips(startTC);
CREATE INDEX IF NOT EXISTS clips_endTC ON clips(endTC);
CREATE INDEX IF NOT EXISTS clips_asset_id_str ON clips(asset_id_str);
CREATE INDEX IF NOT EXISTS clips_format_id_str ON clips(format_id_str);
CREATE INDEX IF NOT EXISTS clips_multicamType ON clips(multicamType);
CREATE INDEX IF NOT EXISTS clips_uid ON clips(uid);
