// The program's entry point: the areas register the forms the menu opens, then the main
// program runs.

#include "geodesy/calc_forms/calc_forms.h"
#include "geodesy/geodesy_forms.h"
#include "shell/startup.h"
#include "station/antenna/antenna_forms.h"
#include "station/registers/berendezes_form.h"
#include "station/registers/register_forms.h"
#include "station/reports/report_forms.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qaltin"));
    qaltin::geodesy::register_forms();
    qaltin::geodesy::register_calc_forms();
    qaltin::station::register_register_forms();
    qaltin::station::register_report_forms();
    qaltin::station::register_antenna_forms();
    // The equipment register opens the antenna register for a new or a shown antenna.
    qaltin::station::set_antenna_register_call(&qaltin::station::qev_antenna_modal);
    return qaltin::shell::qelmo();
}
