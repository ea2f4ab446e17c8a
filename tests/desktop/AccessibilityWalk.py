#!/usr/bin/python3
"""What a screen reader sees of a real Zabo, read over AT-SPI as Orca reads it.

Starts Zabo, then walks the main window, the options dialog (every page), the print dialog, the
association dialog and the undo list: every control showing must have a name, and the named parts
their expected roles. It also presses Tab through the window and the dialogs and prints what the
accessibility bus reports as focused after each press; every control of a dialog page must be
reached. Run by AccessibilityDesktop.sh on a private X server and session bus.
    AccessibilityWalk.py ZABO WORK_FOLDER
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

ZABO, WORK = sys.argv[1:3]
failures = []

# What a user operates: each must say what it is.
CONTROLS = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TREE,
    pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE, pyatspi.ROLE_LINK, pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_LIST_ITEM,
    pyatspi.ROLE_TREE_ITEM,
}
# A split button (the undo and redo buttons): newer Qt (6.8) says it is a button with a menu.
SPLIT_BUTTON = {pyatspi.ROLE_PUSH_BUTTON}
if hasattr(pyatspi, "ROLE_PUSH_BUTTON_MENU"):
    SPLIT_BUTTON.add(pyatspi.ROLE_PUSH_BUTTON_MENU)
CONTROLS |= SPLIT_BUTTON


def fail(message):
    print("FAILED:", message)
    failures.append(message)


def wait_for(seconds, probe):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            found = probe()
            if found:
                return found
        except Exception:  # the bus or the window may not be up yet
            pass
        time.sleep(0.2)
    return None


# What gains the focus, as the bus announces it: what Orca reads out.
announced = []


def on_focus(event):
    if event.detail1 == 1:
        announced.append(event.source)


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)
    pump(0.4)


def zabo_app():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name.lower() == "zabo":
            return app
    return None


def states(acc):
    return acc.getState()


def showing(acc):
    return states(acc).contains(pyatspi.STATE_SHOWING)


def walk(acc):
    stack = [acc]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        yield node
        # A long list or tree shows only some items; its first ones stand for the rest.
        count = min(node.childCount, 200)
        stack.extend(node.getChildAtIndex(i) for i in reversed(range(count)))


def window(role, name):
    app = zabo_app()
    if app is None:
        return None
    for top in app:
        if top is not None and top.getRole() == role and top.name == name and showing(top):
            return top
    return None


def describe(acc):
    return f"{acc.getRoleName()} '{acc.name}'"


def check_names(top, what):
    """Every control showing in the window has a name; returns them as (role, name)."""
    seen = []
    for acc in walk(top):
        if acc.getRole() not in CONTROLS or not showing(acc):
            continue
        name = spoken_name(acc)
        seen.append((acc.getRole(), name, labelled_by(acc)))
        if not name.strip():
            parent = acc.parent
            fail(f"{what}: a {acc.getRoleName()} without a name (in {describe(parent) if parent else '?'})")
    return seen


def expect(seen, role, name, what):
    """Something of the role named so, or labelled so (Orca reads a combo box's label with it)."""
    roles = role if isinstance(role, set) else {role}
    role = min(roles)
    if not any(r in roles and (n == name or l == name or (name.endswith("*") and n.startswith(name[:-1])))
               for r, n, l in seen):
        fail(f"{what}: no {pyatspi.Role(role).value_nick if hasattr(pyatspi.Role(role), 'value_nick') else role} named '{name}'")


ITEMS = {pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM}


def focused():
    """What the bus last announced as focused."""
    return announced[-1] if announced else None


def is_ancestor(ancestor, acc):
    node = acc.parent
    while node is not None:
        if node == ancestor:
            return True
        node = node.parent
    return False


def labelled_by(acc):
    """The text of the label the control names as its own (Orca reads it with the control)."""
    for relation in acc.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                target = relation.getTarget(i)
                if target is not None and target.name.strip():
                    return target.name
    return ""


def spoken_name(acc):
    return acc.name if acc.name.strip() else labelled_by(acc)


def tab_through(what, presses, tab="Tab"):
    """Presses Tab and prints what the bus reports as focused; returns the objects reached."""
    reached = []
    for i in range(presses):
        acc = focused()
        line = describe(acc) if acc is not None else "nothing"
        if acc is not None and not acc.name.strip():
            line += f" labelled '{labelled_by(acc)}' in {describe(acc.parent) if acc.parent else '?'}"
        print(f"  {what} focus {i}: {line}")
        if acc is not None:
            reached.append((acc.getRole(), spoken_name(acc)))
            # On an item, the list or tree that holds it has the focus.
            if acc.getRole() in ITEMS:
                view = acc.parent
                while view is not None and view.getRole() not in CONTROLS - ITEMS:
                    view = view.parent
                if view is not None:
                    reached.append((view.getRole(), spoken_name(view)))
        key(tab)
    return reached


def expect_reached(top, what, reached):
    """Every enabled control of the page that takes the focus was reached by Tab."""
    for acc in walk(top):
        st = states(acc)
        if (acc.getRole() in CONTROLS and acc.getRole() not in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TREE_ITEM)
                and showing(acc) and st.contains(pyatspi.STATE_FOCUSABLE)
                and st.contains(pyatspi.STATE_ENABLED)
                and (acc.getRole(), spoken_name(acc)) not in reached):
            # Of a group of radio buttons Tab stops on the checked one only; arrows move within.
            # A spin box's edit is reached with the box.
            if acc.getRole() == pyatspi.ROLE_RADIO_BUTTON or (
                    acc.parent is not None and acc.parent.getRole() == pyatspi.ROLE_SPIN_BUTTON):
                continue
            fail(f"{what}: Tab never reaches {describe(acc)}")


def open_menu(title):
    """Opens the menu bar's menu of that title through its accessible action."""
    bar = next((acc for acc in walk(main) if acc.getRole() == pyatspi.ROLE_MENU_BAR), None)
    item = next((acc for acc in (walk(bar) if bar else []) if acc.name == title
                 and acc.getRole() in (pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_ITEM)), None)
    if item is None:
        return False
    item.queryAction().doAction(0)
    pump(1)
    return True


def open_dialog(title, *keys, menu=None):
    """The dialog the keys open; when they go through the menu bar's menu `menu`, and the menu's
    own key did not open it (on a loaded machine the item's key then lands in the window), once
    more with the menu opened through its accessible action."""
    for k in keys:
        key(k)
    dialog = wait_for(10, lambda: window(pyatspi.ROLE_DIALOG, title))
    if dialog is None and menu is not None:
        print(f"  the dialog '{title}' did not open by the keys {keys}; again through the menu '{menu}'")
        key("Escape")
        key("Escape")
        if open_menu(menu):
            for k in keys[1:]:
                key(k)
            dialog = wait_for(10, lambda: window(pyatspi.ROLE_DIALOG, title))
    if dialog is None:
        fail(f"the dialog '{title}' did not open")
    return dialog


def walk_dialog(dialog, what, presses):
    """Every control named, and reached by Tab once round; returns what check_names saw."""
    seen = check_names(dialog, what)
    expect_reached(dialog, what, tab_through(what, presses))
    return seen


# The texts inserted into and removed from controls, as the bus tells them.
inserted = []


def on_text_changed(event):
    inserted.append(str(event.any_data))


pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
pyatspi.Registry.registerEventListener(on_text_changed, "object:text-changed:insert",
                                       "object:text-changed:delete")
env = dict(os.environ, QT_QPA_PLATFORM="xcb")
log = open(os.path.join(WORK, "zabo.log"), "w")
zabo = subprocess.Popen([ZABO], env=env, stdout=log, stderr=subprocess.STDOUT)
try:
    main = wait_for(30, lambda: next((top for top in (zabo_app() or [])
                                      if top is not None and top.getRole() == pyatspi.ROLE_FRAME
                                      and top.name.endswith("Zabo")), None))
    if main is None:
        print("FAILED: the window did not appear on the accessibility bus")
        log.flush()
        print(open(os.path.join(WORK, "zabo.log")).read())
        sys.exit(1)
    time.sleep(1)
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "Zabo$",
                    "windowactivate", "--sync"], check=False)

    print(f"window: {describe(main)}")
    seen = check_names(main, "window")
    expect(seen, pyatspi.ROLE_TEXT, "Text stránky *", "window")
    expect(seen, SPLIT_BUTTON, "Zpět", "window")
    expect(seen, SPLIT_BUTTON, "Znovu", "window")
    if not any(r in (pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE) and n == "Strom stránek" for r, n, _ in seen):
        fail("window: no tree named 'Strom stránek'")

    # F11 brings the tree, Tab goes on from it (in the editor Tab types a tab; F12 comes back).
    key("F11")
    reached = tab_through("window", 6)
    if not any(n == "Strom stránek" for _, n in reached):
        fail("window: F11 does not reach the tree")
    if not any(r == pyatspi.ROLE_TEXT and n.startswith("Text stránky") for r, n in reached):
        fail("window: Tab never reaches the editor")
    key("F11")
    back = tab_through("window backwards", 6, tab="shift+Tab")

    # The options dialog, each page from the page list by the Down key.
    options = open_dialog("Možnosti", "alt+n", "m", menu="Nastavení")
    if options is not None:
        for page in range(7):
            seen = check_names(options, f"options page {page}")
            names = [n for _, n, _ in seen]
            print(f"  options page {page}: {len(seen)} controls")
            if page == 2:
                for name in ("Obrázek:", "Procházet…", "Jedna barva", "Barevný přechod, první barva"):
                    if name not in names:
                        fail(f"options page 2: nothing named '{name}'")
                expect(seen, pyatspi.ROLE_PUSH_BUTTON, "Jedna barva", "options page 2")
            if page == 6:
                expect(seen, pyatspi.ROLE_SPIN_BUTTON, "Automaticky ukládat po", "options page 6")
            key("Down")
        expect(check_names(options, "options"), pyatspi.ROLE_LIST, "Stránky možností", "options")
        # Back to the first page; Tab from the list through the editor page and round.
        key("Home")
        expect_reached(options, "options page 0", tab_through("options", 8))
        key("Escape")

    # The print dialog, with its margins.
    printing = open_dialog("Tisk", "ctrl+p")
    if printing is not None:
        key("alt+z")
        seen = walk_dialog(printing, "print", 12)
        expect(seen, pyatspi.ROLE_SPIN_BUTTON, "Nahoře:", "print")
        expect(seen, pyatspi.ROLE_COMBO_BOX, "Tiskárna:", "print")
        key("Escape")

    assoc = open_dialog("Asociace typů souborů", "alt+n", "a", menu="Nastavení")
    if assoc is not None:
        walk_dialog(assoc, "associations", 5)
        key("Escape")

    # A password typed into the lock dialog: the bus tells a screen reader of each character
    # typed (what Orca speaks), never which character it was.
    locking = open_dialog("Zamknout heslem", "alt+s", "h", menu="Soubor")
    if locking is not None:
        field = focused()
        if field is None or field.getRole() != pyatspi.ROLE_PASSWORD_TEXT:
            fail(f"lock: the focus is not on a password field: {describe(field) if field else 'nothing'}")
        # Only what the password field says counts: when the menu's key went unanswered, its
        # item's key was typed into the editor behind, and the bus rightly said so.
        pump(1)
        inserted.clear()
        subprocess.run(["xdotool", "type", "--delay", "50", "tajne"], check=True)
        key("BackSpace")
        pump(1)
        print(f"  password typed, the bus said: {inserted}")
        if len(inserted) < 5 or any(text.strip("*") for text in inserted):
            fail(f"lock: the password's characters reached the bus: {inserted}")
        key("Escape")

    # The undo list by the keyboard alone: three steps typed, Tab from the tree to the undo
    # button, Alt+Down.
    key("F12")
    for letter in "abc":
        # Typing after a move of the caret is a step of its own.
        key("Home")
        subprocess.run(["xdotool", "type", "--delay", "50", letter], check=True)
    key("F11")
    key("Tab")
    button = focused()
    print(f"  Tab from the tree: {describe(button) if button is not None else 'nothing'}")
    if button is None or button.getRole() not in SPLIT_BUTTON or button.name != "Zpět":
        fail("Tab from the tree does not reach the undo button")
    else:
        # A popup is no child of the application on the bus: a screen reader learns of it as it
        # takes the focus.
        announced.clear()
        key("alt+Down")
        pump(1)
        listed = next((acc for acc in reversed(announced) if acc.getRole() == pyatspi.ROLE_LIST), None)
        if listed is None or listed.name != "Zpět":
            fail(f"the undo list did not announce itself as 'Zpět': {[describe(a) for a in announced]}")
        else:
            print(f"  undo list: {describe(listed)}")
            entries = [acc.name for acc in walk(listed) if acc.getRole() == pyatspi.ROLE_LIST_ITEM]
            print(f"  undo list entries: {entries}")
            if len(entries) < 3 or not all(e.strip() for e in entries):
                fail(f"undo list: entries {entries}")
            check_names(listed, "undo list")
            key("Down")
            acc = focused()
            print(f"  undo list focus: {describe(acc) if acc is not None else 'nothing'}")
            if acc is None or acc.getRole() != pyatspi.ROLE_LIST_ITEM or acc.name != entries[0]:
                fail("undo list: Down does not put the focus on the first entry")
            key("Escape")
finally:
    zabo.kill()
    zabo.wait()

if failures:
    print(f"{len(failures)} failure(s)")
    sys.exit(1)
print("the accessibility walk passed")
