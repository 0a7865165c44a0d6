/*
 * Lets the user pick one station by joined code or by grid row and keeps its id as the answer. The
 * list model holds the rows and the current one; the grid is a copy filled once, in the same row
 * order. Typed text goes from the box as a bare key to the model, which names the row to show and
 * the text to put back; a move in the grid goes the other way, into the model and the box. A flag
 * shared by both paths stops a row set by code from being taken for the user's move. After a
 * failed load the window has no list or widgets, so loaded() must be asked first.
 */
#include "station/picklists/forms/qev_sitekapcsolat_valasztolista.h"

#include "station/picklists/forms/list_window.h"

#include "platform/message.h"
#include "platform/ui/grid_columns.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::station::picklists {

namespace {

// The box shows the codes as 999999-999999-9999; the dashes are not part of the key. The
// masked box writes over its text, so what was typed is the text before the cursor.
QString box_key(const QLineEdit& box)
{
    // With "123456-78" in the box and the cursor at 8, the key is "1234567"; the 8 after the
    // cursor is left out.
    QString t = box.text().left(box.cursorPosition());
    t.remove(QLatin1Char('-'));
    return t.trimmed();
}

// Turns a position in the bare key into one in the masked box, adding one for each dash passed: 5
// stays 5, 6 becomes 7, 12 becomes 14 and the full length 16 becomes 18.
int box_position(int key_position)
{
    return key_position + (key_position >= 6 ? 1 : 0) + (key_position >= 12 ? 1 : 0);
}

}  // namespace

qev_sitekapcsolat_valasztolista::qev_sitekapcsolat_valasztolista(const halozatsite_call& call, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
{
    frame_list_window(this, QStringLiteral("qev_sitekapcsolat_valasztolista"), QStringLiteral("Ellenállomás választás listából"), {770, 380});

    auto read = load_sitekapcsolat_list(call);
    // Leaving here keeps list_ null, which loaded() reports and choose() turns into -1.
    if (!read) {
        ui::message(read.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return;
    }
    list_ = std::make_unique<sitekapcsolat_list>(std::move(*read));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral(" Keresett kifejezés: "), this));
    keresendo_ = new QLineEdit(this);
    keresendo_->setObjectName(QStringLiteral("keresendo"));
    keresendo_->setInputMask(QStringLiteral("999999-999999-9999"));
    keresendo_->setMaximumWidth(200);
    top->addWidget(keresendo_);
    // Which stations the list holds, shown as the older window showed it; neither the group
    // nor the ticks filter anything.
    auto* scope = new QButtonGroup(this);
    int id = 1;
    for (const char* text : {"Csak a saját hálózat állomásai", "Csak a saját tulajdonú állomások", "Összes állomás"}) {
        auto* b = new QRadioButton(QString::fromUtf8(text), this);
        b->setEnabled(false);
        scope->addButton(b, id++);
        top->addWidget(b);
    }
    // The ids count from 1 in the order of the captions, so reordering the captions would tick the
    // wrong button.
    scope->button(list_->whole_owner ? 2 : 1)->setChecked(true);
    for (const char* text : {"Csak a központi állomások", "Frekvencia szerinti szűrés"}) {
        auto* tick = new QCheckBox(QString::fromUtf8(text), this);
        tick->setEnabled(false);
        top->addWidget(tick);
    }
    top->addStretch(1);
    const ok_close buttons = make_ok_close(this, [this] { choose(); });
    buttons.ok->setDefault(true);
    top->addWidget(buttons.ok);
    top->addWidget(buttons.esc);
    layout->addLayout(top);

    model_ = new QStandardItemModel(0, int(sitekapcsolat_fields.size()), this);
    model_->setHorizontalHeaderLabels({QStringLiteral("Par.kód"), QStringLiteral("Hál.kód"), QStringLiteral("Áll.kód"),
        QStringLiteral("Állomás név"), QStringLiteral("Eov X"), QStringLiteral("Eov Y"),
        QStringLiteral("Cím    / város, utca, házszám /"), QStringLiteral("Tulajdonos neve"),
        QStringLiteral("Site id")});
    const pick_list_model& m = list_->model;
    // Row i of the grid must stay row i of the list model, as both directions pass bare row
    // numbers between them.
    for (int i = 0; i < m.count(); ++i) {
        QList<QStandardItem*> items;
        for (const QString& f : sitekapcsolat_fields)
            items << new QStandardItem(m.row(i).fields.value(f).toString());
        model_->appendRow(items);
    }
    gvl_ = make_row_grid(this, model_, 19);
    layout->addWidget(gvl_, 1);

    // textEdited is sent for the user's edits but not for setText, so typed() can rewrite the box
    // without calling itself.
    connect(keresendo_, &QLineEdit::textEdited, this, [this] { typed(); });
    connect(gvl_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& now) {
        if (moving_ || !now.isValid())
            return;
        list_->model.set_current(now.row());
        keresendo_->setText(list_->model.row(now.row()).order_value.toString());
    });
    // show_row() silences the row handler, so the box has to be filled separately for the opening
    // row.
    show_row(list_->model.current());
    if (list_->model.current() >= 0)
        keresendo_->setText(list_->model.row(list_->model.current()).order_value.toString());
    resize(std::max(770, main_room().width() - 15), std::max(380, int(main_room().height() * 0.8)));
    ui::fit_columns_when_shown(gvl_);
    keresendo_->setFocus();
}

qev_sitekapcsolat_valasztolista::~qev_sitekapcsolat_valasztolista() = default;

void qev_sitekapcsolat_valasztolista::show_row(int row)
{
    // setCurrentIndex sends currentRowChanged before it returns; unguarded, the handler would
    // rewrite the box in the middle of typing.
    moving_ = true;
    if (row >= 0)
        gvl_->setCurrentIndex(model_->index(row, 0));
    moving_ = false;
}

void qev_sitekapcsolat_valasztolista::typed()
{
    const QString key = box_key(*keresendo_);
    // Taken before the box is touched, so that an entry without a match leaves the cursor where
    // the user had it.
    const int at = keresendo_->cursorPosition();
    const typed_text out = list_->model.type(key);
    show_row(list_->model.current());
    if (out.found)
        keresendo_->setText(out.text);
    else
        keresendo_->setCursorPosition(at);
    // The selection comes after setText, which would drop it. With select_from 7 and a 16 digit
    // text it starts at 8 and is 10 long, and the next digit typed writes over it.
    if (out.select_from >= 0)
        keresendo_->setSelection(
            box_position(out.select_from), box_position(int(out.text.size())) - box_position(out.select_from));
}

void qev_sitekapcsolat_valasztolista::choose()
{
    // A missing list and a negative answer from the model both end in reject(); zero would count
    // as a choice.
    valaszsiteid_ = list_ ? list_->model.ok() : -1;
    if (valaszsiteid_ < 0)
        reject();
    else
        accept();
}

void register_sitekapcsolat_list()
{
    register_station_list<qev_sitekapcsolat_valasztolista>(QStringLiteral("qev_sitekapcsolat_valasztolista"));
}

}  // namespace qaltin::station::picklists
