/*
 * Puts a company block above the address and a grid of service types below it in the element edit
 * window. Typed text goes straight into the logic's element map, and leaving one of three boxes
 * passes its text to the logic's own handler for that field. show_record() runs the other way,
 * from the map to the boxes, with their signals blocked. The constructor therefore builds and
 * connects the controls first, fills them next and disables them last if the record is read-only.
 */
#include "postal/edit/forms/qav_kozremukodo_edit_window.h"

#include "postal/base/qav_database.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::postal {

namespace {

// A company box bound to a field of the contributor, taking no more than the field holds.
QLineEdit* company_box(QWidget* parent, const char* name, const QString& field, int limit)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QLatin1String(name));
    const db::table_def* t = qav_table_def(QStringLiteral("hal_kozremukodo"));
    const db::field_def* f = t ? t->field(field) : nullptr;
    // The smaller limit wins: 250 against a field width of 100 gives 100. If the table or the
    // field isn't found, the caller's limit stands alone.
    b->setMaxLength(f ? std::min(limit, f->width) : limit);
    return b;
}

}  // namespace

// --- the window

qav_kozremukodo_edit_window::qav_kozremukodo_edit_window(const QVariantList& args, QWidget* parent)
    : qav_element_edit_window(qav_hal_kozremukodo_edit_def(), args, parent,
                              [](const shell::radiokornyezet& env, const shell::dolgozo& worker) {
                                  return std::make_unique<qav_kozremukodo_edit>(env, worker);
                              })
{
    if (kileptetes())
        return;
    // The company block.
    auto* company = new QGridLayout();
    company->addWidget(new QLabel(QStringLiteral("Közreműködő cég :"), this), 0, 0, 1, 4);
    tb_kmcegnev_ = company_box(this, "tb_kmcegnev", QStringLiteral("kmcegnev"), 250);
    tb_kmadoszam_ = company_box(this, "tb_kmadoszam", QStringLiteral("kmadoszam"), 13);
    // From here the mask sets the length, 8 + 1 + 1 + 1 + 2 = 13 characters. text() drops the
    // blanks but keeps the separators, so an unfilled box reads "--" and not an empty string.
    tb_kmadoszam_->setInputMask(QStringLiteral("99999999-9-99"));
    // The sample has 14 characters, one more than the mask, which leaves a little room beside the
    // digits.
    tb_kmadoszam_->setFixedWidth(tb_kmadoszam_->fontMetrics().horizontalAdvance(QStringLiteral("00000000-0-000")) + 16);
    tb_kmcgjszam_ = company_box(this, "tb_kmcgjszam", QStringLiteral("kmcgjszam"), 30);
    tb_telefon_ = company_box(this, "tb_telefon", QStringLiteral("telefon"), 30);
    cb_kmtipus_ = new QComboBox(this);
    cb_kmtipus_->setObjectName(QStringLiteral("cb_kmtipus"));
    cb_kmtipus_->setMaxVisibleItems(15);
    // The id travels as item data: the choice handler reads it back with itemData() and
    // show_record() finds the row by it, so the order of the list doesn't matter.
    for (const qav_kmtipus& k : km().akmtipus)
        cb_kmtipus_->addItem(k.kmtipus, k.kmtipusid);
    auto* lb_kmtipus = new QLabel(QStringLiteral("típusa *:"), this);
    company->addWidget(new QLabel(QStringLiteral("Cég neve *:"), this), 1, 0);
    company->addWidget(tb_kmcegnev_, 1, 1, 1, 3);
    company->addWidget(new QLabel(QStringLiteral("Adószám *:"), this), 2, 0);
    company->addWidget(tb_kmadoszam_, 2, 1);
    company->addWidget(new QLabel(QStringLiteral("Cégjegyzék/nyilvántartási szám *:"), this), 2, 2, Qt::AlignRight);
    company->addWidget(tb_kmcgjszam_, 2, 3);
    company->addWidget(lb_kmtipus, 3, 0);
    company->addWidget(cb_kmtipus_, 3, 1, 1, 3);
    company->addWidget(new QLabel(QStringLiteral("Telefon :"), this), 4, 0);
    company->addWidget(tb_telefon_, 4, 1, 1, 3);
    company->setColumnStretch(3, 1);
    top_block()->addLayout(company);
    // Label and box are shown or hidden together, decided once while the window is built.
    lb_kmtipus->setVisible(km().kind_shown());
    cb_kmtipus_->setVisible(km().kind_shown());

    const QList<QPair<QLineEdit*, QString>> bound = {{tb_kmcegnev_, QStringLiteral("kmcegnev")},
                                                     {tb_kmadoszam_, QStringLiteral("kmadoszam")},
                                                     {tb_kmcgjszam_, QStringLiteral("kmcgjszam")},
                                                     {tb_telefon_, QStringLiteral("telefon")}};
    for (const auto& [b, field] : bound) {
        // Each change of text is stored at once under the box's field name, so the element is up
        // to date before the focus leaves the box.
        connect(b, &QLineEdit::textChanged, this, [this, field = field](const QString& t) { km().element.insert(field, t); });
        b->installEventFilter(this);
    }
    // activated comes only from the user's choice, not from setCurrentIndex(), so showing a record
    // doesn't count as choosing a kind.
    connect(cb_kmtipus_, &QComboBox::activated, this, [this](int at) { km().kmtipus_chosen(cb_kmtipus_->itemData(at).toInt()); });

    // The services.
    bottom_block()->addWidget(new QLabel(QStringLiteral("Szolgáltatástípusok *:"), this));
    grd_szolgaltatas_ = new QTableView(this);
    grd_szolgaltatas_->setObjectName(QStringLiteral("grd_szolgaltatas"));
    // The model works on the logic's list by reference; show_record() reloads it after the list
    // may have changed.
    model_ = new qav_szolg_model(km().szolgaltatasok, QStringLiteral("Szolgáltatástípus megnevezése"), this);
    grd_szolgaltatas_->setModel(model_);
    grd_szolgaltatas_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd_szolgaltatas_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd_szolgaltatas_->setSelectionMode(QAbstractItemView::SingleSelection);
    grd_szolgaltatas_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grd_szolgaltatas_->verticalHeader()->hide();
    grd_szolgaltatas_->verticalHeader()->setDefaultSectionSize(grd_szolgaltatas_->fontMetrics().height() + 6);
    for (int c = qav_szolg_model::shown_columns; c < model_->columnCount(); ++c)
        grd_szolgaltatas_->setColumnHidden(c, true);
    grd_szolgaltatas_->setColumnWidth(0, grd_szolgaltatas_->fontMetrics().horizontalAdvance(QStringLiteral("Aktív")) + 24);
    grd_szolgaltatas_->horizontalHeader()->setStretchLastSection(true);
    // A minimum of about five rows, for example 22 * 5 + 30 = 140; the stretch factor given below
    // lets the grid grow with the window.
    grd_szolgaltatas_->setMinimumHeight(grd_szolgaltatas_->verticalHeader()->defaultSectionSize() * 5 + 30);
    bottom_block()->addWidget(grd_szolgaltatas_, 1);

    show_record();
    // The model's ticks stay editable by default, so for a read-only record it is the disabled
    // grid that keeps them from being changed.
    if (logic().read_only())
        for (QWidget* w : std::initializer_list<QWidget*>{tb_kmcegnev_, tb_kmadoszam_, tb_kmcgjszam_, tb_telefon_, cb_kmtipus_,
                                                          grd_szolgaltatas_})
            w->setEnabled(false);
    resize(std::max(sizeHint().width(), 640), sizeHint().height());
    tb_kmcegnev_->setFocus();
}

void qav_kozremukodo_edit_window::show_record()
{
    qav_element_edit_window::show_record();
    // The boxes are still null if the constructor left early after a failed opening; the base part
    // alone is shown then.
    if (!tb_kmcegnev_)
        return;
    const QVariantMap& el = km().element;
    const QList<QPair<QLineEdit*, QString>> bound = {{tb_kmcegnev_, QStringLiteral("kmcegnev")},
                                                     {tb_kmadoszam_, QStringLiteral("kmadoszam")},
                                                     {tb_kmcgjszam_, QStringLiteral("kmcgjszam")},
                                                     {tb_telefon_, QStringLiteral("telefon")}};
    for (const auto& [b, field] : bound) {
        // Without the blocker setText() would fire textChanged and write into the same map that is
        // being read here, storing "--" for an empty tax number.
        QSignalBlocker block(b);
        b->setText(el.value(field).toString());
    }
    // A missing id reads as 0. An id that isn't in the list makes findData() answer -1, which
    // leaves the box with no kind chosen.
    cb_kmtipus_->setCurrentIndex(cb_kmtipus_->findData(el.value(QStringLiteral("id_kmtipus")).toInt()));
    model_->reload();
}

// Hands the text of a left box to the logic, then always passes the event on to the base filter,
// whose answer decides whether it is eaten. The telephone box has no handler here, as its text is
// stored only while typing. Focus also goes out when the window loses activation, so a handler can
// run again with unchanged text.
bool qav_kozremukodo_edit_window::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && !logic().read_only()) {
        if (watched == tb_kmcegnev_)
            km().cegnev_left(tb_kmcegnev_->text());
        else if (watched == tb_kmadoszam_)
            km().adoszam_left(tb_kmadoszam_->text());
        else if (watched == tb_kmcgjszam_)
            km().cgjszam_left(tb_kmcgjszam_->text());
    }
    return qav_element_edit_window::eventFilter(watched, event);
}

}  // namespace qaltin::postal
