"""Process and timing helpers shared by the tests that run plumo-tv itself."""
import os
import time


def descendants(pid):
    """Process ids of every process below `pid`."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as stat:
                    parent = int(stat.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            children.setdefault(parent, []).append(int(entry))
    found, pending = [], [pid]
    while pending:
        for child in children.get(pending.pop(), []):
            found.append(child)
            pending.append(child)
    return found


def program_of(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as cmdline:
            return cmdline.read().split(b"\0")[0].decode()
    except OSError:
        return ""


def web_processes_of(pid):
    """Process ids of the WebKit web processes below `pid`."""
    return [child for child in descendants(pid) if program_of(child).endswith("/WebKitWebProcess")]


def environment_of(pid):
    """The environment `pid` started with, as a dict (empty once it is gone)."""
    try:
        with open("/proc/%d/environ" % pid, "rb") as environ:
            entries = environ.read().split(b"\0")
    except OSError:
        return {}
    return dict(entry.decode().split("=", 1) for entry in entries if b"=" in entry)


def wait_until(condition, what, timeout=60):
    """The first true value of `condition()`, polled until `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting until " + what)
        time.sleep(0.2)
