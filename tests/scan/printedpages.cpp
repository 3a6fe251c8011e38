/*
 * Renders a PDF into grey page images by running pdftoppm, and reads the text of a QR code from an
 * image with zxing. RenderPdf writes PNGs beside the PDF and loads them back in name order.
 */
#include "tests/scan/printedpages.h"

#include <ZXing/ReadBarcode.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

std::vector<QImage> RenderPdf(const QString &pdf, int dpi)
{
    // The last four characters (".pdf") are dropped and the resolution is added, e.g. form.pdf at
    // 300 gives form-r300, so renders at different resolutions keep apart.
    const QString stem = pdf.chopped(4) + QStringLiteral("-r%1").arg(dpi);
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"), pdf, stem});
    // Waits at most 300000 ms; a timeout only fails the expectation.
    EXPECT_TRUE(p.waitForFinished(300000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QFileInfo info(stem);
    // pdftoppm gives every page number as many digits as the last one has.
    const QStringList names =
        QDir(info.path()).entryList({info.fileName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name);
    std::vector<QImage> pages;
    for (const QString &name : names)
        pages.push_back(QImage(info.path() + QLatin1Char('/') + name).convertToFormat(QImage::Format_Grayscale8));
    return pages;
}

QString ReadCode(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(
        {grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine())}, hints);
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}
