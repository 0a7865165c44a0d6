#pragma once
// The postal network-data documents the postal benchmarks read and write: parcel lockers with
// their addresses and opening hours, or a whole network of every element kind as the shipped
// tag table reads it, in units of one element of each kind (the notice of a unit names the
// unit's office, box and locker and is substituted by its route). Postcodes and towns are the
// template's.

#include "postal/base/qav_database.h"
#include "postal/exchange/qav_xml_import.h"
#include "shell/environment.h"
#include "shell/qev_lifecycle.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace qaltin::bench::postal_sample {


inline const char* const days[] = {"hetfo", "kedd", "szerda", "csutortok", "pentek", "szombat", "vasarnap"};
inline const char* const towns[] = {"Győr", "Szeged", "Pécs", "Debrecen", "Székesfehérvár", "Hódmezővásárhely", "Nyíregyháza"};
inline const char* const codes[] = {"9021", "6720", "7621", "4024", "8000", "6800", "4400"};

// Every day from six to ten.
inline QString week()
{
    QString s;
    for (const char* d : days)
        s += QStringLiteral("                        <%1><kezd>06:00</kezd><veg>22:00</veg></%1>\n").arg(QLatin1String(d));
    return s;
}

inline QByteArray locker(qint64 n)
{
    QString s = QStringLiteral("                <csomag_automata>\n                    <csomagautomata_azon>%1</csomagautomata_azon>\n"
                               "                    <irszam>%2</irszam>\n                    <telepulesnev>%3</telepulesnev>\n"
                               "                    <cim>Szűcs utca %4. (Ördögh és Társa üzletház előtt)</cim>\n"
                               "                    <akadalymentesitett>%5</akadalymentesitett>\n                    <nyitvatartas>\n")
                    .arg(n)
                    .arg(1000 + n % 9000)
                    .arg(QString::fromUtf8(towns[n % 7]))
                    .arg(n % 200 + 1)
                    .arg(n % 2 ? QStringLiteral("true") : QStringLiteral("false"));
    s += week();
    s += QStringLiteral("                    </nyitvatartas>\n                </csomag_automata>\n");
    return s.toUtf8();
}

// A customer service as the shipped tag table reads it (its postcode one of the template's).
inline QByteArray customer_service(qint64 n)
{
    QString s = QStringLiteral("                <ugyfelszolgalat>\n                    <irszam>%1</irszam>\n"
                               "                    <telepulesnev>%2</telepulesnev>\n"
                               "                    <cim>Szűcs utca %3. (Ördögh és Társa üzletház)</cim>\n"
                               "                    <akadalymentesitett>%4</akadalymentesitett>\n                    <nyitva>\n")
                    .arg(QLatin1String(codes[n % 7]))
                    .arg(QString::fromUtf8(towns[n % 7]))
                    .arg(n % 200 + 1)
                    .arg(n % 2 ? QStringLiteral("true") : QStringLiteral("false"));
    s += week();
    s += QStringLiteral("                    </nyitva>\n                </ugyfelszolgalat>\n");
    return s.toUtf8();
}

// A postcode of the template and its town.
inline QString settlement(qint64 n, const char* postcode, const char* town)
{
    return QStringLiteral("<%1>%2</%1>\n<%3>%4</%3>\n")
        .arg(QLatin1String(postcode), QLatin1String(codes[n % 7]), QLatin1String(town), QString::fromUtf8(towns[n % 7]));
}

inline QString place(qint64 n, const char* postcode, const char* town, const char* street)
{
    return settlement(n, postcode, town)
           + QStringLiteral("<%1>Szűcs utca %2. (Ördögh és Társa üzletház)</%1>\n").arg(QLatin1String(street)).arg(n % 200 + 1);
}

inline QString block(const char* name, const QString& inside)
{
    return QStringLiteral("<%1>\n%2</%1>\n").arg(QLatin1String(name), inside);
}

inline QString hours(const char* name)
{
    return block(name, week());
}

// The elements of one unit of the whole network, by group: one of each kind, the notice
// naming the unit's office and box and substituted by its route.
inline QByteArray network_element(int group, qint64 n)
{
    const QString id = QString::number(n);
    switch (group) {
    case 0: return customer_service(n);
    case 1:
        return block("allando_hely", QStringLiteral("<posta_azon>%1</posta_azon>\n<neve>Posta %1</neve>\n").arg(id)
                                         + place(n, "irszam", "telepulesnev", "cim") + QStringLiteral("<telefon>62/%1</telefon>\n"
                                                                                                     "<akadalymentesitett>true</akadalymentesitett>\n"
                                                                                                     "<felvetel>true</felvetel>\n").arg(id)
                                         + hours("nyitva") + block("egyetemes", QStringLiteral("<szolgaltatas>levelfeladas</szolgaltatas>\n")))
            .toUtf8();
    case 2: {
        QString stops;
        for (int i = 0; i < 3; ++i)
            stops += block("mobiljaratadat", settlement(n + i, "irszam", "telepulesnev") + hours("telepules_ido")
                                                 + QStringLiteral("<tartozkodasi_cim>Piac tér %1.</tartozkodasi_cim>\n").arg(i + 1)
                                                 + hours("tartozkodasi_ido") + QStringLiteral("<felvetel>true</felvetel>\n"));
        return block("mobilposta", QStringLiteral("<mobiljarat_azon>M-%1</mobiljarat_azon>\n<posta_azon>%1</posta_azon>\n").arg(id)
                                       + block("mobiljaratadatok", stops))
            .toUtf8();
    }
    case 3:
        return block("levelgyujto", QStringLiteral("<levelgyujto_azon>%1</levelgyujto_azon>\n<posta_azon>%1</posta_azon>\n").arg(id)
                                        + place(n, "irszam", "telepulesnev", "cim") + hours("urites_ido"))
            .toUtf8();
    case 4:
        return block("kozremukodo", QStringLiteral("<kozremukodo_neve>Futár %1 Kft.</kozremukodo_neve>\n").arg(id)
                                        + place(n, "cim_irszam", "cim_telepulesnev", "cim_utca_hazszam")
                                        + QStringLiteral("<adoszam>12345678-1-11</adoszam>\n<kozremukodo_tip>Alvállalkozó</kozremukodo_tip>\n"
                                                         "<felvetel>true</felvetel>\n<szolg_tipus>levelkuldemeny_kezbesitese</szolg_tipus>\n"))
            .toUtf8();
    case 5:
        return block("csomag_automata", QStringLiteral("<csomagautomata_azon>%1</csomagautomata_azon>\n").arg(id)
                                            + place(n, "irszam", "telepulesnev", "cim") + hours("nyitva")
                                            + QStringLiteral("<akadalymentesitett>true</akadalymentesitett>\n"))
            .toUtf8();
    default:
        return block("tajekoztatas",
                     block("helyettesitett_elemek", QStringLiteral("<posta_azon>%1</posta_azon>\n<levelgyujto_azon>%1</levelgyujto_azon>\n"
                                                                   "<csomagautomata_azon>%1</csomagautomata_azon>\n").arg(id))
                         + block("helyettesito_elem", QStringLiteral("<mobiljarat_azon>M-%1</mobiljarat_azon>\n").arg(id))
                         + QStringLiteral("<akadaly_tip>Nem tervezett</akadaly_tip>\n<szunet_kezd>2026-04-01T00:00:00</szunet_kezd>\n"
                                          "<szunet_vege>2026-04-02T23:59:59</szunet_vege>\n<tajekoztat>hirdetmény</tajekoztat>\n"))
            .toUtf8();
    }
}
inline const char* const network_groups[] = {"ugyfelszolgalatok", "allando_helyek", "mobilpostak", "levelgyujtok", "kozremukodok", "csomag_automatak",
                                      "tajekoztatasok"};

// A served area of unit n: letters delivered in its town.
inline QByteArray served_area(qint64 n)
{
    return block("szolgaltatas", QStringLiteral("<szolgaltatas_tipus>levelkuldemeny_kezbesitese</szolgaltatas_tipus>\n")
                                     + block("telepules", settlement(n, "irsz", "nev")))
        .toUtf8();
}

// A whole network of `units` units (each group holds one element of every unit); with
// `areas` also a served area a unit, which a universal provider's export requires.
inline bool write_network_units(const QString& path, qint64 units, bool areas = false)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("<?xml version= \"1.0\" encoding= \"UTF-8\"?>\n<!-- bench -->\n<halozati>\n    <szolgaltato>\n        <id>77</id>\n"
            "        <nev>Posta Kft.</nev>\n    </szolgaltato>\n    <halozati_egyetemes>\n");
    for (int g = 0; g < 7; ++g) {
        f.write(QByteArray("<") + network_groups[g] + ">\n");
        for (qint64 n = 1; n <= units; ++n)
            if (f.write(network_element(g, n)) < 0)
                return false;
        f.write(QByteArray("</") + network_groups[g] + ">\n");
    }
    if (areas) {
        f.write("<szolgaltatas_teruletek>\n");
        for (qint64 n = 1; n <= units; ++n)
            if (f.write(served_area(n)) < 0)
                return false;
        f.write("</szolgaltatas_teruletek>\n");
    }
    f.write("    </halozati_egyetemes>\n</halozati>\n");
    return f.error() == QFile::NoError;
}

// A sample of about `megabytes`: parcel lockers, or a whole network when `shipped`.
inline bool write_sample(const QString& path, qint64 megabytes, bool shipped = false)
{
    const qint64 target = megabytes * 1024 * 1024;
    if (shipped) {
        // As many units as fill the file.
        qint64 unit = 0;
        for (int g = 0; g < 7; ++g)
            unit += network_element(g, 1).size();
        return write_network_units(path, qMax<qint64>(1, target / unit));
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("<?xml version= \"1.0\" encoding= \"UTF-8\"?>\n<!-- bench -->\n<halozati>\n    <szolgaltato>\n        <id>77</id>\n"
            "        <nev>Posta Kft.</nev>\n    </szolgaltato>\n    <halozati_helyettesito>\n            <csomag_automatak>\n");
    for (qint64 n = 1; f.size() < target; ++n)
        if (f.write(locker(n)) < 0)
            return false;
    f.write("            </csomag_automatak>\n    </halozati_helyettesito>\n</halozati>\n");
    return f.error() == QFile::NoError;
}

// The start directory DIR of a run: its reference directory with the postal template and the
// tag table's database, made here unless they are there already.
inline shell::radiokornyezet start_dir(const QString& dir, bool& made)
{
    shell::radiokornyezet env;
    env.set_default();
    env.start_dir = dir;
    env.qav_dir_ref = dir + QStringLiteral("/ref/");
    env.tmpdir = dir + QStringLiteral("/tmp/");
    QDir().mkpath(env.qav_dir_ref);
    QDir().mkpath(env.tmpdir);
    made = !shell::dbc_template(postal::qav_family(), env).isEmpty() && !postal::qav_xmlimpref_template(env).isEmpty();
    return env;
}

}  // namespace qaltin::bench::postal_sample
