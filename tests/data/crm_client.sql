-- The client's end-to-end database, loaded after crm_fixture.sql,
-- tools/demo/demo_crm.sql (the types the client reads at login, the user
-- "orbisan" with his employee, the scheme "Site ID") and crm_objects.sql
-- (ticket 40 with a unique title, its notes 41 through a foreign key and its
-- tags 42 through the link table mtm_ticket2_tag0). Adds the configuration
-- item the database open reads for the code page, and seeded tickets, notes
-- and tags for the traversals, gives the user an alternate login name, and
-- adds a second user with his employee and two more numbering schemes.
-- Statements end with ";" at the end of a line.

insert into table_config_itm values(2, '2004-03-05', 'Database Codepage', 2, 0, 'code page of the database',
  'UTF-8', 0);

insert into table_ticket(objid, dev, title, S_title, notes, opened, amount, ratio, count, lcid)
  values(1, 1, 'Printer jams', 'PRINTER JAMS', null, TO_DATE('03/01/2004 09:00:00', 'MM/DD/YYYY HH24:MI:SS'),
  120.50, null, 1, null);
insert into table_ticket(objid, dev, title, S_title, notes, opened, amount, ratio, count, lcid)
  values(2, 1, 'Printer offline', 'PRINTER OFFLINE', null, TO_DATE('04/01/2004 09:00:00', 'MM/DD/YYYY HH24:MI:SS'),
  80.25, null, 2, null);
insert into table_ticket(objid, dev, title, S_title, notes, opened, amount, ratio, count, lcid)
  values(3, 1, 'Screen flickers', 'SCREEN FLICKERS', null, TO_DATE('03/02/2004 09:00:00', 'MM/DD/YYYY HH24:MI:SS'),
  300.00, null, 3, null);
insert into table_note(objid, dev, text, note2ticket) values(1, 1, 'toner low', 1);
insert into table_note(objid, dev, text, note2ticket) values(2, 1, 'paper path', 1);
insert into table_note(objid, dev, text, note2ticket) values(3, 1, 'cable loose', 2);
insert into table_tag(objid, dev, label) values(1, 1, 'hardware');
insert into mtm_ticket2_tag0(ticket2tag, tag2ticket) values(1, 1);
update adp_tbl_oid set obj_num = 3 where type_id in (40, 41);
update adp_tbl_oid set obj_num = 1 where type_id = 42;

-- The user acts under another login name.
update table_user set alt_login_name = 'orbisan-alt' where objid = 1;

-- A second application user with his employee, for acting as another user
-- (not a database account).
insert into table_user(objid, login_name, status) values(2, 'helper', 1);
insert into table_employee values(2, 'Hal', 'Helper', 'hal@example.com', 2, 2);

-- Numbering schemes of each kind: no zero fill, and date parts.
insert into table_num_scheme values(2, 'Case ID', 'C%i', 'Case numbers', 'case', null, 6, 0, 41);
insert into table_num_scheme values(3, 'Dated', '%Y/%m-%i', 'Numbers by month', 'case', null, 2, 1, 5);

-- Business calendars: a calendar header (258) reached from the site through
-- site2cal_hdr (20) and from the employee through employee2cal_hdr (25), its
-- calendars (286) with their effective time, each calendar's work week (257)
-- with its total seconds and its work hours (256, seconds from the start of
-- the week); an employee's schedule (259, employee2schedule at 18) with its
-- appointments (260). The relations before those positions are many-to-many
-- pads to the type pad (4090). Generic field ids: 29 start or effective time,
-- 30 end, 6 the week's total.
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(256, 2, 'work_hr', 'Working hours of a week', 'Admin', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(257, 2, 'work_week', 'A working week', 'Admin', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(258, 2, 'cal_hdr', 'The calendars of a site or employee', 'Admin', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(259, 2, 'schedule', 'An employee''s schedule', 'Admin', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(260, 2, 'appointment', 'An appointment', 'Admin', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(286, 2, 'calendar', 'A business calendar', 'Admin', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(4090, 2, 'pad', 'Fills relation positions', 'Admin', null);

insert into adp_sch_info values(256, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(256, 'start_sec', 512, 0, 1, -1, -1, 1, 29, 1, null, null);
insert into adp_sch_info values(256, 'end_sec', 512, 0, 1, -1, -1, 1, 30, 2, null, null);
insert into adp_sch_info values(257, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(257, 'total', 512, 0, 1, -1, -1, 1, 6, 1, null, null);
insert into adp_sch_info values(258, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(259, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(260, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(260, 'start_time', 609, 9, 1, -1, -1, 1, 29, 1, null, null);
insert into adp_sch_info values(260, 'end_time', 609, 9, 1, -1, -1, 1, 30, 2, null, null);
insert into adp_sch_info values(286, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(286, 'effective', 609, 9, 1, -1, -1, 1, 29, 1, null, null);
insert into adp_sch_info values(4090, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
-- The default site (generic field 22), whose zone the server clock takes.
insert into adp_sch_info values(52, 'is_default', 512, 0, 1, -1, -1, 1, 22, 4, null, null);

insert into adp_sch_rel_info values(256, 'hours2week', 2, 'work_week', -1, 0, 'week2hours', null, 0,
  'hours2week', null, null, 0);
insert into adp_sch_rel_info values(257, 'week2hours', 1, 'work_hr', -1, 0, 'hours2week', null, 0,
  'week2hours', null, null, 0);
insert into adp_sch_rel_info values(257, 'week2calendar', 1, 'calendar', -1, 1, 'calendar2week', null, 0,
  'week2calendar', null, null, 0);
insert into adp_sch_rel_info values(258, 'hdr2calendar', 1, 'calendar', -1, 0, 'calendar2hdr', null, 0,
  'hdr2calendar', null, null, 0);
insert into adp_sch_rel_info values(258, 'hdr2site', 1, 'site', -1, 1, 'site2cal_hdr', null, 0,
  'hdr2site', null, null, 0);
insert into adp_sch_rel_info values(258, 'hdr2employee', 1, 'employee', -1, 2, 'employee2cal_hdr', null, 0,
  'hdr2employee', null, null, 0);
insert into adp_sch_rel_info values(259, 'schedule2appt', 1, 'appointment', -1, 0, 'appt2schedule', null, 0,
  'schedule2appt', null, null, 0);
insert into adp_sch_rel_info values(259, 'schedule2employee', 1, 'employee', -1, 1, 'employee2schedule', null, 0,
  'schedule2employee', null, null, 0);
insert into adp_sch_rel_info values(260, 'appt2schedule', 2, 'schedule', -1, 0, 'schedule2appt', null, 0,
  'appt2schedule', null, null, 0);
insert into adp_sch_rel_info values(286, 'calendar2week', 2, 'work_week', -1, 0, 'week2calendar', null, 0,
  'calendar2week', null, null, 0);
insert into adp_sch_rel_info values(286, 'calendar2hdr', 2, 'cal_hdr', -1, 1, 'hdr2calendar', null, 0,
  'calendar2hdr', null, null, 0);
insert into adp_sch_rel_info select 52, 'site_pad' || seq, 5, 'pad', -1, seq, 'pad2site_pad' || seq, null, 0,
  'site_pad' || seq, null, null, 0 from seq_7_to_19;
insert into adp_sch_rel_info values(52, 'site2cal_hdr', 2, 'cal_hdr', -1, 20, 'hdr2site', null, 0,
  'site2cal_hdr', null, null, 0);
insert into adp_sch_rel_info select 44, 'employee_pad' || seq, 5, 'pad', -1, seq, 'pad2employee_pad' || seq, null,
  0, 'employee_pad' || seq, null, null, 0 from seq_2_to_24 where seq <> 18;
insert into adp_sch_rel_info values(44, 'employee2schedule', 2, 'schedule', -1, 18, 'schedule2employee', null, 0,
  'employee2schedule', null, null, 0);
insert into adp_sch_rel_info values(44, 'employee2cal_hdr', 2, 'cal_hdr', -1, 25, 'hdr2employee', null, 0,
  'employee2cal_hdr', null, null, 0);
insert into adp_sch_rel_info select 4090, 'pad2site_pad' || seq, 5, 'site', -1, seq - 7, 'site_pad' || seq, null,
  0, 'pad2site_pad' || seq, null, null, 0 from seq_7_to_19;
insert into adp_sch_rel_info select 4090, 'pad2employee_pad' || seq, 5, 'employee', -1,
  case when seq < 18 then seq + 11 else seq + 10 end, 'employee_pad' || seq, null, 0, 'pad2employee_pad' || seq,
  null, null, 0 from seq_2_to_24 where seq <> 18;

create table table_work_hr(objid number not null, start_sec number null, end_sec number null,
  hours2week number null);
create table table_work_week(objid number not null, total number null);
create table table_cal_hdr(objid number not null);
create table table_schedule(objid number not null);
create table table_appointment(objid number not null, start_time date null, end_time date null,
  appt2schedule number null);
create table table_calendar(objid number not null, effective date null, calendar2week number null,
  calendar2hdr number null);
alter table table_site add site2cal_hdr number null;
alter table table_site add is_default number null;
alter table table_employee add employee2schedule number null;
alter table table_employee add employee2cal_hdr number null;

-- Site 1 works all day Monday to Friday (weekdays 1 to 5) from 2000 on; site
-- 2 has no calendar. Employee 2 has an appointment on Wednesday 10 March
-- 2004 from 10:00 to 14:00.
insert into table_cal_hdr values(1);
update table_site set site2cal_hdr = 1, is_default = 1 where objid = 1;
insert into table_calendar values(1, TO_DATE('01/01/2000 00:00:00', 'MM/DD/YYYY HH24:MI:SS'), 1, 1);
insert into table_work_week values(1, 432000);
insert into table_work_hr values(1, 86400, 172800, 1);
insert into table_work_hr values(2, 172800, 259200, 1);
insert into table_work_hr values(3, 259200, 345600, 1);
insert into table_work_hr values(4, 345600, 432000, 1);
insert into table_work_hr values(5, 432000, 518400, 1);
insert into table_schedule values(1);
update table_employee set employee2schedule = 1 where objid = 2;
insert into table_appointment values(1, TO_DATE('03/10/2004 10:00:00', 'MM/DD/YYYY HH24:MI:SS'),
  TO_DATE('03/10/2004 14:00:00', 'MM/DD/YYYY HH24:MI:SS'), 1);

-- Row-level security, business rules and the user's configuration items.
-- Privilege class 33 (privclass2user 0, privclass2restriction 5) and its
-- restrictions 388 (restriction2privclass 0); the user reaches his class
-- through user2privclass (3, in place of the user_sup1/user_sub1 pair: its
-- 2 becomes a pad) and his own configuration items through user2config (50,
-- the items' config2user 0); the employee's office through employee2site (10,
-- in place of a pad; the site's side site2sec_employee 21). Rules and their
-- actions com_tmplte 76 (com_tmplte2cond 0, com_tmplte2escal_act 1,
-- escal_act2com_tmplte 2, com_tmplte2time_bomb 3), rule conditions com_cond
-- 287 (parentrule2com_tmplte 0), time bombs 77 (time_bomb2com_tmplte 0,
-- time_bomb2act_entry 1), activity entries act_entry 3 (act_entry2time_bomb
-- 0, act_entry2site 1; the site's site2act_entry 22) and rule properties
-- prop_name 294; power queries pwr_query 203 (the SQL a secured query is
-- rewritten into). The pad type's new inverses continue its positions at 35.
-- The header's security flag (8) stays off: the suites that test security
-- set it in their own database.
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(33, 2, 'privclass', 'A privilege class', 'Admin', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(388, 2, 'restriction', 'A restriction of a privilege class', 'Admin', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(76, 2, 'com_tmplte', 'A business rule or rule action', 'Admin', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(287, 2, 'com_cond', 'A condition of a business rule', 'Admin', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(77, 2, 'time_bomb', 'A pending rule event', 'Admin', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(3, 2, 'act_entry', 'An activity entry', 'Support', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(294, 2, 'prop_name', 'A property rule conditions test', 'Admin', null);
insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, "sql")
  values(203, 2, 'pwr_query', 'A power query', 'Admin', null);
insert into adp_tbl_oid(type_id, obj_num) values(203, 100);
insert into adp_tbl_oid(type_id, obj_num) values(33, 100);
insert into adp_tbl_oid(type_id, obj_num) values(388, 100);
insert into adp_tbl_oid(type_id, obj_num) values(76, 100);
insert into adp_tbl_oid(type_id, obj_num) values(287, 100);
insert into adp_tbl_oid(type_id, obj_num) values(77, 100);
insert into adp_tbl_oid(type_id, obj_num) values(3, 100);
insert into adp_tbl_oid(type_id, obj_num) values(294, 100);

insert into adp_sch_info values(203, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(203, 'title', 516, 7, 80, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_info values(203, 'f2', 512, 0, 1, -1, -1, 1, -1, 2, null, null);
insert into adp_sch_info values(203, 'f3', 512, 0, 1, -1, -1, 1, -1, 3, null, null);
insert into adp_sch_info values(203, 'f4', 512, 0, 1, -1, -1, 1, -1, 4, null, null);
insert into adp_sch_info values(203, 'proc', 516, 7, 80, -1, -1, 1, -1, 5, null, null);
insert into adp_sch_info values(203, 'sql', 516, 7, 4000, -1, -1, 1, -1, 6, null, null);
insert into adp_sch_info values(33, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(33, 'class_name', 516, 7, 40, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_info values(388, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(388, 'obj_type', 512, 0, 1, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_info values(388, 'start_obj', 512, 0, 1, -1, -1, 1, -1, 2, null, null);
insert into adp_sch_info values(388, 'path', 516, 7, 255, -1, -1, 1, -1, 3, null, null);
insert into adp_sch_info values(388, 'prefix', 516, 7, 20, -1, -1, 1, -1, 4, null, null);
insert into adp_sch_info values(388, 'value_path', 516, 7, 255, -1, -1, 1, -1, 5, null, null);
insert into adp_sch_info values(388, 'suffix', 516, 7, 20, -1, -1, 1, -1, 6, null, null);
insert into adp_sch_info values(388, 'opr_name', 516, 7, 40, -1, -1, 1, -1, 7, null, null);
insert into adp_sch_info values(388, 'pad', 512, 0, 1, -1, -1, 1, -1, 8, null, null);
insert into adp_sch_info values(388, 'is_cond', 512, 0, 1, -1, -1, 1, -1, 9, null, null);
insert into adp_sch_info values(76, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(76, 'title', 516, 7, 80, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_info values(76, 'f2', 512, 0, 1, -1, -1, 1, -1, 2, null, null);
insert into adp_sch_info values(76, 'flags', 512, 0, 1, -1, -1, 1, -1, 3, null, null);
insert into adp_sch_info values(76, 'short_text', 516, 7, 80, -1, -1, 1, -1, 4, null, null);
insert into adp_sch_info values(76, 'message', 516, 7, 2000, -1, -1, 1, -1, 5, null, null);
insert into adp_sch_info values(76, 'f6', 516, 7, 80, -1, -1, 1, -1, 6, null, null);
insert into adp_sch_info values(76, 'f7', 512, 0, 1, -1, -1, 1, -1, 7, null, null);
insert into adp_sch_info values(76, 'kind', 512, 0, 1, -1, -1, 1, -1, 8, null, null);
insert into adp_sch_info values(76, 'f9', 512, 0, 1, -1, -1, 1, -1, 9, null, null);
insert into adp_sch_info values(76, 'f10', 512, 0, 1, -1, -1, 1, -1, 10, null, null);
insert into adp_sch_info values(76, 'period', 512, 0, 1, -1, -1, 1, -1, 11, null, null);
insert into adp_sch_info values(76, 'repeat_cnt', 512, 0, 1, -1, -1, 1, -1, 12, null, null);
insert into adp_sch_info values(76, 'code', 512, 0, 1, -1, -1, 1, -1, 13, null, null);
insert into adp_sch_info values(287, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(287, 'kind', 512, 0, 1, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_info values(287, 'operator', 512, 0, 1, -1, -1, 1, -1, 2, null, null);
insert into adp_sch_info values(287, 'property', 516, 7, 80, -1, -1, 1, -1, 3, null, null);
insert into adp_sch_info values(287, 'f4', 512, 0, 1, -1, -1, 1, -1, 4, null, null);
insert into adp_sch_info values(287, 'value', 516, 7, 255, -1, -1, 1, -1, 5, null, null);
insert into adp_sch_info values(287, 'value_type', 512, 0, 1, -1, -1, 1, -1, 6, null, null);
insert into adp_sch_info values(77, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(77, 'title', 512, 0, 1, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_info values(77, 'escalate_time', 609, 9, 1, -1, -1, 1, -1, 2, null, null);
insert into adp_sch_info values(77, 'end_time', 609, 9, 1, -1, -1, 1, -1, 3, null, null);
insert into adp_sch_info values(77, 'focus_lowid', 512, 0, 1, -1, -1, 1, -1, 4, null, null);
insert into adp_sch_info values(77, 'focus_type', 512, 0, 1, -1, -1, 1, -1, 5, null, null);
insert into adp_sch_info values(77, 'f6', 512, 0, 1, -1, -1, 1, -1, 6, null, null);
insert into adp_sch_info values(77, 'second_lowid', 512, 0, 1, -1, -1, 1, -1, 7, null, null);
insert into adp_sch_info values(77, 'flags', 512, 0, 1, -1, -1, 1, -1, 8, null, null);
insert into adp_sch_info values(3, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(3, 'act_code', 512, 0, 1, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_info values(294, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(294, 'prop_name', 516, 7, 80, -1, -1, 1, -1, 1, null, null);
insert into adp_sch_info values(294, 'obj_type', 512, 0, 1, -1, -1, 1, -1, 2, null, null);
insert into adp_sch_info values(294, 'path_name', 516, 7, 255, -1, -1, 1, -1, 3, null, null);
insert into adp_sch_info values(294, 'kind', 512, 0, 1, -1, -1, 1, -1, 4, null, null);
insert into adp_sch_info values(294, 'val_type', 512, 0, 1, -1, -1, 1, -1, 5, null, null);
insert into adp_sch_info values(294, 'is_rel', 512, 0, 1, -1, -1, 1, -1, 6, null, null);
insert into adp_sch_info values(294, 'def_val', 516, 7, 80, -1, -1, 1, -1, 7, null, null);

-- The user's class at 3, a pad at 2, pads up to his items at 50.
delete from adp_sch_rel_info where type_id = 20 and spec_rel_id in (2, 3);
insert into adp_sch_rel_info values(20, 'user_pad2', 5, 'pad', -1, 2, 'pad2user_pad2', null, 0, 'user_pad2', null,
  null, 0);
insert into adp_sch_rel_info values(20, 'user2privclass', 2, 'privclass', -1, 3, 'privclass2user', null, 0,
  'user2privclass', null, null, 0);
insert into adp_sch_rel_info select 20, 'user_pad' || seq, 5, 'pad', -1, seq, 'pad2user_pad' || seq, null, 0,
  'user_pad' || seq, null, null, 0 from seq_24_to_49;
insert into adp_sch_rel_info values(20, 'user2config', 1, 'config_itm', -1, 50, 'config2user', null, 0,
  'user2config', null, null, 0);
insert into adp_sch_rel_info values(310, 'config2user', 2, 'user', -1, 0, 'user2config', null, 0,
  'config2user', null, null, 0);
-- The employee's office at 10; the pad's position that answered it serves the user's pad.
update adp_sch_rel_info set rel_name = 'employee2site', rel_type = 2, target_name = 'site',
  inv_rel_name = 'site2sec_employee', rel_phy_name = 'employee2site' where type_id = 44 and spec_rel_id = 10;
update adp_sch_rel_info set rel_name = 'pad2user_pad2', target_name = 'user', inv_rel_name = 'user_pad2',
  rel_phy_name = 'pad2user_pad2' where type_id = 4090 and rel_name = 'pad2employee_pad10';
insert into adp_sch_rel_info values(52, 'site2sec_employee', 1, 'employee', -1, 21, 'employee2site', null, 0,
  'site2sec_employee', null, null, 0);
insert into adp_sch_rel_info values(52, 'site2act_entry', 1, 'act_entry', -1, 22, 'act_entry2site', null, 0,
  'site2act_entry', null, null, 0);
insert into adp_sch_rel_info values(33, 'privclass2user', 1, 'user', -1, 0, 'user2privclass', null, 0,
  'privclass2user', null, null, 0);
insert into adp_sch_rel_info select 33, 'privclass_pad' || seq, 5, 'pad', -1, seq, 'pad2privclass_pad' || seq, null,
  0, 'privclass_pad' || seq, null, null, 0 from seq_1_to_4;
insert into adp_sch_rel_info values(33, 'privclass2restriction', 1, 'restriction', -1, 5, 'restriction2privclass',
  null, 0, 'privclass2restriction', null, null, 0);
insert into adp_sch_rel_info values(388, 'restriction2privclass', 2, 'privclass', -1, 0, 'privclass2restriction',
  null, 0, 'restriction2privclass', null, null, 0);
insert into adp_sch_rel_info select 4090, 'pad2privclass_pad' || seq, 5, 'privclass', -1, seq + 34,
  'privclass_pad' || seq, null, 0, 'pad2privclass_pad' || seq, null, null, 0 from seq_1_to_4;
insert into adp_sch_rel_info select 4090, 'pad2user_pad' || seq, 5, 'user', -1, seq + 15, 'user_pad' || seq, null,
  0, 'pad2user_pad' || seq, null, null, 0 from seq_24_to_49;
-- A user without employee reaches his contact through user2contact (18, in
-- place of the user_sup8/user_sub8 pair: its 19 becomes a pad), the
-- contact his roles through contact2sec_role (5; contact2user at 2, pads at
-- 3 and 4) and a role its site through its first relation (the role's two
-- relations change places; the view contact_site follows).
delete from adp_sch_rel_info where type_id = 20 and spec_rel_id in (18, 19);
insert into adp_sch_rel_info values(20, 'user2contact', 2, 'contact', -1, 18, 'contact2user', null, 0,
  'user2contact', null, null, 0);
insert into adp_sch_rel_info values(20, 'user_pad19', 5, 'pad', -1, 19, 'pad2user_pad19', null, 0, 'user_pad19',
  null, null, 0);
insert into adp_sch_rel_info values(4090, 'pad2user_pad19', 5, 'user', -1, 65, 'user_pad19', null, 0,
  'pad2user_pad19', null, null, 0);
insert into adp_sch_rel_info values(45, 'contact2user', 1, 'user', -1, 2, 'user2contact', null, 0,
  'contact2user', null, null, 0);
insert into adp_sch_rel_info select 45, 'contact_pad' || seq, 5, 'pad', -1, seq, 'pad2contact_pad' || seq, null, 0,
  'contact_pad' || seq, null, null, 0 from seq_3_to_4;
insert into adp_sch_rel_info select 4090, 'pad2contact_pad' || seq, 5, 'contact', -1, seq + 63, 'contact_pad' || seq,
  null, 0, 'pad2contact_pad' || seq, null, null, 0 from seq_3_to_4;
insert into adp_sch_rel_info values(45, 'contact2sec_role', 1, 'contact_role', -1, 5, 'sec_role2contact', null, 0,
  'contact2sec_role', null, null, 0);
update adp_sch_rel_info set spec_rel_id = 9 where type_id = 270 and spec_rel_id = 0;
update adp_sch_rel_info set spec_rel_id = 0 where type_id = 270 and spec_rel_id = 1;
update adp_sch_rel_info set spec_rel_id = 1 where type_id = 270 and spec_rel_id = 9;
update adp_view_join_info set obj_spec_rel_id = 0 where view_type_id = 4001 and obj_type_id = 270;
insert into adp_sch_rel_info values(270, 'sec_role2contact', 2, 'contact', -1, 2, 'contact2sec_role', null, 0,
  'sec_role2contact', null, null, 0);
alter table table_user add user2contact number null;
alter table table_contact_role add sec_role2contact number null;

insert into adp_sch_rel_info values(76, 'com_tmplte2cond', 1, 'com_cond', -1, 0, 'parentrule2com_tmplte', null, 0,
  'com_tmplte2cond', null, null, 0);
insert into adp_sch_rel_info values(76, 'com_tmplte2escal_act', 1, 'com_tmplte', -1, 1, 'escal_act2com_tmplte', null,
  0, 'com_tmplte2escal_act', null, null, 0);
insert into adp_sch_rel_info values(76, 'escal_act2com_tmplte', 2, 'com_tmplte', -1, 2, 'com_tmplte2escal_act', null,
  0, 'escal_act2com_tmplte', null, null, 0);
insert into adp_sch_rel_info values(76, 'com_tmplte2time_bomb', 1, 'time_bomb', -1, 3, 'time_bomb2com_tmplte', null,
  0, 'com_tmplte2time_bomb', null, null, 0);
insert into adp_sch_rel_info values(287, 'parentrule2com_tmplte', 2, 'com_tmplte', -1, 0, 'com_tmplte2cond', null, 0,
  'parentrule2com_tmplte', null, null, 0);
insert into adp_sch_rel_info values(77, 'time_bomb2com_tmplte', 2, 'com_tmplte', -1, 0, 'com_tmplte2time_bomb', null,
  0, 'time_bomb2com_tmplte', null, null, 0);
insert into adp_sch_rel_info values(77, 'time_bomb2act_entry', 2, 'act_entry', -1, 1, 'act_entry2time_bomb', null,
  0, 'time_bomb2act_entry', null, null, 0);
insert into adp_sch_rel_info values(3, 'act_entry2time_bomb', 1, 'time_bomb', -1, 0, 'time_bomb2act_entry', null,
  0, 'act_entry2time_bomb', null, null, 0);
insert into adp_sch_rel_info values(3, 'act_entry2site', 2, 'site', -1, 1, 'site2act_entry', null, 0,
  'act_entry2site', null, null, 0);

create table table_pwr_query(objid number not null, title varchar(80) null, f2 number null, f3 number null,
  f4 number null, proc varchar(80) null, "sql" varchar(4000) null);
create table table_privclass(objid number not null, class_name varchar(40) null);
create table table_restriction(objid number not null, obj_type number null, start_obj number null,
  path varchar(255) null, prefix varchar(20) null, value_path varchar(255) null, suffix varchar(20) null,
  opr_name varchar(40) null, pad number null, is_cond number null, restriction2privclass number null);
create table table_com_tmplte(objid number not null, title varchar(80) null, f2 number null, flags number null,
  short_text varchar(80) null, message varchar(2000) null, f6 varchar(80) null, f7 number null, kind number null,
  f9 number null, f10 number null, period number null, repeat_cnt number null, code number null,
  escal_act2com_tmplte number null);
create table table_com_cond(objid number not null, kind number null, operator number null,
  property varchar(80) null, f4 number null, value varchar(255) null, value_type number null,
  parentrule2com_tmplte number null);
create table table_time_bomb(objid number not null, title number null, escalate_time date null, end_time date null,
  focus_lowid number null, focus_type number null, f6 number null, second_lowid number null, flags number null,
  time_bomb2com_tmplte number null, time_bomb2act_entry number null);
create table table_act_entry(objid number not null, act_code number null, act_entry2site number null);
create table table_prop_name(objid number not null, prop_name varchar(80) null, obj_type number null,
  path_name varchar(255) null, kind number null, val_type number null, is_rel number null,
  def_val varchar(80) null);
alter table table_user add user2privclass number null;
alter table table_employee add employee2site number null;
alter table table_config_itm add config2user number null;

-- Sites 3 and 4 are branches of the head office (site 1), where the
-- user's employee works. Class 1 "Field Sales" is the user's; class 2
-- "Open" has no restrictions.
insert into table_site(objid, site_id, name, type, parent_site2site) values(3, 'S-0003', 'North Branch', 2, 1);
insert into table_site(objid, site_id, name, type, parent_site2site) values(4, 'S-0004', 'South Branch', 2, 1);
update table_employee set employee2site = 1 where objid = 1;
insert into table_privclass values(1, 'Field Sales');
insert into table_privclass values(2, 'Open');
update table_user set user2privclass = 1 where objid = 1;
-- The user's contact is Carol, whose primary role is at the head office.
update table_user set user2contact = 1 where objid = 1;
update table_contact_role set sec_role2contact = contact_role2contact;

-- A configuration item's first field is the time of its last change, a
-- clock time (the time stamps of cached lists are kept there).
update adp_sch_info set cmn_type = 609, db_type = 9, array_size = 1 where type_id = 310 and spec_field_id = 1;
alter table table_config_itm modify last_mod_time date null;
-- A configuration item read afresh at each look-up (value type -1), the
-- user's own items (scope 9, outside the system's) and the time stamps of
-- the cached lists.
insert into table_config_itm values(3, '2004-03-05', 'Live Threshold', -1, 5, 'read afresh', 'before', 0, null);
insert into table_config_itm values(4, '2004-03-05', 'Signature', 2, 0, 'user item', 'Olive O.', 9, 1);
insert into table_config_itm values(5, '2004-03-05', 'Home Queue', 2, 3, 'user item', 'Field', 9, 1);
insert into table_config_itm values(6, TO_DATE('03/05/2004 10:00:00', 'MM/DD/YYYY HH24:MI:SS'),
  'time stamp of popup list', 2, 0, 'lists changed', null, 0, null);
insert into table_config_itm values(7, TO_DATE('03/05/2004 10:00:00', 'MM/DD/YYYY HH24:MI:SS'),
  'time stamp of user lists', 2, 0, 'lists changed', null, 0, null);
insert into table_config_itm values(8, TO_DATE('03/05/2004 10:00:00', 'MM/DD/YYYY HH24:MI:SS'),
  'time stamp of application lists', 2, 0, 'lists changed', null, 0, null);

-- Rule properties: two of the site, one of any type, one hidden.
insert into table_prop_name values(1, 'Site Name', 52, 'name', 0, 516, 0, null);
insert into table_prop_name values(2, 'Site Type', 52, 'type', 78, 512, 0, '1');
insert into table_prop_name values(3, 'Owner', -1, 'owner', 0, 516, 1, null);
insert into table_prop_name values(4, '@internal', 52, 'objid', 0, 512, 0, null);

-- Activity entries of the head office.
insert into table_act_entry values(1, 100, 1);
