// A registry table that cannot be read (renamed by another program while a register is
// open) is no missing row. Stepping, saving and deleting in the antenna, equipment and
// partner registers say which table could not be read, ask nothing about a row that went
// missing, keep the record on screen, and leave every stored row as it was.

#include "registry_sheet_env.h"

#include "station/antenna/antenna_register.h"
#include "station/registers/berendezes_logic.h"
#include "station/registers/partner_logic.h"

#include <QSqlRecord>

#include <functional>
#include <memory>

using namespace qaltin;
using namespace qaltin::station;

namespace {

class RegisterReadFailure : public qaltin::testing::registry_sheet_env {
protected:
    // One register: its table, how it is made, a stored row of it, and its save.
    struct kind {
        const char* table;
        std::function<std::unique_ptr<register_rules>(registry_session&)> make;
        std::function<qint64(RegisterReadFailure&, int n)> row;
        std::function<bool(register_rules&, const shell::dolgozo&)> save;
    };
    static std::vector<kind> kinds()
    {
        return {
            {"antenna", [](registry_session& s) { return std::make_unique<antenna_register>(s); },
             [](RegisterReadFailure& t, int n) {
                 return t.insert(QStringLiteral("antenna"), {{"nev", QStringLiteral("ANT%1").arg(n)}, {"tipus", QStringLiteral("T")},
                                                            {"polar", QStringLiteral("V")}});
             },
             [](register_rules& r, const shell::dolgozo& w) { return static_cast<antenna_register&>(r).save(w); }},
            {"berendezes", [](registry_session& s) { return std::make_unique<berendezes_register>(s); },
             [](RegisterReadFailure& t, int n) {
                 return t.insert(QStringLiteral("berendezes"), {{"tipus", QStringLiteral("TIPUS%1").arg(n)}});
             },
             [](register_rules& r, const shell::dolgozo& w) { return static_cast<berendezes_register&>(r).save(w); }},
            {"partner", [](registry_session& s) { return std::make_unique<partner_register>(s); },
             [](RegisterReadFailure& t, int n) {
                 return t.insert(QStringLiteral("partner"), {{"nev", QStringLiteral("Cég %1").arg(n)},
                                                            {"tel_varos", QStringLiteral("Győr")},
                                                            {"adoszam", QStringLiteral("12345678-1-08")}});
             },
             [](register_rules& r, const shell::dolgozo& w) { return static_cast<partner_register&>(r).save(w).saved; }},
        };
    }
    void rename(const QString& from, const QString& to)
    {
        const auto done = session.db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(from, to));
        ASSERT_TRUE(done.ok()) << done.error().toStdString();
    }
    // Every row of the table in stored order, as text.
    QStringList dump(const QString& table)
    {
        QStringList out;
        auto q = session.db().exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        EXPECT_TRUE(q.ok()) << q.error().toStdString();
        while (q && q->next()) {
            QStringList cells;
            for (int i = 0; i < q->record().count(); ++i)
                cells << q->value(i).toString();
            out << cells.join(u'|');
        }
        return out;
    }
};

TEST_F(RegisterReadFailure, ATableThatCannotBeReadIsToldAndNothingChanges)
{
    const struct {
        const char* step;
        std::function<void(register_rules&, const kind&)> run;
    } steps[] = {
        // The neighbour cannot be looked up: the record stays, no blank one takes its place.
        {"step", [](register_rules& r, const kind&) { r.step(1); }},
        {"last", [](register_rules& r, const kind&) { EXPECT_FALSE(r.read_last()); }},
        // The row cannot be looked up: no "not found", nothing deleted.
        {"delete",
         [this](register_rules& r, const kind&) {
             rec.answer_next(ui::id_yes);
             EXPECT_FALSE(r.remove(worker));
         }},
        // The row cannot be looked up: no question whether to store it under a new key.
        {"save",
         [this](register_rules& r, const kind& k) {
             rec.answer_next(ui::id_yes);
             EXPECT_FALSE(k.save(r, worker));
         }},
    };
    int n = 0;
    for (const kind& k : kinds())
        for (const auto& s : steps) {
            SCOPED_TRACE(std::string(k.table) + ", " + s.step);
            const QString table = QString::fromLatin1(k.table);
            const auto reg = k.make(session);
            ASSERT_TRUE(reg->create_work_table(ctx.radioenv));
            const qint64 shown = k.row(*this, ++n);
            k.row(*this, ++n);
            ASSERT_TRUE(reg->read(shown));
            ASSERT_EQ(reg->key(), shown);
            const QStringList before = dump(table);

            rename(table, table + QStringLiteral("_el"));
            rec.clear();
            s.run(*reg, k);
            EXPECT_TRUE(rec.saw(QStringLiteral("A(z) %1 tábla nem olvasható").arg(table))) << "no message names the table";
            EXPECT_FALSE(rec.saw(QStringLiteral("Nem található"))) << "a failed read was taken for a missing row";
            EXPECT_FALSE(rec.saw(QStringLiteral("Nem találom"))) << "a failed read was taken for a missing row";
            EXPECT_EQ(reg->key(), shown) << "the record on screen changed";

            rename(table + QStringLiteral("_el"), table);
            EXPECT_EQ(dump(table), before);
        }
}

}  // namespace
