/*
 * Turns a stored network with its stations, cells, transmitters, receivers and frequencies into
 * nested XML and sends it to a sink section by section. Each level loads its current record into a
 * member, then calls the level below, which reads its context from there. Text gathers in the
 * shared buffer xmlstr until write_section encodes it, hands it to the sink and empties the
 * buffer. start_file has to name the sink before anything is written. Database failures collect in
 * reads_ and surface at the next write, after which nothing more goes out and false travels back
 * up to the caller.
 */
#include "station/exchange/xml_writer.h"

#include "station/exchange/xml_crossref.h"
#include "station/exchange/xml_writer_rows.h"
#include "station/rules/registry_rules.h"

#include "geodesy/foldrajzipont.h"
#include "platform/text/text.h"

#include <cmath>
#include <utility>

namespace qaltin::station::exchange {

using namespace writer_rows;

namespace {

// Start and end tags of groupings stand on lines of their own.
QString line(const QString& tag)
{
    return tag + crlf;
}

// The stored value is trimmed before the comparison, so a code padded with blanks still matches.
bool service_is(const record& halozat, const char* code)
{
    return txt(halozat, "szolgalat").trimmed() == QLatin1String(code);
}

// A code without its leading zeros ("0042" → "42"; "0000" → "0").
QString without_leading_zeros(const QString& code)
{
    // The loop stops one character short of the end, so an all-zero code keeps its last zero.
    // "0042" stops at index 2 and gives "42", "0000" stops at index 3 and gives "0", and an empty
    // code stays empty because 1 < 0 fails at once.
    QString t = code.trimmed();
    qsizetype i = 0;
    while (i + 1 < t.size() && t.at(i) == u'0')
        ++i;
    return t.mid(i);
}

}  // namespace

// Both databases are held for the life of the writer. The four lookup tables read from the
// registry, while the cross rows behind the frequencies come from the work database.
xml_writer::xml_writer(const db::database& registry, const db::database& work, exchange_log_sink& log,
                       export_settings settings, std::function<QDateTime()> clock)
    : reg_(registry), work_(work), log_(log), settings_(std::move(settings)), clock_(std::move(clock)),
      partners_(registry, QStringLiteral("partner"), QStringLiteral("partnerid")),
      contacts_(registry, QStringLiteral("partnerdolgozo"), QStringLiteral("dolgozoid")),
      equipment_(registry, QStringLiteral("berendezes"), QStringLiteral("berid")),
      antennas_(registry, QStringLiteral("antenna"), QStringLiteral("antid"))
{
    // Calling an empty std::function throws, so a missing clock is replaced by the system time. A
    // supplied clock decides the time in both the header and the detail log.
    if (!clock_)
        clock_ = [] { return QDateTime::currentDateTime(); };
}

// Call this before each new file. An antenna back reference has to point into the same file, so
// the set of described antennas starts empty. The filter blocks are kept, because their text does
// not depend on the file.
void xml_writer::start_file(xml_sink& out)
{
    // Just the address is kept, so the sink has to outlive the writes that follow.
    out_ = &out;
    described_antennas_.clear();
}

// The clock is read at each call, so two calls can give headers with different times.
QString xml_writer::xml_get_header() const
{
    return header(index(), clock_(), settings_.namespace_host);
}

// The header bypasses write_section: xmlstr stays untouched and a failed write adds no entry to
// the log here. Without a sink the result is false.
bool xml_writer::write_header()
{
    return !read_stopped() && out_ && out_->write(encode_file_text(xml_get_header()));
}

// After a failed read the closing line is withheld, so a file cut short by the failure does not
// end like a complete one.
bool xml_writer::write_closing()
{
    return !read_stopped() && out_ && out_->write(encode_file_text(closing_line));
}

// Reports whether any read has failed and, on the first notice, fixes the message and logs it.
// Later calls return true without logging again, so it can be asked before every write.
bool xml_writer::read_stopped()
{
    if (!reads_.failed())
        return false;
    // An empty read_failure_ marks the first notice. The place is taken from the records current
    // at that moment, so it names the network and station being worked on when the failure was
    // noticed.
    if (read_failure_.isEmpty()) {
        read_failure_ = reads_.error();
        // Network "123" with licence "A1" and station "0042" adds " (hálózat: 123 / A1, állomás:
        // 0042)". A record not yet loaded leaves its part out, and with neither loaded no brackets
        // are added.
        QStringList where;
        if (!halozat_.isEmpty())
            where << QStringLiteral("hálózat: ") + text::rtrim(txt(halozat_, "halozatkod")) + QStringLiteral(" / ")
                         + text::rtrim(txt(halozat_, "okiratszam"));
        if (!site_.isEmpty())
            where << QStringLiteral("állomás: ") + text::rtrim(txt(site_, "allomaskod"));
        if (!where.isEmpty())
            read_failure_ += QStringLiteral(" (") + where.join(QStringLiteral(", ")) + u')';
        log_.timed(QStringLiteral("- Az XML kiírás leállt: ") + read_failure_);
    }
    return true;
}

// Answers for the network held in halozat_, so that record must be loaded first. The answer
// changes names, leaves and whole elements further down, including whether receivers are written
// at all.
bool xml_writer::broadcasting() const
{
    return service_is(halozat_, "1");
}

// Callers hand over values without testing them for emptiness; how such a value is rendered is
// left to append_leaf_line. The line lands at the end of the shared buffer, so the order of calls
// is the order of elements.
void xml_writer::str_to_xmlstr(const QString& mezonev, const QString& tartalom, int nspace)
{
    append_leaf_line(xmlstr, mezonev, tartalom, nspace);
}

// Each pair is the XML leaf first and the record field second. Leaves come out in list order, so
// rearranging a list rearranges the file.
void xml_writer::text_leaves(const record& from, std::initializer_list<std::pair<const char*, const char*>> leaves)
{
    for (const auto& [leaf, field] : leaves)
        str_to_xmlstr(QLatin1String(leaf), txt(from, field));
}

// Every path leaves xmlstr empty, so the next section can start by appending. A false result means
// the section did not reach the file, and callers pass it up instead of carrying on. With cut set,
// a failed section is logged by its first 200 characters.
bool xml_writer::write_section(const QString& failure_text, bool cut)
{
    // A section built after a failed read would hold what was not read: it is never written.
    if (read_stopped()) {
        xmlstr.resize(0);
        return false;
    }
    // Having nothing to write counts as success. This lets the party loop pass an empty address
    // block through without touching the sink.
    if (xmlstr.isEmpty())
        return true;
    const bool ok = out_ && out_->write(encode_file_text(xmlstr));
    if (!ok) {
        QString shown = cut ? xmlstr.left(200) : xmlstr;
        // The logged text is made to end with a line break, even when it was cut in the middle of
        // a line, so that the next log entry starts on its own line.
        if (!shown.endsWith(crlf))
            shown += crlf;
        log_.write(failure_text + crlf + shown);
    }
    xmlstr.resize(0);
    return ok;
}

// Both branches trim. "0042" becomes "42" with drop_zeros and stays "0042" without it.
QString xml_writer::code_text(const QString& code, bool drop_zeros) const
{
    return drop_zeros ? without_leading_zeros(code) : code.trimmed();
}

// ---- the network

bool xml_writer::myhalozat_to_xml(qint64 halozatid, int ioklinkcntr, const QList<qint64>& asiteidlist)
{
    // Clears the station of the previous network; otherwise a read failing before the first
    // station here would be reported under the wrong station.
    site_ = record();
    halozat_ = reads_.take(keyed_record(reg_, QStringLiteral("halozat"), QStringLiteral("halozatid"), halozatid));
    // A network that is not found writes nothing and still counts as success. The result is false
    // just when the read itself failed.
    if (halozat_.isEmpty())
        return !read_stopped();
    // Fills net_ for the whole network before any station is written, since the station and cell
    // methods look their rows up there.
    read_network(halozatid);
    // A positive counter limits the output to the stations named in asiteidlist. Zero or less
    // writes every station of the network.
    const bool per_link = ioklinkcntr > 0;
    const int ix = index();
    xmlstr.resize(0);
    log_.detail(10, clock_().time().toString(u"HH:mm:ss") + QStringLiteral("- Hálózatkód:")
                        + txt(halozat_, "halozatkod") + QStringLiteral(",    Okiratszám:") + txt(halozat_, "okiratszam"));

    add_line(ix >= 2 ? QStringLiteral("<APPLICATION AP_ID_SRC_EXTERN=\"%1\">").arg(halozatid)
                           : QStringLiteral("<APPLICATION>"));
    const written_subservice sub = shift_subservice(txt(halozat_, "alszolgalat"), ix);
    str_to_xmlstr(QStringLiteral("SV_SV_ID"), txt(halozat_, "szolgalat"));
    str_to_xmlstr(QStringLiteral("SS_SS_ID"), sub.code);
    // A positive number is padded to seven digits, so 1234 becomes 0001234. Without one the leaf
    // is left out.
    if (key(halozat_, "qorappid") > 0)
        str_to_xmlstr(QStringLiteral("AP_NAME"), text::zero_pad(key(halozat_, "qorappid"), 7));
    str_to_xmlstr(QStringLiteral("AP_PRJ_IDENT"), txt(halozat_, "projektnev").left(31));
    text_leaves(halozat_, {{"AP_CONCESSION_IDENT", "koncszam"}, {"AP_REF_NUMBER", "okiratszam"}, {"AP_COMMENT", "appmegj"},
                           {"AP_PLAN_NO", "tervszam"}});
    if (ix >= 2) {
        str_to_xmlstr(QStringLiteral("AP_ACTION_TYPE"), settings_.wi_xmlactiontype);
        str_to_xmlstr(QStringLiteral("AP_CATEGORY"), sub.category);
    }
    // Broadcasting networks use their own identifier field. The others use the network code, with
    // or without leading zeros as the settings say.
    QString netid;
    if (broadcasting()) {
        netid = txt(halozat_, "bc_netsfnid");
    } else {
        netid = code_text(txt(halozat_, "halozatkod"), settings_.cb_veznulvag_sitekod);
        // The first link keeps the bare code and the later ones get a three-digit suffix. With
        // code "123" and service "2", counter 1 gives "123" and counter 2 gives "123-002".
        if (service_is(halozat_, "2") && per_link && ioklinkcntr >= 2)
            netid += u'-' + text::zero_pad(ioklinkcntr, 3);
    }
    str_to_xmlstr(QStringLiteral("TCC_SAT_NETID"), netid);
    if (num(halozat_, "mozgter") > 0)
        str_to_xmlstr(QStringLiteral("TCC_NW_AREA_SIZE"), integer(num(halozat_, "mozgter")));
    if (flag(halozat_, "szinkron"))
        str_to_xmlstr(QStringLiteral("TCC_NETWORK_TYPE"), QStringLiteral("1"));
    str_to_xmlstr(QStringLiteral("TCC_NW_SERVICE_TYPE"), txt(halozat_, "felh_tip"));
    if (broadcasting())
        str_to_xmlstr(QStringLiteral("TCC_ORIG_NET_ID"), txt(halozat_, "dvbt_networkid"));
    str_to_xmlstr(QStringLiteral("LI_REQ_DATE"), date_of(halozat_, "kerelemdate"));
    str_to_xmlstr(QStringLiteral("LI_LIC_DATE"), date_of(halozat_, "jogerodate"));
    str_to_xmlstr(QStringLiteral("LI_CANCEL_DATE"), date_of(halozat_, "ervdate"));
    str_to_xmlstr(QStringLiteral("LI_PER_OP_TIME_BEGIN"), period_date(txt(halozat_, "uzemidotol")));
    str_to_xmlstr(QStringLiteral("LI_PER_OP_TIME_END"), period_date(txt(halozat_, "uzemidoig")));
    str_to_xmlstr(QStringLiteral("LI_FACTOR_PERC_ONCE"), text::str(num(halozat_, "dijszor_k"), 3, 0).trimmed());
    str_to_xmlstr(QStringLiteral("LI_FACTOR_PERC_REGULAR"), text::str(num(halozat_, "dijszor_e"), 3, 0).trimmed());
    str_to_xmlstr(QStringLiteral("LI_COMMENT"), txt(halozat_, "licmegj"));
    str_to_xmlstr(QStringLiteral("LI_CSLI_CATEGORY"), txt(halozat_, "haldijkat"));
    str_to_xmlstr(QStringLiteral("LI_CUSTOMER_REF_NO"), txt(halozat_, "kerelemszam"));
    if (ix >= 2) {
        str_to_xmlstr(QStringLiteral("LI_RENEWAL_DATE"), date_of(halozat_, "meghosszdate"));
        str_to_xmlstr(QStringLiteral("LI_CUSTOMER_CAT2"), settings_.wi_csatvaltkolt ? QStringLiteral("Y") : QStringLiteral("N"));
        str_to_xmlstr(QStringLiteral("LI_CUSTOMER_CAT3"), settings_.wi_fellebbjog ? QStringLiteral("Y") : QStringLiteral("N"));
        str_to_xmlstr(QStringLiteral("LI_CUSTOMER_CHAR4"), txt(halozat_, "rendelesszam"));
    }
    // The section goes out with APPLICATION still open. Parties and stations follow as sections of
    // their own, and the end tag comes last.
    if (!write_section(log_application))
        return false;

    // The parties, each written when its role names a stored row.
    struct role {
        const char* field;
        const char* code;
        // Chooses the source of the address: contact_address with kind "C" when true,
        // partner_address with kind "L" when false.
        bool contact;
        const QString& failure;
    };
    // The order here is the order in the file. Code "U" stands twice, for the sender and for the
    // contact, and the kind "L" or "C" tells the two apart.
    const role roles[] = {
        {"pid_tulaj", "L", false, log_owner},       {"pid_uzemelteto", "O", false, log_operator},
        {"pid_fizeto", "P", false, log_payer},      {"pid_bekuldo", "U", false, log_sender},
        {"pid_ugyintezo", "U", true, log_contact},  {"pid_tervezo", "N", false, log_designer},
    };
    for (const role& r : roles) {
        const qint64 id = key(halozat_, r.field);
        // The assignment replaces the buffer. Nothing is lost, because write_section emptied it
        // just before.
        xmlstr = r.contact ? contact_address(id, QStringLiteral("C"), QLatin1String(r.code))
                           : partner_address(id, QStringLiteral("L"), QLatin1String(r.code));
        if (!write_section(r.failure))
            return false;
    }

    // Stations sharing a code are put in order by siteid, so repeated exports list them alike. The
    // whole network is read even for a single link; the loop does the filtering.
    const QList<record> sites = reads_.take(records(reg_, QStringLiteral("site"),
                                                    QStringLiteral("SELECT * FROM site WHERE halozatid = ? ORDER BY allomaskod, siteid"),
                                                    {halozatid}));
    for (const record& s : sites) {
        // With a positive counter and an empty list every station is skipped, and the application
        // is written without stations.
        if (per_link && !asiteidlist.contains(key(s, "siteid")))
            continue;
        // Must be set before mysite_to_xml, which takes the station from this member, as do the
        // cell methods and the text of a read failure.
        site_ = s;
        log_.detail(20, QStringLiteral("Áll.kód: ") + txt(s, "allomaskod") + QStringLiteral(" ,   Áll.név: ") + txt(s, "allomasnev"));
        if (!mysite_to_xml())
            return false;
    }
    // If reading the stations failed, this is where it shows at the latest: write_section drops
    // the end tag and returns false.
    restart(QStringLiteral("</APPLICATION>"));
    return write_section(log_application_end);
}

// Gathers heights, cells, receiving cells and broadcast rows with one query each for the whole
// network, so that stations and cells are served from memory. Errors are not returned here; they
// stay in reads_ until the next write refuses.
void xml_writer::read_network(qint64 halozatid)
{
    // The SQL texts are static because they are the same for every network; the id is bound as a
    // parameter.
    static const QString heights_sql = QStringLiteral("SELECT h.siteid, h.irany, h.heff FROM site s JOIN siteheff h ON h.siteid = s.siteid "
                                                      "WHERE s.halozatid = ? ORDER BY h.rowid");
    static const QString cells_sql = QStringLiteral("SELECT c.* FROM %1 WHERE s.halozatid = ?").arg(network_cells);
    // A cell counts as receiving once one of its frequencies has a positive vfr. mycella_to_xml
    // consults this set to decide on a RECEIVER element.
    static const QString receiving_sql =
        QStringLiteral("SELECT f.cellaid FROM %1 WHERE s.halozatid = ? AND f.vfr > 0").arg(network_frequencies);
    static const QString broadcast_sql = QStringLiteral("SELECT b.* FROM %1 JOIN frekvencia_bc b ON b.frid = f.frid "
                                                        "WHERE s.halozatid = ? ORDER BY b.rowid")
                                             .arg(network_frequencies);
    net_.heights = grouped(reads_.take(records(reg_, QStringLiteral("site, siteheff"), heights_sql, {halozatid})), "siteid");
    net_.cells = grouped(reads_.take(records(reg_, QStringLiteral("site, cella"), cells_sql, {halozatid})), "siteid", "cellaid");
    net_.receiving.clear();
    for (const record& r : reads_.take(records(reg_, QStringLiteral("site, cella, frekvencia"), receiving_sql, {halozatid})))
        net_.receiving.insert(key(r, "cellaid"));
    net_.broadcast.clear();
    // Forgets whose cross rows are cached, so a cell written again in a later run is read afresh
    // from the work database.
    cross_site_ = cross_cell_ = -1;
    // The rows arrive in rowid order and the first one for a frid wins; later duplicates are
    // ignored.
    for (const record& r : reads_.take(records(reg_, QStringLiteral("site, cella, frekvencia, frekvencia_bc"), broadcast_sql, {halozatid})))
        if (!net_.broadcast.contains(key(r, "frid")))
            net_.broadcast.insert(key(r, "frid"), r);
}

// ---- the station

bool xml_writer::mysite_to_xml()
{
    const int ix = index();
    const qint64 siteid = key(site_, "siteid");
    // The tag starts a new section. STATION stays open across the heights and cells and is closed
    // in the last section of this method.
    restart(ix >= 2 ? QStringLiteral("<STATION TCS_ID_SRC_EXTERN=\"%1\">").arg(siteid) : QStringLiteral("<STATION>"));
    // A broadcasting station is named by its allkoordnev field here, and its allomasnev goes into
    // the AD_NAME of the address instead.
    str_to_xmlstr(QStringLiteral("TCS_NAME"), broadcasting() ? txt(site_, "allkoordnev") : txt(site_, "allomasnev"));
    str_to_xmlstr(QStringLiteral("TCS_CALL"), txt(site_, "hivonev"));
    // Scaled by 1000, so a stored 12.5 is written as 12500.
    str_to_xmlstr(QStringLiteral("TCS_AREA_RADIUS"), integer(num(site_, "szolgsug") * 1000));
    str_to_xmlstr(QStringLiteral("TCS_STATION_IDENT"), code_text(txt(site_, "allomaskod"), settings_.cb_veznulvag_sitekod));
    str_to_xmlstr(QStringLiteral("TCS_SET_NUM"), integer(num(site_, "darabszam")));
    str_to_xmlstr(QStringLiteral("TCS_CSST_CATEGORY"), txt(site_, "alldijkat"));
    const QString osztaly = txt(site_, "osztaly");
    // Just the first letter decides, and emptiness is tested first because at(0) needs a
    // character. "FX" gives 1 and "ML" gives 2, unless the network is broadcasting, which always
    // gives 1.
    const bool class_one = !osztaly.isEmpty() && QStringLiteral("FVB").contains(osztaly.at(0));
    str_to_xmlstr(QStringLiteral("TCS_NUM"), class_one || broadcasting() ? QStringLiteral("1") : QStringLiteral("2"));
    str_to_xmlstr(QStringLiteral("TCS_PER_OP_TIME_BEGIN"), period_date(txt(site_, "uzemidotol")));
    str_to_xmlstr(QStringLiteral("TCS_PER_OP_TIME_END"), period_date(txt(site_, "uzemidoig")));
    text_leaves(site_, {{"TCSC_NAT_S", "szolgjelleg"}, {"TCSC_NAT_U", "felhkateg"}});
    str_to_xmlstr(QStringLiteral("TCSC_S_CAT"), osztaly);
    str_to_xmlstr(QStringLiteral("TCS_USE_DATE"), date_of(site_, "ubedate"));
    str_to_xmlstr(QStringLiteral("TCS_INTERNAL_IDENT"), integer(num(site_, "qorsiteid")));
    str_to_xmlstr(QStringLiteral("TCS_COMMENT"), txt(site_, "allmegj"));

    const QList<record> heights = net_.heights.value(siteid);
    // The value -9999 means that no height is known. The member keeps the station's maximum for
    // the cells, where write_antenna_configuration adds the antenna height to it, so it has to be
    // reset for each station.
    site_heffmax_ = -9999;
    double max_irany = 0;
    // With 120 at angle 30, 150 at 60 and 150 at 90, the maximum is 150 at angle 60.
    for (const record& h : heights)
        if (num(h, "heff") > site_heffmax_) {  // the first of equal maxima stays
            site_heffmax_ = num(h, "heff");
            max_irany = num(h, "irany");
        }
    if (!heights.isEmpty() && site_heffmax_ > -9999) {
        str_to_xmlstr(QStringLiteral("TCS_SI_H_EFF_MAX"), integer(site_heffmax_));
        str_to_xmlstr(QStringLiteral("TCS_SI_H_EFF_MAX_ANG"), integer(max_irany));
    }

    const double eovx = num(site_, "eovx");
    const double eovy = num(site_, "eovy");
    const double tfmag = num(site_, "tfmag");
    // Coordinates outside the window, or without a conversion result, leave out the position
    // leaves and SID_GEO_DATE. The rest of the station is still written.
    if (in_coordinate_window(eovx, eovy)) {
        // A height that is not positive is replaced by 120 for the conversion alone. SID_H_NN
        // below is then left out, so the assumed height does not appear in the file.
        auto wgs = geodesy::foldrajzipont::eov_to_wgs(eovx, eovy, tfmag > 0 ? tfmag : 120.0);
        if (wgs) {
            const auto write_angle = [this](double value, const char* deg, const char* side_leaf, const char* side,
                                            const char* min, const char* sec) {
                // Splits a decimal angle: 47.4979 gives 47 degrees, 0.4979 * 60 = 29.874 and so 29
                // minutes, then 0.874 * 60 = 52.44 seconds. The value has to be zero or more, in
                // keeping with the fixed letters E and N.
                const double degrees = std::floor(value);
                double minutes = (value - degrees) * 60;
                // The seconds come from the fraction of the minutes, so they are worked out before
                // the minutes are rounded down; in the other order they would be zero.
                const double seconds = (minutes - std::floor(minutes)) * 60;
                minutes = std::floor(minutes);
                str_to_xmlstr(QLatin1String(deg), integer(degrees));
                str_to_xmlstr(QLatin1String(side_leaf), QLatin1String(side));
                str_to_xmlstr(QLatin1String(min), integer(minutes));
                str_to_xmlstr(QLatin1String(sec), decimals(seconds, 12));
            };
            write_angle(wgs->lambda, "SID_LONG_DEG", "SID_LONG_E_W", "E", "SID_LONG_MIN", "SID_LONG_SEC");
            write_angle(wgs->fi, "SID_LAT_DEG", "SID_LAT_N_S", "N", "SID_LAT_MIN", "SID_LAT_SEC");
            str_to_xmlstr(QStringLiteral("SID_GEO_DATE"), QStringLiteral("WGS84"));
        }
    }
    str_to_xmlstr(QStringLiteral("SID_LOC"), txt(site_, "sitelocation"));
    if (tfmag > 0)
        str_to_xmlstr(QStringLiteral("SID_H_NN"), integer(tfmag));
    str_to_xmlstr(QStringLiteral("SID_COMMENT"), txt(site_, "kmegj"));

    // One non-blank part among house, street, country and city is enough for an ADDRESS element.
    // With all four blank the element is left out.
    const bool has_address = !(txt(site_, "hazszam").trimmed().isEmpty() && txt(site_, "utca").trimmed().isEmpty()
                               && txt(site_, "orszag").trimmed().isEmpty() && txt(site_, "varos").trimmed().isEmpty());
    if (has_address) {
        add_line(QStringLiteral("<ADDRESS AD_TYPE=\"%1\">").arg(QLatin1String(kind_of(address_role::station).type)));
        if (broadcasting())
            str_to_xmlstr(QStringLiteral("AD_NAME"), txt(site_, "allomasnev"));
        str_to_xmlstr(QStringLiteral("AD_HOUSE"), txt(site_, "hazszam").left(15));
        str_to_xmlstr(QStringLiteral("AD_STREET"), txt(site_, "utca"));
        str_to_xmlstr(QStringLiteral("AD_COUNTRY"), txt(site_, "orszag"));
        str_to_xmlstr(QStringLiteral("AD_CITY"), txt(site_, "varos"));
        add_line(QStringLiteral("</ADDRESS>"));
    }
    if (!write_section(log_station))
        return false;

    // The full list of heights is a section of its own, and a station without heights gets no
    // empty EFF_HEIGHTS element.
    if (!heights.isEmpty()) {
        restart(QStringLiteral("<EFF_HEIGHTS>"));
        for (const record& h : heights) {
            add_line(QStringLiteral("<EFF_HEIGHT>"));
            str_to_xmlstr(QStringLiteral("EH_ANGLE"), integer(num(h, "irany")));
            str_to_xmlstr(QStringLiteral("EH_HEIGHT"), integer(num(h, "heff")));
            add_line(QStringLiteral("</EFF_HEIGHT>"));
        }
        add_line(QStringLiteral("</EFF_HEIGHTS>"));
        if (!write_section(log_eff_heights))
            return false;
    }

    const QList<record> cells = net_.cells.value(siteid);
    for (const record& c : cells) {
        // mycella_to_xml takes no argument, so the cell has to be current before the call.
        cella_ = c;
        if (!mycella_to_xml())
            return false;
    }
    restart(QStringLiteral("</STATION>"));
    return write_section(log_station_end);
}

// ---- the cell

QString xml_writer::antenna_polar(const QString& place) const
{
    // The context carries the station, cell and antenna names together with the log, so that the
    // rule can report where a polarisation came from. The value is the cell's own even when the
    // antenna is being described; place tells the two uses apart, "C" for the configuration and
    // "A" for the antenna.
    rules::antpolar_context context;
    context.where = {txt(site_, "allomaskod"), txt(cella_, "cellanev"), txt(antenna_, "nev"), txt(antenna_, "tipus")};
    context.report = &log_;
    return rules::qev_check_antpolar(txt(cella_, "polar"), QStringLiteral("X"), place, context).code;
}

// Begins a new section with the opening tag and the leaves that both directions share.
// mycella_to_xml appends the leaves of its direction, and equipment_tail then finishes the
// element.
void xml_writer::equipment_head(bool transmitting)
{
    const QString element = transmitting ? QStringLiteral("TRANSMITTER") : QStringLiteral("RECEIVER");
    const bool with_antenna = !antenna_.isEmpty();
    // From index 4 on the element carries the antenna's id. An antenna is described just once per
    // file there, so later elements need the id to refer to it.
    restart(index() >= 4 && with_antenna
                      ? QStringLiteral("<%1 EAN_ANT_IDENT_TEMP=\"%2\">").arg(element).arg(key(antenna_, "antid"))
                      : QStringLiteral("<%1>").arg(element));
    const QString tipus = txt(berendezes_, "tipus");
    // A blank type is logged, but the element is still written.
    if (tipus.trimmed().isEmpty())
        log_.write(log_no_equipment_type + crlf);
    str_to_xmlstr(QStringLiteral("EQP_EQUIP_NAME"), tipus);
    text_leaves(berendezes_, {{"EQP_EQUIP_TYPE", "typeofphysical"}, {"EQP_TYPE_APROV_NO", "radregokiratszam"},
                              {"EQP_EQUIP_IDENT", "azonosito"}, {"EQP_EQUIP_PROD", "gyarto"}});
    str_to_xmlstr(QStringLiteral("EQP_COMMENT"), txt(site_, "bermegj"));
    // The serial number goes out for broadcasting transmitters alone, and a blank one brings no
    // empty EQUIP_DETAIL.
    if (transmitting && broadcasting() && !txt(site_, "bergyariszam").trimmed().isEmpty()) {
        add_line(QStringLiteral("<EQUIP_DETAIL>"));
        str_to_xmlstr(QStringLiteral("ED_EQUIP_SN"), txt(site_, "bergyariszam"));
        add_line(QStringLiteral("</EQUIP_DETAIL>"));
    }
    str_to_xmlstr(QStringLiteral("EQ_EQUIP_NAME"), txt(cella_, "cellanev"));
    // The bandwidth of the matching direction is scaled by 1000, so 12.5 becomes 12500.
    str_to_xmlstr(QStringLiteral("EQ_RF_BWIDTH"), integer(num(site_, transmitting ? "txsavszkhz" : "rxsavszkhz") * 1000));
    str_to_xmlstr(QStringLiteral("EQ_RF_BWIDTH_DUNIT"), QStringLiteral("kHz"));
}

// Completes what equipment_head began, in two sections: first the equipment with its antenna and
// filter, then the frequencies with the end tag. If the first cannot be written, the frequencies
// are not built.
bool xml_writer::equipment_tail(bool transmitting)
{
    antenna_to_xmlstr();
    filter_to_xmlstr(transmitting ? QStringLiteral("TX") : QStringLiteral("RX"));
    // Antenna patterns and filter curves can make this section long, so a failure logs just the
    // start of it.
    if (!write_section(transmitting ? log_tx : log_rx, true))
        return false;
    if (transmitting)
        frektx_to_xml();
    else
        frekrx_to_xml();
    add_line(transmitting ? QStringLiteral("</TRANSMITTER>") : QStringLiteral("</RECEIVER>"));
    return write_section(transmitting ? log_tx_freq : log_rx_freq, true);
}

// Writes up to two elements for the current cell, a transmitter and a receiver, each on its own
// condition. A cell that meets neither writes nothing and still succeeds.
bool xml_writer::mycella_to_xml()
{
    // The equipment belongs to the station and the antenna to the cell, so cells of one station
    // share equipment but can differ in antenna. A failed lookup is caught when the next section
    // is written.
    berendezes_ = reads_.take(equipment_.get(key(site_, "berid")));
    antenna_ = reads_.take(antennas_.get(key(cella_, "antid")));
    const bool bc = broadcasting();
    const bool with_equipment = !berendezes_.isEmpty();
    // The lambdas hold the leaves that both directions share, so a change in one of them alters
    // transmitter and receiver alike.
    const auto write_diversity_and_capacity = [this] {
        str_to_xmlstr(QStringLiteral("EQ_FREQ_BAND"), txt(berendezes_, "frsav"));
        str_to_xmlstr(QStringLiteral("EQ_MODULATION"), txt(berendezes_, "modtipusa"));
        str_to_xmlstr(QStringLiteral("EQ_MULTIPLEX"), txt(berendezes_, "multiplexmod"));
        // A diversity leaf appears just when its flag is set; there is no leaf with a zero.
        for (const auto& [leaf, field] : {std::pair{"EQ_SPACE_DIVERSITY", "div_space"}, std::pair{"EQ_FREQ_DIVERSITY", "div_freq"},
                                          std::pair{"EQ_ANGLE_DIVERSITY", "div_angle"}, std::pair{"EQ_POL_DIVERSITY", "div_pol"}})
            if (flag(site_, field))
                str_to_xmlstr(QLatin1String(leaf), QStringLiteral("1"));
        str_to_xmlstr(QStringLiteral("EQ_FS_TRANSFER_CAPACITY"), txt(site_, "atvsebesseg"));
    };
    const auto write_band = [this] {
        // The band limits are scaled by a million, so 450.5 becomes 450500000.
        str_to_xmlstr(QStringLiteral("EQ_FREQ_LO"), integer(num(berendezes_, "frtartomany_min") * 1e6));
        str_to_xmlstr(QStringLiteral("EQ_FREQ_LO_DUNIT"), QStringLiteral("MHz"));
        str_to_xmlstr(QStringLiteral("EQ_FREQ_UP"), integer(num(berendezes_, "frtartomany_max") * 1e6));
        str_to_xmlstr(QStringLiteral("EQ_FREQ_UP_DUNIT"), QStringLiteral("MHz"));
        str_to_xmlstr(QStringLiteral("EQE_EMI"), txt(site_, "txadasmod").toUpper());
    };
    // side: "tx" or "rx", the prefix of the cell's loss and comment fields.
    const auto write_antenna_configuration = [this](const char* side) {
        const QString p = QLatin1String(side);
        const double hant = num(cella_, "hant");
        str_to_xmlstr(QStringLiteral("EAC_AN_H"), decimals(hant, 3));
        // A stored average at or below -990 counts as missing. Otherwise the antenna height is
        // added: an average of 45 with the antenna at 30 gives 75.
        if (num(site_, "heffatlag") > -990)
            str_to_xmlstr(QStringLiteral("EAC_AN_H_EFF"), decimals(num(site_, "heffatlag") + hant, 3));
        // Uses the maximum that mysite_to_xml left for this station. Its starting value of -9999
        // fails the test, so a station without heights gets no leaf.
        if (site_heffmax_ > -990)
            str_to_xmlstr(QStringLiteral("EAC_AN_H_EFF_MAX"), decimals(site_heffmax_ + hant, 3));
        str_to_xmlstr(QStringLiteral("EAC_AN_POL"), antenna_polar(QStringLiteral("C")));
        str_to_xmlstr(QStringLiteral("EAC_AN_AZI"), decimals(num(cella_, "azimut"), 2));
        str_to_xmlstr(QStringLiteral("EAC_AN_ELEV"), decimals(num(cella_, "elevacio"), 2));
        str_to_xmlstr(QStringLiteral("EAC_FEEDING_LOSS"), decimals(num(cella_, "kabelcsill"), 2));
        // The field name is put together from the side: "tx" reads txeac_com and "rx" reads
        // rxeac_com.
        str_to_xmlstr(QStringLiteral("EAC_COMMENT"), cella_.value(p + QStringLiteral("eac_com")).toString());
        str_to_xmlstr(QStringLiteral("EAC_FI_BAND_LOSS"), decimals(cella_.value(p + QStringLiteral("sszcsill")).toDouble(), 2));
        str_to_xmlstr(QStringLiteral("EAC_FI_DUP_LOSS"), decimals(cella_.value(p + QStringLiteral("dszcsill")).toDouble(), 2));
        str_to_xmlstr(QStringLiteral("EAC_COMMENT_INTERN"), cella_.value(p + QStringLiteral("eac_comi")).toString());
        str_to_xmlstr(QStringLiteral("EAC_FEEDER_LEN"), decimals(num(cella_, "kabelhossz"), 2));
        str_to_xmlstr(QStringLiteral("EAC_FEEDER_LINE_TYPE"), txt(cella_, "kabeltipus"));
    };

    // An output power at or below -99 means that the cell has no transmitter. Zero passes, being a
    // real level in decibels.
    if (num(cella_, "pado") > -99) {
        equipment_head(true);
        str_to_xmlstr(QStringLiteral("EQ_CHAN_O"), flag(berendezes_, "txfolyvivo") ? QStringLiteral("1") : QStringLiteral("0"));
        str_to_xmlstr(QStringLiteral("EQ_CSEQ_CATEGORY"), txt(site_, "berdijkat"));
        str_to_xmlstr(QStringLiteral("EQ_COMMENT"), txt(cella_, "txeq_com"));
        write_diversity_and_capacity();
        if (key(cella_, "qortxid") > 0)
            str_to_xmlstr(QStringLiteral("EQ_INTERNAL_IDENT"), integer(num(cella_, "qortxid")));
        if (bc) {
            str_to_xmlstr(QStringLiteral("EQ_TV_PREC_OFFSET"), txt(site_, "tv_prec_offset"));
            str_to_xmlstr(QStringLiteral("EQ_TV_OFF"), txt(site_, "tv_offset"));
            str_to_xmlstr(QStringLiteral("EQ_TV_OFF_FREQ"), integer(num(site_, "tv_offset_freq")));
            str_to_xmlstr(QStringLiteral("EQ_TV_OFF_FREQ_DUNIT"), QStringLiteral("Hz"));
        }
        str_to_xmlstr(QStringLiteral("EQ_ANALOG_OR_DIGITAL"), txt(site_, "analog"));
        if (bc) {
            str_to_xmlstr(QStringLiteral("EQ_TV_POWER_RATIO"), decimals(num(site_, "tv_power_ratio1"), 5));
            str_to_xmlstr(QStringLiteral("EQ_TV_POWER_RATIO2"), decimals(num(site_, "tv_power_ratio2"), 5));
            text_leaves(site_, {{"EQ_TV_COLOR_SYS", "tv_color_sys"}, {"EQ_TV_SYS", "tv_sys"}, {"EQ_TV_SEC_SOUND_SYS", "tv_sec_sound_sys"}});
        }
        write_band();
        if (bc) {
            str_to_xmlstr(QStringLiteral("EQE_EMI_CARRIER1"), txt(site_, "tv_hangv1_emi"));
            str_to_xmlstr(QStringLiteral("EQE_EMI_CARRIER2"), txt(site_, "tv_hangv2_emi"));
        }
        // Here too -99 and below means not stored. The power and the maximum power are written
        // from the same field.
        if (num(cella_, "erp") > -99) {
            str_to_xmlstr(QStringLiteral("ETX_POW"), watts_of_db(num(cella_, "erp")));
            str_to_xmlstr(QStringLiteral("ETX_POW_MAX"), watts_of_db(num(cella_, "erp")));
        }
        str_to_xmlstr(QStringLiteral("ETX_POW_UNIT"), QStringLiteral("dBW"));
        // antenna_to_xmlstr derives EAN_REF_ANT from the same flag, so power type and antenna
        // reference agree within one element.
        str_to_xmlstr(QStringLiteral("ETX_POW_TYPE"), flag(antenna_, "rel_dbd") ? QStringLiteral("E") : QStringLiteral("I"));
        if (bc) {
            // The two polarisations are tested separately, so either can be written without the
            // other.
            if (num(cella_, "erp_hor") > -99)
                str_to_xmlstr(QStringLiteral("ETX_POW_H"), watts_of_db(num(cella_, "erp_hor")));
            if (num(cella_, "erp_ver") > -99)
                str_to_xmlstr(QStringLiteral("ETX_POW_V"), watts_of_db(num(cella_, "erp_ver")));
        }
        str_to_xmlstr(QStringLiteral("ETX_EQ_OUTPUT"), watts_of_db(num(cella_, "pado")));
        str_to_xmlstr(QStringLiteral("ETX_POW_DESIGN"), txt(berendezes_, "txteljtipus"));
        // Without equipment there is no maximum to state (a zero would read as one watt).
        if (with_equipment && num(berendezes_, "pado_max") > -99)
            str_to_xmlstr(QStringLiteral("ETX_MAX_POW_EQUIP"), watts_of_db(num(berendezes_, "pado_max")));
        str_to_xmlstr(QStringLiteral("ETX_TOT_ATT"), decimals(num(cella_, "txcsill"), 2));
        if (num(cella_, "erpatlag") > 0)
            str_to_xmlstr(QStringLiteral("ETX_POW_AVERAGE"), decimals(num(cella_, "erpatlag"), 3));
        str_to_xmlstr(QStringLiteral("ETX_FREQ_SWEEP_MAX"), integer(num(berendezes_, "frekloketkhz") * 1000));
        write_antenna_configuration("tx");
        str_to_xmlstr(QStringLiteral("EAC_LOCATION"), txt(cella_, "anttelhely"));
        if (!equipment_tail(true))
            return false;
    }

    // Known from the network-wide query, so no further read is needed. Broadcasting networks get
    // no receivers even where a vfr is stored.
    const bool receives = net_.receiving.contains(key(cella_, "cellaid"));
    if (receives && !bc) {
        equipment_head(false);
        str_to_xmlstr(QStringLiteral("EQ_CHAN_O"), QStringLiteral("0"));
        // Converts decibels to a plain ratio: 3 gives 10^0.3, about 1.995262. Zero is treated as
        // not stored and leaves the leaf out.
        if (num(berendezes_, "rxzajtenyezo") != 0)
            str_to_xmlstr(QStringLiteral("EQ_NOISE_FACTOR"), decimals(std::pow(10.0, num(berendezes_, "rxzajtenyezo") / 10), 6));
        str_to_xmlstr(QStringLiteral("EQ_CSEQ_CATEGORY"), txt(site_, "berdijkat"));
        str_to_xmlstr(QStringLiteral("EQ_COMMENT"), txt(cella_, "rxeq_com"));
        write_diversity_and_capacity();
        if (key(cella_, "qorrxid") > 0)
            str_to_xmlstr(QStringLiteral("EQ_INTERNAL_IDENT"), integer(num(cella_, "qorrxid")));
        str_to_xmlstr(QStringLiteral("EQ_ANALOG_OR_DIGITAL"), txt(site_, "analog"));
        write_band();
        // A stored level only: the registry's "none" (-999.99) is no level.
        const auto level = [this](const char* leaf, const char* field) {
            const double v = num(site_, field);
            // Zero and positive values are left out as well. A level that passes is raised by 30,
            // so -120 is written as -90.
            if (v < 0 && v > -999)
                str_to_xmlstr(QLatin1String(leaf), decimals(v + 30, 2));
        };
        level("ERX_MIN_LEVEL", "reclev_atlag");
        str_to_xmlstr(QStringLiteral("ERX_BAND_WIDTH"), integer(num(site_, "rxsavszkhz") * 1000));
        if (num(site_, "ci_hosszu") > 0)
            str_to_xmlstr(QStringLiteral("ERX_C_I"), decimals(num(site_, "ci_hosszu"), 5));
        if (num(site_, "ci_rovid") > 0)
            str_to_xmlstr(QStringLiteral("ERX_C_I_SHORT"), decimals(num(site_, "ci_rovid"), 5));
        level("ERX_MPL", "reclev_min");
        str_to_xmlstr(QStringLiteral("ERX_TOT_ATT_H44"), decimals(num(cella_, "rxcsill"), 2));
        write_antenna_configuration("rx");
        if (!equipment_tail(false))
            return false;
    }
    return true;
}

// Adds the antenna to the section already under way, so equipment_head must have opened it. A cell
// without an antenna adds nothing.
void xml_writer::antenna_to_xmlstr()
{
    if (antenna_.isEmpty())
        return;
    const qint64 antid = key(antenna_, "antid");
    // From index 4 on, the first use in a file carries the full description and each later use a
    // comment pointing back to it, with the patterns left out too. Below 4 the description is
    // repeated for every use.
    if (index() >= 4) {
        if (described_antennas_.contains(antid)) {
            xmlstr += antenna_backref_comment(txt(antenna_, "nev"), txt(antenna_, "tipus"));
            return;
        }
        described_antennas_.insert(antid);
    }
    text_leaves(antenna_, {{"EAN_NAME", "nev"}, {"EAN_TYPE", "tipus"}, {"EAN_CODE_HOR", "vakod_hor"}, {"EAN_CODE_VER", "vakod_ver"}});
    str_to_xmlstr(QStringLiteral("EAN_GAIN"), decimals(num(antenna_, "nyereseg"), 2));
    str_to_xmlstr(QStringLiteral("EAN_REF_ANT"), flag(antenna_, "rel_dbd") ? QStringLiteral("E") : QStringLiteral("I"));
    // Just a value starting with "N" gives "N"; anything else, an empty field included, is written
    // as "D".
    str_to_xmlstr(QStringLiteral("EAN_AN_DIR"), txt(antenna_, "iranyitott").startsWith(u'N') ? QStringLiteral("N") : QStringLiteral("D"));
    if (num(antenna_, "nysz_ver") > 0)
        str_to_xmlstr(QStringLiteral("EAN_V_BEAMWDTH"), decimals(num(antenna_, "nysz_ver"), 2));
    if (num(antenna_, "nysz_hor") > 0)
        str_to_xmlstr(QStringLiteral("EAN_H_BEAMWDTH"), decimals(num(antenna_, "nysz_hor"), 2));
    if (num(antenna_, "ehviszony") > 0)
        str_to_xmlstr(QStringLiteral("EAN_BACK_RAD_ATT"), decimals(num(antenna_, "ehviszony"), 2));
    str_to_xmlstr(QStringLiteral("EAN_MANUFACTURE"), txt(antenna_, "gyarto"));
    str_to_xmlstr(QStringLiteral("EAN_COMMENT"), txt(antenna_, "megjegyzes"));
    // Comes from the same field as EAN_BACK_RAD_ATT, but is passed on even when the value is not
    // positive.
    str_to_xmlstr(QStringLiteral("EAN_F2BRATIO"), decimals(num(antenna_, "ehviszony"), 2));
    if (num(antenna_, "frek_min") > 0)
        str_to_xmlstr(QStringLiteral("EAN_FREQ_RANGE_MIN"), integer(num(antenna_, "frek_min") * 1e6));
    if (num(antenna_, "frek_max") > 0)
        str_to_xmlstr(QStringLiteral("EAN_FREQ_RANGE_MAX"), integer(num(antenna_, "frek_max") * 1e6));
    // One positive end is enough to write both, since zero is a valid end of a range: 0 to 90 has
    // to keep its 0.
    if (num(antenna_, "azimod_from") > 0 || num(antenna_, "azimod_to") > 0) {
        str_to_xmlstr(QStringLiteral("EAN_OP_AZI_ANG_FROM_MAX"), decimals(num(antenna_, "azimod_from"), 2));
        str_to_xmlstr(QStringLiteral("EAN_OP_AZI_ANG_TO_MAX"), decimals(num(antenna_, "azimod_to"), 2));
    }
    str_to_xmlstr(QStringLiteral("EAN_POL"), antenna_polar(QStringLiteral("A")));
    str_to_xmlstr(QStringLiteral("EAN_RAD_ELEM_TYPE"), antjellege_mydbc_to_xmldbc(txt(antenna_, "antjellege")));
    if (num(antenna_, "emeletszam") > 0)
        str_to_xmlstr(QStringLiteral("EAN_ELEMENT_NO_VER"), integer(num(antenna_, "emeletszam")));
    str_to_xmlstr(QStringLiteral("EAN_VARIANT"), txt(antenna_, "varians"));

    const std::pair<const char*, const char*> patterns[] = {{"irkarid_hor", "HH"}, {"irkarid_ver", "VV"}, {"irkarid_cross", "HV"}};
    // Checked ahead of the loop so that an antenna without any pattern id does not get an
    // ANTENNA_PATTERNS wrapper.
    bool any = false;
    for (const auto& [field, type] : patterns)
        any = any || key(antenna_, field) > 0;
    if (!any)
        return;
    add_line(QStringLiteral("<ANTENNA_PATTERNS>"));
    for (const auto& [field, type] : patterns) {
        if (key(antenna_, field) <= 0)
            continue;
        // Points come in order of angle, and points at the same angle keep a fixed order through
        // rowid.
        const QList<record> points =
            reads_.take(records(reg_, QStringLiteral("antennairkar"),
                                QStringLiteral("SELECT irany, csill FROM antennairkar WHERE irkarid = ? ORDER BY irany, rowid"),
                                {key(antenna_, field)}));
        for (const record& p : points) {
            add_line(QStringLiteral("<ANTENNA_PATTERN>"));
            str_to_xmlstr(QStringLiteral("EAP_TYPE"), QLatin1String(type));
            str_to_xmlstr(QStringLiteral("EAP_ANGLE"), decimals(num(p, "irany"), 1));
            str_to_xmlstr(QStringLiteral("EAP_ATTENUATION"), decimals(num(p, "csill"), 1));
            add_line(QStringLiteral("</ANTENNA_PATTERN>"));
        }
    }
    add_line(QStringLiteral("</ANTENNA_PATTERNS>"));
}

// Adds the filter curve of the equipment for one direction. Broadcasting networks and cells
// without equipment get none.
void xml_writer::filter_to_xmlstr(const QString& szurotipus)
{
    if (broadcasting() || berendezes_.isEmpty())
        return;
    // The two directions have separate filter ids; any szurotipus other than "TX" reads the
    // receiving one.
    const qint64 szuroid = key(berendezes_, szurotipus == u"TX" ? "szuroid_tx" : "szuroid_rx");
    if (szuroid < 1)
        return;
    // The finished text is kept by filter id, so cells with the same filter share one read. An
    // empty block is kept too, which spares asking again for a filter without a curve.
    if (const auto known = filter_blocks_.constFind(szuroid); known != filter_blocks_.cend()) {
        xmlstr += known.value();
        return;
    }
    const QList<record> curve =
        reads_.take(records(reg_, QStringLiteral("berszurokar"),
                            QStringLiteral("SELECT deltahz, csill FROM berszurokar WHERE szuroid = ? ORDER BY deltahz, rowid"), {szuroid}));
    if (reads_.failed())
        return;  // the section is not written, and no curve is kept for the cells after it
    QString block;
    if (!curve.isEmpty()) {
        block += line(QStringLiteral("<FILTERS>"));
        for (const record& p : curve) {
            block += line(QStringLiteral("<FILTER>"));
            // The leaves go into the local block and not into xmlstr, so that the same text can be
            // both cached and appended.
            append_leaf_line(block, u"FI_FREQ", integer(num(p, "deltahz")));
            append_leaf_line(block, u"FI_ATTENUATION", decimals(num(p, "csill"), 2));
            block += line(QStringLiteral("</FILTER>"));
        }
        block += line(QStringLiteral("</FILTERS>"));
    }
    // Keeps memory bounded by emptying the whole cache at 512 filters. A dropped curve is simply
    // read again when it is next needed.
    if (filter_blocks_.size() >= 512)
        filter_blocks_.clear();
    filter_blocks_.insert(szuroid, block);
    xmlstr += block;
}

// Throws away whatever the buffer holds, so call it just after write_section has dealt with the
// previous section.
void xml_writer::restart(const QString& tag)
{
    xmlstr.resize(0);
    add_line(tag);
}

// The tag is added as it stands, without escaping, so callers have to pass finished markup.
void xml_writer::add_line(const QString& tag)
{
    xmlstr += tag;
    xmlstr += crlf;
}

// ---- frequencies

namespace {

// Returns the rows of one cell in a fixed order, with rowid settling what the other columns leave
// equal, so the same data gives the same sequence of frequencies.
result<QList<record>> cross_rows(const db::database& work, qint64 siteid, qint64 cellaid)
{
    static const QString sql = QStringLiteral("SELECT * FROM %1 WHERE siteid = ? AND cellaid = ? "
                                              "ORDER BY siteid, cellaid, afr, vfr, ellensid, ellencid, rowid")
                                   .arg(db::quote_identifier(xmlcrossfr_table));
    return records(work, xmlcrossfr_table, sql, {siteid, cellaid});
}

}  // namespace

// Keeps the rows of the latest cell, because its transmitter and its receiver walk through the
// same list. The result refers to the cache itself, so a loop over it must not ask for another
// cell before it ends.
const QList<record>& xml_writer::cell_cross()
{
    const qint64 cellaid = key(cella_, "cellaid");
    // Both ids are compared, and read_network sets them to -1 to force a new read.
    if (cellaid != cross_cell_ || key(site_, "siteid") != cross_site_) {
        cross_ = reads_.take(cross_rows(work_, key(site_, "siteid"), cellaid));
        cross_cell_ = cellaid;
        cross_site_ = key(site_, "siteid");
    }
    return cross_;
}

// Opens the FREQUENCY element and leaves it open; the caller adds its own leaves and the end tag.
void xml_writer::frequency_head(const record& x, bool transmitting)
{
    add_line(QStringLiteral("<FREQUENCY>"));
    const char* link = transmitting ? "frlinkidtx" : "frlinkidrx";
    if (key(x, link) > 0) {
        // A shared link is written by sharedlink_to_xmlstr, an ordinary one as its number. A link
        // id that is not positive writes neither.
        if (flag(x, "sharedlink"))
            sharedlink_to_xmlstr(x, transmitting);
        else
            str_to_xmlstr(QStringLiteral("Link"), integer(num(x, link)));
    }
    if (key(x, "frpairid") > 0)
        str_to_xmlstr(QStringLiteral("Related"), integer(num(x, "frpairid")));
    // Transmitters use afr and receivers vfr, scaled by a million: 450.125 becomes 450125000.
    str_to_xmlstr(QStringLiteral("EFL_FREQ"), integer(num(x, transmitting ? "afr" : "vfr") * 1e6));
    str_to_xmlstr(QStringLiteral("EFL_FREQ_DUNIT"), QStringLiteral("MHz"));
}

void xml_writer::frequency_use(const record& x, bool transmitting)
{
    const char* bandwidth = transmitting ? "txsavsz" : "rxsavsz";
    str_to_xmlstr(QStringLiteral("EFL_GSM_SYS"), txt(x, "gsm_sys"));
    // One bandwidth fills both leaves and is written unscaled, unlike the equipment bandwidth in
    // equipment_head.
    str_to_xmlstr(QStringLiteral("EFL_CHANNEL_SPACE"), integer(num(x, bandwidth)));
    str_to_xmlstr(QStringLiteral("EFL_RF_BWIDTH"), integer(num(x, bandwidth)));
    str_to_xmlstr(QStringLiteral("EFL_RF_BWIDTH_DUNIT"), QStringLiteral("kHz"));
    str_to_xmlstr(QStringLiteral("EFL_USE_TYPE"), frhj_mydbc_to_xmldbc(int(num(x, "frhj")), num(x, "afr"), num(x, "vfr")));
}

void xml_writer::frektx_to_xml()
{
    const bool bc = broadcasting();
    for (const record& x : cell_cross()) {
        const double afr = num(x, "afr");
        // A row without a transmit frequency concerns reception alone and gives no element here.
        if (afr == 0)
            continue;
        // A frid that is not positive or not found yields an empty record, which the tests below
        // read as having no broadcast data.
        const record fbc = key(x, "frid") > 0 ? net_.broadcast.value(key(x, "frid")) : record();
        // The mask line is placed ahead of the FREQUENCY tag and depends on the broadcast row
        // alone, not on the service.
        if (!fbc.isEmpty() && !txt(fbc, "xtxmask").trimmed().isEmpty())
            xmlstr += spectrum_mask_line(txt(fbc, "xtxmask"));
        frequency_head(x, true);
        // Broadcast leaves need both a broadcasting network and a stored broadcast row. Without
        // either, the operating hours fall back to the whole day.
        const bool with_bc = bc && !fbc.isEmpty();
        str_to_xmlstr(QStringLiteral("EFL_OP_HOUR"),
                      with_bc ? conv_ido_to_hhmm(num(fbc, "mido_from")) + u'-' + conv_ido_to_hhmm(num(fbc, "mido_to")) : whole_day);
        frequency_use(x, true);
        if (with_bc) {
            str_to_xmlstr(QStringLiteral("EFL_REF_FREQ"), integer(num(fbc, "ref_freq") * 1e6));
            if (num(fbc, "tv_hangv1") > 0)
                str_to_xmlstr(QStringLiteral("EFL_TV_SOUND_CARRIER"), integer(num(fbc, "tv_hangv1") * 1e6));
            if (num(fbc, "tv_hangv2") > 0)
                str_to_xmlstr(QStringLiteral("EFL_TV_SOUND_CARRIER2"), integer(num(fbc, "tv_hangv2") * 1e6));
            text_leaves(fbc, {{"EFL_CHANNEL", "channel"}, {"EFL_SOUND_MO_ST", "hang_mo_st"}, {"EFL_PRG", "prg_nev"},
                              {"EFL_DECISION_NO", "or_h_szam"}});
            str_to_xmlstr(QStringLiteral("EFL_DECISION_DATE"), date_of(fbc, "or_h_datum"));
            str_to_xmlstr(QStringLiteral("EFL_PRG_PROV_CONTRACT_DATE"), date_of(fbc, "or_sz_from"));
            str_to_xmlstr(QStringLiteral("EFL_PRG_PROV_CANCEL_DATE"), date_of(fbc, "or_sz_to"));
            text_leaves(fbc, {{"EFL_PRG_RANGE", "prg_range"}, {"EFL_PRG_CHARACTER", "prg_char"}, {"EFL_PRG_INFO", "prg_info"},
                              {"EFL_PRG_LANG", "prg_nyelv"}});
        }
        str_to_xmlstr(QStringLiteral("EFL_COLOR_CODE"), txt(x, "color_code"));
        if (with_bc) {
            text_leaves(fbc, {{"EFL_ITU_NOTICE_NO", "xadmrefid"}, {"EFL_ITU_PLAN_ENTRY", "xplanecode"},
                              {"EFL_ITU_ASSGN_CODE", "xassigcode"}, {"EFL_ITU_REF_PLAN_CFG", "xrefpconf"},
                              {"EFL_ITU_RX_MODE", "xrxmode"}, {"EFL_ITU_ADM_ALLOT_ID", "xkorzetid"}});
            // Divided by a million and written to six decimals, so the smallest step of a
            // whole-number delay survives: 250 becomes 0.00025.
            str_to_xmlstr(QStringLiteral("EFL_TIME_DELAY"), decimals(num(fbc, "timedelay") / 1e6, 6));
            str_to_xmlstr(QStringLiteral("EFL_ITU_IFRB_NO"), txt(fbc, "xserialnum"));
            if (index() >= 2) {
                text_leaves(fbc, {{"EFL_PRG_OPT", "prg_nev2"}, {"EFL_RDS_PI", "rds_pikod"}, {"EFL_RDS_PI_OPT", "rds_pikod2"}});
            }
            // The address belongs inside the FREQUENCY element, so it is appended before the end
            // tag. No role code is passed for it.
            xmlstr += partner_address(key(fbc, "pid_prg"), QStringLiteral("L"), QString());
        }
        add_line(QStringLiteral("</FREQUENCY>"));
    }
}

// Walks the same rows as frektx_to_xml, so a row with both afr and vfr appears once under the
// transmitter and once under the receiver. Broadcast data plays no part here.
void xml_writer::frekrx_to_xml()
{
    for (const record& x : cell_cross()) {
        if (num(x, "vfr") == 0)
            continue;
        frequency_head(x, false);
        frequency_use(x, false);
        add_line(QStringLiteral("</FREQUENCY>"));
    }
}

// Translates the usage code and logs one that has no counterpart, along with both frequencies to
// help find the row. The log entry does not stop the export: the empty code is returned and passed
// on to the leaf.
QString xml_writer::frhj_mydbc_to_xmldbc(int frhj, double afr, double vfr)
{
    const QString code = usage_to_exchange(frhj);
    // For services other than "1", "2" and "3" an unknown usage is passed over without a log
    // entry.
    if (code.isEmpty() && (service_is(halozat_, "1") || service_is(halozat_, "2") || service_is(halozat_, "3")))
        log_.write(log_unknown_usage + text::str(afr, 11, 5) + QStringLiteral(" / ") + text::str(vfr, 11, 5)
                   + QStringLiteral("   Fr.hj.=") + text::str(frhj, 1, 0) + crlf);
    return code;
}

}  // namespace qaltin::station::exchange
