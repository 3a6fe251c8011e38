// survey_files FOLDER COPIES SEED PICTURES: the survey's project file, a
// table of random answers, its review list and the survey as JSON, for the
// report's end-to-end test and for looking at a report by hand.

#include "layout/startup.h"
#include "tests/scan/surveyfixture.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // It draws the pictures of written answers but needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    StartUp();
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fputs("usage: survey_files FOLDER COPIES SEED PICTURES\n", stderr);
        return 2;
    }
    TSurveyFiles files;
    const QString fault = WriteSurveyFiles(args[1], args[2].toInt(), args[3].toUInt(), args[4].toInt(), &files);
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "survey_files: %s\n", fault.toUtf8().constData());
        return 1;
    }
    std::printf("%s: %d pages, %d rows to review\n", files.form.toUtf8().constData(), files.pages, files.reviewRows);
    return 0;
}
