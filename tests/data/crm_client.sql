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
insert into adp_sch_info values(256, 'start_sec', 512, 0, 1, -1, -1, 0, 29, 1, null, null);
insert into adp_sch_info values(256, 'end_sec', 512, 0, 1, -1, -1, 0, 30, 2, null, null);
insert into adp_sch_info values(257, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(257, 'total', 512, 0, 1, -1, -1, 0, 6, 1, null, null);
insert into adp_sch_info values(258, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(259, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(260, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(260, 'start_time', 609, 9, 1, -1, -1, 0, 29, 1, null, null);
insert into adp_sch_info values(260, 'end_time', 609, 9, 1, -1, -1, 0, 30, 2, null, null);
insert into adp_sch_info values(286, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
insert into adp_sch_info values(286, 'effective', 609, 9, 1, -1, -1, 0, 29, 1, null, null);
insert into adp_sch_info values(4090, 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);
-- The default site (generic field 22), whose zone the server clock takes.
insert into adp_sch_info values(52, 'is_default', 512, 0, 1, -1, -1, 0, 22, 4, null, null);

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
