-- SPDX-License-Identifier: GPL-3.0-or-later
-- Version 1 of data/calllog2.db; later versions are the upgrade steps in src/data/Migrations.cpp. Dates are text 'yyyy-MM-dd HH:mm:ss'; money columns are
-- integers in 1/10000 units; keys marked "max+1" are allocated by the program.
-- Statements are separated by a line holding only ";;" (trigger bodies contain ';').

-- Customers ---------------------------------------------------------------------------------
CREATE TABLE cust_info (
    cust_id INTEGER PRIMARY KEY,            -- max+1
    cust_name TEXT, sex INTEGER, birthday TEXT, card_id TEXT, nationality TEXT, native_place TEXT,
    addr TEXT, postcode TEXT, email1 TEXT, Email2 TEXT, company TEXT, dept TEXT, company_addr TEXT,
    position TEXT, remark TEXT, home_tel1 TEXT, home_tel2 TEXT, home_tel3 TEXT, comp_tel1 TEXT,
    comp_tel2 TEXT, comp_tel3 TEXT, mp1 TEXT, mp2 TEXT, mp3 TEXT, remark2 TEXT, remark3 TEXT,
    create_date TEXT, update_date TEXT, cust_jifen INTEGER, group_id INTEGER, http_addr TEXT,
    QQ_ID TEXT, MSN_ID TEXT, pic_path TEXT, cust_type INTEGER, comp_post_code TEXT, lover_name TEXT,
    Line_No INTEGER, if_black INTEGER, emp_id INTEGER, grade_id INTEGER, addr2 TEXT
);;
CREATE INDEX ix_cust_info_name ON cust_info(cust_name);;

CREATE TABLE cust_phone (
    Tel TEXT, type INTEGER, cust_id INTEGER, if_ext INTEGER, tel_type_id INTEGER, presave1 TEXT,
    -- Tel reversed, written with Tel by the data layer: "stored number ends with the caller's
    -- number" becomes a range scan over reversed numbers.
    tel_rev TEXT
);;
CREATE INDEX ix_cust_phone_cust ON cust_phone(cust_id);;
CREATE INDEX ix_cust_phone_tel ON cust_phone(Tel);;

CREATE TABLE cust_group (group_id INTEGER PRIMARY KEY, group_name TEXT, parent_group INTEGER);;

CREATE TABLE spec_phone (
    Tel TEXT, cust_id INTEGER, cust_name TEXT, Create_date TEXT, type INTEGER, remark TEXT
);;
CREATE INDEX ix_spec_phone_tel ON spec_phone(Tel, type);;

CREATE TABLE quick_list (cust_id INTEGER, cust_name TEXT, tel TEXT, tel_type INTEGER, user_id INTEGER);;

-- Telephony ---------------------------------------------------------------------------------
CREATE TABLE call_info (
    call_id INTEGER PRIMARY KEY,            -- max+1, numbered by the line engine
    start_time TEXT, end_time TEXT, call_time INTEGER, call_dur INTEGER, call_tel TEXT,
    local_nbr TEXT, cust_name TEXT, cust_id INTEGER, call_type INTEGER, status INTEGER,
    if_record INTEGER, rec_file TEXT, remark TEXT, line_no INTEGER, GuiShuDi TEXT, FILE_SIZE REAL,
    ZIP_STATE INTEGER, BOX_ID INTEGER, preserve8 TEXT
);;
CREATE INDEX ix_call_info_start ON call_info(start_time);;
CREATE INDEX ix_call_info_tel ON call_info(call_tel, start_time);;
CREATE INDEX ix_call_info_preserve8 ON call_info(preserve8);;

CREATE TABLE sysconfig (line_no INTEGER, conf_id INTEGER, conf_name TEXT, conf_value TEXT);;
CREATE INDEX ix_sysconfig_line ON sysconfig(line_no, conf_id);;

CREATE TABLE line_conf (line_no INTEGER, acc_nbr TEXT, serial_no INTEGER);;
CREATE INDEX ix_line_conf_serial ON line_conf(serial_no);;

CREATE TABLE short_phone (acc_nbr TEXT, min_len INTEGER, max_len INTEGER, nbr_len INTEGER, type INTEGER);;

CREATE TABLE speech_files (
    FILE_ID INTEGER PRIMARY KEY, ch_name TEXT, FILE_NAME TEXT, TIME_LEN INTEGER, STATE INTEGER,
    REMARK TEXT
);;

CREATE TABLE speech_lead (
    LEAD_ID INTEGER PRIMARY KEY, PARENT_LEAD_ID INTEGER, LEAD_TYPE INTEGER, Lead_name TEXT,
    FILE_ID INTEGER, CONTENT_FILE_ID INTEGER, PRESS_KEY TEXT, REPEAT_FLAG INTEGER, Part_No TEXT
);;
CREATE INDEX ix_speech_lead_parent ON speech_lead(PARENT_LEAD_ID);;

CREATE TABLE speech_box (
    BOX_ID INTEGER, BOX_NAME TEXT, PART_NO TEXT, PASSWORD TEXT, NOBODY_MSG INTEGER,
    BUSY_MSG INTEGER, RING_NUM INTEGER, BOX_TYPE INTEGER, FILE_ID INTEGER, RECEIVE_NBR TEXT,
    MSG_FLAG INTEGER, MSG_STATUS INTEGER, line_no INTEGER
);;
CREATE INDEX ix_speech_box_line ON speech_box(line_no);;
CREATE INDEX ix_speech_box_id ON speech_box(BOX_ID);;

CREATE TABLE speech_auto_cfg (Tel TEXT, FILE_ID INTEGER, State INTEGER, BOX_ID INTEGER);;
CREATE INDEX ix_speech_auto_cfg_box ON speech_auto_cfg(BOX_ID, Tel);;

CREATE TABLE speech_out (
    speech_id INTEGER PRIMARY KEY, cust_id INTEGER, content TEXT, state INTEGER, lines TEXT,
    start_time TEXT, end_time TEXT, acc_nbr TEXT
);;

-- Number location and directory --------------------------------------------------------------
CREATE TABLE area_code (area_code TEXT, name TEXT, province TEXT);;
CREATE INDEX ix_area_code_code ON area_code(area_code);;

CREATE TABLE citytable (sf TEXT, cs TEXT, qh TEXT, lx TEXT, na INTEGER, nb INTEGER);;
CREATE INDEX ix_citytable_range ON citytable(na, nb);;

CREATE TABLE common_phone (acc_nbr TEXT, remark TEXT);;

-- Orders and products ------------------------------------------------------------------------
CREATE TABLE orders (
    order_id INTEGER PRIMARY KEY AUTOINCREMENT, cust_id INTEGER, cust_name TEXT, sale_time TEXT,
    order_type INTEGER, status INTEGER, payment INTEGER, total_price INTEGER, discount REAL,
    if_tax INTEGER, tax INTEGER, invoice_tile TEXT, invoce_date TEXT, ship_date TEXT,
    ship_addr TEXT, ship_tel TEXT, ship_fax TEXT, ship_contact TEXT, ship_Agent INTEGER,
    emp_id INTEGER, tb_id INTEGER, remark TEXT, presave8 TEXT
);;
CREATE INDEX ix_orders_sale_time ON orders(sale_time);;
CREATE INDEX ix_orders_cust ON orders(cust_id, sale_time);;
CREATE INDEX ix_orders_presave8 ON orders(presave8);;

CREATE TABLE Order_detail (
    Order_Detail_ID INTEGER PRIMARY KEY AUTOINCREMENT, order_id INTEGER, product_id INTEGER,
    product_name TEXT, price INTEGER, amount INTEGER, total INTEGER, special_desc TEXT
);;
CREATE INDEX ix_order_detail_order ON Order_detail(order_id);;
CREATE INDEX ix_order_detail_product ON Order_detail(product_id);;

CREATE TABLE product (
    product_id INTEGER PRIMARY KEY AUTOINCREMENT, product_name TEXT, presave8 TEXT, group_id INTEGER,
    unit TEXT, price INTEGER, price2 INTEGER, price3 INTEGER, cost INTEGER, cost2 INTEGER,
    cost3 INTEGER, wh_amount INTEGER, valume TEXT, specs TEXT, weight REAL, "desc" TEXT, pic TEXT,
    remark TEXT, product_type INTEGER, ji_fen INTEGER, create_date TEXT, modify_date TEXT,
    presave1 TEXT, presave2 TEXT
);;
CREATE INDEX ix_product_group ON product(group_id);;

CREATE TABLE product_group (group_id INTEGER PRIMARY KEY, group_name TEXT UNIQUE, parent_group_id INTEGER);;

CREATE TABLE product_special (
    product_special_id INTEGER PRIMARY KEY AUTOINCREMENT, product_special_name TEXT,
    special_type INTEGER, price INTEGER, price2 INTEGER, price3 INTEGER, cost INTEGER,
    cost2 INTEGER, cost3 INTEGER, unit TEXT, specs TEXT, weight REAL, remark TEXT, "desc" TEXT
);;

CREATE TABLE lun_type (
    lun_id INTEGER PRIMARY KEY AUTOINCREMENT, lun_name TEXT, start_time TEXT, end_time TEXT, remark TEXT
);;

-- SMS ----------------------------------------------------------------------------------------
CREATE TABLE SmsRecordTable (
    SmsIndex INTEGER PRIMARY KEY, SmsTime TEXT, Name TEXT, PhoneNumber TEXT, SmsContent TEXT,
    Status TEXT, CommName TEXT, client_no INTEGER
);;
CREATE INDEX ix_sms_time ON SmsRecordTable(SmsTime);;

-- Calendar -----------------------------------------------------------------------------------
CREATE TABLE date_info (
    ID INTEGER PRIMARY KEY, ParentID INTEGER, Type INTEGER, Start TEXT, Finish TEXT,
    Options INTEGER, Caption TEXT, RecurrenceIndex INTEGER, Location TEXT, Message TEXT,
    ReminderDate TEXT, ReminderMinutes INTEGER, State INTEGER, LabelColor INTEGER,
    ActualStart TEXT, ActualFinish TEXT, cust_id INTEGER, cust_name TEXT
);;
CREATE INDEX ix_date_info_start ON date_info(Start);;

-- Users, staff, parameters -------------------------------------------------------------------
-- passwd holds a salted password hash, never the password itself.
CREATE TABLE users (
    user_id INTEGER PRIMARY KEY, user_name TEXT, passwd TEXT, create_time TEXT, update_time TEXT,
    remark TEXT, company_id INTEGER
);;

CREATE TABLE emp (
    emp_id INTEGER PRIMARY KEY AUTOINCREMENT, emp_name TEXT, presave1 TEXT, dept INTEGER,
    position TEXT, user_id INTEGER, tel1 TEXT, tel2 TEXT, tel3 TEXT, mp1 TEXT, mp2 TEXT, mp3 TEXT,
    homeaddr TEXT, post_code TEXT, birthday TEXT, id_no TEXT, ji_feng INTEGER, income_date TEXT,
    leave_date TEXT, remark TEXT
);;

CREATE TABLE sys_params (
    param_id INTEGER PRIMARY KEY AUTOINCREMENT, param_type_id INTEGER, param_value TEXT NOT NULL,
    param_name TEXT, remark TEXT
);;
CREATE INDEX ix_sys_params_type ON sys_params(param_type_id);;

-- Knowledge base -----------------------------------------------------------------------------
CREATE TABLE faq (
    FAQ_ID INTEGER PRIMARY KEY, titile TEXT, key_words TEXT, faq_desc TEXT, create_time TEXT,
    update_time TEXT, faq_group_id INTEGER
);;

-- Kept for the data model; no screen uses them yet.
CREATE TABLE faq_group (faq_group_id INTEGER PRIMARY KEY, group_name TEXT, parent_group_id INTEGER);;
CREATE TABLE faq_files (file_id INTEGER PRIMARY KEY, faq_id INTEGER, file_name TEXT, file_path TEXT, remark TEXT);;
CREATE TABLE faq_ext_info (faq_id INTEGER, field_name TEXT, field_value TEXT);;
CREATE TABLE busi_info (
    busi_id INTEGER PRIMARY KEY, cust_id INTEGER, busi_type INTEGER, busi_time TEXT, content TEXT,
    emp_id INTEGER, remark TEXT
);;
CREATE TABLE busi_files (file_id INTEGER PRIMARY KEY, busi_id INTEGER, file_name TEXT, file_path TEXT, remark TEXT);;
CREATE TABLE busi_ext_info (busi_id INTEGER, field_name TEXT, field_value TEXT);;
CREATE TABLE cust_ext_object (cust_id INTEGER, field_name TEXT, field_value TEXT);;
CREATE TABLE tables_info (
    tb_id INTEGER PRIMARY KEY, tb_name TEXT, location_id INTEGER, grade_id INTEGER, seats INTEGER,
    state INTEGER, remark TEXT
);;
