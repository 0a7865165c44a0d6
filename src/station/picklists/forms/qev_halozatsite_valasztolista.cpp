/*
 * Fills one grid with network and station rows and keeps three code boxes in step with its current
 * row. The list object owns the rows, the filter and the current position; the window only mirrors
 * them. A row change in the grid goes to the list and then into the boxes, while leaving a box
 * makes the list seek and show_current() brings the result back to the grid. The moving_ flag cuts
 * the loop between the two directions. Everything except choose() needs a successful load, so
 * callers test loaded() first.
 */
#include "station/picklists/forms/qev_halozatsite_valasztolista.h"

#include "station/picklists/forms/list_window.h"

#include "platform/message.h"
#include "platform/ui/grid_columns.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::station::picklists {

namespace {

// Selects a box's text when it gets the focus; reports when it is left.
class box_watch : public QObject {
public:
    box_watch(QObject* parent, std::function<void()> left) : QObject(parent), left_(std::move(left)) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The selection is queued because a mouse press that gives the focus is handled after
        // FocusIn and would place the cursor, undoing a selection made right here.
        if (e->type() == QEvent::FocusIn)
            if (auto* box = qobject_cast<QLineEdit*>(o))
                QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
        if (e->type() == QEvent::FocusOut)
            left_();
        // False lets the box handle its own focus events too; the filter only listens.
        return false;
    }

private:
    std::function<void()> left_;
};

}  // namespace

qev_halozatsite_valasztolista::qev_halozatsite_valasztolista(const halozatsite_call& call, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
{
    frame_list_window(this, QStringLiteral("qev_halozatsite_valasztolista"), QStringLiteral("Hálózat vagy állomás választás listából"), {790, 380});

    // On a failed load the window stays without list and widgets, loaded() answers false and
    // valaszsiteid() stays -1.
    auto rows = load_halozatsite_rows(call);
    if (!rows) {
        ui::message(rows.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return;
    }
    list_ = std::make_unique<halozatsite_list>(call, std::move(*rows));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    // The order of the boxes is fixed: left_box() and show_current() use index 0 for the partner,
    // 1 for the network and 2 for the station code.
    const struct {
        const char* name;
        const char* caption;
        bool digits;
        int length;
    } boxes[] = {{"seek_pkod", "Keresett partnerkód: ", true, 6},
                 {"seek_hkod", "Keresett hálózatkód: ", false, 31},
                 {"seek_akod", "Keresett állomáskód: ", true, 4}};
    for (int i = 0; i < 3; ++i) {
        top->addWidget(new QLabel(QString::fromUtf8(boxes[i].caption), this), i, 0);
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(boxes[i].name));
        box->setMaxLength(boxes[i].length);
        // The partner and station code boxes take digits only.
        if (boxes[i].digits)
            box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), box));
        box->setMaximumWidth(i == 1 ? 260 : 90);
        box->installEventFilter(new box_watch(box, [this, i] { left_box(i); }));
        boxes_[i] = box;
        top->addWidget(box, i, 1, Qt::AlignLeft);
    }
    kodszuro_ = new QButtonGroup(this);
    auto* options = new QWidget(this);
    options->setObjectName(QStringLiteral("rb_kodszuro"));
    auto* opt_layout = new QVBoxLayout(options);
    opt_layout->setContentsMargins(0, 0, 0, 0);
    // The ids run 1, 2, 3 in the order of the texts and apply_filter() casts them straight to the
    // list's scope, so reordering the texts changes what each button filters.
    int id = 1;
    for (const char* text : {"Csak a saját hálózat állomásai", "Csak a saját tulajdonú állomások", "Összes állomás"}) {
        auto* b = new QRadioButton(QString::fromUtf8(text), options);
        kodszuro_->addButton(b, id++);
        opt_layout->addWidget(b);
    }
    kodszuro_->button(3)->setChecked(true);
    bazis_ = new QCheckBox(QStringLiteral("Csak a bázisállomások  /FB, FS, FG, FH/"), this);
    bazis_->setObjectName(QStringLiteral("cb_bazisfilter"));
    options->setVisible(list_->link_mode());
    bazis_->setVisible(list_->link_mode());
    top->addWidget(options, 0, 2, 3, 1);
    top->addWidget(bazis_, 0, 3, Qt::AlignTop);
    const ok_close buttons = make_ok_close(this, [this] { choose(); });
    buttons.ok->setDefault(true);
    top->setColumnStretch(4, 1);
    top->addWidget(buttons.ok, 0, 5);
    top->addWidget(buttons.esc, 0, 6);
    layout->addLayout(top);

    model_ = new QStandardItemModel(0, 11, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("Par.kód"), QStringLiteral("Hál.kód"), QStringLiteral("Áll.kód"),
                                       QStringLiteral("Állomás név"), QStringLiteral("Eov X"), QStringLiteral("Eov Y"),
                                       QStringLiteral("Oszt."), QStringLiteral("Város"), QStringLiteral("Utca"),
                                       QStringLiteral("Okiratszám"), QStringLiteral("Hálózat tulajdonos neve")});
    // The status texts and tool tips of the code columns (shown while the grid's current
    // column is one of them).
    const std::pair<const char*, const char*> column_texts[] = {
        {"Kapcsolódó állomás tulajdonosának partnerkódja", "Partnerkód"},
        {"Kapcsolódó állomás hálózatkódja", "Kapcsolódó áll. hálózatkódja"},
        {"Kapcsolódó állomás állomáskódja", "Kapcsolódó állomáskód"}};
    for (int c = 0; c < 3; ++c) {
        model_->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(column_texts[c].first), Qt::StatusTipRole);
        model_->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(column_texts[c].second), Qt::ToolTipRole);
    }
    gvl_ = make_row_grid(this, model_, 17);
    layout->addWidget(gvl_, 1);

    connect(kodszuro_, &QButtonGroup::idClicked, this, [this](int) { apply_filter(); });
    connect(bazis_, &QCheckBox::clicked, this, [this] { apply_filter(); });
    connect(gvl_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& now) {
        // Moves made by the window itself and the loss of a current row must not change the list's
        // position. Grid row and list index are the same number, because fill() adds one row for
        // each list entry.
        if (moving_ || !now.isValid())
            return;
        list_->set_current(now.row());
        const halozatsite_row& r = list_->row(now.row());
        // setText() resets cursor and selection, so boxes that already agree are left alone.
        if (boxes_[0]->text() != r.partnerkod || boxes_[1]->text() != r.halozatkod || boxes_[2]->text() != r.allomaskod) {
            boxes_[0]->setText(r.partnerkod);
            boxes_[1]->setText(r.halozatkod);
            boxes_[2]->setText(r.allomaskod);
        }
    });
    fill();
    // Nearly the full width and 80% of the height, but never below 790 x 380: a room of 1280 x 800
    // gives 1265 x 640, one of 700 x 400 gives 790 x 380.
    resize(std::max(790, main_room().width() - 15), std::max(380, int(main_room().height() * 0.8)));
    ui::fit_columns_when_shown(gvl_);
    gvl_->setFocus();
}

qev_halozatsite_valasztolista::~qev_halozatsite_valasztolista() = default;

void qev_halozatsite_valasztolista::fill()
{
    // Emptying and refilling the model can raise row changes that would overwrite the list's
    // current position; show_current() restores the grid from that position afterwards.
    moving_ = true;
    model_->setRowCount(0);
    for (int i = 0; i < list_->count(); ++i) {
        const halozatsite_row& r = list_->row(i);
        // A row without a station shows blank coordinates instead of zeros. The texts below must
        // keep the order of the eleven headers.
        const bool station = r.siteid > 0;
        QList<QStandardItem*> items;
        for (const QString& t : {r.partnerkod, r.halozatkod, r.allomaskod, r.allomasnev,
                                 station ? QString::number(r.eovx) : QString(), station ? QString::number(r.eovy) : QString(),
                                 r.osztaly, r.varos, r.utca, r.okiratszam, r.nev})
            items << new QStandardItem(t);
        model_->appendRow(items);
    }
    moving_ = false;
    show_current();
}

void qev_halozatsite_valasztolista::show_current()
{
    moving_ = true;
    // With no current entry (-1) the grid is left as it is, but the boxes still take the list's
    // codes.
    if (list_->current() >= 0)
        gvl_->setCurrentIndex(model_->index(list_->current(), 0));
    moving_ = false;
    boxes_[0]->setText(list_->pkod());
    boxes_[1]->setText(list_->hkod());
    boxes_[2]->setText(list_->akod());
}

void qev_halozatsite_valasztolista::apply_filter()
{
    // The list filters first, then fill() rebuilds the grid from the filtered view.
    list_->set_filter(static_cast<halozatsite_list::scope>(kodszuro_->checkedId()), bazis_->isChecked());
    fill();
}

void qev_halozatsite_valasztolista::left_box(int box)
{
    // An empty box seeks nothing. A network code is sought together with the partner box, a
    // station code with both boxes before it: "12" typed beside "345" and "ABC" calls
    // seek_akod("345", "ABC", "12"). show_current() then replaces the typed text with the codes
    // the list holds.
    const QString typed = boxes_[box]->text().trimmed();
    if (typed.isEmpty() || !list_)
        return;
    if (box == 0)
        list_->seek_pkod(typed);
    else if (box == 1)
        list_->seek_hkod(boxes_[0]->text().trimmed(), typed);
    else
        list_->seek_akod(boxes_[0]->text().trimmed(), boxes_[1]->text().trimmed(), typed);
    show_current();
}

void qev_halozatsite_valasztolista::choose()
{
    // Set before accept(), so the answer is ready when exec() returns.
    valaszsiteid_ = list_ ? list_->ok() : 0;
    accept();
}

void register_halozatsite_list()
{
    register_station_list<qev_halozatsite_valasztolista>(QStringLiteral("qev_halozatsite_valasztolista"));
}

}  // namespace qaltin::station::picklists
