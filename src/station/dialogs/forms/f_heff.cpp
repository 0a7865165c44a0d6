/*
 * Lets the user edit one station's effective heights in a modal window, while the heights
 * themselves stay in the work table behind logic_. A press validates the boxes it needs through
 * checked(), hands the values to logic_, and fill_grid() then rebuilds the grid and the mean from
 * the table, so the screen shows what was stored, not what was typed. Two flags steer the signals:
 * filling_ keeps the window's own grid writes from being taken for edits, and refused_ carries a
 * range refusal from a box to the button press that caused it. Closing stores the result before
 * the dialog ends.
 */
#include "station/dialogs/forms/f_heff.h"

#include "station/exports/forms/dialog_parts.h"
#include "station/registers/forms/register_frame_ui.h"

#include "platform/message.h"
#include "platform/text/text.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace qaltin::station {

namespace {

QString range_notice(double low, double high)
{
    return QStringLiteral("Az érték a megengedett tartományon kívül esik: %1 … %2")
        .arg(text::format_number(low, 0), text::format_number(high, 0));
}

QString shown(double v, int decimals)
{
    return text::format_number(v, decimals);
}

}  // namespace

f_heff::f_heff(QWidget* parent, const QVariant& call_kind, const QList<registry::heff_row>& a_siteheff,
               geodesy::eov_point caller)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("f_heff"));
    setWindowTitle(QStringLiteral("Telephely heff értékek módosítása"));
    setModal(true);
    // The hints leave a title bar without system buttons, but Esc still closes a QDialog, by way
    // of reject().
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* direct = new QGroupBox(QStringLiteral(" Direkt értékek megadása "), this);
    auto* df = new QFormLayout(direct);
    irany_ = ranged(QStringLiteral("get_irany"), 3, 0, 0, 360, 0);
    heff_ = ranged(QStringLiteral("get_heff"), 4, 2, -800, 9999.99, 0);
    auto* pb_addset = new QPushButton(QStringLiteral("Hozzáad"), direct);
    pb_addset->setObjectName(QStringLiteral("pb_addset"));
    connect(pb_addset, &QPushButton::clicked, this, &f_heff::addset);
    df->addRow(QStringLiteral("Irány: "), irany_);
    df->addRow(QStringLiteral("Heff: "), heff_);
    df->addRow(pb_addset);

    auto* fixed = new QGroupBox(QStringLiteral(" Fix irányok felvétele "), this);
    auto* fl = new QHBoxLayout(fixed);
    // The step is the spacing in degrees: 360 / 30 gives the 12 directions, 360 / 10 the 36.
    for (const auto& [name, caption, step] : {std::tuple{"pb_irany12", "12 irány", 30}, std::tuple{"pb_irany36", "36 irány", 10}}) {
        auto* b = new QPushButton(QString::fromUtf8(caption), fixed);
        b->setObjectName(QString::fromLatin1(name));
        // The step is copied into the lambda because the click comes long after the loop's own
        // variables are gone.
        connect(b, &QPushButton::clicked, this, [this, s = step] {
            logic_.fill_nirany(s);
            fill_grid();
        });
        fl->addWidget(b);
    }

    auto* shift = new QGroupBox(QStringLiteral(" Fix értékű módosítás "), this);
    auto* sl = new QHBoxLayout(shift);
    fixmod_ = ranged(QStringLiteral("get_hefffixmod"), 4, 0, -360, 360, 0);
    auto* pb_shift = new QPushButton(QStringLiteral("Eltolás"), shift);
    pb_shift->setObjectName(QStringLiteral("pb_hefffixmod"));
    connect(pb_shift, &QPushButton::clicked, this, [this] {
        // The refusal is asked for before checked(), because checked() on the restored value would
        // succeed and clear the flag, and the old amount would be applied.
        if (just_refused())
            return;
        if (const auto amount = checked(fixmod_)) {
            // A positive amount lowers the heights and a negative one raises them: 5 turns 20.00
            // into 15.00, -5 turns it into 25.00.
            logic_.shift(int(*amount));
            fill_grid();
        }
    });
    sl->addWidget(new QLabel(QStringLiteral("Minden heff érték csökkentése a megadott mennyiséggel: "), shift));
    sl->addWidget(fixmod_);
    sl->addWidget(pb_shift);

    auto* dtm = new QGroupBox(QStringLiteral(" DTM számítás alapján "), this);
    auto* tf = new QFormLayout(dtm);
    szakasz_ = ranged(QStringLiteral("get_szakaszhossz"), 5, 0, 10000, 25000, 15000);
    lepes_ = ranged(QStringLiteral("get_lepeskoz"), 4, 0, 100, 2000, 500);
    iranykoz_ = ranged(QStringLiteral("get_iranykoz"), 3, 0, 5, 360, 30);
    negativ_ = new QCheckBox(QStringLiteral("Negatív érték engedélyezett"), dtm);
    negativ_->setObjectName(QStringLiteral("cb_negativertek"));
    negativ_->setChecked(true);
    auto* pb_dtm = new QPushButton(QStringLiteral("Számít"), dtm);
    pb_dtm->setObjectName(QStringLiteral("pb_dtmszamit"));
    connect(pb_dtm, &QPushButton::clicked, this, &f_heff::dtmszamit);
    tf->addRow(QStringLiteral("Szakaszhossz: "), szakasz_);
    tf->addRow(QStringLiteral("Lépésköz: "), lepes_);
    tf->addRow(QStringLiteral("Irányköz: "), iranykoz_);
    tf->addRow(negativ_);
    tf->addRow(pb_dtm);

    grid_ = new QTableWidget(0, 2, this);
    grid_->setObjectName(QStringLiteral("gr_heff"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Irány"), QStringLiteral("Heff")});
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A view does not own its delegate, so the grid is passed as the parent that frees it.
    grid_->setItemDelegateForColumn(1, new field_delegate({db::field_def{}, db::field_def{QStringLiteral("heff"), db::field_type::numeric, 7, 2}}, grid_));
    grid_->setMinimumWidth(200);
    // cellChanged is also emitted for items set by code, which is why fill_grid() raises filling_
    // while it works.
    connect(grid_, &QTableWidget::cellChanged, this, &f_heff::grid_edited);

    heffatlag_ = new QLineEdit(this);
    heffatlag_->setObjectName(QStringLiteral("heffatlag"));
    heffatlag_->setReadOnly(true);
    heffatlag_->setFocusPolicy(Qt::NoFocus);
    heffatlag_->setAlignment(Qt::AlignRight);
    heffatlag_->setMaximumWidth(heffatlag_->fontMetrics().horizontalAdvance(QStringLiteral("-9999.99MM")));
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("pb_ok"));
    connect(ok_, &QPushButton::clicked, this, &f_heff::accept);
    QPushButton* pb_esc = close_picture_button(this);

    auto* left = new QVBoxLayout;
    left->addWidget(direct);
    left->addWidget(fixed);
    left->addWidget(shift);
    left->addWidget(dtm);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(grid_, 1);
    auto* mean = new QHBoxLayout;
    mean->addWidget(new QLabel(QStringLiteral(" Heff átlag: "), this));
    mean->addWidget(heffatlag_);
    right->addLayout(mean);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(pb_esc);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top, 1);
    root->addLayout(buttons);

    // Enter in a box does not press a button.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    // The logic starts only after the controls exist, since fill_grid() writes into the grid and
    // the mean box. A list that start() refuses still goes through the same fill.
    logic_.start(call_kind, a_siteheff, caller);
    fill_grid();
}

// Builds a box that carries its own limits as the dynamic properties low, high, last and decimals,
// which checked() reads back. The starting value also becomes the first "last" value, so it has to
// lie inside the range or a refusal would restore an invalid number.
number_edit* f_heff::ranged(const QString& name, int places, int decimals, double low, double high, double value)
{
    auto* e = new number_edit(places, decimals, this);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    e->setProperty("low", low);
    e->setProperty("high", high);
    e->setProperty("last", value);
    e->setProperty("decimals", decimals);
    e->setText(shown(value, decimals));
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(places + decimals + 3, u'9')) + 12);
    // Leaving the box validates it at once. The value is dropped here; what matters is the
    // restored text and refused_.
    connect(e, &number_edit::left_box, this, [this, e] { checked(e); });
    return e;
}

// Both bounds are allowed. With 0 to 360, an entry of 400 raises refused_, shows the notice and
// puts back the last accepted value, which is 0 if nothing was accepted before. An accepted value
// becomes the new fallback and clears refused_, whichever box had set it.
std::optional<double> f_heff::checked(number_edit* box)
{
    const double low = box->property("low").toDouble();
    const double high = box->property("high").toDouble();
    const double v = box->value();
    if (v >= low && v <= high) {
        refused_ = false;
        box->setProperty("last", v);
        return v;
    }
    refused_ = true;
    ui::message(range_notice(low, high), ui::msg_warning);
    box->setText(shown(box->property("last").toDouble(), box->property("decimals").toInt()));
    // Setting the focus waits for the event loop, so that it is not undone by the focus change
    // still in progress. With the box as context, the call is dropped if the box is destroyed
    // first.
    QTimer::singleShot(0, box, [box] { box->setFocus(); box->selectAll(); });
    return std::nullopt;
}

// Shows the mean the logic last computed and does not recompute it, so the logic has to refresh it
// first.
void f_heff::show_mean()
{
    heffatlag_->setText(shown(logic_.heffatlag(), 2));
}

// Rebuilds all rows from the table, so it also serves to undo a rejected edit on the screen.
void f_heff::fill_grid()
{
    filling_ = true;
    // The selection is remembered by position, not by direction: after a row is inserted above it,
    // the same position holds another direction.
    const int current = grid_->currentRow();
    const auto read = logic_.rows();
    // The grid stays empty, and says why.
    if (!read)
        ui::message(read.error(), ui::msg_warning, QStringLiteral("Figyelem"));
    const QList<qev_siteheff::row> rows = read ? *read : QList<qev_siteheff::row>();
    grid_->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto* dir = new QTableWidgetItem(QString::number(rows.at(r).irany));
        dir->setFlags(dir->flags() & ~Qt::ItemIsEditable);
        dir->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The row id travels with the direction cell; grid_edited() needs it because a direction
        // may occur more than once and does not identify a row.
        dir->setData(Qt::UserRole, rows.at(r).rid);
        auto* h = new QTableWidgetItem(shown(rows.at(r).heff, 2));
        h->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(r, 0, dir);
        grid_->setItem(r, 1, h);
    }
    // The list may have become shorter or empty, so the old position is used only if it still
    // exists.
    if (current >= 0 && current < grid_->rowCount())
        grid_->setCurrentCell(current, 1);
    filling_ = false;
    show_mean();
}

// Only the height column is editable, and changes made by fill_grid() itself are skipped;
// otherwise each refill would write back to the table and start another refill.
void f_heff::grid_edited(int row, int column)
{
    if (filling_ || column != 1)
        return;
    const qint64 rid = grid_->item(row, 0)->data(Qt::UserRole).toLongLong();
    bool ok = false;
    // A decimal comma is accepted as well as a point: "12,346" is read as 12.346 and stored as
    // 12.35. Text that is no number writes nothing, and the refill brings back the stored height.
    const double v = grid_->item(row, 1)->text().trimmed().replace(u',', u'.').toDouble(&ok);
    if (ok)
        logic_.set_heff(rid, std::round(v * 100.0) / 100.0);
    // The grid stays on its row; the cell shows what the table holds.
    fill_grid();
    // An edited height changes neither the direction nor the row id, so the sort order holds and
    // the same position is still the same row.
    grid_->setCurrentCell(row, 1);
}

bool f_heff::just_refused()
{
    // A box refused as the press took the focus from it: the press does not count.
    const bool was = refused_;
    // Reading the flag also clears it, so one refusal cancels one press and the next press goes
    // through with the restored value.
    refused_ = false;
    return was;
}

void f_heff::addset()
{
    if (just_refused())
        return;
    const auto irany = checked(irany_);
    // The height is checked only after the direction has passed, so one press shows at most one
    // range notice.
    const auto heff = irany ? checked(heff_) : std::nullopt;
    if (!irany || !heff)
        return;
    logic_.add(int(*irany), *heff);
    fill_grid();
    // The focus returns to the direction so that a series of pairs can be typed without the mouse.
    irany_->setFocus();
}

void f_heff::dtmszamit()
{
    if (just_refused())
        return;
    const auto szakasz = checked(szakasz_);
    // Each check depends on the one before it, so a valid iranykoz below means that all three
    // values are valid.
    const auto lepes = szakasz ? checked(lepes_) : std::nullopt;
    const auto iranykoz = lepes ? checked(iranykoz_) : std::nullopt;
    if (!iranykoz)
        return;
    const auto outcome = logic_.dtmszamit({*szakasz, *lepes, int(*iranykoz), negativ_->isChecked()});
    // A refused or interrupted calculation has not touched the table, so the grid stands as it is.
    // A failed one may have been rolled back during the merge, and the refill shows the list that
    // remained.
    if (outcome == qev_siteheff::calculation::failed || outcome == qev_siteheff::calculation::merged) {
        fill_grid();
        ok_->setFocus();
    }
}

void f_heff::accept()
{
    const qev_siteheff::ok_answer answer = logic_.ok();
    // Told by the editor: the heights stay where they are, and so does the window.
    if (answer.failed)
        return;
    // The results are stored before QDialog::accept() ends the modal loop, so they are ready when
    // the caller continues.
    win_return_ = answer.win_return;
    a_siteheff_ = answer.a_siteheff;
    QDialog::accept();
}

void f_heff::reject()
{
    // A logic that could not load its table or list ends with 0, which the caller can tell from
    // the -2002 of an ordinary cancel.
    if (logic_.kileptetes()) {
        win_return_ = 0;
    } else {
        win_return_ = logic_.cancel();
    }
    QDialog::reject();
}

}  // namespace qaltin::station
