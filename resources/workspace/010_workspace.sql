-- Tables of every workspace file: its own registry row, and the settings
-- values (one row per settings key, its type and its value as text).
CREATE TABLE IF NOT EXISTS `workspace` (pk integer PRIMARY KEY AUTOINCREMENT,createDate double,uuid varchar(37),name varchar(63),source varchar(31),cvcShareCode varchar(31),creatorName varchar(63));
CREATE INDEX IF NOT EXISTS workspace_uuid ON workspace(uuid);
CREATE TABLE IF NOT EXISTS `settings` (pk integer PRIMARY KEY AUTOINCREMENT, category varchar(31), name varchar(63), type varchar(7), data text);
CREATE INDEX IF NOT EXISTS settings_category ON settings(category);
CREATE INDEX IF NOT EXISTS settings_name ON settings(name);
