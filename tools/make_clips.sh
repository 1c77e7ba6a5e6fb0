#!/usr/bin/env bash
# Renders the five brand splash clips into assets/clips/ and the small video
# fixtures the player's tests decode. Every frame is drawn by ffmpeg filters
# (gradient, boxes, an expression-drawn locomotive and DejaVu text); nothing is
# taken from elsewhere, so the files can be regenerated from this script.
#
# Usage: tools/make_clips.sh
# Needs: ffmpeg (with drawtext), python3, fonts-dejavu-core.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CLIPS=$ROOT/assets/clips
FIXTURES=$ROOT/tests/fixtures/clips
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
SECS=3
FPS=30

command -v ffmpeg >/dev/null || { echo "make_clips: ffmpeg is not installed" >&2; exit 1; }
[ -f "$FONT" ] || { echo "make_clips: missing font $FONT (fonts-dejavu-core)" >&2; exit 1; }
# Listed into a variable first: grep -q closing the pipe early would fail the test under pipefail.
ENCODERS=$(ffmpeg -hide_banner -encoders 2>/dev/null)
if grep -q ' libx264 ' <<<"$ENCODERS"; then
  VCODEC=(-c:v libx264 -preset slow -tune animation -crf 20 -profile:v high)
else
  VCODEC=(-c:v mpeg4 -q:v 18 -bf 2 -g 90 -sc_threshold 2000000000)
fi

W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
mkdir -p "$CLIPS" "$FIXTURES"

# Same bytes on every run: no encoder/muxer version strings or dates.
REPRO=(-fflags +bitexact -flags:v +bitexact -map_metadata -1 -threads 1)

# Splits 0xRRGGBB into "R G B" decimal, for the geq expressions.
rgb() { local h=${1#0x}; echo "$((16#${h:0:2})) $((16#${h:2:2})) $((16#${h:4:2}))"; }

# The locomotive sprite, 200x100 with alpha, facing right, wheel bottoms on
# row 92. Shapes are plain expressions so no image file is needed.
loco_geq() {  # ACCENT
  local ar ag ab; read -r ar ag ab <<<"$(rgb "$1")"
  local wheel='(clip(12.5-hypot(X-45,Y-80),0,1)+clip(12.5-hypot(X-90,Y-80),0,1)+clip(12.5-hypot(X-148,Y-80),0,1))'
  local lamp='clip(5.5-hypot(X-174,Y-50),0,1)'
  local chassis='between(X,18,182)*between(Y,70,76)'
  local body='between(X,30,170)*between(Y,40,69)'
  local cab='between(X,20,70)*between(Y,14,69)'
  local window='between(X,32,58)*between(Y,22,38)'
  local roof='between(X,14,76)*between(Y,8,14)'
  local chimney='between(X,140,155)*between(Y,22,39)+between(X,136,159)*between(Y,16,21)'
  local dome='clip(9.5-hypot(X-105,Y-40),0,1)*lte(Y,40)'
  local catcher='between(Y,60,90)*between(X,170,171+(Y-60)*0.6)'
  local solid="($body+$cab+$roof+$chimney+$dome+$catcher+$chassis+$wheel+$lamp-2*$window)"
  # Wheels and frame darker than the boiler, the lamp warm white.
  # Wheels and frame are pulled toward grey so they read on any background.
  ch() { echo "if(gt($lamp,0.5),$2,if(gt($wheel,0.01),$1*0.35+75,if(gt($chassis,0),$1*0.3+40,if(between(X,20,70)*lte(Y,69),$1*0.8,$1))))"; }
  echo "r='$(ch "$ar" 255)':g='$(ch "$ag" 240)':b='$(ch "$ab" 190)':a='255*clip($solid,0,1)'"
}

# brand NAME BG_TOP BG_BOTTOM ACCENT TEXT DIRECTION(1 = from the left, -1 = from the right)
brand() {
  local name=$1 bg0=$2 bg1=$3 accent=$4 text=$5 dir=$6
  local rail_y=560 sprite_top=$((560 - 92))
  local graph="$W/$name.graph" k flip="" x_expr
  # The engine rolls in from off screen and eases to a stop under the name.
  local ease="(1-pow(1-min(t/2.2,1),2))"
  if [ "$dir" -eq 1 ]; then
    x_expr="-220+(main_w/2-100+220)*$ease"
  else
    flip=",hflip"
    x_expr="main_w+20-(main_w+20-(main_w/2-100))*$ease"
  fi
  # The background does not move, so it is drawn once: a vertical gradient, a
  # faint glow of the accent colour behind the name and a soft vignette.
  local t0 t1 t2 b0 b1 b2 a0 a1 a2
  read -r t0 t1 t2 <<<"$(rgb "$bg0")"; read -r b0 b1 b2 <<<"$(rgb "$bg1")"; read -r a0 a1 a2 <<<"$(rgb "$accent")"
  bgc() {  # TOP BOTTOM ACCENT
    echo "($1+($2-$1)*Y/H+$3*0.16*exp(-(pow(X-640,2)/180000+pow(Y-270,2)/40000)))*(1-0.22*(pow((X-640)/640,2)+pow((Y-360)/360,2)))"
  }
  ffmpeg -v error -y -f lavfi -i "color=c=black:s=1280x720:d=1,format=rgb24,geq=r='$(bgc $t0 $b0 $a0)':g='$(bgc $t1 $b1 $a1)':b='$(bgc $t2 $b2 $a2)'" \
    -frames:v 1 "$W/$name-bg.png"
  {
    echo "movie=$W/$name-bg.png,loop=loop=-1:size=1,setpts=N/$FPS/TB,fps=$FPS,trim=duration=$SECS,format=yuv444p,"
    # Side view of the track: sleeper ends under a polished rail head.
    for k in $(seq 0 26); do
      echo "drawbox=x=$((k * 48 + 6)):y=$((rail_y + 7)):w=30:h=10:color=0x2a2a32:t=fill,"
    done
    echo "drawbox=x=0:y=$((rail_y + 17)):w=1280:h=5:color=0x1c1c22:t=fill,"
    echo "drawbox=x=0:y=$rail_y:w=1280:h=7:color=0x9aa3ad:t=fill,"
    echo "drawbox=x=0:y=$((rail_y + 1)):w=1280:h=2:color=0xd0d6dc:t=fill,"
    # The name, fading in a little after the picture, over a short accent rule.
    echo "drawbox=x=500:y=392:w=280:h=4:color=$accent:t=fill,"
    echo "drawtext=fontfile=$FONT:text=$name:fontsize=150:fontcolor=$text:x=(w-text_w)/2:y=200:shadowcolor=black@0.55:shadowx=0:shadowy=6:alpha='min(1,max(0,(t-0.3)/0.5))'[scene];"
    echo "color=c=black@0:s=200x100:r=$FPS:d=$SECS,format=rgba,geq=$(loco_geq "$accent")$flip[loco];"
    echo "[scene][loco]overlay=x='$x_expr':y=$sprite_top:shortest=1,"
    echo "fade=t=in:st=0:d=0.5,fade=t=out:st=$(awk -v s=$SECS 'BEGIN{print s-0.6}'):d=0.6,format=yuv420p[out]"
  } >"$graph"
  ffmpeg -v error -y -filter_complex_script "$graph" -map '[out]' -frames:v $((SECS * FPS)) -r $FPS \
    "${VCODEC[@]}" -pix_fmt yuv420p -an "${REPRO[@]}" -movflags +faststart "$CLIPS/$name.mp4"
}

brand Aster  0x0b1026 0x1d1745 0xf2c14e 0xf7f3e3  1
brand Brume  0x10161a 0x26323c 0x9fc3c9 0xe6eef0 -1
brand Cobalt 0x040a1c 0x0c2658 0x3d7bff 0xe8efff  1
brand Drift  0x071613 0x13332c 0x5fd3a7 0xe6fff6 -1
brand Ember  0x180705 0x3c130a 0xff7a2f 0xfff0e6  1

# Test fixtures: a tiny decodable clip (10 frames) and a file that is not a video at all.
ffmpeg -v error -y -f lavfi -i "testsrc2=s=320x180:r=10:d=1" -frames:v 10 \
  "${VCODEC[@]}" -g 10 -pix_fmt yuv420p -an "${REPRO[@]}" "$FIXTURES/test_clip.mp4"
# Fixed pseudo-random bytes, so the fixture does not change between runs.
python3 -c '
import hashlib, sys
out = b"".join(hashlib.sha256(b"switchyard broken clip %d" % i).digest() for i in range(12))
sys.stdout.buffer.write(out)' >"$FIXTURES/broken.mp4"
if ffprobe -v quiet -show_streams "$FIXTURES/broken.mp4" >/dev/null 2>&1; then
  echo "make_clips: broken.mp4 decodes by chance; change its seed" >&2; exit 1
fi

status=0
for f in "$CLIPS"/*.mp4 "$FIXTURES/test_clip.mp4"; do
  if [ "$(stat -c %s "$f")" -gt 307200 ]; then
    echo "make_clips: $(basename "$f") is over 300 KB; the splash clips ship with the game" >&2; status=1
  fi
  printf 'make_clips: %-18s %7d bytes  %ss\n' "$(basename "$f")" "$(stat -c %s "$f")" \
    "$(ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 "$f")"
done
exit $status
