#!/usr/bin/env bash
# The fixture library's download address typed into Preferences (Paths page) as a user does:
# an http address is refused with the downloader's message when the window is closed, and
# the window stays; the https address of a local server (a throw-away CA, whose certificate
# file the settings name) is stored, and Utilities > Update Fixture Library fetches the
# library from it at once, without a restart; with Preferences open again and another address
# typed, Update Fixture Library takes that address. Pictures of the page and the refusal are
# kept.
#   download_address_prefs.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: download_address_prefs.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool python3 openssl xwd
src=$here/../..
lib=$home/library
conf="$home/.config/VEK lighting/Tessrav4.conf"
mkdir -p "$lib" "$home/.config/VEK lighting" "$work/www"
printf 'manufacturer = "Old"\n' >"$lib/fixture.txt"
printf 'macro = "Strobe"\nstep = release, all\n' >"$lib/test.txt"
printf 'basic = "Intensity"\n' >"$lib/parameter.txt"
library_zip() { # name fixture: a library archive served as NAME, its one type FIXTURE
    python3 "$src/tests/vek-wxlib/FixtureLibrary/make_zip.py" "$work/www/$1" \
        text "Fixture Library/fixture.txt" "fixture = \"$2\"
parameter = \"Intensity\"
" \
        file "Fixture Library/test.txt" "$lib/test.txt" \
        file "Fixture Library/parameter.txt" "$lib/parameter.txt" || die "no archive $1"
}
library_zip lib.zip "Fetched Par"
library_zip second.zip "Second Par"

https_server "$work/www"
url=https://127.0.0.1:$port/lib.zip
# No address set; the certificate file of the private server is.
printf 'FixtureLibraryLocation=%s\nFixtureLibraryCaFile=%s\n' "$lib/fixture.txt" "$pki/ca.pem" >"$conf"

start
xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+comma
prefs=$(window "^Preferences$" 10) || die "no Preferences window"
# The page list has the focus: two down is the Paths page. Its Tab order: six path rows
# (field, Browse), Save Current and the layout tick box among them, then the addresses.
xdotool sleep 0.5 windowfocus --sync "$prefs" key Down sleep 0.3 key Down sleep 0.5
for _ in $(seq 1 13); do xdotool key Tab sleep 0.1; done
xdotool type --delay 10 "http://127.0.0.1:$port/lib.zip"
sleep 0.5
shot download-address-typed "$prefs"
close_prefs() { python3 "$here/close_window.py" "$prefs"; }
close_prefs
box=$(window "^Download Address$" 10) || die "the http address was not refused"
shot download-address-refused "$box"
xdotool windowfocus --sync "$box" key Return
sleep 0.5
xdotool search --onlyvisible --name "^Preferences$" >/dev/null || die "the window closed with a refused address"
grep -q '^FixtureLibraryUrl=http:' "$conf" && die "the refused address was stored"

# The field again (the Paths page is still shown): its text replaced by the https address.
xdotool windowfocus --sync "$prefs" sleep 0.3
xdotool key --clearmodifiers ctrl+a sleep 0.2 type --delay 10 "$url"
sleep 0.3
close_prefs
for _ in $(seq 1 25); do grep -q "^FixtureLibraryUrl=$url\$" "$conf" && break; sleep 0.2; done
grep -q "^FixtureLibraryUrl=$url\$" "$conf" || die "not stored: $(grep Url "$conf")"
window "^Download Address$" 2 >/dev/null && die "the https address was refused"

# Utilities > Update Fixture Library (F10 opens File, five menus to the right).
update_library() {
    xdotool windowfocus --sync "$main" key --clearmodifiers F10 sleep 0.5
    for _ in 1 2 3 4 5; do xdotool key Right sleep 0.2; done
    for _ in 1 2 3 4 5; do xdotool key Down sleep 0.2; done
    xdotool key Return
}
update_library
confirm_library_update
grep -q 'Fetched Par' "$lib/fixture.txt" || die "the library was not fetched from $url"

# Preferences open again, another address typed and the window left open: the update fetches
# from the address just typed, and the settings hold it.
second=https://127.0.0.1:$port/second.zip
xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+comma
prefs=$(window "^Preferences$" 10) || die "no Preferences window the second time"
# The page list has the focus, on the Paths page still: the same Tabs reach the address.
xdotool windowfocus --sync "$prefs" sleep 0.5
for _ in $(seq 1 13); do xdotool key Tab sleep 0.1; done
xdotool key --clearmodifiers ctrl+a sleep 0.2 type --delay 10 "$second"
sleep 0.3
shot download-address-typed-open "$prefs"
update_library
confirm_library_update download-address-open
grep -q 'Second Par' "$lib/fixture.txt" || die "the update ignored the address typed in the open Preferences"
grep -q "^FixtureLibraryUrl=$second\$" "$conf" || die "the typed address was not stored: $(grep Url "$conf")"
xdotool search --onlyvisible --name "^Preferences$" >/dev/null || die "Preferences closed"

station_end
echo "PASS"
