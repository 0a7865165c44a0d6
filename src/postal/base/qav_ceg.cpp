/*
 * Defines the provider list, the logic of the company edit window and the logic of the dialog that
 * picks the default provider. The edit logic opens the shared postal database, loads one company
 * into oceg, and on saving checks, inserts or updates it, leaving the deletion of unticked
 * categories to the cascade routines. The default provider's id and flags are held in a window's
 * own environment and in the running one, and the helpers here keep the two in step. Both logics
 * must be opened before use and release what they took in close, which their destructors call too.
 */
#include "postal/base/qav_ceg.h"

#include "postal/base/qav_cascades.h"
#include "postal/base/qav_database.h"

#include "shell/app_context.h"
#include "shell/dbctable.h"
#include "shell/windbcuse.h"

#include "platform/db/alias_registry.h"
#include "platform/message.h"

#include <QFileInfo>

namespace qaltin::postal {

using shell::str_crlf;

namespace {

// The name under which the edit window registers its use of the database; open and close must pass
// the same one for the registration to be undone.
const QString edit_window = QStringLiteral("f_ceg_edit");
const QString adathiany = QStringLiteral("Adathiány!");
const QString duplikacio = QStringLiteral("Duplikáció");
const QString mentesi_hiba = QStringLiteral("Mentési hiba");
const QString megerosites = QStringLiteral("Megerősítés");
const QString not_saved = QStringLiteral("Nem történt mentés és törlés, az adatok szerkesztése folytatódhat...");

// The fields stand in the same order as the columns of the select in qav_ceg_list_def; change the
// two together.
const char* ceg_list_structure = R"(table ew_ceglist
  cegnev C 250
  adoszam C 13
  cgjszam C 20
  quva_cegid N 10
  cegprefix C 10
  cegid I
)";

// nullptr when no application context exists; callers then fall back to their own environment. The
// pointer leads into the context and is not owned.
shell::radiokornyezet* running_env()
{
    auto* ctx = shell::app_context::current();
    return ctx ? &ctx->radioenv : nullptr;
}

// Changes memory only. The flags must point to three numbers in the order of the categories 1, 2,
// 3.
void set_default_provider(shell::radiokornyezet& env, int cegid, const int* flags)
{
    env.qav_defszolgaltatocegid = cegid;
    env.qav_defszolgaltatoceg_jel_epsz = flags[0];
    env.qav_defszolgaltatoceg_jel_epszh = flags[1];
    env.qav_defszolgaltatoceg_jel_epsznh = flags[2];
}

}  // namespace

outcome qav_choose_default_provider(shell::radiokornyezet& own, int cegid, const int* flags)
{
    // Both environments take the choice before the setup is written, so it holds for this run even
    // when the outcome is a failure. The setup is written once, from the running environment if
    // there is one.
    set_default_provider(own, cegid, flags);
    if (shell::radiokornyezet* run = running_env()) {
        set_default_provider(*run, cegid, flags);
        return run->save_qav_defszolgaltatocegid();
    }
    return own.save_qav_defszolgaltatocegid();
}

// The position in this list is also the index into oceg.jel: entry 0 belongs to jel[0] and the
// column jel_epsz. Reordering the entries would save the ticks into the wrong columns and delete
// the networks of the wrong category. The code is what halozat keeps in kod_hsztip.
const QList<qav_category>& qav_categories()
{
    static const QList<qav_category> list = {
        {QStringLiteral("1"), QStringLiteral("jel_epsz"), QStringLiteral("Egyetemes postai szolgáltatás"),
         QStringLiteral("   - Egyetemes postai szolgáltatás"),
         QStringLiteral("Egyetemes postai szolgáltatások törlésének eredménye:")},
        {QStringLiteral("2"), QStringLiteral("jel_epszh"),
         QStringLiteral("Egyetemes postai  szolgáltatást helyettesítő postai szolgáltatás"),
         QStringLiteral("   - Egyetemes postai szolgáltatást helyettesítő postai szolgáltatás"),
         QStringLiteral("Egyetemes postai szolgáltatást helyettesítő postai szolgáltatások törlésének eredménye:")},
        {QStringLiteral("3"), QStringLiteral("jel_epsznh"),
         QStringLiteral("Egyetemes postai szolgáltatást nem helyettesítő postai szolgáltatás"),
         QStringLiteral("   - Egyetemes postai szolgáltatást nem helyettesítő postai szolgáltatás"),
         QStringLiteral("Egyetemes postai szolgáltatást nem helyettesítő postai szolgáltatások törlésének eredménye:")},
    };
    return list;
}

// One paragraph without line breaks; the save adds them when it puts the text into a refusal or a
// question.
QString qav_legal_notice()
{
    return QStringLiteral("Az egyetemes postai szolgáltatót a postai szolgáltatásokról szóló 2012. évi CLIX. törvény "
                          "(továbbiakban: Postatv.) jelöli ki, ")
           + QStringLiteral("Egyetemes postai szolgáltatást helyettesítő postai szolgáltatás nyújtásához  hatósági "
                            "engedéllyel szükséges rendelkeznie. ")
           + QStringLiteral("Amennyiben Ön vagy cége a Postatv. 8. §-ában meghatározott (pl. Futárposta-szolgáltatást, "
                            "Expressz postai szolgáltatást, ")
           + QStringLiteral("illetve Egyéb egyetemes postai szolgáltatást nem helyettesítő) postai szolgáltatást nyújt, ")
           + QStringLiteral("abban az esetben csak az Egyetemes postai szolgáltatást nem helyettesítő postai szolgáltatás "
                            "kategóriát válassza ki.");
}

qav_list_def qav_ceg_list_def()
{
    qav_list_def d;
    d.window_name = QStringLiteral("qav_ceg_list");
    d.caption = QStringLiteral("Szolgáltató cégadatok megtekintése, karbantartása");
    d.min_width = 700;
    d.min_height = 475;
    d.work_table = QStringLiteral("ew_ceglist");
    d.structure = QString::fromUtf8(ceg_list_structure);
    d.id_field = QStringLiteral("cegid");
    d.select = QStringLiteral("SELECT cegnev, adoszam, cgjszam, quva_cegid, cegprefix, cegid FROM qav.ceg");
    d.order_by = QStringLiteral("cegnev");
    d.id_column = QStringLiteral("cegid");
    d.initial_key = {{QStringLiteral("cegnev"), 30}};
    d.columns = {{QStringLiteral("cegnev"), QStringLiteral("Szolgáltató cégjegyzék szerinti rövid neve"), true},
                 {QStringLiteral("quva_cegid"), QStringLiteral("QUVA cégid"), false},
                 {QStringLiteral("cegid"), QStringLiteral("Cég Id"), false}};
    d.edit_form = QStringLiteral("qav_ceg_edit");
    d.refresh = qav_refresh::row;
    d.needed_tables = {QStringLiteral("ceg")};
    d.open_way = qav_open_way::check_and_release;
    d.raises_wizard_flag = true;
    d.new_caption = QStringLiteral("Új cég");
    d.del_caption = QStringLiteral("Töröl");
    // Answers true only when the company is really gone. The two refusals here and a failed
    // deletion all give false.
    d.delete_row = [](qav_list& list, const QVariantMap& row) {
        const int cegid = row.value(QStringLiteral("cegid")).toInt();
        // The default provider may have been chosen since the list opened: the running one counts.
        const shell::radiokornyezet* run = running_env();
        if (cegid == (run ? run : &list.env())->qav_defszolgaltatocegid) {
            ui::message(QStringLiteral("Az a cég nem törölhető, amelynek a szolgáltatási adatait épp kezeli!") + str_crlf
                            + QStringLiteral("A 'Szolgáltató kijelölése' menüpontban válasszon ki másik céget, és utána "
                                             "próbálja meg a törlést."),
                        ui::msg_info, QStringLiteral("Info"));
            return false;
        }
        if (ui::message(QStringLiteral("Biztosan törölni kívánja a szolgáltató '") + str_crlf
                            + row.value(QStringLiteral("cegnev")).toString().trimmed()
                            + QStringLiteral("' cég összes adatát az adatbázisból?"),
                        ui::msg_question, megerosites)
            != ui::id_yes)
            return false;
        // The deletion works on its own connection and tells its failures itself, so nothing is
        // added here; any code other than 1 means the company is still there.
        return c_del_qav_ceg_szolgaltato(list.env().dir_path(list.env().qav_dir_data), cegid) == 1;
    };
    return d;
}

// --- the edit window

qav_ceg_edit_logic::qav_ceg_edit_logic(const shell::radiokornyezet& env, const shell::dolgozo& worker)
    : env_(env), worker_(worker)
{
}

// Also cleans up after an open that failed halfway, since close goes by the registration and not
// by the success of open.
qav_ceg_edit_logic::~qav_ceg_edit_logic()
{
    close();
}

// Looked up at each call instead of being kept, because the container may have been closed since
// the window opened. Both the container and the alias `ceg` have to be there.
std::optional<db::database> qav_ceg_edit_logic::database() const
{
    const shell::dbc_container* c = shell::dbc_workspace::instance().find(qav_dbc_file(env_));
    if (!c || !db::alias_registry::instance().is_open(QStringLiteral("ceg")))
        return std::nullopt;
    return c->db;
}

bool qav_ceg_edit_logic::open(int id)
{
    // The path is remembered rather than the pointer, as this container may be gone by the time
    // close wants to make it current again.
    if (const shell::dbc_container* c = shell::dbc_workspace::instance().current())
        old_dbc_ = c->path;
    const QString file = qav_dbc_file(env_);
    bool opened = false;
    if (shell::owindbcuse().dbc_open(edit_window, file, QStringLiteral("")) > 0) {
        registered_ = true;
        const int r = dbc_qav_open(&env_, QString());
        // A negative answer is a failure, a positive one is enough by itself, and after 0 the
        // tables must still be opened shared for the window to count as open.
        opened = r >= 0 && (r > 0 || shell::dbctable_useshared(env_.dir_path(env_.qav_dir_data), QString()));
    }
    if (opened)
        caption_ = QStringLiteral("Szolgáltató adatainak szerkesztése   /Dbc: ") + file + u'/';
    // Ids below 1 ask for a new company: 0 gives NewRec, 7 gives ModRec.
    mode_ = id < 1 ? QStringLiteral("NewRec") : QStringLiteral("ModRec");
    const auto db = opened ? database() : std::nullopt;
    if (!db) {
        ui::message(QStringLiteral("Nincs megnyitva az 'ceg' munkaterület!") + u'\n' + QStringLiteral("Szóljon a fejlesztőnek!"),
                    ui::msg_info, QStringLiteral("Gond"));
        // The registration made above is still in place here; close or the destructor takes it
        // back.
        return false;
    }
    oceg = {};
    if (mode_ == u"ModRec") {
        auto q = db->exec(QStringLiteral("SELECT cegid, cegnev, quva_cegid, adoszam, cgjszam, cegprefix, jel_epsz, "
                                         "jel_epszh, jel_epsznh FROM ceg WHERE cegid = ?"),
                          {id});
        bool found = q && q->next();
        if (!found) {
            // The company went meanwhile: the first one is shown, but nothing is saved over it.
            ui::message(QStringLiteral("Nem találom a cegid között a módosítandó rekordot!") + u'\n'
                            + QStringLiteral("Kérem jelezze ezt a problémát a fejlesztőnek!") + u'\n'
                            + QStringLiteral("Most a legelső rekordra állok, de ebből lépjen ki az Esc gombbal."),
                        ui::msg_warning, QStringLiteral("Gond"));
            // Makes adatmentes return at once, so the data of the first company, shown as a
            // stand-by, cannot be saved from this window.
            read_only_ = true;
            // The columns must stay in the order of the query above, since the same code below
            // reads either result by position.
            q = db->exec(QStringLiteral("SELECT cegid, cegnev, quva_cegid, adoszam, cgjszam, cegprefix, jel_epsz, "
                                        "jel_epszh, jel_epsznh FROM ceg ORDER BY rowid LIMIT 1"));
            found = q && q->next();
        }
        // With an empty table nothing is found here either; oceg keeps its initial values and the
        // window still opens.
        if (found) {
            oceg.cegid = q->value(0).toInt();
            oceg.cegnev = q->value(1).toString();
            oceg.quva_cegid = q->value(2).toLongLong();
            oceg.adoszam = q->value(3).toString();
            oceg.cgjszam = q->value(4).toString();
            oceg.cegprefix = q->value(5).toString();
            for (int i = 0; i < 3; ++i)
                oceg.jel[i] = q->value(6 + i).toInt();
        }
    }
    return true;
}

void qav_ceg_edit_logic::close()
{
    if (!registered_)
        return;
    // Cleared first, so the destructor's call after an explicit close does nothing.
    registered_ = false;
    const QString file = qav_dbc_file(env_);
    shell::owindbcuse().dbc_close(edit_window, file);
    // Comes after the window's own registration has ended: the tables are closed only if the
    // register no longer holds a database for the file, so another window using it keeps them.
    if (!shell::owindbcuse().database(shell::windbcuse::absolute_path(file)))
        qav_dbc_close(env_);
    auto& ws = shell::dbc_workspace::instance();
    // Makes the container current again that was so before open; if there was none or it has been
    // closed since, the current one is left alone.
    if (shell::dbc_container* c = old_dbc_.isEmpty() ? nullptr : ws.find(old_dbc_))
        ws.set_current(c);
}

bool qav_ceg_edit_logic::offers_select() const
{
    // Selecting makes no sense for the company that is the default already. With default 12 an
    // edit of company 12 answers false, an edit of company 15 or a new company true.
    return !(mode_ == u"ModRec" && oceg.cegid > 0 && oceg.cegid == env_.qav_defszolgaltatocegid);
}

// Answers the hint to show when the field is left, empty when the name will do. It blocks nothing;
// adatmentes applies the same limit again. Blanks around the name do not count: " ab " has 2
// characters and is too short, "abc" passes.
QString qav_ceg_edit_logic::name_left(const QString& name)
{
    const QString t = name.trimmed();
    if (t.isEmpty())
        return QStringLiteral("Nem hagyhatod üresen a mezőt! Mentésig fel kell tölteni.");
    if (t.size() < 3)
        return QStringLiteral("Nagyon rövid a megadott érték! Mentésig javítani kell.");
    return QString();
}

// The same kind of hint for the id: 0 gets the text, 1 passes.
QString qav_ceg_edit_logic::authority_id_left(qint64 id)
{
    return id < 1 ? QStringLiteral("A megadott érték túl alacsony!  Mentésig javítani kell.") : QString();
}

// An empty list and no value mean different things: the list is empty when there is nothing to
// delete and the save goes on without a question, while no value means that the user declined and
// the save must stop.
std::optional<QList<qav_category>> qav_ceg_edit_logic::categories_to_delete(const db::database& db)
{
    QList<qav_category> out;
    for (int i = 0; i < 3; ++i) {
        // A ticked category stays, so its networks are not looked at.
        if (oceg.jel[i])
            continue;
        const qav_category& c = qav_categories()[i];
        // Goes by the networks really recorded and not by the flag stored earlier, so unticking a
        // category without data raises no question.
        auto q = db.exec(QStringLiteral("SELECT count(*) FROM halozat WHERE id_ceg = ? AND kod_hsztip = ?"), {oceg.cegid, c.code});
        if (q && q->next() && q->value(0).toInt() > 0)
            out << c;
    }
    if (out.isEmpty())
        return out;
    QString text = QStringLiteral("A megadott jelölőnégyzetek szerint Ön törölni kívánja a következő szolgáltatás kategóriát "
                                  "a cég tevékenysége közül, úgy, hogy korábban rögzített ahhoz adatot:")
                   + str_crlf;
    for (const qav_category& c : out)
        text += c.line + str_crlf;
    text += str_crlf + QStringLiteral("A törölési művelet után az adatok nem visszaállíthatóak!") + str_crlf
            + QStringLiteral("Biztosan törölni szeretné az adatokat?");
    // Both questions need a yes, and the second is asked only after a yes to the first.
    if (ui::message(text, ui::msg_question, megerosites) != ui::id_yes
        || ui::message(QStringLiteral("Kérem, erősítse meg ismét az adattörlésre vonatkozó szándékát!") + str_crlf + u'\n'
                           + QStringLiteral("Törölhetőek a korábban rögzített, de a továbbiakban nem szükséges hálózati adatok?"),
                       ui::msg_question, QStringLiteral("Utolsó figyelmeztetés"))
               != ui::id_yes) {
        ui::status(not_saved, 3000);
        return std::nullopt;
    }
    return out;
}

void qav_ceg_edit_logic::take_as_default(bool store)
{
    if (store) {
        // A failure to store is only told; the choice stays in force in memory.
        if (outcome saved = qav_choose_default_provider(env_, oceg.cegid, oceg.jel); !saved)
            ui::message(saved.error(), ui::msg_warning, mentesi_hiba);
        return;
    }
    // The default provider's flags change in memory at once (the menu follows them); they are
    // never stored.
    set_default_provider(env_, oceg.cegid, oceg.jel);
    // The window's environment may name another default than the running one, so the running one
    // is touched only if this company is its default as well.
    if (shell::radiokornyezet* run = running_env(); run && run->qav_defszolgaltatocegid == oceg.cegid)
        set_default_provider(*run, oceg.cegid, oceg.jel);
}

// Checks the rights and the fields, then uniqueness, and only then writes; a refusal before the
// write leaves the database as it was. The answer says whether the company was saved and, for a
// faulty field, where the focus should go. The optional selection as default comes last, when the
// row is already stored.
qav_ceg_edit_logic::save_answer qav_ceg_edit_logic::adatmentes(bool select)
{
    // Silent, because open has already told the user that the company was not found.
    if (read_only_)
        return {};
    if (!worker_.may_modify()) {
        ui::message(QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!"),
                    ui::msg_warning, QStringLiteral("Bocsi"));
        return {};
    }
    // The trimmed name is what gets checked, compared and stored; oceg takes it over only after a
    // successful write.
    const QString name = oceg.cegnev.trimmed();
    if (name.size() < 3) {
        ui::message(QStringLiteral("A cég nevét kötelező megadni és legalább 3 karakter hosszúnak kell lennie!"), ui::msg_warning,
                    adathiany);
        return {false, focus::name};
    }
    if (oceg.quva_cegid < 1) {
        ui::message(QStringLiteral("Az QUVA által kijelölt cégazonosítót kötelező kitölteni, amely nullától nagyobb szám!")
                        + str_crlf
                        + QStringLiteral("Ha ezt nem ismert, akkor lépjen kapcsolatba az QUVA illetékes szakemberével."),
                    ui::msg_warning, adathiany);
        return {false, focus::authority_id};
    }
    if (!oceg.jel[0] && !oceg.jel[1] && !oceg.jel[2]) {
        ui::message(QStringLiteral("Kötelező megadni, hogy a cég milyen szolgáltatást végez!") + str_crlf
                        + QStringLiteral("Legalább egy szolgáltatási kategóriát ki kell jelölni.") + str_crlf + u'\n'
                        + qav_legal_notice(),
                    ui::msg_warning, adathiany);
        return {false, focus::third_category};
    }
    // The notice is put as a question only when category 1 or 2 is ticked; category 3 alone goes
    // through without it.
    if (oceg.jel[0] || oceg.jel[1]) {
        if (ui::message(qav_legal_notice() + str_crlf + u'\n' + QStringLiteral("Ennek megfelelően jelölte ki a kategóriákat?")
                            + str_crlf + u'\n' + QStringLiteral("Igen gomb esetén a rögzítés folytatódik."),
                        ui::msg_question, megerosites)
            != ui::id_yes) {
            ui::status(QStringLiteral("Nem történt mentés, az adatok szerkesztése folytatódhat..."), 3000);
            return {false, focus::first_category};
        }
    }
    const auto db = database();
    const shell::dbc_container* c = shell::dbc_workspace::instance().find(qav_dbc_file(env_));
    // Insert and update need the table's definition besides the connection, so both are fetched
    // before anything is compared or written.
    const db::table_def* def = c ? c->def(QStringLiteral("ceg")) : nullptr;
    if (!db || !def) {
        ui::message(QStringLiteral("Meg kellene nyitni az adtbázist ismét. Szóljon a fejlesztőnek."), ui::msg_info,
                    QStringLiteral("Gond"));
        return {};
    }

    // Name and authority id are unique; names compare trimmed and in capitals.
    int same_name = 0, same_id = 0;
    // Compared here and not in the SQL, so that toUpper also matches accented letters: "Posta Kör"
    // and " POSTA KÖR" count as the same name.
    if (auto q = db->exec(QStringLiteral("SELECT cegid, cegnev FROM ceg ORDER BY rowid")))
        while (q->next())
            if (q->value(1).toString().trimmed().toUpper() == name.toUpper()) {
                same_name = q->value(0).toInt();
                break;
            }
    if (auto q = db->exec(QStringLiteral("SELECT cegid FROM ceg WHERE quva_cegid = ? ORDER BY rowid LIMIT 1"), {oceg.quva_cegid});
        q && q->next())
        same_id = q->value(0).toInt();
    // Fixed before the missing-company branch below can set the id to 0, so the later choice
    // between insert and update tests oceg.cegid afresh instead of using this.
    const bool is_new = oceg.cegid < 1;
    // A name or authority id that another company has: `what` names it in the message.
    const auto taken = [&](int found, const QString& what) {
        // 0 means that no company has the value. Company 5 may keep a name found at 5 but not one
        // found at 8; for a new company every hit is a clash.
        if (!found || (!is_new && found == oceg.cegid))
            return false;
        ui::message(is_new ? QStringLiteral("A megadott %1 már szerepel az adatbázisban!").arg(what) + str_crlf
                                 + QStringLiteral("Kérem adjon meg másik értéket!")
                           : QStringLiteral("A megadott %1 már rögzítve van egy másik cég részére!").arg(what) + str_crlf
                                 + QStringLiteral("Kérem módosítsa az értéket!"),
                    ui::msg_warning, duplikacio);
        return true;
    };
    if (taken(same_name, QStringLiteral("név")))
        return {false, focus::name};
    if (taken(same_id, QStringLiteral("azonosító")))
        return {false, focus::authority_id};
    if (!is_new) {
        // The row may have been deleted while the window was open. Without this check the update
        // would match no row and fail; instead the user may save the data as a new company.
        auto q = db->exec(QStringLiteral("SELECT 1 FROM ceg WHERE cegid = ?"), {oceg.cegid});
        if (!q || !q->next()) {
            if (ui::message(QStringLiteral("Nem található ilyen azonosítóval rendelkező cég bejegyzés!") + str_crlf
                                + QStringLiteral("Igen- Új számon rögzítem,  Nem- Kilépek a rögzítésből."),
                            ui::mb_icon_warning + ui::mb_yes_no, megerosites, 25000)
                != ui::id_yes)
                return {};
            // Sends the save into the insert branch below, which assigns a new id.
            oceg.cegid = 0;
        }
    }

    QVariantMap values = {{QStringLiteral("cegnev"), name},
                          {QStringLiteral("quva_cegid"), oceg.quva_cegid},
                          {QStringLiteral("adoszam"), oceg.adoszam},
                          {QStringLiteral("cgjszam"), oceg.cgjszam},
                          {QStringLiteral("cegprefix"), oceg.cegprefix}};
    // Ties tick i to its column through the category list, the same pairing that
    // categories_to_delete uses.
    for (int i = 0; i < 3; ++i)
        values.insert(qav_categories()[i].flag, oceg.jel[i]);

    if (oceg.cegid < 1) {
        auto ins = db->insert(*def, values);
        if (!ins || *ins < 1) {
            ui::message(QStringLiteral("Nem sikerült elmenteni a cég adatait") + (ins ? QString() : str_crlf + ins.error()),
                        ui::msg_warning, mentesi_hiba);
            oceg.cegid = 0;
            return {};
        }
        oceg.cegid = int(*ins);
        oceg.cegnev = name;
        // Set only after a successful write, here and in the update branch, so a refused save does
        // not change the window's return value.
        win_return_ = oceg.cegid;
    } else {
        // Asked before the transaction starts, so that it is not held open while the questions
        // wait for an answer.
        const auto to_delete = categories_to_delete(*db);
        if (!to_delete)
            return {};
        // The company row and the deletes of its unticked categories land together or not at all.
        db::transaction tx(*db);
        if (!tx.active()) {
            ui::message(QStringLiteral("Nem tudtam a módosult cég adatokat elmenteni sikertelen zárolási művelet miatt!\r\n") + tx.error(),
                        ui::msg_warning, mentesi_hiba);
            return {};
        }
        // An update that touches no row counts as a failure too; the message then has no engine
        // text to add.
        if (auto up = db->update(*def, values, QStringLiteral("cegid = ?"), {oceg.cegid}); !up || *up < 1) {
            tx.rollback();
            ui::message(QStringLiteral("Nem sikerült elmenteni a cég adatait") + (up ? QString() : str_crlf + up.error()),
                        ui::msg_warning, mentesi_hiba);
            return {};
        }
        QString report;
        for (const qav_category& cat : *to_delete) {
            // The empty prefix means the tables open under their plain names. The call has a
            // transaction of its own, nested in this one, so the rollback below also has to undo
            // categories deleted earlier in the loop.
            const QString part = dbc_qav_del_ceg_szolgkat_hal(&env_, QString(), oceg.cegid, cat.code);
            // The routine answers with text alone, and this opening word is its only sign of
            // failure.
            if (part.startsWith(QStringLiteral("Hiba!"))) {
                tx.rollback();
                ui::message(QStringLiteral("A szolgáltatási kategória adatainak törlése nem sikerült, ezért a cég adatai "
                                           "sem lettek elmentve.")
                                + str_crlf + cat.heading + str_crlf + part,
                            ui::msg_warning, mentesi_hiba);
                return {};
            }
            report += cat.heading + str_crlf + part + str_crlf;
        }
        if (!tx.commit()) {
            ui::message(QStringLiteral("Nem sikerült elmenteni a cég adatait") + str_crlf + tx.error(), ui::msg_warning,
                        mentesi_hiba);
            return {};
        }
        oceg.cegnev = name;
        win_return_ = oceg.cegid;
        if (report.isEmpty())
            ui::message(QStringLiteral("A megadott jelölőnégyzetek szerint nem volt törlendő hálózati elem."), ui::msg_info,
                        QStringLiteral("Tájékoztatás"));
        else
            ui::message(report, ui::msg_info, QStringLiteral("Információ"));
        // The ticks of the default provider may have changed, so the flags held in memory follow;
        // the setup is not written.
        if (oceg.cegid == env_.qav_defszolgaltatocegid)
            take_as_default(false);
    }
    // A company that is the default already is not selected again, even when asked for; its flags
    // were refreshed above.
    if (!select || oceg.cegid == env_.qav_defszolgaltatocegid) {
        ui::status(QStringLiteral("Rekord rögzítve"), 2000);
        return {true};
    }
    // The answer stays true even if the setup cannot be written, since the company row itself is
    // saved.
    take_as_default(true);
    ui::status(QStringLiteral("Rekord rögzítve, a cég kijelölve."), 2000);
    return {true};
}

// --- the default-provider dialog

qav_defszolgceg_logic::qav_defszolgceg_logic(const shell::radiokornyezet* running)
{
    // The dialog works on an environment of its own, filled from the running one when that is
    // passed in and otherwise by inic_load.
    if (running)
        env_.read_from_mem(running);
    else
        env_.inic_load();
}

qav_defszolgceg_logic::~qav_defszolgceg_logic()
{
    // Passes false, so a dialog destroyed without an explicit close asks for no recount; after an
    // explicit close this does nothing.
    close(false);
}

bool qav_defszolgceg_logic::open()
{
    // What this call opens is not kept: a positive answer is followed at once by the closing, and
    // the companies are read below over a separate connection.
    if (const int r = dbc_qav_open(&env_, QStringLiteral("chk_")); r > 0)
        qav_dbc_close(env_);
    const QString file = qav_dbc_file(env_);
    // A missing file becomes a failure with empty text, as the message below names the file and
    // does not show the error.
    auto db = QFileInfo::exists(file) ? db::database::open(file, db::database::mode::existing)
                                      : result<db::database>::failure(QString());
    if (!db || !db->table_exists(QStringLiteral("ceg")) || !db->has_column(QStringLiteral("ceg"), QStringLiteral("jel_epsz"))) {
        ui::message(QStringLiteral("A postai adatbázis cég táblája nem nyitható meg, vagy hiányoznak belőle a szolgáltatási "
                                   "kategóriák mezői, ezért az ablak bezárul.")
                        + str_crlf + file,
                    ui::msg_warning, QStringLiteral("Probléma"));
        return false;
    }
    db::alias_registry::instance().open(QStringLiteral("set_ceg"));
    // Tells close that the alias was really taken; after a failed open there is none to give back.
    alias_held_ = true;
    caption_ = QStringLiteral("Kijelölés   /Dbc: ") + file + u'/';
    // Names sort by the Hungarian collation, and equal names keep their row order so that the list
    // comes out the same each time.
    if (auto q = db->exec(QStringLiteral("SELECT cegnev, cegid FROM ceg ORDER BY cegnev COLLATE hu, rowid")))
        while (q->next()) {
            aceglist_.append({q->value(0).toString(), q->value(1).toInt()});
            // Preselects the default only if it turns up among the companies; one deleted since
            // leaves initial_ as it was.
            if (q->value(1).toInt() == env_.qav_defszolgaltatocegid && env_.qav_defszolgaltatocegid > 0)
                initial_ = env_.qav_defszolgaltatocegid;
        }
    return true;
}

bool qav_defszolgceg_logic::kijeloles(int cegid)
{
    if (cegid < 1) {
        ui::message(QStringLiteral("Meg kell adni a céget!"), ui::msg_warning, adathiany);
        return false;
    }
    // If the row cannot be read the zeros remain, and the company is chosen with no category set.
    int flags[3] = {0, 0, 0};
    const QString file = qav_dbc_file(env_);
    // Opened anew, so the flags are those stored now and not those from the time the list was
    // filled.
    if (auto db = db::database::open(file, db::database::mode::existing))
        if (auto q = db->exec(QStringLiteral("SELECT jel_epsz, jel_epszh, jel_epsznh FROM ceg WHERE cegid = ?"), {cegid});
            q && q->next())
            for (int i = 0; i < 3; ++i)
                flags[i] = q->value(i).toInt();
    // Chosen for this run either way; the message says when the setup could not keep it.
    if (outcome saved = qav_choose_default_provider(env_, cegid, flags); !saved)
        ui::message(saved.error(), ui::msg_warning, QStringLiteral("Hiba"));
    // False is kept for a missing choice; a setup that could not be written still counts as
    // chosen.
    return true;
}

void qav_defszolgceg_logic::close(bool wizard_open)
{
    if (closed_)
        return;
    // Set before the rest, so the destructor's later call neither closes the alias twice nor
    // raises the refresh again.
    closed_ = true;
    if (alias_held_)
        db::alias_registry::instance().close(QStringLiteral("set_ceg"));
    alias_held_ = false;
    // Raised whether or not a company was chosen; this routine does not know which of the two
    // happened.
    if (wizard_open)
        qav_raise_wizard_refresh();
}

}  // namespace qaltin::postal
