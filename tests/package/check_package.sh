#!/usr/bin/env bash
# Builds the Debian packages of a build tree with cpack and checks them:
# the file list, lintian (no errors; warnings are printed), the AppStream
# and desktop files, the manual pages, the bash completion, and the
# programs run from the unpacked tree.
#   check_package.sh BUILD_DIR WORK_DIR VERSION
set -uo pipefail
build=$1 work=$2 version=$3
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

rm -rf "$work" && mkdir -p "$work"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
main_deb=$(ls "$work"/zentrovar_*.deb 2>/dev/null | head -1)
mpi_deb=$(ls "$work"/zentrovar-mpi_*.deb 2>/dev/null | head -1)
[ -n "$main_deb" ] || { echo "FAIL: no zentrovar .deb in $work"; exit 1; }

# The file list of the main package.
dpkg-deb -c "$main_deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/main.list"
for path in /usr/bin/zentrovar /usr/bin/zentrovar-cli \
    /usr/share/applications/io.quillmar.Zentrovar.desktop \
    /usr/share/metainfo/io.quillmar.Zentrovar.metainfo.xml \
    /usr/share/icons/hicolor/16x16/apps/io.quillmar.Zentrovar.png \
    /usr/share/icons/hicolor/32x32/apps/io.quillmar.Zentrovar.png \
    /usr/share/icons/hicolor/48x48/apps/io.quillmar.Zentrovar.png \
    /usr/share/icons/hicolor/scalable/apps/io.quillmar.Zentrovar.svg \
    /usr/share/man/man1/zentrovar.1.gz /usr/share/man/man1/zentrovar-cli.1.gz \
    /usr/share/man/ja/man1/zentrovar.1.gz /usr/share/man/ja/man1/zentrovar-cli.1.gz \
    /usr/share/bash-completion/completions/zentrovar-cli \
    /usr/share/doc/zentrovar/copyright /usr/share/doc/zentrovar/changelog.gz; do
  grep -qx "$path" "$work/main.list" || fail "$path is not in $(basename "$main_deb")"
done
# Nothing of the build tree or the tests, and no MPI in the desktop package.
grep -E 'test|bench/|zentrovar-mpi|/usr/lib' "$work/main.list" && fail "unexpected files in the main package"
dpkg-deb -f "$main_deb" Depends | grep -qi mpi && fail "the main package depends on MPI"
for field in Maintainer Section Depends; do
  [ -n "$(dpkg-deb -f "$main_deb" "$field")" ] || fail "no $field in $(basename "$main_deb")"
done
dpkg-deb -f "$main_deb" Depends | grep -q 'libqt6widgets6' || fail "the Qt libraries are not among the dependencies"

# The package of zentrovar-mpi, where it is built.
if [ -n "$mpi_deb" ]; then
  dpkg-deb -c "$mpi_deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/mpi.list"
  for path in /usr/bin/zentrovar-mpi /usr/share/man/man1/zentrovar-mpi.1.gz \
      /usr/share/man/ja/man1/zentrovar-mpi.1.gz /usr/share/bash-completion/completions/zentrovar-mpi \
      /usr/share/doc/zentrovar-mpi/copyright; do
    grep -qx "$path" "$work/mpi.list" || fail "$path is not in $(basename "$mpi_deb")"
  done
  grep -qx /usr/bin/zentrovar-mpi "$work/main.list" && fail "zentrovar-mpi is in the main package"
  depends=$(dpkg-deb -f "$mpi_deb" Depends)
  echo "$depends" | grep -q "zentrovar (= $version)" || fail "zentrovar-mpi does not depend on zentrovar: $depends"
  echo "$depends" | grep -q "openmpi-bin" || fail "zentrovar-mpi does not depend on the MPI runtime: $depends"
fi

# lintian: errors fail, warnings are shown.
for deb in "$main_deb" $mpi_deb; do
  lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1 | grep -v 'root privileges' | tee "$work/lintian.log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian reports errors on $(basename "$deb")"
done

# The unpacked tree.
root=$work/root
mkdir -p "$root"
for deb in "$main_deb" $mpi_deb; do dpkg-deb -x "$deb" "$root"; done
appstreamcli validate --no-net "$root/usr/share/metainfo/io.quillmar.Zentrovar.metainfo.xml" ||
  fail "appstreamcli validate"
desktop-file-validate "$root/usr/share/applications/io.quillmar.Zentrovar.desktop" ||
  fail "desktop-file-validate"
for page in "$root"/usr/share/man/man1/*.1.gz "$root"/usr/share/man/ja/man1/*.1.gz; do
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>&1)
  echo "$text" | grep -q 'EXIT STATUS\|終了ステータス' || fail "$page has no exit status"
  echo "$text" | grep -q 'Zentrovar.conf' || fail "$page does not name the settings file"
  echo "$text" | grep -q 'EXAMPLES\|例' || fail "$page has no examples"
done
output=$("$root/usr/bin/zentrovar-cli" --version)
[ "$output" = "zentrovar-cli (Zentrovar) $version" ] || fail "zentrovar-cli --version says: $output"
"$root/usr/bin/zentrovar-cli" bench --mode ct --target 20 --tests 1 --threads 1 --json |
  grep -q '"schema_version":1' || fail "the packaged zentrovar-cli does not run a benchmark"

# The completion, as bash-completion would load it for the command line
# "zentrovar-cli ${words[@]}" with the cursor after the last word.
completions() {
  local program=$1; shift
  bash -c '
    . /usr/share/bash-completion/bash_completion
    . "$1"; program=$2; shift 2
    COMP_WORDS=("$program" "$@"); COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
    COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE}
    # compopt only works inside a real completion
    compopt() { :; }
    _zentrovar_cli "$program" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    echo "${COMPREPLY[*]}"' _ "$root/usr/share/bash-completion/completions/$program" "$program" "$@"
}
# check_completion PROGRAM EXPECTED WORD...
check_completion() {
  local program=$1 expected=$2; shift 2
  local got
  got=$(cd "$work/files" && completions "$program" "$@")
  [ "$got" = "$expected" ] || fail "completion of '$program $*': '$got', expected '$expected'"
}
mkdir -p "$work/files" && touch "$work/files/base.json" "$work/files/notes.txt"
check_completion zentrovar-cli "bench" "b"
check_completion zentrovar-cli "--help --version" "--"
check_completion zentrovar-cli "ct pt tc" bench --mode ""
check_completion zentrovar-cli "256" bench --bits 2
check_completion zentrovar-cli "low medium high" search --accuracy ""
check_completion zentrovar-cli "--start=" search --s  # search's, not bench's
check_completion zentrovar-cli "--odd-only --output=" search --o
check_completion zentrovar-cli "--part=" search --p
check_completion zentrovar-cli "--sync --sweep-threads=" bench --s
check_completion zentrovar-cli "base.json" bench --compare ""
check_completion zentrovar-cli "base.json notes.txt" search --output ""
if [ -n "$mpi_deb" ]; then
  # The same commands, without what the cluster does not take.
  check_completion zentrovar-mpi "search bench" ""
  check_completion zentrovar-mpi "" search --p
  check_completion zentrovar-mpi "--sync" bench --s
  check_completion zentrovar-mpi "ct pt tc" bench --mode ""
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "package checks passed: $(basename "$main_deb") ${mpi_deb:+$(basename "$mpi_deb")}"
