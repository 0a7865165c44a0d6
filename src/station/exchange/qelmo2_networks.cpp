// The conversion's partners and networks: an old partner found again in the registry by its
// padded code or written anew, and each chosen old network written with its roles.
#include "station/exchange/qelmo2_conversion.h"

namespace qaltin::station::exchange::qelmo2_detail {

// No partner of the code: `opar` keeps the code alone, so that the network's roles are still
// told apart from its owner.
qint64 conversion_base::ownerless(const QString& code)
{
    opar = blank(QStringLiteral("partner"));
    opar.insert(QStringLiteral("partnerid"), 0);
    opar.insert(QStringLiteral("partnerkod"), code);
    log_.detail(5, QStringLiteral("Nincs partner adat, a hálózat tulajdonos nélkül kerül be. Partnerkód: ") + code);
    return 0;
}

// A new partner row of the code with every role ticked and the old row's seat and postal
// address under the registry's names, after each of the prefixes. The old address codes are
// numbers in the microwave tables, written without blanks.
QVariantMap conversion_base::new_partner(const QString& code, const old_row& p, const QStringList& prefixes, bool numeric_codes) const
{
    QVariantMap row = blank(QStringLiteral("partner"));
    row.insert(QStringLiteral("partnerkod"), code);
    for (const QString& pre : prefixes) {
        auto put = [&](const char* f, const QVariant& v) { row.insert(pre + QLatin1String(f), v); };
        auto address_code = [&](const char* f) { return numeric_codes ? number_text(p, f) : txt(p, f); };
        put("lev_ir", address_code("lev_ir"));
        put("lev_pf", address_code("lev_pf"));
        put("lev_varos", txt(p, "lev_hely"));
        put("tel_ir", address_code("tel_ir"));
        put("tel_varos", txt(p, "tel_hely"));
        put("tel_utca", txt(p, "tel_ut"));
        put("tel_hazszam", txt(p, "tel_hsz"));
        put("tel_orszag", QStringLiteral("HNG"));
    }
    for (const char* role : {"tip_tulajdonos", "tip_uzemelteto", "tip_fizeto"})
        row.insert(QLatin1String(role), true);
    return row;
}

// Writes the new partner as the owner of the networks that follow: its id, -11 after a
// failed write.
qint64 conversion_base::new_owner(QVariantMap row, const QString& what)
{
    const qint64 id = insert(QStringLiteral("partner"), row, what);
    if (id <= 0)
        return -11;
    row.insert(QStringLiteral("partnerid"), id);
    opar = row;
    return id;
}

qint64 conversion_base::registry_partner(const QString& code)
{
    const auto found = first(QStringLiteral("partner"), QStringLiteral("SELECT * FROM partner WHERE partnerkod = ? ORDER BY partnerid LIMIT 1"), {code});
    if (!found)
        return -11;
    if (!*found)
        return 0;
    opar = **found;
    return opar.value(QStringLiteral("partnerid")).toLongLong();
}

qint64 urh_conversion::partner(const old_row& p)
{
    const QString code = zero_padded(txt(p, "pekod"), 6);
    if (const qint64 known = registry_partner(code); known != 0)
        return known;
    QVariantMap row = new_partner(code, p, {QString()}, false);
    const auto set = setter(row);
    set("adoszam", txt(p, "kshszam"));
    set("nev", QString(rtrim(txt(p, "nev1")) + u' ' + rtrim(txt(p, "nev2"))));
    set("bank_szla", txt(p, "bank_szla"));
    QString megj = txt(p, "p_bmegj").trimmed();
    if (!txt(p, "p_kmegj").trimmed().isEmpty())
        megj += crlf + txt(p, "p_kmegj").trimmed();
    set("megjegyzes", megj);
    return new_owner(row, QStringLiteral("Sikertelen partner adat mentés!"));
}

// A network without a row of its partner in the old table belongs to the registry partner of
// its padded code; without one to nobody (logged), never to the partner converted before it.
qint64 urh_conversion::owner_without_old_partner(const old_row& h)
{
    const QString code = zero_padded(txt(h, "eekod"), 6);
    if (const qint64 known = registry_partner(code); known != 0)
        return known;
    return ownerless(code);
}

qint64 urh_conversion::network(const old_row& h)
{
    ohal = blank(QStringLiteral("halozat"));
    const auto set = setter(ohal);
    const QString szolgalat = txt(h, "adasmod").left(4) == u"271K" ? QStringLiteral("4") : QStringLiteral("3");
    const QString where = QStringLiteral("Azonosító: ") + txt(h, "eekod") + u'.' + txt(h, "ehkod") + u'.' + txt(h, "eeszam");
    set("pid_tulaj", opar.value(QStringLiteral("partnerid")).toLongLong());
    set("halozatkod", zero_padded(txt(h, "ehkod"), 6));
    set("szolgalat", szolgalat);
    set("alszolgalat", alszolgalat(szolgalat, txt(h, "etipus"), int(num(h, "felh_cel"))));
    set("projektnev", QStringLiteral("Qelmo2_to_Qelmo3"));
    set("okiratszam", txt(h, "eeszam"));
    const QDate valt = h.value(QStringLiteral("evalt_dat")).toDate();
    set("kerelemdate", date_of(h, "evalt_dat"));
    set("jogerodate", num(h, "evalt_uid") > 99 && valt.isValid() ? QVariant(valt.addDays(15)) : QVariant());
    set("ervdate", date_of(h, "ervido"));
    set("uzemidotol", period(h, "uitol", where));
    set("uzemidoig", period(h, "uiig", where));
    const int felh_ter = int(num(h, "felh_ter"));
    set("haldijkat", felh_ter == 0 ? QStringLiteral("6") : QStringLiteral("4"));
    set("dijszor_e", 100);
    set("dijszor_k", 100);
    set("felh_tip", txt(h, "haljel").trimmed());
    set("csatszam", num(h, "felh_tronk"));
    set("mozgter", mozgter(felh_ter));
    set("hivomutip", QString::number(qint64(num(h, "hivomu"))));
    set("tervszam", QString());
    set("appmegj", txt(h, "e_bmegj").trimmed());
    set("licmegj", txt(h, "e_kmegj").trimmed());
    set("rog_date", valt.isValid() ? QVariant(valt.startOfDay()) : QVariant());
    set("rog_uid", qint64(num(h, "evalt_uid")));
    const qint64 id = insert(QStringLiteral("halozat"), ohal, QStringLiteral("Sikertelen hálózati mentés!"));
    if (id <= 0)
        return -12;
    ohal.insert(QStringLiteral("halozatid"), id);
    return id;
}


QVariantMap mikro_conversion::partner_row(const old_row& p, const QString& code) const
{
    // The billing and notice addresses are the seat's again.
    QVariantMap row = new_partner(code, p, {QString(), QStringLiteral("sz_"), QStringLiteral("er_")}, true);
    const auto set = setter(row);
    set("adoszam", mikro_adoszam(txt(p, "kshszam")));
    set("nev", rtrim(txt(p, "nev")));
    set("megjegyzes", txt(p, "megjegyzes").trimmed());
    return row;
}

// Every converted network belongs to the partner of the page's new partner code, also one
// without a row of its partner in the old table; when the registry has none, the network's old
// partner row makes it, and without one the network has no owner (logged).
qint64 mikro_conversion::owner(const old_row* p)
{
    const QString code = zero_padded(req_.partnerkod_new, 6);
    if (const qint64 known = registry_partner(code); known != 0)
        return known;
    if (!p)
        return ownerless(code);
    return new_owner(partner_row(*p, code), QStringLiteral("Sikertelen partner mentés!"));
}

// The partner of an old partner row as an operator, payer or sender, found again by its code.
qint64 mikro_conversion::further(const old_row& p)
{
    const QString code = zero_padded(txt(p, "ekod"), 6);
    if (const qint64 id = found_id(QStringLiteral("partner"),
                                   QStringLiteral("SELECT partnerid FROM partner WHERE partnerkod = ? ORDER BY partnerid LIMIT 1"), {code}, -11);
        id != 0)
        return id;
    const qint64 id = insert(QStringLiteral("partner"), partner_row(p, code), QStringLiteral("Sikertelen partner mentés!"));
    return id <= 0 ? -11 : id;
}

qint64 mikro_conversion::network(const old_row& h)
{
    QVariantMap roles;
    const QString own = opar.value(QStringLiteral("partnerkod")).toString();
    for (auto [field, old] : {std::pair{"pid_uzemelteto", "uzemel_kod"}, std::pair{"pid_fizeto", "fizeto_kod"},
                              std::pair{"pid_bekuldo", "bekuld_kod"}}) {
        const QString code = txt(h, old);
        const old_row* p = code.trimmed().isEmpty() || zero_padded(code, 6) == own ? nullptr : old_partner(code);
        if (!p)
            continue;
        const qint64 id = further(*p);
        if (id < 0)
            return -11;
        roles.insert(QLatin1String(field), id);
    }
    ohal = blank(QStringLiteral("halozat"));
    const auto set = setter(ohal);
    auto date = [&](const char* f) {
        const QDate d = shell::qum_Char_nnhhheeee_to_Date(rtrim(txt(h, f)));
        return d.isValid() ? QVariant(d) : QVariant();
    };
    const QString okiratjel = txt(h, "okiratjel"), jelleg = txt(h, "hal_jelleg").trimmed();
    set("pid_tulaj", opar.value(QStringLiteral("partnerid")).toLongLong());
    set("halozatkod", zero_padded(txt(h, "hkod"), 6));
    set("szolgalat", QStringLiteral("2"));
    set("alszolgalat", okiratjel == u"E" ? QStringLiteral("720") : okiratjel == u"K" ? QStringLiteral("529") : okiratjel == u"T" ? QStringLiteral("528") : QString());
    set("projektnev", QStringLiteral("Qelmo2_to_Qelmo3 ver.:3.4.0"));
    set("okiratszam", txt(h, "eszam"));
    set("kerelemdate", date("beadv_kelt"));
    set("ervdate", date("ervenyes"));
    set("haldijkat", jelleg == u"PP" ? QStringLiteral("7") : jelleg == u"PM" ? QStringLiteral("6") : QString());
    set("dijszor_e", 100);
    set("dijszor_k", 100);
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        ohal.insert(it.key(), it.value());
    set("tervszam", txt(h, "terv_szam"));
    set("rog_date", QDate::currentDate().startOfDay());
    set("rog_uid", 1);
    const qint64 id = insert(QStringLiteral("halozat"), ohal, QStringLiteral("Sikertelen hálózati mentés!"));
    if (id <= 0)
        return -12;
    ohal.insert(QStringLiteral("halozatid"), id);
    return id;
}

}  // namespace qaltin::station::exchange::qelmo2_detail
