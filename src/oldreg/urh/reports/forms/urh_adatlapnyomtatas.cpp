#include "oldreg/urh/reports/forms/urh_adatlapnyomtatas.h"

#include "oldreg/forms/oldreg_widgets.h"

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

urh_adatlapnyomtatas::urh_adatlapnyomtatas(QWidget* parent, const QVariantList& args) : QDialog(parent)
{
    setObjectName(QStringLiteral("urh_adatlapnyomtatas"));
    setWindowTitle(QStringLiteral("URH adatlapok nyomtatása"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* filters = new QGroupBox(QStringLiteral(" Szűrőfeltételek:"), this);
    auto* form = new QFormLayout(filters);
    static const char* const names[] = {"get_pkod", "get_hkod", "get_eszam", "get_akod"};
    static const char* const captions[] = {"Partnerkód : ", "Hálózatkód : ", "Okiratszám : ", "Állomáskód : "};
    for (int i = 0; i < 4; ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(names[i]));
        e->setMaxLength(i == 2 ? 20 : 15);
        select_on_entry(e);
        if (i < 3 && i < args.size())
            e->setText(text::rtrim(args.value(i).toString()));
        form->addRow(QString::fromUtf8(captions[i]), e);
        fields_[i] = e;
    }
    // Leaving the partner or network field cuts its trailing blanks.
    for (QLineEdit* e : {fields_[0], fields_[1]})
        connect(e, &QLineEdit::editingFinished, e, [e] { e->setText(text::rtrim(e->text())); });
    auto* note = new QLabel(QStringLiteral("SQL parancs szerint paraméterezhető feltételek. Szerepelhet a * és a ? karakter is. "
                                           "Jobb oldali üres karakter elveszik a feltételből."),
                            filters);
    note->setWordWrap(true);
    form->addRow(note);

    auto* kinds = new QGroupBox(QStringLiteral(" Nyomtatandó:"), this);
    auto* kinds_layout = new QVBoxLayout(kinds);
    static const char* const box_names[] = {"cb_urhrepe", "cb_urhrepa", "cb_urhrepf", "cb_uiglap", "cb_reppreview"};
    static const char* const box_captions[] = {"Partner és hálózat adatlap", "Állomás és torony adatlap", "Frekvencia adatlap",
                                               "Üzemeltetési igazolólap", "Előnézeti kép"};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QCheckBox(QString::fromUtf8(box_captions[i]), this);
        b->setObjectName(QString::fromLatin1(box_names[i]));
        b->setChecked(i < 3);
        kinds_layout->addWidget(b);
        boxes_[i] = b;
    }
    boxes_[0]->setToolTip(QStringLiteral("Partner és hálózat"));
    boxes_[3]->setToolTip(QStringLiteral("Igazolás"));
    boxes_[3]->setStatusTip(QStringLiteral("Üzemeltetési igazolólap nyomtatásának kijelölése"));

    auto* pb_print = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Nyomtatás"), this);
    pb_print->setObjectName(QStringLiteral("pb_nyomtatas"));
    connect(pb_print, &QPushButton::clicked, this, [this] { (void)print(); });  // the run shows its own messages
    auto* pb_esc = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Kilépés"), this);
    pb_esc->setObjectName(QStringLiteral("pb_kilepes"));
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

urh_adatlap_run urh_adatlapnyomtatas::make_run() const
{
    urh_adatlap_run run;
    shell::dolgozo worker;
    shell::load_form_environment(run.env, worker);
    run.partnerkod = fields_[0]->text();
    run.halozatkod = fields_[1]->text();
    run.okiratszam = fields_[2]->text();
    run.allomaskod = fields_[3]->text();
    run.cb_urhrepe = boxes_[0]->isChecked();
    run.cb_urhrepa = boxes_[1]->isChecked();
    run.cb_urhrepf = boxes_[2]->isChecked();
    run.cb_uiglap = boxes_[3]->isChecked();
    run.preview = boxes_[4]->isChecked() && pdf_file_.isEmpty();
    run.pdf_file = pdf_file_;
    return run;
}

bool urh_adatlapnyomtatas::print()
{
    urh_adatlap_run run = make_run();
    return run.print();
}

void register_urh_report_forms()
{
    shell::form_registry::instance().add(QStringLiteral("urh_adatlapnyomtatas"), [](QWidget* parent, const QVariantList& args) {
        urh_adatlapnyomtatas form(parent, args);
        form.exec();
    });
}

}  // namespace qaltin::oldreg
