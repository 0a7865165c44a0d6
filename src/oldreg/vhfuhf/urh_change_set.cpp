/*
 * Joins the five registry tables into one set that is tested, opened and closed together, and
 * turns values given by field name into keys and rows. The set functions build each alias from the
 * prefix and a suffix and ask the workspace about it. The row functions go through a table's
 * fields in their order, because keys and writes take a whole row by position. Values are not
 * converted on the way, so callers pass foreign ones through value_for_field first.
 */
#include "oldreg/vhfuhf/urh_change_set.h"

#include "oldreg/free_tables.h"

#include "platform/message.h"
#include "platform/text/text.h"

#include <QFileInfo>

#include <cmath>

namespace qaltin::oldreg {

const QString msg_urh_in_use = QStringLiteral("Valaki használja az URH adatbázist!\r\n"
                                              "Kérem, hogy konvertálás előtt befejezze be ennek használatát!");
const QString msg_urh_unchanged = QStringLiteral("Az URH adatbázis nem változott.");

const QStringList& urh_set_suffixes()
{
    static const QStringList s = {QStringLiteral("par"), QStringLiteral("hal"), QStringLiteral("all"),
                                  QStringLiteral("fr"), QStringLiteral("tor")};
    return s;
}

// One open table is enough; with the prefix "u" the aliases asked are "upar", "uhal", "uall",
// "ufr" and "utor".
bool urh_set_in_use(const QString& prefix)
{
    for (const QString& s : urh_set_suffixes())
        if (workspace::instance().is_open(prefix + s))
            return true;
    return false;
}

bool refuse_when_in_use(const QString& prefix)
{
    if (!urh_set_in_use(prefix))
        return false;
    ui::message(msg_urh_in_use, ui::msg_warning, QStringLiteral("Figyelem"));
    return true;
}

bool open_urh_set(const QString& urhdir, const QString& prefix, const shell::radiokornyezet& env)
{
    // Success is judged by asking for each alias, not by this number, which only appears in the
    // message as the error code.
    const int opened = urh_dbf_open(urhdir, prefix, env);
    bool all_open = true;
    for (const QString& s : urh_set_suffixes())
        all_open = all_open && workspace::instance().is_open(prefix + s);
    if (all_open)
        return true;
    ui::message(QStringLiteral("Nem tudtam az összes URH adatbázist megnyitni!\r\nHibakód:")
                    + QString::number(opened).rightJustified(10, u' ')
                    + QStringLiteral("\r\nEllenőrizze, hogy az adott könyvtárak léteznek-e!"),
                ui::msg_warning, QStringLiteral("Figyelem"));
    (void)urh_dbf_close(prefix);  // answers 0 in every case
    return false;
}

// Lays the values out as a full row, with blanks for fields not named, since key_of expects the
// fields by position.
QString key_of_values(table_image& img, const tag& t, const QVariantMap& values)
{
    QVariantList probe;
    const QStringList& names = img.lower_names();
    probe.reserve(names.size());
    for (int i = 0; i < names.size(); ++i) {
        const auto v = values.constFind(names[i]);
        probe.append(v != values.cend() ? *v : img.blank(i));
    }
    return img.key_of(probe, t);
}

// A picture of the moment: rows added afterwards are not in it, so it has to be made again after
// another table's merge.
QHash<QString, int> rows_by_key(table_image& img, const tag& t)
{
    QHash<QString, int> out;
    for (int r = 0; r < img.row_count(); ++r)
        if (!img.deleted(r) && !out.contains(img.key(r, t)))
            out.insert(img.key(r, t), r);
    return out;
}

// Does not look at the deletion mark; the caller must, if deleted rows matter.
QVariantMap row_values(const table_image& img, int row)
{
    QVariantMap out;
    const QStringList& names = img.lower_names();
    for (int i = 0; i < names.size(); ++i)
        out.insert(names[i], img.row(row)[i]);
    return out;
}

// `row` must be -1 or a visible row. go_row leaves the area at the end for a deleted row, the same
// place where go_end puts it for a new one.
outcome write_fields(table_transaction& tx, work_area& area, int row, const QVariantMap& values)
{
    table_image& img = area.image();
    QVariantList list;
    const QStringList& names = img.lower_names();
    list.reserve(names.size());
    for (int i = 0; i < names.size(); ++i) {
        if (const auto v = values.constFind(names[i]); v != values.cend())
            list.append(*v);
        else
            list.append(row >= 0 ? img.row(row)[i] : img.blank(i));
    }
    if (row >= 0)
        area.go_row(row);
    else
        area.go_end();
    if (const outcome o = tx.write(area, list); !o)
        return outcome::failure(QStringLiteral("A(z) %1 tábla sora nem írható: %2").arg(QFileInfo(img.path()).fileName(), o.error()));
    return {};
}

QVariant value_for_field(const QVariant& v, const db::field_def& f)
{
    const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
    if (f.type == db::field_type::character && number) {
        const double d = v.toDouble();
        // Whole numbers go through qint64 because QString::number on a double keeps six digits and
        // would turn 1234567 into "1.23457e+06". In a field of width 5, 12 becomes "   12" and 1.5
        // becomes "  1.5"; text longer than the width is not cut.
        return (d == std::floor(d) ? QString::number(qint64(d)) : QString::number(d)).rightJustified(f.width, u' ');
    }
    // Rounded to the field's decimals: "3.14159" for a field with two gives 3.14.
    if (f.is_number() && v.typeId() == QMetaType::QString)
        return text::round_to(text::numeric_value(v.toString()), f.decimals);
    return v;
}

}  // namespace qaltin::oldreg
