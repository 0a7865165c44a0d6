#pragma once
// A running program's context over a postal database of its own, with companies written
// straight into it, and a recorder of status texts that keeps whether each rang the bell.

#include "qav_test_env.h"

#include "shell/app_context.h"

#include "platform/message.h"

#include <QPair>

namespace qaltin::testing {

struct qav_program : qav_start_dir {
    shell::app_context ctx;
    db::catalogue cat = qav_catalogue();
    db::database db;

    qav_program()
    {
        ui::message_recorder quiet;
        EXPECT_TRUE(env.inic_save().ok());
        EXPECT_EQ(postal::dbc_qav_open(&env), 10505);
        postal::qav_dbc_close(env);
        db = *db::database::open(qav_file());
        ctx.radioenv.read_from_mem(&env);
        ctx.cur_user.jog = 63;
    }
    qint64 put(const char* table, const QVariantMap& values) const
    {
        return qav_put(db, cat, QString::fromLatin1(table), values);
    }
    qint64 company(const QString& name, qint64 quva, int epsz = 0, int epszh = 0, int epsznh = 1) const
    {
        return put("ceg", {{"cegnev", name}, {"quva_cegid", quva}, {"jel_epsz", epsz}, {"jel_epszh", epszh}, {"jel_epsznh", epsznh}});
    }
    // The setup as stored on disk.
    shell::radiokornyezet stored() const
    {
        shell::radiokornyezet env;
        env.read_from_mem(&ctx.radioenv);
        env.inic_load();
        return env;
    }
    qint64 count(const QString& sql, const QVariantList& binds = {}) const
    {
        auto q = db.exec(sql, binds);
        return q && q->next() ? q->value(0).toLongLong() : -1;
    }
};

// What the element edit windows' tests start from: a provider, a postcode of Szeged with its
// own settlement part, networks of the provider made on demand, and a write made to fail by a
// trigger.
struct qav_edit_program : qav_program {
    qint64 ceg = company(QStringLiteral("Posta Kft."), 1);
    qint64 megye = count(QStringLiteral("SELECT min(megyeid) FROM megye"));
    qint64 pc = put("irszam", {{"irszam", "6720"}, {"varos", QStringLiteral("Szeged")}, {"varosresz", QStringLiteral("Belváros")},
                               {"id_megye", megye}, {"id_orszag", 2000}});
    // The provider's network header of a category and an element type.
    qint64 network(const char* category, const char* type) const
    {
        return put("halozat", {{"id_ceg", ceg}, {"kod_hsztip", category}, {"kod_heltip", type}});
    }
    qint64 rows(const char* table) const { return count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))); }
    // `when` ("BEFORE INSERT", ...) on `table` fails until no_failure().
    void fail_on(const char* table, const char* when) const
    {
        ASSERT_TRUE(db.exec(QStringLiteral("CREATE TRIGGER t_fail %1 ON %2 BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END")
                                .arg(QString::fromLatin1(when), QString::fromLatin1(table))));
    }
    void no_failure() const { ASSERT_TRUE(db.exec(QStringLiteral("DROP TRIGGER t_fail"))); }
};

// Status texts with their bells, beside the recorder's messages.
struct status_log {
    QList<QPair<QString, bool>> seen;
    status_log()
    {
        ui::set_status_handler([this](const QString& text, int, bool bell) { seen.append({text, bell}); });
    }
    ~status_log() { ui::set_status_handler(nullptr); }
};

}  // namespace qaltin::testing
