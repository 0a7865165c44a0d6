/*
 * Describes the boxes of the VHF/UHF window's pages as static lists and looks up captions in them.
 * A list is built on the first call of its function and stays until the program ends, so
 * references and pointers into it remain valid. An entry begins as a positional initialiser, and
 * small wrapper functions set the members further back in the struct. Some entries name a function
 * from urh_pages, which ties the box to its entry rule. Caption lookups go by table and property
 * through entry_of first, then fall back to other_labels.
 */
#include "oldreg/urh/urh_page_fields.h"

#include "oldreg/reports/datasheet.h"
#include "oldreg/urh/urh_pages.h"

namespace qaltin::oldreg {

namespace {

using fs = field_entry;

// The wrappers take the entry by value and return the changed copy, so they can be nested around
// an initialiser. This one sets the check whose bool result may hold the focus; the `leave` member
// returns nothing and so cannot refuse.
field_entry checked(field_entry s, bool (*check)(urh_karbantarto&))
{
    s.check = check;
    return s;
}

// Lets a right click store "none" in the box. A plain 0 would not do for an ERP, since
// average_erp_watts counts 0 as one watt.
field_entry right_none(field_entry s)
{
    s.right_none = true;
    return s;
}

// Four repeaters stand side by side: their long texts show 20 characters and scroll in the box,
// so that the page fits the screen.
field_entry narrow(field_entry s)
{
    s.shown = 20;
    return s;
}

// Changes the place of the box and leaves `shown` at 0, so the whole text is visible; narrow is
// the opposite case.
field_entry long_text(field_entry s)
{
    s.own_row = true;
    return s;
}

// urh_field_caption prefers this text, while urh_page_label keeps to the page's caption. The
// pointer is stored as it is, so the text must outlive the list; the callers pass string literals.
field_entry alone(field_entry s, const char* caption)
{
    s.alone = caption;
    return s;
}

// The action is a name, not a function. Where rows repeat, the row's number is part of it, as in
// "heff2" or "coord5", so the receiver can tell which direction was clicked.
field_entry clicked(field_entry s, const char* action)
{
    s.action = action;
    return s;
}

// Useful where the page caption is ambiguous: both filters have a box captioned "rsz.:", and the
// status text tells the two apart.
field_entry status(field_entry s, const char* text)
{
    s.status = text;
    return s;
}

// Opens a table row. The row_cell entries that belong to it must follow directly in the list,
// because the entries hold no row number.
field_entry row_start(field_entry s)
{
    s.table_cell = fs::row_start;
    return s;
}

// Continues the row opened by the nearest row_start before it. The heff and ERP boxes of the main
// directions are marked so.
field_entry row_cell(field_entry s)
{
    s.table_cell = fs::row_cell;
    return s;
}

// `check` is a plain function pointer and cannot carry the repeater's number, so number and kind
// are template arguments and each pair gets a function of its own. The property name is built from
// them: n = 2 with kind 'e' gives "fbekod2". The widths 4 and 3 must agree with those in
// QALTIN_REPEATER.
template <int n, char kind>
bool repeater_code(urh_karbantarto& w)
{
    return leave_repeater_code(w, QStringLiteral("fb%1kod%2").arg(QLatin1Char(kind)).arg(n), kind == 'e' ? 4 : 3);
}

}  // namespace

// The partner code is the one field here with an entry rule, as it is the key that leave_pekod
// searches by or marks as changed. The other fields are stored as typed.
const QList<field_entry>& urh_partner_fields()
{
    // The initialisers are positional: caption, name, property, width, kind, decimals, leave,
    // pick, grouped. To give a later member, the ones before it must be written out too, hence the
    // `0, nullptr` fillers. Name and property may differ in case, and lookups go by the property.
    static const QList<field_entry> fields = {
        {"Eng.kód:", "PEKOD", "pekod", 4, fs::text, 0, leave_pekod, "PAR_PEKOD"},
        {"Név_1:", "NEV1", "nev1", 40, fs::text, 0, nullptr, "PAR_NEV"},
        {"Név_2:", "NEV2", "nev2", 40},
        {"Levélcím, ir.szám:", "LEV_IR", "lev_ir", 4},
        {"Pf:", "LEV_PF", "lev_pf", 5},
        {"Levélcím, város:", "LEV_HELY", "lev_hely", 30},
        {"Telephely, ir.szám:", "TEL_IR", "tel_ir", 4},
        {"Telephely, város:", "TEL_HELY", "tel_hely", 30},
        {"Telephely, utca:", "TEL_UT", "tel_ut", 30},
        {"Telephely, hsz.:", "TEL_HSZ", "tel_hsz", 20},
        {"Bankszámlaszám:", "BANK_SZLA", "bank_szla", 20},
        {"Főkönyvszám: ", "FK_SZAM", "fk_szam", 8},
        {"Adó / KSH szám:", "kshszam", "kshszam", 13},
        {"Belső megj.: ", "P_BMEGJ", "p_bmegj", 50},
        {"Külső megj.: ", "P_KMEGJ", "p_kmegj", 50},
    };
    return fields;
}

// The three key fields, partner code, document number and network code, have separate leave
// functions but work on one common licence key. Partner and network code list in the same order,
// "HAL_EHSZ", because they are the leading parts of that key.
const QList<field_entry>& urh_licence_fields()
{
    // Entries whose page caption means little by itself, such as "---" or "területe:", are wrapped
    // in alone so that a datasheet can still name the value. For a number the width counts integer
    // digits, so the bandwidth with 8 and 1 takes eight digits and one decimal.
    static const QList<field_entry> fields = {
        {"Engedélyeskód:", "EEKOD", "eekod", 4, fs::text, 0, leave_eekod, "HAL_EHSZ"},
        {"Okiratszám:", "EESZAM", "eeszam", 14, fs::upper, 0, leave_eeszam, "HAL_EESZAM"},
        {"Hálózatkód:", "EHKOD", "ehkod", 3, fs::text, 0, leave_ehkod, "HAL_EHSZ"},
        {"Előzmény:", "ELOZMENY", "elozmeny", 14, fs::upper},
        {"Érvényesség:", "ERVIDO", "ervido", 10, fs::date},
        {"Típus:", "ETIPUS", "etipus", 1, fs::upper, 0, leave_etipus},
        {"Sorszám:", "ESORSZAM", "esorszam", 5, fs::number, 0, nullptr, nullptr, true},
        {"Hál. jellegkód:", "HALJEL", "haljel", 4},
        alone({"Szövegesen:", "HALJEL_SZ", "haljel_sz", 25}, "Hál. jelleg szövegesen"),
        {"Fizető eng.kód:", "FIZ_EKOD", "fiz_ekod", 4, fs::text, 0, leave_fiz_ekod},
        {"Hívónév:", "HIVONEV", "hivonev", 12},
        {"Ant.polarizáció:", "ANTPOL", "antpol", 1, fs::upper, 0, leave_antpol},
        {"Felhasz. kat.:", "FELHASZKAT", "felhaszkat", 2, fs::upper},
        {"Védelmikód:", "VEDELMIKOD", "vedelmikod", 1},
        {"Szolgálat jellege:", "SZOLGJEL", "szolgjel", 2, fs::upper},
        {"Adásmód:", "ADASMOD", "adasmod", 9, fs::upper},
        {"Sávszélesség:", "FELH_SAVSZ", "felh_savsz", 8, fs::number, 1},
        alone({"Éves üzemidő:", "UITOL", "uitol", 4}, "Éves üzemidő -tól"),
        alone({"---", "UIIG", "uiig", 4}, "Éves üzemidő -ig"),
        {"Hívómű:", "HIVOMU", "hivomu", 1, fs::number},
        {"Kapcsolódás más vezetékes hálózathoz: ", "KAP_VHAL", "kap_vhal", 6},
        {"Kapcsolódás más vez.nélküli hálózathoz: ", "KAP_VNHAL", "kap_vnhal", 6},
        {"Felhasználás célja:", "FELH_CEL", "felh_cel", 2, fs::number},
        alone({"területe:", "FELH_TER", "felh_ter", 2, fs::number}, "Felhasználás területe"),
        {"Trönkszám:", "FELH_TRONK", "felh_tronk", 3, fs::number},
        {"Mozgáskörzet sug.:", "MOZG_KOR", "mozg_kor", 3, fs::number},
        alone({"Középpontja (X,Y):", "MOZG_EOVX", "mozg_eovx", 6, fs::number}, "Mozgáskörzet középpontja X"),
        alone({"", "MOZG_EOVY", "mozg_eovy", 6, fs::number}, "Mozgáskörzet középpontja Y"),
        {"Üzemeltető:", "uzemelteto", "uzemelteto", 50},
        {"Belső megj.:", "E_BMEGJ", "e_bmegj", 50},
        {"Külső megj.:", "E_KMEGJ", "e_kmegj", 50},
    };
    return fields;
}

// The station code is the one key field given through checked, since leave_aakod can refuse a
// code. The power, filter loss, cable loss and gain boxes share leave_loss, which recomputes the
// ERP. The total transmit loss has leave_aagcsill instead, which works from that total directly.
const QList<field_entry>& urh_station_fields()
{
    // Reading order matters here. X and Y are neighbours because the Y box relies on the caption
    // beside it, and the three main directions come as a row_start followed by two row_cell
    // entries.
    static const QList<field_entry> fields = {
        {"Eng. kód:", "AEKOD", "aekod", 4, fs::text, 0, leave_aekod, "ALL_EHA"},
        {"Okiratszám:", "AESZAM", "aeszam", 14, fs::upper, 0, leave_aeszam, "ALL_EHSZA"},
        {"Hálózatkód:", "AHKOD", "ahkod", 3, fs::text, 0, leave_ahkod, "ALL_EHA"},
        checked({"Állomáskód:", "AAKOD", "aakod", 3, fs::text, 0, nullptr, "ALL_EHA"}, leave_aakod),
        {"Áll. osztálya:", "ALLOSZT", "alloszt", 2, fs::upper},
        {"Darabszám:", "DBSZAM", "dbszam", 5, fs::number, 0, nullptr, nullptr, true},
        {"Város:", "VAROS", "varos", 30},
        {"Utca:", "UTCA", "utca", 25},
        {"Házszám:", "HSZ", "hsz", 12},
        clicked(alone({"Eov  X / Y:", "EOVX", "eovx", 6, fs::number}, "Eov X"), "eov"),
        alone({"", "EOVY", "eovy", 6, fs::number}, "Eov Y"),
        {"Ber. jellege:", "BERJELLEGE", "berjellege", 1, fs::upper},
        {"Ber. típusa:", "bertip", "bertip", 18, fs::upper},
        {"P_adó:", "pado", "pado", 3, fs::number, 1, leave_loss},
        {"Tej.erősítő:", "perotip", "perotip", 18, fs::upper},
        right_none({"P_telj.er.:", "perop", "perop", 3, fs::number, 1}),
        status({"Duplexszűrő:", "dsztip", "dsztip", 11, fs::upper}, "Duplexszűrő típusa"),
        status(alone({"rsz.:", "dszrajzsz", "dszrajzsz", 12}, "Duplexszűrő rsz."), "Duplexszűrő rajzszáma"),
        alone({"csillap.:", "dszcsill", "dszcsill", 2, fs::number, 1, leave_loss}, "Duplexszűrő csillap."),
        status({"Sávszűrő:", "ssztip", "ssztip", 11, fs::upper}, "Sávszűrő típusa"),
        status(alone({"rsz.:", "sszrajzsz", "sszrajzsz", 12}, "Sávszűrő rsz."), "Sávszűrő rajzszáma"),
        alone({"csillap.:", "sszcsill", "sszcsill", 2, fs::number, 1, leave_loss}, "Sávszűrő csillap."),
        alone({"Összes csillapítás  Adóági:", "AAGCSILL", "aagcsill", 3, fs::number, 1, leave_aagcsill},
            "Összes csillapítás adóági"),
        alone({"Vevőági:", "VAGCSILL", "vagcsill", 3, fs::number, 1}, "Összes csillapítás vevőági"),
        {"Ant.kábelcsill.:", "antkcsill", "antkcsill", 2, fs::number, 1, leave_loss},
        clicked({"Ant. típusa:", "anttip", "anttip", 12, fs::upper}, "antenna"),
        {"Iránykar.: ", "antikar", "antikar", 2, fs::upper},
        alone({"G=", "antg", "antg", 2, fs::number, 1, leave_loss}, "Ant. nyereség G"),
        {"Összeköttetés távolsága:", "OKTAV", "oktav", 3, fs::number, 1},
        clicked({"Telephely magassága:", "TFMAG", "tfmag", 4, fs::number}, "tfmag"),
        {"Ant. magasság:", "ANTMAG", "antmag", 3, fs::number, 1},
        row_start(clicked(alone({"I.", "FOIR1", "foir1", 3, fs::number}, "I. főirány"), "heff1")),
        row_cell(alone({"heff", "FOHEFF1", "foheff1", 3, fs::number}, "I. főirány heff")),
        row_cell(right_none(alone({"ERP", "FOERP1", "foerp1", 3, fs::number, 1}, "I. főirány ERP"))),
        row_start(clicked(alone({"II.", "FOIR2", "foir2", 3, fs::number}, "II. főirány"), "heff2")),
        row_cell(alone({"heff", "FOHEFF2", "foheff2", 3, fs::number}, "II. főirány heff")),
        row_cell(right_none(alone({"ERP", "FOERP2", "foerp2", 3, fs::number, 1}, "II. főirány ERP"))),
        row_start(clicked(alone({"III.", "FOIR3", "foir3", 3, fs::number}, "III. főirány"), "heff3")),
        row_cell(alone({"heff", "FOHEFF3", "foheff3", 3, fs::number}, "III. főirány heff")),
        row_cell(right_none(alone({"ERP", "FOERP3", "foerp3", 3, fs::number, 1}, "III. főirány ERP"))),
        long_text({"Belső megj.:", "a_bmegj", "a_bmegj", 50}),
        long_text({"Külső megj.:", "a_kmegj", "a_kmegj", 50}),
    };
    return fields;
}

// These fields belong to the same station record as the first page, so entry_of searches both
// lists for the table "urhall". None of them has a leave function, so leaving a box here starts no
// search or key change.
const QList<field_entry>& urh_second_station_fields()
{
    static const QList<field_entry> fields = {
        {"Ber.kód:", "berkod", "berkod", 4},
        {"Ant.kód:", "antkod", "antkod", 4},
        {"Szűrőkód:", "szurkod", "szurkod", 4},
        {"Csatl. más hálózathoz:", "mashcsat", "mashcsat", 12},
        alone({"közcélú:", "kozcs", "kozcs", 1}, "Közcélú csatl."),
        alone({"csatl. típusa:", "kozcs_tip", "kozcs_tip", 1}, "Közcélú csatl. típusa"),
        alone({"nem közcélú:", "nkozcs", "nkozcs", 1}, "Nem közcélú csatl."),
        alone({"csatl. típusa:", "nkozcs_tip", "nkozcs_tip", 1}, "Nem közcélú csatl. típusa"),
        {"Üzembehelyezés ideje:", "uhido", "uhido", 10, fs::date},
        alone({"Éves üzemidő: -tól", "evi_ui_tol", "evi_ui_tol", 4}, "Éves üzemidő -tól"),
        alone({"-ig", "evi_ui_ig", "evi_ui_ig", 4}, "Éves üzemidő -ig"),
        {"Egyéni hívószám :", "ehivoszam", "ehivoszam", 4},
    };
    return fields;
}

// Expands to the four entries of one coordination row. `#n` turns the number into text that joins
// the literals beside it, so n = 3 gives the properties "sz3", "szir3", "szheff3" and "szerp3" and
// the action "coord3". `label` must be a string literal for the same reason.
#define QALTIN_COORDINATION(n, label)                                                                                  \
    clicked(alone({label, "sz" #n, "sz" #n, 1, fs::upper}, label " koord."), "coord" #n),                       \
        alone({"Irány", "szir" #n, "szir" #n, 3, fs::number}, label " koord. irány"),                          \
        alone({"Heff", "szheff" #n, "szheff" #n, 3, fs::number}, label " koord. heff"),                         \
        right_none(alone({"ERP", "szerp" #n, "szerp" #n, 3, fs::number, 1}, label " koord. ERP"))

// Five expansions of four entries give 20 fields, row after row. A grid that fills by columns has
// to pass them through urh_by_columns with 4 per row.
const QList<field_entry>& urh_coordination_fields()
{
    // The numbers 1 to 5 become part of the property names, while the Roman labels are for
    // display. Both must be kept in step when a row is changed.
    static const QList<field_entry> fields = {QALTIN_COORDINATION(1, "I."), QALTIN_COORDINATION(2, "II."),
        QALTIN_COORDINATION(3, "III."), QALTIN_COORDINATION(4, "IV."), QALTIN_COORDINATION(5, "V.")};
    return fields;
}
#undef QALTIN_COORDINATION

// The boxes stand in label order: "2:" is the second call name.
const QList<field_entry>& urh_call_name_fields()
{
    // None of the four has an entry rule. The bare captions "1:" to "4:" say nothing away from the
    // page, hence the full names through alone.
    static const QList<field_entry> fields
        = {alone({"1:", "hivo1", "hivo1", 5}, "Hívónév 1"), alone({"2:", "hivo2", "hivo2", 5}, "Hívónév 2"),
              alone({"3:", "hivo3", "hivo3", 5}, "Hívónév 3"), alone({"4:", "hivo4", "hivo4", 5}, "Hívónév 4")};
    return fields;
}

// Owner and site take the widths they are stored in.
#define QALTIN_REPEATER(n)                                                                                             \
    narrow(alone({"Tulajdonos:", "fbtulaj" #n, "fbtulaj" #n, 48}, #n ". átjátszó tulajdonosa")),                     \
        narrow(alone({"Telephely:", "fbth" #n, "fbth" #n, 30}, #n ". átjátszó telephelye")),                         \
        alone({"X / Y:", "fbeovx" #n, "fbeovx" #n, 6, fs::number}, #n ". átjátszó X"),                               \
        alone({"", "fbeovy" #n, "fbeovy" #n, 6, fs::number}, #n ". átjátszó Y"),                                     \
        checked(alone({"Ek:", "fbekod" #n, "fbekod" #n, 4}, #n ". átjátszó Ek"), repeater_code<n, 'e'>),             \
        checked(alone({"Hk:", "fbhkod" #n, "fbhkod" #n, 3}, #n ". átjátszó Hk"), repeater_code<n, 'h'>),             \
        checked(alone({"Ák:", "fbakod" #n, "fbakod" #n, 3}, #n ". átjátszó Ák"), repeater_code<n, 'a'>)

// A repeater a column.
const QList<field_entry>& urh_repeater_fields()
{
    // Each expansion gives seven entries, which must equal `repeater_field_count`: code that
    // splits this list into repeaters counts on 7 × 4 = 28 entries in this order.
    static const QList<field_entry> fields
        = {QALTIN_REPEATER(1), QALTIN_REPEATER(2), QALTIN_REPEATER(3), QALTIN_REPEATER(4)};
    return fields;
}
#undef QALTIN_REPEATER

// One bearing with its effective height and ERP. The number serves as the row's caption and as the
// end of the property names, so n = 12 gives "ir12", "heff12" and "erp12". average_heff and
// average_erp_watts read the same numbered properties.
#define QALTIN_TOWER(n)                                                                                                \
    alone({#n ".", "ir" #n, "ir" #n, 3, fs::number}, #n ". irány"),                                                  \
        alone({"Heff [m]", "heff" #n, "heff" #n, 3, fs::number}, #n ". irány Heff [m]"),                             \
        right_none(alone({"ERP [dBW]", "erp" #n, "erp" #n, 3, fs::number, 1}, #n ". irány ERP [dBW]"))

// Twelve expansions of three entries make 36 fields in row order. The numbers run from 1 to 12,
// the range that the averaging loops in urh_pages go through.
const QList<field_entry>& urh_tower_fields()
{
    static const QList<field_entry> fields
        = {QALTIN_TOWER(1), QALTIN_TOWER(2), QALTIN_TOWER(3), QALTIN_TOWER(4), QALTIN_TOWER(5), QALTIN_TOWER(6),
              QALTIN_TOWER(7), QALTIN_TOWER(8), QALTIN_TOWER(9), QALTIN_TOWER(10), QALTIN_TOWER(11), QALTIN_TOWER(12)};
    return fields;
}
#undef QALTIN_TOWER

// A list of one entry, kept apart from the bearings because it would break their pattern of three
// per row. entry_of searches it after the tower list.
const QList<field_entry>& urh_elevation_fields()
{
    static const QList<field_entry> fields = {{"Eleváció: ", "elevacio", "elevacio", 3, fs::number, 1}};
    return fields;
}

// Transposes a list given by rows. With the 20 coordination fields and 4 per row there are 5 rows,
// and the result takes the indexes 0, 4, 8, 12, 16, then 1, 5, 9 and so on.
QList<field_entry> urh_by_columns(const QList<field_entry>& rows, int per_row)
{
    // Integer division counts full rows only, so entries that do not fill a last row are left out
    // of the result. `per_row` must not be 0.
    const int row_count = int(rows.size()) / per_row;
    QList<field_entry> columns;
    // The column is the outer loop; swapping the two loops would give back the order of the input.
    for (int c = 0; c < per_row; ++c)
        for (int r = 0; r < row_count; ++r)
            columns.append(rows[r * per_row + c]);
    return columns;
}

namespace {

// The window's fields that are no text box: the station page's tick and id, the frequency
// editor's columns (the channel name's of the channel-name table).
struct other_label {
    const char* table;
    const char* field;
    const char* caption;
};
// Searched after the page lists, so a field that stands in one of those takes its caption from
// there. The channel name is listed under its own table, "csatornanev", and is not found under
// "urhfr".
const other_label other_labels[] = {
    {"urhall", "besugarzo", "Besugárzó :"},
    {"urhall", "allomasid", "Áll_ID:"},
    {"urhfr", "afr", "Adófreki"},
    {"urhfr", "vfr", "Vevőfreki"},
    {"urhfr", "frhj", "Jelleg"},
    {"csatornanev", "csatnev", "Csatorna"},
};

// Finds the entry that describes a table's field. It compares with `property`, not `name`, and the
// comparison is case-sensitive: "pekod" is found, "PEKOD" is not. The returned pointer refers to a
// static list and needs no release.
const field_entry* entry_of(const QString& table, const QString& field)
{
    // Holds pointers to the lists, so choosing among them copies no entries. For a table without a
    // page list it stays empty and the search ends in nullptr.
    QList<const QList<field_entry>*> lists;
    if (table == u"urhpar")
        lists = {&urh_partner_fields()};
    else if (table == u"urhhal")
        lists = {&urh_licence_fields()};
    else if (table == u"urhall")
        lists = {&urh_station_fields(), &urh_second_station_fields(), &urh_coordination_fields(),
            &urh_call_name_fields(), &urh_repeater_fields()};
    else if (table == u"urhtor")
        lists = {&urh_tower_fields(), &urh_elevation_fields()};
    // The lists are searched in the order given above and the first match wins, so a property
    // should stand in one list of its table only.
    for (const QList<field_entry>* list : lists)
        for (const field_entry& e : *list)
            if (field == QLatin1String(e.property))
                return &e;
    // The normal answer for fields such as "besugarzo" or "afr", which the callers then look for
    // in other_labels.
    return nullptr;
}

}  // namespace

// Gives the caption as it stands on the page, colon included. The second filter's drawing number
// is "rsz.:" here, while urh_field_caption starts from "Sávszűrő rsz.".
QString urh_page_label(const QString& table, const QString& field)
{
    // Captions hold accented letters and so are decoded as UTF-8; table and property names are
    // plain ASCII, for which the Latin-1 comparison is enough.
    if (const field_entry* e = entry_of(table, field))
        return QString::fromUtf8(e->caption);
    for (const other_label& o : other_labels)
        if (table == QLatin1String(o.table) && field == QLatin1String(o.field))
            return QString::fromUtf8(o.caption);
    return QString();
}

// For an entry already at hand, without a lookup. The full name is taken where one is set, else
// the page's caption, and caption_alone trims either one.
QString urh_field_caption(const field_entry& entry)
{
    return caption_alone(QString::fromUtf8(entry.alone ? entry.alone : entry.caption));
}

// Same result for a field known by its names. The entry is looked up here, not through
// urh_page_label, because that would give the page's caption and lose the `alone` text.
QString urh_field_caption(const QString& table, const QString& field)
{
    if (const field_entry* e = entry_of(table, field))
        return urh_field_caption(*e);
    // Reached when no page list has the field, so urh_page_label can only answer from
    // other_labels, whose captions have no separate full form.
    return caption_alone(urh_page_label(table, field));
}

}  // namespace qaltin::oldreg
