/*
 * Builds the group box for a station's operating period, fee categories and effective heights, and
 * moves the values between its widgets and the shared sheet record. refresh() copies the record
 * into the widgets and store() copies them back, so both height actions store first, change the
 * record and then refresh; without the first step the reload would drop what was just typed. The
 * height editor is reached by form name through the form registry and talks in plain variant maps,
 * which are converted from and to heff_row here.
 */
#include "station/registry/forms/station_tariff.h"

#include "station/registry/cell_operations.h"
#include "station/registry/page_visibility.h"

#include "geodesy/listitemcode.h"
#include "shell/form_registry.h"

#include "platform/message.h"
#include "platform/ui/codelist_combo.h"
#include "platform/ui/text_measure.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace qaltin::station::registry {

// The registry is asked once, when this runs, so an editor registered later does not reach a
// container already built. The returned function keeps the raw parent pointer and must not be
// called after that widget is gone.
heff_editor installed_heff_editor(QWidget* parent)
{
    if (!shell::form_registry::instance().has(QStringLiteral("qev_siteheff")))
        return {};
    return [parent](const QList<heff_row>& heights, double eovx, double eovy) {
        QVariantList rows;
        for (const heff_row& h : heights)
            rows.append(QVariantMap{{QStringLiteral("irany"), h.irany}, {QStringLiteral("heff"), h.heff}});
        // A call without a result ends as an empty map, which the lines below read as
        // heff_editor_cancelled with no heights.
        const QVariantMap answer =
            shell::form_registry::instance()
                .call(QStringLiteral("qev_siteheff"), parent, {QStringLiteral("WinUrhKar"), rows, eovx, eovy})
                .value_or(QVariant())
                .toMap();
        heff_editor_answer out;
        out.answer = answer.value(QStringLiteral("answer"), heff_editor_cancelled).toDouble();
        for (const QVariant& v : answer.value(QStringLiteral("heights")).toList()) {
            const QVariantMap m = v.toMap();
            out.heights.append({m.value(QStringLiteral("irany")).toInt(), m.value(QStringLiteral("heff")).toDouble()});
        }
        return out;
    };
}

QLineEdit* period_box(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setInputMask(QStringLiteral("99.99;_"));
    e->setMaximumWidth(ui::remembered_advance(*e, QStringLiteral("00.00MMM")));
    QObject::connect(e, &QLineEdit::editingFinished, e, [e] {
        // The mask's blanks are taken out but the point stays, so check_period gets text such as
        // 03.15, not the record's form 0315.
        const QString refusal = check_period(e->text().remove(u'_'));
        if (!refusal.isEmpty()) {
            ui::message(refusal, ui::msg_warning);
            e->setFocus();
        }
    });
    return e;
}

// The sheet is kept by reference and the lists' read and write functions go through it, so it must
// outlive the container. The period boxes and the button's caption stay empty until refresh().
tariff_container::tariff_container(registry_sheet& sheet, QWidget* parent)
    : QGroupBox(parent), sheet_(sheet), editor_(installed_heff_editor(parent))
{
    setObjectName(QStringLiteral("cont_tarifa"));
    auto* form = new QFormLayout(this);
    // The yearly period: month and day through the mask 99.99, stored without the point.
    auto* period = new QHBoxLayout;
    for (const auto& [field, suffix, status] : {std::tuple{"uzemidotol", "-tól", "Állomás időszakos üzemideje kezdete (hónap.nap)"},
                                               std::tuple{"uzemidoig", "-ig.", "Állomás időszakos üzemideje vége (hónap.nap)"}}) {
        // The network page has boxes of the same fields.
        QLineEdit* e = period_box(this, QStringLiteral("cont_tarifa.") + QString::fromLatin1(field));
        // refresh() and store() take the record's field from this property, as the object name
        // carries the container's prefix.
        e->setProperty("field", QString::fromLatin1(field));
        e->setStatusTip(QString::fromUtf8(status));
        period_.append(e);
        period->addWidget(e);
        period->addWidget(new QLabel(QString::fromUtf8(suffix), this));
    }
    period->addStretch();
    form->addRow(QStringLiteral("Időszakos üzem:"), period);
    for (const auto& [field, caption, list, status] :
         {std::tuple{"alldijkat", "Állomás díjkat.:", "SiteAllDijKat", "Állomás díjkategória"},
          std::tuple{"berdijkat", "Ber.díjkat.:", "SiteBerDijKat", "Berendezés díjkategória"}}) {
        auto* c = new ui::listitemcode_combobox(this, &geodesy::read_listitemcode);
        const QString name = QString::fromLatin1(field);
        c->setObjectName(name);
        c->setStatusTip(QString::fromUtf8(status));
        c->set_tag(QString::fromLatin1(list));
        // The name is captured by value because the loop's variable is gone by the time these
        // functions run.
        c->set_forrasvaltozo({[this, name] { return sheet_.osite.value(name); },
                              [this, name](const QVariant& v) { sheet_.osite.insert(name, v); }});
        c->init();
        c->setMaximumWidth(ui::remembered_advance(*c, QString(40, u'M')));
        binder_.combo(name, c);
        form->addRow(QString::fromUtf8(caption), c);
    }
    pb_heff_ = new action_button(this);
    pb_heff_->setObjectName(QStringLiteral("pb_heff"));
    pb_heff_->setToolTip(QStringLiteral("Bal- Szerkesztés , Jobb- Törlés"));
    pb_heff_->setStatusTip(QStringLiteral("Heff értékek megtekintése, szerkesztése."));
    pb_heff_->setMinimumWidth(ui::remembered_advance(*pb_heff_, QStringLiteral("Heff: 9999.99")) + 16);
    connect(pb_heff_, &QToolButton::clicked, this, &tariff_container::edit_heights);
    connect(pb_heff_, &action_button::right_clicked, this, &tariff_container::clear_heights);
    form->addRow(pb_heff_);
}

void tariff_container::refresh()
{
    // The digits are padded or cut to four, one for each place of the mask, which supplies the
    // point: 0315 shows as 03.15.
    for (QLineEdit* e : period_)
        e->setText(sheet_.osite.value(e->property("field").toString()).toString().leftJustified(4, u' ').left(4));
    binder_.load(sheet_.osite);
    pb_heff_->setText(heff_caption(sheet_.osite.value(QStringLiteral("heffatlag")).toDouble()));
}

void tariff_container::store()
{
    // The way back: 03.15 is stored as 0315, an untouched box as an empty string.
    for (QLineEdit* e : period_)
        sheet_.osite.insert(e->property("field").toString(), e->text().remove(u'.').remove(u'_').trimmed());
    binder_.store(sheet_.osite);
}

void tariff_container::edit_heights()
{
    if (!editor_) {
        ui::status(QStringLiteral("A heff szerkesztő nem érhető el."), 2000, true);
        return;
    }
    store();
    // A coordinate missing from the record is passed as 0.
    const heff_editor_answer answer = editor_(sheet_.a_siteheff, sheet_.osite.value(QStringLiteral("eovx")).toDouble(),
                                              sheet_.osite.value(QStringLiteral("eovy")).toDouble());
    // Cancel is not filtered out here; the number and the heights are handed on as they came.
    take_heff_answer(sheet_, answer.answer, answer.heights);
    refresh();
}

void tariff_container::clear_heights()
{
    store();
    // The qualification is needed: the plain name would find this member, which takes no argument.
    registry::clear_heights(sheet_);
    refresh();
}

}  // namespace qaltin::station::registry
