#!/usr/bin/python3
"""What a screen reader hears of Vardule and vavedav.

Both programs run on the test X server with Qt's accessibility bridge on; this script reads
them as Orca does, over AT-SPI (python3-pyatspi), on an accessibility bus of its own: a private
session bus and at-spi-bus-launcher, started here and stopped at the end. It prints the tree of
each window, checks that every control a user can act on has its French name, drives the programs
through their accessible actions, and reads the stopwatch's time at two different seconds of a
run, and vavedav's clock, log and interval; and, on the stopwatch display alone driven through
a run into overtime (tests/display/display_phases), that each phase entered is heard once.

    tst_accessibility.py VARDULE_BINARY VAVEDAV_BINARY DISPLAY_PHASES_BINARY
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

VARDULE = VAVEDAV = DISPLAY_PHASES = ""

# The roles of what a user acts on: each must have a name.
INTERACTIVE_ROLES = {
    "push button",
    "toggle button",
    "check box",
    "radio button",
    "combo box",
    "spin button",
    "text",
    "menu item",
    "check menu item",
    "slider",
}

SPOKEN_TIME = re.compile(r"^\d\d:[0-5]\d:[0-5]\d, (\d|[1-9]\d|100) %$")
SPOKEN_OVERTIME = re.compile(r"^\d\d:[0-5]\d:[0-5]\d, dépassement$")

VAVEDAV_CLOCK = re.compile(r"^\d\d:[0-5]\d:[0-5]\d(,\d)?$")

# A slow, shared machine: generous waits, polled.
WAIT_S = 30.0


class PrivateAccessibilityBus:
    """A session bus of the test's own with the AT-SPI bus launcher on it."""

    def __init__(self):
        self.runtime = tempfile.mkdtemp(prefix="vardule-a11y.", dir="/tmp")
        os.chmod(self.runtime, 0o700)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        self.env.pop("AT_SPI_BUS_ADDRESS", None)
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
            stdout=subprocess.PIPE, env=self.env, text=True, start_new_session=True)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.daemon.stdout.readline().strip()
        launcher = shutil.which("at-spi-bus-launcher") or "/usr/libexec/at-spi-bus-launcher"
        self.launcher = subprocess.Popen([launcher, "--launch-immediately", "--a11y=1"],
                                         env=self.env, start_new_session=True)
        self.env["AT_SPI_BUS_ADDRESS"] = self.a11y_address()

    def a11y_address(self):
        from gi.repository import Gio, GLib
        connection = Gio.DBusConnection.new_for_address_sync(
            self.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        deadline = time.monotonic() + WAIT_S
        while True:
            try:
                # No activation: the launcher started above answers, not a second one.
                reply = connection.call_sync(
                    "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                    GLib.VariantType("(s)"), Gio.DBusCallFlags.NO_AUTO_START, 5000, None)
                address = reply.unpack()[0]
                if address:
                    return address
            except GLib.Error:
                if time.monotonic() > deadline or self.launcher.poll() is not None:
                    raise
            time.sleep(0.1)

    def stop(self):
        # Each was started in a group of its own: the launcher's group holds the accessibility
        # bus and the registry it started.
        for process in (self.launcher, self.daemon):
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
        for process in (self.launcher, self.daemon):
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        shutil.rmtree(self.runtime, ignore_errors=True)


BUS = None

def role_of(accessible):
    """The role's name, as at-spi2-core 2.46 (Debian 12) says it: 2.56 (Debian 13) says
    "button" for the role a screen reader has always read as a button, "push button" before."""
    name = accessible.getRoleName()
    return "push button" if name == "button" else name


def to_seconds(spoken):
    """The seconds of a spoken time, "00:04:59, 2 %"."""
    hours, minutes, seconds = spoken[:8].split(":")
    return (int(hours) * 60 + int(minutes)) * 60 + int(seconds)



def setUpModule():
    global BUS, pyatspi, GLib
    BUS = PrivateAccessibilityBus()
    # libatspi reads these the first time it needs the bus.
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = BUS.env["DBUS_SESSION_BUS_ADDRESS"]
    os.environ["AT_SPI_BUS_ADDRESS"] = BUS.env["AT_SPI_BUS_ADDRESS"]
    import pyatspi as atspi_module
    from gi.repository import GLib as glib_module
    pyatspi = atspi_module
    GLib = glib_module
    # The registry runs before the programs start, as in a desktop session: a program registers
    # itself with it once, at its start.
    pyatspi.Registry.getDesktop(0).childCount


def tearDownModule():
    if BUS is not None:
        BUS.stop()


def pump(seconds=0.0):
    """Runs the GLib main context (where AT-SPI events arrive) for a while."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= deadline:
            return
        time.sleep(0.02)


def wait_for(what, describe, timeout=WAIT_S):
    deadline = time.monotonic() + timeout
    while True:
        try:
            result = what()
        except Exception:  # an object that went away between two calls: ask again
            result = None
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + describe)
        pump(0.1)


def children(accessible):
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]


def descendants(accessible):
    for child in children(accessible):
        if child is None:
            continue
        yield child
        yield from descendants(child)


def tree_text(accessible, depth=0):
    states = accessible.getState()
    flags = "" if states.contains(pyatspi.STATE_SHOWING) else " (caché)"
    line = "%s%s %r%s" % ("  " * depth, role_of(accessible), accessible.name, flags)
    if accessible.description:
        line += " — " + accessible.description
    lines = [line]
    for child in children(accessible):
        if child is not None:
            lines.append(tree_text(child, depth + 1))
    return "\n".join(lines)


def find(root, role, name):
    for accessible in descendants(root):
        if role_of(accessible) == role and accessible.name == name:
            return accessible
    return None


def do_action(accessible, *names):
    action = accessible.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in names:
            action.doAction(i)
            return
    raise AssertionError("%r has no action among %s" % (accessible.name, names))


class TProgram:
    """A program of ours on the accessibility bus, with a settings folder of its own."""

    def __init__(self, binary, stdin=None):
        self.config = tempfile.mkdtemp(prefix="vardule-a11y-config.")
        env = dict(BUS.env, XDG_CONFIG_HOME=self.config, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        env.pop("QT_QPA_PLATFORM", None)
        # As on a desktop, the program finds the accessibility bus through org.a11y.Bus on its
        # session bus (Qt 6.4 given AT_SPI_BUS_ADDRESS connects but never registers).
        env.pop("AT_SPI_BUS_ADDRESS", None)
        self.process = subprocess.Popen([binary], env=env, stdin=stdin,
                                        stdout=subprocess.PIPE if stdin else None, text=True)
        try:
            self.app = wait_for(self.find_app, "%s on the accessibility bus" % binary)
        except BaseException:
            self.close()
            raise
        # Every read goes to the program: what a screen reader gets now, not a cached copy.
        self.app.setCacheMask(pyatspi.cache.NONE)

    def find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        # The registry's list of programs as it is now, not as first read.
        desktop.clearCache()
        for app in children(desktop):
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def window(self, name):
        def shown():
            for window in children(self.app):
                if window is not None and window.name == name and \
                        window.getState().contains(pyatspi.STATE_SHOWING):
                    return window
            return None
        window = wait_for(shown, "the window %r" % name)
        print("\n" + tree_text(window), flush=True)
        return window

    def close(self, timeout=0.0):
        try:
            if timeout:
                self.process.wait(timeout)
        finally:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
            shutil.rmtree(self.config, ignore_errors=True)


class TestAccessibility(unittest.TestCase):
    def check_named(self, window, expected):
        """Every control of the window has a name; the expected ones are there, by role."""
        for accessible in descendants(window):
            role = role_of(accessible)
            if role in INTERACTIVE_ROLES:
                self.assertTrue(accessible.name.strip(),
                                "an unnamed %s in %r" % (role, window.name))
        for role, name in expected:
            self.assertIsNotNone(find(window, role, name),
                                 "no %s named %r in %r" % (role, name, window.name))

    def check_labelled(self, window, labels):
        """A combo box's name is its choice: what it is for is its label's name, as Orca reads it."""
        found = {}
        for accessible in descendants(window):
            if role_of(accessible) != "combo box":
                continue
            for relation in accessible.getRelationSet():
                if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                    found[relation.getTarget(0).name] = accessible
        for label in labels:
            self.assertIn(label, found, "no combo box labelled %r in %r" % (label, window.name))

    def open_main_menu_item(self, program, main, item):
        """Opens the main window's menu as a screen reader's user does, with the menu key and
        the arrows, hearing each item as it takes the focus, and chooses `item`."""
        # Just after a dialog closes, the window manager may still be handing the focus back,
        # and an activation asked for meanwhile can fail: ask again until the window is active.
        deadline = time.monotonic() + WAIT_S
        while not main.getState().contains(pyatspi.STATE_ACTIVE):
            self.assertLess(time.monotonic(), deadline, "the main window never became active")
            try:
                subprocess.run(["xdotool", "search", "--sync", "--pid", str(program.process.pid),
                                "--name", "^Vardule 4.2$", "windowactivate", "--sync"],
                               check=False, timeout=5)
            except subprocess.TimeoutExpired:
                pass
            pump(0.3)
        focused = []

        def on_focus(event):
            if event.detail1 == 1 and event.source is not None and \
                    role_of(event.source) == "menu item":
                focused.append(event.source)

        pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
        try:
            pump(0.5)  # Qt learns of the listener from the registry
            subprocess.run(["xdotool", "key", "--clearmodifiers", "Menu"], check=True)
            pump(0.5)
            for _ in range(6):
                subprocess.run(["xdotool", "key", "--clearmodifiers", "Down"], check=True)
                count = len(focused)
                wait_for(lambda: len(focused) > count, "a menu item focused")
                if focused[-1].name == item:
                    break
            menu = focused[-1].parent
            print("\n" + tree_text(menu), flush=True)
            self.check_named(menu, [("menu item", "Options"), ("menu item", "Lancer le Chrono"),
                                    ("menu item", "A Propos"), ("menu item", "Quitter")])
            self.assertEqual(focused[-1].name, item)
            subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], check=True)
        finally:
            pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")

    def test_vardule(self):
        program = TProgram(VARDULE)
        try:
            main = program.window("Vardule 4.2")
            self.assertEqual(role_of(main), "frame")
            self.check_labelled(main, ["Chronmétrage"])
            self.check_named(main, [
                ("check box", "Activer les Beeps"),
                ("spin button", "heures"), ("spin button", "minutes"),
                ("spin button", "secondes"),
                ("push button", "Afficher le chronomètre"), ("push button", "Fermer"),
                ("image", "Vardule, chronomètre pour la classe"),
            ])
            # The number fields are named within their group.
            for field in descendants(main):
                if role_of(field) == "spin button":
                    self.assertIn(field.name, ("heures", "minutes", "secondes"))
                    self.assertIn(field.parent.name.strip(),
                                  ("Durée de chronométrage", "Durée inter Beep"))
            # A run of five minutes, set through the named field.
            minutes = next(f for f in descendants(main) if role_of(f) == "spin button"
                           and f.name == "minutes" and f.parent.name.strip() ==
                           "Durée de chronométrage")
            minutes.queryValue().currentValue = 5
            wait_for(lambda: minutes.queryValue().currentValue == 5, "five minutes")

            do_action(find(main, "push button", "Afficher le chronomètre"), "Press")
            bar = program.window("Commandes du chronomètre")
            self.check_named(bar, [
                ("push button", "Lancer le chronométrage"), ("push button", "Pause"),
                ("check box", "Activer les Beeps"), ("push button", "Quitter"),
                ("check box", "Télécommande"),
            ])
            display = program.window("Chronomètre")
            # The display is its time and its gauge, nothing else.
            parts = children(display)
            self.assertEqual([role_of(p) for p in parts],
                             ["label", "progress bar", "notification"])
            time_label, gauge, notice = parts
            # Nothing told of the run's phase before it starts.
            self.assertFalse(notice.getState().contains(pyatspi.STATE_SHOWING))
            self.assertRegex(time_label.name, SPOKEN_TIME)
            self.assertEqual(gauge.name, "Progression")
            value = gauge.queryValue()
            self.assertEqual((value.minimumValue, value.maximumValue), (0, 100))

            heard = []
            path = time_label.path

            def on_name(event):
                if event.source is not None and event.source.path == path:
                    # The name the event carries, as it was when told.
                    heard.append(event.any_data if isinstance(event.any_data, str)
                                 else event.source.name)

            pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
            try:
                pump(1.0)  # Qt learns of the listener from the registry
                first = time_label.name
                do_action(find(bar, "push button", "Lancer le chronométrage"), "Press")
                # Two readings at two different seconds of the run, each announced by an event.
                wait_for(lambda: len(set(heard) - {first}) >= 2, "two new seconds announced")
            finally:
                pyatspi.Registry.deregisterEventListener(on_name,
                                                         "object:property-change:accessible-name")
            readings = [name for name in dict.fromkeys(heard) if name != first]
            print("\nThe display read during the run:", readings, flush=True)
            for reading in readings:
                self.assertRegex(reading, SPOKEN_TIME)
            self.assertNotEqual(readings[0][:8], readings[1][:8])
            # Each second told once, whole: never twice, and never a time half-way through the
            # change of its digits (00:05:09 between 00:05:00 and 00:04:59).
            told = [to_seconds(name) for name in [first] + heard]
            steps = [b - a for a, b in zip(told, told[1:])]
            self.assertTrue(steps and len(set(steps)) == 1 and abs(steps[0]) == 1,
                            f"the time told: {[first] + heard}")

            # Paused, the text and the gauge's value say the same.
            do_action(find(bar, "push button", "Pause"), "Press")
            pump(1.5)
            paused = time_label.name
            self.assertRegex(paused, SPOKEN_TIME)
            self.assertEqual(gauge.queryValue().currentValue,
                             int(SPOKEN_TIME.match(paused).group(1)))
            do_action(find(bar, "push button", "Quitter"), "Press")

            main = program.window("Vardule 4.2")
            self.open_main_menu_item(program, main, "Options")
            options = program.window("Vardule 4.2 - Ecran d'options")
            self.check_named(options, [
                ("radio button", "Son final"), ("radio button", "Son des beep"),
                ("radio button", "Son d'avertissement"),
                ("push button", "Jouer le son sélectionné..."),
                ("check box", "Clignoter à la fin"),
                ("push button", "OK"),
            ])
            self.check_labelled(options, ["Avertissement avant la fin", "À la fin",
                                          "Taille de l'écran:", "Écran d'affichage:"])
            do_action(find(options, "push button", "OK"), "Press")

            main = program.window("Vardule 4.2")
            self.open_main_menu_item(program, main, "A Propos")
            about = program.window("A propos...")
            self.check_named(about, [("push button", "Ok"),
                                     ("text", "Informations sur le programme et le système")])
            self.assertIn("Vardule", about.description)
            do_action(find(about, "push button", "Ok"), "Press")

            main = program.window("Vardule 4.2")
            do_action(find(main, "push button", "Fermer"), "Press")
            program.close(WAIT_S)
        finally:
            program.close()
        self.assertEqual(program.process.returncode, 0)

    def test_vavedav(self):
        program = TProgram(VAVEDAV)
        try:
            window = program.window("vavedav")
            self.assertEqual(role_of(window), "frame")
            self.check_named(window, [
                ("push button", "Zéro !"), ("push button", "Mémoriser"),
                ("push button", "Copier P.P."), ("push button", "Quitter"),
                ("check box", "Son"), ("text", "Intervalle entre les tops, en secondes"),
                ("push button", "Augmenter"), ("push button", "Diminuer"),
                ("text", "Temps mémorisés"),
            ])
            interval = find(window, "text", "Intervalle entre les tops, en secondes")
            self.assertEqual(interval.queryText().getText(0, -1), "20")

            clock = next(a for a in descendants(window) if role_of(a) == "label"
                         and a.description.startswith("Temps écoulé"))
            heard = []

            def on_name(event):
                if event.source == clock:
                    heard.append(event.source.name)

            pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
            try:
                pump(1.0)  # Qt learns of the listener from the registry
                first = clock.name
                self.assertRegex(first, VAVEDAV_CLOCK)
                # The clock's next second, announced by an event as it changes.
                wait_for(lambda: any(name[:8] != first[:8] for name in heard),
                         "the clock's next second announced")
            finally:
                pyatspi.Registry.deregisterEventListener(on_name,
                                                         "object:property-change:accessible-name")
            for name in heard:
                self.assertRegex(name, VAVEDAV_CLOCK)

            do_action(find(window, "push button", "Mémoriser"), "Press")
            log = find(window, "text", "Temps mémorisés")
            entry = wait_for(lambda: log.queryText().getText(0, -1).strip(), "a memorised time")
            self.assertRegex(entry, r"^\d+\.\d$")

            do_action(find(window, "push button", "Quitter"), "Press")
            program.close(WAIT_S)
        finally:
            program.close()
        self.assertEqual(program.process.returncode, 0)

    def test_display_phases(self):
        # Orca reads a notification when it comes to show, wherever the focus is (its default
        # script's onShowingChanged), while a new name or description is read only on the object
        # with the focus, which the display never takes: each phase must come as one such event.
        heard = []

        def on_showing(event):
            source = event.source
            if event.detail1 and source is not None and role_of(source) == "notification":
                heard.append(source.name)

        pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
        program = TProgram(DISPLAY_PHASES, stdin=subprocess.PIPE)
        try:
            display = program.window("Chronomètre")
            time_label, _, notice = children(display)
            self.assertEqual(role_of(notice), "notification")
            pump(1.0)  # Qt learns of the listener from the registry
            # One second of the run at a time, each read before the next, as the class's
            # seconds would be.
            shown = ""
            while shown != "done":
                program.process.stdin.write("\n")
                program.process.stdin.flush()
                shown = program.process.stdout.readline().strip()
                self.assertTrue(shown, "the display ended early")
                pump(0.3)
            print("\nThe phases heard:", heard, flush=True)
            self.assertEqual(heard, ["Plus que 5 minutes", "Dépassement",
                                     "Dépassement maximal atteint"])
            self.assertEqual(notice.name, "Dépassement maximal atteint")
            self.assertRegex(time_label.name, SPOKEN_OVERTIME)
        finally:
            pyatspi.Registry.deregisterEventListener(on_showing, "object:state-changed:showing")
            program.process.stdin.close()  # the display closes at the end of its input
            program.close(WAIT_S)
            program.process.stdout.close()
        self.assertEqual(program.process.returncode, 0)


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    VARDULE, VAVEDAV, DISPLAY_PHASES = sys.argv[1], sys.argv[2], sys.argv[3]
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[4:])
