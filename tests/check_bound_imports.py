#!/usr/bin/env python3
"""Fails when a Windows program would call through an import slot that nothing
binds, or binds a late name that its library does not export.

    check_bound_imports.py <objdump> <program> [<dll>=<exports file>...]

Every slot that the code reads (a call or jump through it, or a load of it)
must be either an ordinary import, which the loader fills, or a late-bound
one whose slot points at its lazy thunk in the code; a late-bound slot that
holds 0 jumps to address 0 at its first call. Each late-bound name must be in
the table of names its library exports (one name a line).
"""
import re
import struct
import subprocess
import sys


class Image:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        if self.data[pe:pe + 4] != b"PE\0\0":
            raise SystemExit(f"{path} is not a PE image")
        nsections, = struct.unpack_from("<H", self.data, pe + 6)
        optsize, = struct.unpack_from("<H", self.data, pe + 20)
        opt = pe + 24
        magic, = struct.unpack_from("<H", self.data, opt)
        self.wide = magic == 0x20B
        self.ptr = 8 if self.wide else 4
        self.base = (struct.unpack_from("<Q", self.data, opt + 24)[0] if self.wide
                     else struct.unpack_from("<I", self.data, opt + 28)[0])
        dirs = opt + (112 if self.wide else 96)
        self.import_dir, = struct.unpack_from("<I", self.data, dirs + 8)
        self.sections = []
        for i in range(nsections):
            h = opt + optsize + 40 * i
            name = self.data[h:h + 8].rstrip(b"\0").decode()
            vsize, rva, rawsize, rawptr = struct.unpack_from("<IIII", self.data, h + 8)
            flags, = struct.unpack_from("<I", self.data, h + 36)
            self.sections.append((name, rva, max(vsize, rawsize), rawptr, rawsize, flags))

    def section_of(self, rva):
        for s in self.sections:
            if s[1] <= rva < s[1] + s[2]:
                return s
        return None

    def is_code(self, rva):
        s = self.section_of(rva)
        return bool(s and s[5] & 0x20000000)  # IMAGE_SCN_MEM_EXECUTE

    def read(self, rva, size):
        s = self.section_of(rva)
        if not s:
            return None
        off = rva - s[1]
        if off + size > s[4]:
            return bytes(size)  # beyond the file's bytes: zero-filled
        return self.data[s[3] + off:s[3] + off + size]

    def word(self, rva):
        raw = self.read(rva, self.ptr)
        return None if raw is None else int.from_bytes(raw, "little")

    def dword(self, rva):
        raw = self.read(rva, 4)
        return None if raw is None else struct.unpack("<I", raw)[0]

    def text(self, rva):
        s = self.section_of(rva)
        if not s:
            return None
        start = s[3] + rva - s[1]
        end = self.data.find(b"\0", start)
        return self.data[start:end].decode("latin-1")

    def name_entry(self, rva):
        """The imported name of one entry of a name table (None for an ordinal)."""
        entry = self.word(rva)
        if not entry or entry >> (self.ptr * 8 - 1):
            return None
        return self.text((entry & 0x7FFFFFFF) + 2)


def ordinary_slots(img):
    """{slot rva: (dll, name)} of the import directory."""
    slots = {}
    pos = img.import_dir
    while pos:
        names, _, _, dll_rva, iat = struct.unpack_from("<IIIII", img.read(pos, 20))
        if not iat:
            break
        dll = img.text(dll_rva).lower()
        table = names or iat
        i = 0
        while img.word(table + i * img.ptr):
            slots[iat + i * img.ptr] = (dll, img.name_entry(table + i * img.ptr) or "#ordinal")
            i += 1
        pos += 20
    return slots


def late_slots(img):
    """{slot rva: (dll, name)} of every delay-import descriptor in the image.

    The tool chain sets no delay-import directory, so the descriptors are found
    by their shape: attributes 1 (addresses as RVAs), the library's name, its
    handle, and the address and name tables, whose first names are read."""
    slots = {}
    for name, rva, size, _, _, _ in img.sections:
        for pos in range(rva, rva + size - 32, 4):
            raw = img.read(pos, 32)
            if raw is None or raw[:4] != b"\1\0\0\0":
                continue
            _, dll_rva, hmod, iat, names, bound, unload, stamp = struct.unpack("<8I", raw)
            if bound or unload or stamp:
                continue
            if not all(img.section_of(r) for r in (dll_rva, hmod, iat, names)):
                continue
            dll = img.text(dll_rva)
            if not dll or not re.fullmatch(r"[\w.-]+\.dll", dll, re.I):
                continue
            entries = []
            i = 0
            while img.word(names + i * img.ptr):
                entries.append(img.name_entry(names + i * img.ptr) or "#ordinal")
                i += 1
            if not entries:
                continue
            for i, function in enumerate(entries):
                slots[iat + i * img.ptr] = (dll.lower(), function)
    return slots


def code_references(objdump, path, img):
    """The slot addresses (rva) that the code reads, with one instruction each."""
    out = subprocess.run([objdump, "-d", "--no-show-raw-insn", path], check=True,
                         capture_output=True, text=True).stdout
    refs = {}
    for line in out.splitlines():
        if img.wide:
            m = re.search(r"\(%rip\)\s*#\s*([0-9a-f]+)", line)
        else:
            m = re.search(r"(?<![$\w])0x([0-9a-f]+)(?![0-9a-f(])", line)
            if m and "(" in line[m.end():m.end() + 1]:
                m = None
        if m:
            rva = int(m.group(1), 16) - img.base
            refs.setdefault(rva, line.strip())
    return refs


def main():
    objdump, program, *tables = sys.argv[1:]
    exports = {}
    for entry in tables:
        dll, _, path = entry.partition("=")
        with open(path, encoding="utf-8") as f:
            exports[dll.lower()] = {line.strip() for line in f if line.strip()}
    img = Image(program)
    ordinary = ordinary_slots(img)
    late = late_slots(img)
    import_areas = {img.section_of(r)[0] for r in list(ordinary) + list(late)}
    faults = []
    for dll, function in sorted(set(late.values())):
        if dll not in exports:
            faults.append(f"{function} is bound late to {dll}, which is not a late-bound library")
        elif function not in exports[dll]:
            faults.append(f"{function} is bound late to {dll}, which does not export it")
    checked = 0
    for rva, instruction in sorted(code_references(objdump, program, img).items()):
        s = img.section_of(rva)
        if not s or s[0] not in import_areas:
            continue
        checked += 1
        if rva in ordinary:
            continue
        if rva in late:
            dll, function = late[rva]
            target = img.word(rva)
            if not target or not img.is_code(target - img.base):
                faults.append(f"{function} ({dll}): its late-bound slot holds {target:#x}, "
                              f"not its thunk, and the code calls through it ({instruction})")
            continue
        faults.append(f"the code reads {rva + img.base:#x} in {s[0]}, which is no import slot "
                      f"({instruction})")
    if faults:
        print(f"{program}:", *faults, sep="\n  ", file=sys.stderr)
        sys.exit(1)
    print(f"{program}: {checked} import slots read by the code, all bound; "
          f"{len(set(late.values()))} late-bound names, all exported")


if __name__ == "__main__":
    main()
