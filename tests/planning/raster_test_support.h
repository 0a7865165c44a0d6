#pragma once
// Saved coverage calculations of a known field, for the raster tests.

#include "coverage_test_support.h"
#include "geodesy/terrain/work_tables.h"
#include "planning/coverage/sections.h"
#include "platform/dbf/writer.h"

#include <QString>

namespace qaltin::planning::rasters {

// A saved calculation around x0/y0 (250000/650000 unless told) with radius 30 km: `directions` directions every
// 30 degrees from north, 21 samples every 1500 m, a field falling 2 dB a km and growing 2 dB
// from one direction to the next: je = 80 − tav / 500 + 2k, ce = je − 50.
inline QString write_calculation(const QString& dir, const QString& name, int directions = 12, double x0 = 250000,
                                 double y0 = 650000)
{
    const QString meh = dir + QLatin1Char('/') + name;
    const db::table_def& hdef = coverage::head_table();
    const db::table_def& sdef = coverage::sample_table();
    const auto blank = [](const db::table_def& d) {
        QVariantList v;
        for (const db::field_def& f : d.fields)
            v.append(f.is_text() ? QVariant(QString()) : QVariant(0));
        return v;
    };
    QList<QVariantList> heads, samples;
    for (int k = 0; k < directions; ++k) {
        QVariantList h = blank(hdef);
        const auto set = [&](const char* f, const QVariant& v) { h[hdef.field_names().indexOf(QLatin1String(f))] = v; };
        set("kod", geodesy::terrain::profile_code(k + 1));
        set("kpnev", QStringLiteral("Kékes & Ő"));
        set("kpeovx", x0);
        set("kpeovy", y0);
        set("okirany", 30 * k);
        set("oktav", 30000);
        heads.append(h);
        for (int t = 0; t <= 30000; t += 1500) {
            QVariantList s = blank(sdef);
            const auto put = [&](const char* f, const QVariant& v) { s[sdef.field_names().indexOf(QLatin1String(f))] = v; };
            put("kod", geodesy::terrain::profile_code(k + 1));
            put("tav", t);
            put("je", 80 - t / 500.0 + 2 * k);
            put("ce", 30 - t / 500.0 + 2 * k);
            samples.append(s);
        }
    }
    EXPECT_TRUE(dbf::write_table(meh, hdef, heads).ok());
    EXPECT_TRUE(dbf::write_table(meh.chopped(1), sdef, samples).ok());
    return meh;
}

}  // namespace qaltin::planning::rasters
