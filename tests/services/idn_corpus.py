#!/usr/bin/env python3
"""Prints a generated corpus of domain names with python3's own IDNA answers, one domain a line:

    domain-hex  status  ascii  prepared-hex  unicode-hex  uts46

domain-hex    the domain as UTF-8, in hex
status        OK or ERR: encodings.idna's ToASCII, label by label (empty labels stay empty)
ascii         its ASCII result when OK
prepared-hex  the labels after nameprep (ASCII labels as written), joined by ".", in hex; "-" on ERR
unicode-hex   encodings.idna's ToUnicode of the ASCII result, label by label, a failing label kept, in hex
uts46         the idna package's UTS 46 transitional answer, or ERR

encodings.idna is IDNA 2003 over Unicode 3.2; it applies no STD3 rules.
"""
import encodings.idna as idna2003
import random
import re
import sys

import idna as uts46

SEPARATORS = "\u002e\u3002\uff0e\uff61"
SPLIT = re.compile("[" + SEPARATORS + "]")


def pool(first, last):
    return [chr(c) for c in range(first, last + 1)]


POOLS = {
    "ascii": list("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") + ["-"],
    "std3": list("_ !$@:/~"),
    "latin1": pool(0xC0, 0xFF),
    "latin-extended": pool(0x100, 0x17F),
    "greek": pool(0x391, 0x3A9) + pool(0x3B1, 0x3C9) + ["\u0390", "\u03C2", "\u03D2"],
    "cyrillic": pool(0x410, 0x44F),
    "hebrew": pool(0x5D0, 0x5EA) + ["\u05BE", "\u05C0", "\u05B4"],
    "arabic": pool(0x627, 0x64A) + pool(0x660, 0x669),
    "devanagari": pool(0x905, 0x939) + ["\u093C", "\u094D", "\u0958"],
    "thai": pool(0xE01, 0xE2E),
    "kana": pool(0x3041, 0x3093) + pool(0x30A1, 0x30F6) + pool(0xFF66, 0xFF9D),
    "cjk": pool(0x4E00, 0x4E80) + ["\u65E5", "\u672C", "\u8A9E", "\uF900", "\uFA10"],
    "hangul": pool(0xAC00, 0xAC40) + pool(0xD7A0, 0xD7A3) + pool(0x1100, 0x1112) + pool(0x1161, 0x1175) +
              pool(0x11A8, 0x11C2),
    "fullwidth": pool(0xFF10, 0xFF19) + pool(0xFF21, 0xFF3A) + pool(0xFF41, 0xFF5A) + ["\uFF0D"],
    "special": ["\u00DF", "\u0130", "\uFB01", "\uFB03", "\u00AD", "\u200B", "\u2160", "\u33A1", "\u212B",
                "\u0301", "\u0308", "\u0323", "\u1E9B", "\u00BD", "\u2075", "\u0345", "\uE000", "\uFFFD",
                "\u2028", "\u3000", "\u00A0", "\u200D"],
}
LABEL_MIXES = [
    ["ascii"], ["latin1", "ascii"], ["latin-extended"], ["greek"], ["cyrillic"], ["hebrew"], ["arabic"],
    ["hebrew", "ascii"], ["arabic", "ascii"], ["devanagari"], ["thai"], ["kana"], ["cjk"], ["kana", "cjk"],
    ["hangul"], ["fullwidth"], ["fullwidth", "ascii"], ["special", "ascii"], ["special", "latin1"],
    ["std3", "latin1"], ["ascii", "cjk", "special"],
]


def random_label(rng):
    mix = rng.choice(LABEL_MIXES)
    length = rng.choice([1, 2, 3, 5, 8, 12, 20, 40, 62])
    return "".join(rng.choice(POOLS[rng.choice(mix)]) for _ in range(length))


def fixed_domains():
    return [
        "b\u00fccher.example", "fa\u00df.de", "\u0130stanbul.tr", "\u4f8b\u3048\u3002\u30c6\u30b9\u30c8",
        "\uff21\uff22\uff23\uff0e\uff43\uff4f\uff4d", "\ud55c\uad6d\uc5b4\uff61kr", "\u05d0\u05d1\u05d2.il",
        "\u0627\u0644\u0639\u0631\u0628\u064a\u0629.eg", "\u05d0\u05d11.il", "xn--bcher-kva.de", "a..b.",
        ".leading", "trailing.", "\u00ad\u200b.com", "-hyphen.com", "hyphen-.com", "under_score.com",
        "\u1100\u1161\u11a8.kr", "\uac00\u11a7", "xn--b\u00fc.de",
    ]


def prepared(label):
    try:
        label.encode("ascii")
        return label
    except UnicodeError:
        return idna2003.nameprep(label)


def to_ascii(domain):
    labels = SPLIT.split(domain)
    ascii_labels = []
    prepared_labels = []
    for label in labels:
        if not label:
            ascii_labels.append("")
            prepared_labels.append("")
            continue
        ascii_labels.append(idna2003.ToASCII(label).decode("ascii"))
        prepared_labels.append(prepared(label))
    return ".".join(ascii_labels), ".".join(prepared_labels)


def to_unicode(ascii_domain):
    out = []
    for label in ascii_domain.split("."):
        try:
            out.append(idna2003.ToUnicode(label) if label else "")
        except UnicodeError:
            out.append(label)
    return ".".join(out)


def uts46_answer(domain):
    try:
        return uts46.encode(domain, uts46=True, transitional=True).decode("ascii")
    except (uts46.IDNAError, UnicodeError, ValueError):
        return "ERR"


def main():
    rng = random.Random(3491)
    domains = fixed_domains()
    for _ in range(3000):
        count = rng.choice([1, 2, 2, 3, 4])
        separators = [rng.choice(SEPARATORS) if rng.random() < 0.2 else "." for _ in range(count)]
        domain = ""
        for i in range(count):
            domain += random_label(rng)
            if i + 1 < count:
                domain += separators[i]
        domains.append(domain)
    for domain in domains:
        if len(domain.encode("utf-16-le")) // 2 > 1024:
            continue
        hexed = domain.encode("utf-8").hex()
        try:
            ascii_domain, prepared_domain = to_ascii(domain)
            line = [hexed, "OK", ascii_domain, prepared_domain.encode("utf-8").hex(),
                    to_unicode(ascii_domain).encode("utf-8").hex()]
        except UnicodeError:
            line = [hexed, "ERR", "", "-", ""]
        line.append(uts46_answer(domain))
        sys.stdout.write("\t".join(line) + "\n")


if __name__ == "__main__":
    main()
