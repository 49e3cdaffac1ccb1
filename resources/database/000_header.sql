-- The default database: the source of a new installation and, opened
-- read-only, the store of default records. Files here are applied in name
-- order; each table class adds its own file with its CREATE TABLE and seed rows.
PRAGMA user_version = 1;
