-- Filename styles and their elements. "Sequential" of each category is the
-- style that old file-name fields are converted to: an editable prefix and a
-- three-digit counter (A001, T001). The sound-folder style separates its three
-- editable parts by fixed no-break spaces (char(160)). Positions of a style
-- run 0, 1, 2, ...
CREATE TABLE IF NOT EXISTS `filename_styles` (pk integer PRIMARY KEY AUTOINCREMENT,category varchar(31),name varchar(31),readonly boolean);
CREATE INDEX IF NOT EXISTS filename_styles_category ON filename_styles(category);
CREATE INDEX IF NOT EXISTS filename_styles_name ON filename_styles(name);
INSERT INTO `filename_styles` (pk, category, name, readonly) VALUES
  (1, 'camera', 'Sequential', 1),
  (2, 'sound', 'Sequential', 1),
  (3, 'sound', 'Sound Devices Folder (T/M/B)', 1);

CREATE TABLE IF NOT EXISTS `filename_elements` (pk integer PRIMARY KEY AUTOINCREMENT,userSort integer,style_id integer,kind integer,padlength integer,padstring varchar(7),data varchar(31),readonly boolean);
CREATE INDEX IF NOT EXISTS filename_elements_style_id ON filename_elements(style_id);
CREATE INDEX IF NOT EXISTS filename_elements_userSort ON filename_elements(userSort);
CREATE INDEX IF NOT EXISTS filename_elements_readonly ON filename_elements(readonly);
INSERT INTO `filename_elements` (pk, userSort, style_id, kind, padlength, padstring, data, readonly) VALUES
  (1, 0, 1, 0, 0, '0', 'A', 0),
  (2, 1, 1, 1, 2, '0', '1', 0),
  (3, 0, 2, 0, 0, '0', 'T', 0),
  (4, 1, 2, 1, 2, '0', '1', 0),
  (5, 0, 3, 0, 0, '0', 'Top', 0),
  (6, 1, 3, 0, 0, '0', char(160), 1),
  (7, 2, 3, 0, 0, '0', 'Mid', 0),
  (8, 3, 3, 0, 0, '0', char(160), 1),
  (9, 4, 3, 0, 0, '0', 'Bot', 0);
