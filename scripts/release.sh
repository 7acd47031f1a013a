#!/usr/bin/env bash
# Builds the release of the commit checked out: dist/zelvan-<version>-win64.zip
# (zelvan.exe, README.txt, CHANGELOG.txt) and dist/SHA256SUMS.
#   - <version> is project(VERSION) of CMakeLists.txt; a commit that no tag
#     v<version> (or <version>) names adds its short hash: 1.0.0-3f2a9c1.
#   - The same commit gives the same bytes, whoever builds it, in whatever
#     folder, at whatever time: the source is the commit itself (git archive;
#     uncommitted changes are not in it), the exe carries no build path and no
#     link time, SOURCE_DATE_EPOCH is the commit's time unless it is set, and
#     the zip's entries have a fixed order, fixed modes and that time.
#   - The files are stamped with that time by the program itself, under Wine,
#     through a collection this script writes (/stamp 1 /at @SOURCE_DATE_EPOCH),
#     before they are packed.
# Usage: scripts/release.sh          (installs what it needs: scripts/setup.sh release)
#        scripts/release.sh --twice  builds the commit twice, from two clones in
#            two temporary folders (the second as uid 65534 when run as root),
#            and fails unless both give the same bytes (CI runs this)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" release
git -C "$root" rev-parse --verify -q HEAD >/dev/null || { echo "release.sh: $root is not a git checkout with a commit" >&2; exit 1; }

if [ "${1:-}" = --twice ]; then
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    chmod 755 "$tmp"
    one="$tmp/one/zelvan" two="$tmp/second-build/a longer path/zelvan"
    git clone -q "$root" "$one"
    git clone -q "$root" "$two"
    echo "== first build, in $one"
    ( cd "$one" && bash scripts/release.sh ) || exit 1
    echo "== second build, in $two"
    if [ "$(id -u)" = 0 ]; then
        chown -R 65534:65534 "$tmp/second-build"
        ( cd "$two" && setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$tmp/second-build" bash scripts/release.sh ) || exit 1
    else
        ( cd "$two" && bash scripts/release.sh ) || exit 1
    fi
    differ=0
    for f in build/release/win/zelvan.exe $(cd "$one" && ls -d dist/*); do
        cmp "$one/$f" "$two/$f" || differ=1
    done
    if [ $differ = 1 ]; then
        echo "release.sh: the two builds differ (diffoscope shows where: diffoscope FILE1 FILE2)" >&2
        exit 1
    fi
    echo "Both builds give the same bytes:"
    cat "$one/dist/SHA256SUMS"
    exit 0
fi

# Nothing of the caller's environment may reach the build or the zip.
unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS MAKEFLAGS CMAKE_GENERATOR CMAKE_BUILD_PARALLEL_LEVEL
export LC_ALL=C.UTF-8 TZ=UTC
umask 022

commit=$(git -C "$root" rev-parse HEAD)
short=$(git -C "$root" rev-parse --short=7 HEAD)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct HEAD)}
case $SOURCE_DATE_EPOCH in ''|*[!0-9]*) echo "release.sh: SOURCE_DATE_EPOCH is not a whole number: $SOURCE_DATE_EPOCH" >&2; exit 1 ;; esac
version=$(git -C "$root" show HEAD:CMakeLists.txt | sed -n 's/^project(zelvan VERSION \([0-9.]*\).*/\1/p')
[ -n "$version" ] || { echo "release.sh: no project(zelvan VERSION ...) in CMakeLists.txt" >&2; exit 1; }
if ! git -C "$root" tag --points-at HEAD | grep -qxF -e "v$version" -e "$version"; then version="$version-$short"; fi
name="zelvan-$version-win64"
[ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] ||
    echo "release.sh: note: uncommitted changes are not part of the release; it is built from commit $short"

work="$root/build/release"
dist="$root/dist"
rm -rf "$work"
mkdir -p "$work/src" "$work/stage" "$work/stamper" "$dist"
git -C "$root" archive --format=tar HEAD | tar -x -C "$work/src"

echo "Building $name from commit $short (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"
gen=(); command -v ninja >/dev/null && gen=(-G Ninja)
cmake -S "$work/src" -B "$work/win" "${gen[@]}" -DCMAKE_TOOLCHAIN_FILE="$work/src/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DZELVAN_TESTS=OFF -DZELVAN_RELEASE_VERSION="$version" >"$work/configure.log" ||
    { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$work/win" -j "$(nproc)" --target zelvan >"$work/build.log" || { cat "$work/build.log" >&2; exit 1; }
# The version resource names the release as its zip does.
strings -e l "$work/win/zelvan.exe" | grep -qxF "$version" ||
    { echo "release.sh: the exe's version resource does not carry $version" >&2; exit 1; }

# What the zip holds: text files in UTF-8 with a byte-order mark (Notepad of
# every Windows reads them so) and Windows line ends. README.txt is the
# README without its pictures (every paragraph that shows one, and the note
# on how they were taken).
cp "$work/win/zelvan.exe" "$work/stage/zelvan.exe"
windows_text() { printf '\357\273\277'; sed 's/\r$//; s/$/\r/'; }
awk 'BEGIN { RS = ""; ORS = "\n\n" } !/!\[/ && !/^\(Screenshots/' "$work/src/README.md" | windows_text >"$work/stage/README.txt"
windows_text <"$work/src/CHANGELOG.md" >"$work/stage/CHANGELOG.txt"
files=(zelvan.exe README.txt CHANGELOG.txt)
chmod 644 "${files[@]/#/$work/stage/}"

# The stamp: the program's own command line under Wine, in a prefix of this
# build, with no display needed. A copy of the exe runs it, so the packed exe
# is not in use while it is stamped.
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" LANG=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
. "$root/scripts/wine-prefix.sh"
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
new_prefix >"$work/wine.log" 2>&1 || { cat "$work/wine.log" >&2; exit 1; }
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f </dev/null >>"$work/wine.log" 2>&1
cp "$work/win/zelvan.exe" "$work/stamper/zelvan.exe"
stage_win="Z:$(printf '%s' "$work/stage" | tr / '\\')"
{
    printf '[Collection 1]\r\nzvName=Release %s\r\nzvDate=1970 1 1\r\nzvTime=0 0 0 0\r\nzvSetC=1\r\n' "$version"
    i=1
    for f in "${files[@]}"; do printf 'F%d=%s\\%s\r\n' $i "$stage_win" "$f"; i=$((i + 1)); done
} >"$work/stamper/zelvan.ini"
status=0
wine "$work/stamper/zelvan.exe" /stamp 1 /at "@$SOURCE_DATE_EPOCH" /created </dev/null >"$work/stamp.log" 2>&1 || status=$?
[ $status = 0 ] || { cat "$work/stamp.log" >&2; echo "release.sh: the stamp failed (exit code $status)" >&2; exit 1; }
for f in "${files[@]}"; do
    [ "$(stat -c %Y "$work/stage/$f")" = "$SOURCE_DATE_EPOCH" ] ||
        { cat "$work/stamp.log" >&2; echo "release.sh: $f did not take the stamp @$SOURCE_DATE_EPOCH" >&2; exit 1; }
done

# The zip: entries in the order above, no extra fields (owner, exact
# times), DOS times in UTC from the stamped files, no folder entries.
zip="$dist/$name.zip"
rm -f "$dist"/zelvan-*-win64.zip "$dist/SHA256SUMS"
( cd "$work/stage" && zip -X -D -9 -q "$zip" "${files[@]}" )
touch -d "@$SOURCE_DATE_EPOCH" "$zip"
# What a user unpacks: these entries in this order, each at the commit's time
# (DOS times keep even seconds: an odd one is rounded up).
[ "$(zipinfo -1 "$zip" | tr '\n' ' ')" = "${files[*]} " ] || { echo "release.sh: the zip holds $(zipinfo -1 "$zip" | tr '\n' ' ')" >&2; exit 1; }
want_time=$(date -u -d "@$(( (SOURCE_DATE_EPOCH + 1) / 2 * 2 ))" +%Y%m%d.%H%M%S)
zipinfo -T "$zip" | awk -v t="$want_time" '/^-/ && $(NF-1) != t { bad = 1; print "release.sh: " $NF " has the time " $(NF-1) ", not " t > "/dev/stderr" } END { exit bad }'
( cd "$dist" && sha256sum "$name.zip" >SHA256SUMS )
echo "Release: $zip"
cat "$dist/SHA256SUMS"
