-- The template cache database: the tables of the timelines, favourites, direct messages, friends and the
-- attachments of drafts. Status and message ids are 64-bit integers (unsigned ids are kept with the same
-- bits); the REPLACE statements replace the row of the same account and id.
CREATE TABLE storedtweets (
  id INTEGER NOT NULL,
  accountusername TEXT NOT NULL,
  status_date TEXT, profile_image_url TEXT, status_text TEXT, screen_name TEXT, user_name TEXT,
  user_url TEXT, favorited INTEGER, user_location TEXT, protected INTEGER, followers_count INTEGER,
  friends_count INTEGER, created_at TEXT, statuses_count INTEGER, verified INTEGER, favorites_count INTEGER,
  geo_enabled INTEGER, geolocation TEXT, status_source TEXT, in_reply_to_screen_name TEXT,
  in_reply_to_status_id INTEGER, bio TEXT, rt_screen_name TEXT, isRT INTEGER, rtImageUrl TEXT,
  lat TEXT, longt TEXT, isread INTEGER,
  PRIMARY KEY (accountusername, id)
);
CREATE TABLE storedmentions (
  id INTEGER NOT NULL,
  accountusername TEXT NOT NULL,
  status_date TEXT, profile_image_url TEXT, status_text TEXT, screen_name TEXT, user_name TEXT,
  user_url TEXT, favorited INTEGER, user_location TEXT, protected INTEGER, followers_count INTEGER,
  friends_count INTEGER, created_at TEXT, statuses_count INTEGER, verified INTEGER, favorites_count INTEGER,
  geo_enabled INTEGER, geolocation TEXT, status_source TEXT, in_reply_to_screen_name TEXT,
  in_reply_to_status_id INTEGER, bio TEXT, lat TEXT, longt TEXT, isread INTEGER,
  PRIMARY KEY (accountusername, id)
);
CREATE TABLE storedfaves (
  id INTEGER NOT NULL,
  accountusername TEXT NOT NULL,
  status_date TEXT, profile_image_url TEXT, status_text TEXT, screen_name TEXT, user_name TEXT,
  user_url TEXT, favorited INTEGER, user_location TEXT, protected INTEGER, followers_count INTEGER,
  friends_count INTEGER, created_at TEXT, statuses_count INTEGER, verified INTEGER, favorites_count INTEGER,
  geo_enabled INTEGER, geolocation TEXT, status_source TEXT, in_reply_to_screen_name TEXT,
  in_reply_to_status_id INTEGER, bio TEXT, rt_screen_name TEXT, isRT INTEGER, rtImageUrl TEXT,
  lat TEXT, longt TEXT, isread INTEGER,
  PRIMARY KEY (accountusername, id)
);
CREATE TABLE storedDMs (
  id INTEGER NOT NULL,
  accountusername TEXT NOT NULL,
  status_date TEXT, profile_image_url TEXT, status_text TEXT, sender_screen_name TEXT,
  recipient_screen_name TEXT, sender_name TEXT, user_url TEXT, user_location TEXT, protected INTEGER,
  followers_count INTEGER, friends_count INTEGER, created_at TEXT, favorites_count INTEGER,
  statuses_count INTEGER, verified INTEGER, bio TEXT, rpURL TEXT, readornot INTEGER,
  PRIMARY KEY (accountusername, id)
);
CREATE TABLE storedDMsSent (
  id INTEGER NOT NULL,
  accountusername TEXT NOT NULL,
  status_date TEXT, profile_image_url TEXT, status_text TEXT, sender_screen_name TEXT,
  recipient_screen_name TEXT, sender_name TEXT, user_url TEXT, user_location TEXT, protected INTEGER,
  followers_count INTEGER, friends_count INTEGER, created_at TEXT, favorites_count INTEGER,
  statuses_count INTEGER, verified INTEGER, bio TEXT, rpURL TEXT,
  PRIMARY KEY (accountusername, id)
);
-- The row id is what the Follow-Friday pick draws from.
CREATE TABLE friends (
  account TEXT NOT NULL, screenname TEXT, name TEXT, imageurl TEXT, bio TEXT, user_url TEXT,
  user_location TEXT, created_at TEXT, statuses_count INTEGER, friends_count INTEGER,
  followers_count INTEGER, favorites_count INTEGER, userID INTEGER NOT NULL, verified INTEGER,
  UNIQUE (account, userID)
);
-- One row per attachment, found by the draft's id.
CREATE TABLE ImageAttachments (dID INTEGER NOT NULL, image BLOB);
CREATE TABLE VideoAttachments (dID INTEGER NOT NULL, videoUrl TEXT);
