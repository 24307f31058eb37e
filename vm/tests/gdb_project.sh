# Sourced by the gdb scripts of this folder: the two-file project of
# gdb_source/ and the start of dosvm under --gdb.

# build_project BIN DIR: copies the project's sources into the current
# directory and builds two.exe (and two.elf) from them with make -g.
build_project() {
  cp -r "$2/Main.bas" "$2/Sub" . || return 1
  printf 'Orvik Studio Project File\r\n100\r\n1024\r\n[Basic Files]\r\n%s\r\n%s\r\n' \
    "$PWD/Main.bas" "$PWD/Sub/Lib.bas" > two.ovp
  "$1/make" -project two.ovp two.exe "$1" -g > make.out 2>&1 || { echo "FAIL: make"; cat make.out; return 1; }
}

# port_of ERRFILE PID: waits (up to 20 s) for dosvm's line naming its port
# in ERRFILE and sets `port`; false, with dosvm PID ended, when none came.
port_of() {
  port=
  for _ in $(seq 200); do
    port=$(sed -n 's/^dosvm: waiting for gdb on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$1")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "FAIL: dosvm does not wait for gdb"
  kill "$2"
  return 1
}
