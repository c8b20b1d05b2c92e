#!/usr/bin/env bash
# Usage: scripts/make-certs.sh DIR [IPV4-ADDRESS...]
# Makes a local certificate authority (DIR/ca.pem, DIR/ca.key) and a server certificate it signs for
# 127.0.0.1 and localhost (DIR/server.pem, DIR/server.key), for pimoly-server and the game to trust. Extra
# addresses (a machine's address on its network, for a phone that plays the web build) go in the server
# certificate too.
# Keeps whatever is there and still valid: the authority a player has trusted stays the same, and the
# server certificate is only made again when it is missing, expiring, or not the authority's.
# Prints nothing on success; keys are readable by their owner only.
set -euo pipefail

if [ $# -lt 1 ] || [ -z "$1" ]; then
  echo "usage: $0 DIR [IPV4-ADDRESS...]" >&2
  exit 2
fi
dir=$1
shift
extra_ips=()
for ip in "$@"; do
  if ! [[ "$ip" =~ ^([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3})$ ]] ||
    [ "${BASH_REMATCH[1]}" -gt 255 ] || [ "${BASH_REMATCH[2]}" -gt 255 ] || [ "${BASH_REMATCH[3]}" -gt 255 ] ||
    [ "${BASH_REMATCH[4]}" -gt 255 ]; then
    echo "error: '$ip' is not an IPv4 address" >&2
    exit 2
  fi
  [ "$ip" = 127.0.0.1 ] || extra_ips+=("$ip")
done
command -v openssl >/dev/null 2>&1 || {
  echo "error: openssl is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
}

ca_days=3650
server_days=825
# Anything that expires within 30 days is made again now rather than failing a player next week.
min_seconds=$((30 * 24 * 3600))

mkdir -p "$dir"
umask 077
work=$(mktemp -d "$dir/.make-certs.XXXXXX")
trap 'rm -rf "$work"' EXIT
log=$work/openssl.log

run() {
  if ! openssl "$@" >>"$log" 2>&1; then
    echo "error: openssl $1 failed:" >&2
    cat "$log" >&2
    exit 1
  fi
}

# Same public key in both files.
key_matches() {
  local cert_key key_key
  cert_key=$(openssl x509 -in "$1" -noout -pubkey 2>/dev/null) || return 1
  key_key=$(openssl pkey -in "$2" -pubout 2>/dev/null) || return 1
  [ -n "$cert_key" ] && [ "$cert_key" = "$key_key" ]
}

fresh() {
  openssl x509 -in "$1" -noout -checkend "$min_seconds" >/dev/null 2>&1
}

ca_valid() {
  [ -s "$dir/ca.pem" ] && [ -s "$dir/ca.key" ] && fresh "$dir/ca.pem" && key_matches "$dir/ca.pem" "$dir/ca.key"
}

server_valid() {
  [ -s "$dir/server.pem" ] && [ -s "$dir/server.key" ] && fresh "$dir/server.pem" &&
    key_matches "$dir/server.pem" "$dir/server.key" &&
    openssl verify -CAfile "$dir/ca.pem" -purpose sslserver "$dir/server.pem" >/dev/null 2>&1 &&
    openssl x509 -in "$dir/server.pem" -noout -ext subjectAltName 2>/dev/null | grep -q "IP Address:127.0.0.1" &&
    openssl x509 -in "$dir/server.pem" -noout -ext subjectAltName 2>/dev/null | grep -q "DNS:localhost" &&
    for ip in "${extra_ips[@]}"; do
      openssl x509 -in "$dir/server.pem" -noout -ext subjectAltName 2>/dev/null | grep -q "IP Address:$ip\(,\|$\)" ||
        return 1
    done
}

# Our own configuration, so the system's openssl.cnf adds nothing unexpected.
cat >"$work/openssl.cnf" <<'EOF'
[req]
distinguished_name = dn
prompt = no
[dn]
[ca_ext]
basicConstraints = critical, CA:TRUE, pathlen:0
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[server_ext]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1, DNS:localhost@EXTRA@
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
EOF
extra_names=""
for ip in "${extra_ips[@]}"; do extra_names+=", IP:$ip"; done
sed -i "s/@EXTRA@/$extra_names/" "$work/openssl.cnf"

made_ca=0
if ! ca_valid; then
  run genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$work/ca.key"
  run req -config "$work/openssl.cnf" -new -x509 -key "$work/ca.key" -sha256 -days "$ca_days" \
    -subj "/CN=Pimoly local authority" -extensions ca_ext -out "$work/ca.pem"
  made_ca=1
fi

if [ "$made_ca" -eq 1 ] || ! server_valid; then
  ca_pem=$dir/ca.pem
  ca_key=$dir/ca.key
  if [ "$made_ca" -eq 1 ]; then
    ca_pem=$work/ca.pem
    ca_key=$work/ca.key
  fi
  run genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$work/server.key"
  run req -config "$work/openssl.cnf" -new -key "$work/server.key" -subj "/CN=localhost" -out "$work/server.csr"
  run x509 -req -in "$work/server.csr" -CA "$ca_pem" -CAkey "$ca_key" -set_serial "0x$(openssl rand -hex 16)" \
    -sha256 -days "$server_days" -extfile "$work/openssl.cnf" -extensions server_ext -out "$work/server.pem"
  chmod 600 "$work"/*.key
  # The authority first, then the certificate it signed.
  if [ "$made_ca" -eq 1 ]; then
    mv -f "$work/ca.key" "$dir/ca.key"
    mv -f "$work/ca.pem" "$dir/ca.pem"
  fi
  mv -f "$work/server.key" "$dir/server.key"
  mv -f "$work/server.pem" "$dir/server.pem"
fi
chmod 600 "$dir/ca.key" "$dir/server.key"
chmod 644 "$dir/ca.pem" "$dir/server.pem"
