#!/usr/bin/env python3
"""Runs the real dosvm and stubit on every input of the fuzzing corpora and
findings (after campaign.sh) and on the seeds. A run must not die by a
signal, print a sanitizer report or outlast its time; dosvm must refuse or
stop a program with a "dosvm:" message (its own exit codes 64-70, 124, 125)
and stubit must fail with a "stubit:" message or succeed. Use binaries of a
sanitizer build to catch memory and undefined-behaviour faults.
usage: replay.py DOSVM STUBIT   (3 runs at a time)
A program that loads runs under a small budget (it is random code)."""
import concurrent.futures, os, shutil, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.join(HERE, "..", "..", "build-fuzz-vm")
DOSVM_CODES = {64, 66, 70, 124, 125}  # usage, cannot load, internal, stopped, fault
WORKERS = 3


def inputs(target):
    for d in (os.path.join(BUILD, "corpus-" + target), os.path.join(BUILD, "findings-" + target),
              os.path.join(HERE, "corpus", target)):
        if os.path.isdir(d):
            for name in sorted(os.listdir(d)):
                yield os.path.join(d, name)


def judge(tool, path, run, allowed):
    err = run.stderr.decode("latin-1")
    why = None
    if run.returncode < 0:
        why = "killed by signal %d" % -run.returncode
    elif "Sanitizer" in err or "runtime error" in err:
        why = "sanitizer report"
    elif run.returncode in allowed and tool + ": " not in err:
        why = "exit %d without a message" % run.returncode
    if why:
        print("BAD %s %s: %s\n%s" % (tool, path, why, err[-600:]))
    return why is None


def replay_dosvm(dosvm, work, path):
    root = tempfile.mkdtemp(dir=work)
    shutil.copy(path, os.path.join(root, "prog.exe"))
    try:
        run = subprocess.run([dosvm, "--timeout", "2", "--max-instructions", "2000000", "prog.exe"], cwd=root,
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=20)
        return judge("dosvm", path, run, DOSVM_CODES)
    except subprocess.TimeoutExpired:
        print("BAD dosvm %s: still running after 20 s" % path)
        return False
    finally:
        shutil.rmtree(root)


def replay_stubit(stubit, work, path):
    d = tempfile.mkdtemp(dir=work)
    shutil.copy(path, os.path.join(d, "obj.exe"))
    try:
        run = subprocess.run([stubit, "obj.exe"], cwd=d, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=20)
        return judge("stubit", path, run, set(range(1, 256)))
    except subprocess.TimeoutExpired:
        print("BAD stubit %s: still running after 20 s" % path)
        return False
    finally:
        shutil.rmtree(d)


def main():
    dosvm, stubit = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory() as work, concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
        jobs = [pool.submit(replay_dosvm, dosvm, work, p) for p in inputs("loader")]
        jobs += [pool.submit(replay_stubit, stubit, work, p) for p in inputs("stubit")]
        results = [j.result() for j in jobs]
    print("%d runs, %d bad" % (len(results), results.count(False)))
    sys.exit(1 if False in results else 0)


main()
