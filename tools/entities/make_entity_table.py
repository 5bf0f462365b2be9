#!/usr/bin/env python3
"""Writes the markup parser's entity table: every HTML5 named reference that ends in ';', keyed by its
name without the ';', valued by its whole character string (some names stand for two characters).

    python3 tools/entities/make_entity_table.py "resources/HTML Entities.plist"
"""
import html.entities
import plistlib
import sys


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_entity_table.py OUTPUT.plist")
    table = {name[:-1]: value for name, value in html.entities.html5.items() if name.endswith(";")}
    with open(sys.argv[1], "wb") as out:
        plistlib.dump(dict(sorted(table.items())), out, fmt=plistlib.FMT_XML, sort_keys=False)


if __name__ == "__main__":
    main()
