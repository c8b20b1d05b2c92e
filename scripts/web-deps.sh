#!/usr/bin/env bash
# Builds the web build's C/C++ libraries (SDL2, SDL2_image, SDL2_mixer, SDL2_ttf, FreeType, zlib and
# OpenSSL's libcrypto) for WebAssembly from Debian's source packages, with Debian's emscripten, as static
# libraries in one install prefix, and prints that prefix as its last line:
#   prefix=$(scripts/web-deps.sh | tail -1)
# usage: scripts/web-deps.sh [-j N] [CACHE]   (CACHE defaults to <repo>/build-web/deps)
# The prefix is CACHE/wasm32-emscripten-<emscripten version>; each library's stamp in its .stamps/ says
# which Debian version it was built from, with which recipe, so a second run builds nothing and needs no
# network, and a changed pin (below) or recipe rebuilds that library and the ones built on it.
# emscripten's ports (-sUSE_SDL=2 and the like) are never used: they download, and Debian's emscripten
# has a frozen, prebuilt sysroot cache, so asking for one fails.
set -euo pipefail

# The pins: Debian source package and its exact Debian version, in build order. The archive must have
# that version (apt-cache showsrc PACKAGE); when it moves on, change the version here.
pins=(
  "zlib           1:1.2.13.dfsg-1+deb12u1"
  "openssl        3.0.22-1~deb12u2"
  "freetype       2.12.1+dfsg-5+deb12u4"
  "libsdl2        2.26.5+dfsg-1"
  "libsdl2-image  2.6.3+dfsg-1"
  "libsdl2-mixer  2.6.2+dfsg-2"
  "libsdl2-ttf    2.20.1+dfsg-2"
)
# What each library is built on: a rebuild of any of these rebuilds it too, after them.
declare -A built_on=(
  [libsdl2-image]="libsdl2"
  [libsdl2-mixer]="libsdl2"
  [libsdl2-ttf]="libsdl2 freetype"
)
# Debian packages the build itself needs (bzip2 unpacks zlib's tarball, patch applies Debian's patches).
host_packages=(emscripten dpkg-dev cmake make perl xz-utils bzip2 patch)
deb_src_file=/etc/apt/sources.list.d/pimoly-deb-src.sources

say() { echo "web-deps: $*" >&2; }
die() { echo "web-deps: error: $*" >&2; exit 1; }

jobs=$(nproc)
cache=
while [ $# -gt 0 ]; do
  case "$1" in
    -j) [ $# -ge 2 ] || die "-j needs a number"; jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 0 ;;
    -*) die "unknown option $1 (usage: scripts/web-deps.sh [-j N] [CACHE])" ;;
    *) [ -z "$cache" ] || die "only one CACHE folder may be given"; cache=$1; shift ;;
  esac
done
case "$jobs" in ''|*[!0-9]*|0) die "-j wants a positive number, not '$jobs'" ;; esac
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache=${cache:-$repo/build-web/deps}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
# One run at a time on a cache: a second waits for the first, then finds its libraries built.
exec 9>"$cache/.lock"
if ! flock -n 9; then
  say "waiting for another web-deps.sh run on $cache"
  flock 9
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  as_root=(false)
fi
apt_root() {
  [ "${as_root[*]}" != false ] || die "apt-get needs root, and neither root nor sudo is available"
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "$@"
}
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# --- Host tools -------------------------------------------------------------------------------------
missing=()
for p in "${host_packages[@]}"; do installed "$p" || missing+=("$p"); done
apt_updated=
if [ ${#missing[@]} -gt 0 ]; then
  say "installing: ${missing[*]}"
  apt_root apt-get update -qq
  apt_updated=1
  apt_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# Debian's emcc loads Debian's acorn through NODE_PATH. Its sysroot cache (/usr/share/emscripten/cache)
# is prebuilt and frozen: an EM_CACHE elsewhere would be empty and every compile would fail, so the
# libraries are built against Debian's, as the game is.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
unset EM_CACHE
emscripten_version=$(dpkg-query -W -f='${Version}' emscripten)
upstream=${emscripten_version#*:}
upstream=${upstream%%[~+-]*}
prefix=$cache/wasm32-emscripten-$upstream
stamps=$prefix/.stamps
src_root=$cache/src
downloads=$cache/downloads
logs=$cache/logs
mkdir -p "$prefix" "$stamps" "$src_root" "$downloads" "$logs"

# --- The recipes --------------------------------------------------------------------------------------
# Each build_PKG runs in the package's unpacked source ($src), builds in $bld and installs into $stage
# (DESTDIR-style: files land in $stage$prefix), from which they are copied into the prefix.
cmake_common=(
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_INSTALL_LIBDIR=lib
  -DCMAKE_FIND_ROOT_PATH="$prefix"
  -DCMAKE_PREFIX_PATH="$prefix"
  -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
)
cmake_build() {
  emcmake cmake -S "$src" -B "$bld" -G "Unix Makefiles" "${cmake_common[@]}" "$@"
  cmake --build "$bld" -j "$jobs"
  DESTDIR=$stage cmake --install "$bld"
}

# One library's whole build, in a subshell of its own: unpack, then its recipe.
build_job() {
  local pkg=$1
  local dsc=$downloads/${pkg}_${version[$pkg]#*:}.dsc
  src=$src_root/$pkg bld=$cache/build/$pkg stage=$cache/stage/$pkg
  rm -rf "$src" "$bld" "$stage"
  mkdir -p "$bld" "$stage"
  dpkg-source --no-copy -x "$dsc" "$src"  # checks the files against the .dsc, applies Debian's patches
  "build_$pkg"
}

build_zlib() {
  cp -a "$src/." "$bld/"
  cd "$bld"
  CFLAGS="-O2" emconfigure ./configure --static --prefix="$prefix"
  emmake make -j "$jobs" libz.a
  emmake make install DESTDIR="$stage"
}

build_openssl() {
  cd "$bld"
  # libcrypto for EVP AES; no assembler, threads, sockets, engines, TLS or tests.
  CC=emcc AR=emar RANLIB=emranlib perl "$src/Configure" linux-generic32 no-asm no-threads no-shared \
    no-dso no-engine no-tests no-ssl no-tls no-dtls no-sock no-ui-console no-afalgeng \
    --prefix="$prefix" --libdir=lib
  make -j "$jobs" build_libs CROSS_COMPILE=
  make install_dev DESTDIR="$stage" CROSS_COMPILE=
}

build_freetype() {
  # FT_DISABLE_ZLIB only stops FreeType from using a system zlib: it then compiles its own copy into
  # ftgzip.c.o, whose zcalloc, zcfree and inflate_copyright are global and clash with libz.a when a
  # program links both. Without gzip support (only .pcf.gz-style fonts need it) there is no copy.
  local opt=$src/include/freetype/config/ftoption.h
  grep -q '^#define FT_CONFIG_OPTION_USE_ZLIB$' "$opt"
  sed -i 's|^#define FT_CONFIG_OPTION_USE_ZLIB$|/* #define FT_CONFIG_OPTION_USE_ZLIB (off: scripts/web-deps.sh) */|' "$opt"
  cmake_build -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_libsdl2() {
  # Single-threaded, as the game's web build is (no -pthread).
  cmake_build -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL_PTHREADS=OFF \
    -DSDL_CCACHE=OFF -DSDL2_DISABLE_UNINSTALL=ON -DSDL_WERROR=OFF
}

sdl2_dir() { echo "-DSDL2_DIR=$prefix/lib/cmake/SDL2"; }  # ours, not the sysroot's port stub

build_libsdl2-image() {
  local off=() f
  # 2.6.3's package config looks for libjpeg and libpng even when stb_image decodes JPEG and PNG
  # (and fails without them): it should only with neither the stb, WIC nor ImageIO backend.
  patch -d "$src" -p1 --forward <<'PATCH'
--- a/SDL2_imageConfig.cmake.in
+++ b/SDL2_imageConfig.cmake.in
@@ -48,7 +48,8 @@
     find_dependency(libavif @LIBAVIF_MINIMUM_VERSION@)
 endif()
 
-if(SDL2IMAGE_JPG AND NOT SDL2IMAGE_VENDORED AND NOT TARGET JPEG::JPEG)
+if(SDL2IMAGE_JPG AND NOT SDL2IMAGE_VENDORED AND NOT TARGET JPEG::JPEG
+   AND NOT (SDL2IMAGE_BACKEND_STB OR SDL2IMAGE_BACKEND_WIC OR SDL2IMAGE_BACKEND_IMAGEIO))
     find_dependency(JPEG)
 endif()
 
@@ -57,7 +58,8 @@
     find_dependency(libjxl)
 endif()
 
-if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED AND NOT TARGET PNG::PNG)
+if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED AND NOT TARGET PNG::PNG
+   AND NOT (SDL2IMAGE_BACKEND_STB OR SDL2IMAGE_BACKEND_WIC OR SDL2IMAGE_BACKEND_IMAGEIO))
     find_dependency(PNG)
 endif()
 
PATCH
  for f in AVIF BMP GIF JXL LBM PCX PNM QOI TGA TIF WEBP XCF XPM XV; do off+=("-DSDL2IMAGE_$f=OFF"); done
  cmake_build "$(sdl2_dir)" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON \
    -DSDL2IMAGE_SVG=ON "${off[@]}" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF
}

build_libsdl2-mixer() {
  cmake_build "$(sdl2_dir)" -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF
}

build_libsdl2-ttf() {
  cmake_build "$(sdl2_dir)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
}

# --- What is to be built ------------------------------------------------------------------------------
declare -A version key
order=()
for row in "${pins[@]}"; do
  read -r pkg ver <<<"$row"
  order+=("$pkg")
  version[$pkg]=$ver
done
# A library's key names its version, emscripten's, its recipe and the keys of what it is built on.
recipe_common=$(declare -f cmake_build sdl2_dir build_job; printf '%s\n' "${cmake_common[@]}")
for pkg in "${order[@]}"; do
  k="$pkg ${version[$pkg]}; emscripten $emscripten_version; recipe $( (declare -f "build_$pkg"
    echo "$recipe_common") | sha256sum | cut -c1-16)"
  for dep in ${built_on[$pkg]:-}; do k+="; on ${key[$dep]}"; done
  key[$pkg]=$k
done
stamp_of() { local v=${version[$1]}; echo "$stamps/$1_${v#*:}"; }  # no epoch, as in Debian's file names

todo=()
for pkg in "${order[@]}"; do
  if [ -f "$(stamp_of "$pkg")" ] && [ "$(cat "$(stamp_of "$pkg")")" = "${key[$pkg]}" ]; then
    say "$pkg ${version[$pkg]} cached"
  else
    todo+=("$pkg")
  fi
done
if [ ${#todo[@]} -eq 0 ]; then
  echo "$prefix"
  exit 0
fi

# --- deb-src entries for the archives apt already uses -------------------------------------------------
# Every enabled 'deb' entry of a Debian archive (a debian.org host) without its 'deb-src' gets one in
# $deb_src_file, in deb822 form, from both deb822 (.sources) and one-line (.list) sources.
derive_deb_src() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    if [ ! -f "$f" ] || [ "$f" = "$deb_src_file" ]; then continue; fi
    awk '
      function debian_host(u,  h) {
        h = u; sub(/^[A-Za-z0-9+.-]+:\/\//, "", h); sub(/\/.*$/, "", h); sub(/^.*@/, "", h); sub(/:.*$/, "", h)
        return tolower(h) ~ /(^|\.)debian\.org$/
      }
      function flush(  i) {
        if (n && enabled && has_deb && !has_src && debian) {
          print "Types: deb-src"
          for (i = 1; i <= n; i++) print lines[i]
          print ""
        }
        n = 0; enabled = 1; has_deb = has_src = debian = 0; skip = 0
      }
      BEGIN { enabled = 1 }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { if (!skip) lines[++n] = $0; next }
      {
        name = tolower($0); sub(/:.*/, "", name)
        value = $0; sub(/^[^:]*:[ \t]*/, "", value)
        nw = split(value, w, /[ \t]+/)
        skip = (name == "types" || name == "enabled" || name ~ /^architectures/)
        if (name == "types") for (i = 1; i <= nw; i++) { if (w[i] == "deb") has_deb = 1; if (w[i] == "deb-src") has_src = 1 }
        if (name == "enabled" && tolower(value) ~ /^no/) enabled = 0
        if (name == "uris") for (i = 1; i <= nw; i++) if (debian_host(w[i])) debian = 1
        if (!skip) lines[++n] = $0
      }
      END { flush() }
    ' "$f"
  done
  local lists=()
  [ -f /etc/apt/sources.list ] && lists+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list; do [ -f "$f" ] && lists+=("$f"); done
  [ ${#lists[@]} -eq 0 ] && return 0
  awk '
    function debian_host(u,  h) {
      h = u; sub(/^[A-Za-z0-9+.-]+:\/\//, "", h); sub(/\/.*$/, "", h); sub(/^.*@/, "", h); sub(/:.*$/, "", h)
      return tolower(h) ~ /(^|\.)debian\.org$/
    }
    {
      sub(/#.*/, "")
      if ($1 != "deb" && $1 != "deb-src") next
      type = $1; opts = ""; i = 2
      if ($2 ~ /^\[/) {
        while (i <= NF) { opts = opts " " $i; if ($i ~ /\]$/) { i++; break } i++ }
        gsub(/[\[\]]/, "", opts)
      }
      uri = $i; suite = $(i + 1); comps = ""
      for (j = i + 2; j <= NF; j++) comps = comps (comps == "" ? "" : " ") $j
      id = uri " " suite
      if (type == "deb-src") { have[id] = 1; next }
      if (!debian_host(uri) || (id in want)) next
      want[id] = 1; order[++n] = id; c[id] = comps
      signed[id] = ""; trusted[id] = ""
      m = split(opts, o, /[ \t]+/)
      for (k = 1; k <= m; k++) {
        if (o[k] ~ /^signed-by=/) { signed[id] = substr(o[k], 11) }
        if (o[k] ~ /^trusted=/) { trusted[id] = substr(o[k], 9) }
      }
    }
    END {
      for (k = 1; k <= n; k++) {
        id = order[k]; if (id in have) continue
        split(id, p, " ")
        print "Types: deb-src"; print "URIs: " p[1]; print "Suites: " p[2]
        if (c[id] != "") print "Components: " c[id]
        if (signed[id] != "") print "Signed-By: " signed[id]
        if (trusted[id] != "") print "Trusted: " trusted[id]
        print ""
      }
    }
  ' "${lists[@]}"
}

ensure_deb_src() {
  local body tmp
  body=$(derive_deb_src)
  if [ -z "$body" ]; then
    if [ -f "$deb_src_file" ]; then return 0; fi
    # shellcheck disable=SC2016  # $(CREATED_BY) is apt's format field, not the shell's
    if apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources; then return 0; fi
    die "apt's sources have no Debian archive (a debian.org host) to add deb-src entries for; add them yourself"
  fi
  tmp=$(mktemp)
  { echo "# Written by scripts/web-deps.sh: the source packages of the Debian archives that apt uses."
    echo
    printf '%s\n' "$body"; } >"$tmp"
  if [ -f "$deb_src_file" ] && cmp -s "$tmp" "$deb_src_file"; then
    rm -f "$tmp"
    return 0
  fi
  say "writing $deb_src_file"
  apt_root install -m 644 "$tmp" "$deb_src_file"
  rm -f "$tmp"
  apt_root apt-get update -qq
  apt_updated=1
}

archive_versions() { apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u; }

check_pins() {
  local pkg bad=() listed
  for pkg in "${fetch[@]}"; do
    archive_versions "$pkg" | grep -qxF "${version[$pkg]}" || bad+=("$pkg")
  done
  if [ ${#bad[@]} -gt 0 ] && [ -z "$apt_updated" ]; then
    say "refreshing apt's lists (no ${bad[*]} at the pinned version in them)"
    apt_root apt-get update -qq
    apt_updated=1
    check_pins
    return
  fi
  for pkg in "${bad[@]}"; do
    listed=$(archive_versions "$pkg" | paste -sd ' ')
    say "$pkg: pinned ${version[$pkg]}, but the archive has: ${listed:-none}"
  done
  [ ${#bad[@]} -eq 0 ] || die "the archive's versions differ from the pins; change the table at the top of $0"
}


# --- Fetch, unpack, build, install ---------------------------------------------------------------------
# The downloads come first, one at a time; then every library whose own libraries are in the prefix
# builds at once with the others (SDL2's configure step runs some 300 checks one after another, so
# it overlaps OpenSSL's compile), each into a staging folder of its own, from which this shell copies
# it into the prefix. After a rebuild of a library, what is built on it is rebuilt too (its key changed).
# A source package fetched once is kept (and checked by dpkg-source against its .dsc when unpacked), so
# a rebuild of it needs neither apt nor the network.
fetched_mark() { local v=${version[$1]}; echo "$downloads/$1_${v#*:}.fetched"; }
fetch=()
for pkg in "${todo[@]}"; do
  : >"$logs/$pkg.log"
  [ -f "$(fetched_mark "$pkg")" ] || fetch+=("$pkg")
done
if [ ${#fetch[@]} -gt 0 ]; then
  ensure_deb_src
  check_pins
  for pkg in "${fetch[@]}"; do
    ver=${version[$pkg]}
    log=$logs/$pkg.log
    say "$pkg $ver: fetching the source package"
    if ! (cd "$downloads" && apt-get source --download-only --only-source "$pkg=$ver") >>"$log" 2>&1 \
        || [ ! -f "$downloads/${pkg}_${ver#*:}.dsc" ]; then
      tail -n 20 "$log" >&2
      die "could not fetch the source package $pkg=$ver (see $log)"
    fi
    touch "$(fetched_mark "$pkg")"
  done
fi

install_staged() {
  local pkg=$1 stage=$cache/stage/$1 manifest=$stamps/$1.files old
  [ -d "$stage$prefix" ] || die "$pkg installed nothing under $stage$prefix"
  local hits
  hits=$(grep -rlE -- '-s ?USE_[A-Z_]+' "$stage$prefix/lib/cmake" "$stage$prefix/lib/pkgconfig" \
    "$stage$prefix/bin" 2>/dev/null || true)
  [ -z "$hits" ] || die "$pkg's installed files ask for emscripten ports (-sUSE_...): $hits"
  # Take out what the previous build of this library installed, then copy the new files in.
  if [ -f "$manifest" ]; then
    while IFS= read -r old; do rm -f "$prefix/$old"; done <"$manifest"
  fi
  (cd "$stage$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) >"$manifest.new"
  cp -a "$stage$prefix/." "$prefix/"
  mv "$manifest.new" "$manifest"
}

kill_tree() {
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do kill_tree "$child"; done
  kill "$1" 2>/dev/null || true
}

declare -A state started pid_of
trap 'for p in "${!pid_of[@]}"; do kill_tree "$p"; done' EXIT  # on any error, end the builds still running
for pkg in "${todo[@]}"; do state[$pkg]=waiting; rm -f "$stamps/${pkg}_"*; done
total_start=$SECONDS
left=${#todo[@]}
while [ "$left" -gt 0 ]; do
  for pkg in "${todo[@]}"; do
    [ "${state[$pkg]}" = waiting ] || continue
    ready=1
    for dep in ${built_on[$pkg]:-}; do
      [ "${state[$dep]:-built}" = built ] || ready=
    done
    [ -n "$ready" ] || continue
    say "$pkg ${version[$pkg]}: building (log: $logs/$pkg.log)"
    (set -euo pipefail; build_job "$pkg") >>"$logs/$pkg.log" 2>&1 9>&- &
    pid_of[$!]=$pkg
    state[$pkg]=running
    started[$pkg]=$SECONDS
  done
  set +e
  wait -n -p done_pid
  rc=$?
  set -e
  pkg=${pid_of[$done_pid]}
  unset "pid_of[$done_pid]"
  left=$((left - 1))
  if [ "$rc" -ne 0 ]; then
    for p in "${!pid_of[@]}"; do kill_tree "$p"; done
    pid_of=()
    wait || true
    tail -n 30 "$logs/$pkg.log" >&2
    die "$pkg ${version[$pkg]} failed to build (see $logs/$pkg.log)"
  fi
  install_staged "$pkg"
  printf '%s\n' "${key[$pkg]}" >"$(stamp_of "$pkg")"
  rm -rf "$src_root/${pkg:?}" "$cache/build/${pkg:?}" "$cache/stage/${pkg:?}"
  state[$pkg]=built
  say "$pkg ${version[$pkg]}: built in $((SECONDS - started[$pkg])) s"
done
say "built ${#todo[@]} libraries in $((SECONDS - total_start)) s into $prefix"

for f in lib/libcrypto.a lib/libz.a lib/libfreetype.a include/openssl/evp.h include/zlib.h \
    lib/cmake/SDL2/SDL2Config.cmake lib/cmake/SDL2_image/SDL2_imageConfig.cmake \
    lib/cmake/SDL2_mixer/SDL2_mixerConfig.cmake lib/cmake/SDL2_ttf/SDL2_ttfConfig.cmake; do
  [ -e "$prefix/$f" ] || die "the prefix lacks $f"
done
echo "$prefix"
