// The older VHF/UHF registry converted into the station registry. The old tables are opened
// (and, when missing, made from their templates) by the old registries' layer through the
// routine library, then read whole from their files: the conversion never writes them.
// Partners are found again by their padded code, equipment by its whole type and bandwidth,
// antennas by their whole name; networks, sites and links are written anew at every run.

#include "station/exchange/qelmo2_import.h"
#include "station/exchange/qelmo2_conversion.h"

#include "station/exchange/exchange_files.h"
#include "station/exchange/export_control.h"
#include "station/rules/registry_rules.h"
#include "station/exchange/import_mapping.h"
#include "station/registers/register_frame.h"

#include "geodesy/antenna_pattern.h"

#include "shell/lastkey.h"
#include "shell/qumrutin.h"

#include "platform/db/alias_registry.h"
#include "platform/db/database.h"
#include "platform/db/engine_text.h"
#include "platform/db/statement_error.h"
#include "platform/dbf/files.h"
#include "platform/dbf/reader.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <functional>

namespace qaltin::station::exchange {

using namespace qelmo2_detail;

namespace qelmo2_detail {

// The visible rows of an old table in its file order; a failure names the file.
result<QList<old_row>> read_old_table(const QString& dir, const QString& file)
{
    const QString path = dbf::find_file_nocase(dir, file);
    if (path.isEmpty())
        return result<QList<old_row>>::failure(QStringLiteral("Nem található a(z) %1 állomány.").arg(QDir::toNativeSeparators(dir + file)));
    auto r = dbf::reader::open(path);
    if (!r)
        return result<QList<old_row>>::failure(QDir::toNativeSeparators(path) + crlf + r.error());
    QList<old_row> rows;
    const QList<dbf::field>& fields = (*r)->fields();
    // One unreadable record fails the whole read, so the caller gets either every record that is
    // not deleted or none, and never takes part of a table for the whole.
    for (quint32 i = 0; i < (*r)->record_count(); ++i) {
        auto rec = (*r)->read(i);
        if (!rec)
            return result<QList<old_row>>::failure(QDir::toNativeSeparators(path) + crlf + rec.error());
        if (rec->deleted)
            continue;
        old_row row;
        // Column names are lowered because the conversion asks for its fields in lower case. The
        // loop ends with the shorter list, so a record with fewer values than fields leaves the
        // last columns out of the row.
        for (qsizetype k = 0; k < fields.size() && k < rec->values.size(); ++k)
            row.insert(fields[k].def.name.toLower(), rec->values[k]);
        rows.append(row);
    }
    return rows;
}

}  // namespace qelmo2_detail

namespace {

// The old reference antenna tables, as files of the reference directory or as tables of the
// program's own reference database. One run at a time holds them.
bool reference_antennas_in_use = false;

// Claims the reference antennas for one run and shows its own message when it can't. After true
// the flag is set and the caller must clear it; after false this call has not touched it.
bool regiant_opendbf(const shell::radiokornyezet& env)
{
    if (reference_antennas_in_use) {
        ui::message(QStringLiteral("A régi antenna táblák már nyitva vannak: egy másik konvertálás fut."), ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return false;
    }
    const QString refdir = env.dir_path(env.refdir);
    // Both files have to be there; with only one of them the store is opened below, just as with
    // none.
    bool found = !dbf::find_file_nocase(refdir, QStringLiteral("antenna.dbf")).isEmpty() &&
                 !dbf::find_file_nocase(refdir, QStringLiteral("antenna_irkar.dbf")).isEmpty();
    if (!found) {
        // Laid down (empty) when missing, as the windows that use them do; tables there keep
        // their rows.
        const geodesy::antenna_store::opening made = geodesy::antenna_store::open(refdir);
        // Only the success of the opening counts. The store itself goes at the end of this block,
        // so it is the flag, not an open store, that marks the antennas as taken for the run.
        found = made.store.has_value();
    }
    if (!found) {
        ui::message(QStringLiteral("Nincs meg az összes régi antenna tábla a környezeti változóban") + crlf + QStringLiteral("megadott útvonalon!"),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    reference_antennas_in_use = true;
    return true;
}

}  // namespace

QString qelmo2_pattern(const QString& box, int width)
{
    // With width 4, "12" becomes "12*", an empty box becomes "*" and so selects everything, and a
    // full "1234" stays as it is and matches only itself.
    QString p = rtrim(box);
    if (p.size() < width && !p.endsWith(u'*'))
        p += u'*';
    return p;
}

bool qelmo2_like(const QString& pattern, const QString& value)
{
    QString rx;
    // Everything but the two wildcards is escaped, so a dot or bracket in a code stands for
    // itself: "A.?*" becomes "A\...*" and matches "A.1" but not "AB1".
    for (const QChar c : pattern)
        rx += c == u'*' ? QStringLiteral(".*") : c == u'?' ? QStringLiteral(".") : QRegularExpression::escape(QString(c));
    // Anchoring makes the pattern cover the whole value; without it "12" would also match "3120".
    // The option lets the wildcards run over line breaks too.
    return QRegularExpression(QRegularExpression::anchoredPattern(rx), QRegularExpression::DotMatchesEverythingOption).match(value).hasMatch();
}

QString qelmo2_period(const QString& old, bool& bad)
{
    bad = false;
    const QString v = old.trimmed();
    if (v.isEmpty() || std::all_of(v.cbegin(), v.cend(), [](QChar c) { return c == u'0'; }))
        return {};
    // Only four digits can be a period. "0315" passes; "1830" is no date, since there is no month
    // 18, but passes as a time; "1375" is neither, so it gives empty with `bad` set. For any other
    // length both halves are -1 and `digits` already rules them out.
    const bool digits = v.size() == 4 && std::all_of(v.cbegin(), v.cend(), [](QChar c) { return c.isDigit(); });
    const int a = digits ? v.left(2).toInt() : -1, b = digits ? v.mid(2).toInt() : -1;
    const bool mmdd = digits && QDate(2000, a, b).isValid();
    const bool hhmm = digits && a <= 24 && b <= 59;
    if (mmdd || hhmm)
        return v;
    bad = true;
    return {};
}

// The checks run first, then the openings, then the reading of the old tables, and only then the
// one transaction. Every return before `ok` is set means nothing was converted; after that the run
// always reaches the common closing at the end, and `stored` alone tells whether the rows stayed.
qelmo2_run ctrl_import_qelmo2(const qelmo2_request& req)
{
    qelmo2_run out;
    if (!shell::check_modify_right(req.worker))
        return out;
    // The checks on the request come before anything is opened, so their returns have nothing to
    // close. `focus_to` tells the caller which directory field to go back to.
    const QString datadir = req.qev_datadir.trimmed();
    if (datadir.isEmpty() || !QFileInfo(datadir).isDir()) {
        ui::message(QStringLiteral("A megadott Qelmo3 adatkönyvtár nem létezik, így még elég nehezen") + crlf +
                        QStringLiteral(" tudom feltölteni. Kérlek pontosabban add meg az útvonalat!"),
                    ui::msg_warning, QStringLiteral("Paraméterezési hiba"));
        out.focus_to = qelmo2_run::focus::qev_datadir;
        return out;
    }
    // Any value other than 2 is taken as the VHF/UHF registry.
    const bool urh = req.rb_qelmo2 != 2;
    const QString olddir = (urh ? req.qelmo2_urhdir : req.qelmo2_mikrodir).trimmed();
    // The station table shows whether this is an old registry's directory at all. It is looked for
    // before the opening, because the opening makes missing tables from templates and could fill a
    // mistyped directory with empty ones.
    if (olddir.isEmpty() || dbf::find_file_nocase(olddir, urh ? QStringLiteral("urhall.dbf") : QStringLiteral("mikroall.dbf")).isEmpty()) {
        ui::message((urh ? QStringLiteral("Nem létező URH állományt még elég nehezen tudok beolvasni.")
                         : QStringLiteral("Nem létező mikro állományt még elég nehezen tudok beolvasni.")) +
                        crlf + QStringLiteral("Kérlek pontosabban add meg az elérési útvonalat!"),
                    ui::msg_warning, QStringLiteral("Paraméterezési hiba"));
        out.focus_to = urh ? qelmo2_run::focus::qelmo2_urhdir : qelmo2_run::focus::qelmo2_mikrodir;
        return out;
    }
    if (req.partnerkod_new.trimmed().isEmpty()) {
        ui::message(QStringLiteral("Üresen hagytad az új partnerkód mezőt!") + crlf + QStringLiteral("Kérlek töltsd fel a megfeleő adattal!"),
                    ui::msg_warning, QStringLiteral("Paraméterezési hiba"));
        return out;
    }
    const QString family = urh ? QStringLiteral("URH_DBF") : QStringLiteral("MIKRO_DBF");
    const QString prefix = urh ? old_prefix : old_mik_prefix;
    const int opened = shell::qumrutin(family + QStringLiteral("_OPEN"), olddir, prefix).toInt();
    if (opened < 0) {
        ui::status(urh ? QStringLiteral("Sikertelen Qelmo2 URH adatbázis nyitás.") : QStringLiteral("Sikertelen Qelmo2 mikro adatbázis nyitás."),
                   2000, true);
        return out;
    }
    // Uses the same family and prefix as the opening, so it closes what this run opened. No guard
    // object calls it: each return from here on has to do so itself.
    auto close_old = [&] { (void)shell::qumrutin(family + QStringLiteral("_CLOSE"), prefix); };  // closing answers 0 always
    if (!regiant_opendbf(req.env)) {
        close_old();
        return out;
    }
    // Clears the flag on every way out, early returns included. It is declared only after the
    // claim succeeded; placed earlier, a refused run would clear the flag while another run still
    // holds it.
    struct release {
        ~release() { reference_antennas_in_use = false; }
    } release_reference;

    const QString tmpdir = req.env.dir_path(req.env.tmpdir);
    // The directory has to exist before the event log is started in it.
    QDir().mkpath(tmpdir);
    event_log log(tmpdir);
    out.log_path = log.path();
    ui::status(QStringLiteral("Qelmo2 adatok beolvasása Qelmo3 állományba ...") + crlf + QStringLiteral("Kezdés időpontja:") + now(), 0);
    log.timed(QStringLiteral("Qelmo2 adatok beolvasásának kezdése a Qelmo3 állományba."));
    log.timed(QStringLiteral("Saját adatbázis megnyitása.    Idő:"));

    // A registry another form holds open under the plain names is the one written; otherwise
    // the page's directory is opened for the run.
    static const QStringList plain = {QStringLiteral("partner"), QStringLiteral("site"), QStringLiteral("cella"),
                                      QStringLiteral("frekvencia"), QStringLiteral("antenna")};
    const bool reuse = db::alias_registry::instance().any_open(plain);
    registry_session registry(reuse ? QString() : run_prefix);
    shell::radiokornyezet env = req.env;
    if (reuse) {
        registry.reuse_open_tables();
    } else {
        // Only the local copy of the environment is changed. A missing separator is added, so
        // "C:/data" becomes "C:/data/"; an ending slash of either kind is left alone.
        env.qev_datadir = datadir;
        if (!env.qev_datadir.endsWith(u'/') && !env.qev_datadir.endsWith(u'\\'))
            env.qev_datadir += u'/';
    }
    if (!registry.open(env)) {  // the opening said why
        log.close();
        close_old();
        return out;
    }
    // Set before the old tables are read: an unreadable table, a missing work table or a rollback
    // all end with `ok` true and `stored` false.
    out.ok = true;

    // Both converters are built, but only the chosen one gets rows and runs.
    urh_conversion conv(req, registry, log);
    mikro_conversion mik(req, registry, log);
    const QString dir = QDir::fromNativeSeparators(olddir);
    QString unread;
    using table_file = std::pair<QList<old_row>*, const char*>;
    const QList<table_file> urh_files = {{&conv.par, "urhpar.dbf"}, {&conv.hal, "urhhal.dbf"}, {&conv.all, "urhall.dbf"},
                                         {&conv.fr, "urhfr.dbf"}, {&conv.tor, "urhtor.dbf"}};
    const QList<table_file> mik_files = {{&mik.par, "mikropar.dbf"}, {&mik.hal, "mikrohal.dbf"}, {&mik.all, "mikroall.dbf"},
                                         {&mik.ant, "mikroant.dbf"}, {&mik.ber, "mikrober.dbf"}};
    // All five tables are in memory before the first write. The first unreadable one ends the
    // loop, and its error in `unread` keeps the transaction from being started.
    for (auto [rows, file] : urh ? urh_files : mik_files) {
        auto r = read_old_table(dir, QString::fromLatin1(file));
        if (!r) {
            unread = r.error();
            break;
        }
        *rows = *r;
    }
    ui::status(QStringLiteral("Régi adatok beolvasása a saját Qelmo3 adatbázisba ...") + crlf + QStringLiteral("Kezdés időpontja:") + now(), 0);
    // Made before the transaction, so a failure here stops the run with the registry untouched.
    // When a table was unreadable, the failure put in its place carries no text and the branches
    // below report `unread` instead.
    auto work = unread.isEmpty() ? create_work_table(req.env, urh ? crossref_def() : crossref_mik_def()) : result<db::database>::failure(QString());
    if (unread.isEmpty() && !work) {
        log.timed(QStringLiteral("- Sikertelen átmeneti tábla nyitás a munkakönyvtárban! ") + work.error());
        ui::message(QStringLiteral("Sikertelen átmeneti tábla nyitás a munkakönyvtárban!") + crlf + QStringLiteral("Konverzió leállítva!") +
                        crlf + work.error(),
                    ui::msg_warning, QStringLiteral("Figyelem"));
    } else if (!unread.isEmpty()) {
        log.timed(QStringLiteral("- A régi tábla nem olvasható: ") + unread);
        ui::message(QStringLiteral("A régi tábla nem olvasható, semmi sem került az adatbázisba:") + crlf + unread, ui::msg_warning,
                    QStringLiteral("Hiba"));
    } else {
        // Kept outside the inner block so that the reason outlives the transaction. It stays empty
        // when run() itself gives false, so no second message is shown for that case.
        QString not_stored;
        {
            // Other programs wait on the registry while the run's transaction is open: what the
            // run has to say is shown once it has ended.
            ui::held_messages after_the_transaction;
            if (!registry.db().begin()) {
                not_stored = db::engine_text(registry.db().last_error());
            } else {
                const bool converted = urh ? conv.run() : mik.run();
                if (converted && registry.db().commit()) {
                    out.stored = true;
                } else {
                    // The text is taken before the rollback, as a later statement may replace the
                    // connection's last error.
                    if (converted)
                        not_stored = db::engine_text(registry.db().last_error());
                    // A failed commit may already have ended the transaction; the check avoids a
                    // rollback with nothing left to take back.
                    if (registry.db().in_transaction() && !registry.db().rollback())
                        log.timed(QStringLiteral("- A félbemaradt konvertálás nem vonható vissza: ") + registry.db().last_error());
                }
            }
        }
        if (!not_stored.isEmpty()) {
            log.timed(QStringLiteral("- ") + not_stored);
            ui::message(QStringLiteral("A konvertált adatok nem kerültek az adatbázisba:") + crlf + not_stored, ui::msg_warning,
                        QStringLiteral("Hiba"));
        }
        if (out.stored) {
            // The cross-reference rows of what stayed.
            // The registry holds the run whatever they say: a failure is logged.
            const db::table_def& def = urh ? crossref_def() : crossref_mik_def();
            // The two converters keep different row types; stored_rows turns either into the maps
            // the work table takes.
            if (const outcome put = write_work_rows(*work, def, urh ? stored_rows(conv.crossref) : stored_rows(mik.crossref)); !put)
                log.timed(QStringLiteral("- A %1 munkatábla nem írható: ").arg(def.name) + put.error());
            // Counts are handed out only for a stored run, so a rolled-back one reports zeros.
            // Only one converter ran, so the sum is that one's count.
            out.networks = conv.networks + mik.networks;
            out.stations = conv.stations + mik.stations;
            out.links = conv.links + mik.links;
        } else {
            log.timed(QStringLiteral("- A konvertálás visszavonva: a Qelmo3 adatbázis a futás előtti állapotában maradt."));
        }
    }
    // Stored, rolled-back and unreadable runs all end here. The log is closed after both
    // registries, and the final status tells only that the run is over, not that it was stored.
    ui::clear_status();
    log.timed(QStringLiteral("Adatbázisok lezárása."));
    registry.close();
    close_old();
    log.close();
    ui::bell();
    ui::status(status_qelmo2_done, 2000);
    return out;
}

}  // namespace qaltin::station::exchange
