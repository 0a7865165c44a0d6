#pragma once
// The printer dialog of the map's "Nyomtató prompt": the name of the printer chosen, or
// nullopt when the dialog was cancelled.

#include <QString>

#include <optional>

class QWidget;

namespace qaltin::maps {

std::optional<QString> choose_printer(QWidget* parent);

}  // namespace qaltin::maps
