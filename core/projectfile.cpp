#include "core/projectfile.h"

#include "core/binio.h"
#include "core/codepage.h"
#include "core/document.h"
#include "core/dynaarray.h"
#include "core/safefile.h"
#include "core/settings.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <new>
#include <stdexcept>

namespace {

// Smallest number of bytes one item of a counted list takes in the file; a
// count that the remaining bytes cannot hold is refused before any loop.
constexpr qint64 kMinCategory = 4 + 4;                      // empty name, no fields
constexpr qint64 kMinField = 4 + 4 + 4 + 8 + 8 + 4 + 4 + 4; // A4..A11 with empty texts and lists
constexpr qint64 kMinVariantRow = 4;                        // cell count
constexpr qint64 kMinCell = 4;                              // empty text
constexpr qint64 kMinPicture = 8 + 4;                       // width, empty file name
constexpr qint64 kMinKatProps = 1;                          // present byte 0

class EReadError : public std::runtime_error {
public:
    explicit EReadError(TError error) : std::runtime_error("project file"), error_(std::move(error)) {}
    const TError &error() const { return error_; }

private:
    TError error_;
};

// Reads the values of the file and knows, for the error message, which item
// it is reading. The context is kept as literals and numbers and turned into
// texts only when something breaks, so that reading stays cheap.
class TReader {
public:
    explicit TReader(QIODevice &file) : f(file) {}

    // German names of the places; a %1 in them takes `name`, or the number
    // of the item and %2 the count.
    void Part(const char *german)
    {
        part = german;
        depth = 0;
    }
    void Enter(const char *german, int32_t index, int32_t count)
    {
        Q_ASSERT(depth < kMaxDepth);
        levels[depth++] = {german, index, count, nullptr};
    }
    void Enter(const char *german, const char *name)
    {
        Q_ASSERT(depth < kMaxDepth);
        levels[depth++] = {german, 0, 0, name};
    }
    void Leave() { --depth; }
    void Item(const char *german, const char *name = nullptr)
    {
        item = {german, 0, 0, name};
        start = f.pos();
    }

    bool AtEnd() { return BytesLeft(f) <= 0; }

    void Need(qint64 n)
    {
        if (n > BytesLeft(f))
            Fail(Tx("Die Datei endet vorzeitig"));
    }
    uint8_t Byte()
    {
        Need(1);
        return ReadByte(f);
    }
    bool Bool() { return Byte() != 0; }
    int32_t Int()
    {
        Need(4);
        return ReadInt32(f);
    }
    double Real()
    {
        Need(8);
        return ReadDouble(f);
    }
    // int32 byte count, then Windows-1252 text.
    QString Text()
    {
        const int32_t n = Int();
        if (n < 0)
            Fail(Tx("Negative Textlänge %1", {QString::number(n)}));
        Need(n);
        QByteArray bytes(n, Qt::Uninitialized);
        ReadBytes(f, bytes.data(), n);
        return FromAnsi(bytes);
    }
    // n UTF-16LE code units.
    QString Wide(int n)
    {
        Need(2 * static_cast<qint64>(n));
        return ReadWide(f, n);
    }
    // A count read from the file: negative counts read nothing; a count whose
    // items cannot fit into the rest of the file is refused.
    int32_t Count(qint64 minItemBytes)
    {
        const int32_t n = Int();
        if (n <= 0)
            return 0;
        const qint64 left = BytesLeft(f);
        if (static_cast<qint64>(n) * minItemBytes > left)
            Fail(Tx("Die Anzahl %1 ist größer, als die restlichen %2 Bytes fassen können",
                    {QString::number(n), QString::number(left)}));
        return n;
    }

    [[noreturn]] void Fail(TText reason) const
    {
        TError e;
        e.reason = std::move(reason);
        e.where << Tx(part);
        for (int i = 0; i < depth; ++i)
            e.where << Place(levels[i]);
        e.where << Place(item);
        e.byte = start;
        throw EReadError(std::move(e));
    }

private:
    struct Level {
        const char *german;
        int32_t index;
        int32_t count;
        const char *name;
    };

    static TText Place(const Level &l)
    {
        if (l.name)
            return Tx(l.german, {QString::fromUtf8(l.name)});
        if (l.count > 0)
            return Tx(l.german, {QString::number(l.index + 1), QString::number(l.count)});
        return Tx(l.german);
    }

    QIODevice &f;
    const char *part = "";
    static constexpr int kMaxDepth = 4; // category, field, variant row or picture, cell
    Level levels[kMaxDepth] = {};
    int depth = 0;
    Level item = {"", 0, 0, nullptr};
    qint64 start = 0;
};

// The lists of a field are appended whole as soon as their counts are read,
// then filled in place, so n records cost about n. When the file breaks off,
// the records not reached yet are dropped again: what stays is what was
// read, as if each had been appended on its own.
void ReadField(TReader &r, TFormDocument &doc, ProdRec &p)
{
    r.Item("Anzahl der Variantenzeilen");
    const int32_t rows = r.Count(kMinVariantRow);
    doc.AddEmptyVariants(p, uint32_t(rows));
    int32_t rowsKept = 0;
    try {
        for (int32_t v = 0; v < rows; ++v) {
            r.Enter("Variantenzeile %1 von %2", v, rows);
            VarRec &row = *p.varianten->At(uint32_t(v));
            rowsKept = v + 1;
            r.Item("Anzahl der Zellen");
            const int32_t cells = r.Count(kMinCell);
            // Collected and appended in one step; the cells read before a
            // damage are kept all the same.
            QStringList texts;
            texts.reserve(cells);
            try {
                for (int32_t c = 0; c < cells; ++c) {
                    r.Enter("Zelle %1 von %2", c, cells);
                    r.Item("Text");
                    texts << r.Text();
                    r.Leave();
                }
            } catch (const EReadError &) {
                doc.AddCells(row, texts);
                throw;
            }
            doc.AddCells(row, texts);
            r.Leave();
        }
    } catch (...) {
        TFormDocument::TrimVariants(p, uint32_t(rowsKept));
        throw;
    }

    r.Item("Anzahl der Bilder");
    const int32_t pictures = r.Count(kMinPicture);
    doc.AddEmptyBilder(p, uint32_t(pictures));
    int32_t picturesKept = 0;
    try {
        for (int32_t b = 0; b < pictures; ++b) {
            r.Enter("Bild %1 von %2", b, pictures);
            r.Item("Breite");
            const double width = r.Real();
            r.Item("Dateiname");
            const QString filename = r.Text();
            BildRec &bild = *p.bilder->At(uint32_t(b));
            bild.width = width;
            TFormDocument::SetBildName(bild, filename);
            picturesKept = b + 1;
            r.Leave();
        }
    } catch (...) {
        TFormDocument::TrimBilder(p, uint32_t(picturesKept));
        throw;
    }
}

void ReadFields(TReader &r, TFormDocument &doc, KatRec &k)
{
    r.Item("Anzahl der Felder");
    const int32_t fields = r.Count(kMinField);
    doc.AddEmptyProds(k, uint32_t(fields));
    int32_t kept = 0;
    try {
        for (int32_t j = 0; j < fields; ++j) {
            r.Enter("Feld %1 von %2", j, fields);
            // A field counts as read once its two texts are.
            r.Item("Name");
            const QString name = r.Text();
            r.Item("Beschreibung");
            const QString descr = r.Text();
            ProdRec &p = *k.prods->At(uint32_t(j));
            TFormDocument::SetProdName(p, name);
            TFormDocument::SetProdDescr(p, descr);
            kept = j + 1;
            r.Item("Preisspalten");
            p.anzpreis = r.Int();
            r.Item("Breite");
            p.width = r.Real();
            r.Item("Höhe");
            p.height = r.Real();
            r.Item("Feldart");
            p.kind = r.Int();
            ReadField(r, doc, p);
            r.Leave();
        }
    } catch (...) {
        TFormDocument::TrimProds(k, uint32_t(kept));
        throw;
    }
}

void ReadCategories(TReader &r, TFormDocument &doc)
{
    r.Part("Kategorien");
    r.Item("Anzahl der Kategorien");
    const int32_t kats = r.Count(kMinCategory);
    doc.AddEmptyKats(uint32_t(kats));
    int32_t kept = 0;
    try {
        for (int32_t i = 0; i < kats; ++i) {
            r.Enter("Kategorie %1 von %2", i, kats);
            r.Item("Name");
            const QString name = r.Text();
            // akat on the category, as the commands expect after a load.
            KatRec &k = *doc.kats->GetObject(uint32_t(i));
            TFormDocument::SetKatName(k, name);
            kept = i + 1;
            ReadFields(r, doc, k);
            r.Leave();
        }
    } catch (...) {
        doc.TrimKats(uint32_t(kept));
        throw;
    }
}

TFontSetting ReadFont(TReader &r)
{
    // One temporary font, copied into the setting only when complete.
    TFontSetting font;
    r.Item("Zeichensatz");
    font.charset = r.Byte();
    r.Item("Farbe");
    font.color = static_cast<TColorRef>(r.Int());
    r.Item("Länge des Schriftnamens");
    const int length = r.Byte();
    r.Item("Schriftname");
    font.name = r.Wide(length);
    r.Item("Zeichenabstand");
    font.pitch = r.Byte();
    r.Item("Auflösung"); // before the size: the size is taken at this resolution
    font.ppi = r.Int();
    r.Item("Größe");
    font.size = r.Int();
    r.Item("Stil");
    font.style = r.Byte();
    return font;
}

// Each value goes into its setting as it arrives, as the control would take it.
void ReadSetting(TReader &r, TLayoutSettings &s, const TSettingInfo &info)
{
    r.Item("Einstellung %1", info.name);
    switch (info.type) {
    case TSettingType::Text: s.*info.text = r.Text(); break;
    case TSettingType::Real: s.*info.real = info.spin->Take(r.Real()); break;
    case TSettingType::Integer: s.*info.integer = info.spin->TakeInt(r.Int()); break;
    case TSettingType::Boolean: s.*info.boolean = r.Bool(); break;
    case TSettingType::Colour: s.*info.colour = static_cast<TColorRef>(r.Int()); break;
    case TSettingType::Font:
        r.Enter("Schriftart %1", info.name);
        s.*info.font = ReadFont(r);
        r.Leave();
        break;
    case TSettingType::Choice: {
        // Only 0, 1 and 2 name a button; anything else leaves the group as it is.
        const int32_t v = r.Int();
        if (v >= 0 && v <= 2)
            s.*info.integer = v;
        break;
    }
    }
}

void ReadSection(TReader &r, TLayoutSettings &s, TFileSection section)
{
    for (const TSettingInfo &info : LayoutSettingList())
        if (info.section == section)
            ReadSetting(r, s, info);
}

void ReadKatProps(TReader &r, TFormDocument &doc)
{
    r.Part("Kategorie-Eigenschaften");
    r.Item("Anzahl der Einträge");
    const int32_t entries = r.Count(kMinKatProps);
    for (int32_t i = 0; i < entries; ++i) {
        r.Enter("Eintrag %1 von %2", i, entries);
        r.Item("vorhanden");
        if (r.Bool()) {
            r.Item("Einleitungstext");
            const QString introtext = r.Text();
            r.Item("Bildname");
            const QString bildname = r.Text();
            r.Item("Bildbreite");
            const double bildbreite = r.Real();
            r.Item("Bildposition");
            const int32_t bildpos = r.Int();
            r.Item("Text unter dem Bild");
            const bool textunter = r.Bool();
            // Entries beyond the categories are read and dropped.
            if (i < doc.KatCount())
                doc.SetKatProps(*doc.Kat(i), introtext, bildname, bildbreite, bildpos, textunter);
        }
        r.Leave();
    }
}

void ReadAll(TReader &r, TFormDocument &doc, TLayoutSettings &s)
{
    ReadCategories(r, doc);
    r.Part("Layout-Einstellungen");
    ReadSection(r, s, TFileSection::B);
    r.Part("Schriftarten");
    ReadSection(r, s, TFileSection::C);

    // The sections later versions appended, each read only while the file
    // goes on; what a shorter file lacks keeps its current value.
    r.Part("weitere Einstellungen");
    for (TFileSection d : {TFileSection::D1, TFileSection::D2, TFileSection::D3, TFileSection::D4, TFileSection::D5,
                           TFileSection::D6, TFileSection::D7}) {
        if (r.AtEnd())
            return;
        ReadSection(r, s, d);
    }
    if (r.AtEnd())
        return;
    ReadKatProps(r, doc);
    if (r.AtEnd())
        return;
    r.Part("Linien-Einstellungen");
    ReadSection(r, s, TFileSection::D9);
}

// Collects the bytes in memory and hands them to the device in large pieces.
class TWriter {
public:
    explicit TWriter(QIODevice &file) : f(file) {}

    void Byte(uint8_t b) { PutByte(buf, b); }
    void Bool(bool b) { Byte(b ? 1 : 0); }
    void Int(int32_t v)
    {
        PutInt32(buf, v);
        FlushIfFull();
    }
    void Real(double d)
    {
        PutDouble(buf, d);
        FlushIfFull();
    }
    void Text(const QString &s)
    {
        PutStringA(buf, ToAnsi(s));
        FlushIfFull();
    }
    void Text(const char16_t *s) { Text(WStr(s)); }
    void Wide(const QString &s)
    {
        PutWide(buf, s);
        FlushIfFull();
    }
    void Flush()
    {
        WriteBytes(f, buf.constData(), buf.size());
        buf.clear();
    }

private:
    void FlushIfFull()
    {
        if (buf.size() >= kChunk)
            Flush();
    }

    static constexpr qsizetype kChunk = 1 << 16;
    QIODevice &f;
    QByteArray buf;
};

void WriteFont(TWriter &w, const TFontSetting &font)
{
    // The length is one byte: longer face names are cut to 255 code units.
    const QString name = font.name.left(255);
    w.Byte(font.charset);
    w.Int(static_cast<int32_t>(font.color));
    w.Byte(static_cast<uint8_t>(name.size()));
    w.Wide(name);
    w.Byte(font.pitch);
    w.Int(font.ppi);
    w.Int(font.size);
    w.Byte(font.style);
}

void WriteSection(TWriter &w, const TLayoutSettings &s, TFileSection section)
{
    for (const TSettingInfo &info : LayoutSettingList()) {
        if (info.section != section)
            continue;
        switch (info.type) {
        case TSettingType::Text: w.Text(s.*info.text); break;
        case TSettingType::Real: w.Real(s.*info.real); break;
        case TSettingType::Integer:
        case TSettingType::Choice: w.Int(s.*info.integer); break;
        case TSettingType::Boolean: w.Bool(s.*info.boolean); break;
        case TSettingType::Colour: w.Int(static_cast<int32_t>(s.*info.colour)); break;
        case TSettingType::Font: WriteFont(w, s.*info.font); break;
        }
    }
}

void WriteField(TWriter &w, const ProdRec &p)
{
    w.Text(p.name);
    w.Text(p.descr);
    w.Int(p.anzpreis);
    w.Real(p.width);
    w.Real(p.height);
    w.Int(p.kind);
    const uint32_t rows = p.varianten ? p.varianten->count : 0;
    w.Int(static_cast<int32_t>(rows));
    for (uint32_t v = 0; v < rows; ++v) {
        const TDynaList<PropRec> *props = p.varianten->At(v)->props;
        const uint32_t cells = props ? props->count : 0;
        w.Int(static_cast<int32_t>(cells));
        for (uint32_t c = 0; c < cells; ++c)
            w.Text(props->At(c)->text);
    }
    const uint32_t pictures = p.bilder ? p.bilder->count : 0;
    w.Int(static_cast<int32_t>(pictures));
    for (uint32_t b = 0; b < pictures; ++b) {
        const BildRec *bild = p.bilder->At(b);
        w.Real(bild->width);
        w.Text(bild->filename);
    }
}

// The whole file; the primitives raise EInOutError when the device fails.
void WriteAll(QIODevice &file, const TFormDocument &doc, const TLayoutSettings &settings)
{
    TWriter w(file);
    const int32_t kats = doc.KatCount();
    w.Int(kats);
    for (int32_t i = 0; i < kats; ++i) {
        const KatRec *k = doc.Kat(i);
        w.Text(k->name);
        const uint32_t fields = k->prods ? k->prods->count : 0;
        w.Int(static_cast<int32_t>(fields));
        for (uint32_t j = 0; j < fields; ++j)
            WriteField(w, *k->prods->At(j));
    }
    WriteSection(w, settings, TFileSection::B);
    WriteSection(w, settings, TFileSection::C);
    for (TFileSection d : {TFileSection::D1, TFileSection::D2, TFileSection::D3, TFileSection::D4, TFileSection::D5,
                           TFileSection::D6, TFileSection::D7})
        WriteSection(w, settings, d);
    w.Int(kats);
    for (int32_t i = 0; i < kats; ++i) {
        const KatProps *props = doc.Kat(i)->props;
        w.Bool(props != nullptr);
        if (!props)
            continue;
        w.Text(props->introtext);
        w.Text(props->bildname);
        w.Real(props->bildbreite);
        w.Int(props->bildpos);
        w.Bool(props->textunter);
    }
    WriteSection(w, settings, TFileSection::D9);
    w.Flush();
}

} // namespace

bool ReadProject(QIODevice &file, TFormDocument &doc, TLayoutSettings &settings, TError *error)
{
    doc.donotupdate = true;
    doc.NewAll();
    TError failure;
    try {
        // Parsing from memory keeps the many small reads cheap (a file's size
        // query is a system call); the bytes are what the file holds anyway.
        QByteArray bytes = file.readAll();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TReader r(buffer);
        try {
            ReadAll(r, doc, settings);
        } catch (const EInOutError &e) {
            r.Fail(e.reason());
        } catch (const std::bad_alloc &) {
            r.Fail(Tx("Nicht genug Arbeitsspeicher"));
        }
    } catch (const EReadError &e) {
        failure = e.error();
    }
    doc.donotupdate = false;
    if (!failure.Failed())
        return true;
    if (error)
        *error = failure;
    // The partly read document stays for rescue, unsaved and untitled so that
    // saving asks for a new name.
    doc.afilename.clear();
    doc.SetChanged();
    return false;
}

bool WriteProject(QIODevice &file, const TFormDocument &doc, const TLayoutSettings &settings, TError *error)
{
    return CatchInOut([&] { WriteAll(file, doc, settings); }, error);
}

bool OpenFileWithName(const QString &path, TFormDocument &doc, TLayoutSettings &settings, TError *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = FileError(path, Tx("Die Datei kann nicht geöffnet werden: %1", {file.errorString()}));
        return false;
    }
    TError failure;
    const bool ok = ReadProject(file, doc, settings, &failure);
    file.close();
    if (!ok) {
        failure.file = path;
        if (error)
            *error = failure;
        return false;
    }
    doc.afilename = QFileInfo(path).absoluteFilePath();
    doc.SetUnChanged();
    return true;
}

bool SaveTheFile(TFormDocument &doc, const TLayoutSettings &settings, TError *error)
{
    if (doc.afilename.isEmpty()) {
        if (error)
            *error = FileError(QString(), Tx("Das Dokument hat noch keinen Dateinamen"));
        return false;
    }
    return WriteFileSafely(
        doc.afilename, [&](QIODevice &file, TError *failure) { return WriteProject(file, doc, settings, failure); },
        error);
}
