#!/usr/bin/env bash
# The Debian package, made by cpack from this build: what it holds, what it
# depends on, that lintian passes it, its programs run from a throwaway root
# it is unpacked in, and the README's sequence (install, package, install
# the package, uninstall) in a throwaway root of dpkg's own.
# Arguments: the source tree, the build tree and the PDF module's folder
# under the prefix (lib/tagsmith/modules).
set -euo pipefail
build="$2"
modules="$3"
status=0
fail() {
  echo "$*" >&2
  status=1
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if ! (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") \
  >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "cpack -G DEB failed" >&2
  exit 1
fi
debs=("$work"/out/tagsmith_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "no tagsmith_*.deb made" >&2; exit 1; }
deb="${debs[0]}"

[ "$(dpkg-deb -f "$deb" Package)" = tagsmith ] || fail "the package is not named tagsmith"
contents="$(dpkg-deb -c "$deb" | awk '{ print $6 }')"
for file in ./usr/bin/tagsmt32 ./usr/bin/tagsmt3 ./usr/bin/tagsmith ./usr/bin/tagsmith-config \
  "./usr/$modules/tagsmith-pdf.so" ./usr/share/man/man1/tagsmith.1.gz \
  ./usr/share/man/man1/tagsmith-config.1.gz ./usr/share/bash-completion/completions/tagsmith \
  ./usr/share/zsh/vendor-completions/_tagsmith ./usr/share/doc/tagsmith/copyright \
  ./usr/share/doc/tagsmith/changelog.gz; do
  grep -qx -- "$file" <<<"$contents" || fail "the package does not hold $file"
done
grep -qx -- ./usr/bin/config <<<"$contents" && fail "the package holds a program named config"
outside="$(grep -v -e '^\./$' -e '^\./usr/' <<<"$contents" || true)"
[ -z "$outside" ] || fail "the package puts files outside /usr: $outside"

# What the programs link (found by dpkg-shlibdeps), what is opened at run
# time, and the font of the pictures.
depends="$(dpkg-deb -f "$deb" Depends)"
for package in libc6 libstdc++6 libcairo2 libtinfo6 libcups2 librsvg2-2 fonts-dejavu-core; do
  tr ',' '\n' <<<"$depends" | awk '{ print $1 }' | grep -qxF -- "$package" ||
    fail "Depends lacks $package: $depends"
done

# lintian: no error and no warning (its notes of information are left:
# the binaries' hardening, and words of the original program's own).
lintian_log="$work/lintian.log"
lintian --fail-on error,warning "$deb" >"$lintian_log" 2>&1 ||
  fail "lintian finds problems: $(grep -E '^[EW]:' "$lintian_log" || cat "$lintian_log")"
grep -E '^[EW]:' "$lintian_log" && fail "lintian reports errors or warnings"
# The long description is one paragraph (no line taken for preformatted text).
description="$(dpkg-deb -f "$deb" Description | tail -n +2)"
if grep -q '^  ' <<<"$description"; then fail "the Description has preformatted lines: $description"; fi
[ -z "$(dpkg-deb -I "$deb" | grep -E ' (postinst|postrm|preinst|prerm)$' || true)" ] ||
  fail "the package has maintainer scripts: $(dpkg-deb -I "$deb")"

# Unpacked into a root of its own, its programs run from there.
root="$work/root"
dpkg -x "$deb" "$root"
for program in tagsmt32 tagsmt3 tagsmith tagsmith-config; do
  version="$("$root/usr/bin/$program" --version)" || fail "$program --version failed"
  [ "$version" = "$program (Tagsmith) 1.0" ] || fail "$program --version: $version"
done
data="$work/labels"
mkdir "$data"
printf 'ACME SUPPLY CO\n12 MAIN ST\n\n\n\n' >"$data/header.dta"
printf 'JOHN SMITH\r\n45 OAK AVE\r\n\r\n\r\n\r\n' >"$data/add.dta"
(cd "$data" && "$root/usr/bin/tagsmith" preview 1 -o label.pdf) || fail "the packaged tagsmith made no PDF"
[ "$(head -c 5 "$data/label.pdf" 2>/dev/null)" = "%PDF-" ] || fail "label.pdf is not a PDF"
(cd "$data" && "$root/usr/bin/tagsmith" preview 1) | grep -q "J O H N   S M I T H" ||
  fail "the packaged tagsmith does not draw the label"

# The README's sequence in a throwaway root: `cmake --install` to
# /usr/local, the package made and installed by dpkg, then the uninstall
# target: it takes away what `cmake --install` put in place and nothing of
# the package's, whatever cpack wrote since.
sequence="$work/sequence"
mkdir -p "$sequence/var/lib/dpkg/info" "$sequence/var/lib/dpkg/updates"
: >"$sequence/var/lib/dpkg/status"
DESTDIR="$sequence" cmake --install "$build" --prefix /usr/local >/dev/null
[ -x "$sequence/usr/local/bin/tagsmith" ] || fail "cmake --install put no tagsmith in /usr/local/bin"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/again") >/dev/null 2>&1 ||
  fail "cpack -G DEB after the install failed"
dpkg --root="$sequence" --force-not-root --force-depends --log=/dev/null -i "$work"/again/tagsmith_*.deb \
  >"$work/dpkg.log" 2>&1 || fail "dpkg -i in the throwaway root: $(cat "$work/dpkg.log")"
cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1 ||
  fail "the uninstall target failed: $(cat "$work/uninstall.log")"
left="$(cd "$sequence/usr/local" && find . -type f -o -type l)"
[ -z "$left" ] || fail "uninstall left in /usr/local: $left"
verify="$(dpkg --root="$sequence" --force-not-root -V tagsmith 2>&1)" ||
  fail "dpkg -V after the uninstall: $verify"
[ -z "$verify" ] || fail "the uninstall touched the package's files: $verify"
[ -x "$sequence/usr/bin/tagsmith" ] || fail "the uninstall removed the package's tagsmith"
dpkg --root="$sequence" --force-not-root --force-depends --log=/dev/null -r tagsmith >/dev/null 2>&1 ||
  fail "dpkg -r in the throwaway root failed"
left="$(cd "$sequence/usr" && find . -type f -o -type l)"
[ -z "$left" ] || fail "dpkg -r left: $left"
exit $status
