#pragma once
// The antenna register window on a fresh registry in a temporary start directory, with the
// helpers the antenna tests share.

#include "station/antenna/forms/antenna_form.h"

#include "antenna_test_support.h"

#include <memory>

namespace antenna_testing {

class AntennaRegister : public antenna_env {
protected:
    void SetUp() override
    {
        antenna_env::SetUp();
        form = std::make_unique<qev_antenna>(nullptr);
        ASSERT_TRUE(form->opened());
    }
    void TearDown() override
    {
        form.reset();
        antenna_env::TearDown();
    }
    antenna_register& reg() override { return form->logic(); }
    shell::dolgozo& user() override { return form->worker(); }

    std::unique_ptr<qev_antenna> form;
};

}  // namespace antenna_testing
