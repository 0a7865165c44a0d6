/*
 * Adds the serving office, route number, address count and an editable grid of outer areas to the
 * shared element window. The boxes write each change straight into the logic's element map, while
 * the grid model and the outer-area dialog work on the logic's own list of areas, so a save has no
 * widgets to collect from. Code that changes that list from outside the model has to call reload()
 * afterwards. A row's state lies in the sign of its record id, which also picks its colour.
 */
#include "postal/edit/forms/qav_tampont_edit_window.h"

#include "postal/base/forms/qav_form_buttons.h"
#include "postal/base/forms/qav_irszam_forms.h"
#include "postal/base/qav_database.h"
#include "postal/base/qav_list.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"

#include "platform/message.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::postal {

namespace {

const QColor new_row_back(128, 255, 128);
const QColor marked_row_back(128, 128, 128);

// Makes a named line edit; `width` is a limit in characters, not a size on the screen.
QLineEdit* line(QWidget* parent, const char* name, int width, bool read_only = false)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QLatin1String(name));
    b->setMaxLength(width);
    b->setReadOnly(read_only);
    return b;
}

}  // namespace

// --- the outer-area grid

qav_kulter_model::qav_kulter_model(QList<qav_kulter_row>& rows, QObject* parent)
    : qav_rows_model(rows,
                     {QStringLiteral("Ir.szám"), QStringLiteral("Település"), QStringLiteral("Külterület neve"), QStringLiteral("Id Irszám"),
                      QStringLiteral("Record Id")},
                     parent)
{
}

QVariant qav_kulter_model::data(const QModelIndex& index, int role) const
{
    // The list can shrink outside the model before reload() is called, so the row is checked
    // against the list itself and not only through the index.
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const qav_kulter_row& r = rows_[index.row()];
    // Display and edit share one value, so the editor opens with the text that the cell shows.
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
        case 0: return r.irszam;
        case 1: return r.varos;
        case 2: return r.kulterulet;
        case 3: return r.id_irszam;
        case 4: return r.recordid;
        }
        return {};
    }
    // Colours apply to the name cell alone; the other columns keep the view's defaults.
    if (index.column() != 2)
        return {};
    // The sign decides: record id 0 is a new row (green, red text), -7 a marked one (grey), 7 a
    // stored one (white).
    if (role == Qt::BackgroundRole)
        return r.recordid == 0 ? QVariant(new_row_back) : r.recordid < 0 ? QVariant(marked_row_back) : QVariant(QColor(Qt::white));
    if (role == Qt::ForegroundRole)
        return r.recordid == 0 ? QColor(Qt::red) : QColor(Qt::black);
    return {};
}

bool qav_kulter_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Refuses whatever flags() does not offer for editing, so a direct call cannot change the
    // postcode or the settlement.
    if (!index.isValid() || index.column() != 2 || role != Qt::EditRole || index.row() >= rows_.size())
        return false;
    // The text is kept as typed; nothing is trimmed or checked at this point.
    rows_[index.row()].kulterulet = value.toString();
    Q_EMIT dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags qav_kulter_model::flags(const QModelIndex& index) const
{
    // Each cell can be selected, which row selection in the grid needs, but only the name column
    // opens an editor.
    const Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return index.column() == 2 ? f | Qt::ItemIsEditable : f;
}

// --- the outer-area dialog

qav_kulterdef_dialog::qav_kulterdef_dialog(const db::database& db, QList<qav_kulter_row>& rows, QWidget* parent)
    : QDialog(parent), logic_(db), rows_(rows)
{
    setObjectName(QStringLiteral("qav_kulterdef"));
    setModal(true);
    // CustomizeWindowHint drops the default title bar buttons, so the dialog is left through its
    // own buttons or the Esc key.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Külterület hozzáadása a listához"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    grid->addWidget(new QLabel(QStringLiteral("Kiszolgált település kijelölése :"), this), 0, 0, 1, 4);
    lb_irszam_ = qav_pick_label(this, QStringLiteral("Irányítószám *:"), "lb_irszam", this);
    lb_varos_ = qav_pick_label(this, QStringLiteral("Település *:"), "lb_varos", this);
    // Read-only, as are the settlement, its part and the county: the four are filled together from
    // one picked postcode record and so cannot disagree.
    tb_irszam_ = line(this, "tb_irszam", 4, true);
    tb_irszam_->setFixedWidth(tb_irszam_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    tb_varos_ = line(this, "tb_varos", 50, true);
    tb_varos_->setMinimumWidth(240);
    for (QLineEdit* b : {tb_irszam_, tb_varos_})
        qav_picker_box(b, this);
    tb_varosresz_ = line(this, "tb_varosresz", 50, true);
    tb_megyenev_ = line(this, "tb_megyenev", 50, true);
    tb_kulterulet_ = line(this, "tb_kulterulet", 30);
    grid->addWidget(lb_irszam_, 1, 0);
    grid->addWidget(tb_irszam_, 1, 1);
    grid->addWidget(lb_varos_, 1, 2, Qt::AlignRight);
    grid->addWidget(tb_varos_, 1, 3);
    // Present for the settlement picked, not shown.
    const QList<QPair<QString, QLineEdit*>> hidden = {{QStringLiteral("Település rész:"), tb_varosresz_},
                                                      {QStringLiteral("Megye *:"), tb_megyenev_}};
    // The hidden pairs take grid rows 2 and 3 (2 + 0 and 2 + 1), which is why the name below them
    // stands on row 4. Hidden widgets take up no room in the layout.
    for (int i = 0; i < hidden.size(); ++i) {
        auto* l = new QLabel(hidden[i].first, this);
        grid->addWidget(l, 2 + i, 0);
        grid->addWidget(hidden[i].second, 2 + i, 1, 1, 3);
        l->hide();
        hidden[i].second->hide();
    }
    grid->addWidget(new QLabel(QStringLiteral("Külterület neve *:"), this), 4, 0);
    grid->addWidget(tb_kulterulet_, 4, 1, 1, 3);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout();
    auto* pb_beallitas = new QPushButton(QStringLiteral("Beállítás"), this);
    pb_beallitas->setObjectName(QStringLiteral("pb_beallitas"));
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in the name box
    // would then press it.
    pb_beallitas->setAutoDefault(false);
    QPushButton* pb_esc = qav_close_button(this);
    buttons->addStretch(1);
    buttons->addWidget(pb_beallitas);
    buttons->addWidget(pb_esc);
    layout->addLayout(buttons);
    connect(pb_beallitas, &QPushButton::clicked, this, [this] { beallitas(); });
    // Goes through the override below, so the button asks the same question as the Esc key.
    connect(pb_esc, &QPushButton::clicked, this, &qav_kulterdef_dialog::reject);
    tb_kulterulet_->setFocus();
}

bool qav_kulterdef_dialog::eventFilter(QObject* watched, QEvent* event)
{
    // The label clicked decides how the picker opens: by settlement for the settlement label, by
    // postcode for the other. The click then travels on to the base class.
    if (qav_left_click(event) && (watched == lb_irszam_ || watched == lb_varos_))
        pick_irszam(watched == lb_varos_);
    if ((watched == tb_irszam_ || watched == tb_varos_) && qav_picker_event(event)) {
        pick_irszam(watched == tb_varos_);
        // Swallowed, so that the box does not also act on the event that opened the picker.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void qav_kulterdef_dialog::pick_irszam(bool by_settlement)
{
    // A picker left without a usable choice changes nothing, and the boxes keep the earlier
    // settlement.
    if (!logic_.take_irszam(qav_irszam_pick(logic_.irszamid(), by_settlement, this)))
        return;
    tb_irszam_->setText(logic_.irszam());
    tb_varos_->setText(logic_.varos());
    tb_varosresz_->setText(logic_.varosresz());
    tb_megyenev_->setText(logic_.megyenev());
}

// Hands the typed name and the shared list to the logic, which either refuses or accepts the area.
// After an accepted one the user may stay for another area in the same settlement.
void qav_kulterdef_dialog::beallitas()
{
    bool name_focus = false;
    if (!logic_.beallitas(tb_kulterulet_->text(), rows_, &name_focus)) {
        // The focus moves only when the logic puts the blame on the name; otherwise it stays where
        // it was.
        if (name_focus)
            tb_kulterulet_->setFocus();
        return;
    }
    const QString question = QStringList{QStringLiteral("Az adatok rögzítésre kerültek."), QString(),
                                         QStringLiteral("Kíván további adatokat rögzíteni?"), QString(),
                                         QStringLiteral("Az ablak új adatok felvitelére lett megnyitva, ezért Önnek az 'Igen' gomb "
                                                        "lenyomása után lehetősége lesz új információk rögzítésére."),
                                         QStringLiteral("Az 'Igen' gomb hatására törlődik az 'Külterület neve' mező tartalma, mert "
                                                        "nagy valószínűséggel más értékkel lesz feltöltve.")}
                                 .join(shell::str_crlf);
    if (ui::message(question, ui::msg_question, QStringLiteral("Információ")) != ui::id_yes) {
        // done() closes directly. Going through reject() would ask about leaving without saving
        // just after an area was taken.
        done(QDialog::Accepted);
        return;
    }
    // Only the name is emptied; the picked settlement stays in the logic and in the boxes for the
    // next area.
    tb_kulterulet_->clear();
    tb_kulterulet_->setFocus();
}

// Closes only on a yes. Areas accepted earlier in the same dialog stay in the list, since nothing
// here takes them out again.
void qav_kulterdef_dialog::reject()
{
    if (ui::message(QStringLiteral("Be kívánja zárni az ablakot az adatok rögzítése nélkül?"), ui::msg_question,
                    QStringLiteral("Megerősítés"))
        == ui::id_yes)
        QDialog::reject();
}

// --- the window

qav_tampont_edit_window::qav_tampont_edit_window(const QVariantList& args, QWidget* parent)
    : qav_element_edit_window(qav_hal_tampont_edit_def(), args, parent,
                              [](const shell::radiokornyezet& env, const shell::dolgozo& worker) {
                                  // tp() casts the logic without a check and relies on this
                                  // factory making that very type.
                                  return std::make_unique<qav_tampont_edit>(env, worker);
                              })
{
    // Leaves the widget pointers null, which show_record() tests for.
    if (kileptetes())
        return;
    const db::table_def* t = qav_table_def(QStringLiteral("hal_tampont"));
    // Takes the smaller of the form's limit and the field's width, so a box never accepts more
    // than its column is defined for. With a field of width 20 a limit of 30 becomes 20; without a
    // definition the limit stays 30.
    const auto width = [t](const char* field, int limit) {
        const db::field_def* f = t ? t->field(QLatin1String(field)) : nullptr;
        return f ? std::min(limit, f->width) : limit;
    };
    // The serving post office, the route and the served addresses.
    auto* office = new QGridLayout();
    office->addWidget(new QLabel(QStringLiteral("Támpontot kiszolgáló kézbesítő posta :"), this), 0, 0, 1, 4);
    lb_hely_neve_ = qav_pick_label(this, QStringLiteral("Neve *:"), "lb_hely_neve", this);
    lb_hely_neve_->setToolTip(QStringLiteral("Kattintással választható ki a posta"));
    tb_hely_neve_ = line(this, "tb_hely_neve", 50, true);
    tb_jaratszam_ = line(this, "tb_jaratszam", width("jaratszam", 30));
    tb_kiszolgcimdb_ = line(this, "tb_kiszolgcimdb", 4);
    // The length limit alone would let letters in; the validator keeps the count to whole numbers
    // from 0 to 9999.
    tb_kiszolgcimdb_->setValidator(new QIntValidator(0, 9999, tb_kiszolgcimdb_));
    tb_kiszolgcimdb_->setFixedWidth(tb_kiszolgcimdb_->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    office->addWidget(lb_hely_neve_, 1, 0);
    office->addWidget(tb_hely_neve_, 1, 1, 1, 3);
    office->addWidget(new QLabel(QStringLiteral("Járatszám *:"), this), 2, 0);
    office->addWidget(tb_jaratszam_, 2, 1);
    office->addWidget(new QLabel(QStringLiteral("Címek száma *:"), this), 2, 2, Qt::AlignRight);
    office->addWidget(tb_kiszolgcimdb_, 2, 3, Qt::AlignLeft);
    office->addWidget(new QLabel(QStringLiteral("Telepítési cím :"), this), 3, 0, 1, 4);
    office->setColumnStretch(1, 1);
    top_block()->addLayout(office);
    // Each change goes into the element map at once, and the save reads that map rather than the
    // box.
    connect(tb_jaratszam_, &QLineEdit::textChanged, this, [this](const QString& v) { tp().element.insert(QStringLiteral("jaratszam"), v); });
    // An emptied box is stored as 0, because toInt() gives 0 for text that is no number.
    connect(tb_kiszolgcimdb_, &QLineEdit::textChanged, this,
            [this](const QString& v) { tp().element.insert(QStringLiteral("kiszolgcimdb"), v.toInt()); });

    // The outer areas.
    auto* areas = new QGroupBox(QStringLiteral(" Kiszolgált külterületek* "), this);
    areas->setObjectName(QStringLiteral("frm_kulter"));
    auto* row = new QHBoxLayout(areas);
    grd_kulter_ = new QTableView(areas);
    grd_kulter_->setObjectName(QStringLiteral("grd_kulter"));
    // Built on the logic's own list, the same one that the dialog appends to and delete_area()
    // works on.
    model_ = new qav_kulter_model(tp().kulter, this);
    grd_kulter_->setModel(model_);
    grd_kulter_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    grd_kulter_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd_kulter_->setSelectionMode(QAbstractItemView::SingleSelection);
    grd_kulter_->verticalHeader()->hide();
    grd_kulter_->verticalHeader()->setDefaultSectionSize(grd_kulter_->fontMetrics().height() + 6);
    // Hides columns 3 and 4 of the five, the two ids. They stay in the model and can still be read
    // through it.
    for (int c = qav_kulter_model::shown_columns; c < model_->columnCount(); ++c)
        grd_kulter_->setColumnHidden(c, true);
    grd_kulter_->setColumnWidth(0, grd_kulter_->fontMetrics().horizontalAdvance(QStringLiteral("Ir.szám")) + 24);
    grd_kulter_->setColumnWidth(1, grd_kulter_->fontMetrics().horizontalAdvance(QStringLiteral("Szeged-Kiskundorozsma")) + 24);
    grd_kulter_->horizontalHeader()->setStretchLastSection(true);
    // Room for three rows, plus 30 pixels for the header and the frame.
    grd_kulter_->setMinimumHeight(grd_kulter_->verticalHeader()->defaultSectionSize() * 3 + 30);
    row->addWidget(grd_kulter_, 1);
    auto* buttons = new QVBoxLayout();
    auto* pb_ujkulter = new QPushButton(QStringLiteral("Új ..."), areas);
    pb_ujkulter->setObjectName(QStringLiteral("pb_ujkulter"));
    auto* pb_delkulter = new QPushButton(QStringLiteral("Töröl"), areas);
    pb_delkulter->setObjectName(QStringLiteral("pb_delkulter"));
    for (QPushButton* b : {pb_ujkulter, pb_delkulter}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    row->addLayout(buttons);
    bottom_block()->addWidget(areas, 1);
    connect(pb_ujkulter, &QPushButton::clicked, this, [this] { new_area(); });
    connect(pb_delkulter, &QPushButton::clicked, this, [this] { delete_area(); });

    // Room for both grids on the screen.
    grid()->setMinimumHeight(grid()->verticalHeader()->defaultSectionSize() * 4 + 40);
    // Both grids as tall as their least, and taller only as the window grows.
    for (QTableView* g : {grid(), grd_kulter_})
        g->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);

    // Comes after all widgets and the model are made, since show_record() fills every one of them.
    show_record();
    if (logic().read_only()) {
        for (QWidget* w : std::initializer_list<QWidget*>{tb_jaratszam_, tb_kiszolgcimdb_, pb_ujkulter, pb_delkulter})
            w->setEnabled(false);
        // The grid itself stays enabled, so a read-only record can still be scrolled and selected;
        // only its editors are switched off.
        grd_kulter_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        lb_hely_neve_->setCursor(Qt::ArrowCursor);
    }
    resize(std::max(sizeHint().width(), 640), sizeHint().height());
}

void qav_tampont_edit_window::show_record()
{
    qav_element_edit_window::show_record();
    // Tests one pointer for all of them: either the whole block was built or none of it.
    if (!tb_hely_neve_)
        return;
    tb_hely_neve_->setText(tp().hely_neve);
    for (const auto& [b, field] : {std::pair{tb_jaratszam_, "jaratszam"}, std::pair{tb_kiszolgcimdb_, "kiszolgcimdb"}}) {
        // Without the blocker setText() would fire textChanged and write the value just read back
        // into the element map, as if the user had typed it.
        QSignalBlocker block(b);
        b->setText(tp().element.value(QLatin1String(field)).toString());
    }
    // The base call may have brought a new list of areas, so the grid has to be told.
    model_->reload();
}

bool qav_tampont_edit_window::eventFilter(QObject* watched, QEvent* event)
{
    // The click is acted on and still passed to the base filter, which serves the rest of the
    // window.
    if (watched == lb_hely_neve_ && qav_left_click(event) && !logic().read_only())
        pick_office();
    return qav_element_edit_window::eventFilter(watched, event);
}

void qav_tampont_edit_window::pick_office()
{
    const auto picked = shell::form_registry::instance().call(QStringLiteral("qav_hal_allandohely_list"), this,
                                                              {qav_mode_select, tp().own_provider(), tp().category()});
    // A cancelled list gives no value, and a refused id returns false; in both cases the former
    // office stays.
    if (picked && tp().take_office(picked->toInt()))
        tb_hely_neve_->setText(tp().hely_neve);
}

void qav_tampont_edit_window::new_area()
{
    // The dialog is handed the database by reference, so without an open one the button does
    // nothing.
    if (!tp().database())
        return;
    qav_kulterdef_dialog d(*tp().database(), tp().kulter, this);
    // The result is not looked at: areas may have been added before the user cancelled, so the
    // grid is reloaded either way.
    d.exec();
    model_->reload();
}

void qav_tampont_edit_window::delete_area()
{
    const QModelIndex at = grd_kulter_->currentIndex();
    // With no current row -1 is passed, which leaves the answer to that case to the logic.
    tp().kulter_delete(at.isValid() ? at.row() : -1);
    model_->reload();
    // After the reload only the old row number is of use. If the last of three rows (row 2) is
    // gone, 2 < 2 fails and nothing is selected; if the row is still there, it is selected again.
    if (at.isValid() && at.row() < model_->rowCount())
        grd_kulter_->selectRow(at.row());
}

}  // namespace qaltin::postal
