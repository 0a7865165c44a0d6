// The pick lists read what they show from the file their call names, the registry's file
// or the work directory's tables, so that their windows open no database themselves; a
// file that is gone is a failure with the database's message, and no file is made for it.

#include "registry_test_env.h"

#include "station/picklists/halozatsite_list.h"
#include "station/picklists/partner_selection.h"
#include "station/picklists/premarker.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace qaltin::station::picklists {
namespace {

// Gives each test a closed registry file with one partner, one network and two sites, and a work
// directory whose tables hold one delpreselect row. These are the row counts the loaders are
// checked against.
class picklist_sources : public testing::registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        registry_session s{QStringLiteral("ps_")};
        ASSERT_TRUE(s.open(ctx.radioenv));
        // put_row answers the new row's id, which the next level needs: the network points to its
        // owner and the sites to the network.
        owner = testing::put_row(s, "partner", {{"partnerkod", QStringLiteral("000017")}, {"nev", QStringLiteral("Alfa Kft.")}});
        net = testing::put_row(s, "halozat", {{"halozatkod", QStringLiteral("000002")}, {"pid_tulaj", owner}});
        for (const char* kod : {"0001", "0002"})
            testing::put_row(s, "site", {{"halozatid", net}, {"allomaskod", QString::fromLatin1(kod)}});
        // The path is taken while the session is open. The session is then closed, so the loaders
        // have to open the file themselves.
        registry_file = s.container_path();
        s.close();
        work = root + QStringLiteral("tmp/");
        ASSERT_TRUE(QDir().mkpath(work));
        auto tables = db::database::open(db::directory_tables_path(work));
        ASSERT_TRUE(tables.ok());
        ASSERT_TRUE(tables->exec(QStringLiteral("CREATE TABLE delpreselect (onoff INTEGER, siteid INTEGER)")));
        ASSERT_TRUE(tables->exec(QStringLiteral("INSERT INTO delpreselect VALUES (0, 5)")));
    }
    // A call for the stored owner and network; the tests vary just the file and the mode.
    halozatsite_call call(const QString& file, const QString& mode) const
    {
        halozatsite_call c;
        c.mode = mode;
        c.container = file;
        c.pid_tulaj = owner;
        c.halozatid = net;
        return c;
    }
    qint64 owner = 0, net = 0;
    QString registry_file, work;
};

// A loader's answer as a row count, or its error.
struct loaded {
    bool ok = false;
    qsizetype rows = 0;
    QString error;
};
// Brings loaders with different result types to one shape so that they fit in one table. size runs
// only on success, since a failed result has no value to measure. Callers must name T, because it
// cannot be deduced from a lambda passed as a std::function.
template <class T>
loaded count_of(const result<T>& r, const std::function<qsizetype(const T&)>& size)
{
    return r ? loaded{true, size(*r), {}} : loaded{false, 0, r.error()};
}

TEST_F(picklist_sources, each_list_reads_the_file_its_call_names_and_a_missing_one_is_a_failure)
{
    struct source {
        const char* list;
        std::function<loaded(const QString& dir)> load;  // dir: where the file is looked for
        // Used after the failed load to look for a file made by mistake.
        QString file_in;                                 // the file name the list reads in dir
        qsizetype rows;
    };
    const QString registry_name = QFileInfo(registry_file).fileName();
    const std::vector<source> sources{
        {"halozatsite", [&](const QString& d) {
             return count_of<QList<halozatsite_row>>(load_halozatsite_rows(call(d + registry_name, QStringLiteral("All"))),
                                                     [](const auto& rows) { return rows.size(); });
         }, registry_name, 2},
        {"sitekapcsolat", [&](const QString& d) {
             return count_of<sitekapcsolat_list>(load_sitekapcsolat_list(call(d + registry_name, QStringLiteral("Eall"))),
                                                 [](const auto& l) { return qsizetype(l.model.count()); });
         }, registry_name, 2},
        {"premarker", [&](const QString& d) {
             // This loader takes the directory alone and finds the tables file in it, while the
             // others are given the full file name.
             return count_of<QList<QVariantMap>>(load_premarker_rows(d), [](const auto& rows) { return rows.size(); });
         }, QFileInfo(db::directory_tables_path(work)).fileName(), 1},
        {"partner", [&](const QString& d) {
             return count_of<QList<QStringList>>(load_partner_selection(d + registry_name), [](const auto& rows) { return rows.size(); });
         }, registry_name, 1},
    };
    const QString gone = root + QStringLiteral("gone/");
    // The directory exists but is empty, so a load fails for the missing file alone, and a loader
    // that creates its database would be able to do so here.
    ASSERT_TRUE(QDir().mkpath(gone));
    for (const source& s : sources) {
        SCOPED_TRACE(s.list);
        const QString dir = QString::fromLatin1(s.list) == u"premarker" ? work : QFileInfo(registry_file).path() + u'/';
        // The good load goes first: it shows that the loader works, so the failure after it comes
        // from the directory.
        const loaded here = s.load(dir);
        ASSERT_TRUE(here.ok) << here.error.toStdString();
        EXPECT_EQ(here.rows, s.rows);
        const loaded missing = s.load(gone);
        EXPECT_FALSE(missing.ok);
        EXPECT_FALSE(missing.error.isEmpty());
        // An SQLite open that may create would leave a file under this name.
        EXPECT_FALSE(QFile::exists(gone + s.file_in));
    }
}

}  // namespace
}  // namespace qaltin::station::picklists
