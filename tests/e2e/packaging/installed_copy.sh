#!/usr/bin/env bash
# An installed copy in a folder its user cannot write: installs into a temporary prefix,
# starts the window through the prefix's bin/ on a private X display with a fresh home,
# closes it with Escape as a user does, and checks that the settings, the default output
# folder and the bitmap folder went to the user's folders, that the stored encoder image
# was found beside the engine, and that nothing was written into the prefix.
# Root may write any folder whatever its mode, so as root the window runs as "nobody".
# Usage: installed_copy.sh <cmake> <build folder>      (needs Xvfb and xdotool)
set -euo pipefail

cmake=$1
build=$(realpath "$2")
scratch=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    chmod -R u+w "$scratch"
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

prefix=$scratch/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
chmod -R a-w "$prefix"
installed=$(cd "$prefix" && find . | sort)

home=$scratch/home
mkdir -p "$home/Videos" "$scratch/runtime" "$scratch/tmp"
chmod 700 "$scratch/runtime"
chmod 755 "$scratch"
run_as=()
if ((EUID == 0)); then
    chown -R 65534:65534 "$home" "$scratch/runtime" "$scratch/tmp"
    run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
[[ ! -w $prefix/lib/reelpress ]] || ((EUID == 0)) || fail "the prefix is still writable"

# The server names its display once it accepts clients.
mkfifo "$scratch/displayfd"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$scratch/displayfd" 2>/dev/null &
xvfb_pid=$!
read -r -t 30 display_number <"$scratch/displayfd" || fail "Xvfb did not start"
export DISPLAY=:$display_number

timeout 120 "${run_as[@]}" env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$home" \
    XDG_RUNTIME_DIR="$scratch/runtime" TMPDIR="$scratch/tmp" QT_QPA_PLATFORM=xcb \
    "$prefix/bin/reelpress" 2>"$scratch/stderr" &
app_pid=$!

window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Reelpress 3\.0$' | head -n1) ||
    fail "no window; the program said: $(cat "$scratch/stderr")"
[[ -x $home/Documents/mp22.dll ]] || fail "no work copy: the stored image was not found"
timeout 30 xdotool windowfocus --sync "$window" key Escape || fail "the window took no key"
status=0
wait "$app_pid" || status=$?
app_pid=
((status == 0)) || fail "the program ended with $status: $(cat "$scratch/stderr")"

settings=$home/.config/reelpress/option.ini
[[ -f $settings ]] || fail "no $settings"
grep -qx "Directory=$home/Videos/OutputMP4" "$settings" ||
    fail "the output folder is not the Videos one: $(cat "$settings")"
[[ -d $home/Videos/OutputMP4 ]] || fail "no output folder in Videos"
[[ -d $home/.cache/reelpress ]] || fail "no bitmap folder in the cache"
[[ ! -e $home/Documents/mp22.dll ]] || fail "the work copy was left behind"
[[ $(cd "$prefix" && find . | sort) == "$installed" ]] || fail "the prefix was written"
echo "settings: $settings; output folder: $home/Videos/OutputMP4"
