/*
 * Opens the channel-name table under its own alias, fetching it from the template directory if
 * need be, and reads and edits its rows for a grid. The session holds the alias and must outlive
 * the table object that works on its area. That object keeps a list of image row numbers in the
 * chosen order, which one unstored row may follow. An edit goes from set_value through the field
 * rules to write, and the list changes only after the commit. A commit does not sort the list
 * again: a row with a changed key keeps its place until the next set_order.
 */
#include "oldreg/channels/csatnev_table.h"

#include "oldreg/free_tables.h"
#include "oldreg/table_transaction.h"

#include "platform/db/field_rules.h"
#include "platform/dbf/files.h"
#include "platform/dbf/journal.h"
#include "platform/file_sync.h"
#include "platform/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


namespace qaltin::oldreg {

namespace {

const QString title = QStringLiteral("Figyelem");
// Also the first line of the messages for a failed journal roll-back and a failed open, where the
// cause is added below it.
const QString busy = QStringLiteral("Jelenleg valami használja a Csatornanev.dbf állományt!");

void warn(const QString& text)
{
    ui::message(text, ui::msg_warning, title);
}

// Copies the template's table (and its index file, when the template has one) into the
// reference directory; empty when the table is there, else why it is not.
QString copy_template(const QString& minta, const QString& refdir)
{
    if (const outcome made = platform::make_path(refdir); !made)
        return QStringLiteral("A(z) %1 könyvtár nem hozható létre: %2").arg(QDir::toNativeSeparators(refdir), made.error());
    // The lookup ignores case in the template directory, but the copies get these lower-case
    // names.
    for (const QString& name : {QStringLiteral("csatornanev.dbf"), QStringLiteral("csatornanev.cdx")}) {
        const bool table = name.endsWith(QStringLiteral(".dbf"));
        const QString source = dbf::find_file_nocase(minta, name);
        if (source.isEmpty()) {
            // Only a missing or uncopied table ends the work with a reason; the index file is
            // passed over in both cases.
            if (table)
                return QStringLiteral("A minta könyvtárban (%1) nincs csatornanev.dbf.").arg(QDir::toNativeSeparators(minta));
            continue;
        }
        // Copied beside its place and renamed into it once on the disk: a copy cut off never
        // leaves a half table under the real name. The orders are kept by the program itself:
        // only the table must come over.
        const platform::copy_result copied = platform::copy_whole(source, QDir(refdir).filePath(name));
        if (copied)
            continue;
        if (table)
            return QStringLiteral("A(z) %1 nem másolható a(z) %2 könyvtárba: %3")
                .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(refdir), copied.why);
    }
    return QString();
}

// Spaces alone count as blank, since character fields are padded with them.
bool blank_text(const QVariant& v)
{
    return v.toString().trimmed().isEmpty();
}

}  // namespace

std::unique_ptr<csatnev_session> csatnev_session::open(const shell::radiokornyezet& env)
{
    workspace& ws = workspace::instance();
    // The alias serves as the lock: while one session lives, a second open ends here.
    if (ws.is_open(csatnev_alias)) {
        warn(busy);
        return nullptr;
    }
    const QString refdir = set_dir(env.dir_path(env.refdir));
    const QString name = QStringLiteral("csatornanev.dbf");
    // A change cut off in the reference directory is undone before the table is read.
    if (const outcome back = dbf::roll_back_journal(refdir); !back) {
        warn(busy + QStringLiteral("\r\nNem tudtam megnyitni\r\n") + back.error());
        return nullptr;
    }
    QString why;
    if (dbf::find_file_nocase(refdir, name).isEmpty())
        why = copy_template(env.dir_path(env.mintadir), refdir);
    // Looked up again after the copy, and this result decides, not the text in why, which only
    // explains a failure.
    const QString path = dbf::find_file_nocase(refdir, name);
    if (path.isEmpty()) {
        warn(QStringLiteral("Nem tudtam létrehozni a Csatornanev.dbf táblát!\r\n") + why);
        return nullptr;
    }
    // Noted before ws.open, so that the failure branch below and later the destructor can select
    // the same area again.
    const QString selected = ws.selected() ? ws.selected()->alias() : QString();
    auto area = ws.open(csatnev_alias, path, *oldreg_catalogue().table(QStringLiteral("csatornanev")));
    if (!area) {
        warn(busy + QStringLiteral("\r\nNem tudtam megnyitni\r\n") + area.error());
        ws.select(selected);
        return nullptr;
    }
    (*area)->set_order(QStringLiteral("csatnev"));
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<csatnev_session>(new csatnev_session(*area, selected));
}

csatnev_session::~csatnev_session()
{
    workspace::instance().close(csatnev_alias);
    workspace::instance().select(selected_);
}

csatnev_table::csatnev_table(work_area& area, shell::dolgozo worker) : area_(area), worker_(std::move(worker))
{
    // Reads the rows at once; worker_ must be set by then, because an empty table asks it for the
    // right before offering a blank row.
    set_order(order::csatnev);
}

// Drops the unstored row with whatever it held, then rebuilds rows_ from the image. If the refresh
// fails, the message is shown and the rows come from the image as it stands.
void csatnev_table::set_order(order o)
{
    order_ = o;
    pending_ = false;
    pending_values_.clear();
    // Another alias may have written the file meanwhile.
    if (const outcome fresh = area_.image().refresh_if_changed(); !fresh)
        warn(fresh.error());
    area_.set_order(o == order::csatnev ? QStringLiteral("csatnev") : QStringLiteral("avfr"));
    rows_ = area_.image().order(area_.order());
    offer_first_row();
}

// Needs rows_ to be current, so it runs after the list was rebuilt or a row was taken out of it.
// Without the right an empty table stays at zero rows.
void csatnev_table::offer_first_row()
{
    if (rows_.isEmpty() && may_modify())
        pending_ = true;
}

db::field_def csatnev_table::field_def(const QString& field) const
{
    const int f = area_.image().field(field);
    return f < 0 ? db::field_def{} : area_.image().layout().fields[f].def;
}

void csatnev_table::set_order_by_user(order o)
{
    // Nothing sets this back, so the header colours stay on for the life of the object.
    by_user_ = true;
    set_order(o);
}

QString csatnev_table::frequency_text(double v)
{
    // Always five decimals: 145.5 gives "145.50000".
    return QString::number(v, 'f', 5);
}

// The caller checks the range first: a row that is neither the blank one nor an index into rows_
// must not get here. The blank row answers what was entered so far, or the blanks of each field
// when nothing was.
QVariantList csatnev_table::values_of(int row) const
{
    if (is_blank_row(row)) {
        if (!pending_values_.isEmpty())
            return pending_values_;
        QVariantList blank;
        for (int f = 0; f < area_.image().layout().fields.size(); ++f)
            blank.append(area_.image().blank(f));
        return blank;
    }
    return area_.image().row(rows_[row]);
}

QVariant csatnev_table::value(int row, const QString& field) const
{
    const int f = area_.image().field(field);
    if (row < 0 || row >= row_count() || f < 0)
        return {};
    const QVariant v = values_of(row).value(f);
    // Character fields come padded to their width; an editor filled with the padding would have no
    // room left for typing.
    if (area_.image().layout().fields[f].def.type == db::field_type::character)
        return v.toString().trimmed();
    return v;
}

// The order matters: the text is normalised, coerced to the field's definition, compared with the
// present value, and only then written. True means the value was accepted, which includes an
// unchanged value and a blank row that is still blank.
bool csatnev_table::set_value(int row, const QString& field, const QVariant& value)
{
    const int f = area_.image().field(field);
    if (row < 0 || row >= row_count() || f < 0 || !shell::check_modify_right(worker_))
        return false;
    const db::field_def& def = area_.image().layout().fields[f].def;
    QVariant entered = value;
    if (field == u"savszel" || field == u"sav")
        entered = value.toString().toUpper();
    // A decimal comma is taken as a point, so "145,5" reaches the field rules as "145.5".
    if (def.type == db::field_type::numeric && entered.typeId() == QMetaType::QString)
        entered = entered.toString().trimmed().replace(u',', u'.');
    const result<QVariant> stored = db::coerce(def, entered);
    if (!stored) {
        ui::message(db::with_caption(stored.error(), field, csatnev_headers.value(csatnev_columns.indexOf(field))),
                    ui::msg_warning, QStringLiteral("Adat probléma"));
        return false;
    }
    QVariantList values = values_of(row);
    // Brought back to the form the image holds, so the comparison below sees equal values as
    // equal: "12,5" typed over 12.5 writes nothing.
    const QVariant now = db::from_stored(def, *stored);
    if (!is_blank_row(row) && values[f] == now)
        return true;
    values[f] = now;
    if (is_blank_row(row)) {
        // Blank means empty text in the character fields and zero in the others. Entering 0 as a
        // frequency in a new row therefore stores nothing and only keeps the values in
        // pending_values_.
        bool blank = true;
        for (int i = 0; i < values.size(); ++i) {
            const bool text = area_.image().layout().fields[i].def.type == db::field_type::character;
            blank = blank && (text ? blank_text(values[i]) : values[i].toDouble() == 0);
        }
        // A row left wholly blank is not stored.
        if (blank) {
            pending_values_ = values;
            return true;
        }
    }
    return write(row, values);
}

// Writes the whole row, not one field. When it fails, rows_ and the pending state are untouched,
// so the grid goes on showing what it had before the edit.
bool csatnev_table::write(int row, const QVariantList& values)
{
    // Must be asked before pending_ is cleared below, for the answer changes with it.
    const bool added = is_blank_row(row);
    if (added)
        area_.go_end();
    else
        area_.go_row(rows_[row]);
    table_transaction change;
    outcome done = change.write(area_, values);
    if (done)
        done = change.commit();
    if (!done) {
        warn(QStringLiteral("A csatornanev tábla sora nem íródott ki.\r\n") + done.error() + QStringLiteral("\r\n")
             + change.what_stayed(QStringLiteral("A tábla változatlan.")));
        return false;
    }
    if (added) {
        // The new entry takes the index the blank row had: with three stored rows the blank one is
        // row 3, and after this rows_[3] is the stored record. Views need no new row count.
        rows_.append(area_.row());
        pending_ = false;
        pending_values_.clear();
    }
    return true;
}

int csatnev_table::append_blank()
{
    if (!pending_) {
        pending_ = true;
        pending_values_.clear();
    }
    // The blank row comes right after the stored ones, so their number is its index, whether it
    // was added now or earlier.
    return int(rows_.size());
}

bool csatnev_table::remove(int row)
{
    if (row < 0 || row >= row_count() || !shell::check_modify_right(worker_))
        return false;
    if (is_blank_row(row)) {
        // Nothing of this row is in the file, so no transaction is needed. In an empty table a
        // fresh blank row takes its place at once.
        pending_ = false;
        pending_values_.clear();
        offer_first_row();
        return true;
    }
    area_.go_row(rows_[row]);
    table_transaction change;
    outcome done = change.remove(area_);
    if (done)
        done = change.commit();
    if (!done) {
        warn(QStringLiteral("A csatornanev tábla sora nem törlődött.\r\n") + done.error() + QStringLiteral("\r\n")
             + change.what_stayed(QStringLiteral("A tábla változatlan.")));
        return false;
    }
    // The other entries keep their image row numbers, which relies on the deletion only marking
    // the record and not renumbering the rest.
    rows_.removeAt(row);
    offer_first_row();
    return true;
}

}  // namespace qaltin::oldreg
