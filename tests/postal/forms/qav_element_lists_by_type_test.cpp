// The element lists of every type as a person sees them: captions, buttons and columns per
// type and category, each list inside the main window with its columns in view, the empty row's message, check box cells that a double click passes by
// (except the letter boxes'), the edit window called with its category, mode and header or id,
// and the permanent-service-point picker that leaves its caller's postal database open.

#include "../qav_list_support.h"
#include "qav_form_support.h"

#include "common/main_window_support.h"

#include "postal/base/forms/qav_list_window.h"
#include "postal/base/qav_database.h"
#include "postal/forms/postal_forms.h"
#include "postal/lists/forms/qav_element_list_forms.h"

#include "shell/dbctable.h"
#include "shell/form_registry.h"

#include "platform/ui/form_host.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::picture;
using qaltin::testing::qav_program;
using qaltin::testing::when_modal;

namespace {

// The edit window the tests open in place of the real one: it records its call.
const QString recorder_form = QStringLiteral("test_element_edit_recorder");
// The one list that the registered recorder writes and the tests read. It outlives a single test,
// so the fixture's constructor clears it, and a test clears it again when it starts a second round
// of calls.
QList<QVariantList>& edit_calls()
{
    static QList<QVariantList> calls;
    return calls;
}

// Seeds only the provider; each test adds the headers and elements it needs for a type code and a
// category.
struct element_forms : qav_program {
    qint64 ceg = company(QStringLiteral("Posta Kft."), 1);
    qint64 megye = count(QStringLiteral("SELECT min(megyeid) FROM megye"));
    element_forms()
    {
        register_forms();
        // The provider used when a list is called with nothing but its mode, as the customer
        // services and the provider-less picker are further down.
        ctx.radioenv.qav_defszolgaltatocegid = int(ceg);
        shell::form_registry::instance().add_call(recorder_form, [](QWidget*, const QVariantList& args) {
            edit_calls().append(args);
            return QVariant(0);
        });
        edit_calls().clear();
    }
    // The category goes to kod_hsztip and the element type to kod_heltip: header("9", "2") is type
    // '9' in category '2'. The two are easy to swap, as both are short codes.
    qint64 header(const QString& code, const char* category) const
    {
        return put("halozat", {{"id_ceg", ceg}, {"kod_hsztip", category}, {"kod_heltip", code}});
    }
    // Adds an element of the given type to header h, with a postcode and address of its own. The
    // code must be one that qav_element_member_of knows, because its answer is used without a null
    // check.
    qint64 element(const QString& code, qint64 h, const QVariantMap& flags = {}) const
    {
        const qint64 pc = put("irszam", {{"irszam", "6720"}, {"varos", QStringLiteral("Szeged")}, {"id_megye", megye}, {"id_orszag", 2000}});
        const qint64 cim = put("cim", {{"id_irszam", pc}, {"uhsz", QStringLiteral("Kárász utca 1.")}});
        QVariantMap row = flags;
        // The two ids are inserted after the flags are copied, so they win over an entry of the
        // same name in flags.
        row.insert(QStringLiteral("id_halozat"), h);
        row.insert(QStringLiteral("id_cim"), cim);
        // The temporary byte array lives until the end of the full expression, so the pointer from
        // constData() stays valid for the whole of the put call. Storing that pointer first would
        // leave it dangling.
        return put(qav_element_member_of(code)->table.toLatin1().constData(), row);
    }
    // The list window of a type and category over the header, with the recording edit window.
    std::unique_ptr<qav_list_window> window(const QString& code, const char* category, qint64 h) const
    {
        // The category's text is left empty; the tests that use this helper do not look at the box
        // that shows it.
        const qav_element_header head{int(h), int(ceg), QStringLiteral("Posta Kft."), QString::fromLatin1(category), QString()};
        qav_list_def def = qav_element_list_def(*qav_element_words_of(code), head);
        // Only this copy of the definition is changed, and it must be changed before it is moved
        // into the window. Lists opened by name through the registry keep their own edit window.
        def.edit_form = recorder_form;
        return std::make_unique<qav_list_window>(std::move(def),
                                                 QVariantList{qav_mode_normal, int(ceg), QString::fromLatin1(category), code});
    }
};

// Joins the captions of the visible columns in model order, so one string comparison checks the
// texts, the order and what is hidden. A line break inside a caption becomes a space: "Akadály-"
// over "mentesített" reads "Akadály- mentesített".
QString shown_captions(qav_list_window& w)
{
    QStringList out;
    for (int i = 0; i < w.model()->columnCount(); ++i)
        if (!w.grid()->isColumnHidden(i))
            out << w.model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString().replace(u'\n', u' ');
    return out.join(u'|');
}

TEST(qav_element_lists, captions_buttons_columns_and_empty_row_of_every_type)
{
    // Types '6' and 'A' stand here twice because their lists depend on the category. For '6',
    // category '1' shows "Közreműködés típusa" and '3' does not; for 'A', category '3' adds the
    // Futár, Expressz, EMS and Egyéb columns and has its own caption on the new button.
    const struct {
        const char* code;
        const char* category;
        const char* title;
        const char* new_caption;
        const char* del_caption;
        const char* columns;
        const char* empty_title;
    } cases[] = {
        {"7", "1", "Csomagautomata-adatok megtekintése, karbantartása", "Új csomagautomata", "Töröl",
         "Ir.szám|Település|Településrész|Utca, házszám|Akadály- mentesített|Megye neve|Régió neve", "Üres sor"},
        {"9", "2", "Feldolgozópontok megtekintése, karbantartása", "Új  feldolgozópont", "Töröl",
         "Ir.szám|Település|Utca, házszám|Megye neve|Régió neve", "Üres sor"},
        {"2", "1", "Állandó postai szolgáltatóhelyek adatainak megtekintése, karbantartása", "Új szolgáltatóhely", "Töröl",
         "Ir.szám|Település|Utca, házszám|Hely neve|Akadály- mentesített|Felvétel|Kézbesítés|Postafiók", "Üres sor"},
        {"5", "2", "Levélgyűjtő szekrények megtekintése, karbantartása", "Új levélgyűjtő", "Töröl",
         "Ir.szám|Település|Településrész|Utca, házszám|Akadály- mentesített|Posta neve|Megye|Régió", "Üres sor"},
        {"3", "1", "Támpontok adatainak megtekintése, karbantartása", "Új támpont...", "Töröl...",
         "Ir.szám|Település|Utca, házszám|Támpontot kiszolgáló kézbesítő posta|Járatszám|Kiszolg. cím db|Megye neve|Régió neve",
         "Üres sor"},
        {"6", "1", "Postai közreműködők megtekintése, karbantartása", "Új közreműködő", "Töröl",
         "Ir.szám|Település|Településrész|Utca, házszám|Közreműködő cég neve|Közreműködés típusa|Felvétel|Kézbe- sítés|Szállítás|"
         "Gyűjtés|Feldol- gozás",
         "Null rekord ..."},
        {"6", "3", "Postai közreműködők megtekintése, karbantartása", "Új közreműködő", "Töröl",
         "Ir.szám|Település|Településrész|Utca, házszám|Közreműködő cég neve|Felvétel|Kézbe- sítés|Szállítás|Gyűjtés|Feldol- gozás",
         "Null rekord ..."},
        {"A", "3", "Ügyfélszolgálatok adatainak megtekintése, karbantartása", "Új Központi ügyfélszolgálat", "Töröl",
         "Ir.szám|Település|Utca, házszám|Telefon|Honlap|Akadály- mentesített|Futár|Expressz|EMS|Egyéb", "Null rekord ..."},
        {"A", "2", "Ügyfélszolgálatok adatainak megtekintése, karbantartása", "Új ügyfélszolgálat", "Töröl",
         "Ir.szám|Település|Utca, házszám|Telefon|Honlap|Akadály- mentesített", "Null rekord ..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 in %2").arg(QString::fromLatin1(c.code), QString::fromLatin1(c.category)).toStdString());
        // A fixture per case clears the recorded edit calls, so the check at the end of the pass
        // speaks of this case alone. The window is declared after it and is therefore destroyed
        // first.
        element_forms t;
        const QString code = QString::fromLatin1(c.code);
        auto w = t.window(code, c.category, t.header(code, c.category));
        ASSERT_FALSE(w->kileptetes());
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("pb_new"))->text(), QString::fromUtf8(c.new_caption));
        EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("pb_del"))->text(), QString::fromUtf8(c.del_caption));
        EXPECT_EQ(shown_captions(*w), QString::fromUtf8(c.columns));
        EXPECT_EQ(w->list().key_captions(), QStringLiteral("Ir.szám"));
        w->show();
        picture(w.get(), QStringLiteral("%1_%2").arg(qav_element_member_of(code)->list_window, QString::fromLatin1(c.category)));

        // The header without elements: one empty row, whose double click is told and opens nothing.
        ui::message_recorder rec;
        // A list opened on a header without elements holds one placeholder row, so the row count
        // alone does not tell that there is nothing to edit.
        ASSERT_EQ(w->model()->rowCount(), 1);
        w->list().go_to_position(0);
        EXPECT_FALSE(w->grid_double_click(0));
        // The recorder is made only after the window is open, so the single message belongs to the
        // double click. Its title depends on the type: "Null rekord ..." for '6' and 'A', "Üres
        // sor" for the others.
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages().front().title, QString::fromUtf8(c.empty_title));
        EXPECT_TRUE(edit_calls().isEmpty());
    }
}

TEST(qav_element_lists, double_clicks_and_the_edit_windows_call)
{
    element_forms t;
    ui::message_recorder rec;
    const qint64 h = t.header(QStringLiteral("2"), "2");
    // Only akadmentes is set, so of the four check boxes tested below it alone must be ticked; the
    // other three keep what the row gets without a value.
    const qint64 id = t.element(QStringLiteral("2"), h, {{"hely_neve", QStringLiteral("Szeged 1")}, {"akadmentes", true}});
    auto w = t.window(QStringLiteral("2"), "2", h);
    ASSERT_EQ(w->model()->rowCount(), 1);
    w->list().go_to_position(0);
    // The four check box columns show their values and pass a double click by.
    for (const char* field : {"akadmentes", "felvetel", "kezbesites", "postafiok"}) {
        // The column is looked up by field name, so the test does not depend on the column order;
        // -1 remains when the definition lacks the field, and the assertion then stops the test.
        int column = -1;
        for (int i = 0; i < w->list().def().columns.size(); ++i)
            if (w->list().def().columns[i].field == QLatin1String(field))
                column = i;
        ASSERT_GE(column, 0) << field;
        EXPECT_EQ(w->model()->data(w->model()->index(0, column), Qt::CheckStateRole),
                  qstrcmp(field, "akadmentes") == 0 ? Qt::Checked : Qt::Unchecked)
            << field;
        // False means that the double click was not acted on; that no edit window was called
        // either is checked after the loop.
        EXPECT_FALSE(w->grid_double_click(column));
    }
    EXPECT_TRUE(edit_calls().isEmpty());
    // A text cell: the edit window with the category first; the new button with the header.
    w->grid_double_click(0);
    // Needs no current row: a new element belongs to the header, so the header's id is what goes
    // to the edit window.
    w->new_record();
    ASSERT_EQ(edit_calls().size(), 2);
    // The third argument changes its meaning with the mode: for "ModRec" it is the id of the
    // element, for "NewRec" the id of the header the new element will hang on.
    EXPECT_EQ(edit_calls()[0], (QVariantList{QStringLiteral("2"), QStringLiteral("ModRec"), int(id)}));
    EXPECT_EQ(edit_calls()[1], (QVariantList{QStringLiteral("2"), QStringLiteral("NewRec"), int(h)}));
    EXPECT_TRUE(rec.messages().isEmpty());

    // A letter box's check box cell opens the row; the processing point's edit window takes no category.
    edit_calls().clear();
    const qint64 lh = t.header(QStringLiteral("5"), "1");
    const qint64 box = t.element(QStringLiteral("5"), lh, {{"akadmentes", true}});
    auto boxes = t.window(QStringLiteral("5"), "1", lh);
    boxes->list().go_to_position(0);
    // Pins down that index 4 is the check box column, so the double click below really lands on a
    // check box and not on a text cell.
    EXPECT_EQ(boxes->list().def().columns[4].field, QStringLiteral("akadmentes"));
    boxes->grid_double_click(4);
    const qint64 fh = t.header(QStringLiteral("9"), "1");
    auto points = t.window(QStringLiteral("9"), "1", fh);
    points->new_record();
    ASSERT_EQ(edit_calls().size(), 2);
    EXPECT_EQ(edit_calls()[0], (QVariantList{QStringLiteral("1"), QStringLiteral("ModRec"), int(box)}));
    // Two arguments here where the other types pass three: without the category, the mode moves to
    // the first place.
    EXPECT_EQ(edit_calls()[1], (QVariantList{QStringLiteral("NewRec"), int(fh)}));
}

// A picker opened while its caller already works in the postal database must neither close that
// database nor add or drop tables in it. The test plays the caller: it opens the database, notes
// the open aliases, runs the picker and compares.
TEST(qav_element_lists, point_picker_keeps_the_callers_open_database)
{
    element_forms t;
    ui::message_recorder rec;
    const qint64 h = t.header(QStringLiteral("2"), "1");
    t.element(QStringLiteral("2"), h, {{"hely_neve", QStringLiteral("Budapest 1")}});
    const qint64 second = t.element(QStringLiteral("2"), h, {{"hely_neve", QStringLiteral("Budapest 2")}});
    // The caller holds the postal database and its tables open, with no database current.
    shell::radiokornyezet env;
    env.read_from_mem(&t.ctx.radioenv);
    ASSERT_GE(dbc_qav_open(&env, QStringLiteral("hivo_")), 0);
    auto& ws = shell::dbc_workspace::instance();
    shell::dbc_container* postal = ws.find(qav_dbc_file(env));
    ASSERT_NE(postal, nullptr);
    // A copy, not a reference, so it keeps the state from before the picker for the comparison
    // afterwards.
    const auto aliases = postal->aliases;
    ASSERT_FALSE(aliases.isEmpty());
    // With no database current beforehand, finding the postal one current after the call shows
    // that the picker set it and left it so.
    ws.set_current(nullptr);

    when_modal([](QWidget* m) {
        EXPECT_EQ(m->windowTitle(), QStringLiteral("Állandó telephely kiválasztása"));
        EXPECT_TRUE(m->findChild<QPushButton*>(QStringLiteral("pb_new"))->isHidden());
        EXPECT_TRUE(m->findChild<QPushButton*>(QStringLiteral("pb_del"))->isHidden());
        EXPECT_FALSE(m->findChild<QPushButton*>(QStringLiteral("pb_select_recordid"))->isHidden());
        picture(m, QStringLiteral("qav_hal_allandohely_select"));
        auto* w = static_cast<qav_list_window*>(m);
        w->list().go_to_position(1);
        // In select mode a double click on a text cell picks the row, as the select button would,
        // and closes the window; in normal mode the same click opens the edit window.
        w->grid_double_click(0);
    });
    const auto picked = shell::form_registry::instance().call(QStringLiteral("qav_hal_allandohely_list"), nullptr,
                                                              {qav_mode_select, int(t.ceg), QStringLiteral("1")});
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->toLongLong(), second);
    // Looked up again instead of reusing the old pointer, which would dangle if the picker had
    // closed the container.
    postal = ws.find(qav_dbc_file(env));
    ASSERT_NE(postal, nullptr) << "the caller's postal database was closed";
    EXPECT_EQ(ws.current(), postal);
    EXPECT_EQ(postal->aliases, aliases);
    // Ends the test's own opening, and has to come after the comparisons, which need the database
    // still open.
    qav_dbc_close(env);

    // Without a provider the picker says so and answers nothing (no provider 100 in its place).
    rec.clear();
    // Only the mode is passed below, so the provider comes from this default, and the message
    // quotes the 0 it found.
    t.ctx.radioenv.qav_defszolgaltatocegid = 0;
    const auto none = shell::form_registry::instance().call(QStringLiteral("qav_hal_allandohely_list"), nullptr, {qav_mode_select});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->toInt(), 0);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem találom a szolgáltatók között a(z) 0 azonosítójú céget!")));
}

TEST(qav_element_lists, lists_without_a_picker_and_the_default_category)
{
    element_forms t;
    ui::message_recorder rec;
    // Both headers exist beforehand, so neither list has to ask about a missing one, which is why
    // no message is expected after the two calls.
    t.header(QStringLiteral("9"), "1");
    t.header(QStringLiteral("A"), "3");
    // "Select" on the processing points opens the ordinary list and answers 0.
    const auto answer = shell::form_registry::instance().call(QStringLiteral("qav_hal_feldolgozopont_list"), nullptr,
                                                              {qav_mode_select, int(t.ceg), QStringLiteral("1")});
    // No when_modal is armed for this call: the ordinary list does not block, so the 0 comes back
    // while its window is still open.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->toInt(), 0);
    // The customer services without a category work on category '3'.
    ASSERT_TRUE(shell::form_registry::instance().call(QStringLiteral("qav_hal_ugyfelszolgalat_list"), nullptr, {qav_mode_normal}));
    EXPECT_TRUE(rec.messages().isEmpty());
    QStringList seen;
    // Opened without a parent, the two lists are top-level windows and can be found only through
    // the application. The loop runs over a copy of the list, so deleting a window inside it does
    // not change what is being walked.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = dynamic_cast<qav_list_window*>(top); w && w->isVisible()) {
            seen << w->objectName();
            if (w->objectName() == u"qav_hal_feldolgozopont_list") {
                EXPECT_EQ(w->windowTitle(), QStringLiteral("Feldolgozópontok megtekintése, karbantartása"));
                EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("pb_select_recordid"))->isHidden());
            } else {
                EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("pb_new"))->text(), QStringLiteral("Új Központi ügyfélszolgálat"));
                // The expected text is read from the table, so the test checks that the box shows
                // category '3' without fixing its wording; trimmed, as the stored value may be
                // padded.
                auto tipus = t.db.exec(QStringLiteral("SELECT tipus FROM halszolgtip WHERE hsztipkod = '3'"));
                ASSERT_TRUE(tipus && tipus->next());
                auto* box = w->findChild<QLineEdit*>(QStringLiteral("tb_ohalszolgtip_tipus"));
                EXPECT_EQ(box->text(), tipus->value(0).toString().trimmed());
                // Setting the text of a QLineEdit leaves the cursor at the end, which scrolls a
                // long text to its tail; position 0 keeps the beginning in view.
                EXPECT_EQ(box->cursorPosition(), 0) << "the box shows the start of its text";
            }
            delete w;
        }
    // The order of the top-level windows is not defined, so the names are sorted before they are
    // compared.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("qav_hal_feldolgozopont_list"), QStringLiteral("qav_hal_ugyfelszolgalat_list")}));
}

// Runs through the lists that qav_element_lists() names, each with a category '1' header and one
// element, and measures the window that the main window's area gives it. One main window serves
// the whole loop, so each pass must close what it opened.
TEST(qav_element_lists, every_list_opens_inside_the_main_window_with_its_columns_in_view)
{
    element_forms t;
    ui::message_recorder rec;
    qaltin::testing::shown_main_window shown(1366, 740);
    QMainWindow& main = *shown.window();
    QMdiArea* area = shown.area();
    for (const qav_element_words& w : qav_element_lists()) {
        SCOPED_TRACE(w.code.toStdString());
        const qint64 h = t.header(w.code, "1");
        t.element(w.code, h);
        const QString name = qav_element_member_of(w.code)->list_window;
        // With the main window as parent, the list becomes a subwindow of its area instead of a
        // window of its own.
        ASSERT_TRUE(shell::form_registry::instance().call(name, &main, {qav_mode_normal, int(t.ceg), QStringLiteral("1")}));
        // Lets the pending show, resize and layout events run, since the sizes measured below are
        // not final before that.
        QApplication::processEvents();
        ASSERT_EQ(area->subWindowList().size(), 1);
        QMdiSubWindow* sub = area->subWindowList().front();
        // The whole frame must lie within the visible area, so neither its position nor its size
        // may push an edge out.
        EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry()));
        // As tall as 94 % of the main window, as far as the forms' area lets it.
        EXPECT_GE(sub->height(), std::min(int(main.height() * 0.94), area->viewport()->height()))
            << sub->height() << " of " << area->viewport()->height();
        auto* grid = sub->findChild<QTableView*>(QStringLiteral("grd_list"));
        ASSERT_NE(grid, nullptr);
        // A scroll bar with maximum 0 has nowhere to go, which means that the columns together fit
        // the width of the grid.
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << "columns out of view";
        picture(&main, name + QStringLiteral("_main"));
        // The next pass expects exactly one subwindow, so this one has to be closed, and its
        // events handled, before the loop goes on.
        area->closeAllSubWindows();
        QApplication::processEvents();
    }
    EXPECT_TRUE(rec.messages().isEmpty());
}

// A list whose work table another window holds is refused before its header question: no
// network header is written for a list that does not open.
TEST(qav_element_lists, a_held_work_table_is_refused_before_anything_is_written)
{
    element_forms t;
    // Yes is the answer that would let a header be written: if the question came before the
    // refusal, the halozat count would grow and the test would fail.
    ui::message_recorder rec(ui::id_yes);
    const qav_element_member* m = qav_element_member_of(QStringLiteral("A"));
    ASSERT_NE(m, nullptr);
    // Holds the work table's name until the end of the test, as another open window of this list
    // would.
    db::alias_guard held(m->work_table);
    const qint64 headers = t.count(QStringLiteral("SELECT count(*) FROM halozat"));
    const auto answer = shell::form_registry::instance().call(m->list_window, nullptr, {qav_mode_normal, int(t.ceg), QStringLiteral("3")});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->toInt(), 0);
    // Exactly one message, the refusal; a second one would mean that the header question was asked
    // as well.
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().first().text,
              QStringLiteral("Valami használja az '%1' munkaterületet, ezért újból nem tudom megnyitni.\nEzért most nem folytatom.")
                  .arg(m->work_table));
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM halozat")), headers);

    // The served areas alike.
    rec.clear();
    // The served areas' work table is named directly, not through an element type. The first guard
    // is still held here, but the message must name this table.
    db::alias_guard areas(QStringLiteral("ew_hteleplist"));
    ASSERT_TRUE(shell::form_registry::instance().call(QStringLiteral("qav_hal_telepules_list"), nullptr,
                                                      {qav_mode_normal, int(t.ceg), QStringLiteral("3")}));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages().first().text.startsWith(QStringLiteral("Valami használja az 'ew_hteleplist' munkaterületet")));
    // Compared with the count taken before the first call, so it covers both refused lists.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM halozat")), headers);
}

}  // namespace
