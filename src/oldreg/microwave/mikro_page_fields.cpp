/*
 * Describes the boxes of the microwave pages as data, one list for each page and two for the
 * station table. An entry ties a caption to a table field and, where needed, to a code box and a
 * pick list. Each list is built at the first call and then shared by reference, so callers may
 * keep pointers into it. The caption functions at the end search the same lists, which keeps the
 * names used in messages equal to those on the pages.
 */
#include "oldreg/microwave/mikro_page_fields.h"

#include "oldreg/microwave/mikro_pages.h"
#include "oldreg/reports/datasheet.h"

namespace qaltin::oldreg {

namespace {

// The entries hold the code box as a plain number, hence the casts. An entry that is no code box
// but needs a later member passes -1 in this place.
const int p_ekod = int(mikro_code_box::partner_ekod), h_ekod = int(mikro_code_box::halozat_ekod),
          h_hkod = int(mikro_code_box::halozat_hkod), a_ekod = int(mikro_code_box::allomas_ekod),
          a_hkod = int(mikro_code_box::allomas_hkod), a_akod = int(mikro_code_box::allomas_akod);

// Gives an entry a second name for use away from its page, where the printed caption would be
// empty or ambiguous. Only the pointer is stored, so the caption must be a literal or something
// else that lives as long as the list.
mikro_field alone(mikro_field f, const char* caption)
{
    f.alone = caption;
    return f;
}

}  // namespace

const QList<mikro_field>& mikro_partner_fields()
{
    // "Helység : " stands here twice, for the postal and the site address. On the page the
    // neighbouring boxes tell them apart; in a message only the separate names do.
    static const QList<mikro_field> fields = {
        {"Engedélyeskód : ", "ekod", 4, 't', nullptr, p_ekod, "MIKRO_PAR_EKOD"},
        {"Engedélyes neve : ", "nev", 40, 't', nullptr, -1, "MIKRO_PAR_NEV"},
        {"Levelezési cím : ", "lev_ir", 4, 'n'},
        {"Pf. : ", "lev_pf", 4, 'n'},
        alone({"Helység : ", "lev_hely", 30}, "Levelezési cím helysége"),
        {"Telephely címe : ", "tel_ir", 4, 'n'},
        alone({"Helység : ", "tel_hely", 30}, "Telephely helysége"),
        alone({"Utca : ", "tel_ut", 30}, "Telephely utca"),
        alone({"Házszám : ", "tel_hsz", 20}, "Telephely házszám"),
        {"KSH szám : ", "kshszam", 19},
        {"Megjegyzés : ", "megjegyzes", 50},
    };
    return fields;
}

const QList<mikro_field>& mikro_network_fields()
{
    // Both code boxes carry the same pick list, because a network is identified by the two codes
    // together. The record pick cuts "MIKRO_" from it and gets "HAL_EH", an order code. A list
    // code added here for a record pick has to leave a known order in the same way, or the station
    // order is used.
    static const QList<mikro_field> fields = {
        {"Engedélyeskód:", "ekod", 4, 't', nullptr, h_ekod, "MIKRO_HAL_EH"},
        {"Hálózatkód:", "hkod", 3, 't', nullptr, h_hkod, "MIKRO_HAL_EH"},
        {"Engedélyszám:", "eszam", 14, 'u', nullptr, -1, "MIKRO_HAL_ESZAM"},
        {"Okirat típusa:", "okiratjel", 1, 'u'},
        {"Beküldő kód:", "bekuld_kod", 4},
        {"Fizető kód:", "fizeto_kod", 4},
        {"Üzemeltető kód:", "uzemel_kod", 4},
        {"Beadvány kelte:", "beadv_kelt", 25},
        {"Beadvány száma:", "beadv_szam", 15},
        {"Ügyintéző:", "ugyintezo", 30},
        {"Terv száma:", "terv_szam", 15},
        {"Előző szám:", "elozoszam", 14},
        {"Érvényes:", "ervenyes", 25},
    };
    return fields;
}

const QList<mikro_field>& mikro_station_fields()
{
    // An entry with an empty caption is the second box of a pair, such as the receive frequency
    // after the transmit one, so it must directly follow its partner. The codes that begin with
    // "!" name no pick list and must not reach the record pick. MIKRO_ANTTIPUS and MIKRO_BERTIPUS
    // belong to the type pick: the record pick would cut the latter to "BERTIPUS", which is no
    // order code.
    static const QList<mikro_field> fields = {
        {"Eng.kód: ", "ekod", 4, 't', nullptr, a_ekod, "MIKRO_ALL_EHA"},
        {"Hál.kód: ", "hkod", 3, 't', nullptr, a_hkod, "MIKRO_ALL_EHA"},
        {"Áll.kód: ", "akod", 4, 't', nullptr, a_akod, "MIKRO_ALL_EHA"},
        {"Okirat: ", "eszam", 14, 'u'},
        {"Okirat típusa: ", "okiratjel", 1, 'u'},
        alone({"Adó / Vevő : ", "afr", 11, 'n', nullptr, -1, "MIKRO_ALL_AV_EHA"}, "Adófrekvencia"),
        alone({"", "vfr", 11, 'n', nullptr, -1, nullptr, true}, "Vevőfrekvencia"),
        {"Állomás:", "allomas", 21},
        {"Utca:", "utca", 30},
        {"Házszám:", "hazszam", 20},
        {"Adásmód:", "adasmod", 9, 'u'},
        {"Kapacitás:", "kapacitas", 5},
        alone({"EOV X / Y : ", "eovx", 6, 'n', "999999", -1, "!eov"}, "EOV X"),
        alone({"", "eovy", 6, 'n', "999999", -1, nullptr, true}, "EOV Y"),
        {"Ök.táv.:", "oktav", 5, 'n', "999.9", -1, "!oktav"},
        {"Tf. mag.: ", "tfmag", 6, 'n', "9999.9", -1, "!tfmag"},
        {"Ök. jellege:", "okjellege", 2, 'u'},
        {"Központi áll.: ", "kozponti", 1, 'n'},
        {"Áll.oszt.: ", "all_o_sz_j", 6, 'u'},
        {"Vevő állomás: ", "v_allomas", 21},
        alone({"EOV X / Y: ", "v_eovx", 6, 'n', "999999", -1, "!v_eov"}, "Vevő EOV X"),
        alone({"", "v_eovy", 6, 'n', "999999", -1, nullptr, true}, "Vevő EOV Y"),
        {"Tápvonal csill. [dB] :", "a_tapvonal", 6, 'n'},
        {"Ant. mag.:", "antmag", 6, 'n', "999.9"},
        {"Antenna típ.: ", "anttipus", 21, 't', nullptr, -1, "MIKRO_ANTTIPUS"},
        {"Antennakód :", "antkod", 3, 'r'},
        {"Nyereség [dB] :", "nyereseg", 4, 'n'},
        {"Adótelj. [dBW] :", "pado", 6, 'n'},
        {"Telj. típ.:", "telj_tipus", 1, 'u'},
        {"ERP [dBW] :", "erp", 6, 'n'},
        {"Pol.kód:", "pol", 1},
        {"Polarizáció:", "polarizaci", 4, 'u'},
        {"Átlagos bemenő szint [dBW] :", "atl_bem_sz", 7, 'n'},
        {"Megszak.bemenő szint [dBW] :", "meg_bem_sz", 7, 'n'},
        {"Azimuth :", "azimuth", 6, 'n', nullptr, -1, "!azimuth"},
        {"Eleváció :", "elevacio", 6, 'n'},
        {"Nyílásszög :", "nyilasszog", 6, 'n'},
        {"Ber.típ.: ", "bertipus", 30, 't', nullptr, -1, "MIKRO_BERTIPUS", false, true},
        {"Megjegyzés:", "megjegyzes", 48, 't', nullptr, -1, nullptr, false, true},
    };
    return fields;
}

const QList<mikro_field>& mikro_second_station_fields()
{
    // These fields belong to the same table as the first station list, so a field should stand in
    // only one of the two: the caption search stops at its first match. Two boxes share the
    // caption "IFRB megjegyzés :", and the separate name of the first keeps them apart in
    // messages.
    static const QList<mikro_field> fields = {
        {" Frekvencia löket fr :", "fr_lok_fr", 6, 'n'},
        {"Frekvencia löket % :", "fr_lok_sz", 3, 'n'},
        {"IFRB nyugtázás :", "ifrb_nyugt", 10, 'd'},
        {"IFRB eredmény :", "ifrb_ered", 20},
        alone({"IFRB megjegyzés :", "ifrb_megj1", 3}, "IFRB megjegyzés kódja"),
        {"IFRB megjegyzés :", "ifrb_emegj", 16},
        {"Üzembehelyezés dátuma :", "uzembehely", 10, 'd'},
        {"Üzemidő :", "uzemido", 3, 'u'},
        {"Időszakos :", "idoszakos", 40},
        alone({"Átvitt csatornák :   J : ", "atv_cs_j", 3, 'n'}, "Átvitt csatornák J"),
        alone({"TH : ", "atv_cs_th", 3, 'n'}, "Átvitt csatornák TH"),
        alone({"TB : ", "atv_cs_tb", 4, 'n'}, "Átvitt csatornák TB"),
        alone({"SZ : ", "atv_cs_sz", 3, 'n'}, "Átvitt csatornák SZ"),
        alone({"TV : ", "atv_cs_tv", 3, 'n'}, "Átvitt csatornák TV"),
        alone({"Tart.: ", "atv_tart", 2}, "Átvitt csatornák tartalék"),
    };
    return fields;
}

const QList<mikro_field>& mikro_equipment_fields()
{
    // The first box of a row also carries the row's heading, as in "Átviteli csatornák :   J : ",
    // while the next ones show just "Th : " or "Tb : ". Their separate names repeat the heading,
    // so each can be understood alone. Moving the first box elsewhere would take the heading with
    // it.
    static const QList<mikro_field> fields = {
        {"Berendezéstípus: ", "bertipus", 30, 't', nullptr, -1, "MIKRO_BERTIPUS"},
        {"Gyártó: ", "gyarto", 25},
        {"Típusengedély száma: ", "teng_szama", 16, 'u'},
        {"Névleges kimenő teljesítmény [dBW] :", "nevl_kim_t", 6, 'n'},
        {"Mellékhullámú csill.: ", "mh_csillap", 4, 'n'},
        alone({"Átviteli csatornák :   J : ", "j", 3, 'n'}, "Átviteli csatornák J"),
        alone({"Th : ", "th", 3, 'n'}, "Átviteli csatornák Th"),
        alone({"Tb : ", "tb", 4, 'n'}, "Átviteli csatornák Tb"),
        alone({"Sz : ", "sz", 3, 'n'}, "Átviteli csatornák Sz"),
        alone({"TV : ", "tv", 3, 'n'}, "Átviteli csatornák TV"),
        alone({"Tartalék : ", "tart", 3, 'n'}, "Átviteli csatornák tartalék"),
        alone({"Műszaki jellemzők :   Középfrekvencia [kHz] :", "kf_freki", 10, 'n'}, "Középfrekvencia [kHz]"),
        // The table keeps one character of the local oscillator: the box takes no more.
        {"Helyi oszcillátor frekvenciája [kHz] : ", "helyi_oszc", 1},
        {"KF sávszélesség [kHz] : ", "kf_savszel", 10, 'n'},
        {"Zajtényező : ", "zajtenyezo", 4, 'n'},
        {"Csatornaosztás : ", "csa_osztas", 10, 'n'},
        {"Energiafelvétel [W] : ", "energia_fe", 3, 'n'},
    };
    return fields;
}

const QList<mikro_field>& mikro_antenna_fields()
{
    // Some field names occur in the station table too, with their own widths: "nyereseg" takes 5
    // characters here and 4 there. An entry therefore cannot be copied from one list to the other
    // unchanged.
    static const QList<mikro_field> fields = {
        {"Antenna típus : ", "anttipus", 21, 't', nullptr, -1, "MIKRO_ANTTIPUS"},
        {"Gyártó : ", "ant_gyarto", 26},
        {"Nyereség [dB] : ", "nyereseg", 5, 'n', "999.9"},
        {"Irányított : ", "iranyitott", 2},
        {"Azimut [fok] : ", "azimut_fok", 5, 'n', "999.9"},
        {"Elevació [fok] : ", "elevac_fok", 5, 'n', "999.9"},
        {"Hátrasug.csill [dB] : ", "hatr_csill", 5, 'n', "999.9"},
        {"Vízszint. karakt. kód : ", "kar_kod_vi", 11},
        {"Függ. karakt. kód : ", "kar_kod_fu", 11},
    };
    return fields;
}

QString mikro_field_caption(const mikro_field& entry)
{
    // The separate name wins when there is one: "tel_hely" gives "Telephely helysége" and not
    // "Helység : ". Either text goes through caption_alone, so both end up in the same form.
    return caption_alone(QString::fromUtf8(entry.alone ? entry.alone : entry.caption));
}

QString mikro_field_caption(const QString& table, const QString& field)
{
    // The table has to be known because a field name alone is not unique: "bertipus" is "Ber.típ.:
    // " on the station page and "Berendezéstípus: " on the equipment page. Pointers are enough
    // here, since the lists are static. An unknown table leaves this empty and the search below
    // finds nothing.
    QList<const QList<mikro_field>*> lists;
    if (table == u"mikropar")
        lists = {&mikro_partner_fields()};
    else if (table == u"mikrohal")
        lists = {&mikro_network_fields()};
    else if (table == u"mikroall")
        lists = {&mikro_station_fields(), &mikro_second_station_fields()};
    else if (table == u"mikrober")
        lists = {&mikro_equipment_fields()};
    else if (table == u"mikroant")
        lists = {&mikro_antenna_fields()};
    for (const QList<mikro_field>* list : lists)
        for (const mikro_field& f : *list)
            if (field == QLatin1String(f.field))
                return mikro_field_caption(f);
    // An empty answer means that no box shows the field. Names are compared with case, so "EKOD"
    // ends here while "ekod" is found; callers must pass table and field in lower case.
    return QString();
}

}  // namespace qaltin::oldreg
