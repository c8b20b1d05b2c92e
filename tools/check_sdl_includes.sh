#!/usr/bin/env bash
# Fails when a file of the game reaches an SDL header (SDL*.h), directly or through the headers it includes,
# and prints each such file with the chain of includes that leads to SDL. SDL belongs to the engine
# (src/platform/); the game talks to it only through engine types.
#
# Usage: tools/check_sdl_includes.sh [-b BUILD_DIR] [PATH...]
#   PATH       files or folders to check (default: every .cpp and .h under src/ outside src/platform/,
#              which includes src/main.cpp). A folder is searched for .cpp and .h files.
#   -b DIR     build folder (relative to the repository; default build, which scripts/build.sh makes)
#              whose compile_commands.json gives each .cpp its flags; a header takes those of the nearest .cpp the build compiles.
#              Without one, -I src -I tests plus SDL2's include folders, so a leaked include is found.
# Each file goes through the compiler's preprocessor with -H; nothing is compiled or written. Exit
# status 1 when a file reaches SDL or could not be preprocessed (a header not found), else 0.
# PIMOLY_JOBS sets how many run at once (default 4).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=build
while getopts "b:h" opt; do
  case $opt in
    b) build=$OPTARG ;;
    *) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
case $build in /*) ;; *) build=$root/$build ;; esac
sdl_flags=$(pkg-config --cflags sdl2 SDL2_ttf SDL2_image SDL2_mixer 2>/dev/null || echo "-I/usr/include/SDL2")
export CHECK_ROOT=$root CHECK_BUILD=$build CHECK_SDL_FLAGS=$sdl_flags CHECK_JOBS=${PIMOLY_JOBS:-4}
exec python3 - "$@" <<'PY'
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

root = os.environ["CHECK_ROOT"]
build = os.environ["CHECK_BUILD"]
jobs = max(1, int(os.environ["CHECK_JOBS"]))
fallback_flags = ["-std=c++20", "-I", os.path.join(root, "src"), "-I", os.path.join(root, "tests")]
fallback_flags += shlex.split(os.environ["CHECK_SDL_FLAGS"])
platform = os.path.join(root, "src", "platform") + os.sep


def rel(path):
    path = os.path.normpath(path)
    return os.path.relpath(path, root) if path.startswith(root + os.sep) else path


def is_sdl(header):
    name = os.path.basename(header)
    return name.startswith("SDL") and name.endswith(".h")


def wanted(path):
    return path.endswith((".cpp", ".h"))


def files_to_check(args):
    if not args:
        found = []
        for folder, dirs, names in os.walk(os.path.join(root, "src")):
            dirs[:] = sorted(d for d in dirs if os.path.join(folder, d) + os.sep != platform)
            found += [os.path.join(folder, n) for n in sorted(names) if wanted(n)]
        return found
    found = []
    for arg in args:
        path = os.path.abspath(arg)
        if os.path.isdir(path):
            for folder, dirs, names in os.walk(path):
                dirs.sort()
                found += [os.path.join(folder, n) for n in sorted(names) if wanted(n)]
        elif os.path.isfile(path):
            found.append(path)
        else:
            sys.exit(f"error: no such file or folder: {arg}")
    return found


def load_commands():
    path = os.path.join(build, "compile_commands.json")
    if not os.path.exists(path):
        print(f"note: {rel(path)} not found; every file gets -I src -I tests and SDL2's include folders",
              file=sys.stderr)
        return {}
    commands = {}
    with open(path) as f:
        for entry in json.load(f):
            args = entry.get("arguments") or shlex.split(entry["command"])
            source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
            commands[source] = (entry["directory"], args)
    return commands


def preprocess_args(args, directory, compiled):
    # The compiler and its flags, without what compiles or writes (-c, -o, dependency files) and
    # without the file the command compiles.
    out, skip = [args[0]], False
    for a in args[1:]:
        if skip:
            skip = False
        elif a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif a in ("-c", "-MD", "-MMD") or a.startswith(("-o", "-MF", "-MT", "-MQ")):
            continue
        elif os.path.normpath(os.path.join(directory, a)) == compiled:
            continue
        else:
            out.append(a)
    return out


def flags_for(source, commands):
    """The build's folder and command for a .cpp, and the file it compiles; for a header, those of a .cpp
    of the nearest folder (its own, then each one above) that holds one at any depth, so that it sees the
    same include folders. None when the build has none."""
    if source in commands:
        return commands[source] + (source,)
    if not source.endswith(".h"):
        return None
    folder = os.path.dirname(source)
    while folder.startswith(root):
        near = sorted(f for f in commands if f.startswith(folder + os.sep))
        if near:
            return commands[near[0]] + (near[0],)
        folder = os.path.dirname(folder)
    return None


def check(source, commands):
    found = flags_for(source, commands)
    is_header = source.endswith(".h")
    if found:
        directory, args, compiled = found
        cmd = preprocess_args(args, directory, compiled)
    else:
        directory, cmd = root, ["c++"] + fallback_flags
    # A header goes in as the one include of a unit read from standard input, as a .cpp would have it.
    cmd += (["-x", "c++"] if is_header else []) + ["-E", "-H", "-o", os.devnull]
    cmd.append("-" if is_header else source)
    stdin = f'#include "{source}"\n' if is_header else None
    run = subprocess.run(cmd, cwd=directory, input=stdin, capture_output=True, text=True)
    # An #error (a build setting missing without the build's flags) leaves the include tree whole; a
    # header that is not found cuts it short, and then nothing can be said about the file.
    if run.returncode != 0 and "fatal error" in run.stderr:
        messages = []
        for line in run.stderr.splitlines():
            if line.startswith("Multiple include guards may be useful for:"):
                break
            if not re.match(r"^\.+[!x]? ", line):
                messages.append(line)
        return source, None, "\n".join(messages).strip()
    chain, leaks = [], []
    for line in run.stderr.splitlines():
        m = re.match(r"^(\.+)[!x]? (.+)$", line)
        if not m:
            continue
        depth, header = len(m.group(1)), m.group(2)
        del chain[depth - 1:]
        chain.append(header)
        # Report the first SDL header of a chain, not the SDL headers that one includes.
        if is_sdl(header) and not any(is_sdl(h) for h in chain[:-1]):
            path = [h for h in chain if os.path.normpath(h) != source]
            leaks.append(" -> ".join([rel(source)] + [rel(h) for h in path]))
    return source, leaks, None


commands = load_commands()
sources = files_to_check(sys.argv[1:])
if not sources:
    sys.exit("error: no .cpp or .h files to check")
failed, broken = 0, 0
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for source, leaks, error in pool.map(lambda s: check(s, commands), sources):
        if error is not None:
            broken += 1
            print(f"{rel(source)}: the preprocessor failed:\n{error}", file=sys.stderr)
        elif leaks:
            failed += 1
            for leak in leaks:
                print(leak)
if failed or broken:
    print(f"error: {failed} of {len(sources)} files reach an SDL header"
          + (f", {broken} could not be preprocessed" if broken else ""), file=sys.stderr)
    sys.exit(1)
print(f"ok: none of {len(sources)} files reaches an SDL header")
PY
