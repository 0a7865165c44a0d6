#pragma once
// The antenna register window on a fresh registry in a temporary start directory, with the
// helpers the antenna tests share.

#include "station/antenna/forms/antenna_form.h"

#include "registry_test_env.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace antenna_testing {

using namespace qaltin;
using namespace qaltin::station;

class AntennaRegister : public qaltin::testing::registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        ctx.radioenv.refdir = root + QStringLiteral("ref/");
        form = std::make_unique<qev_antenna>(nullptr);
        ASSERT_TRUE(form->opened());
    }
    void TearDown() override
    {
        form.reset();
        registry_env::TearDown();
    }
    antenna_register& reg() { return form->logic(); }
    db::database db() { return form->logic().session().db(); }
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
        EXPECT_TRUE(reg().save(form->worker()));
        return reg().key();
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = root + name;
        qaltin::testing::write_file(path, bytes);
        return path;
    }

    std::unique_ptr<qev_antenna> form;
};

}  // namespace antenna_testing
