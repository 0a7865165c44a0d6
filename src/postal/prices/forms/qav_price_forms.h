#pragma once
// The one place where the price windows are registered with the form registry.

#include "shell/app_context.h"
#include "shell/environment.h"

#include <QString>

#include <optional>

class QDialog;
class QWidget;

namespace qaltin::postal {

void register_price_forms();

}  // namespace qaltin::postal
