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

namespace {

// Every column of every row of the table as the file keeps it: its type and its bytes.
QString stored_bytes(const database& db, const table_def& t)
{
    QStringList cols;
    for (const field_def& f : t.fields)
        cols << QStringLiteral("typeof(%1) || ':' || hex(%1)").arg(f.name);
    QString out;
    EXPECT_TRUE(db.read(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(cols.join(QStringLiteral(", ")), t.name), {},
                        [&](const row_view& v) {
                            for (int i = 0; i < v.count(); ++i)
                                out += v.value(i).toString() + u'|';
                            out += u'\n';
                        }));
    return out;
}

// The text of `count` code units from `first` on, the surrogates passed over.
QString code_units(char16_t first, int count)
{
    QString t;
    for (char32_t c = first; t.size() < count && c <= 0xffff; ++c)
        if (c < 0xd800 || c > 0xdfff)
            t += QChar(char16_t(c));
    return t;
}

}  // namespace

// Rows of every kind of value (typed nulls, whole numbers of every digit, texts with accents,
// characters of every plane, a lone surrogate, texts longer than the writer's text blocks,
// blobs) given over and over, a narrow table's rows, refused rows and a statement of the
// caller's own among them, so that the lists of rows written are used again: the file holds
// byte for byte what plain inserts write, each text the toolkit's own UTF-8 of it, and no
// value of one row is found in the next.
TEST(row_writer, every_kind_of_value_is_written_back_as_given_whatever_row_came_before)
{
    table_def wide;
    wide.name = QStringLiteral("v");
    field_def key = field("id", "I");
    key.autoinc = true;
    field_def c_null = field("cn", "C 20");
    c_null.nullable = true;
    field_def n_null = field("nn", "N 10.2");
    n_null.nullable = true;
    wide.fields = {key, field("c", "C 20"), c_null, field("m", "M"), field("big", "N 20"), n_null, field("x", "N 8.2"),
                   field("i", "I"), field("l", "L"), field("d", "D"), field("t", "T"), field("g", "G"), field("b", "B")};
    const table_def narrow = plain(QStringLiteral("p"));
    qaltin::testing::temp_dir dir;
    auto direct = database::open(dir.file(QStringLiteral("direct.db")));
    auto written = database::open(dir.file(QStringLiteral("written.db")));
    ASSERT_TRUE(direct && written);
    for (database* db : {&*direct, &*written}) {
        ASSERT_TRUE(db->create_table(wide));
        ASSERT_TRUE(db->create_table(narrow));
        ASSERT_TRUE(db->begin());
    }
    const QString lone = QStringLiteral("magányos ") + QChar(char16_t(0xd800)) + QStringLiteral(" pótlék");
    const QString longest = QStringLiteral("ő").repeated(30000);  // more than a block of texts holds
    const QVariantList full = {QVariant(), QStringLiteral("Árvíztűrő"), QStringLiteral("tükörfúró"),
                               QStringLiteral("𝄞 hangjegy, 漢字, €"), QVariant(qlonglong(-9223372036854775807LL)),
                               12345.67, -0.01, qlonglong(2147483647), true, QDate(2024, 2, 29),
                               QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)), QByteArray("\x00\x01\xff", 3),
                               1.0 / 3.0};
    struct given_row {
        const table_def* t;
        QVariantList values;
        bool refused = false;
    };
    const std::vector<given_row> rows = {
        {&wide, full},
        // Nulls of each type right after a full row: nothing of it may stay in its place.
        {&wide, {QVariant(), QString(), QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<QString>()),
                 QVariant(QMetaType::fromType<qlonglong>()), QVariant(QMetaType::fromType<double>()), QVariant(), QVariant(),
                 QVariant(QMetaType::fromType<bool>()), QVariant(QMetaType::fromType<QDate>()), QVariant(), QByteArray(), QVariant()}},
        {&narrow, {QStringLiteral("keskeny"), 7}},
        {&wide, {QVariant(), QStringLiteral("x"), QString(), lone, QVariant(qlonglong(99999999999999999LL)), QVariant(), 0, -1,
                 false, QString(), QString(), QByteArray(), 0.0}},
        {&wide, {QVariant(), QStringLiteral("túl hosszú a húsz karakterhez"), QString(), QString(), 0, 0, 0, 0, false, QString(),
                 QString(), QByteArray(), 0.0},
         true},
        {&wide, {QVariant(), code_units(0, 20), code_units(0x7f, 20), longest, 1, 1, 1, 1, true, QString(), QString(),
                 QByteArray(40000, 'z'), -1e300}},
        {&narrow, {QString(), 0}},
    };
    // The whole plane of 16-bit characters, a few thousand of them a row: several rows fill a
    // block of texts within one statement.
    std::vector<QVariantList> planes;
    for (int first = 0; first <= 0xffff; first += 3000) {
        QVariantList v = full;
        v[1] = QStringLiteral("sík %1").arg(first);
        v[3] = code_units(char16_t(first), 3000);
        planes.push_back(v);
    }
    row_writer writer(*written);
    for (int round = 0; round < 200; ++round) {
        for (const given_row& g : rows) {
            QVariantList stored;
            const auto w = g.t == &wide ? writer.insert_row(*g.t, g.values, &stored) : writer.insert_row(*g.t, g.values);
            const auto d = direct->insert_row(*g.t, g.values);
            ASSERT_EQ(bool(w), !g.refused) << round;
            ASSERT_EQ(bool(d), !g.refused) << round;
            if (w)
                ASSERT_EQ(*w, *d);
        }
        if (round % 50 == 0) {
            for (const QVariantList& v : planes) {
                ASSERT_TRUE(writer.insert_row(wide, v));
                ASSERT_TRUE(direct->insert_row(wide, v));
            }
            writer.change(QStringLiteral("p"), QStringLiteral("DELETE FROM p WHERE rowid % 3 = ?"), {round % 3},
                          QStringLiteral("nem törölhető: %1"));
            ASSERT_TRUE(direct->exec(QStringLiteral("DELETE FROM p WHERE rowid % 3 = ?"), {round % 3}));
        }
    }
    ASSERT_TRUE(writer.settle());
    EXPECT_EQ(stored_bytes(*direct, wide), stored_bytes(*written, wide));
    EXPECT_EQ(stored_bytes(*direct, narrow), stored_bytes(*written, narrow));
    EXPECT_EQ(written->row_count(wide.name), 200 * 4 + 4 * qsizetype(planes.size()));
    // Each text is the toolkit's UTF-8 of it, and a text comes back with every character.
    const auto bytes_of = [&](const QString& where) {
        QString hex;
        EXPECT_TRUE(written->read(QStringLiteral("SELECT hex(m) FROM v WHERE %1 LIMIT 1").arg(where), {},
                                  [&](const row_view& v) { hex = v.value(0).toString(); }));
        return hex;
    };
    EXPECT_EQ(bytes_of(QStringLiteral("c = 'x'")), QString::fromLatin1(lone.toUtf8().toHex().toUpper()));
    EXPECT_EQ(bytes_of(QStringLiteral("length(m) = 30000")), QString::fromLatin1(longest.toUtf8().toHex().toUpper()));
    for (const QVariantList& v : planes)
        EXPECT_TRUE(bytes_of(QStringLiteral("c = '%1'").arg(v[1].toString())) == QString::fromLatin1(v[3].toString().toUtf8().toHex().toUpper()))
            << v[1].toString().toStdString();
    QVariantList back;
    ASSERT_TRUE(written->read(QStringLiteral("SELECT * FROM v WHERE c = 'Árvíztűrő' LIMIT 1"), {}, [&](const row_view& v) {
        for (int i = 0; i < v.count(); ++i)
            back.append(v.value(i));
    }));
    ASSERT_EQ(back.size(), full.size());
    EXPECT_EQ(back[3].toString(), full[3].toString());
    EXPECT_EQ(back[4].toLongLong(), -9223372036854775807LL);
    EXPECT_EQ(back[11].toByteArray(), full[11].toByteArray());
    EXPECT_EQ(back[12].toDouble(), 1.0 / 3.0);
    ASSERT_TRUE(written->commit());
    ASSERT_TRUE(direct->commit());
}
