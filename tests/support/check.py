"""The tally of the Python tests' checks: each failed check prints one line
(and what it saw, cut to 2,000 characters); the script's exit code follows
the count."""


class Test:
    def __init__(self):
        self.failures = 0

    def check(self, what, ok, detail=""):
        if not ok:
            self.failures += 1
            print("FAIL: %s%s" % (what, "\n  " + str(detail)[:2000]
                                  if detail else ""))
        return ok
