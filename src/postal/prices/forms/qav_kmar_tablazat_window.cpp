/*
 * Edits a trial table of contiguous km bands with a price each, where every accepted change goes
 * to a work table straight away. The largest km value comes first: give_maximum makes the first
 * row from it, locks its box and shows the grid. After that a cell edit or a row's delete button
 * changes table_, store writes the rows out, and show_rows refills the grid from table_ where the
 * cells may differ from it. Each change keeps a copy of the table from before, which store puts
 * back when the write fails. Without a work table kileptetes_ is set and the window is not run.
 */
#include "postal/prices/forms/qav_kmar_tablazat_window.h"

#include "postal/prices/forms/qav_termek_sav_dialogs.h"

#include "shell/app_context.h"

#include "platform/message.h"
#include "platform/ui/field_delegate.h"
#include "platform/ui/window_teardown.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QFocusEvent>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qaltin::postal {

namespace {

// The order is shared: the header labels, the delegate's field definitions and the values array in
// show_rows all follow it, so a new column must be added in each. col_count is the number of
// columns.
enum column { col_low, col_high, col_ar, col_gramm, col_id, col_delete, col_count };

}  // namespace

xx_deftablazat_kmar::~xx_deftablazat_kmar()
{
    // This runs while the members still exist. The child widgets are deleted later by the base
    // class destructor, when table_ and work_ are already gone.
    ui::detach_children(this);
}

xx_deftablazat_kmar::xx_deftablazat_kmar(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("xx_deftablazat_kmar"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("km/ár táblázat létrehozása"));
    shell::radiokornyezet env;
    shell::dolgozo worker;
    // The environment must be loaded first, because the directory of the work table is taken from
    // it.
    shell::load_form_environment(env, worker);
    auto made = qav_kmar_work::create(env.dir_path(env.tmpdir));
    if (made) {
        work_ = std::move(*made);
    } else {
        // A constructor cannot hand back a failure, so the rest of the window is still built and
        // the flag tells xx_deftablazat_kmar_run not to show it.
        kileptetes_ = true;
        ui::message(QStringLiteral("Nem sikerült létrehozni az átmeneti táblát, ezért az ablakot nem nyitom meg.") + u'\n' + made.error(),
                    ui::msg_warning, QStringLiteral("Figyelem"));
    }

    auto* layout = new QVBoxLayout(this);
    auto* help = new QLabel(QStringLiteral("Az ablakban először ki kell tölteni a maximális km értéket, amit megőriz az ablak.\n"
                                           "Csak az utolsó sor után lehet új sort hozzáadni a táblázathoz. Ehhez át kell írni a "
                                           "felső határértéket az utolsó sorban, a többit intézi a logika.\n"
                                           "Ez egy próba"),
                            this);
    help->setWordWrap(true);
    layout->addWidget(help);
    auto* max_row = new QHBoxLayout();
    max_row->addWidget(new QLabel(QStringLiteral("Max. km érték:"), this));
    tb_maxkm_ = new QLineEdit(QString::number(qav_kmar_table::default_maximum), this);
    tb_maxkm_->setObjectName(QStringLiteral("tb_maxkm"));
    tb_maxkm_->setMaxLength(5);
    tb_maxkm_->setValidator(new QIntValidator(1, 99999, tb_maxkm_));
    max_row->addWidget(tb_maxkm_);
    max_row->addStretch(1);
    layout->addLayout(max_row);
    connect(tb_maxkm_, &QLineEdit::editingFinished, this, [this] { give_maximum(); });
    // The filter catches leaving the box with an untouched or unacceptable text, for which
    // editingFinished may not come.
    tb_maxkm_->installEventFilter(this);

    grd_tablazat_ = new QTableWidget(0, col_count, this);
    grd_tablazat_->setObjectName(QStringLiteral("grd_tablazat"));
    grd_tablazat_->setHorizontalHeaderLabels({QStringLiteral("Sáv alsó határérték\n(km)"), QStringLiteral("Sáv felső határérték\n(km)"),
                                              QStringLiteral("Ár\n(Ft)"), QStringLiteral("Súly tartomány azonosító"),
                                              QStringLiteral("Rekord azonosító"), QStringLiteral("Sáv törlése")});
    grd_tablazat_->setColumnHidden(col_gramm, true);
    grd_tablazat_->setColumnHidden(col_id, true);
    grd_tablazat_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd_tablazat_->setSelectionMode(QAbstractItemView::SingleSelection);
    grd_tablazat_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grd_tablazat_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The grid stays hidden until give_maximum has stored a first row.
    grd_tablazat_->hide();
    // The upper limit and the price are whole numbers, as the work table keeps them: a
    // fraction is refused with its reason, never taken as 0 or cut.
    const auto whole = [](const char* name) { return db::field_def{QString::fromLatin1(name), db::field_type::integer}; };
    grd_tablazat_->setItemDelegate(new ui::field_delegate({whole("sav_low"), whole("sav_high"), whole("sav_ar")}, grd_tablazat_));
    layout->addWidget(grd_tablazat_, 1);
    // The signal also fires when show_rows puts new items into the grid, so filling_ separates
    // those from the user's edits. Only the upper limit and the price are editable; the item flags
    // set in show_rows keep the other cells closed.
    connect(grd_tablazat_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_)
            return;
        if (item->column() == col_high)
            change_upper(item->row(), item->text().trimmed().toInt());
        else if (item->column() == col_ar)
            change_price(item->row(), item->text().trimmed().toInt());
    });

    QPushButton* pb_ok = nullptr;
    layout->addLayout(termek_ok_row(this, &pb_ok));
    pb_ok->setText(QStringLiteral("OK"));
    pb_ok->setEnabled(false);
    resize(760, 440);
}

bool xx_deftablazat_kmar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tb_maxkm_ && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        // A message box or another window taking the focus is no leave.
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
            give_maximum();
    }
    // The event still goes on to the box, which needs the focus-out for its own work, such as
    // hiding the cursor.
    return QDialog::eventFilter(watched, event);
}

void xx_deftablazat_kmar::give_maximum()
{
    // One leave can bring two calls, from the event filter and then from editingFinished. The
    // first success disables the box, so the second call ends here and does not start the table
    // again.
    if (!tb_maxkm_->isEnabled() || !work_)
        return;
    const int maximum = tb_maxkm_->text().toInt();
    // An empty text or 0 can get here through the focus-out path, which does not ask the
    // validator. Both read as 0, and the box stays open for another try.
    if (maximum < 1)
        return;
    table_.start(maximum);
    // The box is locked and the grid shown only after this write. On a failure the box stays
    // enabled and the grid hidden.
    if (const outcome written = work_->write(table_.rows()); !written) {
        ui::message(
            QStringLiteral("Sikertelen volt az első sáv mentése az átmeneti táblába. Kérem zárja le az ablakot!") + u'\n' + written.error(),
            ui::msg_info, QStringLiteral("Figyelem"));
        return;
    }
    tb_maxkm_->setEnabled(false);
    grd_tablazat_->show();
    show_rows();
}

bool xx_deftablazat_kmar::store(const qav_kmar_table& before)
{
    // work_ is used without a test: the grid has rows only after give_maximum, which goes no
    // further without a work table.
    if (const outcome written = work_->write(table_.rows()); !written) {
        // The rows stay as the table holds them.
        table_ = before;
        ui::message(QStringLiteral("Nem sikerült írni az átmeneti táblát, a változás elmaradt.") + u'\n' + written.error(), ui::msg_warning,
                    QStringLiteral("Adat hiba"));
        return false;
    }
    return true;
}

void xx_deftablazat_kmar::change_upper(int row, int value)
{
    const qav_kmar_table before = table_;
    bool unchanged = false;
    // A refused limit leaves the typed text in the cell, so the grid is refilled from the table
    // and the cursor put back on the cell to be corrected.
    if (const auto refusal = table_.set_upper(row, value, &unchanged)) {
        ui::message(*refusal, ui::msg_warning, QStringLiteral("Adat hiba"));
        show_rows();
        grd_tablazat_->setCurrentCell(row, col_high);
        return;
    }
    if (unchanged) {
        ui::status(QStringLiteral("Nem történt érték módosítás."), 1000);
        return;
    }
    (void)store(before);  // a failure is told there
    show_rows();
    grd_tablazat_->setCurrentCell(row, col_high);
}

void xx_deftablazat_kmar::change_price(int row, int price)
{
    const qav_kmar_table before = table_;
    table_.set_price(row, price);
    // After a successful write the cell already shows the typed price; only a failure needs the
    // old one drawn again.
    if (!store(before))
        show_rows();
}

void xx_deftablazat_kmar::delete_row(int row)
{
    // The refusal comes before the question, so the user is not asked to confirm a deletion that
    // cannot be done.
    if (const auto refusal = table_.delete_refusal(row)) {
        ui::message(*refusal, ui::msg_info, QStringLiteral("Tájékoztatás"));
        return;
    }
    if (ui::message(table_.delete_question(row), ui::msg_question, QStringLiteral("Megerősítés")) != ui::id_yes)
        return;
    const qav_kmar_table before = table_;
    table_.remove(row);
    (void)store(before);  // a failure is told there
    show_rows();
}

// Rebuilds every cell and button from table_. Each button holds its row number, so they must be
// renewed together with the rows: after row 1 of three is removed, the former row 2 needs a button
// that calls delete_row(1).
void xx_deftablazat_kmar::show_rows()
{
    filling_ = true;
    const QList<qav_kmar_sav>& rows = table_.rows();
    grd_tablazat_->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const qav_kmar_sav& r = rows[i];
        // The index is the column number, so the order must stay that of the enum from col_low to
        // col_id.
        const int values[] = {r.sav_low, r.sav_high, r.sav_ar, r.id_gramm, r.recordid};
        for (int c = col_low; c <= col_id; ++c) {
            auto* item = new QTableWidgetItem(QString::number(values[c]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c != col_high && c != col_ar)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // The grid takes ownership of the item and deletes the one it replaces.
            grd_tablazat_->setItem(i, c, item);
        }
        auto* del = new QPushButton(QStringLiteral("Töröl"), grd_tablazat_);
        del->setObjectName(QStringLiteral("pb_torol_%1").arg(i));
        connect(del, &QPushButton::clicked, this, [this, i] { delete_row(i); });
        grd_tablazat_->setCellWidget(i, col_delete, del);
    }
    filling_ = false;
}

void xx_deftablazat_kmar_run(QWidget* parent)
{
    xx_deftablazat_kmar w(parent);
    if (w.kileptetes())
        return;
    w.exec();
}

}  // namespace qaltin::postal
