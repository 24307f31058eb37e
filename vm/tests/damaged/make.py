#!/usr/bin/env python3
"""Writes the damaged executables of the dosvm tests (and of the DOSBox
harness, which runs the same files under the stub), and the damaged objects
of stubit's, from a test program made by nasm and stubit: each keeps the
program's bytes and breaks one thing that a fuzzing campaign or a review of
the loader found mishandled. old_format.exe (an executable of the earlier
ELF format: random code that stores into pages holding code, then faults) is
kept as it is and also rewritten in the current format as random_code.exe.
usage: make.py STUBIT"""
import os, shutil, struct, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAMS = os.path.join(HERE, "..", "programs")
STUBIT_DAMAGED = os.path.join(HERE, "..", "..", "..", "tools", "stubit", "tests", "damaged")

# Offsets of the payload header's fields (docs/dosvm.md "The executable format").
ENTRY, IMAGE_OFFSET, IMAGE_SIZE, ZERO_SIZE, CODE_SIZE = 16, 20, 24, 28, 32
RELOC_OFFSET, RELOC_COUNT, SYMBOL_OFFSET, SYMBOL_SIZE = 36, 40, 44, 48


def build(work, name, stubit):
    obj = os.path.join(work, name + ".o")
    subprocess.run(["nasm", "-f", "elf32", "-I", PROGRAMS + "/", os.path.join(PROGRAMS, name + ".asm"), "-o", obj],
                   check=True)
    exe = os.path.join(work, name + ".exe")
    shutil.copy(obj, exe)
    subprocess.run([stubit, exe], check=True)
    return bytearray(open(obj, "rb").read()), bytearray(open(exe, "rb").read())


def payload(b):
    """The payload's offset: the MZ load image's end, rounded up to 16."""
    last, pages = struct.unpack_from("<HH", b, 2)
    end = pages * 512 - (512 - last if last else 0)
    return (end + 15) & ~15


def field(b, name):
    return struct.unpack_from("<I", b, payload(b) + name)[0]


def with_field(b, name, value):
    out = bytearray(b)
    struct.pack_into("<I", out, payload(out) + name, value)
    return out


def from_elf(elf, stub):
    """An executable of the earlier format (code, then bss) rewritten as the
    current one, with no relocations and no symbols."""
    entry, phoff = struct.unpack_from("<II", elf, 24)
    phnum = struct.unpack_from("<H", elf, 44)[0]
    image, zero = bytearray(), 0
    for i in range(phnum):
        _, off, vaddr, _, filesz, memsz = struct.unpack_from("<IIIIII", elf, phoff + 32 * i)
        if vaddr - 0x400000 > len(image):
            image += bytes(vaddr - 0x400000 - len(image))
        image[vaddr - 0x400000:vaddr - 0x400000 + filesz] = elf[off:off + filesz]
        zero = vaddr + memsz - 0x400000 - len(image)
    image += bytes(-len(image) % 0x1000)
    head = struct.pack("<14I8x", 0x3233564F, 1, 64, 0x400000, entry, 64, len(image), max(zero, 0), len(image),
                       64, 0, 0, 0, 0x300000)
    return stub[:payload(stub)] + bytes(payload(stub) - len(stub[:payload(stub)])) + head + image


def main():
    stubit = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        obj, exe = build(work, "exitcode", stubit)
    p = payload(exe)
    image_end = p + field(exe, IMAGE_OFFSET) + field(exe, IMAGE_SIZE)
    files = {
        # Cut inside the payload header, and inside the image.
        "truncated_stub.exe": exe[:p + 32],
        "truncated_image.exe": exe[:image_end - 100],
        # An image larger than any file.
        "impossible_sizes.exe": with_field(exe, IMAGE_SIZE, 0xFFFFFF00),
        # A gigabyte of zero-filled memory: refused in 64 MiB, and loaded
        # without touching it in 2 GiB.
        "huge_zero.exe": with_field(exe, ZERO_SIZE, 0x40000000),
        # A code part of a gigabyte in a file of a few KB.
        "code_beyond_image.exe": with_field(exe, CODE_SIZE, 0x40000000),
        # A relocation whose field would cross the image's end.
        "reloc_outside.exe": None,
        # A symbol whose name runs past the table's end.
        "bad_symbols.exe": with_field(exe, SYMBOL_SIZE, field(exe, SYMBOL_SIZE) - 2),
    }
    b = bytearray(exe)
    assert field(b, RELOC_COUNT) > 0
    struct.pack_into("<I", b, p + field(b, RELOC_OFFSET), field(b, IMAGE_SIZE) - 3)
    files["reloc_outside.exe"] = b
    files["random_code.exe"] = from_elf(open(os.path.join(HERE, "old_format.exe"), "rb").read(), exe[:p])
    for name, data in files.items():
        open(os.path.join(HERE, name), "wb").write(data)
    # stubit: a symbol table whose string table index is out of range.
    eh_shoff = struct.unpack_from("<I", obj, 32)[0]
    shnum = struct.unpack_from("<H", obj, 48)[0]
    i = next(i for i in range(shnum) if struct.unpack_from("<I", obj, eh_shoff + 40 * i + 4)[0] == 2)
    b = bytearray(obj)
    struct.pack_into("<I", b, eh_shoff + 40 * i + 24, 0xFFFF)
    open(os.path.join(STUBIT_DAMAGED, "symtab_bad_link.exe"), "wb").write(b)


main()
