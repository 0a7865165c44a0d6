/*
 * Provides two modal dialogs for changing many stations at once: one replaces a frequency pair,
 * the other adds a channel, a station link or both to ticked cells. Their tables show the caller's
 * lists by reference, and ticks and the new pair are written to the caller's data as the user
 * works. The first dialog reports through a return value whether to go ahead. The second hands its
 * input to the saving function itself and stays open afterwards, so it can save repeatedly.
 */
#include "station/batch/forms/frequency_batch_dialogs.h"

#include "station/exports/forms/dialog_parts.h"
#include "station/registers/forms/register_frame_ui.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::station {

namespace {

// CustomizeWindowHint drops the default title bar buttons, which leaves a title without a close
// box. Escape still works and goes through reject.
constexpr Qt::WindowFlags no_close_box = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// A frequency box under the mask 99999.999999; a comma typed is the decimal point.
number_edit* frequency_box(const char* name, QWidget* parent)
{
    auto* e = new number_edit(5, 6, parent);
    e->setObjectName(QString::fromLatin1(name));
    // The sample text has one digit more than the mask allows, which leaves some room beside the
    // longest value.
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("-99999.9999999")));
    return e;
}

QTableView* list_grid(QAbstractTableModel* model, const char* name, QWidget* parent)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    // The view does not take ownership of the model; the callers give the model the dialog as its
    // parent, which keeps it alive as long as the grid.
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

QString azimuth_text(double azimut)
{
    return QString::number(azimut, 'f', 2);
}

// A list of rows under fixed column headers.
template <class Row>
class rows_model : public QAbstractTableModel {
public:
    rows_model(const QList<Row>& rows, QStringList headers, QObject* parent)
        : QAbstractTableModel(parent), rows_(rows), headers_(std::move(headers))
    {
    }
    // A table has no child rows, so a valid parent gets 0; the same holds for the columns.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(headers_.size()); }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section < headers_.size())
            return headers_.at(section);
        return QAbstractTableModel::headerData(section, o, role);
    }

protected:
    // A reference, not a copy: the list must outlive the model, and its length must not change
    // while the grid is shown, because no row signals are sent from here.
    const QList<Row>& rows_;
    QStringList headers_;
};

// `gr_info`: the pair change's list, read-only.
class frekvaltas_model : public rows_model<registry::frekvaltas_row> {
public:
    frekvaltas_model(const QList<registry::frekvaltas_row>& rows, QObject* parent)
        : rows_model(rows, {QStringLiteral("Áll.kód"), QStringLiteral("Állomás neve"), QStringLiteral("Cella neve"), QStringLiteral("Azimut")},
                     parent)
    {
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const registry::frekvaltas_row& r = rows_.at(index.row());
        if (role == Qt::TextAlignmentRole && index.column() == 3)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0: return r.allomaskod;
        case 1: return r.allomasnev;
        case 2: return r.cellanev;
        // Column 3, the last of the four headers, is the one left for the default.
        default: return azimuth_text(r.azimut);
        }
    }
};

// `grd_list`: the network's cells with their ticks; only the tick is editable.
class freq_batch_model : public rows_model<freq_batch_cell> {
public:
    freq_batch_model(QList<freq_batch_cell>& rows, QObject* parent)
        : rows_model(rows,
                     {QStringLiteral("Kijelölt"), QStringLiteral("Áll.kód"), QStringLiteral("Állomás neve"), QStringLiteral("Cella neve"),
                      QStringLiteral("Azimut")},
                     parent),
          cells_(rows)
    {
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        const Qt::ItemFlags f = QAbstractTableModel::flags(index);
        // The tick needs no editor, so it can be switched although the grid has its edit triggers
        // turned off.
        return index.column() == 0 ? f | Qt::ItemIsUserCheckable : f;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const freq_batch_cell& r = rows_.at(index.row());
        // The tick column answers the check state alone; returning text as well would print it
        // beside the box.
        if (index.column() == 0)
            return role == Qt::CheckStateRole ? QVariant(r.aktiv ? Qt::Checked : Qt::Unchecked) : QVariant();
        if (role == Qt::TextAlignmentRole && index.column() == 4)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 1: return r.allomaskod;
        case 2: return r.allomasnev;
        case 3: return r.cellanev;
        default: return azimuth_text(r.azimut);
        }
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (index.column() != 0 || role != Qt::CheckStateRole)
            return false;
        // Writes straight into the caller's list, so a tick stays changed even if the dialog is
        // closed without saving. dataChanged makes the view redraw the cell.
        cells_[index.row()].aktiv = value.toInt() == Qt::Checked;
        Q_EMIT dataChanged(index, index);
        return true;
    }

private:
    QList<freq_batch_cell>& cells_;  // the ticks are the caller's
};

// The receive box's "s": a simplex pair, when the transmit frequency is above 0.
class simplex_key : public QObject {
public:
    // The receive box owns the filter, so it is deleted together with the box it watches and
    // nobody has to keep a pointer to it.
    simplex_key(number_edit* tx, number_edit* rx) : QObject(rx), tx_(tx) { rx->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Masks out modifiers such as the keypad flag, which must not matter here. The text
        // comparison is case-sensitive, so a capital "S" goes on to the box.
        const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (key->text() != QStringLiteral("s") || mods != Qt::NoModifier)
            return false;
        // With 450.125 in the transmit box, "s" puts 450.125 in the receive box. With 0 there, the
        // receive box keeps its value and the key is still swallowed.
        if (tx_->value() > 0)
            static_cast<number_edit*>(watched)->set_value(tx_->value());
        return true;  // the letter never enters the number
    }

private:
    number_edit* tx_;
};

}  // namespace

// ---- qev_halfrekmod_input

qev_halfrekmod_input::qev_halfrekmod_input(registry::pair_change& change, QWidget* parent)
    : QDialog(parent, no_close_box), change_(change)
{
    setObjectName(QStringLiteral("f_frekvaltas"));
    setWindowTitle(QStringLiteral("Frekvencia tömöges módosítása"));
    setModal(true);
    auto* box = new QVBoxLayout(this);
    auto* lb = new QLabel(QStringLiteral("Most arra készül, hogy a táblázatban felsorolt állomásoknál lévő frekvenciapárt lecseréli valami másra."),
                          this);
    lb->setObjectName(QStringLiteral("lb_magyarazat"));
    lb->setWordWrap(true);
    box->addWidget(lb);
    auto* grid = list_grid(new frekvaltas_model(change_.cu_frekvaltas, this), "gr_info", this);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    box->addWidget(grid, 1);
    auto* pairs = new QFormLayout;
    // Builds one row of two boxes and returns them, so that the new pair can be connected below.
    // The values are set before that, so filling the boxes does not write back to change_.
    const auto pair_row = [&](const char* caption, const char* tx_name, const char* rx_name, double tx, double rx, bool editable) {
        auto* row = new QHBoxLayout;
        number_edit* a = frequency_box(tx_name, this);
        number_edit* b = frequency_box(rx_name, this);
        for (number_edit* e : {a, b}) {
            e->setReadOnly(!editable);
            row->addWidget(e);
        }
        a->set_value(tx);
        b->set_value(rx);
        row->addWidget(new QLabel(QStringLiteral("[ MHz ]"), this));
        row->addStretch();
        pairs->addRow(QString::fromUtf8(caption), row);
        return std::pair{a, b};
    };
    pair_row("Lecserélendő frekvenciapár: ", "Text1", "Text2", change_.form_oldtx, change_.form_oldrx, false);
    const auto [newtx, newrx] = pair_row("Új frekvenciapár: ", "Text3", "Text4", change_.form_newtx, change_.form_newrx, true);
    // The box pointer is copied into the handler because the local name ends with the constructor.
    // Each keystroke updates change_, so after a cancel it may hold typed values; the return value
    // tells whether they count.
    connect(newtx, &QLineEdit::textChanged, this, [this, e = newtx] { change_.form_newtx = e->value(); });
    connect(newrx, &QLineEdit::textChanged, this, [this, e = newrx] { change_.form_newrx = e->value(); });
    box->addLayout(pairs);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("pb_ok"));
    ok->setToolTip(QStringLiteral("Módosítások végrehajtása"));
    connect(ok, &QPushButton::clicked, this, [this] {
        // Set before accept closes the dialog, since run reads it as soon as exec returns.
        win_return_ = 1;
        accept();
    });
    QPushButton* esc = close_picture_button(this);
    esc->setToolTip(QStringLiteral("Kilépés módosítás nélkül"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(esc);
    box->addLayout(buttons);
    resize(640, 420);
    newtx->setFocus();
}

// Escape arrives here as well as a direct call, so leaving that way is reported as -1.
void qev_halfrekmod_input::reject()
{
    win_return_ = -1;
    QDialog::reject();
}

// Gives 0 without opening a dialog when there is no change to edit, 1 after Ok and -1 after a
// rejected dialog. The result of exec itself is not used.
int qev_halfrekmod_input::run(registry::pair_change* change, QWidget* parent)
{
    if (!change)
        return 0;
    qev_halfrekmod_input dialog(*change, parent);
    dialog.exec();
    return dialog.win_return();
}

// ---- qev_halfrekins_input

qev_halfrekins_input::qev_halfrekins_input(QList<freq_batch_cell>& cells, const freq_insert_tables& tables, double bw_tx_khz,
                                           double bw_rx_khz, QWidget* parent)
    : QDialog(parent, no_close_box), cells_(cells), tables_(tables)
{
    setObjectName(QStringLiteral("f_freqinsert"));
    setWindowTitle(QStringLiteral("Frekvencia és/vagy állomás kapcsolat tömöges rögzítése"));
    setModal(true);
    auto* box = new QVBoxLayout(this);
    auto* lb = new QLabel(QStringLiteral(" Azon állomások kijelölése, amelyeknél a hozzáadást el kell végezni: "), this);
    lb->setObjectName(QStringLiteral("lb_magyarazat"));
    box->addWidget(lb);
    grd_list_ = list_grid(new freq_batch_model(cells_, this), "grd_list", this);
    grd_list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    box->addWidget(grd_list_, 1);

    cb_ins_freq_ = new QCheckBox(QStringLiteral("Frekvencia hozzáadása"), this);
    cb_ins_freq_->setObjectName(QStringLiteral("cb_ins_freq"));
    cb_ins_freq_->setChecked(true);
    box->addWidget(cb_ins_freq_);
    cont_freq_ = new QGroupBox(QStringLiteral("  Új csatorna jellemzői  "), this);
    cont_freq_->setObjectName(QStringLiteral("cont_freq"));
    auto* freq = new QFormLayout(cont_freq_);
    auto* pair = new QHBoxLayout;
    tb_freq_tx_ = frequency_box("tb_freq_tx", this);
    tb_freq_rx_ = frequency_box("tb_freq_rx", this);
    for (number_edit* e : {tb_freq_tx_, tb_freq_rx_}) {
        e->set_value(0.0);
        pair->addWidget(e);
    }
    pair->addWidget(new QLabel(QStringLiteral("[ MHz ]"), this));
    pair->addStretch();
    freq->addRow(QStringLiteral("Új vivőfrekvencia: "), pair);
    // The order matters: transmit box first, then the receive box whose key presses are watched.
    new simplex_key(tb_freq_tx_, tb_freq_rx_);
    connect(tb_freq_tx_, &number_edit::left_box, this, &qev_halfrekins_input::transmit_left);
    co_freq_usetype_ = new QComboBox(this);
    co_freq_usetype_->setObjectName(QStringLiteral("co_freq_usetype"));
    co_freq_usetype_->addItems(freq_usage_entries());
    co_freq_usetype_->setCurrentIndex(1);
    freq->addRow(QStringLiteral("Frek.használat jellege: "), co_freq_usetype_);
    auto* bw = new QHBoxLayout;
    const auto bandwidth_box = [&](const char* name, const char* caption, double value) {
        auto* e = new number_edit(7, 2, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("-9999999.999")));
        e->set_value(value);
        bw->addWidget(new QLabel(QString::fromUtf8(caption), this));
        bw->addWidget(e);
        return e;
    };
    tb_bw_tx_ = bandwidth_box("tb_bw_tx", "Adó", bw_tx_khz);
    tb_bw_rx_ = bandwidth_box("tb_bw_rx", "Vevő", bw_rx_khz);
    bw->addWidget(new QLabel(QStringLiteral("[ kHz ]"), this));
    bw->addStretch();
    freq->addRow(QStringLiteral("Sávszélesség: "), bw);
    cb_folyamatosvivo_ = new QCheckBox(QStringLiteral("Folyamatosan kisugárzott vivőfrekvencia"), this);
    cb_folyamatosvivo_->setObjectName(QStringLiteral("cb_folyamatosvivo"));
    cb_folyamatosvivo_->setChecked(continuous_carrier_default(bw_tx_khz, bw_rx_khz));
    freq->addRow(QString(), cb_folyamatosvivo_);
    box->addWidget(cont_freq_);
    // The groups start visible, in step with their ticks, which are set before the signals are
    // connected. Hiding a group does not clear its boxes; input still reads them, and the ins_
    // flags tell which part applies.
    connect(cb_ins_freq_, &QCheckBox::toggled, cont_freq_, &QWidget::setVisible);

    cb_ins_sitelink_ = new QCheckBox(QStringLiteral("Állomások közötti kapcsolat hozzáadása"), this);
    cb_ins_sitelink_->setObjectName(QStringLiteral("cb_ins_sitelink"));
    cb_ins_sitelink_->setChecked(true);
    box->addWidget(cb_ins_sitelink_);
    cont_sitelink_ = new QGroupBox(this);
    cont_sitelink_->setObjectName(QStringLiteral("cont_sitelink"));
    auto* link = new QFormLayout(cont_sitelink_);
    co_ellensiteid_ = new QComboBox(this);
    co_ellensiteid_->setObjectName(QStringLiteral("co_ellensiteid"));
    co_ellensiteid_->setMaxVisibleItems(15);
    // Each entry carries the station id as item data, which input reads back.
    for (const auto& [name, id] : central_stations(cells_))
        co_ellensiteid_->addItem(name, id);
    // Adding the first entry to an empty combo box selects it. Resetting after the filling leaves
    // no station chosen, so the user has to pick one.
    co_ellensiteid_->setCurrentIndex(-1);
    link->addRow(QStringLiteral("Központi állomás: "), co_ellensiteid_);
    box->addWidget(cont_sitelink_);
    connect(cb_ins_sitelink_, &QCheckBox::toggled, cont_sitelink_, &QWidget::setVisible);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("Rögzít"), this);
    ok->setObjectName(QStringLiteral("pb_ok"));
    ok->setToolTip(QStringLiteral("Módosítások végrehajtása"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a number box would
    // then start the saving.
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { rogzit(); });
    QPushButton* esc = close_picture_button(this);
    esc->setToolTip(QStringLiteral("Kilépés az ablakból"));
    esc->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(esc);
    box->addLayout(buttons);
    resize(700, 600);
    // An empty list has no first row to select.
    if (!cells_.isEmpty())
        grd_list_->setCurrentIndex(grd_list_->model()->index(0, 0));
    tb_freq_tx_->setFocus();
}

void qev_halfrekins_input::transmit_left()
{
    // The station:: prefix is needed because the member of the same name hides the free function.
    // That function decides what both boxes should hold when the user leaves the transmit box.
    const tx_left_answer a = station::transmit_left(tb_freq_tx_->value(), tb_freq_rx_->value());
    // Set only on a difference, so an unchanged number is not written again. An absent rx means
    // the receive box is left as it is.
    if (a.tx != tb_freq_tx_->value())
        tb_freq_tx_->set_value(a.tx);
    if (a.rx)
        tb_freq_rx_->set_value(*a.rx);
}

freq_insert_input qev_halfrekins_input::input() const
{
    freq_insert_input in;
    in.ins_freq = cb_ins_freq_->isChecked();
    in.ins_sitelink = cb_ins_sitelink_->isChecked();
    in.tx_mhz = tb_freq_tx_->value();
    in.rx_mhz = tb_freq_rx_->value();
    in.usage = co_freq_usetype_->currentText();
    in.bw_tx_khz = tb_bw_tx_->value();
    in.bw_rx_khz = tb_bw_rx_->value();
    in.folyvivo = cb_folyamatosvivo_->isChecked();
    // Without a chosen station the id is 0; currentIndex is -1 then.
    in.ellensiteid = co_ellensiteid_->currentIndex() >= 0 ? co_ellensiteid_->currentData().toLongLong() : 0;
    return in;
}

freq_insert_outcome qev_halfrekins_input::rogzit()
{
    // One snapshot serves both the saving and the check below, so they judge the same values.
    const freq_insert_input in = input();
    const freq_insert_outcome out = adatmentes(tables_, cells_, in);
    // A refused press sends the user to the box concerned.
    if (const auto refused = check_freq_insert(in))
        if (auto* box = findChild<QWidget*>(refused->focus))
            box->setFocus();
    return out;
}

}  // namespace qaltin::station
