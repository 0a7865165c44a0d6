#include "station/exchange/xml_crossref.h"

namespace qaltin::station::exchange {

namespace {

// sharedlink: the counter station lies in another network or is known only by its codes
// (SHAREDLINK instead of Link); sharedlico: both ends are written in this run (SHAREDLINK
// carries ID). ellensid/ellencid: -1 for a counter station known only by its codes, 0 for
// a row without one. scav_noli serves the run's search for rows without any link.
const char* const layout = R"(table xmlcrossfr
  siteid I
  cellaid I
  afr N 12.6
  vfr N 12.6
  txsavsz I
  rxsavsz I
  frhj N 1
  gsm_sys C 20
  color_code C 31
  frid I
  frpairid I
  frlinkidtx I
  frlinkidrx I
  ellensid I
  ellencid I
  ellenpkod C 6
  ellenhkod C 31
  ellenoszam C 20
  ellenakod C 4
  sharedlink L
  sharedlico L
  tag scav_esc siteid, cellaid, afr, vfr, ellensid, ellencid
  tag scav_noli siteid, cellaid, afr, vfr
)";

}  // namespace

const db::table_def& xmlcrossfr_def()
{
    static const db::catalogue cat = *db::catalogue::parse(QString::fromLatin1(layout));
    return *cat.table(xmlcrossfr_table);
}

result<db::database> create_xmlcrossfr(const QString& path_xmlcrossfr)
{
    auto work = db::database::open(db::directory_tables_path(path_xmlcrossfr));
    if (!work)
        return result<db::database>::failure(work.error());
    if (auto dropped = work->drop_table(xmlcrossfr_table); !dropped)
        return result<db::database>::failure(dropped.error());
    if (auto made = work->create_table(xmlcrossfr_def()); !made)
        return result<db::database>::failure(made.error());
    return *work;
}

}  // namespace qaltin::station::exchange
