/*
 * Fills a database with a provider and the rows that hang on it, then runs the program's XML
 * export on the result. Construction does the storing: the base's member initialisers add the
 * provider, look up a county and make the output directory, then each derived type adds its rows,
 * parents before the rows that name their ids. A test may change the rows by SQL before it calls
 * run(), which exports for that provider under a fixed clock to the path that target() gives.
 */
#pragma once
// The stored network the postal XML tests start from: a provider with every kind of network
// element in all three categories, exported by the program's own export, and the export's run
// into the temporary directory.

#include "qav_list_support.h"

#include "postal/exchange/qav_xml_export.h"

#include "platform/xml/event_log.h"

#include <QDate>
#include <QDateTime>
#include <QDir>

namespace qaltin::testing {

struct documents : qav_program {
    // The 7 is the number the tests find this provider by in an imported copy, as quva_cegid = 7.
    // ceg itself is the row id, which belongs to this database only; header() and the products
    // store it.
    qint64 ceg = company(QStringLiteral("Posta Kft."), 7);
    qint64 megye = count(QStringLiteral("SELECT min(megyeid) FROM megye"));
    // A member, so the directory stands before a derived type's initialisers run and before an
    // export writes there. mkpath is also true for a directory that is there already.
    bool made = QDir().mkpath(tmp());

    QString tmp() const { return env.dir_path(env.tmpdir); }
    // Gives the same path on each call for a kind, as the day is a constant, so a test can ask for
    // the file again after the export instead of keeping its name.
    QString target(const QString& kind = postal::qav_xml_kind_network) const { return postal::qav_xml_default_name(tmp(), kind, QDate(2026, 3, 5)); }
    QString log_text() const { return platform::xml::read_event_log(tmp(), postal::qav_xml_log_file_name).value_or(QString()); }

    // Each call stores a new halozat row and returns its id. Elements meant to stand under one row
    // must share the returned id, as the area rows and the two notices below do.
    qint64 header(const char* category, const char* type) const
    {
        return put("halozat", {{"id_ceg", ceg}, {"kod_hsztip", category}, {"kod_heltip", type}});
    }
    // Stores without looking for an equal code, so a caller names each pair of code and town once.
    // The import, too, gives id_orszag 2000 to a postcode it adds.
    qint64 postcode(const char* code, const QString& town) const
    {
        return put("irszam", {{"irszam", code}, {"varos", town}, {"id_megye", megye}, {"id_orszag", 2000}});
    }
    // The caller's further columns are copied first and the postcode and street inserted after, so
    // an id_irszam or uhsz among them is overwritten by the arguments.
    qint64 address(qint64 pc, const QString& street, const QVariantMap& more = {}) const
    {
        QVariantMap v = more;
        v.insert(QStringLiteral("id_irszam"), pc);
        v.insert(QStringLiteral("uhsz"), street);
        return put("cim", v);
    }
    // The hours hang on the address row, not on the element that uses it: two elements given one
    // address would share them. An end at midnight is stored as 24 and 0.
    void period(qint64 cim, const char* day, int from_h, int from_m, int to_h, int to_m) const
    {
        put("idokoz", {{"id_cim", cim}, {"kod_hetnap", day}, {"start_oo", from_h}, {"start_pp", from_m}, {"stop_oo", to_h}, {"stop_pp", to_m}});
    }
    bool run(postal::qav_xml_export& x, const QString& kind = postal::qav_xml_kind_network)
    {
        x.env().qav_defszolgaltatocegid = int(ceg);
        EXPECT_TRUE(x.start({QStringLiteral("Normal")}));
        // A set moment, so nothing taken from the clock differs between two exports. The round
        // trip tests set the same one on their second export before they compare the files.
        x.clock = [] { return QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3)); };
        return x.ctrl_export_xmlfile(kind, target(kind));
    }
};

// A provider with every kind of network element in all three categories.
struct full_network : documents {
    // Four of the codes share the town Szeged, so a town alone does not name a postcode row; code
    // and town together do.
    qint64 szeged = postcode("6720", QStringLiteral("Szeged"));
    qint64 szeged2 = postcode("6721", QStringLiteral("Szeged"));
    qint64 hodmezo = postcode("6800", QStringLiteral("Hódmezővásárhely"));
    qint64 tanya1 = postcode("6725", QStringLiteral("Szeged"));
    qint64 tanya2 = postcode("6728", QStringLiteral("Szeged"));
    qint64 mako = postcode("6900", QStringLiteral("Makó"));
    // Set in the constructor body and 0 until then. The permanent point must be stored before the
    // elements that name it, and the support point and the route before the notices that link to
    // them.
    qint64 office = 0;
    qint64 support = 0;
    qint64 route = 0;

    full_network()
    {
        // Coordinate type 1 goes with the eov columns, type 2 with the wgs ones. The fractions .5
        // and .25 are exact in binary, so storing them adds no rounding.
        const QVariantMap eov{{"koordtip", 1}, {"eov_x", 100000.5}, {"eov_y", 700000.25}};
        // Category 1.
        const qint64 service = address(szeged, QStringLiteral("Kárász utca 1."), eov);
        put("hal_ugyfelszolgalat", {{"id_halozat", header("1", "A")}, {"id_cim", service}, {"telefon", QStringLiteral("62/111-111")},
                                    {"akadmentes", true}});
        // Monday's afternoon is stored before its morning, so row order and time order differ for
        // this address.
        period(service, "1", 13, 0, 17, 30);
        period(service, "1", 8, 0, 12, 0);
        period(service, "2", 8, 0, 24, 0);

        const qint64 office_at = address(szeged, QStringLiteral("Széchenyi tér 1."));
        office = put("hal_allandohely", {{"id_halozat", header("1", "2")}, {"id_cim", office_at}, {"hely_neve", QStringLiteral("Szeged 1 posta")},
                                         {"felvetel", true}, {"kezbesites", true}});
        period(office_at, "3", 9, 0, 10, 0);
        for (int s : {1, 4, 5})
            put("hal_allandohely_szolg", {{"id_halall", office}, {"id_szolgal", s}});

        // This address has an empty street and is told by its hrsz alone. The 0 in kiszolgcimdb is
        // a given value: the round trip compares it as 0, not as missing.
        support = put("hal_tampont", {{"id_halozat", header("1", "3")}, {"id_cim", address(hodmezo, QString(), {{"hrsz", QStringLiteral("1234/5")}})},
                                      {"id_allandohely", office}, {"jaratszam", QStringLiteral("J1")}, {"kiszolgcimdb", 0}});
        // Stored against the order of code and name, 6728 C first, then 6725 B and A, with two
        // names under one postcode.
        put("hal_tampont_kulter", {{"id_tampont", support}, {"id_irszam", tanya2}, {"kulterulet", QStringLiteral("C tanya")}});
        put("hal_tampont_kulter", {{"id_tampont", support}, {"id_irszam", tanya1}, {"kulterulet", QStringLiteral("B tanya")}});
        put("hal_tampont_kulter", {{"id_tampont", support}, {"id_irszam", tanya1}, {"kulterulet", QStringLiteral("A tanya")}});

        const qint64 areas = header("1", "1");
        const qint64 group = put("telcsop", {{"id_ceg", ceg}, {"telcsopnev", QStringLiteral("Dél")}});
        for (qint64 pc : {szeged, hodmezo, szeged2})
            put("telcsop_irszam", {{"id_telcsop", group}, {"id_irszam", pc}});
        // Each of the four rows under this one network row names its area in another way: by
        // postcode, by group, as the whole country, and by support point.
        put("hal_telepules", {{"id_halozat", areas}, {"id_szolgal", 5}, {"id_irszam", szeged}});
        put("hal_telepules", {{"id_halozat", areas}, {"id_szolgal", 5}, {"id_telcsop", group}});
        put("hal_telepules", {{"id_halozat", areas}, {"id_szolgal", 6}, {"orszagos", true}});
        put("hal_telepules", {{"id_halozat", areas}, {"id_szolgal", 6}, {"id_tampont", support}});

        route = put("hal_mobilposta", {{"id_halozat", header("1", "4")}, {"id_allandohely", office}, {"jaratszam", QStringLiteral("M-12")}});
        const qint64 stay = address(hodmezo, QStringLiteral("Piac tér"), {{"koordtip", 2}, {"wgs_lati", 46.4181}, {"wgs_longi", 20.3311}});
        // A stop can have two addresses, the settlement with an empty street and the stay. Each
        // carries its own hours, here 10:00 to 11:00 and within that 10:15 to 10:45.
        const qint64 far_town = address(hodmezo, QString());
        period(far_town, "4", 10, 0, 11, 0);
        period(stay, "4", 10, 15, 10, 45);
        put("hal_mobilposta_tartozkodas", {{"id_mobilposta", route}, {"id_cim_tel", far_town}, {"id_cim_tar", stay}, {"felvetel", true}});
        put("hal_mobilposta_tartozkodas", {{"id_mobilposta", route}, {"id_cim_tel", address(szeged2, QString())}});

        const qint64 box_at = address(szeged, QStringLiteral("Dugonics tér 2."), {{"varosresz", QStringLiteral("Belváros")}});
        put("hal_levelgyujto", {{"id_halozat", header("1", "5")}, {"id_cim", box_at}, {"id_allandohely", office}});
        period(box_at, "5", 17, 0, 17, 15);

        // The name holds an ampersand, which XML has to write as an entity, so it puts escaping to
        // the test on the way out and back.
        const qint64 helper = put("hal_kozremukodo", {{"id_halozat", header("1", "6")}, {"id_cim", address(mako, QStringLiteral("Fő utca 3."))},
                                                     {"id_kmtipus", 1}, {"kmcegnev", QStringLiteral("Futár & Társa Kft.")}, {"gyujtes", true}});
        put("hal_kozremukodo_szolg", {{"id_halkoz", helper}, {"id_szolgal", 5}});

        put("hal_csomagautomata", {{"id_halozat", header("1", "7")}, {"id_cim", address(szeged, QStringLiteral("Mars tér"))}, {"akadmentes", true}});

        const qint64 notices = header("1", "8");
        const qint64 other = address(mako, QStringLiteral("Posta utca 9."));
        period(other, "1", 8, 0, 16, 0);
        const qint64 first = put("hal_tajekoztatas", {{"id_halozat", notices}, {"datum_tol", QDate(2026, 4, 1)}, {"datum_ig", QDate(2026, 4, 2)},
                                                      {"akadalytip", QStringLiteral("Nem tervezett")}, {"tajmod", QStringLiteral("hirdetmény")}});
        link(first, true, false, "hal_allandohely", office);
        link(first, true, false, "hal_mobilposta", route);
        // No route has the id 999, and the 0 and 77 below name nothing either. A test that needs
        // the document to read back deletes these three links first.
        link(first, true, false, "hal_mobilposta", 999);
        link(first, false, true, "cim", other);
        const qint64 second = put("hal_tajekoztatas", {{"id_halozat", notices}, {"datum_tol", QDate(2026, 5, 1)}, {"ido_tol", QStringLiteral("08:30:00")},
                                                       {"datum_ig", QDate(2026, 5, 1)}, {"ido_ig", QStringLiteral("16:00:00")},
                                                       {"tajmod", QStringLiteral("honlap")}});
        link(second, false, true, "hal_tampont", 0);
        link(second, false, true, "hal_tampont", support);
        link(second, false, true, "hal_csomagautomata", 77);

        put("hal_feldolgozopont", {{"id_halozat", header("1", "9")}, {"id_cim", address(szeged, QStringLiteral("Ipar utca 5."))}});

        // Category 2: the same kind of customer service, its coordinates before the phone.
        put("hal_ugyfelszolgalat", {{"id_halozat", header("2", "A")}, {"id_cim", address(szeged, QStringLiteral("Tisza Lajos körút 2."), eov)},
                                    {"telefon", QStringLiteral("62/222-222")}, {"honlap", QStringLiteral("https://posta.example")}});
        put("hal_telepules", {{"id_halozat", header("2", "1")}, {"id_szolgal", 15}, {"id_irszam", hodmezo}});
        const qint64 office2 = put("hal_allandohely", {{"id_halozat", header("2", "2")}, {"id_cim", address(mako, QStringLiteral("Széchenyi tér 5."))},
                                                       {"hely_neve", QStringLiteral("Makó pont")}, {"email", QStringLiteral("mako@posta.example")}});
        for (int s : {11, 14})
            put("hal_allandohely_szolg", {{"id_halall", office2}, {"id_szolgal", s}});
        put("hal_kozremukodo", {{"id_halozat", header("2", "6")}, {"id_cim", address(mako, QStringLiteral("Kossuth utca 1."))},
                                {"kmcegnev", QStringLiteral("Szállító Bt.")}, {"szallitas", true}});
        put("hal_csomagautomata", {{"id_halozat", header("2", "7")}, {"id_cim", address(mako, QStringLiteral("Vásárhelyi út 1."))}});

        // Category 3: a parcel locker with opening hours, accessibility before them.
        put("hal_ugyfelszolgalat", {{"id_halozat", header("3", "A")}, {"id_cim", address(szeged2, QStringLiteral("Petőfi sugárút 9."))},
                                    {"futar", true}, {"ems", true}});
        put("hal_telepules", {{"id_halozat", header("3", "B")}, {"id_szolgal", 21}, {"id_irszam", szeged2}});
        const qint64 locker = address(szeged2, QStringLiteral("Rókusi körút 1."));
        put("hal_csomagautomata", {{"id_halozat", header("3", "7")}, {"id_cim", locker}, {"akadmentes", true}});
        period(locker, "7", 0, 0, 24, 0);
        put("hal_feldolgozopont", {{"id_halozat", header("3", "9")}, {"id_cim", address(szeged2, QStringLiteral("Budapesti út 8."))}});
    }
    // type is the name of the table that id belongs to. The row is not looked up, so a link to an
    // absent one can be stored. closed marks an element the notice replaces, substitute one that
    // stands in for it.
    void link(qint64 notice, bool closed, bool substitute, const char* type, qint64 id) const
    {
        put("hal_tajekoztatas_helyettes", {{"id_haltaj", notice}, {"helysitett", closed}, {"helysito", substitute}, {"tipus", type}, {"id_tipus", id}});
    }
};

// A provider with products of every form and its zones.
struct full_prices : documents {
    qint64 zone_hu = put("zonadef", {{"id_ceg", ceg}, {"zonadefnev", QStringLiteral("Magyarország")}});
    qint64 zone_eu = put("zonadef", {{"id_ceg", ceg}, {"zonadefnev", QStringLiteral("Európa 1")}});

    qint64 product(const QString& name, const char* category, int service, const QVariantMap& more = {}) const
    {
        QVariantMap v = more;
        v.insert(QStringLiteral("id_ceg"), ceg);
        v.insert(QStringLiteral("termeknev"), name);
        v.insert(QStringLiteral("kod_hsztip"), category);
        v.insert(QStringLiteral("id_szolgal"), service);
        return put("ar_termek", v);
    }
    qint64 extra(qint64 product, int type, const QVariantMap& more) const
    {
        QVariantMap v = more;
        v.insert(QStringLiteral("id_termek"), product);
        v.insert(QStringLiteral("id_tsztip"), type);
        return put("ar_tobbletszolg", v);
    }

    full_prices()
    {
        for (const char* country : {"Ausztria", "Szlovákia"}) {
            const qint64 id = count(QStringLiteral("SELECT orszagid FROM orszag WHERE orszagnev = ?"), {QString::fromUtf8(country)});
            put("zonadef_orszag", {{"id_zonadef", zone_eu}, {"id_orszag", id}});
        }
        // The three sizes are above 0, so the comparison query counts this size limit. The parcel
        // below has one size of 0 and one not given, so its limit compares as absent.
        const qint64 letter = product(QStringLiteral("Levél"), "1", 5,
                                      {{"id_tercsop", 1}, {"atfutido", 0}, {"merkor_sz", 30}, {"merkor_h", 40}, {"merkor_m", 5}});
        const qint64 band = put("ar_szolgar", {{"id_termek", letter}, {"suly_tol", 0}, {"suly_ig", 50}});
        put("ar_szolgar_zona", {{"id_szolgar", band}, {"id_zonadef", zone_hu}, {"ar", 1250}, {"afakulcs", 27}});
        put("ar_szolgar_zona", {{"id_szolgar", band}, {"id_zonadef", zone_eu}, {"ar", 3400.5}, {"afakulcs", 0}});
        // kmartipus 1 is written as "fix" and 2 as "ár/km". The two ranges touch: 100 ends the
        // first and starts the second.
        put("ar_szolgar_km", {{"id_szolgar", band}, {"km_tol", 0}, {"km_ig", 100}, {"ar", 2000}, {"kmartipus", 1}, {"afakulcs", 27}});
        put("ar_szolgar_km", {{"id_szolgar", band}, {"km_tol", 100}, {"km_ig", 500}, {"ar", 12.5}, {"kmartipus", 2}, {"afakulcs", 27}});
        put("ar_szolgar", {{"id_termek", letter}, {"suly_tol", 51}, {"suly_ig", 2000}});
        // Stored: other, time guarantees, listed; written: time guarantees, listed, other.
        extra(letter, 8, {{"leiras", QStringLiteral("Saját kézbe")}, {"alapdij", 300}, {"afakulcs", 27}});
        extra(letter, 3, {{"id_idogar", 1}, {"idogar_ora", 24}, {"alapdij", 0}, {"afakulcs", 27}});
        extra(letter, 3, {{"id_idogar", 3}, {"alapdij", 100}, {"afakulcs", 27}});
        extra(letter, 3, {{"id_idogar", 4}, {"alapdij", 100}, {"afakulcs", 27}});
        extra(letter, 9, {{"alapdij", 150}, {"fd_alapter", 2.5}, {"afakulcs", 27}});
        // A sav_ig of 0 stands for no upper end: the comparison shows this range as 0/ and the
        // next one as 1000/50000.
        extra(letter, 1, {{"sav_tol", 0}, {"sav_ig", 0}, {"alapdij", 200}, {"fd_targyer", 1}, {"afakulcs", 27}});
        extra(letter, 2, {{"sav_tol", 1000}, {"sav_ig", 50000}, {"alapdij", 400}, {"afakulcs", 27}});

        const qint64 parcel = product(QStringLiteral("Csomag"), "3", 21, {{"id_tercsop", 2}, {"atfutido", 2}, {"merkor_sz", 60}, {"merkor_h", 0}});
        extra(parcel, 6, {{"fixar", "I"}, {"sav_tol", 5}, {"alapdij", 500}, {"afakulcs", 27}});
        extra(parcel, 4, {{"fixar", "N"}, {"sav_tol", 1}, {"sav_ig", 24}, {"sav_alape", 2}, {"alapdij", 700}, {"afakulcs", 27}});
        extra(parcel, 5, {{"fixar", "N"}, {"korf_minci", 3}, {"korf_arpci", true}, {"alapdij", 900}, {"afakulcs", 27}});
        extra(parcel, 7, {{"fixar", "N"}, {"sav_tol", 1}, {"sav_alape", 1}, {"alapdij", 100}, {"afakulcs", 27}});
        // Hours of -1 mean none given. The export leaves this row out and says so in its log, so a
        // round trip sets the hours first or expects the row to be gone.
        extra(parcel, 3, {{"id_idogar", 2}, {"idogar_ora", -1}, {"alapdij", 0}, {"afakulcs", 27}});
        product(QStringLiteral("Helyettesítő levél"), "2", 15, {{"id_tercsop", 1}, {"atfutido", 1}});
    }
};

}  // namespace qaltin::testing
