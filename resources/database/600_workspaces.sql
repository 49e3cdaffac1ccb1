-- Workspace registry: one row per workspace file of the data folder, plus the default set.
CREATE TABLE IF NOT EXISTS `workspaces` (pk integer PRIMARY KEY AUTOINCREMENT,createDate double,uuid varchar(37),name varchar(63),source varchar(31),cvcShareCode varchar(31),creatorName varchar(63));
CREATE INDEX IF NOT EXISTS workspaces_uuid ON workspaces(uuid);
CREATE INDEX IF NOT EXISTS workspaces_name ON workspaces(name);
CREATE INDEX IF NOT EXISTS workspaces_source ON workspaces(source);
