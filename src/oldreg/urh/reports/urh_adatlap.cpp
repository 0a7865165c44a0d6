/*
 * Turns VHF/UHF station records into datasheets, either for a pattern selection or for one record
 * of the active page. Both entry points open the tables under the shared prefix, join each station
 * with its partner, network and tower into one flat row, and hand such rows to the layouts built
 * here. The joins rest on a 24-character station key, alkod, made of partner (4), network (3),
 * document (14) and station (3) codes; its first 4 and first 21 characters find the partner and
 * the network. Every code must therefore be padded to its full width before it is joined or
 * sought. Row names carry a table prefix such as "urhall." or "urhfr.", which the layouts and the
 * later lookups depend on.
 */
#include "oldreg/urh/reports/urh_adatlap.h"

#include "oldreg/urh/urh_page_fields.h"

#include "oldreg/free_tables.h"
#include "oldreg/reports/datasheet.h"
#include "oldreg/table_image.h"
#include "oldreg/work_areas.h"
#include "shell/interrupt.h"

#include "platform/message.h"

#include <QDate>

#include <algorithm>

namespace qaltin::oldreg {

namespace {

// Opening the areas, switching off their relations and checking that they are free must all use
// this same prefix.
const QString prefix = QStringLiteral("ur");

// The VHF/UHF tables opened once more under "ur".
struct ur_tables : reopened_tables {
    // The area pointers below are default member initialisers, so they are looked up after this
    // base constructor has opened the tables.
    explicit ur_tables(const shell::radiokornyezet& env) : reopened_tables(urh_dbf_open, urh_dbf_close, env.dir_path(env.urhdir), prefix, env)
    {
    }
    // csat is left out on purpose of the required areas: without it the frequency rows merely lack
    // their channel name, and frequency_rows checks for null.
    bool complete() const { return opened() > 0 && par && hal && all && fr && tor; }

    work_area *par = area("par"), *hal = area("hal"), *all = area("all"), *fr = area("fr"), *tor = area("tor"), *csat = area("csatnev");
};

// Gives exactly width characters: shorter values are filled with blanks and longer ones cut, so
// "AB" at width 4 becomes "AB" and two blanks. The fixed widths let alkod be split again by
// position.
QString stored(const work_area& a, const char* field, int width)
{
    return a.value(QString::fromLatin1(field)).toString().leftJustified(width, u' ', true);
}

// Text form of a numeric station id, 10 wide without decimals, as compared with the keys of the
// allomasid order. An id that does not convert counts as 0.
QString id_key(const QVariant& id)
{
    return number_key(id.toDouble(), 10, 0);
}

// The station the area stands on with its partner, network and tower.
report::data_row station_row(const work_area& all, work_area* par, work_area* hal, work_area* tor, const QString& alkod)
{
    // The caller must have placed the area on the station already, and alkod must be that
    // station's padded key, since the partner and network are cut out of it by position.
    report::data_row row;
    const report::data_row own = sheet_row_of(all);
    // The table prefix keeps equal field names of different tables apart in the one row.
    for (auto it = own.begin(); it != own.end(); ++it)
        row.insert(QStringLiteral("urhall.") + it.key(), it.value());
    row.insert(QStringLiteral("alkod"), alkod);
    add_sheet_related(row, par, QStringLiteral("pekod"), alkod.left(4), QStringLiteral("urhpar"));
    // 21 is 4 + 3 + 14: partner, network and document code together identify the network record.
    add_sheet_related(row, hal, QStringLiteral("ehsz"), alkod.left(21), QStringLiteral("urhhal"));
    // The tower hangs on the station's numeric id, not on any part of alkod.
    add_sheet_related(row, tor, QStringLiteral("allomasid"), id_key(all.value(QStringLiteral("allomasid"))), QStringLiteral("urhtor"));
    return row;
}

// The frequency rows of the station, in their stored order under the station's id, each
// with its station key and its channel name.
QList<report::data_row> frequency_rows(const report::data_row& station, work_area* fr, work_area* csat)
{
    QList<report::data_row> out;
    const QString key = id_key(station.value(QStringLiteral("urhall.allomasid")));
    // The order has to be active before the seek, and the skip in the loop below follows it too.
    fr->set_order(QStringLiteral("allomasid"));
    if (!fr->seek(key))
        return out;
    const tag* t = fr->image().find_tag(QStringLiteral("allomasid"));
    const QString adasmod = station.value(QStringLiteral("urhhal.adasmod")).toString().leftJustified(4, u' ', true);
    // Equal keys stand next to each other in this order, so the first differing key ends the
    // station's rows. Dropping the key test would run on into the next station's frequencies.
    while (!fr->eof() && fr->image().key(fr->row(), *t) == key) {
        report::data_row row;
        const report::data_row own = sheet_row_of(*fr);
        for (auto it = own.begin(); it != own.end(); ++it)
            row.insert(QStringLiteral("urhfr.") + it.key(), it.value());
        row.insert(QStringLiteral("alkod"), station.value(QStringLiteral("alkod")));
        // The group header of urh_frekvencia prints these station fields, so each frequency row
        // has to carry its own copy.
        for (const char* f : {"urhall.aekod", "urhall.ahkod", "urhall.aeszam", "urhall.aakod", "urhall.varos"})
            row.insert(QString::fromLatin1(f), station.value(QString::fromLatin1(f)));
        // The channel key is transmit and receive frequency, each 11 wide with 5 decimals,
        // followed by the network's adasmod in 4 characters. Widths and sequence must stay as they
        // are for the lookup to match. The certificate list passes null here because it needs just
        // the two frequencies.
        if (csat)
            add_sheet_related(row, csat, QStringLiteral("avfr"),
                              number_key(own.value(QStringLiteral("afr")).toDouble(), 11, 5)
                                  + number_key(own.value(QStringLiteral("vfr")).toDouble(), 11, 5) + adasmod,
                              QStringLiteral("csatornanev"));
        out.append(row);
        fr->skip(1);
    }
    return out;
}

void refuse(const QString& text, const QString& title)
{
    ui::message(text, ui::msg_warning, title);
}

}  // namespace

namespace {

// The sheets' own names for the fields no page of the window shows.
QString sheet_caption(const QString& table, const QString& field)
{
    // The suffix tests catch these fields in whichever table they occur, whatever stands before
    // the suffix. They run before the window's captions are consulted.
    if (field.endsWith(u"statusz"))
        return QStringLiteral("Státusz");
    if (field.endsWith(u"valt_dat"))
        return QStringLiteral("Változás dátuma");
    if (field.endsWith(u"valt_uid"))
        return QStringLiteral("Változtató azonosítója");
    if (field == u"torzs")
        return QStringLiteral("Törzsszám");
    if (field == u"psorszam")
        return QStringLiteral("Partner sorszám");
    const QString caption = urh_field_caption(table, field);
    // A field without a caption appears under its own name, so no column is left without a
    // heading.
    return caption.isEmpty() ? field : caption;
}

// The page's fields under the page's captions.
QList<sheet_field> page_fields(const QList<field_entry>& entries)
{
    QList<sheet_field> out;
    for (const field_entry& e : entries)
        out.append({QString::fromLatin1(e.property), urh_field_caption(e)});
    return out;
}

}  // namespace

report::layout urh_parhal()
{
    // The quick partner page gives this layout a row with urhpar values alone; the other callers
    // supply urhhal values as well.
    page_sheet s(QStringLiteral("urh_parhal"), QStringLiteral("Partner és hálózat adatlap"), sheet_caption);
    const QString par = QStringLiteral("urhpar"), hal = QStringLiteral("urhhal");
    s.table(QString::fromUtf8(urh_page_text::partner), par, page_fields(urh_partner_fields()));
    s.table(QString::fromUtf8(urh_page_text::licence), hal, page_fields(urh_licence_fields()));
    return s.layout();
}

report::layout urh_allomas()
{
    page_sheet s(QStringLiteral("urh_allomas"), QStringLiteral("Állomás és torony adatlap"), sheet_caption);
    const QString all = QStringLiteral("urhall"), tor = QStringLiteral("urhtor");
    const auto heading = [](const char* h) { return QString::fromUtf8(h); };
    s.page(heading(urh_page_text::station_1), all,
           page_fields(urh_station_fields())
               + QList<sheet_field>{{QStringLiteral("besugarzo"), sheet_caption(all, QStringLiteral("besugarzo"))},
                                    {QStringLiteral("allomasid"), sheet_caption(all, QStringLiteral("allomasid"))}});
    s.page(heading(urh_page_text::station_2), all, page_fields(urh_second_station_fields()));
    s.page(heading(urh_page_text::coordination), all, page_fields(urh_coordination_fields()));
    s.page(heading(urh_page_text::call_names), all, page_fields(urh_call_name_fields()));
    // A repeater after the other, each with its owner's long name.
    const QList<field_entry>& repeaters = urh_repeater_fields();
    // Steps through the flat field list one repeater at a time: with a count of n, the pages start
    // at 0, n, 2n and so on. The first page gets the heading and the later ones an empty string.
    for (qsizetype at = 0; at < repeaters.size(); at += repeater_field_count)
        s.page(at == 0 ? heading(urh_page_text::repeaters) : QString(), all, page_fields(repeaters.mid(at, repeater_field_count)));
    s.rest(all);
    s.placed(tor, QStringLiteral("allomasid"));  // the tower's id is the station's
    s.table(heading(urh_page_text::tower), tor, page_fields(urh_tower_fields() + urh_elevation_fields()));
    return s.layout();
}

report::layout urh_frekvencia()
{
    report::layout l = page_sheet(QStringLiteral("urh_frekvencia"), QStringLiteral("Frekvencia adatlap"), sheet_caption).layout();
    // Grouping by alkod relies on a station's rows arriving together, as frequency_rows delivers
    // them.
    l.group_field = QStringLiteral("alkod");
    QList<report::column> station;
    for (const char* f : {"aekod", "ahkod", "aeszam", "aakod", "varos"})
        station.append({sheet_caption(QStringLiteral("urhall"), QString::fromLatin1(f)), QStringLiteral("urhall.") + QString::fromLatin1(f)});
    l.add(report::fields_band(report::band_kind::group_header, station));
    QList<report::column> cols;
    // The columns come from the table's catalogue definition, so a field added there appears on
    // the sheet without a change here. If the catalogue lacks the table, the channel name remains
    // as the single column. allomasid is skipped because the group header already identifies the
    // station.
    if (const db::table_def* def = oldreg_catalogue().table(QStringLiteral("urhfr")))
        for (const db::field_def& f : def->fields)
            if (f.name != u"allomasid")
                cols.append({sheet_caption(QStringLiteral("urhfr"), f.name), QStringLiteral("urhfr.") + f.name, 1,
                             f.type == db::field_type::numeric});
    cols.append({sheet_caption(QStringLiteral("csatornanev"), QStringLiteral("csatnev")), QStringLiteral("csatornanev.csatnev")});
    l.add(report::table_band(cols));
    return l;
}

report::layout urh_uzemigazolas()
{
    report::layout l = page_sheet(QStringLiteral("urh_uzemigazolas"), QStringLiteral("Üzemeltetési igazolólap"), sheet_caption).layout();
    // Each station's entry is headed by its identifier.
    l.group_field = QStringLiteral("qorkod");
    l.add(report::fields_band(report::band_kind::group_header, {{QStringLiteral("Azonosító"), QStringLiteral("qorkod")}}));
    l.add(report::fields_band(report::band_kind::detail,
                              {{QStringLiteral("Üzemeltető"), QStringLiteral("nev")},
                               {QStringLiteral("Érvényes"), QStringLiteral("ervido")},
                               {QStringLiteral("Berendezés típusa"), QStringLiteral("bertip")},
                               {QStringLiteral("Adóteljesítmény"), QStringLiteral("pado")},
                               {QStringLiteral("Gyári szám"), QStringLiteral("gyarisz")}}));
    l.add(report::memo_band(report::band_kind::detail, QStringLiteral("Adó/vevő frekvenciák"), QStringLiteral("adovevo")));
    return l;
}

// Every pair is followed by a separator, the last one included. With four pairs, i = 2 gives (2 +
// 1) % 3 == 0 and a line break, while i = 0, 1 and 3 give "|", so the text ends in "|".
QString urh_adovevo(const QList<QPair<double, double>>& pairs)
{
    QString out;
    for (qsizetype i = 0; i < pairs.size(); ++i)
        out += number_key(pairs[i].first, 10, 5) + u'/' + number_key(pairs[i].second, 10, 5)
            + ((i + 1) % 3 == 0 ? QStringLiteral("\r\n") : QStringLiteral("|"));
    return out;
}

// Works in phases: check the choices, open the tables, collect the matching stations, join their
// rows, then add the chosen sheets to doc_ and send them. An interruption skips the remaining
// sheet work but still reaches send() with what doc_ holds by then.
bool urh_adatlap_run::print()
{
    restart();
    if (!cb_urhrepe && !cb_urhrepa && !cb_urhrepf && !cb_uiglap) {
        ui::message(QStringLiteral("Nincs megadva a nyomtatási lista!\r\nKérem, hogy legalább egy négyzet legyen bekapcsolva!"),
                    ui::msg_warning, QStringLiteral("Figyelem!"));
        return false;
    }
    const QString ppar = selection_pattern(partnerkod), phal = selection_pattern(halozatkod),
                  pesz = selection_pattern(okiratszam), pall = selection_pattern(allomaskod);
    const ur_tables ur(env);
    // A negative count is told apart from an incomplete set so that the user does not get a second
    // message.
    if (ur.opened() < 0)
        return false;  // the open routine has shown its own message
    if (!ur.complete()) {
        ui::message(QStringLiteral("Nem tudtam az összes URH adatbázist megnyitni,\r\nezért kilépek az ablakból!"), ui::msg_warning,
                    QStringLiteral("Üzenet"));
        return false;
    }
    shell::interrupt_watch watch;
    ui::status(QStringLiteral("Nyomtatás folyamatban. Billentyűre megáll..."), 2000, true);
    // The related records are found below by explicit key lookups, not through relations between
    // the areas.
    urh_dbf_relation_off(prefix);
    work_area *par = ur.par, *hal = ur.hal, *all = ur.all, *fr = ur.fr, *tor = ur.tor;

    // The row number is kept so that the area can be placed on the station again after the
    // selection pass.
    struct station {
        QString alkod;
        QVariant allomasid;
        int row;
    };
    QList<station> stations;
    all->set_order(QStringLiteral("ehsza"));
    for (int r : all->image().order(QStringLiteral("ehsza"))) {
        all->go_row(r);
        const QString aekod = stored(*all, "aekod", 4), ahkod = stored(*all, "ahkod", 3), aeszam = stored(*all, "aeszam", 14),
                      aakod = stored(*all, "aakod", 3);
        // The patterns are tested against the padded codes, the same text that then forms alkod.
        if (code_matches(ppar, aekod) && code_matches(phal, ahkod) && code_matches(pesz, aeszam) && code_matches(pall, aakod))
            stations.append({aekod + ahkod + aeszam + aakod, all->value(QStringLiteral("allomasid")), r});
    }
    // Sorting by alkod brings the stations of one network together, because its 21 characters lead
    // the key. The once-per-network sheet below depends on that. Stations with equal keys keep
    // their sequence from the ehsza order.
    std::stable_sort(stations.begin(), stations.end(), [](const station& a, const station& b) { return a.alkod < b.alkod; });
    const QString workdir = env.dir_path(env.tmpdir);
    QList<QVariantList> work_rows;
    for (const station& s : stations) {
        selection_.append(s.alkod);
        work_rows.append({s.alkod, s.allomasid});
    }
    // The table is written even for an empty selection; the test below then tells a failed write
    // from a selection without stations. The width 24 is the full alkod, 4 + 3 + 14 + 3.
    const outcome selected = write_work_table(workdir, QStringLiteral("tmparep"),
                                              {db::field_def{QStringLiteral("alkod"), db::field_type::character, 24},
                                               db::field_def{QStringLiteral("allomasid"), db::field_type::numeric, 10}},
                                              work_rows);
    if (!selected || stations.isEmpty()) {
        ui::clear_status();
        ui::message(!selected ? QStringLiteral("Rossz paraméterek miatt sikertelen leválogatás!\r\n") + selected.error()
                              : QStringLiteral("Egyetlen állomás sem tartozik a megadott paraméterekhez!"),
                    ui::mb_ok, QString());
        // The keys were already appended while the work rows were built, so an abandoned run has
        // to take them back.
        selection_.clear();
        return false;
    }

    // rows[i] belongs to stations[i]; the loops below use both under one index, so neither list
    // may be filtered or sorted alone from here on.
    QList<report::data_row> rows;  // the selected stations with their relations
    for (const station& s : stations) {
        all->go_row(s.row);
        rows.append(station_row(*all, par, hal, tor, s.alkod));
    }
    if (cb_urhrepe || cb_urhrepa) {
        QString last_network;
        bool have_network = false;
        // The interruption is polled before each station and its answer stored in interrupted_,
        // which the later phases test.
        for (qsizetype i = 0; i < rows.size() && !(interrupted_ = watch.interrupted()); ++i) {
            show_progress(i + 1, rows.size());
            const QString network = stations[i].alkod.left(21);
            // A partner-and-network sheet is added when the network differs from the previous
            // station's. For networks A, A, B that is at the first and third station. have_network
            // covers the first station, when last_network holds nothing yet.
            if (cb_urhrepe && (!have_network || network != last_network)) {
                doc_.add(urh_parhal(), {shown_row(rows[i])});
                last_network = network;
                have_network = true;
            }
            if (cb_urhrepa)
                doc_.add(urh_allomas(), {shown_row(rows[i])});
        }
    }
    if (cb_urhrepf && !interrupted_) {
        QList<report::data_row> freq;
        for (const report::data_row& s : rows) {
            // Leaving the loop keeps the rows gathered so far, and they still make a sheet below.
            if ((interrupted_ = watch.interrupted()))
                break;
            freq += frequency_rows(s, fr, ur.csat);
        }
        // All stations share one frequency document, and a selection without frequencies adds
        // none.
        if (!freq.isEmpty())
            doc_.add(urh_frekvencia(), shown_rows(freq));
    }
    if (cb_uiglap) {
        // The certificate list runs over the rows collected before an interruption.
        ui::status(QStringLiteral("Üzemeltetői igazolólap nyomtatása ..."), 2000, true);
        // Each certificate is kept twice: cert_rows holds typed values for the work table, cert
        // holds the values as the sheet prints them.
        QList<QVariantList> cert_rows;
        QList<report::data_row> cert;
        // interrupted_ is tested before the new poll, so a stop in an earlier phase is not
        // overwritten and no certificate is collected after it.
        for (qsizetype i = 0; i < rows.size() && !interrupted_ && !(interrupted_ = watch.interrupted()); ++i) {
            const report::data_row& s = rows[i];
            const auto text = [&](const char* f) { return s.value(QString::fromLatin1(f)).toString(); };
            QList<QPair<double, double>> pairs;
            for (const report::data_row& f : frequency_rows(s, fr, nullptr))
                pairs.append({f.value(QStringLiteral("urhfr.afr")).toDouble(), f.value(QStringLiteral("urhfr.vfr")).toDouble()});
            const QString alkod = stations[i].alkod;
            // Trimming removes the joining blank when one of the two name parts is empty.
            const QString nev = QString(text("urhpar.nev1") + u' ' + text("urhpar.nev2")).trimmed();
            // The printed identifier puts the station code before the document number, unlike
            // alkod. The cuts at 0, 4, 21 and 7 give 4 + 3 + 3 + 14 characters, and three hyphens
            // make 27, the width of the qorkod column below.
            const QString qorkod = alkod.left(4) + u'-' + alkod.mid(4, 3) + u'-' + alkod.mid(21, 3) + u'-' + alkod.mid(7, 14);
            // The work table holds the names in its 50 characters; the sheet shows them whole.
            const QVariantList r{QVariant(nev.left(50)), QVariant(qorkod), s.value(QStringLiteral("urhhal.ervido")),
                                 QVariant(text("urhall.bertip").left(20)), s.value(QStringLiteral("urhall.pado")),
                                 QVariant(QString()), QVariant(urh_adovevo(pairs))};
            cert_rows.append(r);
            const QDate ervido = r[2].toDate();
            cert.append({{QStringLiteral("nev"), nev},
                         {QStringLiteral("qorkod"), r[1]},
                         {QStringLiteral("ervido"), ervido.isValid() ? ervido.toString(QStringLiteral("yyyy.MM.dd.")) : QString()},
                         {QStringLiteral("bertip"), r[3]},
                         {QStringLiteral("pado"), QString::number(r[4].toDouble(), 'f', 1)},
                         {QStringLiteral("gyarisz"), r[5]},
                         {QStringLiteral("adovevo"), r[6]}});
        }
        const outcome made = write_work_table(
            workdir, QStringLiteral("tmpuiglap"),
            {db::field_def{QStringLiteral("nev"), db::field_type::character, 50},
             db::field_def{QStringLiteral("qorkod"), db::field_type::character, 27},
             db::field_def{QStringLiteral("ervido"), db::field_type::date, 8},
             db::field_def{QStringLiteral("bertip"), db::field_type::character, 20},
             db::field_def{QStringLiteral("pado"), db::field_type::numeric, 5, 1},
             db::field_def{QStringLiteral("gyarisz"), db::field_type::character, 20},
             db::field_def{QStringLiteral("adovevo"), db::field_type::memo, 10}},
            cert_rows);
        // A failed work table leaves out the certificate list alone; sheets already in doc_ still
        // go to send().
        if (!made)
            refuse(QStringLiteral("Nem tudtam létrehozni az üzemeltetési igazolólaphoz\r\n   az átmenti adatbázist, ezért kilépek!\r\n")
                       + made.error(),
                   QStringLiteral("Figyelem!"));
        else if (!cert.isEmpty())
            doc_.add(urh_uzemigazolas(), cert);
    }
    return send();
}

// Prints one record without any selection pass. Each case looks the record up by its padded key
// and adds sheets only if it was found; otherwise doc stays empty and goes to send_quick_sheet
// together with the message in missing.
bool urh_quick_print(urh_quick_page page, const urh_quick_key& key, const shell::radiokornyezet& env, const QString& pdf_file)
{
    // Has to come before ur_tables, which opens its areas under the same prefix.
    if (!quick_print_areas_free(prefix, {"par", "hal", "all", "tor", "fr"}))
        return false;
    const ur_tables ur(env);
    if (!ur.complete()) {
        refuse(QStringLiteral("Nem tudtam az összes URH adatbázist megnyitni,\r\nezért kilépek a nyomtatásból!"),
               QStringLiteral("Megosztási probléma"));
        return false;
    }
    urh_dbf_relation_off(prefix);
    // The codes may arrive shorter than their key parts, so each is filled or cut to its width
    // before the lookup.
    const auto fit = [](const QString& v, int w) { return v.leftJustified(w, u' ', true); };
    report::document doc;
    report::data_row row;
    QString missing;
    switch (page) {
    case urh_quick_page::partner:
        add_sheet_related(row, ur.par, QStringLiteral("pekod"), fit(key.pekod, 4), QStringLiteral("urhpar"));
        missing = QStringLiteral("Nem találtam meg a(z) ") + key.pekod + QStringLiteral(" engedélyeskódot!");
        // The lookup is the one thing that fills row here, so an empty row means the partner was
        // not found.
        if (!row.isEmpty())
            doc.add(urh_parhal(), {shown_row(row)});
        break;
    case urh_quick_page::licence:
        add_sheet_related(row, ur.hal, QStringLiteral("ehsz"), fit(key.eekod, 4) + fit(key.ehkod, 3) + fit(key.eeszam, 14),
                          QStringLiteral("urhhal"));
        missing = QStringLiteral("Nem találtam a hálózat adatok között \r\n") + key.eekod + u'-' + key.ehkod + u'-' + key.eeszam
            + QStringLiteral("\r\nazonosítót!");
        if (!row.isEmpty()) {
            // The partner is joined only once the network is known to exist. Joined earlier, its
            // fields alone would make row non-empty and a sheet would be printed for a missing
            // network.
            add_sheet_related(row, ur.par, QStringLiteral("pekod"), fit(key.eekod, 4), QStringLiteral("urhpar"));
            doc.add(urh_parhal(), {shown_row(row)});
        }
        break;
    case urh_quick_page::station: {
        // Same composition as alkod in print(), so station_row can cut the partner and network
        // keys out of it.
        const QString alkod = fit(key.aekod, 4) + fit(key.ahkod, 3) + fit(key.aeszam, 14) + fit(key.aakod, 3);
        ur.all->set_order(QStringLiteral("ehsza"));
        missing = QStringLiteral("Nem találtam az állomás adatok között \r\n") + key.aekod + u'-' + key.ahkod + u'-' + key.aeszam
            + u'-' + key.aakod + QStringLiteral("\r\nazonosítót!");
        // A successful seek also places the area on the station, which station_row requires.
        if (ur.all->seek(alkod)) {
            const report::data_row s = station_row(*ur.all, ur.par, ur.hal, ur.tor, alkod);
            doc.add(urh_allomas(), {shown_row(s)});
            // s is passed on as read, not through shown_row, because frequency_rows takes the
            // station id and adasmod from it to build its keys.
            if (const QList<report::data_row> freq = frequency_rows(s, ur.fr, ur.csat); !freq.isEmpty())
                doc.add(urh_frekvencia(), shown_rows(freq));
        }
        break;
    }
    }
    return send_quick_sheet(doc, missing, pdf_file);
}

}  // namespace qaltin::oldreg
