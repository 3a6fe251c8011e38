#!/usr/bin/env python3
"""The report's figures against counts of this script's own.

Usage: report_check.py REPORT.pdf ANSWERS.csv REVIEW.csv SURVEY.json TRANSLATIONS.tsv LANGUAGE

REVIEW.csv may be "-" for none; LANGUAGE is the interface language's column
of TRANSLATIONS.tsv (0 German, 1 English, 2 French, 3 Dutch).

Reads the answer table with Python's csv module, counts every question as
the survey (SURVEY.json) defines it, and finds each figure, in order, in the
text of the report as pdftotext reads it: the copies, pages and answers
checked by hand; per single-answer question each choice, no answer, several
and the total; per category the check boxes; per text field how many wrote.
Every share in the report must be one of them, and every page must carry
the form's header and its footer with the page's number.
"""
import csv
import json
import re
import subprocess
import sys
import unicodedata

SAMPLES = 12


def main():
    pdf, table, review, truth, translations, language = sys.argv[1:7]
    language = int(language)
    words = {}
    with open(translations, encoding="utf-8") as f:
        for line in f:
            cells = line.rstrip("\n").split("\t")
            if not line.startswith("#") and len(cells) == 4:
                words[cells[0]] = cells[language]

    def say(german, *values):
        said = words[german]
        for i, v in enumerate(values, 1):
            said = said.replace(f"%{i}", str(v))
        return said

    def share(count, of):
        figure = f"{100.0 * count / of if of else 0.0:.1f}"
        return (figure if language == 1 else figure.replace(".", ",")) + " %"

    with open(truth, encoding="utf-8") as f:
        survey = json.load(f)
    with open(table, newline="", encoding="utf-8-sig") as f:
        rows = list(csv.DictReader(f))
    checked = 0
    if review != "-":
        with open(review, newline="", encoding="utf-8-sig") as f:
            checked = len(list(csv.reader(f))) - 1
    n = len(rows)
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True,
                          check=True).stdout
    # The fonts set "ff" and "fi" as ligatures, which pdftotext keeps.
    text = unicodedata.normalize("NFKC", text)

    expected = []  # (description, regular expression) in report order
    shares = 0

    def line(what):
        expected.append((what, re.escape(what)))

    def row(label, count):
        nonlocal shares
        shares += 1
        expected.append((f"{label} {count} {share(count, n)}",
                         re.escape(label[:12]) + r"[^\n]*?\s" + str(count) + r"\s+" + re.escape(share(count, n))))

    line(say("Kopien: %1", n))
    line(say("Seiten je Kopie: %1", survey["pages"]))
    line(say("Von Hand geprüfte Antworten: %1", checked))
    for category in survey["categories"]:
        line(category["name"])
        questions = category["questions"]
        checks = [q for q in questions if q["kind"] == "check"]
        checks_done = False
        for q in questions:
            values = [r[q["column"]] for r in rows]
            if q["kind"] == "choice":
                counts = [values.count(c) for c in q["choices"]]
                none = values.count("")
                several = sum(1 for v in values if " | " in v and v not in q["choices"])
                other = n - sum(counts) - none - several
                for c, k in zip(q["choices"], counts):
                    row(c, k)
                row(say("keine Antwort"), none)
                row(say("mehrere"), several)
                if other:
                    row(say("andere Werte"), other)
                row(say("zusammen"), n)
            elif q["kind"] == "check" and not checks_done:
                checks_done = True
                for c in checks:
                    row(c["label"], sum(1 for r in rows if r[c["column"]] == "1"))
            elif q["kind"] == "text":
                written = sum(1 for v in values if v.strip())
                shares += 1
                line(say("%1 von %2 Kopien haben hier geschrieben (%3).", written, n, share(written, n)))
                if written > SAMPLES:
                    line(say("und %1 weitere", written - SAMPLES))

    failures = 0
    # Every page wears the form's header and its footer with the page number.
    pages = [page for page in text.split("\f") if page.strip()]
    for number, page in enumerate(pages, 1):
        footer = survey["footer"].replace("%PAGE%", str(number))
        if survey["header"] not in page or footer not in page:
            print(f"FAIL: page {number} lacks the header or its footer '{footer}'")
            failures += 1
    at = 0
    for what, pattern in expected:
        m = re.compile(pattern, re.IGNORECASE).search(text, at)
        if not m:
            print(f"FAIL: not found after offset {at}: {what}")
            failures += 1
            continue
        at = m.end()
    found = len(re.findall(r"\d+[.,]\d %", text))
    if found != shares:
        print(f"FAIL: the report shows {found} shares, the counts give {shares}")
        failures += 1
    if failures:
        print(text)
        return 1
    print(f"PASS: {len(expected)} figures of {n} copies")
    return 0


if __name__ == "__main__":
    sys.exit(main())
