#pragma once
// A readable print: the print loop's overlay that draws the corner marks and
// the page code on every page.
#include "layout/printjob.h"

class TFormDocument;

// The overlay for a print of `doc`. copies 0 prints the pages once with copy
// number 0 in their codes; N > 0 prints N copies one after the other,
// numbered 1…N. Its prepare refuses a layout whose margins hold no marks
// (ScanMarksFor's error). `doc` must outlive the print.
TPrintOverlay ScannableOverlay(const TFormDocument &doc, int copies);
