#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts the program.
# With arguments, runs the command-line front end with them instead:
#   ./run.sh                 the window
#   ./run.sh bench --mode tc the command-line front end
#   ./run.sh package         builds the Debian package(s) and prints their paths
set -euo pipefail
cd "$(dirname "$0")"
# The window needs a display; say so before building, where Qt would only
# abort after it (a shell over SSH, a container, a server).
if [ "$#" -eq 0 ] && [ -z "${DISPLAY-}" ] && [ -z "${WAYLAND_DISPLAY-}" ] &&
  [ -z "${QT_QPA_PLATFORM-}" ]; then
  cat >&2 <<'MESSAGE'
run.sh: the window needs a display, and there is none here (DISPLAY and
WAYLAND_DISPLAY are unset). The command line runs the same search and
benchmark without one, for example:
  ./run.sh search --start 1000000 --count 5000
  ./run.sh bench --mode tc --target 10
  ./run.sh --help
MESSAGE
  exit 1
fi
. cmake/packages.sh
zv_install_missing "${ZV_BUILD_PACKAGES[@]}"
if [ "${1-}" = "package" ]; then
  zv_install_missing "${ZV_PACKAGE_PACKAGES[@]}"
fi

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZENTROVAR_TESTS=OFF -DZENTROVAR_BENCH=OFF >/dev/null
cmake --build build-release --parallel "$(nproc)" >/dev/null

if [ "${1-}" = "package" ]; then
  rm -f build-release/*.deb
  if ! (cd build-release && cpack -G DEB >cpack.log 2>&1); then
    cat build-release/cpack.log >&2
    exit 1
  fi
  ls "$PWD"/build-release/*.deb
  exit 0
fi
if [ "$#" -gt 0 ]; then
  if [ -x build-release/cli/zentrovar-cli ]; then
    exec build-release/cli/zentrovar-cli "$@"
  fi
  echo "The command-line front end is not built yet." >&2
  exit 2
fi
if [ -x build-release/shell/zentrovar ]; then
  exec build-release/shell/zentrovar
fi
echo "Built; the window is not there yet."
