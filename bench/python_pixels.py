#!/usr/bin/env python3
"""Times moving a 12 MP picture between numpy and an Imaging object (both
ways) beside encoding it as PNG, the round trip the pixel calls avoid.

    PYTHONPATH=bindings/python python3 bench/python_pixels.py [RUNS]
"""
import sys
import time

import numpy

import pixavon


def best(fn, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    height, width = 3000, 4000
    # A smooth picture with some noise, so PNG has real work but not a worst case.
    y, x = numpy.mgrid[0:height, 0:width]
    rng = numpy.random.default_rng(3)
    picture = numpy.stack([(x * 255 // width), (y * 255 // height), ((x + y) % 256)], axis=2).astype(numpy.uint8)
    picture ^= rng.integers(0, 8, picture.shape, dtype=numpy.uint8)

    img = pixavon.Imaging()
    t_in = best(lambda: img.set_pixels(picture), runs)
    t_out = best(img.to_numpy, runs)
    t_png = best(lambda: img.SaveToStream(3), max(1, runs // 2))  # 3: PNG
    assert numpy.array_equal(img.to_numpy(), picture)
    print("12 MP (4000 x 3000, RGB), best of %d runs:" % runs)
    print("  numpy -> image (from_numpy)  %8.1f ms" % (t_in * 1000))
    print("  image -> numpy (to_numpy)    %8.1f ms" % (t_out * 1000))
    print("  PNG encode (SaveToStream 3)  %8.1f ms   %.0f x the two pixel copies" % (
        t_png * 1000, t_png / (t_in + t_out)))


if __name__ == "__main__":
    main()
