#pragma once
// What the antenna tests share, whether they drive the register's logic alone or its window:
// a fresh registry in a temporary start directory and helpers over the register.

#include "registry_test_env.h"

#include "station/antenna/antenna_register.h"

#include <QFile>

#include <gtest/gtest.h>

namespace antenna_testing {

using namespace qaltin;
using namespace qaltin::station;

class antenna_env : public qaltin::testing::registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        ctx.radioenv.refdir = root + QStringLiteral("ref/");
    }
    virtual antenna_register& reg() = 0;
    virtual shell::dolgozo& user() = 0;
    db::database db() { return reg().session().db(); }
    qint64 scalar(const QString& sql, const QVariantList& binds = {})
    {
        auto q = db().exec(sql, binds);
        return q && q->next() ? q->value(0).toLongLong() : -1;
    }
    qint64 counter() { return scalar(QStringLiteral("SELECT irkarid FROM lastkeydbf")); }
    QList<std::pair<double, double>> rows_every(int step, int last, double csill = 0)
    {
        QList<std::pair<double, double>> out;
        for (int d = 0; d <= last; d += step)
            out.append({double(d), csill + d / 10.0});
        return out;
    }
    // Saves a new antenna with the given slots already set in the record.
    qint64 save_new(const QString& nev, const QString& tipus)
    {
        reg().oantenna.insert(QStringLiteral("nev"), nev);
        reg().oantenna.insert(QStringLiteral("tipus"), tipus);
        EXPECT_TRUE(reg().save(user()));
        return reg().key();
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = root + name;
        qaltin::testing::write_file(path, bytes);
        return path;
    }
};

}  // namespace antenna_testing
