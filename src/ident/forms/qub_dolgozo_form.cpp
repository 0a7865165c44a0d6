/*
 * Edits one employee record together with the partner it is linked to. The ordinary fields are
 * boxes of the base window, which fills, stores and compares them; the partner section is
 * read-only and filled by this class's refresh from the register's opartner. The partner is
 * changed by a click, the menu or a called partner form, and each way stores the boxes before it
 * touches the register and refreshes the window.
 */
#include "ident/forms/qub_dolgozo_form.h"

#include "ident/forms/qub_partner_form.h"

#include "platform/message.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace qaltin::ident {

namespace {
const QString missing_employee = QStringLiteral("Nem található ilyen azonosítóval rendelkező dolgozó bejegyzés!");
}  // namespace

qub_dolgozo_form::qub_dolgozo_form(QWidget* parent, const QVariant& mode, const QVariant& id)
    : qub_window(parent, QStringLiteral("f_dolgozo"), QStringLiteral("QUB- Ügyintézők, képviselők adatai"))
{
    // start comes first: the box builders need the register and the session's table definition. It
    // calls first_record from within this constructor's body, so the override below is the one
    // that runs.
    start(std::make_unique<dolgozo_register>(session_), mode, id, missing_employee);

    add_id_row();

    auto* body = new QHBoxLayout;
    auto* person = new QFormLayout;
    add_text(person, QStringLiteral("nev"), QStringLiteral("Név: "));
    add_text(person, QStringLiteral("telefon"), QStringLiteral("Telefon: "));
    add_text(person, QStringLiteral("fax"), QStringLiteral("Fax: "));
    add_text(person, QStringLiteral("email"), QStringLiteral("E-mail: "));
    add_check(person, QStringLiteral("tip_ugyintezo"), QStringLiteral("Ügyintéző"));
    add_check(person, QStringLiteral("tip_kepviselo"), QStringLiteral("Képviselő"));
    body->addLayout(person, 1);

    auto* section = new QGroupBox(QStringLiteral(" Képviselt partner "), this);
    section->setToolTip(QStringLiteral("Telephely, székhely cím"));
    auto* pf = new QFormLayout(section);
    // These boxes are not put into boxes_, so the base window neither writes them back to the
    // record nor compares them.
    const auto shown = [&](const char* name, const QString& caption, int width, QLabel* label = nullptr) {
        auto* box = new QLineEdit(section);
        box->setObjectName(QString::fromLatin1(name));
        box->setReadOnly(true);
        box->setMaxLength(width);
        pf->addRow(label ? label : new QLabel(caption, section), box);
        return box;
    };
    auto* partner_label = new click_label(QStringLiteral("Név: "), section);
    partner_label->setObjectName(QStringLiteral("lb_partner_nev"));
    partner_id_ = shown("partner_partnerid", QStringLiteral("Partner Id: "), 6);
    partner_nev_ = shown("partner_nev", QString(), 100, partner_label);
    partner_adoszam_ = shown("partner_adoszam", QStringLiteral("Adószám: "), 15);
    partner_varos_ = shown("partner_tel_varos", QStringLiteral("Város: "), 40);
    body->addWidget(section, 1);
    root()->addLayout(body);
    root()->addStretch();
    connect(partner_label, &click_label::clicked, this, [this] {
        // The left click changes the record and so needs may_change; the right click opens the
        // menu in any case, with its items enabled one by one.
        if (may_change())
            choose_partner();
    });
    connect(partner_label, &click_label::right_clicked, this, [this](const QPoint& at) { partner_menu()->exec(at); });
    setMinimumSize(760, 320);

    // When start gave up, the boxes stay empty and no snapshot is taken.
    if (opened_) {
        refresh();
        settled();
    }
}

bool qub_dolgozo_form::first_record(const QVariant& id, const QString& missing_text)
{
    if (mode_ != shell::call_mode::new_record)
        return qub_window::first_record(id, missing_text);
    // A new employee from outside has no role ticked; its partner is the one named, if any.
    employees().record = session_.blank(t_dolgozo);
    return employees().take_partner(shell::call_key(id));
}

void qub_dolgozo_form::refresh()
{
    qub_window::refresh();
    const dolgozo_register& r = employees();
    partner_id_->setText(QString::number(r.partner_key()));
    partner_nev_->setText(r.opartner.value(QStringLiteral("nev")).toString());
    partner_adoszam_->setText(r.opartner.value(QStringLiteral("adoszam")).toString());
    partner_varos_->setText(r.opartner.value(QStringLiteral("tel_varos")).toString());
}

void qub_dolgozo_form::choose_partner()
{
    // Typed text goes into the record first, because refresh rewrites the boxes from it.
    store();
    if (employees().choose_partner())
        refresh();
}

void qub_dolgozo_form::take_called_partner(qint64 partnerid)
{
    store();
    // A key of 0 or less means the called form saved nothing, and the partner shown stays.
    if (partnerid > 0 && employees().take_partner(partnerid))
        refresh();
    focus_field(QStringLiteral("nev"));
}

QMenu* qub_dolgozo_form::partner_menu()
{
    // The menu is built once and kept, while the enabling below runs at each call, as the partner
    // may have changed since.
    if (!menu_) {
        menu_ = make_link_menu(
            this, QStringLiteral("partner_menu"),
            {QStringLiteral("Partner"), [this] { choose_partner(); },
             [this] { take_called_partner(open_qub_partner(this, QStringLiteral("NEW"))); },
             [this] {
                 take_called_partner(
                     open_qub_partner(this, QStringLiteral("MOD"), employees().opartner.value(QStringLiteral("partnerid"))));
             },
             [this] {
                 store();
                 // The partner shown and the key in the record are cleared together, so that the
                 // section does not go on showing a partner the record has let go.
                 employees().opartner = session_.blank(t_partner);
                 employees().record.insert(QStringLiteral("partnerid"), 0);
                 refresh();
             }});
    }
    enable_link_menu(menu_, may_change(), employees().opartner.value(QStringLiteral("partnerid")).toLongLong() >= 1, false);
    return menu_;
}

qint64 open_qub_dolgozo(QWidget* parent, const QVariant& mode, const QVariant& id)
{
    return open_window(new qub_dolgozo_form(parent, mode, id));
}

}  // namespace qaltin::ident
