#!/usr/bin/env python3
"""KORVANE.COM's start-up code on processors older than the 80386.

No emulator at hand runs an 8086 or an 80286, so this runs the first
instructions of the .COM file on a small interpreter of the 8086 subset
they are written in, with the flags behaviour that tells the processors
apart: on an 8086/8088/80186 FLAGS bits 12-15 always read as 1; on an
80286 in real mode they always read as 0; on an 80386 bits 12-14 (IOPL, NT)
can be set. The older processors must get the message and exit code 2
without meeting a single instruction outside the 8086 set; the 80386 must
pass on into the 32-bit code; too little memory below SP must give the
memory message.
"""

import sys

MSG_CPU = "System Korvane needs an 80386 or later processor.\r\n"
MSG_MEM = "System Korvane needs more memory.\r\n"

REG16 = ["ax", "cx", "dx", "bx", "sp", "bp", "si", "di"]


class Stop(Exception):
    pass


class Cpu:
    def __init__(self, image, model, sp):
        self.mem = bytearray(0x10000)
        self.mem[0x100:0x100 + len(image)] = image
        self.model = model
        self.r = {n: 0 for n in REG16}
        self.r["sp"] = sp
        self.ip = 0x100
        self.flags = self.shape(0x0202)
        self.zf = self.cf = False
        self.out = ""
        self.exit = None

    def shape(self, f):
        """FLAGS as the processor model stores them."""
        f &= 0xFFFF
        if self.model == "8086":
            return f | 0xF000
        if self.model == "286":
            return f & 0x0FFF
        return f & 0x7FFF

    def getf(self):
        f = self.flags & ~0x0041
        return f | (0x40 if self.zf else 0) | (1 if self.cf else 0)

    def setf(self, v):
        self.flags = self.shape(v)
        self.zf, self.cf = bool(v & 0x40), bool(v & 1)

    def fetch(self, n=1):
        v = int.from_bytes(self.mem[self.ip:self.ip + n], "little")
        self.ip += n
        return v

    def push(self, v):
        self.r["sp"] = (self.r["sp"] - 2) & 0xFFFF
        self.mem[self.r["sp"]:self.r["sp"] + 2] = (v & 0xFFFF).to_bytes(2, "little")

    def pop(self):
        v = int.from_bytes(self.mem[self.r["sp"]:self.r["sp"] + 2], "little")
        self.r["sp"] = (self.r["sp"] + 2) & 0xFFFF
        return v

    def logic(self, v):
        self.zf, self.cf = (v & 0xFFFF) == 0, False
        return v & 0xFFFF

    def jump(self, cond):
        d = self.fetch()
        if cond:
            self.ip = (self.ip + (d - 256 if d > 127 else d)) & 0xFFFF

    def int21(self):
        ah = self.r["ax"] >> 8
        if ah == 0x09:
            end = self.mem.index(b"$", self.r["dx"])
            self.out += self.mem[self.r["dx"]:end].decode("ascii")
        elif ah == 0x4C:
            self.exit = self.r["ax"] & 0xFF
            raise Stop()
        else:
            raise Stop("INT 21h AH=%02Xh" % ah)

    def step(self):
        at = self.ip
        op = self.fetch()
        r = self.r
        if op == 0xFC:
            pass
        elif op == 0x9C:
            self.push(self.getf())
        elif op == 0x9D:
            self.setf(self.pop())
        elif 0x50 <= op <= 0x57:
            self.push(r[REG16[op - 0x50]])
        elif 0x58 <= op <= 0x5F:
            r[REG16[op - 0x58]] = self.pop()
        elif 0xB8 <= op <= 0xBF:
            r[REG16[op - 0xB8]] = self.fetch(2)
        elif op == 0xB4:
            r["ax"] = (r["ax"] & 0xFF) | (self.fetch() << 8)
        elif op == 0x89 and self.mem[self.ip] >> 6 == 3:
            m = self.fetch()
            r[REG16[m & 7]] = r[REG16[(m >> 3) & 7]]
        elif op == 0x25:
            r["ax"] = self.logic(r["ax"] & self.fetch(2))
        elif op == 0x0D:
            r["ax"] = self.logic(r["ax"] | self.fetch(2))
        elif op == 0xA9:
            self.logic(r["ax"] & self.fetch(2))
        elif op == 0x3D:
            v = self.fetch(2)
            self.zf, self.cf = r["ax"] == v, r["ax"] < v
        elif op == 0x74:
            self.jump(self.zf)
        elif op == 0x72:
            self.jump(self.cf)
        elif op == 0xEB:
            self.jump(True)
        elif op == 0xCD and self.mem[self.ip] == 0x21:
            self.fetch()
            self.int21()
        else:
            self.ip = at
            raise Stop("opcode %02Xh at %04Xh" % (op, at))

    def run(self, limit=200):
        try:
            for _ in range(limit):
                self.step()
            return "no end after %d instructions" % limit
        except Stop as e:
            return str(e) if e.args else None


def main():
    image = open(sys.argv[1], "rb").read()
    failures = []
    for model in ("8086", "286"):
        cpu = Cpu(image, model, 0xFFFE)
        stopped = cpu.run()
        if stopped or cpu.exit != 2 or cpu.out != MSG_CPU:
            failures.append("%s: stopped at %s, exit %r, output %r"
                            % (model, stopped, cpu.exit, cpu.out))
    cpu = Cpu(image, "386", 0xFFFE)
    stopped = cpu.run()
    # The first instruction the interpreter does not know is the 386 part.
    if cpu.exit is not None or cpu.out or not stopped.startswith("opcode"):
        failures.append("386: stopped at %s, exit %r, output %r"
                        % (stopped, cpu.exit, cpu.out))
    cpu = Cpu(image, "386", 0x0200)
    stopped = cpu.run()
    if stopped or cpu.exit != 2 or cpu.out != MSG_MEM:
        failures.append("386, SP 0200h: stopped at %s, exit %r, output %r"
                        % (stopped, cpu.exit, cpu.out))
    for f in failures:
        print(f)
    print("start-up on 8086, 286, 386: %s" % ("FAILED" if failures else "ok"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
