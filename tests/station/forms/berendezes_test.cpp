// The equipment register through its window: the sensitivity warnings, and a delete that
// re-points the stations and coordination records that use the type.

#include "equipment_fixture.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station;

namespace {

// The form, the message recorder rec and the database come from equipment_env. The helpers here
// drive the form's own boxes and read the tables back with SQL, so a check on stored rows does not
// lean on what the window shows.
class EquipmentRegister : public qaltin::testing::equipment_env {
protected:
    // Starts a new sheet each time, so two calls give two rows, and leaves the form standing on
    // the row just saved. The delete test relies on that: the type saved last is the one deleted.
    qint64 save_type(const QString& tipus)
    {
        form->uj_adatlap(false);
        form->findChild<QLineEdit*>(QStringLiteral("tipus"))->setText(tipus);
        form->adatmentes();
        return form->logic().key();
    }
    // Answers -1 for a failed query or an empty result, so an expected count of 0 cannot be met by
    // a statement that did not run.
    qint64 scalar(const QString& sql, const QVariantList& binds = {})
    {
        auto q = db().exec(sql, binds);
        return q && q->next() ? q->value(0).toLongLong() : -1;
    }
};

}  // namespace

TEST_F(EquipmentRegister, SensitivityWarningsAndTheTransmitterOnlyMark)
{
    // The quiet range is open at its lower end: -159.9 passes and -160 already warns. At the upper
    // end the change falls between -95 and -85. -998 lies close to the transmitter-only mark of
    // -999.9 but still warns.
    const std::pair<const char*, bool> cases[] = {{"-95", false},  {"-159.9", false}, {"-85", true}, {"-160", true},
                                                  {"-160.5", true}, {"-500", true},   {"-998", true}, {"0", true}};
    auto* box = form->findChild<number_edit*>(QStringLiteral("reclev_ber106"));
    ASSERT_NE(box, nullptr);
    for (const auto& [value, warns] : cases) {
        SCOPED_TRACE(value);
        rec.clear();
        box->setText(QString::fromLatin1(value));
        // Setting the text from code does not emit editingFinished, so the signal is sent by hand
        // to run the check.
        Q_EMIT box->editingFinished();
        EXPECT_EQ(rec.saw(msg_odd_sensitivity), warns);
        EXPECT_EQ(box->value(), QString::fromLatin1(value).toDouble());  // the value stays
    }
    // The last case, 0, left a warning in the recorder; without the clear the check for no
    // messages would fail.
    rec.clear();
    box->setText(QStringLiteral("-999.9"));
    Q_EMIT box->editingFinished();
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(form->findChild<number_edit*>(QStringLiteral("reclev_ber103"))->value(), -999.9);
    EXPECT_EQ(form->findChild<number_edit*>(QStringLiteral("reclev_min"))->value(), -999.9);
}

TEST_F(EquipmentRegister, BandwidthSetsReceiveBandwidthAndProtection)
{
    // Leaving the transmit bandwidth fills two other boxes. 12.5 is copied to the receive
    // bandwidth and gives a protection of 12.0, while 13 gives 8.0, so a wider channel does not
    // mean a higher protection.
    auto* tx = form->findChild<number_edit*>(QStringLiteral("txsavszkhz"));
    tx->setText(QStringLiteral("12.5"));
    Q_EMIT tx->editingFinished();
    EXPECT_EQ(form->findChild<number_edit*>(QStringLiteral("rxsavszkhz"))->value(), 12.5);
    EXPECT_EQ(form->findChild<number_edit*>(QStringLiteral("rxvedelem"))->value(), 12.0);
    form->uj_adatlap(false);
    tx->setText(QStringLiteral("13"));
    Q_EMIT tx->editingFinished();
    EXPECT_EQ(form->findChild<number_edit*>(QStringLiteral("rxvedelem"))->value(), 8.0);
}

TEST_F(EquipmentRegister, DeleteRepointsStationsAndCoordinationRecords)
{
    // The order matters: BBB is saved last and is therefore the current row when the delete is
    // called.
    const qint64 keep = save_type(QStringLiteral("AAA"));
    const qint64 old = save_type(QStringLiteral("BBB"));
    ASSERT_GT(keep, 0);
    ASSERT_GT(old, keep);
    // Two stations and one coordination record use the type, which makes the 3 in the message
    // checked below: the count covers both tables.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO site (berid) VALUES (?), (?)"), {old, old}));
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO koordall (koordallid, berid) VALUES (1, ?)"), {old}));

    // The row itself as its replacement is refused and changes nothing.
    form->set_pick_list([old](const pick_request&) { return old; });
    // The delete asks its questions inside the call, so both answers have to be queued before it.
    // The size is asserted first because the second message is then read by index.
    rec.clear();
    rec.answer_next(ui::id_yes);
    rec.answer_next(ui::id_yes);
    form->delete_currentrecord();
    ASSERT_GE(rec.messages().size(), 2);
    EXPECT_TRUE(rec.messages()[1].text.startsWith(QStringLiteral("A berendezés eddig 3 darab állomáshoz lett hozzárendelve.")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM berendezes WHERE berid = ?"), {old}), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM site WHERE berid = ?"), {old}), 2);
    qaltin::testing::expect_no_orphans(db());

    // The refused delete left the form on BBB, so the second attempt needs no reload, only another
    // answer from the pick list.
    form->set_pick_list([keep](const pick_request&) { return keep; });
    rec.answer_next(ui::id_yes);
    rec.answer_next(ui::id_yes);
    form->delete_currentrecord();
    // Both sides are counted: nothing may still point at the old key, and the replacement must
    // have gained exactly the two stations and the one record. Zero for the old key alone would
    // also fit rows that were deleted.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM berendezes WHERE berid = ?"), {old}), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM site WHERE berid = ?"), {old}), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM koordall WHERE berid = ?"), {old}), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM site WHERE berid = ?"), {keep}), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM koordall WHERE berid = ?"), {keep}), 1);
    qaltin::testing::expect_no_orphans(db());
    // After the delete the form stands on the replacement row.
    EXPECT_EQ(form->logic().key(), keep);
}

TEST_F(EquipmentRegister, EmptyTypeIsRefusedAndModberAnswersTheKey)
{
    // A save with an empty type must write nothing, hence the count of 0 before the first valid
    // save.
    rec.clear();
    form->adatmentes();
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem lehet üresen a berendezés típus mező!")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM berendezes")), 0);
    const qint64 id = save_type(QStringLiteral("XY-1"));
    // Opened in the MODBER mode with a key, the window loads that row for change, and saving it
    // hands the same key back through win_return.
    qev_berendezes mod(nullptr, QStringLiteral("MODBER"), id);
    EXPECT_TRUE(mod.windowTitle().endsWith(QStringLiteral("   Adat módosítás!!!")));
    mod.adatmentes();
    EXPECT_EQ(mod.win_return(), id);
}

TEST_F(EquipmentRegister, PrintNeedsAStoredRow)
{
    // A new sheet has no stored row behind it, so printing stops with a single message.
    form->uj_adatlap(false);
    rec.clear();
    form->nyomtatas(true);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Figyelem!"));
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("Nincs megadva, hogy melyik berendezés adatlapot")));
}
