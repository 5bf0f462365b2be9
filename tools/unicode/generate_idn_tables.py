#!/usr/bin/env python3
"""Writes the constant tables of the domain-name preparation code as a C++ source file.

Everything comes from python3's standard library: Unicode 3.2 from unicodedata.ucd_3_2_0 and the
stringprep tables from the stringprep module. The build stops when a table's size is not the one the
C layer was written for.

    generate_idn_tables.py OUTPUT.cpp
"""
import os
import stringprep
import sys
import unicodedata

ucd = unicodedata.ucd_3_2_0
LAST_CODE_POINT = 0x10FFFF
DECOMPOSITION_SLOTS = 20
MAPPING_SLOTS = 4

EXPECTED = {
    "decomposition": 5143,
    "combining classes": 327,
    "composition": 921,
    "mapping": 1398,
    "prohibited": 33,
    "RandALCat": 1044,
    "LCat": 360,
}


def is_assigned(cp):
    return ucd.category(chr(cp)) != "Cn"


def all_code_points():
    # Surrogates cannot be Python characters for every query; they have no data in any table anyway.
    return (cp for cp in range(LAST_CODE_POINT + 1) if not 0xD800 <= cp <= 0xDFFF)


def decomposition_of(cp):
    fields = ucd.decomposition(chr(cp)).split()
    if fields and fields[0].startswith("<"):
        return True, [int(f, 16) for f in fields[1:]]
    return False, [int(f, 16) for f in fields]


def decomposition_table():
    rows = []
    for cp in all_code_points():
        compatibility, mapping = decomposition_of(cp)
        if mapping:
            rows.append((cp, mapping))
    return rows


def combining_class_table():
    return [(cp, ucd.combining(chr(cp))) for cp in all_code_points() if ucd.combining(chr(cp))]


def composition_table():
    rows = []
    for cp in all_code_points():
        compatibility, mapping = decomposition_of(cp)
        if compatibility or len(mapping) != 2:
            continue
        # The listed composition exclusions do not come back under NFC. Decompositions that begin with
        # a non-starter are not on that list: they stay in the table, and composition can never reach
        # them because the first code point is never a starter.
        non_starter = ucd.combining(chr(cp)) != 0 or ucd.combining(chr(mapping[0])) != 0
        if not non_starter and ucd.normalize("NFC", chr(cp)) != chr(cp):
            continue
        rows.append((mapping[1], mapping[0], cp))
    rows.sort(key=lambda row: (row[1], row[0]))
    return rows


def case_folding_of(cp):
    folded = stringprep.map_table_b2(chr(cp))
    # The module folds with today's lower-casing; a result outside Unicode 3.2 (Cherokee, Georgian)
    # was no mapping at all in 3.2.
    if any(not is_assigned(ord(ch)) for ch in folded):
        return None
    return folded


def mapping_table():
    rows = []
    for cp in all_code_points():
        if not is_assigned(cp):
            continue
        if stringprep.in_table_b1(chr(cp)):
            rows.append((cp, []))
            continue
        folded = case_folding_of(cp)
        if folded is not None and folded != chr(cp):
            rows.append((cp, [ord(ch) for ch in folded]))
    return rows


def ranges_of(code_points):
    ranges = []
    for cp in code_points:
        if ranges and ranges[-1][1] + 1 == cp:
            ranges[-1][1] = cp
        else:
            ranges.append([cp, cp])
    return ranges


def prohibited_ranges():
    checks = (stringprep.in_table_c12, stringprep.in_table_c22, stringprep.in_table_c3,
              stringprep.in_table_c4, stringprep.in_table_c5, stringprep.in_table_c6,
              stringprep.in_table_c7, stringprep.in_table_c8, stringprep.in_table_c9)
    members = []
    for cp in range(LAST_CODE_POINT + 1):
        if 0xD800 <= cp <= 0xDFFF:
            members.append(cp)  # table C.5
            continue
        if any(check(chr(cp)) for check in checks):
            members.append(cp)
    return ranges_of(members)


def randalcat_table():
    return [cp for cp in all_code_points() if stringprep.in_table_d1(chr(cp))]


def lcat_ranges():
    return ranges_of(cp for cp in all_code_points() if stringprep.in_table_d2(chr(cp)))


BLOCK_SHIFT = 8
BLOCK_WORDS = ((LAST_CODE_POINT >> BLOCK_SHIFT) + 1 + 31) // 32
BMP_WORDS = 0x10000 // 32


def hex_list(values, width):
    padded = list(values) + [0] * (width - len(values))
    return ", ".join("0x%X" % v for v in padded)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: generate_idn_tables.py OUTPUT.cpp")

    decomposition = decomposition_table()
    combining = combining_class_table()
    composition = composition_table()
    mapping = mapping_table()
    prohibited = prohibited_ranges()
    randalcat = randalcat_table()
    lcat = lcat_ranges()

    sizes = {
        "decomposition": len(decomposition),
        "combining classes": len(combining),
        "composition": len(composition),
        "mapping": len(mapping),
        "prohibited": len(prohibited),
        "RandALCat": len(randalcat),
        "LCat": len(lcat),
    }
    wrong = ["%s: %d entries, expected %d" % (name, sizes[name], EXPECTED[name])
             for name in EXPECTED if sizes[name] != EXPECTED[name]]
    if wrong:
        sys.exit("generate_idn_tables.py: " + "; ".join(wrong))
    if max(len(m) for _, m in decomposition) > DECOMPOSITION_SLOTS or \
            max(len(m) for _, m in mapping) > MAPPING_SLOTS:
        sys.exit("generate_idn_tables.py: a mapping does not fit its slots")

    out = ["// Generated by tools/unicode/generate_idn_tables.py from Unicode 3.2 data; do not edit.",
           '#include "Classes/services/UnicodeTables.h"', "", "namespace veltrin {", ""]

    def table(declaration, rows):
        out.append(declaration + " = {")
        out.extend("  " + row + "," for row in rows)
        out.extend(["};", ""])

    def words(name, size, values, per_line=8):
        table("const uint32_t %s[%s]" % (name, size),
              [", ".join(values[i:i + per_line]) for i in range(0, len(values), per_line)])

    def bitmap(name, size, bits, keys):
        set_bits = [0] * size
        for first, last in keys:
            for bit in bits(first, last):
                set_bits[bit // 32] |= 1 << (bit % 32)
        words(name, "kBMPWords" if size == BMP_WORDS else "kBlockWords", ["0x%Xu" % w for w in set_bits])

    table("const DecompositionEntry kDecompositionTable[kDecompositionCount]",
          ["{0x%X, %d, {%s}}" % (cp, len(m), hex_list(m, DECOMPOSITION_SLOTS)) for cp, m in decomposition])
    table("const CombiningClassEntry kCombiningClassTable[kCombiningClassCount]",
          ["{0x%X, %d}" % (cp, c) for cp, c in combining])
    table("const CompositionEntry kCompositionTable[kCompositionCount]",
          ["{0x%X, 0x%X, 0x%X}" % row for row in composition])
    table("const CaseMappingEntry kCaseMappingTable[kCaseMappingCount]",
          ["{0x%X, %d, {%s}}" % (cp, len(m), hex_list(m, MAPPING_SLOTS)) for cp, m in mapping])
    table("const CodePointRange kProhibitedTable[kProhibitedCount]", ["{0x%X, 0x%X}" % tuple(r) for r in prohibited])
    words("kRandALCatTable", "kRandALCatCount", ["0x%X" % cp for cp in randalcat])
    table("const CodePointRange kLCatTable[kLCatCount]", ["{0x%X, 0x%X}" % tuple(r) for r in lcat])
    words("kDecompositionKeys", "kDecompositionCount", ["0x%X" % cp for cp, _ in decomposition])
    words("kCaseMappingKeys", "kCaseMappingCount", ["0x%X" % cp for cp, _ in mapping])

    # Search aids: which 256-code-point blocks hold keys, and which code points of the BMP are keys.
    keys_of = {
        "Decomposition": [(cp, cp) for cp, _ in decomposition],
        "CombiningClass": [(cp, cp) for cp, _ in combining],
        "Composition": [(first, first) for _, first, _ in composition],
        "CaseMapping": [(cp, cp) for cp, _ in mapping],
        "Prohibited": prohibited,
        "RandALCat": [(cp, cp) for cp in randalcat],
        "LCat": lcat,
    }
    for name, keys in keys_of.items():
        bitmap("k%sBlocks" % name, BLOCK_WORDS, lambda a, b: range(a >> BLOCK_SHIFT, (b >> BLOCK_SHIFT) + 1), keys)
    for name, keys in keys_of.items():
        bitmap("k%sBMP" % name, BMP_WORDS, lambda a, b: range(a, min(b, 0xFFFF) + 1), keys)
    out.append("}  // namespace veltrin")
    out.append("")

    with open(sys.argv[1] + ".tmp", "w", encoding="ascii") as f:
        f.write("\n".join(out))
    os.replace(sys.argv[1] + ".tmp", sys.argv[1])


if __name__ == "__main__":
    main()
