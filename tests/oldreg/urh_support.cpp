/*
 * Fills registry table sets with known rows for the tests and reads tables back as text. The small
 * row builders turn numbers and strings into maps keyed by lower-case field name. For a set, the
 * registry's own opener first creates the tables, the workspace is closed, and each file is then
 * rewritten with its rows, because the writer takes its field list from the file already there.
 * Reading back is separate and goes straight to the file.
 */
#include "urh_support.h"

#include "oldreg/free_tables.h"
#include "oldreg/work_areas.h"

#include "platform/dbf/reader.h"
#include "platform/dbf/writer.h"
#include "platform/message.h"

#include <QDir>

#include <gtest/gtest.h>

namespace qaltin::testing {

namespace {

// Pads with blanks on the left: code(7, 4) gives three blanks and a 7. A number longer than the
// width is kept whole, not cut.
QString code(int value, int width)
{
    return QString::number(value).rightJustified(width, u' ');
}

// Replaces the file instead of appending, so records it held before are lost. A failed ASSERT
// leaves this function alone; the caller carries on.
void put_rows(const QString& path, const QList<QVariantMap>& rows)
{
    // An empty list leaves the file untouched and does not even need it to exist.
    if (rows.isEmpty())
        return;
    auto r = dbf::reader::open(path);
    ASSERT_TRUE(r) << path.toStdString();
    const QList<dbf::field> fields = (*r)->fields();
    // Lets go of the file before the writer creates one at the same path; the field list is a copy
    // and survives.
    r->reset();
    dbf::write_options o;
    o.kind = dbf::dialect::foxpro2;
    o.code_page = 1250;
    auto w = dbf::writer::create(path, fields, o);
    ASSERT_TRUE(w);
    for (const QVariantMap& row : rows) {
        QVariantList values;
        // A field without a key in the row gets an invalid QVariant. A key that matches no field,
        // or is not in lower case, is dropped without a message.
        for (const dbf::field& f : fields)
            values.append(row.value(f.def.name.toLower()));
        ASSERT_TRUE((*w)->append(values));
    }
    ASSERT_TRUE((*w)->commit());
}

}  // namespace

void put_table_rows(const QString& path, const QList<QVariantMap>& rows)
{
    put_rows(path, rows);
}

QVariantMap urh_partner(int pekod, const QString& nev1)
{
    return {{"pekod", code(pekod, 4)}, {"nev1", nev1}};
}

QVariantMap urh_licence(int eekod, int ehkod, const QString& eeszam)
{
    return {{"eekod", code(eekod, 4)}, {"ehkod", code(ehkod, 3)}, {"eeszam", eeszam}, {"etipus", "E"}, {"antpol", "V"}};
}

QVariantMap urh_station(int aekod, int ahkod, const QString& aeszam, int aakod, qint64 allomasid)
{
    return {{"aekod", code(aekod, 4)}, {"ahkod", code(ahkod, 3)}, {"aeszam", aeszam}, {"aakod", code(aakod, 3)},
            {"allomasid", double(allomasid)}};
}

QVariantMap urh_frequency(qint64 allomasid, double afr, double vfr)
{
    return {{"allomasid", double(allomasid)}, {"afr", afr}, {"vfr", vfr}, {"frhj", "A"}};
}

QVariantMap urh_tower(qint64 allomasid)
{
    return {{"allomasid", double(allomasid)}, {"ir1", 0.0}, {"ir2", 30.0}};
}

// Makes a set with its opener and writes the rows of each named table of `dir`.
template <class Opener>
void make_set(Opener opener, const shell::radiokornyezet& env, const QString& dir,
              const QList<std::pair<const char*, const QList<QVariantMap>*>>& tables)
{
    {
        ui::message_recorder quiet;
        const int opened = opener(dir, QStringLiteral("mk"), env);
        ASSERT_GT(opened, 0);
        // The tables must be closed before put_rows recreates the files under them.
        oldreg::workspace::instance().close_all();
    }
    const QDir d(dir);
    for (const auto& [file, rows] : tables)
        put_rows(d.filePath(QString::fromLatin1(file)), *rows);
}

void make_urh_set(const shell::radiokornyezet& env, const QString& urhdir, const urh_rows& rows)
{
    make_set(oldreg::urh_dbf_open, env, urhdir,
             {{"urhpar.dbf", &rows.par}, {"urhhal.dbf", &rows.hal}, {"urhall.dbf", &rows.all}, {"urhfr.dbf", &rows.fr},
              {"urhtor.dbf", &rows.tor}});
}

QVariantMap mikro_partner(int ekod, const QString& nev)
{
    return {{"ekod", code(ekod, 4)}, {"nev", nev}};
}

QVariantMap mikro_network(int ekod, int hkod, const QString& eszam)
{
    return {{"ekod", code(ekod, 4)}, {"hkod", code(hkod, 3)}, {"eszam", eszam}, {"okiratjel", "E"}};
}

QVariantMap mikro_station(int ekod, int hkod, int akod, double afr, double vfr)
{
    return {{"ekod", code(ekod, 4)}, {"hkod", code(hkod, 3)}, {"akod", code(akod, 4)}, {"afr", afr}, {"vfr", vfr}};
}

void make_mikro_set(const shell::radiokornyezet& env, const QString& mikrodir, const mikro_rows& rows)
{
    make_set(oldreg::mikro_dbf_open, env, mikrodir,
             {{"mikropar.dbf", &rows.par}, {"mikrohal.dbf", &rows.hal}, {"mikroall.dbf", &rows.all}, {"mikroant.dbf", &rows.ant},
              {"mikrober.dbf", &rows.ber}});
    // This table lives in the reference directory, not in the set's own, so it is written apart
    // from the others.
    put_rows(QDir(env.dir_path(env.refdir)).filePath(QStringLiteral("csatornanev.dbf")), rows.csatnev);
}

QStringList stored_rows(const QString& path, const QStringList& fields)
{
    QStringList out;
    auto r = dbf::reader::open(path);
    EXPECT_TRUE(r) << path.toStdString();
    // A function that returns a value cannot use ASSERT, hence the EXPECT and this explicit
    // return.
    if (!r)
        return out;
    for (quint32 i = 0; i < (*r)->record_count(); ++i) {
        const auto rec = (*r)->read(i);
        // An unreadable record ends the list early without failing the test, so the caller sees
        // fewer rows.
        if (!rec)
            break;
        QStringList parts;
        for (const QString& f : fields) {
            const int at = (*r)->layout().field_index(f);
            // An unknown field name yields "name=" with nothing after it, just like an empty
            // field.
            const QVariant v = at >= 0 ? rec->values[at] : QVariant();
            parts.append(f + u'=' + (v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString()));
        }
        out.append(parts.join(u' ') + (rec->deleted ? QStringLiteral(" *") : QString()));
    }
    return out;
}

}  // namespace qaltin::testing
