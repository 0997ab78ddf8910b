"""Waiting for a condition by polling for it, within a budget."""
import time


def within(predicate, timeout, interval=0.05):
    """The predicate's first true value within `timeout` seconds, else None: for a wait whose
    running out is no failure in itself (the caller retries, or asserts on its own)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    return None


def wait_for(predicate, timeout=15.0, interval=0.05, what="condition"):
    value = within(predicate, timeout, interval)
    if not value:
        raise TimeoutError(f"timed out waiting for {what}")
    return value
