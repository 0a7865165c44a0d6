/*
 * Prints microwave datasheets, either for a whole selection of stations or for one record by its
 * key. Both routes reopen the tables under a prefix of their own, gather the fields into one row
 * whose names carry the table, and pair that row with a layout. In the selection run everything
 * starts from the stations: the network sheets and the antenna and equipment types printed are
 * those the matching stations refer to. The type sheets follow after the station loop, and the
 * finished document is sent last.
 */
#include "oldreg/microwave/reports/mikro_adatlap.h"

#include "oldreg/free_tables.h"
#include "oldreg/microwave/mikro_page_fields.h"
#include "oldreg/work_areas.h"
#include "shell/interrupt.h"

#include "platform/message.h"

#include <QDir>
#include <QFile>

namespace qaltin::oldreg {

namespace {

// The same prefix has to reach mr_tables, mikro_dbf_relation_off and the check for free areas,
// otherwise they would work on different sets of areas.
const QString prefix = QStringLiteral("mr");

// The sheets' own names for the network's fields no page of the window shows; a field
// neither names prints under its name.
QString sheet_caption(const QString& table, const QString& field)
{
    struct caption_row {
        const char* field;
        const char* caption;
    };
    static const caption_row network_only[] = {
        {"f_r_szam", "F.R. szám"},        {"hal_jelleg", "Hálózat jellege"}, {"korzet", "Körzet"},
        {"analog", "Analóg"},             {"kozcelu", "Közcélú"},            {"nyil_kapcs", "Nyilvános kapcsolat"},
        {"blokkfreki", "Blokkfrekvencia"}, {"blokk_savs", "Blokk sávszélesség"}, {"blokk_ev", "Blokk év"},
        {"idoszakos", "Időszakos"},
    };
    // The window's caption wins, and the extra names count for mikrohal alone. With no caption on
    // a page, `kozcelu` of mikrohal becomes "Közcélú", while the same field name in another table
    // comes back as `kozcelu`.
    if (const QString caption = mikro_field_caption(table, field); !caption.isEmpty())
        return caption;
    if (table == u"mikrohal")
        for (const caption_row& r : network_only)
            if (field == QLatin1String(r.field))
                return QString::fromUtf8(r.caption);
    return field;
}

// The page's boxes under the page's captions.
QList<sheet_field> page_fields(const QList<mikro_field>& entries)
{
    QList<sheet_field> out;
    for (const mikro_field& e : entries)
        out.append({QString::fromLatin1(e.field), mikro_field_caption(e)});
    return out;
}

// A sheet of one page of the window and the table's fields it does not show.
report::layout one_page_sheet(const char* name, const char* title, const char* table, const QList<mikro_field>& fields)
{
    page_sheet s(QString::fromLatin1(name), QString::fromUtf8(title), sheet_caption);
    s.table(QString(), QString::fromLatin1(table), page_fields(fields));
    return s.layout();
}

// The station the area stands on with its partner and network.
report::data_row station_row(const work_area& all, work_area* par, work_area* hal, const QString& alkod)
{
    report::data_row row;
    // Each field name gets its table in front, so `ekod` of the station becomes `mikroall.ekod`
    // and cannot collide with a field of the partner or network in the same row.
    const report::data_row own = sheet_row_of(all);
    for (auto it = own.begin(); it != own.end(); ++it)
        row.insert(QStringLiteral("mikroall.") + it.key(), it.value());
    // The station key is partner, network and station code in widths 4, 3 and 4, so its beginnings
    // are the keys of the other two tables. "00120030001" gives the partner "0012" and the network
    // "0012003"; a key not padded to full width would be cut in the wrong place.
    add_sheet_related(row, par, QStringLiteral("ekod"), alkod.left(4), QStringLiteral("mikropar"));
    add_sheet_related(row, hal, QStringLiteral("eh"), alkod.left(7), QStringLiteral("mikrohal"));
    return row;
}

// The microwave tables opened once more under "mr".
struct mr_tables : reopened_tables {
    explicit mr_tables(const shell::radiokornyezet& env)
        : reopened_tables(mikro_dbf_open, mikro_dbf_close, env.dir_path(env.mikrodir), prefix, env)
    {
    }
    bool complete() const { return opened() > 0 && par && hal && all && ant && ber; }

    // The base opens the tables before these initialisers run, so the lookups must stay in members
    // of the derived struct. An area not found fails complete(), which callers test before they
    // use the pointers.
    work_area *par = area("par"), *hal = area("hal"), *all = area("all"), *ant = area("ant"), *ber = area("ber");
};

// The work table of a run's selection in the work directory, removed when the run ends.
class work_table {
public:
    explicit work_table(QString dir) : dir_(std::move(dir)) {}
    ~work_table() { QFile::remove(QDir(dir_).filePath(QStringLiteral("tmpmrep.dbf"))); }  // one never written is not there
    // No copies, since the destructor deletes a file of fixed name: the end of a copy would remove
    // the table the other object still stands for.
    work_table(const work_table&) = delete;
    work_table& operator=(const work_table&) = delete;

    outcome write(const QList<QVariantList>& rows) const
    {
        // The width 11 holds the joined station key, 4 + 3 + 4. The type widths 21 and 30 are the
        // same ones mikro_quick_print pads its type keys to.
        return write_work_table(dir_, QStringLiteral("tmpmrep"),
                                {db::field_def{QStringLiteral("alkod"), db::field_type::character, 11},
                                 db::field_def{QStringLiteral("anttipus"), db::field_type::character, 21},
                                 db::field_def{QStringLiteral("bertipus"), db::field_type::character, 30}},
                                rows);
    }

private:
    QString dir_;
};

}  // namespace

// Draws on two tables, so a full sheet needs a row with both `mikropar` and `mikrohal` fields. The
// partner page of the quick print supplies the partner's fields only.
report::layout mikro_adatlap_parhal()
{
    page_sheet s(QStringLiteral("mikro_adatlap_parhal"), QStringLiteral("Partner és hálózat adatlap"), sheet_caption);
    const QString par = QStringLiteral("mikropar"), hal = QStringLiteral("mikrohal");
    s.table(QString::fromUtf8(mikro_page_text::partner), par, page_fields(mikro_partner_fields()));
    s.table(QString::fromUtf8(mikro_page_text::network), hal, page_fields(mikro_network_fields()));
    return s.layout();
}

report::layout mikro_adatlap_allomas()
{
    page_sheet s(QStringLiteral("mikro_adatlap_allomas"), QStringLiteral("Állomás adatlap"), sheet_caption);
    const QString all = QStringLiteral("mikroall");
    s.page(QString::fromUtf8(mikro_page_text::station_1), all, page_fields(mikro_station_fields()));
    s.page(QString::fromUtf8(mikro_page_text::station_2), all, page_fields(mikro_second_station_fields()));
    s.rest(all);
    return s.layout();
}

report::layout mikro_adatlap_antenna()
{
    return one_page_sheet("mikro_adatlap_antenna", "Antenna adatlap", "mikroant", mikro_antenna_fields());
}

report::layout mikro_adatlap_berendezes()
{
    return one_page_sheet("mikro_adatlap_berendezes", "Berendezés adatlap", "mikrober", mikro_equipment_fields());
}

// Filters the stations first, then writes the work table, then builds the sheets. It returns false
// before any sheet is made when a table is missing, no station matches or the work table cannot be
// written.
bool mikro_adatlap_run::print()
{
    restart();
    const QString ppar = selection_pattern(partnerkod), phal = selection_pattern(halozatkod),
                  pall = selection_pattern(allomaskod);
    shell::interrupt_watch watch;
    const mr_tables mr(env);
    work_area *par = mr.par, *hal = mr.hal, *all = mr.all, *ant = mr.ant, *ber = mr.ber;
    if (!mr.complete()) {
        ui::message(QStringLiteral("Nem tudtam az összes mikro adatbázist megnyitni, ezért nem nyomtatok!"), ui::msg_warning,
                    QStringLiteral("Üzenet"));
        return false;
    }
    ui::status(QStringLiteral("Nyomtatás folyamatban. Billentyűre megáll..."), 2000, true);
    // Partner, network and type rows are looked up by explicit keys below, so the run does not
    // depend on relations between the areas.
    mikro_dbf_relation_off(prefix);

    // The stations in key order: their rows in the image.
    struct station {
        QString alkod, anttipus, bertipus;
        int row;
    };
    QList<station> stations;
    all->set_order(QStringLiteral("eha"));
    // Reads the codes from the image by row number and keeps that number for go_row later. The key
    // order also matters further down: it brings the stations of one network together, which the
    // network sheet's test relies on.
    for (int r : all->image().order(QStringLiteral("eha"))) {
        const auto text = [&](const char* f) { return all->image().row(r).value(all->image().field(QString::fromLatin1(f))).toString(); };
        // Each code is filled with blanks to its width before joining, so "12" becomes "12  ".
        // Without this the cuts at 4 and 7 characters would take in part of the next code.
        const QString ekod = text("ekod").leftJustified(4, u' '), hkod = text("hkod").leftJustified(3, u' '),
                      akod = text("akod").leftJustified(4, u' ');
        // A station is taken only when all three patterns match.
        if (code_matches(ppar, ekod) && code_matches(phal, hkod) && code_matches(pall, akod))
            stations.append({ekod + hkod + akod, text("anttipus"), text("bertipus"), r});
    }
    if (stations.isEmpty()) {
        ui::clear_status();
        ui::message(QStringLiteral("Egyetlen állomás sem tartozik a megadott paraméterekhez!"), ui::mb_ok, QString());
        return false;
    }
    // The selection as the work table `tmpmrep` holds it; a table that cannot be written
    // stops the run.
    QList<QVariantList> work_rows;
    for (const station& s : stations) {
        selection_.append(s.alkod);
        work_rows.append({s.alkod, s.anttipus, s.bertipus});
    }
    // Lives until the function returns, so the work table is still there during send() and is
    // removed on every way out from here.
    work_table tmpmrep(env.dir_path(env.tmpdir));
    if (const outcome written = tmpmrep.write(work_rows); !written) {
        ui::clear_status();
        ui::message(QStringLiteral("Rossz paraméterek miatt sikertelen leválogatás!") + QStringLiteral("\r\n") + written.error(),
                    ui::mb_ok, QString());
        // The selection was filled before the write, so it is emptied again; otherwise a failed
        // run would still report stations it never printed.
        selection_.clear();
        return false;
    }

    QString last_network;
    bool have_network = false;
    // The watch is asked once before each station. A stop ends the loop but keeps the sheets
    // already added, and send() is still reached with interrupted_ set.
    for (qsizetype i = 0; i < stations.size() && !(interrupted_ = watch.interrupted()); ++i) {
        const station& s = stations[i];
        show_progress(i + 1, stations.size());
        all->go_row(s.row);
        const report::data_row row = station_row(*all, par, hal, s.alkod);
        // One network sheet per group of equal 7-character beginnings. For "00120030001",
        // "00120030002" and "00120040001" it comes before the first and the third station, not
        // before the second.
        if (cb_halozat && (!have_network || s.alkod.left(7) != last_network)) {
            doc_.add(mikro_adatlap_parhal(), {shown_row(row)});
            last_network = s.alkod.left(7);
            have_network = true;
            // Asked again between the two sheets, so a stop here leaves out the station sheet of
            // this round.
            if ((interrupted_ = watch.interrupted()))
                break;
        }
        if (cb_allomas)
            doc_.add(mikro_adatlap_allomas(), {shown_row(row)});
    }
    // The distinct types of the selected stations, each in its order.
    const auto types_pass = [&](bool wanted, work_area* area, const QString& field, const QString& table,
                                report::layout (*lay)()) {
        // interrupted_ is tested before the watch is asked again, so a stop noted earlier is not
        // overwritten by a later false. It also makes the second pass return at once when the
        // first was stopped.
        if (!wanted || interrupted_ || (interrupted_ = watch.interrupted()))
            return;
        QStringList types;
        for (const station& s : stations) {
            // Any field other than `anttipus` is taken as the equipment type.
            const QString t = field == u"anttipus" ? s.anttipus : s.bertipus;
            if (!types.contains(t))
                types.append(t);
        }
        // Sorted by text, not by station order: stations with types B, A, B give two sheets, A and
        // then B.
        types.sort();
        for (const QString& t : types) {
            if ((interrupted_ = watch.interrupted()))
                return;
            report::data_row row;
            add_sheet_related(row, area, field, t, table);
            if (row.isEmpty())
                continue;  // a type the type table does not hold has no sheet
            doc_.add(lay(), {shown_row(row)});
        }
    };
    types_pass(cb_antenna, ant, QStringLiteral("anttipus"), QStringLiteral("mikroant"), &mikro_adatlap_antenna);
    types_pass(cb_berendezes, ber, QStringLiteral("bertipus"), QStringLiteral("mikrober"), &mikro_adatlap_berendezes);
    return send();
}

bool mikro_quick_print(quick_page page, const quick_print_key& key, const shell::radiokornyezet& env, const QString& pdf_file)
{
    // Must come before mr_tables, which opens the areas under these very names.
    if (!quick_print_areas_free(prefix, {"par", "hal", "all", "ant", "ber"}))
        return false;
    const mr_tables mr(env);
    work_area *par = mr.par, *hal = mr.hal, *all = mr.all, *ant = mr.ant, *ber = mr.ber;
    if (!mr.complete()) {
        ui::message(QStringLiteral("Nem tudtam az összes MIKRO adatbázist megnyitni,\r\nezért kilépek a nyomtatásból!"),
                    ui::msg_warning, QStringLiteral("Megosztási probléma"));
        return false;
    }
    mikro_dbf_relation_off(prefix);
    // Here longer codes are cut as well as short ones filled: "12345" becomes "1234" and "12"
    // becomes "12  ", so the joined key always has 11 characters.
    const QString ekod = key.ekod.leftJustified(4, u' ', true), hkod = key.hkod.leftJustified(3, u' ', true),
                  akod = key.akod.leftJustified(4, u' ', true);
    report::document doc;
    report::data_row row;
    // Set in each case before or regardless of the result. Whether the record was found shows in
    // doc, which stays without a sheet when it was not.
    QString missing;
    switch (page) {
    case quick_page::partner:
        add_sheet_related(row, par, QStringLiteral("ekod"), ekod, QStringLiteral("mikropar"));
        missing = QStringLiteral("Nem találtam meg a(z) ") + key.ekod + QStringLiteral(" engedélyeskódot!");
        if (!row.isEmpty())
            doc.add(mikro_adatlap_parhal(), {shown_row(row)});
        break;
    case quick_page::network:
        add_sheet_related(row, hal, QStringLiteral("eh"), ekod + hkod, QStringLiteral("mikrohal"));
        missing = QStringLiteral("Nem találtam a hálózat adatok között \r\n") + key.ekod + u'-' + key.hkod
            + QStringLiteral("azonosítót!");
        // The row is tested before the partner is added to it. The other way round, a partner that
        // exists would hide a missing network.
        if (!row.isEmpty()) {
            add_sheet_related(row, par, QStringLiteral("ekod"), ekod, QStringLiteral("mikropar"));
            doc.add(mikro_adatlap_parhal(), {shown_row(row)});
        }
        break;
    case quick_page::station:
        all->set_order(QStringLiteral("eha"));
        missing = QStringLiteral("Nem találtam az állomás adatok között \r\n") + key.ekod + u'-' + key.hkod + u'-' + key.akod
            + QStringLiteral("\r\nazonosítót!");
        // station_row reads the row the area stands on, so it may run only after the seek has
        // found the key.
        if (all->seek(ekod + hkod + akod))
            doc.add(mikro_adatlap_allomas(), {shown_row(station_row(*all, par, hal, ekod + hkod + akod))});
        break;
    case quick_page::equipment:
        // Type names are filled or cut to the key's width for the lookup, while the message shows
        // the name as it was given.
        add_sheet_related(row, ber, QStringLiteral("bertipus"), key.bertipus.leftJustified(30, u' ', true), QStringLiteral("mikrober"));
        missing = QStringLiteral("Nem találtam meg a(z) ") + key.bertipus + QStringLiteral(" berendezést!");
        if (!row.isEmpty())
            doc.add(mikro_adatlap_berendezes(), {shown_row(row)});
        break;
    case quick_page::antenna:
        add_sheet_related(row, ant, QStringLiteral("anttipus"), key.anttipus.leftJustified(21, u' ', true), QStringLiteral("mikroant"));
        missing = QStringLiteral("Nem találtam meg a(z) ") + key.anttipus + QStringLiteral(" antennát az antennatípusok között!");
        if (!row.isEmpty())
            doc.add(mikro_adatlap_antenna(), {shown_row(row)});
        break;
    }
    return send_quick_sheet(doc, missing, pdf_file);
}

}  // namespace qaltin::oldreg
