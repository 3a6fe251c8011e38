/*
 * Produces the scans the review window reads. The questionnaire form is saved into the folder, and
 * the given program prints it to a PDF as three scannable copies. That PDF is rendered to six page
 * images at 300 dpi, inked with pen marks and saved as PNG files in a shuffled order.
 * ReviewScansTruth is the answer table those marks come to once corrected. Any failing step sets
 * *reason and returns false at once, leaving out partly written.
 */
#include "reviewscans.h"

#include "../../scan/printedpages.h"
#include "../../scan/scanfixture.h"

#include <QDir>
#include <QProcess>

bool MakeReviewScans(const QString &program, const QString &dir, bool faint, TReviewScans *out, QString *reason)
{
    TTestForm form;
    QuestionnaireForm(form);
    out->form = form.SaveAs(QDir(dir).filePath(QStringLiteral("form.fdx")));
    const QString pdf = QDir(dir).filePath(QStringLiteral("print.pdf"));
    QProcess print;
    print.start(program, {QStringLiteral("--export-pdf"), pdf, out->form, QStringLiteral("--scannable"),
                          QStringLiteral("--copies"), QStringLiteral("3")});
    // A run longer than 120 seconds counts as a failure, as does any nonzero exit code; the
    // program's stderr becomes the reason.
    if (!print.waitForFinished(120000) || print.exitCode() != 0) {
        *reason = QStringLiteral("--export-pdf failed: ") + QString::fromLocal8Bit(print.readAllStandardError());
        return false;
    }
    constexpr int dpi = 300;
    std::vector<QImage> pages = RenderPdf(pdf, dpi);
    // Three copies of two pages each; the Fill calls below put Person answers on even pages and
    // Besuch answers on odd ones.
    if (pages.size() != 6) {
        *reason = QStringLiteral("%1 pages drawn, not 6").arg(pages.size());
        return false;
    }
    const TPrintedForm printed(form.Context());
    const auto column = [&](const char *name) {
        for (size_t c = 0; c < printed.Columns().size(); ++c)
            if (printed.Columns()[c].name == QLatin1String(name))
                return int(c);
        return -1;
    };
    const int member = column("Person.Mitglied"), news = column("Person.Newsletter"), choice = column("Person.Auswahl"),
              again = column("Besuch.wieder"), choice2 = column("Besuch.Auswahl");
    // The fourth argument picks a box within the answer: copy 2 (pages 2 and 3) crosses boxes 0
    // and 1 of Person.Auswahl, giving two choices in one run.
    printed.Fill(pages[0], dpi, member, 0, TPen::Tick);
    printed.Fill(pages[0], dpi, news, 0, TPen::Cross);
    printed.Fill(pages[0], dpi, choice, 1, TPen::Cross);
    printed.Fill(pages[1], dpi, again, 0, TPen::Cross);
    printed.Fill(pages[1], dpi, choice2, 0, TPen::Tick);
    printed.Fill(pages[2], dpi, news, 0, TPen::Tick);
    printed.Fill(pages[2], dpi, choice, 0, TPen::Cross);
    printed.Fill(pages[2], dpi, choice, 1, TPen::Cross);
    printed.Fill(pages[3], dpi, choice2, 1, TPen::Cross);
    printed.Fill(pages[4], dpi, member, 0, faint ? TPen::Faint : TPen::Tick);
    printed.Fill(pages[4], dpi, news, 0, TPen::Cross);
    printed.Fill(pages[4], dpi, choice, 2, TPen::Cross);
    printed.Fill(pages[5], dpi, choice2, 0, TPen::Cross);
    out->scans.clear();
    // The printed page index stays in the file name, so pages[3] becomes scan-3.png and is listed
    // first.
    for (int i : {3, 0, 5, 1, 2, 4}) {
        out->scans << QDir(dir).filePath(QStringLiteral("scan-%1.png").arg(i));
        if (!pages[size_t(i)].save(out->scans.back(), "PNG")) {
            *reason = QStringLiteral("cannot write ") + out->scans.back();
            return false;
        }
    }
    return true;
}

QByteArray ReviewScansTruth()
{
    return "Kopie,Person.Mitglied,Person.Newsletter,Person.Auswahl,Person.Name,Besuch.Anmerkung,"
           "Besuch.wieder,Besuch.Auswahl\r\n"
           "1,1,0,nein,,,1,gut\r\n"
           "2,0,1,ja,,,0,schlecht\r\n"
           "3,1,1,vielleicht,,,1,gut\r\n";
}
