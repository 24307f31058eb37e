#!/bin/sh
# The native engine's child, looked at from outside while the guest runs:
# no capability of any kind, not dumpable (so not traceable by its user),
# no_new_privs, a seccomp filter, only its socket open, and, when dosvm runs
# as root, the unprivileged user and group 65534 (where that user exists in
# this user namespace).
# usage: child_identity.sh DOSVM STUBIT TESTS_DIR WORK_DIR
DOSVM=$1 STUBIT=$2 TESTS=$3 WORK=$4
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
nasm -f elf32 -I "$TESTS/programs/" "$TESTS/programs/forever.asm" -o forever.exe && "$STUBIT" forever.exe ||
  { echo "FAIL: cannot build forever"; exit 1; }
"$DOSVM" --engine native --timeout 20 forever.exe > /dev/null 2> run.err &
vm=$!
child=""
for _ in $(seq 100); do
  child=$(cat /proc/$vm/task/$vm/children 2>/dev/null | awk '{print $1}')
  [ -n "$child" ] && grep -q '^Seccomp:[[:space:]]*2' /proc/$child/status 2>/dev/null && break
  child=""
  if ! kill -0 $vm 2>/dev/null; then
    if grep -q "the native engine cannot run here" run.err; then
      echo "skip: $(cat run.err)"
      exit 77
    fi
    echo "FAIL: dosvm ended before its child ran: $(cat run.err)"
    exit 1
  fi
  sleep 0.1
done
[ -n "$child" ] || { kill $vm; echo "FAIL: no confined child of dosvm found"; exit 1; }
status=$(cat /proc/$child/status)
fds=$(ls /proc/$child/fd 2>/dev/null | wc -l)
kill $vm
wait $vm
failed=0
want() {  # field expected-value
  got=$(printf '%s\n' "$status" | awk -v f="$1:" '$1 == f { $1 = ""; sub(/^ /, ""); print }')
  if [ "$got" != "$2" ]; then
    echo "FAIL: $1 of the child is \"$got\", not \"$2\""
    failed=1
  fi
}
for cap in CapInh CapPrm CapEff CapAmb; do want $cap 0000000000000000; done
want NoNewPrivs 1
want Seccomp 2
if [ "$(id -u)" = 0 ] && getent passwd 65534 > /dev/null 2>&1 && [ -n "$(awk '$1 <= 65534 && 65534 < $1 + $3' /proc/self/uid_map)" ]; then
  want Uid "65534 65534 65534 65534"
  want Gid "65534 65534 65534 65534"
  want Groups ""
fi
# Not dumpable: /proc/PID/fd of another user's (or an undumpable) process
# cannot be listed, else the socket is its one descriptor.
if [ "$fds" -gt 1 ]; then
  echo "FAIL: the child has $fds descriptors open"
  failed=1
fi
[ $failed = 0 ] && echo "the child: no capabilities, no_new_privs, filtered, at most one descriptor"
exit $failed
