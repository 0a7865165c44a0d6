#pragma once
// What the price windows share: the read-only provider box above a list, and the one place
// where the price windows are registered with the form registry.

#include <QString>

class QDialog;

namespace qaltin::postal {

// Puts "Szolgáltató cégnév:" with the provider's name in a read-only box above the window's
// other rows.
void qav_provider_row(QDialog* window, const QString& cegnev);

void register_price_forms();

}  // namespace qaltin::postal
