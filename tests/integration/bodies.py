"""Bodies the fake services answer with, made in the test: PNG pictures and compressed zeros."""
import struct
import zlib


def png_of(width, height, data, depth=8, color=2):
    """A PNG file around `data`, its rows (each led by its filter byte) already compressed."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color, 0, 0, 0))
            + chunk(b"IDAT", data) + chunk(b"IEND", b""))


def gradient_png(width, height):
    """A plain RGB PNG: a gradient, so a cut and a scale have something to keep."""
    rows = b"".join(b"\0" + b"".join(bytes((x * 255 // width, y * 255 // height, 90)) for x in range(width))
                    for y in range(height))
    return png_of(width, height, zlib.compress(rows))


def zero_png(width, height, depth=8, color=2, row=None):
    """A PNG of zeros: RGB by default; `row` gives a row's bytes when they are not 3 a pixel. A few
    KiB can stand for a picture of any size."""
    packer = zlib.compressobj(9)
    line = bytes(1 + (row if row is not None else width * 3))
    return png_of(width, height, b"".join(packer.compress(line) for _ in range(height)) + packer.flush(),
                  depth, color)


def gzip_of_zeros(size):
    """A gzip body that inflates to `size` bytes of zeros: about a thousandth of that on the wire."""
    packer = zlib.compressobj(9, zlib.DEFLATED, 31)
    block = bytes(1 << 20)
    return b"".join([packer.compress(block) for _ in range(size >> 20)] + [packer.flush()])
