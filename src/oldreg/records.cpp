/*
 * Carries records between the old registries' tables and memory, where a record is a map from
 * field name to value filled with defaults from the catalogue. Reading takes the row an area
 * stands on; writing finds the row of the record's key, or the end for a new one, and hands the
 * full row to the caller's transaction, which must still be committed. A station's frequencies are
 * read and written as one list, with rows missing from the list removed before the rest is
 * written. Comparisons round numbers to their stored precision, so that only differences the table
 * can hold count as changes.
 */
#include "oldreg/records.h"

#include "oldreg/free_tables.h"

#include "platform/message.h"

#include <cmath>

namespace qaltin::oldreg {

namespace {

const QString crlf = QStringLiteral("\r\n");

void wrong_alias(bool reading)
{
    ui::message(QStringLiteral("Hibásan megadott munkaterület hivatkozás!") + crlf
                    + (reading ? QStringLiteral("Nem történt adatolvasás!") : QStringLiteral("Nem történt adatmentés!")),
                ui::msg_warning, QStringLiteral("Üzenet"));
}

// Trailing blanks are ignored because a value may come padded to its field width or not; leading
// blanks still count.
bool texts_equal(const QVariant& a, const QVariant& b)
{
    QString x = a.toString(), y = b.toString();
    while (x.endsWith(u' '))
        x.chop(1);
    while (y.endsWith(u' '))
        y.chop(1);
    return x == y;
}

bool values_equal(const db::field_def& f, const QVariant& a, const QVariant& b)
{
    switch (f.type) {
    case db::field_type::character:
    case db::field_type::memo: return texts_equal(a, b);
    case db::field_type::logical: return a.toBool() == b.toBool();
    case db::field_type::date: return a.toDate() == b.toDate();
    default:
        // Both numbers are scaled to whole units of the last stored decimal. With 2 decimals,
        // 1.001 and 1.004 both become 100 and are equal, while 1.01 becomes 101 and differs.
        return std::llround(a.toDouble() * std::pow(10.0, f.decimals)) == std::llround(b.toDouble() * std::pow(10.0, f.decimals));
    }
}

}  // namespace

// Whole units of 0.00001 MHz, matching the five decimals of the frequency keys: 145.5 becomes
// 14550000. Comparing these avoids false differences from binary fractions.
qint64 frequency_units(double mhz)
{
    return std::llround(mhz * 100000.0);
}

// A null answer has two meanings, which callers tell apart by `wrong_type`: false means that no
// such area was found, true that the argument was neither empty, a name nor a number. An empty
// argument means the selected area.
work_area* resolve_alias(const alias_arg& alias, bool& wrong_type)
{
    wrong_type = false;
    if (std::holds_alternative<std::monostate>(alias))
        return workspace::instance().selected();
    if (const QString* name = std::get_if<QString>(&alias))
        return workspace::instance().find(*name);
    if (const double* n = std::get_if<double>(&alias))
        return workspace::instance().numbered(int(*n));
    wrong_type = true;
    return nullptr;
}

old_record::old_record(QString table, QString key_tag, bool vhf)
    : table_(std::move(table)), key_tag_(std::move(key_tag)), vhf_(vhf)
{
    set_default();
}

// Discards every value and rebuilds the map from the catalogue, which must know the table. The
// VHF/UHF records start with texts padded to full width and today's date, the microwave ones with
// empty texts and no date.
void old_record::set_default()
{
    values_.clear();
    const db::table_def* def = oldreg_catalogue().table(table_);
    const QDate today = QDate::currentDate();
    for (const db::field_def& f : def->fields) {
        QVariant v;
        switch (f.type) {
        case db::field_type::character: v = vhf_ ? QString(f.width, u' ') : QString(); break;
        case db::field_type::logical: v = false; break;
        case db::field_type::date: v = vhf_ ? QVariant(today) : QVariant(); break;
        default: v = 0.0; break;
        }
        values_.insert(f.name, v);
    }
    if (!vhf_)
        return;
    // Powers and ERPs without a value, and the tower's twelve directions.
    for (const QString& f : {QStringLiteral("pado"), QStringLiteral("perop")})
        if (values_.contains(f))
            values_[f] = -99.9;
    for (auto it = values_.begin(); it != values_.end(); ++it) {
        const QString& n = it.key();
        if ((n.startsWith(u"foerp") || n.startsWith(u"szerp") || (table_ == u"urhtor" && n.startsWith(u"erp"))))
            *it = -99.9;
        // The directions are 30 degrees apart, counted from the number in the field name: ir1 gets
        // 0, ir4 gets 90 and ir12 gets 330.
        if (table_ == u"urhtor" && n.startsWith(u"ir"))
            *it = 30.0 * (n.mid(2).toInt() - 1);
    }
}

// Answers -1 only for an alias of a wrong type, after a message. A missing area is no error: the
// record takes its defaults and the answer is 1.
int old_record::read_from_dbf(const alias_arg& alias)
{
    bool wrong = false;
    work_area* a = resolve_alias(alias, wrong);
    // The tower record accepts an alias of a wrong type and reads the selected area instead.
    if (wrong && table_ == u"urhtor") {
        wrong = false;
        a = workspace::instance().selected();
    }
    if (wrong) {
        wrong_alias(true);
        return -1;
    }
    if (!a) {
        set_default();
        return 1;
    }
    // At the end of the table a VHF/UHF record takes its defaults, such as today's date, while a
    // microwave record goes on and takes the table's blank values.
    if (vhf_ && a->eof()) {
        set_default();
        return 1;
    }
    // Field by field, each value taken from its own place (not looked up by its name); from the
    // last field to the first, so that a name the file holds twice ends with the first of them,
    // as a read by name finds it.
    const table_image& img = a->image();
    const QStringList& names = img.lower_names();
    const QVariantList* row = a->eof() ? nullptr : &img.row(a->row());
    for (qsizetype i = names.size() - 1; i >= 0; --i)
        if (const auto it = values_.find(names[i]); it != values_.end())
            *it = row ? row->at(i) : img.blank(int(i));
    return 1;
}

// The area's position decides what is written: on a row, that row is the base; past the end,
// blanks are. The values are built in the file's own field order, which may differ from the
// catalogue's, and the caller must have placed the area first.
outcome old_record::write_here(table_transaction& tx, work_area& area) const
{
    const QStringList& names = area.image().lower_names();
    QVariantList row;
    row.reserve(names.size());
    const int current = area.row();
    for (int i = 0; i < names.size(); ++i) {
        if (const auto it = values_.constFind(names[i]); it != values_.constEnd())
            row.append(*it);
        else  // a field of the user's own: kept
            row.append(current >= 0 ? area.image().row(current)[i] : area.image().blank(i));
    }
    return tx.write(area, row);
}

// Answers 1 when the row went into the transaction, 0 when the write failed and -1 when the alias
// led to no area; both failures have been told to the user.
int old_record::write_to_dbf(table_transaction& tx, const alias_arg& alias)
{
    bool wrong = false;
    work_area* a = resolve_alias(alias, wrong);
    if (wrong || !a) {
        wrong_alias(false);
        return -1;
    }
    // The row of the record's key, or a new one.
    table_image& img = a->image();
    const tag* t = img.find_tag(key_tag_);
    // The record's values laid out in the file's field order, so that the key is computed from
    // them just as it is for a stored row.
    QVariantList probe;
    for (const dbf::field& f : img.layout().fields)
        probe.append(values_.value(f.def.name.toLower()));
    // Without lifting the filter, a hidden row with the same key would not be found and a second
    // one would be added.
    const unfiltered all_rows(*a);
    const QString saved_order = a->order();
    a->set_order(key_tag_);
    const QString key = t ? img.key_of(probe, *t) : QString();
    if (!t || !a->seek(key) || img.key(a->row(), *t) != key)
        a->go_end();
    // The row found is remembered while the caller's order is put back, then the area is placed on
    // it again, since `write_here` writes where the area stands.
    const int before = a->row();
    a->set_order(saved_order);
    if (before >= 0)
        a->go_row(before);
    else
        a->go_end();
    if (const outcome o = write_here(tx, *a); !o) {
        ui::message(o.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return 0;
    }
    return 1;
}

bool old_record::osszehasonlitas(const old_record& other) const
{
    const db::table_def* def = oldreg_catalogue().table(table_);
    for (const db::field_def& f : def->fields) {
        // An empty `compared_` means that every catalogue field is compared; otherwise fields not
        // named in it may differ freely.
        if (!compared_.isEmpty() && !compared_.contains(f.name))
            continue;
        if (f.name == u"afr" || f.name == u"vfr") {
            if (frequency_units(value(f.name).toDouble()) != frequency_units(other.value(f.name).toDouble()))
                return false;
        } else if (!values_equal(f, value(f.name), other.value(f.name))) {
            return false;
        }
    }
    return true;
}

urhpartner::urhpartner() : old_record(QStringLiteral("urhpar"), QStringLiteral("pekod"), true) {}
urhhalozat::urhhalozat() : old_record(QStringLiteral("urhhal"), QStringLiteral("ehsz"), true) {}
urhallomas::urhallomas() : old_record(QStringLiteral("urhall"), QStringLiteral("allomasid"), true) {}
urhtorony::urhtorony() : old_record(QStringLiteral("urhtor"), QStringLiteral("allomasid"), true) {}
mikropartner::mikropartner() : old_record(QStringLiteral("mikropar"), QStringLiteral("ekod"), false) {}
mikrohalozat::mikrohalozat() : old_record(QStringLiteral("mikrohal"), QStringLiteral("eh"), false) {}
mikroallomas::mikroallomas() : old_record(QStringLiteral("mikroall"), QStringLiteral("eha"), false) {}
mikroantenna::mikroantenna() : old_record(QStringLiteral("mikroant"), QStringLiteral("anttipus"), false) {}
mikroberendezes::mikroberendezes() : old_record(QStringLiteral("mikrober"), QStringLiteral("bertipus"), false) {}
// Only the station, the two frequencies and frhj decide whether a frequency changed, so a
// different change date or mark alone does not count.
urhfrekvencia::urhfrekvencia() : old_record(QStringLiteral("urhfr"), QStringLiteral("adovevo"), true)
{
    compared_ = {QStringLiteral("allomasid"), QStringLiteral("afr"), QStringLiteral("vfr"), QStringLiteral("frhj")};
}

void urhallomasfreki::set_default()
{
    fr_darab = 0;
    fr.clear();
    lista.clear();
}

// Replaces the list with the station's stored rows and builds `lista`, one line of text per
// frequency. A missing area leaves the list empty and still answers 1.
int urhallomasfreki::read_from_dbf(const alias_arg& alias, qint64 station)
{
    bool wrong = false;
    work_area* a = resolve_alias(alias, wrong);
    if (wrong) {
        wrong_alias(true);
        return -1;
    }
    set_default();
    allomasid = station;
    if (!a)
        return 1;
    // The channel table is found through the alias of the frequency table: the last two characters
    // are replaced, so "abcfr" leads to "abccsatnev". When it is not open, the channel names stay
    // blank.
    work_area* channels = workspace::instance().find(a->alias().left(a->alias().size() - 2) + QStringLiteral("csatnev"));
    const unfiltered all_rows(*a);
    const QString saved_order = a->order();
    a->set_order(QStringLiteral("allomasid"));
    const QString key = number_key(double(station), 10, 0);
    if (a->seek(key)) {
        const int first = a->row();
        const tag* t = a->image().find_tag(QStringLiteral("allomasid"));
        // Rows of one station stand together in this order, so the walk stops at the first other
        // key.
        while (!a->eof() && a->image().key(a->row(), *t) == key) {
            urhfrekvencia f;
            (void)f.read_from_dbf(a->alias());  // a name: never a wrong type
            const QString channel = channels ? channels->value(QStringLiteral("csatnev")).toString() : QString();
            lista += number_key(f.value(QStringLiteral("afr")).toDouble(), 11, 5) + u'|'
                + number_key(f.value(QStringLiteral("vfr")).toDouble(), 11, 5) + QStringLiteral("| ")
                + f.value(QStringLiteral("frhj")).toString().leftJustified(1, u' ') + u'|' + channel.leftJustified(10, u' ')
                + QStringLiteral("\r\n");
            fr.append(f);
            a->skip();
        }
        fr_darab = int(fr.size());
        // The area goes back to the station's first row instead of staying behind its last.
        a->go_row(first);
    }
    a->set_order(saved_order);
    return 1;
}

// Brings the stored rows of the station in line with the list, all within the caller's
// transaction. With `why` given, a failed write is reported there instead of in a message; a wrong
// alias is always told in a message.
int urhallomasfreki::write_to_dbf(table_transaction& tx, const alias_arg& alias, qint64 station, QString* why)
{
    bool wrong = false;
    work_area* a = resolve_alias(alias, wrong);
    if (wrong || !a) {
        wrong_alias(false);
        return -1;
    }
    auto failed = [why](const outcome& o) {
        if (why)
            *why = o.error();
        else
            ui::message(o.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return 0;
    };
    table_image& img = a->image();
    const unfiltered all_rows(*a);
    const int afr = img.field(QStringLiteral("afr")), vfr = img.field(QStringLiteral("vfr"));
    const int id = img.field(QStringLiteral("allomasid"));
    const int date = img.field(QStringLiteral("fvalt_dat")), uid = img.field(QStringLiteral("fvalt_uid"));
    if (afr < 0 || vfr < 0 || id < 0 || date < 0 || uid < 0) {
        // Not a frequency table.
        wrong_alias(false);
        return -1;
    }
    // The stored rows of the station that the list no longer holds go first.
    QList<int> stored;
    // The rows are collected before any is touched, because the writes and removals below change
    // the table whose order is walked here.
    for (int r : img.order(QStringLiteral("allomasid")))
        if (qint64(std::llround(img.row(r)[id].toDouble())) == station)
            stored.append(r);
    for (int r : stored) {
        const qint64 ra = frequency_units(img.row(r)[afr].toDouble()), rv = frequency_units(img.row(r)[vfr].toDouble());
        const urhfrekvencia* listed = nullptr;
        for (const urhfrekvencia& f : fr) {
            if (frequency_units(f.value(QStringLiteral("afr")).toDouble()) == ra
                && frequency_units(f.value(QStringLiteral("vfr")).toDouble()) == rv) {
                listed = &f;
                break;
            }
        }
        // A stored row stays only if the list holds the same pair of frequencies and that entry is
        // not marked 3, the mark of a removed frequency.
        if (listed && listed->value(QStringLiteral("fvalt_uid")).toInt() != 3)
            continue;
        // The row is stamped with today's date and the mark 3 before it is removed, so the removal
        // is recorded in the row itself.
        QVariantList row = img.row(r);
        row[date] = QDate::currentDate();
        row[uid] = 3;
        a->go_row(r);
        if (const outcome o = tx.write(*a, row); !o)
            return failed(o);
        if (const outcome o = tx.remove(*a); !o)
            return failed(o);
    }
    a->set_order(QStringLiteral("adovevo"));
    for (urhfrekvencia& f : fr) {
        if (f.value(QStringLiteral("fvalt_uid")).toInt() == 3)
            continue;
        // The station is set before the key is built, so a list read from one station can be
        // written under another. A row already stored under the same two frequencies and station
        // is overwritten; otherwise the area goes to its end and a new row is written.
        f.set(QStringLiteral("allomasid"), double(station));
        const QString key = number_key(f.value(QStringLiteral("afr")).toDouble(), 11, 5)
            + number_key(f.value(QStringLiteral("vfr")).toDouble(), 11, 5) + number_key(double(station), 10, 0);
        if (!a->seek(key))
            a->go_end();
        if (const outcome o = f.write_here(tx, *a); !o)
            return failed(o);
    }
    // The area is left in station order, whatever order it had before the call.
    a->set_order(QStringLiteral("allomasid"));
    return 1;
}

// Entries are compared place by place, so the same frequencies in a different sequence count as a
// change.
bool urhallomasfreki::osszehasonlitas(const urhallomasfreki& other) const
{
    if (fr_darab != other.fr_darab || allomasid != other.allomasid)
        return false;
    for (int i = 0; i < fr_darab && i < fr.size() && i < other.fr.size(); ++i) {
        const urhfrekvencia& a = fr[i];
        const urhfrekvencia& b = other.fr[i];
        if (frequency_units(a.value(QStringLiteral("afr")).toDouble()) != frequency_units(b.value(QStringLiteral("afr")).toDouble())
            || frequency_units(a.value(QStringLiteral("vfr")).toDouble()) != frequency_units(b.value(QStringLiteral("vfr")).toDouble())
            || !texts_equal(a.value(QStringLiteral("frhj")), b.value(QStringLiteral("frhj"))))
            return false;
    }
    return true;
}

// Goes through the image's rows directly, so neither filter nor pointer matters. Gaps are not
// filled: numbers 1, 2 and 7 give 8, and an empty table gives 1.
qint64 next_allomasid(const work_area& stations)
{
    const table_image& img = stations.image();
    const int id = img.field(QStringLiteral("allomasid"));
    qint64 highest = 0;
    for (int r = 0; r < img.row_count(); ++r)
        highest = std::max<qint64>(highest, std::llround(img.row(r)[id].toDouble()));
    return highest + 1;
}

}  // namespace qaltin::oldreg
