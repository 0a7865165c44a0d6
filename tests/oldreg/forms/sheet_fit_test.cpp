// Every datasheet of the station registry and of both old registries printed with the widest
// values its fields can hold, once as texts with blanks and once as unbroken tokens (e-mail
// and web addresses, names run together): nothing leaves the printable area, no table loses
// a column, every value is on the paper whole.

#include "oldreg/microwave/reports/mikro_adatlap.h"
#include "oldreg/urh/reports/urh_adatlap.h"
#include "station/reports/sheet_layouts.h"

#include "common/sheet_check.h"
#include "common/test_support.h"

#include <gtest/gtest.h>

using namespace qaltin;
using qaltin::testing::wide_kind;

namespace {

struct sheet_kind {
    const char* name;
    report::layout (*make)();
};

report::layout site() { return station::qevrep_site(false); }
report::layout site_bc() { return station::qevrep_site(true); }

const sheet_kind sheet_kinds[] = {
    {"qevrep_halozat", station::qevrep_halozat},
    {"qevrep_site", site},
    {"qevrep_site_bc", site_bc},
    {"qevrep_antenna", station::qevrep_antenna},
    {"qevrep_berendezes", station::qevrep_berendezes},
    {"qevrep_egeszsegugyitavolsag", station::qevrep_egeszsegugyitavolsag},
    {"qevrep_umtsdijtabla", station::qevrep_umtsdijtabla},
    {"qevrep_sitelist", station::qevrep_sitelist},
    {"urh_parhal", oldreg::urh_parhal},
    {"urh_allomas", oldreg::urh_allomas},
    {"urh_frekvencia", oldreg::urh_frekvencia},
    {"urh_uzemigazolas", oldreg::urh_uzemigazolas},
    {"mikro_adatlap_parhal", oldreg::mikro_adatlap_parhal},
    {"mikro_adatlap_allomas", oldreg::mikro_adatlap_allomas},
    {"mikro_adatlap_antenna", oldreg::mikro_adatlap_antenna},
    {"mikro_adatlap_berendezes", oldreg::mikro_adatlap_berendezes},
};

class SheetFit : public ::testing::TestWithParam<sheet_kind> {};

}  // namespace

TEST_P(SheetFit, KeepsItsWidestValuesOnThePaper)
{
    qaltin::testing::temp_dir dir;
    const sheet_kind& k = GetParam();
    for (wide_kind kind : {wide_kind::words, wide_kind::tokens}) {
        SCOPED_TRACE(kind == wide_kind::words ? "words" : "tokens");
        const report::layout l = k.make();
        report::document doc;
        doc.add(l, qaltin::testing::widest_rows(l, kind));
        qaltin::testing::expect_sheets_fit(doc, dir.file(kind == wide_kind::words ? QStringLiteral("w.pdf") : QStringLiteral("t.pdf")));
    }
}

INSTANTIATE_TEST_SUITE_P(EverySheet, SheetFit, ::testing::ValuesIn(sheet_kinds),
                         [](const ::testing::TestParamInfo<sheet_kind>& info) { return std::string(info.param.name); });
