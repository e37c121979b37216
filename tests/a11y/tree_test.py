"""The real window as a screen reader meets it: its accessibility tree over AT-SPI.

Started by run.sh, which gives it an X display and an accessibility bus of its own. Everything
here goes through the tree alone (names, roles, states, values, actions, editable text), as an
assistive technology does; the cases run in order and build on each other: the Lock panel, a seal,
the Open tab by its own action, an open.
"""

import json
import os
import subprocess
import time
import unittest
import warnings

import pyatspi
from gi.repository import GLib

# pyatspi calls deprecated getters of its own on every interface query.
warnings.filterwarnings("ignore", category=DeprecationWarning)

BINARY = os.environ["DOVRO_BINARY"]
# The page's element ids, from the page object the window tests and the benchmark read too.
with open(os.path.join(os.path.dirname(__file__), "..", "support", "page.json"), encoding="utf-8") as ids:
    PAGE = json.load(ids)
# A hang guard far above the slowest honest start or seal; the message names what never came.
DEADLINE_S = 180
PHRASE = "correct horse battery staple"
LOCKED = "Locked! Save the box file and remember your secret phrase."

# What a user can press, type into or move to: a role that takes input, or any focusable node.
INTERACTIVE_ROLES = {
    "push button",
    "toggle button",
    "entry",
    "password text",
    "page tab",
    "check box",
    "radio button",
    "combo box",
    "link",
}


def wait_for(check, what):
    deadline = time.monotonic() + DEADLINE_S
    while True:
        try:
            value = check()
        except GLib.GError:
            # A node went away while the tree was read (the page was still changing): read again.
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.1)


def attributes(node):
    try:
        return dict(a.split(":", 1) for a in node.getAttributes())
    except Exception:  # a node that went away while it was read
        return {}


def walk(node, depth=0):
    if node is None or depth > 80:
        return
    yield node
    for child in node:
        yield from walk(child, depth + 1)


def text_of(node):
    """The text a node reads out: its own, or its children's when it holds no text itself."""
    try:
        text = node.queryText()
    except NotImplementedError:
        return "".join(text_of(child) for child in node)
    # All of it (an end of -1), not up to the character count, which the web view can report
    # from before the text last changed.
    return text.getText(0, -1)


def has_state(node, state):
    return node.getState().contains(state)


class WindowTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        env = {k: v for k, v in os.environ.items() if k != "NO_AT_BRIDGE"}
        env["GTK_MODULES"] = "gail:atk-bridge"
        cls.app = subprocess.Popen([BINARY], env=env)
        cls.addClassCleanup(cls.stop_app)
        cls.root = wait_for(cls.find_app, "the app on the accessibility bus")
        wait_for(lambda: cls.text(PAGE["loadStatus"]) == "Ready", 'the load badge to read "Ready"')

    @classmethod
    def stop_app(cls):
        cls.app.terminate()
        cls.app.wait(timeout=DEADLINE_S)

    @classmethod
    def find_app(cls):
        # The app this class started, known by its process: one stopped just before (by another
        # test class on the same bus) can still be listed for a moment, and then fails every read.
        # The toolkit names the application by its program name, the desktop's app id.
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.name == "app.halvane.dovro" and app.get_process_id() == cls.app.pid:
                    return app
            except GLib.GError:
                continue
        return None

    @classmethod
    def node(cls, element_id):
        for node in walk(cls.root):
            if attributes(node).get("id") == element_id:
                return node
        return None

    @classmethod
    def text(cls, element_id):
        node = cls.node(element_id)
        return text_of(node) if node is not None else None

    def press(self, element_id):
        node = self.node(element_id)
        self.assertIsNotNone(node, element_id)
        node.queryAction().doAction(0)

    def focus(self, element_id):
        """Moves the focus to a field through the tree, ready for the keyboard."""
        node = self.node(element_id)
        self.assertIsNotNone(node, element_id)
        node.queryComponent().grabFocus()
        wait_for(lambda: has_state(self.node(element_id), pyatspi.STATE_FOCUSED), f"{element_id} focused")
        # There is no window manager: keys go to the window under the pointer.
        x, y = node.queryComponent().getPosition(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", "--sync", str(x + 5), str(y + 5)], check=True)
        subprocess.run(["xdotool", "key", "ctrl+a", "BackSpace"], check=True)

    def type_into(self, element_id, text):
        self.focus(element_id)
        subprocess.run(["xdotool", "type", "--delay", "5", text], check=True)
        wait_for(lambda: len(self.text(element_id) or "") == len(text), f"the text typed into {element_id}")

    def wait_text(self, element_id, wanted):
        try:
            wait_for(lambda: self.text(element_id) == wanted, f'{element_id} to read "{wanted}"')
        except AssertionError as timed_out:
            raise AssertionError(f'{timed_out}; it reads "{self.text(element_id)}"') from None

    def unnamed_controls(self, panel_id):
        """The interactive controls on screen inside a panel that a screen reader could not name."""
        panel = self.node(panel_id)
        self.assertIsNotNone(panel, panel_id)
        self.assertTrue(has_state(panel, pyatspi.STATE_SHOWING), f"{panel_id} is on screen")
        found, unnamed = 0, []
        for node in walk(panel):
            if not has_state(node, pyatspi.STATE_SHOWING):
                continue
            role = node.getRoleName()
            if role in INTERACTIVE_ROLES or has_state(node, pyatspi.STATE_FOCUSABLE):
                found += 1
                if not node.name.strip() or role in ("unknown", "invalid"):
                    where = attributes(node.parent).get("id", "") if node.parent else ""
                    unnamed.append((role, attributes(node).get("id", ""), where, text_of(node)[:40]))
        self.assertGreater(found, 3, f"{panel_id} shows its controls")
        return unnamed

    def assert_live(self, element_id):
        node = self.node(element_id)
        self.assertIsNotNone(node, element_id)
        attrs = attributes(node)
        self.assertIn(attrs.get("container-live"), ("polite", "assertive"), f"{element_id}: {attrs}")

    def test_1_the_tabs_say_which_is_selected(self):
        lock, open_ = self.node(PAGE["tabLock"]), self.node(PAGE["tabOpen"])
        self.assertEqual([lock.getRoleName(), open_.getRoleName()], ["page tab", "page tab"])
        self.assertEqual([lock.name, open_.name], ["Lock a message", "Open a vault"])
        self.assertTrue(has_state(lock, pyatspi.STATE_SELECTED))
        self.assertFalse(has_state(open_, pyatspi.STATE_SELECTED))

    def test_2_the_strength_meter_is_a_meter_with_value_and_label(self):
        meter = self.node(PAGE["pwStrength"])
        self.assertEqual(attributes(meter).get("xml-roles"), "meter")
        self.assertEqual(meter.name, "Phrase strength")
        value = meter.queryValue()
        self.assertEqual([value.minimumValue, value.maximumValue, value.currentValue], [0, 7, 0])
        self.assertEqual(attributes(meter).get("valuetext"), "(empty)")

        self.type_into(PAGE["encryptPassword"], PHRASE)
        label = wait_for(
            lambda: attributes(self.node(PAGE["pwStrength"])).get("valuetext") not in (None, "(empty)")
            and attributes(self.node(PAGE["pwStrength"]))["valuetext"],
            "the meter to rate the phrase",
        )
        self.assertGreaterEqual(self.node(PAGE["pwStrength"]).queryValue().currentValue, 3, label)

    def test_3_every_control_of_the_lock_panel_has_a_name_before_and_after_a_seal(self):
        self.assertEqual(self.unnamed_controls(PAGE["panelLock"]), [])
        self.type_into(PAGE["encryptMessage"], "read by a screen reader")
        # A generated phrase: the result then shows it in a block of its own, with a control.
        self.press(PAGE["pwGenerate"])
        self.press(PAGE["lockPresetQuick"])
        wait_for(lambda: has_state(self.node(PAGE["encryptSubmit"]), pyatspi.STATE_ENABLED), '"Lock it" enabled')
        self.press(PAGE["encryptSubmit"])
        self.wait_text(PAGE["encryptStatus"], LOCKED)
        self.assertTrue(has_state(self.node(PAGE["downloadBtn"]), pyatspi.STATE_SHOWING))
        block = self.node(PAGE["encryptResultPhrase"])
        self.assertEqual([block.name, has_state(block, pyatspi.STATE_SHOWING)], ["Your generated phrase", True])
        self.assertTrue(has_state(self.node(PAGE["encryptResultPhraseHide"]), pyatspi.STATE_SHOWING))
        type(self).phrase = self.text(PAGE["encryptResultPhraseText"])
        self.assertTrue(self.phrase.strip(), "the generated phrase is shown")
        self.assertEqual(self.unnamed_controls(PAGE["panelLock"]), [])
        self.assert_live(PAGE["encryptStatus"])
        self.press(PAGE["copyBtn"])  # for the Open panel
        self.wait_text(PAGE["encryptStatus"], "Copied vault text to clipboard")

    def test_4_the_open_tab_works_by_its_own_action(self):
        self.press(PAGE["tabOpen"])
        wait_for(lambda: has_state(self.node(PAGE["tabOpen"]), pyatspi.STATE_SELECTED), "the Open tab selected")
        self.assertFalse(has_state(self.node(PAGE["tabLock"]), pyatspi.STATE_SELECTED))
        wait_for(
            lambda: (panel := self.node(PAGE["panelOpen"])) is not None and has_state(panel, pyatspi.STATE_SHOWING),
            "the Open panel on screen",
        )
        lock_panel = self.node(PAGE["panelLock"])
        self.assertTrue(lock_panel is None or not has_state(lock_panel, pyatspi.STATE_SHOWING))

    def test_5_every_control_of_the_open_panel_has_a_name_before_and_after_an_open(self):
        self.assertEqual(self.unnamed_controls(PAGE["panelOpen"]), [])
        # The single-line form "Copy as text" put on the clipboard, typed in.
        vault = subprocess.run(["xclip", "-selection", "clipboard", "-o"], check=True, capture_output=True, text=True)
        self.assertTrue(vault.stdout.startswith("ZMT-VAULT-V2."), vault.stdout[:40])
        self.type_into(PAGE["decryptInput"], vault.stdout)
        self.type_into(PAGE["decryptPassword"], self.phrase)
        self.press(PAGE["decryptSubmit"])
        # WebKitGTK 2.54 at times leaves the status line's text empty in the tree although the
        # window shows it; the opened message, shown at the same moment, then still reads out.
        status, message = PAGE["decryptStatus"], PAGE["decryptResultText"]
        wait_for(
            lambda: self.text(status) == "Decrypted successfully"
            or (self.text(status) == "" and self.text(message) == "read by a screen reader"),
            f'{status} to read "Decrypted successfully"',
        )
        self.assertEqual(self.text(message), "read by a screen reader")
        copy = self.node(PAGE["decryptCopyBtn"])
        self.assertEqual([copy.name, has_state(copy, pyatspi.STATE_SHOWING)], ["Copy message", True])
        self.assertEqual(self.unnamed_controls(PAGE["panelOpen"]), [])
        self.assert_live(PAGE["decryptStatus"])

    def test_6_the_load_badge_is_a_live_region(self):
        self.assert_live(PAGE["loadStatus"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
