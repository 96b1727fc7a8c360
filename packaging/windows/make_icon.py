#!/usr/bin/env python3
"""Writes a Windows icon (.ico) holding the given PNG pictures as they are (Windows Vista and
later read PNG-compressed icon images): make_icon.py OUT.ico PICTURE.png..."""
import struct
import sys


def main(out, pictures):
    images = []
    for path in pictures:
        with open(path, 'rb') as f:
            data = f.read()
        if data[:8] != b'\x89PNG\r\n\x1a\n':
            sys.exit(f'make_icon.py: {path} is not a PNG picture')
        width, height = struct.unpack('>II', data[16:24])
        images.append((width, height, data))
    header = struct.pack('<HHH', 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b''
    blobs = b''
    for width, height, data in images:
        # 256 pixels is written as 0.
        entries += struct.pack('<BBBBHHII', width % 256, height % 256, 0, 0, 1, 32, len(data),
                               offset + len(blobs))
        blobs += data
    with open(out, 'wb') as f:
        f.write(header + entries + blobs)


if __name__ == '__main__':
    if len(sys.argv) < 3:
        sys.exit('usage: make_icon.py OUT.ico PICTURE.png...')
    main(sys.argv[1], sys.argv[2:])
