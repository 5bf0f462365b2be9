-- The accounts and drafts tables of the accounts-and-drafts file; safe on a file that already has them.
-- The column order is the order the move from an old cache file copies by position.
CREATE TABLE IF NOT EXISTS accounts (
  aID INTEGER PRIMARY KEY,
  username TEXT NOT NULL UNIQUE,
  name TEXT, pImage TEXT, bio TEXT, website TEXT, password TEXT, image BLOB, oauth_enabled INTEGER,
  token_info TEXT, location TEXT, createdAt TEXT, statusCount INTEGER, friendCount INTEGER,
  followerCount INTEGER, faveCount INTEGER, userid INTEGER
);
-- AUTOINCREMENT: a deleted draft's id is never given to a new draft, whose attachments it would meet.
CREATE TABLE IF NOT EXISTS drafts (
  dID INTEGER PRIMARY KEY AUTOINCREMENT,
  account TEXT,
  tweetType INTEGER,
  sentTo TEXT,
  tweetText TEXT,
  inReplyToID INTEGER,
  sortOrder INTEGER DEFAULT 0
);
