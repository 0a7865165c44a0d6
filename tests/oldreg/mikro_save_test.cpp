// The microwave window's save and delete over a small registry: the sheet checks and the
// plain save with scripted answers, the delete scopes with the step after them, and the save
// right that both need.

#include "oldreg/free_tables.h"
#include "oldreg/microwave/mikro_gyors.h"
#include "oldreg/microwave/mikro_karbantarto.h"
#include "oldreg/microwave/mikro_rogzites.h"
#include "oldreg/table_transaction.h"
#include "oldreg/work_areas.h"

#include "change_fault_support.h"
#include "common/test_support.h"
#include "platform/message.h"
#include "shell/app_context.h"
#include "urh_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace qaltin;
using namespace qaltin::testing;
using namespace qaltin::oldreg;

namespace {

// A file that cannot be opened gives an empty array and no failure, so a missing table reads the
// same as an empty one in the byte comparisons.
QByteArray bytes_of(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Adds tel_ir and tel_hely to the shared helper's row. The new partner 8 further down has the same
// two filled in before its save is expected to go through.
QVariantMap partner(int ekod, const QString& nev)
{
    QVariantMap p = mikro_partner(ekod, nev);
    p.insert(QStringLiteral("tel_ir"), 7600.0);
    p.insert(QStringLiteral("tel_hely"), QStringLiteral("Pécs"));
    return p;
}

// The name comes from akod alone, so 5/12/1, 5/13/1 and 5/99/1 are all called Á1. A station
// carried to another key keeps its name, which lets a test tell where it came from: Á3 found at
// 7/12/4 is the old 5/12/3.
QVariantMap station(int ekod, int hkod, int akod)
{
    QVariantMap s = mikro_station(ekod, hkod, akod, 3550, 3450);
    s.insert(QStringLiteral("allomas"), QStringLiteral("Á%1").arg(akod));
    return s;
}

// Partners 5 and 7; networks 5/12 (stations 1, 2, 3), 5/13 (station 1) and 7/12 (station 3);
// a station 5/99/1 whose network row is missing. Station-key order: 5/12/1 5/12/2 5/12/3
// 5/13/1 5/99/1 7/12/3.
mikro_rows registry_rows()
{
    mikro_rows rows;
    rows.par = {partner(5, "Öt Kft."), partner(7, "Hét Bt.")};
    rows.hal = {mikro_network(5, 12, "M5-12"), mikro_network(5, 13, "M5-13"), mikro_network(7, 12, "M7-12")};
    rows.all = {station(5, 12, 1), station(5, 12, 2), station(5, 12, 3), station(5, 13, 1), station(5, 99, 1), station(7, 12, 3)};
    // The last row is 7/12/3. As Cél instead of Á3 it can be told from 5/12/3 when that one lands
    // on the same code: Cél means the row there was kept, Á3 that it was overwritten.
    rows.all.last().insert(QStringLiteral("allomas"), QStringLiteral("Cél"));
    rows.ber = {{{"bertipus", "BER-A"}, {"gyarto", "Gyártó A"}}};
    rows.ant = {{{"anttipus", "ANT-A"}, {"ant_gyarto", "Antennagyár"}}};
    return rows;
}

// Every test works on real table files in its own temporary directory, through one window held in
// `w`. The work areas belong to a process-wide workspace, so a window and its areas have to be
// dropped together before the files are laid down or opened again.
class mikro_save : public ::testing::Test {
protected:
    void SetUp() override
    {
        register_routines();
        ctx.radioenv.set_default();
        // The start directory has to be in place before dir_path is asked below, so that the
        // tables are made inside the temporary directory.
        ctx.radioenv.start_dir = dir.path();
        // A user with 63 may save and delete; the test of the save right swaps in one with 1, who
        // is refused.
        ctx.cur_user.jog = 63;
        mikrodir = ctx.radioenv.dir_path(ctx.radioenv.mikrodir);
        make_mikro_set(ctx.radioenv, mikrodir, registry_rows());
    }
    void TearDown() override
    {
        // The window goes first because it works on the areas closed on the next line. The
        // workspace is a singleton that outlives the fixture, so areas left open here would still
        // be there for the next test.
        w.reset();
        workspace::instance().close_all();
        shell::qum_reset_routines();
    }
    // Opens the window on the station at `index` of station-key order.
    mikro_karbantarto& open(int index = 0)
    {
        // A second call in one test starts over: unsaved edits on the sheets are lost with the old
        // window, and the tables are opened again from disk.
        if (w) {
            w.reset();
            workspace::instance().close_all();
        }
        w = std::make_unique<mikro_karbantarto>(ctx.radioenv, ctx.cur_user);
        EXPECT_TRUE(w->database_open());
        // The key order has to be chosen before go_top and skip, as `index` counts in that order:
        // 0 is 5/12/1, 1 is 5/12/2, 2 is 5/12/3.
        w->database_relation(QStringLiteral("ALL_EHA"));
        work_area* all = w->area("all");
        all->go_top();
        all->skip(index);
        // Moving the area does not fill the sheets by itself; this reads the record it stands on
        // into them.
        w->database_read();
        return *w;
    }
    // Reads the station sheet, not the table, so a code that was typed but not saved shows up too.
    // The padding is trimmed: "   5", " 12" and "   1" give "5/12/1".
    QString shown() const
    {
        const auto n = [this](const char* f) { return w->omall.value(QString::fromLatin1(f)).toString().trimmed(); };
        return n("ekod") + u'/' + n("hkod") + u'/' + n("akod");
    }
    static QString text_of(const old_record& r, const char* f) { return r.value(QString::fromLatin1(f)).toString(); }
    QString path(const char* file) const { return QDir(mikrodir).filePath(QString::fromLatin1(file)); }
    // The live rows of a table as "ekod/hkod/akod" (as many codes as the table has) or a field.
    QStringList live(const char* file, const QStringList& fields) const
    {
        QStringList out;
        // Taken by value because the text is cut down below. A row ending in " *" is a deleted one
        // still present in the file, and is passed over.
        for (QString row : stored_rows(path(file), fields)) {
            if (row.endsWith(QStringLiteral(" *")))
                continue;
            for (const QString& f : fields)
                row.replace(f + u'=', QString());
            // Spaces inside a value turn into slashes as well, so "Hét Bt." comes out as "Hét/Bt."
            // and "Más gyártó" as "Más/gyártó"; expected values have to be written that way. A
            // blank field leaves no part at all.
            out.append(row.simplified().replace(u' ', u'/'));
        }
        return out;
    }
    QStringList networks(const char* extra = nullptr) const
    {
        QStringList fields = {"ekod", "hkod"};
        if (extra)
            fields.append(QString::fromLatin1(extra));
        QStringList keys = live("mikrohal.dbf", fields);
        // Plain text order is enough here, since the tests use one-digit partner codes and
        // two-digit network codes.
        keys.sort();
        return keys;
    }
    // In key order, whatever the order of the rows in the file; with `extra`, its value after
    // each key.
    QStringList stations(const char* extra = nullptr) const
    {
        QStringList fields = {"ekod", "hkod", "akod"};
        if (extra)
            fields.append(QString::fromLatin1(extra));
        QStringList keys = live("mikroall.dbf", fields);
        // Compares the codes as numbers, where text order would put 5/12/10 before 5/12/2. Each
        // row needs three filled codes: a blank one would have vanished in live() and left fewer
        // parts than the loop reads. A value added by `extra` plays no part in the order.
        std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
            const QStringList x = a.split(u'/'), y = b.split(u'/');
            for (int i = 0; i < 3; ++i)
                if (x[i].toInt() != y[i].toInt())
                    return x[i].toInt() < y[i].toInt();
            return false;
        });
        return keys;
    }
    // The registry of the fixture laid down again.
    void fresh_set()
    {
        // The window and the areas let go of the files before they are removed. Afterwards `w` is
        // null, so a test has to call open() before it touches the window.
        w.reset();
        workspace::instance().close_all();
        for (const QString& f : QDir(mikrodir).entryList(QDir::Files))
            EXPECT_TRUE(QFile::remove(QDir(mikrodir).filePath(f)));
        make_mikro_set(ctx.radioenv, mikrodir, registry_rows());
    }
    // The raw bytes of the five tables in a fixed order. Equality is stricter than comparing live
    // rows: a row marked deleted, or one rewritten and put back differently, shows as well.
    QByteArray all_bytes() const
    {
        QByteArray b;
        for (const char* f : {"mikropar.dbf", "mikrohal.dbf", "mikroall.dbf", "mikroant.dbf", "mikrober.dbf"})
            b += bytes_of(path(f));
        return b;
    }

    temp_dir dir;
    shell::app_context ctx;
    QString mikrodir;
    // Declared last, so it is destroyed before the context and the temporary directory, even if
    // TearDown did not get to reset it.
    std::unique_ptr<mikro_karbantarto> w;
};

TEST_F(mikro_save, scope_two_deletes_the_network_with_its_stations_and_shows_the_last_station)
{
    // The window stands on 5/12/2, in the middle of the network, and the stations on both sides of
    // it go too. 5/13/1 and 5/99/1 share the partner but not the network code, so they stay.
    open(1);
    ui::message_recorder rec;
    mikro_torles(*w, [] { return mikro_scope_network; });
    EXPECT_EQ(networks(), QStringList({"5/13", "7/12"}));
    EXPECT_EQ(stations(), QStringList({"5/13/1", "5/99/1", "7/12/3"}));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("   5- 12 hálózat (3db állomás) törölve."))) << rec.statuses().join(u'|').toStdString();
    EXPECT_EQ(shown(), "7/12/3");
}

// The status counts networks by their rows: 5/12 and 5/13 make 2. Station 5/99/1 adds nothing to
// that count but is still removed, because the stations are taken by partner code.
TEST_F(mikro_save, scope_one_deletes_every_network_and_station_of_the_partner_and_keeps_the_partner)
{
    open(0);
    ui::message_recorder rec;
    mikro_torles(*w, [] { return mikro_scope_partner; });
    EXPECT_EQ(networks(), QStringList({"7/12"}));
    EXPECT_EQ(stations(), QStringList({"7/12/3"})) << "the station without a network row goes too";
    EXPECT_EQ(live("mikropar.dbf", {"ekod"}), QStringList({"5", "7"}));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("A partner összes (2db) hálózata törölve!")));
    EXPECT_EQ(shown(), "7/12/3");
}

TEST_F(mikro_save, scope_three_deletes_the_station_and_shows_the_next_one)
{
    open(1);
    ui::message_recorder rec;
    mikro_torles(*w, [] { return mikro_scope_station; });
    EXPECT_EQ(stations(), QStringList({"5/12/1", "5/12/3", "5/13/1", "5/99/1", "7/12/3"}));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("   5- 12-   2 állomás törölve.")));
    // From 5/12/2 the next key is 5/12/3. The station stepped to is the one that followed the
    // deleted one, not the first or the last of the table.
    EXPECT_EQ(shown(), "5/12/3");
}

TEST_F(mikro_save, scopes_that_delete_nothing_tell_why_and_still_step_on)
{
    struct scope_case {
        int scope;
        bool new_sheet;
        const char* status;
        const char* shown_after;
    };
    // With scope 0, 4 or 5 the window moves from 5/12/2 to 5/12/3 though nothing was removed. The
    // last case asks for a valid scope on a new sheet that has no stored station behind it; what
    // is shown after that is not checked, hence the null.
    const scope_case cases[] = {
        {0, false, "Törlési folyamat leállítva.", "5/12/3"},
        {4, false, "A kért funkció fejlesztés alatt!", "5/12/3"},
        {5, false, "A kért funkció fejlesztés alatt!", "5/12/3"},
        {mikro_scope_station, true, "Nem találtam törlendő állomást!", nullptr},
    };
    for (const scope_case& c : cases) {
        SCOPED_TRACE(c.scope);
        open(1);
        // Taken before the new sheet is started, so the comparison also covers uj_adatlap()
        // writing nothing.
        const QByteArray before = all_bytes();
        if (c.new_sheet)
            w->uj_adatlap();
        ui::message_recorder rec;
        mikro_torles(*w, [&] { return c.scope; });
        EXPECT_EQ(all_bytes(), before);
        EXPECT_TRUE(rec.statuses().contains(QString::fromUtf8(c.status))) << rec.statuses().join(u'|').toStdString();
        if (c.shown_after) {
            EXPECT_EQ(shown(), c.shown_after);
        }
    }
}

TEST_F(mikro_save, delete_with_a_pending_key_change_only_restores_the_stored_record)
{
    open(0);
    w->omall.set(QStringLiteral("akod"), QStringLiteral("   8"));
    // A filled kodvaltas marks a key change typed but not yet saved. The delete then takes back
    // the typed 8 and clears the mark before any scope is asked for; without this the key on the
    // sheet, 5/12/8, would not be that of the stored station.
    w->kodvaltas = QStringLiteral("VA_EHA");
    const QByteArray before = all_bytes();
    ui::message_recorder rec;
    bool asked = false;
    mikro_torles(*w, [&] {
        asked = true;
        return mikro_scope_station;
    });
    EXPECT_FALSE(asked);
    ASSERT_FALSE(rec.messages().isEmpty());
    EXPECT_EQ(rec.messages().last().text, QStringLiteral("Az eredeti adatokat visszaolvastam."));
    EXPECT_EQ(shown(), "5/12/1");
    EXPECT_TRUE(w->kodvaltas.isEmpty());
    EXPECT_EQ(all_bytes(), before);
}

TEST_F(mikro_save, save_and_delete_refuse_without_the_save_right)
{
    open(0);
    shell::dolgozo reader;
    reader.jog = 1;
    w->set_user(reader);
    const QByteArray before = all_bytes();
    // Two sheets are changed so that the save has something to write if it were let through.
    w->omall.set(QStringLiteral("allomas"), QStringLiteral("Másik"));
    w->omber.set(QStringLiteral("gyarto"), QStringLiteral("Más gyártó"));
    ui::message_recorder rec;
    bool asked = false;
    mikro_adatmentes(*w, 3);
    mikro_torles(*w, [&] {
        asked = true;
        return mikro_scope_partner;
    });
    // The right is tested before the scope question, so the callback does not run. The two
    // messages are one from the save and one from the delete.
    EXPECT_FALSE(asked);
    EXPECT_EQ(all_bytes(), before);
    ASSERT_EQ(rec.messages().size(), 2);
    for (const ui::message_request& m : rec.messages())
        EXPECT_EQ(m.title, QStringLiteral("Bocsi"));
}

TEST_F(mikro_save, the_plain_save_checks_every_sheet_and_writes_only_what_changed)
{
    // Unchanged: nothing written, and still "Rögzítve.".
    open(0);
    QByteArray before = all_bytes();
    {
        ui::message_recorder rec;
        mikro_adatmentes(*w, 3);
        EXPECT_EQ(all_bytes(), before);
        EXPECT_EQ(rec.statuses().last(), QStringLiteral("Rögzítve."));
    }
    // A new partner without a name: the warning, and the changed station is not written either.
    {
        // This goes on with the window of the block above. Partner code 9 is not stored, so the
        // partner counts as new and its empty name stops the whole save, including the valid
        // station change.
        w->omall.set(QStringLiteral("allomas"), QStringLiteral("Új állomás"));
        w->ompar.set(QStringLiteral("ekod"), QStringLiteral("   9"));
        w->ompar.set(QStringLiteral("nev"), QString());
        ui::message_recorder rec;
        mikro_adatmentes(*w, 3);
        EXPECT_EQ(all_bytes(), before);
        ASSERT_FALSE(rec.messages().isEmpty());
        EXPECT_TRUE(rec.messages().first().text.startsWith(QStringLiteral("Fontos partneradat üres!")));
    }
    // Cancel at the partner question: the network and the station still ask, nothing is written.
    open(0);
    {
        // The codes are changed without setting kodvaltas, so this is a plain save onto keys that
        // exist already. Each question is built from its own sheet: the network asks about 5/13
        // although the partner sheet says 7, and the station about 5/12/2 although the network
        // sheet says 13.
        w->ompar.set(QStringLiteral("ekod"), QStringLiteral("   7"));
        w->omhal.set(QStringLiteral("hkod"), QStringLiteral(" 13"));
        w->omall.set(QStringLiteral("akod"), QStringLiteral("   2"));
        ui::message_recorder rec;
        // The answers are used up in order: partner, network, station. The two yes answers cannot
        // outweigh the first cancel.
        rec.answer_next(ui::id_cancel);
        rec.answer_next(ui::id_yes);
        rec.answer_next(ui::id_yes);
        mikro_adatmentes(*w, 3);
        EXPECT_EQ(all_bytes(), before);
        ASSERT_EQ(rec.messages().size(), 3);
        EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("   7 már létező partnerkód!")));
        EXPECT_TRUE(rec.messages()[1].text.startsWith(QStringLiteral("   5- 13 már létező hálózat azonosító!")));
        EXPECT_TRUE(rec.messages()[2].text.startsWith(QStringLiteral("   5- 12-   2 már létező állomás azonosító!")));
    }
    // A changed equipment type alone is written without a question.
    open(0);
    {
        // Naming the stored type BER-A makes the save find that row and change it in place. The
        // single maker read back below shows that no second row was added.
        w->omber.set(QStringLiteral("bertipus"), QStringLiteral("BER-A"));
        w->omber.set(QStringLiteral("gyarto"), QStringLiteral("Más gyártó"));
        ui::message_recorder rec;
        mikro_adatmentes(*w, 3);
        EXPECT_TRUE(rec.messages().isEmpty());
        EXPECT_EQ(live("mikrober.dbf", {"gyarto"}), QStringList({"Más/gyártó"}));
        EXPECT_EQ(stations().size(), 6);
    }
    // A changed station is written into its own row.
    open(2);
    {
        w->omall.set(QStringLiteral("allomas"), QStringLiteral("Kékestető"));
        ui::message_recorder rec;
        mikro_adatmentes(*w, 3);
        EXPECT_EQ(rec.statuses().last(), QStringLiteral("Rögzítve."));
        // live() keeps file order here, so the new name in third place shows that the row of
        // 5/12/3 was rewritten where it was, not appended.
        EXPECT_EQ(live("mikroall.dbf", {"allomas"}), QStringList({"Á1", "Á2", "Kékestető", "Á1", "Á1", "Cél"}));
        EXPECT_EQ(shown(), "5/12/3");
        EXPECT_FALSE(w->modified());
    }
}

TEST_F(mikro_save, a_new_station_or_network_needs_its_network_or_partner_stored_or_saved_with_it)
{
    open(0);
    const QByteArray before = all_bytes();
    w->uj_adatlap();
    // Network 5/40 is neither stored nor on the sheet, so the station would belong to nothing,
    // although partner 5 exists.
    w->omall.set(QStringLiteral("ekod"), QStringLiteral("   5"));
    w->omall.set(QStringLiteral("hkod"), QStringLiteral(" 40"));
    w->omall.set(QStringLiteral("akod"), QStringLiteral("   1"));
    w->omall.set(QStringLiteral("allomas"), QStringLiteral("Árva"));
    {
        ui::message_recorder rec;
        mikro_adatmentes(*w, 3);
        EXPECT_EQ(all_bytes(), before);
        EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Előbb ilyen kódú hálózati adatlapot kell rögzíteni!")));
    }
    // Now the network 8/40 is on the sheet and the station is moved under it, which settles the
    // first refusal. The check goes one level up and stops at partner 8, which is missing.
    w->omhal.set(QStringLiteral("ekod"), QStringLiteral("   8"));
    w->omhal.set(QStringLiteral("hkod"), QStringLiteral(" 40"));
    w->omhal.set(QStringLiteral("okiratjel"), QStringLiteral("E"));
    w->omall.set(QStringLiteral("ekod"), QStringLiteral("   8"));
    {
        ui::message_recorder rec;
        mikro_adatmentes(*w, 3);
        EXPECT_EQ(all_bytes(), before);
        EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Előbb ilyen kódú partnert kell rögzíteni!")));
    }
    // With its partner on the sheet, all three are written as one change.
    w->ompar.set(QStringLiteral("ekod"), QStringLiteral("   8"));
    w->ompar.set(QStringLiteral("nev"), QStringLiteral("Nyolc Kft."));
    w->ompar.set(QStringLiteral("tel_ir"), 1011.0);
    w->ompar.set(QStringLiteral("tel_hely"), QStringLiteral("Budapest"));
    ui::message_recorder rec;
    mikro_adatmentes(*w, 3);
    EXPECT_EQ(rec.statuses().last(), QStringLiteral("Rögzítve."));
    // 8 is the highest partner code, so the new rows come last in both sorted lists.
    EXPECT_EQ(networks().last(), "8/40");
    EXPECT_EQ(stations().last(), "8/40/1");
    EXPECT_EQ(shown(), "8/40/1");
}

TEST_F(mikro_save, a_station_key_change_moves_or_copies_the_station_and_finds_a_free_code)
{
    // vreturn is the answer to the key question: 1 saves, 0 goes back to editing, -1 reads the
    // stored record back. vdup 1 keeps the old station beside the new one, 0 removes it; it has no
    // effect unless vreturn is 1.
    struct key_case {
        int vreturn;
        int vdup;
        const char* typed;
        QStringList after;
        const char* shown_after;
        const char* status;
    };
    const key_case cases[] = {
        // Move onto a free code: the old station goes.
        {1, 0, "   7", {"5/12/2", "5/12/3", "5/12/7", "5/13/1", "5/99/1", "7/12/3"}, "5/12/7", "Kulcsváltozás rögzítve."},
        // Copy onto a taken code: the next free code, the old one stays.
        {1, 1, "   2", {"5/12/1", "5/12/2", "5/12/3", "5/12/4", "5/13/1", "5/99/1", "7/12/3"}, "5/12/4", "Állomáskód ütközés.    2 -->    4 -re változott."},
        {0, 1, "   7", {"5/12/1", "5/12/2", "5/12/3", "5/13/1", "5/99/1", "7/12/3"}, "5/12/7", "Tovább lehet javítgatni."},
        {-1, 1, "   7", {"5/12/1", "5/12/2", "5/12/3", "5/13/1", "5/99/1", "7/12/3"}, "5/12/1", "Az eredeti állomás adatokat visszaolvastam."},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.typed);
        SCOPED_TRACE(c.vreturn);
        // Each case needs the six original stations; a 7 written by the first case would make that
        // code taken for the later ones.
        fresh_set();
        open(0);
        w->omall.set(QStringLiteral("akod"), QString::fromLatin1(c.typed));
        // The mark decides which key change the save handles: VA_EHA leads to the station
        // question, VE_EH to the network's and VP_EKOD to the partner's.
        w->kodvaltas = QStringLiteral("VA_EHA");
        ui::message_recorder rec;
        QString asked;
        mikro_adatmentes(*w, 3, [&](key_change_kind kind, const QString& new_key, const QString& old_key, key_change_vars& v) {
            EXPECT_EQ(kind, key_change_kind::station);
            asked = new_key + u'|' + old_key;
            v.vreturn = c.vreturn;
            v.vdup = c.vdup;
        });
        // The keys are handed over padded to the field widths and joined by dashes, the new one
        // first: "   5- 12-   7|   5- 12-   1".
        EXPECT_EQ(asked, QStringLiteral("   5- 12-") + QString::fromLatin1(c.typed) + QStringLiteral("|   5- 12-   1"));
        EXPECT_EQ(stations(), c.after);
        EXPECT_EQ(shown(), c.shown_after);
        EXPECT_TRUE(rec.statuses().contains(QString::fromUtf8(c.status))) << rec.statuses().join(u'|').toStdString();
        // Saving and restoring both finish the change and clear the mark. Going back to editing
        // keeps it, so the next save asks again.
        EXPECT_EQ(w->kodvaltas.isEmpty(), c.vreturn != 0);
    }
}

TEST_F(mikro_save, the_next_free_station_code_ends_at_9999)
{
    // The inner function copies both bounds, because it is called after this one has returned.
    const auto taken = [](int from, int to) {
        return [=](const QString& c) { return c.trimmed().toInt() >= from && c.trimmed().toInt() <= to; };
    };
    // 98 and 99 are taken, so the answer is 100, padded to four characters like the stored codes.
    // In the second call 9998 and 9999 are taken and a fifth digit would not fit, so the result is
    // empty.
    EXPECT_EQ(mikro_free_station_code(QStringLiteral("  98"), taken(98, 99)), QStringLiteral(" 100"));
    EXPECT_EQ(mikro_free_station_code(QStringLiteral("9998"), taken(1, 9999)), QString());
}

TEST_F(mikro_save, copy_halozat_carries_a_network_with_its_stations_by_the_collision_modes)
{
    struct copy_case {
        // masol 1 copies and 0 moves. When the target network exists, hkut 1 takes the next free
        // network code, 2 writes over the row there and 3 leaves that row alone. akut does the
        // same for stations: 1 the next free code, 2 overwrite, 3 leave the one there.
        int masol, hkut, akut;
        QStringList networks, stations;
        const char* told;
    };
    const QStringList kept = {"5/12/1/Á1", "5/12/2/Á2", "5/12/3/Á3", "5/13/1/Á1", "5/99/1/Á1"};
    const QStringList others = {"5/13/1/Á1", "5/99/1/Á1"};
    const copy_case cases[] = {
        {1, 2, 1, {"5/12/M5-12", "5/13/M5-13", "7/12/M5-12"}, kept + QStringList{"7/12/1/Á1", "7/12/2/Á2", "7/12/3/Cél", "7/12/4/Á3"},
         "Állomáskód ütközés.    3 -->    4 -ra változott."},
        {0, 2, 1, {"5/13/M5-13", "7/12/M5-12"}, others + QStringList{"7/12/1/Á1", "7/12/2/Á2", "7/12/3/Cél", "7/12/4/Á3"},
         "Állomáskód ütközés.    3 -->    4 -ra változott."},
        {1, 3, 3, {"5/12/M5-12", "5/13/M5-13", "7/12/M7-12"}, kept + QStringList{"7/12/1/Á1", "7/12/2/Á2", "7/12/3/Cél"}, nullptr},
        // A move whose station cannot land keeps it under its old key.
        {0, 3, 3, {"5/13/M5-13", "7/12/M7-12"}, QStringList{"5/12/3/Á3"} + others + QStringList{"7/12/1/Á1", "7/12/2/Á2", "7/12/3/Cél"},
         nullptr},
        {0, 2, 2, {"5/13/M5-13", "7/12/M5-12"}, others + QStringList{"7/12/1/Á1", "7/12/2/Á2", "7/12/3/Á3"}, nullptr},
        {1, 1, 1, {"5/12/M5-12", "5/13/M5-13", "7/12/M7-12", "7/13/M5-12"}, kept + QStringList{"7/12/3/Cél", "7/13/1/Á1", "7/13/2/Á2", "7/13/3/Á3"},
         nullptr},
    };
    for (const copy_case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.masol << c.hkut << c.akut);
        fresh_set();
        open(0);
        ui::message_recorder rec;
        {
            // The inner block ends the transaction after its commit, so the checks below read
            // tables that no change is holding.
            table_transaction tx;
            mikro_row_ops ops(*w, tx);
            EXPECT_TRUE(ops.copy_halozat(QStringLiteral("   5"), QStringLiteral(" 12"), QStringLiteral("   7"), QStringLiteral(" 12"), c.masol, c.hkut,
                                         c.akut));
            ASSERT_TRUE(tx.commit());
        }
        EXPECT_EQ(networks("eszam"), c.networks);
        QStringList want = c.stations;
        // The expected list is put together from pieces and is not in key order, so both lists are
        // sorted as text before they are compared.
        want.sort();
        QStringList got = stations("allomas");
        got.sort();
        EXPECT_EQ(got, want);
        if (c.told) {
            EXPECT_TRUE(rec.statuses().contains(QString::fromUtf8(c.told))) << rec.statuses().join(u'|').toStdString();
        }
    }
    // Empty codes: the message, nothing else.
    ui::message_recorder rec;
    const QByteArray before = all_bytes();
    table_transaction tx;
    mikro_row_ops ops(*w, tx);
    // Blank codes are reported through the status, and the return value is true all the same, so a
    // caller cannot tell this case by the result.
    EXPECT_TRUE(ops.copy_halozat(QStringLiteral("    "), QStringLiteral("   "), QStringLiteral("   7"), QStringLiteral(" 12"), 1, 1, 1));
    EXPECT_EQ(rec.statuses(), QStringList({"copy_halozat() üres parameterrel lett meghívva!"}));
    EXPECT_EQ(all_bytes(), before);
}

TEST_F(mikro_save, a_network_key_change_takes_the_next_free_code_and_copies_the_stations)
{
    open(0);
    // 5/12 → 5/13 with 13 taken (and 14 made taken): written as 15, the stations copied, 12 kept.
    {
        table_transaction tx;
        work_area* hal = w->area("hal");
        // With the area moved to its end, the write adds a row. Row 0 serves as the pattern and
        // gets code 14, while the networks already there stay, as the list below shows.
        hal->go_end();
        QVariantList row = hal->image().row(0);
        row[hal->image().field(QStringLiteral("hkod"))] = QStringLiteral(" 14");
        ASSERT_TRUE(tx.write(*hal, row));
        ASSERT_TRUE(tx.commit());
    }
    open(0);
    w->omhal.set(QStringLiteral("hkod"), QStringLiteral(" 13"));
    w->kodvaltas = QStringLiteral("VE_EH");
    ui::message_recorder rec;
    mikro_adatmentes(*w, 2, [&](key_change_kind kind, const QString& new_key, const QString& old_key, key_change_vars& v) {
        EXPECT_EQ(kind, key_change_kind::licence);
        EXPECT_EQ(new_key, QStringLiteral("   5- 13"));
        EXPECT_EQ(old_key, QStringLiteral("   5- 12"));
        // The question arrives with its preset answers, here vossz 1 and hkut 2. Only vreturn and
        // hkut are changed; vdup is left as it came, and 5/12 is kept. With hkut 1 the search
        // starts at the typed 13, passes 14 and stops at 15.
        EXPECT_EQ(v.vossz, 1);
        EXPECT_EQ(v.hkut, 2);
        v.vreturn = 1;
        v.hkut = 1;
    });
    EXPECT_EQ(networks(), QStringList({"5/12", "5/13", "5/14", "5/15", "7/12"}));
    EXPECT_EQ(stations(), QStringList({"5/12/1", "5/12/2", "5/12/3", "5/13/1", "5/15/1", "5/15/2", "5/15/3", "5/99/1", "7/12/3"}));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Hálózatkód ütközés.  13 -->  15 -ra változott."))) << rec.statuses().join(u'|').toStdString();
    EXPECT_EQ(rec.statuses().last(), QStringLiteral("Kulcsváltozás rögzítve."));
    // The sheet has to follow the code really written, not the 13 that was typed.
    EXPECT_EQ(text_of(w->omhal, "hkod"), QStringLiteral(" 15"));
    EXPECT_TRUE(w->kodvaltas.isEmpty());
}

TEST_F(mikro_save, a_partner_change_onto_an_existing_code_carries_every_network_and_keeps_that_partner)
{
    open(0);
    const QStringList partners_before = live("mikropar.dbf", {"ekod", "nev"});
    w->ompar.set(QStringLiteral("ekod"), QStringLiteral("   7"));
    w->ompar.set(QStringLiteral("nev"), QStringLiteral("Átírt név"));
    w->kodvaltas = QStringLiteral("VP_EKOD");
    ui::message_recorder rec;
    rec.answer_next(ui::id_yes);
    mikro_adatmentes(*w, 1, [&](key_change_kind kind, const QString& new_key, const QString& old_key, key_change_vars& v) {
        EXPECT_EQ(kind, key_change_kind::partner);
        EXPECT_EQ(new_key + u'|' + old_key, QStringLiteral("   7|   5"));
        // vdup 0 makes it a move. 5/12 lands on the existing 7/12, where station 3 goes on to 4
        // because of Cél, and 5/13 becomes 7/13 without a collision. Station 5/99/1 stays behind:
        // the networks are carried by their rows, and 99 has none.
        v.vreturn = 1;
        v.vossz = 1;
        v.vdup = 0;
        v.hkut = 2;
        v.akut = 1;
    });
    EXPECT_EQ(live("mikropar.dbf", {"ekod", "nev"}), QStringList({"7/Hét/Bt."})) << "the partner there unchanged, the old one moved away";
    EXPECT_EQ(networks(), QStringList({"7/12", "7/13"}));
    EXPECT_EQ(stations(), QStringList({"5/99/1", "7/12/1", "7/12/2", "7/12/3", "7/12/4", "7/13/1"}));
    EXPECT_EQ(rec.statuses().last(), QStringLiteral("Kulcsváltozás rögzítve."));
    ASSERT_FALSE(rec.messages().isEmpty());
    EXPECT_TRUE(rec.messages().first().text.startsWith(QStringLiteral("   7 már létező partnerkód: a partner adatlap adatai nem kerülnek mentésre.")));
    // The typed name is dropped and the sheet shows the stored partner 7, in line with the message
    // answered with yes.
    EXPECT_EQ(text_of(w->ompar, "nev"), QStringLiteral("Hét Bt."));
    // Answer 0: nothing written, the change still pending.
    fresh_set();
    open(0);
    const QByteArray before = all_bytes();
    w->ompar.set(QStringLiteral("ekod"), QStringLiteral("   9"));
    w->kodvaltas = QStringLiteral("VP_EKOD");
    ui::message_recorder rec0;
    mikro_adatmentes(*w, 1, [&](key_change_kind, const QString&, const QString&, key_change_vars& v) { v.vreturn = 0; });
    EXPECT_EQ(all_bytes(), before);
    EXPECT_EQ(rec0.statuses().last(), QStringLiteral("Tovább lehet javítgatni."));
    EXPECT_EQ(w->kodvaltas, QStringLiteral("VP_EKOD"));
}

TEST_F(mikro_save, a_write_failing_mid_move_leaves_every_table_as_it_was)
{
    open(0);
    const QByteArray before = all_bytes();
    // The last station of the network to move holds a name its field cannot take: its write
    // fails after the network and the first stations have gone over.
    work_area* all = w->area("all");
    table_image& img = all->image();
    for (int r = 0; r < img.row_count(); ++r) {
        // The long name is put into the table image in memory; the file keeps its bytes, which the
        // comparison with `before` relies on. The condition does not look at ekod, so 7/12/3 gets
        // the name too, but that row takes no part in the move from 5/12 to 5/40.
        QVariantList row = img.row(r);
        if (row[img.field(QStringLiteral("hkod"))].toString() == u" 12" && row[img.field(QStringLiteral("akod"))].toString() == u"   3") {
            row[img.field(QStringLiteral("allomas"))] = QString(40, u'x');
            img.set_row(r, row);
        }
    }
    w->omhal.set(QStringLiteral("hkod"), QStringLiteral(" 40"));
    w->kodvaltas = QStringLiteral("VE_EH");
    ui::message_recorder rec;
    mikro_adatmentes(*w, 2, [](key_change_kind, const QString&, const QString&, key_change_vars& v) {
        v.vreturn = 1;
        v.vdup = 0;
    });
    EXPECT_EQ(all_bytes(), before);
    ASSERT_FALSE(rec.messages().isEmpty());
    EXPECT_TRUE(rec.messages().last().text.startsWith(QStringLiteral("A hálózat azonosító változtatása nem sikerült, az adatbázisba semmi nem íródott.")))
        << rec.messages().last().text.toStdString();
    EXPECT_FALSE(rec.statuses().contains(QStringLiteral("Kulcsváltozás rögzítve.")));
    EXPECT_EQ(networks(), QStringList({"5/12", "5/13", "7/12"}));
    EXPECT_EQ(stations().size(), 6);
}

TEST_F(mikro_save, a_key_change_that_would_leave_other_edits_unwritten_asks_first)
{
    open(0);
    const QByteArray before = all_bytes();
    w->omall.set(QStringLiteral("akod"), QStringLiteral("   8"));
    w->kodvaltas = QStringLiteral("VA_EHA");
    // The equipment is edited before the network, yet the message lists Hálózat first: it goes by
    // sheet, not by the order of the edits.
    w->omber.set(QStringLiteral("gyarto"), QStringLiteral("Más gyártó"));
    w->omhal.set(QStringLiteral("eszam"), QStringLiteral("Átírt"));
    ui::message_recorder rec;
    rec.answer_next(ui::id_no);
    bool asked = false;
    mikro_adatmentes(*w, 3, [&](key_change_kind, const QString&, const QString&, key_change_vars& v) {
        asked = true;
        v.vreturn = 1;
    });
    // The answer no stops the save before the key question, so the callback does not run. The
    // station change stays pending and can be saved later.
    EXPECT_FALSE(asked);
    EXPECT_EQ(all_bytes(), before);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("A kulcsváltozás rögzítése nem menti a következő adatlapok módosításait: Hálózat, Berendezés.")))
        << rec.messages()[0].text.toStdString();
    EXPECT_EQ(rec.statuses().last(), QStringLiteral("Tovább lehet javítgatni."));
    EXPECT_EQ(w->kodvaltas, QStringLiteral("VA_EHA"));
}

}  // namespace

// The network code change, the network's removal, a plain save of every sheet and a row of
// the quick grid, with a table of theirs that cannot be written.
TEST_F(mikro_save, a_table_that_cannot_be_written_is_told_truly)
{
    struct change_case {
        const char* what;
        // Takes the window as a parameter because each attempt runs on a freshly opened one, which
        // does not exist yet when this table is built.
        std::function<void(mikro_karbantarto&)> run;
        // The end of the message expected when no table changed. The quick grid has its own
        // wording, so the text belongs to the case.
        const char* nothing_written;
    };
    const change_case cases[] = {
        {"network code change", [](mikro_karbantarto& k) {
             // 40 is a free code, so the move meets no collision and a failure can come from the
             // writing alone.
             k.omhal.set(QStringLiteral("hkod"), QStringLiteral(" 40"));
             k.kodvaltas = QStringLiteral("VE_EH");
             mikro_adatmentes(k, 2, [](key_change_kind, const QString&, const QString&, key_change_vars& v) {
                 v.vreturn = 1;
                 v.vdup = 0;
             });
         }, "nem sikerült, az adatbázisba semmi nem íródott."},
        {"network removal", [](mikro_karbantarto& k) { mikro_torles(k, [] { return mikro_scope_network; }); },
         "nem sikerült, az adatbázisba semmi nem íródott."},
        {"plain save of every sheet", [](mikro_karbantarto& k) {
             // One edit on each of four sheets, so the save has to write four tables in one
             // change. An error at a later table must also leave the earlier ones as they were.
             k.ompar.set(QStringLiteral("nev"), QStringLiteral("Új partnernév"));
             k.omhal.set(QStringLiteral("eszam"), QStringLiteral("Átírt"));
             k.omall.set(QStringLiteral("allomas"), QStringLiteral("Kékestető"));
             k.omber.set(QStringLiteral("gyarto"), QStringLiteral("Más gyártó"));
             mikro_adatmentes(k, 3);
         }, "nem sikerült, az adatbázisba semmi nem íródott."},
        {"quick grid's row", [this](mikro_karbantarto& k) {
             mikro_gyors grid(*k.area("all"), ctx.cur_user);
             (void)grid.write(0, int(grid.fields().indexOf(QStringLiteral("allomas"))), QStringLiteral("Kékestető"));
         }, "A tábla változatlan maradt."},
    };
    for (const change_case& m : cases) {
        SCOPED_TRACE(m.what);
        change_under_fault c;
        c.dir = [&] { return mikrodir; };
        // A fault may leave changed tables or a half-edited window behind, so every attempt starts
        // from new files and a new window on 5/12/1.
        c.reset = [&] {
            fresh_set();
            open(0);
        };
        // `w` is looked up when the attempt runs, not when this is set, since the reset replaces
        // the window it points to.
        c.run = [&] { m.run(*w); };
        c.reopen = opening_of(mikrodir, ctx.radioenv, mikro_dbf_open, mikro_dbf_close);
        c.nothing_written = QString::fromUtf8(m.nothing_written);
        expect_faults_told_truly(c);
        // A fatal failure or a skip inside the helper returns from the helper alone. Without this
        // the loop would go on to the next case.
        if (HasFatalFailure() || IsSkipped())
            return;
    }
}
