#!/usr/bin/env python3
"""Drags addresses onto a point of the screen over the X drag protocol
(XDND), as a file manager or a browser drags a file or a link, for the
window tests:

  dragSource.py X Y URI...

The URIs are offered as text/uri-list. The helper moves the drag to (X, Y)
once and waits for the answer of the window there; when that window takes
the drag, the helper drops it and waits until the window has finished with
it, else it leaves. What happens, one JSON object a line on standard output:

  {"asked": "text/uri-list"}     the window read the addresses
  {"answered": n}                the window's answer: the action it takes, 0 for none
  {"end": "dropped"}             dropped, and the window has finished with it
  {"end": "refused"}             the window took no part of the drag
  {"end": "no target"}           no window at (X, Y) takes part in drags at all

The protocol is driven step by step rather than by the pointer, so the
test knows that the window has seen the drag and answered it.
"""
import json
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

TARGET = "text/uri-list"
ACTIONS = Gdk.DragAction.COPY | Gdk.DragAction.LINK | Gdk.DragAction.MOVE


def say(message):
    sys.stdout.write(json.dumps(message) + "\n")
    sys.stdout.flush()


def finish(outcome):
    say({"end": outcome})
    sys.exit(0)


def main():
    x, y, uris = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3:]
    source = Gtk.Invisible()
    source.realize()
    selection = Gdk.Atom.intern("XdndSelection", False)
    # What the window reads when it asks for the drag's data.
    Gtk.selection_add_target(source, selection, Gdk.Atom.intern(TARGET, False), 0)

    def on_selection_get(_widget, data, _info, _time):
        say({"asked": data.get_target().name()})
        data.set_uris(uris)

    source.connect("selection-get", on_selection_get)
    Gtk.selection_owner_set(source, selection, Gdk.CURRENT_TIME)

    context = Gdk.drag_begin(source.get_window(), [Gdk.Atom.intern(TARGET, False)])
    context.connect("dnd-finished", lambda _context: finish("dropped"))
    dest, protocol = Gdk.drag_find_window_for_screen(context, source.get_window(), Gdk.Screen.get_default(), x, y)
    if dest is None or protocol == Gdk.DragProtocol.NONE:
        finish("no target")
    else:
        Gdk.drag_motion(context, dest, protocol, x, y, Gdk.DragAction.COPY, ACTIONS, Gdk.CURRENT_TIME)

    def on_event(event):
        # GDK itself puts a status marked as sent when the drag enters a
        # window; the window's own answer is not marked so.
        if event.type == Gdk.EventType.DRAG_STATUS and event.dnd.context == context and not event.dnd.send_event:
            action = int(context.get_selected_action())
            say({"answered": action})
            if action:
                Gdk.drag_drop(context, Gdk.CURRENT_TIME)
            else:
                Gdk.drag_abort(context, Gdk.CURRENT_TIME)
                finish("refused")
            return
        if event.type == Gdk.EventType.DROP_FINISHED and event.dnd.context == context:
            finish("dropped")
        Gtk.main_do_event(event)

    Gdk.event_handler_set(on_event)
    Gtk.main()


if __name__ == "__main__":
    main()
