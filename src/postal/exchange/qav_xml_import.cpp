/*
 * Loads a postal XML document, network or price, into a scratch copy of the template database
 * under the temporary directory, and on request points the running program at that copy.
 * `ctrl_import_xmlfile` works in stages: the name, the tag table, the working directory, the
 * replacement of the copy, then the reading inside one transaction. The directory is examined
 * before it is marked, and the old copy is probed for locks before its files are touched. A stop
 * before the reading returns a code of its own, with a message box. The constructor and the final
 * switch share `own_setup`, which keeps the setup's real data directory known after the program
 * has been pointed at a copy.
 */
#include "postal/exchange/qav_xml_import.h"

#include "postal/base/qav_cascades.h"
#include "postal/base/qav_database.h"
#include "postal/exchange/qav_xml_export.h"
#include "postal/exchange/qav_xml_import_frame.h"
#include "postal/exchange/import/qav_import_handlers.h"

#include "shell/app_context.h"
#include "shell/main_notice.h"

#include "platform/db/database.h"
#include "platform/file_sync.h"
#include "platform/message.h"
#include "platform/system_error.h"
#include "platform/xml/event_log.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

namespace qaltin::postal {

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString input_title = QStringLiteral("Adatbeviteli gond");
const QString setup_title = QStringLiteral("Beállítási hiba");
const QString ask_again = QStringLiteral("Kérem, hogy adja meg helyesen az xml állomány nevét és utána próbálja meg beolvasni!");
const QString check_setup =
    QStringLiteral("Kérem, hogy adja meg helyesen a könyvtárak elérési útvonalát, vagy ellenőrizze a telepítést!");
const QString check_machine = QStringLiteral("Kérem, hogy ellenőrizze gépe működési környezetét, a többszörös hozzáféréseket zárja le, "
                                             "majd próbálja meg ismét az importálást!");
const QString try_again = QStringLiteral(
    "Kérem, vizsgálja meg a problémát, esetleg módosítsa a beállításokat, és utána próbálja meg ismét a beolvasást!");
const QString undecidable = QStringLiteral("A fájl neve alapján nem dönthető el, hogy a milyen típusú postai adatot kell beolvasni!");
const QString word_network = QStringLiteral("halozati");
const QString word_price = QStringLiteral("arinformacio");

// The text of a name that holds both kind words or neither.
QString undecidable_text(bool both)
{
    return undecidable + crlf
           + (both ? QStringLiteral("Az QUVA előírása szerint az xml nevében szerepelnie kell vagy a 'halozati', vagy az "
                                    "'arinformacio' résznek, DE csak az egyiknek.")
                   : QStringLiteral("Az QUVA előírása szerint az xml nevében szerepelnie kell vagy a 'halozati', vagy az "
                                    "'arinformacio' résznek."))
           + crlf + ask_again;
}

// The kind word the file name holds alone; empty when it holds both or neither.
QString kind_word(const QString& file_name, bool* both = nullptr)
{
    // The search is case-sensitive, so callers hand over a name already in lower case.
    // "halozati_1.xml" gives true and false, "halozati_arinformacio.xml" gives true and true.
    const bool network = file_name.contains(word_network), price = file_name.contains(word_price);
    if (both)
        *both = network && price;
    // Equal flags mean both words or neither, and the two cases give the same empty result. A
    // caller that must word them differently passes `both`.
    return network == price ? QString() : network ? word_network : word_price;
}

// Returning the code lets a refusal be a single return statement in the import.
int warn(int code, const QString& text, const QString& title)
{
    ui::message(text, ui::msg_warning, title);
    return code;
}


// The mark of a working directory the program made for the import: a directory without it
// that holds anything is not the program's to copy over.
const QString dir_mark_name = QStringLiteral(".qaltin_qavxmlimp");

// The working copy's setting while a document is loaded into it: writes that do not wait for
// the disk. The connection's own setting comes back when it goes.
class load_settings {
public:
    // The object keeps a reference, so the database must outlive it.
    explicit load_settings(const db::database& work) : work_(work)
    {
        for (auto q = work_.exec(QStringLiteral("PRAGMA synchronous")); q && q->next();)
            synchronous_ = q->value(0).toInt();
        if (synchronous_ >= 0)
            (void)work_.write_without_disk_sync();  // only slower when refused
    }
    // SQLite does not change this setting inside a transaction. The import therefore declares this
    // object before its transaction: locals are destroyed in reverse order, so the transaction is
    // gone by the time the old value is written back.
    ~load_settings()
    {
        if (synchronous_ >= 0)
            (void)work_.exec(QStringLiteral("PRAGMA synchronous = %1").arg(synchronous_));
    }
    // A copy would restore the setting a second time, possibly while the first object's load is
    // still running.
    load_settings(const load_settings&) = delete;
    load_settings& operator=(const load_settings&) = delete;
    // The committed copy on the disk, as a commit that waits for it would have left it.
    outcome flush() const { return platform::sync_file(work_.path()); }

private:
    const db::database& work_;
    int synchronous_ = -1;
};

// Gives two spellings of one directory the same text for comparison. Links are resolved when the
// path exists. A path that does not exist has no canonical form, so its absolute form is used, and
// cleaning drops a trailing slash.
QString same_dir(const QString& path)
{
    const QFileInfo f(path);
    const QString canonical = f.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? f.absoluteFilePath() : canonical);
}

}  // namespace

const QString qav_xml_import_part_suffix = QStringLiteral(".part");

// Returns the reason why the working directory must not be copied into, or an empty text when it
// may be. The two comparisons with real data directories come first, so not even a marked or empty
// directory gets past them.
QString qav_xml_import_dir_problem(const QString& work_dir, const QString& ref_dir, const QString& own_data_dir)
{
    const QString work = same_dir(work_dir);
    // An unset data directory is not compared at all.
    if (!own_data_dir.isEmpty() && work == same_dir(own_data_dir))
        return QStringLiteral("Az átmeneti könyvtár (%1) a beállítás postai nyilvántartási adatainak könyvtára, a program abba nem másol: "
                              "a munka könyvtárat vagy a QAV nyilvántartási adatok könyvtárát a 'Környezeti változók' ablakban kell "
                              "másikra állítani.")
            .arg(QDir::toNativeSeparators(work_dir));
    if (work == same_dir(ref_dir))
        return QStringLiteral("Az átmeneti könyvtár (%1) a QAV minta adatok könyvtára, a program abba nem másol.")
            .arg(QDir::toNativeSeparators(work_dir));
    const QDir dir(work_dir);
    // A directory that does not exist yet is acceptable, because the import creates it afterwards.
    if (!dir.exists())
        return QString();
    // Hidden and system entries are listed too, so that a directory which merely looks empty is
    // not taken over. The mark itself begins with a dot and is hidden on Unix.
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (entries.isEmpty())
        return QString();
    const auto foreign = [&](const QString& name) {
        return QStringLiteral("Az átmeneti könyvtár (%1) nem a program által létrehozott munka könyvtár, vagy a programétól idegen "
                              "fájlt (%2) tartalmaz, ezért a program nem másol bele. Kérem, hogy a munka könyvtárat állítsa másikra, "
                              "vagy ürítse ki ezt a könyvtárat!")
            .arg(QDir::toNativeSeparators(work_dir), name);
    };
    // Without the mark a single entry is enough to refuse, and the first one found is named in the
    // message.
    if (!dir.exists(dir_mark_name))
        return foreign(entries.constFirst().fileName());
    // The files the program puts there: the template's, their journals and the copies of a
    // run cut short.
    QSet<QString> own{dir_mark_name};
    // A template file "a.dbc" allows five names: "a.dbc", "a.dbc-journal", "a.dbc-wal",
    // "a.dbc-shm" and "a.dbc.part". The list comes from the template as it is now, so a copied
    // file whose original has since left the template counts as foreign. The import lists its
    // sources with the same filter, and the two must stay alike.
    for (const QFileInfo& f : QDir(ref_dir).entryInfoList(QDir::Files))
        for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm"), qav_xml_import_part_suffix})
            own.insert(f.fileName() + suffix);
    // A subdirectory or a link is refused even under one of the permitted names.
    for (const QFileInfo& e : entries)
        if (!e.isFile() || e.isSymLink() || !own.contains(e.fileName()))
            return foreign(e.fileName());
    return QString();
}

// Call this only after `qav_xml_import_dir_problem` has accepted the directory: once the mark is
// there, the contents are judged by their names alone. An existing mark is left as it is.
bool qav_xml_import_mark_dir(const QString& work_dir)
{
    QFile mark(QDir(work_dir).filePath(dir_mark_name));
    if (mark.exists())
        return true;
    if (!mark.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = "Az XML import munka könyvtara: a program minden beolvasáskor felülírja.\n";
    // A short write or a failed flush, as on a full disk, counts as a failure, and the import
    // stops before it copies anything.
    return mark.write(text) == text.size() && mark.flush();
}

// Tells what would keep the file from being replaced, by taking an exclusive lock on it and giving
// it back at once. No data is written. `none` means that the file may be replaced, which includes
// a missing file and one that is not a database.
db::file_fault qav_xml_import_copy_fault(const QString& work_file, int wait_ms)
{
    if (!QFileInfo::exists(work_file))
        return db::file_fault::none;
    db::file_fault fault = db::file_fault::none;
    auto db = db::database::open(work_file, db::database::mode::existing, &fault);
    // A file that is not a database is no one's to wait for: the copy replaces it. A database
    // that does not open is told by its fault: another program's lock past the opening's own
    // wait, a file that cannot be reached, or damaged pages.
    if (!db) {
        // An SQLite file begins with 15 characters of text and a zero byte. The explicit length 16
        // makes the comparison include that zero. A shorter or empty file differs as well and is
        // reported as replaceable.
        QFile f(work_file);
        if (f.open(QIODevice::ReadOnly) && f.read(16) != QByteArray("SQLite format 3", 16))
            return db::file_fault::none;
        // An opening that failed without naming a fault must not come out as `none`, since the
        // caller would then replace the file.
        return fault == db::file_fault::none ? db::file_fault::unopenable : fault;
    }
    // With the timeout set, SQLite keeps retrying a busy lock for up to `wait_ms` before the BEGIN
    // below gives up.
    if (!db->set_busy_timeout(wait_ms))
        return db::file_fault::unopenable;
    sqlite3* h = db->handle();
    if (!h)
        return db::file_fault::unopenable;
    // A connection of this program holds it in a transaction of its own (the opening shares it).
    if (sqlite3_get_autocommit(h) == 0)
        return db::file_fault::locked;
    const int code = sqlite3_exec(h, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        // Only the engine's own words for damaged pages call the file damaged here.
        const db::file_fault f = db::fault_of_code(code);
        // The low byte of an extended result code is its primary code: 779, a corrupt index, gives
        // 779 & 0xff = 11, which is SQLITE_CORRUPT. The distinction matters because the import
        // replaces a damaged copy but stops at one that is `unopenable`.
        const int primary = code & 0xff;
        return f == db::file_fault::damaged && primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB ? db::file_fault::unopenable : f;
    }
    // A rollback that fails is reported as a fault, because the lock may then still be held.
    if (const int undone = sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr); undone != SQLITE_OK)
        return db::fault_of_code(undone);
    return db::file_fault::none;
}

// Damaged counts as free here, in line with the import, which replaces such a copy. The import
// itself calls `qav_xml_import_copy_fault`, since it has to tell the user the cause.
bool qav_xml_import_copy_free(const QString& work_file, int wait_ms)
{
    const db::file_fault f = qav_xml_import_copy_fault(work_file, wait_ms);
    return f == db::file_fault::none || f == db::file_fault::damaged;
}

namespace {
}  // namespace

// The result ends in a slash. The import uses it both as the directory to fill and as the data
// directory of the switched environment.
QString qav_xml_import_dir(const shell::radiokornyezet& env)
{
    return QDir(env.dir_path(env.tmpdir)).filePath(qav_xml_import_dir_name) + u'/';
}

// The name is built for the network kind, so it holds "halozati" and passes the kind test. A price
// document has to be named by the user.
QString qav_xml_import_default_name(const shell::radiokornyezet& env)
{
    return qav_xml_default_name(env.dir_path(env.tmpdir), qav_xml_kind_network, QDate::currentDate());
}

// Advises and does not block: several boxes may follow one another, and the text to show is
// returned even when a rule is broken. The checks that stop an import are made again in
// `ctrl_import_xmlfile`.
QString qav_xml_import_check_name(const QString& text)
{
    if (text.isEmpty()) {
        ui::message(QStringLiteral("Nem lehet üres a mező, hiszen ") + crlf
                        + QStringLiteral("a Windows rendszer nem engedi a név nélküli fájl bejegyzést!"),
                    ui::msg_warning, QStringLiteral("Gond"));
        return text;
    }
    // The character and length rules look at the name as typed, so that the user is told about
    // their own text. The kind words are sought in the shown name, which is already in lower case:
    // "HALOZATI.XML" passes that test.
    const QString shown = qav_xml_with_extension(text.trimmed());
    const QString name = QFileInfo(QDir::fromNativeSeparators(shown)).fileName();
    const QString typed = QFileInfo(QDir::fromNativeSeparators(text.trimmed())).fileName();
    const QString bad_name = QStringLiteral("Rossz név");
    if (const QString fault = qav_xml_name_character_fault(typed); !fault.isEmpty())
        ui::message(fault, ui::msg_warning, bad_name);
    if (typed.size() > 125)
        ui::message(QStringLiteral("A fájl neve legfeljebb 125 karakter hosszú lehet!"), ui::msg_warning, bad_name);
    bool both = false;
    if (kind_word(name, &both).isEmpty())
        ui::message(undecidable_text(both), ui::msg_warning, QStringLiteral("Név hiba"));
    ui::status(QFileInfo::exists(QDir::fromNativeSeparators(shown)) ? QStringLiteral("Már létező xml fájl név került megadásra!")
                                                                   : QStringLiteral("Még nem létező xml fájl név került megadásra!"));
    return shown;
}

// After a switch the environment's data directory is the scratch copy itself. Taking it from there
// would make `qav_xml_import_dir_problem` see the working directory as the setup's own data and
// refuse the next import. `own_setup` holds the values from before the switch and is therefore
// preferred.
qav_xml_import::qav_xml_import(const shell::radiokornyezet& env) : env_(env)
{
    const shell::app_context* ctx = shell::app_context::current();
    const shell::radiokornyezet& own = ctx && ctx->own_setup ? *ctx->own_setup : env_;
    own_data_dir_ = own.dir_path(own.qav_dir_data);
}

// Without a `progress` callback the line is dropped.
void qav_xml_import::line(const QString& text)
{
    if (progress)
        progress(QStringLiteral("    ") + QTime::currentTime().toString(u"HH:mm:ss") + text);
}

// Returns 1 when the document was committed, whether or not the user then chooses to view it. It
// returns -1 when the transaction could not start or nothing was kept, and a code from -1001 to
// -1012 when the run stopped before reading.
int qav_xml_import::ctrl_import_xmlfile(const QString& box_text)
{
    // Cleared first, so that an import that fails does not report the switch of an earlier one.
    view_switched_ = false;
    // The path opens as typed; the checks look at it in lower case.
    const QString path = QDir::fromNativeSeparators(box_text.trimmed());
    const QString lower = path.toLower();
    if (path.isEmpty())
        return warn(-1001, QStringLiteral("Nem adta meg a beolvasandó fájl nevét! ") + ask_again, input_title);
    if (!lower.endsWith(QStringLiteral(".xml")))
        return warn(-1002,
                    QStringLiteral("A megadott fájl kiterjesztés nem megfelelő, csak az 'xml' típusú állomány feldolgozható! ") + ask_again,
                    input_title);
    // A directory whose name ends in ".xml" is refused here too.
    if (!QFileInfo(path).isFile())
        return warn(-1003, QStringLiteral("A megadott nevű xml állomány nem található! ") + ask_again, input_title);
    const QString file_name = QFileInfo(path).fileName().toLower();
    bool both = false;
    const QString kind = kind_word(file_name, &both);
    // Past this point the kind only chooses the wording of the status and the log.
    if (kind.isEmpty())
        return warn(-1004, undecidable_text(both), QStringLiteral("Név hiba"));

    // The tag table, read whole before anything is copied.
    const QString ref_dir = env_.dir_path(env_.qav_dir_ref);
    const QString ref_file = db::container_path(ref_dir, qav_xml_import_ref_name);
    if (!QFileInfo::exists(ref_file))
        return warn(-1005,
                    QStringLiteral("Az xml beolvasáshoz szükséges qavxmlimpref.dbc adatbázis nem található a QAV referencia könyvtárban!")
                        + crlf + check_setup,
                    setup_title);
    qav_xml_import_run run;
    {
        // The block limits the life of `ref`: the reference database lies in the template
        // directory, whose files are copied further down, so it is released before that.
        auto ref = db::database::open(ref_file, db::database::mode::existing);
        if (!ref)
            return warn(-1007, QStringLiteral("Az xml beolvasáshoz szükséges referencia adatbázist nem tudtam megnyitni!") + crlf + check_machine,
                        setup_title);
        if (!ref->table_exists(qav_xml_tag_table))
            return warn(-1006,
                        QStringLiteral("Az xml beolvasáshoz szükséges qavxmlimptag.dbf tábla nem található a QAV referencia könyvtárban!")
                            + crlf + check_setup,
                        setup_title);
        import::qav_xml_register_import_handlers(qav_xml_handlers::instance());
        // The handlers are registered first because the tags are loaded against that same
        // registry. A table that cannot be loaded stops the run here, while the earlier copy is
        // still untouched.
        auto tags = qav_xml_load_tags(*ref, qav_xml_handlers::instance());
        if (!tags)
            return warn(-1008,
                        QStringLiteral("Az xml beolvasáshoz szükséges referencia táblát nem tudtam megnyitni!") + crlf + check_machine + crlf
                            + tags.error(),
                        setup_title);
        run.tags = *tags;
    }

    // The working copy: made afresh from every file of the template directory, in a directory
    // the program made for it and marked as its own.
    const QString work_dir = qav_xml_import_dir(env_);
    // Shared by a refused directory, which comes with a reason, and by a failed creation or
    // marking, which has none.
    const auto dir_failed = [&](const QString& why) {
        line(QStringLiteral("- Sikertelen könyvtár létesítés miatt megszakítás."));
        return warn(-1010,
                    QStringLiteral("A beolvasás során a program a beállított munka könyvtárban ") + QDir::toNativeSeparators(work_dir)
                        + QStringLiteral(" létre kíván hozni egy átmenti adatbázist, ") + QStringLiteral("azonban ezt nem tudta megtenni.")
                        + (why.isEmpty() ? QString() : crlf + why) + crlf + try_again,
                    QStringLiteral("Könyvtár létrehozási probléma"));
    };
    if (const QString refused = qav_xml_import_dir_problem(work_dir, ref_dir, own_data_dir_); !refused.isEmpty())
        return dir_failed(refused);
    // `mkpath` also succeeds when the directory is already there, so later runs pass through here
    // as the first one did.
    if (!QDir().mkpath(work_dir) || !qav_xml_import_mark_dir(work_dir))
        return dir_failed(QString());
    // The same setup with its data directory turned to the copy, so that the `qav_dbc_` functions
    // act on the copy and not on the user's data.
    shell::radiokornyezet copy_env = env_;
    copy_env.qav_dir_data = work_dir;
    const QString work_file = db::container_path(work_dir, QStringLiteral("quva_qav"));
    // The program may have the earlier copy open itself, for instance when the user chose to view
    // it. If it is still open after this, the test below treats it as locked.
    if (qav_dbc_is_open(copy_env))
        qav_dbc_close(copy_env);
    // `held`: what keeps the earlier copy from being replaced (another program's lock, or its
    // file's fault, told as it is).
    const auto copy_failed = [&](int code, const QString& why = QString(), db::file_fault held = db::file_fault::locked) {
        // Code -1011 uses `held` and ignores `why`; the other code in use, -1012, does the
        // reverse.
        if (code == -1011) {
            line(QStringLiteral("- Sikertelen volt az adatbázis lezárása az átmeneti könyvtárban, amely miatt megszakad a beolvasás "
                                "folyamata."));
            // Both kinds of lock get the sentence about another application. Any other fault is
            // described by its own text.
            const bool locked = held == db::file_fault::locked || held == db::file_fault::write_locked;
            return warn(code,
                        (locked ? QStringLiteral("Valamely alkalmazás megakadályozta az átmeneti könyvtárban már meglévő adatbázis lezárását, "
                                                 "amely korábban keletkezett.")
                                : QStringLiteral("Az átmeneti könyvtárban már meglévő, korábban keletkezett adatbázis nem zárható le:") + crlf
                                      + db::fault_text(held, work_file))
                            + crlf + try_again,
                        QStringLiteral("Adatbázis lezárási probléma"));
        }
        line(QStringLiteral("- Sikertelen volt az adatbázishoz tartozó táblák megnyitása az átmeneti könyvtárban, amely miatt megszakad "
                            "a beolvasás folyamata."));
        return warn(code,
                    QStringLiteral("Valamely alkalmazás megakadályozta az átmeneti könyvtárban megnyissam az adatbázishoz tartozó táblákat.")
                        + (why.isEmpty() ? QString() : crlf + why) + crlf + try_again,
                    QStringLiteral("Adatbázis táblák"));
    };
    // A copy held by another program (a transaction of its own open on it) is waited for a
    // while, then refused: it is never replaced under that program.
    // A copy whose pages do not read (a run cut short while it was written) is the program's
    // own scratch: it is replaced as any earlier copy is, and the log says so.
    const db::file_fault held = qav_dbc_is_open(copy_env) ? db::file_fault::locked : qav_xml_import_copy_fault(work_file);
    const bool damaged_copy = held == db::file_fault::damaged;
    if (held != db::file_fault::none && !damaged_copy)
        return copy_failed(-1011, QString(), held);
    // Only prepared here: the text speaks of a finished replacement, so it is written once the new
    // copy has opened.
    const QString damaged_text = QStringLiteral("- Az átmeneti könyvtárban már meglévő adatbázis (%1) sérült volt, a program a minta "
                                                "másolatával cserélte le.")
                                     .arg(QDir::toNativeSeparators(work_file));
    // Every file is copied beside its old one first; only when all of them are whole do they
    // replace the old ones, so a copy that fails (a full disk) leaves the earlier copy as it was.
    const QFileInfoList sources = QDir(ref_dir).entryInfoList(QDir::Files);
    // The part files this run has made and not yet renamed, which are the ones to remove when it
    // fails.
    QStringList staged;
    const auto drop_staged = [&] {
        for (const QString& f : staged)
            QFile::remove(f);
    };
    for (const QFileInfo& f : sources) {
        const QString part = QDir(work_dir).filePath(f.fileName() + qav_xml_import_part_suffix);
        // A part file left by an interrupted run is removed before a new one is begun.
        QFile::remove(part);
        QFile from(f.absoluteFilePath());
        QFile to(part);
        QString why;
        if (!from.open(QIODevice::ReadOnly))
            why = platform::file_error_text(from);
        else if (!to.open(QIODevice::WriteOnly))
            why = platform::file_error_text(to);
        else {
            staged << part;
            // Copies in blocks of 1 << 20 bytes (1 MiB), so a large template file is not held in
            // memory whole; one of 2.5 MiB takes three rounds. An empty block is a failure only
            // when the file also reports an error.
            while (why.isEmpty() && !from.atEnd()) {
                const QByteArray block = from.read(1 << 20);
                if (block.isEmpty() && from.error() != QFileDevice::NoError)
                    why = platform::file_error_text(from);
                else if (to.write(block) != block.size())
                    why = platform::file_error_text(to);
            }
            // Writes are buffered, so a full disk may show only at the flush or the close. Both
            // are checked before the part counts as whole.
            if (why.isEmpty() && !to.flush())
                why = platform::file_error_text(to);
            to.close();
            if (why.isEmpty() && to.error() != QFileDevice::NoError)
                why = platform::file_error_text(to);
        }
        if (!why.isEmpty()) {
            // The file is closed before removal, since Windows does not delete an open one. `part`
            // is removed separately because it is not in `staged` when its opening failed. No
            // earlier file has been replaced yet, so the message can say that the database did not
            // change.
            to.close();
            drop_staged();
            QFile::remove(part);
            line(QStringLiteral("- Sikertelen volt a minta adatbázis másolása az átmeneti könyvtárba, amely miatt megszakad a beolvasás "
                                "folyamata."));
            return warn(-1011,
                        QStringLiteral("A postai minta adatok egy fájlját (%1) nem sikerült átmásolni az átmeneti könyvtárba (%2): %3")
                                .arg(QDir::toNativeSeparators(f.absoluteFilePath()), QDir::toNativeSeparators(work_dir), why)
                            + crlf + QStringLiteral("Az átmeneti adatbázis nem változott.") + crlf + try_again,
                        QStringLiteral("Másolási probléma"));
        }
    }
    for (const QFileInfo& f : sources) {
        const QString target = QDir(work_dir).filePath(f.fileName());
        // The old side files must be gone before the new file takes the name: SQLite would take a
        // leftover journal as belonging to the new database and could play it back into it.
        const QString part = target + qav_xml_import_part_suffix;
        // The journal files of the old copy go with it.
        for (const char* side : {"-journal", "-wal", "-shm"})
            QFile::remove(target + QLatin1String(side));
        // `QFile::rename` does not overwrite, so the old file has to be removed first.
        if ((QFileInfo::exists(target) && !QFile::remove(target)) || !QFile::rename(part, target)) {
            drop_staged();
            return copy_failed(-1012, QStringLiteral("A(z) %1 fájl nem cserélhető le.").arg(QDir::toNativeSeparators(target)));
        }
        // The renamed part is no longer there to clean up.
        staged.removeAll(part);
    }
    auto opened = db::database::open(work_file, db::database::mode::existing);
    // A database that opens but has no tables could not take the document, so it is refused as
    // well.
    if (!opened || opened->tables().isEmpty())
        return copy_failed(-1012);
    const db::database& work = *opened;
    if (damaged_copy)
        line(damaged_text);
    line(QStringLiteral("- Adatbázishoz tartozó táblák megnyitása az átmeneti könyvtárban."));

    // Opened only now, so earlier stops appear in the progress lines and not in this log. It lies
    // outside the working directory, where a file not from the template would make the next run
    // refuse.
    platform::xml::event_log log(env_.dir_path(env_.tmpdir), qav_xml_import_log_name);
    if (damaged_copy)
        log.timed(damaged_text);
    // The run keeps plain pointers to the database and the log, both of which are locals that live
    // until this function ends.
    run.db = &work;
    run.log = &log;
    run.progress = progress;
    run.file_name = QDir::toNativeSeparators(path);
    run.lastidx_csopazon = 0;

    // The copy is the program's own scratch, made again from the template at every run: its load
    // does not wait for the disk. The committed copy goes to the disk in one flush, and the
    // connection writes as before after it.
    const load_settings settings(work);
    // One transaction for the file: a file that fails leaves nothing of itself in the copy.
    db::transaction tx(work);
    // Without a transaction a failed document could not be undone, so nothing is read.
    if (!tx.active()) {
        log.timed(QStringLiteral("- A munka adatbázis nem írható: ") + work.last_error());
        ui::message(QStringLiteral("Az átmeneti adatbázis nem írható:") + crlf + work.last_error() + crlf
                        + QStringLiteral("Semmi nem került beolvasásra."),
                    ui::msg_warning, QStringLiteral("Hiba"));
        return -1;
    }
    log.timed(QStringLiteral("- xml file név:") + run.file_name);
    line(QStringLiteral("- megnyitott xml név: ") + run.file_name);
    const QString start = QStringLiteral("Kezdés időpontja:") + QTime::currentTime().toString(u"HH:mm:ss");
    if (kind == word_network) {
        ui::status(run.file_name + crlf + QStringLiteral(" hálózati XML állomány beolvasása átmenti adatbázisba ...") + crlf + start, 0);
        log.timed(QStringLiteral("- xml állomány beolvasása átmenti adatbázisba."));
        line(QStringLiteral("- Hálózati xml beolvasás megkezdése... "));
    } else {
        ui::status(run.file_name + crlf + QStringLiteral(" árinformációs XML állomány beolvasása az átmenti adatbázisba ...") + crlf + start,
                   0);
        log.timed(QStringLiteral("- xml állomány beolvasása átmenti adatbázisba."));
        line(QStringLiteral("- Árinformációs xml beolvasás megkezdése... "));
    }
    // xml_hal_to_importdbc and xml_arinfo_to_importdbc read alike.
    const bool read = qav_xml_read_document(run, path);
    // In the order jel_epsz, jel_epszh, jel_epsznh. They stay 0 unless the document was read
    // without error and the company's row was found.
    int flags[3] = {0, 0, 0};
    if (read && run.ndb_messerror == 0) {
        // The document company's flags, from its networks in the copy.
        if (!work.table_exists(QStringLiteral("ceg"))) {
            // A missing company table does not undo the import: the user is told to set the
            // categories by hand, and the flags stay 0.
            ui::message(QStringLiteral("Nincs nyitott cég tábla, ezért nem lehet meghatározni a szolgáltatási kategóriákat!") + crlf
                            + QStringLiteral("Kérem jelezze a fejlesztőnek a problémát, és manuális módon állítsa be a kategóriákat a "
                                             "cégadatok szerkesztő ablakában!"),
                        ui::msg_warning, QStringLiteral("Probléma"));
        } else if (auto set = qav_set_category_flags(work, 0); !set) {
            run.error();
            log.timed(QStringLiteral("- A cégek szolgáltatási kategóriái nem állíthatók be: ") + set.error());
            ui::message(QStringLiteral("A cégek szolgáltatási kategóriái nem állíthatók be:") + crlf + set.error() + crlf
                            + QStringLiteral("Semmi nem került beolvasásra."),
                        ui::msg_warning, QStringLiteral("Probléma"));
        } else {
            // Should the company id occur more than once, the row with the lowest rowid decides.
            auto q = work.exec(QStringLiteral("SELECT jel_epsz, jel_epszh, jel_epsznh FROM ceg WHERE cegid = ? ORDER BY rowid LIMIT 1"),
                               {run.xmlszolgaltatoceg_id});
            if (q && q->next())
                for (int i = 0; i < 3; ++i)
                    flags[i] = q->value(i).toInt();
            // Reached with three zeros also when the company has no row or the query failed. The
            // user is informed, and the data is still committed.
            if (flags[0] == 0 && flags[1] == 0 && flags[2] == 0)
                ui::message(QStringLiteral("A cégnek nincs megadva még hálózati adata, így nem állapítható meg, hogy milyen szolgáltatói "
                                           "kategóriái vannak.")
                                + crlf
                                + QStringLiteral("Amíg nincs megadva ilyen kategória adat, addig a hálózati adatokhoz tartozó menüpontok "
                                                 "elérése tiltott.")
                                + crlf + QStringLiteral("A kategória beállításokat a 'Szolgáltatók cégadatai' menüpontban lehet módosítani."),
                            ui::msg_info, QStringLiteral("Tájékoztatás"));
        }
    }
    // Stays false after a rollback and after a failed commit, and both then end in -1.
    bool kept = false;
    if (run.ndb_messerror == 0) {
        if (tx.commit()) {
            kept = true;
            // A failed flush is logged and nothing more: the transaction is already committed and
            // the copy can be used.
            if (const outcome flushed = settings.flush(); !flushed)
                log.timed(QStringLiteral("- Az átmeneti adatbázis lemezre írása nem erősíthető meg: ") + flushed.error());
        } else {
            log.timed(QStringLiteral("- Az átmeneti adatbázis nem menthető: ") + tx.error());
            ui::message(QStringLiteral("Az átmeneti adatbázis nem menthető:") + crlf + tx.error() + crlf
                            + QStringLiteral("Semmi nem került beolvasásra."),
                        ui::msg_warning, QStringLiteral("Hiba"));
        }
    } else {
        tx.rollback();
    }
    log.close();
    ui::clear_status();
    ui::bell();
    ui::status(QStringLiteral("Konvertálások vége!"));
    if (!kept)
        return -1;
    // Without a company id from the document there is no provider to select, so the question is
    // not asked and the import still counts as done.
    if (run.xmlszolgaltatoceg_id <= 0)
        return 1;
    const int answer = ui::message(
        QStringLiteral("A beolvasás megtörtént.") + crlf + QStringLiteral("Meg kívánja tekinteni a beolvasott adatokat?") + crlf
            + QStringLiteral("Igen gomb választása esetén átíródik a memóriában a környezeti változó és a postai adatok adatbázisának "
                             "elérési útvonala a most beolvasott adatokra fog mutatni, ")
            + QStringLiteral("valamint a kijelölt szolgáltató cég az xml állományban szereplő szolgáltató lesz. ") + crlf
            + QStringLiteral("A beállítás programból való kilépésig , vagy a környezeti változók módosításáig marad érvényben."),
        ui::msg_question, QStringLiteral("Beolvasott adatok megtekintése"));
    if (answer != ui::id_yes)
        return 1;
    // One lambda fills both environments, so the object's own and the program's shared one cannot
    // drift apart.
    const auto point_at_copy = [&](shell::radiokornyezet& e) {
        e.qav_dir_data = work_dir;
        e.qav_defszolgaltatocegid = run.xmlszolgaltatoceg_id;
        e.qav_defszolgaltatoceg_jel_epsz = flags[0];
        e.qav_defszolgaltatoceg_jel_epszh = flags[1];
        e.qav_defszolgaltatoceg_jel_epsznh = flags[2];
    };
    point_at_copy(env_);
    if (shell::app_context* ctx = shell::app_context::current()) {
        // The setup's own values, as they were before the first switch.
        if (!ctx->own_setup)
            ctx->own_setup = ctx->radioenv;
        // Must follow the saving of `own_setup`, because it overwrites the values saved there. A
        // second import finds `own_setup` filled and keeps the first values, not those of the
        // earlier copy.
        point_at_copy(ctx->radioenv);
    }
    shell::main_notice::instance().show(qav_xml_import_notice_title, qav_xml_import_notice_text);
    // Set only when the user said yes. After a refusal the function also returns 1, so the caller
    // has to look at this flag to tell the two apart.
    view_switched_ = true;
    return 1;
}

}  // namespace qaltin::postal
