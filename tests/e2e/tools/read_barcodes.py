#!/usr/bin/python3
# Reads the barcodes of a greyscale picture (a PGM from pdftoppm -gray) with
# zxing-cpp, for the symbologies zbar does not read (PDF417); writes each
# one's text as UTF-8, a line each.
import sys

import numpy
import zxingcpp


def picture(path):
    data = open(path, "rb").read()
    magic, width, height, _, pixels = data.split(maxsplit=4)
    assert magic == b"P5", "not a binary PGM"
    w, h = int(width), int(height)
    return numpy.frombuffer(pixels[: w * h], dtype=numpy.uint8).reshape(h, w)


for found in zxingcpp.read_barcodes(picture(sys.argv[1])):
    sys.stdout.buffer.write(found.text.encode("utf-8") + b"\n")
