#!/usr/bin/env bash
# Builds the web build and pimoly-server, starts the server in the foreground serving the build at /play/
# (with the game services and the content on the same origin), and prints the address to open. Ctrl-C stops.
# usage: scripts/play-web.sh [-j N] [--listen ADDRESS] [--port PORT]
#   --listen ADDRESS  the address to listen on (default 127.0.0.1). A phone on the same network needs this
#                     machine's address there (e.g. --listen 192.168.1.20); the certificate then names it too,
#                     and the phone must trust build/certs/ca.pem (docs/web.md: "On a real phone on the same network").
#   --port PORT       default 8443, as scripts/play.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${PIMOLY_JOBS:-$(nproc 2>/dev/null || echo 2)}
listen=127.0.0.1
port=8443
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs=${2:?-j needs a number of jobs}; shift 2 ;;
    -j?*) jobs=${1#-j}; shift ;;
    --listen) listen=${2:?--listen needs an address}; shift 2 ;;
    --port) port=${2:?--port needs a number}; shift 2 ;;
    *) echo "usage: $0 [-j N] [--listen ADDRESS] [--port PORT]" >&2; exit 2 ;;
  esac
done
if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "error: the port must be a number from 1 to 65535, not '$port'" >&2
  exit 2
fi
bash "$root/scripts/build-web.sh" -j "$jobs"
bash "$root/scripts/build.sh" -j "$jobs" --game

certs="$root/build/certs"
extra=()
[ "$listen" = 127.0.0.1 ] || [ "$listen" = 0.0.0.0 ] || extra=("$listen")
bash "$root/scripts/make-certs.sh" "$certs" "${extra[@]}"
data="${XDG_DATA_HOME:-$HOME/.local/share}/pimoly/pimoly"
mkdir -p "$data"
host=$listen
[ "$listen" = 0.0.0.0 ] && host=127.0.0.1
echo "open https://$host:$port/play/ (the certificate authority to trust: $certs/ca.pem)"
exec "$root/build/pimoly-server" --address "$listen" --port "$port" --database "$data/backend.db" \
  --web "$root/build-web/web" --cert "$certs/server.pem" --key "$certs/server.key"
