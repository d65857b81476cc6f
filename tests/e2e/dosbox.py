"""DOSBox 0.74 as an end-to-end backend.

Each Box is one DOSBox in a window on its own Xvfb display (the display
number chosen by Xvfb, -displayfd). Keys are typed into the window with
xdotool; frames are read with XGetImage (libX11 through ctypes), which
is much cheaper than a process per frame. Captures run without a display.
"""

import ctypes
import ctypes.util
import os
import shutil
import subprocess
import time

from screen import Frame

NAME = "dosbox"
HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = ("dosbox", "Xvfb", "xdotool")

# Key names of the key script -> X key names.
XKEYS = {"Up": "Up", "Down": "Down", "Left": "Left", "Right": "Right",
         "PgDn": "Next", "PgUp": "Prior", "Enter": "Return",
         "Esc": "Escape", "Space": "space", "Tab": "Tab",
         "Backspace": "BackSpace", "Home": "Home", "End": "End",
         "Ins": "Insert", "Del": "Delete"}


def xkey(name):
    if name in XKEYS:
        return XKEYS[name]
    if len(name) == 1:
        return name.lower()
    return name  # F1-F12


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int),
                ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("pad", ctypes.c_char * 256)]


_x11 = None
ALL_PLANES = (1 << 8 * ctypes.sizeof(ctypes.c_ulong)) - 1
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p,
                                  ctypes.c_void_p)(lambda d, e: 0)


def _xlib():
    """libX11, with an error handler that lets a failed request (a window
    that went away or changed size) come back as a failure instead of
    ending the process."""
    global _x11
    if _x11 is None:
        name = ctypes.util.find_library("X11") or "libX11.so.6"
        x = ctypes.CDLL(name)
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.POINTER(_XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                ctypes.c_ulong, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                           ctypes.POINTER(_XWindowAttributes)]
        x.XSetErrorHandler.argtypes = [ctypes.c_void_p]
        x.XSetErrorHandler(ctypes.cast(_ERROR_HANDLER, ctypes.c_void_p))
        _x11 = x
    return _x11


def missing():
    gone = [t for t in TOOLS if shutil.which(t) is None]
    try:
        _xlib()
    except OSError:
        gone.append("libX11")
    return gone


def environment(home, display=None):
    env = dict(os.environ)
    env["HOME"] = home  # DOSBox writes its default configuration there
    env["SDL_AUDIODRIVER"] = "dummy"
    if display is None:
        env["SDL_VIDEODRIVER"] = "dummy"
        env.pop("DISPLAY", None)
    else:
        env["DISPLAY"] = display
        env.pop("SDL_VIDEODRIVER", None)
    return env


def command_line(folder, machine, conf_text, commands, command):
    """DOSBox's command line: dosbox.conf, then the machine and the
    scenario's conf text (written into the folder), C: mounted, the
    commands, C:, and the command."""
    extra = os.path.join(folder, "extra.conf")
    with open(extra, "w") as f:
        f.write("[dosbox]\nmachine=%s\n%s" % (machine, conf_text))
    cmd = ["dosbox", "-conf", os.path.join(HERE, "dosbox.conf"), "-conf",
           extra, "-noconsole", "-c", 'mount c "%s"' % folder]
    for c in commands:
        cmd += ["-c", c]
    return cmd + ["-c", "c:", "-c", command]


class Box:
    """One interactive DOSBox running C:\\RUN.BAT, C: being folder."""

    def __init__(self, work, folder, machine, conf_text, commands):
        self.folder = folder
        self.xvfb = self.proc = self.dpy = None
        try:
            self._start(work, folder, machine, conf_text, commands)
        except BaseException:
            self.close()
            raise

    def _start(self, work, folder, machine, conf_text, commands):
        r, w = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "800x600x24",
             "-nolisten", "tcp", "-noreset"], pass_fds=(w,),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.env = environment(folder, self.display)
        self.log = os.path.join(folder, "dosbox.log")
        with open(self.log, "w") as log:
            self.proc = subprocess.Popen(
                command_line(folder, machine, conf_text, commands, "RUN.BAT"),
                env=self.env, stdout=log, stderr=subprocess.STDOUT)
        self.window = None
        deadline = time.monotonic() + 30
        while self.window is None:
            if time.monotonic() > deadline or self.proc.poll() is not None:
                with open(self.log) as log:
                    raise RuntimeError("no DOSBox window appeared (exit %r): %s"
                                       % (self.proc.poll(), log.read()))
            p = subprocess.run(["xdotool", "search", "--class", "dosbox"],
                               env=self.env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
            ids = p.stdout.split()
            if ids:
                self.window = ids[-1]
            else:
                time.sleep(0.05)
        self.dpy = _xlib().XOpenDisplay(self.display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display %s" % self.display)

    def _xdo(self, *args):
        subprocess.run(["xdotool"] + list(args[:1]) + ["--window", self.window]
                       + list(args[1:]), env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True)

    def hold(self, key, seconds):
        self._xdo("keydown", xkey(key))
        time.sleep(seconds)
        self._xdo("keyup", xkey(key))

    def frame(self):
        """The window's contents, or None when it cannot be read."""
        x = _xlib()
        win = int(self.window)
        attrs = _XWindowAttributes()
        if not x.XGetWindowAttributes(self.dpy, win, ctypes.byref(attrs)):
            return None
        w, h = attrs.width, attrs.height
        img = x.XGetImage(self.dpy, win, 0, 0, w, h, ALL_PLANES, 2)  # ZPixmap
        if not img:
            return None
        try:
            im = img.contents
            if im.bits_per_pixel != 32 or im.width != w or im.height != h:
                return None
            stride = im.bytes_per_line
            data = ctypes.string_at(im.data, stride * h)
        finally:
            x.XDestroyImage(img)
        if stride != w * 4:
            data = b"".join(data[y * stride:y * stride + w * 4]
                            for y in range(h))
        rgb = bytearray(w * h * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = data[2::4], data[1::4], data[0::4]
        return Frame(w, h, bytes(rgb))

    def read_file(self, name, timeout):
        path = os.path.join(self.folder, name)
        deadline = time.monotonic() + timeout
        while True:
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    return f.read()
            if time.monotonic() > deadline:
                return None
            time.sleep(0.05)

    def close(self):
        if self.dpy:
            _xlib().XCloseDisplay(self.dpy)
            self.dpy = None
        for p in (self.proc, self.xvfb):
            if p is not None and p.poll() is None:
                p.kill()
            if p is not None:
                p.wait(timeout=10)


def capture(work, folder, machine, conf_text, commands):
    """Runs KCAPTURE.COM (already in folder) without a display; the path of
    the profile it wrote."""
    subprocess.run(command_line(folder, machine, conf_text, commands,
                        "KCAPTURE > CAPTURE.TOM") + ["-c", "exit"],
                   env=environment(folder), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=120, check=True)
    return os.path.join(folder, "CAPTURE.TOM")
