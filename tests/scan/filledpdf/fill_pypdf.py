#!/usr/bin/python3
# Fills a PDF form as a script with pypdf does it and saves it:
#   fill_pypdf.py [--root-only] IN.pdf OUT.pdf NAME=VALUE...
# NAME is a field's full name ("Kategorie.Feld"). A text field takes VALUE;
# a check box or a radio group is set to the state VALUE names, written as
# pypdf's users write it ("/Yes"). The document is cloned whole, the values
# go in through update_page_form_field_values and NeedAppearances is set,
# for the reader to draw the fields anew. With --root-only the document's
# root alone is copied, as many scripts do, and pypdf's own Info replaces
# the document's.
import sys

from pypdf import PdfReader, PdfWriter
from pypdf.generic import ArrayObject, DictionaryObject, NameObject


def full_name(annot):
    parts = []
    node = annot
    while node is not None:
        if "/T" in node:
            parts.insert(0, str(node["/T"]))
        node = node["/Parent"].get_object() if "/Parent" in node else None
    return ".".join(parts)


def main():
    args = sys.argv[1:]
    root_only = args[0] == "--root-only"
    if root_only:
        args = args[1:]
    source, target, assignments = args[0], args[1], args[2:]
    reader = PdfReader(source)
    if root_only:
        writer = PdfWriter()
        writer.clone_reader_document_root(reader)
    else:
        try:
            writer = PdfWriter(clone_from=reader)
        except TypeError:
            # pypdf before 3.5 clones through a method of its own.
            writer = PdfWriter()
            writer.clone_document_from_reader(reader)
    for assignment in assignments:
        name, value = assignment.split("=", 1)
        found = False
        for page in writer.pages:
            # The widgets of this field alone: older pypdf matches fields
            # by their last name part, which repeats across categories
            # ("Auswahl"), so the page it is given holds no other field.
            mine = ArrayObject()
            partial = None
            annots = page.get("/Annots")
            for ref in annots.get_object() if annots is not None else []:
                annot = ref.get_object()
                if annot.get("/Subtype") != "/Widget":
                    continue
                if full_name(annot) != name:
                    continue
                field = annot if "/T" in annot else annot["/Parent"].get_object()
                partial = str(field["/T"])
                kind = field.get("/FT")
                mine.append(ref)
            if partial is None:
                continue
            found = True
            text = value if kind == "/Tx" else "/" + value
            writer.update_page_form_field_values(DictionaryObject({NameObject("/Annots"): mine}), {partial: text})
        if not found:
            sys.exit("no field " + name)
    writer.set_need_appearances_writer()
    with open(target, "wb") as out:
        writer.write(out)


main()
