#pragma once
// The equipment register window on a fresh registry, for the equipment and filter tests.

#include "station/registers/forms/berendezes_form.h"

#include "registry_test_env.h"

#include <memory>

namespace qaltin::testing {

class equipment_env : public registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        form = std::make_unique<station::qev_berendezes>(nullptr);
        ASSERT_TRUE(form->opened());
    }
    void TearDown() override
    {
        form.reset();
        registry_env::TearDown();
    }
    db::database db() { return registry_db(); }

    std::unique_ptr<station::qev_berendezes> form;
};

}  // namespace qaltin::testing
