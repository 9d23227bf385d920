-- The current layout of the database on SQLite. Text columns compare without
-- regard to case (NOCASE); AUTOINCREMENT keeps the ids of deleted rows from coming back.

CREATE TABLE cjInfo (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    cjmc varchar COLLATE NOCASE,
    dh varchar COLLATE NOCASE,
    dz varchar COLLATE NOCASE,
    bz varchar COLLATE NOCASE,
    lx integer
);

CREATE TABLE xlInfo (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    xlmc varchar COLLATE NOCASE,
    bz varchar COLLATE NOCASE,
    cjInfoId integer,
    xl integer
);

CREATE TABLE cpInfo (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    xcdm varchar COLLATE NOCASE,
    pm varchar COLLATE NOCASE,
    gg varchar COLLATE NOCASE,
    bh varchar COLLATE NOCASE,
    ys varchar COLLATE NOCASE,
    bzfs varchar COLLATE NOCASE,
    dw varchar COLLATE NOCASE,
    kcdw varchar COLLATE NOCASE,
    bzdw varchar COLLATE NOCASE,
    dbzzs real,
    mz real,
    xlID integer,
    xl integer,
    kcsl integer,
    MaxSL integer,
    MinSL integer,
    lsdj numeric(18,4) NOT NULL DEFAULT 0
);

CREATE TABLE gysInfo (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    gysmc varchar COLLATE NOCASE,
    lxr varchar COLLATE NOCASE,
    lxdh varchar COLLATE NOCASE,
    lxdz varchar COLLATE NOCASE,
    zhje numeric(19,4)
);

CREATE TABLE KeHuInfo (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    dwmc varchar COLLATE NOCASE,
    zjm varchar COLLATE NOCASE,
    jlr varchar COLLATE NOCASE,
    lxr varchar COLLATE NOCASE,
    lxdh varchar COLLATE NOCASE,
    cz varchar COLLATE NOCASE,
    sj varchar COLLATE NOCASE,
    yx varchar COLLATE NOCASE,
    zhje numeric(19,4),
    jf real,
    AccountDate datetime
);

CREATE TABLE ckInfo (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    ckmc varchar COLLATE NOCASE
);

CREATE TABLE dwInfo (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    jldw varchar COLLATE NOCASE
);

CREATE TABLE ColorInfo (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    ysmc varchar COLLATE NOCASE
);

CREATE TABLE BzfsInfo (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    bzfs varchar COLLATE NOCASE
);

CREATE TABLE jgyqInfo (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    jgyq varchar COLLATE NOCASE
);

CREATE TABLE ygInfo (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    ygmc varchar COLLATE NOCASE,
    bm varchar COLLATE NOCASE,
    tel varchar COLLATE NOCASE,
    bz varchar COLLATE NOCASE
);

CREATE TABLE kcInfo (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    cpId integer,
    ckId integer,
    xccd real,
    sl real,
    je numeric(19,4),
    zzl real,
    dgzl real,
    dgmj real
);

CREATE TABLE rkd_m (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    rkbh varchar COLLATE NOCASE,
    rksj datetime,
    ckId integer,
    gysId integer,
    czr varchar COLLATE NOCASE,
    zxzt varchar COLLATE NOCASE,
    jszt varchar COLLATE NOCASE,
    isth integer,
    yf numeric(18,2) NOT NULL DEFAULT 0,
    zzl numeric(18,4) NOT NULL DEFAULT 0
);

CREATE TABLE rkd_c (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    rkdId integer,
    cpId integer,
    lx integer,
    rksl real,
    dj numeric(19,4),
    sjzl real,
    xccd real,
    bz varchar COLLATE NOCASE
);

CREATE TABLE xsd_m (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    xsbh varchar COLLATE NOCASE,
    xsrq datetime,
    ckId integer,
    khId integer,
    fhr varchar COLLATE NOCASE,
    ywy varchar COLLATE NOCASE,
    thfs varchar COLLATE NOCASE,
    sfxyjg varchar COLLATE NOCASE,
    yf numeric(19,4),
    bzshl real,
    isth integer,
    zxzt varchar COLLATE NOCASE,
    jszt varchar COLLATE NOCASE,
    zzl numeric(18,4) NOT NULL DEFAULT 0
);

CREATE TABLE xsd_c (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    xsdId integer,
    cpId integer,
    lx integer,
    xssl real,
    dj numeric(19,4),
    sjzl real,
    xccd real,
    xscd real,
    bzshl numeric(18,4) NOT NULL DEFAULT 0,
    bz varchar COLLATE NOCASE
);

CREATE TABLE dbd_m (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    dbdh varchar COLLATE NOCASE,
    dbrq datetime,
    dbr varchar COLLATE NOCASE,
    dcckId integer,
    drckId integer,
    zxzt varchar COLLATE NOCASE
);

CREATE TABLE dbd_c (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    dbdId integer,
    cpId integer,
    lx integer,
    sl real,
    xccd real,
    bz varchar COLLATE NOCASE,
    dbje numeric(19,4)
);

CREATE TABLE jsInfo (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    lx varchar COLLATE NOCASE,
    ddid integer,
    ddxh varchar COLLATE NOCASE,
    jsfs varchar COLLATE NOCASE,
    yjsje numeric(19,4),
    wjsje numeric(19,4),
    yhje numeric(19,4),
    jsrq datetime,
    bz varchar COLLATE NOCASE
);

CREATE TABLE jfdh (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    khid integer,
    khmc varchar COLLATE NOCASE,
    dhrq datetime,
    dhjf real,
    dqdhje numeric(19,4),
    bz varchar COLLATE NOCASE
);

CREATE TABLE Cost (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    CostType varchar COLLATE NOCASE,
    CostDate datetime,
    Amount numeric(19,4),
    UserName varchar COLLATE NOCASE,
    remark varchar COLLATE NOCASE
);

CREATE TABLE JfSetInfo (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    Heavy real,
    fentormb numeric(19,4)
);

CREATE TABLE tcbl (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    tcfs integer,
    xs1 real,
    tc1 numeric(19,4),
    xs2 numeric(19,4),
    tc2 real
);

CREATE TABLE PrintSet (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    rkdjbt varchar COLLATE NOCASE,
    xsdjbt varchar COLLATE NOCASE,
    djggy varchar COLLATE NOCASE,
    gsxsdh varchar COLLATE NOCASE,
    gszhxx varchar COLLATE NOCASE
);

CREATE TABLE userInfo (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    uname varchar COLLATE NOCASE,
    upass varchar COLLATE NOCASE,
    utruename varchar COLLATE NOCASE,
    ctime datetime
);

CREATE TABLE role (
    AutoID integer PRIMARY KEY AUTOINCREMENT,
    userid integer,
    rolename varchar COLLATE NOCASE,
    flag integer
);

-- The lookups, stock and amount services run once per listed row, so every one of
-- them finds its rows through an index. The query windows start from a range of
-- dates and reach the lines through their document. The start-up upgrade creates
-- each index here that a database of an older layout lacks.
CREATE INDEX ix_kcInfo_product ON kcInfo (cpId, ckId, xccd);
CREATE INDEX ix_rkd_c_document ON rkd_c (rkdId);
CREATE INDEX ix_rkd_c_product ON rkd_c (cpId);
CREATE INDEX ix_xsd_c_document ON xsd_c (xsdId);
CREATE INDEX ix_xsd_c_product ON xsd_c (cpId);
CREATE INDEX ix_dbd_c_document ON dbd_c (dbdId);
CREATE INDEX ix_dbd_c_product ON dbd_c (cpId);
CREATE INDEX ix_jsInfo_document ON jsInfo (ddid);
CREATE INDEX ix_jsInfo_date ON jsInfo (jsrq);
CREATE INDEX ix_rkd_m_date ON rkd_m (rksj);
CREATE INDEX ix_xsd_m_date ON xsd_m (xsrq);
CREATE INDEX ix_dbd_m_date ON dbd_m (dbrq);
CREATE INDEX ix_jfdh_date ON jfdh (dhrq);
CREATE INDEX ix_rkd_m_number ON rkd_m (rkbh);
CREATE INDEX ix_xsd_m_number ON xsd_m (xsbh);
CREATE INDEX ix_dbd_m_number ON dbd_m (dbdh);
CREATE INDEX ix_gysInfo_name ON gysInfo (gysmc);
CREATE INDEX ix_KeHuInfo_name ON KeHuInfo (dwmc);
CREATE INDEX ix_KeHuInfo_zjm ON KeHuInfo (zjm);
CREATE INDEX ix_ckInfo_name ON ckInfo (ckmc);
CREATE INDEX ix_cjInfo_name ON cjInfo (cjmc);
CREATE INDEX ix_xlInfo_name ON xlInfo (xlmc);
CREATE INDEX ix_xlInfo_maker ON xlInfo (cjInfoId);
CREATE INDEX ix_cpInfo_series ON cpInfo (xlID);

-- The single rows that the settings dialogs edit.
INSERT INTO JfSetInfo (Heavy, fentormb) VALUES (1, 1);
INSERT INTO tcbl (tcfs, xs1, tc1, xs2, tc2) VALUES (1, 0, 0, 0, 0);
INSERT INTO PrintSet (rkdjbt, xsdjbt, djggy, gsxsdh, gszhxx) VALUES ('采购入库单', '销售单', '', '', '');
