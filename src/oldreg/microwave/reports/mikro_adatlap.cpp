#include "oldreg/microwave/reports/mikro_adatlap.h"

#include "oldreg/free_tables.h"
#include "oldreg/work_areas.h"
#include "shell/interrupt.h"
#include "station/exchange/export_selection.h"

#include "platform/dbf/writer.h"
#include "platform/message.h"
#include "platform/text/text.h"
#include "platform/report/output.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace qaltin::oldreg {

namespace {

const QString prefix = QStringLiteral("mr");

struct caption_row {
    const char* table;
    const char* field;
    const char* caption;
};

// The captions of the microwave window's pages; a field no page shows prints under its name.
QString caption_of(const QString& table, const QString& field)
{
    static const caption_row rows[] = {
        {"mikropar", "ekod", "Engedélyeskód"},
        {"mikropar", "nev", "Engedélyes neve"},
        {"mikropar", "lev_ir", "Levelezési cím"},
        {"mikropar", "lev_pf", "Postafiók"},
        {"mikropar", "lev_hely", "Levelezési cím helysége"},
        {"mikropar", "tel_ir", "Telephely címe"},
        {"mikropar", "tel_hely", "Telephely helysége"},
        {"mikropar", "tel_ut", "Telephely utca"},
        {"mikropar", "tel_hsz", "Telephely házszám"},
        {"mikropar", "kshszam", "KSH szám"},
        {"mikropar", "megjegyzes", "Megjegyzés"},
        {"mikrohal", "ekod", "Engedélyeskód"},
        {"mikrohal", "hkod", "Hálózatkód"},
        {"mikrohal", "eszam", "Engedélyszám"},
        {"mikrohal", "okiratjel", "Okirat típusa"},
        {"mikrohal", "bekuld_kod", "Beküldő kód"},
        {"mikrohal", "fizeto_kod", "Fizető kód"},
        {"mikrohal", "uzemel_kod", "Üzemeltető kód"},
        {"mikrohal", "beadv_kelt", "Beadvány kelte"},
        {"mikrohal", "beadv_szam", "Beadvány száma"},
        {"mikrohal", "ugyintezo", "Ügyintéző"},
        {"mikrohal", "terv_szam", "Terv száma"},
        {"mikrohal", "elozoszam", "Előző szám"},
        {"mikrohal", "ervenyes", "Érvényes"},
        {"mikrober", "bertipus", "Berendezéstípus"},
        {"mikrober", "gyarto", "Gyártó"},
        {"mikrober", "teng_szama", "Típusengedély száma"},
        {"mikrober", "nevl_kim_t", "Névleges kimenő teljesítmény [dBW]"},
        {"mikrober", "mh_csillap", "Mellékhullámú csill."},
        {"mikrober", "j", "Átviteli csatornák J"},
        {"mikrober", "th", "Átviteli csatornák Th"},
        {"mikrober", "tb", "Átviteli csatornák Tb"},
        {"mikrober", "sz", "Átviteli csatornák Sz"},
        {"mikrober", "tv", "Átviteli csatornák TV"},
        {"mikrober", "tart", "Átviteli csatornák tartalék"},
        {"mikrober", "kf_freki", "Középfrekvencia [kHz]"},
        {"mikrober", "helyi_oszc", "Helyi oszcillátor frekvenciája [kHz]"},
        {"mikrober", "kf_savszel", "KF sávszélesség [kHz]"},
        {"mikrober", "zajtenyezo", "Zajtényező"},
        {"mikrober", "csa_osztas", "Csatornaosztás"},
        {"mikrober", "energia_fe", "Energiafelvétel [W]"},
        {"mikroant", "anttipus", "Antenna típus"},
        {"mikroant", "ant_gyarto", "Gyártó"},
        {"mikroant", "nyereseg", "Nyereség [dB]"},
        {"mikroant", "iranyitott", "Irányított"},
        {"mikroant", "azimut_fok", "Azimut [fok]"},
        {"mikroant", "elevac_fok", "Elevació [fok]"},
        {"mikroant", "hatr_csill", "Hátrasug.csill [dB]"},
        {"mikroant", "kar_kod_vi", "Vízszint. karakt. kód"},
        {"mikroant", "kar_kod_fu", "Függ. karakt. kód"},
        {"mikroall", "ekod", "Eng.kód"},
        {"mikroall", "hkod", "Hál.kód"},
        {"mikroall", "akod", "Áll.kód"},
        {"mikroall", "eszam", "Okirat"},
        {"mikroall", "okiratjel", "Okirat típusa"},
        {"mikroall", "afr", "Adófrekvencia"},
        {"mikroall", "vfr", "Vevőfrekvencia"},
        {"mikroall", "allomas", "Állomás"},
        {"mikroall", "utca", "Utca"},
        {"mikroall", "hazszam", "Házszám"},
        {"mikroall", "adasmod", "Adásmód"},
        {"mikroall", "kapacitas", "Kapacitás"},
        {"mikroall", "eovx", "EOV X"},
        {"mikroall", "eovy", "EOV Y"},
        {"mikroall", "oktav", "Ök.táv."},
        {"mikroall", "tfmag", "Tf. mag."},
        {"mikroall", "okjellege", "Ök. jellege"},
        {"mikroall", "kozponti", "Központi áll."},
        {"mikroall", "all_o_sz_j", "Áll.oszt."},
        {"mikroall", "v_allomas", "Vevő állomás"},
        {"mikroall", "v_eovx", "Vevő EOV X"},
        {"mikroall", "v_eovy", "Vevő EOV Y"},
        {"mikroall", "a_tapvonal", "Tápvonal csill. [dB]"},
        {"mikroall", "antmag", "Ant. mag."},
        {"mikroall", "anttipus", "Antenna típ."},
        {"mikroall", "antkod", "Antennakód"},
        {"mikroall", "nyereseg", "Nyereség [dB]"},
        {"mikroall", "pado", "Adótelj. [dBW]"},
        {"mikroall", "telj_tipus", "Telj. típ."},
        {"mikroall", "bertipus", "Ber.típ."},
        {"mikroall", "erp", "ERP [dBW]"},
        {"mikroall", "megjegyzes", "Megjegyzés"},
        {"mikroall", "pol", "Pol.kód"},
        {"mikroall", "polarizaci", "Polarizáció"},
        {"mikroall", "atl_bem_sz", "Átlagos bemenő szint [dBW]"},
        {"mikroall", "meg_bem_sz", "Megszak.bemenő szint [dBW]"},
        {"mikroall", "azimuth", "Azimuth"},
        {"mikroall", "elevacio", "Eleváció"},
        {"mikroall", "nyilasszog", "Nyílásszög"},
        {"mikroall", "fr_lok_fr", "Frekvencia löket fr"},
        {"mikroall", "fr_lok_sz", "Frekvencia löket %"},
        {"mikroall", "ifrb_nyugt", "IFRB nyugtázás"},
        {"mikroall", "ifrb_ered", "IFRB eredmény"},
        {"mikroall", "ifrb_megj1", "IFRB megjegyzés kódja"},
        {"mikroall", "ifrb_emegj", "IFRB megjegyzés"},
        {"mikroall", "uzembehely", "Üzembehelyezés dátuma"},
        {"mikroall", "uzemido", "Üzemidő"},
        {"mikroall", "idoszakos", "Időszakos"},
        {"mikroall", "atv_cs_j", "Átviteli csatornák J"},
        {"mikroall", "atv_cs_th", "Átviteli csatornák TH"},
        {"mikroall", "atv_cs_tb", "Átviteli csatornák TB"},
        {"mikroall", "atv_cs_sz", "Átviteli csatornák SZ"},
        {"mikroall", "atv_cs_tv", "Átviteli csatornák TV"},
        {"mikroall", "atv_tart", "Átviteli csatornák tartalék"},
    };
    for (const caption_row& r : rows)
        if (table == QLatin1String(r.table) && field == QLatin1String(r.field))
            return QString::fromUtf8(r.caption);
    return field;
}

// The station the area stands on with its partner and network.
report::data_row station_row(const work_area& all, work_area* par, work_area* hal, const QString& alkod)
{
    report::data_row row;
    const report::data_row own = sheet_row_of(all);
    for (auto it = own.begin(); it != own.end(); ++it)
        row.insert(QStringLiteral("mikroall.") + it.key(), it.value());
    add_sheet_related(row, par, QStringLiteral("ekod"), alkod.left(4), QStringLiteral("mikropar"));
    add_sheet_related(row, hal, QStringLiteral("eh"), alkod.left(7), QStringLiteral("mikrohal"));
    return row;
}

// The microwave tables opened once more under "mr" while it lives; at its end they are
// closed and the work area selected before is selected again.
struct mr_tables {
    explicit mr_tables(const shell::radiokornyezet& env)
    {
        workspace& ws = workspace::instance();
        selected = ws.selected() ? ws.selected()->alias() : QString();
        opened = mikro_dbf_open(env.dir_path(env.mikrodir), prefix, env);
        par = ws.find(prefix + QStringLiteral("par"));
        hal = ws.find(prefix + QStringLiteral("hal"));
        all = ws.find(prefix + QStringLiteral("all"));
        ant = ws.find(prefix + QStringLiteral("ant"));
        ber = ws.find(prefix + QStringLiteral("ber"));
    }
    ~mr_tables()
    {
        (void)mikro_dbf_close(prefix);  // answers 0 always
        workspace::instance().select(selected);
    }
    mr_tables(const mr_tables&) = delete;
    mr_tables& operator=(const mr_tables&) = delete;
    bool complete() const { return opened > 0 && par && hal && all && ant && ber; }

    QString selected;
    int opened = 0;
    work_area *par = nullptr, *hal = nullptr, *all = nullptr, *ant = nullptr, *ber = nullptr;
};

// The work table of a run's selection in the work directory, removed when the run ends.
class work_table {
public:
    explicit work_table(QString path) : path_(std::move(path)) {}
    ~work_table() { QFile::remove(path_); }  // a table that was never written is not there
    work_table(const work_table&) = delete;
    work_table& operator=(const work_table&) = delete;

    outcome write(const QList<QVariantList>& rows) const
    {
        db::table_def def;
        def.name = QStringLiteral("tmpmrep");
        def.fields = {db::field_def{QStringLiteral("alkod"), db::field_type::character, 11},
                      db::field_def{QStringLiteral("anttipus"), db::field_type::character, 21},
                      db::field_def{QStringLiteral("bertipus"), db::field_type::character, 30}};
        dbf::write_options o;
        o.kind = dbf::dialect::foxpro2;
        o.code_page = 1250;
        return dbf::write_table(path_, def, rows, o);
    }

private:
    QString path_;
};

}  // namespace

// Every field of the table's row under its own name, texts without their trailing blanks
// (the leading ones belong to the codes).
report::data_row sheet_row_of(const work_area& area)
{
    report::data_row out;
    const table_image& img = area.image();
    for (const auto& f : img.layout().fields) {
        const QVariant v = area.value(f.def.name);
        out.insert(f.def.name.toLower(), f.def.type == db::field_type::character ? QVariant(text::rtrim(v.toString())) : v);
    }
    return out;
}

report::layout table_sheet_layout(const QString& name, const QString& title, const QString& table)
{
    report::layout l;
    l.name = name;
    l.title = title;
    l.add(report::title_band(title));
    QList<report::column> cols;
    QList<report::band> long_texts;
    if (const db::table_def* def = oldreg_catalogue().table(table))
        for (const db::field_def& f : def->fields) {
            // A long text (a remark) takes a line of its own in the fixed-pitch font, where
            // its whole width fits even without a blank to break at.
            if (f.type == db::field_type::character && f.width > 40)
                long_texts.append(report::memo_band(report::band_kind::detail, caption_of(table, f.name), table + u'.' + f.name));
            else
                cols.append({caption_of(table, f.name), table + u'.' + f.name});
        }
    l.add(report::fields_band(report::band_kind::detail, cols));
    for (const report::band& b : long_texts)
        l.add(b);
    return l;
}

// A row of a related table found by its tag's key; the fields prefixed with the table.
void add_sheet_related(report::data_row& row, work_area* area, const QString& tag_name, const QString& key, const QString& table)
{
    area->set_order(tag_name);
    if (!area->seek(key))
        return;
    const report::data_row r = sheet_row_of(*area);
    for (auto it = r.begin(); it != r.end(); ++it)
        row.insert(table + u'.' + it.key(), it.value());
}

outcome send_sheets(const report::document& doc, bool preview, const QString& pdf_file)
{
    return preview             ? report::output(doc, report::output_kind::preview)
           : pdf_file.isEmpty() ? report::output(doc, report::output_kind::printer)
                                : report::output(doc, report::output_kind::pdf, pdf_file);
}

QString selection_pattern(const QString& field)
{
    return text::rtrim(field) + u'*';
}

bool code_matches(const QString& pattern, const QString& stored)
{
    // The registry's export rule: its patterns end in "*" here, so the trailing blanks it
    // passes over would be matched anyway.
    return station::exchange::code_matches(stored, pattern);
}

report::layout table_pair_sheet_layout(const QString& name, const QString& title, const QString& table,
                                       const QString& heading, const QString& second)
{
    report::layout l = table_sheet_layout(name, title, table);
    const report::layout h = table_sheet_layout(QString(), QString(), second);
    l.add(report::text_band(report::band_kind::detail, heading));
    for (qsizetype i = 1; i < h.bands.size(); ++i)
        l.add(h.bands[i]);
    return l;
}

report::layout mikro_adatlap_parhal()
{
    return table_pair_sheet_layout(QStringLiteral("mikro_adatlap_parhal"), QStringLiteral("Partner és hálózat adatlap"),
                                   QStringLiteral("mikropar"), QStringLiteral("Hálózat"), QStringLiteral("mikrohal"));
}

report::layout mikro_adatlap_allomas()
{
    return table_sheet_layout(QStringLiteral("mikro_adatlap_allomas"), QStringLiteral("Állomás adatlap"), QStringLiteral("mikroall"));
}

report::layout mikro_adatlap_antenna()
{
    return table_sheet_layout(QStringLiteral("mikro_adatlap_antenna"), QStringLiteral("Antenna adatlap"), QStringLiteral("mikroant"));
}

report::layout mikro_adatlap_berendezes()
{
    return table_sheet_layout(QStringLiteral("mikro_adatlap_berendezes"), QStringLiteral("Berendezés adatlap"),
                         QStringLiteral("mikrober"));
}

bool mikro_adatlap_run::print()
{
    doc_ = {};
    selection_.clear();
    interrupted_ = false;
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
    mikro_dbf_relation_off(prefix);

    // The stations in key order: their rows in the image.
    struct station {
        QString alkod, anttipus, bertipus;
        int row;
    };
    QList<station> stations;
    all->set_order(QStringLiteral("eha"));
    for (int r : all->image().order(QStringLiteral("eha"))) {
        const auto text = [&](const char* f) { return all->image().row(r).value(all->image().field(QString::fromLatin1(f))).toString(); };
        const QString ekod = text("ekod").leftJustified(4, u' '), hkod = text("hkod").leftJustified(3, u' '),
                      akod = text("akod").leftJustified(4, u' ');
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
    const QString workdir = env.dir_path(env.tmpdir);
    work_table tmpmrep(QDir(workdir).filePath(QStringLiteral("tmpmrep.dbf")));
    if (const outcome written = QDir().mkpath(workdir) ? tmpmrep.write(work_rows)
            : outcome::failure(QStringLiteral("A(z) „%1” munkakönyvtár nem hozható létre.").arg(QDir::toNativeSeparators(workdir))); !written) {
        ui::clear_status();
        ui::message(QStringLiteral("Rossz paraméterek miatt sikertelen leválogatás!") + QStringLiteral("\r\n") + written.error(),
                    ui::mb_ok, QString());
        selection_.clear();
        return false;
    }

    QString last_network;
    bool have_network = false;
    for (qsizetype i = 0; i < stations.size() && !(interrupted_ = watch.interrupted()); ++i) {
        const station& s = stations[i];
        ui::status(QStringLiteral("Elkészült:") + QString::number(std::lround(double(i + 1) / double(stations.size()) * 100.0))
                       + u'%',
                   0);
        all->go_row(s.row);
        const report::data_row row = station_row(*all, par, hal, s.alkod);
        if (cb_halozat && (!have_network || s.alkod.left(7) != last_network)) {
            doc_.add(mikro_adatlap_parhal(), {row});
            last_network = s.alkod.left(7);
            have_network = true;
            if ((interrupted_ = watch.interrupted()))
                break;
        }
        if (cb_allomas)
            doc_.add(mikro_adatlap_allomas(), {row});
    }
    // The distinct types of the selected stations, each in its order.
    const auto types_pass = [&](bool wanted, work_area* area, const QString& field, const QString& table,
                                report::layout (*lay)()) {
        if (!wanted || interrupted_ || (interrupted_ = watch.interrupted()))
            return;
        QStringList types;
        for (const station& s : stations) {
            const QString t = field == u"anttipus" ? s.anttipus : s.bertipus;
            if (!types.contains(t))
                types.append(t);
        }
        types.sort();
        for (const QString& t : types) {
            if ((interrupted_ = watch.interrupted()))
                return;
            report::data_row row;
            add_sheet_related(row, area, field, t, table);
            if (row.isEmpty())
                continue;  // a type the type table does not hold has no sheet
            doc_.add(lay(), {row});
        }
    };
    types_pass(cb_antenna, ant, QStringLiteral("anttipus"), QStringLiteral("mikroant"), &mikro_adatlap_antenna);
    types_pass(cb_berendezes, ber, QStringLiteral("bertipus"), QStringLiteral("mikrober"), &mikro_adatlap_berendezes);
    ui::clear_status();
    if (interrupted_)
        ui::status(QStringLiteral("Nyomtatás megszakítva!"), 2000);
    if (doc_.empty())
        return false;
    const outcome done = send_sheets(doc_, preview, pdf_file);
    if (!done) {
        ui::message(done.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    return true;
}

bool mikro_quick_print(quick_page page, const quick_print_key& key, const shell::radiokornyezet& env, const QString& pdf_file)
{
    workspace& ws = workspace::instance();
    for (const char* t : {"par", "hal", "all", "ant", "ber"})
        if (ws.is_open(prefix + QString::fromLatin1(t))) {
            ui::message(QStringLiteral("Valamelyik eljárás használja a nyomtatás munkaterületit!\r\n"
                                       "Kérem fejezze be azt előbb és csak utána aktiválja a gyors nyomtatást!"),
                        ui::msg_warning, QStringLiteral("Figyelem"));
            return false;
        }
    const mr_tables mr(env);
    work_area *par = mr.par, *hal = mr.hal, *all = mr.all, *ant = mr.ant, *ber = mr.ber;
    if (!mr.complete()) {
        ui::message(QStringLiteral("Nem tudtam az összes MIKRO adatbázist megnyitni,\r\nezért kilépek a nyomtatásból!"),
                    ui::msg_warning, QStringLiteral("Megosztási probléma"));
        return false;
    }
    mikro_dbf_relation_off(prefix);
    const QString ekod = key.ekod.leftJustified(4, u' ', true), hkod = key.hkod.leftJustified(3, u' ', true),
                  akod = key.akod.leftJustified(4, u' ', true);
    report::document doc;
    report::data_row row;
    QString missing;
    switch (page) {
    case quick_page::partner:
        add_sheet_related(row, par, QStringLiteral("ekod"), ekod, QStringLiteral("mikropar"));
        missing = QStringLiteral("Nem találtam meg a(z) ") + key.ekod + QStringLiteral(" engedélyeskódot!");
        if (!row.isEmpty())
            doc.add(mikro_adatlap_parhal(), {row});
        break;
    case quick_page::network:
        add_sheet_related(row, hal, QStringLiteral("eh"), ekod + hkod, QStringLiteral("mikrohal"));
        missing = QStringLiteral("Nem találtam a hálózat adatok között \r\n") + key.ekod + u'-' + key.hkod
            + QStringLiteral("azonosítót!");
        if (!row.isEmpty()) {
            add_sheet_related(row, par, QStringLiteral("ekod"), ekod, QStringLiteral("mikropar"));
            doc.add(mikro_adatlap_parhal(), {row});
        }
        break;
    case quick_page::station:
        all->set_order(QStringLiteral("eha"));
        missing = QStringLiteral("Nem találtam az állomás adatok között \r\n") + key.ekod + u'-' + key.hkod + u'-' + key.akod
            + QStringLiteral("\r\nazonosítót!");
        if (all->seek(ekod + hkod + akod))
            doc.add(mikro_adatlap_allomas(), {station_row(*all, par, hal, ekod + hkod + akod)});
        break;
    case quick_page::equipment:
        add_sheet_related(row, ber, QStringLiteral("bertipus"), key.bertipus.leftJustified(30, u' ', true), QStringLiteral("mikrober"));
        missing = QStringLiteral("Nem találtam meg a(z) ") + key.bertipus + QStringLiteral(" berendezést!");
        if (!row.isEmpty())
            doc.add(mikro_adatlap_berendezes(), {row});
        break;
    case quick_page::antenna:
        add_sheet_related(row, ant, QStringLiteral("anttipus"), key.anttipus.leftJustified(21, u' ', true), QStringLiteral("mikroant"));
        missing = QStringLiteral("Nem találtam meg a(z) ") + key.anttipus + QStringLiteral(" antennát az antennatípusok között!");
        if (!row.isEmpty())
            doc.add(mikro_adatlap_antenna(), {row});
        break;
    }
    if (doc.empty()) {
        ui::message(missing, ui::msg_warning, QStringLiteral("Sikertelen keresés"));
        return false;
    }
    const outcome done = send_sheets(doc, false, pdf_file);
    if (!done) {
        ui::message(done.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    return true;
}

}  // namespace qaltin::oldreg
