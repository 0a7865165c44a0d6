/*
 * Edits a station's transmit and receive frequency pairs in a grid, and asks for a transmit
 * frequency to jump to. The rows live in the logic object, not in the grid: a changed cell is
 * checked, handed to the logic, and the grid is redrawn from it, so a refused entry gives way to
 * the stored value. A flag separates the grid's own redrawing from the user's typing. The editor's
 * outcome is read from the logic once the window has closed; the prompt keeps its answer in a
 * public member.
 */
#include "oldreg/urh/forms/urh_frmod.h"

#include "oldreg/free_tables.h"
#include "oldreg/urh/urh_page_fields.h"

#include "platform/message.h"
#include "platform/ui/field_delegate.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qaltin::oldreg {

namespace {

// The order is that of the grid's columns; the header labels, the two frequency fields of the
// delegate and the texts in redraw() follow it.
enum column { col_adofr, col_vevofr, col_frhj, col_csatnev };

// The channel column: a drop-down of the names in which up to ten characters may be typed.
class channel_delegate : public QStyledItemDelegate {
public:
    channel_delegate(QStringList names, QObject* parent) : QStyledItemDelegate(parent), names_(std::move(names)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* c = new QComboBox(parent);
        c->setEditable(true);
        c->addItems(names_);
        c->lineEdit()->setMaxLength(10);
        return c;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // On an editable drop-down this sets the typed text, so a stored name that is missing from
        // the list still appears.
        static_cast<QComboBox*>(editor)->setCurrentText(index.data().toString().trimmed());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The text is stored, not the position in the list, so a typed name and a picked one take
        // the same path.
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }

private:
    QStringList names_;
};

// Five decimals, as in 145.50000 for 145.5. A value that comes to 0 units is shown as an empty
// cell, the counterpart of entered(), which reads an empty cell as 0.
QString frequency_text(double mhz)
{
    return frequency_units(mhz) == 0 ? QString() : QString::number(mhz, 'f', 5);
}

}  // namespace

// Sets up the grid and its editors over the logic, which is built first because the channel
// drop-down takes its names from it. The caller's list has to outlive the dialog.
f_frmod::f_frmod(QWidget* parent, const QString& work_dir, urhallomasfreki& list, const QString& channels)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), logic_(work_dir, list, channels)
{
    setObjectName(QStringLiteral("f_frmod"));
    setWindowTitle(QStringLiteral("Frekvencia módosítások"));
    grid_ = new QTableWidget(0, 4, this);
    grid_->setObjectName(QStringLiteral("Grid1"));
    grid_->setHorizontalHeaderLabels({urh_page_label(QStringLiteral("urhfr"), QStringLiteral("afr")),
                                     urh_page_label(QStringLiteral("urhfr"), QStringLiteral("vfr")),
                                     urh_page_label(QStringLiteral("urhfr"), QStringLiteral("frhj")),
                                     urh_page_label(QStringLiteral("csatornanev"), QStringLiteral("csatnev"))});
    grid_->verticalHeader()->setVisible(false);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The pair is typed with the frequency fields' five decimals; a sixth is refused, not rounded.
    grid_->setItemDelegate(new ui::field_delegate(
        ui::column_fields(oldreg_catalogue().table(QStringLiteral("urhfr")), {QStringLiteral("afr"), QStringLiteral("vfr")}), grid_));
    // A column's delegate takes precedence over the grid's general one, so the channel column gets
    // the drop-down while the others keep the field editor.
    grid_->setItemDelegateForColumn(col_csatnev, new channel_delegate(logic_.channel_names(), grid_));
    grid_->setColumnWidth(col_adofr, 110);
    grid_->setColumnWidth(col_vevofr, 110);
    grid_->setColumnWidth(col_frhj, 60);
    grid_->setColumnWidth(col_csatnev, 130);
    grid_->installEventFilter(this);
    // cellChanged is also sent when redraw() puts its items in, not just after typing; entered()
    // therefore tests drawing_.
    connect(grid_, &QTableWidget::cellChanged, this, [this](int row, int column) { entered(row, column); });

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("pb_ok"));
    // Keeps Enter typed in the grid from pressing OK.
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { press_ok(); });
    auto* esc = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QString(), this);
    esc->setObjectName(QStringLiteral("pb_esc"));
    esc->setToolTip(QStringLiteral("Kilépés"));
    esc->setAutoDefault(false);
    connect(esc, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(esc);
    auto* box = new QVBoxLayout(this);
    box->addWidget(grid_);
    box->addLayout(buttons);
    resize(460, 320);
    redraw();
}

// Rebuilds each cell from the logic's rows, with drawing_ set meanwhile so that the items being
// placed are not taken for input.
void f_frmod::redraw()
{
    drawing_ = true;
    const QList<frmod_row> rows = logic_.rows();
    grid_->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const frmod_row& r = rows[i];
        const QString texts[] = {frequency_text(r.adofr), frequency_text(r.vevofr), r.frhj.trimmed(), r.csatnev.trimmed()};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c != col_csatnev)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid takes ownership of the item and deletes the one that stood in the cell
            // before.
            grid_->setItem(i, c, item);
        }
    }
    drawing_ = false;
}

// Takes one typed cell into the logic, or reports why it was refused. Either way it ends with a
// redraw.
void f_frmod::entered(int row, int column)
{
    if (drawing_)
        return;
    const QString text = grid_->item(row, column) ? grid_->item(row, column)->text().trimmed() : QString();
    bool number = true;
    // An empty cell counts as 0 and a decimal comma is accepted: "145,5" is read as 145.5. Text
    // such as "abc" leaves number false.
    const double v = text.isEmpty() ? 0.0 : QLocale::c().toDouble(QString(text).replace(u',', u'.'), &number);
    if (column == col_adofr) {
        // The logic tests the range itself; its refusal and text that is no number give the same
        // message.
        if (!number || !logic_.enter_adofr(row, v))
            ui::status(QStringLiteral("Az adófrekvencia 0 és 2000 MHz között lehet."), 2000, true);
    } else if (column == col_vevofr) {
        if (number && v >= 0)
            logic_.enter_vevofr(row, v);
        else
            ui::status(QStringLiteral("A vevőfrekvencia nem negatív szám."), 2000, true);
    } else if (column == col_frhj) {
        // The character is stored as text: empty clears it, "3" is taken, "12" and "x" are
        // refused.
        if (text.size() <= 1 && (text.isEmpty() || text[0].isDigit()))
            logic_.enter_frhj(row, text);
        else
            ui::status(QStringLiteral("A jelleg egy számjegy."), 2000, true);
    } else {
        logic_.enter_csatnev(row, text);
    }
    // Shows what the logic now holds: 145.5 comes back as 145.50000, and a refused value is
    // replaced by the stored one. The edited cell is then made current again.
    redraw();
    grid_->setCurrentCell(row, column);
}

// In an empty grid the current row is -1 and so is the row count less one, so Down also creates
// the first row.
bool f_frmod::eventFilter(QObject* watched, QEvent* event)
{
    // Moving below the last row appends an empty one.
    if (watched == grid_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down
        && grid_->currentRow() == grid_->rowCount() - 1) {
        const int column = std::max(0, grid_->currentColumn());
        logic_.append_row();
        redraw();
        // The row count is read after the redraw: with three rows before, the new one has index 3.
        // The column is kept.
        grid_->setCurrentCell(grid_->rowCount() - 1, column);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Rows with a frequency but no character are to be left out of the station's list, so their number
// is shown first and any answer but yes returns to the editor with nothing done. Otherwise the
// logic finishes its work before the window closes.
void f_frmod::press_ok()
{
    if (const int n = logic_.rows_without_character(); n > 0) {
        const QString text = QStringLiteral("%1 sorban van frekvencia, de nincs (vagy 0) a jellege:").arg(n) + QStringLiteral("\r\n")
            + QStringLiteral("ezek a sorok kimaradnak az állomás frekvencialistájából.") + QStringLiteral("\r\n")
            + QStringLiteral("Elhagyjam őket?");
        if (ui::message(text, ui::msg_question_no, QStringLiteral("Figyelem")) != ui::id_yes)
            return;
    }
    logic_.ok();
    accept();
}

// The result of exec() is not needed, because the answer is read from the logic, which f_frmod
// owns; it must be copied out before the dialog goes.
QString urh_frekikarbantarto_dialog(QWidget* parent, const QString& work_dir, urhallomasfreki& list, const QString& channels)
{
    f_frmod d(parent, work_dir, list, channels);
    d.exec();
    return d.logic().valasz;
}

// A one-field prompt whose answer is left in aktfreki for the caller to read after exec().
f_getaktfreki::f_getaktfreki(QWidget* parent, double shown) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral(" Adatbekérés"));
    auto* text = new QLabel(QStringLiteral("Kérem adja meg azt az adófrekvenciát, amelyre rálépjek!"), this);
    text->setWordWrap(true);
    auto* edit = new QDoubleSpinBox(this);
    edit->setObjectName(QStringLiteral("get_freki"));
    edit->setDecimals(5);
    // Decimals and range must be set before the value: a spin box starts with two decimals and a
    // maximum of 99.99, and would cut 145.5 down to that.
    edit->setRange(0, 99999.99999);
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // A negative frequency starts the box at 0.
    edit->setValue(std::max(0.0, shown));
    edit->setStatusTip(QStringLiteral("Keresendő adófrekvencia [MHz]"));
    edit->setToolTip(QStringLiteral("Keresendő adófrekvencia [MHz]"));
    edit->selectAll();
    aktfreki = shown;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("pb_ok"));
    ok->setDefault(true);
    ok->setStatusTip(QStringLiteral("Megadott frekvencia keresése."));
    ok->setToolTip(QStringLiteral("Keresés"));
    auto* esc = new QPushButton(QStringLiteral("Esc"), this);
    esc->setObjectName(QStringLiteral("pb_esc"));
    esc->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this, edit] {
        aktfreki = edit->value();
        accept();
    });
    connect(esc, &QPushButton::clicked, this, &QDialog::reject);
    // The signal covers the Esc button as well as the Escape key, so each way of leaving gives -1.
    connect(this, &QDialog::rejected, this, [this] { aktfreki = -1; });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(esc);
    auto* box = new QVBoxLayout(this);
    box->addWidget(text);
    box->addWidget(edit);
    box->addLayout(buttons);
    edit->setFocus();
}

// Answers at once, without opening the prompt, unless the variant holds one of the four number
// types. The type is tested rather than the conversion: the string "145.5" could be converted, yet
// it counts as not a number.
double urh_getaktfreki(QWidget* parent, const QVariant& shown)
{
    bool number = false;
    const int type = shown.typeId();
    if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Float)
        number = true;
    if (!number)
        return getaktfreki_not_a_number;
    f_getaktfreki d(parent, shown.toDouble());
    d.exec();
    return d.aktfreki;
}

}  // namespace qaltin::oldreg
