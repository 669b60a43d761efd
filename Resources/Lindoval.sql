-- Schema of the seed database "Lindoval.sqlite", built from this file at build
-- time (sqlite3 command-line program) and copied into Documents/Share_DB on the
-- first launch of each app version. `share_table_person` is not here: the
-- database manager creates it itself when it is missing.
--
-- Column names are spelled exactly as the models write them ("longtitude",
-- "repution", "approvaReason", "KvTeamMassage" included). SQLite matches column
-- names without regard to case, which the region conditions rely on.
--
-- Types. Where the models say what a column holds, it is typed so: texts TEXT,
-- flags and counts INTEGER, coordinates REAL. Columns whose kind the models do
-- not fix, and what was chosen:
--   User: every column TEXT (all fields of the member record are texts;
--     "repution", "userLevel" and "rank" included).
--   TM_ADDRESS: every column TEXT (codes and levels are compared with quoted
--     values; OP_TM holds 17-digit time texts and orders by them).
--   StoreInfo, HistoryStoreInfo: store_id INTEGER (the history compares it as a
--     number, "where store_id = %ld", and the store list as quoted text, which
--     integer affinity also matches); used_count INTEGER; the rest TEXT.
--   MyFriends: sessionTopLevel and unreadMessageCount INTEGER, so that "10"
--     orders above "9" in the pin order and the maximum, and a stored "0"
--     still equals '0' in conditions; the rest TEXT.
--   FriendNewsFeed: praise INTEGER (0 or 1); praiseCount TEXT (decimal text).
--   MessageHistory: the three flags INTEGER; unreadMessageCount, symbol and
--     sessionTopLevel TEXT (written as texts and compared with quoted texts).
--   KvTeamMassage, KvTeamPush: isSendSucceed INTEGER, so a stored 1 equals the
--     '1' of the delete condition and the text "0" of an automatic answer is
--     stored as 0; badge INTEGER (the payload's number); the rest TEXT.
--   MyFocusedItems: every column TEXT, as written (counts as decimal text).
--   SuccessfulGetItemUser: every column TEXT, as written.
--
-- One constraint beyond the models' own: a team message is stored once per
-- owner, id, time and text, because every notification refetches every pending
-- message id and plain inserts would store the same message again. A repeated
-- insert fails and the fetch ignores that failure.

CREATE TABLE User (
  userId TEXT,
  email TEXT,
  phone TEXT,
  repution TEXT,
  userLevel TEXT,
  rank TEXT,
  true_name TEXT,
  usr_img TEXT,
  ticket TEXT,
  tm TEXT,
  nickName TEXT,
  loginName TEXT,
  signature TEXT,
  xmppServerAddress TEXT
);

CREATE TABLE Item (
  local_id INTEGER,
  title TEXT,
  share_story TEXT,
  owner_id TEXT,
  owner_name TEXT,
  owner_image TEXT,
  owner_true_name TEXT,
  contactPhone TEXT,
  receiveName TEXT,
  state TEXT,
  whoPays INTEGER,
  isPraised INTEGER,
  is_donation_item INTEGER,
  is_draft_item INTEGER,
  praiseCount INTEGER,
  commentCount INTEGER,
  item_create_type INTEGER,
  maxAppCount TEXT,
  donationType TEXT,
  donatorLevel TEXT,
  donationCount TEXT,
  detailAddress TEXT,
  cityId TEXT,
  cityName TEXT,
  districtId TEXT,
  districtName TEXT,
  provinceId TEXT,
  provinceName TEXT,
  positionCityCode TEXT,
  positionCityName TEXT,
  latitude REAL,
  longtitude REAL,
  firstImageUrl TEXT,
  req_counts TEXT,
  tag_text TEXT,
  createTm TEXT,
  updateTime TEXT
);
-- Every write of a record first looks for the row of its id: without this a
-- page of shares cached at once scans the table once per share.
CREATE INDEX Item_local_id ON Item (local_id);

CREATE TABLE ItemImages (
  item_id TEXT,
  image_url TEXT,
  image_thumb TEXT,
  is_net_source INTEGER
);

CREATE TABLE SuccessfulSharedItem (
  itemId TEXT,
  userId TEXT,
  createTm TEXT,
  isDonationsItem INTEGER
);

CREATE TABLE SuccessfulGetItemUser (
  true_name TEXT,
  rank TEXT,
  email TEXT,
  userName TEXT,
  userId TEXT,
  phone TEXT,
  userImage TEXT,
  signature TEXT,
  flowers TEXT,
  receiverTrueName TEXT,
  sharePoints TEXT,
  applyReason TEXT,
  createTm TEXT,
  tel TEXT,
  detailAddress TEXT,
  cityId TEXT,
  cityName TEXT,
  districtId TEXT,
  districtName TEXT,
  provinceId TEXT,
  provinceName TEXT,
  positionCityCode TEXT,
  positionCityName TEXT
);

CREATE TABLE MyFocusedItems (
  focusedCreateTm TEXT,
  type TEXT,
  itemLocalID TEXT,
  itemTitle TEXT,
  itemUserId TEXT,
  itemUserName TEXT,
  itemUserImage TEXT,
  whoPays TEXT,
  firstImageUrl TEXT,
  req_counts TEXT,
  story TEXT,
  state TEXT,
  storeId TEXT,
  storeName TEXT,
  phone TEXT,
  praiseNum TEXT,
  commentNum TEXT,
  cityId TEXT,
  cityName TEXT,
  districtId TEXT,
  districtName TEXT,
  provinceId TEXT,
  provinceName TEXT,
  address TEXT,
  positionCityCode TEXT,
  positionCityName TEXT,
  approvaReason TEXT,
  itemCreateTm TEXT,
  focusedUserId TEXT,
  focuseId TEXT,
  maxAppCount TEXT
);

-- The region rows are in Regions.sql, read after this file.
CREATE TABLE TM_ADDRESS (
  ID TEXT,
  ADDR_CODE TEXT,
  ADDR_LEVEL TEXT,
  ADDR_NAME TEXT,
  LANG_CODE TEXT,
  OP_TM TEXT,
  PARENT_CODE TEXT
);
-- An update upserts by ID, the pickers ask a level below a code, the forms
-- name a code, and the version is the newest OP_TM.
CREATE INDEX TM_ADDRESS_ID ON TM_ADDRESS (ID);
CREATE INDEX TM_ADDRESS_PARENT ON TM_ADDRESS (PARENT_CODE, ADDR_LEVEL);
CREATE INDEX TM_ADDRESS_CODE ON TM_ADDRESS (ADDR_CODE);
CREATE INDEX TM_ADDRESS_TIME ON TM_ADDRESS (OP_TM);

CREATE TABLE StoreInfo (
  store_id INTEGER,
  store_detail TEXT
);

CREATE TABLE HistoryStoreInfo (
  store_id INTEGER,
  store_detail TEXT,
  used_count INTEGER,
  userId TEXT
);

CREATE TABLE MyFriends (
  userId TEXT,
  userName TEXT,
  true_name TEXT,
  nickName TEXT,
  phone TEXT,
  email TEXT,
  rank TEXT,
  userImage TEXT,
  checkId TEXT,
  jidStr TEXT,
  symbol TEXT,
  signature TEXT,
  unreadMessageCount INTEGER,
  sessionTopLevel INTEGER,
  lastestMessageTimeStamp TEXT,
  masterUserId TEXT
);

CREATE TABLE FriendNewsFeed (
  feedId TEXT,
  title TEXT,
  itemId TEXT,
  itemType TEXT,
  createTm TEXT,
  praiseCount TEXT,
  praise INTEGER,
  masterUserId TEXT,
  tm TEXT,
  userId TEXT,
  true_name TEXT,
  usr_img TEXT
);

CREATE TABLE MessageHistory (
  isOutGoing INTEGER,
  timeStamp TEXT,
  messageBody TEXT,
  masterUserId TEXT,
  userImage TEXT,
  true_name TEXT,
  isDeleteMessage INTEGER,
  masterUserJidStr TEXT,
  userId TEXT,
  unreadMessageCount TEXT,
  symbol TEXT,
  chatUserId TEXT,
  userJidStr TEXT,
  chatWithUserJidStr TEXT,
  isSendSucceed INTEGER,
  sessionTopLevel TEXT,
  -- Our own key: two messages of one millisecond stay two rows that an
  -- update or delete can tell apart.
  messageId INTEGER PRIMARY KEY
);

-- A conversation is paged newest first by owner and partner.
CREATE INDEX MessageHistory_conversation ON MessageHistory (masterUserId, chatWithUserJidStr, timeStamp);

CREATE TABLE KvTeamMassage (
  timeStamp TEXT,
  messageContent TEXT,
  imgs_url TEXT,
  kvteamId TEXT,
  msgType TEXT,
  html_url TEXT,
  title TEXT,
  keyWord TEXT,
  masterUserId TEXT,
  isSendSucceed INTEGER
);
CREATE UNIQUE INDEX KvTeamMassageOnce ON KvTeamMassage (masterUserId, kvteamId, timeStamp, messageContent);

CREATE TABLE KvTeamPush (
  timeStamp TEXT,
  messageContent TEXT,
  alert TEXT,
  msgType TEXT,
  kvteamId TEXT,
  badge INTEGER,
  sound TEXT,
  isSendSucceed INTEGER,
  masterUserId TEXT
);
