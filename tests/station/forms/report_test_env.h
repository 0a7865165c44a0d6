#pragma once
// The running context of the printing and channel-name tests: the registry's, with the
// aliases closed as well afterwards, and a statement that must succeed.

#include "registry_test_env.h"

#include "platform/db/alias_registry.h"

namespace qaltin::testing {

class report_env : public registry_env {
protected:
    void sql(const db::database& db, const QString& s, const QVariantList& binds = {})
    {
        auto r = db.exec(s, binds);
        ASSERT_TRUE(r.ok()) << s.toStdString() << ": " << r.error().toStdString();
    }
    void TearDown() override
    {
        registry_env::TearDown();
        db::alias_registry::instance().close_all();
    }
};

}  // namespace qaltin::testing
