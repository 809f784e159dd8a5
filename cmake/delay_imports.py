#!/usr/bin/env python3
"""Writes the assembly of a delay-import library, and the table of the names
the library exports, from the tool chain's own import library.

    delay_imports.py <import library> <dll name> <i386|x86_64> <out folder>

Each function gets an object of its own, so that a program links in only what
it calls. Its lazy thunk (where the slot points until the first call binds it)
lives in a section without a global symbol, apart from the public jump stub:
the PE linker drops an import stub's code section when its symbol is
referenced only through __imp_, and the thunk must survive that, or the slot
holds 0. The exported names are read from the import library's hint/name
entries, not guessed from the symbols (comctl32 exports "_TrackMouseEvent",
whose 32-bit symbol is __TrackMouseEvent@4).

Prints the sources written, one per line, in link order; a file whose text is
unchanged is left alone so that nothing rebuilds.
"""
import os
import re
import struct
import sys


def archive_members(data):
    if not data.startswith(b"!<arch>\n"):
        raise ValueError("not an archive")
    pos, long_names = 8, b""
    while pos + 60 <= len(data):
        header = data[pos:pos + 60]
        name = header[:16].decode("ascii", "replace").rstrip()
        size = int(header[48:58].decode("ascii").strip())
        body = data[pos + 60:pos + 60 + size]
        pos += 60 + size + (size & 1)
        if name == "//":
            long_names = body
            continue
        if name in ("/", "/SYM64/", "__.SYMDEF"):
            continue
        if name.startswith("/") and name[1:].isdigit():
            start = int(name[1:])
            name = long_names[start:long_names.index(b"\n", start)].decode()
        yield name.rstrip("/"), body


def coff_imports(obj):
    """(symbol after __imp_, imported name) of one member of an import library."""
    if obj[:4] == b"\x00\x00\xff\xff":  # the short import form
        name_type = (struct.unpack_from("<H", obj, 18)[0] >> 2) & 7
        symbol = obj[20:obj.index(b"\0", 20)].decode()
        if name_type == 0:
            return None  # by ordinal
        name = symbol
        if name_type >= 2:
            name = name.lstrip("?@_")
        if name_type == 3:
            name = name.split("@")[0]
        return symbol, name
    machine, nsections, _, symtab, nsyms, opt, _ = struct.unpack_from("<HHIIIHH", obj, 0)
    strings = symtab + 18 * nsyms

    def text(raw):
        if raw[:4] == b"\0\0\0\0":
            off = struct.unpack_from("<I", raw, 4)[0]
            return obj[strings + off:obj.index(b"\0", strings + off)].decode()
        return raw.rstrip(b"\0").decode()

    sections = []
    for i in range(nsections):
        h = obj[20 + opt + 40 * i:20 + opt + 40 * (i + 1)]
        name = h[:8].rstrip(b"\0").decode()
        if name.startswith("/"):
            name = text(b"\0\0\0\0" + struct.pack("<I", int(name[1:])))
        size, ptr = struct.unpack_from("<II", h, 16)
        sections.append((name, obj[ptr:ptr + size] if ptr else b""))
    imp = None
    i = 0
    while i < nsyms:
        raw = obj[symtab + 18 * i:symtab + 18 * (i + 1)]
        value, secnum, _, sclass, naux = struct.unpack_from("<IhHBB", raw, 8)
        name = text(raw[:8])
        if sclass == 2 and secnum > 0 and name.startswith("__imp_") \
                and sections[secnum - 1][0] == ".idata$5":
            imp = name[len("__imp_"):]
        i += 1 + naux
    hint_name = next((d for n, d in sections if n == ".idata$6"), None)
    if imp is None or not hint_name or len(hint_name) < 3:
        return None  # the head, the tail, or an import by ordinal
    return imp, hint_name[2:hint_name.index(b"\0", 2)].decode()


def quoted(symbol):
    return '"' + symbol + '"'


def head(arch, lib, dll):
    if arch == "i386":
        merge = f"""\
	.text
	.globl	__tailMerge_vtdl_{lib}
__tailMerge_vtdl_{lib}:
	pushl	%ecx
	pushl	%edx
	pushl	%eax
	pushl	$.Ldescriptor
	call	"___delayLoadHelper2@8"
	popl	%edx
	popl	%ecx
	jmp	*%eax
"""
        word = ".long"
    else:
        # The first call of a function binds it: the helper may change every
        # volatile register, so the argument registers, the floating-point
        # ones included, are kept across it.
        merge = f"""\
	.text
	.globl	__tailMerge_vtdl_{lib}
	.def	__tailMerge_vtdl_{lib};	.scl	2;	.type	32;	.endef
	.seh_proc	__tailMerge_vtdl_{lib}
__tailMerge_vtdl_{lib}:
	subq	$0x88, %rsp
	.seh_stackalloc	0x88
	.seh_endprologue
	movq	%rcx, 0x20(%rsp)
	movq	%rdx, 0x28(%rsp)
	movq	%r8, 0x30(%rsp)
	movq	%r9, 0x38(%rsp)
	movdqa	%xmm0, 0x40(%rsp)
	movdqa	%xmm1, 0x50(%rsp)
	movdqa	%xmm2, 0x60(%rsp)
	movdqa	%xmm3, 0x70(%rsp)
	movq	%rax, %rdx
	leaq	.Ldescriptor(%rip), %rcx
	call	__delayLoadHelper2
	movdqa	0x70(%rsp), %xmm3
	movdqa	0x60(%rsp), %xmm2
	movdqa	0x50(%rsp), %xmm1
	movdqa	0x40(%rsp), %xmm0
	movq	0x38(%rsp), %r9
	movq	0x30(%rsp), %r8
	movq	0x28(%rsp), %rdx
	movq	0x20(%rsp), %rcx
	addq	$0x88, %rsp
	jmp	*%rax
	.seh_endproc
"""
        word = ".quad"
    return merge + f"""\
	.data
	.p2align	3
.Lhandle:
	{word}	0
	.section	.rdata,"dr"
	.p2align	2
.Ldescriptor:
	.long	1
	.rva	__vtdl_{lib}_iname
	.rva	.Lhandle
	.rva	.Liat
	.rva	.Lint
	.long	0, 0, 0
	.section	.idata$5,"w"
	{word}	0
.Liat:
	.section	.idata$4,"w"
	{word}	0
.Lint:
"""


def tail(arch, lib, dll):
    word = ".long" if arch == "i386" else ".quad"
    return f"""\
	.section	.idata$4,"w"
	{word}	0
	.section	.idata$5,"w"
	{word}	0
	.section	.idata$7,"w"
	.globl	__vtdl_{lib}_iname
__vtdl_{lib}_iname:
	.asciz	"{dll}"
"""


def stub(arch, lib, symbol, name):
    imp = quoted("__imp_" + symbol)
    if arch == "i386":
        thunk = f"\tmovl\t${imp}, %eax\n"
        jump = f"\tjmp\t*{imp}\n"
        word = ".long"
        entry = ".rva\t.Lname"
    else:
        thunk = f"\tleaq\t{imp}(%rip), %rax\n"
        jump = f"\tjmp\t*{imp}(%rip)\n"
        word = ".quad"
        entry = ".rva\t.Lname\n\t.long\t0"
    return f"""\
	.text
.Lthunk:
{thunk}	jmp	__tailMerge_vtdl_{lib}
	.section	.text$vtdl_stub,"xr"
	.globl	{quoted(symbol)}
{quoted(symbol)}:
{jump}	.section	.idata$5,"w"
	.globl	{imp}
{imp}:
	{word}	.Lthunk
	.section	.idata$4,"w"
	{entry}
	.section	.idata$6,"w"
	.p2align	1
.Lname:
	.short	0
	.asciz	"{name}"
	.p2align	1
"""


def write_if_changed(path, content):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == content:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(content)


def main():
    implib, dll, arch, out = sys.argv[1:5]
    lib = re.sub(r"\W", "_", os.path.splitext(dll)[0].lower())
    with open(implib, "rb") as f:
        data = f.read()
    imports = {}
    for _, body in archive_members(data):
        found = coff_imports(body)
        if found:
            imports.setdefault(found[0], found[1])
    if not imports:
        sys.exit(f"no imports by name in {implib}")
    os.makedirs(out, exist_ok=True)
    # Member names sort the import sections: the head, the functions, the tail.
    files = [(f"vtdl_{lib}_a_head.s", head(arch, lib, dll))]
    for i, symbol in enumerate(sorted(imports)):
        files.append((f"vtdl_{lib}_b_{i:05d}.s", stub(arch, lib, symbol, imports[symbol])))
    files.append((f"vtdl_{lib}_c_tail.s", tail(arch, lib, dll)))
    wanted = {name for name, _ in files}
    for old in os.listdir(out):
        if old.endswith(".s") and old not in wanted:
            os.remove(os.path.join(out, old))
    for name, content in files:
        write_if_changed(os.path.join(out, name), content)
    write_if_changed(os.path.join(out, "exports.txt"),
                     "".join(n + "\n" for n in sorted(set(imports.values()))))
    for name, _ in files:
        print(os.path.join(out, name))


if __name__ == "__main__":
    main()
