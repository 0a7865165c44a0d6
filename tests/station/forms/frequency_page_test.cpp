// The registry window's frequency grid and broadcast sub-pages through their controls: the
// grid's columns, new rows and where the cursor goes, typed pairs and the simplex "s",
// delete marks, removal and the coordination click; the broadcast station's layout, the
// new-frequency button per cell, typed values, the provider boxes and labels, the airtime
// ranges and a code typed into a list, the save of both cells' broadcast rows, and the
// number cells of the page's grids.

#include "station/registry/forms/cell_page.h"
#include "station/registry/forms/frequency_page.h"
#include "station/registry/forms/qev_adatkarbantarto.h"
#include "station/registry/forms/sheet_models.h"

#include "registry_test_env.h"

#include "common/cell_editing.h"

#include "platform/ui/codelist_combo.h"
#include "platform/ui/field_delegate.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station::registry;
using qaltin::station::clickable_label;
using qaltin::station::number_edit;

namespace {

class FrequencyPage : public qaltin::testing::registry_env {
protected:
    void lay_down(const char* service)
    {
        ctx.cur_user.uid = 7;
        station::registry_session s{QStringLiteral("t_")};
        ASSERT_TRUE(s.open(ctx.radioenv));
        const auto put = [&](const char* table, std::initializer_list<std::pair<const char*, QVariant>> values) {
            return qaltin::testing::put_row(s, table, values);
        };
        const qint64 owner = put("partner", {{"partnerkod", "000017"}, {"nev", "Alfa Kft."}});
        provider = put("partner", {{"partnerkod", "000042"}, {"nev", "Rádió 42 Zrt."}, {"tip_tulajdonos", true}});
        net = put("halozat", {{"halozatkod", "000101"}, {"okiratszam", "OK-1"}, {"pid_tulaj", owner}, {"szolgalat", service},
                              {"alszolgalat", QByteArray(service) == "1" ? "110" : "531"}});
        site = put("site", {{"halozatid", net}, {"allomaskod", "0001"}, {"allomasnev", "Kékestető"}, {"darabszam", 1}, {"txsavszkhz", 12.5},
                            {"heffatlag", -999}});
        first = put("cella", {{"siteid", site}, {"cellanev", "Észak"}, {"pado", 32}, {"erp", 20}});
        second = put("cella", {{"siteid", site}, {"cellanev", "Dél"}, {"pado", -999.99}, {"erp", -999.99}});
        stored = put("frekvencia", {{"cellaid", first}, {"afr", 94.8}, {"vfr", 0.0}, {"txsavsz", 200000}, {"koordallid", 5}});
        put("frekvencia_bc", {{"frid", stored}, {"prg_nev", "Kossuth"}, {"pid_prg", provider}, {"mido_from", 6.3}, {"mido_to", 22}});
        put("frekkoord", {{"koordallid", 5}, {"frektipus", "T"}, {"rel_orszag", "SVK"}});
        put("csatornanev", {{"csatnev", "K1"}, {"afr", 150.0}, {"vfr", 154.6}, {"frhj", 2}, {"txsavsz", 12500}, {"rxsavsz", 12500}});
        s.close();
        rec.clear();
    }
    std::unique_ptr<qev_adatkarbantarto> open()
    {
        auto w = std::make_unique<qev_adatkarbantarto>();
        w->resize(1366, 740);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->read_for_test(net, site);
        w->findChild<QTabWidget*>(QStringLiteral("pgf"))->setCurrentIndex(2);
        return w;
    }
    template <typename T = QLineEdit>
    static T* box(qev_adatkarbantarto& w, const char* name)
    {
        auto* e = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    static void choose_cell(qev_adatkarbantarto& w, int row)
    {
        auto* cells = w.findChild<sheet_grid*>(QStringLiteral("grd_cella"));
        cells->setCurrentIndex(cells->model()->index(row, 0));
    }
    qint64 provider = 0, net = 0, site = 0, first = 0, second = 0, stored = 0;
};

}  // namespace

TEST_F(FrequencyPage, TheLandMobileGridThroughItsCells)
{
    lay_down("3");
    auto w = open();
    auto* grid = w->findChild<sheet_grid*>(QStringLiteral("grd_freki"));
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isVisibleTo(w.get()));
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("pgf_bc"))->isVisibleTo(w.get()));
    QAbstractItemModel* m = grid->model();
    QStringList headers;
    for (int c = 1; c < m->columnCount(); ++c)
        headers << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers.join(u'|'), QStringLiteral("Adófr.|Vevőfr.|Hasz.jellege|Tx sávsz.|Rx sávsz.|Foly|Csatorna neve|GSM rendszer|Color Code|"
                                                 "Koord.Áll.id|Cella id|Frek.Id"));
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("94.800000"));
    EXPECT_EQ(m->index(0, 4).data().toString(), QStringLiteral("200.00"));
    // The pair and the usage are painted in the cell's colour, the rest not.
    EXPECT_TRUE(m->index(0, 3).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(m->index(0, 4).data(Qt::BackgroundRole).isValid());

    // A new frequency of the transmitting cell: the cursor in Tx; the typed pair looks up.
    frequency_page& page = w->cells().frequencies();
    page.add_frequency();
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(grid->currentIndex(), m->index(1, 1));
    EXPECT_EQ(m->index(1, 12).data().toString(), QStringLiteral("-2"));
    EXPECT_TRUE(m->setData(m->index(1, 1), QStringLiteral("148,0"), Qt::EditRole));
    EXPECT_EQ(m->index(1, 2).data().toString(), QStringLiteral("152.600000"));
    EXPECT_TRUE(m->setData(m->index(1, 1), QStringLiteral("150"), Qt::EditRole));
    EXPECT_TRUE(m->setData(m->index(1, 2), QStringLiteral("154.6"), Qt::EditRole));
    EXPECT_EQ(m->index(1, 7).data().toString(), QStringLiteral("K1"));
    EXPECT_EQ(m->index(1, 3).data().toString(), QStringLiteral("2"));
    // "s" in the receive editor copies Tx; the letter never enters the box.
    grid->setCurrentIndex(m->index(1, 2));
    grid->edit(m->index(1, 2));
    auto* editor = qobject_cast<number_edit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_S);
    EXPECT_EQ(editor->text(), QStringLiteral("150.000000"));
    page.store();
    EXPECT_EQ(m->index(1, 2).data().toString(), QStringLiteral("150.000000"));
    EXPECT_EQ(m->index(1, 7).data().toString(), QString());  // no simplex channel

    // The delete mark keeps the row shown; a second click clears it; the menu removes it.
    EXPECT_TRUE(m->setData(m->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(w->sheet().frequencies.at(0).removed);
    EXPECT_TRUE(m->setData(m->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(w->sheet().frequencies.at(0).removed);
    EXPECT_TRUE(page.menu_enabled(5));  // the network's batch operations
    page.menu_bar(3, 1);
    EXPECT_EQ(m->rowCount(), 1);

    // The coordination click: the stored frequency's record; none for a new one.
    Q_EMIT grid->clicked(m->index(0, 10));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages().at(0).text.startsWith(QStringLiteral("Tx - Ország:SVK")));
    page.add_frequency();
    Q_EMIT grid->clicked(m->index(1, 10));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Csak már létező, korábban rögzített koordinációs bejegyzést tudok megmutatni!")));

    // The receive-only cell: the cursor in Rx.
    choose_cell(*w, 1);
    page.add_frequency();
    EXPECT_EQ(grid->currentIndex().column(), 2);
    EXPECT_EQ(m->index(grid->currentIndex().row(), 11).data().toString(), QString::number(second));
}

TEST_F(FrequencyPage, TheBroadcastSubPagesFollowTheCurrentCell)
{
    lay_down("1");
    auto w = open();
    auto* pages = box<QTabWidget>(*w, "pgf_bc");
    EXPECT_TRUE(pages->isVisibleTo(w.get()));
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("grd_freki"))->isVisibleTo(w.get()));
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Általános"));
    EXPECT_EQ(pages->tabText(2), QStringLiteral("Hatósági szerződés"));
    // The direction table sits below the shortened cells grid, the sub-pages beside it.
    QApplication::processEvents();
    auto* cells = w->findChild<QWidget*>(QStringLiteral("grd_cella"));
    auto* directions = w->findChild<QWidget*>(QStringLiteral("grd_tmptorony"));
    EXPECT_GT(directions->mapTo(w.get(), QPoint()).y(), cells->mapTo(w.get(), QPoint()).y() + cells->height() - 1);
    EXPECT_GT(pages->mapTo(w.get(), QPoint()).x(), cells->mapTo(w.get(), QPoint()).x() + cells->width() - 1);

    auto* button = box<QToolButton>(*w, "pb_frekvencia_felvitel");
    EXPECT_FALSE(button->isVisibleTo(w.get()));
    EXPECT_EQ(box(*w, "afr")->text(), QStringLiteral("94.80000"));
    EXPECT_EQ(box(*w, "prg_nev")->text(), QStringLiteral("Kossuth"));
    EXPECT_EQ(box(*w, "otmpfr_szolgaltato_partnerkod")->text(), QStringLiteral("000042"));
    EXPECT_EQ(box(*w, "otmpfr_szolgaltato_nev")->text(), QStringLiteral("Rádió 42 Zrt."));
    EXPECT_TRUE(box(*w, "otmpfr_szolgaltato_nev")->isReadOnly());
    EXPECT_FALSE(box(*w, "xsfnid")->isVisibleTo(w.get()));

    // The second cell has no frequency: the button, and nothing to type into.
    choose_cell(*w, 1);
    EXPECT_TRUE(button->isVisibleTo(w.get()));
    EXPECT_FALSE(box(*w, "prg_nev")->isEnabled());
    button->click();
    EXPECT_FALSE(button->isVisibleTo(w.get()));
    EXPECT_EQ(w->sheet().otmpfr.value(QStringLiteral("frid")).toLongLong(), -2);
    EXPECT_EQ(box(*w, "otmpfr_szolgaltato_partnerkod")->text(), QString());
    pages->setCurrentIndex(2);
    QLineEdit* name = box(*w, "prg_nev");
    ASSERT_TRUE(name->isEnabled());
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Bartok Radio"));
    EXPECT_EQ(w->sheet().frequencies.last().values.value(QStringLiteral("prg_nev")).toString(), QStringLiteral("Bartok Radio"));

    // The provider: "42" is 000042; emptied, the code shows again; an unknown code clears it.
    QLineEdit* code = box(*w, "otmpfr_szolgaltato_partnerkod");
    code->setText(QStringLiteral("42"));
    Q_EMIT code->editingFinished();
    EXPECT_EQ(box(*w, "otmpfr_szolgaltato_nev")->text(), QStringLiteral("Rádió 42 Zrt."));
    EXPECT_EQ(w->sheet().otmpfr.value(QStringLiteral("pid_prg")).toLongLong(), provider);
    code->clear();
    Q_EMIT code->editingFinished();
    EXPECT_EQ(code->text(), QStringLiteral("000042"));
    code->setText(QStringLiteral("999"));
    Q_EMIT code->editingFinished();
    EXPECT_EQ(box(*w, "otmpfr_szolgaltato_nev")->text(), QString());
    EXPECT_EQ(w->sheet().otmpfr.value(QStringLiteral("pid_prg")).toLongLong(), 0);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Ilyen partnerkód még nem létezik!")));
    // The code label's pick list starts with the licence holders.
    station::pick_request asked;
    const station::pick_list was = station::partner_pick_list();
    station::set_partner_pick_list([&](const station::pick_request& r) {
        asked = r;
        return provider;
    });
    Q_EMIT box<clickable_label>(*w, "lb_otmpfr_szolgaltato_pkod")->clicked();
    station::set_partner_pick_list(was);
    EXPECT_EQ(asked.order_field, QStringLiteral("partnerkod"));
    EXPECT_TRUE(asked.roles.value(QStringLiteral("tip_tulajdonos")).toBool());
    EXPECT_EQ(code->text(), QStringLiteral("000042"));

    // Airtime: the start ends at 23.59, the end at 24.00, and there are 60 minutes an hour.
    struct airtime {
        const char* box;
        const char* typed;
        bool accepted;
    } const times[] = {{"mido_from", "24.00", false}, {"mido_to", "24.00", true}, {"mido_from", "12.75", false}, {"mido_from", "23.59", true}};
    for (const airtime& t : times) {
        SCOPED_TRACE(t.typed);
        rec.clear();
        auto* e = box<number_edit>(*w, t.box);
        const double before = w->sheet().otmpfr.value(QString::fromLatin1(t.box)).toDouble();
        e->setText(QString::fromLatin1(t.typed));
        Q_EMIT e->left_box();
        EXPECT_EQ(rec.statuses().isEmpty(), t.accepted);
        EXPECT_DOUBLE_EQ(w->sheet().otmpfr.value(QString::fromLatin1(t.box)).toDouble(),
                         t.accepted ? QString::fromLatin1(t.typed).toDouble() : before);
    }
    Q_EMIT box<clickable_label>(*w, "lb_mido")->clicked();
    EXPECT_EQ(box(*w, "mido_from")->text(), QStringLiteral("0.00"));
    EXPECT_EQ(box(*w, "mido_to")->text(), QStringLiteral("24.00"));
    Q_EMIT box<clickable_label>(*w, "lb_prg_nyelv")->clicked();
    EXPECT_EQ(box(*w, "prg_nyelv")->text(), QStringLiteral("magyar"));
    // A reception mode the list lacks keeps the column's two letters.
    pages->setCurrentIndex(1);
    auto* mode = box<ui::listitemcode_combobox>(*w, "xrxmode");
    mode->setEditText(QStringLiteral("XYZ"));
    mode->valid();
    EXPECT_EQ(w->sheet().frequencies.last().values.value(QStringLiteral("xrxmode")).toString(), QStringLiteral("XY"));

    // Each cell keeps its own frequency; the save writes both broadcast rows.
    choose_cell(*w, 0);
    EXPECT_EQ(box(*w, "prg_nev")->text(), QStringLiteral("Kossuth"));
    w->adatmentes();
    station::registry_session s{QStringLiteral("v_")};
    ASSERT_TRUE(s.open(ctx.radioenv));
    auto q = s.db().exec(QStringLiteral("SELECT b.prg_nev, b.xrxmode, b.mido_to, b.prg_nyelv FROM frekvencia_bc b JOIN frekvencia f ON f.frid = b.frid "
                                        "ORDER BY f.cellaid"));
    QStringList rows;
    while (q && q->next())
        rows << QStringLiteral("%1/%2/%3/%4").arg(q->value(0).toString(), q->value(1).toString(), q->value(2).toString(), q->value(3).toString());
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Kossuth//22/"), QStringLiteral("Bartok Radio/XY/24/magyar")}));
}

TEST_F(FrequencyPage, TheSavesMessageRepaintsTheGridsWithFewerRows)
{
    lay_down("3");
    auto w = open();
    QAbstractItemModel* freqs = w->findChild<sheet_grid*>(QStringLiteral("grd_freki"))->model();
    QAbstractItemModel* cells = w->findChild<sheet_grid*>(QStringLiteral("grd_cella"))->model();
    ASSERT_TRUE(freqs->setData(freqs->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    rec.answer_next(ui::id_yes);
    w->cells().cell_menu_bar(3);  // the second cell goes too
    // A message of the save paints the grids before they show the saved rows.
    int shown = 0, painted = 0;
    ui::set_message_handler([&](const ui::message_request&) {
        ++shown;
        for (QAbstractItemModel* m : {freqs, cells})
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    for (int role : {Qt::DisplayRole, Qt::BackgroundRole, Qt::CheckStateRole})
                        painted += m->index(r, c).data(role).isValid();
        return ui::id_ok;
    });
    w->adatmentes();
    ui::set_message_handler(nullptr);
    EXPECT_GT(shown, 0);
    EXPECT_GE(painted, 0);  // read without a fault
    EXPECT_EQ(freqs->rowCount(), 0);
    EXPECT_EQ(cells->rowCount(), 1);
    qaltin::testing::expect_no_orphans(registry_db());
}

// The number cells of the page's grids: a stored value shown and edited with every decimal of
// its field, an editor left unchanged leaves the sheet as loaded, and a decimal too many is
// refused with the field rule's text.
TEST_F(FrequencyPage, NumberCellsKeepEveryDecimalAndAnUnchangedCellChangesNothing)
{
    lay_down("3");
    auto w = open();
    const struct {
        const char* grid;
        int column;
        const char* header;
        const char* shown;     // the stored value with every decimal of its field
        const char* too_fine;  // one decimal more
        int decimals;
    } cases[] = {
        {"grd_freki", 1, "Adófr.", "94.800000", "94.8000001", 6},
        {"grd_cella", 2, "Azimut", "0.00", "0.001", 2},
    };
    ASSERT_FALSE(w->sheet().modified());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid);
        auto* grid = w->findChild<QTableView*>(QString::fromLatin1(c.grid));
        ASSERT_NE(grid, nullptr);
        const QModelIndex cell = grid->model()->index(0, c.column);
        auto* cells = dynamic_cast<ui::field_delegate*>(grid->itemDelegateForIndex(cell));
        ASSERT_NE(cells, nullptr);
        EXPECT_EQ(cells->cell_text(cell), QString::fromLatin1(c.shown));
        rec.clear();
        EXPECT_EQ(qaltin::testing::edit_cell(grid, cell, nullptr), QString::fromLatin1(c.shown));
        EXPECT_FALSE(w->sheet().modified()) << "Enter without typing";
        const QString too_fine = QString::fromLatin1(c.too_fine);
        qaltin::testing::edit_cell(grid, cell, &too_fine);
        EXPECT_FALSE(w->sheet().modified());
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages()[0].text,
                  QStringLiteral("A(z) „%1” mező: legfeljebb %2 tizedesjegyet tartalmazhat, a(z) „%3” %4 tizedesjegyet tartalmaz.")
                      .arg(QString::fromUtf8(c.header))
                      .arg(c.decimals)
                      .arg(too_fine)
                      .arg(c.decimals + 1));
        EXPECT_EQ(cells->cell_text(cell), QString::fromLatin1(c.shown));
    }
}
