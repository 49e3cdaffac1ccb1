-- Takes: one row per take logged with the companion app.
CREATE TABLE IF NOT EXISTS `shots` (pk integer PRIMARY KEY AUTOINCREMENT,project_id integer,cdl_id integer,notesCount integer,pictureRating integer,soundRating integer,soundTrackCount integer,dateCreated double,dateOut double,duration double,geoLatitude double,geoLongitude double,geoAccuracy double,circledTake boolean,interiorIndicator boolean,exteriorIndicator boolean,nightIndicator boolean,soundIndicator boolean,dropFrame boolean,timecodeIn varchar(11),timecodeOut varchar(11),userBits varchar(9),fps varchar(7),fpsTextOverride varchar(7),roll varchar(7),scene varchar(7),take varchar(7),slate varchar(7),cam varchar(7),episode varchar(7),title varchar(31),director varchar(127),dp varchar(31),Data1 varchar(63),Data2 varchar(63),Data3 varchar(63),Data4 varchar(63),Data5 varchar(63),Data6 varchar(63),jammedTimecodeStr varchar(15),displayDateText varchar(31),geoCountryCode varchar(3),geoCountryName varchar(63),geoAddress varchar(63),geoCity varchar(31),geoState varchar(11),geoZipcode varchar(11),isoSpeedText varchar(31),apertureText varchar(31),shutterSpeedText varchar(31),whiteBalanceText varchar(31),lensText varchar(31),focalLengthText varchar(31),cameraHeightText varchar(31),cameraAngleText varchar(31),distanceToText varchar(31),filtersText varchar(63),pictureFilename varchar(63),sound_media varchar(15),sound_roll varchar(15),sound_folder varchar(15),soundFile1 varchar(63),soundFile2 varchar(63),resolution varchar(13), cameraModel varchar(15), cameraPosition varchar(15),compression varchar(15),HDR varchar(15),sensorFPS varchar(15),unit varchar(15),shot_uuid varchar(37),mastershot_id integer,cameraOperator varchar(63),cameraColor varchar(7),soundDeptShot boolean,soundRecordist varchar(63),cameraSerialNum varchar(31),attitudePitch float,attitudeRoll float,project_uuid varchar(37),mastershot_uuid varchar(37),shotIndicators integer,framing varchar(3),qualityIssue varchar(5),sceneLocation varchar(31),sceneCompleted boolean,shootDay integer,scriptPageID varchar(37),scriptPageNumber integer,scriptScene varchar(7),scriptPageStr varchar(7),scriptPrefixScene varchar(7),gmtInfo varchar(11),vfxShot boolean);
CREATE INDEX IF NOT EXISTS shots_dateCreated ON shots(dateCreated);
-- The indexes the data upgrade makes, so a new database needs no upgrade.
CREATE INDEX IF NOT EXISTS shots_project_id ON shots(project_id);
CREATE INDEX IF NOT EXISTS shots_slate ON shots(slate);
CREATE INDEX IF NOT EXISTS shots_roll ON shots(roll);
CREATE INDEX IF NOT EXISTS shots_scene ON shots(scene);
CREATE INDEX IF NOT EXISTS shots_take ON shots(take);
CREATE INDEX IF NOT EXISTS shots_pictureRating ON shots(pictureRating);
CREATE INDEX IF NOT EXISTS shots_soundRating ON shots(soundRating);
CREATE INDEX IF NOT EXISTS shots_sound_roll ON shots(sound_roll);
CREATE INDEX IF NOT EXISTS shots_shot_uuid ON shots(shot_uuid);
CREATE INDEX IF NOT EXISTS shots_mastershot_id ON shots(mastershot_id);
CREATE INDEX IF NOT EXISTS shots_project_uuid ON shots(project_uuid);
CREATE INDEX IF NOT EXISTS shots_sceneCompleted ON shots(sceneCompleted);
CREATE INDEX IF NOT EXISTS shots_shootDay ON shots(shootDay);
CREATE INDEX IF NOT EXISTS shots_scriptPageID ON shots(scriptPageID);
CREATE INDEX IF NOT EXISTS shots_scriptScene ON shots(scriptScene);
CREATE INDEX IF NOT EXISTS shots_scriptPrefixScene ON shots(scriptPrefixScene);
