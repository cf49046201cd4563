# best_frames <reference> <first> <picture>...: one line "<frame> <PSNR>" per
# picture, naming the frame of the reference (raw RGB frames of
# $compare_size, one after the other) closest to it, frames counted from
# <first>; one ffmpeg run for all. Writes its statistics into $home.
# Sourced by the outside tests that identify what a window shows.
best_frames() {
  local reference=$1 first=$2
  shift 2
  local count=$# inputs=() graph="" i
  graph="[0:v]split=$count"
  for i in $(seq 1 "$count"); do graph+="[m$i]"; done
  for i in $(seq 1 "$count"); do
    inputs+=(-i "${!i}")
    graph+=";[$i:v]scale=$compare_size:flags=area,format=rgb24[p$i];[m$i][p$i]psnr=stats_file=$home/psnr_$i.txt[o$i]"
  done
  local outputs=()
  for i in $(seq 1 "$count"); do outputs+=(-map "[o$i]" -f null -); done
  ffmpeg -v error -f rawvideo -pix_fmt rgb24 -s "$compare_size" -i "$reference" "${inputs[@]}" \
    -filter_complex "$graph" "${outputs[@]}" || return 1
  for i in $(seq 1 "$count"); do
    awk -v first="$first" '{ for (i = 1; i <= NF; ++i) { split($i, f, ":"); if (f[1] == "n") n = f[2] - 1 + first; if (f[1] == "psnr_avg") p = f[2] }
           if (p == "inf") p = 99; print n, p }' "$home/psnr_$i.txt" | sort -k2 -g -r | head -1
  done
}
