/*
 * Presents one open work area as a grid by translating grid positions into stored rows. The
 * constructor fixes the table name, columns, key columns and visible rows, and reading and writing
 * both go through that row list, so a grid row keeps its stored row even if an edit changes the
 * table's order. A write passes its checks first, then runs a transaction on this one table and
 * puts the work area's pointer back whether it succeeded or not.
 */
#include "oldreg/microwave/mikro_gyors.h"

#include "oldreg/free_tables.h"
#include "oldreg/table_transaction.h"
#include "oldreg/work_areas.h"

#include "platform/db/field_rules.h"
#include "platform/message.h"

#include <QFileInfo>

namespace qaltin::oldreg {

namespace {

// The key fields of the microwave tables: the grid shows them, it never changes them.
QStringList key_fields(const QString& table)
{
    if (table == u"mikropar")
        return {QStringLiteral("ekod")};
    if (table == u"mikrohal")
        return {QStringLiteral("ekod"), QStringLiteral("hkod")};
    if (table == u"mikroall")
        return {QStringLiteral("ekod"), QStringLiteral("hkod"), QStringLiteral("akod")};
    if (table == u"mikroant")
        return {QStringLiteral("anttipus")};
    if (table == u"mikrober")
        return {QStringLiteral("bertipus")};
    return {};
}

}  // namespace

mikro_gyors::mikro_gyors(work_area& area, const shell::dolgozo& user) : area_(area), user_(user)
{
    // The name is the file's base name in lower case, so MIKROPAR.DBF gives "mikropar", the
    // spelling that key_fields compares with.
    table_ = QFileInfo(area.image().path()).completeBaseName().toLower();
    for (const dbf::field& f : area.image().layout().fields)
        fields_.append(f.def.name.toLower());
    keys_ = key_fields(table_);
    const int current = area.row();
    for (int r : area.image().order(area.order()))
        if (area.passes(r))
            rows_.append(r);
    // indexOf gives -1 when the current row is filtered out or past the end, and max turns that
    // into 0. An empty list also gives 0.
    start_ = std::max(0, int(rows_.indexOf(current)));
}

QVariant mikro_gyors::value(int row, int column) const
{
    return area_.image().row(rows_[row])[column];
}

QList<db::field_def> mikro_gyors::field_defs() const
{
    QList<db::field_def> defs;
    for (const dbf::field& f : area_.image().layout().fields)
        defs.append(f.def);
    return defs;
}

bool mikro_gyors::read_only(int column) const
{
    return !may_write() || key_column(column);
}

bool mikro_gyors::write(int row, int column, const QVariant& value)
{
    if (!shell::check_modify_right(user_))
        return false;
    if (row < 0 || row >= rows_.size() || column < 0 || column >= fields_.size() || key_column(column))
        return false;
    const db::table_def* def = oldreg_catalogue().table(table_);
    const db::field_def* f = def ? def->field(fields_[column]) : nullptr;
    if (!f)
        return false;
    const result<QVariant> coerced = db::coerce(*f, value);
    if (!coerced) {
        ui::message(coerced.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    const int stored = rows_[row];
    QVariantList values = area_.image().row(stored);
    // The comparison uses the stored form, so retyping the same value starts no transaction and
    // leaves changed() as it was.
    const QVariant now = db::from_stored(*f, *coerced);
    if (values[column] == now)
        return true;
    values[column] = now;
    // The transaction receives the area without a row number, so the pointer has to stand on the
    // edited row until the commit.
    const int back = area_.row();
    area_.go_row(stored);
    table_transaction tx;
    outcome o = tx.write(area_, values);
    if (o)
        o = tx.commit();
    area_.go_row(back);
    if (!o) {
        // One table takes part: its own line says what stayed, in place of the change's
        // general one.
        QString why = o.error();
        const QString general = QStringLiteral("\r\n") + QString::fromUtf8(dbf::nothing_changed_text);
        if (!tx.half_done() && why.endsWith(general))
            why.chop(general.size());
        ui::message(QStringLiteral("A(z) %1 tábla sorát nem tudtam módosítani:").arg(table_) + QStringLiteral("\r\n") + why
                        + QStringLiteral("\r\n") + tx.what_stayed(QStringLiteral("A tábla változatlan maradt.")),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    changed_ = true;
    return true;
}

}  // namespace qaltin::oldreg
