#pragma once
// Printed pages looked at as a scanner would: a PDF drawn by poppler and the
// page code read from an image by zxing.
#include <QImage>
#include <QString>

#include <vector>

// The pages of a PDF in grey as pdftoppm draws them at dpi (beside the PDF).
std::vector<QImage> RenderPdf(const QString &pdf, int dpi);
// The text of the QR code zxing finds on the image; empty for none.
QString ReadCode(const QImage &image);
