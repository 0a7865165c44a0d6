#pragma once
// The microwave window's delete scope dialog "Törlési szándék megerősítése": where the
// window stands, the five scopes with "Az állomás adatok" chosen, "Törlés" answers the
// chosen scope, "Esc" (also the Escape key) 0.

class QWidget;

namespace qaltin::oldreg {

class mikro_karbantarto;

int mikro_confirm_del(QWidget* parent, const mikro_karbantarto& window);

}  // namespace qaltin::oldreg
