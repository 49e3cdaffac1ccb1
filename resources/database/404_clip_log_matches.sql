-- The matches of the listed clips to the logged takes and timed notes; rebuilt on every reload, empty by default.
CREATE TABLE IF NOT EXISTS `clip_log_matches` (`pk` integer PRIMARY KEY AUTOINCREMENT, `startDate` double, `endDate` double, `clip_id` integer, `shot_id` integer, `note_id` integer, `matchType` integer);
CREATE INDEX IF NOT EXISTS clip_log_matches_startDate ON clip_log_matches(startDate);
CREATE INDEX IF NOT EXISTS clip_log_matches_endDate ON clip_log_matches(endDate);
CREATE INDEX IF NOT EXISTS clip_log_matches_clip_id ON clip_log_matches(clip_id);
CREATE INDEX IF NOT EXISTS clip_log_matches_shot_id ON clip_log_matches(shot_id);
CREATE INDEX IF NOT EXISTS clip_log_matches_note_id ON clip_log_matches(note_id);
CREATE INDEX IF NOT EXISTS clip_log_matches_matchType ON clip_log_matches(matchType);
