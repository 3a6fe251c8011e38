/*
 * Builds the overlay for a readable print: prepare derives the marks and the page code from the
 * job's layout, and draw stamps them with each page's page and copy numbers.
 */
#include "scan/scanprint.h"

#include "scan/pagecode.h"

#include <algorithm>
#include <memory>

TPrintOverlay ScannableOverlay(const TFormDocument &doc, int copies)
{
    // What prepare finds in the job's layout, for every page drawn after it.
    struct TState {
        TScanMarks marks;
        TPageCode code;
    };
    // Shared by both closures, so what prepare stores is what draw reads.
    const auto state = std::make_shared<TState>();
    TPrintOverlay overlay;
    overlay.copies = std::max(1, copies);
    overlay.prepare = [state, &doc](const TPageLayout &layout, const TPrinterPage &printer, TError *error) {
        if (!ScanMarksFor(layout, &state->marks, error))
            return false;
        state->code.fingerprint = FormFingerprint(doc, layout);
        state->code.pages = std::max(1, layout.pages);
        state->code.printer = printer;
        return true;
    };
    // With copies 0, every code carries copy 0, while max keeps a single pass.
    const bool numbered = copies > 0;
    overlay.draw = [state, numbered](QPainter &painter, int page, int copy) {
        TPageCode code = state->code;
        code.page = page;
        code.copy = numbered ? copy : 0;
        DrawScanMarks(painter, state->marks, code);
    };
    return overlay;
}
