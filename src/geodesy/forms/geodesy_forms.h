#pragma once
// The forms of the geodesy area that other areas open: registered with the main menu by
// name, and offered as direct calls to the forms that take a converted point back.

#include "geodesy/converter_logic.h"
#include "geodesy/geo_types.h"

#include <QString>

#include <optional>

class QWidget;

namespace qaltin::geodesy {

// Registers the area's forms with the shell's form registry: "koordinatakonvertalo"
// (modal; mode and two values as arguments, answering its answer text), the calculation
// forms, and the call "get_akod" (the antenna code chosen in `ant_grid`) that the antenna
// routine asks for.
void register_forms();

// The general converter, modal; answers the form's answer text ("" when closed).
QString open_koordinatakonvertalo(QWidget* parent, const converter_call& call = {});
// Mode "EOV" from a point; the converted point when the user confirmed it and it lies in
// the range the callers accept, else nothing.
std::optional<eov_point> koordinatakonvertalo_eov(QWidget* parent, eov_point start);

// The postal converter, modal; answers the form's answer text.
QString open_qav_koordinatakonvertalo(QWidget* parent, const converter_call& call = {});
// Mode "EOV": the chosen EOV point, or nothing.
std::optional<eov_point> qav_koordinatakonvertalo_eov(QWidget* parent, eov_point start);
// Mode "FILAMBDA" with WGS84 degrees: the chosen WGS84 point, or nothing.
std::optional<geo_point> qav_koordinatakonvertalo_wgs(QWidget* parent, geo_point start);

}  // namespace qaltin::geodesy
