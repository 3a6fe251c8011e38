#include "layout/fingerprint.h"

#include "layout/fillablepdf.h"
#include "layout/printjob.h"
#include <QCryptographicHash>

QString FormFingerprint(const TFormDocument &doc, const TPageLayout &layout)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The JSON of the pass holds every element's page, place and size and
    // the page geometry.
    hash.addData(LayoutJson(layout));
    // Renaming a field moves no box but changes the column it is read into.
    for (const TPdfCategory &category : PdfFormFields(doc, layout)) {
        hash.addData(category.name.toUtf8() + '\n');
        for (const TPdfField &field : category.fields) {
            hash.addData(field.name.toUtf8() + '\t' + QByteArray::number(int(field.kind)) + '\n');
            for (const TPdfWidget &widget : field.widgets)
                hash.addData(widget.label.toUtf8() + '\n');
        }
    }
    return QString::fromLatin1(hash.result().left(8).toHex());
}
