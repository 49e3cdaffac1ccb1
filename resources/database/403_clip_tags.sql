-- The element tree of the FCPXML document imported last; empty by default.
CREATE TABLE IF NOT EXISTS `clip_tags` (`pk` integer PRIMARY KEY AUTOINCREMENT, `createDate` double, `parent_id` integer, `parent_type` varchar(7), `tag_name` varchar(31), `contents` text, `attribs` text);
CREATE INDEX IF NOT EXISTS clip_tags_createDate ON clip_tags(createDate);
CREATE INDEX IF NOT EXISTS clip_tags_parent_id ON clip_tags(parent_id);
CREATE INDEX IF NOT EXISTS clip_tags_parent_type ON clip_tags(parent_type);
CREATE INDEX IF NOT EXISTS clip_tags_parent_id_parent_type_createDate ON clip_tags(parent_id,parent_type,createDate);
CREATE INDEX IF NOT EXISTS clip_tags_media_rep ON clip_tags(contents, parent_type) WHERE tag_name = 'media-rep';
