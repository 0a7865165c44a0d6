/*
 * Asks for up to four filter conditions on one table and returns them as data, without filtering
 * anything itself. Each row of widgets describes one condition, and whenever its switch, field or
 * operator changes, the row is brought up to date so that just the inputs that make sense can be
 * used. The conditions are gathered from the widgets after the dialog has been accepted.
 */
#include "oldreg/urh/forms/urh_szuro_dialog.h"

#include "oldreg/table_image.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qaltin::oldreg {

// The table image is kept by reference, since update_row() looks up field types in it later, so it
// has to outlive the dialog.
urh_szuro_dialog::urh_szuro_dialog(QWidget* parent, const table_image& image) : QDialog(parent), image_(image)
{
    setObjectName(QStringLiteral("urh_szuro"));
    setWindowTitle(QStringLiteral("Szűrési feltételek"));
    auto* box = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const QStringList headers = {QString(), QStringLiteral("Mező"), QStringLiteral("Feltétel"), QStringLiteral("Érték"),
                                 QStringLiteral("(Között: felső érték)"), QString()};
    for (int c = 0; c < headers.size(); ++c)
        grid->addWidget(new QLabel(headers[c], this), 0, c);
    for (int i = 0; i < row_count; ++i) {
        row r;
        r.enabled = new QCheckBox(this);
        r.enabled->setObjectName(QStringLiteral("engedelyezo%1").arg(i + 1));
        r.enabled->setToolTip(QStringLiteral("Engedélyező kapcsoló"));
        r.field = new QComboBox(this);
        r.field->setObjectName(QStringLiteral("mezo%1").arg(i + 1));
        for (const dbf::field& f : image.layout().fields)
            r.field->addItem(f.def.name);
        r.op = new QComboBox(this);
        r.op->setObjectName(QStringLiteral("feltetel%1").arg(i + 1));
        // The position in this list is cast to filter_op when it is read back, so the names must
        // stand in the order of the enumeration.
        r.op->addItems(filter_op_names());
        r.value = new QLineEdit(this);
        r.value->setObjectName(QStringLiteral("ertek%1").arg(i + 1));
        r.value2 = new QLineEdit(this);
        r.value2->setObjectName(QStringLiteral("ertek_ig%1").arg(i + 1));
        r.match_case = new QCheckBox(QStringLiteral("Kis/Nagy betű megkülönböztetése"), this);
        r.match_case->setObjectName(QStringLiteral("kisnagy%1").arg(i + 1));
        rows_.append(r);
        grid->addWidget(r.enabled, i + 1, 0);
        grid->addWidget(r.field, i + 1, 1);
        grid->addWidget(r.op, i + 1, 2);
        grid->addWidget(r.value, i + 1, 3);
        grid->addWidget(r.value2, i + 1, 4);
        grid->addWidget(r.match_case, i + 1, 5);
    }
    // A second loop, because the handlers keep pointers to the rows and appending to rows_ may
    // move them. For the same reason the list must not grow after this point.
    for (int i = 0; i < row_count; ++i) {
        row* r = &rows_[i];
        const auto update = [this, r] { update_row(*r); };
        connect(r->enabled, &QCheckBox::toggled, this, update);
        connect(r->field, &QComboBox::currentIndexChanged, this, update);
        connect(r->op, &QComboBox::currentIndexChanged, this, update);
        // Brings the row to its starting state: the switch is off, so the inputs are disabled.
        update_row(*r);
    }
    box->addLayout(grid);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Szűrés"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("pb_ok"));
    buttons->addButton(QStringLiteral("Mégsem"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("pb_cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);
}

// Derives the row's state from its switch, operator and field. An operator without a value also
// clears the typed value, so none is passed on with it; the second value opens for "Között" alone.
void urh_szuro_dialog::update_row(row& r)
{
    const bool on = r.enabled->isChecked();
    const auto op = filter_op(r.op->currentIndex());
    const bool takes_value = op != filter_op::ures && op != filter_op::null_erteku;
    if (!takes_value)
        r.value->clear();
    r.field->setEnabled(on);
    r.op->setEnabled(on);
    r.value->setEnabled(on && takes_value);
    r.value2->setEnabled(on && op == filter_op::kozott);
    const int f = image_.field(r.field->currentText());
    // A name not found in the table gives a negative index and counts as not text, which hides the
    // case switch.
    const bool text = f >= 0 && image_.layout().fields[f].def.type == db::field_type::character;
    r.match_case->setVisible(text);
    r.match_case->setEnabled(on);
}

QList<filter_condition> urh_szuro_dialog::conditions() const
{
    QList<filter_condition> out;
    for (const row& r : rows_) {
        if (!r.enabled->isChecked())
            continue;
        filter_condition c;
        c.field = r.field->currentText();
        c.op = filter_op(r.op->currentIndex());
        c.value = r.value->text();
        c.value2 = r.value2->text();
        // isHidden() tells whether update_row() hid the switch. isVisible() would not do here,
        // because it is false for each widget once the dialog has closed, which is when
        // urh_szuro() calls this.
        c.match_case = !r.match_case->isHidden() && r.match_case->isChecked();
        out.append(c);
    }
    return out;
}

// Accepting with no row switched on gives an empty list, which differs from the nullopt of a
// cancelled dialog.
std::optional<QList<filter_condition>> urh_szuro(QWidget* parent, const table_image& image)
{
    urh_szuro_dialog d(parent, image);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return d.conditions();
}

}  // namespace qaltin::oldreg
