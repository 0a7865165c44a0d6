/*
 * Ties the names of the price windows to the functions that run them, so that callers can open a
 * window by name with a list of arguments. The list windows get a provider through provider_of,
 * while the edit windows read their arguments by position and hand the result of their run back as
 * a QVariant.
 */
#include "postal/prices/forms/qav_price_forms.h"

#include "postal/prices/forms/qav_ar_termek_edit_window.h"
#include "postal/prices/forms/qav_ar_termek_list_forms.h"
#include "postal/prices/forms/qav_ar_zonadef_forms.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qaltin::postal {

namespace {

// The provider of a menu or wizard call ("Normal", provider); without a provider number the
// running program's default provider.
int provider_of(const QVariantList& args)
{
    // A missing argument gives an invalid QVariant, and a string is passed over even if it holds
    // digits: ("Normal", 12) gives 12, but ("Normal", "12") leads to the default provider. A given
    // 0 counts as a number and is returned.
    const QVariant given = args.value(1);
    bool number = false;
    const int cegid = given.isValid() && given.typeId() != QMetaType::QString ? given.toInt(&number) : 0;
    if (number)
        return cegid;
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    return env.qav_defszolgaltatocegid;
}

}  // namespace

void register_price_forms()
{
    auto& registry = shell::form_registry::instance();
    registry.add(QStringLiteral("qav_ar_zonadef_list"),
                 [](QWidget* parent, const QVariantList& args) { qav_ar_zonadef_list_run(provider_of(args), parent); });
    // ("NewRec", provider) or ("ModRec", zone).
    registry.add_call(QStringLiteral("qav_ar_zonadef_edit"), [](QWidget* parent, const QVariantList& args) {
        return QVariant(qav_ar_zonadef_edit_run(args.value(0).toString(), args.value(1).toInt(), parent));
    });
    registry.add(QStringLiteral("qav_ar_termek_list"),
                 [](QWidget* parent, const QVariantList& args) { qav_ar_termek_list_run(provider_of(args), parent); });
    // ("NewRec", provider, 0) or ("ModRec", provider, product).
    registry.add_call(QStringLiteral("qav_ar_termek_edit"), [](QWidget* parent, const QVariantList& given) {
        QVariantList args = given;
        // A call without arguments gets its list built from the environment. In a list that is
        // only too short, the missing numbers read as 0.
        if (args.isEmpty()) {
            shell::radiokornyezet env;
            shell::dolgozo worker;
            shell::load_form_environment(env, worker);
            args = qav_ar_termek_edit_stand_alone(env);
        }
        return QVariant(qav_ar_termek_edit_run(args.value(0).toString(), args.value(1).toInt(), args.value(2).toInt(), parent));
    });
}

}  // namespace qaltin::postal
