#!/usr/bin/env bash
# scripts/sign with a throw-away self-signed certificate made here: each signed
# exe (Quillmend.exe, quillmend-cli.exe) passes osslsigncode verify and is the
# unsigned one with a signature appended (resources, load configuration and
# all, its header checksum true); the signed zip holds both with checksums of
# its own; the unsigned exes and zip stay as built; the password, from a file's first line, a pipe or the
# environment, never shows on a command line nor in osslsigncode's environment;
# a usage error touches nothing, and a failed signing (a wrong password, a
# self-made certificate checked without --ca) leaves the last signing's files
# as they were. It signs into a folder of its own: a release signed in
# BUILD_DIR/signed stays as it is.
# Usage: tests/scripts/sign_test.sh BUILD_DIR (with both exes and the zip built)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?Usage: tests/scripts/sign_test.sh BUILD_DIR}" && pwd)
# shellcheck source=tests/scripts/test-lib.sh
source "$root/tests/scripts/test-lib.sh"
quillmend_test_begin sign-test

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
package="Quillmend-$version-win32"
exes=("$build/app/Quillmend.exe" "$build/cli/quillmend-cli.exe")
names=(Quillmend.exe quillmend-cli.exe)
zip="$build/$package.zip"
signed_dir="$work/signed"
release_dir="$build/signed"
for f in "${exes[@]}" "$zip"; do
  [ -f "$f" ] || { echo "sign_test: $f is missing: build the zip first (cpack in $build)" >&2; exit 1; }
done
unsigned_sums=$(sha256sum "${exes[@]}" "$zip")
folder_sums() { [ ! -d "$1" ] || (cd "$1" && find . -type f -exec sha256sum {} + | sort); }
release_sums=$(folder_sums "$release_dir")

# The certificate: a key under a password, and the same as a PFX file.
password="throw-away $RANDOM$RANDOM"
export QUILLMEND_TEST_PASSWORD="$password"
if ! openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -subj "/CN=Quillmend signing test" \
  -keyout "$work/key.pem" -out "$work/cert.pem" -passout env:QUILLMEND_TEST_PASSWORD 2>"$work/openssl.log" ||
  ! openssl pkcs12 -export -in "$work/cert.pem" -inkey "$work/key.pem" -out "$work/cert.pfx" \
    -passin env:QUILLMEND_TEST_PASSWORD -passout env:QUILLMEND_TEST_PASSWORD 2>>"$work/openssl.log"; then
  cat "$work/openssl.log" >&2
  echo "sign_test: openssl could not make the certificate" >&2
  exit 1
fi
printf '%s\n' "$password" >"$work/password"
printf '%s\nsecond line\n' "$password" >"$work/password-and-more"
printf 'not the password\n' >"$work/wrong-password"

# osslsigncode as scripts/sign runs it, with its command line and the
# environment's password (none, as it should be) written down.
tools="$work/tools"
mkdir -p "$tools"
# shellcheck disable=SC2016 # the stand-in expands them when it runs
printf '#!/bin/sh\nprintf "%%s\\n" "$*" "${QUILLMEND_SIGN_PASSWORD:-}" >>"%s"\nexec "%s" "$@"\n' \
  "$work/osslsigncode.log" "$(command -v osslsigncode)" >"$tools/osslsigncode"
chmod +x "$tools/osslsigncode"

u32() { od -An -v -j "$2" -N 4 -t u4 --endian=little "$1" | tr -d ' '; }

# The signed exe is the unsigned one, then zeros up to the signature, which
# ends the file; only the checksum and the certificate table entry differ.
check_signed_exe() {  # check_signed_exe NAME UNSIGNED SIGNED
  local name="$1" exe="$2" signed="$3"
  [ -f "$signed" ] || { fail "$name: no signed exe $signed"; return; }
  local pe optional checksum security size table table_size offset
  pe=$(u32 "$exe" 60)
  optional=$((pe + 24))
  checksum=$((optional + 64))
  security=$((optional + 96 + 4 * 8))
  size=$(stat -c %s "$exe")
  while read -r offset _; do
    offset=$((offset - 1))
    if [ "$offset" -lt "$checksum" ] || [ "$offset" -ge $((checksum + 4)) ]; then
      if [ "$offset" -lt "$security" ] || [ "$offset" -ge $((security + 8)) ]; then
        fail "$name: the signed exe differs from the unsigned one at byte $offset"
        break
      fi
    fi
  done < <(cmp -l "$exe" "$signed" 2>/dev/null)
  table=$(u32 "$signed" "$security")
  table_size=$(u32 "$signed" $((security + 4)))
  [ "$table" -ge "$size" ] || fail "$name: the signature lies at $table, inside the unsigned exe's $size bytes"
  [ $((table + table_size)) -eq "$(stat -c %s "$signed")" ] || fail "$name: the signature does not end the file"
  [ -z "$(tail -c +$((size + 1)) "$signed" | head -c $((table - size)) | tr -d '\0')" ] ||
    fail "$name: more than zeros between the exe and its signature"

  # What a user's tools look at, said once more outright.
  [ "$(wrestool -l "$signed" 2>&1)" = "$(wrestool -l "$exe" 2>&1)" ] || fail "$name: the resources differ"
  local entry=$((optional + 96 + 10 * 8))
  [ "$(u32 "$signed" "$entry") $(u32 "$signed" $((entry + 4)))" = "$(u32 "$exe" "$entry") $(u32 "$exe" $((entry + 4)))" ] ||
    fail "$name: the load configuration entry differs"
  [ "$(u32 "$exe" "$entry")" -ne 0 ] || fail "$name: the unsigned exe has no load configuration entry"
  local sums
  read -r -a sums < <("$root/scripts/lib/pe-checksum" "$signed")
  [ "${sums[0]}" = "${sums[1]}" ] || fail "$name: header checksum ${sums[0]}, the file's is ${sums[1]}"

  osslsigncode verify -CAfile "$work/cert.pem" -in "$signed" >"$work/verify.log" 2>&1 ||
    fail "$name: osslsigncode verify does not accept it: $(tail -n 5 "$work/verify.log")"
}

check_signed_zip() {  # check_signed_zip NAME
  local name="$1" signed_zip="$signed_dir/$package.zip" files="$work/files-$1"
  (cd "$signed_dir" && sha256sum --quiet -c "$package.zip.sha256") || fail "$name: the signed zip's .sha256 does not hold"
  [ "$(unzip -Z1 "$signed_zip")" = "$(unzip -Z1 "$zip")" ] || fail "$name: the signed zip holds other entries"
  mkdir -p "$files/signed" "$files/unsigned"
  unzip -q "$signed_zip" -d "$files/signed" && unzip -q "$zip" -d "$files/unsigned"
  (cd "$files/signed/$package" && sha256sum --quiet -c SHA256SUMS) || fail "$name: the signed zip's SHA256SUMS do not hold"
  local file
  for file in "${names[@]}"; do
    cmp -s "$files/signed/$package/$file" "$signed_dir/$file" || fail "$name: the signed zip's $file is not the signed exe"
  done
  for file in CHANGELOG.md LICENSE README.txt quillmend-cli.schema.json; do
    cmp -s "$files/signed/$package/$file" "$files/unsigned/$package/$file" || fail "$name: $file differs from the unsigned zip's"
  done
  [ "$(unzip -Zl "$signed_zip" | awk '/Quillmend/ {print $7, $8}')" = "$(unzip -Zl "$zip" | awk '/Quillmend/ {print $7, $8}')" ] ||
    fail "$name: the signed zip's dates are not the unsigned zip's"
}

# sign ARGUMENT...: scripts/sign into the test's own folder, with the certificate as
# the CA unless ca_option says otherwise; its exit status in $rc, its output in
# $work/out and $work/err
ca_option=(--ca "$work/cert.pem")
sign() {
  QUILLMEND_BUILD_DIR="$build" PATH="${sign_tools:-$tools}:$PATH" "$root/scripts/sign" "$@" "${ca_option[@]}" \
    --out "$signed_dir" >"$work/out" 2>"$work/err"
  rc=$?
}

# name | arguments | the password from (a file named in the arguments; env:
# QUILLMEND_SIGN_PASSWORD; pipe: --password-file through a pipe) | folder to run in
cases=(
  "a PFX file, the password in a file|--pkcs12 $work/cert.pfx --password-file $work/password||"
  "a PFX file, the password on a file's first line|--pkcs12 $work/cert.pfx --password-file $work/password-and-more||"
  "a PFX file, the password through a pipe|--pkcs12 $work/cert.pfx|pipe|"
  "a certificate and key, the password in the environment|--cert $work/cert.pem --key $work/key.pem|env|"
  "names relative to the caller's folder|--pkcs12 cert.pfx --password-file password||$work"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name arguments source folder <<<"$row"
  read -r -a words <<<"$arguments"
  : >"$work/osslsigncode.log"
  (
    cd "${folder:-$root}" || exit
    case "$source" in
      env) QUILLMEND_SIGN_PASSWORD="$password" sign "${words[@]}" ;;
      pipe) QUILLMEND_SIGN_PASSWORD='' sign "${words[@]}" --password-file <(printf '%s\n' "$password") ;;
      *) QUILLMEND_SIGN_PASSWORD='' sign "${words[@]}" ;;
    esac
    exit "$rc"
  )
  rc=$?
  [ "$rc" -eq 0 ] || { fail "$name: scripts/sign exits $rc: $(tail -n 10 "$work/out" "$work/err")"; continue; }
  grep -q '^sign ' "$work/osslsigncode.log" || fail "$name: osslsigncode did not sign"
  grep -qF -- "${password#throw-away }" "$work/osslsigncode.log" &&
    fail "$name: the password is on osslsigncode's command line or in its environment"
  [ "$(grep -c '^sign ' "$work/osslsigncode.log")" -eq "${#exes[@]}" ] || fail "$name: not every exe was signed once"
  for i in "${!exes[@]}"; do
    check_signed_exe "$name: ${names[$i]}" "${exes[$i]}" "$signed_dir/${names[$i]}"
  done
  check_signed_zip "$name"
  [ "$(sha256sum "${exes[@]}" "$zip")" = "$unsigned_sums" ] || fail "$name: an unsigned exe or the zip changed"
done

# A usage error (exit status 2) or a failed signing (1) touches nothing: the
# last signing's files stay as they are, and stderr says why.
signed_sums=$(folder_sums "$signed_dir")
# name | arguments | --ca given (no: none) | exit status | stderr's first line holds | stderr is that one line
cases=(
  "no certificate|||2|no certificate|"
  "a key without its certificate|--key $work/key.pem --password-file $work/password||2|certificate is missing|"
  "a certificate without its key|--cert $work/cert.pem --password-file $work/password||2|private key is missing|"
  "a PFX file and a certificate|--pkcs12 $work/cert.pfx --cert $work/cert.pem --key $work/key.pem||2|not both|"
  "an unknown option|--pkcs12 $work/cert.pfx --sha1||2|unknown argument: --sha1|"
  "a wrong password|--pkcs12 $work/cert.pfx --password-file $work/wrong-password||1||"
  "a self-made certificate without --ca|--pkcs12 $work/cert.pfx --password-file $work/password|no|1|--ca FILE|one line"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name arguments ca expected_rc reason one_line <<<"$row"
  read -r -a words <<<"$arguments"
  [ "$ca" != no ] || ca_option=()
  QUILLMEND_SIGN_PASSWORD='' sign "${words[@]}"
  ca_option=(--ca "$work/cert.pem")
  [ "$rc" -eq "$expected_rc" ] || fail "$name: scripts/sign exits $rc, not $expected_rc: $(tail -n 5 "$work/err")"
  [ -s "$work/err" ] || fail "$name: scripts/sign says nothing on stderr"
  [ -z "$reason" ] || head -n 1 "$work/err" | grep -qF -- "$reason" ||
    fail "$name: stderr does not begin with \"$reason\": $(head -n 3 "$work/err")"
  [ -z "$one_line" ] || [ "$(wc -l <"$work/err")" -eq 1 ] ||
    fail "$name: $(wc -l <"$work/err") lines on stderr, not one: $(head -n 5 "$work/err")"
  [ "$(folder_sums "$signed_dir")" = "$signed_sums" ] || fail "$name: the last signing's files changed or are gone"
done

# The second exe's signing fails: the first one's signed exe does not reach
# the folder either.
sign_tools="$work/tools-refusing"
mkdir -p "$sign_tools"
printf '#!/bin/sh\ncase "$*" in sign*quillmend-cli.exe*) echo "stand-in: refused" >&2; exit 1 ;; esac\nexec "%s" "$@"\n' \
  "$(command -v osslsigncode)" >"$sign_tools/osslsigncode"
chmod +x "$sign_tools/osslsigncode"
QUILLMEND_SIGN_PASSWORD='' sign --pkcs12 "$work/cert.pfx" --password-file "$work/password"
unset sign_tools
[ "$rc" -eq 1 ] || fail "the second exe refused: scripts/sign exits $rc, not 1: $(tail -n 5 "$work/err")"
grep -qF 'could not sign' "$work/err" || fail "the second exe refused: stderr does not say so: $(tail -n 5 "$work/err")"
[ "$(folder_sums "$signed_dir")" = "$signed_sums" ] || fail "the second exe refused: the last signing's files changed"

[ "$(sha256sum "${exes[@]}" "$zip")" = "$unsigned_sums" ] || fail "an unsigned exe or the zip changed"
[ "$(folder_sums "$release_dir")" = "$release_sums" ] || fail "$release_dir changed: the test signed over a release"

quillmend_test_end
echo "signing: all checks passed"
