// The form of a PDF as pdf.js reads it, as JSON on standard output:
//   node formfields.mjs MODULES_DIR FILE.pdf [OUT.pdf NAME=VALUE...]
// MODULES_DIR is the folder install.sh put pdfjs-dist in. For every widget:
// its full field name, kind, page, rectangle, values and tooltip, and for a
// text field the characters pdf.js draws for it when the page is printed.
// pdf.js's warnings (a name it cannot decode, a broken object) are listed.
// Given OUT.pdf, it first fills the form as pdf.js's viewer does and saves
// it there: a text field takes VALUE, a check box or a radio button whose
// export value is VALUE is ticked and the other buttons of its field not.
import path from "node:path";
import { readFile, writeFile } from "node:fs/promises";
import { pathToFileURL } from "node:url";

// pdf.js writes its warnings with console.log.
const warnings = [];
console.log = (...args) => warnings.push(args.join(" "));
console.warn = console.log;

const [modules, file, out, ...assignments] = process.argv.slice(2);
const dist = path.join(modules, "node_modules", "pdfjs-dist");
const pdfjs = await import(pathToFileURL(path.join(dist, "legacy", "build", "pdf.mjs")).href);
// Loading, it warns that it cannot draw without a canvas module, which
// reading the form does not need.
warnings.length = 0;

const doc = await pdfjs.getDocument({
  data: new Uint8Array(await readFile(file)),
  standardFontDataUrl: path.join(dist, "standard_fonts") + path.sep,
  isEvalSupported: false,
  verbosity: pdfjs.VerbosityLevel.WARNINGS,
}).promise;

if (out) {
  const storage = doc.annotationStorage;
  const fields = await doc.getFieldObjects();
  for (const assignment of assignments) {
    const [name, value] = [assignment.slice(0, assignment.indexOf("=")), assignment.slice(assignment.indexOf("=") + 1)];
    if (!fields[name]) throw new Error(`no field ${name}`);
    for (const widget of fields[name]) {
      if (widget.type === "text") storage.setValue(widget.id, { value });
      else storage.setValue(widget.id, { value: widget.exportValues === value });
    }
  }
  await writeFile(out, await doc.saveDocument());
  process.exit(0);
}

const result = { pages: [], widgets: [], warnings };
for (let n = 1; n <= doc.numPages; ++n) {
  const page = await doc.getPage(n);
  result.pages.push({ view: page.view });
  // The text each widget's appearance shows when printed: the glyphs
  // between the operators that open and close its annotation.
  const shown = new Map();
  const ops = await page.getOperatorList({ intent: "print", annotationMode: pdfjs.AnnotationMode.ENABLE });
  let open = null;
  for (let i = 0; i < ops.fnArray.length; ++i) {
    const fn = ops.fnArray[i];
    if (fn === pdfjs.OPS.beginAnnotation) {
      open = ops.argsArray[i][0];
      shown.set(open, "");
    } else if (fn === pdfjs.OPS.endAnnotation) {
      open = null;
    } else if (fn === pdfjs.OPS.showText && open !== null) {
      const glyphs = ops.argsArray[i][0].filter((g) => g && typeof g === "object");
      shown.set(open, shown.get(open) + glyphs.map((g) => g.unicode).join(""));
    }
  }
  for (const a of await page.getAnnotations({ intent: "print" })) {
    if (a.subtype !== "Widget") continue;
    result.widgets.push({
      page: n,
      name: a.fieldName,
      type: a.fieldType,
      radio: !!a.radioButton,
      check: !!a.checkBox,
      multiLine: !!a.multiLine,
      rect: a.rect,
      value: a.fieldValue ?? null,
      buttonValue: a.buttonValue ?? null,
      exportValue: a.exportValue ?? null,
      tooltip: a.alternativeText,
      shown: shown.get(a.id) ?? "",
    });
  }
}
process.stdout.write(JSON.stringify(result));
