#pragma once
// What the tests of both registries' datasheet windows share: rows of the widest values the
// fields allow, written as the registry's FoxPro tables, and the text a PDF prints.

#include "oldreg/free_tables.h"

#include "platform/db/field_rules.h"
#include "platform/dbf/writer.h"

#include <QDate>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QVariant>

#include <gtest/gtest.h>

namespace qaltin::testing {

// A row of the widest values: texts filled to their width with accented letters after the
// field's name (so that each printed value is known by it), numbers as wide as they go (a
// sign where there is room for one), dates and logicals set; the given values in front.
inline QVariantList widest_row(const db::table_def& def, const QMap<QString, QVariant>& given, int n)
{
    QVariantList v;
    for (const db::field_def& f : def.fields) {
        if (given.contains(f.name)) {
            v.append(given.value(f.name));
        } else if (f.type == db::field_type::character) {
            v.append(QString(f.name.toUpper() + QString::number(n) + QStringLiteral("ŐőŰű") + QString(f.width, u'W')).left(f.width));
        } else if (f.type == db::field_type::numeric || f.type == db::field_type::floating) {
            const int whole = f.decimals ? f.width - f.decimals - 1 : f.width;
            QString text = whole > 2 ? u'-' + QString(whole - 1, u'9') : QString(whole, u'9');
            if (f.decimals)
                text += u'.' + QString(f.decimals, u'9');
            v.append(text.toDouble());
        } else if (f.type == db::field_type::date) {
            v.append(QDate(2026, 12, 31));
        } else if (f.type == db::field_type::logical) {
            v.append(true);
        } else {
            v.append(db::blank_value(f));
        }
    }
    return v;
}

// Writes the old-registry table into the folder, a row of the widest values for each given row.
inline void put_widest(const QString& folder, const QString& table, const QList<QMap<QString, QVariant>>& rows)
{
    const db::table_def& def = *oldreg::oldreg_catalogue().table(table);
    QList<QVariantList> values;
    for (qsizetype i = 0; i < rows.size(); ++i)
        values.append(widest_row(def, rows[i], int(i)));
    dbf::write_options o;
    o.kind = dbf::dialect::foxpro2;
    o.code_page = 1250;
    const outcome done = dbf::write_table(QDir(folder).filePath(table + QStringLiteral(".dbf")), def, values, o);
    ASSERT_TRUE(done) << done.error().toStdString();
}

// The text of a PDF as pdftotext lays it out.
inline QString pdf_text(const QString& pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.waitForFinished(60000));
    return QString::fromUtf8(text.readAllStandardOutput());
}

}  // namespace qaltin::testing
