// The partners and employees of the identifier database without their windows: required
// fields, saving new, changed and vanished rows, stepping in name order, and deletes that
// move every reference to a replacement in the same transaction as the delete.

#include "ident/qub_records.h"

#include "qub_test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>

using namespace qaltin;
using namespace qaltin::ident;

namespace {

// Sets up one open session and one worker per test, on which the tests build partner and employee
// registers. Rows are mostly laid down directly in the tables, a register reads, changes, steps or
// deletes them, and SQL then checks what was really stored. Questions are answered from a queue in
// rec, and the replacement offered to a delete comes from picked, so both must be set before the
// save or remove that asks. Since rec gathers messages and statuses, tests that compare whole
// lists clear it first. The last test also swaps the database file under the open session.
class QubRecords : public qaltin::testing::qub_env {
protected:
    void SetUp() override
    {
        // The base goes first because the session opens from ctx.radioenv, which belongs to it.
        qub_env::SetUp();
        ASSERT_TRUE(session.open(ctx.radioenv));
        // With 2 the worker may save and delete; a test below lowers it to 1 and expects both to
        // be refused.
        worker.jog = 2;
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the session lets go of the database before the base takes its
        // environment down.
        session.close();
        qub_env::TearDown();
    }
    // Fills all three fields a partner save requires, so a row laid down here can later be read,
    // changed and saved by a register without stopping at an empty field.
    qint64 partner(const char* name) { return put("qub_partner", {{"nev", name}, {"adoszam", "1"}, {"tel_varos", "Pécs"}}); }
    // Two requests and an employee of `p`, with their keys.
    void attach_three(qint64 p)
    {
        put("qub_kerelem", {{"iratszam", "K-1"}, {"partnerid", p}});
        put("qub_kerelem", {{"iratszam", "K-2"}, {"partnerid", p}});
        put("qub_dolgozo", {{"nev", "Ügyintéző Ede"}, {"partnerid", p}, {"tip_ugyintezo", true}});
    }
    qint64 references(qint64 p)
    {
        // The key is bound twice, once for each table. After attach_three(p) the sum is 3: two
        // requests and one employee. Comparing it for the old and the new partner shows whether
        // the moves happened wholly or not at all.
        return count(QStringLiteral("SELECT (SELECT count(*) FROM qub_kerelem WHERE partnerid = ?) + "
                                    "(SELECT count(*) FROM qub_dolgozo WHERE partnerid = ?)"),
                     {p, p});
    }

    qub_session session;
    shell::dolgozo worker;
};

}  // namespace

TEST_F(QubRecords, a_partner_save_asks_for_the_first_empty_required_field_and_stores_nothing)
{
    struct the_case {
        const char* nev;
        const char* adoszam;
        const char* tel_varos;
        const char* message;
        const char* focus;
    };
    // The rows fix the order of the checks: name, tax number, town. In the third row both the tax
    // number and the town are empty, yet only the tax number is asked for. The second and fourth
    // rows show that a field of spaces counts as empty.
    const the_case cases[] = {
        {"", "", "", "Nem lehet üres a partner neve!", "nev"},
        {"   ", "123", "Pécs", "Nem lehet üres a partner neve!", "nev"},
        {"Alfa", "  ", "", "Nem lehet üres az adószám!", "adoszam"},
        {"Alfa", "123", " ", "Nem lehet üres a település neve!", "tel_varos"},
    };
    for (const the_case& c : cases) {
        SCOPED_TRACE(c.message);
        // The messages are compared as a whole list below, so one left from the previous case
        // would fail this one.
        rec.clear();
        partner_register p(session);
        p.new_record();
        p.record.insert(QStringLiteral("nev"), QString::fromUtf8(c.nev));
        p.record.insert(QStringLiteral("adoszam"), QString::fromUtf8(c.adoszam));
        p.record.insert(QStringLiteral("tel_varos"), QString::fromUtf8(c.tel_varos));
        const save_outcome out = p.save(worker);
        EXPECT_EQ(out.code, 0);
        // The focus is the key of the record field at fault, the same name the value was inserted
        // under.
        EXPECT_EQ(out.focus, QString::fromLatin1(c.focus));
        EXPECT_EQ(texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_partner")), 0);
    }
}

TEST_F(QubRecords, a_new_partner_gets_its_key_a_changed_one_keeps_it_and_a_vanished_one_is_stored_only_on_yes)
{
    partner_register p(session);
    p.new_record();
    p.record.insert(QStringLiteral("nev"), QStringLiteral("Alfa Kft."));
    p.record.insert(QStringLiteral("adoszam"), QStringLiteral("111"));
    p.record.insert(QStringLiteral("tel_varos"), QStringLiteral("Győr"));
    const qint64 id = p.save(worker).code;
    ASSERT_GT(id, 0);
    EXPECT_EQ(p.key(), id);
    // The test never sets rog_datetime, so a value here was filled in on the way to the table.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_partner WHERE partnerid = ? AND rog_datetime IS NOT NULL"), {id}), 1);

    // The register still holds the key from the first save, so saving again must change that row
    // and not add a second one.
    p.record.insert(QStringLiteral("tel_varos"), QStringLiteral("Szeged"));
    EXPECT_EQ(p.save(worker).code, id);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_partner WHERE tel_varos = 'Szeged'")), 1);

    // Removes the row behind the register's back; the register goes on holding its key, which is
    // how a record vanishes while it is on screen.
    exec(QStringLiteral("DELETE FROM qub_partner"));
    // A question that times out must count as a no: neither answer may store the record again.
    for (int answer : {ui::id_timeout, ui::id_no}) {
        rec.clear();
        rec.answer_next(answer);
        EXPECT_EQ(p.save(worker).code, 0);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("Nem található ilyen azonosítóval rendelkező partner bejegyzés!")));
        EXPECT_EQ(rec.messages()[0].timeout_ms, 25000);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_partner")), 0);
    }
    rec.answer_next(ui::id_yes);
    const qint64 again = p.save(worker).code;
    // The table is empty by now, so a key counted from the remaining rows would start over at 1.
    // The new key must lie above the old one, which means a deleted partner's key is not given out
    // again.
    EXPECT_GT(again, id);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_partner WHERE partnerid = ?"), {again}), 1);
}

TEST_F(QubRecords, a_failed_insert_says_so_and_a_user_without_the_right_changes_nothing)
{
    // The trigger aborts the insert inside SQLite while reads go on working, so the save passes
    // its own checks and fails only at the write.
    exec(QStringLiteral("CREATE TRIGGER no_insert BEFORE INSERT ON qub_partner BEGIN SELECT RAISE(ABORT, 'tele'); END"));
    partner_register p(session);
    p.new_record();
    p.record.insert(QStringLiteral("nev"), QStringLiteral("Alfa"));
    p.record.insert(QStringLiteral("adoszam"), QStringLiteral("1"));
    p.record.insert(QStringLiteral("tel_varos"), QStringLiteral("Pécs"));
    // A write that fails gives -1, while a save refused before writing, as for an empty field or a
    // missing right, gives 0.
    EXPECT_EQ(p.save(worker).code, -1);
    ASSERT_FALSE(rec.messages().isEmpty());
    EXPECT_TRUE(rec.messages().last().text.startsWith(QStringLiteral("Nem sikerült elmenteni a partner adatait!")));
    // The key stays 0, so the record still counts as new after the failure.
    EXPECT_EQ(p.key(), 0);
    // Must go before the next lines, since partner() inserts into the same table.
    exec(QStringLiteral("DROP TRIGGER no_insert"));

    const qint64 old = partner("Régi");
    const qint64 other = partner("Másik");
    attach_three(old);
    worker.jog = 1;  // reading only
    rec.clear();
    // The register still shows the complete but unstored "Alfa", so no empty field can be the
    // cause of the 0; only the missing right is left.
    EXPECT_EQ(p.save(worker).code, 0);
    ASSERT_TRUE(p.read(old));
    // The replacement and both confirmations are ready, so nothing but the right can stop the
    // delete.
    picked = other;
    rec.answer_next(ui::id_yes);
    rec.answer_next(ui::id_yes);
    EXPECT_FALSE(p.remove(worker));
    // Just the two rows laid down above: the delete took none away and the refused save of "Alfa"
    // added none.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_partner")), 2);
    EXPECT_EQ(references(old), 3);
    EXPECT_TRUE(rec.saw(QStringLiteral("Kizárólag arra jogosultsággal")));
}

TEST_F(QubRecords, stepping_moves_in_name_order_and_says_where_it_stopped)
{
    struct the_case {
        int partners;      // stored as "C", "A", "B" in that order
        const char* from;  // the name shown; "" a blank new partner
        int step;
        const char* reached;  // the name read, "" for none
        const char* status;
    };
    // Names sort as A, B, C while the keys follow the storing order C, A, B, so stepping by key
    // would give other results. From "A" a step of 10 stops at "C" and tells of the end, while a
    // step of 1 reaches "B" silently. A blank record leads to "B", the last one stored, whichever
    // way the step goes. Already at "C", a step of 1 stays there and tells it.
    const the_case cases[] = {
        {0, "", 1, "", "Az adatbázis legutolsó rekordjáról már nem tudok tovább lépni"},
        {0, "", -1, "", "Bocsika! Az adatbázis legelső rekordja elé még én sem tudok lépni!"},
        {1, "C", 1, "C", "Az adatbázis legutolsó rekordjára léptem"},
        {1, "C", -1, "C", "Az adatbázis legelső rekordjára léptem"},
        {3, "A", 1, "B", ""},
        {3, "C", -1, "B", ""},
        {3, "C", 1, "C", "Az adatbázis legutolsó rekordjára léptem"},
        {3, "A", 10, "C", "Az adatbázis legutolsó rekordjára léptem"},
        {3, "C", -10, "A", "Az adatbázis legelső rekordjára léptem"},
        {3, "", 1, "B", "Legutoljára rögzített rekordra léptem, mert üres vagy törölt rekordon álltál!"},
        {3, "", -1, "B", "Legutoljára rögzített rekordra léptem, mert üres vagy törölt rekordon álltál!"},
    };
    for (const the_case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.partners << " " << c.from << " " << c.step);
        exec(QStringLiteral("DELETE FROM qub_partner"));
        QHash<QString, qint64> keys;
        // The size grows with each insert, so 0 stores nothing, 1 stores only "C" and 3 stores all
        // three in this order.
        for (const char* n : {"C", "A", "B"})
            if (keys.size() < c.partners)
                keys.insert(QString::fromLatin1(n), partner(n));
        partner_register p(session);
        if (*c.from)
            ASSERT_TRUE(p.read(keys.value(QString::fromLatin1(c.from))));
        else
            p.new_record();
        // Cleared after the read, so that the statuses compared below come from the step alone.
        rec.clear();
        p.step(c.step);
        EXPECT_EQ(p.record.value(QStringLiteral("nev")).toString(), QString::fromLatin1(c.reached));
        // An empty status in the table means that no status at all may be shown, not a blank one.
        EXPECT_EQ(rec.statuses(), *c.status ? QStringList{QString::fromUtf8(c.status)} : QStringList{});
    }
}

TEST_F(QubRecords, a_partner_delete_moves_its_requests_and_employees_to_the_replacement_first)
{
    const qint64 old = partner("Béta");
    const qint64 other = partner("Alfa");
    // By name the order is Alfa, Béta, Gamma, so "Gamma" is the record the register must show once
    // "Béta" is gone.
    const qint64 next = partner("Gamma");
    attach_three(old);
    partner_register p(session);
    ASSERT_TRUE(p.read(old));
    picked = other;
    // Two questions are asked in turn: whether to delete, then whether to move the references to a
    // replacement.
    rec.answer_next(ui::id_yes);
    rec.answer_next(ui::id_yes);
    ASSERT_TRUE(p.remove(worker));
    ASSERT_EQ(rec.messages().size(), 2);
    // The 3 is the two requests and the one employee together.
    EXPECT_TRUE(rec.messages()[1].text.startsWith(QStringLiteral("A partnert eddig 3 darab rekordhoz csatoltad.")));
    EXPECT_EQ(rec.messages()[1].title, QStringLiteral("Megerősítés kérés"));
    ASSERT_EQ(requests.size(), 1);
    // The list opens searching for the name of the partner being deleted, which helps when the
    // replacement is a second entry of the same partner.
    EXPECT_EQ(requests[0].search, QStringLiteral("Béta"));
    // The list never offers the partner being deleted.
    ASSERT_TRUE(requests[0].filter);
    EXPECT_FALSE(requests[0].filter({{QStringLiteral("partnerid"), old}}));
    EXPECT_TRUE(requests[0].filter({{QStringLiteral("partnerid"), other}}));
    EXPECT_EQ(references(other), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_partner WHERE partnerid = ?"), {old}), 0);
    EXPECT_EQ(p.key(), next);
    EXPECT_EQ(rec.statuses().last(), QStringLiteral("Béta partner törölve,\r\nA következő felolvasva"));
    qaltin::testing::expect_no_orphans(file(), cat());
}

TEST_F(QubRecords, a_declined_unchosen_blank_or_failing_partner_delete_changes_nothing)
{
    struct the_case {
        const char* what;
        QList<int> answers;
        qint64 pick;  // 0: the replacement partner
        bool blank;
        bool failing_delete;
        const char* told;
    };
    // Each row stops the delete at a later or different point: at the first question, at the
    // second, at the list, before any question for a blank record, and at the delete itself. All
    // of them must leave the same rows behind.
    const the_case cases[] = {
        {"declined", {ui::id_no}, 0, false, false, "Időben leállítottad a törlési folyamatot!"},
        {"replacement declined", {ui::id_yes, ui::id_no}, 0, false, false, ""},
        {"nothing chosen", {ui::id_yes, ui::id_yes}, -1, false, false, "Nem történt választás!"},
        {"blank", {}, 0, true, false, "Valami gond van az adatbázisban, mert nem találom a partnerid-hez a partnert!"},
        {"failing after the moves", {ui::id_yes, ui::id_yes}, 0, false, true, "Nem sikerült törölni a partnert"},
    };
    for (const the_case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("DELETE FROM qub_partner"));
        exec(QStringLiteral("DELETE FROM qub_kerelem"));
        exec(QStringLiteral("DELETE FROM qub_dolgozo"));
        exec(QStringLiteral("DROP TRIGGER IF EXISTS no_delete"));
        const qint64 old = partner("Béta");
        const qint64 other = partner("Alfa");
        attach_three(old);
        // The trigger lets the references move and then refuses the partner's own delete. Finding
        // all three still on the old partner below proves that the moves were rolled back with it.
        if (c.failing_delete)
            exec(QStringLiteral("CREATE TRIGGER no_delete BEFORE DELETE ON qub_partner BEGIN SELECT RAISE(ABORT, 'zárolva'); END"));
        partner_register p(session);
        if (c.blank)
            p.new_record();
        else
            ASSERT_TRUE(p.read(old));
        rec.clear();
        for (int a : c.answers)
            rec.answer_next(a);
        // The replacement's key is known only once the rows are stored, so 0 in the table stands
        // for it; -1 goes through as it is and means that nothing was chosen.
        picked = c.pick == 0 ? other : c.pick;
        EXPECT_FALSE(p.remove(worker));
        EXPECT_EQ(references(old), 3);
        EXPECT_EQ(references(other), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_partner")), 2);
        // An empty text leaves the messages of that case unchecked; the stored rows are still
        // compared.
        if (*c.told) {
            EXPECT_TRUE(rec.saw(QString::fromUtf8(c.told)));
        }
    }
}

TEST_F(QubRecords, an_employee_needs_a_name_and_a_role_and_a_new_one_is_an_officer_of_the_partner_shown)
{
    const qint64 p = partner("Alfa");
    dolgozo_register d(session);
    // The partner is taken before the new record is begun, and must carry over into it: the key
    // and the partner's name are checked below.
    ASSERT_TRUE(d.take_partner(p));
    d.new_record();
    EXPECT_TRUE(d.record.value(QStringLiteral("tip_ugyintezo")).toBool());
    EXPECT_EQ(d.partner_key(), p);
    EXPECT_EQ(d.opartner.value(QStringLiteral("nev")).toString(), QStringLiteral("Alfa"));

    // Now both the name and the role are missing, and the name has to be asked for first.
    d.record.insert(QStringLiteral("tip_ugyintezo"), false);
    const save_outcome nameless = d.save(worker);
    EXPECT_EQ(nameless.focus, QStringLiteral("nev"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Nem lehet üres a dolgozó neve!")});
    rec.clear();
    d.record.insert(QStringLiteral("nev"), QStringLiteral("Kiss Anna"));
    const save_outcome roleless = d.save(worker);
    EXPECT_EQ(roleless.focus, QStringLiteral("tip_ugyintezo"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Legalább egy szerepkört meg kell jelölni!")});
    // A representative who is not an officer is enough; one role of the two satisfies the check.
    d.record.insert(QStringLiteral("tip_kepviselo"), true);
    const qint64 id = d.save(worker).code;
    ASSERT_GT(id, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT partnerid FROM qub_dolgozo WHERE dolgozoid = ?"), {id}), p);
}

TEST_F(QubRecords, an_employee_delete_counts_each_request_once_and_moves_officers_then_representatives)
{
    const qint64 gone = put("qub_dolgozo", {{"nev", "Béla"}, {"tip_ugyintezo", true}});
    const qint64 stand_in = put("qub_dolgozo", {{"nev", "Anna"}, {"tip_ugyintezo", true}});
    const qint64 other = put("qub_dolgozo", {{"nev", "Cecil"}, {"tip_kepviselo", true}});
    const qint64 k1 = put("qub_kerelem", {{"iratszam", "K-1"}, {"ugyintezo", gone}, {"kepviselo", other}});
    // Names the employee in both roles. Together with K-1 that makes three references in two
    // requests, and the question must speak of 2.
    const qint64 k2 = put("qub_kerelem", {{"iratszam", "K-2"}, {"ugyintezo", gone}, {"kepviselo", gone}});
    dolgozo_register d(session);
    ASSERT_TRUE(d.read(gone));
    picked = stand_in;
    rec.answer_next(ui::id_yes);
    rec.answer_next(ui::id_yes);
    ASSERT_TRUE(d.remove(worker));
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_TRUE(rec.messages()[1].text.startsWith(QStringLiteral("A dolgozót eddig 2 darab rekordhoz csatoltad.")));
    const auto roles = [&](qint64 k) {
        return std::pair{count(QStringLiteral("SELECT ugyintezo FROM qub_kerelem WHERE kerelemid = ?"), {k}),
                         count(QStringLiteral("SELECT kepviselo FROM qub_kerelem WHERE kerelemid = ?"), {k})};
    };
    // Only the officer of K-1 changes; its representative is someone else and must stay.
    EXPECT_EQ(roles(k1), (std::pair{stand_in, other}));
    EXPECT_EQ(roles(k2), (std::pair{stand_in, stand_in}));
    EXPECT_EQ(d.key(), other);  // the next by name after "Béla"
    EXPECT_EQ(rec.statuses().last(), QStringLiteral("Béla dolgozó törölve,\r\nA következő felolvasva"));
    qaltin::testing::expect_no_orphans(file(), cat());
}

namespace {

// What a connection of its own finds in a file: the partners' names, in key order.
QStringList partner_names_in(const QString& path)
{
    QStringList names;
    // The session may still hold a file that no longer has this name, so its connection could not
    // tell what lies at the path now.
    auto apart = db::database::open_apart(path);
    // The error is returned as if it were the only name, so the comparison in the test fails and
    // prints the reason.
    if (!apart)
        return {apart.error()};
    const auto read = apart->read(QStringLiteral("SELECT nev FROM qub_partner ORDER BY partnerid"), {},
                                  [&](const db::row_view& row) { names << row.value(0).toString(); });
    if (!read)
        return {read.error()};
    return names;
}

QString gone_text(const QString& path, bool replaced)
{
    // The second sentence is added only when another file stands at the path; for a removed file
    // the text ends with the path.
    return QStringLiteral("Az adatbázis fájl eltűnt, amióta a program megnyitotta: ") + QDir::toNativeSeparators(path)
           + (replaced ? QStringLiteral("\nA helyén most egy másik fájl áll, abba sem írtam semmit.") : QString());
}

}  // namespace

// The database file removed, or replaced by another of the same name, while the window holds
// its connection: a save would go into the file no name leads to any more. It is refused,
// said with the file's name and what to do, and nothing is written anywhere: the removed file
// is not laid down again, the other file keeps its rows and bytes. A window opened over the
// tables the first one holds is not opened over the lost file either.
TEST_F(QubRecords, a_save_into_a_file_removed_or_replaced_while_the_window_holds_it_is_refused_and_told)
{
    const QString qub_dir = dir.path() + QStringLiteral("/qub");
    // Made absolute because the path is compared letter for letter with the one in the messages.
    const QString path = QFileInfo(db::container_path(qub_dir, QStringLiteral("azongazd"))).absoluteFilePath();
    const qint64 kept = partner("Megmaradó");
    const QString backup = dir.file(QStringLiteral("mentes.db"));
    // Taken when "Megmaradó" is the only partner, so each time the backup is put back the file
    // holds that single row.
    ASSERT_TRUE(QFile::copy(path, backup));
    const QString advice = QStringLiteral("\nA módosítást nem mentettem, az adatbázisba semmi nem került. Zárja be az "
                                          "adatbázist használó ablakokat, tegye vissza a fájlt (például a mentésből), "
                                          "majd nyissa meg újra.");

    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        rec.clear();
        // Taken before the file is touched, so that a journal or a new file left by the refused
        // save shows up as a difference.
        const QStringList files_before = QDir(qub_dir).entryList(QDir::Files);
        partner_register p(session);
        if (replaced) {
            // A changed partner; meanwhile the backup is put in the file's place.
            ASSERT_TRUE(p.read(kept));
            // Saving a record that was read takes the path of a change, and the new record in the
            // other branch the path of an insert, so the two rounds cover both kinds of write.
            p.record.insert(QStringLiteral("nev"), QStringLiteral("Átírt"));
            // QFile::copy does not overwrite an existing file, so the copy is made outside the
            // watched directory and then renamed over the database. On POSIX the open connection
            // keeps the old file, which has lost its name.
            const QString other = dir.file(QStringLiteral("masik.db"));
            ASSERT_TRUE(QFile::copy(backup, other));
            ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
        } else {
            p.new_record();
            p.record.insert(QStringLiteral("nev"), QStringLiteral("Új Kft."));
            p.record.insert(QStringLiteral("adoszam"), QStringLiteral("1"));
            p.record.insert(QStringLiteral("tel_varos"), QStringLiteral("Pécs"));
            ASSERT_TRUE(QFile::remove(path));
        }
        // Read after the swap and before the save, so any byte the save writes into the other file
        // is noticed.
        const QByteArray bytes_before = replaced ? qaltin::testing::read_file(path) : QByteArray();

        const save_outcome out = p.save(worker);
        // A refused change gives -2 and a failed insert -1; the first sentence of the message
        // differs in the same way.
        EXPECT_EQ(out.code, replaced ? -2 : -1);
        const QString first = replaced ? QStringLiteral("Nem tudtam a módosult rekord adatokat elmenteni sikertelen zárolási művelet miatt!")
                                       : QStringLiteral("Nem sikerült elmenteni a partner adatait!");
        EXPECT_EQ(texts(), QStringList{first + QStringLiteral("\r\n") + gone_text(path, replaced) + advice});
        EXPECT_EQ(p.key(), replaced ? kept : 0) << "the record on screen is kept";
        if (replaced) {
            EXPECT_EQ(qaltin::testing::read_file(path), bytes_before) << "the other file was changed";
            EXPECT_EQ(partner_names_in(path), QStringList{"Megmaradó"});
            EXPECT_EQ(QDir(qub_dir).entryList(QDir::Files), files_before);
        } else {
            EXPECT_FALSE(QFileInfo::exists(path)) << "the removed file was laid down again";
            QStringList left = files_before;
            // The database's own name is the only one expected to be missing; everything else in
            // the directory must be as before.
            left.removeAll(QStringLiteral("azongazd.db"));
            EXPECT_EQ(QDir(qub_dir).entryList(QDir::Files), left) << "a file or journal was left beside the name";
        }

        // A second window over the tables the first one holds is not opened over the lost file.
        rec.clear();
        // The first session is still open here, so its tables are there to be borrowed; the open
        // must fail all the same and leave this session without borrowed ones.
        qub_session borrowing;
        EXPECT_FALSE(borrowing.open(ctx.radioenv));
        EXPECT_FALSE(borrowing.borrowed());
        EXPECT_EQ(texts(), QStringList{gone_text(path, replaced)
                                       + QStringLiteral("\r\nAz ablakot nem nyitom meg. Zárja be az adatbázist használó "
                                                        "ablakokat, tegye vissza a fájlt (például a mentésből), majd próbálja újra.")});
        if (!replaced) {
            // Opening must not create an empty database under the missing name, which would hide
            // the loss.
            EXPECT_FALSE(QFileInfo::exists(path));
        }

        // Closed and opened again over the file in its place, the window saves as ever.
        session.close();
        // Closing the session alone is not relied on: the workspace's tables are closed as well,
        // so that the next open starts from the file now at the path.
        shell::dbc_workspace::instance().close_all();
        // In the replaced round a copy of the backup already stands at the path.
        if (!replaced) {
            ASSERT_TRUE(QFile::copy(backup, path));
        }
        rec.clear();
        ASSERT_TRUE(session.open(ctx.radioenv));
        partner_register again(session);
        again.new_record();
        again.record.insert(QStringLiteral("nev"), QStringLiteral("Utána"));
        again.record.insert(QStringLiteral("adoszam"), QStringLiteral("2"));
        again.record.insert(QStringLiteral("tel_varos"), QStringLiteral("Győr"));
        EXPECT_GT(again.save(worker).code, 0);
        EXPECT_TRUE(rec.messages().isEmpty()) << texts().join(u'|').toStdString();
        // Neither "Új Kft." nor "Átírt" appears, so the refused record was not kept back and
        // written later with the new one.
        EXPECT_EQ(partner_names_in(path), (QStringList{"Megmaradó", "Utána"}));
        // The next case starts from the backup's rows.
        session.close();
        shell::dbc_workspace::instance().close_all();
        // Removed first because QFile::copy would fail on an existing file. This drops "Utána",
        // which the next round would otherwise find beside "Megmaradó".
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::copy(backup, path));
        // The next round saves through this session, so it has to be open again before the loop
        // goes on.
        ASSERT_TRUE(session.open(ctx.radioenv));
    }
}
