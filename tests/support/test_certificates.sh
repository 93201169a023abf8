#!/bin/sh
# Makes the throw-away certificates of the HTTPS tests in DIR with the openssl command:
#   authority.pem          the authority that the tests hand to the fetch
#   good.pem               for 127.0.0.1, signed by it
#   other-host.pem         for another host name only, signed by it
#   expired.pem            for 127.0.0.1, signed by it, valid only in 2020
#   unknown-authority.pem  for 127.0.0.1, signed by an authority the fetch is never given
#   localhost.pem          for the name localhost, signed by it: Wine's WinINet matches the host of
#                          an address against the certificate's DNS names only, never an IP address
#   server.key             the key of every server certificate
# Usage: test_certificates.sh DIR
set -eu
mkdir -p "$1"
cd "$1"
mkdir -p work

key() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1" 2>/dev/null; }
key authority.key
key work/stranger.key
key server.key
openssl req -x509 -key authority.key -out authority.pem -days 7 -subj "/CN=Qelv test authority"
openssl req -x509 -key work/stranger.key -out work/stranger.pem -days 7 -subj "/CN=Qelv stranger"
openssl req -new -key server.key -out work/server.csr -subj "/CN=127.0.0.1"

# "openssl ca" for its explicit validity dates.
cat >work/ca.cnf <<'CNF'
[ca]
default_ca = test
[test]
database = work/index.txt
new_certs_dir = work
serial = work/serial
default_md = sha256
policy = any
unique_subject = no
[any]
commonName = supplied
CNF
server_ext() {
  printf 'subjectAltName = %s\nbasicConstraints = CA:FALSE\nextendedKeyUsage = serverAuth\n' "$1"
}
server_ext IP:127.0.0.1 >work/loopback.ext
server_ext DNS:other.qelv.test >work/other.ext
server_ext DNS:localhost >work/localhost.ext
sign() {  # OUT AUTHORITY-PEM AUTHORITY-KEY EXTENSIONS DATES...
  out=$1 cert=$2 cakey=$3 ext=$4
  shift 4
  : >work/index.txt
  echo 01 >work/serial
  openssl ca -batch -notext -config work/ca.cnf -cert "$cert" -keyfile "$cakey" \
    -in work/server.csr -extfile "$ext" -out "$out" "$@" 2>work/ca.log || {
    cat work/ca.log >&2
    exit 1
  }
}
sign good.pem authority.pem authority.key work/loopback.ext -days 7
sign other-host.pem authority.pem authority.key work/other.ext -days 7
sign localhost.pem authority.pem authority.key work/localhost.ext -days 7
sign expired.pem authority.pem authority.key work/loopback.ext \
  -startdate 20200101000000Z -enddate 20200201000000Z
sign unknown-authority.pem work/stranger.pem work/stranger.key work/loopback.ext -days 7
