// Pages read box by box: the scans are made here from the form's own
// pages, filled in with a pen and degraded as scanners do.

#include "scan/pagereader.h"
#include "scanfixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One box to fill: the column's index in the printed form's column list, the box within that
// column, the pen drawn into it, and the state the reader must report after every condition.
struct TFilled {
    int column;
    int box;
    TPen pen;
    TBoxState expected;
};

// SetUp fills the form with the questionnaire before each test, so form.Context() is ready when
// the test builds the printed form and the reader.
class PageReader : public ::testing::Test {
protected:
    void SetUp() override { QuestionnaireForm(form); }

    // The column named `name`.
    int Column(const std::vector<TAnswerColumn> &columns, const QString &name)
    {
        // Returns the first column whose name matches; with no match the test is marked failed but
        // goes on with 0, so later lookups use the first column instead of stopping.
        for (size_t c = 0; c < columns.size(); ++c)
            if (columns[c].name == name)
                return int(c);
        ADD_FAILURE() << "no column " << name.toStdString();
        return 0;
    }

    TTestForm form;
};

// Every condition reads every box right: the pen strokes, the turns and
// resolutions a scanner gives and the damage of JPEG, noise and light.
TEST_F(PageReader, ReadsEveryBoxUnderEveryCondition)
{
    const TPrintedForm printed(form.Context());
    const auto &columns = printed.Columns();
    const int member = Column(columns, QStringLiteral("Person.Mitglied"));
    const int news = Column(columns, QStringLiteral("Person.Newsletter"));
    const int choice = Column(columns, QStringLiteral("Person.Auswahl"));
    const int name = Column(columns, QStringLiteral("Person.Name"));
    const int remark = Column(columns, QStringLiteral("Besuch.Anmerkung"));
    const std::vector<TFilled> filled{
        {member, 0, TPen::Tick, TBoxState::Marked},     {news, 0, TPen::Faint, TBoxState::Marked},
        {choice, 0, TPen::Solid, TBoxState::TakenBack}, {choice, 1, TPen::Cross, TBoxState::Marked},
        {choice, 2, TPen::None, TBoxState::Empty},      {name, 0, TPen::Scribble, TBoxState::Marked},
        {remark, 0, TPen::None, TBoxState::Empty},
    };
    // A scan condition: the resolution the page is drawn and filled at, and the damage applied to
    // the finished page before reading.
    struct TCondition {
        const char *name;
        int dpi;
        std::function<QImage(const QImage &)> damage;
    };
    // "upside down, 103 %" turns by 179 rather than 180, so the reader must also cope with a turn
    // just short of a half-turn, on top of scaling and JPEG loss.
    const std::vector<TCondition> conditions{
        {"300 dpi as printed", 300, [](const QImage &p) { return p; }},
        {"upside down", 300, [](const QImage &p) { return Turned(p, 180); }},
        {"tilted 2 degrees, 200 dpi", 200, [](const QImage &p) { return Turned(p, 2); }},
        {"tilted -3 degrees, 97 %", 300, [](const QImage &p) { return Turned(p, -3, 0.97); }},
        {"upside down, 103 %, JPEG 40", 200, [](const QImage &p) { return ThroughJpeg(Turned(p, 179, 1.03), 40); }},
        {"noise and uneven light, 150 dpi", 150, [](const QImage &p) { return Degraded(p, 12, 0.6, 7); }},
        {"600 dpi", 600, [](const QImage &p) { return p; }},
    };
    TFormReader reader(form.Context());
    for (const TCondition &condition : conditions) {
        SCOPED_TRACE(condition.name);
        // Each condition starts from a fresh page 1 with copy number 0, so the pen strokes of one
        // condition never carry into the next.
        QImage page = printed.Page(1, 0, condition.dpi);
        for (const TFilled &f : filled)
            printed.Fill(page, condition.dpi, f.column, f.box, f.pen);
        const QImage scan = condition.damage(page);
        // The status must be Read before any box is looked at; otherwise the ASSERT ends this
        // test.
        const TPageReading reading = reader.Read(scan, false);
        ASSERT_EQ(reading.status, TPageStatus::Read);
        EXPECT_EQ(reading.code.page, 1);
        for (const TFilled &f : filled) {
            // Boxes are found by column and box index, so the order in which the reader lists them
            // does not matter.
            const auto box = std::find_if(reading.boxes.begin(), reading.boxes.end(),
                                          [&](const TPageBox &b) { return b.column == f.column && b.box == f.box; });
            ASSERT_NE(box, reading.boxes.end());
            // The message adds the column name and the measured ink, to show how far a wrong
            // reading was from the right one.
            EXPECT_EQ(int(box->reading.state), int(f.expected))
                << columns[size_t(f.column)].name.toStdString() << " box " << f.box << " ink " << box->reading.ink;
        }
    }
}

} // namespace
