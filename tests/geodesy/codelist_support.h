#pragma once
// Small code lists for the tests of the code-list table and of its combo box.

#include "geodesy/listitemcode.h"

#include <gtest/gtest.h>

namespace qaltin::geodesy {

inline list_item row(const QString& text, const QString& code, bool numeric = false)
{
    return list_item{text, QStringLiteral("Proba"), QString(), numeric ? numeric_code_text(code.toDouble()) : code,
                     numeric};
}

// A start directory whose code-list table holds one small list.
inline void write_list(const QString& dir)
{
    auto db = open_listitemcode(dir);
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db->exec(QStringLiteral("DELETE FROM listitemcode")).ok());
    for (const auto& r : {row("Egy", "1"), row("Harmadik", "3"), row("Három", "13")}) {
        ASSERT_TRUE(db->insert(listitemcode_def(), {{"listaelem", r.listaelem},
                                                    {"propertag", r.propertag},
                                                    {"itemcode", r.itemcode}})
                        .ok());
    }
}

}  // namespace qaltin::geodesy
