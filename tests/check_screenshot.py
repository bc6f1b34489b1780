#!/usr/bin/env python3
# Checks a screenshot of the X screen (xwd format) for the test card the program shows at
# start-up: eight colour bars on a white frame, the 640 x 480 display scaled to the screen.
import struct
import sys

bars = [(255, 255, 255), (255, 255, 0), (0, 255, 255), (0, 255, 0),
        (255, 0, 255), (255, 0, 0), (0, 0, 255), (0, 0, 0)]


def read_xwd(path):
    data = open(path, 'rb').read()
    fields = struct.unpack('>25I', data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks, ncolors = fields[14:17], fields[19]
    if bits_per_pixel != 32:
        sys.exit('screenshot: %d bits per pixel not handled' % bits_per_pixel)
    start = header_size + ncolors * 12
    fmt = '<I' if byte_order == 0 else '>I'

    def pixel(x, y):
        (v,) = struct.unpack_from(fmt, data, start + y * bytes_per_line + x * 4)
        out = []
        for m in masks:
            shift = (m & -m).bit_length() - 1
            out.append((v & m) >> shift)
        return tuple(out)
    return width, height, pixel


def main():
    width, height, pixel = read_xwd(sys.argv[1])
    # The 4:3 picture letterboxed into the screen.
    scale = min(width / 640, height / 480)
    left = (width - 640 * scale) / 2
    top = (height - 480 * scale) / 2
    bar_width = (640 - 16) // 8
    failures = 0
    for i, expected in enumerate(bars):
        x = int(left + (8 + i * bar_width + bar_width / 2) * scale)
        y = int(top + 200 * scale)
        got = pixel(x, y)
        if any(abs(g - e) > 8 for g, e in zip(got, expected)):
            print('bar %d at (%d, %d): %s, expected %s' % (i, x, y, got, expected))
            failures += 1
    frame = pixel(int(left + 3 * scale), int(top + 3 * scale))
    if any(abs(g - 255) > 8 for g in frame):
        print('frame: %s, expected white' % (frame,))
        failures += 1
    if failures:
        sys.exit(1)
    print('the window shows the test card')


if __name__ == '__main__':
    main()
