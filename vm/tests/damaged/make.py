#!/usr/bin/env python3
"""Writes the damaged executables of the dosvm tests, and the damaged objects
of stubit's, from a test program made by nasm and stubit: each keeps the
program's bytes and breaks one thing that a fuzzing campaign or a review of
the loader found mishandled.
usage: make.py STUBIT"""
import os, shutil, struct, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAMS = os.path.join(HERE, "..", "programs")
STUBIT_DAMAGED = os.path.join(HERE, "..", "..", "..", "tools", "stubit", "tests", "damaged")


def build(work, name, stubit):
    obj = os.path.join(work, name + ".o")
    subprocess.run(["nasm", "-f", "elf32", "-I", PROGRAMS + "/", os.path.join(PROGRAMS, name + ".asm"), "-o", obj],
                   check=True)
    exe = os.path.join(work, name + ".exe")
    shutil.copy(obj, exe)
    subprocess.run([stubit, exe], check=True)
    return bytearray(open(obj, "rb").read()), bytearray(open(exe, "rb").read())


def header(b):
    phoff, shoff = struct.unpack_from("<II", b, 28)
    phentsize, phnum, shentsize, shnum = struct.unpack_from("<HHHH", b, 42)
    return phoff, shoff, phnum, shnum


def sections(b):
    _, shoff, _, shnum = header(b)
    return [b[shoff + 40 * i:shoff + 40 * (i + 1)] for i in range(shnum)]


def with_sections(b, table):
    """The bytes with a new section header table appended."""
    out = bytearray(b)
    struct.pack_into("<I", out, 32, len(out))          # e_shoff
    struct.pack_into("<H", out, 48, len(table))        # e_shnum
    return out + b"".join(table)


def main():
    stubit = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        obj, exe = build(work, "exitcode", stubit)
        _, fexe = build(work, "faults", stubit)
    phoff, _, phnum, _ = header(exe)
    files = {}
    # Program headers with a stride of 0: every entry reads the first one.
    b = bytearray(exe)
    struct.pack_into("<HH", b, 42, 0, 0xFFFF)
    files["phdr_stride0.exe"] = b
    # The second loadable segment starts inside the first.
    b = bytearray(exe)
    assert phnum >= 2
    first_vaddr = struct.unpack_from("<I", b, phoff + 8)[0]
    struct.pack_into("<II", b, phoff + 32 + 8, first_vaddr, first_vaddr)
    files["overlap.exe"] = b
    # The symbol table named by 64 section headers.
    table = sections(fexe)
    symtab = next(s for s in table if struct.unpack_from("<I", s, 4)[0] == 2)
    files["repeated_symtabs.exe"] = with_sections(fexe, table + [symtab] * 63)
    for name, data in files.items():
        open(os.path.join(HERE, name), "wb").write(data)
    # stubit: a symbol table whose string table index is out of range.
    table = sections(obj)
    i = next(i for i, s in enumerate(table) if struct.unpack_from("<I", s, 4)[0] == 2)
    b = bytearray(obj)
    _, shoff, _, _ = header(obj)
    struct.pack_into("<I", b, shoff + 40 * i + 24, 0xFFFF)
    open(os.path.join(STUBIT_DAMAGED, "symtab_bad_link.exe"), "wb").write(b)


main()
