/*
 * Steps a work area between groups of rows and looks up rows in its table image. A step clamps the
 * area onto the table, joins the group fields of that row into one text, skips until the text
 * differs or an end is passed, then clamps again. The lookups read the image directly, so pointer
 * and order stay as they are.
 */
#include "oldreg/navigation.h"

#include "platform/message.h"

#include <algorithm>

namespace qaltin::oldreg {

namespace {

// The separator after each value keeps groups apart: without it "1","23" and "12","3" would both
// read "123".
QString group_of(const work_area& a, const QStringList& fields)
{
    QString g;
    for (const QString& f : fields)
        g += a.value(f).toString() + u'\x1f';
    return g;
}

}  // namespace

QString clamp_to_table(work_area& a)
{
    QString text;
    if (a.eof() && !a.bof()) {
        a.go_bottom();
        text = QStringLiteral("Legutolsó rekordon állok!");
    }
    if (a.bof()) {
        a.go_top();
        text = QStringLiteral("Legelső rekordon állok!");
    }
    return text;
}

void step_group(work_area& a, const QStringList& fields, int step)
{
    ui::status(QStringLiteral("Lépegetek..."), 0);
    (void)clamp_to_table(a);  // stepping shows no clamp text
    const QString start = group_of(a, fields);
    if (!a.eof()) {
        if (step > 0) {
            do
                a.skip(1);
            while (!a.eof() && group_of(a, fields) == start);
        } else {
            do
                a.skip(-1);
            while (!a.bof() && group_of(a, fields) == start);
        }
    }
    (void)clamp_to_table(a);
    ui::clear_status();
}

int stored_row(work_area& a, const QString& tag_name, const QString& key)
{
    const table_image::sorted& o = a.image().sorted_by(tag_name);
    const QList<int> found = o.beginning_with(key);
    return found.isEmpty() ? -1 : o.rows[found.first()];
}

QString stored_row_text(work_area& a, int row, const char* field)
{
    QString t = a.image().row(row)[a.image().field(QString::fromLatin1(field))].toString();
    while (t.endsWith(u' '))
        t.chop(1);
    return t;
}

}  // namespace qaltin::oldreg
