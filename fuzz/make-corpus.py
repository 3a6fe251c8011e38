#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus/ from the sample files and from
tiny hand-encoded files of every kind the readers accept."""
import base64
import json
import os
import shutil
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")


def put(harness, name, data):
    folder = os.path.join(CORPUS, harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def rle_bmp(width, height, bits, palette, codes):
    """Run-length BMP (RLE8 for 8 bits, RLE4 for 4) from its raw codes."""
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + 40 + len(table)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 1 if bits == 8 else 2, len(codes), 2835, 2835,
                         len(palette), 0)
    return b"BM" + struct.pack("<IHHI", offset + len(codes), 0, 0, offset) + header + table + codes


def bmp(width, height, bits, palette, rows):
    """rows: bottom row first, each already packed to its bits."""
    stride = (width * bits + 31) // 32 * 4
    pixels = b"".join(r.ljust(stride, b"\0") for r in rows)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + 40 + len(table)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 2835, 2835, len(palette), 0)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + table + pixels


def png(width, height, bit_depth, colour_type, rows, palette=None):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0))
    if palette:
        out += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    out += chunk(b"IDAT", zlib.compress(b"".join(b"\0" + r for r in rows)))
    return out + chunk(b"IEND", b"")


def gif(width, height, palette, pixels):
    """Two-bit codes with a clear code before every pixel, so the code size never grows."""
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x81, 0, 0)
    out += b"".join(bytes(c) for c in palette)
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0)
    codes = []
    for p in pixels:
        codes += [4, p]
    codes.append(5)
    bits = acc = 0
    data = bytearray()
    for c in codes:
        acc |= c << bits
        bits += 3
        while bits >= 8:
            data.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        data.append(acc)
    return out + b"\x02" + bytes([len(data)]) + bytes(data) + b"\0\x3b"


def jpeg(width, height, components, exif_orientation=None):
    """Baseline JPEG of flat mid-grey blocks: one-symbol Huffman tables, so
    every block is the bits 0 (no DC change) and 0 (end of block)."""
    def segment(marker, body):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(body) + 2) + body
    out = b"\xff\xd8"
    if exif_orientation:
        tiff = b"II*\0" + struct.pack("<IHHHII", 8, 1, 0x0112, 3, 1, exif_orientation) + struct.pack("<I", 0)
        out += segment(0xE1, b"Exif\0\0" + tiff)
    out += segment(0xDB, b"\0" + b"\1" * 64)
    out += segment(0xC0, struct.pack(">BHHB", 8, height, width, components)
                   + b"".join(bytes((i + 1, 0x11, 0)) for i in range(components)))
    out += segment(0xC4, b"\x00" + b"\1" + b"\0" * 15 + b"\0")
    out += segment(0xC4, b"\x10" + b"\1" + b"\0" * 15 + b"\0")
    out += segment(0xDA, bytes([components]) + b"".join(bytes((i + 1, 0)) for i in range(components)) + b"\0\x3f\0")
    blocks = (width // 8) * (height // 8) * components
    bits = "00" * blocks
    bits += "1" * (-len(bits) % 8)
    out += bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    return out + b"\xff\xd9"


def table(columns, rows):
    def wide(s):
        return struct.pack("<i", len(s)) + s.encode("utf-16-le")
    return struct.pack("<ii", columns, len(rows)) + b"".join(wide(c) for row in rows for c in row)


def main():
    # Only the seeds are written anew: the inputs the long runs added (named
    # by their hashes) stay.
    os.makedirs(os.path.join(CORPUS, "projectfile"), exist_ok=True)
    shutil.copy(os.path.join(ROOT, "data", "test.fdx"), os.path.join(CORPUS, "projectfile", "test.fdx"))

    os.makedirs(os.path.join(CORPUS, "formjson"), exist_ok=True)
    shutil.copy(os.path.join(ROOT, "data", "test.json"), os.path.join(CORPUS, "formjson", "test.json"))
    put("formjson", "short.json", b'{"categories":[{"name":"A","fields":[{"kind":"check"}]}]}')

    # Clipboard texts: each sample category alone, as a copy of it holds,
    # and one category with every member a field and its properties have.
    with open(os.path.join(ROOT, "data", "test.json"), encoding="utf-8") as f:
        sample = json.load(f)["categories"]
    for i, category in enumerate(sample):
        kinds = sorted({field.get("kind", "text") for field in category["fields"]})
        put("clipboard", "category-%d-%s.json" % (i, "-".join(kinds)),
            json.dumps({"categories": [category]}, ensure_ascii=False, indent=4).encode("utf-8"))
    every_member = {"name": "Alles", "props": {"introtext": "Zeile 1\r\nZeile 2", "bildname": "logo.bmp",
                                               "bildbreite": 2.5, "bildpos": 1, "textunter": True},
                    "fields": [{"name": "Menge", "descr": "intern", "kind": "text", "width": "-0", "height": 1,
                                "anzpreis": 2, "varianten": [["klein", "1,50"], ["gro\u00df", "2,00"]],
                                "bilder": [{"filename": "bild.png", "width": 1.5}]},
                               {"name": "Ja", "kind": "check", "width": 0, "height": 0.5},
                               {"name": "Eins", "kind": "radio", "width": "NaN", "height": "Infinity"}]}
    put("clipboard", "every-member.json", json.dumps({"categories": [every_member]}, indent=4).encode("utf-8"))
    put("clipboard", "no-props.json", b'{"categories":[{"name":"A","props":null,"fields":[]}]}')

    put("transtable", "three-rows.dat", table(4, [["Datei", "File", "Fichier", "Bestand"],
                                                  ["Seite %1", "Page %1", "", ""],
                                                  ["\u00c4nderung", "Change", "Modification", "Wijziging"]]))
    put("transtable", "twenty-columns.dat", table(20, [["Ja", "Yes"] + [""] * 18]))
    put("transtable", "empty.dat", table(20, []))

    black_white = [(0, 0, 0), (255, 255, 255)]
    put("dib", "1bit-black-first.bmp", bmp(9, 2, 1, black_white, [b"\xaa\x80", b"\x55\x00"]))
    put("dib", "1bit-white-first.bmp", bmp(9, 2, 1, black_white[::-1], [b"\xaa\x80", b"\x55\x00"]))
    put("dib", "4bit.bmp", bmp(3, 2, 4, [(i * 16, 255 - i * 16, 128) for i in range(16)], [b"\x01\x20", b"\xfe\xd0"]))
    put("dib", "8bit.bmp", bmp(2, 2, 8, [(i, i, 255 - i) for i in range(256)], [b"\x00\xff", b"\x80\x10"]))
    # Codes that end before every pixel is written: an early end, an end of
    # line, a jump.
    put("dib", "rle8-ends-early.bmp", rle_bmp(8, 3, 8, [(i * 16, 255 - i * 16, 128) for i in range(16)],
                                              b"\x03\x05\x00\x00\x00\x02\x02\x01\x01\x0c\x00\x01"))
    put("dib", "rle4-ends-early.bmp", rle_bmp(8, 3, 4, [(i * 16, 255 - i * 16, 128) for i in range(16)],
                                              b"\x00\x03\xab\xc0\x00\x00\x03\x12\x00\x01"))
    put("dib", "24bit.bmp", bmp(2, 2, 24, [], [b"\x00\x00\xff\x00\xff\x00", b"\xff\x00\x00\x80\x80\x80"]))
    put("dib", "1bit-white-first.png", png(9, 2, 1, 3, [b"\xaa\x80", b"\x55\x00"], black_white[::-1]))
    put("dib", "8bit-grey.png", png(2, 2, 8, 0, [b"\x00\x40", b"\x80\xff"]))
    put("dib", "rgba.png", png(2, 1, 8, 6, [b"\xff\0\0\x80\0\0\xff\xff"]))
    put("dib", "four-colours.gif", gif(2, 2, [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)], [0, 1, 2, 3]))
    put("dib", "grey.jpg", jpeg(16, 8, 1))
    # Found by fuzzing: a screen 0 pixels wide around a 9,216 x 512 frame
    # decodes beyond the size limits and must be refused.
    put("dib", "zero-width-screen.gif", base64.b64decode("R0lGODlhAACGK4EAAP8AAAD/AAAA/////ywAAAAAACQAAgACBARDcQUAOw=="))
    put("dib", "colour.jpg", jpeg(8, 8, 3))
    put("dib", "exif-rotated.jpg", jpeg(16, 8, 1, exif_orientation=6))

    for language in range(4):
        put("options", "language-%d.dat" % language, struct.pack("<i", language))
    put("options", "short.dat", b"\x02\x00")

    with open(os.path.join(ROOT, "installer", "Install.log.in"), "rb") as f:
        script = f.read().replace(b"$<TARGET_FILE_NAME:formidex>", b"formidex")
    script = script.replace(b"$<TARGET_FILE_NAME:dibkit3>", b"libdibkit3.so")
    put("installlog", "Install.log", script.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n"))


main()
