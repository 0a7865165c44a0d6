/*
 * Turns rows of the registries' tables into sheets and sends them to the preview, the printer or a
 * PDF file. Related rows are merged into one data row under "table.field" keys; page_sheet binds
 * its columns to the same keys, and shown_row uses the part before the dot to find the field's
 * type, so all of them rely on that naming. send_sheets is the common way out for a full run and
 * for the quick print. A run calls restart, fills its document and then calls send, while
 * reopened_tables keeps its tables apart from those the user has open.
 */
#include "oldreg/reports/datasheet.h"

#include "oldreg/free_tables.h"
#include "oldreg/table_image.h"
#include "oldreg/work_areas.h"
#include "station/exchange/export_selection.h"

#include "platform/dbf/writer.h"
#include "platform/file_sync.h"
#include "platform/message.h"
#include "platform/report/output.h"
#include "platform/text/text.h"

#include <QDate>
#include <QDir>

#include <cmath>

namespace qaltin::oldreg {

QString selection_pattern(const QString& field)
{
    // An empty or blank field becomes "*", which lets every code through; "AB  " becomes "AB*".
    return text::rtrim(field) + u'*';
}

// The arguments change places on the way: the shared rule takes the stored code first and the
// pattern second.
bool code_matches(const QString& pattern, const QString& stored)
{
    // The registry's export rule: its patterns end in "*" here, so the trailing blanks it
    // passes over would be matched anyway.
    return station::exchange::code_matches(stored, pattern);
}

report::data_row sheet_row_of(const work_area& area)
{
    report::data_row out;
    const table_image& img = area.image();
    for (const auto& f : img.layout().fields) {
        const QVariant v = area.value(f.def.name);
        // Names are put in lower case as the row's keys. Only character fields are trimmed, and
        // only on the right; every other type passes through unchanged.
        out.insert(f.def.name.toLower(), f.def.type == db::field_type::character ? QVariant(text::rtrim(v.toString())) : v);
    }
    return out;
}

void add_sheet_related(report::data_row& row, work_area* area, const QString& tag_name, const QString& key, const QString& table)
{
    // The area keeps this order and the row found after the call, so a caller walking the same
    // area must restore its own. The area must be open, as the pointer is used at once.
    area->set_order(tag_name);
    // With no match the row gets none of the table's keys, rather than blank values under them.
    if (!area->seek(key))
        return;
    const report::data_row r = sheet_row_of(*area);
    for (auto it = r.begin(); it != r.end(); ++it)
        row.insert(table + u'.' + it.key(), it.value());
}

outcome send_sheets(const report::document& doc, bool preview, const QString& pdf_file)
{
    // It has to exist before the output starts, because it gathers the values shortened while the
    // job is made.
    report::shortened_values shortened;
    // A PDF file there already is replaced only after the question; "Nem" keeps it, as the
    // status then says, and is no failure.
    outcome done = preview             ? report::output(doc, report::output_kind::preview)
                   : pdf_file.isEmpty() ? report::output(doc, report::output_kind::printer)
                                        : report::output_pdf(doc, pdf_file).done;
    // Asked only after a job that succeeded; the text of a failure is left to the caller.
    if (done && !shortened.values().isEmpty())
        ui::message(report::shortened_message(shortened.values()), ui::msg_warning, QStringLiteral("Figyelem"));
    return done;
}

QVariant shown_value(const db::field_def& f, const QVariant& v)
{
    switch (f.type) {
    case db::field_type::numeric:
    case db::field_type::floating:
        // A null number prints as nothing, not as 0. With 2 decimals 12.5 prints as "12.50".
        return v.isNull() ? QVariant(QString()) : QVariant(QString::number(v.toDouble(), 'f', f.decimals));
    case db::field_type::date:
        return v.toDate().isValid() ? QVariant(v.toDate().toString(QStringLiteral("yyyy.MM.dd."))) : QVariant(QString());
    case db::field_type::logical:
        return v.isNull() ? QVariant(QString()) : QVariant(v.toBool() ? QStringLiteral("Igen") : QStringLiteral("Nem"));
    default:
        return v;
    }
}

report::data_row shown_row(report::data_row row)
{
    for (auto it = row.begin(); it != row.end(); ++it) {
        const qsizetype dot = it.key().indexOf(u'.');
        // A key without a table before the dot, or with one the catalogue doesn't know, keeps its
        // value as it was read.
        const db::table_def* def = dot > 0 ? oldreg_catalogue().table(it.key().left(dot)) : nullptr;
        if (const db::field_def* f = def ? def->field(it.key().mid(dot + 1)) : nullptr)
            it.value() = shown_value(*f, it.value());
    }
    return row;
}

QList<report::data_row> shown_rows(const QList<report::data_row>& rows)
{
    QList<report::data_row> out;
    for (const report::data_row& r : rows)
        out.append(shown_row(r));
    return out;
}

QString caption_alone(const QString& caption)
{
    QString c = caption.trimmed();
    // Each round cuts one colon and the blanks before it, so "A : :" ends as "A". A caption of
    // nothing but colons ends empty, and page() then prints no heading.
    while (c.endsWith(u':'))
        c = c.chopped(1).trimmed();
    return c.simplified();
}

page_sheet::page_sheet(const QString& name, const QString& title, QString (*caption)(const QString&, const QString&))
    : caption_(caption)
{
    layout_.name = name;
    layout_.title = title;
    // The title band goes in first, since bands are kept in the order they are added.
    layout_.add(report::title_band(title));
}

void page_sheet::page(const QString& heading, const QString& table, const QList<sheet_field>& fields)
{
    const db::table_def* def = oldreg_catalogue().table(table);
    QList<report::column> columns;
    QList<report::band> long_texts;
    for (const sheet_field& s : fields) {
        const db::field_def* f = def ? def->field(s.field) : nullptr;
        // A character field of width 40 still goes among the columns, one of 41 gets its own band.
        // A field the catalogue doesn't know counts as short.
        if (f && f->type == db::field_type::character && f->width > 40)
            long_texts.append(report::memo_band(report::band_kind::detail, s.caption, table + u'.' + s.field));
        else
            columns.append({s.caption, table + u'.' + s.field});
        // Noted even for an unknown field, so that rest() leaves out whatever a page has named.
        placed_[table].append(s.field);
    }
    if (const QString title = caption_alone(heading); !title.isEmpty())
        layout_.add(report::text_band(report::band_kind::detail, title));
    if (!columns.isEmpty())
        layout_.add(report::fields_band(report::band_kind::detail, columns));
    // Long texts follow all the short fields of the page, wherever they stood in the list.
    for (const report::band& b : long_texts)
        layout_.add(b);
}

void page_sheet::rest(const QString& table)
{
    QList<sheet_field> fields;
    // The comparison is exact, so a page must spell a field as the catalogue does, or the field is
    // printed again here. The list is gathered in full before page() adds to it; a second call
    // finds nothing left and adds no band.
    const QStringList& placed = placed_[table];
    if (const db::table_def* def = oldreg_catalogue().table(table))
        for (const db::field_def& d : def->fields)
            if (!placed.contains(d.name))
                fields.append({d.name, caption_(table, d.name)});
    page(QString(), table, fields);
}

reopened_tables::reopened_tables(opener open, closer close, const QString& dir, QString prefix, const shell::radiokornyezet& env)
    : close_(close), prefix_(std::move(prefix))
{
    // The selected area is remembered by its alias before the opening, which may select another
    // one. The body uses prefix_, since the parameter has been moved from.
    const workspace& ws = workspace::instance();
    selected_ = ws.selected() ? ws.selected()->alias() : QString();
    opened_ = open(dir, prefix_, env);
}

reopened_tables::~reopened_tables()
{
    (void)close_(prefix_);  // answers 0 always
    // Selected again only after the run's areas are closed. The destructor does both even when the
    // opening answered a negative number.
    workspace::instance().select(selected_);
}

work_area* reopened_tables::area(const char* suffix) const
{
    return workspace::instance().find(prefix_ + QString::fromLatin1(suffix));
}

bool quick_print_areas_free(const QString& prefix, const QList<const char*>& suffixes)
{
    // The first area in use ends the check, so the message appears once however many are taken.
    for (const char* t : suffixes)
        if (workspace::instance().is_open(prefix + QString::fromLatin1(t))) {
            ui::message(QStringLiteral("Valamelyik eljárás használja a nyomtatás munkaterületit!\r\n"
                                       "Kérem fejezze be azt előbb és csak utána aktiválja a gyors nyomtatást!"),
                        ui::msg_warning, QStringLiteral("Figyelem"));
            return false;
        }
    return true;
}

bool send_quick_sheet(const report::document& doc, const QString& missing, const QString& pdf_file)
{
    if (doc.empty()) {
        ui::message(missing, ui::msg_warning, QStringLiteral("Sikertelen keresés"));
        return false;
    }
    if (const outcome done = send_sheets(doc, false, pdf_file); !done) {
        ui::message(done.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    return true;
}

outcome write_work_table(const QString& dir, const QString& name, const QList<db::field_def>& fields,
                         const QList<QVariantList>& rows)
{
    if (const outcome made = platform::make_path(dir); !made)
        return outcome::failure(QStringLiteral("A(z) „%1” munkakönyvtár nem hozható létre.").arg(QDir::toNativeSeparators(dir))
                                + QStringLiteral("\r\n") + made.error());
    db::table_def def;
    def.name = name;
    def.fields = fields;
    dbf::write_options o;
    o.kind = dbf::dialect::foxpro2;
    // Windows-1250 has the Hungarian letters, "ő" and "ű" included.
    o.code_page = 1250;
    return dbf::write_table(QDir(dir).filePath(name + QStringLiteral(".dbf")), def, rows, o);
}

void sheet_run::restart()
{
    // send() goes by whether the document is empty, so sheets left from an earlier run would go
    // out again. The preview flag, the PDF path and the environment stay, as they are set from
    // outside.
    doc_ = {};
    selection_.clear();
    interrupted_ = false;
}

void sheet_run::show_progress(qsizetype done, qsizetype total)
{
    // The total must be above 0. 2 of 3 shows 67%.
    ui::status(QStringLiteral("Elkészült:") + QString::number(std::lround(double(done) / double(total) * 100.0)) + u'%', 0);
}

bool sheet_run::send()
{
    ui::clear_status();
    // A stopped run isn't thrown away: the sheets finished before the stop still go out below.
    if (interrupted_)
        ui::status(QStringLiteral("Nyomtatás megszakítva!"), 2000);
    if (doc_.empty())
        return false;
    if (const outcome done = send_sheets(doc_, preview, pdf_file); !done) {
        ui::message(done.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    return true;
}

}  // namespace qaltin::oldreg
