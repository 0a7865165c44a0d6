/*
 * Sets up the list of one provider's price zones and the edit window for a single zone with its
 * countries. Both rest on shared base windows: the code here supplies the texts, the country
 * picker, the table filling and the arguments that lead from a list row to the editor.
 */
#include "postal/prices/forms/qav_ar_zonadef_forms.h"

#include "postal/base/forms/qav_picklist_window.h"
#include "postal/prices/forms/qav_price_forms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>

namespace qaltin::postal {

namespace {

// The list opens the edit window for a new zone of its own provider.
qav_list_def zonadef_def(int cegid)
{
    qav_list_def d = qav_ar_zonadef_list_def();
    // The second value changes meaning with the mode: for provider 12 a new zone gives "NewRec"
    // and 12, while stored zone 7 gives "ModRec" and 7. The provider is captured by value because
    // the definition outlives this function.
    d.edit_call = [cegid](bool new_record, const QVariant& id) {
        return new_record ? QVariantList{QStringLiteral("NewRec"), cegid} : QVariantList{QStringLiteral("ModRec"), id};
    };
    return d;
}

}  // namespace

// --- list

qav_ar_zonadef_list_window::qav_ar_zonadef_list_window(int cegid, const QString& cegnev, QWidget* parent)
    : qav_list_window(zonadef_def(cegid), {qav_mode_normal, cegid}, parent)
{
    qav_provider_row(this, cegnev);
    lb_tabla_sorrend_->hide();
    // The list has no search box: the buttons keep their size at the right.
    buttons_->insertStretch(0, 1);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
}

void qav_ar_zonadef_list_run(int cegid, QWidget* parent)
{
    qav_provider_list_run<qav_ar_zonadef_list_window>(cegid, parent, &qav_ar_zonadef_list_prepare);
}

// --- edit window

qav_ar_zonadef_edit::qav_ar_zonadef_edit(const QString& mode, int id, QWidget* parent)
    : qav_member_group_window(&logic_of<qav_ar_zonadef_edit_logic>, mode, id,
                              {QStringLiteral("qav_ar_zonadef_edit"), QStringLiteral("Árzóna adatainak szerkesztése"),
                               QStringLiteral("tb_zonadefnev"), qav_ar_zonadef_edit_logic::name_width,
                               QStringLiteral("Árzóna neve:"), QStringLiteral("lst_orszag"), {QStringLiteral("Ország"), QString()},
                               true, QStringLiteral("Be kívánja zárni az ablakot az adatok rögzítése nélkül?") + u'\n',
                               &qav_ar_zonadef_edit_logic::name_left},
                              parent)
{
    // The picker changes the id list in place and opens above this window.
    pick = [this](QList<int>& ids) { return qav_ar_zonaorszag_list_run(ids, this); };
    // Called here because the base constructor must first have created the table and the logic.
    fill();
    resize(480, 460);
}

// Rebuilds the table so that row i shows alist[i]. A country id of 0 or less is left blank.
void qav_ar_zonadef_edit::fill()
{
    const auto& rows = logic().alist;
    lst_->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const qav_ar_zonadef_member& m = rows[i];
        lst_->setItem(i, 0, new QTableWidgetItem(m.orszagnev));
        lst_->setItem(i, 1, new QTableWidgetItem(m.orszagid > 0 ? QString::number(m.orszagid) : QString()));
    }
    lst_->setColumnWidth(1, 60);
}

int qav_ar_zonadef_edit_run(const QString& mode, int id, QWidget* parent)
{
    return qav_member_group_run<qav_ar_zonadef_edit>(mode, id, parent);
}

}  // namespace qaltin::postal
