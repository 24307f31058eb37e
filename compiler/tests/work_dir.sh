#!/bin/bash
# The compiler's work folder: compiles that share one folder never mix their
# work files, a run waits for the lock of the folder, and the folder chosen
# when neither TMP nor TEMP is set is private to the user.
#   work_dir.sh ORVIK INCLUDE EXAMPLES
set -u
ORVIK=$(realpath "$1")
INCLUDE=$(realpath "$2")
EXAMPLES=$(realpath "$3")
failures=0
T=$(mktemp -d)
holder=""
waiter=""
# The lock's holder and waiter never outlive the script.
trap 'touch "$T/release"; [ -n "$waiter" ] && kill $waiter 2>/dev/null; wait; rm -rf "$T"' EXIT

fail() { echo "FAIL $*"; failures=$((failures + 1)); }
ok() { echo "ok   $*"; }

# mode_of PATH: the permission bits in octal
mode_of() { stat -c %a "$1"; }

# --- compiles of different programs in one work folder at once ----------
# Each program is first compiled alone; then all of them at once, several
# times, with the same work folder: every output must equal its lone one.
mkdir -p "$T/alone" "$T/shared" "$T/src"
ln -s "$INCLUDE" "$T/src/include"
names=()
for f in "$EXAMPLES"/*.bas; do
  n=$(basename "$f" .bas)
  cp "$f" "$T/src/$n.bas"
  names+=("$n")
done
for n in "${names[@]}"; do
  (cd "$T/src" && TEMP="$T/alone" TMP= "$ORVIK" -bas "$n.bas" -asm "alone-$n.asm" >/dev/null 2>&1)
done
for round in 1 2 3; do
  pids=()
  for n in "${names[@]}"; do
    (cd "$T/src" && TEMP="$T/shared" TMP= "$ORVIK" -bas "$n.bas" -asm "shared-$n.asm" \
       >"$T/out-$n.txt" 2>&1) &
    pids+=($!)
  done
  i=0
  for n in "${names[@]}"; do
    wait "${pids[$i]}" || fail "concurrent_compiles round $round: $n ended with status $?"
    i=$((i + 1))
  done
  for n in "${names[@]}"; do
    a=$(ls "$T/src" | grep -i "^alone-$n.asm$")
    s=$(ls "$T/src" | grep -i "^shared-$n.asm$")
    if [ -z "$a" ] || [ -z "$s" ] || ! cmp -s "$T/src/$a" "$T/src/$s"; then
      fail "concurrent_compiles round $round: the output of $n differs from its lone compile"
    fi
    rm -f "$T/src/$s"
  done
done
[ $failures -eq 0 ] && ok "concurrent_compiles (${#names[@]} programs, 3 rounds)"

# --- a second compile waits for the lock and says so ---------------------
W="$T/held"
mkdir -p "$W"
printf 'PRINT "held"\r\n' > "$T/src/held.bas"
: > "$W/orvik.lock"
chmod 600 "$W/orvik.lock"
flock "$W/orvik.lock" -c "while [ ! -e '$T/release' ]; do sleep 0.1; done" &
holder=$!
# The holder has the lock once a non-blocking try fails.
for _ in $(seq 600); do
  flock -n "$W/orvik.lock" true || break
  sleep 0.1
done
(cd "$T/src" && TEMP="$W" TMP= "$ORVIK" -bas held.bas -asm held.asm >"$T/held.out" 2>"$T/held.err") &
waiter=$!
for _ in $(seq 600); do
  grep -q 'waiting' "$T/held.err" 2>/dev/null && break
  sleep 0.1
done
want="orvik: another compile is using the work folder $W; waiting for it to end"
if [ "$(cat "$T/held.err")" != "$want" ]; then
  fail "lock_wait: stderr holds '$(cat "$T/held.err")'"
elif ! kill -0 $waiter 2>/dev/null || [ -e "$T/src/HELD.ASM" ] || [ -e "$W/fixedbas.bas" ]; then
  fail "lock_wait: the compile went on while the lock was held"
else
  touch "$T/release"
  wait $holder
  if wait $waiter && [ -s "$T/src/HELD.ASM" ]; then ok "lock_wait"; else fail "lock_wait: no output after the release"; fi
fi

# --- the default work folder is private -----------------------------------
# Neither TMP nor TEMP: a folder orvik-UID inside the system's temporary
# folder (TMPDIR here, made world-writable as /tmp is).
S="$T/sys"
mkdir -p "$S"
chmod 1777 "$S"
P="$S/orvik-$(id -u)"
run_default() {
  (cd "$T/src" && env -u TMP -u TEMP -u XDG_RUNTIME_DIR TMPDIR="$S" "$ORVIK" -bas held.bas -asm held.asm -logtofile \
     >"$T/default.out" 2>&1)
}
run_default
rc=$?
if [ $rc -ne 0 ] || [ ! -d "$P" ] || [ -L "$P" ]; then
  fail "default_folder: status $rc, no folder $P"
elif [ "$(mode_of "$P")" != 700 ]; then
  fail "default_folder: $P has mode $(mode_of "$P")"
else
  bad=""
  for f in fixedbas.bas subs.txt Code.txt Data.txt orvik.log orvik.lock; do
    [ -f "$P/$f" ] && [ "$(mode_of "$P/$f")" = 600 ] || bad="$bad $f"
  done
  [ -z "$bad" ] && ok "default_folder" || fail "default_folder: not 0600 or missing:$bad"
fi

# A folder of the user's that others can read is made private again.
chmod 755 "$P"
run_default
[ "$(mode_of "$P")" = 700 ] && ok "default_folder_made_private" ||
  fail "default_folder_made_private: mode $(mode_of "$P")"

# A symbolic link in its place is refused, and nothing is written where it points.
rm -rf "$P"
mkdir -p "$T/elsewhere"
ln -s "$T/elsewhere" "$P"
run_default
rc=$?
last=$(tail -n 1 "$T/default.out")
want="The work folder $P (in the system's temporary folder) is a symbolic link; remove it or set TMP"
if [ $rc -eq 2 ] && [ "$last" = "$want" ] && [ -z "$(ls -A "$T/elsewhere")" ]; then
  ok "default_folder_symlink_refused"
else
  fail "default_folder_symlink_refused: status $rc, '$last'"
fi
rm -f "$P"

# Another user's folder is refused (needs root to give it away).
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1; then
  mkdir -m 700 "$P"
  chown nobody "$P"
  run_default
  rc=$?
  last=$(tail -n 1 "$T/default.out")
  want="The work folder $P (in the system's temporary folder) belongs to another user; remove it or set TMP"
  [ $rc -eq 2 ] && [ "$last" = "$want" ] && ok "default_folder_of_another_user_refused" ||
    fail "default_folder_of_another_user_refused: status $rc, '$last'"
  rm -rf "$P"
fi

# With XDG_RUNTIME_DIR (a folder of the user's that no one else can enter)
# the work files go to its folder orvik; one that others can enter is not used.
mkdir -m 700 "$T/xdg"
(cd "$T/src" && env -u TMP -u TEMP XDG_RUNTIME_DIR="$T/xdg" TMPDIR="$S" "$ORVIK" -bas held.bas -asm held.asm >/dev/null 2>&1)
[ -f "$T/xdg/orvik/fixedbas.bas" ] && [ "$(mode_of "$T/xdg/orvik")" = 700 ] && ok "runtime_folder" ||
  fail "runtime_folder"
rm -rf "$P"
chmod 755 "$T/xdg"
(cd "$T/src" && env -u TMP -u TEMP XDG_RUNTIME_DIR="$T/xdg" TMPDIR="$S" "$ORVIK" -bas held.bas -asm held.asm >/dev/null 2>&1)
[ -f "$P/fixedbas.bas" ] && ok "open_runtime_folder_not_used" || fail "open_runtime_folder_not_used"
rm -rf "$P"

# Two users in one system temporary folder: after root has compiled, another
# user's compile works too, in a folder of its own, and cannot read root's
# work files (needs root to act as the user nobody).
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null &&
   as_nobody "$ORVIK" -h >/dev/null 2>&1 && as_nobody cat "$INCLUDE/code.inc" >/dev/null 2>&1; then
  U="$T/users"
  mkdir -p "$U/src" "$U/sys"
  chmod 1777 "$U/sys"
  chmod 755 "$T" "$U" "$U/src"
  cp "$T/src/held.bas" "$U/src/held.bas"
  ln -s "$INCLUDE" "$U/src/include"
  chmod 777 "$U/src"
  (cd "$U/src" && env -u TMP -u TEMP -u XDG_RUNTIME_DIR TMPDIR="$U/sys" "$ORVIK" -bas held.bas -asm root.asm >/dev/null 2>&1)
  uid=$(id -u nobody)
  (cd "$U/src" && env -u TMP -u TEMP -u XDG_RUNTIME_DIR TMPDIR="$U/sys" \
     setpriv --reuid=nobody --regid=nogroup --clear-groups "$ORVIK" -bas held.bas -asm user.asm >"$U/user.out" 2>&1)
  rc=$?
  if [ $rc -ne 0 ] || [ ! -s "$U/src/USER.ASM" ]; then
    fail "two_users: the other user's compile ended with $rc: $(tail -n 1 "$U/user.out")"
  elif [ "$(stat -c '%u %a' "$U/sys/orvik-$uid")" != "$uid 700" ]; then
    fail "two_users: the other user's folder is $(stat -c '%u %a' "$U/sys/orvik-$uid")"
  elif as_nobody cat "$U/sys/orvik-0/fixedbas.bas" >/dev/null 2>&1; then
    fail "two_users: the other user can read root's work files"
  else
    ok "two_users"
  fi
  chmod 700 "$T"
fi

# TMP naming a folder that others can write into gets the private folder too.
(cd "$T/src" && TMP="$S" TEMP= "$ORVIK" -bas held.bas -asm held.asm >/dev/null 2>&1)
[ -f "$P/fixedbas.bas" ] && [ ! -e "$S/fixedbas.bas" ] && ok "shared_tmp_gets_private_folder" ||
  fail "shared_tmp_gets_private_folder"

# A folder of the user's that the user's own group may write into (umask
# 002) is used as it is; one that another group may write into is not.
mkdir -p "$T/grp"
chmod 775 "$T/grp"
(cd "$T/src" && TEMP="$T/grp" TMP= "$ORVIK" -bas held.bas -asm held.asm >/dev/null 2>&1)
[ -f "$T/grp/fixedbas.bas" ] && ok "own_group_folder_used" || fail "own_group_folder_used"
other=$(getent group | awk -F: -v g="$(id -g)" '$3 != g { print $3; exit }')
if [ -n "$other" ] && [ "$(id -u)" = 0 ]; then
  mkdir -p "$T/grp2"
  chgrp "$other" "$T/grp2" && chmod 775 "$T/grp2"
  (cd "$T/src" && TEMP="$T/grp2" TMP= "$ORVIK" -bas held.bas -asm held.asm >/dev/null 2>&1)
  [ -f "$T/grp2/orvik-0/fixedbas.bas" ] && [ ! -e "$T/grp2/fixedbas.bas" ] && ok "shared_group_folder_private" ||
    fail "shared_group_folder_private"
fi

# A work file planted as a symbolic link is replaced, not written through.
mkdir -p "$T/own"
printf 'keep\n' > "$T/victim"
ln -s "$T/victim" "$T/own/Code.txt"
(cd "$T/src" && TEMP="$T/own" TMP= "$ORVIK" -bas held.bas -asm held.asm >/dev/null 2>&1)
if [ "$(cat "$T/victim")" = keep ] && [ ! -L "$T/own/Code.txt" ] && [ "$(mode_of "$T/own/Code.txt")" = 600 ]; then
  ok "planted_link_not_followed"
else
  fail "planted_link_not_followed"
fi

[ $failures -eq 0 ] || exit 1
exit 0
