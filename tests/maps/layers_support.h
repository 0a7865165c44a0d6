#pragma once
// A map data directory made for a test: its layer tables (empty, as the map makes them)
// and rows added to them in storage order; a view of 500 × 500 pixels at 100 m a pixel.

#include "maps/layers/map_data.h"
#include "maps/layers/vector_layers.h"
#include "maps/map_view.h"

#include <QDir>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace qaltin::maps::testing {

struct map_dir {
    map_dir()
    {
        EXPECT_TRUE(QDir().mkpath(path()) && QDir().mkpath(pictures()));
        EXPECT_TRUE(layers::make_map_tables(path(), pictures()));
        db = *db::database::open(db::directory_tables_path(path()));
    }
    QString path() const { return tmp.path() + QStringLiteral("/terkep"); }
    QString pictures() const { return tmp.path() + QStringLiteral("/mappic"); }
    void add(const QString& table, const QVariantMap& row) const
    {
        const db::table_def* def = layers::mapdbf_catalogue().table(table);
        ASSERT_NE(def, nullptr) << table.toStdString();
        ASSERT_TRUE(db.insert(*def, row));
    }
    QTemporaryDir tmp;
    db::database db;
};

// 500 × 500 pixels showing X 175000 … 225000, Y 575000 … 625000 (100 m a pixel).
inline map_view test_view()
{
    map_view v;
    v.centre_on(200000, 600000);
    v.set_dey(50000);
    v.set_property(520, 520);
    return v;
}

}  // namespace qaltin::maps::testing
