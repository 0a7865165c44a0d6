// The parcel-locker list as a person uses it: the default provider's lockers in postcode
// order, their delete one by one and then the emptied header's, which closes the window;
// "Select" through the form registry answering the picked id; a wizard-less close.

#include "../qav_list_support.h"
#include "qav_form_support.h"

#include "postal/base/forms/qav_list_window.h"
#include "postal/forms/postal_forms.h"
#include "postal/lists/forms/qav_element_list_forms.h"

#include "shell/form_registry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::picture;
using qaltin::testing::qav_program;
using qaltin::testing::when_modal;

namespace {

// Seeds one provider with a single network header (category '1', type '7') and two lockers under
// it. The members are initialised in the order they are declared, and the later ones use the
// earlier: locker() reads h and megye, so l1 and l2 have to stay below both.
struct locker_forms : qav_program {
    qint64 ceg = company(QStringLiteral("Posta Kft."), 1);
    qint64 h = put("halozat", {{"id_ceg", ceg}, {"kod_hsztip", "1"}, {"kod_heltip", "7"}});
    qint64 megye = count(QStringLiteral("SELECT min(megyeid) FROM megye"));
    qint64 l1 = locker("6720", QStringLiteral("Kossuth utca 2."));
    // The locker written second has the lower postcode, so a list in postcode order (1011, 6720)
    // differs from one in order of writing, and the row checks can tell the two apart.
    qint64 l2 = locker("1011", QStringLiteral("Fő utca 1."));
    locker_forms()
    {
        register_forms();
        ctx.radioenv.qav_defszolgaltatocegid = int(ceg);
    }
    // Writes the postcode, then the address, then the locker, because each row carries the id of
    // the one before. Each locker gets an address row of its own, so deleting both must also empty
    // cim. The answer is the id of the locker row, which is what the picker returns.
    qint64 locker(const char* postcode, const QString& street) const
    {
        const qint64 pc = put("irszam", {{"irszam", postcode}, {"varos", QStringLiteral("Tesztváros")}, {"id_megye", megye}, {"id_orszag", 2000}});
        const qint64 cim = put("cim", {{"id_irszam", pc}, {"uhsz", street}});
        return put("hal_csomagautomata", {{"id_halozat", h}, {"id_cim", cim}, {"akadmentes", true}});
    }
    // Builds the header by hand from the seeded ids instead of reading it from the database; the
    // two texts are what the window shows in its provider and type boxes.
    qav_element_header header() const
    {
        return {int(h), int(ceg), QStringLiteral("Posta Kft."), QStringLiteral("1"), QStringLiteral("Egyetemes postai szolgáltatás")};
    }
};

TEST(qav_hal_csomagautomata_list, lockers_deleted_then_the_header_closes_the_window)
{
    locker_forms t;
    // The recorder is given id_yes as its answer, since both delete questions must be agreed to
    // for the rows to go.
    ui::message_recorder rec(ui::id_yes);
    qav_list_window w(qav_element_list_def(qav_hal_csomagautomata_words(), t.header()),
                      {qav_mode_normal, int(t.ceg), QStringLiteral("1"), QStringLiteral("7")});
    ASSERT_FALSE(w.kileptetes());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Csomagautomata-adatok megtekintése, karbantartása"));
    ASSERT_EQ(w.model()->rowCount(), 2);
    EXPECT_EQ(w.list().value_at(0, QStringLiteral("irszam")).toString(), QStringLiteral("1011"));
    EXPECT_EQ(w.list().value_at(1, QStringLiteral("uhsz")).toString(), QStringLiteral("Kossuth utca 2."));
    EXPECT_EQ(w.findChild<QPushButton*>(QStringLiteral("pb_new"))->text(), QStringLiteral("Új csomagautomata"));
    w.show();
    picture(&w, QStringLiteral("qav_hal_csomagautomata_list"));

    // Row 0 is the 1011 locker. The second delete below comes without another go_to_position, so
    // it relies on the window standing on the remaining row after the first.
    w.list().go_to_position(0);
    EXPECT_TRUE(w.delete_currentrecord());
    EXPECT_TRUE(rec.saw(QStringLiteral("Biztosan törölni szeretnéd ezt az automatát a hálózatból?")));
    EXPECT_EQ(w.model()->rowCount(), 1);
    EXPECT_TRUE(w.delete_currentrecord());
    EXPECT_EQ(w.model()->rowCount(), 0);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_csomagautomata")), 0);
    // The addresses must go with their lockers; a delete that removed only the hal_csomagautomata
    // rows would still leave two here.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM cim")), 0);
    qaltin::testing::expect_no_orphans(t.db);
    // The emptied list offers its header.
    EXPECT_TRUE(w.delete_currentrecord());
    // The same call now asks about the header, because no locker is left to delete; a yes removes
    // the halozat row and hides the window.
    EXPECT_TRUE(rec.saw(QStringLiteral("Megerősíti, hogy törölni szeretné a jelengi szolgáltatás típust a cég hálózati elemei közül?")));
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM halozat")), 0);
    qaltin::testing::expect_no_orphans(t.db);
    EXPECT_FALSE(w.isVisible());
}

TEST(qav_hal_csomagautomata_list, select_through_the_registry_answers_the_picked_id)
{
    locker_forms t;
    ui::message_recorder rec;
    // Armed before the registry call, because that call does not return until the modal window
    // closes; the checks and the click run from the event loop inside it.
    when_modal([](QWidget* m) {
        EXPECT_EQ(m->windowTitle(), QStringLiteral("Csomagautomata kiválasztása"));
        auto* w = static_cast<qav_list_window*>(m);
        EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("pb_new"))->isHidden());
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("tb_oceg_szolgaltato_cegnev"))->text(), QStringLiteral("Posta Kft."));
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("tb_ohalszolgtip_tipus"))->text(), QStringLiteral("Egyetemes postai szolgáltatás"));
        picture(w, QStringLiteral("qav_hal_csomagautomata_select"));
        // Row 1 in postcode order is the 6720 locker, so the answer expected below is l1 although
        // it was written first.
        w->list().go_to_position(1);
        w->findChild<QPushButton*>(QStringLiteral("pb_select_recordid"))->click();
    });
    const auto answer = shell::form_registry::instance().call(QStringLiteral("qav_hal_csomagautomata_list"), nullptr,
                                                              {qav_mode_select, int(t.ceg), QStringLiteral("1")});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->toLongLong(), t.l1);
    // Another category has no header: told, nothing chosen.
    const auto none = shell::form_registry::instance().call(QStringLiteral("qav_hal_csomagautomata_list"), nullptr,
                                                            {qav_mode_select, int(t.ceg), QStringLiteral("2")});
    // The call itself succeeds and carries 0, so a caller tells "nothing chosen" by the value and
    // not by an empty answer. No when_modal is armed, as no picker comes up.
    ASSERT_TRUE(none);
    EXPECT_EQ(none->toInt(), 0);
    EXPECT_TRUE(rec.saw(QStringLiteral("ezért választási lehetőség sincs.")));
}

}  // namespace
