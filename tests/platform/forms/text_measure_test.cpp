// The remembered measures of texts answer what the widget's font metrics answer, for each font
// a widget has had, the same text measured in another font not taking the first font's answer.

#include "platform/ui/text_measure.h"

#include <QFontMetrics>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace qaltin::ui {
namespace {

TEST(text_measure, each_answer_is_the_font_metrics_own_for_the_widgets_font)
{
    const QStringList texts{QString(), QString(62, u'M'), QString(700, u'M'), QStringLiteral("szó szó szó"), QString(9, u'0'), QStringLiteral("0000.00.00.MM"),
                            QStringLiteral("Állandóhelyű (mikrohullámú összeköttetés)"), QStringLiteral("שלום")};
    QLineEdit box;
    QFont big = box.font();
    big.setPointSize(big.pointSize() + 7);
    QFont italic = box.font();
    italic.setItalic(true);
    for (const QFont& font : {box.font(), big, italic, box.font()}) {
        box.setFont(font);
        const QFontMetrics fm(box.fontMetrics());
        for (int round = 0; round < 2; ++round)  // measured, then remembered
            for (const QString& t : texts) {
                EXPECT_EQ(remembered_advance(box, t), fm.horizontalAdvance(t)) << qPrintable(font.toString() + u' ' + t);
                EXPECT_EQ(remembered_bounding_width(box, t), fm.boundingRect(t).width()) << qPrintable(font.toString() + u' ' + t);
                for (const int flags : {int(Qt::AlignLeft), int(Qt::AlignRight | Qt::AlignBottom), int(Qt::TextWordWrap)})
                    EXPECT_EQ(remembered_box_size(box, flags, t), fm.boundingRect(0, 0, 2000, 2000, flags, t).size())
                        << qPrintable(font.toString() + u' ' + t) << flags;
            }
    }
}

}  // namespace
}  // namespace qaltin::ui
