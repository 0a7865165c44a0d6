/*
 * Checks how the settings object kornyezet and its setup table work together. The tests give an
 * object a temporary start directory, drive load, save, delete or copy, then compare the returned
 * codes, the recorded messages and the table as plain SQL sees it. Named classes keep one row per
 * setup name and move the default flag to a new one, while single-row classes overwrite their only
 * row. The alias registry is shared by the whole process, so an alias opened by hand has to be
 * closed again.
 */
#include "sibling_test_env.h"

#include "siblings/environment.h"

#include "platform/db/alias_registry.h"
#include "platform/message.h"
#include "shell/app_context.h"

#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::siblings;
using qaltin::testing::sibling_start_dir;

namespace {

// Starts from the constructed values of the class and redirects only start_dir, so the setup table
// is created and read under the temporary directory. s must live as long as the object is used for
// loads and saves.
kornyezet in_dir(const env_class& cls, const sibling_start_dir& s)
{
    kornyezet k(cls);
    k.start_dir = s.dir.path();
    return k;
}

qint64 rows(const sibling_start_dir& s, const env_class& cls)
{
    return s.value(QStringLiteral("SELECT count(*) FROM %1").arg(cls.table)).toLongLong();
}

// Filters by kind at run time, so a new named class joins the tests that loop over this list
// without being entered here.
QList<const env_class*> named_classes()
{
    QList<const env_class*> out;
    for (const env_class* c : all_env_classes())
        if (c->kind == setup_kind::named)
            out << c;
    return out;
}

// The names and flags of a named-setup table in stored order: "Alap*|alap" (* flagged).
QString setups(const sibling_start_dir& s, const env_class& cls)
{
    // The inner SELECT sorts by rowid before the names are joined, so the text shows the order in
    // which the rows were added. A flag left behind on an older row would show up as a second
    // asterisk.
    return s.value(QStringLiteral("SELECT group_concat(setupname || CASE WHEN defaultenv THEN '*' ELSE '' END, '|') "
                                  "FROM (SELECT * FROM %1 ORDER BY rowid)")
                       .arg(cls.table))
        .toString();
}

}  // namespace

// Starts without a setup table, so the load itself has to create the table and its row. An empty
// message list means that this is an ordinary path, not an error told to the user.
TEST(sibling_environment, first_load_creates_the_table_with_one_row_of_the_constructed_values)
{
    for (const env_class* cls : all_env_classes()) {
        sibling_start_dir s;
        ui::message_recorder rec;
        kornyezet k = in_dir(*cls, s);
        EXPECT_EQ(k.inic_load(), QStringLiteral("OK")) << cls->name.toStdString();
        EXPECT_EQ(rows(s, *cls), 1) << cls->name.toStdString();
        EXPECT_TRUE(rec.messages().isEmpty()) << cls->name.toStdString();
        EXPECT_FALSE(db::alias_registry::instance().is_open(cls->alias)) << "the table is open only for the load";
        const kornyezet fresh(*cls);
        for (const auto& p : cls->properties)
            EXPECT_EQ(k.value(p.name), fresh.value(p.name)) << cls->name.toStdString() << " " << p.name.toStdString();
        if (cls->kind == setup_kind::named) {
            const bool qimbra = cls == &qimbra_kornyezet_class();
            EXPECT_EQ(setups(s, *cls), qimbra ? QStringLiteral("Alapeset*") : QStringLiteral("SetDefault")) << cls->name.toStdString();
        }
        // No default points to a drive of another system: every directory is under the start directory.
        for (const auto& p : cls->properties)
            if (p.type == 'C' && p.fallback.toString().contains(u'\\')) {
                EXPECT_TRUE(p.fallback.toString().startsWith(QStringLiteral(".\\"))) << cls->name.toStdString() << " " << p.name.toStdString();
            }
    }
}

// The names are chosen to be easily confused: Alap is the beginning of qimbra's first name
// Alapeset, and alap differs from Alap only in case. A search by prefix or without regard to case
// would hit the wrong row, and the table would end up with fewer than three names.
TEST(sibling_environment, named_setups_are_found_by_their_whole_name_and_a_new_one_becomes_the_default)
{
    for (const env_class* cls : named_classes()) {
        sibling_start_dir s;
        ui::message_recorder rec;
        kornyezet k = in_dir(*cls, s);
        ASSERT_EQ(k.inic_load(), QStringLiteral("OK"));
        const QString first = k.text(QStringLiteral("setupname"));
        k.set(QStringLiteral("setupname"), QStringLiteral("Alap"));
        // Both spellings of the temporary directory are set and either is accepted after the load,
        // so the test does not depend on which one a class stores.
        k.set(QStringLiteral("tmpdir"), QStringLiteral(".\\tmp_alap\\"));
        k.set(QStringLiteral("dir_tmp"), QStringLiteral(".\\tmp_alap\\"));
        ASSERT_TRUE(k.inic_save().ok());
        k.set(QStringLiteral("setupname"), QStringLiteral("alap"));
        ASSERT_TRUE(k.inic_save().ok());
        // A save under a new name appends a row and takes the flag along. For qimbra the list
        // grows from Alapeset* to Alapeset|Alap|alap*, with one asterisk, at the end.
        EXPECT_EQ(setups(s, *cls), first + QStringLiteral("|Alap|alap*")) << cls->name.toStdString();

        kornyezet other = in_dir(*cls, s);
        EXPECT_EQ(other.inic_load(QStringLiteral("Alap")), QStringLiteral("OK")) << cls->name.toStdString();
        EXPECT_EQ(other.text(QStringLiteral("setupname")), QStringLiteral("Alap"));
        EXPECT_TRUE(other.text(QStringLiteral("tmpdir")) == u".\\tmp_alap\\" || other.text(QStringLiteral("dir_tmp")) == u".\\tmp_alap\\");
        EXPECT_EQ(other.inic_load(), QStringLiteral("OK"));
        EXPECT_EQ(other.text(QStringLiteral("setupname")), QStringLiteral("alap")) << "the flagged row is the default";
        // An unknown name has its own return code, yet the object is still filled: from the first
        // row in stored order, not from the flagged one.
        EXPECT_EQ(other.inic_load(QStringLiteral("nincs ilyen")), QStringLiteral("NemTalalt")) << cls->name.toStdString();
        EXPECT_EQ(other.text(QStringLiteral("setupname")), first) << "the first row is loaded";
        EXPECT_TRUE(rec.messages().isEmpty()) << cls->name.toStdString();
    }
}

// The table holds the cut name, so a save has to search for the cut form too. Comparing all 44
// characters with the stored text would never match, and every save would append another row.
TEST(sibling_environment, a_name_longer_than_its_field_is_stored_cut_and_found_again)
{
    for (const env_class* cls : named_classes()) {
        sibling_start_dir s;
        ui::message_recorder rec;
        kornyezet k = in_dir(*cls, s);
        const QString long_name = QStringLiteral("Nagyon hosszú beállításnév, mezőnél hosszabb");
        k.set(QStringLiteral("setupname"), long_name);
        ASSERT_TRUE(k.inic_save().ok()) << cls->name.toStdString();
        ASSERT_TRUE(k.inic_save().ok()) << cls->name.toStdString();
        const qint64 after_two = rows(s, *cls);
        ASSERT_TRUE(k.inic_save().ok()) << cls->name.toStdString();
        EXPECT_EQ(rows(s, *cls), after_two) << cls->name.toStdString() << ": a save under the long name adds no row";
        kornyezet other = in_dir(*cls, s);
        EXPECT_EQ(other.inic_load(long_name), QStringLiteral("OK")) << cls->name.toStdString();
        // The trim matters when the cut falls behind a space: a width of 28 would keep the text up
        // to the comma and the space after it, leaving 27 characters.
        EXPECT_EQ(other.text(QStringLiteral("setupname")), long_name.left(cls->property(QStringLiteral("setupname"))->width).trimmed());
    }
}

TEST(sibling_environment, single_row_save_appends_into_an_empty_table_and_overwrites_row_one_otherwise)
{
    for (const env_class* cls : all_env_classes()) {
        if (cls->kind != setup_kind::single_row)
            continue;
        sibling_start_dir s;
        ui::message_recorder rec;
        kornyezet k = in_dir(*cls, s);
        ASSERT_EQ(k.inic_load(), QStringLiteral("OK"));
        {
            // The block ends the life of this handle before the next object opens the same
            // database.
            auto db = db::database::open(s.tables(), db::database::mode::existing);
            ASSERT_TRUE(db.ok());
            ASSERT_TRUE(db->exec(QStringLiteral("DELETE FROM %1").arg(cls->table)).ok());
        }
        kornyezet blank = in_dir(*cls, s);
        // A table without rows is not treated like a missing one: the load succeeds, but gives
        // blanks instead of the constructed directories.
        ASSERT_EQ(blank.inic_load(), QStringLiteral("OK"));
        EXPECT_EQ(blank.text(QStringLiteral("datadir")), QString()) << "a table without rows loads blank values";
        EXPECT_EQ(blank.text(QStringLiteral("tmpdir")), QString());

        k.set(QStringLiteral("datadir"), QStringLiteral(".\\elso\\"));
        // k still holds the values of its own load. This save finds no row to overwrite and adds
        // one; the second must write over it, since another append would bring the count to 2.
        ASSERT_TRUE(k.inic_save().ok());
        EXPECT_EQ(rows(s, *cls), 1) << cls->name.toStdString();
        k.set(QStringLiteral("datadir"), QStringLiteral(".\\masodik\\"));
        ASSERT_TRUE(k.inic_save().ok());
        EXPECT_EQ(rows(s, *cls), 1) << cls->name.toStdString();
        EXPECT_EQ(s.value(QStringLiteral("SELECT datadir FROM %1").arg(cls->table)).toString(), QStringLiteral(".\\masodik\\"));
        EXPECT_TRUE(rec.messages().isEmpty()) << cls->name.toStdString();
    }
}

TEST(sibling_environment, a_table_open_under_its_alias_is_refused_and_nothing_is_read)
{
    for (const env_class* cls : all_env_classes()) {
        sibling_start_dir s;
        ui::message_recorder rec;
        kornyezet k = in_dir(*cls, s);
        // These values are in no table, so a load that read anything in spite of the refusal would
        // be noticed by the changed directory.
        k.set(QStringLiteral("setupname"), QStringLiteral("Saját"));
        k.set(QStringLiteral("tmpdir"), QStringLiteral(".\\sajat\\"));
        db::alias_registry::instance().open(cls->alias);
        EXPECT_EQ(k.inic_load(), QStringLiteral("ErrorInOpen")) << cls->name.toStdString();
        EXPECT_EQ(k.text(QStringLiteral("tmpdir")), QStringLiteral(".\\sajat\\")) << cls->name.toStdString();
        EXPECT_FALSE(k.inic_save().ok()) << cls->name.toStdString();
        ASSERT_EQ(rec.messages().size(), 2) << cls->name.toStdString();
        EXPECT_EQ(rec.messages()[0].code, ui::msg_warning);
        EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Hiba"));
        EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("Jelenleg az környezet változókat tartalmazó adatbázis\r\n")));
        EXPECT_TRUE(db::alias_registry::instance().is_open(cls->alias)) << "another holder's alias stays open";
        // The registry outlives this test; without the close, the alias would still count as open
        // for later users of the class.
        db::alias_registry::instance().close(cls->alias);
    }
}

TEST(sibling_environment, delete_removes_the_named_row_and_says_so_or_says_it_was_never_saved)
{
    sibling_start_dir s;
    ui::message_recorder rec;
    kornyezet k = in_dir(konyveles_kornyezet_class(), s);
    k.set(QStringLiteral("setupname"), QStringLiteral("Törlendő"));
    // No load comes first: the save creates the table by itself, with its own row and no default
    // row beside it.
    ASSERT_TRUE(k.inic_save().ok());
    ASSERT_EQ(rows(s, konyveles_kornyezet_class()), 1);
    k.setup_recdel();
    EXPECT_EQ(rows(s, konyveles_kornyezet_class()), 0);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Törölve!")));
    EXPECT_TRUE(rec.messages().isEmpty());

    // The deletion leaves the name in the object, so the same call now looks for a row that is
    // gone and quotes the name.
    k.setup_recdel();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Nincs mentve >Törlendő< névvel jegyzett környezeti beállítás!"));
    EXPECT_EQ(rec.messages()[0].timeout_ms, 8000);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Figyelem"));
}

TEST(sibling_environment, copy_from_another_instance_follows_the_class_rules)
{
    ui::message_recorder rec;
    kornyezet source = qibloz_kornyezet();
    source.set(QStringLiteral("datadir"), QStringLiteral(".\\mas\\"));
    source.set(QStringLiteral("pr_ceg_varos"), QStringLiteral("Győr"));
    // One value of the wrong type makes the whole source count as undefined. The copy is all or
    // nothing: datadir stays as constructed, although the source holds a proper text for it.
    source.set(QStringLiteral("tmpdir"), 5);  // no text
    kornyezet target = qibloz_kornyezet();
    EXPECT_FALSE(target.read_from_mem(source));
    EXPECT_EQ(target.text(QStringLiteral("datadir")), QStringLiteral(".\\dbf_qibloz\\")) << "nothing copied";
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text,
              QStringLiteral("Nincs megadva vagy nincs még definiálva\r\na kiindulási környezeti objektum!"));
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Figyelem!"));

    source.set(QStringLiteral("tmpdir"), QStringLiteral(".\\t\\"));
    EXPECT_TRUE(target.read_from_mem(source));
    EXPECT_EQ(target.text(QStringLiteral("datadir")), QStringLiteral(".\\mas\\"));
    EXPECT_EQ(target.text(QStringLiteral("pr_ceg_varos")), QStringLiteral("Győr"));

    // The programmer's class keeps its own supplier address; the city service trims its
    // directories and keeps its menu variant.
    kornyezet q1 = qodrin_kornyezet(), q2 = qodrin_kornyezet();
    q1.set(QStringLiteral("pr_ceg_varos"), QStringLiteral("Pécs"));
    q1.set(QStringLiteral("egetocomportnum"), 3);
    EXPECT_TRUE(q2.read_from_mem(q1));
    EXPECT_EQ(q2.text(QStringLiteral("pr_ceg_varos")), QString());
    EXPECT_EQ(q2.number(QStringLiteral("egetocomportnum")), 3);
    kornyezet c1 = qimbra_kornyezet(), c2 = qimbra_kornyezet();
    c1.set(QStringLiteral("dir_dbc"), QStringLiteral("  .\\c\\  "));
    c1.set(QStringLiteral("cegmenu"), QStringLiteral("MAS"));
    EXPECT_TRUE(c2.read_from_mem(c1));
    EXPECT_EQ(c2.text(QStringLiteral("dir_dbc")), QStringLiteral(".\\c\\"));
    EXPECT_EQ(c2.text(QStringLiteral("cegmenu")), QStringLiteral("QEZ"));
    EXPECT_EQ(rec.messages().size(), 1);
}

TEST(sibling_environment, city_service_constructs_flagged_and_set_default_unflags)
{
    kornyezet k = qimbra_kornyezet();
    EXPECT_TRUE(k.flag(QStringLiteral("defaultenv")));
    k.set_default();
    // Despite its name, set_default leaves defaultenv false.
    EXPECT_FALSE(k.flag(QStringLiteral("defaultenv")));
    EXPECT_FALSE(konyveles_kornyezet().flag(QStringLiteral("defaultenv")));
}

TEST(sibling_environment, an_outdated_city_service_table_is_rebuilt_with_its_rows)
{
    sibling_start_dir s;
    {
        auto db = db::database::open(s.tables());
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE env_qimbra (setupname CHAR(30), defaultenv LOGICAL, dir_dbc CHAR(250), "
                                            "ver_envdbf CHAR(10), regi CHAR(5))"))
                        .ok());
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO env_qimbra VALUES ('Régi', 1, '.\\r\\', '0.9', 'x'), ('Más', 0, '.\\m\\', '0.9', 'y')"))
                        .ok());
    }
    sibling_start_dir::reset_workspace();
    ui::message_recorder rec;
    kornyezet k = in_dir(qimbra_kornyezet_class(), s);
    EXPECT_EQ(k.inic_load(), QStringLiteral("OK"));
    EXPECT_EQ(k.text(QStringLiteral("setupname")), QStringLiteral("Régi"));
    EXPECT_EQ(k.text(QStringLiteral("dir_dbc")), QStringLiteral(".\\r\\"));
    EXPECT_EQ(k.text(QStringLiteral("dir_tmp")), QString()) << "a field the old table lacked stays blank";
    // Names and order survive the rebuild while the version text goes from 0.9 to 1.0.0. The old
    // table stays beside the new one as env_qimbra_old.
    EXPECT_EQ(s.value(QStringLiteral("SELECT group_concat(setupname || '/' || ver_envdbf, '|') FROM env_qimbra")).toString(),
              QStringLiteral("Régi/1.0.0|Más/1.0.0"));
    EXPECT_EQ(s.value(QStringLiteral("SELECT count(*) FROM env_qimbra_old")).toInt(), 2);
    // A second load finds the current structure and rebuilds nothing.
    ASSERT_TRUE(s.value(QStringLiteral("SELECT count(*) FROM env_qimbra_old")).isValid());
    EXPECT_EQ(k.inic_load(QStringLiteral("Más")), QStringLiteral("OK"));
    EXPECT_EQ(rows(s, qimbra_kornyezet_class()), 2);
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST(sibling_environment, a_port_number_wider_than_its_field_is_refused_and_the_stored_row_kept)
{
    sibling_start_dir s;
    ui::message_recorder rec;
    kornyezet k = in_dir(jarmu_kornyezet_class(), s);
    ASSERT_EQ(k.inic_load(), QStringLiteral("OK"));
    // The limit comes from the width of the table field: 12 needs two digits and env_jarmu has
    // room for one. The save must fail as a whole rather than store a cut number, so the row laid
    // down by the load keeps port 1.
    k.set(QStringLiteral("radiocpnum"), 12);  // one digit in the vehicle register's table
    const outcome saved = k.inic_save();
    EXPECT_FALSE(saved.ok());
    EXPECT_TRUE(saved.error().contains(QStringLiteral("env_jarmu"))) << saved.error().toStdString();
    EXPECT_EQ(s.value(QStringLiteral("SELECT radiocpnum FROM env_jarmu")).toInt(), 1);
    kornyezet tracking = in_dir(qibloz_kornyezet_class(), s);
    tracking.set(QStringLiteral("radiocpnum"), 12);  // two digits in the tracking table
    EXPECT_TRUE(tracking.inic_save().ok());
    EXPECT_EQ(s.value(QStringLiteral("SELECT radiocpnum FROM env_qibloz")).toInt(), 12);
}

namespace {

// Every row of the class's setup table, every field, in stored order.
QString table_text(const sibling_start_dir& s, const env_class& cls)
{
    // Mode existing is used because a snapshot must not create the database. A missing database
    // and a failed query both give an empty text, so a caller has to rule that out before
    // comparing two snapshots.
    auto db = db::database::open(s.tables(), db::database::mode::existing);
    if (!db)
        return QString();
    auto q = db->exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(cls.table));
    QStringList out;
    while (q && q->next()) {
        QStringList row;
        for (int i = 0; i < q->record().count(); ++i)
            row << q->value(i).toString();
        out << row.join(u'|');
    }
    return out.join(u'\n');
}

}  // namespace

// A save or a deletion of a setup needs the save right of the object's user, the running
// program's (every right without one): without it the table keeps every row as it was and
// the refusal gives the rights text; loading, which may lay the table down, needs none.
TEST(sibling_environment, saving_and_deleting_a_setup_need_the_save_right)
{
    for (const env_class* cls : all_env_classes()) {
        SCOPED_TRACE(cls->name.toStdString());
        for (const int jog : {0, 1}) {
            sibling_start_dir s;
            ui::message_recorder rec;
            // The context has to exist before the object is constructed, because the object takes
            // its worker from the running program's user.
            shell::app_context ctx;
            ctx.cur_user.jog = jog;
            kornyezet k = in_dir(*cls, s);
            EXPECT_EQ(k.worker.jog, jog) << "the running program's user";
            ASSERT_EQ(k.inic_load(), QStringLiteral("OK"));
            const QString before = table_text(s, *cls);
            ASSERT_FALSE(before.isEmpty());
            k.set(QStringLiteral("setupname"), QStringLiteral("Tilos"));
            k.set(QStringLiteral("tmpdir"), QStringLiteral(".\\tilos\\"));
            k.set(QStringLiteral("datadir"), QStringLiteral(".\\tilos\\"));

            const outcome saved = k.inic_save();
            EXPECT_FALSE(saved.ok());
            EXPECT_EQ(saved.error(), shell::modify_right_text);
            // write_to_dbf is also called directly, with the table opened by hand, to show that it
            // checks the right itself and does not rely on inic_save. The close is needed because
            // an alias left open would make the later inic_save fail for another reason.
            ASSERT_EQ(k.open_kornyezetdbf(), QStringLiteral("OK"));
            const outcome written = k.write_to_dbf();
            k.close_kornyezetdbf();
            EXPECT_EQ(written.error(), shell::modify_right_text);
            EXPECT_TRUE(rec.messages().isEmpty());
            // Goes back to the constructed name, under which the load stored the row of a named
            // class. The deletion has a row to find, so the message comes from the missing right.
            k.set(QStringLiteral("setupname"), kornyezet(*cls).text(QStringLiteral("setupname")));
            k.setup_recdel();
            ASSERT_EQ(rec.messages().size(), 1);
            EXPECT_EQ(rec.messages()[0].text, shell::modify_right_text);
            EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Bocsi"));
            EXPECT_EQ(table_text(s, *cls), before);

            // The object's own worker decides, not the context, so changing it here is enough: 0
            // and 1 were refused, 4 is accepted.
            k.worker.jog = 4;
            k.set(QStringLiteral("setupname"), QStringLiteral("Tilos"));
            EXPECT_TRUE(k.inic_save().ok());
            EXPECT_NE(table_text(s, *cls), before);
        }
    }
}
