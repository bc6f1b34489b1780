#!/usr/bin/env python3
# Checks a screenshot of the launcher's window (xwd of the window alone) and saves it as a PNG
# for a person to look at:
#   check_launcher_screenshot.py SHOT.xwd DATA_FOLDER dialog|pressed|failure OUT.png
# dialog: the title picture at its place and the French and German flags on their buttons;
# pressed: the same, with the French button held down;
# failure: the same, and the window grown by lines of dark text below the buttons.
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from check_screenshot import read_xwd  # noqa: E402

# The dialog's pixels: 215 x 166 dialog units at 1.5 x 1.625 pixels a unit.
dialog_width, dialog_height = 323, 270
title_x, title_y = 8, 8
button_y, button_width, button_height = 203, 75, 57
french_x, german_x = 122, 221

blue, white, red = (0, 0, 255), (255, 255, 255), (255, 0, 0)
black, yellow = (0, 0, 0), (255, 255, 0)


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)      # no filter
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, body):
        crc = zlib.crc32(kind + body) & 0xFFFFFFFF
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', crc)
    header = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header)
                + chunk(b'IDAT', zlib.compress(bytes(rows), 9)) + chunk(b'IEND', b''))


# The data generator's 24-bit title picture: (width, height, pixel(x, y)).
def read_title(data_folder):
    data = open(os.path.join(data_folder, 'launcher', 'title.bmp'), 'rb').read()
    if data[:2] != b'BM' or len(data) < 54:
        sys.exit('title.bmp: not a bitmap')
    offset, = struct.unpack_from('<I', data, 10)
    width, height, _, bits = struct.unpack_from('<iiHH', data, 18)
    if bits != 24:
        sys.exit('title.bmp: %d bits a pixel, expected 24' % bits)
    stride = (width * 3 + 3) & ~3
    if len(data) < offset + stride * abs(height):
        sys.exit('title.bmp: cut short')

    def pixel(x, y):
        row = height - 1 - y if height > 0 else y
        b, g, r = data[offset + row * stride + x * 3: offset + row * stride + x * 3 + 3]
        return (r, g, b)
    return width, abs(height), pixel


def near(got, expected):
    return all(abs(g - e) <= 8 for g, e in zip(got, expected))


def main():
    shot, data_folder, mode, png = sys.argv[1:5]
    width, height, pixel = read_xwd(shot)
    write_png(png, width, height, pixel)
    failures = []

    if width != dialog_width:
        failures.append('window %d pixels wide, expected %d' % (width, dialog_width))
    if mode != 'failure' and height != dialog_height:
        failures.append('window %d pixels high, expected %d' % (height, dialog_height))
    if mode == 'failure' and height <= dialog_height:
        failures.append('window %d pixels high: it did not grow for the failure line' % height)
    if failures:
        print('\n'.join(failures))
        sys.exit(1)

    tw, th, title = read_title(data_folder)
    wrong = sum(1 for y in range(th) for x in range(tw)
                if not near(pixel(title_x + x, title_y + y), title(x, y)))
    if wrong:
        failures.append('title picture: %d of %d pixels differ from title.bmp' % (wrong, tw * th))

    # Each flag is 60 x 45 and centred on its button: the French bands are 20 pixels wide, the
    # German ones 15 high.
    cx, cy = french_x + button_width // 2, button_y + button_height // 2
    if mode == 'pressed':
        cx, cy = cx + 1, cy + 1     # the picture sinks with the button
    probes = [('French blue', cx - 20, cy, blue), ('French white', cx, cy, white), ('French red', cx + 20, cy, red)]
    cx = german_x + button_width // 2
    probes += [('German black', cx, cy - 15, black), ('German red', cx, cy, red), ('German gold', cx, cy + 15, yellow)]
    for name, x, y, expected in probes:
        got = pixel(x, y)
        if not near(got, expected):
            failures.append('%s at (%d, %d): %s, expected %s' % (name, x, y, got, expected))

    # Inside the focused button's dark frame, the lit edge of a raised button or the shaded one
    # of a held button.
    edge = pixel(french_x + 1, button_y + 1)
    if mode == 'pressed' and not near(edge, (128, 128, 128)):
        failures.append('French button: edge %s, expected the shade of a held button' % (edge,))

    if mode == 'failure':
        # Dark text on the dialog's grey, in more than one row of glyphs.
        text_rows = [y for y in range(button_y + button_height, height)
                     if any(near(pixel(x, y), black) for x in range(width))]
        if not text_rows:
            failures.append('no text below the buttons')
        elif text_rows[-1] - text_rows[0] < 10:
            failures.append('the failure text is not wrapped onto a second line')

    if failures:
        print('\n'.join(failures))
        sys.exit(1)
    print('the launcher shows its %s' % {'dialog': 'dialog', 'pressed': 'held button',
                                         'failure': 'failure line'}[mode])


if __name__ == '__main__':
    main()
