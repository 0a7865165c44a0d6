// The questions of the register windows preselect the button their rules name: No for the
// partner delete, Yes for the others; and the grid of employees: "Aktív" is a tick box, the
// delete mark can be taken back until the save.

#include "station/antenna/forms/antenna_form.h"
#include "station/registers/forms/berendezes_form.h"
#include "station/registers/forms/partner_form.h"

#include "register_window_env.h"

#include <QFont>
#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>

using namespace qaltin;
using namespace qaltin::station;

namespace {

// Finds the line edit by its object name. A missing field fails the test, but the fatal assertion
// returns only from this helper, so the caller carries on with its next line.
void set_text(QWidget& form, const char* field, const QString& text)
{
    auto* e = form.findChild<QLineEdit*>(QString::fromLatin1(field));
    ASSERT_NE(e, nullptr) << field;
    e->setText(text);
}

// One row of the table of delete questions: the window's name labels a failure, the other members
// drive the check and say what to expect.
struct question_case {
    const char* window;
    const char* question;  // the start of the question's text
    int code;              // icon, buttons and the preselected one
    // Opens the window on a stored record and asks to delete it.
    std::function<void()> ask;
};

class QuestionDefaults : public qaltin::testing::register_window_env {
protected:
    // Static, so that the captureless lambdas in the case table can call it without a fixture
    // object. The form lives only for this call; what it asked stays in the fixture's recorder.
    template <class Form>
    static void save_and_delete(const std::function<void(Form&)>& fill)
    {
        Form f(nullptr);
        ASSERT_TRUE(f.opened());
        fill(f);
        f.adatmentes();
        // A positive key shows that the save gave the record an identity, so the delete below has
        // a stored record to ask about.
        ASSERT_GT(f.logic().key(), 0);
        f.delete_currentrecord();
    }
    // Matches by prefix, so a case need not spell out the rest of the text. Gives the first match,
    // or null when nothing fits; the pointer leads into the recorded messages, so use it before
    // they are cleared.
    const ui::message_request* asked(const char* start) const
    {
        for (const ui::message_request& m : rec.messages())
            if (m.text.startsWith(QString::fromUtf8(start)))
                return &m;
        return nullptr;
    }
};

}  // namespace

TEST_F(QuestionDefaults, DeleteQuestionsPreselectTheirButton)
{
    const question_case cases[] = {
        {"qev_partner", "Biztosan törölni szeretnéd a partnert az adatbázisból?", ui::msg_question_no,
         [] {
             save_and_delete<qev_partner>([](qev_partner& f) {
                 set_text(f, "nev", QStringLiteral("Alfa Kft."));
                 set_text(f, "tel_varos", QStringLiteral("Győr"));
                 set_text(f, "adoszam", QStringLiteral("12345678-1-08"));
             });
         }},
        {"qev_berendezes", "Biztosan törölni szeretnéd ezt a berendezést?", ui::msg_question,
         [] { save_and_delete<qev_berendezes>([](qev_berendezes& f) { set_text(f, "tipus", QStringLiteral("RT-5")); }); }},
        {"qev_antenna", "Biztosan törölni szeretnéd ezt az antennát?", ui::msg_question,
         [] {
             save_and_delete<qev_antenna>([](qev_antenna& f) {
                 set_text(f, "nev", QStringLiteral("Yagi"));
                 set_text(f, "tipus", QStringLiteral("Y-7"));
             });
         }},
    };
    for (const question_case& c : cases) {
        SCOPED_TRACE(c.window);
        // Drops the previous window's messages, so that only this window's question can match.
        rec.clear();
        // The answer has to be queued first, because the question is raised and answered inside
        // ask().
        rec.answer_next(ui::id_no);
        c.ask();
        const ui::message_request* q = asked(c.question);
        // Also catches a failed save: the fatal assertions in save_and_delete leave only that
        // function, and then no delete question was recorded.
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->code, c.code);
    }
}

TEST_F(QuestionDefaults, EmployeeGridTicksActiveAndTakesBackTheDeleteMark)
{
    // Declared outside the block because the key is still needed after the form is destroyed.
    qint64 pid = 0;
    {
        qev_partner f(nullptr);
        set_text(f, "nev", QStringLiteral("Alfa Kft."));
        set_text(f, "tel_varos", QStringLiteral("Győr"));
        set_text(f, "adoszam", QStringLiteral("12345678-1-08"));
        // Two rows are needed: row 0 is marked and unmarked, row 1 stays marked up to the save.
        f.uj_dolgozo();
        f.uj_dolgozo();
        auto* grid = f.findChild<QTableView*>(QStringLiteral("grd_dolgozo"));
        ASSERT_NE(grid, nullptr);
        QAbstractItemModel* m = grid->model();
        ASSERT_EQ(m->rowCount(), 2);
        // The columns are found by their header text, so the test does not depend on their order;
        // -1 means not found.
        int aktiv = -1, nev = -1;
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString h = m->headerData(c, Qt::Horizontal).toString();
            if (h == QStringLiteral("Aktív"))
                aktiv = c;
            if (h == QStringLiteral("Dolgozó neve"))
                nev = c;
        }
        ASSERT_GE(aktiv, 0);
        const QModelIndex tick = m->index(0, aktiv);
        // The flag is checked apart from the state, since an empty QVariant also converts to 0,
        // the value of Qt::Unchecked.
        EXPECT_TRUE(m->flags(tick) & Qt::ItemIsUserCheckable);
        EXPECT_EQ(m->data(tick, Qt::CheckStateRole).toInt(), Qt::Unchecked);
        ASSERT_TRUE(m->setData(tick, Qt::Checked, Qt::CheckStateRole));
        ASSERT_TRUE(m->setData(m->index(0, nev), QStringLiteral("Kiss Anna")));
        ASSERT_TRUE(m->setData(m->index(1, nev), QStringLiteral("Nagy Béla")));
        // A fresh index is taken, as a plain QModelIndex is not meant to be kept across changes to
        // the model.
        EXPECT_EQ(m->data(m->index(0, aktiv), Qt::CheckStateRole).toInt(), Qt::Checked);

        // The mark shows and is taken back by a second click; the other row keeps it.
        f.mark_employee_deleted(0);
        EXPECT_EQ(m->headerData(0, Qt::Vertical).toString(), QStringLiteral("Törölt"));
        EXPECT_TRUE(m->data(m->index(0, nev), Qt::FontRole).value<QFont>().strikeOut());
        f.mark_employee_deleted(0);
        // With the mark gone the header shows the row number again, counted from one: section 0
        // reads "1".
        EXPECT_EQ(m->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
        f.mark_employee_deleted(1);
        // Marking leaves the row in the grid, so the count is still 2 before the save.
        EXPECT_EQ(m->rowCount(), 2);
        f.adatmentes();
        pid = f.logic().key();
        ASSERT_GT(pid, 0);
    }
    // Reads the registry itself rather than the grid, to see what the save stored for this
    // partner.
    auto q = registry_db().exec(QStringLiteral("SELECT nev, aktiv FROM partnerdolgozo WHERE partnerid = ?"), {pid});
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("Kiss Anna"));
    EXPECT_TRUE(q->value(1).toBool());
    // No second row: the employee marked at row 1, Nagy Béla, was not stored.
    EXPECT_FALSE(q->next());
}
