-- Sound channels: one row per audio channel of a take's recorder.
CREATE TABLE IF NOT EXISTS `sound_channels` (pk integer PRIMARY KEY AUTOINCREMENT, shot_id integer, channel integer, enabled integer, source varchar(31), micType varchar(31), shot_uuid varchar(17),trackHexColor varchar(6));
CREATE INDEX IF NOT EXISTS sound_channels_shot_id_channel ON sound_channels(shot_id,channel);
CREATE INDEX IF NOT EXISTS sound_channels_shot_id ON sound_channels(shot_id);
CREATE INDEX IF NOT EXISTS sound_channels_channel ON sound_channels(channel);
