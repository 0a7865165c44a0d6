/*
 * Holds the fixed table of wizard groups and kinds and answers from it which groups are shown,
 * where they stand and what their lists are called with. The logic object works on its own copy of
 * the environment; the live one is reached for the refresh flag, the re-read in refresh() and the
 * switch-off. Opening and refreshing both go through count_xtyperecord(), which checks the
 * database, settles the default provider and then fills the counters, so that order must stay. The
 * numbers are stored under the key built by qav_wizard_counter_key(), and readers have to ask with
 * the same key.
 */
#include "postal/base/qav_wizard.h"

#include "postal/base/qav_ceg.h"
#include "postal/base/qav_database.h"

#include "shell/app_context.h"

#include "platform/db/database.h"
#include "platform/message.h"

#include <QFileInfo>

#include <optional>

namespace qaltin::postal {

using shell::str_crlf;

namespace {

// Gives the live environment, or nullptr when no context is running, so callers must test it. The
// pointer reaches into the context itself: writing through it changes the shared state, not a
// copy.
shell::radiokornyezet* running_env()
{
    auto* ctx = shell::app_context::current();
    return ctx ? &ctx->radioenv : nullptr;
}

// The captions contain accented letters and go through UTF-8; the other texts are plain
// identifiers. An empty `label` later means no counter, an empty `heltip` keeps the kind out of
// the count by network headers.
qav_wizard_kind kind(const char* stem, const char* button, const char* form, const char* label, const char* table,
                     const char* heltip = "")
{
    return {QString::fromLatin1(stem), QString::fromUtf8(button), QString::fromLatin1(form), QString::fromUtf8(label),
            QString::fromLatin1(table), QString::fromLatin1(heltip)};
}

// The network kinds, each with its element type.
qav_wizard_kind network(const char* stem, const char* heltip)
{
    // Built on the first call and only read afterwards. The last text of an entry is its usual
    // element type, which `heltip` can replace for one caller.
    static const QList<qav_wizard_kind> all = {
        kind("ugyfelszolgalat", "Ügyfélszolgálatok adatainak szerkesztése", "qav_hal_ugyfelszolgalat_list",
             "Rögzített ügyfélszolgálatok száma:", "hal_ugyfelszolgalat", "A"),
        kind("allandopszh", "Állandó postai szolgáltatóhelyek szerkesztése", "qav_hal_allandohely_list",
             "Rögzített  szolgáltatóhelyek száma:", "hal_allandohely", "2"),
        kind("szolgtipter", "Szolgáltatástípusok és ellátott területeik szerkesztése", "qav_hal_telepules_list",
             "Rögzített területek száma:", "hal_telepules", "1"),
        kind("tampont", "Támpontok szerkesztése", "qav_hal_tampont_list", "Rögzített támpontok száma:", "hal_tampont", "3"),
        kind("mobilposta", "Mobil posták szerkesztése", "qav_hal_mobilposta_list", "Rögzített mobil posták száma:",
             "hal_mobilposta", "4"),
        kind("levelgyujto", "Levélgyűjtő szekrények szerkesztése", "qav_hal_levelgyujto_list",
             "Rögzített levélgyűjtők száma:", "hal_levelgyujto", "5"),
        kind("kozremukodo", "Postai közreműködők szerkesztése", "qav_hal_kozremukodo_list",
             "Rögzített közreműködők száma:", "hal_kozremukodo", "6"),
        kind("csomagautomata", "Csomagautomaták szerkesztése", "qav_hal_csomagautomata_list",
             "Rögzített csomagautomaták száma:", "hal_csomagautomata", "7"),
        kind("feldolgozopont", "Feldolgozópontok szerkesztése", "qav_hal_feldolgozopont_list",
             "Rögzített feldolgozópontok száma:", "hal_feldolgozopont", "9"),
        kind("tajekoztatas", "EPKSZ szerinti tájékoztatások szerkesztése", "qav_hal_tajekoztatas_list",
             "Rögzített tájékoztatások száma:", "hal_tajekoztatas", "8"),
    };
    // Taken by value, so the element type can be replaced below without touching the shared list.
    for (qav_wizard_kind k : all)
        if (k.stem == QLatin1String(stem)) {
            if (*heltip)
                k.heltip = QString::fromLatin1(heltip);
            return k;
        }
    // An unknown stem gives a kind with empty texts; as its label is empty too, the counting
    // passes it over.
    return {};
}

// Keeps the order of `stems`, and the empty second argument keeps the element type from the table.
// The order matters to qav_wizard_groups(), which changes one entry by its index.
QList<qav_wizard_kind> networks(std::initializer_list<const char*> stems)
{
    QList<qav_wizard_kind> out;
    for (const char* s : stems)
        out << network(s, "");
    return out;
}

// The default provider's company name, or nothing when `ceg` lacks it.
std::optional<QString> provider_name(const db::database& db, int cegid)
{
    auto q = db.exec(QStringLiteral("SELECT cegnev FROM ceg WHERE cegid = ?"), {cegid});
    // A row with a blank name still answers a name, though an empty one. A failed query or a
    // missing row gives nothing, and count_xtyperecord() then takes the provider as vanished.
    if (q && q->next())
        return q->value(0).toString().trimmed();
    return std::nullopt;
}

}  // namespace

const QList<qav_wizard_group>& qav_wizard_groups()
{
    // The lambda runs once, on the first call, and the returned reference stays valid after that.
    // The order of the list is the order in which qav_wizard_layout() stacks the groups.
    static const QList<qav_wizard_group> groups = [] {
        QList<qav_wizard_kind> cat3 = networks({"ugyfelszolgalat", "szolgtipter", "kozremukodo", "csomagautomata", "feldolgozopont"});
        // Index 1 is "szolgtipter" in the list above; a stem put before it would hand the "B" to
        // another kind. In the other two network groups this kind keeps its "1".
        cat3[1].heltip = QStringLiteral("B");  // the served areas of category "3"
        return QList<qav_wizard_group>{
            {QStringLiteral("cont_ceg"), QStringLiteral(" Postai szolgáltató beállításai "), QString(),
             {kind("cegadatok", "Postai szolgáltatók adatainak szerkesztése", "qav_ceg_list", "Rögzített szolgáltatók száma:", "ceg"),
              kind("cegkijeloles", "Postai szolgáltató kijelölése", "qav_defszolgceg_kijelol", "", "")}},
            {QStringLiteral("cont_telcsop"), QStringLiteral(" Településcsoportok adatai "), QString(),
             {kind("telcsop", "Településcsoportok beállításai", "qav_telcsopdef_list", "Rögzített csoportok száma:", "telcsop")}},
            {QStringLiteral("cont_hal_epsznh"),
             QStringLiteral(" Egyetemes postai szolgáltatást nem helyettesítő postai szolgáltatás hálózati adatai "),
             QStringLiteral("3"), cat3},
            {QStringLiteral("cont_hal_epszh"),
             QStringLiteral(" Egyetemes postai szolgáltatást helyettesítő postai szolgáltatás hálózati adatai "),
             QStringLiteral("2"),
             networks({"ugyfelszolgalat", "allandopszh", "szolgtipter", "levelgyujto", "kozremukodo", "csomagautomata",
                       "feldolgozopont"})},
            {QStringLiteral("cont_hal_epsz"), QStringLiteral(" Egyetemes postai szolgáltatás hálózati adatai "),
             QStringLiteral("1"),
             networks({"ugyfelszolgalat", "allandopszh", "szolgtipter", "tampont", "mobilposta", "levelgyujto", "kozremukodo",
                       "csomagautomata", "feldolgozopont", "tajekoztatas"})},
            {QStringLiteral("cont_ar"), QStringLiteral(" Termékek, árinformációk "), QString(),
             {kind("zonadef", "Nemzetközi árzónák szerkesztése", "qav_ar_zonadef_list",
                   "Rögzített nemzetközi árzónák száma:", "zonadef"),
              kind("termek", "Szolgáltatások és termékek szerkesztése", "qav_ar_termek_list", "Rögzített termékek száma:",
                   "ar_termek")}},
        };
    }();
    return groups;
}

QString qav_wizard_counter_key(const qav_wizard_group& group, const qav_wizard_kind& kind)
{
    // The same stem occurs in several network groups, so the category keeps their counters apart:
    // "ugyfelszolgalat" gives "ugyfelszolgalat_3", "ugyfelszolgalat_2" and "ugyfelszolgalat_1",
    // while "telcsop" stays as it is.
    return group.category.isEmpty() ? kind.stem : kind.stem + u'_' + group.category;
}

// The shape depends on the group. For provider 7 a category "2" group gives ("Normal", 7, "2"),
// the settlement groups (7), the prices ("Normal", 7) and the provider group an empty list.
QVariantList qav_wizard_arguments(const qav_wizard_group& group, const shell::radiokornyezet& env)
{
    const int p = env.qav_defszolgaltatocegid;
    if (!group.category.isEmpty())
        return {QStringLiteral("Normal"), p, group.category};
    if (group.name == u"cont_telcsop")
        return {p};
    if (group.name == u"cont_ar")
        return {QStringLiteral("Normal"), p};
    return {};
}

// Without a default provider only the provider group applies. With one that group goes, the
// settlement groups and the prices come, and a network group joins them if the provider's flag for
// its category is above 0.
bool qav_wizard_group_shown(const qav_wizard_group& group, const shell::radiokornyezet& env)
{
    const bool provider = env.qav_defszolgaltatocegid > 0;
    if (group.name == u"cont_ceg")
        return !provider;
    if (group.category == u"3")
        return provider && env.qav_defszolgaltatoceg_jel_epsznh > 0;
    if (group.category == u"2")
        return provider && env.qav_defszolgaltatoceg_jel_epszh > 0;
    if (group.category == u"1")
        return provider && env.qav_defszolgaltatoceg_jel_epsz > 0;
    return provider;
}

qav_wizard_layout_answer qav_wizard_layout(const shell::radiokornyezet& env, const QHash<QString, int>& heights,
                                           int provider_top)
{
    qav_wizard_layout_answer a;
    // `t` is the top of the next group. With a provider, no network flag and heights 60 and 90,
    // the settlement groups stand at 5, the prices at 5 + 60 + 10 = 75 and the close button at 75
    // + 90 + 10 = 175. A group missing from `heights` counts as 0 high, but its gap of 10 stays.
    int t = 5;
    for (const qav_wizard_group& g : qav_wizard_groups()) {
        if (!qav_wizard_group_shown(g, env))
            continue;
        // The provider group keeps its own place at the top.
        const int top = g.name == u"cont_ceg" ? provider_top : t;
        a.shown.append({g.name, top});
        t = top + heights.value(g.name) + 10;
    }
    a.close_top = t;
    return a;
}

qav_rgb qav_wizard_counter_colour(int count)
{
    return count > 0 ? qav_rgb{192, 254, 184} : qav_rgb{255, 255, 128};
}

// --- the window's logic

qav_wizard_logic::qav_wizard_logic(const shell::radiokornyezet& env, const shell::dolgozo& worker)
    : env_(env), worker_(worker)
{
}

// The false answers come before the caption, the name and the counts are touched, so after a
// failure the window keeps its earlier figures.
bool qav_wizard_logic::count_xtyperecord()
{
    if (dbc_qav_precheck_version(&env_) < 0)
        return false;
    const QString file = qav_dbc_file(env_);
    // A missing file is turned into an ordinary failure, so the test below handles a missing, an
    // unopenable and an incomplete database alike.
    auto db = QFileInfo::exists(file) ? db::database::open(file, db::database::mode::existing)
                                      : result<db::database>::failure(QString());
    if (!db || !db->table_exists(QStringLiteral("ceg")) || !db->table_exists(QStringLiteral("halozat")))
        return false;
    caption_ = QStringLiteral("Qavlendor Varázsló   /Dbc: ") + file.toLower() + u'/';
    cegnev_.clear();
    if (env_.qav_defszolgaltatocegid > 0) {
        if (auto name = provider_name(*db, env_.qav_defszolgaltatocegid)) {
            cegnev_ = *name;
        } else {
            ui::message(QStringLiteral("Nem találom a korábban alapértelmezésként beállított szolgáltatót!") + str_crlf
                            + QStringLiteral("Kérem keresse meg a postai szolgáltatót (cég, egyéni vállalkozó) , vagy "
                                             "rögzítse ismét az adatait! "),
                        ui::msg_info, QStringLiteral("Figyelem"));
            // Id 0 with three zeros clears the default provider. If that cannot be stored, a
            // warning appears and the counting still goes on.
            const int none[3] = {0, 0, 0};
            if (outcome saved = qav_choose_default_provider(env_, 0, none); !saved)
                ui::message(saved.error(), ui::msg_warning, QStringLiteral("Hiba"));
        }
    }
    // Read after the lookup above, which may have reset the provider; taken earlier, the counts
    // would still be those of the vanished one.
    const int p = env_.qav_defszolgaltatocegid;
    // A query that fails or gives no row counts as 0, so one bad table does not stop the other
    // counters.
    const auto number = [&](const QString& sql, const QVariantList& binds) {
        auto q = db->exec(sql, binds);
        return q && q->next() ? q->value(0).toInt() : 0;
    };
    for (const qav_wizard_group& g : qav_wizard_groups())
        for (const qav_wizard_kind& k : g.kinds) {
            // A kind passed over here leaves its key in `counts_` alone: an earlier number stays,
            // and a key that was never set reads as 0 through count().
            if (k.label.isEmpty() || !db->table_exists(k.table))
                continue;
            // A table name cannot be bound as a parameter, so it is quoted and put into the text,
            // while the values are bound.
            const QString table = db::quote_identifier(k.table);
            int n = 0;
            if (k.table == u"ceg")
                n = number(QStringLiteral("SELECT count(*) FROM ceg"), {});
            else if (k.heltip.isEmpty())
                n = number(QStringLiteral("SELECT count(*) FROM %1 WHERE id_ceg = ?").arg(table), {p});
            else
                // Every matching network header counts: an import can leave two.
                n = number(QStringLiteral("SELECT count(*) FROM %1 WHERE id_halozat IN (SELECT halozatid FROM halozat "
                                          "WHERE id_ceg = ? AND kod_hsztip = ? AND kod_heltip = ?)")
                               .arg(table),
                           {p, g.category, k.heltip});
            counts_.insert(qav_wizard_counter_key(g, k), n);
        }
    return true;
}

bool qav_wizard_logic::open()
{
    const bool ok = count_xtyperecord();
    // Cleared even when the counting failed, in the live environment and then in the own copy, so
    // a request raised before the opening does not linger.
    take_refresh_flag();
    env_.qav_wizard_needdatarefresh = false;
    return ok;
}

bool qav_wizard_logic::refresh()
{
    env_.qav_wizard_needdatarefresh = false;
    // Read before the counting, because the provider in `env_` decides what is counted and may
    // have changed in the meantime. Without a running context the own copy is used as it is.
    if (const shell::radiokornyezet* run = running_env())
        env_.read_from_mem(run);
    return count_xtyperecord();
}

// Tests and clears in one step: a second call answers false until the flag is set again. It
// touches the live environment only; open() and refresh() reset the copy in `env_` themselves.
bool qav_wizard_logic::take_refresh_flag()
{
    shell::radiokornyezet* run = running_env();
    if (!run || !run->qav_wizard_needdatarefresh)
        return false;
    run->qav_wizard_needdatarefresh = false;
    return true;
}

void qav_wizard_logic::switch_off()
{
    ui::clear_status();
    // The own copy and the live one must agree, so both are set before anything is stored. The
    // live environment does the storing when there is one, the own copy otherwise.
    env_.qav_wizard_onoff = -1;
    shell::radiokornyezet* run = running_env();
    if (run)
        run->qav_wizard_onoff = -1;
    // Off for this run either way; a switch that is not stored is on again at the next start.
    if (outcome saved = run ? run->save_qav_wizard_onoff() : env_.save_qav_wizard_onoff(); !saved)
        ui::message(saved.error(), ui::msg_warning, QStringLiteral("Hiba"));
}

}  // namespace qaltin::postal
