#!/bin/sh
# test_install.sh BUILD SOURCE [CMAKE [CPACK]]
#
# Installs the built kit into a temporary prefix with `cmake --install` and
# checks what a user gets: the layout of bin/ and lib/orvik/, the library
# texts, the desktop entry and icon, the manual pages, the documentation
# (the README's links hold where it is installed), the copyright file and
# the changelog, `ov --help`; when lintian is installed, the Debian package
# that cpack makes is checked by it too. Then it runs the installed compiler from
# another directory, and, when stubit and dosvm are installed as well,
# compiles examples/hello.bas into an executable and runs it in the installed
# dosvm. Exits 77 (skipped) only when the parts needed to run a program are
# not in the tree yet, after every layout check has passed.
set -u
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$2" && pwd)
CMAKE=${3:-cmake}
CPACK=${4:-cpack}

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
P=$WORK/prefix
APP=$P/lib/orvik
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! "$CMAKE" --install "$BUILD" --prefix "$P" >"$WORK/install.log" 2>&1; then
  cat "$WORK/install.log" >&2
  echo "FAIL: cmake --install failed" >&2
  exit 1
fi

# --- programs -------------------------------------------------------------
present=""
for prog in orvik make ov stubit dosvm; do
  if [ -f "$BUILD/bin/$prog" ] && [ -x "$BUILD/bin/$prog" ]; then
    present="$present $prog"
    if [ -L "$APP/$prog" ] || [ ! -f "$APP/$prog" ] || [ ! -x "$APP/$prog" ]; then
      fail "lib/orvik/$prog is not an installed executable file"
      continue
    fi
    if ldd "$APP/$prog" 2>&1 | grep -q "not found"; then
      fail "lib/orvik/$prog misses shared libraries: $(ldd "$APP/$prog" | grep 'not found')"
    fi
    [ "$prog" = make ] && continue
    link=$P/bin/$prog
    if [ ! -L "$link" ]; then
      fail "bin/$prog is not a symbolic link into lib/orvik"
      continue
    fi
    case $(readlink "$link") in
      /*) fail "bin/$prog points to an absolute path: $(readlink "$link")" ;;
    esac
    if [ "$(readlink -f "$link")" != "$(readlink -f "$APP/$prog")" ]; then
      fail "bin/$prog resolves to $(readlink -f "$link"), not to lib/orvik/$prog"
    fi
  else
    # A program that is not built leaves nothing behind, not even a link.
    for f in "$APP/$prog" "$P/bin/$prog"; do
      if [ -e "$f" ] || [ -L "$f" ]; then fail "${f#"$P"/} installed but $prog is not built"; fi
    done
  fi
done
case " $present " in
  *" orvik "*) ;;
  *) fail "orvik is not built in $BUILD/bin" ;;
esac

# dosvm built against the private copy of the emulator library (in the
# build tree) carries that copy beside it and finds it by its run path; it
# opens it only for a run on the emulator (checked with hello.exe below).
private_unicorn=
if [ -f "$BUILD/bin/dosvm" ] && grep -q '^ORVIK_UNICORN_PRIVATE:INTERNAL=.' "$BUILD/CMakeCache.txt"; then
  private_unicorn=1
  if [ ! -f "$APP/libunicorn.so.2" ]; then
    fail "dosvm uses a private libunicorn.so.2, but lib/orvik/libunicorn.so.2 is not installed"
  elif [ "$(readlink "$APP/libunicorn.so.2")" != private/libunicorn.so.2 ] ||
       [ ! -f "$APP/private/libunicorn.so.2" ] || [ -L "$APP/private/libunicorn.so.2" ]; then
    # A library file straight in lib/orvik makes the package run ldconfig.
    fail "lib/orvik/libunicorn.so.2 is not a link to the file lib/orvik/private/libunicorn.so.2"
  elif ldd "$APP/libunicorn.so.2" 2>&1 | grep -q "not found"; then
    fail "lib/orvik/libunicorn.so.2 misses shared libraries: $(ldd "$APP/libunicorn.so.2" | grep 'not found')"
  fi
  case $(readelf -d "$APP/dosvm" | sed -n 's/.*R[UN]*PATH.*\[\(.*\)\]/\1/p') in
    '$ORIGIN') ;;
    *) fail "the installed dosvm's run path is not \$ORIGIN: $(readelf -d "$APP/dosvm" | grep PATH)" ;;
  esac
fi

# The build driver must not hide the system's make, and bin/ holds only the
# programs a user starts.
if [ -e "$P/bin/make" ] || [ -L "$P/bin/make" ]; then fail "make is installed in bin/"; fi
for f in "$P"/bin/*; do
  [ -e "$f" ] || [ -L "$f" ] || continue
  case " orvik ov stubit dosvm " in
    *" ${f##*/} "*) ;;
    *) fail "unexpected bin/${f##*/}" ;;
  esac
done

# --- library texts --------------------------------------------------------
texts=0
for f in "$SRC"/include/*; do
  [ -f "$f" ] || continue
  name=${f##*/}
  [ "$name" = CMakeLists.txt ] && continue
  texts=$((texts + 1))
  if ! cmp -s "$f" "$APP/include/$name"; then fail "lib/orvik/include/$name differs from include/$name or is missing"; fi
done
if [ -e "$APP/include/CMakeLists.txt" ]; then fail "the build file of include/ is installed"; fi

# --- desktop entry and icon -----------------------------------------------
case " $present " in
  *" ov "*)
    entry=$P/share/applications/orvik-studio.desktop
    icon=$P/share/icons/hicolor/scalable/apps/orvik-studio.svg
    if [ ! -f "$entry" ]; then
      fail "no desktop entry"
    else
      for line in "[Desktop Entry]" "Type=Application" "Name=Orvik Studio" "Exec=ov %F" \
                  "Icon=orvik-studio" "Categories=Development;IDE;"; do
        grep -qxF "$line" "$entry" || fail "the desktop entry lacks the line '$line'"
      done
      # The program and the icon it names are the ones installed.
      exe=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
      [ -x "$P/bin/$exe" ] || fail "the desktop entry starts '$exe', which is not in bin/"
      name=$(sed -n 's/^Icon=//p' "$entry")
      [ "$name.svg" = "${icon##*/}" ] || fail "the desktop entry names icon '$name', not orvik-studio"
      if command -v desktop-file-validate >/dev/null 2>&1; then
        desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
      fi
    fi
    if [ ! -f "$icon" ]; then
      fail "no icon"
    elif command -v xmllint >/dev/null 2>&1; then
      xmllint --noout "$icon" || fail "the icon is not well-formed XML"
      grep -q '<svg ' "$icon" || fail "the icon is not an SVG image"
    fi
    ;;
esac

# --- manual pages ---------------------------------------------------------
for prog in $present; do
  [ "$prog" = make ] && continue
  page=$P/share/man/man1/$prog.1.gz
  if [ ! -f "$page" ]; then
    fail "no manual page share/man/man1/$prog.1.gz"
    continue
  fi
  gzip -t "$page" 2>/dev/null || fail "share/man/man1/$prog.1.gz is not a gzip file"
  upper=$(echo "$prog" | tr a-z A-Z)
  gzip -dc "$page" | grep -q "^\.TH $upper 1 " || fail "share/man/man1/$prog.1.gz is not the page $upper(1)"
  gzip -dc "$page" | grep -q "^\.SH SYNOPSIS" || fail "share/man/man1/$prog.1.gz has no SYNOPSIS"
  if command -v man >/dev/null 2>&1; then
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns about $prog.1: $warnings"
  fi
done
for f in "$P"/share/man/man1/*; do
  [ -e "$f" ] || continue
  name=${f##*/}
  case " $present " in
    *" ${name%.1.gz} "*) ;;
    *) fail "share/man/man1/$name is installed, but ${name%.1.gz} is not built" ;;
  esac
done

# --- documentation, copyright, changelog ----------------------------------
DOC=$P/share/doc/orvik-kit
for f in README.md docs/language.md docs/dosvm.md; do
  cmp -s "$SRC/$f" "$DOC/$f" || fail "share/doc/orvik-kit/$f is missing or differs from $f"
done
# Every link of the README to a file of the kit leads to an installed file.
links=$(grep -o '](\([^)#]*\)' "$DOC/README.md" 2>/dev/null | sed 's/^](//' | grep -v '^[a-z]*:' | sort -u)
[ -n "$links" ] || fail "found no links in the installed README"
for link in $links; do
  [ -f "$DOC/$link" ] || fail "the README links $link, which is not installed beside it"
done
if ! head -n 1 "$DOC/copyright" 2>/dev/null |
     grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/'; then
  fail "share/doc/orvik-kit/copyright is missing or not in the machine-readable format"
fi
grep -q '^Copyright: ' "$DOC/copyright" 2>/dev/null || fail "the copyright file names no copyright"
if [ ! -f "$DOC/changelog.Debian.gz" ]; then
  fail "no share/doc/orvik-kit/changelog.Debian.gz"
elif ! gzip -dc "$DOC/changelog.Debian.gz" 2>/dev/null | head -n 1 | grep -q '^orvik-kit ([0-9.]*-[0-9]*) '; then
  fail "changelog.Debian.gz does not begin with an entry of orvik-kit with a Debian revision"
fi

# --- ov --help: usage, no window ---------------------------------------------
case " $present " in
  *" ov "*)
    help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$P/bin/ov" --help 2>&1)
    status=$?
    if [ "$status" -ne 0 ] || [ "$(echo "$help" | head -n 1)" != "usage: ov [FILE...]" ]; then
      fail "ov --help gave status $status and: $help"
    fi
    ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "$failures layout check(s) failed" >&2
  exit 1
fi
echo "layout: ok (programs:$present; $texts library texts)"

# --- the Debian package, if lintian is there to judge it ------------------
# The faults lintian once found; any error of its own counts as well.
if command -v lintian >/dev/null 2>&1 && command -v "$CPACK" >/dev/null 2>&1 &&
   [ -f "$BUILD/CPackConfig.cmake" ]; then
  if ! "$CPACK" -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/deb" >"$WORK/cpack.log" 2>&1; then
    cat "$WORK/cpack.log" >&2
    echo "FAIL: cpack could not make the package" >&2
    exit 1
  fi
  deb=$(find "$WORK/deb" -maxdepth 1 -name '*.deb' | head -n 1)
  lintian --tag-display-limit 0 "$deb" >"$WORK/lintian.log" 2>&1
  for tag in no-copyright-file debian-changelog-file-missing wrong-name-for-changelog-of-native-package \
             maintainer-address-malformed malformed-contact maintscript-calls-ldconfig \
             postinst-has-useless-call-ldconfig package-has-unnecessary-activation-of-ldconfig-trigger \
             binary-without-manpage extended-description-line-too-long; do
    grep -q ": $tag" "$WORK/lintian.log" && fail "lintian: $(grep ": $tag" "$WORK/lintian.log" | head -n 1)"
  done
  grep '^E: ' "$WORK/lintian.log" | while read -r line; do echo "FAIL: lintian: $line" >&2; done
  grep -q '^E: ' "$WORK/lintian.log" && failures=$((failures + 1))
  [ "$failures" -eq 0 ] || exit 1
  echo "the package: lintian reports none of the listed faults"
else
  echo "lintian or cpack is not installed: the package itself is not checked"
fi

# --- the installed compiler, run from elsewhere ---------------------------
if [ ! -f "$SRC/include/code.inc" ]; then
  echo "skipped: the run-time library texts are not in the source tree yet"
  exit 77
fi

RUN=$WORK/run
mkdir -p "$RUN" "$WORK/temp"
cd "$RUN" || exit 1
# The installed programs only, and the system's tools (nasm, ld).
PATH=$P/bin:/usr/bin:/bin
export PATH
printf '%s\r\n' "' a tiny program for the installed compiler" 'PRINT "from the installed kit"' >tiny.bas
if ! env -u TMP TEMP="$WORK/temp" "$P/bin/orvik" -bas tiny.bas -asm tiny.asm >orvik.out 2>&1; then
  cat orvik.out >&2
  echo "FAIL: the installed orvik failed on a tiny program" >&2
  exit 1
fi
asm=$(find . -maxdepth 1 -iname tiny.asm | head -n 1)
if [ -z "$asm" ]; then
  cat orvik.out >&2
  echo "FAIL: the installed orvik wrote no assembly file" >&2
  exit 1
fi
# The output holds the program's own text and the library's first line.
first=$(grep -m 1 -v '^[[:space:]]*$' "$SRC/include/code.inc" | tr -d '\r')
grep -qF "from the installed kit" "$asm" || fail "the assembly output lacks the program's string"
tr -d '\r' <"$asm" | grep -qxF "$first" || fail "the assembly output lacks the library text of code.inc ('$first')"
[ -e "$RUN/include" ] && fail "the compiler made an include/ in the current directory"
[ "$failures" -eq 0 ] || exit 1
echo "installed orvik: ok"

for prog in stubit dosvm; do
  case " $present " in
    *" $prog "*) ;;
    *)
      echo "skipped: $prog is not built yet, so hello.bas is not run"
      exit 77
      ;;
  esac
done

cp "$SRC/examples/hello.bas" hello.bas
if ! env -u TMP TEMP="$WORK/temp" "$P/bin/orvik" -bas hello.bas -asm hello.asm -exe hello.exe >hello.out 2>&1; then
  cat hello.out >&2
  echo "FAIL: the installed orvik could not make hello.exe" >&2
  exit 1
fi
exe=$(find . -maxdepth 1 -iname hello.exe | head -n 1)
if [ -z "$exe" ]; then
  cat hello.out >&2
  echo "FAIL: no hello.exe" >&2
  exit 1
fi
"$P/bin/dosvm" --timeout 20 "$exe" >run.out 2>&1
status=$?
if [ "$status" -ne 0 ] || ! tr -d '\r' <run.out | grep -qx 'Hello, world!'; then
  cat run.out >&2
  echo "FAIL: the installed dosvm did not print 'Hello, world!' (status $status)" >&2
  exit 1
fi
echo "hello.exe in the installed dosvm: ok"

# On the emulator, the installed dosvm opens the emulator library beside it.
if [ -n "$private_unicorn" ]; then
  LD_DEBUG=libs "$P/bin/dosvm" --engine unicorn --timeout 20 "$exe" >run.out 2>libs.out
  status=$?
  if [ "$status" -ne 0 ] || ! tr -d '\r' <run.out | grep -qx 'Hello, world!'; then
    cat run.out >&2
    echo "FAIL: the installed dosvm did not print 'Hello, world!' on the emulator (status $status)" >&2
    exit 1
  fi
  if ! grep -q "calling init: $APP/libunicorn.so.2\$" libs.out; then
    echo "FAIL: the installed dosvm did not open lib/orvik/libunicorn.so.2: $(grep 'init:.*unicorn' libs.out)" >&2
    exit 1
  fi
  echo "the emulator library beside the installed dosvm: ok"
fi
