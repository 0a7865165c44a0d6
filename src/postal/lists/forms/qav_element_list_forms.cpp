/*
 * Opens the element list windows and registers them under their names. A call's loose arguments
 * are first turned into mode, provider and category, then the header is found or made, and only
 * with a header is a window built, with the provider's and category's names above its grid. A
 * "Select" call waits for the modal window and answers its result, while a "Normal" one shows the
 * window and answers 0 at once.
 */
#include "postal/lists/forms/qav_element_list_forms.h"

#include "postal/base/forms/qav_list_window.h"
#include "postal/lists/qav_hal_mobilposta_query.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"

#include "platform/db/alias_registry.h"
#include "platform/message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qaltin::postal {

void qav_element_header_boxes(qav_list_window& w, const qav_element_header& header)
{
    auto* row = new QHBoxLayout();
    // The object name is set apart from the visible label, so a box can be found by name whatever
    // its label says.
    const auto box = [&w, row](const QString& label, const char* name, const QString& text) {
        auto* b = new QLineEdit(text, &w);
        b->setObjectName(QLatin1String(name));
        b->setReadOnly(true);
        b->setEnabled(false);
        b->setCursorPosition(0);  // a text longer than the box shows its start
        row->addWidget(new QLabel(label, &w));
        row->addWidget(b, 1);
    };
    box(QStringLiteral("Szolgáltató cégnév:"), "tb_oceg_szolgaltato_cegnev", header.cegnev);
    box(QStringLiteral("Szolgáltatás típusa:"), "tb_ohalszolgtip_tipus", header.tipus);
    // The cast is unchecked: the window's own layout has to be a QVBoxLayout. Index 0 puts the row
    // above what the window has already laid out.
    static_cast<QVBoxLayout*>(w.layout())->insertLayout(0, row);
}

// Reads the arguments by position; `args.value` gives an invalid QVariant past the end, so a short
// list falls back to the defaults. A provider id of 0 counts as given and stays 0, and an empty
// text stays an empty category.
qav_element_call qav_element_call_of(const shell::radiokornyezet& env, const QVariantList& args, const QString& default_category)
{
    qav_element_call call;
    const QVariant m = args.value(0);
    call.mode = m.typeId() == QMetaType::QString && m.toString() == qav_mode_select ? qav_mode_select : qav_mode_normal;
    // A provider id of another type, or none: the default provider.
    const QVariant p = args.value(1);
    const bool given = p.isValid() && (p.typeId() == QMetaType::Int || p.typeId() == QMetaType::LongLong || p.typeId() == QMetaType::Double);
    call.cegid = given ? p.toInt() : env.qav_defszolgaltatocegid;
    const QVariant c = args.value(2);
    call.category = c.typeId() == QMetaType::QString ? c.toString() : default_category;
    return call;
}

namespace {

// The list window with the provider's and the category's names above the grid.
qav_list_window* element_window(const qav_element_words& words, const qav_element_header& header, const QVariantList& call,
                                QWidget* parent)
{
    auto* w = new qav_list_window(qav_element_list_def(words, header), call, parent);
    qav_element_header_boxes(*w, header);
    return w;
}

}  // namespace

int qav_element_list_open(const qav_element_words& words, QWidget* parent, const QVariantList& args)
{
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    qav_element_call c = qav_element_call_of(env, args, words.default_category);
    // A list that no window picks from does not consult the mode.
    if (words.select_caption.isEmpty())
        c.mode = qav_mode_normal;
    // A list whose work table another window holds is refused before anything is written: the
    // header question would otherwise create a network header for a list that never opens.
    if (const qav_element_member* m = qav_element_list_member(words.code);
        m && db::alias_registry::instance().is_open(m->work_table)) {
        ui::message(QStringLiteral("Valami használja az '%1' munkaterületet, ezért újból nem tudom megnyitni.").arg(m->work_table)
                        + u'\n' + QStringLiteral("Ezért most nem folytatom."),
                    ui::msg_warning, QStringLiteral("Probléma"));
        return 0;
    }
    const auto header = qav_element_header_open(env, worker, words, c.mode, c.cegid, c.category);
    if (!header)
        return 0;
    // Provider and category come from the header that was settled on, not from the call, so the
    // window matches the names shown above it.
    const QVariantList call{c.mode, header->cegid, header->hsztipkod, words.code};
    if (c.mode == qav_mode_select) {
        // The modal window is owned here and lives until its answer has been read; one that
        // reports `kileptetes()` is never run, but its `win_return()` is still the answer.
        std::unique_ptr<qav_list_window> w(element_window(words, *header, call, parent));
        if (!w->kileptetes())
            w->exec();
        return w->win_return();
    }
    // Without a parent the window is not destroyed along with the widget that opened it.
    qav_list_show(element_window(words, *header, call, nullptr));
    return 0;
}

void register_element_list_forms()
{
    auto& registry = shell::form_registry::instance();
    for (const qav_element_words& words : qav_element_lists()) {
        const qav_element_member* m = qav_element_list_member(words.code);
        if (!m)
            continue;
        // `words` is captured by reference, so the list that `qav_element_lists()` gives must live
        // as long as the registry entry.
        registry.add_call(m->list_window, [&words](QWidget* parent, const QVariantList& args) {
            return QVariant(qav_element_list_open(words, parent, args));
        });
    }
    // The mobile post list is registered apart because its member and words come from functions of
    // their own; the opening path is the same.
    registry.add_call(qav_hal_mobilposta_member().list_window, [](QWidget* parent, const QVariantList& args) {
        return QVariant(qav_element_list_open(qav_hal_mobilposta_words(), parent, args));
    });
}

}  // namespace qaltin::postal
