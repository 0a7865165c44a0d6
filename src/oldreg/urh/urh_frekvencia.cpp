/*
 * Keeps the edited frequency pairs in a temporary table and writes them back to the caller's list
 * on OK. The constructor fills the table from the list; each enter_ method then reads all rows,
 * changes the one at the given position and stores it through update and run. Lookups go through
 * find_channel, which moves the shared channel table and sets its order. If the table could not be
 * created, db_ stays empty, kileptetes is set and the database work of the other methods is
 * skipped. The list is held by reference, so it must outlive the editor.
 */
#include "oldreg/urh/urh_frekvencia.h"

#include "oldreg/table_image.h"
#include "oldreg/work_areas.h"

#include "geodesy/terrain/work_tables.h"
#include "platform/db/schema.h"
#include "platform/message.h"

#include <QRandomGenerator>
#include <QSet>

namespace qaltin::oldreg {

namespace {

// Both bounds belong to the band, and shift is what is added to the transmit frequency to get the
// receive frequency, all in MHz.
struct band {
    double from, to, shift;
};

// Tried in this order; the first that holds the frequency wins.
const band bands[] = {
    {148.0, 150.0, 0},      {442.0, 442.2, 0},    {447.0, 447.2, 0},     {156.0, 160.596, 4.6}, {160.6, 165.196, -4.6},
    {442.201, 445.0, 5.0},  {447.201, 449.999, -5.0}, {450.0, 458.48, 10.0}, {460.0, 468.48, -10.0},
};

db::table_def frmod_table(const QString& name)
{
    db::table_def def;
    def.name = name;
    const auto field = [](const char* n, db::field_type t, int width, int decimals) {
        db::field_def f;
        f.name = QString::fromLatin1(n);
        f.type = t;
        f.width = width;
        f.decimals = decimals;
        return f;
    };
    def.fields = {field("adofr", db::field_type::numeric, 11, 5), field("vevofr", db::field_type::numeric, 11, 5),
                  field("frhj", db::field_type::character, 1, 0), field("csatnev", db::field_type::character, 10, 0)};
    return def;
}

// The bound 36 is the number of characters in digits, so the closing zero byte of the array is not
// picked.
QString unique_part()
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString s;
    for (int i = 0; i < 8; ++i)
        s += QChar::fromLatin1(digits[QRandomGenerator::global()->bounded(36)]);
    return s;
}

}  // namespace

double band_receive_frequency(double transmit)
{
    const qint64 t = frequency_units(transmit);
    for (const band& b : bands)
        if (t >= frequency_units(b.from) && t <= frequency_units(b.to))
            return double(t + frequency_units(b.shift)) / 100000.0;
    return transmit;
}

urh_frekikarbantarto::urh_frekikarbantarto(const QString& work_dir, urhallomasfreki& list, const QString& channels)
    : list_(list), channels_(channels)
{
    // The alias is noted first, because the lookups below work on shared areas and the destructor
    // has to find the way back.
    if (work_area* a = workspace::instance().selected())
        old_select_ = a->alias();
    auto db = geodesy::terrain::open_directory_tables(work_dir);
    if (db) {
        QString name = QStringLiteral("frmod_") + unique_part();
        // A name already taken is drawn once more; if the second is taken too, no table is created
        // and the window is told to leave.
        if (db->table_exists(name))
            name = QStringLiteral("frmod_") + unique_part();
        if (!db->table_exists(name) && db->create_table(frmod_table(name))) {
            // Set only once the table exists, so the destructor drops no table that this object
            // did not create.
            db_ = *db;
            aliasnev = name;
        }
    }
    if (!db_) {
        kileptetes = true;
        return;
    }
    for (const urhfrekvencia& f : list.fr) {
        const double afr = f.value(QStringLiteral("afr")).toDouble(), vfr = f.value(QStringLiteral("vfr")).toDouble();
        const auto c = find_channel(afr, vfr);
        run(QStringLiteral("INSERT INTO %1 (adofr, vevofr, frhj, csatnev) VALUES (?, ?, ?, ?)"),
            {afr, vfr, f.value(QStringLiteral("frhj")).toString().left(1), c ? c->csatnev : QString()});
    }
    // An empty list still gets one blank row, so that there is a row 0 for the enter_ methods to
    // write to.
    if (list.fr.isEmpty())
        append_row();
}

urh_frekikarbantarto::~urh_frekikarbantarto()
{
    if (db_ && !db_->drop_table(aliasnev))
        ui::status(QStringLiteral("A frekvenciák munkatábláját (") + aliasnev + QStringLiteral(") nem tudtam törölni."));
    if (work_area* c = workspace::instance().find(channels_))
        c->set_order(QStringLiteral("avfr"));
    if (!old_select_.isEmpty())
        workspace::instance().select(old_select_);
}

QList<frmod_row> urh_frekikarbantarto::rows() const
{
    QList<frmod_row> out;
    if (!db_)
        return out;
    // Ordering by rowid keeps positions steady: an update leaves the rowid alone, so the row
    // number passed to the enter_ methods means the same row on the next call.
    auto q = db_->exec(QStringLiteral("SELECT rowid, adofr, vevofr, frhj, csatnev FROM %1 ORDER BY rowid").arg(db::quote_identifier(aliasnev)));
    while (q && q->next()) {
        frmod_row r;
        r.rowid = q->value(0).toLongLong();
        r.adofr = q->value(1).toDouble();
        r.vevofr = q->value(2).toDouble();
        r.frhj = q->value(3).toString();
        r.csatnev = q->value(4).toString();
        out.append(r);
    }
    return out;
}

void urh_frekikarbantarto::append_row()
{
    run(QStringLiteral("INSERT INTO %1 (adofr, vevofr, frhj, csatnev) VALUES (0, 0, '', '')"), {});
}

void urh_frekikarbantarto::update(const frmod_row& r)
{
    run(QStringLiteral("UPDATE %1 SET adofr = ?, vevofr = ?, frhj = ?, csatnev = ? WHERE rowid = ?"),
        {r.adofr, r.vevofr, r.frhj, r.csatnev.left(10), r.rowid});
}

// The table name goes in as a quoted identifier because it cannot be bound; the values go in as
// binds. A failed statement is shown to the user and not reported to the caller.
void urh_frekikarbantarto::run(const QString& statement, const QVariantList& binds)
{
    if (!db_)
        return;
    if (auto q = db_->exec(statement.arg(db::quote_identifier(aliasnev)), binds); !q)
        ui::message(QStringLiteral("A frekvenciák munkatáblájába (") + aliasnev + QStringLiteral(") nem tudtam írni, a sor változatlan.")
                        + QStringLiteral("\r\n") + q.error(),
                    ui::msg_warning, QStringLiteral("Figyelem"));
}

// Without vfr the key ends after the transmit frequency, so it asks for a channel by that
// frequency alone. The values are copied into the result, which therefore stays valid when the
// area moves on.
std::optional<urh_frekikarbantarto::channel> urh_frekikarbantarto::find_channel(double afr, std::optional<double> vfr) const
{
    work_area* c = workspace::instance().find(channels_);
    if (!c)
        return std::nullopt;
    const unfiltered all_rows(*c);
    // The key is built from the two frequencies, so this order must be in force before the seek.
    c->set_order(QStringLiteral("avfr"));
    const QString key = number_key(afr, 11, 5) + (vfr ? number_key(*vfr, 11, 5) : QString());
    if (!c->seek(key))
        return std::nullopt;
    return channel{c->value(QStringLiteral("afr")).toDouble(), c->value(QStringLiteral("vfr")).toDouble(),
                   c->value(QStringLiteral("frhj")).toString(), c->value(QStringLiteral("csatnev")).toString()};
}

// False means that nothing was written, either for a frequency out of range or for a row that does
// not exist.
bool urh_frekikarbantarto::enter_adofr(int row, double mhz)
{
    if (mhz < 0 || mhz > 2000)
        return false;
    QList<frmod_row> all = rows();
    if (row < 0 || row >= all.size())
        return false;
    frmod_row r = all[row];
    r.adofr = mhz;
    // Only an empty receive frequency is filled in, so one entered earlier is kept. With 156.0
    // typed into a blank row and no such channel, the band rules give 160.6 and the usage
    // character stays as it was.
    if (mhz > 0 && frequency_units(r.vevofr) == 0) {
        if (const auto c = find_channel(mhz, std::nullopt)) {
            r.vevofr = c->vfr;
            r.frhj = c->frhj;
            r.csatnev = c->csatnev;
        } else {
            r.vevofr = band_receive_frequency(mhz);
            r.csatnev.clear();
        }
    } else {
        // Here both frequencies stand, and just the channel name is brought into line with the
        // pair.
        const auto c = find_channel(r.adofr, r.vevofr);
        r.csatnev = c ? c->csatnev : QString();
    }
    update(r);
    return true;
}

void urh_frekikarbantarto::enter_vevofr(int row, double mhz)
{
    QList<frmod_row> all = rows();
    if (row < 0 || row >= all.size())
        return;
    frmod_row r = all[row];
    r.vevofr = mhz;
    // A pair unknown to the channel table loses its name but keeps its usage character, which the
    // user may have typed.
    if (const auto c = find_channel(r.adofr, mhz)) {
        r.frhj = c->frhj;
        r.csatnev = c->csatnev;
    } else {
        r.csatnev.clear();
    }
    update(r);
}

void urh_frekikarbantarto::enter_frhj(int row, const QString& frhj)
{
    QList<frmod_row> all = rows();
    if (row < 0 || row >= all.size())
        return;
    all[row].frhj = frhj.left(1);
    update(all[row]);
}

// A blank name changes nothing. An unknown one clears the row's name but leaves its frequencies
// and character.
void urh_frekikarbantarto::enter_csatnev(int row, const QString& name)
{
    QList<frmod_row> all = rows();
    if (row < 0 || row >= all.size() || name.trimmed().isEmpty())
        return;
    frmod_row r = all[row];
    work_area* c = workspace::instance().find(channels_);
    bool found = false;
    if (c) {
        const unfiltered all_rows(*c);
        c->set_order(QStringLiteral("csatnev"));
        // The whole trimmed name has to agree after the seek, so a row "K12" is not taken for
        // "K1".
        found = c->seek(name.leftJustified(10, u' ').left(10).trimmed()) && c->value(QStringLiteral("csatnev")).toString().trimmed() == name.trimmed();
        if (found) {
            r.adofr = c->value(QStringLiteral("afr")).toDouble();
            r.vevofr = c->value(QStringLiteral("vfr")).toDouble();
            r.frhj = c->value(QStringLiteral("frhj")).toString();
            r.csatnev = c->value(QStringLiteral("csatnev")).toString();
        }
        // Put back whether or not the name was found, since the pair lookups expect the order by
        // frequency.
        c->set_order(QStringLiteral("avfr"));
    }
    if (!found) {
        ui::status(name.trimmed() + QStringLiteral(" nevű csatorna nincs rögzítve!"), 2000, true);
        r.csatnev.clear();
    }
    update(r);
}

QStringList urh_frekikarbantarto::channel_names() const
{
    QStringList names;
    work_area* c = workspace::instance().find(channels_);
    if (!c)
        return names;
    // Reads the table image through the row list of the order, which leaves the area's own order
    // setting alone.
    table_image& img = c->image();
    const int f = img.field(QStringLiteral("csatnev"));
    for (int r : img.order(QStringLiteral("csatnev")))
        names.append(img.row(r)[f].toString().trimmed());
    names.removeAll(QString());
    names.removeDuplicates();
    return names;
}

namespace {

bool has_frequency(const frmod_row& r)
{
    return frequency_units(r.adofr) > 0 || frequency_units(r.vevofr) > 0;
}

// This is a text comparison: empty, blank and "0" fail, while "1" or "A" pass.
bool has_character(const frmod_row& r)
{
    return r.frhj.left(1).compare(QStringLiteral("0")) > 0;
}

}  // namespace

int urh_frekikarbantarto::rows_without_character() const
{
    int n = 0;
    for (const frmod_row& r : rows())
        n += has_frequency(r) && !has_character(r);
    return n;
}

// Without a work table the answer is still "OK", but the caller's list stays as it was. Otherwise
// the list is emptied first and refilled from the rows that hold both a frequency and a character.
void urh_frekikarbantarto::ok()
{
    valasz = QStringLiteral("OK");
    if (!db_)
        return;
    list_.fr.clear();
    list_.lista.clear();
    QSet<QString> seen;
    for (const frmod_row& r : rows()) {
        if (!has_frequency(r) || !has_character(r))
            continue;
        // Rows count as duplicates when both frequencies and the character agree, so one pair with
        // "1" and with "2" stays as two entries. The channel name is not part of the key; the
        // first row's name is the one that reaches lista.
        const QString key = number_key(r.adofr, 11, 5) + number_key(r.vevofr, 11, 5) + r.frhj.left(1);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        urhfrekvencia f;
        f.set(QStringLiteral("allomasid"), double(list_.allomasid));
        f.set(QStringLiteral("afr"), r.adofr);
        f.set(QStringLiteral("vfr"), r.vevofr);
        f.set(QStringLiteral("frhj"), r.frhj.left(1));
        f.set(QStringLiteral("fstatusz"), QStringLiteral("  "));
        f.set(QStringLiteral("fvalt_dat"), QDate::currentDate());
        f.set(QStringLiteral("fvalt_uid"), 2.0);
        list_.fr.append(f);
        // The name is padded or cut to exactly ten characters, which keeps that column at a fixed
        // width in the text list.
        list_.lista += number_key(r.adofr, 11, 5) + u'|' + number_key(r.vevofr, 11, 5) + QStringLiteral("| ") + r.frhj.left(1) + u'|'
            + r.csatnev.leftJustified(10, u' ').left(10) + QStringLiteral("\r\n");
    }
    // The count is taken from the rebuilt list, after the dropped rows and duplicates are gone.
    list_.fr_darab = int(list_.fr.size());
}

}  // namespace qaltin::oldreg
