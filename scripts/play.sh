#!/usr/bin/env bash
# Builds the game and its backend and starts both: the backend in the background on 127.0.0.1:8443 (unless
# one already answers there), with its database in the player's data folder and a local certificate
# authority that only this game trusts, then the game in a window. The backend stops when the game exits.
# Builds only the game and the backend (not the tests and benchmarks). Arguments go to the game, except a
# leading -j N, the build's job count (default: $PIMOLY_JOBS, else the number of CPUs).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_args=(--game)
case "${1:-}" in
  -j) build_args+=(-j "${2:?-j needs a number of jobs}"); shift 2 ;;
  -j?*) build_args+=("$1"); shift ;;
esac
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "${build_args[@]}"

certs="$root/build/certs"
bash "$root/scripts/make-certs.sh" "$certs"

# The game's own data folder (SDL's preference folder), or the one given with --data-dir.
data="${XDG_DATA_HOME:-$HOME/.local/share}/pimoly/pimoly"
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  if [ "${args[i]}" = "--data-dir" ] && [ $((i + 1)) -lt ${#args[@]} ]; then data="${args[i + 1]}"; fi
done
mkdir -p "$data"

port=8443
answering() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
if ! answering; then
  "$root/build/pimoly-server" --port "$port" --database "$data/backend.db" \
    --cert "$certs/server.pem" --key "$certs/server.key" >"$data/backend.log" 2>&1 &
  server=$!
  trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do
    answering && break
    kill -0 "$server" 2>/dev/null || { echo "the backend did not start; see $data/backend.log" >&2; break; }
    sleep 0.1
  done
fi
"$root/build/pimoly" --ca "$certs/ca.pem" "$@"
