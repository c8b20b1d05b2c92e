#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need; does nothing when all are present.
# dpkg-dev and file let CPack list the .deb's library dependencies (cpack -G DEB); the virtual X server and
# xdotool are in the normal list, for the recorded-session test, and systemd for the installed-tree test's
# check of the backend's user unit (systemd-analyze). With --window-bench, also GNU time for
# bench/window_bench.sh; with --fuzz or --sanitize, clang with libFuzzer and the sanitizer runtimes
# (scripts/fuzz.sh, scripts/sanitize.sh); with --web, emscripten, the font subsetter and chromium for the
# web build and its browser tests (scripts/build-web.sh, scripts/test.sh).
set -euo pipefail
packages=(
  cmake g++ make pkg-config clang-format
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  nlohmann-json3-dev libssl-dev libcurl4-openssl-dev
  libcpp-httplib-dev libsqlite3-dev zlib1g-dev openssl
  libgtest-dev libgmock-dev libbenchmark-dev dpkg-dev file
  sox libsox-fmt-base fonts-dejavu-core fonts-wqy-microhei fonts-comfortaa fonts-mplus
  xvfb xdotool python3 systemd
)
window_bench_packages=(time)
clang_packages=(clang-14 libclang-rt-14-dev)
web_packages=(emscripten fonttools chromium nodejs)
case "${1:-}" in
  --window-bench) packages+=("${window_bench_packages[@]}") ;;
  --fuzz|--sanitize) packages+=("${clang_packages[@]}") ;;
  --web) packages+=("${web_packages[@]}") ;;
esac
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "error: packages missing (${missing[*]}) and neither root nor sudo is available" >&2
  exit 1
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
