// review_scans PROGRAM DIR [--faint]: the review window's scans on disk, for
// screenshots and the benchmark.

#include "reviewscans.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    TReviewScans scans;
    QString reason;
    if (!MakeReviewScans(args[1], args[2], args.contains(QStringLiteral("--faint")), &scans, &reason)) {
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        return 1;
    }
    std::printf("%s\n%s\n", qPrintable(scans.form), qPrintable(scans.scans.join(QLatin1Char('\n'))));
    return 0;
}
