-- Camera rows: one row per take and camera letter.
CREATE TABLE IF NOT EXISTS `script_cameras` (pk integer PRIMARY KEY AUTOINCREMENT, project_id integer, shot_id integer, shootDay integer, cam_letter varchar(1), cam_roll varchar(5), cam_framing varchar(3), cam_subject varchar(17), project_uuid varchar(37), noprint boolean, shot_uuid varchar(37), aperture varchar(31), cameraAngle varchar(31), cameraHeight varchar(31), cameraMotion varchar(15), distanceTo varchar(31), filters varchar(63), focalLength varchar(31), fps varchar(7), shutterSpeed varchar(31), camLabel varchar(1), colorName varchar(7), cam_filename varchar(63));
CREATE INDEX IF NOT EXISTS script_cameras_project_id ON script_cameras(project_id);
CREATE INDEX IF NOT EXISTS script_cameras_shot_id ON script_cameras(shot_id);
CREATE INDEX IF NOT EXISTS script_cameras_shootDay ON script_cameras(shootDay);
CREATE INDEX IF NOT EXISTS script_cameras_cam_letter ON script_cameras(cam_letter);
CREATE INDEX IF NOT EXISTS script_cameras_cam_roll ON script_cameras(cam_roll);
