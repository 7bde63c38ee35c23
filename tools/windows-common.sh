# Shared by the Windows build scripts (sourced, not run).
# Everything built for Windows is kept outside the clone, keyed by version,
# so a second run and a second clone reuse it.
RAVKIT_WINDOWS_CACHE=${RAVKIT_WINDOWS_CACHE:-$HOME/.cache/ravkit-windows}
RAVKIT_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
RAVKIT_TOOLCHAIN=$RAVKIT_ROOT/cmake/mingw-w64-x86_64.cmake
mkdir -p "$RAVKIT_WINDOWS_CACHE"

# The Debian source version behind an installed binary package, so the
# Windows build uses the very library version the native build uses.
source_version() {
  dpkg-query -W -f='${source:Version}' "$1"
}

source_name() {
  dpkg-query -W -f='${source:Package}' "$1"
}

# Fetches and unpacks a Debian source package into DIR with a private apt
# source list: the machine's own apt configuration is left untouched.
fetch_debian_source() {
  local package=$1 version=$2 dir=$3
  local apt=$RAVKIT_WINDOWS_CACHE/apt
  # shellcheck disable=SC1091
  local suite; suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  mkdir -p "$apt/lists/partial" "$apt/sources.list.d"
  cat > "$apt/sources.list" <<LIST
deb-src http://deb.debian.org/debian $suite main
deb-src http://deb.debian.org/debian $suite-updates main
deb-src http://deb.debian.org/debian-security $suite-security main
LIST
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list"
              -o "Dir::Etc::SourceParts=$apt/sources.list.d"
              -o "Dir::State::Lists=$apt/lists"
              -o "APT::Sandbox::User=root")
  if ! ls "$apt/lists/"*Sources* >/dev/null 2>&1; then
    apt-get "${opts[@]}" update -qq
  fi
  local work; work=$(mktemp -d "$RAVKIT_WINDOWS_CACHE/src.XXXXXX")
  # A security update may not be on the mirror yet: the suite's own
  # release of the same upstream version is then the nearest there is.
  if ! (cd "$work" && apt-get "${opts[@]}" source -qq "$package=$version" >/dev/null 2>&1); then
    echo "windows: $package $version is not on the mirror; using $suite's own release" >&2
    rm -rf "${work:?}"/*
    (cd "$work" && apt-get "${opts[@]}" source -qq "$package/$suite" >/dev/null)
  fi
  local unpacked; unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n1)
  rm -rf "$dir"
  mv "$unpacked" "$dir"
  rm -rf "$work"
}
