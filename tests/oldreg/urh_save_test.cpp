// The VHF/UHF window's save over a small registry: the verifications with their questions and
// mandatory data, the plain save of what changed, the three key changes carried into the
// dependent tables by copy or move with their collision options, and the save right.

#include "oldreg/free_tables.h"
#include "oldreg/urh/urh_karbantarto.h"
#include "oldreg/urh/urh_rogzites.h"
#include "oldreg/work_areas.h"

#include "change_fault_support.h"
#include "common/test_support.h"
#include "platform/message.h"
#include "shell/app_context.h"
#include "urh_support.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

#include <memory>

using namespace qaltin;
using namespace qaltin::testing;
using namespace qaltin::oldreg;

namespace {

const QString today = QDate::currentDate().toString(Qt::ISODate);

// Partner 1 holds licences A1 (stations 1, 2) and A2 (station 3); partner 2 B1 (4). Every
// station has a frequency and a tower.
urh_rows save_rows()
{
    // The station arguments run partner code, network code, licence number, station code and
    // allomasid. The ids 1 to 4 are taken, so the first station that a save adds gets 5, which
    // many expectations below rely on.
    urh_rows rows;
    rows.par = {urh_partner(1, "Egy"), urh_partner(2, "Kettő")};
    rows.hal = {urh_licence(1, 1, "A1"), urh_licence(1, 2, "A2"), urh_licence(2, 1, "B1")};
    rows.all = {urh_station(1, 1, "A1", 1, 1), urh_station(1, 1, "A1", 2, 2), urh_station(1, 2, "A2", 1, 3),
                urh_station(2, 1, "B1", 1, 4)};
    rows.fr = {urh_frequency(1, 150.1, 155.1), urh_frequency(2, 151.0, 156.0), urh_frequency(3, 152.0, 157.0),
               urh_frequency(4, 153.0, 158.0)};
    rows.tor = {urh_tower(1), urh_tower(2), urh_tower(3), urh_tower(4)};
    return rows;
}

// What the pages would have typed into the mandatory fields.
void fill_mandatory(urh_karbantarto& w)
{
    // These values go only into the records in memory. A save may read the records again, so a
    // test that saves several times has to call this before each save that needs the data.
    for (const char* f : {"nev1", "tel_ir", "tel_hely"})
        w.oupar.set(QString::fromLatin1(f), QStringLiteral("X"));
    for (const char* f : {"etipus", "fiz_ekod", "antpol", "felhaszkat", "szolgjel", "adasmod", "uzemelteto"})
        w.ouhal.set(QString::fromLatin1(f), QStringLiteral("1"));
    for (const char* f : {"alloszt", "berjellege", "varos", "bertip"})
        w.ouall.set(QString::fromLatin1(f), QStringLiteral("1"));
    w.ouall.set(QStringLiteral("dbszam"), 1.0);
}

// Builds a key code as the tables hold it, padded with spaces on the left: code(7, 4) is "   7"
// and code(5, 3) is "  5". Partner codes are four wide, network and station codes three. A number
// longer than the width is not cut.
QString code(int v, int width)
{
    return QString::number(v).rightJustified(width, u' ');
}

// Partner 7 with its licence N1 and station 1, all new, with their mandatory data.
void type_new_station(urh_karbantarto& w)
{
    // The keys must agree across the three records: pekod with eekod and aekod, ehkod with ahkod,
    // eeszam with aeszam. allomasid is left alone because the save assigns it.
    w.oupar.set(QStringLiteral("pekod"), code(7, 4));
    w.ouhal.set(QStringLiteral("eekod"), code(7, 4));
    w.ouhal.set(QStringLiteral("ehkod"), code(1, 3));
    w.ouhal.set(QStringLiteral("eeszam"), QStringLiteral("N1"));
    w.ouall.set(QStringLiteral("aekod"), code(7, 4));
    w.ouall.set(QStringLiteral("ahkod"), code(1, 3));
    w.ouall.set(QStringLiteral("aeszam"), QStringLiteral("N1"));
    w.ouall.set(QStringLiteral("aakod"), code(1, 3));
    fill_mandatory(w);
}

// Gives a test a registry on disk and a window over it. The usual course is open(), edits to the
// window's records, save() with a scripted dialog, then a check of the files through live(),
// gone() or files(), which read the disk and not the window.
class urh_save : public ::testing::Test {
protected:
    void SetUp() override
    {
        register_routines();
        ctx.radioenv.set_default();
        // A user who may save. The rights test lowers this value before it opens the window.
        ctx.cur_user.jog = 63;
        make(rows);
    }
    // Writes r as tables under the current directory and renews urhdir, which path() depends on.
    // It may run again over the same directory as long as the window isn't open, as the licence
    // collision test does.
    void make(const urh_rows& r)
    {
        ctx.radioenv.start_dir = dir->path();
        urhdir = ctx.radioenv.dir_path(ctx.radioenv.urhdir);
        make_urh_set(ctx.radioenv, urhdir, r);
    }
    // The window goes before the work areas are closed. The directory is the first member, so it
    // is destroyed after the others and no table in it is still open.
    void TearDown() override
    {
        w.reset();
        workspace::instance().close_all();
        shell::qum_reset_routines();
    }
    // Opens a window on the registry as it stands and shows the first station, which is station 1
    // of licence A1 with the usual rows. The check is an EXPECT because an ASSERT can't be used in
    // a function that returns a value.
    urh_karbantarto& open()
    {
        w = std::make_unique<urh_karbantarto>(ctx.radioenv, ctx.cur_user);
        EXPECT_TRUE(w->database_open());
        w->position({});
        w->set_refreshed();
        return *w;
    }
    void show_station(qint64 id)
    {
        // The relation is set before the walk, so that the work area is in station order and its
        // linked tables follow the pointer. database_read then loads the records from where the
        // pointers stand.
        w->database_relation(QStringLiteral("ALL_EHSZA"));
        work_area* all = w->area("all");
        for (all->go_top(); !all->eof() && qint64(all->value(QStringLiteral("allomasid")).toDouble()) != id;)
            all->skip();
        ASSERT_FALSE(all->eof()) << id;
        w->database_read();
    }
    QString path(const char* file) const { return QDir(urhdir).filePath(QString::fromLatin1(file)); }
    // Takes the whole content of the five tables. Comparing two such snapshots therefore also
    // notices a changed header, a deletion mark or a rewritten stamp that a comparison of live
    // rows could miss.
    QHash<QString, QByteArray> files() const
    {
        QHash<QString, QByteArray> out;
        for (const char* f : {"urhpar.dbf", "urhhal.dbf", "urhall.dbf", "urhfr.dbf", "urhtor.dbf"}) {
            QFile file(path(f));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            out.insert(QString::fromLatin1(f), file.readAll());
        }
        return out;
    }
    // Returns the rows that are not deleted, as "field=value" texts in the order stored_rows gives
    // them. A deleted row is known by the asterisk at its end.
    QStringList live(const char* file, const QStringList& fields) const
    {
        QStringList out;
        for (const QString& r : stored_rows(path(file), fields))
            if (!r.endsWith(u'*'))
                out.append(r);
        return out;
    }
    // The counterpart of live(). A deleted row keeps its data in the file, so the stamp it got
    // before deletion can still be checked.
    QStringList gone(const char* file, const QStringList& fields) const
    {
        QStringList out;
        for (const QString& r : stored_rows(path(file), fields))
            if (r.endsWith(u'*'))
                out.append(r);
        return out;
    }
    // The save with a dialog that answers by `answer` (after setting the variables it changes).
    void save(urh_front front = urh_front::station, std::function<void(key_change_vars&)> answer = {})
    {
        // The kind of each question is noted before the answer is applied. Without an answer the
        // variables stay as the save prepared them. asked grows over several saves, so a test that
        // loops has to clear it itself.
        rogzites(*w, [&](key_change_kind kind, const QString&, const QString&, key_change_vars& v) {
            asked.append(kind);
            if (answer)
                answer(v);
        }, front);
    }

    // A new registry of `rows` in a new directory.
    void fresh()
    {
        // The tables must be closed before the old directory is given up. The registry is then
        // built from the present value of rows, so a test that wants other content changes rows
        // first.
        if (w)
            w->close();
        w.reset();
        workspace::instance().close_all();
        dir = std::make_unique<temp_dir>();
        make(rows);
    }

    std::unique_ptr<temp_dir> dir = std::make_unique<temp_dir>();
    shell::app_context ctx;
    urh_rows rows = save_rows();
    QString urhdir;
    std::unique_ptr<urh_karbantarto> w;
    QList<key_change_kind> asked;
};

TEST_F(urh_save, without_a_change_only_the_frequencies_and_an_attached_tower_are_written)
{
    ui::message_recorder rec;
    open();
    const auto before = files();
    // Station 1 has a tower, so opening it must switch the attachment on. This is what makes the
    // save below touch the tower table.
    ASSERT_TRUE(w->cb_toronycsatolas);
    save();
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Rögzítve.")));
    const auto after = files();
    // With nothing edited, these three tables must stay the same byte for byte, stamps included.
    for (const char* f : {"urhpar.dbf", "urhhal.dbf", "urhall.dbf"})
        EXPECT_EQ(after.value(QString::fromLatin1(f)), before.value(QString::fromLatin1(f))) << f;
    EXPECT_EQ(live("urhtor.dbf", {"allomasid", "tvalt_dat", "tvalt_uid"}).first(),
              QStringLiteral("allomasid=1 tvalt_dat=") + today + QStringLiteral(" tvalt_uid=2"));
    // Still four towers: the attached one was stamped in place and no second row was added.
    EXPECT_EQ(live("urhtor.dbf", {"allomasid", "tvalt_uid"}).size(), 4);
    // A finished save leaves no journal behind in the directory.
    EXPECT_FALSE(QFile::exists(QDir(urhdir).filePath(QStringLiteral("qaltin_dbf.jrn"))));

    // Frequencies alone: a removed pair is marked 3 and deleted, an added one appended.
    w->cb_toronycsatolas = false;
    urhfrekvencia f;
    f.set(QStringLiteral("afr"), 160.0);
    f.set(QStringLiteral("vfr"), 165.0);
    f.set(QStringLiteral("frhj"), QStringLiteral("A"));
    // The list and its counter are set together, since the save works from both. The pair 150.1
    // and 155.1 is missing from the new list and so counts as removed.
    w->ouallfr.fr = {f};
    w->ouallfr.fr_darab = 1;
    save();
    EXPECT_EQ(gone("urhfr.dbf", {"allomasid", "afr", "fvalt_uid"}), QStringList{QStringLiteral("allomasid=1 afr=150.1 fvalt_uid=3 *")});
    EXPECT_TRUE(live("urhfr.dbf", {"allomasid", "afr"}).contains(QStringLiteral("allomasid=1 afr=160")));
    EXPECT_EQ(w->ouallfr.fr_darab, 1);
}

// A frequency the table cannot hold: the save's one box says which table and why, and no
// table changes.
TEST_F(urh_save, a_refused_frequency_is_told_with_its_reason_in_the_saves_box)
{
    ui::message_recorder rec;
    open();
    const auto before = files();
    urhfrekvencia f;
    f.set(QStringLiteral("afr"), 123456789012.0);  // wider than the field
    f.set(QStringLiteral("vfr"), 165.0);
    w->ouallfr.fr = {f};
    w->ouallfr.fr_darab = 1;
    save();
    EXPECT_FALSE(rec.statuses().contains(QStringLiteral("Rögzítve.")));
    // Exactly one box may appear. If there are more, the failure text shows the second one.
    ASSERT_EQ(rec.messages().size(), 1) << rec.messages().value(1).text.toStdString();
    const QStringList lines = rec.messages()[0].text.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3) << rec.messages()[0].text.toStdString();
    const qsizetype at = lines.indexOf(QStringLiteral("Az URH frekvencia tábla (urhfr) írása nem sikerült."));
    // The table's line can't be the first, since a general sentence stands above it, and the
    // reason must follow directly below.
    ASSERT_GE(at, 1) << rec.messages()[0].text.toStdString();
    ASSERT_LT(at + 1, lines.size()) << "no reason under the table's line";
    EXPECT_TRUE(lines[at + 1].contains(QStringLiteral("„AFR” mező: a(z) 123456789012.00000 érték nem fér el a mezőben"))) << lines[at + 1].toStdString();
    // The refusal comes in the middle of a save, so this also proves that nothing written before
    // it remains.
    EXPECT_EQ(files(), before);
}

TEST_F(urh_save, new_partner_licence_and_station_are_appended_by_one_save)
{
    rows = {};
    fresh();
    ui::message_recorder rec;
    open();
    type_new_station(*w);
    // Asked before the save, while partner 7 is only on the sheet: 2 is the answer for a complete
    // partner that is not stored yet.
    EXPECT_EQ(verify_par(*w), 2);
    save();
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Rögzítve.")));
    EXPECT_EQ(live("urhpar.dbf", {"pekod", "pvalt_uid"}), QStringList{QStringLiteral("pekod=   7 pvalt_uid=2")});
    EXPECT_EQ(live("urhhal.dbf", {"eeszam", "evalt_uid"}).size(), 1);
    // The first id in an empty table is 1.
    EXPECT_EQ(live("urhall.dbf", {"allomasid", "avalt_uid"}), QStringList{QStringLiteral("allomasid=1 avalt_uid=2")});
    // The assigned id must also reach the window's record, or a following save would not know the
    // station it has just stored.
    EXPECT_EQ(w->ouall.value(QStringLiteral("allomasid")).toDouble(), 1.0);
}

TEST_F(urh_save, missing_mandatory_data_stops_the_save_with_the_case_text)
{
    // Each case empties one field of an otherwise complete sheet, so only that field can stop the
    // save. A station has two texts, one for an edited record and one for a new one.
    struct mandatory_case {
        const char* what;
        int station_code;  // 0 the station shown, else a new code (not stored)
        const char* emptied;
        const char* report;
    } cases[] = {
        {"partner", 0, "nev1", "Fontos partneradat üres!"},
        {"licence", 0, "uzemelteto", "Fontos hálózatadat üres."},
        {"station edited", 0, "varos", "Fontos állomásadat üres."},
        {"station new", 9, "bertip", "Fontos állomás adat üres."},
    };
    for (const mandatory_case& c : cases) {
        fresh();
        ui::message_recorder rec;
        open();
        fill_mandatory(*w);
        // Station code 9 is not in the registry, so the same sheet now counts as a new station.
        if (c.station_code)
            w->ouall.set(QStringLiteral("aakod"), code(c.station_code, 3));
        // The record is picked by the first word of the case's name, and a name that starts with
        // neither word means the station. The casts give the branches a common type.
        old_record& r = QByteArray(c.what).startsWith("partner") ? static_cast<old_record&>(w->oupar)
            : QByteArray(c.what).startsWith("licence")            ? static_cast<old_record&>(w->ouhal)
                                                                  : static_cast<old_record&>(w->ouall);
        r.set(QString::fromLatin1(c.emptied), QString());
        const auto before = files();
        save();
        // Some of the texts come in a box and others on the status line, so either place is
        // accepted.
        EXPECT_TRUE(rec.saw(QString::fromUtf8(c.report)) || rec.statuses().contains(QString::fromUtf8(c.report))) << c.what;
        EXPECT_FALSE(rec.statuses().contains(QStringLiteral("Rögzítve."))) << c.what;
        EXPECT_EQ(files(), before) << c.what;
    }
}

TEST_F(urh_save, a_new_record_typed_as_a_key_change_needs_its_mandatory_data)
{
    rows = {};
    fresh();
    ui::message_recorder rec;
    open();
    // On-line search off: the partner code typed into the empty sheet is a key change.
    w->kodvaltas = QStringLiteral("VP_EKOD");
    w->oupar.set(QStringLiteral("pekod"), code(6, 4));
    const auto before = files();
    save(urh_front::partner);
    EXPECT_TRUE(rec.saw(QStringLiteral("Fontos partneradat üres!")));
    EXPECT_EQ(files(), before);
    // The refused save leaves the change pending, so that the same window can save again once the
    // data are filled in.
    EXPECT_EQ(w->kodvaltas, QStringLiteral("VP_EKOD"));
    EXPECT_TRUE(asked.isEmpty());
    fill_mandatory(*w);
    save(urh_front::partner);
    EXPECT_EQ(live("urhpar.dbf", {"pekod", "nev1"}), QStringList{QStringLiteral("pekod=   6 nev1=X")});
    // There is no stored record under an old code to copy or move, so the key change dialog is not
    // asked.
    EXPECT_TRUE(asked.isEmpty());

    // The licence and the station the same way, one after the other.
    w->kodvaltas = QStringLiteral("VE_EHSZ");
    w->ouhal.set(QStringLiteral("eekod"), code(6, 4));
    w->ouhal.set(QStringLiteral("ehkod"), code(1, 3));
    w->ouhal.set(QStringLiteral("eeszam"), QStringLiteral("N6"));
    save(urh_front::licence);
    // The licence fields were filled before the partner was saved, yet they count as empty here:
    // the values don't survive that save, and they have to be filled again below.
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Fontos hálózatadat üres.")));
    EXPECT_TRUE(live("urhhal.dbf", {"eeszam"}).isEmpty());
    fill_mandatory(*w);
    save(urh_front::licence);
    EXPECT_EQ(live("urhhal.dbf", {"eeszam"}), QStringList{QStringLiteral("eeszam=N6")});
    w->kodvaltas = QStringLiteral("VA_EHSZA");
    w->ouall.set(QStringLiteral("aekod"), code(6, 4));
    w->ouall.set(QStringLiteral("ahkod"), code(1, 3));
    w->ouall.set(QStringLiteral("aeszam"), QStringLiteral("N6"));
    w->ouall.set(QStringLiteral("aakod"), code(1, 3));
    fill_mandatory(*w);
    save(urh_front::station);
    EXPECT_EQ(live("urhall.dbf", {"aeszam", "allomasid"}), QStringList{QStringLiteral("aeszam=N6 allomasid=1")});
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(urh_save, a_key_held_by_another_record_asks_and_no_saves_the_others_cancel_nothing)
{
    for (const int answer : {ui::id_no, ui::id_cancel, ui::id_yes}) {
        fresh();
        ui::message_recorder rec;
        // The answer is queued before the save, because the box appears inside it.
        rec.answer_next(answer);
        open();
        fill_mandatory(*w);
        // The partner on screen typed onto partner 2 (online search on), the licence edited.
        w->oupar.set(QStringLiteral("pekod"), code(2, 4));
        w->ouhal.set(QStringLiteral("megjegyzes"), QStringLiteral("új"));
        save(urh_front::licence);
        ASSERT_FALSE(rec.messages().isEmpty());
        EXPECT_TRUE(rec.messages().first().text.startsWith(QStringLiteral("   2 már létező partnerkód!"))) << answer;
        const QStringList par = live("urhpar.dbf", {"pekod", "nev1", "pvalt_uid"});
        const QStringList hal = live("urhhal.dbf", {"eeszam", "evalt_uid"});
        // Cancel ends the whole save, so the edited licence keeps its stamp 0. No skips only the
        // partner and goes on to the licence, which gets stamp 2.
        if (answer == ui::id_cancel) {
            EXPECT_EQ(hal.first(), QStringLiteral("eeszam=A1 evalt_uid=0"));
            EXPECT_FALSE(rec.statuses().contains(QStringLiteral("Rögzítve.")));
        } else {
            EXPECT_EQ(hal.first(), QStringLiteral("eeszam=A1 evalt_uid=2"));
            EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Rögzítve.")));
        }
        // Partner 2 takes over the typed data after a yes and in no other case. The count below
        // shows that no answer adds a third partner.
        EXPECT_EQ(par.contains(QStringLiteral("pekod=   2 nev1=X pvalt_uid=2")), answer == ui::id_yes) << par.join(u'|').toStdString();
        EXPECT_EQ(par.size(), 2);
    }
}

TEST_F(urh_save, a_partner_code_change_copies_or_moves_the_licences)
{
    {
        ui::message_recorder rec;
        open();
        w->kodvaltas = QStringLiteral("VP_EKOD");
        w->oupar.set(QStringLiteral("pekod"), code(5, 4));
        // The defaults applied as they stand.
        save(urh_front::partner, [](key_change_vars& v) { v.vreturn = 1; });
        EXPECT_EQ(asked, QList<key_change_kind>{key_change_kind::partner});
        EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Kulcsváltozás rögzítve.")));
        EXPECT_EQ(live("urhpar.dbf", {"pekod"}).size(), 3);
        // The defaults copy the partner alone: three partners after the save, but still three
        // licences.
        EXPECT_EQ(live("urhhal.dbf", {"eekod"}).size(), 3);
        EXPECT_TRUE(w->kodvaltas.isEmpty());
        EXPECT_EQ(w->oupar.value(QStringLiteral("pekod")).toString(), code(5, 4));
    }
    fresh();
    ui::message_recorder rec;
    open();
    w->kodvaltas = QStringLiteral("VP_EKOD");
    w->oupar.set(QStringLiteral("pekod"), code(5, 4));
    // vossz 1 takes along what hangs on the partner, and vdup 0 makes it a move, so the originals
    // are deleted.
    save(urh_front::partner, [](key_change_vars& v) {
        v.vreturn = 1;
        v.vossz = 1;
        v.vdup = 0;
    });
    EXPECT_EQ(live("urhpar.dbf", {"pekod"}), (QStringList{QStringLiteral("pekod=   2"), QStringLiteral("pekod=   5")}));
    EXPECT_EQ(gone("urhpar.dbf", {"pekod", "pvalt_uid"}), QStringList{QStringLiteral("pekod=   1 pvalt_uid=3 *")});
    EXPECT_EQ(live("urhhal.dbf", {"eekod", "ehkod", "evalt_uid"}),
              (QStringList{QStringLiteral("eekod=   2 ehkod=  1 evalt_uid=0"), QStringLiteral("eekod=   5 ehkod=  1 evalt_uid=2"),
                           QStringLiteral("eekod=   5 ehkod=  2 evalt_uid=2")}));
    EXPECT_EQ(gone("urhhal.dbf", {"eekod"}).size(), 2);
    // Three stations moved with new ids, their frequencies and towers with them.
    const QStringList stations = live("urhall.dbf", {"aekod", "allomasid", "avalt_uid"});
    // Partner 1's stations 1, 2 and 3 come back as 5, 6 and 7, and with partner 2's station 4
    // there are four live rows again. The three old rows stay in the file as deleted.
    EXPECT_EQ(stations.size(), 4);
    EXPECT_EQ(gone("urhall.dbf", {"aekod", "avalt_uid"}).size(), 3);
    EXPECT_TRUE(stations.contains(QStringLiteral("aekod=   5 allomasid=5 avalt_uid=2")));
    EXPECT_TRUE(stations.contains(QStringLiteral("aekod=   5 allomasid=7 avalt_uid=2")));
    EXPECT_TRUE(live("urhfr.dbf", {"allomasid", "afr", "fvalt_uid"}).contains(QStringLiteral("allomasid=5 afr=150.1 fvalt_uid=2")));
    EXPECT_TRUE(live("urhtor.dbf", {"allomasid", "tvalt_uid"}).contains(QStringLiteral("allomasid=7 tvalt_uid=2")));
    // Frequencies and towers follow their stations to the new ids, so their live counts don't
    // change either.
    EXPECT_EQ(live("urhfr.dbf", {"allomasid"}).size(), 4);
    EXPECT_EQ(live("urhtor.dbf", {"allomasid"}).size(), 4);
}

TEST_F(urh_save, a_licence_collision_takes_the_next_free_network_code)
{
    // Codes 5 and 6 are both taken, so a licence typed onto 5 has to skip 6 as well and end at 7.
    rows.hal.append(urh_licence(1, 5, "A5"));
    rows.hal.append(urh_licence(1, 6, "A6"));
    make(rows);
    ui::message_recorder rec;
    open();
    ASSERT_EQ(w->ouhal.value(QStringLiteral("eeszam")).toString().trimmed(), QStringLiteral("A1"));
    w->kodvaltas = QStringLiteral("VE_EHSZ");
    w->ouhal.set(QStringLiteral("ehkod"), code(5, 3));
    w->ouhal.set(QStringLiteral("eeszam"), QStringLiteral("A5"));
    // Only the collision choice is set. vdup keeps its default, which copies.
    save(urh_front::licence, [](key_change_vars& v) {
        v.vreturn = 1;
        v.hkut = 1;
    });
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Hálózatkód ütközés.   5 -->   7 -ra változott."))) << rec.statuses().join(u'|').toStdString();
    EXPECT_TRUE(live("urhhal.dbf", {"ehkod", "eeszam"}).contains(QStringLiteral("ehkod=  7 eeszam=A5")));
    // The stations of the licence were copied under the new key; the originals stay.
    EXPECT_EQ(live("urhall.dbf", {"ahkod"}).count(QStringLiteral("ahkod=  7")), 2);
    // Four stations before and two copies of those under A1 make six.
    EXPECT_EQ(live("urhall.dbf", {"ahkod"}).size(), 6);
    // The window must show the code that was really stored, not the 5 that was typed.
    EXPECT_EQ(w->ouhal.value(QStringLiteral("ehkod")).toString(), code(7, 3));
}

TEST_F(urh_save, a_moved_station_whose_target_stays_keeps_its_own_key_and_rows)
{
    ui::message_recorder rec;
    open();
    // Licence A1 (stations 1 and 2) moved onto A2, whose station 1 (id 3) stays.
    w->kodvaltas = QStringLiteral("VE_EHSZ");
    w->ouhal.set(QStringLiteral("ehkod"), code(2, 3));
    w->ouhal.set(QStringLiteral("eeszam"), QStringLiteral("A2"));
    // A move in which a station already at the target wins. Station 1 meets id 3 under the same
    // station code and can't move, while station 2 finds its code free and moves as id 5.
    save(urh_front::licence, [](key_change_vars& v) {
        v.vreturn = 1;
        v.vdup = 0;
        v.akut = 3;
    });
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Kulcsváltozás rögzítve.")));
    const QStringList stations = live("urhall.dbf", {"ahkod", "aeszam", "aakod", "allomasid"});
    EXPECT_TRUE(stations.contains(QStringLiteral("ahkod=  1 aeszam=A1 aakod=  1 allomasid=1"))) << stations.join(u'|').toStdString();
    EXPECT_TRUE(stations.contains(QStringLiteral("ahkod=  2 aeszam=A2 aakod=  1 allomasid=3")));
    EXPECT_TRUE(stations.contains(QStringLiteral("ahkod=  2 aeszam=A2 aakod=  2 allomasid=5")));
    // Ids 1, 3, 4 and 5 remain. Id 2 is gone because that station did move.
    EXPECT_EQ(stations.size(), 4);
    // A station that stayed keeps its frequencies and tower under its own id. Moving them would
    // leave it without them.
    EXPECT_TRUE(live("urhfr.dbf", {"allomasid", "afr"}).contains(QStringLiteral("allomasid=1 afr=150.1")));
    EXPECT_TRUE(live("urhtor.dbf", {"allomasid"}).contains(QStringLiteral("allomasid=1")));
    EXPECT_TRUE(rec.saw(QStringLiteral("állomás nem költözött"))) << rec.messages().value(0).text.toStdString();
}

TEST_F(urh_save, a_station_key_change_copies_or_replaces_a_held_station)
{
    {
        ui::message_recorder rec;
        open();
        w->kodvaltas = QStringLiteral("VA_EHSZA");
        w->ouall.set(QStringLiteral("aakod"), code(8, 3));
        // With the defaults the station is copied: id 1 keeps its key and rows, and the copy gets
        // id 5 with a frequency and a tower of its own.
        save(urh_front::station, [](key_change_vars& v) { v.vreturn = 1; });
        const QStringList stations = live("urhall.dbf", {"aakod", "allomasid"});
        EXPECT_TRUE(stations.contains(QStringLiteral("aakod=  1 allomasid=1")));
        EXPECT_TRUE(stations.contains(QStringLiteral("aakod=  8 allomasid=5")));
        EXPECT_TRUE(live("urhfr.dbf", {"allomasid", "afr"}).contains(QStringLiteral("allomasid=5 afr=150.1")));
        EXPECT_TRUE(live("urhfr.dbf", {"allomasid", "afr"}).contains(QStringLiteral("allomasid=1 afr=150.1")));
        EXPECT_EQ(live("urhtor.dbf", {"allomasid"}).count(QStringLiteral("allomasid=5")), 1);
        // After the copy the window stands on the new station.
        EXPECT_EQ(w->ouall.value(QStringLiteral("allomasid")).toDouble(), 5.0);
    }
    fresh();
    ui::message_recorder rec;
    open();
    // Station 1 onto station 2's key, replacing it; the original moves.
    w->kodvaltas = QStringLiteral("VA_EHSZA");
    w->ouall.set(QStringLiteral("aakod"), code(2, 3));
    // akut 2 lets the moved station replace the one that holds the key, and vdup 0 removes the
    // original, so two stations become one with the new id 5.
    save(urh_front::station, [](key_change_vars& v) {
        v.vreturn = 1;
        v.akut = 2;
        v.vdup = 0;
    });
    // The new station comes first, ahead of ids 3 and 4, and not at the end as an appended row
    // would.
    EXPECT_EQ(live("urhall.dbf", {"aakod", "ahkod", "allomasid"}),
              (QStringList{QStringLiteral("aakod=  2 ahkod=  1 allomasid=5"), QStringLiteral("aakod=  1 ahkod=  2 allomasid=3"),
                           QStringLiteral("aakod=  1 ahkod=  1 allomasid=4")}));
    // Neither station 1's nor station 2's former rows are left.
    const QStringList freqs = live("urhfr.dbf", {"allomasid", "afr"});
    // Four frequencies less those of stations 1 and 2, plus the one carried to id 5, make three.
    EXPECT_EQ(freqs.size(), 3) << freqs.join(u'|').toStdString();
    EXPECT_TRUE(freqs.contains(QStringLiteral("allomasid=5 afr=150.1")));
    // The space after the 2 keeps the search from matching a longer id that begins with 2.
    EXPECT_FALSE(freqs.join(u'|').contains(QStringLiteral("allomasid=2 ")));
    const QStringList towers = live("urhtor.dbf", {"allomasid"});
    EXPECT_EQ(towers, (QStringList{QStringLiteral("allomasid=3"), QStringLiteral("allomasid=4"), QStringLiteral("allomasid=5")}));
}

TEST_F(urh_save, the_dialogs_exits_keep_the_change_pending_or_restore_it)
{
    ui::message_recorder rec;
    open();
    const auto before = files();
    w->kodvaltas = QStringLiteral("VA_EHSZA");
    w->ouall.set(QStringLiteral("aakod"), code(8, 3));
    // A vreturn of 0 goes back to editing: the typed code and the pending change both stay.
    save(urh_front::station, [](key_change_vars& v) { v.vreturn = 0; });
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Tovább lehet javítgatni.")));
    EXPECT_EQ(w->kodvaltas, QStringLiteral("VA_EHSZA"));
    w->kodvaltas = QStringLiteral("VP_EKOD");
    w->oupar.set(QStringLiteral("pekod"), code(9, 4));
    // A vreturn of -1 gives the change up: the stored code 1 returns to the sheet and the pending
    // change is cleared.
    save(urh_front::partner, [](key_change_vars& v) { v.vreturn = -1; });
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Az eredeti adatokat visszaállítottam.")));
    EXPECT_TRUE(w->kodvaltas.isEmpty());
    EXPECT_EQ(w->oupar.value(QStringLiteral("pekod")).toString(), code(1, 4));
    // Covers both exits, since the snapshot was taken before the first of them.
    EXPECT_EQ(files(), before);
}

TEST_F(urh_save, only_a_user_with_the_save_right_changes_the_tables)
{
    struct right_case {
        const char* what;
        const char* kodvaltas;
    } cases[] = {{"save", ""}, {"partner key change", "VP_EKOD"}, {"licence move", "VE_EHSZ"}, {"station copy", "VA_EHSZA"}};
    for (const int jog : {1, 2}) {
        for (const right_case& c : cases) {
            fresh();
            // Set before open(), because the window is built with this user.
            ctx.cur_user.jog = jog;
            ui::message_recorder rec;
            open();
            const auto before = files();
            w->kodvaltas = QString::fromLatin1(c.kodvaltas);
            if (w->kodvaltas == u"VP_EKOD")
                w->oupar.set(QStringLiteral("pekod"), code(5, 4));
            else if (w->kodvaltas == u"VE_EHSZ")
                w->ouhal.set(QStringLiteral("ehkod"), code(9, 3));
            else if (w->kodvaltas == u"VA_EHSZA")
                w->ouall.set(QStringLiteral("aakod"), code(9, 3));
            // The list still holds the questions of the earlier cases and would spoil the check
            // below.
            asked.clear();
            save(urh_front::station, [](key_change_vars& v) {
                v.vreturn = 1;
                v.vdup = 0;
                v.vossz = 1;
            });
            const bool refused = rec.saw(QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!"));
            EXPECT_EQ(refused, jog == 1) << c.what << " jog " << jog;
            if (jog == 1) {
                // The refusal comes before the dialog, so a user without the right isn't asked
                // about a change that can't be made.
                EXPECT_TRUE(asked.isEmpty()) << c.what;
                EXPECT_EQ(files(), before) << c.what;
            } else {
                // This holds for the plain save too, although nothing was edited, because the
                // attached tower gets a new stamp.
                EXPECT_NE(files(), before) << c.what;
            }
        }
    }
}

}  // namespace

TEST_F(urh_save, a_new_sheet_after_a_station_with_a_tower_saves_a_station_without_one)
{
    ui::message_recorder rec;
    open();
    show_station(1);
    // The precondition of the test: the attachment is on when the new sheet is opened, so a value
    // left over from station 1 would show up as an extra tower.
    ASSERT_TRUE(w->cb_toronycsatolas);
    ASSERT_TRUE(w->new_sheet());
    // A new partner with its licence and station.
    type_new_station(*w);
    save();
    // Status lines and boxes are collected only to explain a failure of the next check.
    QStringList said = rec.statuses();
    for (const auto& m : rec.messages())
        said.append(m.text);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Rögzítve."))) << said.join(u'|').toStdString();
    EXPECT_EQ(live("urhall.dbf", {"aakod"}).size(), 5);
    const qint64 id = qint64(w->ouall.value(QStringLiteral("allomasid")).toDouble());
    // Ids 1 to 4 belong to the stored stations, so the new one has to lie above them.
    EXPECT_GT(id, 4);
    // Still the four original towers, none of them under the new id.
    EXPECT_EQ(live("urhtor.dbf", {"allomasid"}).size(), 4);
    EXPECT_FALSE(live("urhtor.dbf", {"allomasid"}).contains(QStringLiteral("allomasid=%1").arg(id)));
}

// The save and the partner, licence and station key changes, with a table of theirs that
// cannot be written.
TEST_F(urh_save, a_table_that_cannot_be_written_is_told_truly)
{
    // A key change carries everything under the key to its new code.
    const auto move_all = [](key_change_vars& v) {
        v.vreturn = 1;
        v.vossz = 1;
        v.vdup = 0;
    };
    // edit changes the freshly opened window, front names the page the save is started from, and
    // answer plays the dialog. The plain save has an empty answer because it has no key change to
    // ask about.
    struct save_case {
        const char* what;
        std::function<void(urh_karbantarto&)> edit;
        urh_front front;
        std::function<void(key_change_vars&)> answer;
    };
    // The codes typed here, 5 for the partner and 9 for the licence and the station, are free in
    // the registry, so no collision choice mixes with the write failure.
    const save_case cases[] = {
        {"partner, frequencies and tower", [](urh_karbantarto& k) {
             fill_mandatory(k);
             k.oupar.set(QStringLiteral("nev1"), QStringLiteral("Új partnernév"));
         }, urh_front::station, {}},
        {"partner code moved with its licences", [](urh_karbantarto& k) {
             k.kodvaltas = QStringLiteral("VP_EKOD");
             k.oupar.set(QStringLiteral("pekod"), code(5, 4));
         }, urh_front::partner, move_all},
        {"licence moved with its stations", [](urh_karbantarto& k) {
             k.kodvaltas = QStringLiteral("VE_EHSZ");
             k.ouhal.set(QStringLiteral("ehkod"), code(9, 3));
         }, urh_front::station, move_all},
        {"station moved with its frequencies", [](urh_karbantarto& k) {
             k.kodvaltas = QStringLiteral("VA_EHSZA");
             k.ouall.set(QStringLiteral("aakod"), code(9, 3));
         }, urh_front::station, move_all},
    };
    for (const save_case& s : cases) {
        SCOPED_TRACE(s.what);
        change_under_fault c;
        // A function and not a fixed path, because reset builds a new directory and changes
        // urhdir.
        c.dir = [&] { return urhdir; };
        // Brings back the same start for a run: a new registry and a window on station 1, which
        // has both a frequency and a tower, so the dependent tables take part.
        c.reset = [&] {
            fresh();
            open();
            show_station(1);
        };
        c.run = [&] {
            s.edit(*w);
            save(s.front, s.answer);
        };
        c.reopen = opening_of(urhdir, ctx.radioenv, urh_dbf_open, urh_dbf_close);
        c.nothing_written = QStringLiteral("nem sikerült, az adatbázisba semmi nem íródott.");
        expect_faults_told_truly(c);
        // A fatal failure or a skip inside the helper returns only from the helper. Without this
        // check the loop would go on with the remaining cases.
        if (HasFatalFailure() || IsSkipped())
            return;
    }
}
