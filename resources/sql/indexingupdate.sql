-- Run on every newly placed cache file; safe to run again.
CREATE INDEX IF NOT EXISTS friends_account_screenname ON friends (account, screenname);
CREATE INDEX IF NOT EXISTS imageattachments_did ON ImageAttachments (dID);
CREATE INDEX IF NOT EXISTS videoattachments_did ON VideoAttachments (dID);
