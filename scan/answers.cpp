/*
 * Turns the fields PdfFormFields finds in a laid-out form into answer columns, in the order of its
 * categories and their fields, so each answer is named and placed as in the fillable PDF.
 */
#include "scan/answers.h"

std::vector<TAnswerColumn> AnswerColumns(const TFormDocument &doc, const TPageLayout &layout)
{
    std::vector<TAnswerColumn> columns;
    for (const TPdfCategory &category : PdfFormFields(doc, layout)) {
        for (const TPdfField &field : category.fields) {
            TAnswerColumn column;
            switch (field.kind) {
            case TPdfFieldKind::Text: column.kind = TAnswerKind::Text; break;
            case TPdfFieldKind::Check: column.kind = TAnswerKind::Check; break;
            case TPdfFieldKind::Radio: column.kind = TAnswerKind::Choice; break;
            }
            // The full name joins category and field with a dot, the name ReadFilledPdf looks each
            // column up by.
            column.name = category.name + QLatin1Char('.') + field.name;
            column.category = category.category;
            // A choice takes no column label: each of its boxes carries the label printed beside
            // it.
            if (column.kind != TAnswerKind::Choice)
                column.label = field.tooltip;
            // Each widget becomes one box on its page, keeping its export value, which a read
            // button state is matched against.
            for (const TPdfWidget &widget : field.widgets)
                column.boxes.push_back(TAnswerBox{widget.page, QRectF(widget.x, widget.y, widget.w, widget.h),
                                                  widget.label, widget.value});
            columns.push_back(std::move(column));
        }
    }
    return columns;
}
