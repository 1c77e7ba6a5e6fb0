"""Writes generated files whole or not at all.

A test run or the game may read assets/ while a generator is writing it. Each file is written beside
its place under a temporary name and then renamed over the old one, so a reader sees the old file or
the new one, never half of either.
"""

import json
import os
import tempfile


def write_bytes(path, data):
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    fd, tmp = tempfile.mkstemp(dir=folder, prefix="." + os.path.basename(path) + ".", suffix=".tmp")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.chmod(tmp, 0o644)
        os.replace(tmp, path)
    except BaseException:
        if os.path.exists(tmp):
            os.unlink(tmp)
        raise


def write_text(path, text):
    write_bytes(path, text.encode("utf-8"))


def write_json(path, data, newline=True):
    """The generators' JSON layout: one-space indent, a final newline unless asked otherwise."""
    write_text(path, json.dumps(data, indent=1) + ("\n" if newline else ""))
