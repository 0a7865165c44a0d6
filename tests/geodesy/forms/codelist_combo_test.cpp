// The code-list combo box over a start directory's code-list table.

#include "codelist_support.h"
#include "common/test_support.h"
#include "platform/message.h"
#include "platform/ui/codelist_combo.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFont>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace qaltin::geodesy {
namespace {

// A box of the "Proba" list in a form, writing its code into `field` (13 at first).
class proba_box : public ::testing::Test {
protected:
    void SetUp() override
    {
        write_list(dir.path());
        combo = new ui::listitemcode_combobox(&form, &read_listitemcode);
        combo->setObjectName(QStringLiteral("proba"));
        combo->set_tag(QStringLiteral("Proba"));
        combo->set_forrasvaltozo({[this] { return field; }, [this](const QVariant& v) { field = v; }});
        combo->init(dir.path());
    }

    qaltin::testing::temp_dir dir;
    ui::message_recorder rec;
    QVariant field = QStringLiteral("13");
    QWidget form;
    ui::listitemcode_combobox* combo = nullptr;
};

TEST_F(proba_box, types_ahead_writes_on_leaving_and_refuses_unknown_text_in_a_closed_list)
{
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->hibakod(), 0);
    combo->refresh();
    EXPECT_EQ(combo->currentText(), QStringLiteral("Három"));

    QVariant chosen;
    QObject::connect(combo, &ui::listitemcode_combobox::code_chosen, [&](const QVariant& v) { chosen = v; });
    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("Ha"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Harmadik"));
    EXPECT_EQ(combo->lineEdit()->selectedText(), QStringLiteral("rmadik"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(field, QVariant(QStringLiteral("3")));
    EXPECT_EQ(chosen, QVariant(QStringLiteral("3")));

    combo->set_closed_list(true);
    combo->lineEdit()->setText(QStringLiteral("Négy"));
    EXPECT_FALSE(combo->valid());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().first().code, ui::msg_warning);
    EXPECT_EQ(field, QVariant(QStringLiteral("3")));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Harmadik"));
}

// The box's list is made when it first opens: it opens on the shown entry with every entry of
// the list, and an entry chosen in it is the box's code.
TEST_F(proba_box, the_list_opens_with_every_entry_and_a_choice_from_it_is_taken)
{
    combo->refresh();
    EXPECT_EQ(combo->completer(), nullptr);  // completion is the list's own
    form.show();
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(list->currentIndex().data().toString(), QStringLiteral("Három"));
    EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);

    const QModelIndex harmadik = list->model()->index(combo->findText(QStringLiteral("Harmadik")), 0);
    list->setCurrentIndex(harmadik);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(combo->currentText(), QStringLiteral("Harmadik"));
    EXPECT_EQ(combo->lineEdit()->text(), QStringLiteral("Harmadik"));
    EXPECT_EQ(field, QVariant(QStringLiteral("3")));
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST(code_list_combo, a_table_that_cannot_be_opened_leaves_one_empty_entry)
{
    qaltin::testing::temp_dir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("tables.db")));  // a directory, not a database
    ui::listitemcode_combobox combo(nullptr, &read_listitemcode);
    combo.set_tag(QStringLiteral("Szolgalat"));
    combo.init(dir.path());
    EXPECT_EQ(combo.hibakod(), listitemcode_open_error);
    EXPECT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0), QString());
}

// The box keeps one measure of its entries for both of its size hints; each must be what a
// plain editable combo box with the same entries answers, before and after the boxes are
// shown, when the entries change before or after that (the plain box keeps the size it took
// when first shown), and when the font changes.
TEST(code_list_combo, is_sized_as_a_plain_combo_box_with_the_same_entries)
{
    using step = std::function<void(QComboBox&)>;
    const auto entries = [](QStringList texts) {
        return [texts](QComboBox& box) {
            box.clear();
            box.addItems(texts);
        };
    };
    const QStringList short_list{QStringLiteral("Egy"), QStringLiteral("Kettő")};
    const QStringList long_list{QStringLiteral("Egy"), QStringLiteral("Állandóhelyű (mikrohullámú összeköttetés) és még hosszabb"),
                                QStringLiteral("Három")};
    const step bigger_font = [](QComboBox& box) {
        QFont f = box.font();
        f.setPointSize(f.pointSize() + 6);
        box.setFont(f);
    };
    struct scenario {
        const char* what;
        QList<step> before_show;  // each followed by a look at the hints
        QList<step> after_show;
    };
    const QList<scenario> scenarios{
        {"entries before the first look", {entries(long_list)}, {}},
        {"no entries", {entries({})}, {}},
        {"entries changed before the show", {entries(short_list), entries(long_list)}, {}},
        {"entries changed after the show", {entries(long_list)}, {entries(short_list)}},
        {"font changed after the show", {entries(short_list)}, {bigger_font}},
    };
    for (const scenario& sc : scenarios) {
        SCOPED_TRACE(sc.what);
        QWidget form;
        auto* row = new QHBoxLayout(&form);
        auto* ours = new ui::listitemcode_combobox(&form);
        auto* plain = new QComboBox(&form);
        plain->setLineEdit(new QLineEdit(plain));
        plain->setInsertPolicy(QComboBox::NoInsert);
        row->addWidget(ours);
        row->addWidget(plain);
        ours->clear();
        const auto look = [&] {
            EXPECT_EQ(ours->sizeHint(), plain->sizeHint());
            EXPECT_EQ(ours->minimumSizeHint(), plain->minimumSizeHint());
        };
        for (const step& s : sc.before_show) {
            s(*ours);
            s(*plain);
            look();
        }
        form.show();
        QCoreApplication::processEvents();
        for (const step& s : sc.after_show) {
            s(*ours);
            s(*plain);
            QCoreApplication::processEvents();
        }
        look();
        EXPECT_EQ(ours->size(), plain->size());
    }
}

}  // namespace
}  // namespace qaltin::geodesy
