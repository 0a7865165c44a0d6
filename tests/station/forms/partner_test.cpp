// The partner register end to end through its window: employees under temporary keys,
// required fields and e-mail test, delete, stepping, modal calls and an all-or-nothing save.

#include "station/registers/forms/partner_form.h"
#include "station/registers/forms/register_forms.h"

#include "registry_test_env.h"

#include "shell/form_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

#include <cstdio>

using namespace qaltin;
using namespace qaltin::station;

namespace {

// Fixture that works the partner window against the registry prepared by registry_env. Tests open
// a window with open(), type through set() or fill_required(), name employees in the window's own
// work database and then save, delete or step. The result is read from three places: the registry
// through count(), the messages and statuses gathered in rec, and win_return(), which stays 0
// until a save has succeeded.
class PartnerRegister : public qaltin::testing::registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        // The first test looks for this 7 again in the rog_uid of the partner it saves.
        ctx.cur_user.uid = 7;
    }

    // Without arguments both variants are invalid and the window opens modeless on a stored
    // partner. A failed opening is reported with EXPECT, because a gtest ASSERT cannot leave a
    // function that returns a value, so the caller gets the window either way.
    std::unique_ptr<qev_partner> open(const QVariant& mode = {}, const QVariant& id = {})
    {
        auto f = std::make_unique<qev_partner>(nullptr, mode, id);
        EXPECT_TRUE(f->opened()) << (rec.messages().isEmpty() ? std::string() : rec.messages().last().text.toStdString());
        return f;
    }
    static void set(qev_partner& f, const QString& field, const QString& text)
    {
        // A missing field ends only this helper with a fatal failure; the calling test runs on,
        // since ASSERT returns from the function it stands in.
        auto* e = f.findChild<QLineEdit*>(field);
        ASSERT_NE(e, nullptr) << field.toStdString();
        e->setText(text);
        // setText() does not emit editingFinished, which QLineEdit sends on Enter or when it loses
        // the focus. It is emitted by hand so that the rules run on leaving the box take effect.
        Q_EMIT e->editingFinished();
    }
    // Fills the three fields without which the save stops: name, town and tax number. The e-mail
    // box is left empty, which the save accepts.
    static void fill_required(qev_partner& f, const QString& name)
    {
        set(f, QStringLiteral("nev"), name);
        set(f, QStringLiteral("tel_varos"), QStringLiteral("Győr"));
        set(f, QStringLiteral("adoszam"), QStringLiteral("12345678-1-08"));
    }
    // Writes the name straight into the work table, past the grid and its length rule. The key is
    // the temporary one that uj_dolgozo() gave; an UPDATE that matches no row is no error in SQL,
    // so a wrong key would not be noticed here.
    static void name_employee(qev_partner& f, qint64 key, const QString& name)
    {
        const auto named = f.logic().work_db().exec(QStringLiteral("UPDATE tmpdolgozo SET nev = ? WHERE dolgozoid = ?"), {name, key});
        ASSERT_TRUE(named.ok()) << named.error().toStdString();
    }
    // A new partner with employees, saved through a modal NEWCEG window.
    qint64 make_partner(const QString& name, const QStringList& employees)
    {
        // The window lives only as long as this call, so the key it answers is all the caller
        // keeps. A refused save would answer 0.
        auto f = open(QStringLiteral("NEWCEG"));
        fill_required(*f, name);
        for (const QString& e : employees)
            name_employee(*f, f->uj_dolgozo(), e);
        f->adatmentes();
        return f->win_return();
    }
    // Answers the first value of the first row as a number, so it also serves for a single field
    // such as rog_uid. A failed statement or an empty result gives -1, which no count can be, so a
    // broken query cannot pass for an expected 0.
    qint64 count(const QString& sql, const QVariantList& binds = {})
    {
        auto q = registry_db().exec(sql, binds);
        return q && q->next() ? q->value(0).toLongLong() : -1;
    }

};

}  // namespace

// Follows two employees from temporary to stored keys: -1 and -2 in the first window, positive
// after the save, then one deleted and the other updated through a second window on the same
// partner.
TEST_F(PartnerRegister, EmployeesGetStoredKeysAndAMarkedOneIsDeleted)
{
    auto f = open(QStringLiteral("NEWCEG"));
    EXPECT_TRUE(f->windowTitle().endsWith(QStringLiteral("   Új felvitel!!!")));
    EXPECT_EQ(f->logic().opartner.value(QStringLiteral("tel_orszag")).toString(), QStringLiteral("HNG"));
    fill_required(*f, QStringLiteral("Alfa Kft."));
    const qint64 k1 = f->uj_dolgozo();
    const qint64 k2 = f->uj_dolgozo();
    // Temporary keys count downwards from -1, so they cannot meet the stored keys, which are above
    // 0. The sign alone tells a new employee from a stored one.
    EXPECT_EQ(k1, -1);
    EXPECT_EQ(k2, -2);
    name_employee(*f, k1, QStringLiteral("Kiss Anna"));
    name_employee(*f, k2, QStringLiteral("Nagy Béla"));
    f->adatmentes();
    const qint64 pid = f->win_return();
    ASSERT_GT(pid, 0);
    // The condition on the key matters: rows stored under their temporary -1 and -2 would be left
    // out and the count would be 0 instead of 2.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM partnerdolgozo WHERE partnerid = ? AND dolgozoid > 0"), {pid}), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT rog_uid FROM partner WHERE partnerid = ?"), {pid}), 7);
    // The first window is gone before the partner is opened again, so the second one has to load
    // it anew.
    f.reset();

    auto m = open(QStringLiteral("MODCEG"), pid);
    EXPECT_TRUE(m->windowTitle().endsWith(QStringLiteral("   Megtekintés,módosítás!!!")));
    EXPECT_FALSE(m->findChild<QToolButton*>(QStringLiteral("pb_torol"))->isEnabled());
    EXPECT_EQ(*m->logic().employee_count(), 2);
    // Second save updates the stored employees instead of inserting them again.
    auto* grid = m->findChild<QTableView*>(QStringLiteral("grd_dolgozo"));
    // Fatal when it fails, because the next step addresses a row by its number.
    ASSERT_EQ(grid->model()->rowCount(), 2);
    m->mark_employee_deleted(0);  // "Kiss Anna", first by name
    m->adatmentes();
    // Saving a stored partner answers the key it already had; a different one would mean that a
    // second partner was made.
    EXPECT_EQ(m->win_return(), pid);
    // The statuses are joined into one text, so the notice is found even when it is only a part of
    // a longer status.
    EXPECT_TRUE(rec.statuses().join(u'|').contains(QStringLiteral("Törölt dolgozó/ügyintéző:\r\nKiss Anna")));
    m.reset();

    // Two stored less one deleted leaves 1. Had the save inserted the kept employee again, there
    // would be 2.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM partnerdolgozo WHERE partnerid = ?"), {pid}), 1);
    qaltin::testing::expect_no_orphans(registry_db());
    auto again = open(QStringLiteral("MODCEG"), pid);
    ASSERT_EQ(*again->logic().employee_count(), 1);
    EXPECT_EQ(again->logic().opartner.value(QStringLiteral("nev")).toString(), QStringLiteral("Alfa Kft."));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM partnerdolgozo WHERE nev = 'Nagy Béla' AND partnerid = ?"), {pid}), 1);
}

// Each of the first three rows fills one field more than the row before, which shows the order of
// the checks: name, town, tax number, then the form of the e-mail address. The last row passes
// them all, with blanks around the address.
TEST_F(PartnerRegister, RequiredFieldsAndEmailTestStopTheSaveWithTheirMessage)
{
    struct row {
        const char* nev;
        const char* varos;
        const char* adoszam;
        const char* email;
        const char* message;  // nullptr: saved
        const char* focus;
    };
    const row cases[] = {
        {"", "", "", "", "Nem lehet üresen hagyni a cég nevét!", "nev"},
        {"Béta", "", "", "", "Nem lehet üres a partner telephely város mezője!", "tel_varos"},
        {"Béta", "Pécs", "", "", "A cég adószámát kötelező megadni!", "adoszam"},
        {"Béta", "Pécs", "1", "@b.hu", "A megadott e-mail cím formátuma nem megfelelő.", "email"},
        {"Béta", "Pécs", "1", "a@.hu", "A megadott e-mail cím formátuma nem megfelelő.", "email"},
        {"Béta", "Pécs", "1", "a@bhu", "A megadott e-mail cím formátuma nem megfelelő.", "email"},
        {"Béta", "Pécs", "1", "a@b.h", "A megadott e-mail cím formátuma nem megfelelő.", "email"},
        {"Béta", "Pécs", "1", " a@b.hu ", nullptr, ""},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.email);
        auto f = open(QStringLiteral("NEWCEG"));
        // Drops what opening the window may have recorded, so the check after the typing sees only
        // what the boxes said.
        rec.clear();
        set(*f, QStringLiteral("nev"), QString::fromUtf8(c.nev));
        set(*f, QStringLiteral("tel_varos"), QString::fromUtf8(c.varos));
        set(*f, QStringLiteral("adoszam"), QString::fromUtf8(c.adoszam));
        set(*f, QStringLiteral("email"), QString::fromUtf8(c.email));
        // An empty address is left out of the bad ones through *c.email, which is the terminating
        // zero for "". Leaving an empty box is therefore expected to say nothing.
        const bool email_bad = !email_format_ok(QString::fromUtf8(c.email)) && *c.email;
        // Leaving the box already tells a bad address.
        EXPECT_EQ(rec.saw(msg_email_bad), email_bad);
        const qint64 before = count(QStringLiteral("SELECT count(*) FROM partner"));
        // A bad address has already been told once on leaving its box. Without this clear the
        // save's own message would be the second one and the count of 1 below would fail.
        rec.clear();
        f->adatmentes();
        // No message means the row is to be saved; the checks after this block hold for a refused
        // save only.
        if (!c.message) {
            EXPECT_GT(f->win_return(), 0);
            EXPECT_TRUE(rec.messages().isEmpty());
            continue;
        }
        // Exactly one message, even for the first row with its three empty fields: the save stops
        // at the first fault it finds instead of listing them all.
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_TRUE(rec.messages().first().text.startsWith(QString::fromUtf8(c.message)));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM partner")), before);
        EXPECT_EQ(f->win_return(), 0);
    }
}

// Shows the rules that run when a box is left: padding the code, finding the town for a postcode
// and copying an address part to its twin fields.
TEST_F(PartnerRegister, FieldRulesPadTheCodeAndFillTownAndTwins)
{
    auto f = open();
    set(*f, QStringLiteral("partnerkod"), QStringLiteral("12"));
    // The code is filled up with zeros from the left to six digits: "12" gets four of them.
    EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("partnerkod"))->text(), QStringLiteral("000012"));
    set(*f, QStringLiteral("tel_ir"), QStringLiteral("1117"));
    // The town was empty, so the postcode 1117 brings "Budapest" into it, and the postcode itself
    // goes on to the twin field checked next.
    EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("tel_varos"))->text(), QStringLiteral("Budapest"));
    EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("sz_tel_ir"))->text(), QStringLiteral("1117"));
    set(*f, QStringLiteral("tel_utca"), QStringLiteral("Fő utca"));
    EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("er_tel_utca"))->text(), QStringLiteral("Fő utca"));
    // With the town filled, the postcode is not copied on.
    f->uj_adatlap();
    set(*f, QStringLiteral("tel_varos"), QStringLiteral("Szeged"));
    set(*f, QStringLiteral("tel_ir"), QStringLiteral("6720"));
    // The order of typing decides: the town was there before the postcode was left, so the twin
    // keeps its empty text. In the first half the same field received 1117 because the town was
    // still empty.
    EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("sz_tel_ir"))->text(), QString());
}

TEST_F(PartnerRegister, DeleteReportsItsEmployeesAndStepsToTheLastByName)
{
    // Zéta has no employees and follows Gamma by name, so it is the partner left to show after the
    // delete, and it adds nothing to the employee counts.
    make_partner(QStringLiteral("Zéta Bt."), {});
    const qint64 pid = make_partner(QStringLiteral("Gamma Zrt."), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    auto f = open();
    // With jog 8 the delete is refused with the message about the missing right, before anything
    // is removed; with jog 2, set further down, the same call goes through.
    f->worker().jog = 8;
    rec.clear();
    f->torles();
    EXPECT_TRUE(rec.saw(QStringLiteral("Kizárólag arra jogosultsággal")));
    f->worker().jog = 2;
    // Modeless shows the last stored; step onto Gamma by name.
    f->leptetes(-10);
    // Of the names Gamma and Zéta the step of -10 lands on the first, and the key proves that the
    // delete below hits the partner with the three employees.
    EXPECT_EQ(f->logic().key(), pid);
    rec.clear();
    // The answer has to be waiting before torles() is called, since the question is asked inside
    // that call.
    rec.answer_next(ui::id_yes);
    f->torles();
    EXPECT_TRUE(rec.saw(QStringLiteral("Töröltem a kijelölt partnert és a hozzá kapcsolódó 3 darab dolgozót.")));
    EXPECT_TRUE(rec.statuses().contains(msg_unknown_id));
    EXPECT_EQ(f->logic().opartner.value(QStringLiteral("nev")).toString(), QStringLiteral("Zéta Bt."));
    // Counted over the whole table: the three employees belonged to the deleted partner and Zéta
    // never had one.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM partnerdolgozo")), 0);
    qaltin::testing::expect_no_orphans(registry_db());
}

TEST_F(PartnerRegister, PartnerNamedByANetworkIsNotDeleted)
{
    const qint64 pid = make_partner(QStringLiteral("Delta"), {QStringLiteral("Ügyintéző")});
    {
        // The network row names the partner in pid_tulaj, and this reference is what must hold up
        // the delete. The handle is gone at the end of the block, before the window opens.
        auto db = registry_db();
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO halozat (pid_tulaj) VALUES (?)"), {pid}));
    }
    auto f = open(QStringLiteral("MODCEG"), pid);
    rec.clear();
    // A "yes" is ready, so even a confirmed delete has to be stopped by the network's reference.
    rec.answer_next(ui::id_yes);
    // The delete button is disabled in a MODCEG window, so the rule is tried on the logic
    // directly, with the window's worker handed over.
    f->logic().remove(f->worker());
    // The message counts the rows that refer to the partner: one network here.
    EXPECT_TRUE(rec.saw(QStringLiteral("hálózat: 1")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM partner WHERE partnerid = ?"), {pid}), 1);
    qaltin::testing::expect_no_orphans(registry_db());
}

TEST_F(PartnerRegister, SteppingStopsAtTheEnds)
{
    // Stored in the order B, A, C so that the order of names differs from that of storing. From A
    // a step of 1 must give B; by order of storing it would give C.
    make_partner(QStringLiteral("B"), {});
    make_partner(QStringLiteral("A"), {});
    make_partner(QStringLiteral("C"), {});
    auto f = open();
    EXPECT_EQ(f->logic().opartner.value(QStringLiteral("nev")).toString(), QStringLiteral("C"));
    f->leptetes(-10);
    EXPECT_EQ(f->logic().opartner.value(QStringLiteral("nev")).toString(), QStringLiteral("A"));
    // The status list is compared as a whole, so only the status of the next step may be in it.
    rec.clear();
    f->leptetes(-1);
    EXPECT_EQ(rec.statuses(), QStringList{msg_at_first});
    EXPECT_EQ(f->logic().opartner.value(QStringLiteral("nev")).toString(), QStringLiteral("A"));
    f->leptetes(1);
    EXPECT_EQ(f->logic().opartner.value(QStringLiteral("nev")).toString(), QStringLiteral("B"));
    // Ten steps from B go past the end and stop on C, the last name, so the single step after it
    // has nowhere to go.
    f->leptetes(10);
    rec.clear();
    f->leptetes(1);
    EXPECT_EQ(rec.statuses(), QStringList{msg_at_last});
}

TEST_F(PartnerRegister, ModalCallsAnswerTheSavedKey)
{
    // The window is a temporary that closes unsaved at the end of this statement; its answer is 0.
    EXPECT_EQ(open(QStringLiteral("NEWCEG"))->win_return(), 0);
    // An id that is not stored shows an empty partner; saving it makes a new one.
    auto f = open(QStringLiteral("MODCEG"), 999);
    // Key 0 marks a partner not yet stored, which is why the save below inserts one instead of
    // updating 999.
    EXPECT_EQ(f->logic().key(), 0);
    fill_required(*f, QStringLiteral("Új"));
    f->adatmentes();
    EXPECT_GT(f->win_return(), 0);
    register_register_forms();
    EXPECT_TRUE(shell::form_registry::instance().has(QStringLiteral("qev_partner")));
    EXPECT_TRUE(shell::form_registry::instance().has(QStringLiteral("qev_berendezes")));
}

TEST_F(PartnerRegister, FailedSaveLeavesNoPartialRowsAndTheFormIntact)
{
    auto f = open(QStringLiteral("NEWCEG"));
    fill_required(*f, QStringLiteral("Epszilon"));
    name_employee(*f, f->uj_dolgozo(), QStringLiteral("Első"));
    name_employee(*f, f->uj_dolgozo(), QStringLiteral("Második"));
    auto db = registry_db();
    // The trigger lets the partner and "Első" through and stops only "Második". RAISE(ABORT)
    // undoes just its own statement, so rows written before it disappear only if the save rolls
    // back its whole transaction.
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TRIGGER no_second BEFORE INSERT ON partnerdolgozo WHEN NEW.nev = 'Második' "
                                       "BEGIN SELECT RAISE(ABORT, 'nem írható'); END")));
    rec.clear();
    f->adatmentes();
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem sikerült elmenteni a dolgozó adatait")));
    EXPECT_EQ(f->win_return(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM partner")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM partnerdolgozo")), 0);
    // The key must be 0 again. With a key kept from the undone insert, the next save would take
    // the partner for a stored one.
    EXPECT_EQ(f->logic().key(), 0);
    // Both employees still carry negative keys, so the next save sees them as new and inserts
    // them.
    auto temp = f->logic().work_db().exec(QStringLiteral("SELECT count(*) FROM tmpdolgozo WHERE dolgozoid < 0"));
    ASSERT_TRUE(temp && temp->next());
    EXPECT_EQ(temp->value(0).toInt(), 2);

    // With the obstacle gone the same window is saved again without retyping anything.
    ASSERT_TRUE(db.exec(QStringLiteral("DROP TRIGGER no_second")));
    f->adatmentes();
    EXPECT_GT(f->win_return(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM partnerdolgozo")), 2);
}

// Every statement of the save succeeds but the commit is refused (here by a deferred
// constraint, as a full disk or another program's lock would refuse it): the save says
// so, the file is unchanged, the form keeps what was typed, and the next save lands.
TEST_F(PartnerRegister, RefusedCommitKeepsTheFileAndTheForm)
{
    auto f = open(QStringLiteral("NEWCEG"));
    fill_required(*f, QStringLiteral("Epszilon"));
    name_employee(*f, f->uj_dolgozo(), QStringLiteral("Első"));
    auto db = registry_db();
    // SQLite keeps this switch per connection and ignores it inside a transaction. It is therefore
    // set before the save, and it works only because the window saves through the same connection.
    ASSERT_TRUE(db.exec(QStringLiteral("PRAGMA foreign_keys = ON")));
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE commit_guard (id INTEGER PRIMARY KEY)")));
    // A deferred reference is checked at COMMIT and not at the INSERT, so the statements of the
    // save all succeed first.
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE commit_probe (gid INTEGER REFERENCES commit_guard (id) "
                                       "DEFERRABLE INITIALLY DEFERRED)")));
    // Each new partner adds a probe row pointing at -1, which the empty commit_guard does not
    // hold. The insert passes, then the commit fails on the open reference.
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TRIGGER refuse_commit AFTER INSERT ON partner "
                                       "BEGIN INSERT INTO commit_probe VALUES (-1); END")));
    rec.clear();
    f->adatmentes();
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem sikerült elmenteni a partner adatait")));
    EXPECT_EQ(f->win_return(), 0);
    // SQLite leaves the transaction open when a deferred constraint refuses the commit, so the
    // save has to roll it back itself; otherwise the connection would still be inside it here.
    EXPECT_FALSE(db.in_transaction());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM partner")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM partnerdolgozo")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM commit_probe")), 0);
    EXPECT_EQ(f->logic().key(), 0);
    auto temp = f->logic().work_db().exec(QStringLiteral("SELECT count(*) FROM tmpdolgozo WHERE dolgozoid < 0"));
    ASSERT_TRUE(temp && temp->next());
    EXPECT_EQ(temp->value(0).toInt(), 1);

    // Dropping the trigger is enough: the two helper tables stay, but nothing writes to them any
    // more.
    ASSERT_TRUE(db.exec(QStringLiteral("DROP TRIGGER refuse_commit")));
    f->adatmentes();
    EXPECT_GT(f->win_return(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM partner")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM partnerdolgozo")), 1);
}

// The registry file removed, or replaced by another of the same name, while the window
// holds its connection: the save would go into the file no name leads to any more. It says
// so with the file's name and what to do, nothing is written anywhere (the removed file is
// not laid down again, the other one keeps its bytes), and the form keeps what was typed.
TEST_F(PartnerRegister, SaveIntoARegistryFileRemovedOrReplacedWhileOpenIsRefusedAndTold)
{
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        const QString data_dir = dir.path() + QStringLiteral("/data");
        // Made absolute because the message is compared whole and quotes the file by its full
        // path.
        const QString path = QFileInfo(db::container_path(data_dir, QStringLiteral("qorqev"))).absoluteFilePath();
        {
            auto f = open(QStringLiteral("NEWCEG"));
            fill_required(*f, QStringLiteral("Epszilon"));
            name_employee(*f, f->uj_dolgozo(), QStringLiteral("Első"));
            // Copied before anything is saved, so it holds no partner. It takes the registry's
            // place in the "replaced" case and is put back after the "removed" one.
            const QString copy = dir.file(QStringLiteral("masik.db"));
            ASSERT_TRUE(QFile::copy(path, copy));
            const QStringList files_before = QDir(data_dir).entryList(QDir::Files);
            // std::rename() takes the place of an existing file on POSIX systems, where
            // QFile::rename() would refuse. The open connection stays with the old file, which no
            // longer has a name.
            if (replaced)
                ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
            else
                ASSERT_TRUE(QFile::remove(path));
            // Read after the exchange and before the save, so any byte the save wrote into the
            // other file would show.
            const QByteArray bytes_before = replaced ? qaltin::testing::read_file(path) : QByteArray();
            rec.clear();
            f->adatmentes();
            ASSERT_FALSE(rec.messages().isEmpty());
            EXPECT_EQ(rec.messages().last().text,
                      QStringLiteral("Nem sikerült elmenteni a partner adatait\r\nAz adatbázis fájl eltűnt, amióta a program megnyitotta: ")
                          + QDir::toNativeSeparators(path)
                          + (replaced ? QStringLiteral("\nA helyén most egy másik fájl áll, abba sem írtam semmit.") : QString())
                          + QStringLiteral("\nA módosítást nem mentettem, az adatbázisba semmi nem került. Zárja be az adatbázist "
                                           "használó ablakokat, tegye vissza a fájlt (például a mentésből), majd nyissa meg újra."));
            EXPECT_EQ(f->win_return(), 0);
            EXPECT_EQ(f->logic().key(), 0);
            auto temp = f->logic().work_db().exec(QStringLiteral("SELECT count(*) FROM tmpdolgozo WHERE dolgozoid < 0"));
            ASSERT_TRUE(temp && temp->next());
            EXPECT_EQ(temp->value(0).toInt(), 1) << "the typed employee was lost";
            if (replaced) {
                EXPECT_EQ(qaltin::testing::read_file(path), bytes_before) << "the other file was changed";
                EXPECT_EQ(QDir(data_dir).entryList(QDir::Files), files_before);
                // Opened separately to read the file now standing at the path, as the window's
                // connection still belongs to the earlier one.
                auto apart = db::database::open_apart(path);
                ASSERT_TRUE(apart.ok());
                auto n = apart->exec(QStringLiteral("SELECT count(*) FROM partner"));
                ASSERT_TRUE(n && n->next());
                EXPECT_EQ(n->value(0).toInt(), 0);
            } else {
                EXPECT_FALSE(QFileInfo::exists(path)) << "the removed file was laid down again";
                // What should be left is the earlier listing less the registry file. A journal
                // made by the refused save would appear as an extra name.
                QStringList left = files_before;
                left.removeAll(QStringLiteral("qorqev.db"));
                EXPECT_EQ(QDir(data_dir).entryList(QDir::Files), left) << "a file or journal was left beside the name";
                ASSERT_TRUE(QFile::rename(copy, path));  // put back for the next case
            }
        }
        // The workspace may still hold the connection to the vanished file. It is closed after the
        // window is gone, so the next round opens the file that now bears the name.
        shell::dbc_workspace::instance().close_all();
    }
}

TEST_F(PartnerRegister, EmployeeGridWritesAnEditAtOnceAndRefusesATooLongName)
{
    auto f = open(QStringLiteral("NEWCEG"));
    const qint64 key = f->uj_dolgozo();
    auto* grid = f->findChild<QTableView*>(QStringLiteral("grd_dolgozo"));
    QAbstractItemModel* m = grid->model();
    ASSERT_EQ(m->rowCount(), 1);
    // The columns are looked up by caption, with -1 for not found, so the test does not depend on
    // their order.
    int nev = -1, dolgozoid = -1;
    for (int c = 0; c < m->columnCount(); ++c) {
        if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Dolgozó neve"))
            nev = c;
        if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Dolg.Id"))
            dolgozoid = c;
    }
    ASSERT_GE(nev, 0);
    ASSERT_GE(dolgozoid, 0);
    EXPECT_FALSE(m->flags(m->index(0, dolgozoid)) & Qt::ItemIsEditable);
    EXPECT_EQ(m->index(0, dolgozoid).data().toLongLong(), key);
    // Reads the work table behind the grid. A failed read gives "?", which cannot be mistaken for
    // an empty name.
    const auto stored_name = [&] {
        auto q = f->logic().work_db().exec(QStringLiteral("SELECT nev FROM tmpdolgozo WHERE dolgozoid = ?"), {key});
        return q && q->next() ? q->value(0).toString() : QStringLiteral("?");
    };
    EXPECT_TRUE(m->setData(m->index(0, nev), QStringLiteral("Kiss Anna")));
    EXPECT_EQ(stored_name(), QStringLiteral("Kiss Anna"));
    // Checked here because rec is not cleared afterwards: the count of 1 below must come from the
    // refused edit alone.
    EXPECT_TRUE(rec.messages().isEmpty());
    // A name of 61 characters is more than the field takes: setData() answers false with one
    // message, and both the table and the grid keep "Kiss Anna".
    EXPECT_FALSE(m->setData(m->index(0, nev), QString(61, u'x')));
    EXPECT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(stored_name(), QStringLiteral("Kiss Anna"));
    EXPECT_EQ(m->index(0, nev).data().toString(), QStringLiteral("Kiss Anna"));
}
