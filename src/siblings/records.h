#pragma once
// The record and parameter classes of the sibling applications as plain data: one member
// per field under the field's name, each starting at its default. `set_default` is
// assigning a fresh object; the dates recorded ("rog_date") start at today.

#include <QDate>
#include <QString>

namespace qaltin::siblings {

// An invoice head of the accounting database (`szamlafej`).
struct szamla_szamlafej {
    double szamlaid = 0;
    QString betujel, sorszam, ev;
    QDate kelt, teljesites, fizhatido;
    QString fizmod;
    QDate kifizido;
};

// An invoice line (`szamlasor`), tied to its head by `szamlaid`.
struct szamla_szamlasor {
    double szamlaid = 0;
    QString szjkod, megnevezes, egyseg;
    double egysegar = 0, afaszaz = 0, darab = 0, netto = 0, brutto = 0;
};

// A firm of the equipment-licensing application.
struct bereng_ceg {
    double cegid = 0;
    double tipus = 1;
    QString nev, varos, utcahsz, irszam, postafiok, cegbirosag, telefon, telefax, email;
    double rog_uid = 0;
    QDate rog_date = QDate::currentDate();
};

// Equipment data of the equipment-licensing application.
struct bereng_berdata {
    double berid = 0, cegid = 0;
    QString tipus, rendeltetes, kategoria, uzemmod, frekvencia;
    double power_max = 0, power_tip = 2;
    QString csat_szam, csat_oszt, modulacio, antinfo, jel_szunet, tapellatas;
    bool orsz_hun = true;
    QString orsz_egyeb, info4, info5, info6;
    double rog_uid = 0;
    QDate rog_date = QDate::currentDate();
};

// A user of the supervision application; `jelszo` as its table holds it.
struct fougyelet_user {
    double uid = 0;
    QString nev, rovidnev, osztaly, loginname, jelszo;
    double jog = 0;
};

// The parameters of a pick list.
struct valasztolista_setup {
    QString forrastipus = QStringLiteral("Value");
    bool tobbvalasz = false;
    QString valaszjelleg = QStringLiteral("Normal");
    QString pr_ceg_nev;
};

}  // namespace qaltin::siblings
