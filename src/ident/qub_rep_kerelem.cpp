/*
 * Builds the printed sheet of one request in two halves that meet in field names. The layout
 * function places captions and names the fields, and the sheet function reads the request, its
 * partner, its two persons and its identifiers and fills rows under those same names. Each
 * identifier gives one row that also carries the request's common fields. A field renamed in one
 * half has to be renamed in the other.
 */
#include "ident/qub_rep_kerelem.h"

#include "platform/db/statement_error.h"

namespace qaltin::ident {

using report::band_kind;

report::layout qub_rep_kerelem()
{
    report::layout l;
    l.name = QStringLiteral("qub_rep_kerelem");
    l.title = QStringLiteral("Azonosító kérelem adatlap");
    // Rows with the same kerelemid belong to one group. The rows of a sheet share it, so the
    // header bands below stand once above the table of identifiers.
    l.group_field = QStringLiteral("kerelemid");
    l.add(report::fields_band(band_kind::group_header,
                              {{QStringLiteral("Iratszám:"), QStringLiteral("iratszam")},
                               {QStringLiteral("Kérelem típusa:"), QStringLiteral("kerelemtipus")},
                               {QStringLiteral("Rögzítve:"), QStringLiteral("rog_datetime")},
                               {QStringLiteral("Kérelem azonosító:"), QStringLiteral("kerelemid")}}));
    l.add(report::text_band(band_kind::group_header, QStringLiteral("Partner")));
    l.add(report::fields_band(band_kind::group_header,
                              {{QStringLiteral("Név:"), QStringLiteral("p_nev")},
                               {QStringLiteral("Adószám:"), QStringLiteral("p_adoszam")},
                               {QStringLiteral("Cím:"), QStringLiteral("p_cim")},
                               {QStringLiteral("Telefon:"), QStringLiteral("p_telefon")},
                               {QStringLiteral("Fax:"), QStringLiteral("p_fax")},
                               {QStringLiteral("E-mail:"), QStringLiteral("p_email")}}));
    // The two persons have the same fields and differ in the prefix, so "u_" gives u_nev and "k_"
    // gives k_nev. kerelem_sheet() puts its keys together with the same prefixes.
    for (const auto& [heading, prefix] : {std::pair{QStringLiteral("Ügyintéző"), QStringLiteral("u_")},
                                          std::pair{QStringLiteral("Képviselő"), QStringLiteral("k_")}}) {
        l.add(report::text_band(band_kind::group_header, heading));
        l.add(report::fields_band(band_kind::group_header,
                                  {{QStringLiteral("Név:"), prefix + QStringLiteral("nev")},
                                   {QStringLiteral("Telefon:"), prefix + QStringLiteral("telefon")},
                                   {QStringLiteral("Fax:"), prefix + QStringLiteral("fax")},
                                   {QStringLiteral("E-mail:"), prefix + QStringLiteral("email")}}));
    }
    l.add(report::text_band(band_kind::group_header, QStringLiteral("Kért azonosítók")));
    // The columns take the a_ fields, which differ from row to row, while the header bands use the
    // fields common to the request.
    l.add(report::table_band({{QStringLiteral("Azonosító típusa"), QStringLiteral("a_tipus"), 2.1},
                              {QStringLiteral("BRS"), QStringLiteral("a_brs"), 0.6, true},
                              {QStringLiteral("Start"), QStringLiteral("a_start"), 0.8, true},
                              {QStringLiteral("Stop"), QStringLiteral("a_stop"), 0.8, true},
                              {QStringLiteral("Szolgáltatás fajtája"), QStringLiteral("a_szolgfajta"), 2.0},
                              {QStringLiteral("Szolgáltatás leírása"), QStringLiteral("a_szolgleir"), 2.0},
                              {QStringLiteral("Terv. dátum"), QStringLiteral("a_tervdatum"), 1.0},
                              {QStringLiteral("Előzmény ügyirat"), QStringLiteral("a_elozmirat"), 1.2}}));
    return l;
}

namespace {

// A field that is missing or null gives an empty text, so a person or partner without a row prints
// as blanks and needs no separate case.
QString text_of(const QVariantMap& row, const char* field)
{
    return row.value(QString::fromLatin1(field)).toString().trimmed();
}

// Tells a failed read from a missing row: the first is a failure, the second an empty map. A key
// of 0 or less means that nobody is set and is answered without a query. The names are quoted into
// the statement because they cannot be bound; the key is bound.
result<QVariantMap> row_of(const db::database& db, const QString& table, const QString& key_field, qint64 key)
{
    if (key <= 0)
        return QVariantMap();
    const auto found = db::read_first_map(
        db, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(db::quote_identifier(table), db::quote_identifier(key_field)), {key});
    if (!found)
        return result<QVariantMap>::failure(found.error());
    return found->value_or(QVariantMap());
}

}  // namespace

// The request is read first, since its row holds the keys of the other three. A request that no
// row holds is no failure and gives a sheet with its number and blank fields.
result<report::document> kerelem_sheet(const db::database& db, qint64 kerelemid, const qub_codes& codes)
{
    const auto k = row_of(db, QStringLiteral("qub_kerelem"), QStringLiteral("kerelemid"), kerelemid);
    if (!k)
        return result<report::document>::failure(k.error());
    const auto p = row_of(db, QStringLiteral("qub_partner"), QStringLiteral("partnerid"), k->value(QStringLiteral("partnerid")).toLongLong());
    const auto u = row_of(db, QStringLiteral("qub_dolgozo"), QStringLiteral("dolgozoid"), k->value(QStringLiteral("ugyintezo")).toLongLong());
    const auto r = row_of(db, QStringLiteral("qub_dolgozo"), QStringLiteral("dolgozoid"), k->value(QStringLiteral("kepviselo")).toLongLong());
    // The three reads have run by now; the first that failed, in this order, ends the sheet with
    // its error.
    for (const auto* read : {&p, &u, &r})
        if (!*read)
            return result<report::document>::failure(read->error());
    // Sorted by key, because without an order the database may return the rows differently from
    // one printing to the next.
    const auto ids = db::read_all_maps(db, QStringLiteral("SELECT * FROM qub_azonosito WHERE kerelemid = ? ORDER BY azonid"), {kerelemid});
    if (!ids)
        return result<report::document>::failure(ids.error());

    report::data_row head;
    head.insert(QStringLiteral("kerelemid"), kerelemid);
    head.insert(QStringLiteral("iratszam"), text_of(*k, "iratszam"));
    // The request type as its label; a code no list holds as it is stored.
    QString tipus = text_of(*k, "kerelemtipus");
    if (!tipus.isEmpty()) {
        const QString label = code_to_label(codes.a_kerelemtipus, tipus);
        if (label != unknown_label)
            tipus = label;
    }
    head.insert(QStringLiteral("kerelemtipus"), tipus);
    const QDateTime at = k->value(QStringLiteral("rog_datetime")).toDateTime();
    // An unset time prints as an empty text.
    head.insert(QStringLiteral("rog_datetime"), at.isValid() ? at.toString(u"yyyy.MM.dd hh:mm:ss") : QString());
    for (const char* f : {"nev", "adoszam", "telefon", "fax", "email"})
        head.insert(QStringLiteral("p_") + QString::fromLatin1(f), text_of(*p, f));
    // Empty parts are left out before joining, so no double spaces appear: "1234", "Város", "" and
    // "5" become "1234 Város 5".
    QStringList cim;
    for (const char* f : {"tel_ir", "tel_varos", "tel_utca", "tel_hazszam"})
        if (const QString t = text_of(*p, f); !t.isEmpty())
            cim << t;
    head.insert(QStringLiteral("p_cim"), cim.join(u' '));
    // Pointers to the rows read above, so the maps are not copied. The keys come out as u_nev,
    // k_nev and so on, as the layout expects them.
    for (const auto& [prefix, person] : {std::pair{"u_", &*u}, std::pair{"k_", &*r}})
        for (const char* f : {"nev", "telefon", "fax", "email"})
            head.insert(QString::fromLatin1(prefix) + QString::fromLatin1(f), text_of(*person, f));

    QList<report::data_row> rows;
    for (const QVariantMap& a : *ids) {
        // Starts from a copy of the common fields, because the group header takes its values from
        // the rows too.
        report::data_row row = head;
        const QString t = text_of(a, "tipus");
        const QString s = text_of(a, "szolgfajta");
        // An empty code stays empty. Unlike the request type above, a code that the list does not
        // hold prints as unknown_label and not as the stored code.
        row.insert(QStringLiteral("a_tipus"), t.isEmpty() ? QString() : code_to_label(codes.a_azonositotipus, t));
        row.insert(QStringLiteral("a_szolgfajta"), s.isEmpty() ? QString() : code_to_label(codes.a_szolgfajta, s));
        // Goes through a whole number, so a null prints as "0" and the digits carry no separators:
        // 12345 prints as "12345".
        for (const char* f : {"brs", "start", "stop"})
            row.insert(QStringLiteral("a_") + QString::fromLatin1(f), QString::number(a.value(QString::fromLatin1(f)).toLongLong()));
        row.insert(QStringLiteral("a_szolgleir"), a.value(QStringLiteral("szolgleir")).toString().trimmed());
        const QDate d = a.value(QStringLiteral("tervdatum")).toDate();
        row.insert(QStringLiteral("a_tervdatum"), d.isValid() ? d.toString(u"yyyy.MM.dd") : QString());
        row.insert(QStringLiteral("a_elozmirat"), text_of(a, "elozmirat"));
        rows.append(row);
    }
    // A request without identifiers still gets one row with the common fields. With no row at all
    // there would be no group, and the header with the partner and the persons would have nothing
    // to print from.
    if (rows.isEmpty())
        rows.append(head);
    report::document doc;
    doc.add(qub_rep_kerelem(), rows);
    return doc;
}

}  // namespace qaltin::ident
