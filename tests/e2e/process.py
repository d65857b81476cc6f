"""Ending an emulator's process: asked first, killed when it does not go."""

import subprocess


def end(proc, ask_to_quit):
    """Ends proc if it still runs: ask_to_quit() (its control channel may
    be gone already), 5 s for it to go, then a kill."""
    if proc is None or proc.poll() is not None:
        return
    try:
        ask_to_quit()
    except (RuntimeError, OSError, ValueError):
        pass
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(timeout=10)
