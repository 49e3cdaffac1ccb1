-- The field catalogue. The seed holds the keyword fields (context k) that the
-- FCPXML export can write, each in the keyword collection folder it is filed
-- under; their positions are the order of the keywords on a clip. Tab, legend
-- and sync rows are made by the catalogue's own set-up, so none is seeded
-- here: every seeded key survives the start-up deletions and the upgrade.
CREATE TABLE IF NOT EXISTS `historyfields` (pk integer PRIMARY KEY AUTOINCREMENT, userSort integer, filename varchar(127), guiname varchar(63), enabled integer, category varchar(15));
CREATE INDEX IF NOT EXISTS historyfields_userSort ON historyfields(userSort);
CREATE INDEX IF NOT EXISTS historyfields_guiname ON historyfields(guiname);
CREATE INDEX IF NOT EXISTS historyfields_filename ON historyfields(filename);
CREATE INDEX IF NOT EXISTS historyfields_category ON historyfields(category);
INSERT INTO `historyfields` (pk, userSort, filename, guiname, enabled, category) VALUES
  (1, 0, 'k_Keywords', 'k', 1, 'Slate'),
  (2, 1, 'k_MarkerNotes', 'k', 1, 'Slate'),
  (3, 2, 'k_CircledTakeStr', 'k', 1, 'Slate'),
  (4, 3, 'k_FalseTakeStr', 'k', 1, 'Slate'),
  (5, 4, 'k_VideoQuality', 'k', 1, 'Slate'),
  (6, 5, 'k_Scene', 'k', 1, 'Slate'),
  (7, 6, 'k_Take', 'k', 1, 'Slate'),
  (8, 7, 'k_Slate', 'k', 1, 'Slate'),
  (9, 8, 'k_Roll', 'k', 1, 'Slate'),
  (10, 9, 'k_Cam', 'k', 1, 'Slate'),
  (11, 10, 'k_Title', 'k', 0, 'Slate'),
  (12, 11, 'k_Date', 'k', 1, 'Slate'),
  (13, 12, 'k_Interior', 'k', 1, 'Slate'),
  (14, 13, 'k_Exterior', 'k', 1, 'Slate'),
  (15, 14, 'k_Night', 'k', 1, 'Slate'),
  (16, 15, 'k_MOS', 'k', 1, 'Slate'),
  (17, 16, 'k_UserBits', 'k', 0, 'Slate'),
  (18, 17, 'k_Data1', 'k', 0, 'Slate'),
  (19, 18, 'k_Data2', 'k', 0, 'Slate'),
  (20, 19, 'k_Data3', 'k', 0, 'Slate'),
  (21, 20, 'k_Data4', 'k', 0, 'Slate'),
  (22, 21, 'k_Data5', 'k', 0, 'Slate'),
  (23, 22, 'k_Data6', 'k', 0, 'Slate'),
  (24, 23, 'k_Production', 'k', 0, 'Project'),
  (25, 24, 'k_episode', 'k', 0, 'Project'),
  (26, 25, 'k_Director', 'k', 0, 'Project'),
  (27, 26, 'k_Dp', 'k', 0, 'Project'),
  (28, 27, 'k_producer', 'k', 0, 'Project'),
  (29, 28, 'k_client', 'k', 0, 'Project'),
  (30, 29, 'k_cameraFormat', 'k', 0, 'Project'),
  (31, 30, 'k_GeoCity', 'k', 0, 'Project'),
  (32, 31, 'k_GeoState', 'k', 0, 'Project'),
  (33, 32, 'k_Fps', 'k', 0, 'Camera'),
  (34, 33, 'k_Resolution', 'k', 0, 'Camera'),
  (35, 34, 'k_ISO_Speed', 'k', 0, 'Camera'),
  (36, 35, 'k_Aperture', 'k', 0, 'Camera'),
  (37, 36, 'k_ShutterSpeed', 'k', 0, 'Camera'),
  (38, 37, 'k_WhiteBalance', 'k', 0, 'Camera'),
  (39, 38, 'k_LensText', 'k', 0, 'Camera'),
  (40, 39, 'k_FocalLength', 'k', 0, 'Camera'),
  (41, 40, 'k_CameraHeight', 'k', 0, 'Camera'),
  (42, 41, 'k_CameraAngle', 'k', 0, 'Camera'),
  (43, 42, 'k_DistanceTo', 'k', 0, 'Camera'),
  (44, 43, 'k_Filters', 'k', 0, 'Camera'),
  (45, 44, 'k_AudioQuality', 'k', 1, 'Sound'),
  (46, 45, 'k_SoundRoll', 'k', 1, 'Sound'),
  (47, 46, 'k_SoundFolder', 'k', 0, 'Sound'),
  (48, 47, 'k_soundRecorderNames', 'k', 0, 'Sound'),
  (49, 48, 'k_soundMedia', 'k', 0, 'Sound'),
  (50, 49, 'k_soundFileType', 'k', 0, 'Sound'),
  (51, 50, 'k_soundSampleRate', 'k', 0, 'Sound'),
  (52, 51, 'k_soundBitDepth', 'k', 0, 'Sound'),
  (53, 52, 'k_soundToneLevel', 'k', 0, 'Sound');
