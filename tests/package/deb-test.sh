#!/usr/bin/env bash
# The Debian package on this machine, as a user gets it: installed with apt, a program started
# from another folder in a terminal and through its desktop entry's command line under a
# private X server (the window shows, the water is drawn, F12 saves a PNG where the README says:
# the working directory from a terminal, the XDG pictures folder from the menu), then removed
# and purged with none of its files left.
# Needs root (apt-get), Xvfb, xdotool and ImageMagick; changes the machine's packages, so it
# refuses to run while fluid-sph is installed already.
# Usage: deb-test.sh SOURCE_DIR   (tests dist/fluid-sph_<the tree's version>_amd64.deb)
set -euo pipefail
root="$(cd "$1" && pwd)"
deb="$root/dist/fluid-sph_$("$root/scripts/version" --debian "$root")_amd64.deb"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ -f "$deb" ] || fail "no package $deb (scripts/package makes it)"
[ "$(id -u)" -eq 0 ] || fail "apt-get needs root"
if dpkg-query -W -f='${Status}' fluid-sph 2>/dev/null | grep -q 'install ok installed'; then
  fail "fluid-sph is installed on this machine already; the test would remove it"
fi

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  # Never leave the package behind, whatever failed.
  if dpkg-query -W -f='${Status}' fluid-sph 2>/dev/null | grep -q 'install'; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq fluid-sph >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
export DEBIAN_FRONTEND=noninteractive

echo "== apt-get install $deb"
apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install"; }
dpkg -L fluid-sph >"$work/files"
for path in /usr/bin/fluid_simd /usr/bin/fluid_scalar /usr/bin/fluid_trace_simd \
  /usr/bin/fluid_trace_scalar /usr/bin/fluid_record_simd /usr/bin/fluid_record_scalar \
  /usr/share/fluid-sph/shader.bin /usr/share/fluid-sph/water.bin /usr/share/fluid-sph/graph.bmp \
  /usr/share/fluid-sph/torvanine.dds \
  /usr/share/applications/fluid-sph-simd.desktop /usr/share/applications/fluid-sph-scalar.desktop \
  /usr/share/icons/hicolor/48x48/apps/fluid-sph-simd.png \
  /usr/share/icons/hicolor/256x256/apps/fluid-sph-scalar.png \
  /usr/share/metainfo/io.github.sphfluid.SphFluid.metainfo.xml \
  /usr/share/man/man1/fluid_simd.1.gz /usr/share/man/man1/fluid_record_scalar.1.gz \
  /usr/share/doc/fluid-sph/copyright /usr/share/doc/fluid-sph/THIRD-PARTY-NOTICES.txt.gz; do
  grep -qxF "$path" "$work/files" || fail "the package does not install $path"
  [ -e "$path" ] || fail "$path is listed but missing"
done
man -l /usr/share/man/man1/fluid_scalar.1.gz 2>/dev/null | grep -q 'fluid_scalar' ||
  fail "man fluid_scalar does not show the programs' page"

# A private X server; -displayfd picks a free display number.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"

# A user's home whose pictures folder is not the default one.
home="$work/home"
mkdir -p "$home/.config"
echo 'XDG_PICTURES_DIR="$HOME/Bilder"' >"$home/.config/user-dirs.dirs"

# run NAME FOLDER SHOTS COMMAND...: starts COMMAND in FOLDER, waits for its window, presses F12,
# and expects one fluid-*.png in SHOTS showing blue water, named in the program's message; then
# ends the program (SIGTERM ends the loop as closing the window does) and expects exit 0.
run() {
  local name="$1" folder="$2" shots="$3"
  shift 3
  echo "== $name: $* (in $folder)"
  mkdir -p "$folder"
  (cd "$folder" && exec env HOME="$home" XDG_CONFIG_HOME= "$@" 2>"$work/$name.err") &
  local pid=$! window="" shot=""
  for _ in $(seq 600); do
    window="$(xdotool search --onlyvisible --class sampleClass 2>/dev/null | head -n1 || true)"
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/$name.err"; fail "$name: the program ended without a window"; }
    sleep 0.1
  done
  [ -n "$window" ] || fail "$name: no window within 60 s"
  sleep 2  # a few frames
  xdotool windowfocus --sync "$window" key F12
  for _ in $(seq 200); do
    shot="$(find "$shots" -maxdepth 1 -name 'fluid-*.png' 2>/dev/null | head -n1)"
    [ -n "$shot" ] && break
    sleep 0.1
  done
  [ -n "$shot" ] || { cat "$work/$name.err"; fail "$name: F12 wrote no PNG into $shots"; }
  # The program itself, which may run under runuser: the window's process (_NET_WM_PID).
  local program_pid
  program_pid="$(xdotool getwindowpid "$window" 2>/dev/null || echo "$pid")"
  kill -TERM "$program_pid"
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
  # The message names the file as the program opened it: by name in the working directory,
  # by its full path elsewhere.
  local said="$shot"
  [ "$shots" = "$folder" ] && said="$(basename "$shot")"
  grep -qF "saved $said" "$work/$name.err" ||
    { cat "$work/$name.err"; fail "$name: the message does not say 'saved $said'"; }
  # The water: the particles' blue (more blue than green, more green than red, as the end-to-end
  # tests of the programs tell it from the box's lighter blue), as many as they ask for.
  local blue
  blue="$(convert "$shot" -depth 8 \
    -fx '(b*255>=150 && r*255<=110 && b*255>=g*255+40 && g*255>=r*255+25) ? 1 : 0' \
    -format '%[fx:round(mean*w*h)]' info:)"
  echo "$name: $shot, $blue particle-blue pixels"
  [ "$blue" -gt 5000 ] || fail "$name: only $blue particle-blue pixels in $shot: no water drawn"
}

# From a terminal in another folder: the assets come from /usr/share/fluid-sph, the screenshot
# goes into the working directory.
run terminal "$work/elsewhere" "$work/elsewhere" fluid_simd
# The menu entry's command line (its Exec= with field codes dropped), started where a desktop
# would start it: the screenshot goes to the pictures folder, none into the working directory.
exec_line="$(sed -n 's/^Exec=//p' /usr/share/applications/fluid-sph-scalar.desktop | sed 's/ %[a-zA-Z]//g')"
[ -n "$exec_line" ] || fail "no Exec= in the scalar desktop entry"
read -r -a menu_command <<<"$exec_line"
run menu "$work/menu-cwd" "$home/Bilder" "${menu_command[@]}"
[ -z "$(find "$work/menu-cwd" -name 'fluid-*.png')" ] || fail "menu: a screenshot in the working directory"

# A user who cannot write the working directory (/): the pictures folder again. Root writes
# everywhere, so the program runs as nobody, with a home of its own.
chmod 0755 "$work"
nobody_home="$work/nobody-home"
mkdir -p "$nobody_home"
chown nobody "$nobody_home"
# runuser sets HOME to nobody's own (which does not exist), so env gives it the one made here.
run read-only-cwd / "$nobody_home/Pictures" runuser -u nobody -- env HOME="$nobody_home" fluid_simd

echo "== apt-get remove, then purge"
apt-get remove -y -qq fluid-sph >/dev/null
[ ! -e /usr/bin/fluid_simd ] || fail "remove left /usr/bin/fluid_simd"
# The package has no configuration files, so remove may leave dpkg nothing to purge; dpkg
# --purge says so and succeeds, where apt-get would fail to find the package.
dpkg --purge fluid-sph >/dev/null
if dpkg-query -W -f='${Status}' fluid-sph 2>/dev/null | grep -qv 'not-installed'; then
  fail "dpkg still knows fluid-sph after purge: $(dpkg-query -W -f='${Status}' fluid-sph)"
fi
left=0
while read -r path; do
  # Folders such as /usr/bin are shared with other packages; the package's own must go.
  if [ -e "$path" ] && { [ ! -d "$path" ] || [[ "$path" == *fluid-sph* ]]; }; then
    echo "left behind: $path" >&2
    left=1
  fi
done <"$work/files"
[ "$left" -eq 0 ] || fail "files of the package are left after purge"
echo "the package installs, runs from anywhere and from the menu, and leaves nothing behind"
