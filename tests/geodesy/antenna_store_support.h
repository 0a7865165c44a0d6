#pragma once
// A pattern store with three antenna headers, for the tests of the antenna pick lists.

#include "geodesy/antenna_pattern.h"
#include "common/test_support.h"

#include <gtest/gtest.h>

namespace qaltin::geodesy {

struct store_fixture {
    qaltin::testing::temp_dir dir;
    antenna_store store;
    store_fixture()
    {
        store = *antenna_store::open(dir.path()).store;
        const auto& def = *reference_catalogue().table("antenna");
        for (const auto& [akod, tipus] : {std::pair{"K3", "Yagi 5"}, std::pair{"K1", "Dipól 2"}, std::pair{"K2", "Yagi 12"}})
            EXPECT_TRUE(store.database().insert(def, {{"akod", akod}, {"sik", "0"}, {"pol", "1"}, {"anttipus", tipus}}).ok());
    }
};

}  // namespace qaltin::geodesy
