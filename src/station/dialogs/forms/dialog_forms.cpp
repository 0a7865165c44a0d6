#include "station/dialogs/forms/dialog_forms.h"

#include "station/antenna/forms/antenna_form.h"
#include "station/dialogs/forms/f_antsummakar.h"
#include "station/dialogs/forms/f_heff.h"

#include "shell/form_registry.h"

namespace qaltin::station {

void register_dialog_forms()
{
    // The station page's heff button: "WinUrhKar", the heights as {irany, heff} maps and the
    // station's EOV X and Y. Answers {answer, heights}; nothing when the editor closed by
    // itself or did not serve the call, so that the station keeps its heights.
    shell::form_registry::instance().add_call(QStringLiteral("qev_siteheff"), [](QWidget* parent, const QVariantList& args) {
        QList<registry::heff_row> heights;
        for (const QVariant& v : args.value(1).toList()) {
            const QVariantMap m = v.toMap();
            heights.append({m.value(QStringLiteral("irany")).toInt(), m.value(QStringLiteral("heff")).toDouble()});
        }
        f_heff form(parent, args.value(0), heights, {args.value(2).toDouble(), args.value(3).toDouble()});
        if (form.logic().kileptetes())
            return QVariant();
        form.exec();
        if (form.logic().kileptetes() || !form.logic().has_caller())
            return QVariant();
        QVariantList rows;
        for (const registry::heff_row& h : form.a_siteheff())
            rows.append(QVariantMap{{QStringLiteral("irany"), h.irany}, {QStringLiteral("heff"), h.heff}});
        return QVariant(QVariantMap{{QStringLiteral("answer"), form.win_return()}, {QStringLiteral("heights"), rows}});
    });
    // The antenna register's bar "Antenna karakterisztika összegzés", with the register
    // window as the parent; answers nothing.
    shell::form_registry::instance().add_call(QStringLiteral("qev_antenna_szummakar"), [](QWidget* parent, const QVariantList&) {
        auto* antenna = qobject_cast<qev_antenna*>(parent);
        if (!antenna)
            return QVariant();
        f_antsummakar form(antenna, antenna->logic(), [antenna] { antenna->refresh(); });
        form.exec();
        return QVariant();
    });
}

}  // namespace qaltin::station
