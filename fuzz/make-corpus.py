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


def pdf_file(objects, trailer_extra=b"", header=b"%PDF-1.7\n"):
    """A PDF of numbered object bodies (1, 2, ...) with its xref table."""
    out = bytearray(header)
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R %s>>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, trailer_extra, xref)
    return bytes(out)


def filled_form(text, check, choice, stamp=b"/FormidexForm (0123456789abcdef;4958;7017;600)"):
    """A filled fillable PDF as the program writes it: a category "Kunde" with
    a text field, a check box and a radio group of two, values as given."""
    ap = b"/AP << /N << /%s 9 0 R /Off 9 0 R >> >>"
    shown = [b"/" + state if choice.strip(b"/()") == state else b"/Off" for state in (b"ja", b"nein")]
    return [
        b"<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Annots [6 0 R 7 0 R 10 0 R 11 0 R] >>",
        b"<< /Fields [5 0 R] " + stamp + b" >>",
        b"<< /T (Kunde) /Kids [6 0 R 7 0 R 8 0 R] >>",
        b"<< /T (Name) /Parent 5 0 R /FT /Tx /Type /Annot /Subtype /Widget /Rect [10 10 100 30] /V " + text + b" >>",
        b"<< /T (Neukunde) /Parent 5 0 R /FT /Btn /Type /Annot /Subtype /Widget /Rect [10 40 20 50] /V " + check +
        b" /AS " + check + b" " + ap % b"Yes" + b" >>",
        b"<< /T (Auswahl) /Parent 5 0 R /FT /Btn /Ff 49152 /Kids [10 0 R 11 0 R] /V " + choice + b" >>",
        b"<< /BBox [0 0 10 10] /Length 0 >>\nstream\n\nendstream",
        b"<< /Parent 8 0 R /Type /Annot /Subtype /Widget /Rect [10 60 20 70] /AS " + shown[0] + b" " + ap % b"ja" + b" >>",
        b"<< /Parent 8 0 R /Type /Annot /Subtype /Widget /Rect [30 60 40 70] /AS " + shown[1] + b" " + ap % b"nein" + b" >>",
    ]


def packed_pdf(objects, packed):
    """The objects numbered `packed` in one object stream, found through an
    xref stream, as a filler that packs its dictionaries writes them."""
    out = bytearray(b"%PDF-1.7\n")
    offsets = {}
    stream_number = len(objects) + 1
    xref_number = len(objects) + 2
    head, body = b"", b""
    for number in packed:
        head += b"%d %d " % (number, len(body))
        body += objects[number - 1] + b"\n"
    for number, obj in enumerate(objects, 1):
        if number not in packed:
            offsets[number] = len(out)
            out += b"%d 0 obj\n%s\nendobj\n" % (number, obj)
    offsets[stream_number] = len(out)
    data = head + body
    out += b"%d 0 obj\n<< /Type /ObjStm /N %d /First %d /Length %d >>\nstream\n%s\nendstream\nendobj\n" % (
        stream_number, len(packed), len(head), len(data), data)
    entries = b"\x00\x00\x00\x00\x00\xff\xff"
    for number in range(1, xref_number + 1):
        if number in packed:
            entries += struct.pack(">BIH", 2, stream_number, packed.index(number))
        elif number == xref_number:
            entries += struct.pack(">BIH", 1, len(out), 0)
        else:
            entries += struct.pack(">BIH", 1, offsets[number], 0)
    xref = len(out)
    out += b"%d 0 obj\n<< /Type /XRef /Size %d /W [1 4 2] /Root 1 0 R /Length %d >>\nstream\n%s\nendstream\n" \
        b"endobj\nstartxref\n%d\n%%%%EOF\n" % (xref_number, xref_number + 1, len(entries), entries, xref)
    return bytes(out)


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

    put("filledpdf", "filled.pdf", pdf_file(filled_form(b"(Meier)", b"/Yes", b"/nein")))
    # As pypdf writes values: strings, a button's state with its slash, text
    # as UTF-16 with a line break.
    put("filledpdf", "strings.pdf", pdf_file(filled_form(
        b"<FEFF004D00FC006C006C00650072000A0032>", b"(/Yes)", b"(/ja)")))
    put("filledpdf", "empty.pdf", pdf_file(filled_form(b"()", b"/Off", b"/Off")))
    put("filledpdf", "no-stamp.pdf", pdf_file(filled_form(b"(Meier)", b"/Yes", b"/ja", stamp=b"") +
                                              [b"<< /Creator (Formidex 1.0) >>"], trailer_extra=b"/Info 12 0 R "))
    put("filledpdf", "packed.pdf", packed_pdf(filled_form(b"(Meier)", b"/Off", b"/ja"), [1, 4, 5, 6, 7, 8]))

    for language in range(4):
        put("options", "language-%d.dat" % language, struct.pack("<i", language))
    put("options", "short.dat", b"\x02\x00")

    with open(os.path.join(ROOT, "installer", "Install.log.in"), "rb") as f:
        script = f.read().replace(b"$<TARGET_FILE_NAME:formidex>", b"formidex")
    script = script.replace(b"$<TARGET_FILE_NAME:dibkit3>", b"libdibkit3.so")
    put("installlog", "Install.log", script.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n"))


main()
