# Shared by run.sh and test.sh: install what is missing, then configure and build.
set -euo pipefail

TAVRINE_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev fonts-ipafont
                  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth imagemagick xdotool xclip x11-utils openbox python3
                  libsecret-1-0 desktop-file-utils qt6-translations-l10n)

ensure_packages() {
  local missing=()
  for p in "${TAVRINE_PACKAGES[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# The program's build, shared by run.sh and test.sh so that one tree serves both: optimised, with line
# tables for backtraces and sanitizer reports (full debug information doubles the compile and link time).
TAVRINE_BUILD_OPTIONS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

# configure_and_build DIR [cmake options...]
configure_and_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir"
}
