/*
 * Edits postcodes in two ways: one record in a dialog, or all of them in a grid that stores a row
 * as soon as a cell changes. It also opens the postcode list as a picker and registers the windows
 * by name. Each window opens its logic in the constructor, and callers check kileptetes() before
 * running it. In the dialog values reach the record only on saving; in the grid each change goes
 * to the logic at once and the rows are then read again.
 */
#include "postal/base/forms/qav_irszam_forms.h"

#include "postal/base/forms/qav_form_buttons.h"
#include "postal/base/forms/qav_list_window.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"

#include "platform/message.h"
#include "platform/ui/form_host.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qaltin::postal {

namespace {

// The longest settlement name and part the window takes.
constexpr int name_width = 30;

QLineEdit* text_box(QWidget* parent, const char* name, int width)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(width);
    return box;
}

}  // namespace

// --- edit window

qav_irszam_edit::qav_irszam_edit(int id, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("qav_irszam_edit"));
    setModal(true);
    // No close box: the window is left through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Irányítószám adatok szerkesztése"));
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    logic_ = std::make_unique<qav_irszam_edit_logic>(env, worker);
    // Opened before the widgets are built, because the county list and the record's county are
    // read from the logic while the combo box is filled.
    kileptetes_ = !logic_->open(id);
    if (!logic_->caption().isEmpty())
        setWindowTitle(logic_->caption());

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    tb_irszam_ = text_box(this, "tb_irszam", 4);
    // The pattern limits the characters, not the completeness: "12" or an empty box can be typed,
    // so the logic still has to judge the length. The postcode stays text throughout, which keeps
    // a leading zero.
    tb_irszam_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), tb_irszam_));
    tb_irszam_->setMaximumWidth(80);
    tb_varos_ = text_box(this, "tb_varos", name_width);
    tb_varosresz_ = text_box(this, "tb_varosresz", name_width);
    tb_varos_->setMinimumWidth(300);
    co_megye_ = new QComboBox(this);
    co_megye_->setObjectName(QStringLiteral("co_megye"));
    co_megye_->setMaxVisibleItems(15);
    for (const auto& [name, megyeid] : logic_->amegyelist())
        co_megye_->addItem(name, megyeid);
    // Each entry carries its county id as data, and the record's county is found by that id. If it
    // is not in the list, findData() gives -1 and the box stands empty.
    co_megye_->setCurrentIndex(co_megye_->findData(logic_->oirszam.id_megye));
    form->addRow(new QLabel(QStringLiteral("Irányítószám *:"), this), tb_irszam_);
    form->addRow(new QLabel(QStringLiteral("Település *:"), this), tb_varos_);
    form->addRow(new QLabel(QStringLiteral("Település rész :"), this), tb_varosresz_);
    form->addRow(new QLabel(QStringLiteral("Megye neve *:"), this), co_megye_);
    layout->addLayout(form);
    for (QLineEdit* b : {tb_irszam_, tb_varos_, tb_varosresz_})
        b->installEventFilter(this);

    const qav_save_row buttons = qav_make_save_row(this, "pb_ok");
    QPushButton* pb_ok = buttons.save;
    layout->addLayout(buttons.row);
    connect(pb_ok, &QPushButton::clicked, this, [this] { save(); });
    connect(buttons.close, &QPushButton::clicked, this, &qav_irszam_edit::reject);

    // A refused open leaves the text fields empty; the caller does not show the window.
    if (kileptetes_)
        return;
    const qav_irszam_record& r = logic_->oirszam;
    tb_irszam_->setText(r.irszam);
    tb_varos_->setText(r.varos);
    tb_varosresz_->setText(r.varosresz);
    // The save button is disabled with the fields, which leaves closing as the only action.
    if (logic_->read_only()) {
        for (QWidget* w : std::initializer_list<QWidget*>{tb_irszam_, tb_varos_, tb_varosresz_, co_megye_, pb_ok})
            w->setEnabled(false);
    }
    adjustSize();
}

// Works for the three text boxes; for other objects the cast gives null and both branches are
// skipped. Selecting is delayed by a zero timer because a mouse click would set the cursor after
// the focus event and lose the selection. On leaving, the postcode and the settlement are checked
// and a complaint goes to the status line without holding the focus. The settlement part has no
// check of its own.
bool qav_irszam_edit::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::FocusIn) {
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    } else if (box && event->type() == QEvent::FocusOut) {
        QString why;
        if (box == tb_irszam_)
            why = qav_irszam_edit_logic::postcode_left(box->text());
        else if (box == tb_varos_)
            why = qav_irszam_edit_logic::settlement_left(box->text());
        if (!why.isEmpty())
            ui::status(why, 2000, true);
    }
    return QDialog::eventFilter(watched, event);
}

// Copies the fields into the logic's record and lets the logic check and store it. After success
// the logic is closed before the dialog ends. After a refusal the typed values remain in both the
// fields and the record, and the focus goes to the field the answer names.
bool qav_irszam_edit::save()
{
    qav_irszam_record& r = logic_->oirszam;
    r.irszam = tb_irszam_->text();
    r.varos = tb_varos_->text();
    r.varosresz = tb_varosresz_->text();
    // Id 0 stands for no county chosen.
    r.id_megye = co_megye_->currentIndex() >= 0 ? co_megye_->currentData().toInt() : 0;
    const auto answer = logic_->adatmentes();
    if (answer.saved) {
        logic_->close();
        QDialog::accept();
        return true;
    }
    switch (answer.to) {
    case qav_irszam_edit_logic::focus::postcode: tb_irszam_->setFocus(); break;
    case qav_irszam_edit_logic::focus::settlement: tb_varos_->setFocus(); break;
    case qav_irszam_edit_logic::focus::county: co_megye_->setFocus(); break;
    case qav_irszam_edit_logic::focus::none: break;
    }
    return false;
}

// Asks before dropping the input, unless the opening was refused and there is none. An answer
// other than yes returns before the logic is closed, so editing can go on.
void qav_irszam_edit::reject()
{
    if (!kileptetes_) {
        ui::clear_status();
        if (ui::message(QStringLiteral("Be kívánja zárni az ablakot az adatok rögzítése nélkül?") + shell::str_crlf,
                        ui::msg_question, QStringLiteral("Megerősítés"))
            != ui::id_yes)
            return;
    }
    logic_->close();
    QDialog::reject();
}

// Gives 0 when the window could not open; otherwise the logic's result, read while the local
// window still exists.
int qav_irszam_edit_run(int id, QWidget* parent)
{
    qav_irszam_edit w(id, parent);
    if (w.kileptetes())
        return 0;
    w.exec();
    return w.win_return();
}

// Runs the ordinary postcode list in selection mode. The list reads its arguments by position: the
// mode, the current id, then the field name, "varos" or "irszam".
int qav_irszam_pick(int current_id, bool by_settlement, QWidget* parent)
{
    return qav_list_run(qav_irszam_list_def(),
                        {qav_mode_select, current_id, by_settlement ? QStringLiteral("varos") : QStringLiteral("irszam")},
                        parent);
}

// --- maintenance grid

namespace {

// The order is shared by the header labels, the texts in fill() and the reads in commit_row(). The
// columns up to c_varosresz can be edited, so a new editable column has to go before or at that
// limit. The table's column count of 10 must change with the list.
enum grid_column { c_irszam, c_varos, c_varosresz, c_megye, c_regio, c_orszag, c_id, c_megyeid, c_regioid, c_orszagid };

}  // namespace

qav_irszam_edit2::qav_irszam_edit2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("qav_irszam_edit2"));
    setWindowTitle(QStringLiteral("Irányítószám adatok karbantartása"));
    setMinimumSize(665, 600);
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    logic_ = std::make_unique<qav_irszam_edit2_logic>(env, worker);
    kileptetes_ = !logic_->open();
    auto* layout = new QVBoxLayout(this);
    grid_ = new QTableWidget(0, 10, this);
    grid_->setObjectName(QStringLiteral("grd_irszam"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Ir.szám"), QStringLiteral("Város, település"),
                                      QStringLiteral("Városrész"), QStringLiteral("Megye neve"),
                                      QStringLiteral("Régió neve"), QStringLiteral("Ország neve"),
                                      QStringLiteral("Ir.szám ID"), QStringLiteral("Megye ID"),
                                      QStringLiteral("Régió ID"), QStringLiteral("Ország ID")});
    grid_->setToolTip(QStringLiteral("A Del billentyű törli a kijelölt sor irányítószámát."));
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->installEventFilter(this);
    layout->addWidget(grid_);
    // The signal also fires for cells the program sets, not only for typed ones; filling_ tells
    // them apart.
    connect(grid_, &QTableWidget::cellChanged, this, [this](int row, int) {
        if (!filling_)
            commit_row(row);
    });
    if (!kileptetes_)
        fill();
    resize(900, 600);
}

// Rebuilds the whole grid from the logic's rows. The filling_ flag is up for the duration: without
// it every setItem() would raise cellChanged and store a row that is only half filled. The ids are
// kept as cell text, which is how commit_row() and delete_row() know which record a row stands
// for.
void qav_irszam_edit2::fill()
{
    filling_ = true;
    const auto rows = logic_->rows();
    grid_->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const qav_irszam_grid_row& r = rows[i];
        const QStringList texts = {r.rec.irszam,
                                   r.rec.varos,
                                   r.rec.varosresz,
                                   r.megyenev,
                                   r.regionev,
                                   r.orszagnev,
                                   QString::number(r.rec.irszamid),
                                   QString::number(r.rec.id_megye),
                                   QString::number(r.id_regio),
                                   QString::number(r.rec.id_orszag)};
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // The postcode and its names are typed here; the ids and the joined names are not.
            if (c > c_varosresz)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // The table takes ownership of the item and deletes the one that was in the cell, so
            // item pointers from before a refill must not be kept.
            grid_->setItem(i, c, item);
        }
    }
    grid_->resizeColumnsToContents();
    filling_ = false;
}

// Puts a full record together from the row's cells, including the ids that cannot be edited, and
// hands it to the logic. The return value tells whether it was stored; the grid is refilled either
// way.
bool qav_irszam_edit2::commit_row(int row)
{
    if (row < 0 || row >= grid_->rowCount())
        return false;
    const auto text = [this, row](int c) { return grid_->item(row, c) ? grid_->item(row, c)->text() : QString(); };
    // Grid cells have no length limit like the dialog's boxes, so the texts are cut here: "12345"
    // is stored as postcode "1234". A cell without an item reads as empty text, and as 0 where an
    // id is expected.
    qav_irszam_record rec{text(c_id).toInt(), text(c_irszam).left(4), text(c_varos).left(name_width),
                          text(c_varosresz).left(name_width), text(c_megyeid).toInt(), text(c_orszagid).toInt()};
    // This runs inside the cellChanged signal of an item, and a refill deletes that item. The
    // refill is therefore queued until the signal has returned.
    const bool saved = logic_->save(rec);
    // A refused row shows what is stored; a saved one what was stored (trimmed, Hungary).
    QTimer::singleShot(0, this, [this] { fill(); });
    return saved;
}

// Removes the record whose id is in the row and asks no question itself. If the logic refuses, the
// grid is left as it was. Refilling at once is possible here because no item's signal is in
// progress.
bool qav_irszam_edit2::delete_row(int row)
{
    if (row < 0 || row >= grid_->rowCount() || !grid_->item(row, c_id))
        return false;
    if (!logic_->remove(grid_->item(row, c_id)->text().toInt()))
        return false;
    fill();
    return true;
}

// Del deletes the current row and is not passed on to the table. While a cell is being edited the
// key goes to the editor and only deletes text. With no current row, currentRow() is -1 and
// delete_row() does nothing.
bool qav_irszam_edit2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        delete_row(grid_->currentRow());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void register_irszam_forms()
{
    auto& registry = shell::form_registry::instance();
    registry.add(QStringLiteral("qav_irszam_list"), [](QWidget*, const QVariantList& args) {
        // The definition is a local copy, so the maintenance button appears in this registered
        // list but not in the one qav_irszam_pick() opens. The button refers to its window by the
        // name registered below, and the two must match.
        qav_list_def d = qav_irszam_list_def();
        d.tool_caption = QStringLiteral("Karbantartás...");
        d.tool_form = QStringLiteral("qav_irszam_edit2");
        qav_list_show(std::move(d), args);
    });
    registry.add_call(QStringLiteral("qav_irszam_edit"), [](QWidget* parent, const QVariantList& args) {
        // A call without arguments passes id 0.
        return QVariant(qav_irszam_edit_run(args.isEmpty() ? 0 : args.first().toInt(), parent));
    });
    registry.add_call(QStringLiteral("qav_irszam_edit2"), [](QWidget* parent, const QVariantList&) {
        // The window is local and runs modal, so it is gone when the call returns. The answer is 0
        // whether it was shown or refused, because the grid has already stored its changes row by
        // row.
        qav_irszam_edit2 w(parent);
        if (!w.kileptetes())
            w.exec();
        return QVariant(0);
    });
}

}  // namespace qaltin::postal
