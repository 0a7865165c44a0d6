/*
 * Turns a schema text into table definitions and makes the tables in a directory's database. The
 * text is parsed once, on first use, into a catalogue that work_table searches by name; d3d has a
 * variable number of fields, so d3d_table builds it in code. A definition from either goes to
 * recreate_table with a database from open_directory_tables.
 */
#include "geodesy/terrain/work_tables.h"

#include <QDir>

namespace qaltin::geodesy::terrain {

namespace {

const char* const schema_text = R"(
table meth
  mhkod C 4
  mhkpeovx N 8.1
  mhkpeovy N 8.1
  mhoktav N 8.1
  mhirany N 5.1
  mhlepkoz N 8.1
  tag mhkod

table met
  mkod C 4
  mtav N 8.1
  mfed N 5
  mmag N 6.1
  mhun L
  tag mkod

table tmpheff
  mhkod C 4
  mhkpeovx N 8.1
  mhkpeovy N 8.1
  mhoktav N 8.1
  mhirany N 5.1
  mhadotfmag N 6.1
  heffektiv N 6.1
  errorkod N 5

table dtmmetszeth
  dtmmethid I
  kpeovx I
  kpeovy I
  irany N 6.2
  tavolsag I
  lepeskoz I
  kulsoid I
  tag dtmmethid
  tag kulsoid

table dtmmetszet
  dtmmethid I
  tavolsag I
  fedettseg I
  tfmag N 6.1
  hun L
  tag dtmmethid
)";

const db::catalogue& tables()
{
    static const db::catalogue c = [] {
        result<db::catalogue> parsed = db::catalogue::parse(QString::fromUtf8(schema_text));
        Q_ASSERT(parsed.ok());
        return *parsed;
    }();
    return c;
}

}  // namespace

const db::table_def& work_table(const QString& name)
{
    // The name must be one declared in schema_text.
    const db::table_def* t = tables().table(name);
    Q_ASSERT(t);
    return *t;
}

db::table_def d3d_table(int fields)
{
    db::table_def t;
    t.name = QStringLiteral("d3d");
    // With fields = 2 this gives m1 and m2; with 0 the table has no fields.
    for (int i = 1; i <= fields; ++i)
        t.fields.append({QStringLiteral("m%1").arg(i), db::field_type::numeric, 7, 1});
    return t;
}

result<db::database> open_directory_tables(const QString& dir)
{
    // An empty path is tested by itself because QDir would take it as the current directory.
    if (dir.isEmpty() || !QDir(dir).exists())
        return result<db::database>::failure(
            QStringLiteral("A munkakönyvtár nem található: %1").arg(QDir::toNativeSeparators(dir)));
    return db::database::open(db::directory_tables_path(dir));
}

outcome recreate_table(const db::database& db, const db::table_def& def)
{
    // A failed drop ends the call, so create_table runs only after a successful one.
    if (outcome dropped = db.drop_table(def.name); !dropped)
        return dropped;
    return db.create_table(def);
}

QString profile_code(int n)
{
    return QString::number(n).rightJustified(4, u' ');
}

QString next_profile_code(const QString& code)
{
    bool ok = false;
    // "   9" is trimmed to 9 and comes back as "  10"; rightJustified does not cut here, so 10000
    // takes five characters.
    const int n = code.trimmed().toInt(&ok);
    return profile_code(ok ? n + 1 : 1);
}

}  // namespace qaltin::geodesy::terrain
