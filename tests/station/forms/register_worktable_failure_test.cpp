// The work tables that a register's next save reads back (the antenna patterns, the filter
// curves of an equipment type, the partner's employees), made to fail behind the register's
// back: a trigger that refuses their writes, or the table renamed by another program. The
// step that met the failure says so naming the table, the save through the window refuses
// with the table's name, and every stored row stays as it was; once the record is read again
// whole, it saves again.

#include "antenna_fixture.h"
#include "equipment_fixture.h"

#include "station/registers/forms/partner_form.h"

#include <QLineEdit>
#include <QSqlRecord>

#include <functional>

using namespace qaltin;
using namespace qaltin::station;

namespace {

// How a work table is made to fail (SQL on another connection to the work directory's file,
// %1 the table) and how that is undone.
struct breakage {
    const char* name;
    const char* make;
    const char* undo;
};

const breakage insert_refused{"insert refused",
                              "CREATE TRIGGER t_fail BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END",
                              "DROP TRIGGER t_fail"};
const breakage update_refused{"update refused",
                              "CREATE TRIGGER t_fail BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END",
                              "DROP TRIGGER t_fail"};
const breakage delete_refused{"delete refused",
                              "CREATE TRIGGER t_fail BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END",
                              "DROP TRIGGER t_fail"};
const breakage renamed{"renamed", "ALTER TABLE %1 RENAME TO %1_el", "ALTER TABLE %1_el RENAME TO %1"};

// Runs one statement of a breakage on a connection of the work directory's file of its own.
void run_on_work_file(const QString& tmp_dir, const char* sql, const QString& table)
{
    auto work = db::database::open(db::directory_tables_path(tmp_dir));
    ASSERT_TRUE(work.ok()) << work.error().toStdString();
    const auto done = work->exec(QString::fromUtf8(sql).replace(QStringLiteral("%1"), table));
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
}

// Every row of the tables, in stored order, as text: what "unchanged" is compared on.
QStringList dump(const db::database& db, const QStringList& tables)
{
    QStringList out;
    for (const QString& table : tables) {
        auto q = db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(db::quote_identifier(table)));
        EXPECT_TRUE(q.ok()) << q.error().toStdString();
        while (q && q->next()) {
            QStringList cells;
            for (int i = 0; i < q->record().count(); ++i)
                cells << q->value(i).toString();
            out << table + u':' + cells.join(u'|');
        }
    }
    return out;
}

void type_into(QWidget& form, const char* name, const QString& text)
{
    auto* box = form.findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_NE(box, nullptr) << name;
    box->setText(text);
}

}  // namespace

// ---- the antenna patterns

namespace {

class AntennaWorkTable : public antenna_testing::AntennaRegister {
protected:
    const QString table = QStringLiteral("tmpscxantirkar");
    QString tmp() const { return root + QStringLiteral("tmp/"); }
    QStringList stored() { return dump(db(), {QStringLiteral("antenna"), QStringLiteral("antennairkar")}); }
    qint64 stored_points() { return scalar(QStringLiteral("SELECT count(*) FROM antennairkar")); }
};

}  // namespace

TEST_F(AntennaWorkTable, AFailedWriteStopsTheSaveAndKeepsTheStoredAntenna)
{
    struct entry {
        const breakage& broken;
        const char* step;
        std::function<void(qev_antenna&)> run;
    };
    const entry cases[] = {
        // The record read again while the table refuses its rows: the patterns are missing.
        {insert_refused, "read again", [](qev_antenna& f) { f.leptetes(10); }},
        // A point changed in the point editor.
        {update_refused, "point edited", [](qev_antenna& f) { f.logic().set_point(3, QStringLiteral("90"), QStringLiteral("33"), false); }},
        // The horizontal slot emptied: its rows stay behind.
        {delete_refused, "slot cleared", [](qev_antenna& f) { f.logic().clear_slot(slot_hor); }},
        // Nothing done: the save itself cannot read the points it is to keep.
        {renamed, "nothing", [](qev_antenna&) {}},
    };
    int n = 0;
    for (const entry& c : cases) {
        SCOPED_TRACE(std::string(c.broken.name) + ", " + c.step);
        reg().add_rows(slot_hor, {{0, 0}, {90, 10}, {180, 20}, {270, 10}});
        const qint64 id = save_new(QStringLiteral("ANT%1").arg(++n), QStringLiteral("T1"));
        ASSERT_GT(id, 0);
        form->leptetes(10);
        ASSERT_EQ(reg().key(), id);
        const QStringList before = stored();

        rec.clear();
        run_on_work_file(tmp(), c.broken.make, table);
        c.run(*form);
        type_into(*form, "tipus", QStringLiteral("MÁS"));
        form->adatmentes();
        EXPECT_TRUE(rec.saw(table)) << "no message names the work table";
        EXPECT_EQ(stored(), before);

        // Read again whole, the record saves again.
        run_on_work_file(tmp(), c.broken.undo, table);
        rec.clear();
        form->leptetes(10);
        type_into(*form, "tipus", QStringLiteral("MÁS"));
        form->adatmentes();
        EXPECT_FALSE(rec.saw(table));
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antenna WHERE antid = ? AND tipus = 'MÁS'"), {id}), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antennairkar a JOIN antenna n ON n.irkarid_hor = a.irkarid "
                                        "WHERE n.antid = ?"),
                         {id}),
                  4);
        form->uj_adatlap(false);
    }
}

// The grid and the diagrams over the patterns when the work table cannot be read: they show
// no point, and say which table rather than show an antenna without patterns.
TEST_F(AntennaWorkTable, AGridOverAWorkTableThatCannotBeReadSaysWhichTable)
{
    reg().add_rows(slot_hor, {{0, 0}, {90, 10}, {180, 20}});
    ASSERT_GT(save_new(QStringLiteral("ANT"), QStringLiteral("T1")), 0);
    form->leptetes(10);
    run_on_work_file(tmp(), renamed.make, table);
    rec.clear();
    form->refresh();
    EXPECT_TRUE(rec.saw(QStringLiteral("A(z) %1 munkatábla nem olvasható").arg(table))) << "no message names the work table";
    run_on_work_file(tmp(), renamed.undo, table);
}

// ---- the filter curves of an equipment type

namespace {

class FilterWorkTable : public qaltin::testing::equipment_env {
protected:
    const QString table = QStringLiteral("tmpberszurokar");
    berendezes_register& reg() { return form->logic(); }
    QString tmp() const { return root + QStringLiteral("tmp/"); }
    QStringList stored() { return dump(db(), {QStringLiteral("berendezes"), QStringLiteral("berszurokar")}); }
    qint64 count(const QString& sql, const QVariantList& binds = {})
    {
        auto q = db().exec(sql, binds);
        return q && q->next() ? q->value(0).toLongLong() : -1;
    }
    // A new type with a transmit curve of three points, saved through the window.
    qint64 saved_type(const QString& tipus)
    {
        form->uj_adatlap(false);
        type_into(*form, "tipus", tipus);
        reg().set_point(curve_dir::tx, 1000, 20, true);
        reg().set_point(curve_dir::tx, 0, 3, false);
        form->adatmentes();
        EXPECT_GT(reg().ids().tx, 0);
        return reg().key();
    }
    qint64 curve_points(qint64 berid)
    {
        return count(QStringLiteral("SELECT count(*) FROM berszurokar s JOIN berendezes b ON b.szuroid_tx = s.szuroid WHERE b.berid = ?"),
                     {berid});
    }
};

}  // namespace

TEST_F(FilterWorkTable, AFailedWriteStopsTheSaveAndKeepsTheStoredType)
{
    struct entry {
        const breakage& broken;
        const char* step;
        std::function<void(qev_berendezes&)> run;
    };
    const entry cases[] = {
        {insert_refused, "read again", [](qev_berendezes& f) { f.leptetes(10); }},
        {update_refused, "point changed", [](qev_berendezes& f) { f.logic().set_point(curve_dir::tx, 1000, 25, false); }},
        {delete_refused, "curve detached", [](qev_berendezes& f) { f.logic().detach(curve_dir::tx); }},
        {renamed, "nothing", [](qev_berendezes&) {}},
    };
    int n = 0;
    for (const entry& c : cases) {
        SCOPED_TRACE(std::string(c.broken.name) + ", " + c.step);
        const qint64 id = saved_type(QStringLiteral("T%1").arg(++n));
        ASSERT_GT(id, 0);
        form->leptetes(10);
        ASSERT_EQ(reg().key(), id);
        const QStringList before = stored();

        rec.clear();
        run_on_work_file(tmp(), c.broken.make, table);
        c.run(*form);
        type_into(*form, "tipus", QStringLiteral("MÁS%1").arg(n));
        form->adatmentes();
        EXPECT_TRUE(rec.saw(table)) << "no message names the work table";
        EXPECT_EQ(stored(), before);

        run_on_work_file(tmp(), c.broken.undo, table);
        rec.clear();
        form->leptetes(10);
        type_into(*form, "tipus", QStringLiteral("MÁS%1").arg(n));
        form->adatmentes();
        EXPECT_FALSE(rec.saw(table));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM berendezes WHERE berid = ? AND tipus = ?"), {id, QStringLiteral("MÁS%1").arg(n)}), 1);
        EXPECT_EQ(curve_points(id), 3);
    }
}

TEST_F(FilterWorkTable, CurvesTheWorkTableDidNotRenumberAreReadAgainSoTheNextSaveKeepsThem)
{
    form->uj_adatlap(false);
    type_into(*form, "tipus", QStringLiteral("T1"));
    reg().set_point(curve_dir::tx, 1000, 20, true);
    // The save lands, but the work rows cannot take the new curve id.
    run_on_work_file(tmp(), update_refused.make, table);
    rec.clear();
    form->adatmentes();
    const qint64 id = reg().key();
    ASSERT_GT(id, 0);
    EXPECT_TRUE(rec.saw(table));
    EXPECT_EQ(curve_points(id), 2);
    run_on_work_file(tmp(), update_refused.undo, table);

    // The next save finds the saved curve in the work table and leaves it whole.
    type_into(*form, "tipus", QStringLiteral("T2"));
    form->adatmentes();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM berendezes WHERE berid = ? AND tipus = 'T2'"), {id}), 1);
    EXPECT_EQ(curve_points(id), 2);
}

TEST_F(FilterWorkTable, AGridOverAWorkTableThatCannotBeReadSaysWhichTable)
{
    ASSERT_GT(saved_type(QStringLiteral("T1")), 0);
    form->leptetes(10);
    run_on_work_file(tmp(), renamed.make, table);
    rec.clear();
    form->refresh();
    EXPECT_TRUE(rec.saw(QStringLiteral("A(z) %1 munkatábla nem olvasható").arg(table))) << "no message names the work table";
    run_on_work_file(tmp(), renamed.undo, table);
}

// ---- the partner's employees

namespace {

class PartnerWorkTable : public qaltin::testing::registry_env {
public:
    const QString table = QStringLiteral("tmpdolgozo");
    void SetUp() override
    {
        registry_env::SetUp();
        form = std::make_unique<qev_partner>(nullptr);
        ASSERT_TRUE(form->opened());
    }
    void TearDown() override
    {
        form.reset();
        registry_env::TearDown();
    }
    QString tmp() const { return root + QStringLiteral("tmp/"); }
    QStringList stored() { return dump(registry_db(), {QStringLiteral("partner"), QStringLiteral("partnerdolgozo")}); }
    qint64 count(const QString& sql, const QVariantList& binds = {})
    {
        auto q = registry_db().exec(sql, binds);
        return q && q->next() ? q->value(0).toLongLong() : -1;
    }
    void fill_required(const QString& name)
    {
        type_into(*form, "nev", name);
        type_into(*form, "tel_varos", QStringLiteral("Győr"));
        type_into(*form, "adoszam", QStringLiteral("12345678-1-08"));
    }
    // A new partner with two employees, saved through the window.
    qint64 saved_partner(const QString& name)
    {
        form->uj_adatlap();
        fill_required(name);
        for (const char* employee : {"Kiss Anna", "Nagy Béla"}) {
            const qint64 key = form->uj_dolgozo();
            const auto named = form->logic().work_db().exec(QStringLiteral("UPDATE tmpdolgozo SET nev = ? WHERE dolgozoid = ?"),
                                                            {QString::fromUtf8(employee), key});
            EXPECT_TRUE(named.ok()) << named.error().toStdString();
        }
        form->adatmentes();
        return form->logic().key();
    }

    std::unique_ptr<qev_partner> form;
};

}  // namespace

TEST_F(PartnerWorkTable, AFailedWriteStopsTheSaveAndKeepsTheStoredPartners)
{
    struct entry {
        const breakage& broken;
        const char* step;
        std::function<void(PartnerWorkTable&)> run;
    };
    const entry cases[] = {
        // Read again without its employees: a save would delete them.
        {insert_refused, "read again", [](PartnerWorkTable& t) { t.form->leptetes(10); }},
        // The delete mark that did not land: a save would keep the employee.
        {update_refused, "employee marked", [](PartnerWorkTable& t) { t.form->mark_employee_deleted(0); }},
        // A new partner over the employees of the one shown before: a save would take them over.
        {delete_refused, "new partner",
         [](PartnerWorkTable& t) {
             t.form->uj_adatlap();
             t.fill_required(QStringLiteral("Új Kft."));
         }},
    };
    int n = 0;
    for (const entry& c : cases) {
        SCOPED_TRACE(std::string(c.broken.name) + ", " + c.step);
        // Stepping follows the names: each new partner comes last, each saved one goes first.
        const qint64 id = saved_partner(QStringLiteral("Zeta %1 Kft.").arg(++n));
        ASSERT_GT(id, 0);
        ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM partnerdolgozo WHERE partnerid = ?"), {id}), 2);
        form->leptetes(10);
        ASSERT_EQ(form->logic().key(), id);
        const QStringList before = stored();

        rec.clear();
        run_on_work_file(tmp(), c.broken.make, table);
        c.run(*this);
        if (form->logic().key() == id)
            type_into(*form, "nev", QStringLiteral("Más %1 Kft.").arg(n));
        form->adatmentes();
        EXPECT_TRUE(rec.saw(table)) << "no message names the work table";
        EXPECT_EQ(stored(), before);

        run_on_work_file(tmp(), c.broken.undo, table);
        rec.clear();
        form->leptetes(10);
        ASSERT_EQ(form->logic().key(), id);
        type_into(*form, "nev", QStringLiteral("Aaa %1 Kft.").arg(n));
        form->adatmentes();
        EXPECT_FALSE(rec.saw(table));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM partner WHERE partnerid = ? AND nev = ?"), {id, QStringLiteral("Aaa %1 Kft.").arg(n)}), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM partnerdolgozo WHERE partnerid = ?"), {id}), 2);
    }
}
