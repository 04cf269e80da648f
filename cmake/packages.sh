# Sourced by run.sh and test.sh: installs the Debian packages that are missing.
# apt-get runs as root, through sudo otherwise; "apt-get update" runs once,
# before the first install.

zv_apt() {
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get "$@"
  else
    sudo DEBIAN_FRONTEND=noninteractive apt-get "$@"
  fi
}

zv_install_missing() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg -s "$pkg" 2>/dev/null | grep -q '^Status: install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    zv_apt update
    zv_apt install -y --no-install-recommends "${missing[@]}"
  fi
}

# What the program needs to build and run.
ZV_BUILD_PACKAGES=(cmake make g++ pkg-config qt6-base-dev libgl-dev fonts-ipafont-gothic
                   qt6-translations-l10n)
# What the tests and the benchmark need besides.
ZV_TEST_PACKAGES=(libgtest-dev libgmock-dev libgmp-dev libbenchmark-dev dbus desktop-file-utils)
# Reading a saved benchmark result back (zentrovar-cli bench --compare).
ZV_BUILD_PACKAGES+=(nlohmann-json3-dev)
# The reference program of the wheel sieve's measurements
# (zentrovar-wheel-bench runs it beside ours; nothing links it).
ZV_TEST_PACKAGES+=(primesieve)
# Building the Debian package (./run.sh package).
ZV_PACKAGE_PACKAGES=(dpkg-dev file)
# Checking the package in the tests (devscripts: hardening-check).
ZV_TEST_PACKAGES+=("${ZV_PACKAGE_PACKAGES[@]}" lintian fakeroot appstream man-db bash-completion
                   devscripts)
# Running zentrovar-mpi under mpirun in the tests.
ZV_TEST_PACKAGES+=(openmpi-bin libopenmpi-dev)
# The cluster tests' hosts: network namespaces, a bridge and a host name of
# each one's own (ip, unshare, hostname).
ZV_TEST_PACKAGES+=(iproute2 util-linux hostname)
