#pragma once
// The antenna register's logic on a fresh registry, opened as its window opens it, without
// the window: the fixture of the antenna logic tests.

#include "antenna_test_support.h"

#include <memory>

namespace antenna_testing {

// The register's logic on the opened registry, as its window opens it, without the window.
class AntennaRegister : public antenna_env {
protected:
    void SetUp() override
    {
        antenna_env::SetUp();
        shell::load_form_environment(env_, worker_);
        session_ = std::make_unique<registry_session>(QStringLiteral("ak_"));
        ASSERT_TRUE(session_->open(env_));
        logic_ = std::make_unique<antenna_register>(*session_);
        ASSERT_TRUE(logic_->create_work_table(env_));
        logic_->new_record();
        logic_->read_last();
    }
    void TearDown() override
    {
        logic_.reset();
        if (session_)
            session_->close();
        session_.reset();
        antenna_env::TearDown();
    }
    antenna_register& reg() override { return *logic_; }
    shell::dolgozo& user() override { return worker_; }

    shell::radiokornyezet env_;
    shell::dolgozo worker_;
    std::unique_ptr<registry_session> session_;
    std::unique_ptr<antenna_register> logic_;
};

}  // namespace antenna_testing
