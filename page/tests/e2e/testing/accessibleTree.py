#!/usr/bin/env python3
"""Reads the accessible tree of a running program over AT-SPI, for the window
tests: one JSON request a line on standard input, one JSON answer a line on
standard output.

  {"op": "find", "app": "quillane", "role": "push button", "name": "保存", "match": "exact"}
      -> {"ok": true, "items": [{"role", "name", "text", "x", "y", "width", "height", "checked", "selected"}]}
  {"op": "dump", "app": "quillane"}
      -> {"ok": true, "lines": ["role 'name' x,y wxh", ...]}
  {"op": "toasts", "app": "quillane"}
      -> {"ok": true, "items": [...]}  the notices shown, as "find" answers them

Only showing elements are answered; their rectangles are in screen pixels.
The tests press and type through the X server themselves, so this helper
never acts on the program.
"""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

MAX_DEPTH = 60


def applications(name):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is None:
            continue
        try:
            app_name = app.get_name() or ""
        except Exception:
            continue
        if name is None or name.lower() in app_name.lower():
            yield app


def text_of(node):
    try:
        if "Text" not in node.get_interfaces():
            return ""
        return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node)) or ""
    except Exception:
        return ""


def describe(node):
    states = node.get_state_set()
    rect = node.get_extents(Atspi.CoordType.SCREEN)
    return {
        "role": node.get_role_name() or "",
        "name": node.get_name() or "",
        "text": text_of(node),
        "x": rect.x,
        "y": rect.y,
        "width": rect.width,
        "height": rect.height,
        "checked": states.contains(Atspi.StateType.CHECKED),
        "selected": states.contains(Atspi.StateType.SELECTED),
        "focused": states.contains(Atspi.StateType.FOCUSED),
    }


def all_nodes(node, depth=0):
    """Every node beneath `node`, with its depth, whether showing or not."""
    if node is None or depth > MAX_DEPTH:
        return
    yield node, depth
    try:
        count = node.get_child_count()
    except Exception:
        return
    for index in range(count):
        try:
            child = node.get_child_at_index(index)
        except Exception:
            continue
        yield from all_nodes(child, depth + 1)


def walk(node):
    # GTK's containers around the page are never marked as showing, so the
    # walk goes through everything and only the answers are filtered.
    for found, depth in all_nodes(node):
        try:
            if found.get_state_set().contains(Atspi.StateType.SHOWING):
                yield found, depth
        except Exception:
            continue


def matches(value, wanted, how):
    if wanted is None:
        return True
    if how == "contains":
        return wanted in value
    return value.strip() == wanted


def find(request):
    items = []
    for app in applications(request.get("app")):
        for node, _ in walk(app):
            try:
                role = node.get_role_name() or ""
                if request.get("role") is not None and role != request["role"]:
                    continue
                item = describe(node)
            except Exception:
                continue
            label = item["name"] if request.get("field", "name") == "name" else item["text"]
            if matches(label, request.get("name"), request.get("match", "exact")):
                items.append(item)
    return {"ok": True, "items": items}


def toasts(request):
    """The notices inside the toast host, which is named "Notifications ..."
    but never marked as showing itself."""
    items = []
    for app in applications(request.get("app")):
        for node, _ in all_nodes(app):
            try:
                if (node.get_name() or "").startswith("Notifications"):
                    items.extend(describe(shown) for shown, _ in walk(node))
            except Exception:
                continue
    return {"ok": True, "items": [item for item in items if item["role"] == "list item"]}


def dump(request):
    lines = []
    for app in applications(request.get("app")):
        for node, depth in walk(app):
            try:
                item = describe(node)
            except Exception:
                continue
            text = item["text"][:40].replace("\n", " ")
            lines.append(
                f"{'  ' * depth}{item['role']} '{item['name']}' [{text}] {item['x']},{item['y']} {item['width']}x{item['height']}"
            )
    return {"ok": True, "lines": lines}


def main():
    Atspi.init()
    operations = {"find": find, "dump": dump, "toasts": toasts}
    print(json.dumps({"ok": True, "ready": True}), flush=True)
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        try:
            request = json.loads(line)
            answer = operations[request["op"]](request)
        except Exception as failure:  # the test reads the failure and carries on
            answer = {"ok": False, "error": repr(failure)}
        print(json.dumps(answer, ensure_ascii=False), flush=True)


if __name__ == "__main__":
    main()
