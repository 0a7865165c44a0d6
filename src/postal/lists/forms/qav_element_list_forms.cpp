#include "postal/lists/forms/qav_element_list_forms.h"

#include "postal/base/forms/qav_list_window.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"

namespace qaltin::postal {

int qav_element_list_open(const qav_element_words& words, QWidget* parent, const QVariantList& args)
{
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    const QVariant m = args.value(0);
    const QString mode = m.typeId() == QMetaType::QString && m.toString() == qav_mode_select ? qav_mode_select : qav_mode_normal;
    // A provider id of another type, or none: the default provider.
    const QVariant p = args.value(1);
    const bool given = p.isValid() && (p.typeId() == QMetaType::Int || p.typeId() == QMetaType::LongLong || p.typeId() == QMetaType::Double);
    const int cegid = given ? p.toInt() : env.qav_defszolgaltatocegid;
    const QVariant c = args.value(2);
    const QString category = c.typeId() == QMetaType::QString ? c.toString() : QStringLiteral("1");
    const auto header = qav_element_header_open(env, worker, words, mode, cegid, category);
    if (!header)
        return 0;
    const QVariantList call{mode, header->cegid, header->hsztipkod, words.code};
    if (mode == qav_mode_select)
        return qav_list_run(qav_element_list_def(words, *header), call, parent);
    qav_list_show(qav_element_list_def(words, *header), call);
    return 0;
}

void register_element_list_forms()
{
    auto& registry = shell::form_registry::instance();
    registry.add_call(QStringLiteral("qav_hal_csomagautomata_list"), [](QWidget* parent, const QVariantList& args) {
        return QVariant(qav_element_list_open(qav_hal_csomagautomata_words(), parent, args));
    });
}

}  // namespace qaltin::postal
