#!/usr/bin/env python3
"""Writes the seed corpora of the fuzzing targets: real objects and
executables made by nasm and stubit from vm/tests/programs (the stub and the
payload), and truncated and bit-flipped variants of them, each a few KB.
usage: make_seeds.py STUBIT   (writes corpus/loader/ and corpus/stubit/)"""
import os, shutil, struct, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAMS = os.path.join(HERE, "..", "tests", "programs")
PROGRAMS_USED = ["exitcode", "faults"]


def build(work, name, stubit):
    obj = os.path.join(work, name + ".o")
    subprocess.run(["nasm", "-f", "elf32", "-I", PROGRAMS + "/", os.path.join(PROGRAMS, name + ".asm"), "-o", obj],
                   check=True)
    exe = os.path.join(work, name + ".exe")
    shutil.copy(obj, exe)
    subprocess.run([stubit, exe], check=True)
    return open(obj, "rb").read(), open(exe, "rb").read()


def put(b, offset, fmt, value):
    b = bytearray(b)
    struct.pack_into(fmt, b, offset, value)
    return bytes(b)


def variants_object(data):
    """Truncations at the places the readers look, and damaged header fields."""
    e_phoff, e_shoff = struct.unpack_from("<II", data, 28)
    phnum, shentsize, shnum = struct.unpack_from("<H", data, 44)[0], *struct.unpack_from("<HH", data, 46)
    out = {
        "cut_ident": data[:16], "cut_header": data[:52], "cut_phdr": data[:e_phoff + 20] if e_phoff else data[:60],
        "cut_half": data[:len(data) // 2], "cut_shdr": data[:e_shoff + 20] if e_shoff else data[:-20],
        "flip_class": put(data, 4, "<B", 2), "flip_type": put(data, 16, "<H", data[16] ^ 3),
        "flip_entry": put(data, 24, "<I", 0xFFFFFFF0), "flip_phoff": put(data, 28, "<I", 0x7FFFFFFF),
        "flip_shoff": put(data, 32, "<I", 0xFFFFFFF0), "flip_phnum": put(data, 44, "<H", 0xFFFF),
        "flip_shnum": put(data, 48, "<H", 0xFFFF), "zero_shnum": put(data, 48, "<H", 0),
        "flip_shentsize": put(data, 46, "<H", shentsize ^ 8),
    }
    if e_phoff and phnum:
        out["flip_vaddr"] = put(data, e_phoff + 8, "<I", 0x100)
        out["flip_filesz"] = put(data, e_phoff + 16, "<I", 0x7FFFFFFF)
        out["flip_memsz"] = put(data, e_phoff + 20, "<I", 0xFFFFF000)
    if e_shoff and shnum:
        link = e_shoff + 40 * (shnum - 1)  # the last section header
        out["flip_shlink"] = put(data, e_shoff + 40 * 2 + 24, "<I", 0xFFFF)
        out["flip_shsize"] = put(data, link + 20, "<I", 0xFFFFFFF0)
    return out


def variants_exe(data):
    """Truncations inside the stub, the payload header and each table, and
    damaged header fields."""
    last, pages = struct.unpack_from("<HH", data, 2)
    p = (pages * 512 - (512 - last if last else 0) + 15) & ~15
    head = struct.unpack_from("<14I", data, p)
    image_offset, image_size, reloc_offset, symbol_offset = head[5], head[6], head[9], head[11]
    out = {
        "cut_stub": data[:20], "cut_header": data[:p + 30], "cut_relocs": data[:p + reloc_offset + 2],
        "cut_image": data[:p + image_offset + image_size // 2], "cut_symbols": data[:p + symbol_offset + 7],
        "cut_half": data[:len(data) // 2],
        "flip_pages": put(data, 4, "<H", 0xFFFF), "flip_version": put(data, p + 4, "<I", 7),
        "flip_header_size": put(data, p + 8, "<I", 0xFFFFFFF0), "flip_base": put(data, p + 12, "<I", 0x1000),
        "flip_entry": put(data, p + 16, "<I", 0xFFFFFFF0), "flip_image_offset": put(data, p + 20, "<I", 0x7FFFFFFF),
        "flip_image_size": put(data, p + 24, "<I", 0xFFFFF000), "flip_zero_size": put(data, p + 28, "<I", 0x7FFFF000),
        "flip_code_size": put(data, p + 32, "<I", 0x40000000), "flip_reloc_count": put(data, p + 40, "<I", 0x3FFFFFFF),
        "flip_reloc": put(data, p + reloc_offset, "<I", image_size - 1),
        "flip_symbol_size": put(data, p + 48, "<I", 0xFFFFFFF0), "flip_name_length": put(data, p + symbol_offset + 4, "<B", 0),
        "flip_stack": put(data, p + 52, "<I", 0xFFFFFFFF),
    }
    return out


def main():
    stubit = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        built = {n: build(work, n, stubit) for n in PROGRAMS_USED}
    for target, index in (("loader", 1), ("stubit", 0)):
        d = os.path.join(HERE, "corpus", target)
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
        for name, pair in built.items():
            open(os.path.join(d, name), "wb").write(pair[index])
            open(os.path.join(d, name + "_other"), "wb").write(pair[1 - index])  # the wrong kind
            if name == PROGRAMS_USED[0]:
                make = variants_exe if target == "loader" else variants_object
                for v, data in make(pair[index]).items():
                    open(os.path.join(d, name + "_" + v), "wb").write(data)


main()
