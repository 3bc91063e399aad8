#!/usr/bin/env bash
# Signs copies of a test plug-in with a certificate chain made here: a test root
# (trusted only in the tests' own prefix, by the test that needs it), the maker's
# issuing CA and publisher, and another publisher under the same root.
# Usage: sign-test-plugins.sh <plug-in dll> <output folder>
set -euo pipefail
plugin=$1
out=$2
work="$out/test-signing"
mkdir -p "$work"
cd "$work"
ext=ext.cnf
cat >"$ext" <<'CNF'
[ca]
basicConstraints=critical,CA:TRUE
keyUsage=critical,keyCertSign,cRLSign
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
[signer]
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=codeSigning
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
CNF
quiet() { "$@" >/dev/null 2>&1; }
quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout root.key -out root.pem -days 3650 -sha256 \
  -subj "/CN=Corvix Test Root" -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
issue() {  # name subject issuer-cert issuer-key section
  quiet openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "$2"
  quiet openssl x509 -req -in "$1.csr" -CA "$3.pem" -CAkey "$4.key" -CAcreateserial -out "$1.pem" -days 3650 \
    -sha256 -extfile "$ext" -extensions "$5"
}
issue maker-ca "/CN=DigiCert EV Code Signing CA (SHA2)" root root ca
issue maker "/CN=Tessaly Limited" maker-ca maker-ca signer
issue other "/CN=Other Publisher" root root signer
cat maker.pem maker-ca.pem >maker-chain.pem
sign() {  # cert-chain key output
  rm -f "$3"
  quiet osslsigncode sign -certs "$1" -key "$2" -h sha256 -in "$plugin" -out "$3"
}
sign maker-chain.pem maker.key "$out/SignedMaker.dll"
sign other.pem other.key "$out/SignedOther.dll"
sign maker-chain.pem maker.key "$out/SignedTampered.dll"
# One byte of code changed after signing.
printf '\x90' | dd of="$out/SignedTampered.dll" bs=1 seek=1100 conv=notrunc status=none
cp root.pem "$out/test-root.pem"
