-- A small day's work for the screenshots of the filled main window: two
-- productions, takes and notes of two shooting days, and the clips of the
-- first day as an FCPXML import leaves them. Moments are local times of the
-- shell that runs the script (sqlite3 reads 'utc' as "from local to UTC").
DELETE FROM clip_log_matches; DELETE FROM clips; DELETE FROM shotnotes; DELETE FROM shots; DELETE FROM projects;

INSERT INTO projects (pk, production, project_name, projectAbbrev, project_uuid) VALUES
 (1, 'Harbour Lights', 'Harbour Lights', 'HL', 'SHOT-P1'), (2, 'Night Market', 'Night Market', 'NM', 'SHOT-P2');

CREATE TEMP TABLE t (pk, cam, name, fps, df, day, tin, tout);
INSERT INTO t VALUES
 (1, 'A', 'A012C001', '25', 0, '2026-03-14', '10:00:00', '10:00:31'),
 (2, 'A', 'A012C002', '25', 0, '2026-03-14', '10:02:00', '10:02:46'),
 (3, 'B', 'B007C001', '25', 0, '2026-03-14', '10:02:04', '10:02:44'),
 (4, 'A', 'A012C003', '25', 0, '2026-03-14', '10:05:10', '10:06:02'),
 (5, 'A', 'A012C004', '25', 0, '2026-03-14', '10:09:30', '10:10:12'),
 (6, 'A', 'A012C005', '25', 0, '2026-03-14', '11:15:00', '11:16:20'),
 (7, 'A', 'A012C006', '25', 0, '2026-03-14', '11:18:40', '11:19:05'),
 (8, 'A', 'A013C001', '25', 0, '2026-03-15', '08:40:00', '08:41:10'),
 (9, 'A', 'A013C002', '25', 0, '2026-03-15', '08:45:30', '08:46:00'),
 (10, 'Vividodi', '', '25', 0, '2026-03-14', '09:55:00', '12:00:00');
INSERT INTO shots (pk, project_id, cam, pictureFilename, fps, dropFrame, dateCreated, dateOut, timecodeIn, timecodeOut, mastershot_id)
 SELECT pk, 1, cam, name, fps, df, strftime('%s', day || ' ' || tin, 'utc'), strftime('%s', day || ' ' || tout, 'utc'),
        tin || ':00', tout || ':00', 0 FROM t;
INSERT INTO shots (pk, project_id, cam, pictureFilename, fps, dropFrame, dateCreated, dateOut, timecodeIn, timecodeOut, mastershot_id) VALUES
 (11, 2, 'A', 'N001C001', '29.97', 1, strftime('%s', '2026-03-20 20:00:00', 'utc'), strftime('%s', '2026-03-20 20:01:00', 'utc'), '20:00:00;00', '20:01:00;00', 0);

CREATE TEMP TABLE n (pk, take, kind, note, color, day, tin, tout);
INSERT INTO n VALUES
 (1, 1, 'text', 'Boom dips into frame at the end', 'FFF798', '2026-03-14', '10:00:12', ''),
 (2, 2, 'tolvane_F', 'Circle take', 'FFF798', '2026-03-14', '10:02:30', ''),
 (3, 10, 'tolvane_L', 'Pier 4, north end', '3A7BD5', '2026-03-14', '09:59:00', '10:12:00'),
 (4, 10, 'tolvane_P', 'Mara', 'E0457B', '2026-03-14', '10:02:00', '10:03:00'),
 (5, 10, 'tolvane_M', 'Gull crosses', 'F5A623', '2026-03-14', '10:05:30', ''),
 (6, 4, 'mixer', 'Wind on lav 2', 'FFF798', '2026-03-14', '10:05:20', ''),
 (7, 6, 'keywords', 'dusk, wide', '7ED321', '2026-03-14', '11:15:10', ''),
 (8, 8, 'camera', 'ND 0.6 added', 'FFF798', '2026-03-15', '08:40:05', '');
INSERT INTO shotnotes (pk, history_id, kind, note, colorName, dateCreated, dateOut, timecode, timecodeOut, note_uuid, shot_uuid)
 SELECT pk, take, kind, note, color, strftime('%s', day || ' ' || tin, 'utc'),
        CASE WHEN tout = '' THEN 0 ELSE strftime('%s', day || ' ' || tout, 'utc') END,
        tin || ':00', CASE WHEN tout = '' THEN '' ELSE tout || ':00' END, 'SHOT-N' || pk, 'SHOT-T' || take FROM n;
-- Takes carry the identities the companion app gives them.
UPDATE shots SET shot_uuid = 'SHOT-T' || pk, project_uuid = 'SHOT-P' || project_id;

CREATE TEMP TABLE c (pk, file, name, tin, dur, audio, multicam);
INSERT INTO c VALUES
 (1, 'A012C001.mov', 'A012_C001', 36000, 31, 0, 0),
 (2, 'A012C002.mov', 'A012_C002', 36120, 46, 0, 0),
 (3, 'B007C001.mov', 'B007_C001', 36124, 40, 0, 0),
 (4, 'A012C003.mov', 'A012_C003', 36310, 52, 0, 0),
 (5, 'ZOOM0012.wav', 'Sound 12', 36115, 60, 1, 0),
 (6, 'Scene 4 Multicam', 'Scene 4 Multicam', 36120, 46, 0, 1),
 (7, 'A012C005.mov', 'A012_C005', 40500, 80, 0, 0),
 (8, 'Pickup 01.mov', 'Pickup 01', 50000, 20, 0, 0);
INSERT INTO clips (pk, matchDate, createDate, createTime, duration, startTC, endTC, fps, dropFrame, multicamType, angleCount,
                   angleIndex, asset_id_str, format_id_str, mediaFilename, name, attribs, origStartTC, isAudioClip, uid)
 SELECT pk, strftime('%s', '2026-03-14 00:00:00', 'utc'), strftime('%s', '2026-03-14 00:00:00', 'utc'), 0, dur, tin, tin + dur,
        25, 0, multicam, CASE multicam WHEN 1 THEN 2 ELSE 0 END, 0, 'r' || (pk + 2), 'r1', file, name, '', tin, audio,
        'SHOTCLIP' || pk FROM c;
