/*
 * Writes one stored request with its partner, persons and identifiers to an XML file, and keeps an
 * event log of the run. write_kerelem_xml opens the file and the log, then lets kerelem_writer
 * collect elements in buffer_ and hand them to the file block by block. A failed read or write
 * ends the writer's run with false. The file is committed after a complete run and discarded
 * otherwise, so a partial document does not replace an older file. The data comes from the
 * database, not from the screen, so unsaved changes are not exported.
 */
#include "ident/qub_kerelem_xml.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/xml/event_log.h"
#include "platform/xml/xml_output.h"
#include "platform/xml/xml_text.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace qaltin::ident {

namespace {

const QString crlf = QStringLiteral("\r\n");
namespace pxml = platform::xml;

// An empty string counts as blank too, since the loop then finds nothing against it.
bool blank_value(const QString& v)
{
    for (const QChar c : v)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            return false;
    return true;
}

// One request's document, built from the stored rows and written in blocks as the run's
// steps say.
class kerelem_writer {
public:
    kerelem_writer(const db::database& db, pxml::xml_file& file, pxml::event_log& log) : db_(db), file_(file), log_(log) {}

    // False when a write or a read failed; the log then says which.
    bool run(qint64 kerelemid, const QDateTime& now);

private:
    // str_to_xmlstr: one text element, nothing for an empty value.
    void text(const QString& name, const QString& value);
    // Unlike text, this writes the element for zero as well, and a null value becomes 0:
    // <QUB_BRS>0</QUB_BRS>. The buffer grows until the next write.
    void number(const QString& name, const QVariant& value) { buffer_ += u'<' + name + u'>' + QString::number(value.toLongLong()) + QStringLiteral("</") + name + u'>' + crlf; }
    bool write(const QString& what_failed);
    std::optional<QVariantMap> row(const QString& table, const QString& key_field, qint64 key);
    void person(const QString& group, const QVariantMap& p);

    const db::database& db_;
    pxml::xml_file& file_;
    pxml::event_log& log_;
    QString buffer_;
    // Once set it stays set, so run can make several lookups and test it once afterwards.
    bool read_failed_ = false;
};

void kerelem_writer::text(const QString& name, const QString& value)
{
    if (blank_value(value))
        return;
    // The file holds no control character but TAB, CR and LF: XML allows no other.
    QString clean;
    clean.reserve(value.size());
    int dropped = 0;
    for (const QChar c : value) {
        // Control characters go before escaping. For example, a value of A, character 1, B is
        // written as AB, and the log counts one dropped character.
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n')
            ++dropped;
        else
            clean += c;
    }
    if (dropped > 0)
        log_.write(QStringLiteral("Figyelem! A(z) %1 elem értékéből %2 vezérlőkaraktert kihagytam.").arg(name).arg(dropped) + crlf);
    QString v = pxml::escape(clean);
    qsizetype a = 0;
    qsizetype b = v.size();
    // Just spaces are trimmed at the ends; a tab or line break there stays in the element.
    while (a < b && v[a] == u' ')
        ++a;
    while (b > a && v[b - 1] == u' ')
        --b;
    // Reached when a value held nothing but spaces and dropped control characters, which
    // blank_value does not treat as blank.
    if (a == b)
        return;
    buffer_ += u'<' + name + u'>' + v.mid(a, b - a) + QStringLiteral("</") + name + u'>' + crlf;
}

bool kerelem_writer::write(const QString& what_failed)
{
    // An empty buffer counts as a failure, so a block must have been collected before each call.
    // The buffer is cleared in either case, and a failed block is not tried again.
    const bool ok = !buffer_.isEmpty() && file_.write(pxml::encode_file_text(buffer_));
    // An empty message keeps the failure out of the log at this point; write_kerelem_xml still
    // logs the file's own error.
    if (!ok && !what_failed.isEmpty())
        log_.write(what_failed + crlf + buffer_ + crlf);
    buffer_.clear();
    return ok;
}

std::optional<QVariantMap> kerelem_writer::row(const QString& table, const QString& key_field, qint64 key)
{
    // A missing key is no failure: the result is empty but read_failed_ stays false. Callers need
    // the flag to tell this from a read that went wrong.
    if (key <= 0)
        return std::nullopt;
    const auto found = db::read_first_map(
        db_, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(db::quote_identifier(table), db::quote_identifier(key_field)), {key});
    if (!found) {
        log_.write(found.error() + crlf);
        read_failed_ = true;
        return std::nullopt;
    }
    return *found;
}

void kerelem_writer::person(const QString& group, const QVariantMap& p)
{
    // The group element is written even when all four values are blank and it has no content.
    buffer_ += u'<' + group + u'>' + crlf;
    text(QStringLiteral("AD_NAME"), p.value(QStringLiteral("nev")).toString());
    text(QStringLiteral("AD_PHONE"), p.value(QStringLiteral("telefon")).toString());
    text(QStringLiteral("AD_FAX"), p.value(QStringLiteral("fax")).toString());
    text(QStringLiteral("AD_EMAIL"), p.value(QStringLiteral("email")).toString());
    buffer_ += QStringLiteral("</") + group + u'>' + crlf;
}

bool kerelem_writer::run(qint64 kerelemid, const QDateTime& now)
{
    // The header opens the root element that the last block of this method closes; both are
    // written whether or not a request was found.
    buffer_ = kerelem_xml_header(now);
    if (!write(QString()))
        return false;
    const auto request = row(QStringLiteral("qub_kerelem"), QStringLiteral("kerelemid"), kerelemid);
    if (read_failed_)
        return false;
    // Without a request, the document is just the header and the closing root element, and the run
    // still succeeds.
    if (request) {
        const QVariantMap& k = *request;
        log_.write(QString(10, u' ') + QTime::currentTime().toString(u"HH:mm:ss") + QStringLiteral("- Kérelemid:")
                   + QString::number(kerelemid) + QStringLiteral(",    Iratszám:") + k.value(QStringLiteral("iratszam")).toString().trimmed()
                   + crlf);
        const auto partner = row(QStringLiteral("qub_partner"), QStringLiteral("partnerid"), k.value(QStringLiteral("partnerid")).toLongLong());
        const auto officer = row(QStringLiteral("qub_dolgozo"), QStringLiteral("dolgozoid"), k.value(QStringLiteral("ugyintezo")).toLongLong());
        const auto representative =
            row(QStringLiteral("qub_dolgozo"), QStringLiteral("dolgozoid"), k.value(QStringLiteral("kepviselo")).toLongLong());
        // The related rows are all read before any element is built from them, so a failed read
        // leaves no half-filled head block.
        const auto identifiers = db::read_all_maps(db_, QStringLiteral("SELECT * FROM qub_azonosito WHERE kerelemid = ? ORDER BY azonid"), {kerelemid});
        if (!identifiers)
            log_.write(identifiers.error() + crlf);
        if (read_failed_ || !identifiers)
            return false;
        // Type and kind values go out as the codes stored in the database, not as the labels of
        // the grid.
        text(QStringLiteral("QUB_KERTIP"), k.value(QStringLiteral("kerelemtipus")).toString());
        if (partner) {
            // The order of the pairs is the order of the elements in the document.
            const std::pair<const char*, const char*> fields[] = {{"AD_COMPANY", "nev"},       {"AD_ZIP", "tel_ir"},
                                                                  {"AD_CITY", "tel_varos"},    {"AD_STREET", "tel_utca"},
                                                                  {"AD_HOUSE", "tel_hazszam"}, {"BIC_TAX_ADMIN_NUM", "adoszam"}};
            for (const auto& [element, field] : fields)
                text(QString::fromLatin1(element), partner->value(QString::fromLatin1(field)).toString());
        }
        // A missing officer is reported in the log, but the export goes on without the group; a
        // missing representative is left out silently.
        if (officer)
            person(QStringLiteral("QUB_UGYINTEZO"), *officer);
        else
            log_.write(QStringLiteral("Hiba! Nincs rögzítve ügyintéző a kérelemhez!") + crlf);
        if (representative)
            person(QStringLiteral("QUB_KEPVISELO"), *representative);
        // The opening tag of the list goes out with the head block, so a request without
        // identifiers still gets an empty list.
        buffer_ += QStringLiteral("<QUB_AZONOSITOK>") + crlf;
        if (!write(QStringLiteral("Hiba a kérelem xml string kiírásánál!  Az xml string tartalma:")))
            return false;
        // Each identifier is a block of its own, so the log of a failed write shows just the
        // identifier concerned.
        for (const QVariantMap& a : *identifiers) {
            buffer_ += QStringLiteral("<QUB_AZONOSITO>") + crlf;
            text(QStringLiteral("QUB_TIPUS"), a.value(QStringLiteral("tipus")).toString());
            number(QStringLiteral("QUB_BRS"), a.value(QStringLiteral("brs")));
            number(QStringLiteral("QUB_TOL"), a.value(QStringLiteral("start")));
            number(QStringLiteral("QUB_IG"), a.value(QStringLiteral("stop")));
            text(QStringLiteral("QUB_SZOLGFAJTA"), a.value(QStringLiteral("szolgfajta")).toString());
            text(QStringLiteral("QUB_SZOLGLEIR"), a.value(QStringLiteral("szolgleir")).toString());
            if (const QDate d = a.value(QStringLiteral("tervdatum")).toDate(); d.isValid())
                text(QStringLiteral("QUB_TERVDAT"), d.toString(u"yyyy-MM-dd"));
            text(QStringLiteral("QUB_ELOZMIRAT"), a.value(QStringLiteral("elozmirat")).toString());
            buffer_ += QStringLiteral("</QUB_AZONOSITO>") + crlf;
            if (!write(QStringLiteral("Hiba az azonosító xml string kiírásánál!  Az xml string tartalma:")))
                return false;
        }
        buffer_ = QStringLiteral("</QUB_AZONOSITOK>") + crlf;
        if (!write(QStringLiteral("Hiba az Azonositok lezáró xml string kiírásánál!  Az xml string tartalma:")))
            return false;
    }
    buffer_ = QStringLiteral("</QEZ_QUB_KER>") + crlf;
    return write(QString());
}

}  // namespace

QString kerelem_xml_path(const QString& chosen)
{
    // " C:\Out\KER.XML " becomes "C:/Out/ker.xml". The directory keeps its case, which matters on
    // file systems that tell case apart. Without a slash, lastIndexOf gives -1, so the whole text
    // is the name and the directory part is empty; "ker.txt" becomes "ker.txt.xml".
    QString path = chosen.trimmed();
    path.replace(u'\\', u'/');
    const qsizetype slash = path.lastIndexOf(u'/');
    QString name = path.mid(slash + 1).toLower();
    if (!name.endsWith(QStringLiteral(".xml")))
        name += QStringLiteral(".xml");
    return path.left(slash + 1) + name;
}

// The encoding declared here must agree with the bytes encode_file_text makes, and the root
// element opened here must match the closing tag in kerelem_writer::run.
QString kerelem_xml_header(const QDateTime& now)
{
    return QStringLiteral("<?xml version= \"1.0\" encoding= \"ISO-8859-2\"?>") + crlf + QStringLiteral("<?Qelmo-Qub xml_gen_verzio=\"1.0.0\"    Készült:")
           + now.date().toString(u"yyyy-MM-dd") + QStringLiteral("  ") + now.time().toString(u"HH:mm:ss") + QStringLiteral(" ?>") + crlf
           + QStringLiteral("<!-- QEZ QUB kerelem interface -->") + crlf + QStringLiteral("<QEZ_QUB_KER version=\"1.0\" >") + crlf;
}

kerelem_xml_run write_kerelem_xml(const db::database& db, qint64 kerelemid, const QString& path, const QString& tmpdir,
                                  const QDateTime& now)
{
    kerelem_xml_run run;
    pxml::xml_file file;
    // A failed open returns before the log exists, so log_path stays empty and created stays
    // false.
    if (auto opened = file.open(path); !opened) {
        ui::message(QStringLiteral("Sajnos a megadott nevű XML file nem hozható létre!") + crlf + opened.error(), ui::msg_warning,
                    QStringLiteral("Hiba"));
        return run;
    }
    // Tells that the file could be opened, not that it was finished; run.ok says that at the end.
    run.created = true;
    pxml::event_log log(tmpdir, kerelem_log_file_name);
    run.log_path = log.path();
    const QString start = QStringLiteral("Szűrőfeltételnek megfelelő kérelmek átírása XML állományba ...");
    ui::status(start);
    log.timed(QStringLiteral("- ") + start);
    // The writer keeps references to db, file and log, so these must outlive it.
    kerelem_writer writer(db, file, log);
    bool ok = writer.run(kerelemid, now);
    const QString closing = QStringLiteral("Adatbázisok lezárása ...");
    ui::status(closing);
    log.timed(QStringLiteral("- ") + closing);
    // Why the file was not made, when a write or the commit says it (a full disk); a read of
    // the database that failed is told in the log.
    QString why;
    if (ok) {
        if (auto done = file.commit(); !done) {
            log.write(done.error() + crlf);
            why = done.error();
            ok = false;
        }
    }
    // Tested anew, not as an else branch, because a failed commit above also turns ok to false.
    if (!ok) {
        if (!file.error().isEmpty()) {
            log.write(file.error() + crlf);
            // The commit's reason, when there is one, keeps its place in the message; the file's
            // error fills in for a failed write. After a failed database read why can stay empty,
            // and the message then points to the log alone.
            if (why.isEmpty())
                why = file.error();
        }
        // The older file of that name stays as it was.
        file.discard();
        ui::message(QStringLiteral("Az XML file nem készült el, a megadott nevű korábbi állomány változatlan maradt.") + crlf
                        + (why.isEmpty() ? QString() : why + crlf) + QStringLiteral("A hiba oka az esemény naplóban olvasható."),
                    ui::msg_warning, QStringLiteral("Hiba"));
    } else {
        log.timed(QStringLiteral("- XML file létrehozva az adatcseréhez!"));
        // The log names the file it speaks of.
        log.write(QStringLiteral("  ") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) + crlf);
    }
    // The log is closed on success and on failure alike, before the end of the run is announced.
    log.close();
    ui::bell();
    ui::status(QStringLiteral("Konvertálások vége!"));
    run.ok = ok;
    return run;
}

}  // namespace qaltin::ident
