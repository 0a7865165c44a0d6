/*
 * Builds the window that gathers the settings of a code page conversion and hands them to
 * dat_cpconvert. The constructor lays out the widgets and ties the conversion button to convert(),
 * which reads them afresh at each click and keeps nothing between runs. The directory box and its
 * label are made by the shared exchange form parts, and a click on the label opens the picker held
 * in the public member. The conversion's return value is dropped, since dat_cpconvert reports to
 * the user itself.
 */
#include "oldreg/vhfuhf/exchange/forms/dat_cpconvert_form.h"

#include "oldreg/vhfuhf/exchange/dat_cpconvert.h"

#include "platform/message.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qaltin::oldreg {

namespace {

QCheckBox* file_box(const char* name, const char* caption, QWidget* parent)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(true);
    return box;
}

// Box for a code page number of at most five characters. The validator limits typing to whole
// numbers from 0 to 99999; it is a child of the box and is deleted with it.
QLineEdit* code_page_box(const char* name, int value, QWidget* parent)
{
    auto* box = new QLineEdit(QString::number(value), parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(5);
    box->setValidator(new QIntValidator(0, 99999, box));
    return box;
}

}  // namespace

dat_cpconvert_form::dat_cpconvert_form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("dat_cpconvert"));
    setWindowTitle(QStringLiteral("Kódlap konvertálás"));

    auto* label1 = new picker_label(QStringLiteral(" *.dat állományok könyvtára:"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    get_datdir_ = directory_box(QStringLiteral("get_datdir"), QStringLiteral(".\\"), this);
    // The member's address is passed, not a copy, so a picker set after construction still takes
    // effect at the next click; while it is empty, pick_directory is used.
    connect_picker(label1, get_datdir_, &picker);
    cb_upa_ = file_box("cb_upa", "Partner adatok", this);
    cb_uen_ = file_box("cb_uen", "Engedély adatok", this);
    cb_ual_ = file_box("cb_ual", "Állomás adatok", this);
    get_curcp_ = code_page_box("get_curcp", 1250, this);
    get_newcp_ = code_page_box("get_newcp", 852, this);
    auto* label4 = new QLabel(QStringLiteral("Floppylemezes adatszolgáltatás UPA.DAT, UEN.DAT és UAL.DAT állományainak kódlap "
                                             "váltása, ékezetes karakterek módosítása."),
                              this);
    label4->setObjectName(QStringLiteral("Label4"));
    label4->setWordWrap(true);
    auto* command1 = new QPushButton(QStringLiteral("Konvertálás"), this);
    command1->setObjectName(QStringLiteral("Command1"));
    command1->setAutoDefault(false);
    QPushButton* command2 = exit_button(this, QStringLiteral("Kilép"));
    command2->setObjectName(QStringLiteral("Command2"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(label4, 0, 0, 1, 4);
    grid->addWidget(label1, 1, 0);
    grid->addWidget(get_datdir_, 1, 1, 1, 3);
    grid->addWidget(cb_upa_, 2, 0);
    grid->addWidget(cb_uen_, 3, 0);
    grid->addWidget(cb_ual_, 4, 0);
    grid->addWidget(new QLabel(QStringLiteral(" Aktuális kódlap : "), this), 2, 2);
    grid->addWidget(get_curcp_, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral(" Új kódlap : "), this), 3, 2);
    grid->addWidget(get_newcp_, 3, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(command1);
    buttons->addWidget(command2);
    grid->addLayout(buttons, 5, 0, 1, 4);
    grid->setColumnStretch(1, 1);

    connect(command1, &QPushButton::clicked, this, &dat_cpconvert_form::convert);
}

void dat_cpconvert_form::convert()
{
    dat_cpconvert_request r;
    r.dir = get_datdir_->text();
    r.upa = cb_upa_->isChecked();
    r.uen = cb_uen_->isChecked();
    r.ual = cb_ual_->isChecked();
    // An emptied box is passed on as 0, because toInt() returns 0 for text that is no number; the
    // same holds for the new code page.
    r.current = get_curcp_->text().toInt();
    r.wanted = get_newcp_->text().toInt();
    (void)dat_cpconvert(r);  // says itself what it did
}

}  // namespace qaltin::oldreg
