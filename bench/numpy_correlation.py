#!/usr/bin/python3
"""The correlation of a recording pair, written plainly with numpy: the
yardstick correlation_bench times our engine against.

The same algorithm as the engine: segments of N samples with their mean
removed and a window applied, zero-padded to 2N and transformed (batched
real transforms, scaled by 1/2N); auto and cross spectra summed over the
segments; per band the masked averages, coherence and weighting, the inverse
transform over the full 2N bins, the curve over the pipe's lags, peak
attenuation, peak picking and the confidence of the first peak; the band with
the best confidence wins.

    numpy_correlation.py FOLDER REPEATS

FOLDER holds job.json (the parameters and the list of recording pairs) and
the pairs' samples as raw little-endian 16-bit files. The whole job is
correlated REPEATS times; the best time and each pair's peaks are printed as
JSON on standard output.
"""

import json
import math
import os
import sys
import time

import numpy as np

TWO_PI = 6.28318530717958
FOUR_PI = 12.56637061435916


def window_weights(window_type, n):
    i = np.arange(n, dtype=np.float64)
    if window_type == 1:
        w = 0.42 - 0.5 * np.cos(TWO_PI * i / (n - 1)) + 0.08 * np.cos(FOUR_PI * i / (n - 1))
    elif window_type == 2:
        w = 0.54 - 0.46 * np.cos(TWO_PI * i / (n - 1))
    elif window_type == 3:
        w = 0.5 - 0.5 * np.cos(TWO_PI * (i + 1) / (n + 1))
    else:
        return None
    return w.astype(np.float32)


def segment_start(s, n, overlap):
    if overlap == 0:
        return s * n
    return int(s * ((1.0 - overlap * 0.01) * n - 1))


def segments(samples, n, count, overlap, weights):
    starts = np.array([segment_start(s, n, overlap) for s in range(count)])
    block = samples[starts[:, None] + np.arange(n)].astype(np.float32)
    means = (block.sum(axis=1, dtype=np.float64) / n).astype(np.float32)
    block -= means[:, None]
    if weights is not None:
        block *= weights
    return block


def peaks_of(curve, method, threshold, wanted, length):
    work = curve.copy()
    peaks = []
    first = 0.0
    while True:
        at = len(work) - 1 - int(np.argmax(work[::-1]))
        highest = float(work[at])
        if peaks and not highest > 0.0:
            break
        if not peaks:
            first = highest
        peaks.append((at, highest, length * at / len(curve)))
        clear = 0.2 * highest
        j = at
        while j >= 0 and work[j] > clear:
            work[j] = 0.0
            j -= 1
        j = at + 1
        while j < len(work) and work[j] > clear:
            work[j] = 0.0
            j += 1
        if method == 0:
            go_on = highest >= first * threshold * 0.01
        elif method == 1:
            go_on = len(peaks) < wanted
        else:
            go_on = False
        if not go_on or not highest > 0.0 or len(peaks) >= 100:
            break
    return peaks


def correlate(x, y, job):
    n = job["n"]
    count = job["segments"]
    two_n = 2 * n
    weights = window_weights(job["window"], n)
    a = segments(x, n, count, job["overlap"], weights)
    b = segments(y, n, count, job["overlap"], weights)
    spectrum_x = np.fft.rfft(a, n=two_n, axis=1) / two_n
    spectrum_y = np.fft.rfft(b, n=two_n, axis=1) / two_n
    sum_xx = (spectrum_x.real ** 2 + spectrum_x.imag ** 2).sum(axis=0)
    sum_yy = (spectrum_y.real ** 2 + spectrum_y.imag ** 2).sum(axis=0)
    sum_xy = (np.conj(spectrum_x) * spectrum_y).sum(axis=0)

    rate = job["rate"]
    lags = int(math.trunc(job["length"] / job["velocity"] * rate))
    best = None
    for low, high in job["bands"]:
        low_bin = min(max(math.trunc(low * two_n / rate), 0), two_n)
        high_bin = min(max(math.trunc(high * two_n / rate), 0), two_n)
        k = np.arange(two_n)
        kept = ~((k < low_bin) | (k >= two_n - low_bin) | ((k >= high_bin) & (k < two_n - high_bin)))
        source = np.where(k > n, two_n - k, k)
        gxx = np.where(kept, sum_xx[source] / count, 0.0)
        gyy = np.where(kept, sum_yy[source] / count, 0.0)
        gxy = np.where(k > n, np.conj(sum_xy[source]), sum_xy[source]) / count
        gxy = np.where(kept, gxy, 0.0)
        magnitude = np.abs(gxy)
        weighting = job["weighting"]
        with np.errstate(divide="ignore", invalid="ignore"):
            if weighting == 3:
                usable = (gxx != 0) & (gyy != 0) & (magnitude != 0)
                gxy = np.where(usable, gxy / np.sqrt(gxx * gyy), 0.0)
            elif weighting == 4:
                gxy = np.where(magnitude != 0, gxy / magnitude, 0.0)
            elif weighting == 1:
                gxy = np.where((gxx != 0) & (magnitude != 0), gxy / gxx, 0.0)
        function = np.fft.ifft(gxy) * two_n
        if job["midPeak"]:
            width = rate * job["midpeakWidth"] * 0.5
            m = np.arange(two_n)
            function = np.where((m <= width) | (m >= two_n - min(width, two_n)), function * 0.25, function)
        real = np.abs(function.real)
        curve = np.concatenate((real[lags:0:-1], real[two_n - 1:two_n - 1 - lags:-1])).astype(np.float32)
        width = int(rate * job["peakWidth"])
        for _ in range(job["attenuation"]):
            index = int(np.argmax(curve))
            curve[max(0, index - width):min(len(curve), index + width)] *= 0.25
        peaks = peaks_of(curve, job["peakMethod"], job["peakThreshold"], job["peakCount"], job["length"])
        mean = float(real.mean())
        above = curve[curve >= np.float32(mean)]
        floor = float(above.mean()) if above.size else 0.0
        first = peaks[0][1]
        confidence = 0.0 if first == 0.0 or above.size == 0 else 100.0 - floor * (100.0 / first)
        if best is None or confidence >= best[0]:
            best = (confidence, peaks)
    return best


def main():
    folder, repeats = sys.argv[1], int(sys.argv[2])
    with open(os.path.join(folder, "job.json")) as file:
        job = json.load(file)
    pairs = []
    for first, second in job["pairs"]:
        x = np.fromfile(os.path.join(folder, first), dtype="<i2")
        y = np.fromfile(os.path.join(folder, second), dtype="<i2")
        pairs.append((x, y))
    best_seconds = None
    results = []
    for _ in range(repeats):
        started = time.perf_counter()
        results = [correlate(x, y, job) for x, y in pairs]
        seconds = time.perf_counter() - started
        best_seconds = seconds if best_seconds is None else min(best_seconds, seconds)
    print(json.dumps({
        "seconds": best_seconds,
        "results": [{"confidence": c, "position": p[0][2]} for c, p in results],
    }))


if __name__ == "__main__":
    main()
