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
        env.inic_save();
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
