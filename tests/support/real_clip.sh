#!/usr/bin/env bash
# Makes, with Debian's ffmpeg, what the Windows tests with the real converter
# compare against (ctest runs it before them):
#   real_clip.sh FOLDER
# FOLDER/clip.mp4          10 s of a still test pattern seen by a shaking camera,
#                          320x240 H.264 at 2 Mb/s, with an English AAC track, a
#                          German subtitle and tags
# FOLDER/calmview.ini      the settings those tests steady it with
# FOLDER/linux.trf         Debian's converter's analysis of it with those settings
# FOLDER/linux-steady.nut  its steadied frames from that analysis, losslessly kept
set -euo pipefail
out="$1"
mkdir -p "$out"
cd "$out"

shakiness=8 accuracy=12 stepsize=6 mincontrast=0.25 smoothing=12
printf '[options]\nshakiness=%s\naccuracy=%s\nstepsize=%s\nmincontrast=%s\nsmoothing=%s\n' \
    $shakiness $accuracy $stepsize $mincontrast $smoothing >calmview.ini

printf '1\n00:00:00,500 --> 00:00:02,000\nHallo\n\n2\n00:00:03,000 --> 00:00:05,500\nWelt\n' \
    >clip.srt
# The pattern stands still, so all the motion is the camera's. At a steady 2 Mb/s,
# which a steadied copy of the same type keeps, the copy's frames show the
# steadying rather than the encoder's losses.
ffmpeg -v error -y \
    -f lavfi -i testsrc2=size=400x300:rate=25:duration=10 \
    -f lavfi -i sine=frequency=440:duration=10 -i clip.srt \
    -filter_complex "[0:v]trim=end_frame=1,loop=loop=-1:size=1,trim=end_frame=250,setpts=N/(25*TB),crop=320:240:40+8*sin(n*1.7)+4*sin(n*2.9):30+8*sin(n*2.3)+4*sin(n*3.7),format=yuv420p[v]" \
    -map "[v]" -map 1:a -map 2:s -c:v libx264 -preset veryfast \
    -b:v 2M -minrate 2M -maxrate 2M -bufsize 1M -x264-params nal-hrd=cbr -c:a aac -b:a 96k \
    -c:s mov_text -metadata:s:a:0 language=eng -metadata:s:s:0 language=deu \
    -metadata title="Shaky test pattern" -metadata comment="made for the Windows tests" \
    -metadata creation_time=2026-05-01T10:20:30Z clip.mp4
rm clip.srt

ffmpeg -v error -y -i clip.mp4 -vf \
    "vidstabdetect=shakiness=$shakiness:accuracy=$accuracy:stepsize=$stepsize:mincontrast=$mincontrast:result=linux.trf" \
    -f null -
ffmpeg -v error -y -i clip.mp4 -an -sn -vf \
    "vidstabtransform=input=linux.trf:smoothing=$smoothing,unsharp=5:5:1.0:5:5:0.0" \
    -c:v rawvideo linux-steady.nut
