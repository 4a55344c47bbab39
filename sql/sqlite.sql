CREATE TABLE "masolin" (
    "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
    "nam_dasgah1" VARCHAR(50),
    "nam_dasgah2" VARCHAR(50),
    "modirkol1" VARCHAR(50),
    "modirkol2" VARCHAR(50),
    "masol1" VARCHAR(50),
    "masol2" VARCHAR(50),
    "zihsab1" VARCHAR(50),
    "zihsab2" VARCHAR(50),
    "sal" VARCHAR(50),
    "date" VARCHAR(50),
    "programing" VARCHAR(50),
    "t" VARCHAR(255),
    "t2" VARCHAR(255),
    "t3" VARCHAR(255),
    "t4" VARCHAR(255),
    "atbar" VARCHAR(50),
    "takhsis" VARCHAR(50),
    "daryafti" VARCHAR(50),
    "pardakhti" VARCHAR(50),
    "mande" VARCHAR(50),
    "tankha" VARCHAR(50),
    "shahrstan" VARCHAR(255),
    "image" BLOB,
    "im" BLOB,
    "total" DECIMAL(18,0),
    "total_roz" VARCHAR(50),
    "image2" BLOB,
    "system" VARCHAR(50),
    "cod_dastagh" VARCHAR(50),
    "bank" VARCHAR(50),
    "shobe" VARCHAR(50),
    "sh_hesab_tamalok" VARCHAR(50),
    "sh_hesab_hazinei" VARCHAR(50)
);

CREATE TABLE "user_pas" (
    "user name" VARCHAR(50),
    "password" VARCHAR(255),
    "delet" VARCHAR(50),
    "insert" VARCHAR(50),
    "read" VARCHAR(50),
    "all" VARCHAR(50),
    "shahrstan" VARCHAR(50),
    "tabe" VARCHAR(50),
    "Semat" VARCHAR(50),
    "image" VARCHAR(50),
    "color" VARCHAR(50),
    "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
    "a_shomaresh_ajnas" VARCHAR(10),
    "a_list_kalaha" VARCHAR(10),
    "a_list_girandgan" VARCHAR(10),
    "v_anbar" VARCHAR(10),
    "v_havale" VARCHAR(10),
    "v_taid_sanad" VARCHAR(10)
);

CREATE TABLE "user2" (
    "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
    "user" VARCHAR(50),
    "password" VARCHAR(50),
    "date_sabt" VARCHAR(50),
    "time_sabt" DATETIME,
    "computer-name" VARCHAR(50),
    "vahed" VARCHAR(50)
);

CREATE TABLE "Message" (
    "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
    "user" VARCHAR(50),
    "computer" VARCHAR(50),
    "text" VARCHAR(50),
    "data" VARCHAR(50),
    "time" DATETIME,
    "sendto_user" VARCHAR(50),
    "sendto_comp" VARCHAR(50),
    "alarm" VARCHAR(50),
    "vahed" VARCHAR(50)
);

CREATE TABLE "sherkat" (
    "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
    "cod_sherkat" INTEGER,
    "onvan_sherkat" VARCHAR(100)
);

CREATE TABLE "noe_seporde" (
    "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
    "cod" INTEGER,
    "onvan" VARCHAR(100)
);

CREATE TABLE "seporde" (
    "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
    "noe_seporde" VARCHAR(50),
    "gharardad" VARCHAR(20),
    "t_gharardad" VARCHAR(10),
    "cod_sherkat" INTEGER,
    "onvan_sherkat" VARCHAR(100),
    "mozo_gharardad" VARCHAR(150),
    "mablagh_seporde" DECIMAL(18,0),
    "mablagh_esterdad" DECIMAL(18,0),
    "tozihat" VARCHAR(150),
    "user_sabt" VARCHAR(50),
    "date_sabt" VARCHAR(50),
    "time_sabt" DATETIME,
    "tik" VARCHAR(4)
);

CREATE TABLE "riz_seporde" (
    "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
    "gharardad" VARCHAR(20),
    "onvan_sherkat" VARCHAR(100),
    "tarikh" VARCHAR(20),
    "tozihat" VARCHAR(150),
    "mablagh_sep" DECIMAL(18,0),
    "sep_est" INTEGER,
    "mablagh_est" DECIMAL(18,0),
    "noe_seporde" VARCHAR(50),
    "t_gharardad" VARCHAR(10),
    "shoamre_hesab" VARCHAR(50),
    "bank" VARCHAR(50),
    "sh_bestankari" DECIMAL(18,0),
    "radif_bestankari" DECIMAL(18,0),
    "sal_bestankari" DECIMAL(18,0),
    "a" VARCHAR(4),
    "b" VARCHAR(4),
    "c" VARCHAR(4),
    "d" VARCHAR(4),
    "e" VARCHAR(4),
    "f" VARCHAR(4),
    "g" VARCHAR(4),
    "h" VARCHAR(4),
    "sh_name" VARCHAR(20),
    "t_name" VARCHAR(10),
    "tik" VARCHAR(4),
    "sanad" VARCHAR(50),
    "mablagh_sep_kol" DECIMAL(18,0)
);

CREATE TABLE "audit_log" (
    "ID" INTEGER PRIMARY KEY,
    "user" VARCHAR(50),
    "computer" VARCHAR(50),
    "date" VARCHAR(50),
    "time" DATETIME,
    "table_name" VARCHAR(50),
    "row_id" INTEGER,
    "action" VARCHAR(10),
    "contract" VARCHAR(20),
    "changes" VARCHAR(100000),
    "chain_seq" INTEGER,
    "digest" VARCHAR(64)
);

CREATE TABLE "audit_chain" (
    "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
    "name" VARCHAR(20),
    "seq" INTEGER,
    "digest" VARCHAR(64),
    "genesis" VARCHAR(64)
);

CREATE TABLE "refund_lock" (
    "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
    "name" VARCHAR(20),
    "holder" VARCHAR(40),
    "user_name" VARCHAR(50),
    "computer" VARCHAR(50),
    "until_sec" DECIMAL(18,0)
);

CREATE INDEX "ix_riz_seporde_contract" ON "riz_seporde" ("gharardad", "onvan_sherkat");

CREATE INDEX "ix_riz_seporde_tarikh" ON "riz_seporde" ("tarikh");

CREATE INDEX "ix_riz_seporde_company" ON "riz_seporde" ("onvan_sherkat");

CREATE INDEX "ix_riz_seporde_tik" ON "riz_seporde" ("tik");

CREATE INDEX "ix_seporde_contract" ON "seporde" ("gharardad", "onvan_sherkat");

CREATE INDEX "ix_message_alarm" ON "Message" ("alarm");

CREATE INDEX "ix_user2_user" ON "user2" ("user");

CREATE INDEX "ix_sherkat_cod" ON "sherkat" ("cod_sherkat");

CREATE INDEX "ix_user_pas_name" ON "user_pas" ("user name");

CREATE UNIQUE INDEX "ix_refund_lock_name" ON "refund_lock" ("name");

CREATE UNIQUE INDEX "ix_audit_chain_name" ON "audit_chain" ("name");
