/*
 * Builds and runs the modal window that edits one network element: its address, text fields, check
 * boxes, coordinates and periods. The record lives in the logic object, not in the widgets. Typing
 * writes into it at once through signals, leaving a box runs its checks through the event filter,
 * and save() hands over what is still pending before it asks the logic to store. The constructor
 * opens the logic first, and a window whose kileptetes() is true has no widgets and must not be
 * run. The end of the code holds helpers for the coordinate block and the postcode picker, and the
 * registration that opens the windows by name.
 */
#include "postal/edit/forms/qav_element_edit_window.h"
#include "postal/edit/forms/qav_kozremukodo_edit_window.h"
#include "postal/edit/forms/qav_levelgyujto_edit_window.h"
#include "postal/edit/forms/qav_tampont_edit_window.h"
#include "postal/edit/qav_ugyfelszolgalat_edit.h"

#include "postal/base/forms/qav_form_buttons.h"
#include "postal/base/forms/qav_irszam_forms.h"
#include "postal/base/forms/qav_timedef_form.h"
#include "postal/base/qav_database.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"

#include "platform/message.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace qaltin::postal {

namespace {

// Row backgrounds of the period grid: the first for rows not stored yet, the second for stored
// rows marked for deletion.
const QColor new_row_back(128, 255, 128);
const QColor marked_row_back(128, 128, 128);

// The longest text a box of the address takes: the window's own limit, or the field's width
// when that is narrower.
int entry_width(const QString& field, int limit)
{
    // Without the table or the field in the definitions the window's limit stands alone. A limit
    // of 30 with a field 20 wide gives 20; with a field 50 wide it stays 30.
    const db::table_def* t = qav_table_def(QStringLiteral("cim"));
    const db::field_def* f = t ? t->field(field) : nullptr;
    return f ? std::min(limit, f->width) : limit;
}

// The object name is more than a label for styling: save() looks up the control to focus by it.
QLineEdit* box(QWidget* parent, const char* name, int width)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QLatin1String(name));
    b->setMaxLength(width);
    return b;
}

QLabel* label(QWidget* parent, const QString& text, const char* name = nullptr)
{
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

}  // namespace

// --- the period grid

qav_nyitvatartas_model::qav_nyitvatartas_model(QList<qav_idokoz_row>& rows, QObject* parent, const QString& start, const QString& stop)
    : qav_rows_model(rows,
                     {QStringLiteral("Nap"), start + QStringLiteral("\nóra"), start + QStringLiteral("\nperc"), stop + QStringLiteral("\nóra"),
                      stop + QStringLiteral("\nperc"), QStringLiteral("Nap xml neve"), QStringLiteral("Kód HétNap"),
                      QStringLiteral("Id Cím"), QStringLiteral("Record Id")},
                     parent)
{
}

// Answers text, alignment and colours for one cell. The rows are changed outside the model, by the
// logic and the interval dialog, so the row is checked against the list's present size before it
// is read.
QVariant qav_nyitvatartas_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const qav_idokoz_row& r = rows_[index.row()];
    const qav_period_state state = qav_period_state_of(r);
    switch (role) {
    case Qt::DisplayRole: {
        // Pads to two digits, so 8 is shown as "08" and 0 as "00".
        const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        switch (index.column()) {
        case 0: return r.nap;
        case 1: return two(r.start_oo);
        case 2: return two(r.start_pp);
        case 3: return two(r.stop_oo);
        case 4: return two(r.stop_pp);
        case 5: return r.nap_xml;
        // This column and its neighbours from 5 on are hidden by the window, yet remain readable
        // through the model.
        case 6: return r.kod_hetnap;
        case 7: return r.id_cim;
        case 8: return r.idokozid;
        }
        return {};
    }
    case Qt::TextAlignmentRole:
        return index.column() >= 1 && index.column() <= 4 ? QVariant(Qt::AlignCenter) : QVariant();
    case Qt::BackgroundRole:
        // A marked row stays in the grid in grey, because its deletion is still pending; a stored,
        // unmarked row is white.
        return state == qav_period_state::fresh    ? QVariant(new_row_back)
               : state == qav_period_state::marked ? QVariant(marked_row_back)
                                                   : QVariant(QColor(Qt::white));
    case Qt::ForegroundRole: return state == qav_period_state::fresh ? QColor(Qt::red) : QColor(Qt::black);
    }
    return {};
}

// --- the services grid

qav_szolg_model::qav_szolg_model(QList<qav_szolg_row>& rows, const QString& name_caption, QObject* parent)
    : qav_rows_model(rows, {QStringLiteral("Aktív"), name_caption, QStringLiteral("HszTip"), QStringLiteral("SzTip"),
                            QStringLiteral("Sta"), QStringLiteral("ID")},
                     parent)
{
}

QVariant qav_szolg_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const qav_szolg_row& r = rows_[index.row()];
    // The first column answers the check state and no text, so the view draws just the box there.
    if (index.column() == 0)
        return role == Qt::CheckStateRole ? QVariant(r.aktiv ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 1: return r.szolgnev;
    case 2: return r.kod_hsztip;
    case 3: return r.kod_sztip;
    case 4: return r.statusz;
    case 5: return r.id;
    }
    return {};
}

// Accepts a tick in the first column, and only while `editable` is set. flags() already withholds
// the check box behaviour otherwise, but a call from code reaches this method without asking
// flags(), so the condition is tested again.
bool qav_szolg_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!editable || !index.isValid() || index.column() != 0 || role != Qt::CheckStateRole || index.row() >= rows_.size())
        return false;
    // Only the fully checked state (2) sets the flag; unchecked (0) and partially checked (1) both
    // clear it.
    rows_[index.row()].aktiv = value.toInt() == Qt::Checked;
    // Without this signal the view would keep drawing the old tick.
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags qav_szolg_model::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == 0 && editable)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// --- the window

qav_element_edit_window::qav_element_edit_window(const qav_element_edit_def& def, const QVariantList& args, QWidget* parent,
                                                 const logic_maker& make)
    : QDialog(parent)
{
    setObjectName(def.window_name);
    setModal(true);
    // No close box: the window is left through its buttons (or Esc).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(def.caption);
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    // `make` lets a caller supply a more special logic object; without it the plain one is built
    // from `def`. It has to exist before the widgets, which read it and capture calls to it.
    logic_ = make ? make(env, worker) : std::make_unique<qav_element_edit>(def, env, worker);
    // An answer below 1 means the window is not to be shown. The constructor then returns before
    // building any widget, so callers must ask kileptetes() first. The logic is still closed, by
    // the destructor.
    kileptetes_ = logic_->open(args) < 1;
    if (kileptetes_)
        return;
    setWindowTitle(logic_->caption());

    auto* layout = new QVBoxLayout(this);
    // Left empty by this constructor; it only reserves a place above the address, as `bottom_`
    // does below the periods.
    top_ = new QVBoxLayout();
    layout->addLayout(top_);

    // The address.
    auto* address = new QGridLayout();
    lb_irszam_ = label(this, QStringLiteral("Irányítószám *:"), "lb_irszam");
    lb_varos_ = label(this, QStringLiteral("Település *:"), "lb_varos");
    for (QLabel* l : {lb_irszam_, lb_varos_}) {
        l->setCursor(Qt::PointingHandCursor);
        l->setToolTip(QStringLiteral("Kattintással választható ki az irányítószám"));
        // The filter turns a click on these labels into pick_irszam(), as a plain label has no
        // click signal.
        l->installEventFilter(this);
    }
    tb_irszam_ = box(this, "tb_irszam", 4);
    tb_varos_ = box(this, "tb_varos", 50);
    tb_varosresz_ = box(this, "tb_varosresz", entry_width(QStringLiteral("varosresz"), 30));
    tb_uhsz_ = box(this, "tb_uhsz", entry_width(QStringLiteral("uhsz"), def.uhsz_limit));
    tb_hrsz_ = box(this, "tb_hrsz", entry_width(QStringLiteral("hrsz"), def.hrsz_limit));
    // Leaving the street box has to reach eventFilter(), which passes the text to uhsz_left().
    tb_uhsz_->installEventFilter(this);
    tb_megyenev_ = box(this, "tb_megyenev", 50);
    tb_regionev_ = box(this, "tb_regionev", 50);
    for (QLineEdit* b : {tb_irszam_, tb_varos_, tb_hrsz_, tb_megyenev_, tb_regionev_})
        b->setReadOnly(true);
    // The boxes filled from a picked postcode look as read-only as they are; a click or Enter
    // in the postcode or settlement box opens the picker as its label does.
    for (QLineEdit* b : {tb_irszam_, tb_varos_, tb_megyenev_, tb_regionev_}) {
        QPalette p = b->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        b->setPalette(p);
    }
    for (QLineEdit* b : {tb_irszam_, tb_varos_})
        qav_picker_box(b, this);
    tb_irszam_->setFixedWidth(tb_irszam_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    tb_varos_->setMinimumWidth(260);
    address->addWidget(lb_irszam_, 0, 0);
    address->addWidget(tb_irszam_, 0, 1);
    address->addWidget(lb_varos_, 0, 2, Qt::AlignRight);
    address->addWidget(tb_varos_, 0, 3);
    QLabel* lb_varosresz = label(this, def.varosresz_caption);
    address->addWidget(lb_varosresz, 1, 0);
    address->addWidget(tb_varosresz_, 1, 1, 1, 3);
    lb_varosresz->setVisible(def.varosresz);
    tb_varosresz_->setVisible(def.varosresz);
    address->addWidget(label(this, QStringLiteral("Utca, házszám *:")), 2, 0);
    address->addWidget(tb_uhsz_, 2, 1, 1, 3);
    // Kept on the address, not shown by this window.
    const bool hrsz_shown = !def.hrsz_caption.isEmpty();
    const QList<QPair<QString, QLineEdit*>> hidden = {{hrsz_shown ? def.hrsz_caption : QStringLiteral("Hrsz :"), tb_hrsz_},
                                                      {QStringLiteral("Megye *:"), tb_megyenev_},
                                                      {QStringLiteral("Régió *:"), tb_regionev_}};
    for (int i = 0; i < hidden.size(); ++i) {
        QLabel* l = label(this, hidden[i].first);
        address->addWidget(l, 3 + i, 0);
        address->addWidget(hidden[i].second, 3 + i, 1, 1, 3);
        // Only the first entry can be shown, and only when the definition gives it a caption. The
        // county and region boxes stay hidden but are still filled.
        const bool shown = i == 0 && hrsz_shown;
        l->setVisible(shown);
        hidden[i].second->setVisible(shown);
    }
    if (hrsz_shown) {
        tb_hrsz_->setReadOnly(false);
        // Connected only when the box is shown and can be typed into. A hidden one is filled by
        // show_record() and never writes back.
        connect(tb_hrsz_, &QLineEdit::textChanged, this, [this](const QString& t) { logic_->ocim.hrsz = t; });
    }
    address->setColumnStretch(3, 1);
    layout->addLayout(address);
    // The element's text boxes.
    if (!def.text_fields.isEmpty()) {
        auto* texts = new QGridLayout();
        if (!def.text_fields_heading.isEmpty())
            texts->addWidget(label(this, def.text_fields_heading), 0, 0, 1, 2);
        const db::table_def* t = qav_table_def(def.table);
        for (const qav_edit_text& f : def.text_fields) {
            const db::field_def* fd = t ? t->field(f.field) : nullptr;
            auto* b = new QLineEdit(this);
            // The name must be "tb_" plus the field: show_record(), eventFilter() and save() cut
            // off three characters to get the field back, so "tb_nev" gives "nev".
            b->setObjectName(QStringLiteral("tb_") + f.field);
            b->setMaxLength(fd ? std::min(f.limit, fd->width) : f.limit);
            b->installEventFilter(this);
            // The field name is copied into the lambda, which runs long after this loop has ended.
            connect(b, &QLineEdit::textChanged, this, [this, field = f.field](const QString& v) { logic_->element.insert(field, v); });
            // The next free row: with a heading in row 0 the first field lands in row 1.
            const int row = texts->rowCount();
            QLabel* l = label(this, f.caption);
            texts->addWidget(l, row, 0);
            texts->addWidget(b, row, 1);
            // A box hidden for this category still goes into `texts_` and is filled, but save()
            // does not check it.
            const bool hidden = f.hidden_in.contains(logic_->category());
            l->setVisible(!hidden);
            b->setVisible(!hidden);
            texts_ << b;
        }
        texts->setColumnStretch(1, 1);
        layout->addLayout(texts);
    }
    // The check boxes, those of another category hidden.
    auto* flag_grid = new QGridLayout();
    for (const qav_edit_flag& f : def.flags) {
        auto* c = new QCheckBox(f.caption, this);
        c->setObjectName(f.name.isEmpty() ? QStringLiteral("chk_") + f.field : f.name);
        connect(c, &QCheckBox::toggled, this, [this, field = f.field](bool on) { logic_->element.insert(field, on); });
        // Short captions side by side; long ones each on a line of its own.
        const int at = int(flags_.size());
        // With three flags whose captions are 10, 30 and 12 characters long, the first goes to row
        // 0, column 0, the second to row 2 across the grid and the third to row 0, column 2. With
        // one or two flags even short captions get a row of their own.
        if (def.flags.size() > 2 && f.caption.size() < 20)
            flag_grid->addWidget(c, 0, at);
        else
            flag_grid->addWidget(c, 1 + at, 0, 1, 8);
        c->setVisible(logic_->flag_shown(f));
        // Hidden boxes are kept too, because show_record() pairs the i-th box with the i-th flag
        // of the definition.
        flags_ << c;
    }
    // The last column takes the spare width, which keeps the short boxes together on the left.
    flag_grid->setColumnStretch(7, 1);
    layout->addLayout(flag_grid);
    // This and the street box below write into the address at each change, so their text needs no
    // collecting when saving.
    connect(tb_varosresz_, &QLineEdit::textChanged, this, [this](const QString& t) { logic_->ocim.varosresz = t; });
    connect(tb_uhsz_, &QLineEdit::textChanged, this, [this](const QString& t) { logic_->ocim.uhsz = t; });

    // The coordinates.
    koord_block_ = qav_make_koord_block(this, this, QStringLiteral("X:"), QStringLiteral("Y:"));
    QGroupBox* koord = koord_block_.box;
    og_koordtip_ = koord_block_.og;
    eov_pair_ = koord_block_.eov_pair;
    wgs_pair_ = koord_block_.wgs_pair;
    for (int i = 0; i < 4; ++i) {
        // The index is also the qav_koord_field value: 0 and 1 are the EOV pair, 2 and 3 the WGS84
        // pair. The order here and in qav_make_koord_block() must agree.
        koord_[i] = koord_block_.boxes[i];
        // textEdited comes from the user's typing and not from setText(), so filling the boxes
        // does not mark them as pending.
        connect(koord_[i], &QLineEdit::textEdited, this, [this, i] { koord_typed_[i] = true; });
    }
    auto* rb_eov = og_koordtip_->button(qav_koordtip_eov);
    auto* rb_wgs = og_koordtip_->button(qav_koordtip_wgs84);
    layout->addWidget(koord);
    koord->setVisible(def.koord);
    // idClicked is raised by a click and not by setChecked(), so the call to show_koordtip() here
    // does not come back to this handler.
    connect(og_koordtip_, &QButtonGroup::idClicked, this, [this](int id) {
        logic_->ocim.koordtip = id;
        show_koordtip();
    });

    // The periods.
    auto* periods = new QGroupBox(def.periods_caption, this);
    periods->setObjectName(QStringLiteral("frm_nyitvatartas"));
    auto* periods_row = new QHBoxLayout(periods);
    grd_nyitvatartas_ = new QTableView(periods);
    grd_nyitvatartas_->setObjectName(QStringLiteral("grd_nyitvatartas"));
    // The model shows the logic's own list. Whatever changes that list must call reload()
    // afterwards, or the grid shows the old rows.
    model_ = new qav_nyitvatartas_model(logic_->nyitvatartas, this, def.period_start, def.period_stop);
    grd_nyitvatartas_->setModel(model_);
    // Cells are not edited in place; rows change through the interval dialog and period_torol().
    grd_nyitvatartas_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd_nyitvatartas_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd_nyitvatartas_->setSelectionMode(QAbstractItemView::SingleSelection);
    grd_nyitvatartas_->verticalHeader()->hide();
    grd_nyitvatartas_->verticalHeader()->setDefaultSectionSize(grd_nyitvatartas_->fontMetrics().height() + 6);
    for (int c = qav_nyitvatartas_model::shown_columns; c < model_->columnCount(); ++c)
        grd_nyitvatartas_->setColumnHidden(c, true);
    grd_nyitvatartas_->setColumnWidth(0, grd_nyitvatartas_->fontMetrics().horizontalAdvance(QStringLiteral("Csütörtök")) + 24);
    // The hour and minute columns as wide as their captions' longest line ("Nyitás", "Kezdete"…),
    // measured in the header's font as drawn (bold, whatever the style).
    QFont header_font = grd_nyitvatartas_->horizontalHeader()->font();
    header_font.setBold(true);
    const QFontMetrics header_metrics(header_font);
    for (int c = 1; c < qav_nyitvatartas_model::shown_columns; ++c) {
        // The floor for the width, so a shorter caption does not make the column narrower than
        // "Nyitás".
        int widest = header_metrics.horizontalAdvance(QStringLiteral("Nyitás"));
        for (const QString& line : model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().split(u'\n'))
            widest = std::max(widest, header_metrics.horizontalAdvance(line));
        grd_nyitvatartas_->setColumnWidth(c, widest + 24);
    }
    // Room for eight rows and about 50 pixels for the header and frame: rows 20 high give 8 * 20 +
    // 50 = 210.
    grd_nyitvatartas_->setMinimumHeight(grd_nyitvatartas_->verticalHeader()->defaultSectionSize() * 8 + 50);
    periods_row->addWidget(grd_nyitvatartas_, 1);
    auto* period_buttons = new QVBoxLayout();
    pb_ujidoszak_ = new QPushButton(def.period_new, periods);
    pb_ujidoszak_->setObjectName(QStringLiteral("pb_ujidoszak"));
    pb_ujidoszak_->setStatusTip(QStringLiteral("Új időszak létrehozása a táblázatban"));
    pb_ujidoszak_->setToolTip(QStringLiteral("Új időszak létrehozása"));
    pb_delidoszak_ = new QPushButton(QStringLiteral("Töröl"), periods);
    pb_delidoszak_->setObjectName(QStringLiteral("pb_delidoszak"));
    pb_delidoszak_->setStatusTip(QStringLiteral("Aktuális időszak törlése a táblázatból"));
    pb_delidoszak_->setToolTip(QStringLiteral("Kiválasztott időszak törlése"));
    period_buttons->addWidget(pb_ujidoszak_);
    period_buttons->addWidget(pb_delidoszak_);
    period_buttons->addStretch(1);
    periods_row->addLayout(period_buttons);
    layout->addWidget(periods, 1);
    periods->setVisible(def.periods);
    bottom_ = new QVBoxLayout();
    // When the periods are hidden their stretch does not count, so this layout takes the spare
    // height instead.
    layout->addLayout(bottom_, def.periods ? 0 : 1);
    connect(pb_ujidoszak_, &QPushButton::clicked, this, [this] { new_period(); });
    connect(pb_delidoszak_, &QPushButton::clicked, this, [this] { delete_period(); });

    // The buttons.
    for (QPushButton* b : {pb_ujidoszak_, pb_delidoszak_})
        b->setAutoDefault(false);
    const qav_save_row buttons = qav_make_save_row(this);
    pb_ment_ = buttons.save;
    pb_ment_->setToolTip(def.save_tip);
    layout->addLayout(buttons.row);
    connect(pb_ment_, &QPushButton::clicked, this, [this] { save(); });
    // Goes through reject(), as Esc does, so both ways out ask the same question.
    connect(buttons.close, &QPushButton::clicked, this, &qav_element_edit_window::reject);

    // Called when the signals are already connected, which is why show_record() blocks those of
    // the text fields and flags while it fills them.
    show_record();
    if (logic_->read_only()) {
        // Only to be left: nothing it shows is saved.
        for (QWidget* w : std::initializer_list<QWidget*>{tb_varosresz_, tb_uhsz_, rb_eov, rb_wgs, pb_ujidoszak_, pb_delidoszak_, pb_ment_})
            w->setEnabled(false);
        for (QWidget* w : flags_)
            w->setEnabled(false);
        for (QLineEdit* b : texts_)
            b->setReadOnly(true);
        tb_hrsz_->setReadOnly(true);
        for (QLineEdit* b : koord_)
            b->setReadOnly(true);
        for (QLabel* l : {lb_irszam_, lb_varos_})
            l->setCursor(Qt::ArrowCursor);
    }
    // At least 640 wide, even when the contents would fit into less.
    resize(std::max(sizeHint().width(), 640), sizeHint().height());
    tb_uhsz_->setFocus();
}

// Closes the logic if done() has not, as with a window that refused to open and never ran.
qav_element_edit_window::~qav_element_edit_window()
{
    if (!closed_)
        logic_->close();
}

// Fills the widgets from the logic, first in the constructor and again after a save that keeps the
// window open for further work.
void qav_element_edit_window::show_record()
{
    const qav_element_edit& l = *logic_;
    tb_irszam_->setText(l.oirszam.irszam);
    tb_varos_->setText(l.oirszam.varos);
    tb_varosresz_->setText(l.ocim.varosresz);
    tb_uhsz_->setText(l.ocim.uhsz);
    tb_hrsz_->setText(l.ocim.hrsz);
    tb_megyenev_->setText(l.megyenev);
    tb_regionev_->setText(l.regionev);
    for (QLineEdit* b : texts_) {
        // Without the block, setText() would raise textChanged and put a text into the element in
        // place of the value it was read from.
        QSignalBlocker block(b);
        b->setText(l.element.value(b->objectName().mid(3)).toString());
    }
    for (int i = 0; i < flags_.size(); ++i) {
        // The same holds here: a toggled signal would write a bool over the loaded value.
        QSignalBlocker block(flags_[i]);
        flags_[i]->setChecked(l.element.value(l.def().flags[i].field).toBool());
    }
    for (int i = 0; i < 4; ++i)
        koord_[i]->setText(l.koord_box(qav_koord_field(i)));
    show_koordtip();
    model_->reload();
    // Selects the first period, or clears the selection when there is none.
    grid_to(0);
}

void qav_element_edit_window::show_koordtip()
{
    qav_show_koordtip(koord_block_, logic_->ocim.koordtip);
}

// A row outside the grid clears the selection and the current cell as well; delete_period() then
// finds no current row and passes -1.
void qav_element_edit_window::grid_to(int row)
{
    if (row < 0 || row >= model_->rowCount()) {
        grd_nyitvatartas_->selectionModel()->clear();
        return;
    }
    const QModelIndex at = model_->index(row, 0);
    grd_nyitvatartas_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grd_nyitvatartas_->scrollTo(at);
}

// Lets the logic judge a coordinate that was left and shows the text it answers. A line edit that
// is not one of the four matches nothing in the loop, and eventFilter() relies on this by sending
// other boxes here too.
void qav_element_edit_window::leave_koord(QLineEdit* b)
{
    if (leaving_ || logic_->read_only())
        return;
    for (int i = 0; i < 4; ++i)
        if (koord_[i] == b) {
            // The warning takes the focus; the box must not be left a second time meanwhile.
            leaving_ = true;
            // Dropped before the check, so save() does not run the same text through it again.
            koord_typed_[i] = false;
            b->setText(logic_->koord_left(qav_koord_field(i), b->text()));
            leaving_ = false;
        }
}

// Routes the events of the watched labels and boxes. A lost focus goes to the check that belongs
// to the box: the street, an element text, or else leave_koord(). Clicks and Enter on the postcode
// and settlement controls open the picker.
bool qav_element_edit_window::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == tb_uhsz_ && !logic_->read_only()) {
        logic_->uhsz_left(tb_uhsz_->text());
    } else if (auto* b = qobject_cast<QLineEdit*>(watched); b && event->type() == QEvent::FocusOut && texts_.contains(b)) {
        if (!logic_->read_only() && !leaving_) {
            // The message takes the focus; the box must not be left a second time meanwhile.
            leaving_ = true;
            // Remembers the refused box, because the click that took the focus away may be the one
            // on the save button; save() then sees it and stops.
            refused_ = logic_->field_left(b->objectName().mid(3), b->text()) ? nullptr : b;
            if (refused_)
                b->setFocus();
            leaving_ = false;
        }
    } else if (event->type() == QEvent::FocusOut)
        if (auto* b = qobject_cast<QLineEdit*>(watched))
            leave_koord(b);
    const bool by_settlement = watched == lb_varos_ || watched == tb_varos_;
    // The label's own event is passed on below, unlike that of the boxes, which ends here.
    if ((watched == lb_irszam_ || watched == lb_varos_) && qav_left_click(event) && !logic_->read_only())
        pick_irszam(by_settlement);
    if ((watched == tb_irszam_ || watched == tb_varos_) && qav_picker_event(event)) {
        if (!logic_->read_only())
            pick_irszam(by_settlement);
        // Swallowed even when the record is read-only; otherwise Enter would travel on to the
        // dialog and could press its default button.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Opens the picker at the present postcode, sorted out by settlement or postcode as the caller was
// clicked. A cancelled pick or one the logic does not take leaves the boxes as they are.
void qav_element_edit_window::pick_irszam(bool by_settlement)
{
    const int id = qav_irszam_pick(logic_->oirszam.irszamid, by_settlement, this);
    if (id < 1 || !logic_->take_irszam(id))
        return;
    tb_irszam_->setText(logic_->oirszam.irszam);
    tb_varos_->setText(logic_->oirszam.varos);
    // Shown again with the rest, as the logic may have changed it with the postcode. The street
    // box is left alone and keeps what was typed.
    tb_varosresz_->setText(logic_->ocim.varosresz);
    tb_megyenev_->setText(logic_->megyenev);
    tb_regionev_->setText(logic_->regionev);
}

// The interval dialog works straight on the logic's list, so the model is reloaded before a row is
// selected. A negative answer means no row to point at, and the first one is selected.
void qav_element_edit_window::new_period()
{
    const int at = qav_timedef_run(&logic_->nyitvatartas, this);
    model_->reload();
    grid_to(at >= 0 ? at : 0);
}

// The logic decides what happens to the row, and its answer decides where the selection goes.
void qav_element_edit_window::delete_period()
{
    const int at = grd_nyitvatartas_->currentIndex().isValid() ? grd_nyitvatartas_->currentIndex().row() : -1;
    const qav_torol done = logic_->period_torol(at);
    model_->reload();
    // A removed row lets the following ones move up. Removing row 4 of five leaves four, so min(4,
    // 3) selects row 3; removing the only row gives min(0, -1) = -1, which clears the selection.
    // Otherwise the row is still there and stays selected.
    grid_to(done == qav_torol::removed ? std::min(at, model_->rowCount() - 1) : at);
}

// Answers true only when the window has closed. The order matters: texts are checked and pending
// coordinates taken over before adatmentes(), which works on the logic's data and not on the
// boxes.
bool qav_element_edit_window::save()
{
    // A box refused as the click on "Mentés" left it has said why; the save waits for it.
    if (refused_ && refused_->hasFocus())
        return false;
    // A box still being typed into (Enter saves without leaving it) is judged as if left.
    if (!logic_->read_only())
        for (QLineEdit* b : std::as_const(texts_))
            if (!b->isHidden() && !logic_->field_left(b->objectName().mid(3), b->text())) {
                b->setFocus();
                return false;
            }
    // What was typed into a coordinate box and not yet left goes into the address first.
    for (int i = 0; i < 4; ++i)
        if (koord_typed_[i])
            leave_koord(koord_[i]);
    const auto answer = logic_->adatmentes();
    // The logic can close the window, keep it open for further work, or refuse and say which
    // control should get the focus.
    if (answer.close) {
        done(QDialog::Accepted);
        return true;
    }
    if (answer.continued)
        show_record();
    // A control given by name comes first. When the name is empty or no such widget is found, the
    // general place in `to` decides.
    if (QWidget* w = answer.control.isEmpty() ? nullptr : findChild<QWidget*>(answer.control))
        w->setFocus();
    else
        switch (answer.to) {
    case qav_element_edit::focus::street: tb_uhsz_->setFocus(); break;
    // Index 0 is the first box of the EOV pair, index 2 below the first of the WGS84 pair.
    case qav_element_edit::focus::eov_x: koord_[0]->setFocus(); break;
    case qav_element_edit::focus::wgs_lati: koord_[2]->setFocus(); break;
    case qav_element_edit::focus::period_new: pb_ujidoszak_->setFocus(); break;
    case qav_element_edit::focus::none: break;
    }
    // A refused save leaves the grid as it was; a failed write may have been half-way.
    model_->reload();
    return false;
}

// Reached by Esc and by the close button. Any answer but yes leaves the window open with the typed
// data in place.
void qav_element_edit_window::reject()
{
    ui::clear_status();
    if (ui::message(QStringLiteral("Be kívánja zárni az ablakot az adatok rögzítése nélkül?"), ui::msg_question,
                    QStringLiteral("Megerősítés"))
        != ui::id_yes)
        return;
    done(QDialog::Rejected);
}

void qav_element_edit_window::done(int r)
{
    if (!closed_) {
        // Set before the call and tested by the destructor too, so the logic is closed once
        // however the window ends.
        closed_ = true;
        logic_->close();
    }
    QDialog::done(r);
}

namespace {

// A window that opened runs modal; the id saved last, or 0.
int run(qav_element_edit_window& w)
{
    if (w.kileptetes())
        return 0;
    // The result of exec() is not used: a window left without saving can still have an id from an
    // earlier save that kept it open.
    w.exec();
    return w.win_return();
}

}  // namespace

// Builds the coordinate box for this and other windows. The widgets belong to `parent` through
// Qt's ownership; the returned block just points to them. `filter` receives the events of the four
// boxes and has to handle their lost focus itself.
qav_koord_block qav_make_koord_block(QWidget* parent, QObject* filter, const QString& x_label, const QString& y_label)
{
    qav_koord_block b;
    b.box = new QGroupBox(QStringLiteral(" Pozíció koordináták "), parent);
    b.box->setObjectName(QStringLiteral("frm_koord"));
    auto* row = new QHBoxLayout(b.box);
    b.og = new QButtonGroup(b.box);
    auto* rb_eov = new QRadioButton(QStringLiteral("EOV"), b.box);
    rb_eov->setObjectName(QStringLiteral("rb_eov"));
    auto* rb_wgs = new QRadioButton(QStringLiteral("WGS84"), b.box);
    rb_wgs->setObjectName(QStringLiteral("rb_wgs84"));
    // The button ids are the coordinate kinds themselves, so a stored kind finds its button
    // directly in qav_show_koordtip().
    b.og->addButton(rb_eov, qav_koordtip_eov);
    b.og->addButton(rb_wgs, qav_koordtip_wgs84);
    row->addWidget(rb_eov);
    row->addWidget(rb_wgs);
    const char* names[4] = {"tb_eov_x", "tb_eov_y", "tb_wgs_lati", "tb_wgs_longi"};
    const QString captions[4] = {x_label, y_label, QStringLiteral("Szélesség:"), QStringLiteral("Hosszúság:")};
    b.eov_pair = new QWidget(b.box);
    b.wgs_pair = new QWidget(b.box);
    // The layout installs itself on the widget it is given; the loop below reaches it through
    // pair->layout().
    for (QWidget* pair : {b.eov_pair, b.wgs_pair})
        (new QHBoxLayout(pair))->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        // The first two names and captions belong to the EOV pair, the last two to WGS84.
        QWidget* pair = i < 2 ? b.eov_pair : b.wgs_pair;
        b.boxes[i] = box(pair, names[i], 12);
        b.boxes[i]->setFixedWidth(b.boxes[i]->fontMetrics().horizontalAdvance(QStringLiteral("000000.00000000")) + 16);
        b.boxes[i]->installEventFilter(filter);
        pair->layout()->addWidget(label(pair, captions[i]));
        pair->layout()->addWidget(b.boxes[i]);
    }
    row->addSpacing(12);
    row->addWidget(b.eov_pair);
    row->addWidget(b.wgs_pair);
    row->addStretch(1);
    return b;
}

void qav_show_koordtip(const qav_koord_block& b, int kind)
{
    // A kind without a button, such as one not chosen yet, goes to the other branch, since an
    // exclusive group does not let its checked button be unchecked.
    if (QAbstractButton* on = b.og->button(kind)) {
        on->setChecked(true);
    } else if (QAbstractButton* checked = b.og->checkedButton()) {
        // Neither button: the group lets go of its choice for a moment.
        b.og->setExclusive(false);
        checked->setChecked(false);
        b.og->setExclusive(true);
    }
    // With neither kind both pairs are hidden, and just the two radio buttons remain.
    b.eov_pair->setVisible(kind == qav_koordtip_eov);
    b.wgs_pair->setVisible(kind == qav_koordtip_wgs84);
}

// A label that looks clickable; the click itself must be recognised by `filter`, with
// qav_left_click().
QLabel* qav_pick_label(QWidget* parent, const QString& text, const char* name, QObject* filter)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setCursor(Qt::PointingHandCursor);
    l->installEventFilter(filter);
    return l;
}

// Reacts to the release of the button, not the press. The type is tested first, as the cast is
// valid only for a mouse event.
bool qav_left_click(const QEvent* event)
{
    return event->type() == QEvent::MouseButtonRelease && static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
}

void qav_picker_box(QLineEdit* box, QObject* filter)
{
    box->setReadOnly(true);
    // A read-only box must still be reachable by Tab, or Enter could not open the picker from the
    // keyboard.
    box->setFocusPolicy(Qt::StrongFocus);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    box->setPalette(p);
    box->setCursor(Qt::PointingHandCursor);
    box->setToolTip(QStringLiteral("Kattintással választható ki az irányítószám"));
    box->installEventFilter(filter);
}

bool qav_picker_event(const QEvent* event)
{
    if (qav_left_click(event))
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    // Return is the main key, Enter the one on the number pad.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Runs a window with the plain logic object and answers the saved id, or 0 when the window did not
// open.
int qav_element_edit_run(const qav_element_edit_def& def, const QVariantList& args, QWidget* parent)
{
    qav_element_edit_window w(def, args, parent);
    return run(w);
}

void register_element_edit_forms()
{
    auto& registry = shell::form_registry::instance();
    // The lambda keeps the pointer and not a copy, so the definition must live as long as the
    // registration.
    for (const qav_element_edit_def* def : {&qav_hal_csomagautomata_edit_def(), &qav_hal_feldolgozopont_edit_def()})
        registry.add_call(def->window_name, [def](QWidget* parent, const QVariantList& args) {
            return QVariant(qav_element_edit_run(*def, args, parent));
        });
    registry.add_call(qav_hal_ugyfelszolgalat_edit_def().window_name, [](QWidget* parent, const QVariantList& args) {
        // The common window with its own logic class, supplied through the maker; the forms below
        // have window classes of their own but run the same way.
        qav_element_edit_window w(qav_hal_ugyfelszolgalat_edit_def(), args, parent,
                                  [](const shell::radiokornyezet& env, const shell::dolgozo& worker) {
                                      return std::make_unique<qav_ugyfelszolgalat_edit>(env, worker);
                                  });
        return QVariant(run(w));
    });
    registry.add_call(qav_hal_tampont_edit_def().window_name, [](QWidget* parent, const QVariantList& args) {
        qav_tampont_edit_window w(args, parent);
        return QVariant(run(w));
    });
    registry.add_call(qav_hal_levelgyujto_edit_def().window_name, [](QWidget* parent, const QVariantList& args) {
        qav_levelgyujto_edit_window w(args, parent);
        return QVariant(run(w));
    });
    registry.add_call(qav_hal_kozremukodo_edit_def().window_name, [](QWidget* parent, const QVariantList& args) {
        qav_kozremukodo_edit_window w(args, parent);
        return QVariant(run(w));
    });
}

}  // namespace qaltin::postal
