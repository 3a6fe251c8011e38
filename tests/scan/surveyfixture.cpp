/*
 * Defines a customer survey as categories of check, choice and text questions, builds a test form
 * from it and writes the files around that form. SurveyDefinition gives the questions, and
 * BuildSurvey turns them into form elements in the same order. WriteSurveyFiles then lays the form
 * out and pairs each answer column with its question by position. It writes the project file, a
 * JSON description of the survey, a CSV table of random answers with a few pictures for written
 * answers, and a review list. All random values come from one generator seeded by the caller,
 * drawn in a fixed order.
 */
#include "tests/scan/surveyfixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <random>

// The order of categories and questions here must be the order of the form's answer columns,
// because WriteSurveyFiles pairs them by position.
std::vector<TSurveyCategory> SurveyDefinition()
{
    using Q = TSurveyQuestion;
    const auto check = [](const char *label) { return Q{TAnswerKind::Check, QString::fromUtf8(label), {}}; };
    const auto text = [](const char *label) { return Q{TAnswerKind::Text, QString::fromUtf8(label), {}}; };
    // A choice question has no label of its own: it stands for one run of boxes, one per entry in
    // choices, introduced by its category's text.
    const auto choice = [](QStringList choices) { return Q{TAnswerKind::Choice, {}, std::move(choices)}; };
    return {
        {QStringLiteral("Zur Person"),
         QStringLiteral("Bitte kreuzen Sie je Frage an, was zutrifft."),
         {choice({QStringLiteral("unter 30"), QStringLiteral("30 bis 49"), QStringLiteral("50 bis 64"),
                  QStringLiteral("65 und älter")}),
          check("Ich bin Stammkunde"), choice({QStringLiteral("Stadt"), QStringLiteral("Land")}), text("Beruf")}},
        {QStringLiteral("Zufriedenheit"),
         QStringLiteral("Wie zufrieden sind Sie mit unserem Angebot insgesamt?"),
         {choice({QStringLiteral("sehr zufrieden"), QStringLiteral("zufrieden"), QStringLiteral("weder noch"),
                  QStringLiteral("unzufrieden"), QStringLiteral("Gut, aber teuer")})}},
        {QStringLiteral("Genutzte Angebote"),
         QStringLiteral("Mehrere Antworten sind möglich."),
         {check("Beratung"), check("Online-Shop"), check("Hotline"), check("Filiale"), check("Newsletter, monatlich"),
          check("Katalog \"Frühjahr\""), text("Sonstiges")}},
        {QStringLiteral("Empfehlung"),
         QStringLiteral("Würden Sie uns weiterempfehlen?"),
         {choice({QStringLiteral("ja"), QStringLiteral("vielleicht"), QStringLiteral("nein")}), text("Warum?")}},
        {QStringLiteral("Verbesserungen"),
         QStringLiteral("Was sollen wir besser machen? Ihre Vorschläge lesen wir alle; die häufigsten setzen wir "
                        "im nächsten Jahr um."),
         {check("Preise"), check("Öffnungszeiten"), check("Lieferzeit"), text("Ihre Vorschläge")}},
        {QStringLiteral("Kontakt"),
         QString(),
         {check("Ich möchte über die Ergebnisse benachrichtigt werden"), text("E-Mail (freiwillig)")}},
    };
}

// Each check becomes one Check, each choice one Radio per entry, each text one Text. The "Beruf"
// field gets 1.5 as its last argument where other text fields get 5.
void BuildSurvey(TTestForm &form, const std::vector<TSurveyCategory> &survey)
{
    form.settings.KopfEd = QStringLiteral("Kundenbefragung 2026 · Muster GmbH");
    form.settings.FussEd = QStringLiteral("Seite %PAGE%");
    form.settings.FussEd2 = QStringLiteral("Seite %PAGE%");
    for (const TSurveyCategory &category : survey) {
        form.KatWithPicture(category.name, QString(), 0, 0, false, category.intro);
        for (const TSurveyQuestion &q : category.questions) {
            switch (q.kind) {
            case TAnswerKind::Check: form.Check(q.label, 0.5); break;
            case TAnswerKind::Choice:
                for (const QString &label : q.choices)
                    form.Radio(label, 0.5);
                break;
            case TAnswerKind::Text: form.Text(q.label, 17, q.label == QLatin1String("Beruf") ? 1.5 : 5); break;
            }
        }
    }
}

namespace {

// A field as RFC 4180 quotes it, written here apart from the program's reader.
QString CsvField(const QString &value)
{
    // A field is quoted only when it holds a comma, a double quote, CR or LF; an empty field stays
    // empty. For example, nein, "danke" becomes "nein, ""danke""".
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n')) &&
        !value.contains(QLatin1Char('\r')))
        return value;
    QString quoted = value;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CsvRecord(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &f : fields)
        quoted << CsvField(f);
    // Every record ends in CRLF, including the last one.
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

bool WriteText(const QString &path, const QString &text)
{
    QFile file(path);
    // True only when the file opened and every byte of the UTF-8 text was written.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// A cut-out of a text box with something written in it.
bool WritePicture(const QString &path, int n)
{
    // The strokes depend on n, so copies differ from each other. For n = 1 and i = 0 the first
    // line runs from (30, 83) to (90, 51).
    QImage image(600, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(QColor(20, 30, 120), 4));
    for (int i = 0; i < 6; ++i)
        p.drawLine(30 + 90 * i, 90 - (n * 7 + i * 13) % 50, 90 + 90 * i, 40 + (n * 11 + i * 5) % 50);
    p.setFont(QFont(QStringLiteral("Liberation Sans"), 28));
    p.drawText(QRect(0, 0, 600, 120), Qt::AlignCenter, QStringLiteral("Antwort %1").arg(n));
    p.end();
    return image.save(path, "PNG");
}

} // namespace

// Returns an empty string on success, otherwise a message naming the step that failed. The paths
// in *files are set before anything is checked, so they are filled in even on failure.
QString WriteSurveyFiles(const QString &folder, int copies, unsigned seed, int pictures, TSurveyFiles *files)
{
    const std::vector<TSurveyCategory> survey = SurveyDefinition();
    TTestForm form;
    BuildSurvey(form, survey);
    const TPageLayout layout = form.Layout(form.printer.dpi);
    const std::vector<TAnswerColumn> columns = AnswerColumns(form.doc, layout);
    QDir dir(folder);
    files->form = form.SaveAs(dir.filePath(QStringLiteral("survey.fdx")));
    files->answers = dir.filePath(QStringLiteral("answers.csv"));
    files->review = dir.filePath(QStringLiteral("answers.pruefen.csv"));
    files->truth = dir.filePath(QStringLiteral("survey.json"));
    files->pages = layout.pages;

    // The survey's questions and the form's columns, one for one.
    QJsonArray categories;
    std::vector<const TSurveyQuestion *> questionOf;
    size_t c = 0;
    for (const TSurveyCategory &category : survey) {
        QJsonArray questions;
        for (const TSurveyQuestion &q : category.questions) {
            // A count or kind mismatch stops the run before survey.json is written. The project
            // file has already been saved by this point.
            if (c >= columns.size() || columns[c].kind != q.kind)
                return QStringLiteral("the form's column %1 is not the survey's question").arg(c);
            QJsonObject question{{QStringLiteral("column"), columns[c].name}};
            switch (q.kind) {
            case TAnswerKind::Check:
                question[QStringLiteral("kind")] = QStringLiteral("check");
                question[QStringLiteral("label")] = q.label;
                break;
            case TAnswerKind::Choice:
                question[QStringLiteral("kind")] = QStringLiteral("choice");
                question[QStringLiteral("choices")] = QJsonArray::fromStringList(q.choices);
                break;
            case TAnswerKind::Text:
                question[QStringLiteral("kind")] = QStringLiteral("text");
                question[QStringLiteral("label")] = q.label;
                break;
            }
            questions.append(question);
            // The pointers point into survey, which lives until the function returns.
            questionOf.push_back(&q);
            ++c;
        }
        categories.append(QJsonObject{{QStringLiteral("name"), category.name},
                                      {QStringLiteral("intro"), category.intro},
                                      {QStringLiteral("questions"), questions}});
    }
    // Catches columns left over after every question has been paired.
    if (c != columns.size())
        return QStringLiteral("the form has %1 columns, the survey %2 questions").arg(columns.size()).arg(c);
    const QJsonObject truth{{QStringLiteral("copies"), copies},
                            {QStringLiteral("pages"), layout.pages},
                            {QStringLiteral("header"), form.settings.KopfEd},
                            {QStringLiteral("footer"), form.settings.FussEd},
                            {QStringLiteral("categories"), categories}};
    if (!WriteText(files->truth, QString::fromUtf8(QJsonDocument(truth).toJson())))
        return files->truth + QStringLiteral(" not written");

    // The answer table and the review list both draw from this one generator. Adding, removing or
    // reordering a draw changes every later value for the same seed.
    std::mt19937 random(seed);
    const auto chance = [&random](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
    const auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const QString pictureFolder = QStringLiteral("answers-bilder");
    dir.mkpath(pictureFolder);
    QStringList header{QStringLiteral("Kopie")};
    for (const TAnswerColumn &column : columns)
        header << column.name;
    QString table = CsvRecord(header);
    std::vector<int> picturesWritten(columns.size(), 0);
    for (int copy = 1; copy <= copies; ++copy) {
        QStringList row{QString::number(copy)};
        for (size_t i = 0; i < columns.size(); ++i) {
            const TSurveyQuestion &q = *questionOf[i];
            QString value;
            switch (q.kind) {
            case TAnswerKind::Check:
                // The chance of a tick cycles with the column index: column 0 gets 0.2, column 4
                // gets 0.6 and column 5 gets 0.2 again.
                value = chance(0.2 + 0.1 * double(i % 5)) ? QStringLiteral("1") : QStringLiteral("0");
                break;
            case TAnswerKind::Choice:
                // Eight percent of choice runs stay empty.
                if (chance(0.08))
                    break;
                if (chance(0.05)) {
                    const int a = pick(int(q.choices.size()));
                    // b is any index other than a. For example, with 4 choices, a = 3 and a pick
                    // of 0, b = (3 + 1 + 0) % 4 = 0. The pair is joined in index order.
                    const int b = (a + 1 + pick(int(q.choices.size()) - 1)) % int(q.choices.size());
                    value = q.choices[std::min(a, b)] + QStringLiteral(" | ") + q.choices[std::max(a, b)];
                    break;
                }
                // Earlier choices more often, as answers to a survey lean.
                value = q.choices[std::min(pick(int(q.choices.size())), pick(int(q.choices.size())))];
                break;
            case TAnswerKind::Text:
                // Sixty percent of text fields stay empty. Of the rest, 15% hold typed text with a
                // comma and quotes, which CsvField must quote.
                if (!chance(0.4))
                    break;
                if (chance(0.15)) {
                    value = QStringLiteral("getippt, Kopie %1: \"gut\"").arg(copy);
                    break;
                }
                value = QStringLiteral("%1/%2-%3.png").arg(pictureFolder).arg(copy).arg(i + 1);
                // Only the first `pictures` written answers of each column get an image file;
                // later rows still name a path under answers-bilder.
                if (picturesWritten[i] < pictures) {
                    // The picture's content depends on the copy number only, so two columns of one
                    // copy get the same drawing.
                    if (!WritePicture(dir.filePath(value), copy))
                        return value + QStringLiteral(" not written");
                    ++picturesWritten[i];
                }
                break;
            }
            row << value;
        }
        table += CsvRecord(row);
    }
    if (!WriteText(files->answers, table))
        return files->answers + QStringLiteral(" not written");

    // The header matches the six review columns that CompareReading reads: copy, page, column,
    // value, confidence and reason.
    QString review = CsvRecord({QStringLiteral("Kopie"), QStringLiteral("Seite"), QStringLiteral("Spalte"),
                                QStringLiteral("Wert"), QStringLiteral("Sicherheit"), QStringLiteral("Grund")});
    files->reviewRows = 0;
    for (int copy = 1; copy <= copies; ++copy) {
        // About 15% of copies get exactly one review row. It names a randomly picked column on the
        // page of that column's first box, with an empty value and confidence 0.55.
        if (!chance(0.15))
            continue;
        const TAnswerColumn &column = columns[size_t(pick(int(columns.size())))];
        review += CsvRecord({QString::number(copy), QString::number(column.boxes.front().page), column.name, QString(),
                             QStringLiteral("0.55"), QStringLiteral("unsichere Markierung")});
        ++files->reviewRows;
    }
    if (!WriteText(files->review, review))
        return files->review + QStringLiteral(" not written");
    return QString();
}
