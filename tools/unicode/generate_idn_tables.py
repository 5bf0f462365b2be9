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


def block_bitmap(name, code_points_and_ranges):
    """Bit b is set when the 256-code-point block b holds any key of the table: most code points are
    then answered without a search."""
    words = [0] * BLOCK_WORDS
    for first, last in code_points_and_ranges:
        for block in range(first >> BLOCK_SHIFT, (last >> BLOCK_SHIFT) + 1):
            words[block // 32] |= 1 << (block % 32)
    lines = ["const uint32_t %s[kBlockWords] = {" % name]
    for i in range(0, len(words), 8):
        lines.append("  " + ", ".join("0x%Xu" % w for w in words[i:i + 8]) + ",")
    lines.append("};")
    return lines


BMP_WORDS = 0x10000 // 32


def bmp_bitmap(name, code_points_and_ranges):
    """Bit c is set when code point c of the Basic Multilingual Plane is a key of the table."""
    words = [0] * BMP_WORDS
    for first, last in code_points_and_ranges:
        for cp in range(first, min(last, 0xFFFF) + 1):
            words[cp // 32] |= 1 << (cp % 32)
    lines = ["const uint32_t %s[kBMPWords] = {" % name]
    for i in range(0, len(words), 8):
        lines.append("  " + ", ".join("0x%Xu" % w for w in words[i:i + 8]) + ",")
    lines.append("};")
    return lines


def key_list(name, count_name, keys):
    lines = ["const uint32_t %s[%s] = {" % (name, count_name)]
    for i in range(0, len(keys), 8):
        lines.append("  " + ", ".join("0x%X" % k for k in keys[i:i + 8]) + ",")
    lines.append("};")
    return lines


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

    out = []
    out.append("// Generated by tools/unicode/generate_idn_tables.py from Unicode 3.2 data; do not edit.")
    out.append('#include "Classes/services/UnicodeTables.h"')
    out.append("")
    out.append("namespace veltrin {")
    out.append("")
    out.append("const DecompositionEntry kDecompositionTable[kDecompositionCount] = {")
    for cp, m in decomposition:
        out.append("  {0x%X, %d, {%s}}," % (cp, len(m), hex_list(m, DECOMPOSITION_SLOTS)))
    out.append("};")
    out.append("")
    out.append("const CombiningClassEntry kCombiningClassTable[kCombiningClassCount] = {")
    for cp, c in combining:
        out.append("  {0x%X, %d}," % (cp, c))
    out.append("};")
    out.append("")
    out.append("const CompositionEntry kCompositionTable[kCompositionCount] = {")
    for second, first, composite in composition:
        out.append("  {0x%X, 0x%X, 0x%X}," % (second, first, composite))
    out.append("};")
    out.append("")
    out.append("const CaseMappingEntry kCaseMappingTable[kCaseMappingCount] = {")
    for cp, m in mapping:
        out.append("  {0x%X, %d, {%s}}," % (cp, len(m), hex_list(m, MAPPING_SLOTS)))
    out.append("};")
    out.append("")
    out.append("const CodePointRange kProhibitedTable[kProhibitedCount] = {")
    for first, last in prohibited:
        out.append("  {0x%X, 0x%X}," % (first, last))
    out.append("};")
    out.append("")
    out.append("const uint32_t kRandALCatTable[kRandALCatCount] = {")
    for i in range(0, len(randalcat), 8):
        out.append("  " + ", ".join("0x%X" % cp for cp in randalcat[i:i + 8]) + ",")
    out.append("};")
    out.append("")
    out.append("const CodePointRange kLCatTable[kLCatCount] = {")
    for first, last in lcat:
        out.append("  {0x%X, 0x%X}," % (first, last))
    out.append("};")
    out.append("")
    out += key_list("kDecompositionKeys", "kDecompositionCount", [cp for cp, _ in decomposition])
    out += key_list("kCaseMappingKeys", "kCaseMappingCount", [cp for cp, _ in mapping])
    out += block_bitmap("kDecompositionBlocks", [(cp, cp) for cp, _ in decomposition])
    out += block_bitmap("kCombiningClassBlocks", [(cp, cp) for cp, _ in combining])
    out += block_bitmap("kCompositionBlocks", [(first, first) for _, first, _ in composition])
    out += block_bitmap("kCaseMappingBlocks", [(cp, cp) for cp, _ in mapping])
    out += block_bitmap("kProhibitedBlocks", prohibited)
    out += block_bitmap("kRandALCatBlocks", [(cp, cp) for cp in randalcat])
    out += block_bitmap("kLCatBlocks", lcat)
    out += bmp_bitmap("kDecompositionBMP", [(cp, cp) for cp, _ in decomposition])
    out += bmp_bitmap("kCombiningClassBMP", [(cp, cp) for cp, _ in combining])
    out += bmp_bitmap("kCompositionBMP", [(first, first) for _, first, _ in composition])
    out += bmp_bitmap("kCaseMappingBMP", [(cp, cp) for cp, _ in mapping])
    out += bmp_bitmap("kProhibitedBMP", prohibited)
    out += bmp_bitmap("kRandALCatBMP", [(cp, cp) for cp in randalcat])
    out += bmp_bitmap("kLCatBMP", lcat)
    out.append("")
    out.append("}  // namespace veltrin")
    out.append("")

    with open(sys.argv[1] + ".tmp", "w", encoding="ascii") as f:
        f.write("\n".join(out))
    os.replace(sys.argv[1] + ".tmp", sys.argv[1])


if __name__ == "__main__":
    main()
