#!/usr/bin/env python3
# Checks a screenshot of the X screen (xwd format) for the main menu the program opens on: the
# main screen's field colour away from its captions and the pointer, and the normal picture of
# the five menu buttons (the highlighted one where the pointer rests on a button), the 640 x 480
# display scaled to the screen. The colours are the data generator's.
import re
import struct
import sys
from pathlib import Path


def generator_colour(name):
    header = Path(__file__).resolve().parent.parent / 'tools' / 'datagen' / 'menu_screens.h'
    found = re.search(r'constexpr uint32_t %s = 0x([0-9A-Fa-f]{6});' % name, header.read_text())
    if not found:
        sys.exit('screenshot: no colour %s in %s' % (name, header))
    v = int(found.group(1), 16)
    return (v >> 16, (v >> 8) & 0xFF, v & 0xFF)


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


def near(got, expected):
    return all(abs(g - e) <= 8 for g, e in zip(got, expected))


def main():
    width, height, pixel = read_xwd(sys.argv[1])
    field = generator_colour('main_screen_colour')
    button_in = generator_colour('menu_button_in_colour')
    button_over = generator_colour('menu_button_over_colour')
    # The 4:3 picture letterboxed into the screen.
    scale = min(width / 640, height / 480)
    left = (width - 640 * scale) / 2
    top = (height - 480 * scale) / 2

    def at(x, y):
        return pixel(int(left + (x + 0.5) * scale), int(top + (y + 0.5) * scale))

    failures = 0
    # Empty parts of the field: far from the captions, the Quit button and the middle, where the
    # pointer may rest.
    for x, y in [(500, 60), (150, 420), (450, 380), (600, 300), (300, 40)]:
        got = at(x, y)
        if not near(got, field):
            print('field at (%d, %d): %s, expected %s' % (x, y, got, field))
            failures += 1
    # Inside each menu button, above its name.
    lit = 0
    for y in range(100, 301, 50):
        got = at(24, y + 6)
        if near(got, button_over):
            lit += 1
        elif not near(got, button_in):
            print('menu button at y %d: %s, expected %s' % (y, got, button_in))
            failures += 1
    if lit > 1:
        print('%d menu buttons highlighted; the pointer rests on one at most' % lit)
        failures += 1
    if failures:
        sys.exit(1)
    print('the window shows the main menu')


if __name__ == '__main__':
    main()
