#!/usr/bin/env python3
"""A second reference for selector tests: builds a tree from html.parser events and answers each selector
with ordinary CSS semantics. Prints, per selector, the data-n numbers of the matching elements in document
order.

    reference_selectors.py PAGE_FILE SELECTOR...
"""
import re
import sys
from html.parser import HTMLParser

VOID = {"img", "meta", "br", "hr", "area", "base", "basefont", "col", "frame", "input", "isindex", "link", "param"}


class Node:
    def __init__(self, tag, attrs, parent):
        self.tag, self.attrs, self.parent, self.children = tag, dict(attrs), parent, []


class TreeBuilder(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.root = Node("#root", [], None)
        self.stack = [self.root]
        self.order = []

    def open(self, tag, attrs):
        if tag == "p" and self.stack[-1].tag == "p":
            self.stack.pop()  # a p start closes an open p
        node = Node(tag, attrs, self.stack[-1])
        self.stack[-1].children.append(node)
        self.order.append(node)
        return node

    def handle_starttag(self, tag, attrs):
        node = self.open(tag, attrs)
        if tag not in VOID:
            self.stack.append(node)

    def handle_startendtag(self, tag, attrs):
        self.open(tag, attrs)

    def handle_endtag(self, tag):
        for i in range(len(self.stack) - 1, 0, -1):
            if self.stack[i].tag == tag:
                del self.stack[i:]
                return


PART = re.compile(r"(?P<tag>[A-Za-z0-9_:-]+)|\*|#(?P<id>[A-Za-z0-9_:-]+)|\.(?P<cls>[A-Za-z0-9_:-]+)"
                  r"|\[(?P<attr>[A-Za-z0-9_:-]+)(?:=(?:'(?P<q>[^']*)'|(?P<u>[A-Za-z0-9_:-]+)))?\]")


def parse_part(text):
    tests = []
    for m in PART.finditer(text):
        if m.group("tag"):
            tests.append(lambda n, t=m.group("tag").lower(): n.tag == t)
        elif m.group("id"):
            tests.append(lambda n, v=m.group("id"): n.attrs.get("id") == v)
        elif m.group("cls"):
            tests.append(lambda n, v=m.group("cls"): v in (n.attrs.get("class") or "").split(" "))
        elif m.group("attr"):
            name, value = m.group("attr"), m.group("q") if m.group("q") is not None else m.group("u")
            if value is None:
                tests.append(lambda n, a=name: a in n.attrs)
            else:
                tests.append(lambda n, a=name, v=value: n.attrs.get(a) == v)
    return lambda n: all(t(n) for t in tests)


def previous_sibling(node):
    siblings = node.parent.children
    i = siblings.index(node)
    return siblings[i - 1] if i > 0 else None


def matches(node, parts, verbs, k):
    if not parts[k](node):
        return False
    if k == 0:
        return True
    verb = verbs[k - 1]
    if verb == ">":
        return node.parent is not None and node.parent.tag != "#root" and matches(node.parent, parts, verbs, k - 1)
    if verb == "+":
        prev = previous_sibling(node)
        return prev is not None and matches(prev, parts, verbs, k - 1)
    ancestor = node.parent
    while ancestor is not None and ancestor.tag != "#root":
        if matches(ancestor, parts, verbs, k - 1):
            return True
        ancestor = ancestor.parent
    return False


def main():
    builder = TreeBuilder()
    with open(sys.argv[1], encoding="utf-8") as page:
        builder.feed(page.read())
    builder.close()
    for selector in sys.argv[2:]:
        tokens = selector.split()
        parts, verbs = [], []
        for token in tokens:
            if token in (">", "+"):
                verbs[-1] = token
            else:
                parts.append(parse_part(token))
                verbs.append(" ")
        found = [n.attrs.get("data-n") for n in builder.order if matches(n, parts, verbs, len(parts) - 1)]
        print(" ".join(found))


if __name__ == "__main__":
    main()
