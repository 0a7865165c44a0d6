/*
 * Describes seven kinds of datasheet as data: each function builds a new report::layout and
 * returns it by value, with no database access and no shared state beyond the footer text. make
 * lays down the name, the title, the grouping and the title and footer bands, and the caller then
 * adds its own bands in order. The second string of a column is the field name by which a row's
 * value is found, so renaming one here means renaming it in the printing run too. The captions are
 * for the reader and state the unit the value must already have.
 */
#include "station/reports/sheet_layouts.h"

namespace qaltin::station {

using report::band_kind;
using report::column;

namespace {

// Added by make, so a change here shows on all the sheets.
const QString footer_text = QStringLiteral("Rádióállomás-nyilvántartás adatlap");

// The common start of the layouts. An empty group_field stands for a plain list, and the two list
// layouts pass it together with page_per_group false. Whatever the caller adds comes after the
// title and footer bands made here.
report::layout make(const QString& name, const QString& title, const QString& group_field, bool page_per_group)
{
    report::layout l;
    l.name = name;
    l.title = title;
    l.group_field = group_field;
    l.page_per_group = page_per_group;
    // The title goes in twice, as a property of the layout and as a band, so both are set from the
    // same argument.
    l.add(report::title_band(title));
    l.add(report::text_band(band_kind::footer, footer_text));
    return l;
}

// Sets the fourth member of column, which the columns written as plain braces leave at its
// default. The initialisation is by position, so a change in the order of column's members would
// have to be followed here.
column num(const QString& caption, const QString& field, double width = 1)
{
    return column{caption, field, width, true};
}

// Shared by the station sheet and the safety-distance sheet, so a field added here must be
// supplied for both. siteid is also the group field of both layouts, which ties the printed
// identifier to the group it heads.
QList<column> station_codes()
{
    return {{QStringLiteral("Partnerkód:"), QStringLiteral("partnerkod")},
            {QStringLiteral("Tulajdonos:"), QStringLiteral("tulaj_nev")},
            {QStringLiteral("Hálózatkód:"), QStringLiteral("halozatkod")},
            {QStringLiteral("Okiratszám:"), QStringLiteral("okiratszam")},
            {QStringLiteral("Állomáskód:"), QStringLiteral("allomaskod")},
            {QStringLiteral("Állomásnév:"), QStringLiteral("allomasnev")},
            {QStringLiteral("Telephely:"), QStringLiteral("cim")},
            {QStringLiteral("Állomás azonosító:"), QStringLiteral("siteid")}};
}

}  // namespace

// One group per halozatid with page_per_group set. What belongs to the network stands in
// group_header bands, and the table below takes one row per partner, so the rows of a network are
// expected to repeat the same network values.
report::layout qevrep_halozat()
{
    report::layout l = make(QStringLiteral("qevrep_halozat"), QStringLiteral("Hálózat és okirat adatlap"),
                            QStringLiteral("halozatid"), true);
    // ugyintezo here is the officer of the network, while the partner table below has d_nev under
    // the same caption. They are two separate fields, and a row needs both.
    l.add(report::fields_band(band_kind::group_header,
                              {{QStringLiteral("Hálózatkód:"), QStringLiteral("halozatkod")},
                               {QStringLiteral("Okiratszám:"), QStringLiteral("okiratszam")},
                               {QStringLiteral("Okirat típusa:"), QStringLiteral("okirattipus")},
                               {QStringLiteral("Szolgálat:"), QStringLiteral("szolgalat")},
                               {QStringLiteral("Alszolgálat:"), QStringLiteral("alszolgalat")},
                               {QStringLiteral("Koncesszió száma:"), QStringLiteral("koncszam")},
                               {QStringLiteral("Projekt neve:"), QStringLiteral("projektnev")},
                               {QStringLiteral("Tervszám:"), QStringLiteral("tervszam")},
                               {QStringLiteral("Kérelem száma:"), QStringLiteral("kerelemszam")},
                               {QStringLiteral("Kérelem dátuma:"), QStringLiteral("kerelemdate")},
                               {QStringLiteral("Jogerő dátuma:"), QStringLiteral("jogerodate")},
                               {QStringLiteral("Érvényesség:"), QStringLiteral("ervdate")},
                               {QStringLiteral("Üzemidő:"), QStringLiteral("uzemido")},
                               {QStringLiteral("Hívójel:"), QStringLiteral("hivojel")},
                               {QStringLiteral("Ügyintéző:"), QStringLiteral("ugyintezo")},
                               {QStringLiteral("Hálózat azonosító:"), QStringLiteral("halozatid")}}));
    l.add(report::memo_band(band_kind::group_header, QStringLiteral("Járművek"), QStringLiteral("jarmuvek")));
    // A bare caption, added last among the group_header bands so that it comes directly before the
    // table it names.
    l.add(report::text_band(band_kind::group_header, QStringLiteral("Partnerek")));
    // pidszoveg carries the name of the role_row member, whose text has one line per role, so a
    // partner with three roles needs a cell of three lines. The widths add up to 11.0.
    l.add(report::table_band({{QStringLiteral("Szerep"), QStringLiteral("pidszoveg"), 1.2},
                              {QStringLiteral("Partnerkód"), QStringLiteral("p_partnerkod"), 0.9},
                              {QStringLiteral("Név"), QStringLiteral("p_nev"), 2.2},
                              {QStringLiteral("Székhely"), QStringLiteral("p_szekhely"), 2.2},
                              {QStringLiteral("Adószám"), QStringLiteral("p_adoszam"), 1.2},
                              {QStringLiteral("Elérhetőség"), QStringLiteral("p_elerhetoseg"), 1.8},
                              {QStringLiteral("Ügyintéző"), QStringLiteral("d_nev"), 1.5}}));
    return l;
}

// One builder for two sheets. The flag picks the layout name and title, drops the site owner from
// the head for broadcast stations and adds the programme columns, while everything else stays
// common to both.
report::layout qevrep_site(bool broadcast)
{
    report::layout l = make(broadcast ? QStringLiteral("qevrep_site_bc") : QStringLiteral("qevrep_site"),
                            broadcast ? QStringLiteral("Műsorszóró állomás adatlap") : QStringLiteral("Állomás adatlap"),
                            QStringLiteral("siteid"), true);
    // A fresh list on each call, so the fields added below do not reach the safety-distance sheet.
    QList<column> head = station_codes();
    // eov is a single field under a caption for two coordinates, so the X and the Y have to arrive
    // already joined.
    head += {{QStringLiteral("Szolgálat:"), QStringLiteral("szolgalat")},
             {QStringLiteral("EOV X / Y:"), QStringLiteral("eov")},
             {QStringLiteral("Tengerszint feletti mag. [m]:"), QStringLiteral("tfmag")},
             {QStringLiteral("Átlagos heff [m]:"), QStringLiteral("heffatlag")},
             {QStringLiteral("Berendezés:"), QStringLiteral("berendezes")},
             {QStringLiteral("Térdiverziti:"), QStringLiteral("div_space")}};
    // Must happen before head is handed to fields_band below. Broadcast rows can do without
    // telephely_nev.
    if (!broadcast)
        head.append({QStringLiteral("Telephely tulajdonosa:"), QStringLiteral("telephely_nev")});
    l.add(report::fields_band(band_kind::group_header, head));
    // Both memos sit in the group header, since they describe the station as a whole and not the
    // cells listed under it.
    l.add(report::memo_band(band_kind::group_header, QStringLiteral("Effektív antennamagasságok [m]"),
                            QStringLiteral("sheff")));
    l.add(report::memo_band(band_kind::group_header, QStringLiteral("Kapcsolódó állomások"),
                            QStringLiteral("skapcsolat")));
    l.add(report::text_band(band_kind::group_header, QStringLiteral("Cellák és frekvenciák")));
    // The station's rows are its cells and frequencies. savsz is in Hz here but in kHz on the
    // equipment sheet, so the same field name needs a different unit for each layout. The widths
    // add up to 10.5, or 13.1 with the two broadcast columns.
    QList<column> cols{{QStringLiteral("Cella"), QStringLiteral("cellanev"), 1.2},
                       {QStringLiteral("Antenna"), QStringLiteral("antenna"), 1.8},
                       num(QStringLiteral("Ant. mag. [m]"), QStringLiteral("hant"), 0.8),
                       num(QStringLiteral("Azimut [°]"), QStringLiteral("azimut"), 0.8),
                       {QStringLiteral("Pol."), QStringLiteral("polar"), 0.5},
                       num(QStringLiteral("ERP [dBW]"), QStringLiteral("erp"), 0.8),
                       num(QStringLiteral("Adófr. [MHz]"), QStringLiteral("afr"), 1.2),
                       num(QStringLiteral("Vevőfr. [MHz]"), QStringLiteral("vfr"), 1.2),
                       num(QStringLiteral("Tx/Rx sávsz. [Hz]"), QStringLiteral("savsz"), 1.2),
                       {QStringLiteral("Csatorna"), QStringLiteral("csatnev"), 1.0}};
    // Appended at the end, so the columns before them keep their places in both variants. prg_nev
    // and prg_partner are needed in the rows of the broadcast sheet alone.
    if (broadcast) {
        cols.append({QStringLiteral("Műsor"), QStringLiteral("prg_nev"), 1.2});
        cols.append({QStringLiteral("Műsorszolgáltató"), QStringLiteral("prg_partner"), 1.4});
    }
    l.add(report::table_band(cols));
    return l;
}

// The data of the antenna stand in the group header and each row of the group is one pattern, so
// an antenna with three patterns has one head and three detail blocks.
report::layout qevrep_antenna()
{
    report::layout l = make(QStringLiteral("qevrep_antenna"), QStringLiteral("Antenna adatlap"), QStringLiteral("antid"), true);
    // nysz and vakod each hold a horizontal and a vertical value in one field, in the order the
    // caption gives.
    l.add(report::fields_band(band_kind::group_header,
                              {{QStringLiteral("Név:"), QStringLiteral("nev")},
                               {QStringLiteral("Típus:"), QStringLiteral("tipus")},
                               {QStringLiteral("Variáns:"), QStringLiteral("varians")},
                               {QStringLiteral("Gyártó:"), QStringLiteral("gyarto")},
                               {QStringLiteral("Jellege:"), QStringLiteral("antjellege")},
                               {QStringLiteral("Irányított:"), QStringLiteral("iranyitott")},
                               {QStringLiteral("Polarizáció:"), QStringLiteral("polar")},
                               {QStringLiteral("Nyereség:"), QStringLiteral("nyereseg")},
                               {QStringLiteral("Nyalábszélesség vízsz./függ. [°]:"), QStringLiteral("nysz")},
                               {QStringLiteral("Eleváció [°]:"), QStringLiteral("elevacio")},
                               {QStringLiteral("Frekvenciasáv [MHz]:"), QStringLiteral("frek")},
                               {QStringLiteral("Előre-hátra viszony [dB]:"), QStringLiteral("ehviszony")},
                               {QStringLiteral("Bécsi kód vízsz./függ.:"), QStringLiteral("vakod")},
                               {QStringLiteral("Antenna azonosító:"), QStringLiteral("antid")}}));
    // These fields and the memo after them are detail bands, so each pattern shows its own kind
    // and identifier next to its points.
    l.add(report::fields_band(band_kind::detail, {{QStringLiteral("Karakterisztika:"), QStringLiteral("slots")},
                                                  {QStringLiteral("Azonosító:"), QStringLiteral("irkarid")}}));
    // The caption names direction first and attenuation second, the order of the two lines in a
    // block of pattern_points_text. If one is turned round, the other has to follow.
    l.add(report::memo_band(band_kind::detail, QStringLiteral("Iránykarakterisztika pontjai (irány [°], csillapítás [dB])"),
                            QStringLiteral("pontok")));
    return l;
}

// Grouped by berid, yet without a group header: all the bands are detail bands. The layout
// therefore expects one row per piece of equipment, as a second row with the same berid would
// repeat the whole sheet.
report::layout qevrep_berendezes()
{
    report::layout l =
        make(QStringLiteral("qevrep_berendezes"), QStringLiteral("Berendezés adatlap"), QStringLiteral("berid"), true);
    // Several fields join more than one value under a caption with slashes: savsz and pado hold
    // two, reclev three. The row must give them as finished text in the caption's order.
    l.add(report::fields_band(band_kind::detail,
                              {{QStringLiteral("Típus:"), QStringLiteral("tipus")},
                               {QStringLiteral("Név:"), QStringLiteral("nev")},
                               {QStringLiteral("Azonosító:"), QStringLiteral("azonosito")},
                               {QStringLiteral("Modellnév:"), QStringLiteral("modellnev")},
                               {QStringLiteral("Gyártó:"), QStringLiteral("gyarto")},
                               {QStringLiteral("Rendeltetés:"), QStringLiteral("rendeltetes")},
                               {QStringLiteral("Frekvenciasáv:"), QStringLiteral("frsav")},
                               {QStringLiteral("Frekvenciatartomány [MHz]:"), QStringLiteral("frtartomany")},
                               {QStringLiteral("Modulációtípus:"), QStringLiteral("modtipusa")},
                               {QStringLiteral("Analóg / digitális:"), QStringLiteral("analog")},
                               {QStringLiteral("Tx adásmód:"), QStringLiteral("txadasmod")},
                               {QStringLiteral("Tx / Rx sávszélesség [kHz]:"), QStringLiteral("savsz")},
                               {QStringLiteral("Adóteljesítmény max./alap. [dBW]:"), QStringLiteral("pado")},
                               {QStringLiteral("Átviteli sebesség:"), QStringLiteral("atvsebesseg")},
                               {QStringLiteral("Vevővédelem [dB]:"), QStringLiteral("rxvedelem")},
                               {QStringLiteral("Zajtényező [dB]:"), QStringLiteral("rxzajtenyezo")},
                               {QStringLiteral("Érzékenység BER 10-6/10-3/min. [dBW]:"), QStringLiteral("reclev")},
                               {QStringLiteral("Rádióeng. okiratszám:"), QStringLiteral("radregokiratszam")},
                               {QStringLiteral("Alapértelmezett antenna:"), QStringLiteral("antenna")},
                               {QStringLiteral("Berendezés azonosító:"), QStringLiteral("berid")}}));
    // The curves of the transmitter and the receiver are separate fields. The caption's order,
    // offset in Hz and then attenuation in dB, is that of the line pairs from
    // get_char_szurokarakterisztika.
    l.add(report::memo_band(band_kind::detail, QStringLiteral("Adó szűrőkarakterisztika (Hz, dB)"),
                            QStringLiteral("szurokartx")));
    l.add(report::memo_band(band_kind::detail, QStringLiteral("Vevő szűrőkarakterisztika (Hz, dB)"),
                            QStringLiteral("szurokarrx")));
    return l;
}

// The one layout that has a group field but leaves page_per_group false: the cells are gathered
// under their station, and a new station does not ask for a new page.
report::layout qevrep_egeszsegugyitavolsag()
{
    report::layout l = make(QStringLiteral("qevrep_egeszsegugyitavolsag"),
                            QStringLiteral("Egészségügyi biztonsági távolságok"), QStringLiteral("siteid"), false);
    l.add(report::fields_band(band_kind::group_header, station_codes()));
    // The power, azimuth and frequency shown here have their counterparts in safety_cell, so the
    // reader can see what the distances below were worked out from.
    l.add(report::fields_band(band_kind::detail, {{QStringLiteral("Cella:"), QStringLiteral("cellanev")},
                                                  {QStringLiteral("Antenna:"), QStringLiteral("antenna")},
                                                  {QStringLiteral("ERP [dBW]:"), QStringLiteral("erp")},
                                                  {QStringLiteral("Azimut [°]:"), QStringLiteral("azimut")},
                                                  {QStringLiteral("Adófrekvencia [MHz]:"), QStringLiteral("afr")},
                                                  {QStringLiteral("Cella azonosító:"), QStringLiteral("cellaid")}}));
    // A memo and not a plain field, because the text can be a grid of many lines: with eight
    // pattern points fill_tmprep_eutavolsag gives a head and three lines.
    l.add(report::memo_band(band_kind::detail, QStringLiteral("Egészségügyi határérték távolsága"),
                            QStringLiteral("eutavolsag")));
    return l;
}

// A plain list: no group field and no group_header bands, so the partner, network and station
// stand in columns and are repeated in each row. The widths add up to 12.0.
report::layout qevrep_umtsdijtabla()
{
    report::layout l =
        make(QStringLiteral("qevrep_umtsdijtabla"), QStringLiteral("UMTS díj összesítő táblázat"), QString(), false);
    l.add(report::table_band({{QStringLiteral("Partnerkód"), QStringLiteral("partnerkod"), 0.8},
                              {QStringLiteral("Partner"), QStringLiteral("tulaj_nev"), 1.8},
                              {QStringLiteral("Hálózatkód"), QStringLiteral("halozatkod"), 1.3},
                              {QStringLiteral("Okiratszám"), QStringLiteral("okiratszam"), 1.1},
                              {QStringLiteral("Állomás"), QStringLiteral("allomas"), 1.5},
                              {QStringLiteral("Berendezés"), QStringLiteral("berendezes"), 1.3},
                              {QStringLiteral("Cella"), QStringLiteral("cellanev"), 0.9},
                              num(QStringLiteral("Adófr. [MHz]"), QStringLiteral("afr"), 1.1),
                              num(QStringLiteral("Vevőfr. [MHz]"), QStringLiteral("vfr"), 1.1),
                              num(QStringLiteral("Tx/Rx sávsz. [Hz]"), QStringLiteral("savsz"), 1.1)}));
    return l;
}

// Also a plain list, one line per row. It shares field names such as berendezes, antenna and erp
// with the station sheet, but its address is the town alone, from varos, where the station sheet
// prints cim. The widths add up to 11.5.
report::layout qevrep_sitelist()
{
    report::layout l = make(QStringLiteral("qevrep_sitelist"), QStringLiteral("Gyors állomás lista"), QString(), false);
    l.add(report::table_band({{QStringLiteral("Partnerkód"), QStringLiteral("partnerkod"), 0.8},
                              {QStringLiteral("Hálózatkód"), QStringLiteral("halozatkod"), 1.3},
                              {QStringLiteral("Okiratszám"), QStringLiteral("okiratszam"), 1.1},
                              {QStringLiteral("Ákód"), QStringLiteral("allomaskod"), 0.5},
                              {QStringLiteral("Állomásnév"), QStringLiteral("allomasnev"), 1.5},
                              {QStringLiteral("Település"), QStringLiteral("varos"), 1.1},
                              {QStringLiteral("Berendezés"), QStringLiteral("berendezes"), 1.3},
                              {QStringLiteral("Antenna"), QStringLiteral("antenna"), 1.2},
                              num(QStringLiteral("ERP [dBW]"), QStringLiteral("erp"), 0.7),
                              num(QStringLiteral("Adófr. [MHz]"), QStringLiteral("afr"), 1.0),
                              num(QStringLiteral("Vevőfr. [MHz]"), QStringLiteral("vfr"), 1.0)}));
    return l;
}

}  // namespace qaltin::station
