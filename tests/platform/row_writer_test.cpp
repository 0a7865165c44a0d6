#include "platform/db/row_writer.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qaltin::db;

namespace {

// A field as the catalogue declares it ("C 10", "N 8.2").
field_def field(const char* name, const char* decl)
{
    auto f = parse_field_type(QString::fromLatin1(name), QString::fromLatin1(decl));
    EXPECT_TRUE(f.ok()) << decl;
    return *f;
}

table_def keyed(const QString& name, qint64 first_key = 1)
{
    table_def t;
    t.name = name;
    field_def key = field("id", "I");
    key.autoinc = true;
    key.first_key = first_key;
    t.fields = {key, field("c", "C 10"), field("n", "N 8.2"), field("l", "L")};
    return t;
}

table_def plain(const QString& name)
{
    table_def t;
    t.name = name;
    t.fields = {field("c", "C 10"), field("i", "I")};
    return t;
}

// Every row of every table and the key counters, as text.
QString content(const database& db)
{
    QString out;
    for (const QString& table : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("p")}) {
        out += table + u':';
        (void)db.read(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table), {}, [&](const row_view& v) {
            for (int i = 0; i < v.count(); ++i)
                out += v.value(i).toString() + u'|';
            out += u'\n';
        });
    }
    (void)db.read(QStringLiteral("SELECT name, seq FROM sqlite_sequence ORDER BY rowid"), {},
                  [&](const row_view& v) { out += v.value(0).toString() + u'=' + v.value(1).toString() + u'\n'; });
    return out;
}

struct two_files {
    qaltin::testing::temp_dir dir;
    database direct, written;
    const table_def a = keyed(QStringLiteral("a")), b = keyed(QStringLiteral("b"), 10000);
    const table_def p = plain(QStringLiteral("p"));
    two_files()
    {
        for (database* db : {&direct, &written}) {
            auto opened = database::open(dir.file(db == &direct ? QStringLiteral("direct.db") : QStringLiteral("written.db")));
            EXPECT_TRUE(opened);
            *db = *opened;
            for (const table_def* t : {&a, &b, &p})
                EXPECT_TRUE(db->create_table(*t));
            // A table whose last rows went: its counter stands above its largest key.
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(db->insert_row(a, {QVariant(), QStringLiteral("régi"), 1.5, true}));
            EXPECT_TRUE(db->exec(QStringLiteral("DELETE FROM a WHERE id > 1")));
        }
    }
};

}  // namespace

// Rows given to the writer make the file a plain insert and update of each makes: the same
// keys (one above the largest ever handed out, above a table's first key), the same rows as
// read back, the same counters; an update of a row it gave, of an older row and of none.
TEST(row_writer, writes_the_rows_a_plain_insert_writes_under_the_same_keys)
{
    two_files f;
    ASSERT_TRUE(f.written.begin());
    ASSERT_TRUE(f.direct.begin());
    row_writer writer(f.written);
    struct given {
        const table_def* t;
        QVariantList values;
    };
    const std::vector<given> rows = {
        {&f.a, {QVariant(), QStringLiteral("első"), 12.25, true}},
        {&f.b, {qlonglong(5), QStringLiteral("  x "), QString(), false}},  // a stale key, which the writer ignores
        {&f.a, {QVariant(), QString(), 0.0, false}},
        {&f.p, {QStringLiteral("nincs"), 7}},
        {&f.b, {QVariant(), QStringLiteral("123"), -4.5, true}},
    };
    for (int round = 0; round < 300; ++round)
        for (const given& g : rows) {
            QVariantList stored_direct, stored_written;
            QVariantList table_keyed = g.values;
            if (g.t != &f.p)
                table_keyed[0] = QVariant();  // the table's own key
            const auto d = f.direct.insert_row(*g.t, table_keyed, stored_direct);
            const auto w = writer.insert_row(*g.t, g.values, &stored_written);
            ASSERT_TRUE(d) << d.error().toStdString();
            ASSERT_TRUE(w) << w.error().toStdString();
            EXPECT_EQ(*d, *w);
            EXPECT_EQ(stored_direct, stored_written);
        }
    // A row of this writer, then rows it did not give: one older, one not there.
    const std::vector<std::pair<const table_def*, qint64>> rewritten = {{&f.b, 10010}, {&f.a, 1}, {&f.a, 999}};
    for (const auto& [t, rowid] : rewritten) {
        const QVariantList values = {QVariant(), QStringLiteral("új"), 2.5, true};
        const auto d = f.direct.update_row(*t, values, rowid);
        const auto w = writer.update_row(*t, values, rowid);
        ASSERT_TRUE(d && w);
        EXPECT_EQ(*d, *w) << rowid;
        EXPECT_EQ(*w, rowid == 999 ? 0 : 1) << rowid;
    }
    ASSERT_TRUE(writer.settle());
    EXPECT_EQ(content(f.direct), content(f.written));
    EXPECT_TRUE(content(f.written).contains(QStringLiteral("a=603\n")));
    EXPECT_TRUE(content(f.written).contains(QStringLiteral("b=10599\n")));
    ASSERT_TRUE(f.written.commit());
    ASSERT_TRUE(f.direct.commit());
    EXPECT_EQ(content(f.direct), content(f.written));
}

// A value the field rules refuse is answered at once and takes no key; a write the engine
// refuses is answered by the next settle and every one after it, and no row given after it
// is written; on a file with a trigger, by the write itself.
TEST(row_writer, tells_a_refused_value_at_once_and_a_refused_write_at_the_next_settle)
{
    two_files f;
    row_writer writer(f.written);
    const auto first = writer.insert_row(f.a, {QVariant(), QStringLiteral("jó"), 1.0, true});
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, 4);  // above the counter, not above the largest key left
    const auto wide = writer.insert_row(f.a, {QVariant(), QStringLiteral("túl hosszú szöveg"), 1.0, true});
    EXPECT_FALSE(wide);
    const auto next = writer.insert_row(f.a, {QVariant(), QStringLiteral("jó"), 1.0, true});
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, *first + 1);
    ASSERT_TRUE(writer.settle());

    ASSERT_TRUE(f.written.exec(QStringLiteral("CREATE TRIGGER full BEFORE INSERT ON a WHEN NEW.c = 'tele' BEGIN SELECT RAISE(ABORT, 'tele'); END")));
    ASSERT_TRUE(writer.insert_row(f.a, {QVariant(), QStringLiteral("tele"), 1.0, true}));
    ASSERT_TRUE(writer.insert_row(f.a, {QVariant(), QStringLiteral("utána"), 1.0, true}));
    const qaltin::outcome settled = writer.settle();
    ASSERT_FALSE(settled);
    EXPECT_TRUE(settled.error().startsWith(QStringLiteral("A(z) a táblába nem írható sor: "))) << settled.error().toStdString();
    EXPECT_TRUE(settled.error().contains(QStringLiteral("tele")));
    EXPECT_FALSE(writer.settle());
    // Rows given after it wait in vain: the next settle tells the same failure.
    EXPECT_TRUE(writer.insert_row(f.a, {QVariant(), QStringLiteral("később"), 1.0, true}));
    EXPECT_TRUE(writer.update_row(f.a, {QVariant(), QStringLiteral("később"), 1.0, true}, *first));
    EXPECT_EQ(writer.settle().error(), settled.error());
    // A row the writer did not give is rewritten after a settle, which tells the failure.
    EXPECT_FALSE(writer.update_row(f.a, {QVariant(), QStringLiteral("később"), 1.0, true}, 1));
    EXPECT_EQ(f.written.row_count(QStringLiteral("a")), 3);
    EXPECT_FALSE(content(f.written).contains(QStringLiteral("utána")));

    // A writer made on a file with a trigger writes each row at once: the refusal comes with
    // its row, the rows before and after it are written.
    row_writer at_once(f.written);
    const auto before = at_once.insert_row(f.a, {QVariant(), QStringLiteral("előtte"), 1.0, true});
    ASSERT_TRUE(before);
    EXPECT_EQ(*before, *next + 1);
    const auto refused = at_once.insert_row(f.a, {QVariant(), QStringLiteral("tele"), 1.0, true});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().startsWith(QStringLiteral("A(z) a táblába nem írható sor: "))) << refused.error().toStdString();
    ASSERT_TRUE(at_once.insert_row(f.a, {QVariant(), QStringLiteral("utána"), 1.0, true}));
    EXPECT_TRUE(at_once.settle());
    EXPECT_EQ(f.written.row_count(QStringLiteral("a")), 5);
}

// Far more rows than wait at once, in a transaction: a read after a settle sees every one, in
// the order given; the rows left when the writer goes are written too.
TEST(row_writer, a_read_after_a_settle_sees_every_row_given)
{
    two_files f;
    ASSERT_TRUE(f.written.begin());
    {
        row_writer writer(f.written);
        const int many = row_writer::queue_limit * 3 + 17;
        for (int i = 0; i < many; ++i)
            ASSERT_TRUE(writer.insert_row(f.b, {QVariant(), QString::number(i), i / 4.0, i % 2 == 0}));
        ASSERT_TRUE(writer.settle());
        EXPECT_EQ(f.written.row_count(QStringLiteral("b")), many);
        qint64 last = 0;
        QString text;
        ASSERT_TRUE(f.written.read(QStringLiteral("SELECT id, c FROM b ORDER BY rowid DESC LIMIT 1"), {}, [&](const row_view& v) {
            last = v.value(0).toLongLong();
            text = v.value(1).toString();
        }));
        EXPECT_EQ(last, 10000 + many - 1);
        EXPECT_EQ(text, QString::number(many - 1));
        ASSERT_TRUE(writer.insert_row(f.b, {QVariant(), QStringLiteral("utolsó"), 0.0, false}));
    }
    EXPECT_EQ(f.written.row_count(QStringLiteral("b")), row_writer::queue_limit * 3 + 18);
    ASSERT_TRUE(f.written.commit());
}

// New rows of one table given one after another (runs of every length up to beyond the
// most one statement writes, broken by another table's rows and by rewrites of rows just
// given) make the file a plain insert of each makes; a write the engine refuses in the middle
// of a run is told by the next settle with the table's name and the engine's words, and no row
// from it on is written.
TEST(row_writer, writes_runs_of_one_tables_rows_as_plain_inserts_do)
{
    two_files f;
    ASSERT_TRUE(f.written.begin());
    ASSERT_TRUE(f.direct.begin());
    {
        row_writer writer(f.written);
        int n = 0;
        for (int run = 1; run <= 40; ++run) {
            qint64 last = 0;
            for (int i = 0; i < run; ++i, ++n) {
                const QVariantList values = {QVariant(), QString::number(n), n / 8.0, n % 3 == 0};
                const auto d = f.direct.insert_row(f.a, values);
                const auto w = writer.insert_row(f.a, values);
                ASSERT_TRUE(d && w);
                EXPECT_EQ(*d, *w);
                last = *w;
            }
            if (run % 3 == 0) {
                const QVariantList again = {last, QStringLiteral("újra"), 0.5, true};
                const auto d = f.direct.update_row(f.a, again, last);
                const auto w = writer.update_row(f.a, again, last);
                ASSERT_TRUE(d) << d.error().toStdString();
                ASSERT_TRUE(w) << w.error().toStdString();
            }
            const QVariantList other = {QVariant(), QStringLiteral("b"), 1.0, false};
            if (run % 2 == 0) {
                ASSERT_TRUE(f.direct.insert_row(f.b, other));
                ASSERT_TRUE(writer.insert_row(f.b, other));
            }
        }
        ASSERT_TRUE(writer.settle());
    }
    EXPECT_EQ(content(f.direct), content(f.written));
    EXPECT_EQ(f.written.row_count(QStringLiteral("a")), 1 + 40 * 41 / 2);

    // A duplicate the engine refuses as the fifth of a run of twelve.
    ASSERT_TRUE(f.written.exec(QStringLiteral("CREATE UNIQUE INDEX a_c ON a (c) WHERE c <> 'újra'")));
    const int before = f.written.row_count(QStringLiteral("a"));
    row_writer writer(f.written);
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(writer.insert_row(f.a, {QVariant(), i == 4 ? QStringLiteral("0") : QStringLiteral("új %1").arg(i), 1.0, true}));
    const qaltin::outcome settled = writer.settle();
    ASSERT_FALSE(settled);
    EXPECT_TRUE(settled.error().startsWith(QStringLiteral("A(z) a táblába nem írható sor: "))) << settled.error().toStdString();
    EXPECT_TRUE(settled.error().contains(QStringLiteral("UNIQUE"))) << settled.error().toStdString();
    for (int i = 4; i < 12; ++i)
        EXPECT_FALSE(content(f.written).contains(QStringLiteral("új %1|").arg(i))) << i;
    EXPECT_LE(f.written.row_count(QStringLiteral("a")), before + 4);
}

// Runs of every length in many tables, past the number of statements of several rows the
// writer makes of its own sizes (the rest go by the powers of two they hold): every row is the
// row a plain insert writes, under the same key, and every counter the same.
TEST(row_writer, runs_in_many_tables_write_what_plain_inserts_write)
{
    qaltin::testing::temp_dir dir;
    auto direct = database::open(dir.file(QStringLiteral("direct.db")));
    auto written = database::open(dir.file(QStringLiteral("written.db")));
    ASSERT_TRUE(direct && written);
    std::vector<table_def> tables;
    for (int t = 0; t < 6; ++t)
        tables.push_back(keyed(QStringLiteral("t%1").arg(t), 1 + 1000 * t));
    for (database* db : {&*direct, &*written}) {
        for (const table_def& t : tables)
            ASSERT_TRUE(db->create_table(t));
        ASSERT_TRUE(db->begin());
    }
    {
        row_writer writer(*written);
        int n = 0;
        for (int round = 0; round < 2; ++round)
            for (int size = 2; size <= 16; ++size)
                for (const table_def& t : tables)
                    for (int i = 0; i < size; ++i, ++n) {
                        const QVariantList values = {QVariant(), QString::number(n), n / 4.0, n % 2 == 0};
                        const auto d = direct->insert_row(t, values);
                        const auto w = writer.insert_row(t, values);
                        ASSERT_TRUE(d && w);
                        ASSERT_EQ(*d, *w) << t.name.toStdString() << " row " << n;
                    }
        ASSERT_TRUE(writer.settle());
    }
    const auto rows_of = [](const database& db, const QString& sql) {
        QString out;
        EXPECT_TRUE(db.read(sql, {}, [&](const row_view& v) {
            for (int i = 0; i < v.count(); ++i)
                out += v.value(i).toString() + u'|';
            out += u'\n';
        }));
        return out;
    };
    for (const table_def& t : tables) {
        const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t.name);
        EXPECT_EQ(rows_of(*direct, sql), rows_of(*written, sql)) << t.name.toStdString();
        EXPECT_EQ(written->row_count(t.name), 2 * (2 + 16) * 15 / 2) << t.name.toStdString();
    }
    const QString counters = QStringLiteral("SELECT name, seq FROM sqlite_sequence ORDER BY name");
    EXPECT_EQ(rows_of(*direct, counters), rows_of(*written, counters));
}
