"""How steady an output is, measured against the clean truth by feature matching.

For each output frame n the mapping H_n from output pixels to clean frame n
is found by matching SIFT features (RANSAC, then a least-squares refinement
over the inliers). The clean camera never moves, so H_n is the output's
camera path:

- jitter x / y (px) and roll (degrees): the spread of the fast part of H_n's
  shift at the picture's centre and of its angle (the path less its Gaussian
  low-pass over FAST_SIGMA frames), in pixels of the clip;
- stability: the share of the path's energy in its 2nd to 6th lowest
  frequencies (leaving out the constant and the line between its ends), the
  smallest of the two shifts and the angle, as in the video-stabilization
  literature (1 = nothing but slow motion);
- crop: the mean scale of H_n (1 = the clip's own size, 0.93 = zoomed in 7 %);
- distortion: the smallest ratio of the two singular values of an affine
  fit (1 = no stretch);
- border: where an output pixel shows a place outside the shaky frame it was
  made from (known from the shake's path), its mean share of the picture and
  the share of frames that have any.
"""

import json
import math

import cv2
import numpy as np

from shake import Shake, clean_frames, shaky_to_clean

FAST_SIGMA = 4.0  # frames; what moves faster than about 1 Hz at 30 fps is jitter
BORDER_SLACK = 0.5  # px; what lies less far outside is within the measurement's noise
MATCH_WIDTH = 960  # frames are matched at most this wide


def gaussian(y, sigma):
    r = int(math.ceil(4 * sigma))
    k = np.exp(-0.5 * (np.arange(-r, r + 1) / sigma) ** 2)
    k /= k.sum()
    pad = np.concatenate([2 * y[0] - y[r:0:-1], y, 2 * y[-1] - y[-2:-r - 2:-1]])
    return np.convolve(pad, k, mode="valid")


def stability(y):
    """Share of the energy (no constant) in the 2nd to 6th lowest frequencies.

    The line between the path's (low-passed) ends is taken off first: a pan
    that does not end where it began would otherwise leak into every
    frequency and hide how smooth the path is.
    """
    ends = gaussian(y, FAST_SIGMA)
    y = y - (ends[0] + (ends[-1] - ends[0]) * np.arange(len(y)) / max(1, len(y) - 1))
    e = np.abs(np.fft.rfft(y - y.mean())) ** 2
    total = e[1:].sum()
    return 1.0 if total <= 1e-12 else float(e[1:6].sum() / total)


class CleanFeatures:
    """SIFT features of every clean frame, found once per clip."""

    def __init__(self, shake: Shake):
        self.sift = cv2.SIFT_create(nfeatures=4000)
        self.frames = []
        self.shape = None
        for frame in clean_frames(shake):
            self.shape = frame.shape
            g, f = self.small_gray(frame)
            k, d = self.sift.detectAndCompute(g, None)
            self.frames.append((np.float32([p.pt for p in k]) / f, d))

    def small_gray(self, frame):
        g = cv2.cvtColor(frame, cv2.COLOR_BGR2GRAY)
        f = min(1.0, MATCH_WIDTH / g.shape[1])
        if f < 1:
            g = cv2.resize(g, None, fx=f, fy=f, interpolation=cv2.INTER_AREA)
        return g, f


def match(clean: CleanFeatures, n, frame, matcher):
    g, f = clean.small_gray(frame)
    k, d = clean.sift.detectAndCompute(g, None)
    pts = np.float32([p.pt for p in k]) / f
    cpts, cd = clean.frames[n]
    pairs = [a for a, b in matcher.knnMatch(d, cd, k=2) if a.distance < 0.75 * b.distance]
    src = pts[[m.queryIdx for m in pairs]]
    dst = cpts[[m.trainIdx for m in pairs]]
    sim, inl = cv2.estimateAffinePartial2D(src, dst, method=cv2.RANSAC, ransacReprojThreshold=1.5 / f,
                                           maxIters=4000, refineIters=20)
    aff, _ = cv2.estimateAffine2D(src, dst, method=cv2.RANSAC, ransacReprojThreshold=1.5 / f)
    return sim, aff, int(inl.sum())


def measure(output_path, info_path, clean: CleanFeatures):
    with open(info_path) as fh:
        info = json.load(fh)
    shake = Shake(info["name"], info["width"], info["height"], info["upscale"], info["frames"], 0, 0, 0, 0)
    path = np.array(info["path"])
    cap = cv2.VideoCapture(output_path)
    matcher = cv2.BFMatcher()
    ch, cw = clean.shape[:2]
    centre_clean = np.array([cw / 2, ch / 2])
    rows, distortion, border, inliers = [], [], [], []
    n = 0
    while n < len(clean.frames):
        ok, frame = cap.read()
        if not ok:
            break
        h, w = frame.shape[:2]
        sim, aff, k = match(clean, n, frame, matcher)
        inliers.append(k)
        centre = sim @ [w / 2, h / 2, 1]
        scale = math.hypot(sim[0, 0], sim[1, 0])
        rows.append([centre[0] - centre_clean[0], centre[1] - centre_clean[1], math.atan2(sim[1, 0], sim[0, 0]),
                     scale])
        sv = np.linalg.svd(aff[:, :2], compute_uv=False)
        distortion.append(sv[1] / sv[0])
        border.append(outside_share(sim, w, h, shaky_to_clean(shake, path[n], clean.shape), shake))
        n += 1
    if n < len(clean.frames) * 0.98:
        raise SystemExit(f"{output_path}: {n} frames, the clip has {len(clean.frames)}")
    r = np.array(rows)
    fast = r[:, :3] - np.column_stack([gaussian(r[:, i], FAST_SIGMA) for i in range(3)])
    border = np.array(border)
    return {
        "jitter_x": float(fast[:, 0].std()),
        "jitter_y": float(fast[:, 1].std()),
        "roll": float(np.degrees(fast[:, 2].std())),
        "stability": min(stability(r[:, 0]), stability(r[:, 1]), stability(r[:, 2])),
        "crop": float(r[:, 3].mean()),
        "distortion": float(min(distortion)),
        "border_area": float(border.mean()),
        "border_frames": float((border > 0).mean()),
        "frames": n,
        "min_inliers": int(min(inliers)),
    }


def outside_share(sim, w, h, shaky_to_clean_m, shake, step=4):
    """Share of output pixels showing a place outside the shaky frame they were made from."""
    xs, ys = np.meshgrid(np.arange(step / 2, w, step), np.arange(step / 2, h, step))
    p = np.stack([xs.ravel(), ys.ravel(), np.ones(xs.size)])
    q = sim @ p  # clean pixels
    a = np.vstack([shaky_to_clean_m, [0, 0, 1]])
    s = np.linalg.solve(a, np.vstack([q, np.ones(q.shape[1])]))  # shaky pixels
    out = ((s[0] < -BORDER_SLACK) | (s[0] > shake.width + BORDER_SLACK) |
           (s[1] < -BORDER_SLACK) | (s[1] > shake.height + BORDER_SLACK))
    return float(out.mean())
