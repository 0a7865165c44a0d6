#include "postal/prices/forms/qav_ar_zonadef_forms.h"

#include "postal/base/forms/qav_form_buttons.h"
#include "postal/base/forms/qav_picklist_window.h"
#include "postal/prices/forms/qav_price_forms.h"

#include "shell/app_context.h"

#include "platform/message.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qaltin::postal {

namespace {

// The list opens the edit window for a new zone of its own provider.
qav_list_def zonadef_def(int cegid)
{
    qav_list_def d = qav_ar_zonadef_list_def();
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
    qav_price_list_run<qav_ar_zonadef_list_window>(cegid, parent, &qav_ar_zonadef_list_prepare);
}

// --- edit window

qav_ar_zonadef_edit::qav_ar_zonadef_edit(const QString& mode, int id, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("qav_ar_zonadef_edit"));
    setModal(true);
    // No close box: the window is left by its own button or Esc, both with the question.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Árzóna adatainak szerkesztése"));
    setMinimumSize(455, 440);
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    logic_ = std::make_unique<qav_ar_zonadef_edit_logic>(env, worker);
    kileptetes_ = !logic_->open(mode, id);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    tb_nev_ = new QLineEdit(logic_->zonadefnev, this);
    tb_nev_->setObjectName(QStringLiteral("tb_zonadefnev"));
    tb_nev_->setMaxLength(qav_ar_zonadef_edit_logic::name_width);
    tb_nev_->installEventFilter(this);
    form->addRow(new QLabel(QStringLiteral("Árzóna neve:"), this), tb_nev_);
    layout->addLayout(form);
    lst_ = new QTableWidget(0, 2, this);
    lst_->setObjectName(QStringLiteral("lst_orszag"));
    lst_->setHorizontalHeaderLabels({QStringLiteral("Ország"), QString()});
    lst_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lst_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lst_->verticalHeader()->hide();
    lst_->verticalHeader()->setDefaultSectionSize(lst_->fontMetrics().height() + 6);
    lst_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(lst_, 1);

    auto* buttons = new QHBoxLayout();
    pb_lista_ = new QPushButton(QStringLiteral("Lista módosítása"), this);
    pb_lista_->setObjectName(QStringLiteral("pb_lista"));
    auto* pb_ok = new QPushButton(QStringLiteral("Mentés"), this);
    pb_ok->setObjectName(QStringLiteral("pb_ok"));
    pb_ok->setToolTip(QStringLiteral("Mentés"));
    auto* pb_esc = qav_close_button(this, QStringLiteral("Kilépés"));
    for (QPushButton* b : {pb_lista_, pb_ok})
        b->setAutoDefault(false);
    buttons->addWidget(pb_lista_);
    buttons->addStretch(1);
    buttons->addWidget(pb_ok);
    buttons->addWidget(pb_esc);
    layout->addLayout(buttons);
    connect(pb_lista_, &QPushButton::clicked, this, [this] { lista_modositasa(); });
    connect(pb_ok, &QPushButton::clicked, this, [this] { save(); });
    connect(pb_esc, &QPushButton::clicked, this, &qav_ar_zonadef_edit::reject);
    if (logic_->read_only())
        for (QWidget* w : std::initializer_list<QWidget*>{tb_nev_, pb_lista_, pb_ok})
            w->setEnabled(false);
    pick = [this](QList<int>& ids) { return qav_ar_zonaorszag_list_run(ids, this); };
    fill();
    resize(480, 460);
}

void qav_ar_zonadef_edit::fill()
{
    const auto& rows = logic_->alist;
    lst_->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const qav_ar_zonadef_member& m = rows[i];
        lst_->setItem(i, 0, new QTableWidgetItem(m.orszagnev));
        lst_->setItem(i, 1, new QTableWidgetItem(m.orszagid > 0 ? QString::number(m.orszagid) : QString()));
    }
    lst_->setColumnWidth(1, 60);
}

void qav_ar_zonadef_edit::lista_modositasa()
{
    QList<int> ids = logic_->aparaaktiv();
    const int r = pick(ids);
    logic_->take_members(r, ids);
    fill();
}

bool qav_ar_zonadef_edit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tb_nev_ && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, tb_nev_, [b = tb_nev_] { b->selectAll(); });
    else if (watched == tb_nev_ && event->type() == QEvent::FocusOut)
        if (const QString why = qav_ar_zonadef_edit_logic::name_left(tb_nev_->text()); !why.isEmpty())
            ui::status(why, 2000, true);
    return QDialog::eventFilter(watched, event);
}

bool qav_ar_zonadef_edit::save()
{
    logic_->zonadefnev = tb_nev_->text();
    const auto answer = logic_->adatmentes();
    if (answer.close) {
        QDialog::accept();
        return answer.saved;
    }
    if (answer.to == qav_ar_zonadef_edit_logic::focus::name)
        tb_nev_->setFocus();
    else if (answer.to == qav_ar_zonadef_edit_logic::focus::members)
        pb_lista_->setFocus();
    return false;
}

void qav_ar_zonadef_edit::reject()
{
    if (!kileptetes_) {
        ui::clear_status();
        if (ui::message(QStringLiteral("Be kívánja zárni az ablakot az adatok rögzítése nélkül?") + u'\n', ui::msg_question,
                        QStringLiteral("Megerősítés"))
            != ui::id_yes)
            return;
    }
    QDialog::reject();
}

int qav_ar_zonadef_edit_run(const QString& mode, int id, QWidget* parent)
{
    qav_ar_zonadef_edit w(mode, id, parent);
    if (w.kileptetes())
        return 0;
    w.exec();
    return w.win_return();
}

}  // namespace qaltin::postal
