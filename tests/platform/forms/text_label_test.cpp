// A caption label measured once answers what QLabel answers for the same text, font and
// alignment, before and after each of them changes, and leaves any other kind of label to
// QLabel's own measure.

#include "platform/ui/text_label.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace qaltin::ui {
namespace {

// Starts from the application's default font and changes only size and weight, so a hint kept from
// before setFont no longer fits the text and shows as a mismatch.
QFont big_bold()
{
    QFont f;
    f.setPointSize(15);
    f.setBold(true);
    return f;
}

// Both hints of the label beside those of a plain QLabel set up the same way.
void expect_as_qlabel(const text_label& ours, const QString& what)
{
    // The reference is built anew on each call from what the label's getters report now, so it
    // carries no measure from earlier settings. A style sheet is not copied, so a label that has
    // one must be compared by hand.
    QLabel plain(ours.text());
    plain.setFont(ours.font());
    plain.setAlignment(ours.alignment());
    plain.setWordWrap(ours.wordWrap());
    plain.setMargin(ours.margin());
    plain.setIndent(ours.indent());
    plain.setFrameStyle(ours.frameStyle());
    plain.setMinimumSize(ours.minimumSize());
    EXPECT_EQ(ours.sizeHint(), plain.sizeHint()) << qPrintable(what);
    EXPECT_EQ(ours.minimumSizeHint(), plain.minimumSizeHint()) << qPrintable(what);
}

TEST(text_label, measures_its_text_as_qlabel_does)
{
    struct label_case {
        const char* text;
        bool bold = false;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };
    const label_case cases[] = {
        {""},
        {"Hálózatkód: "},
        {"Cella / Sugárzási jellemzők", true},
        {"Érvényességi idő vége: ", false, Qt::AlignRight | Qt::AlignVCenter},
        {"Tulajdonos: ", false, Qt::AlignCenter},
        {"DVB-T Network Id (NID):", true, Qt::AlignRight | Qt::AlignBottom},
        {"שלום עולם"},  // right to left
        {"   leading and trailing blanks   "},
        {"Őű, ÁÉÍÓÖÜ: a long caption that is wider than any form column would ever be, still on one line"},
        {"more & less"},       // a mnemonic: QLabel's own measure
        {"two\nlines"},        // QLabel's own measure
        {"<b>vastag</b>"},     // rich text: QLabel's own measure
    };
    for (const label_case& c : cases) {
        text_label label(QString::fromUtf8(c.text));
        if (c.bold)
            label.setFont(big_bold());
        label.setAlignment(c.alignment);
        // Font and alignment are set before the test asks for a hint, so these cases cover a first
        // measure only.
        expect_as_qlabel(label, QString::fromUtf8(c.text));
    }
}

TEST(text_label, settings_outside_one_line_of_plain_text_are_qlabels_own)
{
    // The plus turns each lambda, which captures nothing, into a plain function pointer; without
    // it each has its own type and the list's type could not be deduced.
    const auto cases = {
        +[](text_label& l) { l.setWordWrap(true); },
        +[](text_label& l) { l.setMargin(4); },
        +[](text_label& l) { l.setIndent(7); },
        +[](text_label& l) { l.setFrameStyle(QFrame::Box | QFrame::Plain); },
        +[](text_label& l) { l.setMinimumSize(300, 40); },
        +[](text_label& l) { l.setMinimumHeight(40); },
    };
    int i = 0;
    for (const auto set : cases) {
        // A new label for each setting, so that none adds to another. The index counts from 0:
        // "setting 4" is the minimum size of 300 by 40.
        text_label label(QStringLiteral("Egy hosszabb felirat, amely tördelve két sorba is kerülhet"));
        set(label);
        expect_as_qlabel(label, QStringLiteral("setting %1").arg(i++));
    }
}

TEST(text_label, measures_again_when_its_text_alignment_font_or_style_changes)
{
    // One label goes through all the steps, and each check asks for both hints, so a measure
    // remembered for one state is there to be wrongly reused in the next.
    text_label label(QStringLiteral("Név: "));
    expect_as_qlabel(label, QStringLiteral("as made"));
    label.setText(QStringLiteral("Kérelem dátuma, illetve az érvényesség kezdete:"));
    expect_as_qlabel(label, QStringLiteral("a longer text"));
    label.setText(QStringLiteral("<i>dőlt</i>"));
    expect_as_qlabel(label, QStringLiteral("rich text set later"));
    label.setText(QStringLiteral("Város: "));
    label.setFont(big_bold());
    expect_as_qlabel(label, QStringLiteral("a font set"));
    label.setAlignment(Qt::AlignRight);
    expect_as_qlabel(label, QStringLiteral("an alignment set"));
    label.setStyleSheet(QStringLiteral("QLabel { font-size: 22px; }"));
    // Set up by hand because expect_as_qlabel copies no style sheet. The sheet's 22px takes the
    // place of the 15 points set on both labels.
    QLabel plain(label.text());
    plain.setFont(big_bold());
    plain.setAlignment(Qt::AlignRight);
    plain.setStyleSheet(label.styleSheet());
    EXPECT_EQ(label.sizeHint(), plain.sizeHint());
    EXPECT_EQ(label.minimumSizeHint(), plain.minimumSizeHint());
}

// A form laid out with these captions places every row where QLabel's captions place it.
TEST(text_label, a_form_of_captions_is_laid_out_as_with_qlabels)
{
    // The captions differ in width and the fields start beside the widest, so one wrong hint can
    // shift the field column of every row.
    const QStringList captions{QStringLiteral("Hálózatkód: "), QStringLiteral("Okiratszám: "), QStringLiteral("Szolgálat: "),
                               QStringLiteral("Érvényességi idő vége: ")};
    QWidget ours, plain;
    auto* ours_form = new QFormLayout(&ours);
    auto* plain_form = new QFormLayout(&plain);
    for (const QString& c : captions) {
        ours_form->addRow(new text_label(c), new QLineEdit);
        plain_form->addRow(c, new QLineEdit);
    }
    ours.resize(500, 200);
    plain.resize(500, 200);
    ours.show();
    plain.show();
    // The loop takes its row numbers from the first form and uses the items of both unchecked, so
    // a differing count has to end the test here.
    ASSERT_EQ(ours_form->rowCount(), plain_form->rowCount());
    for (int row = 0; row < ours_form->rowCount(); ++row)
        for (const auto role : {QFormLayout::LabelRole, QFormLayout::FieldRole})
            EXPECT_EQ(ours_form->itemAt(row, role)->widget()->geometry(), plain_form->itemAt(row, role)->widget()->geometry())
                << row << ' ' << role;
}

}  // namespace
}  // namespace qaltin::ui
