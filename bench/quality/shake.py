"""Known-shake clips for the steadiness benchmark.

A steady real video (OpenCV's vtest.avi, a fixed camera over a square with
people walking) is the clean truth. Each shaky clip shows a window of it
that moves along a known path: shaky pixel p (centred) is clean pixel
R(angle) p + shift + the clean frame's centre. Nothing outside the clean
frame is ever shown, so the shaky clip has no border of its own.
"""

import json
import math
import os
import subprocess
from dataclasses import dataclass

import cv2
import numpy as np

VTEST = "/usr/share/doc/opencv-doc/examples/data/vtest.avi"
VTEST_SIZE = (768, 576)


@dataclass
class Shake:
    name: str
    width: int
    height: int
    upscale: int  # the clean frames are enlarged by this much first
    frames: int
    seed: int
    # The shake, in pixels of a 640x360 picture and in degrees: a body's sway
    # (0.3 to 1.5 Hz) and a hand's jitter (1.5 to 6 Hz), each band-limited noise.
    sway_px: float = 0.0
    sway_deg: float = 0.0
    jitter_px: float = 0.0
    jitter_deg: float = 0.0
    bob_px: float = 0.0  # a walker's steps: up and down at 2 Hz, side to side at 1 Hz
    # The intended motion: a slow pan, tilt and roll over the whole clip.
    pan_px: float = 40.0
    tilt_px: float = 16.0
    roll_deg: float = 0.8
    methods: tuple = ()  # only these methods run on it; empty: every one


SHAKES = [
    Shake("hand", 640, 360, 1, 300, 1, sway_px=5, sway_deg=0.5, jitter_px=3, jitter_deg=0.3),
    Shake("walk", 640, 360, 1, 300, 2, sway_px=3, sway_deg=0.4, jitter_px=2.5, jitter_deg=0.3,
          bob_px=4, pan_px=-40, tilt_px=-12),
    Shake("sway", 640, 360, 1, 300, 3, sway_px=8, sway_deg=0.7, jitter_px=1.5, jitter_deg=0.15, pan_px=30),
    Shake("hand-1080p", 1920, 1080, 3, 300, 4, sway_px=5, sway_deg=0.5, jitter_px=3, jitter_deg=0.3),
    # vtest.avi is 768 wide: six times, for a window 3840 wide with room to shake.
    Shake("hand-4k", 3840, 2160, 6, 150, 5, sway_px=5, sway_deg=0.5, jitter_px=3, jitter_deg=0.3,
          methods=("vidstab-best", "calmora-steady", "calmora-steady-1080p")),
]

RATE = 30


def band_noise(rng, n, spread, low_hz, high_hz):
    """Noise with a flat spectrum between low_hz and high_hz, scaled to `spread`."""
    f = np.fft.rfftfreq(n, 1 / RATE)
    spectrum = np.where((f >= low_hz) & (f <= high_hz), 1.0, 0.0) * np.exp(2j * np.pi * rng.uniform(size=f.size))
    y = np.fft.irfft(spectrum, n)
    return y / y.std() * spread if y.std() > 0 else y


def shake_path(s: Shake):
    """(shift x, shift y, angle in radians) per frame, in pixels of the shaky clip."""
    rng = np.random.default_rng(s.seed)
    t = np.arange(s.frames) / s.frames
    slow = np.sin(math.pi * (t - 0.5))  # one smooth sweep from -1 to 1
    phase = rng.uniform(0, 2 * math.pi, 2)
    steps = 2 * math.pi * np.arange(s.frames) / (RATE / 2)

    def shake(px_sway, px_jitter):
        return band_noise(rng, s.frames, px_sway, 0.3, 1.5) + band_noise(rng, s.frames, px_jitter, 1.5, 6)

    x = shake(s.sway_px, s.jitter_px) + s.pan_px / 2 * slow + s.bob_px / 2 * np.sin(steps / 2 + phase[0])
    y = shake(s.sway_px, s.jitter_px) + s.tilt_px / 2 * (1 - 2 * t * t) + s.bob_px * np.sin(steps + phase[1])
    a = np.radians(shake(s.sway_deg, s.jitter_deg) + s.roll_deg / 2 * slow)
    return np.column_stack([x, y, a]) * [s.upscale, s.upscale, 1]


def clean_frames(s: Shake):
    """The clean source's frames at the shake's scale (BGR)."""
    cap = cv2.VideoCapture(VTEST)
    for _ in range(s.frames):
        ok, frame = cap.read()
        if not ok:
            raise SystemExit(f"{VTEST} has fewer than {s.frames} frames")
        if s.upscale != 1:
            frame = cv2.resize(frame, None, fx=s.upscale, fy=s.upscale, interpolation=cv2.INTER_LANCZOS4)
        yield frame


def shaky_to_clean(s: Shake, path_row, clean_shape):
    """2x3 matrix taking a shaky pixel to the clean frame's pixel it shows."""
    x, y, a = path_row
    ch, cw = clean_shape[:2]
    c, sn = math.cos(a), math.sin(a)
    # centred: q = R p + t ; pixel: q_pix = R (p_pix - c_s) + t + c_clean
    cs = np.array([s.width / 2, s.height / 2])
    cc = np.array([cw / 2, ch / 2])
    R = np.array([[c, -sn], [sn, c]])
    return np.column_stack([R, R @ -cs + [x, y] + cc])


def check_inside(s: Shake, path):
    """The shaky window never leaves the clean frame, so the shaky clip has no border."""
    ch, cw = VTEST_SIZE[1] * s.upscale, VTEST_SIZE[0] * s.upscale
    corners = np.array([[0, 0, 1], [s.width, 0, 1], [0, s.height, 1], [s.width, s.height, 1]]).T
    for row in path:
        q = shaky_to_clean(s, row, (ch, cw)) @ corners
        if q.min() < 2 or q[0].max() > cw - 2 or q[1].max() > ch - 2:
            raise SystemExit(f"{s.name}: the shake leaves the clean frame")


def encoder(path, width, height):
    return subprocess.Popen(
        ["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgr24", "-s", f"{width}x{height}",
         "-r", str(RATE), "-i", "-", "-c:v", "libx264", "-preset", "fast", "-crf", "16",
         "-pix_fmt", "yuv420p", path], stdin=subprocess.PIPE)


def make(s: Shake, folder):
    """Writes <name>.mp4 and <name>.json (the path) into folder, once."""
    clip = os.path.join(folder, s.name + ".mp4")
    info = os.path.join(folder, s.name + ".json")
    if os.path.exists(clip) and os.path.exists(info):
        return clip, info
    path = shake_path(s)
    check_inside(s, path)
    enc = encoder(clip + ".part.mp4", s.width, s.height)
    for n, frame in enumerate(clean_frames(s)):
        m = shaky_to_clean(s, path[n], frame.shape)
        out = cv2.warpAffine(frame, m, (s.width, s.height), flags=cv2.INTER_CUBIC | cv2.WARP_INVERSE_MAP,
                             borderMode=cv2.BORDER_REPLICATE)
        enc.stdin.write(out.tobytes())
    enc.stdin.close()
    if enc.wait() != 0:
        raise SystemExit("the encoder failed on " + clip)
    os.replace(clip + ".part.mp4", clip)
    with open(info, "w") as fh:
        json.dump({"name": s.name, "width": s.width, "height": s.height, "upscale": s.upscale,
                   "frames": s.frames, "path": path.tolist()}, fh)
    return clip, info
