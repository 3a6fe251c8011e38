// The form of a PDF as MuPDF reads it, as JSON on standard output:
//   mutool run formfields.js FILE.pdf [OUT.pdf NAME=VALUE...]
// The height of every page, and for every widget: its full field name (the /T of it and its parents), its
// kind, value and label as MuPDF's form code gives them, its rectangle in
// points from the bottom left of the page, its appearance state and the
// state it shows when on, and a radio group's options.
// Given OUT.pdf, it first fills the form as a MuPDF viewer does and saves
// it there: a text field takes VALUE, and the check box or radio button
// whose on state is VALUE is clicked.

// MuPDF gives a missing entry as null or as a PDF null.
function missing(o) {
  return o === null || o === undefined || o.isNull();
}

function text(o) {
  return missing(o) ? null : o.isName() ? o.asName() : o.asString();
}

function fullName(annot) {
  var parts = [];
  for (var o = annot; !missing(o); o = o.get("Parent"))
    if (!missing(o.get("T"))) parts.unshift(o.get("T").asString());
  return parts.join(".");
}

function onState(annot) {
  var state = null;
  var ap = annot.get("AP"), normal = missing(ap) ? null : ap.get("N");
  if (!missing(normal) && normal.isDictionary())
    normal.forEach(function (key) {
      if (key !== "Off") state = key;
    });
  return state;
}

// Each widget of the document with its annotation dictionary.
function widgets(doc) {
  var all = [];
  for (var n = 0; n < doc.countPages(); ++n) {
    var page = doc.loadPage(n);
    var annots = doc.findPage(n).get("Annots");
    var dicts = [];
    for (var i = 0; i < annots.length; ++i)
      if (text(annots.get(i).get("Subtype")) === "Widget") dicts.push(annots.get(i));
    var list = page.getWidgets();
    if (list.length !== dicts.length) throw new Error("page " + (n + 1) + ": widgets and annotations differ");
    for (var k = 0; k < list.length; ++k) all.push({ page: page, number: n + 1, widget: list[k], dict: dicts[k] });
  }
  return all;
}

var doc = new PDFDocument(scriptArgs[0]);
if (scriptArgs.length > 1) {
  var all = widgets(doc);
  for (var a = 2; a < scriptArgs.length; ++a) {
    var eq = scriptArgs[a].indexOf("=");
    var name = scriptArgs[a].slice(0, eq), value = scriptArgs[a].slice(eq + 1);
    var found = false;
    for (var i = 0; i < all.length; ++i) {
      var w = all[i];
      if (fullName(w.dict) !== name) continue;
      if (w.widget.getFieldType() === "text") {
        w.widget.setTextValue(value);
        found = true;
      } else if (onState(w.dict) === value) {
        w.widget.toggle();
        found = true;
      }
      w.widget.update();
    }
    if (!found) throw new Error("nothing to fill for " + scriptArgs[a]);
  }
  for (var n = 0; n < doc.countPages(); ++n) doc.loadPage(n).update();
  doc.save(scriptArgs[1]);
} else {
  var out = [];
  var all = widgets(doc);
  for (var i = 0; i < all.length; ++i) {
    var w = all[i], r = w.widget.getRect(), height = w.page.bound()[3];
    var parent = w.dict.get("Parent"), options = null;
    if (w.widget.getFieldType() === "radiobutton" && !missing(parent) && parent.get("Opt").isArray()) {
      options = [];
      for (var k = 0; k < parent.get("Opt").length; ++k) options.push(text(parent.get("Opt").get(k)));
    }
    out.push({
      page: w.number,
      name: fullName(w.dict),
      type: w.widget.getFieldType(),
      flags: w.widget.getFieldFlags(),
      rect: [r[0], height - r[3], r[2], height - r[1]],
      value: w.widget.getValue(),
      label: w.widget.getLabel(),
      state: text(w.dict.get("AS")),
      onState: w.widget.getFieldType() === "text" ? null : onState(w.dict),
      options: options,
    });
  }
  var pages = [];
  for (var n = 0; n < doc.countPages(); ++n) pages.push(doc.loadPage(n).bound()[3]);
  print(JSON.stringify({ pages: pages, widgets: out }));
}
