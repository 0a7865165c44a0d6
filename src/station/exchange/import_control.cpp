/*
 * Imports one or more XML files into the registry, one file after the other. Each file is first
 * converted into an exchange database in the temporary directory, then its decimal sign is
 * compared with the user's setting, and then import_mapping carries its rows into the registry
 * inside one registry transaction, so a file's rows are committed together or rolled back
 * together. The decimal setting and the table of antenna idents live outside the loop and pass
 * from file to file. Files committed earlier stay in the registry when a later one fails or ends
 * the run.
 */
#include "station/exchange/import_control.h"

#include "station/exchange/exchange_database.h"
#include "station/exchange/exchange_reader.h"
#include "station/exchange/exchange_window.h"
#include "station/exchange/import_mapping.h"
#include "station/exchange/xml_writer_rows.h"
#include "station/registers/register_frame.h"

#include "shell/dbctable.h"

#include "platform/db/alias_registry.h"
#include "platform/db/engine_text.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTime>

namespace qaltin::station::exchange {

namespace {

const QString crlf = QStringLiteral("\r\n");
// The tables open under the registry's own prefix while the run maps a file.
const QString import_prefix = QStringLiteral("xi_");

QString now() { return QTime::currentTime().toString(QStringLiteral("hh:mm:ss")); }

// Blank input stays empty rather than becoming "/", because the caller reads an empty result as no
// directory chosen.
QString with_separator(QString dir)
{
    dir = dir.trimmed();
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    return dir;
}

// For comparison only: cleanPath drops the trailing separator and resolves "." and "..", so
// "/data/reg/" and "/data/reg" come out equal. Letter case is kept, so paths differing only in
// case count as different.
QString same_form(const QString& dir) { return QDir::cleanPath(QDir::fromNativeSeparators(dir.trimmed())); }

// The directory of a registry open under the plain table names, when another form holds one.
QString plain_registry_dir()
{
    static const QStringList plain = {QStringLiteral("partner"), QStringLiteral("site"), QStringLiteral("cella"),
                                      QStringLiteral("frekvencia"), QStringLiteral("antenna")};
    // An open alias without an owning container gives no path, so the search goes on to the next
    // name; the first one with a container decides.
    for (const QString& alias : plain) {
        if (!db::alias_registry::instance().is_open(alias))
            continue;
        auto [container, table] = shell::dbc_workspace::instance().alias_owner(alias);
        if (container)
            return QFileInfo(container->path).absolutePath();
    }
    // Empty means that no conflict was found, and the caller then skips its directory check.
    return {};
}

}  // namespace

// Finds which decimal sign the file's power values use and settles a mismatch with the setting by
// asking the user. True means the file can be mapped, with cb_tizedesvesszo possibly flipped;
// false means a failed read or a cancelled question, and the caller then leaves this file
// unmapped.
bool xmldbc_tizedesvesszoteszt(const db::database& exchange, bool& cb_tizedesvesszo, exchange_log_sink& log)
{
    bool comma = false, point = false;
    auto q = exchange.exec(QStringLiteral("SELECT etx_pow, etx_pow_max FROM transmitter ORDER BY rowid"));
    // The first value holding either sign ends the search. Whole numbers say nothing: with 100, 25
    // and then "12,5", the first two are passed over and the third sets comma.
    while (q && !comma && !point && q->next()) {
        for (int i = 0; i < 2 && !comma && !point; ++i) {
            const QString v = q->value(i).toString();
            comma = v.contains(u',');
            point = v.contains(u'.');
        }
    }
    // next() answers false for a row that could not be read as for the end: the error tells them apart.
    if (!q || (!comma && !point && q->lastError().isValid())) {
        const QString why = writer_rows::read_failed(QStringLiteral("transmitter"), q ? q->lastError().text() : q.error());
        log.timed(QStringLiteral("- ") + why);
        ui::message(why + crlf + msg_stop_import, ui::msg_warning, QStringLiteral("Hiba"));
        return false;
    }
    // No question is needed when neither sign was found or the sign found fits the setting. With
    // "12,5" and the setting on, the second test holds; with "12.5" and the setting off, the third
    // does.
    if ((!comma && !point) || (comma && cb_tizedesvesszo) || (!comma && !cb_tizedesvesszo))
        return true;
    const QString text = comma ? QStringLiteral("A beállítás szerint Te a tizedes pontot vársz, de én\r\n"
                                                "a teljesítmény értéknél tizedes vesszőt találtam. Mit tegyek?\r\n"
                                                "Átállítsam a Te paraméterezésed?")
                               : QStringLiteral("A beállítás szerint Te a tizedes vesszőt vársz, de én\r\n"
                                                "a teljesítmény értéknél tizedes pontot találtam. Mit tegyek?\r\n"
                                                "Átállítsam a Te paraméterezésed?");
    const int answer = ui::message(text, ui::mb_yes_no_cancel + ui::mb_icon_question, QStringLiteral("Figyelem"));
    if (answer == ui::id_yes) {
        cb_tizedesvesszo = !cb_tizedesvesszo;
        return true;
    }
    // No keeps the setting as it is and still lets the file be mapped; any answer other than yes
    // or no counts as cancelling.
    if (answer == ui::id_no)
        return true;
    log.timed(msg_cancelled_by_user);
    return false;
}

// An early return leaves run.ok false, yet run.imported may already name files, since each file is
// committed on its own. Callers should therefore look at both.
import_run ctrl_import_xmlfile(const import_request& request)
{
    import_run run;
    run.cb_tizedesvesszo = request.cb_tizedesvesszo;
    if (!shell::check_modify_right(request.worker))
        return run;

    QStringList files;
    // The value 1 selects the single file name; any other value selects the list.
    if (request.rb_xmlfile_multiinput == 1) {
        const QString name = request.xmlfile.trimmed();
        if (name.isEmpty() || !QFileInfo(name).isFile()) {
            ui::message(msg_missing_xml_file, ui::msg_warning, QStringLiteral("Paraméterezési hiba"));
            return run;
        }
        files.append(name);
    } else {
        files = file_list_names(request.xmlfile_multi);
        if (files.isEmpty())
            return run;
        // The list is checked as a whole before the log, the exchange database or the registry is
        // opened, so a faulty entry stops the run with nothing written.
        if (const QString problem = file_list_problem(request.xmlfile_multi); !problem.isEmpty()) {
            ui::message(problem, ui::msg_stop);
            return run;
        }
    }

    // A registry that another form holds open under the plain names is written only when it
    // is the one of the chosen directory.
    const QString box_dir = with_separator(request.qevurhdir);
    // With a registry open under the plain names, an empty box_dir is refused too, because an
    // empty path never equals the open directory.
    if (const QString open_dir = plain_registry_dir(); !open_dir.isEmpty() && same_form(open_dir) != same_form(box_dir)) {
        ui::message(QStringLiteral("Egy másik könyvtár adatbázisa van nyitva, abba nem írok:") + crlf + QDir::toNativeSeparators(open_dir) +
                        crlf + QStringLiteral("A megadott könyvtár:") + crlf + QDir::toNativeSeparators(box_dir),
                    ui::msg_warning, QStringLiteral("Hiba"));
        return run;
    }

    // The directory is made first because both the log and the exchange database are placed in it.
    const QString tmpdir = request.env.dir_path(request.env.tmpdir);
    QDir().mkpath(tmpdir);
    event_log log(tmpdir);
    run.log_path = log.path();
    aimpant_table aimpant;
    // A working copy of the setting: a yes to the decimal question for one file also holds for the
    // files after it.
    bool comma = request.cb_tizedesvesszo;
    shell::radiokornyezet env = request.env;
    // Without a chosen directory the environment's own data directory stays in force. Only this
    // copy is changed, not the request.
    if (!box_dir.isEmpty())
        env.qev_datadir = box_dir;

    for (const QString& path : files) {
        QFile file(path);
        // Opened just to see whether the file can be read, and closed again before the conversion,
        // which gets the path. An unreadable file is skipped and the run goes on, whereas a failed
        // conversion ends the run.
        if (!file.open(QIODevice::ReadOnly)) {
            log.timed(QStringLiteral("- Sikertelen xml file nyitás!  ") + path);
            ui::message(QStringLiteral("Sajnos ") + path + QStringLiteral(" nevű XML file nem nyitható meg!"), ui::msg_warning,
                        QStringLiteral("Hiba"));
            continue;
        }
        file.close();
        log.timed(QStringLiteral("-    xml file név:") + path);
        ui::status(QStringLiteral("XML állományok beolvasása átmenti állományba ...") + crlf + QStringLiteral("Kezdés időpontja:") + now(), 0);
        log.timed(QStringLiteral("- xml állományok beolvasása átmenti adatbázisba."));
        if (!xml_to_xmldbc(path, tmpdir, log)) {
            log.close();
            return run;
        }
        ui::clear_status();
        log.write(QStringLiteral("\r\n\n") + now() + QStringLiteral("- Saját adatbázis megnyitása.") + crlf);

        // The path depends only on tmpdir, so all files of the run share it one after another. The
        // handle is local to the loop body and is gone before the next file is converted.
        auto exchange = db::database::open(exchange_db_path(tmpdir), db::database::mode::existing);
        if (!exchange) {
            log.timed(QStringLiteral("- ") + exchange.error());
            log.close();
            ui::message(exchange.error(), ui::msg_stop);
            return run;
        }
        registry_session registry(import_prefix);
        if (!registry.open(env)) {  // the opening said why
            log.close();
            return run;
        }
        if (xmldbc_tizedesvesszoteszt(*exchange, comma, log)) {
            const QString title = status_mapping + crlf + QStringLiteral("Kezdés időpontja:") + now();
            ui::status(title, 0);
            log.timed(QStringLiteral("- Átmenti adatbázis feldolgozásának kezdete"));
            // The mapping adds antennas with their registry ids to aimpant. If the file is rolled
            // back, those ids no longer exist, so this copy is put back; otherwise a later file
            // with the same ident would look up an antenna that is not there.
            const aimpant_table before = aimpant;
            import_mapping mapping(registry, *exchange, log, aimpant, comma ? u',' : u'.', request.today);
            mapping.source_file = QDir::toNativeSeparators(path);
            mapping.progress_title = title;
            bool stored = false;
            QString not_stored;  // why the file's rows did not stay, when it was not the mapping's own step
            {
                // Other programs wait on the registry while its write transaction is open: what
                // the mapping has to say is shown once the transaction has ended.
                ui::held_messages after_the_transaction;
                // Another program's lock makes the begin wait its busy time and fail: the file is
                // then not taken, said as any other failure of it.
                if (!registry.db().begin()) {
                    not_stored = db::engine_text(registry.db().last_error());
                } else if (!exchange->begin()) {
                    // The registry's transaction is already open here; stored stays false, so the
                    // rollback below ends it.
                    not_stored = exchange_db_path(tmpdir) + crlf + db::engine_text(exchange->last_error());
                } else {
                    // When the mapping itself returns false, not_stored stays empty and no second
                    // message is shown below.
                    stored = mapping.xmldbc_to_mydbc();
                    // The exchange database holds only what the mapping noted for itself: the
                    // file's next run lays it down anew.
                    if (!exchange->commit() && stored) {
                        // The exchange database commits before the registry, so a failure here can
                        // still be answered by rolling the registry back.
                        stored = false;
                        not_stored = exchange_db_path(tmpdir) + crlf + db::engine_text(exchange->last_error());
                    }
                }
                // The rollback branch asks in_transaction first because a failed begin leaves
                // nothing to undo. A failed commit takes the first branch and never reaches the
                // rollback.
                if (stored && !registry.db().commit()) {
                    stored = false;
                    not_stored = db::engine_text(registry.db().last_error());  // the failed commit rolled everything back
                } else if (!stored && registry.db().in_transaction() && !registry.db().rollback()) {
                    log.timed(QStringLiteral("- A félbemaradt beolvasás nem vonható vissza: ") + registry.db().last_error());
                }
            }
            if (!not_stored.isEmpty()) {
                log.timed(QStringLiteral("- ") + not_stored);
                ui::message(QStringLiteral("A(z) %1 állomány adatai nem kerültek az adatbázisba:").arg(QDir::toNativeSeparators(path)) + crlf
                                + not_stored,
                            ui::msg_warning, QStringLiteral("Hiba"));
            }
            if (stored) {
                run.imported.append(path);
            } else {
                // The antennas of the dropped file are not in the registry any more.
                aimpant = before;
                log.timed(QStringLiteral("- Az állomány adatai nem kerültek az adatbázisba: ") + path);
            }
            log.write(crlf + now() + QStringLiteral("- Átmenti adatbázis feldolgozásának befejezése") + crlf);
        }
        ui::clear_status();
        log.timed(QStringLiteral("- Adatbázisok lezárása."));
        // Closed for each file, after the mapping that refers to it has gone out of scope; the
        // next file opens a new session under the same prefix.
        registry.close();
    }
    log.close();
    ui::bell();
    ui::status(status_import_done, 2000);
    // This says that the run reached the end of its list, not that each file was stored;
    // run.imported tells which were. The decimal setting as the user left it is handed back here,
    // while earlier returns give the requested one.
    run.ok = true;
    run.cb_tizedesvesszo = comma;
    return run;
}

}  // namespace qaltin::station::exchange
