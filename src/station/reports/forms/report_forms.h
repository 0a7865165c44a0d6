#pragma once
// The printing and channel-name forms the main menu opens: "qevrep_adatlapnyomtatas"
// (modeless; the station registry passes partner code, network code, document number and
// station code) and "qev_csatornanev" (modal).

namespace qaltin::station {

void register_report_forms();

}  // namespace qaltin::station
