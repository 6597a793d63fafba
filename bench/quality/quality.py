"""make quality: how steady each way of steadying leaves the known-shake clips.

usage: quality.py BUILD_FOLDER [WORK_FOLDER] [--clips a,b] [--methods a,b]

Makes the clips once (shake.py), runs each method on each clip, measures
its output against the clean truth (measure.py) and prints one table per
clip. vid.stab's rows run the converter directly; Calmora's rows run
`calmora --fix` of the build with an empty settings file, twice: the second
run reuses the kept analysis, so it times the second pass alone.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from measure import CleanFeatures, measure
from shake import SHAKES, make

CALMORA_ANALYSIS = "vidstabdetect=shakiness=5:accuracy=15:stepsize=6:mincontrast=0.3"
CALMORA_TRANSFORM = "vidstabtransform=smoothing=10,unsharp=5:5:1.0:5:5:0.0"
VIDSTAB = {
    "vidstab-calmora-defaults": ("vid.stab, Calmora's five defaults", CALMORA_ANALYSIS, CALMORA_TRANSFORM),
    "vidstab-ffmpeg-defaults": ("vid.stab, ffmpeg's defaults", "vidstabdetect", "vidstabtransform"),
    "vidstab-best": ("vid.stab, best setting (shakiness 8, stepsize 4, smoothing 30, bicubic)",
                     "vidstabdetect=shakiness=8:stepsize=4",
                     "vidstabtransform=smoothing=30:interpol=bicubic"),
}
CALMORA = {
    "calmora-vidstab": ("Calmora, vid.stab's smoothing (the default)", ["--path", "vidstab"]),
    "calmora-steady": ("Calmora, steady path", ["--path", "steady"]),
    "calmora-steady-1080p": ("Calmora, steady path, analysed at 1080p",
                             ["--path", "steady", "--analysis", "1080p"]),
}
METHODS = list(VIDSTAB) + list(CALMORA)
# What a clip that names none runs: the analysis at 1080p changes nothing below 1080p.
EVERY_CLIP = [m for m in METHODS if m != "calmora-steady-1080p"]


def run(cmd, env=None):
    started = time.monotonic()
    done = subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        raise SystemExit(f"failed ({done.returncode}): {' '.join(cmd)}\n{done.stderr[-2000:]}")
    return time.monotonic() - started


def with_option(filter_text, option):
    name, _, rest = filter_text.partition("=")
    return f"{name}={option}:{rest}" if rest else f"{name}={option}"


def run_vidstab(method, clip, folder):
    _, detect, transform = VIDSTAB[method]
    trf = os.path.join(folder, method + ".trf")
    out = os.path.join(folder, method + ".mp4")
    t1 = run(["ffmpeg", "-v", "error", "-y", "-i", clip, "-vf", with_option(detect, "result=" + trf),
              "-f", "null", "-"])
    t2 = run(["ffmpeg", "-v", "error", "-y", "-i", clip, "-vf", with_option(transform, "input=" + trf),
              "-c:v", "libx264", "-crf", "16", "-an", out])
    return out, t1, t2


def run_calmora(method, clip, folder, build):
    _, options = CALMORA[method]
    home = tempfile.mkdtemp(dir=folder)
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"))
    program = os.path.join(build, "bin", "calmora")
    out = os.path.join(folder, method + ".mp4")
    both = run([program, "--fix", "--overwrite", "-q", *options, "-o", out, clip], env=env)
    again = os.path.join(home, "again.mp4")
    second = run([program, "--fix", "--overwrite", "-q", *options, "-o", again, clip], env=env)
    shutil.rmtree(home)
    return out, max(0.0, both - second), second


def table(name, rows):
    print(f"\n{name}\n")
    print("| method | jitter x / y (px) | roll (°) | stability | crop | distortion | border area (%) "
          "| frames with border (%) | analysis (s) | transform (s) |")
    print("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |")
    for label, m, t1, t2 in rows:
        print(f"| {label} | {m['jitter_x']:.2f} / {m['jitter_y']:.2f} | {m['roll']:.3f} | {m['stability']:.3f} "
              f"| {m['crop']:.3f} | {m['distortion']:.3f} | {100 * m['border_area']:.3f} "
              f"| {100 * m['border_frames']:.1f} | {t1:.1f} | {t2:.1f} |")
    sys.stdout.flush()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("work", nargs="?", default=os.path.expanduser("~/.cache/calmora/quality"))
    ap.add_argument("--clips", default=",".join(s.name for s in SHAKES))
    ap.add_argument("--methods", default=",".join(METHODS))
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    os.makedirs(args.work, exist_ok=True)
    methods = args.methods.split(",")
    for shake in SHAKES:
        if shake.name not in args.clips.split(","):
            continue
        clip, info = make(shake, args.work)
        clean = CleanFeatures(shake)
        rows = []
        with tempfile.TemporaryDirectory(dir=args.work) as folder:
            m = measure(clip, info, clean)
            rows.append(("the shaky input", m, 0.0, 0.0))
            for method in shake.methods or EVERY_CLIP:
                if method not in methods:
                    continue
                if method in VIDSTAB:
                    out, t1, t2 = run_vidstab(method, clip, folder)
                    label = VIDSTAB[method][0]
                else:
                    out, t1, t2 = run_calmora(method, clip, folder, build)
                    label = CALMORA[method][0]
                rows.append((label, measure(out, info, clean), t1, t2))
        table(f"{shake.name}: {shake.width}x{shake.height}, {shake.frames} frames", rows)


if __name__ == "__main__":
    main()
