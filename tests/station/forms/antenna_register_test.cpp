// The antenna register: saves with pattern keys from the counter, shared slots stored once,
// copies that own their patterns, the point editor's checks, and deletes that re-point every
// user of the antenna.

#include "antenna_fixture.h"

#include <QLineEdit>
#include <QPushButton>

using namespace antenna_testing;

// Fills pattern slots, saves, and compares the id a slot holds, the points in the work table and
// the rows in the database. A pattern not yet saved goes by a negative temporary id, -3 for the
// horizontal slot; saving replaces it with a key from the counter, so the tests ask for the slot
// id again after a save. Answers and picks are supplied before the call that will ask for them.
TEST_F(AntennaRegister, NewAntennaDrawsOneKeyPerPatternAndStoresNoTemporaryId)
{
    const qint64 before = counter();
    // Steps of 10 from 0 up to and including 360 make 37 points; without the closing 360 there
    // would be 36.
    reg().add_rows(slot_hor, rows_every(10, 360));
    ASSERT_EQ(reg().slot_id(slot_hor), -3);
    const qint64 id = save_new(QStringLiteral("ANT"), QStringLiteral("T1"));
    ASSERT_GT(id, 0);
    const qint64 key = counter();
    EXPECT_EQ(key, before + 1);
    EXPECT_EQ(reg().slot_id(slot_hor), key);
    EXPECT_EQ(scalar(QStringLiteral("SELECT irkarid_hor FROM antenna WHERE antid = ?"), {id}), key);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antennairkar WHERE irkarid = ?"), {key}), 37);
    // Neither the point table nor one of the five pattern columns of the antenna may keep a
    // negative id, which belongs to the work table.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antennairkar WHERE irkarid < 0")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antenna WHERE irkarid_hor < 0 OR irkarid_ver < 0 OR "
                                    "irkarid_cross < 0 OR irkarid_vahor < 0 OR irkarid_vaver < 0")),
              0);
    // The work rows now carry the key.
    EXPECT_EQ(reg().points(key)->size(), 37);
    EXPECT_TRUE(reg().points(-3)->isEmpty());
}

TEST_F(AntennaRegister, HorizontalAndVerticalSharingOnePatternAreStoredOnce)
{
    const qint64 before = counter();
    reg().add_rows(slot_hor, rows_every(10, 360));
    reg().set_slot_id(slot_ver, -3);  // both slots name the one new pattern
    const qint64 id = save_new(QStringLiteral("ANT"), QStringLiteral("T1"));
    // Both slots held -3, so saving has to turn one temporary id into one key. A key for each slot
    // would give before + 2 and 74 stored rows instead of 37.
    EXPECT_EQ(counter(), before + 1);
    EXPECT_EQ(reg().slot_id(slot_ver), reg().slot_id(slot_hor));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antennairkar")), 37);

    // Read back: the shared rows appear once, in the horizontal colour.
    reg().read(id);
    const QList<antenna_point> all = *reg().all_points();
    EXPECT_EQ(all.size(), 37);
    for (const antenna_point& p : all)
        EXPECT_EQ(p.rgbhatter, antenna_slots()[slot_hor].rgb);

    // Saving again writes no second copy; the vertical slot taken over by bar 6 keeps it.
    reg().clear_slot(slot_ver);
    EXPECT_EQ(reg().all_points()->size(), 37);  // the horizontal slot still holds them
    ASSERT_TRUE(reg().same_as_other_plane(slot_ver));
    EXPECT_TRUE(reg().save(form->worker()));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antennairkar")), 37);
    EXPECT_EQ(counter(), before + 1);
}

TEST_F(AntennaRegister, SavingAStoredPatternUpdatesChangedAndDeletesDroppedPoints)
{
    reg().add_rows(slot_hor, {{0, 0}, {90, 10}, {180, 20}, {270, 10}});
    const qint64 id = save_new(QStringLiteral("ANT"), QStringLiteral("T1"));
    const qint64 key = reg().slot_id(slot_hor);
    // The indexes below count on the order of the directions: p[1] is the point at 90 degrees and
    // p[3] the one at 270.
    const QList<antenna_point> p = *reg().points(key);
    ASSERT_TRUE(reg().edit_attenuation(p[1].rid, QStringLiteral("12,5")));
    // The row is taken out of the work table behind the register's back, so the save has to find
    // the missing point by itself: 4 stored rows become 3.
    const auto deleted = reg().work().exec(QStringLiteral("DELETE FROM tmpscxantirkar WHERE rid = ?"), {p[3].rid});
    ASSERT_TRUE(deleted.ok()) << deleted.error().toStdString();
    ASSERT_TRUE(reg().save(form->worker()));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antennairkar WHERE irkarid = ?"), {key}), 3);
    auto q = db().exec(QStringLiteral("SELECT csill FROM antennairkar WHERE irkarid = ? AND irany = 90"), {key});
    ASSERT_TRUE(q && q->next());
    EXPECT_DOUBLE_EQ(q->value(0).toDouble(), 12.5);
    EXPECT_EQ(reg().key(), id);
}

TEST_F(AntennaRegister, CopyAsNewOwnsItsPatternsAndSharedEditsAreAnnounced)
{
    reg().add_rows(slot_hor, rows_every(90, 270));
    const qint64 original = save_new(QStringLiteral("ANT"), QStringLiteral("T1"));
    const qint64 key = reg().slot_id(slot_hor);

    form->uj_adatlap(true);
    // The copy has no key of its own yet and its type is blank. Its horizontal pattern sits under
    // -3 again, so a change to the points cannot reach the rows stored under the original's key.
    EXPECT_EQ(reg().key(), 0);
    EXPECT_TRUE(field_text(reg().oantenna, QStringLiteral("tipus")).isEmpty());
    ASSERT_EQ(reg().slot_id(slot_hor), -3);
    // With false as the last argument the point at 90 is set without its mirror at 270.
    ASSERT_TRUE(reg().set_point(3, QStringLiteral("90"), QStringLiteral("33"), false));
    const qint64 copy = save_new(QStringLiteral("ANT"), QStringLiteral("T2"));
    ASSERT_GT(copy, original);
    const qint64 copy_key = reg().slot_id(slot_hor);
    EXPECT_NE(copy_key, key);
    EXPECT_EQ(scalar(QStringLiteral("SELECT csill FROM antennairkar WHERE irkarid = ? AND irany = 90"), {key}), 9);
    EXPECT_EQ(scalar(QStringLiteral("SELECT csill FROM antennairkar WHERE irkarid = ? AND irany = 90"), {copy_key}), 33);

    // A pattern named by another antenna: the change is announced, and No keeps both as they are.
    reg().read(original);
    // The database is changed directly, after the register has read the original, so that two
    // antennas name one key. The save then has to learn of the second user from the database.
    const auto shared = db().exec(QStringLiteral("UPDATE antenna SET irkarid_hor = ? WHERE antid = ?"), {key, copy});
    ASSERT_TRUE(shared.ok()) << shared.error().toStdString();
    ASSERT_TRUE(reg().set_point(3, QStringLiteral("90"), QStringLiteral("44"), false));
    rec.clear();
    rec.answer_next(ui::id_no);
    EXPECT_FALSE(reg().save(form->worker()));
    EXPECT_TRUE(rec.saw(QStringLiteral("azonosítójú iránykarakterisztikát még 1 másik antenna is használja")));
    // No stops the save: the work row already holds 44, the stored one keeps 9.
    EXPECT_EQ(scalar(QStringLiteral("SELECT csill FROM antennairkar WHERE irkarid = ? AND irany = 90"), {key}), 9);
}

TEST_F(AntennaRegister, PointEditorMirrorsAndChecksItsInput)
{
    struct entry {
        int view;
        const char* irany;
        const char* csill;
        bool accepted;
    };
    // The entries act on one slot in turn. The first gives 30 and its mirror 360 - 30 = 330, the
    // second gives 180, which is its own mirror, and the third replaces the value of the first
    // pair, which leaves three points. The refused ones cover a direction of 360, a negative one,
    // text in either field, an attenuation of 1000 and the views 1 and 2.
    const entry cases[] = {
        {3, "30", "3", true},   {3, "180", "4", true},    {3, "30", "5", true},  // overwrites 30 and 330
        {3, "360", "1", false}, {3, "-1", "1", false},    {3, "abc", "1", false}, {3, "10", "x", false},
        {3, "10", "1000", false}, {1, "10", "1", false},  {2, "10", "1", false},
    };
    for (const entry& e : cases) {
        SCOPED_TRACE(std::string(e.irany) + " / " + e.csill);
        rec.clear();
        EXPECT_EQ(reg().set_point(e.view, QString::fromLatin1(e.irany), QString::fromLatin1(e.csill), true), e.accepted);
        EXPECT_EQ(rec.messages().isEmpty(), e.accepted);
    }
    EXPECT_EQ(reg().slot_id(slot_hor), -3);
    const QList<antenna_point> p = *reg().points(-3);
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(p[0].irany, 30);
    EXPECT_EQ(p[0].csill, 5);
    EXPECT_EQ(p[1].irany, 180);
    EXPECT_EQ(p[2].irany, 330);
    EXPECT_EQ(p[2].csill, 5);
    EXPECT_EQ(p[0].rgbhatter, antenna_slots()[slot_hor].rgb);
    EXPECT_TRUE(reg().points(-1)->isEmpty());
}

TEST_F(AntennaRegister, SaveRefusesMissingNameTypeAndBadPolarisation)
{
    const std::pair<QVariantMap, const char*> cases[] = {
        {{{QStringLiteral("tipus"), QStringLiteral("T")}}, "Nem lehet üres az antenna név mező!"},
        {{{QStringLiteral("nev"), QStringLiteral("N")}}, "Nem lehet üres az antenna típusa mező!"},
        {{{QStringLiteral("nev"), QStringLiteral("N")}, {QStringLiteral("tipus"), QStringLiteral("T")},
          {QStringLiteral("polar"), QStringLiteral("X")}},
         "Helytelenül megadott antenna polarizáció!"},
    };
    for (const auto& [fields, text] : cases) {
        // A new record for each case keeps the fields of the last one from filling the gap that
        // the next is about.
        reg().new_record();
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            reg().oantenna.insert(it.key(), it.value());
        rec.clear();
        EXPECT_FALSE(reg().save(form->worker()));
        EXPECT_TRUE(rec.saw(QString::fromUtf8(text))) << text;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antenna")), 0);
    // Name and type are still there from the last case, and the polarisation is replaced below, so
    // the missing right is what remains to be refused.
    form->worker().jog = 0;
    reg().oantenna.insert(QStringLiteral("polar"), QStringLiteral("V"));
    rec.clear();
    EXPECT_FALSE(reg().save(form->worker()));
    EXPECT_TRUE(rec.saw(msg_no_right_modify));
}

TEST_F(AntennaRegister, DeleteRepointsCellsCoordinationRecordsAndEquipmentTypes)
{
    // The deleted antenna's own pattern goes with it; the one it shares with the other stays.
    reg().add_rows(slot_hor, rows_every(90, 270));
    const qint64 keep = save_new(QStringLiteral("AAA"), QStringLiteral("T"));
    const qint64 shared = reg().slot_id(slot_hor);
    reg().new_record();
    reg().add_rows(slot_hor, rows_every(120, 240));
    // The picker is replaced by a function that answers at once with the antenna whose pattern is
    // wanted; assign_pattern then puts that antenna's key in the slot instead of copying the
    // points.
    form->set_pick_list([keep](const pick_request&) { return keep; });
    ASSERT_TRUE(reg().assign_pattern(slot_vahor));  // the other's horizontal pattern
    ASSERT_EQ(reg().slot_id(slot_vahor), shared);
    const qint64 old = save_new(QStringLiteral("BBB"), QStringLiteral("T"));
    // The own pattern has the 3 points 0, 120 and 240, the shared one the 4 points 0, 90, 180 and
    // 270; the counts at the end expect 0 and 4.
    const qint64 own = reg().slot_id(slot_hor);
    ASSERT_GT(own, shared);
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO site (siteid) VALUES (1)")));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO cella (siteid, antid) VALUES (1, ?)"), {old}));
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO koordall (koordallid, antid) VALUES (1, ?)"), {old}));
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO berendezes (tipus, antid) VALUES ('B1', ?)"), {old}));

    // The antenna itself as its replacement is refused and changes nothing.
    form->set_pick_list([old](const pick_request&) { return old; });
    rec.clear();
    rec.answer_next(ui::id_yes);
    rec.answer_next(ui::id_yes);
    form->delete_currentrecord();
    ASSERT_GE(rec.messages().size(), 3);
    // 3 cells, 1 coordination record and 1 equipment type make the 5 records the second message
    // speaks of.
    EXPECT_TRUE(rec.messages()[1].text.startsWith(QStringLiteral("Az antennát eddig 5 darab rekordhoz csatoltad.")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antenna WHERE antid = ?"), {old}), 1);
    qaltin::testing::expect_no_orphans(db());

    form->set_pick_list([keep](const pick_request&) { return keep; });
    rec.answer_next(ui::id_yes);
    rec.answer_next(ui::id_yes);
    form->delete_currentrecord();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antenna WHERE antid = ?"), {old}), 0);
    for (const char* table : {"cella", "koordall", "berendezes"}) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE antid = ?").arg(QLatin1String(table)), {old}), 0) << table;
        // Zero rows for the old id could also mean that the rows were deleted, so each table must
        // have some under the replacement as well.
        EXPECT_GT(scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE antid = ?").arg(QLatin1String(table)), {keep}), 0) << table;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antennairkar WHERE irkarid = ?"), {own}), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antennairkar WHERE irkarid = ?"), {shared}), 4);
    qaltin::testing::expect_no_orphans(db());
    EXPECT_EQ(reg().key(), keep);  // the last antenna in name order is shown
}

TEST_F(AntennaRegister, SlotMenuAssignsCopiesAndReleasesPatterns)
{
    reg().add_rows(slot_hor, rows_every(90, 270));
    const qint64 source = save_new(QStringLiteral("SRC"), QStringLiteral("T"));
    const qint64 key = reg().slot_id(slot_hor);
    reg().new_record();
    form->set_pick_list([source](const pick_request&) { return source; });

    // Assigning shares: the slot takes the stored key itself. Importing copies: the same four
    // points arrive under the temporary id -3, apart from the stored pattern.
    ASSERT_TRUE(reg().assign_pattern(slot_vahor));
    EXPECT_EQ(reg().slot_id(slot_vahor), key);
    ASSERT_TRUE(reg().import_pattern(slot_hor));
    EXPECT_EQ(reg().slot_id(slot_hor), -3);
    EXPECT_EQ(reg().points(-3)->size(), 4);
    EXPECT_FALSE(reg().other_plane_available(slot_hor));  // the vertical slot is empty
    reg().clear_slot(slot_vahor);
    // No other slot names the key, so releasing this one removes its work rows. The imported copy
    // has its own id and keeps its 4 points.
    EXPECT_TRUE(reg().points(key)->isEmpty());
    EXPECT_EQ(reg().points(-3)->size(), 4);
}

TEST_F(AntennaRegister, ModalCallsAnswerTheSavedAntenna)
{
    const qint64 id = save_new(QStringLiteral("ANT"), QStringLiteral("T1"));
    // An id as the third argument opens that antenna for editing, and the caller gets the id back
    // after saving. Delete and print are switched off in this mode.
    qev_antenna mod(nullptr, QStringLiteral("MODANT"), id);
    EXPECT_TRUE(mod.windowTitle().endsWith(QStringLiteral("   Szerkesztés, megtekintés!!!")));
    EXPECT_FALSE(mod.findChild<QToolButton*>(QStringLiteral("pb_torol"))->isEnabled());
    EXPECT_FALSE(mod.findChild<QToolButton*>(QStringLiteral("pb_nyomtat"))->isEnabled());
    EXPECT_EQ(mod.findChild<QLineEdit*>(QStringLiteral("nev"))->text(), QStringLiteral("ANT"));
    mod.adatmentes();
    EXPECT_EQ(mod.win_return(), id);

    // Without an id the window starts a new antenna, and the answer after saving is the id it was
    // stored under, higher than the earlier one.
    qev_antenna add(nullptr, QStringLiteral("NEWANT"));
    EXPECT_TRUE(add.windowTitle().endsWith(QStringLiteral("   Új felvitel!!!")));
    add.findChild<QLineEdit*>(QStringLiteral("nev"))->setText(QStringLiteral("NEW"));
    add.findChild<QLineEdit*>(QStringLiteral("tipus"))->setText(QStringLiteral("T"));
    add.adatmentes();
    EXPECT_GT(add.win_return(), id);
}

TEST_F(AntennaRegister, TableEditWithoutRightsOpensNothing)
{
    // The right is withdrawn after the window has been built, so the menu call has to look at the
    // worker at the time it runs.
    form->worker().jog = 0;
    rec.clear();
    form->tool_table_edit(false);
    EXPECT_TRUE(rec.saw(msg_no_right_modify));
}

TEST_F(AntennaRegister, PrintNeedsAStoredAntenna)
{
    form->uj_adatlap(false);
    rec.clear();
    form->nyomtatas(true);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Figyelem!"));
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("Nincs megadva, hogy melyik antenna adatlapot")));
}

// Stepping follows the name, then the type; antennas of one name and type by their id.
TEST_F(AntennaRegister, SteppingFollowsNameThenType)
{
    const QList<std::pair<const char*, const char*>> stored{{"YAGI", "Y-9"}, {"DIPOL", "D-2"}, {"YAGI", "Y-1"},
                                                            {"DIPOL", "D-1"}, {"YAGI", "Y-1"}};
    QList<qint64> ids;
    for (const auto& [nev, tipus] : stored) {
        reg().new_record();
        ids.append(save_new(QString::fromLatin1(nev), QString::fromLatin1(tipus)));
    }
    // D-1, D-2, then the two Y-1 in the order they were stored, then Y-9.
    const QList<qint64> expected{ids[3], ids[1], ids[2], ids[4], ids[0]};
    // The long step goes past the start of the five antennas and ends on the first, which gives
    // the walk a known beginning.
    reg().step(-10);
    QList<qint64> walked{reg().key()};
    for (int i = 0; i < 4; ++i) {
        reg().step(1);
        walked.append(reg().key());
    }
    EXPECT_EQ(walked, expected);
    rec.clear();
    reg().step(1);
    EXPECT_EQ(rec.statuses(), QStringList{msg_at_last});
    // The first step back must give expected[3]; had the refused step moved away from the last
    // antenna, this would fail.
    for (int i = 3; i >= 0; --i) {
        reg().step(-1);
        EXPECT_EQ(reg().key(), expected[i]) << i;
    }
    reg().step(10);
    EXPECT_EQ(reg().key(), ids[0]);
}

// The tool menu's file choosers: each asks for its kind of file with the label, the button
// and the title of its bar; no choice reads nothing, a chosen file is read into the window.
TEST_F(AntennaRegister, ToolMenuFileChoosersSayWhatTheyOpen)
{
    QList<ui::file_request> asked;
    QString answer;
    // The function holds answer by reference, so a name assigned to it later is what the next call
    // returns; until then the empty answer means that nothing was chosen.
    form->set_file_chooser([&](const ui::file_request& r) {
        asked.append(r);
        return answer;
    });
    form->tool_msi();
    form->tool_txt();
    form->tool_copy();
    ASSERT_EQ(asked.size(), 3);
    const struct {
        const char *ext, *label, *button, *title;
    } expected[] = {{"msi", "Beolvasandó:", "Import", ""},
                    {"txt", "TXT kar.file:", "Import", ""},
                    {"dbc", "Adatbázis:", "Nyitás", "Antenna adatokat tartalmazó adatbázis kiválasztása"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(asked[i].extension, QString::fromUtf8(expected[i].ext));
        EXPECT_EQ(asked[i].label, QString::fromUtf8(expected[i].label));
        EXPECT_EQ(asked[i].button, QString::fromUtf8(expected[i].button));
        EXPECT_EQ(asked[i].title, QString::fromUtf8(expected[i].title));
    }
    EXPECT_TRUE(reg().points(-3)->isEmpty()) << "no file chosen, nothing read";

    answer = write(QStringLiteral("c.msi"), "HORIZONTAL 2\r\n0 1.0\r\n1 2.0\r\n");
    form->tool_msi();
    EXPECT_EQ(reg().points(-3)->size(), 3);
    EXPECT_TRUE(rec.saw(QStringLiteral(" 1 darab karakterisztika beolvasása megtörtént.")));
}
