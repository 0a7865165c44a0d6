#include "qev_test_env.h"

#include "shell/lastkey.h"
#include "shell/qev_database.h"

#include "platform/db/database.h"
#include "platform/ui/message.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace qaltin;
using namespace qaltin::shell;
using qaltin::testing::qev_start_dir;

namespace {

db::catalogue qev_catalogue()
{
    auto cat = db::catalogue::load(QStringLiteral(":/refdata/schema/qorqev.schema"));
    EXPECT_TRUE(cat.ok()) << cat.error().toStdString();
    return *cat;
}

QVariant value_of(const QString& file, const QString& sql, const QVariantList& binds = {})
{
    auto db = db::database::open(file, db::database::mode::existing);
    if (!db)
        return QVariant();
    auto q = db->exec(sql, binds);
    return q && q->next() ? q->value(0) : QVariant();
}

// The structure of an earlier version: split contact fields and remarks of the partner, the
// old filter losses and remark of the cell, the diversity flag of the site, a logical
// analogue flag of the equipment and a numeric employee code.
db::catalogue old_catalogue()
{
    QFile f(QStringLiteral(":/refdata/schema/qorqev.schema"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QStringLiteral("table partner\n"),
                 QStringLiteral("table partner\n telefon1 C 20\n telefon2 C 20\n fax1 C 20\n fax2 C 20\n mobil1 C 20\n"
                                " mobil2 C 20\n email1 C 30\n email2 C 30\n bmegj M\n kmegj M\n"));
    text.replace(QStringLiteral("table cella\n"), QStringLiteral("table cella\n dupszcsill N 6.2\n savszcsill N 6.2\n megjegyzes M\n"));
    text.replace(QStringLiteral("table site\n"), QStringLiteral("table site\n terdiversity L\n"));
    text.replace(QStringLiteral("  qorpkod C 6\n"), QStringLiteral("  qorpkod N 6\n"));
    const qsizetype ber = text.indexOf(QStringLiteral("table berendezes"));
    const qsizetype analog = text.indexOf(QStringLiteral("  analog C 1\n"), ber);
    text.replace(analog, 13, QStringLiteral("  analog L\n"));
    auto cat = db::catalogue::parse(text);
    EXPECT_TRUE(cat.ok()) << cat.error().toStdString();
    return *cat;
}

// A database of version `version` with a handful of rows whose ids have gaps.
void make_old_database(const qev_start_dir& s, const QString& version)
{
    ASSERT_TRUE(QDir().mkpath(s.qev_dir()));
    const db::catalogue cat = old_catalogue();
    auto db = db::database::open(s.qev_file());
    ASSERT_TRUE(db.ok());
    for (const auto& t : cat.tables())
        ASSERT_TRUE(db->create_table(t).ok());
    const auto put = [&](const char* table, const QVariantMap& values) {
        auto r = db->insert(*cat.table(QString::fromLatin1(table)), values);
        ASSERT_TRUE(r.ok()) << table << ": " << r.error().toStdString();
    };
    put("partner", {{"partnerid", 5}, {"partnerkod", "000005"}, {"nev", "Első Kft."}, {"adoszam", "0 "}});
    put("partner", {{"partnerid", 9}, {"partnerkod", "000009"}, {"nev", "Második Zrt."}, {"adoszam", "12345678912"},
                    {"telefon1", " 1111 "}, {"telefon2", "2222"}, {"fax2", "3333"}, {"tel_varos", "Győr"},
                    {"tel_ir", "9000"}, {"bmegj", "belső"}, {"kmegj", "külső"}});
    put("partnerdolgozo", {{"dolgozoid", 3}, {"partnerid", 9}, {"nev", "Kiss Anna"}, {"qorpkod", 123}});
    put("antenna", {{"antid", 2}, {"nev", "Yagi"}, {"tipus", "Y-5"}, {"irkarid_hor", 40}});
    put("antennairkar", {{"irkarid", 40}, {"irany", 90}, {"csill", 3.5}});
    put("berendezes", {{"berid", 11}, {"tipus", "TX-1"}, {"antid", 2}, {"analog", true}});
    put("berendezes", {{"berid", 12}, {"tipus", "TX-2"}, {"analog", false}});
    put("halozat", {{"halozatid", 4}, {"pid_tulaj", 9}, {"pid_bekuldo", 5}, {"pid_fizeto", 0}, {"pid_ugyintezo", 3},
                    {"halozatkod", "H1"}, {"okiratszam", "OK-1"}});
    put("jarmu", {{"jarmuid", 6}, {"halozatid", 4}, {"pid_tulaj", 9}, {"sh_name", "Hajó"}});
    put("site", {{"siteid", 7}, {"halozatid", 4}, {"allomaskod", "0001"}, {"allomasnev", "Állomás"}, {"berid", 11},
                 {"terdiversity", true}, {"orszag", ""}});
    put("site", {{"siteid", 8}, {"halozatid", 4}, {"allomaskod", "0002"}, {"allomasnev", "Másik"}, {"orszag", "AUT"}});
    put("siteheff", {{"siteid", 7}, {"irany", 0}, {"heff", 12.5}});
    put("sitekapcsolat", {{"siteid", 7}, {"ellensiteid", 8}});
    put("sitekapcsolat", {{"siteid", 7}, {"ellensiteid", -1}, {"allomaskod", "0009"}});
    put("sitekapcsolat", {{"siteid", 8}, {"ellensiteid", 99}});
    put("cella", {{"cellaid", 12}, {"siteid", 7}, {"antid", 2}, {"dupszcsill", 1.5}, {"savszcsill", 0.5},
                  {"megjegyzes", "régi megjegyzés"}});
    put("cellasugarzas", {{"cellaid", 12}, {"irany", 10}});
    put("frekvencia", {{"frid", 20}, {"cellaid", 12}, {"afr", 446.5}, {"vfr", 436.5}, {"koordallid", -1}});
    put("frekvencia_bc", {{"frid", 20}, {"pid_prg", 5}, {"prg_nev", "Rádió"}});
    put("koordhal", {{"koordhalid", 30}, {"nev", "K"}});
    put("koordall", {{"koordallid", 1}, {"koordhalid", 30}, {"antid", 2}, {"berid", 12}});
    put("lastkeydbf", {{"dbc_verzioszam_qev", version}, {"irkarid", 40}, {"szuroid", 3}});
}

qint64 count(const QString& file, const QString& sql, const QVariantList& binds = {})
{
    return value_of(file, sql, binds).toLongLong();
}

}  // namespace

TEST(qev_database, fresh_start_directory_gets_the_whole_catalogue)
{
    qev_start_dir s;
    ui::message_recorder rec;
    ASSERT_EQ(qev_dbc_open(s.env, QStringLiteral("fu_")), 2504);
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(db::container_path(s.env.dir_path(s.env.qev_refdir), QStringLiteral("qorqev"))));

    auto db = db::database::open(s.qev_file(), db::database::mode::existing);
    ASSERT_TRUE(db.ok());
    const db::catalogue cat = qev_catalogue();
    for (const auto& t : cat.tables()) {
        const db::structure_report rep = db->check_table(t);
        EXPECT_TRUE(rep.ok()) << t.name.toStdString() << ": " << rep.describe().toStdString();
        EXPECT_EQ(db->columns(t.name).size(), t.fields.size()) << t.name.toStdString();
        EXPECT_EQ(db->tags(t.name).size(), t.indexes.size()) << t.name.toStdString();
        EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("fu_") + t.name)) << t.name.toStdString();
        if (const db::field_def* key = t.autoinc_field())
            EXPECT_TRUE(db->columns(t.name).first().autoinc && db->columns(t.name).first().name == key->name)
                << t.name.toStdString();
    }
    EXPECT_EQ(db->tables().size(), cat.tables().size());
    EXPECT_EQ(db->row_count(QStringLiteral("lastkeydbf")), 1);
    EXPECT_EQ(value_of(s.qev_file(), QStringLiteral("SELECT dbc_verzioszam_qev FROM lastkeydbf")).toString(),
              QStringLiteral("6.2.8"));

    // Opened again under another prefix: no question, the same database.
    EXPECT_EQ(qev_dbc_open(s.env, QStringLiteral("pk_")), 2504);
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("pk_partner")));
}
