/*
 * Edits and reads the broadcast frequency the sheet currently stands on. Writers go through
 * set_broadcast_value, which addresses the frequency row when there is one and the bare `otmpfr`
 * record otherwise; broadcast_values reads by the same choice, so both sides agree. set_provider
 * keeps the provider record `otmpfr_szolgaltato` and the id in `pid_prg` in step.
 */
#include "station/registry/broadcast_data.h"

#include "station/registry/frequency_grid.h"
#include "station/registry/registry_roles.h"

#include "platform/db/field_rules.h"
#include "platform/text/text.h"

#include <cmath>

namespace qaltin::station::registry {

namespace {

const QString f_pid_prg = QStringLiteral("pid_prg");

}  // namespace

bool needs_broadcast_frequency(const registry_sheet& sheet)
{
    // A missing or null `frid` converts to 0 as well, so an empty `otmpfr` counts as having no
    // frequency; a negative id counts as having one.
    return sheet.otmpfr.value(QStringLiteral("frid")).toLongLong() == 0;
}

bool new_broadcast_frequency(registry_sheet& sheet)
{
    if (add_frequency(sheet, frequency_origin::broadcast) < 0)
        return false;
    // The record may still hold the provider of the frequency shown before, so it is blanked for
    // the new one.
    sheet.otmpfr_szolgaltato = sheet.session().blank(QStringLiteral("partner"));
    return true;
}

void set_broadcast_value(registry_sheet& sheet, const QString& field, const QVariant& value)
{
    const int i = current_frequency(sheet);
    if (i >= 0) {
        set_frequency_value(sheet, i, field, value);
        return;
    }
    // With no row to write, the column width is applied here. A field the definition does not
    // know, or one that is not text, is stored as given.
    const db::field_def* def = tmpfrekvencia_def().field(field);
    sheet.otmpfr.insert(field, def && def->type == db::field_type::character ? QVariant(value.toString().left(def->width)) : value);
}

QVariantMap broadcast_values(const registry_sheet& sheet)
{
    const int i = current_frequency(sheet);
    return i >= 0 ? sheet.frequencies.at(i).values : sheet.otmpfr;
}

bool set_provider(registry_sheet& sheet, qint64 partnerid)
{
    // An id of 0 or less skips the read and takes the same path as a partner that is not stored.
    const auto row = partnerid > 0 ? sheet.session().read_row(QStringLiteral("partner"), QStringLiteral("partnerid"), partnerid)
                                   : result<std::optional<QVariantMap>>(std::nullopt);
    // A provider that cannot be read is no missing one: the frequency keeps its provider.
    if (!row)
        return tell_read_failure(row.error());
    sheet.otmpfr_szolgaltato = row->value_or(sheet.session().blank(QStringLiteral("partner")));
    // When no partner was found, 0 is written instead of the asked id, so `pid_prg` does not point
    // at a missing partner.
    set_broadcast_value(sheet, f_pid_prg, *row ? partnerid : 0);
    return true;
}

void provider_by_code(registry_sheet& sheet, const QString& typed)
{
    partner_by_code(sheet, typed, [&](qint64 id) { set_provider(sheet, id); });
}

QVariantMap provider_preset(const registry_sheet& sheet)
{
    QVariantMap preset = sheet.session().blank(QStringLiteral("partner"));
    preset.insert(QStringLiteral("tip_tulajdonos"), true);
    return preset;
}

// Rounding guards against binary fractions: 0.29 * 100 is slightly under 29 and would truncate to
// 28. 12.75 gives 1275, whose remainder 75 is refused; 24.00 gives 2400, which passes only as an
// end.
QString airtime_refusal(double value, bool end)
{
    // Hours and minutes in hundredths: 23.59 is 2359.
    const qint64 hhmm = std::llround(value * 100);
    const qint64 highest = end ? 2400 : 2359;
    if (hhmm >= 0 && hhmm <= highest && hhmm % 100 < 60)
        return {};
    return QStringLiteral("Az érték a megengedett tartományon kívül esik: 0.00 … ") + (end ? QStringLiteral("24.00") : QStringLiteral("23.59"))
           + QStringLiteral(" (óra.perc)");
}

void whole_day(registry_sheet& sheet)
{
    set_broadcast_value(sheet, QStringLiteral("mido_from"), 0.0);
    set_broadcast_value(sheet, QStringLiteral("mido_to"), 24.0);
}

void hungarian_programme(registry_sheet& sheet)
{
    set_broadcast_value(sheet, QStringLiteral("prg_nyelv"), QStringLiteral("magyar"));
}

}  // namespace qaltin::station::registry
