#include "postal/base/forms/qav_telcsop_forms.h"

#include "postal/base/forms/qav_form_buttons.h"
#include "postal/base/forms/qav_picklist_window.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"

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

bool close_without_saving()
{
    ui::clear_status();
    return ui::message(QStringLiteral("Be kívánja zárni az ablakot az adatok rögzítése nélkül?"), ui::msg_question,
                       QStringLiteral("Megerősítés"))
           == ui::id_yes;
}

qav_list_def telcsopdef_def()
{
    qav_list_def d = qav_telcsopdef_list_def();
    d.searchable = false;
    d.sortable = false;
    return d;
}

}  // namespace

// --- list

qav_telcsopdef_list_window::qav_telcsopdef_list_window(int cegid, const QString& cegnev, QWidget* parent)
    : qav_list_window(telcsopdef_def(), {qav_mode_normal, cegid}, parent)
{
    auto* row = new QHBoxLayout();
    auto* box = new QLineEdit(cegnev, this);
    box->setObjectName(QStringLiteral("tb_cegnev"));
    box->setReadOnly(true);
    row->addWidget(new QLabel(QStringLiteral("Szolgáltató cégnév:"), this));
    row->addWidget(box, 1);
    static_cast<QVBoxLayout*>(layout())->insertLayout(0, row);
    lb_tabla_sorrend_->hide();
}

void qav_telcsopdef_list_run(int cegid, QWidget* parent)
{
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    const auto cegnev = qav_telcsopdef_provider(env, cegid);
    if (!cegnev)
        return;
    qav_telcsopdef_list_window w(cegid, *cegnev, parent);
    if (!w.kileptetes())
        w.exec();
}

// --- edit window

qav_telcsopdef_edit::qav_telcsopdef_edit(const QString& mode, int id, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("qav_telcsopdef_edit"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Településcsoport adatainak szerkesztése"));
    setMinimumSize(455, 440);
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    logic_ = std::make_unique<qav_telcsopdef_edit_logic>(env, worker);
    kileptetes_ = !logic_->open(mode, id);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    tb_nev_ = new QLineEdit(logic_->telcsopnev, this);
    tb_nev_->setObjectName(QStringLiteral("tb_telcsopnev"));
    tb_nev_->setMaxLength(50);
    tb_nev_->installEventFilter(this);
    form->addRow(new QLabel(QStringLiteral("Csoport neve :"), this), tb_nev_);
    layout->addLayout(form);
    lst_ = new QTableWidget(0, 4, this);
    lst_->setObjectName(QStringLiteral("lst_irszam"));
    lst_->setHorizontalHeaderLabels({QStringLiteral("Település"), QStringLiteral("Ir.szám"), QStringLiteral("Megye"),
                                     QString()});
    lst_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lst_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lst_->verticalHeader()->hide();
    lst_->verticalHeader()->setDefaultSectionSize(lst_->fontMetrics().height() + 6);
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
    connect(pb_esc, &QPushButton::clicked, this, &qav_telcsopdef_edit::reject);
    pick = [this](QList<int>& ids) { return qav_irszam_list2_run(ids, this); };
    fill();
    resize(520, 480);
}

void qav_telcsopdef_edit::fill()
{
    const auto& rows = logic_->alist;
    lst_->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const qav_telcsop_member& m = rows[i];
        const QStringList texts = {m.varos, m.irszam, m.megyenev, m.irszamid > 0 ? QString::number(m.irszamid) : QString()};
        for (int c = 0; c < texts.size(); ++c)
            lst_->setItem(i, c, new QTableWidgetItem(texts[c]));
    }
    lst_->resizeColumnsToContents();
    lst_->horizontalHeader()->setStretchLastSection(false);
    lst_->setColumnWidth(0, std::max(lst_->columnWidth(0), 220));
    lst_->setColumnWidth(3, 40);
}

void qav_telcsopdef_edit::lista_modositasa()
{
    QList<int> ids = logic_->aparaaktiv();
    const int r = pick(ids);
    logic_->take_members(r, ids);
    fill();
}

bool qav_telcsopdef_edit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tb_nev_ && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, tb_nev_, [b = tb_nev_] { b->selectAll(); });
    else if (watched == tb_nev_ && event->type() == QEvent::FocusOut)
        if (const QString why = qav_telcsopdef_edit_logic::name_left(tb_nev_->text()); !why.isEmpty())
            ui::status(why, 2000, true);
    return QDialog::eventFilter(watched, event);
}

bool qav_telcsopdef_edit::save()
{
    logic_->telcsopnev = tb_nev_->text();
    const auto answer = logic_->adatmentes();
    if (answer.close) {
        QDialog::accept();
        return answer.saved;
    }
    if (answer.to == qav_telcsopdef_edit_logic::focus::name)
        tb_nev_->setFocus();
    else if (answer.to == qav_telcsopdef_edit_logic::focus::members)
        pb_lista_->setFocus();
    return false;
}

void qav_telcsopdef_edit::reject()
{
    if (!kileptetes_ && !close_without_saving())
        return;
    QDialog::reject();
}

int qav_telcsopdef_edit_run(const QString& mode, int id, QWidget* parent)
{
    qav_telcsopdef_edit w(mode, id, parent);
    if (w.kileptetes())
        return 0;
    w.exec();
    return w.win_return();
}

// --- settlement-part editor

qav_hal_telepules_varosresz_edit::qav_hal_telepules_varosresz_edit(const QString& mode, int id, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("qav_hal_telepules_varosresz_edit"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Település rész szerkesztése"));
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    logic_ = std::make_unique<qav_hal_telepules_varosresz_logic>(env, worker);
    kileptetes_ = !logic_->open(mode, id);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    auto* tb_irszam = new QLineEdit(logic_->irszam, this);
    tb_irszam->setObjectName(QStringLiteral("tb_irszam"));
    tb_irszam->setReadOnly(true);
    auto* tb_varos = new QLineEdit(logic_->varos, this);
    tb_varos->setObjectName(QStringLiteral("tb_varos"));
    tb_varos->setReadOnly(true);
    tb_varosresz_ = new QLineEdit(logic_->varosresz, this);
    tb_varosresz_->setObjectName(QStringLiteral("tb_varosresz"));
    tb_varosresz_->setMaxLength(30);
    form->addRow(new QLabel(QStringLiteral("Irányítószám *:"), this), tb_irszam);
    form->addRow(new QLabel(QStringLiteral("Település *:"), this), tb_varos);
    form->addRow(new QLabel(QStringLiteral("Település rész :"), this), tb_varosresz_);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout();
    auto* pb_ok = new QPushButton(QStringLiteral("Mentés"), this);
    pb_ok->setObjectName(QStringLiteral("pb_ok"));
    pb_ok->setToolTip(QStringLiteral("Mentés, majd az ablak bezárása."));
    pb_ok->setAutoDefault(false);
    auto* pb_esc = qav_close_button(this, QStringLiteral("Ablak bezárása mentés nélkül."));
    buttons->addStretch(1);
    buttons->addWidget(pb_ok);
    buttons->addWidget(pb_esc);
    layout->addLayout(buttons);
    connect(pb_ok, &QPushButton::clicked, this, [this] { save(); });
    connect(pb_esc, &QPushButton::clicked, this, &qav_hal_telepules_varosresz_edit::reject);
    tb_varos->setMinimumWidth(300);
    adjustSize();
}

bool qav_hal_telepules_varosresz_edit::save()
{
    logic_->varosresz = tb_varosresz_->text();
    if (!logic_->save())
        return false;
    QDialog::accept();
    return logic_->win_return() > 0;
}

void qav_hal_telepules_varosresz_edit::reject()
{
    if (!kileptetes_ && !close_without_saving())
        return;
    QDialog::reject();
}

// --- registry

void register_telcsop_forms()
{
    auto& registry = shell::form_registry::instance();
    // The menu and the wizard give the mode and the default provider's id; the provider
    // always comes from the environment.
    registry.add(QStringLiteral("qav_telcsopdef_list"), [](QWidget* parent, const QVariantList&) {
        shell::radiokornyezet env;
        shell::dolgozo worker;
        shell::load_form_environment(env, worker);
        qav_telcsopdef_list_run(env.qav_defszolgaltatocegid, parent);
    });
    // ("NewRec", provider) or ("ModRec", group); the list gives a group id alone, 0 for a new
    // group of the default provider.
    registry.add_call(QStringLiteral("qav_telcsopdef_edit"), [](QWidget* parent, const QVariantList& args) {
        if (!args.isEmpty() && args.first().typeId() == QMetaType::QString)
            return QVariant(qav_telcsopdef_edit_run(args.first().toString(), args.value(1).toInt(), parent));
        const int id = args.value(0).toInt();
        if (id > 0)
            return QVariant(qav_telcsopdef_edit_run(QStringLiteral("ModRec"), id, parent));
        shell::radiokornyezet env;
        shell::dolgozo worker;
        shell::load_form_environment(env, worker);
        return QVariant(qav_telcsopdef_edit_run(QStringLiteral("NewRec"), env.qav_defszolgaltatocegid, parent));
    });
    registry.add_call(QStringLiteral("qav_hal_telepules_varosresz_edit"), [](QWidget* parent, const QVariantList& args) {
        qav_hal_telepules_varosresz_edit w(args.value(0).toString(), args.value(1).toInt(), parent);
        if (w.kileptetes())
            return QVariant(0);
        w.exec();
        return QVariant(w.win_return());
    });
}

}  // namespace qaltin::postal
