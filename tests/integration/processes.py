"""The processes the tests start: spawning them in groups of their own, finding the program under
its watching parent and the engine's processes under it, their memory, and ending whatever is left
of a group."""
import contextlib
import os
import signal
import subprocess

from waiting import within


def status_kib(pid, field):
    """A memory `field` of the process ("VmRSS", "VmHWM") in KiB, None when it has none; OSError
    once the process is gone."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return None


def resident(pid):
    """The process's resident memory in bytes."""
    return (status_kib(pid, "VmRSS") or 0) * 1024


def children(pid, name):
    """The processes whose parent is `pid` (whichever of its threads started them) and whose name
    starts with `name`."""
    out = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                text = f.read()
        except OSError:
            continue
        comm = text[text.index("(") + 1:text.rindex(")")]
        ppid = int(text.rsplit(")", 1)[1].split()[1])
        if ppid == pid and comm.startswith(name):
            out.append(int(entry))
    return out


def stop(proc: subprocess.Popen, grace=3.0):
    if proc is None or proc.poll() is not None:
        return
    # A program under its watching parent runs in a process group of its own with the web engine's
    # helpers: it ends after the parent, and whatever of its group is left is ended here.
    program = program_pid(proc.pid)
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
    if program:
        end_group(program, grace)


def child_pids(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(k) for k in f.read().split()]
    except OSError:
        return []


def comm(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return None


def child_comms(pid):
    return {comm(kid) for kid in child_pids(pid)}


def program_pid(pid):
    """The program launched as `pid`: its watching parent's child, which runs it in a process group
    of its own (None while there is none)."""
    return next((kid for kid in child_pids(pid) if comm(kid) == "nimbara"), None)


def end_group(pgid, grace=3.0):
    """Waits for a process group to empty, then ends what is left of it."""
    if not within(lambda: not alive_group(pgid), grace):
        with contextlib.suppress(ProcessLookupError):
            os.killpg(pgid, signal.SIGKILL)


def alive_group(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False


def spawn(args, env, **kw):
    return subprocess.Popen(args, env=env, start_new_session=True, stdin=subprocess.DEVNULL, **kw)
