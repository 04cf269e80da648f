#!/usr/bin/env bash
# Builds the Debian packages of a build tree with cpack and checks them:
# each package's file list and dependencies, lintian (no errors and no
# hardening tags; warnings are printed), hardening-check on the programs, the
# AppStream and desktop files, the manual pages, the bash completion, and
# the programs run from the unpacked tree.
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
cli_deb=$(ls "$work"/zentrovar-cli_*.deb 2>/dev/null | head -1)
mpi_deb=$(ls "$work"/zentrovar-mpi_*.deb 2>/dev/null | head -1)
[ -n "$main_deb" ] || { echo "FAIL: no zentrovar .deb in $work"; exit 1; }
[ -n "$cli_deb" ] || { echo "FAIL: no zentrovar-cli .deb in $work"; exit 1; }

# check_files DEB LIST PATH...: each path is in the package; the list is
# kept in LIST.
check_files() {
  local deb=$1 list=$2 path; shift 2
  dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$list"
  for path in "$@"; do
    grep -qx "$path" "$list" || fail "$path is not in $(basename "$deb")"
  done
}
check_files "$main_deb" "$work/main.list" /usr/bin/zentrovar \
  /usr/share/applications/io.quillmar.Zentrovar.desktop \
  /usr/share/metainfo/io.quillmar.Zentrovar.metainfo.xml \
  /usr/share/icons/hicolor/16x16/apps/io.quillmar.Zentrovar.png \
  /usr/share/icons/hicolor/32x32/apps/io.quillmar.Zentrovar.png \
  /usr/share/icons/hicolor/48x48/apps/io.quillmar.Zentrovar.png \
  /usr/share/icons/hicolor/scalable/apps/io.quillmar.Zentrovar.svg \
  /usr/share/man/man1/zentrovar.1.gz /usr/share/man/ja/man1/zentrovar.1.gz \
  /usr/share/doc/zentrovar/copyright /usr/share/doc/zentrovar/changelog.gz
check_files "$cli_deb" "$work/cli.list" /usr/bin/zentrovar-cli \
  /usr/share/man/man1/zentrovar-cli.1.gz /usr/share/man/ja/man1/zentrovar-cli.1.gz \
  /usr/share/bash-completion/completions/zentrovar-cli \
  /usr/share/doc/zentrovar-cli/copyright /usr/share/doc/zentrovar-cli/changelog.gz
# The command line only in its own package; nothing of the build tree or the
# tests, and no MPI in either.
grep -E 'zentrovar-cli' "$work/main.list" && fail "zentrovar-cli files in the window's package"
grep -E 'test|bench/|zentrovar-mpi|/usr/lib' "$work/main.list" "$work/cli.list" &&
  fail "unexpected files in the packages"
grep -E 'zentrovar$|applications|icons|metainfo' "$work/cli.list" &&
  fail "the window's files in the zentrovar-cli package"
for deb in "$main_deb" "$cli_deb"; do
  for field in Maintainer Section Depends Homepage; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field in $(basename "$deb")"
  done
  dpkg-deb -f "$deb" Depends | grep -qi mpi && fail "$(basename "$deb") depends on MPI"
done
main_depends=$(dpkg-deb -f "$main_deb" Depends)
echo "$main_depends" | grep -q 'libqt6widgets6' || fail "the Qt libraries are not among the dependencies"
echo "$main_depends" | grep -q "zentrovar-cli (= $version)" ||
  fail "zentrovar does not depend on zentrovar-cli: $main_depends"
# The window's Japanese texts need a Japanese font: the one run.sh installs.
dpkg-deb -f "$main_deb" Recommends | grep -q 'fonts-ipafont-gothic' ||
  fail "zentrovar does not recommend the Japanese font: $(dpkg-deb -f "$main_deb" Recommends)"
dpkg-deb -f "$cli_deb" Recommends | grep -q 'font' && fail "zentrovar-cli recommends a font"
# The headless package pulls in no Qt and no window.
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
echo "$cli_depends" | grep -qiE 'qt|libgl|libx|zentrovar' && fail "zentrovar-cli depends on: $cli_depends"
echo "$cli_depends" | grep -q 'libstdc++6' || fail "zentrovar-cli lacks its C++ library: $cli_depends"

# The package of zentrovar-mpi, where it is built.
if [ -n "$mpi_deb" ]; then
  check_files "$mpi_deb" "$work/mpi.list" /usr/bin/zentrovar-mpi \
    /usr/share/man/man1/zentrovar-mpi.1.gz /usr/share/man/ja/man1/zentrovar-mpi.1.gz \
    /usr/share/bash-completion/completions/zentrovar-mpi /usr/share/doc/zentrovar-mpi/copyright
  grep -qx /usr/bin/zentrovar-mpi "$work/main.list" "$work/cli.list" &&
    fail "zentrovar-mpi is in another package"
  depends=$(dpkg-deb -f "$mpi_deb" Depends)
  echo "$depends" | grep -q "zentrovar-cli (= $version)" ||
    fail "zentrovar-mpi does not depend on zentrovar-cli: $depends"
  echo "$depends" | grep -qE '(^|, )zentrovar( |,|$)' && fail "zentrovar-mpi depends on the window: $depends"
  echo "$depends" | grep -q "openmpi-bin" || fail "zentrovar-mpi does not depend on the MPI runtime: $depends"
fi
debs=("$main_deb" "$cli_deb")
[ -n "$mpi_deb" ] && debs+=("$mpi_deb")

# lintian: errors fail, warnings are shown; with the informational tags, no
# hardening tag may appear.
for deb in "${debs[@]}"; do
  log=$work/lintian-$(basename "$deb" .deb).log
  lintian -I --fail-on error --tag-display-limit 0 "$deb" 2>&1 | grep -v 'root privileges' | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian reports errors on $(basename "$deb")"
  grep -q 'hardening-' "$log" && fail "lintian reports missing hardening on $(basename "$deb")"
done

# The unpacked tree.
root=$work/root
mkdir -p "$root"
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
# hardening-check on every packaged program: PIE, stack protector, fortified
# functions, RELRO and immediate binding, as Debian's build flags give them.
# (Control-flow protection is not among bookworm's default flags.)
for program in "$root"/usr/bin/*; do
  hardening-check --nocfprotection "$program" >"$work/hardening.log" 2>&1 ||
    { cat "$work/hardening.log"; fail "hardening-check $(basename "$program")"; }
done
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
# Every page wraps within 80 columns with no warning from groff, the Japanese
# ones too, also read from a path that tells man no language (a copy).
mkdir -p "$work/pages"
for page in "$root"/usr/share/man/man1/*.1.gz "$root"/usr/share/man/ja/man1/*.1.gz; do
  copy=$work/pages/$(basename "$(dirname "$(dirname "$page")")")-$(basename "$page")
  cp "$page" "$copy"
  for read in "$page" "$copy"; do
    warnings=$(LANG=C.UTF-8 MANWIDTH=80 man -l "$read" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$read: groff says: $(echo "$warnings" | head -3)"
    width=$(LANG=C.UTF-8 MANWIDTH=80 man -l "$read" 2>/dev/null | LC_ALL=C.UTF-8 wc -L)
    [ "$width" -le 80 ] || fail "$read is rendered $width columns wide"
  done
done
output=$("$root/usr/bin/zentrovar-cli" --version | head -1)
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
check_completion zentrovar-cli "search bench isprime next prev nth stress" ""
check_completion zentrovar-cli "--help --version" "--"
check_completion zentrovar-cli "-h" "-h"
check_completion zentrovar-cli "-h" search -h
check_completion zentrovar-cli "auto none json" search --progress ""
check_completion zentrovar-cli "ifma ifma-emulated" search --kernel i
check_completion zentrovar-cli "--kernel=" bench --k
check_completion zentrovar-cli "--resume --report=" search --r
check_completion zentrovar-cli "ct pt tc" bench --mode ""
check_completion zentrovar-cli "256" bench --bits 2
check_completion zentrovar-cli "low medium high" search --accuracy ""
check_completion zentrovar-cli "--start=" search --s  # search's, not bench's
check_completion zentrovar-cli "--odd-only --output=" search --o
check_completion zentrovar-cli "--part= --progress=" search --p
check_completion zentrovar-cli "--count=" next --c
check_completion zentrovar-cli "--accuracy= -h --help" isprime -
check_completion zentrovar-cli "" search -- --s  # operands only after "--"
check_completion zentrovar-cli "base.json" search --report ""
check_completion zentrovar-cli "--sync --sweep-threads=" bench --s
check_completion zentrovar-cli "--compare= --csv" bench --c
check_completion zentrovar-cli "base.json" bench --compare ""
check_completion zentrovar-cli "base.json notes.txt" search --output ""
check_completion zentrovar-cli "all cycle" stress --mode ""
check_completion zentrovar-cli "sieve,bench" stress --workload "sieve,b"
check_completion zentrovar-cli "--seconds= --stop-on-error" stress --s
check_completion zentrovar-cli "base.json" stress --json ""
if [ -n "$mpi_deb" ]; then
  # The same commands, without what the cluster does not take.
  check_completion zentrovar-mpi "search bench" ""
  check_completion zentrovar-mpi "" search --p
  check_completion zentrovar-mpi "--resume --rank-timeout=" search --r
  check_completion zentrovar-mpi "--sync" bench --s
  check_completion zentrovar-mpi "ct pt tc" bench --mode ""
  check_completion zentrovar-mpi "" search --k  # no --kernel on the cluster
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "package checks passed: $(basename "$main_deb") $(basename "$cli_deb") ${mpi_deb:+$(basename "$mpi_deb")}"
