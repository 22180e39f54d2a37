#!/usr/bin/env python3
"""Quillet, vim and nano side by side, each driven in tmux on the same
documents, with the ratios quillet/vim and quillet/nano.

Started by bench/compare_editors.sh, which installs the comparison editors
first. Builds nothing: quillet comes from QUILLET_BIN_DIR (default: the
repository's build/bin). See bench/README.md for what each case measures.
"""

import argparse
import csv
import datetime
import fcntl
import json
import os
import shlex
import shutil
import statistics
import struct
import subprocess
import sys
import termios
import time

MIB = 1024 * 1024
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class BenchError(Exception):
    """A case that could not be run to its end; the message says why."""


def now():
    return time.monotonic()


# --------------------------------------------------------------------------
# Documents: deterministic prose, about 55 characters a line, in paragraphs.

WORDS = (
    "the of and to in a is that for it as was with be by on not he this are "
    "or his from at which but have an they you were her she there their one "
    "all we can has been if more when will would who so no out up into "
    "than them only other new some could time these two may then do first "
    "any my now such like our over man me even most made after also did "
    "many before must through back years where much your way well down "
    "should because each just those people how too little state good very "
    "make world still own see men work long get here between both life "
    "being under never day same another know while last might us great old "
    "year off come since against go came right used take three house "
    "garden river letter morning window paper evening winter quiet small "
    "table writer printer margin chapter story answer reader question"
).split()


class Prose:
    """Words from a fixed xorshift sequence, so every run and every machine
    gets the same documents and the same typed text."""

    def __init__(self, seed=0x2545F491):
        self.state = seed

    def next(self, n):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x % n

    def words(self):
        """Endless sentences of 6 to 15 words, word by word."""
        n = len(WORDS)
        while True:
            count = 6 + self.next(10)
            yield WORDS[self.next(n)].capitalize()
            for _ in range(count - 2):
                yield WORDS[self.next(n)]
            yield WORDS[self.next(n)] + "."

    def lines(self, width=53):
        """Endless lines of about width characters (a line ends at the first
        word that reaches width), a blank line between paragraphs of 4 to 12
        lines."""
        line = "The first line of the document, with the word the."
        in_paragraph = 0
        paragraph_length = 4 + self.next(9)
        for word in self.words():
            line = line + " " + word if line else word
            if len(line) >= width:
                yield line
                line = ""
                in_paragraph += 1
                if in_paragraph == paragraph_length:
                    yield ""
                    in_paragraph = 0
                    paragraph_length = 4 + self.next(9)


def document_path(scratch, mib):
    return os.path.join(scratch, "documents", "prose-%dMiB-crlf.txt" % mib)


def make_document(scratch, mib):
    """The document of mib MiB (exactly), made once and reused by later
    runs. Lines end in CR LF, as quillet writes them, so that every editor
    writes back the bytes it read."""
    path = document_path(scratch, mib)
    target = mib * MIB
    if os.path.exists(path) and os.path.getsize(path) == target:
        return path
    os.makedirs(os.path.dirname(path), exist_ok=True)
    part = path + ".part"
    size = 0
    with open(part, "w", encoding="ascii", newline="\r\n") as f:
        chunk = []
        for line in Prose().lines():
            text = line + "\n"
            if size + len(text) + 1 > target:
                # The last line is the next one cut short, so that the size
                # comes out exact.
                rest = target - size - 2
                chunk.append(text[:rest].rstrip().ljust(rest, ".") + "\n")
                break
            chunk.append(text)
            size += len(text) + 1
            if len(chunk) >= 4096:
                f.write("".join(chunk))
                chunk = []
        f.write("".join(chunk))
    os.replace(part, path)
    return path


def typed_text(count, width=53):
    """count keys of prose for the typing case: characters, and Enter (as
    "\\r") where a line reaches about width characters."""
    keys = []
    for line in Prose(seed=0x9E3779B9).lines(width):
        for c in line:
            keys.append(c)
        keys.append("\r")
        if len(keys) >= count:
            break
    return keys[:count]


# --------------------------------------------------------------------------
# tmux on a private socket, without the user's configuration.

class Tmux:
    def __init__(self, socket_path):
        self.socket = socket_path
        self.base = ["tmux", "-f", "/dev/null", "-S", socket_path]

    def run(self, *args, check=True):
        r = subprocess.run(self.base + list(args), capture_output=True, text=True)
        if check and r.returncode != 0:
            raise BenchError("tmux %s failed: %s" % (" ".join(args), r.stderr.strip()))
        return r.stdout

    def start(self):
        if os.path.exists(self.socket):
            self.run("kill-server", check=False)
            try:
                os.unlink(self.socket)
            except FileNotFoundError:
                pass
        # A session that only keeps the server up, so options set here apply
        # to every editor's session made later, from its first byte on.
        self.run("new-session", "-d", "-s", "keeper", "-x", "80", "-y", "25", "sleep 86400")
        self.run("set-option", "-g", "status", "off")
        self.run("set-option", "-g", "remain-on-exit", "on")
        self.run("set-option", "-g", "history-limit", "0")
        self.run("set-option", "-g", "escape-time", "0")
        self.run("set-option", "-g", "focus-events", "off")

    def stop(self):
        self.run("kill-server", check=False)

    def new_session(self, name, command, width, height):
        self.run("new-session", "-d", "-s", name, "-x", str(width), "-y", str(height), command)
        self.run("resize-window", "-t", name, "-x", str(width), "-y", str(height), check=False)

    def kill_session(self, name):
        self.run("kill-session", "-t", name, check=False)

    def display(self, name, fmt):
        return self.run("display-message", "-p", "-t", name, fmt).strip()

    def capture(self, name):
        return self.run("capture-pane", "-p", "-t", name, check=False)

    def pipe_to(self, name, path):
        self.run("pipe-pane", "-o", "-t", name, "cat >> %s" % shlex.quote(path))

    def send(self, name, keys):
        """Sends keys in one tmux command line: names of keys (Enter, Up,
        C-o, M-/) as keys, Text items literally."""
        args = []
        for item in keys:
            if args:
                args.append(";")
            if isinstance(item, Text):
                args += ["send-keys", "-t", name, "-l", "--", item.text]
            else:
                args += ["send-keys", "-t", name, "--", item]
        if args:
            self.run(*args)


class Text:
    """Literal text in a key sequence, as opposed to a key name."""

    def __init__(self, text):
        self.text = text

    def __repr__(self):
        return "Text(%r)" % self.text


# --------------------------------------------------------------------------
# Key sequences: a step is keys sent at once (the editor may read them as
# typed ahead), then a wait. The waits:
IDLE = "idle"    # until the editor has read every key and stopped working
ESC = "esc"      # a lone Esc: give the editor its time to tell it from an Alt key
EXIT = "exit"    # until the editor's process has ended


class Step:
    def __init__(self, *keys, wait=IDLE, text=None):
        self.keys = list(keys)
        self.wait = wait
        self.text = text  # screen text that must show before the step is done

    def __repr__(self):
        return "Step(%r, %s)" % (self.keys, self.wait)


class Editor:
    def __init__(self, name, argv, keys, new_file_text, changed_text, extra_env=None):
        self.name = name
        self.argv = argv              # function (bin_dir, document) -> argv
        self.keys = keys              # sequence name -> list of Steps, or a key name
        self.new_file_text = new_file_text    # shows once a new document is started
        self.changed_text = changed_text      # shows once Change All is done
        self.extra_env = extra_env or (lambda bin_dir: {})


# vim and nano at their leanest, so that they do the same work as quillet
# (read, move, write) and nothing more: no configuration files, no swap or
# lock files, no fsync after writing. HOME is an empty folder besides.
EDITORS = [
    Editor(
        "quillet",
        lambda bin_dir, doc: [os.path.join(bin_dir, "quillet"), doc],
        {
            "end": [Step("End")],
            "write_quit": [
                Step("Escape", wait=ESC),
                Step("F", "W", "Enter"),
                Step("Escape", wait=ESC),
                Step("Q", wait=EXIT),
            ],
            "change_prepare": [
                Step("Escape", wait=ESC),
                Step("S", "C", "A", Text("the"), "Enter", Text("teh"), text="Change To: teh"),
            ],
            "change_go": [Step("Enter")],
            "print_prepare": [
                Step("Escape", wait=ESC),
                Step("F", "P", "D", text="Print to Device"),
                Step(Text("printed.prn"), "Enter"),
                Step("Escape", wait=ESC),
            ],
            "print_go": [Step("F", "P", "B")],
            "type_prepare": [],
            "up": "Up", "pgup": "PageUp", "down": "Down", "pgdn": "PageDown",
        },
        new_file_text="New File",
        # The cursor stays at the start, on the document's first line.
        changed_text="teh first line of teh document",
        extra_env=lambda bin_dir: {"PATH": bin_dir + os.pathsep + os.environ.get("PATH", "")},
    ),
    Editor(
        "vim",
        lambda bin_dir, doc: ["vim", "-u", "NONE", "-i", "NONE", "-N", "-n", "--cmd", "set nofsync", doc],
        {
            "end": [Step("G")],
            "write_quit": [Step(Text(":wq"), "Enter", wait=EXIT)],
            # \c: ignore case, as quillet's lower-case pattern and nano do.
            "change_prepare": [Step(Text(":%s/\\cthe/teh/g"))],
            "change_go": [Step("Enter")],
            "type_prepare": [Step("i", text="-- INSERT --")],
            "up": "Up", "pgup": "PageUp", "down": "Down", "pgdn": "PageDown",
        },
        new_file_text="[New]",
        changed_text="substitutions on",
    ),
    Editor(
        "nano",
        lambda bin_dir, doc: ["nano", "--ignorercfiles", doc],
        {
            "end": [Step("M-/")],
            "write_quit": [Step("C-o", "Enter", "C-x", wait=EXIT)],
            "change_prepare": [
                Step("C-\\", text="Search (to replace)"),
                Step(Text("the"), "Enter", text="Replace with"),
                Step(Text("teh"), "Enter", text="Replace this instance?"),
            ],
            "change_go": [Step("A")],
            "type_prepare": [],
            "up": "Up", "pgup": "PageUp", "down": "Down", "pgdn": "PageDown",
        },
        new_file_text="New File",
        changed_text="Replaced",
    ),
]
EDITOR_NAMES = [e.name for e in EDITORS]


# --------------------------------------------------------------------------
# One editor running in a tmux session, watched from outside: its tty (for
# the raw mode and the keys not yet read), its CPU time, its output.

LAUNCHER = r"""
import os, sys, time, json
go, record = sys.argv[1], sys.argv[2]
argv = sys.argv[3:]
while not os.path.exists(go):
    time.sleep(0.001)
t0 = time.monotonic()
pid = os.fork()
if pid == 0:
    os.execvp(argv[0], argv)
_, status = os.waitpid(pid, 0)
t1 = time.monotonic()
with open(record, "w") as f:
    json.dump({"start": t0, "end": t1, "child": pid, "status": status}, f)
"""


# What quillet shows when its memory pool is full: the document it has is
# then shorter than the file.
MEMORY_WARNINGS = ("Out of Memory!", "Low Memory!")


def memory_warnings(screens):
    return [w for w in MEMORY_WARNINGS if any(w in screen for screen in screens)]


def read_cpu_ns(pid):
    """CPU time of every thread of the process, in nanoseconds, from
    schedstat; falls back to utime + stime of /proc/PID/stat (10 ms steps)
    where the kernel keeps no schedstat."""
    total = 0
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except FileNotFoundError:
        return None
    try:
        for t in tasks:
            with open("/proc/%d/task/%s/schedstat" % (pid, t)) as f:
                total += int(f.read().split()[0])
        return total
    except (FileNotFoundError, ProcessLookupError):
        return None
    except (OSError, ValueError):
        pass
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = int(fields[11]) + int(fields[12])
        return ticks * 1_000_000_000 // os.sysconf("SC_CLK_TCK")
    except (FileNotFoundError, ProcessLookupError):
        return None


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(p) for p in f.read().split()]
    except FileNotFoundError:
        return []


class Session:
    """An editor started in its own tmux session, under /usr/bin/time -v."""

    def __init__(self, bench, editor, document, workdir, term, pipe=None, label="s"):
        self.bench = bench
        self.editor = editor
        self.tmux = bench.tmux
        self.name = "%s-%s-%d" % (editor.name, label, bench.next_id())
        self.workdir = workdir
        self.term = term
        self.pipe = pipe
        self.record = os.path.join(workdir, ".launch.json")
        self.time_output = os.path.join(workdir, ".time-v.txt")
        self.go = os.path.join(workdir, ".go")
        self.pid = None
        self.tty_fd = None
        self.pauses = 0.0
        self.screens = []
        self.timeout = bench.args.timeout

        env = {"TERM": term, "HOME": bench.home, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        env.update(editor.extra_env(bench.bin_dir))
        argv = editor.argv(bench.bin_dir, document)
        command = ["cd", workdir, "&&", "exec", "env"] + ["%s=%s" % kv for kv in env.items()]
        command += [sys.executable, "-c", LAUNCHER, self.go, self.record,
                    "/usr/bin/time", "-v", "-o", self.time_output] + argv
        self.shell_command = " ".join(shlex.quote(c) if c not in ("&&",) else c for c in command)

    # -- life ----------------------------------------------------------
    def start(self):
        w, h = self.bench.size
        self.tmux.new_session(self.name, self.shell_command, w, h)
        if self.pipe:
            self.tmux.pipe_to(self.name, self.pipe)
        tty = self.tmux.display(self.name, "#{pane_tty}")
        self.tty_fd = os.open(tty, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        launcher = int(self.tmux.display(self.name, "#{pane_pid}"))
        # Output is counted from before the editor's first byte.
        if self.pipe:
            self.wait_for(lambda: os.path.exists(self.pipe), "the output pipe")
        open(self.go, "w").close()
        time_pid = self.wait_for(lambda: (children(launcher) or [None])[0], "/usr/bin/time to start")
        self.pid = self.wait_for(lambda: (children(time_pid) or [None])[0],
                                 "%s to start" % self.editor.name, exited_ok=True)
        return self

    def stop(self):
        if self.tty_fd is not None:
            os.close(self.tty_fd)
            self.tty_fd = None
        self.tmux.kill_session(self.name)

    def exited(self):
        return os.path.exists(self.record) and os.path.getsize(self.record) > 0

    def launch_record(self):
        with open(self.record) as f:
            return json.load(f)

    def max_rss_kib(self):
        with open(self.time_output) as f:
            for line in f:
                if "Maximum resident set size" in line:
                    return int(line.rsplit(":", 1)[1])
        raise BenchError("no maximum resident set size from /usr/bin/time")

    # -- looking ---------------------------------------------------------
    def cpu_ns(self):
        return read_cpu_ns(self.pid)

    def pending_input(self):
        buf = fcntl.ioctl(self.tty_fd, termios.FIONREAD, b"\0\0\0\0")
        return struct.unpack("i", buf)[0]

    def raw(self):
        return not (termios.tcgetattr(self.tty_fd)[3] & termios.ICANON)

    def screen(self):
        text = self.tmux.capture(self.name)
        self.screens.append(text)
        return text

    def failure(self, what):
        screen = self.tmux.capture(self.name)
        lines = [l.rstrip() for l in screen.splitlines() if l.strip()]
        tail = " | ".join(lines[-3:])
        return BenchError("%s: timed out waiting for %s (screen: %s)" % (self.editor.name, what, tail))

    def wait_for(self, probe, what, timeout=None, exited_ok=False):
        limit = now() + (timeout or self.timeout)
        while True:
            value = probe()
            if value:
                return value
            if not exited_ok and self.pid is not None and self.exited():
                raise BenchError("%s ended while waiting for %s (screen: %s)" % (
                    self.editor.name, what, self.last_screen_line()))
            if now() > limit:
                raise self.failure(what)
            time.sleep(0.001)

    def last_screen_line(self):
        lines = [l.strip() for l in (self.screens[-1] if self.screens else self.tmux.capture(self.name)).splitlines() if l.strip()]
        return lines[-1] if lines else "(empty)"

    def wait_raw(self):
        """Until the editor has put its terminal into raw mode: from then on
        keys wait for it in the terminal."""
        def ready():
            if self.exited():
                raise BenchError("%s ended at start-up: %s" % (self.editor.name, self.exit_message()))
            return self.raw()
        self.wait_for(ready, "raw mode")

    def exit_message(self):
        lines = [l.strip() for l in self.tmux.capture(self.name).splitlines() if l.strip()]
        return " | ".join(lines[-2:]) if lines else "no output"

    def wait_idle(self, since_cpu=None, window=None, text=None, timeout=None):
        """Until every key sent has been read, the editor has used no CPU for
        window seconds and (when given) text shows on the screen. With
        since_cpu, the editor must also have run since that reading, so that
        keys still on their way through tmux are not mistaken for read ones.
        Returns the time of the last CPU use seen."""
        window = self.bench.idle_window if window is None else window
        limit = now() + (timeout or self.timeout)
        last = self.cpu_ns()
        last_change = now()
        woke = since_cpu is None or (last is not None and last != since_cpu)
        text_seen = text is None
        next_look = 0.0
        while True:
            time.sleep(0.001)
            t = now()
            cpu = self.cpu_ns()
            if cpu is None:
                raise BenchError("%s ended unexpectedly (screen: %s)" % (self.editor.name, self.last_screen_line()))
            if cpu != last:
                last, last_change = cpu, t
                woke = True
            quiet = t - last_change >= window
            if quiet and woke and not text_seen and t >= next_look:
                text_seen = text in self.screen()
                next_look = t + 0.02
            if quiet and woke and text_seen and self.pending_input() == 0:
                return last_change
            if t > limit:
                raise self.failure("text %r" % text if not text_seen else "the editor to settle")

    def wait_exit(self, timeout=None):
        self.wait_for(self.exited, "%s to end" % self.editor.name, timeout=timeout, exited_ok=True)
        record = self.launch_record()
        status = record["status"]
        code = os.waitstatus_to_exitcode(status)
        return record, code

    # -- acting ----------------------------------------------------------
    def send(self, keys):
        self.tmux.send(self.name, keys)

    def run_steps(self, steps, ready_at=None):
        """Carries out steps; the time the editor sat waiting for the driver
        between steps (from settling to the next keys) is added to pauses.
        ready_at is when the editor was ready for the first step, if known."""
        for step in steps:
            t_send = now()
            if ready_at is not None:
                self.pauses += t_send - ready_at
            before = self.cpu_ns()
            self.send(step.keys)
            if step.wait == EXIT:
                return None
            if step.wait == ESC:
                # The Esc reaches an idle editor; the next keys must come
                # later than its wait for the rest of an escape sequence,
                # else they would make an Alt key with it. The whole wait is
                # time the editor spends waiting for the driver.
                self.wait_for(lambda: self.cpu_ns() != before and self.pending_input() == 0, "Esc to be read")
                time.sleep(self.bench.esc_gap)
                ready_at = t_send
                if step.text:
                    self.wait_idle(text=step.text)
                continue
            ready_at = self.wait_idle(since_cpu=before, text=step.text)
        return ready_at


# --------------------------------------------------------------------------
# Results

class Row:
    def __init__(self, group, case, unit, values, notes=None, fmt=None):
        self.group = group
        self.case = case
        self.unit = unit
        self.values = values          # editor -> number or None
        self.notes = notes or {}      # editor -> text
        self.fmt = fmt or (lambda v: "%.3f" % v)
        self.reference = None         # a figure of another program, such as cp

    def ratio(self, other):
        q = self.values.get("quillet")
        o = self.reference if other == "reference" else self.values.get(other)
        if q is None or o is None or o == 0:
            return None
        return q / o

    def note_text(self):
        return "; ".join("%s: %s" % (k, v) for k, v in self.notes.items() if v)


def fmt_seconds(v):
    return "%.4f" % v if v < 0.1 else "%.3f" % v


def fmt_ms(v):
    return "%.3f" % v


def fmt_int(v):
    return "{:,}".format(int(round(v)))


def fmt_mib(v):
    return "%.1f" % v


def median(values):
    return statistics.median(values) if values else None


# --------------------------------------------------------------------------
# The bench

class Bench:
    def __init__(self, args):
        self.args = args
        self.bin_dir = os.path.abspath(args.quillet_bin_dir)
        self.scratch = os.path.abspath(args.scratch)
        self.size = args.term_size
        self.idle_window = args.idle_ms / 1000.0
        self.key_idle_window = args.key_idle_ms / 1000.0
        self.esc_gap = args.esc_gap_ms / 1000.0
        self.pace = args.pace_ms / 1000.0
        self.editors = [e for e in EDITORS if e.name in args.editors]
        self.rows = []
        self.counter = 0
        self.line_counts = {}
        self.home = os.path.join(self.scratch, "home")
        self.runs_dir = os.path.join(self.scratch, "runs")
        self.tmux = Tmux(os.path.join(self.scratch, "tmux.sock"))

    def next_id(self):
        self.counter += 1
        return self.counter

    def log(self, text):
        print(text, file=sys.stderr, flush=True)

    def fresh_dir(self, label):
        path = os.path.join(self.runs_dir, "%s-%d" % (label, self.next_id()))
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        return path

    def document(self, mib):
        return make_document(self.scratch, mib)

    def copy_document(self, mib, workdir):
        target = os.path.join(workdir, "doc.txt")
        shutil.copyfile(self.document(mib), target)
        return target

    def session(self, editor, document, workdir, term=None, pipe=None, label="s"):
        return Session(self, editor, document, workdir, term or self.args.terms[0], pipe, label)

    def add(self, row):
        self.rows.append(row)
        cells = ", ".join("%s %s" % (e, row.fmt(v) if v is not None else "-") for e, v in row.values.items())
        self.log("  %s: %s %s" % (row.case, cells, ("(" + row.note_text() + ")") if row.notes else ""))

    def setup(self):
        quillet = os.path.join(self.bin_dir, "quillet")
        if "quillet" in self.args.editors and not os.access(quillet, os.X_OK):
            raise SystemExit("no quillet at %s: build it first (cmake --build build) or set QUILLET_BIN_DIR" % quillet)
        os.makedirs(self.scratch, exist_ok=True)
        shutil.rmtree(self.home, ignore_errors=True)
        os.makedirs(self.home)
        shutil.rmtree(self.runs_dir, ignore_errors=True)
        os.makedirs(self.runs_dir)
        self.tmux.start()

    def teardown(self):
        self.tmux.stop()
        if not self.args.keep_runs:
            shutil.rmtree(self.runs_dir, ignore_errors=True)

    def sizes(self, wanted, any_size=False):
        """The document sizes a case runs at: its own, or those of --sizes;
        a case that can take any size (any_size) takes --sizes as given,
        the others only their own sizes that --sizes names."""
        chosen = self.args.sizes
        if chosen is None:
            return wanted
        if any_size:
            return chosen
        return [s for s in wanted if s in chosen]

    # -- helpers shared by the cases --------------------------------------
    def first_line(self, mib):
        with open(self.document(mib)) as f:
            return f.readline().rstrip("\n")[:40]

    def line_count(self, path):
        if path in self.line_counts:
            return self.line_counts[path]
        count = 0
        with open(path, "rb") as f:
            while True:
                block = f.read(8 * MIB)
                if not block:
                    break
                count += block.count(b"\n")
        if path.startswith(os.path.join(self.scratch, "documents")):
            self.line_counts[path] = count
        return count

    def settle_output(self, s, pipe, text=None):
        """Until the editor is idle and its output has stopped growing for
        as long as the settle time; returns the output's size then."""
        settle = self.args.settle_ms / 1000.0
        while True:
            s.wait_idle(window=settle, text=text)
            size = os.path.getsize(pipe)
            time.sleep(settle)
            if os.path.getsize(pipe) == size and s.cpu_ns() is not None:
                return size

    # -- 1. open, go to the end, write, quit ---------------------------------
    def open_write_quit_once(self, editor, mib):
        workdir = self.fresh_dir("owq-%s-%d" % (editor.name, mib))
        doc = self.copy_document(mib, workdir)
        s = self.session(editor, doc, workdir, label="owq").start()
        notes = []
        try:
            s.wait_raw()
            # The first keys go as soon as the terminal is raw: they wait
            # for the editor while it reads the document.
            ready = s.run_steps(editor.keys["end"])
            s.screen()
            s.run_steps(editor.keys["write_quit"], ready_at=ready)
            record, code = s.wait_exit()
        finally:
            s.stop()
        wall = record["end"] - record["start"] - s.pauses
        rss = s.max_rss_kib() / 1024.0
        notes += memory_warnings(s.screens)
        if code != 0:
            notes.append("exit status %d" % code)
        written = self.line_count(doc)
        original = self.line_count(self.document(mib))
        if written < original:
            notes.append("wrote %s of %s lines (%.0f%%)" % (
                fmt_int(written), fmt_int(original), 100.0 * written / original))
        shutil.rmtree(workdir, ignore_errors=True)
        return wall, rss, notes

    def case_open(self):
        for mib in self.sizes([10, 200], any_size=True):
            self.document(mib)
            runs = self.args.runs if mib < 100 else max(1, min(self.args.runs, 3))
            walls, rss, notes = {}, {}, {}
            for editor in self.editors:
                self.log("open/end/write/quit %d MiB: %s x%d" % (mib, editor.name, runs))
                w, m, n = [], [], []
                try:
                    for _ in range(runs):
                        wall, peak, note = self.open_write_quit_once(editor, mib)
                        w.append(wall)
                        m.append(peak)
                        n = note
                except BenchError as e:
                    n = [str(e)]
                walls[editor.name] = median(w)
                rss[editor.name] = max(m) if m else None
                notes[editor.name] = ", ".join(n)
            case = "open %d MiB, go to end, write, quit" % mib
            self.add(Row("open", case + ": wall", "s", walls, notes, fmt_seconds))
            self.add(Row("open", case + ": peak memory", "MiB", rss, {}, fmt_mib))

    # -- 2. CPU per key at the end of a document -----------------------------
    def key_cpu_session(self, editor, mib, counts):
        workdir = self.fresh_dir("keycpu-%s-%d" % (editor.name, mib))
        doc = self.copy_document(mib, workdir)
        s = self.session(editor, doc, workdir, label="cpu").start()
        batch = self.args.batch
        results, notes = {}, []
        try:
            s.wait_raw()
            s.wait_idle(text=self.first_line(mib))
            notes += memory_warnings([s.screen()])
            longest = 0.0
            for _ in range(self.args.key_runs):
                for key, count in counts:
                    s.run_steps(editor.keys["end"])
                    c0, t0 = s.cpu_ns(), now()
                    sent = 0
                    while sent < count:
                        n = min(batch, count - sent)
                        before = s.cpu_ns()
                        s.send([editor.keys[key]] * n)
                        s.wait_idle(since_cpu=before, window=self.key_idle_window)
                        sent += n
                    c1, t1 = s.cpu_ns(), now()
                    results.setdefault(key, []).append((c1 - c0, t1 - t0, count))
                    longest = max(longest, t1 - t0)
            # The same stretch of time with no keys: what the editor spends
            # by itself (timers, the terminal's replies) is not the keys'.
            c0, t0 = s.cpu_ns(), now()
            time.sleep(longest)
            c1, t1 = s.cpu_ns(), now()
            idle_rate = (c1 - c0) / (t1 - t0)
        finally:
            s.stop()
            shutil.rmtree(workdir, ignore_errors=True)
        per_key = {}
        for key, runs in results.items():
            per_key[key] = median([max(0.0, cpu - idle_rate * duration) / count / 1e6
                                   for cpu, duration, count in runs])
        return per_key, notes

    def case_keycpu(self):
        counts = [("up", self.args.up_keys), ("pgup", self.args.pgup_keys)]
        for mib in self.sizes([1, 10, 15], any_size=True):
            self.document(mib)
            per, notes = {}, {}
            for editor in self.editors:
                self.log("CPU per key at the end of %d MiB: %s" % (mib, editor.name))
                try:
                    per[editor.name], n = self.key_cpu_session(editor, mib, counts)
                    notes[editor.name] = ", ".join(n)
                except BenchError as e:
                    per[editor.name], notes[editor.name] = {}, str(e)
            for key, label in (("up", "Up"), ("pgup", "PgUp")):
                values = {e: per[e].get(key) for e in per}
                self.add(Row("keycpu", "CPU per %s at the end of %d MiB" % (label, mib), "ms",
                             values, notes if key == "up" else {}, fmt_ms))

    # -- 3. Change All ---------------------------------------------------------
    def change_all_once(self, editor, mib):
        workdir = self.fresh_dir("change-%s-%d" % (editor.name, mib))
        doc = self.copy_document(mib, workdir)
        s = self.session(editor, doc, workdir, label="chg").start()
        try:
            s.wait_raw()
            s.wait_idle(text=self.first_line(mib))
            s.run_steps(editor.keys["change_prepare"])
            before = s.cpu_ns()
            t_send = now()
            s.send(editor.keys["change_go"][0].keys)
            t_end = s.wait_idle(since_cpu=before, window=max(self.idle_window, 0.1), text=editor.changed_text)
        finally:
            s.stop()
            shutil.rmtree(workdir, ignore_errors=True)
        return t_end - t_send

    def case_change(self):
        for mib in self.sizes([10]):
            self.document(mib)
            walls, notes = {}, {}
            for editor in self.editors:
                self.log("Change All the -> teh over %d MiB: %s x%d" % (mib, editor.name, self.args.runs))
                try:
                    walls[editor.name] = median([self.change_all_once(editor, mib) for _ in range(self.args.runs)])
                except BenchError as e:
                    walls[editor.name], notes[editor.name] = None, str(e)
            self.add(Row("change", "Change All the -> teh over %d MiB: wall" % mib, "s", walls, notes, fmt_seconds))

    # -- 4. bytes sent to the terminal ---------------------------------------
    def key_run_bytes(self, s, pipe, keys):
        """Sends keys one at a time at a steady pace, each after the editor
        has read the one before; the bytes it wrote meanwhile."""
        before = os.path.getsize(pipe)
        next_send = now()
        for key in keys:
            delay = next_send - now()
            if delay > 0:
                time.sleep(delay)
            cpu = s.cpu_ns()
            next_send = now() + self.pace
            s.send([key])
            s.wait_for(lambda: s.cpu_ns() != cpu and s.pending_input() == 0, "a key to be read", timeout=10)
        return self.settle_output(s, pipe) - before

    def check_key_run(self, s, kind, keys):
        """That the editor took every key: after Down xN the cursor is on
        line N + 1; after typing, the last typed line shows."""
        screen = s.screen().splitlines()
        if kind == "down":
            row = int(s.tmux.display(s.name, "#{cursor_y}"))
            with open(self.document(1), newline="") as f:
                for _ in range(len(keys)):
                    f.readline()
                expected = f.readline().rstrip("\r\n")
            shown = screen[row].rstrip() if row < len(screen) else ""
            if shown != expected[:len(shown)] or not shown and expected:
                raise BenchError("%s: after Down x%d the cursor's row shows %r, not line %d %r" % (
                    s.editor.name, len(keys), shown, len(keys) + 1, expected))
        elif kind == "type":
            typed = "".join(k.text if isinstance(k, Text) else "\n" for k in keys).split("\n")
            tail = typed[-1] or typed[-2]
            if tail.strip() and not any(tail.strip() in l for l in screen):
                raise BenchError("%s: the last typed line %r does not show" % (s.editor.name, tail))

    def bytes_session(self, editor, term, kind):
        workdir = self.fresh_dir("bytes-%s-%s" % (editor.name, kind))
        pipe = os.path.join(workdir, ".output")
        if kind == "type":
            doc, text = os.path.join(workdir, "new.txt"), editor.new_file_text
        else:
            doc, text = self.copy_document(1, workdir), self.first_line(1)
        s = self.session(editor, doc, workdir, term=term, pipe=pipe, label="b").start()
        try:
            s.wait_raw()
            startup = self.settle_output(s, pipe, text=text)
            if kind == "type":
                s.run_steps(editor.keys["type_prepare"])
                self.settle_output(s, pipe)
                keys = ["Enter" if c == "\r" else Text(c) for c in typed_text(self.args.type_keys)]
            elif kind == "down":
                keys = [editor.keys["down"]] * self.args.down_keys
            else:
                keys = [editor.keys["pgdn"]] * self.args.pgdn_keys
            run = self.key_run_bytes(s, pipe, keys)
            self.check_key_run(s, kind, keys)
        finally:
            s.stop()
            shutil.rmtree(workdir, ignore_errors=True)
        return startup, run

    def case_bytes(self):
        if not self.sizes([1]):
            return
        self.document(1)
        a = self.args
        for term in a.terms:
            figures = {}
            notes = {}
            for editor in self.editors:
                self.log("bytes to the terminal, TERM=%s: %s" % (term, editor.name))
                f = figures[editor.name] = {}
                try:
                    f["startup"], f["down"] = self.bytes_session(editor, term, "down")
                    _, f["pgdn"] = self.bytes_session(editor, term, "pgdn")
                    f["startup_new"], f["type"] = self.bytes_session(editor, term, "type")
                except BenchError as e:
                    notes[editor.name] = str(e)
            for key, case in (
                    ("startup", "start-up screen, 1 MiB document"),
                    ("startup_new", "start-up screen, new document"),
                    ("type", "typing %d characters" % a.type_keys),
                    ("down", "Down x%d on 1 MiB" % a.down_keys),
                    ("pgdn", "PgDn x%d on 1 MiB" % a.pgdn_keys)):
                values = {e: figures[e].get(key) for e in figures}
                self.add(Row("bytes", "bytes to the terminal (%s): %s" % (term, case), "bytes",
                             values, notes if key == "startup" else {}, fmt_int))

    # -- 5. printing to a file -------------------------------------------------
    def print_once(self, mib):
        editor = next(e for e in EDITORS if e.name == "quillet")
        workdir = self.fresh_dir("print-%d" % mib)
        doc = self.copy_document(mib, workdir)
        spool = os.path.join(workdir, "QL.SPF")
        out = os.path.join(workdir, "printed.prn")
        s = self.session(editor, doc, workdir, label="prt").start()
        try:
            s.wait_raw()
            s.wait_idle(text=self.first_line(mib))
            s.run_steps(editor.keys["print_prepare"])
            before = s.cpu_ns()
            t_send = now()
            s.send(editor.keys["print_go"][0].keys)
            spool_size, spool_grown = 0, t_send
            seen_spool = False
            limit = t_send + self.args.timeout
            while True:
                try:
                    size = os.path.getsize(spool)
                    seen_spool = True
                    if size != spool_size:
                        spool_size, spool_grown = size, now()
                except FileNotFoundError:
                    if seen_spool:
                        break
                if now() > limit:
                    raise s.failure("printing to end")
                time.sleep(0.001)
            t_end = s.wait_idle(since_cpu=before)
            printed = os.path.getsize(out)
        finally:
            s.stop()
        return t_end - t_send, spool_grown - t_send, spool_size, printed, workdir, out

    def cp_time(self, workdir, source, size):
        """Median wall time of cp of a file of size bytes (made from the
        start of source), by hyperfine."""
        src = os.path.join(workdir, "spool-sized")
        with open(source, "rb") as f, open(src, "wb") as g:
            g.write(f.read(size))
        report = os.path.join(workdir, "hyperfine.json")
        dst = os.path.join(workdir, "copy")
        subprocess.run(["hyperfine", "-N", "--style", "none", "--warmup", "3", "--runs", "20",
                        "--export-json", report, "cp %s %s" % (src, dst)],
                       check=True, capture_output=True)
        with open(report) as f:
            return json.load(f)["results"][0]["median"]

    def case_print(self):
        if "quillet" not in self.args.editors:
            return
        for mib in self.sizes([10]):
            self.document(mib)
            self.log("print %d MiB to a file: quillet x%d, cp" % (mib, self.args.runs))
            walls, preps, note = [], [], ""
            cp = None
            try:
                for _ in range(self.args.runs):
                    wall, prep, spool_size, printed, workdir, out = self.print_once(mib)
                    walls.append(wall)
                    preps.append(prep)
                    if cp is None:
                        cp = self.cp_time(workdir, out, spool_size)
                        note = "QL.SPF %s bytes, printed %s bytes" % (fmt_int(spool_size), fmt_int(printed))
                    shutil.rmtree(workdir, ignore_errors=True)
            except BenchError as e:
                note = str(e)
            row = Row("print", "print %d MiB to a file (Begin to done; reference: cp): wall" % mib, "s",
                      {"quillet": median(walls)}, {"quillet": note}, fmt_seconds)
            row.reference = cp
            self.add(row)
            self.add(Row("print", "  of it, preparing QL.SPF", "s", {"quillet": median(preps)}, {}, fmt_seconds))

    # -- looking at the key sequences on a small document --------------------
    def check(self):
        """Runs every key sequence on a 1 MiB document and shows the screen
        after each step, to see that each editor does what the case means."""
        def show(s, title):
            print("---- %s: %s" % (s.editor.name, title))
            print("\n".join(l.rstrip() for l in s.screen().splitlines()).rstrip())
            print("     cursor at %s" % s.tmux.display(s.name, "#{cursor_x},#{cursor_y}"))

        self.document(1)
        for editor in self.editors:
            workdir = self.fresh_dir("check-%s" % editor.name)
            doc = self.copy_document(1, workdir)
            s = self.session(editor, doc, workdir, label="chk").start()
            try:
                s.wait_raw()
                s.wait_idle(text=self.first_line(1))
                show(s, "started")
                for name in ("change_prepare", "change_go", "end"):
                    for i, step in enumerate(editor.keys[name]):
                        s.run_steps([step])
                        show(s, "%s step %d %r" % (name, i + 1, step.keys))
                if editor.name == "quillet":
                    for name in ("print_prepare", "print_go"):
                        for i, step in enumerate(editor.keys[name]):
                            s.run_steps([step])
                            show(s, "%s step %d %r" % (name, i + 1, step.keys))
                    s.wait_for(lambda: not os.path.exists(os.path.join(workdir, "QL.SPF")), "printing to end")
                    print("     printed.prn: %d bytes" % os.path.getsize(os.path.join(workdir, "printed.prn")))
                for i, step in enumerate(editor.keys["write_quit"]):
                    s.run_steps([step])
                    if step.wait != EXIT:
                        show(s, "write_quit step %d %r" % (i + 1, step.keys))
                record, code = s.wait_exit()
                with open(doc, "rb") as f:
                    data = f.read()
                print("---- %s: ended with status %d; doc.txt %d bytes, %d lines, 'teh' %d times" % (
                    editor.name, code, len(data), data.count(b"\n"), data.count(b"teh")))
            finally:
                s.stop()


# --------------------------------------------------------------------------

GROUPS = ("open", "keycpu", "change", "bytes", "print")
EDITOR_COLUMNS = ("quillet", "vim", "nano")


def table_lines(rows):
    with_reference = any(r.reference is not None for r in rows)
    header = ["case", "unit"] + list(EDITOR_COLUMNS) + ["quillet/vim", "quillet/nano"]
    if with_reference:
        header += ["reference", "quillet/ref"]
    header.append("note")
    body = []
    for r in rows:
        cells = [r.case, r.unit]
        for e in EDITOR_COLUMNS:
            v = r.values.get(e)
            cells.append(r.fmt(v) if v is not None else "-")
        for other in ("vim", "nano"):
            q = r.ratio(other)
            cells.append("%.2f" % q if q is not None else "-")
        if with_reference:
            cells.append(r.fmt(r.reference) if r.reference is not None else "")
            q = r.ratio("reference")
            cells.append("%.2f" % q if q is not None else "")
        cells.append(r.note_text())
        body.append(cells)
    return header, body


def print_table(rows, out):
    header, body = table_lines(rows)
    widths = [max(len(str(c[i])) for c in [header] + body) for i in range(len(header) - 1)]
    def line(cells):
        parts = []
        for i, c in enumerate(cells[:-1]):
            parts.append(str(c).ljust(widths[i]) if i == 0 else str(c).rjust(widths[i]))
        return "  ".join(parts) + ("  " + cells[-1] if cells[-1] else "")
    print(line(header), file=out)
    print("-" * len(line(header)), file=out)
    for cells in body:
        print(line(cells), file=out)


def write_csv(rows, path):
    header, body = table_lines(rows)
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(header)
        for r, cells in zip(rows, body):
            # Plain numbers in the file, for other programs to read.
            def plain(v):
                return "" if v is None else repr(round(v, 6))
            numbers = [r.values.get(e) for e in EDITOR_COLUMNS] + [r.ratio("vim"), r.ratio("nano")]
            if len(header) > 8:
                numbers += [r.reference, r.ratio("reference")]
            cells[2:2 + len(numbers)] = [plain(v) for v in numbers]
            w.writerow(cells)


def parse_size(text):
    try:
        w, h = text.lower().split("x")
        return int(w), int(h)
    except ValueError:
        raise argparse.ArgumentTypeError("a size is COLUMNSxROWS, such as 80x25")


def parse_list(choices=None, convert=str):
    def parse(text):
        items = [convert(t.strip()) for t in text.split(",") if t.strip()]
        if choices:
            bad = [i for i in items if i not in choices]
            if bad:
                raise argparse.ArgumentTypeError("unknown: %s (choose from %s)" % (
                    ", ".join(map(str, bad)), ", ".join(choices)))
        return items
    return parse


def main():
    p = argparse.ArgumentParser(
        description="Quillet, vim and nano side by side in tmux; prints one table with the ratios.")
    p.add_argument("--only", type=parse_list(GROUPS), default=list(GROUPS),
                   help="cases to run, of: %s (default: all)" % ", ".join(GROUPS))
    p.add_argument("--sizes", type=parse_list(convert=int), default=None,
                   help="document sizes in MiB: open and keycpu run at these; change and print "
                        "(10) and bytes (1) only when their size is named (default: open 10,200; "
                        "keycpu 1,10,15)")
    p.add_argument("--editors", type=parse_list(EDITOR_NAMES), default=EDITOR_NAMES)
    p.add_argument("--terms", type=parse_list(), default=["tmux-256color", "xterm-256color"],
                   help="TERM values for the bytes case; the first is used by every other case")
    p.add_argument("--term-size", type=parse_size, default=(80, 25),
                   help="terminal size COLUMNSxROWS (default 80x25: quillet needs 25 rows today)")
    p.add_argument("--quillet-bin-dir", default=os.environ.get("QUILLET_BIN_DIR", os.path.join(REPO, "build", "bin")))
    p.add_argument("--scratch", default=os.environ.get("QUILLET_BENCH_SCRATCH", "/tmp/quillet-bench"),
                   help="folder for documents (kept and reused) and runs")
    p.add_argument("--csv", default=None, help="where to write the CSV (default: SCRATCH/results/compare-TIME.csv)")
    p.add_argument("--runs", type=int, default=5, help="repeats of each timed case (200 MiB: at most 3)")
    p.add_argument("--up-keys", type=int, default=200)
    p.add_argument("--pgup-keys", type=int, default=100)
    p.add_argument("--key-runs", type=int, default=3, help="repeats of each key run in the CPU-per-key case (median)")
    p.add_argument("--batch", type=int, default=1,
                   help="keys sent at once in the CPU-per-key case (default 1: keys typed ahead let an editor skip drawing)")
    p.add_argument("--key-idle-ms", type=float, default=10.0,
                   help="CPU quiet this long means one key is done, in the CPU-per-key case")
    p.add_argument("--type-keys", type=int, default=500)
    p.add_argument("--down-keys", type=int, default=500)
    p.add_argument("--pgdn-keys", type=int, default=50)
    p.add_argument("--pace-ms", type=float, default=15.0, help="time between keys in the bytes case")
    p.add_argument("--idle-ms", type=float, default=30.0, help="CPU quiet this long means the editor is done")
    p.add_argument("--settle-ms", type=float, default=300.0, help="quiet time before output is counted")
    p.add_argument("--esc-gap-ms", type=float, default=40.0,
                   help="wait after a lone Esc (quillet takes Esc and a letter within 25 ms as Alt)")
    p.add_argument("--timeout", type=float, default=120.0, help="longest wait for any one thing, in seconds")
    p.add_argument("--keep-runs", action="store_true", help="keep the run folders under SCRATCH/runs")
    p.add_argument("--check", action="store_true",
                   help="show each editor's screen after every step of its key sequences, on a 1 MiB document")
    args = p.parse_args()

    bench = Bench(args)
    bench.setup()
    started = now()
    try:
        if args.check:
            bench.check()
            return 0
        w, h = args.term_size
        bench.log("terminal %dx%d, TERM %s; quillet from %s; scratch %s" % (
            w, h, args.terms[0], bench.bin_dir, bench.scratch))
        for group in GROUPS:
            if group in args.only:
                getattr(bench, "case_" + group)()
    finally:
        bench.teardown()
    rows = bench.rows
    print()
    print("terminal %dx%d; TERM %s except where the case names one; %s" % (
        w, h, args.terms[0], datetime.datetime.now().strftime("%Y-%m-%d %H:%M")))
    print_table(rows, sys.stdout)
    path = args.csv or os.path.join(bench.scratch, "results",
                                    "compare-%s.csv" % datetime.datetime.now().strftime("%Y%m%d-%H%M%S"))
    write_csv(rows, path)
    print("\nCSV: %s (%.0f s)" % (path, now() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
