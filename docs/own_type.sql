-- Two types of one's own for a CRM database: a location (type 4200) and an
-- asset (type 4201) with a field of each value type, the asset at one
-- location. Loaded after tests/data/crm_fixture.sql and
-- tools/demo/demo_crm.sql; statements end with ";" at the end of a line.

-- 1. The types: id, flags 2 (a type with a table of its own), name.
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4200, 2, 'location', 'Where assets are', 'Assets', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4201, 2, 'asset', 'A thing we own', 'Assets', null);

-- 2. Their id counters: the last id number given (new objects get the next).
insert into adp_tbl_oid(type_id, obj_num) values(4200, 0);
insert into adp_tbl_oid(type_id, obj_num) values(4201, 0);

-- 3. The fields: type, field (= column) name, type code, column kind,
--    characters (texts, else 1), precision and scale (decimals, else -1),
--    flags 1, generic field (3 for the id, else -1), position from 0.
insert into adp_sch_info values(4200, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(4200, 'name', 516, 7, 40, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_info values(4201, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(4201, 'label', 516, 7, 20, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_info values(4201, 'pieces', 512, 0, 1, -1, -1, 1, -1, 2, null, null);
insert into adp_sch_info values(4201, 'weight', 613, 4, 1, -1, -1, 1, -1, 3, null, null);
insert into adp_sch_info values(4201, 'price', 766, 11, 1, 9, 2, 1, -1, 4, null, null);
insert into adp_sch_info values(4201, 'bought', 609, 9, 1, -1, -1, 1, -1, 5, null, null);
insert into adp_sch_info values(4201, 'ratio', 514, 3, 1, -1, -1, 1, -1, 6, null, null);

-- 4. The relation, once from each end: type, name, kind (1 one to many,
--    10 many to one), far type, relation ids (its place among the type's
--    relations, from 0, twice), the inverse's name, flags 0, and the column
--    (the one-to-many end gives its own name there). The many side's table
--    holds the column: asset2location, the location's id.
insert into adp_sch_rel_info values(4200, 'location2asset', 1, 'asset', 0, 0, 'asset2location', null, 0,
  'location2asset', null, null, 0);
insert into adp_sch_rel_info values(4201, 'asset2location', 10, 'location', 0, 0, 'location2asset', null, 0,
  'asset2location', null, null, 0);

-- 5. The tables: table_ and the type's name, a column for each field and
--    relation column.
create table table_location(objid number not null, name varchar(40) null);
create unique index idx_location_objid on table_location(objid);
create table table_asset(objid number not null, label varchar(20) null, pieces number null, weight number null,
  price number(9,2) null, bought date null, ratio number null, asset2location number null);
create unique index idx_asset_objid on table_asset(objid);
create index idx_asset2location on table_asset(asset2location);
