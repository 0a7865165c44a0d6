// A registry table that cannot be read (renamed by another program while a register is
// open) is no missing row. Stepping, saving and deleting in the antenna, equipment and
// partner registers say which table could not be read, ask nothing about a row that went
// missing, keep the record on screen, and leave every stored row as it was.
// A save the database engine refuses (the file read-only, full, or held by another program's
// read past the retries) says the engine's cause in Hungarian in the register's box, its
// English words only after it, and leaves the stored rows as they were. A work table that
// cannot be made says why.

#include "common/database_faults.h"
#include "other_program.h"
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
        // Fills a new record on screen as `row` stores one.
        std::function<void(register_rules&, int n)> fill;
    };
    static std::vector<kind> kinds()
    {
        return {
            {"antenna", [](registry_session& s) { return std::make_unique<antenna_register>(s); },
             [](RegisterReadFailure& t, int n) {
                 return t.insert(QStringLiteral("antenna"), {{"nev", QStringLiteral("ANT%1").arg(n)}, {"tipus", QStringLiteral("T")},
                                                            {"polar", QStringLiteral("V")}});
             },
             [](register_rules& r, const shell::dolgozo& w) { return static_cast<antenna_register&>(r).save(w); },
             [](register_rules& r, int n) {
                 auto& rec = static_cast<antenna_register&>(r).oantenna;
                 rec.insert(QStringLiteral("nev"), QStringLiteral("ANT%1").arg(n));
                 rec.insert(QStringLiteral("tipus"), QStringLiteral("T"));
                 rec.insert(QStringLiteral("polar"), QStringLiteral("V"));
             }},
            {"berendezes", [](registry_session& s) { return std::make_unique<berendezes_register>(s); },
             [](RegisterReadFailure& t, int n) {
                 return t.insert(QStringLiteral("berendezes"), {{"tipus", QStringLiteral("TIPUS%1").arg(n)}});
             },
             [](register_rules& r, const shell::dolgozo& w) { return static_cast<berendezes_register&>(r).save(w); },
             [](register_rules& r, int n) {
                 static_cast<berendezes_register&>(r).oberendezes.insert(QStringLiteral("tipus"), QStringLiteral("TIPUS%1").arg(n));
             }},
            {"partner", [](registry_session& s) { return std::make_unique<partner_register>(s); },
             [](RegisterReadFailure& t, int n) {
                 return t.insert(QStringLiteral("partner"), {{"nev", QStringLiteral("Cég %1").arg(n)},
                                                            {"tel_varos", QStringLiteral("Győr")},
                                                            {"adoszam", QStringLiteral("12345678-1-08")}});
             },
             [](register_rules& r, const shell::dolgozo& w) { return static_cast<partner_register&>(r).save(w).saved; },
             [](register_rules& r, int n) {
                 auto& rec = static_cast<partner_register&>(r).opartner;
                 rec.insert(QStringLiteral("nev"), QStringLiteral("Cég %1").arg(n));
                 rec.insert(QStringLiteral("tel_varos"), QStringLiteral("Győr"));
                 rec.insert(QStringLiteral("adoszam"), QStringLiteral("12345678-1-08"));
             }},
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

// The register's work table cannot be laid down (a file stands where its work directory
// would be): each register's box says so in its own words, with the directory and the reason
// on the lines under them.
TEST_F(RegisterReadFailure, AWorkTableThatCannotBeMadeSaysWhy)
{
    const QString in_the_way = dir.file(QStringLiteral("munka_helyen"));
    ASSERT_TRUE(qaltin::testing::write_file(in_the_way, "x"));
    shell::radiokornyezet env = ctx.radioenv;
    env.tmpdir = in_the_way + QStringLiteral("/tmp/");
    const struct {
        const char* table;
        const char* first_line;
    } first_lines[] = {
        {"antenna", "Nem tudtam megnyitni az összes átmenti táblát, ezért kilépek!"},
        {"berendezes", "Nem tudtam megnyitni az átmenti táblát a karakterisztika részére, ezért kilépek!"},
        {"partner", "Nem tudtam megnyitni az összes átmenti táblát, ezért kilépek!"},
    };
    const std::vector<kind> all = kinds();
    ASSERT_EQ(all.size(), std::size(first_lines));
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].table);
        ASSERT_STREQ(all[i].table, first_lines[i].table);
        const auto reg = all[i].make(session);
        rec.clear();
        EXPECT_FALSE(reg->create_work_table(env));
        ASSERT_EQ(rec.messages().size(), 1);
        const QStringList lines = rec.messages()[0].text.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 3) << rec.messages()[0].text.toStdString();
        EXPECT_EQ(lines[0], QString::fromUtf8(first_lines[i].first_line));
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("A munkakönyvtár nem hozható létre: ") + QDir::toNativeSeparators(in_the_way)))
            << lines[1].toStdString();
        EXPECT_EQ(lines[2], QStringLiteral("Az útvonal egyik tagja nem könyvtár."));
    }
    EXPECT_EQ(qaltin::testing::read_file(in_the_way), QByteArray("x"));
}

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

TEST_F(RegisterReadFailure, AnEngineRefusalIsToldWithItsHungarianCause)
{
    const QString registry_file = session.db().path();
    std::unique_ptr<qaltin::testing::another_program_reads> reader;
    const auto exec = [this](const QString& sql, const QVariantList& binds = {}) {
        const auto done = session.db().exec(sql, binds);
        EXPECT_TRUE(done.ok()) << done.error().toStdString();
    };
    QString table;
    qint64 filled_above = 0;
    const struct {
        const char* name;
        std::function<void()> make;
        std::function<void()> undo;
        const char* cause;
    } causes[] = {
        {"read-only", [&] { exec(QStringLiteral("PRAGMA query_only = ON")); }, [&] { exec(QStringLiteral("PRAGMA query_only = OFF")); },
         "Az adatbázis csak olvasható, nem írható."},
        {"full",
         [&] {
             // The file may grow by a page or two, and the table's last page is filled to the
             // brim with rows of no use: the record's row finds no room.
             auto pages = session.db().exec(QStringLiteral("PRAGMA page_count"));
             ASSERT_TRUE(pages && pages->next());
             exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages->value(0).toLongLong() + 2));
             auto top = session.db().exec(QStringLiteral("SELECT max(rowid) FROM %1").arg(table));
             ASSERT_TRUE(top && top->next());
             filled_above = top->value(0).toLongLong();
             for (qint64 i = 1;; ++i) {
                 const auto filler = session.db().exec(QStringLiteral("INSERT INTO %1 (rowid) VALUES (?)").arg(table), {filled_above + i});
                 if (!filler) {
                     ASSERT_TRUE(filler.error().contains(QStringLiteral("full"))) << filler.error().toStdString();
                     break;
                 }
             }
         },
         [&] {
             exec(QStringLiteral("PRAGMA max_page_count = 1073741823"));
             exec(QStringLiteral("DELETE FROM %1 WHERE rowid > ?").arg(table), {filled_above});
         },
         "A lemez vagy az adatbázis megtelt"},
        {"locked",
         [&] {
             reader = std::make_unique<qaltin::testing::another_program_reads>(registry_file);
             ASSERT_EQ(reader->state(), SQLITE_OK);
         },
         [&] { reader.reset(); }, "Az adatbázist egy másik program használja (zárolja)"},
    };
    int n = 0;
    for (const kind& k : kinds())
        for (const auto& c : causes) {
            SCOPED_TRACE(std::string(k.table) + ", " + c.name);
            table = QString::fromLatin1(k.table);
            const auto reg = k.make(session);
            ASSERT_TRUE(reg->create_work_table(ctx.radioenv));
            k.row(*this, ++n);
            const QStringList before = dump(table);
            reg->new_record();
            k.fill(*reg, ++n);
            c.make();
            if (HasFatalFailure())
                return;
            rec.clear();
            rec.answer_next(ui::id_yes);
            EXPECT_FALSE(k.save(*reg, worker));
            c.undo();
            const QString cause = QString::fromUtf8(c.cause);
            EXPECT_TRUE(rec.saw(cause)) << (rec.messages().isEmpty() ? std::string("no box") : rec.messages().last().text.toStdString());
            // The cause in the place of the engine's own words, which are in no box.
            for (const auto& m : rec.messages())
                EXPECT_FALSE(qaltin::testing::has_engine_english(m.text)) << m.text.toStdString();
            EXPECT_EQ(dump(table), before);
        }
}

// The registry's box when its file is no database (a damaged copy, another program's file
// under its name): the cause in Hungarian, the file left as it was.
class RegistryOpenFailure : public qaltin::testing::registry_env {};

TEST_F(RegistryOpenFailure, AFileThatIsNoDatabaseIsToldWithItsHungarianCause)
{
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("data")));
    const QString file = db::container_path(root + QStringLiteral("data"), QStringLiteral("qorqev"));
    const QByteArray garbage = QByteArray("Ez nem adatbázis, csak szöveg.\n").repeated(200);
    ASSERT_TRUE(qaltin::testing::write_file(file, garbage));
    registry_session session(QStringLiteral("nd_"));
    EXPECT_FALSE(session.open(ctx.radioenv));
    EXPECT_TRUE(rec.saw(QStringLiteral("Az adatbázis sérült vagy nem adatbázis: ") + QDir::toNativeSeparators(file)))
        << (rec.messages().isEmpty() ? std::string("no box") : rec.messages().last().text.toStdString());
    EXPECT_FALSE(rec.saw(QStringLiteral("not a database")));
    EXPECT_EQ(qaltin::testing::read_file(file), garbage);
}

}  // namespace
