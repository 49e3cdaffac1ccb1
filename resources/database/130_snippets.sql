-- Snippet groups and their snippets: short phrases a logger picks instead
-- of typing, each abbreviation standing for its phrase. These are the factory
-- set of a new installation and the default records that an empty table is
-- seeded from and that a missing group imports its snippets from. Colours
-- are six hexadecimal digits without "#"; the positions of a group's
-- snippets run 0, 1, 2 ...
CREATE TABLE IF NOT EXISTS `snip_categories` (pk integer PRIMARY KEY AUTOINCREMENT UNIQUE, userSort integer, name varchar(15), userEdit integer, hidden integer, hexcolor varchar(7));
CREATE INDEX IF NOT EXISTS snip_categories_name ON snip_categories(name);
CREATE INDEX IF NOT EXISTS snip_categories_hexcolor ON snip_categories(hexcolor);
INSERT INTO `snip_categories` (pk, userSort, name, userEdit, hidden, hexcolor) VALUES
  (1, 0, 'Takes', 0, 0, '85B63B'),
  (2, 1, 'Shots', 0, 0, '1A4692'),
  (3, 2, 'Motion', 0, 0, 'E4D81D'),
  (4, 3, 'Camera', 0, 0, '3DA8D6'),
  (5, 4, 'Sound', 0, 0, 'FF8000'),
  (6, 5, 'Performance', 0, 0, '5D2880'),
  (7, 6, 'Continuity', 0, 0, 'B51208');

CREATE TABLE IF NOT EXISTS `snips` (pk integer PRIMARY KEY AUTOINCREMENT UNIQUE, userSort integer, category_id integer, abbrev varchar(15), phrase text, userEdit integer, hexcolor varchar(7), preroll double, stopafter double);
CREATE INDEX IF NOT EXISTS snips_category_id ON snips(category_id);
CREATE INDEX IF NOT EXISTS snips_phrase ON snips(phrase);
CREATE INDEX IF NOT EXISTS snips_userSort ON snips(userSort);
CREATE INDEX IF NOT EXISTS snips_hexcolor ON snips(hexcolor);
CREATE INDEX IF NOT EXISTS snips_preroll ON snips(preroll);
CREATE INDEX IF NOT EXISTS snips_stopafter ON snips(stopafter);
INSERT INTO `snips` (pk, userSort, category_id, abbrev, phrase, userEdit, hexcolor, preroll, stopafter) VALUES
  (1, 0, 1, 'gt', 'Good take', 0, '', 0, 0),
  (2, 1, 1, 'bt', 'Best take', 0, '', 0, 0),
  (3, 2, 1, 'pr', 'Print', 0, '', 0, 0),
  (4, 3, 1, 'ng', 'No good', 0, '', 0, 0),
  (5, 4, 1, 'fs', 'False start', 0, '', 0, 0),
  (6, 5, 1, 'inc', 'Incomplete', 0, '', 0, 0),
  (7, 6, 1, 'sf', 'Safety', 0, '', 0, 0),
  (8, 7, 1, 'pu', 'Pickup', 0, '', 0, 0),
  (9, 8, 1, 'wt', 'Wild track', 0, '', 0, 0),
  (10, 9, 1, 'rt', 'Room tone', 0, '', 0, 0),
  (11, 10, 1, 'mos', 'MOS', 0, '', 0, 0),
  (12, 0, 2, 'ws', 'Wide', 0, '', 0, 0),
  (13, 1, 2, 'ms', 'Medium', 0, '', 0, 0),
  (14, 2, 2, 'cu', 'Close-up', 0, '', 0, 0),
  (15, 3, 2, 'ecu', 'Extreme close-up', 0, '', 0, 0),
  (16, 4, 2, 'ots', 'Over the shoulder', 0, '', 0, 0),
  (17, 5, 2, '2s', 'Two shot', 0, '', 0, 0),
  (18, 6, 2, 'ins', 'Insert', 0, '', 0, 0),
  (19, 7, 2, 'cut', 'Cutaway', 0, '', 0, 0),
  (20, 8, 2, 'est', 'Establishing', 0, '', 0, 0),
  (21, 9, 2, 'pov', 'Point of view', 0, '', 0, 0),
  (22, 0, 3, 'st', 'Static', 0, '', 0, 0),
  (23, 1, 3, 'pl', 'Pan left', 0, '', 0, 0),
  (24, 2, 3, 'pnr', 'Pan right', 0, '', 0, 0),
  (25, 3, 3, 'tu', 'Tilt up', 0, '', 0, 0),
  (26, 4, 3, 'td', 'Tilt down', 0, '', 0, 0),
  (27, 5, 3, 'di', 'Dolly in', 0, '', 0, 0),
  (28, 6, 3, 'do', 'Dolly out', 0, '', 0, 0),
  (29, 7, 3, 'hh', 'Handheld', 0, '', 0, 0),
  (30, 8, 3, 'sc', 'Steadicam', 0, '', 0, 0),
  (31, 9, 3, 'cr', 'Crane', 0, '', 0, 0),
  (32, 10, 3, 'zi', 'Zoom in', 0, '', 0, 0),
  (33, 11, 3, 'zo', 'Zoom out', 0, '', 0, 0),
  (34, 0, 4, 'sof', 'Soft focus', 0, '', 0, 0),
  (35, 1, 4, 'fb', 'Focus buzz', 0, '', 0, 0),
  (36, 2, 4, 'cb', 'Camera bump', 0, '', 0, 0),
  (37, 3, 4, 'fl', 'Frame line visible', 0, '', 0, 0),
  (38, 4, 4, 'lf', 'Lens flare', 0, '', 0, 0),
  (39, 5, 4, 'ref', 'Reflection', 0, '', 0, 0),
  (40, 6, 4, 'bis', 'Boom in shot', 0, '', 0, 0),
  (41, 7, 4, 'lc', 'Lens change', 0, '', 0, 0),
  (42, 0, 5, 'po', 'Plane overhead', 0, '', 0, 0),
  (43, 1, 5, 'tn', 'Traffic noise', 0, '', 0, 0),
  (44, 2, 5, 'wn', 'Wind noise', 0, '', 0, 0),
  (45, 3, 5, 'mb', 'Mic bump', 0, '', 0, 0),
  (46, 4, 5, 'cl', 'Clothing rustle', 0, '', 0, 0),
  (47, 5, 5, 'dov', 'Dialogue overlap', 0, '', 0, 0),
  (48, 6, 5, 'rmd', 'Radio mic dropout', 0, '', 0, 0),
  (49, 7, 5, 'so', 'Sound only', 0, '', 0, 0),
  (50, 0, 6, 'lfb', 'Line flub', 0, '', 0, 0),
  (51, 1, 6, 'mc', 'Missed cue', 0, '', 0, 0),
  (52, 2, 6, 'gr', 'Great read', 0, '', 0, 0),
  (53, 3, 6, 'alt', 'Alternate line', 0, '', 0, 0),
  (54, 4, 6, 'imp', 'Improvised', 0, '', 0, 0),
  (55, 5, 6, 'lol', 'Laughed', 0, '', 0, 0),
  (56, 0, 7, 'pm', 'Prop moved', 0, '', 0, 0),
  (57, 1, 7, 'wc', 'Wardrobe change', 0, '', 0, 0),
  (58, 2, 7, 'hc', 'Hair change', 0, '', 0, 0),
  (59, 3, 7, 'ec', 'Eyeline change', 0, '', 0, 0),
  (60, 4, 7, 'ce', 'Continuity error', 0, '', 0, 0);
