#!/usr/bin/python3
"""A k-means character set for a work image dump, as a yardstick for Make.

    /usr/bin/python3 bench/kmeans_baseline.py DUMP [--cell 8x8] [--k 64,128,256]
                                               [--n-init 1] [--seed 0] [--repeats 1]
                                               [--markdown NAME]
    /usr/bin/python3 bench/kmeans_baseline.py DUMP --compare OTHER_DUMP

DUMP is what `pictavorn convert ... --dump FILE` writes: a line `YUV8 W H`, then the W*H bytes
of Y, of U and of V (U and V two's-complement). Every cell becomes one vector of its Y, U and
V values; sklearn's KMeans (k-means++) groups them into k characters; the picture rebuilt from
the rounded and clamped centres is compared with the dump by the PSNR of Error Info
(10 log10(255^2 / MSE) per plane). Prints one line per k, or markdown rows with --markdown.
--compare prints only the PSNR of Y, U and V of OTHER_DUMP against DUMP.
"""
import argparse
import os
import sys
import time

# One thread, so the times compare with the single-threaded program.
for variable in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ[variable] = "1"

import numpy as np  # noqa: E402
from sklearn.cluster import KMeans  # noqa: E402


def read_dump(path):
    """Returns the Y, U and V planes of a dump as int arrays of H x W."""
    with open(path, "rb") as f:
        data = f.read()
    end = data.find(b"\n")
    if end < 0:
        raise ValueError(f"{path}: no header line")
    words = data[:end].split()
    if len(words) != 3 or words[0] != b"YUV8":
        raise ValueError(f"{path}: the header is not 'YUV8 W H'")
    width, height = int(words[1]), int(words[2])
    size = width * height
    body = data[end + 1:]
    if width <= 0 or height <= 0 or len(body) != 3 * size:
        raise ValueError(f"{path}: {len(body)} bytes of planes for {width} x {height}")
    y = np.frombuffer(body, np.uint8, size, 0).astype(np.int32)
    u = np.frombuffer(body, np.int8, size, size).astype(np.int32)
    v = np.frombuffer(body, np.int8, size, 2 * size).astype(np.int32)
    return [p.reshape(height, width) for p in (y, u, v)]


def to_cells(plane, cw, ch):
    """H x W plane -> (cells, cw*ch) rows, cells in reading order."""
    rows, cols = plane.shape[0] // ch, plane.shape[1] // cw
    p = plane[:rows * ch, :cols * cw].reshape(rows, ch, cols, cw)
    return p.transpose(0, 2, 1, 3).reshape(rows * cols, ch * cw)


def from_cells(cells, rows, cols, cw, ch):
    return cells.reshape(rows, cols, ch, cw).transpose(0, 2, 1, 3).reshape(rows * ch, cols * cw)


def psnr(a, b):
    mse = np.mean((a.astype(np.float64) - b) ** 2)
    return float("inf") if mse == 0 else 10.0 * np.log10(65025.0 / mse)


def run(planes, cw, ch, k, n_init, seed, repeats=1):
    """Clusters the cells into k characters; returns (PSNR Y, U, V), seconds, characters used.
    With repeats, the fit runs that many times (the same result each) and the fastest counts."""
    height, width = planes[0].shape
    rows, cols = height // ch, width // cw
    if rows == 0 or cols == 0:
        raise ValueError(f"a {width} x {height} picture holds no {cw} x {ch} cell")
    n = cw * ch
    vectors = np.hstack([to_cells(p, cw, ch) for p in planes]).astype(np.float64)
    k = min(k, len(np.unique(vectors, axis=0)))  # no more characters than distinct cells
    seconds = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        model = KMeans(n_clusters=k, init="k-means++", n_init=n_init, random_state=seed).fit(vectors)
        seconds = min(seconds, time.perf_counter() - start)
    centres = np.rint(model.cluster_centers_)
    ranges = ((0, 255), (-128, 127), (-128, 127))
    result = []
    for i, (plane, (low, high)) in enumerate(zip(planes, ranges)):
        font = np.clip(centres[:, i * n:(i + 1) * n], low, high)
        rebuilt = from_cells(font[model.labels_], rows, cols, cw, ch)
        # Pixels outside whole cells stay as they are.
        full = plane.astype(np.float64)
        full[:rows * ch, :cols * cw] = rebuilt
        result.append(psnr(plane, full))
    return result, seconds, k


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("dump")
    parser.add_argument("--cell", default="8x8", help="cell size WxH [8x8]")
    parser.add_argument("--k", default="64,128,256", help="character counts [64,128,256]")
    parser.add_argument("--n-init", type=int, default=1, help="k-means++ starts, best kept [1]")
    parser.add_argument("--seed", type=int, default=0, help="random seed [0]")
    parser.add_argument("--repeats", type=int, default=1, help="fits per k, the fastest timed [1]")
    parser.add_argument("--markdown", metavar="NAME",
                        help="print rows 'NAME | k | Y U V | seconds' of a markdown table")
    parser.add_argument("--compare", metavar="OTHER_DUMP",
                        help="print the PSNR of Y, U and V of OTHER_DUMP against DUMP")
    args = parser.parse_args()
    try:
        if args.compare:
            planes, others = read_dump(args.dump), read_dump(args.compare)
            if planes[0].shape != others[0].shape:
                raise ValueError(f"{args.compare} is not the size of {args.dump}")
            print(" ".join(f"{psnr(a, b):.2f}" for a, b in zip(planes, others)))
            return 0
        cw, ch = (int(x) for x in args.cell.lower().split("x"))
        counts = [int(x) for x in args.k.split(",")]
        if cw <= 0 or ch <= 0 or args.n_init <= 0 or args.repeats <= 0 or min(counts) <= 0:
            raise ValueError("sizes, counts, --n-init and --repeats must be above 0")
        planes = read_dump(args.dump)
        for k in counts:
            (y, u, v), seconds, used = run(planes, cw, ch, k, args.n_init, args.seed, args.repeats)
            label = str(k) if used == k else f"{k} ({used} distinct cells)"
            if args.markdown:
                print(f"| {args.markdown} | {label} | {y:.2f}, {u:.2f}, {v:.2f} | {seconds:.2f} s |")
            else:
                print(f"k={label} PSNR Y={y:.2f} U={u:.2f} V={v:.2f} time={seconds:.3f} s")
    except (OSError, ValueError) as e:
        print(f"kmeans_baseline: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
