/*
 * Opens the area's dialogs for other code in two ways: as named calls in the shell's form
 * registry, and as direct functions that turn a converter's answer text into a point. Both
 * converter dialogs run through one modal template, and the registered converter call goes through
 * the same opening function as the direct one.
 */
#include "geodesy/forms/geodesy_forms.h"

#include "geodesy/forms/antenna_grid.h"
#include "geodesy/forms/calc_forms.h"
#include "geodesy/forms/koordinatakonvertalo.h"
#include "geodesy/forms/qav_koordinatakonvertalo.h"
#include "shell/form_registry.h"

namespace qaltin::geodesy {

namespace {

// The form lives on the stack, so its answer is copied into the returned QString before the form
// is destroyed. Closing without "OK" leaves that answer empty.
template <class Form>
QString run_modal(QWidget* parent, const converter_call& call)
{
    Form form(call, parent);
    form.exec();
    return form.valasz();
}

}  // namespace

void register_forms()
{
    register_calc_forms();
    shell::form_registry::instance().add_call(QStringLiteral("get_akod"), [](QWidget* parent, const QVariantList&) {
        return QVariant(get_akod(parent));
    });
    // The pattern pick list of a reference directory (args: the directory, the current
    // row's id): the chosen key, empty when closed without a choice.
    shell::form_registry::instance().add_call(QStringLiteral("antenna_grid"), [](QWidget* parent, const QVariantList& args) {
        // A directory whose store does not open answers the same empty text as closing the list
        // without a choice.
        const auto opened = antenna_store::open(args.value(0).toString());
        if (!opened.store)
            return QVariant(QString());
        const auto pick = antenna_grid(*opened.store, antenna_order::aksp, args.value(1).toLongLong(), parent);
        return QVariant(pick ? pick->key() : QString());
    });
    // Other areas' forms call it by name and take its answer text.
    shell::form_registry::instance().add_call(
        QStringLiteral("koordinatakonvertalo"),
        [](QWidget* parent, const QVariantList& args) {
            converter_call call;
            if (!args.isEmpty())
                call.mode = args.at(0).toString();
            // value() gives an invalid QVariant past the end of the list, so a caller may pass the
            // mode alone, while at(0) needs the check for an empty list.
            call.arg2 = args.value(1);
            call.arg3 = args.value(2);
            return QVariant(open_koordinatakonvertalo(parent, call));
        });
}

QString open_koordinatakonvertalo(QWidget* parent, const converter_call& call)
{
    return run_modal<koordinatakonvertalo>(parent, call);
}

std::optional<eov_point> koordinatakonvertalo_eov(QWidget* parent, eov_point start)
{
    return parse_eov_answer(
        open_koordinatakonvertalo(parent, {QStringLiteral("EOV"), start.x, start.y}));
}

QString open_qav_koordinatakonvertalo(QWidget* parent, const converter_call& call)
{
    return run_modal<qav_koordinatakonvertalo>(parent, call);
}

std::optional<eov_point> qav_koordinatakonvertalo_eov(QWidget* parent, eov_point start)
{
    return parse_eov_answer(
        open_qav_koordinatakonvertalo(parent, {QStringLiteral("EOV"), start.x, start.y}));
}

std::optional<geo_point> qav_koordinatakonvertalo_wgs(QWidget* parent, geo_point start)
{
    return parse_degrees_answer(open_qav_koordinatakonvertalo(
        parent, {QStringLiteral("FILAMBDA"), start.lat_deg, start.lon_deg}));
}

}  // namespace qaltin::geodesy
