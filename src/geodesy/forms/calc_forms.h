#pragma once
// The calculation forms of the Számítások menu: distance and azimuth (`tavolsag`, modal),
// attenuation (`urh_aszamito`) and power conversion (`w_dbw_atszamito`), both modeless.

#include <QString>
#include <QVariant>

class QWidget;

namespace qaltin::geodesy {

// Registers "tavolsag", "urh_aszamito" and "w_dbw_atszamito" with the shell's form registry.
void register_calc_forms();

// args: mode, then start x, start y, end x, end y for the mode "KpVp->TavAzi". Answers true.
bool open_tavolsag(QWidget* parent, const QVariantList& args = {});
QWidget* open_urh_aszamito(QWidget* parent);
// value and unit ("W" or "dBW"), as the station registry opens it with a cell's power.
QWidget* open_w_dbw_atszamito(QWidget* parent, const QVariant& value = QVariant(),
                              const QString& unit = QStringLiteral("W"));

}  // namespace qaltin::geodesy
