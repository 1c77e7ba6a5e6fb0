"""The game's store seen from the tools: seed keys into a data folder before a run."""

import os
import sqlite3


def store(data_dir, keys):
    """Writes whole-number keys into DATA_DIR's store, made if missing, the way the game keeps them."""
    os.makedirs(os.path.join(data_dir, "state"), exist_ok=True)
    db = sqlite3.connect(os.path.join(data_dir, "state", "store.sqlite"))
    db.execute("CREATE TABLE IF NOT EXISTS entries(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
               "value) WITHOUT ROWID")
    for k, v in keys.items():
        db.execute("INSERT OR REPLACE INTO entries(key, type, value) VALUES(?, 0, ?)", (k, v))
    db.commit()
    db.close()
