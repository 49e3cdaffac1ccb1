-- Notes: one row per note a logger attached to a take.
CREATE TABLE IF NOT EXISTS `shotnotes` (pk integer PRIMARY KEY AUTOINCREMENT, userSort integer, history_id integer, dateCreated double, timecode varchar(11), firstname varchar(63), lastname varchar(63), position varchar(63), note text, kind varchar(5), filename varchar(255), markerNumber integer, unit varchar(17), dept varchar(31), colorName varchar(7), note_uuid varchar(37), timecodeOut varchar(11), dateOut double, duration double, shot_uuid varchar(17), multicamLetter varchar(1), autoStop double, gmtInfo varchar(11));
CREATE INDEX IF NOT EXISTS shotnotes_history_id ON shotnotes(history_id);
CREATE INDEX IF NOT EXISTS shotnotes_note ON shotnotes(note);
CREATE INDEX IF NOT EXISTS shotnotes_filename ON shotnotes(filename);
CREATE INDEX IF NOT EXISTS shotnotes_timecodeOut ON shotnotes(timecodeOut);
CREATE INDEX IF NOT EXISTS shotnotes_kind ON shotnotes(kind);
CREATE INDEX IF NOT EXISTS shotnotes_dateCreated ON shotnotes(dateCreated);
CREATE INDEX IF NOT EXISTS shotnotes_markerNumber ON shotnotes(markerNumber);
CREATE INDEX IF NOT EXISTS shotnotes_multicamLetter ON shotnotes(multicamLetter);
CREATE INDEX IF NOT EXISTS shotnotes_autoStop ON shotnotes(autoStop);
