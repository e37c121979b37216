"""A vault text too long to show, as a screen reader meets it: started as `dovro FILE` with a file
over 1 MiB, the vault text box holds a read-only summary that names the file and is described by
how to clear it; Clear (by its own action) empties the box, which then takes typing again.

Started by run.sh after tree_test.py, on the same display and accessibility bus.
"""

import os
import subprocess
import tempfile
import unittest
import warnings

import pyatspi

import tree_test
from tree_test import BINARY, PAGE, attributes, has_state, text_of, wait_for

warnings.filterwarnings("ignore", category=DeprecationWarning)

SIZE = 1536 * 1024


class LongFileTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        folder = tempfile.TemporaryDirectory()
        cls.addClassCleanup(folder.cleanup)
        path = os.path.join(folder.name, "long-sheet.txt")
        with open(path, "w", encoding="utf-8") as file:
            file.write("ZMT-VAULT-V2." + "A" * (SIZE - 13))
        env = {k: v for k, v in os.environ.items() if k != "NO_AT_BRIDGE"}
        env["GTK_MODULES"] = "gail:atk-bridge"
        cls.app = subprocess.Popen([BINARY, path], env=env)
        cls.addClassCleanup(cls.stop_app)
        cls.root = wait_for(cls.find_app, "the app on the accessibility bus")

    # Found and read as the main tree test does.
    stop_app = classmethod(tree_test.WindowTree.stop_app.__func__)
    find_app = classmethod(tree_test.WindowTree.find_app.__func__)
    node = classmethod(tree_test.WindowTree.node.__func__)

    def text(self, element_id):
        node = self.node(element_id)
        return text_of(node) if node is not None else None

    def test_the_kept_file_is_summed_up_described_and_cleared_by_its_button(self):
        loaded = "Loaded long-sheet.txt. Now type the password."
        wait_for(lambda: self.text(PAGE["decryptStatus"]) == loaded, "the file to be loaded")
        self.assertIn(attributes(self.node(PAGE["decryptStatus"])).get("container-live"), ("polite", "assertive"))

        box = self.node(PAGE["decryptInput"])
        self.assertEqual(box.name, "Step 1 — the vault file")
        self.assertEqual(text_of(box), "long-sheet.txt, 1.5 MiB, loaded")
        self.assertTrue(has_state(box, pyatspi.STATE_READ_ONLY) or not has_state(box, pyatspi.STATE_EDITABLE))
        self.assertEqual(
            box.description,
            'Too long to show here: "Open it" reads all of it. Press Delete in the box, or Clear, to empty it.',
        )

        clear = self.node(PAGE["decryptClear"])
        self.assertEqual(clear.name, "Clear")
        self.assertTrue(has_state(clear, pyatspi.STATE_SHOWING))
        clear.queryAction().doAction(0)
        wait_for(lambda: self.text(PAGE["decryptInput"]) == "", "Clear to empty the box")
        box = self.node(PAGE["decryptInput"])
        wait_for(lambda: has_state(self.node(PAGE["decryptInput"]), pyatspi.STATE_EDITABLE), "the box to be editable")
        self.assertEqual(box.description, "")
        clear = self.node(PAGE["decryptClear"])
        self.assertTrue(clear is None or not has_state(clear, pyatspi.STATE_SHOWING), "Clear goes with the kept text")


if __name__ == "__main__":
    unittest.main(verbosity=2)
