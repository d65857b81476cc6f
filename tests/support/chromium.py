"""What the browser tests and the browser benchmark share: the headless
Chromium to run, and a static server of a folder on localhost."""
import functools
import http.server
import os
import shutil
import threading


def find_browser():
    """KORVANE_BROWSER, else Debian's headless Chromium, else None."""
    named = os.environ.get("KORVANE_BROWSER")
    if named:
        return named
    for name in ("chromium-headless-shell", "chromium"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Quiet(http.server.SimpleHTTPRequestHandler):
    """Serves files without a log line per request, WebAssembly and
    scripts with the types a browser insists on."""
    extensions_map = dict(
        http.server.SimpleHTTPRequestHandler.extensions_map,
        **{".wasm": "application/wasm", ".js": "text/javascript"})

    def log_message(self, *args):
        pass


class Server:
    """Serves folder on 127.0.0.1 (a free port) in a thread; url ends
    with a slash."""

    def __init__(self, folder):
        handler = functools.partial(Quiet, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()
