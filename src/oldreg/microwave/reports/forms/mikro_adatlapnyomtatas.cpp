#include "oldreg/microwave/reports/forms/mikro_adatlapnyomtatas.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"

#include "platform/text/text.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

namespace qaltin::oldreg {

mikro_adatlapnyomtatas::mikro_adatlapnyomtatas(QWidget* parent, const QVariantList& args) : QDialog(parent)
{
    setObjectName(QStringLiteral("mikro_adatlapnyomtatas"));
    setWindowTitle(QStringLiteral("Mikro adatlapok nyomtatása"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* filters = new QGroupBox(QStringLiteral(" Szűrőfeltételek:"), this);
    auto* form = new QFormLayout(filters);
    partnerkod_ = field(QStringLiteral("partnerkod"));
    halozatkod_ = field(QStringLiteral("halozatkod"));
    allomaskod_ = field(QStringLiteral("allomaskod"));
    form->addRow(QStringLiteral("Partnerkód : "), partnerkod_);
    form->addRow(QStringLiteral("Hálózatkód : "), halozatkod_);
    form->addRow(QStringLiteral("Állomáskód : "), allomaskod_);
    auto* note = new QLabel(QStringLiteral("SQL parancs szerint paraméterezhető feltételek. Szerepelhet a * és a ? karakter is. "
                                           "Jobb oldali üres karakter elveszik a feltételből."),
                            filters);
    note->setWordWrap(true);
    form->addRow(note);
    // Leaving the partner or network field cuts its trailing blanks.
    for (QLineEdit* e : {partnerkod_, halozatkod_})
        connect(e, &QLineEdit::editingFinished, e, [e] { e->setText(text::rtrim(e->text())); });
    if (!args.isEmpty())
        partnerkod_->setText(args.value(0).toString());
    if (args.size() > 1)
        halozatkod_->setText(args.value(1).toString());

    auto* kinds = new QGroupBox(QStringLiteral(" Nyomtatandó:"), this);
    auto* kinds_layout = new QVBoxLayout(kinds);
    cb_halozat_ = box(QStringLiteral("cb_halozat"), QStringLiteral("Hálózat adatlap"));
    cb_allomas_ = box(QStringLiteral("cb_allomas"), QStringLiteral("Állomás adatlap"));
    cb_berendezes_ = box(QStringLiteral("cb_berendezes"), QStringLiteral("Berendezés adatlap"));
    cb_antenna_ = box(QStringLiteral("cb_antenna"), QStringLiteral("Antenna adatlap"));
    cb_preview_ = box(QStringLiteral("cb_preview"), QStringLiteral("Előnézet "));
    for (QCheckBox* b : {cb_halozat_, cb_allomas_, cb_berendezes_, cb_antenna_, cb_preview_})
        kinds_layout->addWidget(b);

    auto* pb_print = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Nyomtatás"), this);
    pb_print->setObjectName(QStringLiteral("pb_print"));
    pb_print->setToolTip(QStringLiteral("Nyomtatás"));
    connect(pb_print, &QPushButton::clicked, this, [this] { (void)print(); });  // the run shows its own messages
    auto* pb_esc = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Kilépés"), this);
    pb_esc->setObjectName(QStringLiteral("pb_esc"));
    connect(pb_esc, &QPushButton::clicked, this, &QDialog::reject);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, pb_esc, &QPushButton::click);

    auto* top = new QHBoxLayout;
    top->addWidget(filters, 2);
    top->addWidget(kinds, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pb_print);
    buttons->addWidget(pb_esc);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(buttons);
}

QLineEdit* mikro_adatlapnyomtatas::field(const QString& name)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMaxLength(15);
    return e;
}

QCheckBox* mikro_adatlapnyomtatas::box(const QString& name, const QString& caption)
{
    auto* b = new QCheckBox(caption, this);
    b->setObjectName(name);
    b->setChecked(true);
    return b;
}

mikro_adatlap_run mikro_adatlapnyomtatas::make_run() const
{
    mikro_adatlap_run run;
    shell::dolgozo worker;
    shell::load_form_environment(run.env, worker);
    run.partnerkod = partnerkod_->text();
    run.halozatkod = halozatkod_->text();
    run.allomaskod = allomaskod_->text();
    run.cb_halozat = cb_halozat_->isChecked();
    run.cb_allomas = cb_allomas_->isChecked();
    run.cb_berendezes = cb_berendezes_->isChecked();
    run.cb_antenna = cb_antenna_->isChecked();
    run.preview = cb_preview_->isChecked() && pdf_file_.isEmpty();
    run.pdf_file = pdf_file_;
    return run;
}

bool mikro_adatlapnyomtatas::print()
{
    mikro_adatlap_run run = make_run();
    return run.print();
}

void register_mikro_report_forms()
{
    shell::form_registry::instance().add(QStringLiteral("mikro_adatlapnyomtatas"), [](QWidget* parent, const QVariantList& args) {
        mikro_adatlapnyomtatas form(parent, args);
        form.exec();
    });
}

}  // namespace qaltin::oldreg
