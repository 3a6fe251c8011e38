/*
 * Turns the program's arguments into either the window with at most one file, help, version, or
 * one headless mode, and then reads that mode's own options into TModeOptions. Two tables drive
 * the parsing and the help text: kOptions says where each option's value goes through member
 * pointers and what range a number may take, and kModes gives each mode's file count and the
 * option names it accepts. ParseCommandLine only picks the mode and hands its remaining arguments
 * to ParseModeArguments, which parses them again with a parser that knows just that mode's
 * options. Messages are German source texts passed through the shared table from MessageTable;
 * command-line errors give exit code 2.
 */
#include "gui/cli/arguments.h"

#include "core/appfiles.h"
#include "core/optionsfile.h"
#include "language/errortext.h"
#include "language/transtable.h"
#include "layout/printjob.h"
#include "layout/startup.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

// The table is built on the first call that finds a data folder and is then kept; while
// DataFolder() is empty the result is null and a later call tries again. A damaged table is still
// kept and used, and its damage is printed only once, because later calls find the table already
// set.
TTranslation *MessageTable()
{
    static std::unique_ptr<TTranslation> table;
    if (!table && !DataFolder().isEmpty()) {
        table = std::make_unique<TTranslation>(DataFolder() + kTranslationFileName);
        TError damage;
        table->BuildTranslation(&damage);
        TLanguageOptions options;
        LoadOptions(options, DataFolder());
        table->language = options.languagesetto;
        if (damage.Failed())
            PrintError(ErrorText(damage, table.get()));
    }
    return table.get();
}

namespace {

// A text of the command line's own in the interface language.
QString Say(const TText &text) { return TextOf(text, MessageTable()); }

// An option of the modes: a value or, without a value name, a switch. A
// number must lie in lo..hi; the paper must be one the printer page knows.
// The descriptions are German, as the translation table takes them.
struct TOption {
    const char *name;
    const char *valueName;
    const char *description;
    // Member to store a numeric value in; the value must lie in lo..hi inclusive.
    int TModeOptions::*number;
    int lo, hi;
    // Member set to true for a switch; the entry with no number, flag or text member is the paper,
    // checked on its own in ParseModeArguments.
    bool TModeOptions::*flag = nullptr;
    QString TModeOptions::*text = nullptr;
};

constexpr int kMaxDpi = 4800;
constexpr int kMaxCopies = 10000;

// Fields are positional: a switch gives zero for number and range, then its flag member; a text
// option adds a null flag before its text member.
const TOption kOptions[] = {
    {"paper", "A4|A5|Letter", "Papier der Druckerseite, hochkant (A4)", nullptr, 0, 0},
    {"printer-dpi", "N", "Druckerauflösung in Punkten pro Zoll (600)", &TModeOptions::printerDpi, 1, kMaxDpi},
    {"page", "N", "nur Seite N zeichnen (jede Seite)", &TModeOptions::page, 1, 100000},
    {"zoom", "Z", "Zoom der Vorschau in Prozent (100)", &TModeOptions::zoom, 1, 1000},
    {"dpi", "N", "Bildschirmauflösung in Punkten pro Zoll (96)", &TModeOptions::dpi, 1, kMaxDpi},
    {"fillable", nullptr, "auf jedes Feldkästchen ein Formularfeld zum Ausfüllen am Bildschirm setzen", nullptr, 0, 0,
     &TModeOptions::fillable},
    {"overlay", "DIR", "jede gelesene Seite mit ihren Kästchen als PNG in DIR", nullptr, 0, 0, nullptr,
     &TModeOptions::overlay},
    {"threads", "N", "so viele Seiten zugleich lesen (ein Kern je Seite)", &TModeOptions::threads, 1, 256},
    {"scannable", nullptr, "Eckmarken und einen Seitencode auf jede Seite drucken, damit Scans gelesen werden können",
     nullptr, 0, 0, &TModeOptions::scannable},
    {"copies", "N", "N nummerierte Kopien nacheinander drucken (nur mit --scannable)", &TModeOptions::copies, 1,
     kMaxCopies},
};

struct TMode {
    const char *flag;
    const char *files; // as the usage line names them
    int fileCount;     // negative: at least that many
    // Each name must be the name of an entry in kOptions, since OptionNamed has no result for any
    // other.
    std::vector<const char *> options;
    const char *description;
};

const TMode kModes[] = {
    {"export-pdf",
     "OUT.pdf FILE.fdx",
     2,
     {"paper", "printer-dpi", "fillable", "scannable", "copies"},
     "jede Seite über die Druckschleife in ein PDF drucken"},
    {"export-png",
     "PREFIX FILE.fdx",
     2,
     {"page", "zoom", "dpi", "paper", "printer-dpi"},
     "die Vorschau einer Seite oder jeder Seite als PREFIX-N.png"},
    {"layout-json",
     "FILE.fdx",
     1,
     {"zoom", "dpi", "paper", "printer-dpi"},
     "der Layout-Durchlauf als JSON auf der Standardausgabe"},
    {"to-json",
     "FILE.fdx",
     1,
     {},
     "das ganze Formular (Dokument und jede Einstellung) als JSON auf der Standardausgabe"},
    {"from-json",
     "FORM.json OUT.fdx",
     2,
     {},
     "die Projektdatei eines JSON-Formulars; beide Richtungen sind verlustfrei"},
    {"read-scans",
     "OUT.csv FORM.fdx SCAN...",
     -3,
     {"paper", "printer-dpi", "overlay", "threads"},
     "gescannte Seiten (PNG, JPEG, TIFF, PDF) des Formulars lesen: die Antworten in OUT.csv, was zu prüfen ist in "
     "OUT.pruefen.csv"},
    {"report",
     "REPORT.pdf FORM.fdx ANSWERS.csv",
     3,
     {"paper", "printer-dpi"},
     "der Bericht der Antworten einer Tabelle: je Frage ein Diagramm mit Anzahl und Anteil"},
};

const QCommandLineOption kHelp({QStringLiteral("h"), QStringLiteral("?"), QStringLiteral("help")},
                               QStringLiteral("diese Hilfe zeigen"));
const QCommandLineOption kVersion({QStringLiteral("v"), QStringLiteral("version")},
                                  QStringLiteral("die Version zeigen"));

// Called only with names taken from kOptions or from the modes' lists, so the loop always returns
// before Q_UNREACHABLE.
const TOption &OptionNamed(const QString &name)
{
    for (const TOption &o : kOptions)
        if (name == QLatin1String(o.name))
            return o;
    Q_UNREACHABLE();
}

// Whether `count` file names are what the mode takes.
bool FileCountFits(const TMode &mode, qsizetype count)
{
    // read-scans has -3 and takes three or more names; export-pdf has 2 and takes exactly two.
    return mode.fileCount < 0 ? count >= -mode.fileCount : count == mode.fileCount;
}

const TMode *ModeNamed(const QString &flag)
{
    for (const TMode &m : kModes)
        if (flag == QLatin1String(m.flag))
            return &m;
    return nullptr;
}

QCommandLineOption MakeOption(const TOption &o)
{
    if (!o.valueName)
        return QCommandLineOption(QString::fromLatin1(o.name), QString::fromLatin1(o.description));
    return QCommandLineOption(QString::fromLatin1(o.name), QString::fromLatin1(o.description),
                              QString::fromLatin1(o.valueName));
}

// "--name VALUE", or "--name" for a switch.
QString OptionSyntax(const TOption &o)
{
    const QString flag = QStringLiteral("--") + QLatin1String(o.name);
    return o.valueName ? flag + QLatin1Char(' ') + QLatin1String(o.valueName) : flag;
}

QString UsageLine(const TMode &m)
{
    // For layout-json this gives "formidex --layout-json FILE.fdx [--zoom Z] [--dpi N] [--paper
    // A4|A5|Letter] [--printer-dpi N]".
    QString line = QStringLiteral("formidex --%1 %2").arg(QLatin1String(m.flag), QLatin1String(m.files));
    for (const char *name : m.options)
        line += QStringLiteral(" [%1]").arg(OptionSyntax(OptionNamed(name)));
    return line;
}

// Options are written with one or two dashes and may carry "=value".
QString OptionName(const QString &arg)
{
    // "--zoom=50" gives "zoom", "-paper" gives "paper" and "-h" gives "h".
    return arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1).section(QLatin1Char('='), 0, 0);
}

bool IsOption(const QString &arg)
{
    // A lone "-" is a file name and "--" ends the options, so neither counts as an option.
    return arg.size() > 1 && arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("--");
}

// Names the first option the parser did not know as it was written, or
// repeats the parser's own complaint (a missing value, say).
int ParseError(const QCommandLineParser &parser, const QStringList &args)
{
    // Returns 2 in both cases. For "-foo=1" the parser reports "foo"; the search below finds the
    // argument as written and prints "-foo". The search stops at "--", after which everything is a
    // file name.
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty()) {
        PrintError(parser.errorText());
        return 2;
    }
    QString written = QStringLiteral("--") + unknown.first();
    for (const QString &arg : args) {
        if (arg == QLatin1String("--"))
            break;
        if (IsOption(arg) && OptionName(arg) == unknown.first()) {
            written = arg.section(QLatin1Char('='), 0, 0);
            break;
        }
    }
    PrintError(Say(Tx("unbekannte Option %1 (siehe formidex --help)", {written})));
    return 2;
}

// "usage: LINE" in the interface language, and the later lines of the usage
// indented below its first.
QString UsageText(const QStringList &lines)
{
    const QString first = Say(Tx("Aufruf: %1", {lines.value(0)}));
    // The translated prefix around the first line is as wide as the difference of the two sizes,
    // so later lines line up under the first usage; a translation shorter than the line itself
    // gives no indent instead of a negative width.
    const QString indent(std::max<qsizetype>(0, first.size() - lines.value(0).size()), QLatin1Char(' '));
    QString text = first + QLatin1Char('\n');
    for (const QString &line : lines.mid(1))
        text += indent + line + QLatin1Char('\n');
    return text;
}

QString HelpText()
{
    QStringList usage{QStringLiteral("formidex [FILE.fdx]")};
    for (const TMode &m : kModes)
        usage << UsageLine(m);
    QString text = UsageText(usage);
    text += QLatin1Char('\n') +
            Say(Tx("Startet den Formular-Designer, auf Wunsch mit FILE.fdx, oder führt einen Modus ohne Bildschirm "
                   "aus.")) +
            QStringLiteral("\n\n") + Say(Tx("Modi:")) + QLatin1Char('\n');
    auto entry = [&text](const QString &names, const char *description) {
        // The names are padded on the right to 26 columns; a longer entry pushes its description
        // to the right instead of being cut.
        text += QStringLiteral("  %1  %2\n").arg(names, -26).arg(Say(Tx(description)));
    };
    for (const TMode &m : kModes)
        entry(QStringLiteral("--") + QLatin1String(m.flag), m.description);
    text += QLatin1Char('\n') + Say(Tx("Optionen der Modi:")) + QLatin1Char('\n');
    for (const TOption &o : kOptions)
        entry(OptionSyntax(o), o.description);
    text += QLatin1Char('\n') + Say(Tx("Weitere Optionen:")) + QLatin1Char('\n');
    entry(QStringLiteral("-h, --help"), "diese Hilfe zeigen");
    entry(QStringLiteral("-v, --version"), "die Version zeigen");
    text += QLatin1Char('\n') +
            Say(Tx("Qts eigene Optionen für das Fenster (-platform, -style, ...) werden an das Fenster "
                   "weitergegeben.")) +
            QLatin1Char('\n');
    return text;
}

// The arguments of a mode: those after the program name without the mode's
// flag.
QStringList ModeArguments(const QStringList &args, const TMode &mode)
{
    // Only the first occurrence of the mode's flag before "--" is removed; other options and the
    // file names stay for ParseModeArguments, where an option of another mode is unknown.
    QStringList rest = args.mid(1);
    for (int i = 0; i < rest.size() && rest[i] != QLatin1String("--"); ++i) {
        if (IsOption(rest[i]) && OptionName(rest[i]) == QLatin1String(mode.flag)) {
            rest.removeAt(i);
            break;
        }
    }
    return rest;
}

} // namespace

QString SayText(const TText &text) { return Say(text); }

void PrintError(const QString &text) { std::fprintf(stderr, "formidex: %s\n", text.toUtf8().constData()); }

void PrintError(const TError &error) { PrintError(ErrorText(error, MessageTable())); }

void PrintError(const TText &text) { PrintError(Say(text)); }

// False when not every byte is written or flushing fails, for example into a closed pipe; the
// error is printed here, so callers only pass the result on.
bool WriteStandardOutput(const QByteArray &bytes)
{
    const size_t size = static_cast<size_t>(bytes.size());
    if (std::fwrite(bytes.constData(), 1, size, stdout) == size && std::fflush(stdout) == 0)
        return true;
    PrintError(Say(Tx("Standardausgabe: die Ausgabe kann nicht geschrieben werden")));
    return false;
}

// Any argument with two dashes counts, even an unknown one, so a misspelt long option reaches the
// command-line error rather than the window; a single-dash argument counts only when it is one of
// the names here, which leaves Qt's own window options such as -platform to the window.
bool WantsNoWindow(int argc, char **argv)
{
    QStringList ours = kHelp.names() + kVersion.names();
    for (const TMode &m : kModes)
        ours << QString::fromLatin1(m.flag);
    for (const TOption &o : kOptions)
        ours << QString::fromLatin1(o.name);
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--"))
            return false;
        if (IsOption(arg) && (arg.startsWith(QLatin1String("--")) || ours.contains(OptionName(arg))))
            return true;
    }
    return false;
}

bool WantsCharts(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--"))
            return false;
        if (IsOption(arg) && OptionName(arg) == QLatin1String("report"))
            return true;
    }
    return false;
}

// Order of decisions: parse errors, then help, then version, then the mode, then mode options
// given without a mode, then the file count, so help wins over every other argument.
TCommandLine ParseCommandLine(const QStringList &args)
{
    TCommandLine c;
    QCommandLineParser parser;
    // Single-dash words count as long options, so "-report" works like "--report".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(kHelp);
    parser.addOption(kVersion);
    for (const TMode &m : kModes)
        parser.addOption(QCommandLineOption(QString::fromLatin1(m.flag), QString::fromLatin1(m.description)));
    for (const TOption &o : kOptions)
        parser.addOption(MakeOption(o));
    if (!parser.parse(args)) {
        // The program name is dropped, so the search for the option as written cannot match it.
        c.exitCode = ParseError(parser, args.mid(1));
        return c;
    }
    if (parser.isSet(kHelp)) {
        std::fputs(HelpText().toUtf8().constData(), stdout);
        c.exitCode = 0;
        return c;
    }
    if (parser.isSet(kVersion)) {
        std::printf("%s %s\n", QCoreApplication::applicationName().toUtf8().constData(),
                    QCoreApplication::applicationVersion().toUtf8().constData());
        c.exitCode = 0;
        return c;
    }
    const TMode *mode = nullptr;
    for (const TMode &m : kModes) {
        if (!parser.isSet(QString::fromLatin1(m.flag)))
            continue;
        if (mode) {
            PrintError(Say(Tx("--%1 und --%2 sind zwei Modi; bitte nur einen angeben",
                              {QLatin1String(mode->flag), QLatin1String(m.flag)})));
            c.exitCode = 2;
            return c;
        }
        mode = &m;
    }
    // The mode's options and files are not checked here; ParseModeArguments does that with the
    // mode's own parser.
    if (mode) {
        c.mode = QString::fromLatin1(mode->flag);
        c.modeArgs = ModeArguments(args, *mode);
        return c;
    }
    for (const TOption &o : kOptions) {
        if (parser.isSet(QString::fromLatin1(o.name))) {
            PrintError(Say(Tx("--%1 gehört zu einem Modus (siehe formidex --help)", {QLatin1String(o.name)})));
            c.exitCode = 2;
            return c;
        }
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        PrintError(Say(Tx("das Fenster öffnet eine Datei, nicht %1", {QString::number(files.size())})));
        std::fputs(UsageText({QStringLiteral("formidex [FILE.fdx]")}).toUtf8().constData(), stderr);
        c.exitCode = 2;
        return c;
    }
    // Empty when no file was given.
    c.windowFile = files.value(0);
    return c;
}

// modeFlag must name a mode in kModes. The parser knows only this mode's options, so --zoom given
// with export-pdf is refused as unknown; the program name is put in front because the parser skips
// the first argument.
bool ParseModeArguments(const QString &modeFlag, const QStringList &args, TModeOptions &options)
{
    const TMode *mode = ModeNamed(modeFlag);
    Q_ASSERT(mode);
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const char *name : mode->options)
        parser.addOption(MakeOption(OptionNamed(name)));
    if (!parser.parse(QStringList{QStringLiteral("formidex")} + args)) {
        ParseError(parser, args);
        return false;
    }
    for (const char *name : mode->options) {
        const TOption &o = OptionNamed(name);
        const QString flag = QString::fromLatin1(o.name);
        if (!parser.isSet(flag))
            continue;
        if (o.flag) {
            options.*o.flag = true;
            continue;
        }
        if (o.text) {
            options.*o.text = parser.value(flag);
            continue;
        }
        if (!o.number) {
            // Checked here, so that a wrong paper is a wrong command line
            // that lists the papers, before any file is read.
            options.paper = parser.value(flag);
            QPageLayout paper;
            TError error;
            if (!PaperLayout(options.paper, &paper, &error)) {
                PrintError(error);
                return false;
            }
            continue;
        }
        bool ok = false;
        // toInt fails on "12x" or an empty value; "--zoom 0" is a number but lies below its lower
        // bound 1, and both print the same range message.
        const int v = parser.value(flag).toInt(&ok);
        if (!ok || v < o.lo || v > o.hi) {
            PrintError(Say(Tx("--%1 braucht eine ganze Zahl von %2 bis %3",
                              {flag, QString::number(o.lo), QString::number(o.hi)})));
            return false;
        }
        options.*o.number = v;
    }
    // Copy numbers are read from the page code: without it they would be
    // lost; a fillable PDF's fields belong to one copy's pages.
    if (options.copies > 0 && !options.scannable) {
        PrintError(Say(Tx("--copies gilt nur mit --scannable")));
        return false;
    }
    if (options.copies > 0 && options.fillable) {
        PrintError(Say(Tx("--copies und --fillable schließen einander aus")));
        return false;
    }
    // Files are counted only after every option has been accepted; on a wrong count the mode's
    // usage line follows the message.
    options.files = parser.positionalArguments();
    if (!FileCountFits(*mode, options.files.size())) {
        if (mode->fileCount < 0)
            PrintError(Say(Tx("--%1 nimmt mindestens %2 Dateinamen, nicht %3",
                              {modeFlag, QString::number(-mode->fileCount), QString::number(options.files.size())})));
        else
            PrintError(Say(Tx("--%1 nimmt %2 Dateinamen, nicht %3",
                              {modeFlag, QString::number(mode->fileCount), QString::number(options.files.size())})));
        std::fputs(UsageText({UsageLine(*mode)}).toUtf8().constData(), stderr);
        return false;
    }
    return true;
}
