#!/usr/bin/env bash
# Installs every Debian package the project builds, runs and tests with.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache lld
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-svg-dev
  libsqlite3-dev sqlite3
  libxml2-dev libxml2-utils
  libzip-dev zipcmp zipmerge ziptool
  libicu-dev
  libplist-dev
  libqpdf-dev
  qtkeychain-qt6-dev
  libcpp-httplib-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  locales tzdata xvfb
  xdg-utils dbus-daemon fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# Another installation may hold the package manager's locks: wait for it,
# up to ten minutes, rather than fail.
lock_wait=600

# apt-get update fails at once on a held lock of its lists (the lock
# timeout below serves only the installation), so it is tried again.
update_package_lists() {
  local deadline=$((SECONDS + lock_wait)) said=0 output
  until output="$(LC_ALL=C apt-get update -qq 2>&1)"; do
    if ! grep -q 'Could not get lock' <<<"$output" || ((SECONDS >= deadline)); then
      printf '%s\n' "$output" >&2
      return 1
    fi
    if ((!said)); then
      echo "Waiting for another installation to finish..." >&2
      said=1
    fi
    sleep 5
  done
  [ -z "$output" ] || printf '%s\n' "$output"
}

if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  update_package_lists
  apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout="$lock_wait" "${missing[@]}"
fi

# The suite also runs under a comma-decimal locale, so that one must exist.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
  grep -q '^en_US.UTF-8 UTF-8' /etc/locale.gen || echo 'en_US.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
