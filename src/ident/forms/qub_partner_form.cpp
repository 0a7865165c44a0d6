/*
 * Shows one partner's data with the list of its employees below. The partner's own fields pass
 * through the boxes and the register, while the employees are read from the database by the
 * partner's key into a separate model that is only displayed. Adding or editing an employee
 * happens in that person's own form, and a positive key from it makes the list be read again. A
 * new partner must be saved first, because an employee is attached by the partner's key.
 */
#include "ident/forms/qub_partner_form.h"

#include "ident/forms/qub_dolgozo_form.h"

#include "platform/message.h"
#include "platform/ui/check_cell.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::ident {

namespace {
// Handed to start(), which tells it when a modification names a key that no partner has.
const QString missing_partner = QStringLiteral("Nem található ilyen azonosítóval rendelkező partner bejegyzés!");
}  // namespace

qub_partner_form::qub_partner_form(QWidget* parent, const QVariant& mode, const QVariant& id)
    : qub_window(parent, QStringLiteral("f_partner"), QStringLiteral("QUB- Partnerek adatai"))
{
    // The widgets below are built even when this fails; opened_ then only holds back the filling
    // at the end.
    start(std::make_unique<partner_register>(session_), mode, id, missing_partner);

    add_id_row();

    auto* body = new QHBoxLayout;
    auto* main_form = new QFormLayout;
    add_text(main_form, QStringLiteral("nev"), QStringLiteral("Név: "));
    add_text(main_form, QStringLiteral("adoszam"), QStringLiteral("Adószám: "));
    add_text(main_form, QStringLiteral("telefon"), QStringLiteral("Telefon: "));
    add_text(main_form, QStringLiteral("fax"), QStringLiteral("Fax: "));
    add_text(main_form, QStringLiteral("email"), QStringLiteral("E-mail: "));
    body->addLayout(main_form, 3);
    auto* site = new QGroupBox(this);
    site->setToolTip(QStringLiteral("Telephely, székhely cím"));
    auto* site_form = new QFormLayout(site);
    add_text(site_form, QStringLiteral("tel_ir"), QStringLiteral("Ir.szám: "));
    add_text(site_form, QStringLiteral("tel_varos"), QStringLiteral("Város: "));
    add_text(site_form, QStringLiteral("tel_utca"), QStringLiteral("Utca: "));
    add_text(site_form, QStringLiteral("tel_hazszam"), QStringLiteral("Házszám: "));
    body->addWidget(site, 2);
    root()->addLayout(body);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("gr_dolgozo"));
    // The column order is a contract with two methods: dbc_read_select_into_tmp() appends its
    // items in this order, and dolgozo_edit() reads the employee's key from column 5.
    model_ = new QStandardItemModel(0, 6, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("Dolgozó neve"), QStringLiteral("Telefon"), QStringLiteral("E-mail"),
                                       QStringLiteral("Üint"), QStringLiteral("Képv"), QStringLiteral("Dolg.Id")});
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The current row stays marked while the focus is elsewhere.
    QPalette pal = grid_->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    grid_->setPalette(pal);
    for (int c : {3, 4})
        grid_->setItemDelegateForColumn(c, new ui::check_cell(grid_));
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid_->verticalHeader()->hide();
    auto* list_row = new QHBoxLayout;
    list_row->addWidget(grid_, 1);
    auto* list_buttons = new QVBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Új"), this);
    add->setObjectName(QStringLiteral("pb_dolgozo_add"));
    // Only adding depends on the right to change; the edit button stays enabled for every user.
    add->setEnabled(may_change());
    auto* edit = new QPushButton(QStringLiteral("Szerkeszt"), this);
    edit->setObjectName(QStringLiteral("pb_dolgozo_edit"));
    list_buttons->addWidget(add);
    list_buttons->addWidget(edit);
    list_buttons->addStretch();
    list_row->addLayout(list_buttons);
    root()->addLayout(list_row, 1);
    connect(add, &QPushButton::clicked, this, &qub_partner_form::dolgozo_add);
    connect(edit, &QPushButton::clicked, this, &qub_partner_form::dolgozo_edit);
    setMinimumSize(880, 500);

    if (opened_) {
        refresh();
        settled();
    }
}

// The list is read with each refresh, because the record on screen may now be another partner.
void qub_partner_form::refresh()
{
    qub_window::refresh();
    dbc_read_select_into_tmp();
}

// Empties the list before reading, so a failed read leaves no rows of the previous partner under
// the new one. removeRows() keeps the column titles, which clear() would drop.
void qub_partner_form::dbc_read_select_into_tmp()
{
    model_->removeRows(0, model_->rowCount());
    const auto rows = partners().employees(rules().key());
    if (!rows) {
        shell::tell_read_failure(rows.error());
        return;
    }
    for (const QVariantMap& row : *rows) {
        QList<QStandardItem*> items;
        for (const char* f : {"nev", "telefon", "email"})
            items << new QStandardItem(row.value(QString::fromLatin1(f)).toString());
        // The ticks are stored as check states without text; a missing or null flag counts as
        // unticked.
        for (const char* f : {"tip_ugyintezo", "tip_kepviselo"}) {
            auto* tick = new QStandardItem;
            tick->setData(row.value(QString::fromLatin1(f)).toBool() ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
            items << tick;
        }
        auto* id = new QStandardItem;
        // The key is stored as a number, not as text, so it comes back unchanged in
        // dolgozo_edit().
        id->setData(row.value(QStringLiteral("dolgozoid")).toLongLong(), Qt::DisplayRole);
        items << id;
        model_->appendRow(items);
    }
    // Gives the edit button a row to work on at once. Each new read moves the mark back to the
    // first row, even after another one was edited.
    if (model_->rowCount() > 0)
        grid_->selectRow(0);
}

void qub_partner_form::dolgozo_add()
{
    const qint64 partner = rules().key();
    if (partner <= 0) {
        ui::message(QStringLiteral("Addig nem lehet a partnerhez dolgozót rendelni, amíg az új partner adatait nem mentetted el!"),
                    ui::msg_info, QStringLiteral("Bocsika, DE ..."));
        return;
    }
    // With "NEW" the last argument is the partner's key, to which the new employee will belong;
    // with "MOD" in dolgozo_edit() it is the employee's own key.
    if (open_qub_dolgozo(this, QStringLiteral("NEW"), partner) > 0)
        dbc_read_select_into_tmp();
}

void qub_partner_form::dolgozo_edit()
{
    // Without a current cell the first row is taken. In an empty list that index is invalid too,
    // so the key becomes 0 and the message below appears.
    const QModelIndex at = grid_->currentIndex().isValid() ? grid_->currentIndex() : grid_->model()->index(0, 0);
    const qint64 employee = at.isValid() ? model_->index(at.row(), 5).data().toLongLong() : 0;
    if (employee <= 0) {
        ui::message(QStringLiteral("Nincs kijelölve a dolgozó rekordja!"), ui::msg_info, QStringLiteral("Bocsika, DE ..."));
        return;
    }
    if (open_qub_dolgozo(this, QStringLiteral("MOD"), employee) > 0)
        dbc_read_select_into_tmp();
}

// The form is built before open_window() is called, since its mode decides whether it runs modally
// and answers a key or stays open and answers 0.
qint64 open_qub_partner(QWidget* parent, const QVariant& mode, const QVariant& id)
{
    return open_window(new qub_partner_form(parent, mode, id));
}

}  // namespace qaltin::ident
