-- The default set's own row. Its settings tables are the factory rows of the
-- default database; its `settings` table stays empty, because the registered
-- factory values already answer every settings key that was never set.
INSERT INTO `workspace` (createDate, uuid, name, source, cvcShareCode, creatorName) VALUES (0, 'userdata', 'Default', 'bundle', '', '');
