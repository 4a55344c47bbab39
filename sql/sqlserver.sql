CREATE TABLE [masolin] (
    [ID] INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
    [nam_dasgah1] NVARCHAR(50),
    [nam_dasgah2] NVARCHAR(50),
    [modirkol1] NVARCHAR(50),
    [modirkol2] NVARCHAR(50),
    [masol1] NVARCHAR(50),
    [masol2] NVARCHAR(50),
    [zihsab1] NVARCHAR(50),
    [zihsab2] NVARCHAR(50),
    [sal] NVARCHAR(50),
    [date] NVARCHAR(50),
    [programing] NVARCHAR(50),
    [t] NVARCHAR(255),
    [t2] NVARCHAR(255),
    [t3] NVARCHAR(255),
    [t4] NVARCHAR(255),
    [atbar] NVARCHAR(50),
    [takhsis] NVARCHAR(50),
    [daryafti] NVARCHAR(50),
    [pardakhti] NVARCHAR(50),
    [mande] NVARCHAR(50),
    [tankha] NVARCHAR(50),
    [shahrstan] NVARCHAR(255),
    [image] VARBINARY(MAX),
    [im] VARBINARY(MAX),
    [total] DECIMAL(18,0),
    [total_roz] NVARCHAR(50),
    [image2] VARBINARY(MAX),
    [system] NVARCHAR(50),
    [cod_dastagh] NVARCHAR(50),
    [bank] NVARCHAR(50),
    [shobe] NVARCHAR(50),
    [sh_hesab_tamalok] NVARCHAR(50),
    [sh_hesab_hazinei] NVARCHAR(50)
);

CREATE TABLE [user_pas] (
    [user name] NVARCHAR(50),
    [password] NVARCHAR(255),
    [delet] NVARCHAR(50),
    [insert] NVARCHAR(50),
    [read] NVARCHAR(50),
    [all] NVARCHAR(50),
    [shahrstan] NVARCHAR(50),
    [tabe] NVARCHAR(50),
    [Semat] NVARCHAR(50),
    [image] NVARCHAR(50),
    [color] NVARCHAR(50),
    [ID] INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
    [a_shomaresh_ajnas] NVARCHAR(10),
    [a_list_kalaha] NVARCHAR(10),
    [a_list_girandgan] NVARCHAR(10),
    [v_anbar] NVARCHAR(10),
    [v_havale] NVARCHAR(10),
    [v_taid_sanad] NVARCHAR(10)
);

CREATE TABLE [user2] (
    [ID] INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
    [user] NVARCHAR(50),
    [password] NVARCHAR(50),
    [date_sabt] NVARCHAR(50),
    [time_sabt] DATETIME,
    [computer-name] NVARCHAR(50),
    [vahed] NVARCHAR(50)
);

CREATE TABLE [Message] (
    [ID] INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
    [user] NVARCHAR(50),
    [computer] NVARCHAR(50),
    [text] NVARCHAR(50),
    [data] NVARCHAR(50),
    [time] DATETIME,
    [sendto_user] NVARCHAR(50),
    [sendto_comp] NVARCHAR(50),
    [alarm] NVARCHAR(50),
    [vahed] NVARCHAR(50)
);

CREATE TABLE [sherkat] (
    [ID] INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
    [cod_sherkat] INT,
    [onvan_sherkat] NVARCHAR(100)
);

CREATE TABLE [noe_seporde] (
    [ID] INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
    [cod] INT,
    [onvan] NVARCHAR(100)
);

CREATE TABLE [seporde] (
    [ID] INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
    [noe_seporde] NVARCHAR(50),
    [gharardad] NVARCHAR(20),
    [t_gharardad] NVARCHAR(10),
    [cod_sherkat] INT,
    [onvan_sherkat] NVARCHAR(100),
    [mozo_gharardad] NVARCHAR(150),
    [mablagh_seporde] DECIMAL(18,0),
    [mablagh_esterdad] DECIMAL(18,0),
    [tozihat] NVARCHAR(150),
    [user_sabt] NVARCHAR(50),
    [date_sabt] NVARCHAR(50),
    [time_sabt] DATETIME,
    [tik] NVARCHAR(4)
);

CREATE TABLE [riz_seporde] (
    [ID] INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
    [gharardad] NVARCHAR(20),
    [onvan_sherkat] NVARCHAR(100),
    [tarikh] NVARCHAR(20),
    [tozihat] NVARCHAR(150),
    [mablagh_sep] DECIMAL(18,0),
    [sep_est] INT,
    [mablagh_est] DECIMAL(18,0),
    [noe_seporde] NVARCHAR(50),
    [t_gharardad] NVARCHAR(10),
    [shoamre_hesab] NVARCHAR(50),
    [bank] NVARCHAR(50),
    [sh_bestankari] DECIMAL(18,0),
    [radif_bestankari] DECIMAL(18,0),
    [sal_bestankari] DECIMAL(18,0),
    [a] NVARCHAR(4),
    [b] NVARCHAR(4),
    [c] NVARCHAR(4),
    [d] NVARCHAR(4),
    [e] NVARCHAR(4),
    [f] NVARCHAR(4),
    [g] NVARCHAR(4),
    [h] NVARCHAR(4),
    [sh_name] NVARCHAR(20),
    [t_name] NVARCHAR(10),
    [tik] NVARCHAR(4),
    [sanad] NVARCHAR(50),
    [mablagh_sep_kol] DECIMAL(18,0)
);

CREATE TABLE [audit_log] (
    [ID] INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
    [user] NVARCHAR(50),
    [computer] NVARCHAR(50),
    [date] NVARCHAR(50),
    [time] DATETIME,
    [table_name] NVARCHAR(50),
    [row_id] INT,
    [action] NVARCHAR(10),
    [contract] NVARCHAR(20),
    [changes] NVARCHAR(MAX),
    [chain_seq] INT,
    [digest] NVARCHAR(64)
);

CREATE TABLE [audit_chain] (
    [ID] INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
    [name] NVARCHAR(20),
    [seq] INT,
    [digest] NVARCHAR(64),
    [genesis] NVARCHAR(64)
);

CREATE TABLE [refund_lock] (
    [ID] INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
    [name] NVARCHAR(20),
    [holder] NVARCHAR(40),
    [user_name] NVARCHAR(50),
    [computer] NVARCHAR(50),
    [until_sec] DECIMAL(18,0)
);

CREATE INDEX [ix_riz_seporde_contract] ON [riz_seporde] ([gharardad], [onvan_sherkat]);

CREATE INDEX [ix_riz_seporde_tarikh] ON [riz_seporde] ([tarikh]);

CREATE INDEX [ix_riz_seporde_company] ON [riz_seporde] ([onvan_sherkat]);

CREATE INDEX [ix_riz_seporde_tik] ON [riz_seporde] ([tik]);

CREATE INDEX [ix_seporde_contract] ON [seporde] ([gharardad], [onvan_sherkat]);

CREATE INDEX [ix_message_alarm] ON [Message] ([alarm]);

CREATE INDEX [ix_user2_user] ON [user2] ([user]);

CREATE INDEX [ix_sherkat_cod] ON [sherkat] ([cod_sherkat]);

CREATE INDEX [ix_user_pas_name] ON [user_pas] ([user name]);

CREATE UNIQUE INDEX [ix_refund_lock_name] ON [refund_lock] ([name]);

CREATE UNIQUE INDEX [ix_audit_chain_name] ON [audit_chain] ([name]);
