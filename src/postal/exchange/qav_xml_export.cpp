/*
 * Builds one exchange XML document, either the postal network or the price information, from the
 * qav database. start() opens the database and picks the company; ctrl_export_xmlfile() then opens
 * the output file, lets network_document() or price_document() append to a shared qav_xml_run, and
 * commits the file if that run carries no error flag. Each network section pairs a query that
 * fills a work table with a writer, looked up by name, that turns the rows into XML. Once
 * run.hiba() is set, later writers are skipped and the file is discarded. The database is closed
 * after a document has been tried, so a later call opens it again.
 */
#include "postal/exchange/qav_xml_export.h"

#include "postal/base/qav_database.h"
#include "postal/exchange/qav_xml_network.h"
#include "postal/exchange/qav_xml_price.h"
#include "postal/exchange/qav_xml_query.h"

#include "platform/db/alias_registry.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qaltin::postal {

namespace {

// Separates the lines of the message boxes and also ends the closing tags written into the XML, so
// changing it changes the document as well as the dialogs.
const QString crlf = QStringLiteral("\r\n");
const QString problem = QStringLiteral("Probléma");
const QString bad_name = QStringLiteral("Rossz név");
// Registered in the alias registry while the database is held; database_open() and
// database_close() must use the same name.
const QString company_alias = QStringLiteral("xe_ceg");
const QString incomplete_title = QStringLiteral("Hiányos adatok");
const QString incomplete_line =
    QStringLiteral("Mivel jelenleg nem teljes az adatok köre, nem folytatható az xml állomány létrehozása.");

// The fourteen characters no file name may hold, as the message lists them.
const QString forbidden_characters = QStringLiteral("\\/?:*\"><|{}[]%");
// The accented letters a file name may not hold (ű and Ű may).
const QString accented_letters = QStringLiteral("áÁéÉíÍóÓüÜöÖúÚőŐ");

// The file-name part after the last separator.
qsizetype name_start(const QString& path)
{
    // With no separator both searches give -1, so the result is 0 and the whole text is the name.
    // For "C:\tmp\a.xml" the last backslash is at 6 and the name starts at 7. Both kinds of slash
    // count, because the text may be typed either way.
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
}

// The directory as typed, the file name lower-cased.
QString lowered_name(const QString& path)
{
    const qsizetype at = name_start(path);
    return path.left(at) + path.mid(at).toLower();
}

// The suffix is taken from the name part alone, so a dot in a directory name is not mistaken for
// one. "A.XML" stays as it is, while "a.txt" becomes "a.txt.xml".
QString with_extension(const QString& text)
{
    return QFileInfo(text.mid(name_start(text))).suffix().compare(u"xml", Qt::CaseInsensitive) == 0 ? text
                                                                                                  : text + QStringLiteral(".xml");
}

// Logs the one text and shows the other, but does not mark the run as failed: callers must follow
// it with run.fail(), or the document would still be committed.
void incomplete(qav_xml_run& run, const QString& log_entry, const QString& first_line)
{
    run.log(log_entry);
    ui::message(first_line + crlf + incomplete_line, ui::msg_info, incomplete_title);
}

// The wording and XML element of one network category. The service texts belong to a missing
// customer service address, the area texts to a missing service area. The table below fills the
// fields by position, so a new or moved field must be matched in each of its rows.
struct category_texts {
    const char* code;
    const char* element;
    const char* start;
    const char* absent;
    const char* service_message;
    const char* service_log;
    const char* area_message;
    const char* area_log;
};

// The codes are compared with halozat.kod_hsztip and also choose the section list. The message
// texts hold accented letters and are read with fromUtf8, so this source must stay in UTF-8.
const category_texts categories[] = {
    {"1", "halozati_egyetemes", "Egyetemes szolgáltatói hálózat adatainak kiírása ....",
     "A céghez nem lett egyetemes szolgáltatás rögzítve.",
     "Az egyetemes szolgáltatónak legalább 1 ügyfélszolgálati címmel kell rendelkeznie!",
     "Nincs az egyetemes szolgáltatóhoz rögzítve ügyfélszolgálat, nem folytatható az xml létrehozása.",
     "Az egyetemes szolgáltatónak legalább 1 darab szolgáltatási területtel kell rendelkeznie!",
     "Nincs az egyetemes szolgáltatóhoz rögzítve szolgáltatási terület, nem folytatható az xml létrehozása."},
    {"2", "halozati_helyettesito", "Egyetemes postai szolgáltatót helyettesítő hálózat adatainak kiírása ....",
     "A céghez nem lett egyetemes postai szolgáltatást helyettesítő szolgáltatás rögzítve.",
     "Az egyetemes postai szolgáltatót helyettesítő szolgáltatónak legalább 1 ügyfélszolgálati címmel kell rendelkeznie!",
     "Nincs a helyettesítő szolgáltatóhoz rögzítve ügyfélszolgálat, nem folytatható az xml létrehozása.",
     "Az egyetemes postai szolgáltatót helyettesítő szolgáltatónak legalább 1 darab szolgáltatási területtel kell rendelkeznie!",
     "Nincs a helyettesítő szolgáltatóhoz rögzítve szolgáltatási terület, nem folytatható az xml létrehozása."},
    {"3", "halozati_nem_helyettesito", "Egyetemes postai szolgáltatót nem helyettesítő hálózat adatainak kiírása ....",
     "A céghez nem lett egyetemes postai szolgáltatást nem helyettesítő szolgáltatás rögzítve.",
     "Az egyetemes postai szolgáltatót nem helyettesítő szolgáltatónak legalább 1 ügyfélszolgálati címmel kell rendelkeznie!",
     "Nincs a nem helyettesítő szolgáltatóhoz rögzítve ügyfélszolgálat, nem folytatható az xml létrehozása.",
     "Az egyetemes postai szolgáltatót nem helyettesítő szolgáltatónak legalább 1 darab szolgáltatási területtel kell "
     "rendelkeznie!",
     "Nincs a nem helyettesítő szolgáltatóhoz rögzítve szolgáltatási terület, nem folytatható az xml létrehozása."},
};

// Gives null for an unknown code. category() uses the result without a test, which holds as long
// as it is called with "1", "2" or "3", as network_document() does.
const category_texts* texts_of(const QString& code)
{
    for (const category_texts& c : categories)
        if (code == QLatin1String(c.code))
            return &c;
    return nullptr;
}

// The rows of a work table that carry an element (the header-driven queries give a header
// without elements as one row of nulls); -1 when the table cannot be read.
int rows_with_element(const db::database& work, const QString& work_table)
{
    auto n = db::read_value(work,
                            QStringLiteral("SELECT count(*) FROM %1 WHERE recordid IS NOT NULL").arg(db::quote_identifier(work_table)),
                            {}, 0);
    return n ? n->toInt() : -1;
}

}  // namespace

// Turns the caller's argument list into a kind and a company id. Without arguments the fixed test
// call is returned and default_provider is not consulted.
qav_xml_call qav_xml_export_args(const QVariantList& args, int default_provider)
{
    if (args.isEmpty())
        return {QStringLiteral("Teszt"), 101};
    // A default of 0 or less counts as not set: 0 gives id 101, 7 gives id 7.
    qav_xml_call c{args.at(0).toString(), default_provider > 0 ? default_provider : 101};
    if (args.size() > 1) {
        bool ok = false;
        // A second argument that is not an integer is ignored and the default id stays; "abc" with
        // a default of 7 still gives 7.
        const int id = args.at(1).toInt(&ok);
        if (ok)
            c.id = id;
    }
    return c;
}

// Puts the directory, a stem for the kind and the day as eight digits together. Both stems contain
// the word that qav_xml_required_word() asks for, so the proposed name meets that rule; keep the
// two in step.
QString qav_xml_default_name(const QString& tmpdir, const QString& kind, const QDate& day)
{
    QString dir = QDir::fromNativeSeparators(tmpdir);
    // An empty directory gets no slash, which would otherwise turn a relative name into one at the
    // root.
    if (!dir.isEmpty() && !dir.endsWith(u'/'))
        dir += u'/';
    const QString stem = kind == qav_xml_kind_price ? QStringLiteral("qax_qav_arinformacio_") : QStringLiteral("qax_qav_halozati_");
    return QDir::toNativeSeparators(dir + stem + day.toString(u"yyyyMMdd") + QStringLiteral(".xml"));
}

QString qav_xml_required_word(const QString& kind)
{
    return kind == qav_xml_kind_price ? QStringLiteral("arinformacio") : QStringLiteral("halozati");
}

// Returns the message for the first rule broken, in the order forbidden character, accented
// letter, space, or a null string when none is. It expects the bare name: given a whole path, the
// separators themselves would count as forbidden.
QString qav_xml_name_character_fault(const QString& name)
{
    if (std::any_of(name.begin(), name.end(), [](QChar c) { return forbidden_characters.contains(c); })) {
        QStringList listed;
        for (const QChar c : forbidden_characters)
            listed << QString(c);
        return QStringLiteral("A fájl neve nem tartalmazhatja a következő karakterket:") + crlf + listed.join(u' ');
    }
    if (std::any_of(name.begin(), name.end(), [](QChar c) { return accented_letters.contains(c); }))
        return QStringLiteral("A fájl neve nem tartalmazhat ékezetes karaktert!");
    if (name.contains(u' '))
        return QStringLiteral("A fájl neve nem tartalmazhat szóköz karaktert!");
    return QString();
}

QString qav_xml_with_extension(const QString& text)
{
    return lowered_name(with_extension(text));
}

// Checks a typed file name and shows the reason when it is refused. The returned text is what the
// field should display: unchanged for empty input, otherwise trimmed, with the extension added and
// the name in lower case, even when the name is refused.
qav_xml_name_check qav_xml_check_name(const QString& text, const QString& kind)
{
    qav_xml_name_check check;
    check.shown = text;
    if (text.isEmpty()) {
        ui::message(QStringLiteral("Nem lehet üres a mező, hiszen ") + crlf
                        + QStringLiteral("a Windows rendszer nem engedi a név nélküli fájl bejegyzést!"),
                    ui::msg_warning, QStringLiteral("Gnod"));
        return check;
    }
    // The extension is added before the rules are applied. Input of blanks alone becomes ".xml"
    // and is then refused for lacking the required word.
    const QString entered = with_extension(text.trimmed());
    check.shown = lowered_name(entered);
    const QString name = entered.mid(name_start(entered));
    // Returns a copy of check as it stands at the call, so check.shown must be set before the
    // first refusal and check.accepted must not be set until the last rule has passed.
    const auto refuse = [&](const QString& message) {
        ui::message(message, ui::msg_warning, bad_name);
        return check;
    };
    if (const QString fault = qav_xml_name_character_fault(name); !fault.isEmpty())
        return refuse(fault);
    if (!name.contains(qav_xml_required_word(kind)))
        return refuse(kind == qav_xml_kind_price ? QStringLiteral("A fájl nevében szerepelnie kell az 'arinformacio' szövegnek!")
                                                 : QStringLiteral("A fájl nevében szerepelnie kell a 'halozati' szövegnek!"));
    // The extension is part of the count: a stem of 121 characters plus ".xml" makes 125 and
    // passes, one more is refused.
    if (name.size() > 125)
        return refuse(QStringLiteral("A fájl neve legfeljebb 125 karakter hosszú lehet!"));
    check.accepted = true;
    // Whether the file exists changes the status text but not the acceptance; the overwrite
    // question is asked in ctrl_export_xmlfile().
    ui::status(QFileInfo::exists(QDir::fromNativeSeparators(check.shown)) ? QStringLiteral("Már létező xml fájl név került megadásra!")
                                                                         : QStringLiteral("Még nem létező xml fájl név került megadásra!"));
    return check;
}

// Gives the sections of a category in the order they are written: ten for "1", seven for "2" and
// five for any other code. The work table names are the same across categories, so one category's
// sections must be written before the queries of the next are run.
QList<qav_xml_section> qav_xml_sections(const QString& category)
{
    const bool one = category == u"1";
    const bool two = category == u"2";
    QList<qav_xml_section> s;
    const auto add = [&](const char* query, const char* work, const QString& type, const char* writer, const QString& argument,
                         bool required = false) {
        s << qav_xml_section{QString::fromLatin1(query), QString::fromLatin1(work), type, QString::fromLatin1(writer), argument, required};
    };
    // The two required sections come first, customer service before settlements. category() picks
    // its error texts by that order, so swapping them would show the wrong message.
    add("q_qav_xml_hal_ugyfelszolgalat", "xe_huszolglist", QStringLiteral("A"), "xml_write_ugyfelszolgalatok", category, true);
    // Categories "1" and "2" share the type "1" and differ in the writer's argument, while the
    // third uses "B" for both. For "2" this gives type "1" and argument "2".
    add("q_qav_xml_hal_telepules", "xe_hteleplist", one || two ? QStringLiteral("1") : QStringLiteral("B"), "xml_write_telepulesek",
        one ? QStringLiteral("1") : two ? QStringLiteral("2") : QStringLiteral("B"), true);
    if (one || two)
        add("q_qav_xml_hal_allandohely", "xe_hallhelylist", QStringLiteral("2"), "xml_write_allandohelyek", category);
    if (one) {
        add("q_qav_xml_hal_tampont", "xe_htampontlist", QStringLiteral("3"), "xml_write_tampontok", category);
        add("q_qav_xml_hal_mobilposta", "xe_hmobposlist", QStringLiteral("4"), "xml_write_mobilpostak", category);
    }
    if (one || two)
        add("q_qav_xml_hal_levelgyujto", "xe_hlevgyujtolist", QStringLiteral("5"), "xml_write_levelgyujtok", category);
    // The first category has its own query here, but both queries fill the same work table and go
    // to the same writer.
    add(one ? "q_qav_xml_hal_kozremukodo_full" : "q_qav_xml_hal_kozremukodo", "xe_hkmhelylist", QStringLiteral("6"),
        "xml_write_kozremukodok", category);
    add("q_qav_xml_hal_csomagautomata", "xe_hcsomautlist", QStringLiteral("7"), "xml_write_csomagautomatak", category);
    if (one)
        add("q_qav_xml_hal_tajekoztatas", "xe_htajeklist", QStringLiteral("8"), "xml_write_tajekoztatasok", QString());
    // This section has no argument of its own, so the default writer receives the category code in
    // its place.
    add("q_qav_xml_hal_feldolgozopont", "xe_hfdolgplist", QStringLiteral("9"), "xml_write_feldolgozopontok", QString());
    return s;
}

// Fills the writer table with one entry for each name the network writer list gives. The entries
// capture this object, so they must not be called after it is gone, and a copy of the map still
// refers to this exporter's database.
qav_xml_export::qav_xml_export(const shell::radiokornyezet& env) : env_(env)
{
    // The documents' own writers; a caller may put others in their place.
    for (const QString& name : qav_xml_network_writer_names())
        writers.insert(name, [this](qav_xml_run& run, const db::database& work, const qav_xml_section& s, const QString& category) {
            // The database is looked up when the writer is called, not when it is registered,
            // since database_close() may have reset it in between.
            if (!db_) {
                run.fail(QStringLiteral("A postai adatbázis nincs megnyitva, a(z) %1 szakasz nem írható ki.").arg(s.writer));
                return;
            }
            const qav_xml_sources src{*db_, work, env_.dir_path(env_.qav_dir_data), env_.dir_path(env_.tmpdir)};
            // The section says its own outcome in the log and in the run; its count is not needed here.
            (void)qav_xml_write_section(run, src, s.writer, s.work_table, s.argument.isEmpty() ? category : s.argument);
        });
    // Needs nothing from the exporter, as price_document() hands it the open database and the
    // company id.
    price_writer = [](qav_xml_run& run, const db::database& postal, qint64 cegid) { xml_write_ar(run, postal, cegid); };
}

qav_xml_export::~qav_xml_export()
{
    database_close();
}

// Opens the database and claims the company alias. Returns 1 on success, -10 when the database
// could not be made ready, -12 when its file is missing, and -13 when it cannot be opened or lacks
// a table. Both callers test just for a negative value.
int qav_xml_export::database_open()
{
    // Releases what an earlier open still holds, so the alias is not claimed twice by one
    // exporter.
    database_close();
    // Made ready (created, repaired, upgraded) under "chk_"; only what that opened is closed
    // again, so a database another window holds stays open.
    const int r = dbc_qav_open(&env_, QStringLiteral("chk_"));
    if (r < 0)
        return -10;
    if (r > 0)
        qav_dbc_close(env_);
    const QString file = qav_dbc_file(env_);
    if (!QFileInfo::exists(file)) {
        ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik az adatbázis!!!") + crlf
                        + QStringLiteral("Ezért most nem folytatom."),
                    ui::msg_warning, problem);
        return -12;
    }
    auto opened = db::database::open(file, db::database::mode::existing);
    // Why the tables cannot be reached: the file's own failure, or the tables it lacks.
    QString why = opened ? QString() : opened.error();
    // All missing tables are collected before the message, so the user sees the whole list at
    // once. The price table ar_termek is not among them; if it is absent, the count in
    // price_document() fails instead.
    if (opened) {
        QStringList missing;
        for (const char* t : {"irszam", "megye", "regio", "orszag", "cim", "halozat", "ceg"})
            if (!opened->table_exists(QString::fromLatin1(t)))
                missing << QString::fromLatin1(t);
        if (!missing.isEmpty())
            why = QStringLiteral("Hiányzó tábla: %1.").arg(missing.join(QStringLiteral(", ")));
    }
    if (!why.isEmpty()) {
        ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik a ") + crlf
                        + QStringLiteral("az adatbázishoz definiált összes tábla.") + crlf + QStringLiteral("Ezért most nem folytatom.")
                        + crlf + why,
                    ui::msg_warning, problem);
        return -13;
    }
    // The member is set after the checks have passed, so a failed open leaves no database behind
    // for later calls to use.
    db_ = *opened;
    db::alias_registry::instance().open(company_alias);
    alias_held_ = true;
    return 1;
}

void qav_xml_export::database_close()
{
    // The registry is shared, and the flag makes sure this exporter releases just the alias it
    // claimed. A second close, such as the one in the destructor, therefore leaves the registry
    // alone.
    if (alias_held_)
        db::alias_registry::instance().close(company_alias);
    alias_held_ = false;
    db_.reset();
}

// Needs an open database. An absent company and a failed read both return no value; they differ in
// that a failed read fills error, so callers must start with an empty string and look at it
// afterwards.
std::optional<QVariantMap> qav_xml_export::company(qint64 cegid, QString& error)
{
    auto row = db::read_first_map(*db_, QStringLiteral("SELECT * FROM ceg WHERE cegid = ?"), {cegid});
    if (!row)
        error = row.error();
    return row ? *row : std::nullopt;
}

// Opens the database and chooses the company record that later documents are built for. An unknown
// id falls back to the company with the highest cegid.
bool qav_xml_export::start(const QVariantList& args)
{
    if (database_open() < 0)
        return false;
    call_ = qav_xml_export_args(args, env_.qav_defszolgaltatocegid);
    QString error;
    if (auto found = company(call_.id, error)) {
        oceg_szolgaltato_ = *found;
        return true;
    }
    // The fallback query is run when the company was simply not found. A read error is carried on
    // as a failure instead, so that both cases end in the same message below.
    auto last = error.isEmpty() ? db::read_first_map(*db_, QStringLiteral("SELECT * FROM ceg ORDER BY cegid DESC LIMIT 1"))
                                : result<std::optional<QVariantMap>>::failure(error);
    if (!last) {
        ui::message(QStringLiteral("A cégek táblája (ceg) nem olvasható, ezért most nem folytatom.") + crlf + last.error(),
                    ui::msg_warning, problem);
        database_close();
        return false;
    }
    // An empty ceg table leaves an empty record and still counts as a start. The lack of a company
    // then shows up in open_document(), which returns 0.
    oceg_szolgaltato_ = last->value_or(QVariantMap());
    return true;
}

QString qav_xml_export::caption() const
{
    return qav_xml_caption + QStringLiteral("   /Dbc: ") + QDir::toNativeSeparators(QFileInfo(qav_dbc_file(env_)).absoluteFilePath())
           + u'/';
}

QString qav_xml_export::default_name(const QString& kind) const
{
    return qav_xml_default_name(env_.dir_path(env_.tmpdir), kind, QDate::currentDate());
}

// Logs each reason but keeps the first one for the closing message, since later failures are often
// consequences of it. Use this instead of run.fail() when there is a reason to show.
void qav_xml_export::fail(qav_xml_run& run, const QString& why)
{
    run.log(why);
    if (failure_detail_.isEmpty())
        failure_detail_ = why;
    run.fail();
}

// Table and condition go into the SQL as text, so pass fixed strings there and values through
// binds. A failed read marks the run as failed here, so the caller has just to return; this keeps
// an unreadable table apart from a count of 0.
std::optional<qint64> qav_xml_export::count(qav_xml_run& run, const QString& table, const QString& where, const QVariantList& binds)
{
    auto n = db::read_value(*db_, QStringLiteral("SELECT count(*) FROM %1 WHERE ").arg(table) + where, binds, 0);
    if (!n) {
        fail(run, QStringLiteral("A(z) %1 tábla nem olvasható: %2").arg(table, n.error()));
        return std::nullopt;
    }
    return n->toLongLong();
}

// Runs one export from the typed name to the final message. True means that nothing failed, not
// that a file was written: an empty name and a declined overwrite return true as well.
bool qav_xml_export::ctrl_export_xmlfile(const QString& para_xmltipus, const QString& file_text)
{
    const QString trimmed = file_text.trimmed();
    if (trimmed.isEmpty()) {
        ui::message(QStringLiteral("Nem került megadásra a létrehozandó fájl neve!"), ui::msg_warning,
                    QStringLiteral("Adatbeviteli gond"));
        return true;
    }
    // The same trimming, extension and lower-casing yield one path, used for the overwrite
    // question, the file itself and the success message.
    const QString path = QDir::fromNativeSeparators(lowered_name(trimmed.endsWith(u".xml", Qt::CaseInsensitive) ? trimmed
                                                                                                       : trimmed + QStringLiteral(".xml")));
    if (QFileInfo::exists(path)
        && ui::message(QStringLiteral("A megadott helyen létezik már ilyen nevű xml fájl. Felül kívánja írni?"), ui::msg_question_no,
                       QStringLiteral("Megerősítés kérés"))
               != ui::id_yes)
        return true;

    platform::xml::xml_file file;
    if (const outcome created = file.open(path); !created) {
        ui::message(QStringLiteral("A megadott nevű XML fájl nem hozható létre!  Ellenőrizze a jogosultságokat a rendszerében.") + crlf
                        + created.error(),
                    ui::msg_warning, QStringLiteral("Hiba"));
        return false;
    }
    // The log lives in the temporary directory, made when it is not there yet.
    (void)QDir().mkpath(env_.dir_path(env_.tmpdir));  // a directory that cannot be made is said by the log's own message
    platform::xml::event_log log(env_.dir_path(env_.tmpdir), qav_xml_log_file_name);
    qav_xml_run run(file, &log);
    // Both belong to one run; without the reset, a second export would report the first one's
    // count and failure reason.
    ndb_ossz_ = 0;
    failure_detail_.clear();
    ui::status(QStringLiteral("Saját (qax/quva_qav) adatbázis nyitása ..."));
    run.log(QStringLiteral("Saját (qax/quva_qav) adatbázis megnyitása."));
    // The database is normally still open from start(), but an earlier export closes it, so it is
    // opened again here. The company record from start() is kept and not chosen anew.
    if (!tables_open() && database_open() < 0) {
        run.log(QStringLiteral("Sikertelen quva_qav adatbázis megnyitás."));
        file.discard();
        log.close();
        ui::message(QStringLiteral("Nem tudtam megnyitni az adatbázis érintett tábláit, ezért kilépek!"), ui::msg_info, problem);
        return false;
    }

    // Any kind other than the price kind produces the network document.
    if (para_xmltipus == qav_xml_kind_price)
        price_document(run);
    else
        network_document(run);

    ui::status(QStringLiteral("Adatbázisok lezárása ..."));
    run.log(QStringLiteral("Adatbázisok lezárása."));
    // An error the file holds may not have reached the run yet, so it is turned into a failure
    // before the commit is tried.
    if (!run.hiba() && !file.error().isEmpty())
        fail(run, file.error());
    // A commit error is a failure just when the file did not get its final name. If committed() is
    // true in spite of the error, the document stands and the error is merely logged.
    if (!run.hiba()) {
        if (const outcome committed = file.commit(); !committed && !file.committed())
            fail(run, committed.error());
        else if (!committed)
            run.log(committed.error());  // the file stands complete under its name; its directory entry may not be on the disk yet
    } else if (!file.error().isEmpty() && failure_detail_.isEmpty()) {
        failure_detail_ = file.error();
        run.log(file.error());
    }
    // A committed file stays; the NAME.part of a failed run goes.
    file.discard();
    database_close();
    // The reason shown is the first one given to fail(), then the file's own error, then whatever
    // the run recorded itself.
    if (failure_detail_.isEmpty())
        failure_detail_ = run.reason();
    if (!run.hiba())
        run.log(QStringLiteral("XML-file létrehozva az adatcseréhez.  Kiírt tagok száma: ") + QString::number(ndb_ossz_));
    // What the document could not hold whole was left out, each row named in the log.
    const QString left_out = run.left_out_count() > 0
                                 ? QStringLiteral("%1 sor nem került az xml-be, mert az állomány nem tudná hiánytalanul visszaadni; "
                                                  "mindegyiket megnevezi az eseménynapló.")
                                       .arg(run.left_out_count())
                                 : QString();
    if (!run.hiba() && !left_out.isEmpty())
        run.log(left_out);
    log.close();
    ui::bell();
    ui::status(QStringLiteral("XML készítés vége!"));
    if (run.hiba()) {
        ui::message(QStringLiteral("Az adatok kiírása közben hiba történt, ezért az QUVA által előírt XML állomány nem jött létre!")
                        + (failure_detail_.isEmpty() ? QString() : crlf + failure_detail_),
                    ui::msg_info, QStringLiteral("Tájékoztatás"));
        return false;
    }
    ui::message(QStringLiteral("Az adatok kiírása megtörtént az XML-állományba.") + crlf + QDir::toNativeSeparators(path)
                    + (left_out.isEmpty() ? QString() : crlf + left_out),
                ui::msg_info, QStringLiteral("Tájékoztatás"));
    return true;
}

// Writes the header and the provider's data, the common start of both documents. Returns 1 when
// done, 0 when the company is not found and -1 on a failure. For 0 the run is not marked as failed
// here, so the caller must log its own text and call run.fail().
int qav_xml_export::open_document(qav_xml_run& run, const QString& header)
{
    ui::status(QStringLiteral("Szűrőfeltételnek megfelelő hálózatok átírása XML állományba ..."));
    run.log(QStringLiteral("Szűrőfeltételnek megfelelő hálózatok átírása XML állományba."));
    run.append(header);
    if (!run.write_block())
        return -1;
    QString error;
    // The record from start() supplies the id alone; the name and quva_cegid are read afresh. An
    // empty record has no cegid, which skips the lookup and leads to 0.
    const QVariant cegid = oceg_szolgaltato_.value(QStringLiteral("cegid"));
    const auto provider = cegid.isNull() ? std::nullopt : company(cegid.toLongLong(), error);
    if (!error.isEmpty()) {
        fail(run, QStringLiteral("A(z) ceg tábla nem olvasható: ") + error);
        return -1;
    }
    if (!provider)
        return 0;
    run.xmlstr_szolgaltato(provider->value(QStringLiteral("quva_cegid")).toDouble(), provider->value(QStringLiteral("cegnev")).toString());
    return run.write_block() ? 1 : -1;
}

// Writes the three categories, then the settlement groups, then the closing tag. Each step is
// tried only while the run has no error.
bool qav_xml_export::network_document(qav_xml_run& run)
{
    const int opened = open_document(run, xml_get_header(clock()));
    if (opened == 0) {
        run.log(QStringLiteral("Nem található a szolgáltató cég adata a cég táblában, nem folytatható az xml létrehozása."));
        run.fail();
    }
    if (opened < 1)
        return false;
    const qint64 cegid = oceg_szolgaltato_.value(QStringLiteral("cegid")).toLongLong();
    for (const char* code : {"1", "2", "3"})
        if (!run.hiba())
            category(run, QString::fromLatin1(code));
    if (!run.hiba()) {
        const qav_xml_query_params p{env_.dir_path(env_.qav_dir_data), env_.dir_path(env_.tmpdir), QStringLiteral("xe_htelcsoplist"),
                                     cegid, QStringLiteral("1"), QStringLiteral("1")};
        // The groups belong to no category, so they are queried once, after all three. Their
        // number is not added to ndb_ossz_, so groups alone do not make a network document
        // complete.
        const int groups = qav_xml_query(QStringLiteral("q_qav_xml_hal_telepulescsoport"), p, run.log_sink());
        if (groups < 0) {
            fail(run, QStringLiteral("A(z) xe_htelcsoplist munkatábla nem készült el."));
        } else if (groups > 0) {
            run.log(QStringLiteral("Település csoportok adatainak kiírása ...."));
            // A name without a writer gives an empty function, and the part is left out without an
            // error.
            if (const auto w = writers.value(QStringLiteral("xml_write_telepulescsoport"))) {
                auto work = db::database::open(db::directory_tables_path(env_.dir_path(env_.tmpdir)));
                if (work)
                    w(run, *work,
                      qav_xml_section{QStringLiteral("q_qav_xml_hal_telepulescsoport"), p.work_table, QStringLiteral("1"),
                                      QStringLiteral("xml_write_telepulescsoport"), QString(), false},
                      QStringLiteral("1"));
                else
                    fail(run, QStringLiteral("A(z) xe_htelcsoplist munkatábla nem olvasható: ") + work.error());
            }
        }
    }
    if (!run.hiba()) {
        run.append(QStringLiteral("</halozati>") + crlf);
        run.write_block();
    }
    // A document whose categories gave no rows at all fails here, although its closing tag has
    // already been written; the failed run keeps it from being committed.
    if (!run.hiba() && ndb_ossz_ < 1) {
        run.log(QStringLiteral("Nincs a hálózathoz semmilyen információ rögzítve ...."));
        ui::message(QStringLiteral("Nincs a hálózathoz semmilyen információ rögzítve, hiányos az adatok köre!"), ui::msg_warning,
                    QStringLiteral("Hiányosan kitöltött adatbázis"));
        run.fail();
    }
    return !run.hiba();
}

// Writes one category as an XML group. A category without network headers is logged and skipped as
// a success; one with headers must have elements in both required sections.
bool qav_xml_export::category(qav_xml_run& run, const QString& code)
{
    const category_texts* t = texts_of(code);
    const qint64 cegid = oceg_szolgaltato_.value(QStringLiteral("cegid")).toLongLong();
    const auto headers = count(run, QStringLiteral("halozat"), QStringLiteral("id_ceg = ? AND kod_hsztip = ?"), {cegid, code});
    if (!headers)
        return false;
    // The first category needs a customer service and a service area, which a single header cannot
    // supply, so a count of 1 is refused before any query is run. A count of 0 passes on to the
    // next test and skips the category.
    if (code == u"1" && *headers == 1) {
        incomplete(run, QStringLiteral("Nincs az egyetemes szolgálat kötelező szekciójához adat, nem folytatható az xml létrehozása."),
                   QStringLiteral("Az egyetemes szolgáltató részére legalább ügyfélszolgálat és szolgáltatási terület hálózati elemet kell "
                                  "rögzíteni."));
        run.fail();
        return false;
    }
    if (*headers == 0) {
        run.log(QString::fromUtf8(t->absent));
        run.log_blank_lines(2);
        return true;
    }
    run.log(QString::fromUtf8(t->start));
    const QString element = QString::fromLatin1(t->element);
    run.group_open(element);
    // The opening line as its own block; the level stays inside the group for its sections.
    run.write_block();
    // Opened after the first query that succeeds and then reused for the rest of the category.
    std::optional<db::database> work;
    bool first_required = true;
    for (const qav_xml_section& s : qav_xml_sections(code)) {
        const qav_xml_query_params p{env_.dir_path(env_.qav_dir_data), env_.dir_path(env_.tmpdir), s.work_table, cegid, code, s.type};
        const int n = qav_xml_query(s.query, p, run.log_sink());
        if (n < 0) {
            fail(run, QStringLiteral("A(z) %1 munkatábla nem készült el, a(z) %2 szakasz nem írható ki.").arg(s.work_table, s.writer));
            continue;
        }
        // This is the row count the query returned, so a header without elements still adds its
        // row of nulls.
        ndb_ossz_ += n;
        if (!work) {
            auto opened = db::database::open(db::directory_tables_path(env_.dir_path(env_.tmpdir)));
            if (!opened) {
                fail(run, QStringLiteral("A munkatáblák nem olvashatók: ") + opened.error());
                continue;
            }
            work = *opened;
        }
        // A positive n is not enough for a required section: one header without elements gives n =
        // 1 but carried = 0, and the category is incomplete.
        if (s.required) {
            const int carried = rows_with_element(*work, s.work_table);
            if (carried < 0) {
                fail(run, QStringLiteral("A(z) %1 munkatábla nem olvasható.").arg(s.work_table));
                continue;
            }
            if (carried < 1) {
                // The flag tells the customer service section from the service area section. The
                // loop goes on after the first lack, so the user can learn of both in one run.
                if (first_required)
                    incomplete(run, QString::fromUtf8(t->service_log), QString::fromUtf8(t->service_message));
                else
                    incomplete(run, QString::fromUtf8(t->area_log), QString::fromUtf8(t->area_message));
                run.fail();
            }
            first_required = false;
        }
        // After a failure the remaining queries still run, which brings further problems into the
        // log, but nothing more is written.
        if (!run.hiba())
            if (const auto w = writers.value(s.writer))
                w(run, *work, s, code);
    }
    // The group stays unclosed here, which does no harm to the result because a failed run's file
    // is discarded.
    if (run.hiba())
        return false;
    run.group_close(element);
    run.write_block();
    run.log_blank_lines(2);
    return !run.hiba();
}

// Writes the price document: the common start, the price writer's part and the closing tag. A
// company without any product in ar_termek ends in a failure, not in an empty price list.
bool qav_xml_export::price_document(qav_xml_run& run)
{
    const int opened = open_document(run, xml_get_header_arinfo(clock()));
    if (opened == 0) {
        run.log(QStringLiteral("A cég nincs az adatbázisban!"));
        run.log_blank_lines(2);
        ui::message(QStringLiteral("A cég nincs az adatbázisban !") + crlf + incomplete_line, ui::msg_info, incomplete_title);
        run.fail();
    }
    if (opened < 1)
        return false;
    const qint64 cegid = oceg_szolgaltato_.value(QStringLiteral("cegid")).toLongLong();
    const auto products = count(run, QStringLiteral("ar_termek"), QStringLiteral("id_ceg = ?"), {cegid});
    if (!products)
        return false;
    if (*products > 0) {
        // An emptied price_writer leaves the prices out, and the document is still closed.
        if (price_writer)
            price_writer(run, *db_, cegid);
    } else {
        run.log(QStringLiteral("A céghez tartozó termék még nem került rögzítésre!"));
        run.log_blank_lines(2);
        ui::message(QStringLiteral("A céghez tartozó termék még nem került rögzítésre!") + crlf + incomplete_line, ui::msg_info,
                    incomplete_title);
        run.fail();
    }
    // The price writer can mark the run as failed too, so the flag is tested again before the
    // closing tag.
    if (!run.hiba()) {
        run.append(QStringLiteral("</arinformacio>") + crlf);
        run.write_block();
    }
    return !run.hiba();
}

}  // namespace qaltin::postal
