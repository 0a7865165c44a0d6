/*
 * Shows the settings of an export run in boxes and hands them to the logic object export_, which
 * does the selecting and writing. The constructor fills the boxes from export_, and take() copies
 * them back just before a run, so edits in between live only in the widgets. The list of data
 * sources works the other way: ticks and row buttons change export_ at once, and fill_grid()
 * redraws the grid from it. A run collects the files it might replace, asks about them, runs the
 * logic and reports by its result number. Leaving the dialog by any button passes through done(),
 * which saves the list once.
 */
#include "station/exports/forms/f_sitedataexport.h"

#include "station/exports/forms/dialog_parts.h"
#include "station/registers/forms/register_frame_ui.h"

#include "platform/message.h"
#include "platform/written_files.h"
#include "platform/xls/workbook.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qaltin::station {

// export_ is built from the arguments before the body runs, because every box below takes its
// starting value from it. The dialog is built even when the logic could not prepare its sources;
// the opener looks at logic().kilepes before it calls exec().
f_sitedataexport::f_sitedataexport(QWidget* parent, const QVariantList& args) : QDialog(parent), export_(args)
{
    setObjectName(QStringLiteral("f_sitedataexport"));
    setWindowTitle(QStringLiteral("Export"));
    setModal(true);

    // ---- code patterns
    auto* codes = new QGroupBox(this);
    auto* cf = new QFormLayout(codes);
    const auto code_box = [codes](const QString& name, int length, const QString& value) {
        return pattern_box(codes, name, length, value);
    };
    // The lengths limit what can be typed and also cut a longer starting value, which take() would
    // then write back in its shortened form.
    pkod_ = code_box(QStringLiteral("selpara_pkod"), 7, export_.selpara_pkod);
    hkod_ = code_box(QStringLiteral("selpara_hkod"), 32, export_.selpara_hkod);
    iratszam_ = code_box(QStringLiteral("selpara_iratszam"), 21, export_.selpara_iratszam);
    cf->addRow(QStringLiteral("Partnerkód: "), pkod_);
    cf->addRow(QStringLiteral("Hálózatkód: "), hkod_);
    cf->addRow(QStringLiteral("Okiratszám: "), iratszam_);

    // ---- area, band, bandwidth
    auto* limits = new QGroupBox(this);
    auto* lg = new QGridLayout(limits);
    terulet_ = new QCheckBox(QStringLiteral("Terület"), limits);
    terulet_->setObjectName(QStringLiteral("cb_terulet"));
    // number_box() makes the box a child of the dialog; adding it to the grid layout below moves
    // it into the group box.
    eovx_ = number_box(QStringLiteral("selpara_eovx"), 0, 400000, 0, export_.selpara_eovx);
    eovy_ = number_box(QStringLiteral("selpara_eovy"), 0, 1000000, 0, export_.selpara_eovy);
    sugar_ = number_box(QStringLiteral("selpara_sugar"), 0, 100000, 0, export_.selpara_sugar);
    lg->addWidget(terulet_, 0, 0);
    lg->addWidget(new QLabel(QStringLiteral("Origo Eov X/Y :"), limits), 0, 1);
    lg->addWidget(eovx_, 0, 2);
    lg->addWidget(eovy_, 0, 3);
    lg->addWidget(new QLabel(QStringLiteral("Sugár:"), limits), 0, 4);
    lg->addWidget(sugar_, 0, 5);
    lg->addWidget(new QLabel(QStringLiteral("[m]"), limits), 0, 6);

    frekvencia_ = new QCheckBox(QStringLiteral("Frekvencia"), limits);
    frekvencia_->setObjectName(QStringLiteral("cb_frekvencia"));
    // Six decimals of a megahertz let the band ends be given to a single hertz: 0.000001 MHz is 1
    // Hz.
    fr_tol_ = number_box(QStringLiteral("selpara_fr_tol"), 0, 99999.999999, 6, export_.selpara_fr_tol);
    fr_ig_ = number_box(QStringLiteral("selpara_fr_ig"), 0, 99999.999999, 6, export_.selpara_fr_ig);
    lg->addWidget(frekvencia_, 1, 0);
    lg->addWidget(new QLabel(QStringLiteral("Sáv :"), limits), 1, 1);
    lg->addWidget(fr_tol_, 1, 2);
    lg->addWidget(fr_ig_, 1, 3);
    lg->addWidget(new QLabel(QStringLiteral("-tól"), limits), 2, 2, Qt::AlignTop | Qt::AlignHCenter);
    lg->addWidget(new QLabel(QStringLiteral("-ig  [MHz]"), limits), 2, 3, Qt::AlignTop | Qt::AlignHCenter);

    txchspace_ = new QCheckBox(QStringLiteral("Adó sávszélesség"), limits);
    txchspace_->setObjectName(QStringLiteral("cb_txchspace"));
    // The range reaches below zero so that a negative entry can be typed and answered with a
    // message by keep_order, where a minimum of 0 would refuse the minus sign without a word.
    bw_tol_ = number_box(QStringLiteral("selpara_txchsp_tol"), -99999, 99999, 2, export_.selpara_txchsp_tol);
    bw_ig_ = number_box(QStringLiteral("selpara_txchsp_ig"), -99999, 99999, 2, export_.selpara_txchsp_ig);
    lg->addWidget(txchspace_, 3, 0);
    lg->addWidget(new QLabel(QStringLiteral("Tartomány :"), limits), 3, 1);
    lg->addWidget(bw_tol_, 3, 2);
    lg->addWidget(bw_ig_, 3, 3);
    lg->addWidget(new QLabel(QStringLiteral("-tól"), limits), 4, 2, Qt::AlignTop | Qt::AlignHCenter);
    lg->addWidget(new QLabel(QStringLiteral("-ig  [kHz]"), limits), 4, 3, Qt::AlignTop | Qt::AlignHCenter);

    const auto enable = [](QCheckBox* tick, std::initializer_list<QWidget*> boxes) {
        const auto set = [boxes](bool on) {
            for (QWidget* w : boxes)
                w->setEnabled(on);
        };
        QObject::connect(tick, &QCheckBox::toggled, tick, set);
        set(tick->isChecked());
    };
    terulet_->setChecked(export_.cb_terulet);
    enable(terulet_, {eovx_, eovy_, sugar_});
    enable(frekvencia_, {fr_tol_, fr_ig_});
    enable(txchspace_, {bw_tol_, bw_ig_});
    // The two ends of a range follow each other; a bandwidth is never negative.
    const auto keep_order = [](QDoubleSpinBox* lo, QDoubleSpinBox* hi, bool no_negative) {
        // The end just edited wins and the other one follows it: with a range of 400 to 450,
        // entering 500 as the lower end gives 500 to 500, and entering 300 as the upper end gives
        // 300 to 300.
        const auto check = [lo, hi, no_negative](QDoubleSpinBox* box, bool low_end) {
            if (no_negative && box->value() < 0) {
                ui::message(QStringLiteral("Negatív érték megadása nem engedélyezett!"), ui::msg_info, QStringLiteral("Hiba"));
                box->setValue(0);
                return;
            }
            if (low_end && lo->value() > hi->value())
                hi->setValue(lo->value());
            if (!low_end && hi->value() < lo->value())
                lo->setValue(hi->value());
        };
        // The check waits for Enter or the loss of focus. Run at each keystroke, the first "4" of
        // an upper end of 450 would already pull the lower end down to 4. Setting the other end
        // from code does not emit this signal, so the two checks do not call each other.
        QObject::connect(lo, &QDoubleSpinBox::editingFinished, lo, [=] { check(lo, true); });
        QObject::connect(hi, &QDoubleSpinBox::editingFinished, hi, [=] { check(hi, false); });
    };
    keep_order(fr_tol_, fr_ig_, false);
    keep_order(bw_tol_, bw_ig_, true);

    // ---- export type and file
    auto* kind = new QGroupBox(QStringLiteral(" Export típusa "), this);
    auto* kl = new QVBoxLayout(kind);
    as_xls_ = new QRadioButton(QStringLiteral("Ms Excel  5 formátum"), kind);
    as_kml_ = new QRadioButton(QStringLiteral("Google Earth kml formátum"), kind);
    as_xls_->setObjectName(QStringLiteral("og_export_1"));
    as_kml_->setObjectName(QStringLiteral("og_export_2"));
    auto* group = new QButtonGroup(this);
    // The ids 1 and 2 are the same numbers export_tipus uses, as the choice of the starting button
    // below and take() show.
    group->addButton(as_xls_, 1);
    group->addButton(as_kml_, 2);
    (export_.export_tipus == 2 ? as_kml_ : as_xls_)->setChecked(true);
    kl->addWidget(as_xls_);
    kl->addWidget(as_kml_);
    kl->addStretch();

    auto* files = new QWidget(this);
    auto* fl = new QGridLayout(files);
    fl->setContentsMargins(0, 0, 0, 0);
    // Makes one row of a clickable caption and a name box, and hands both back through label and
    // box so that show_type() can hide them together. chosen_name must point to a member, since
    // the click handler writes through it long after the constructor has returned.
    const auto file_row = [&](int row, const QString& caption, const QString& label_name, const QString& box_name,
                              const QString& value, const QString& ext, QLabel** label, QLineEdit** box,
                              QString* chosen_name) {
        auto* l = new clickable_label(caption, files);
        l->setObjectName(label_name);
        l->setCursor(Qt::PointingHandCursor);
        l->setToolTip(QStringLiteral("Cél file kiválasztása"));
        auto* e = new QLineEdit(value, files);
        e->setObjectName(box_name);
        // The handler copies e, ext and chosen_name because the lambda's parameters are gone by
        // the time of a click. A cancelled picker leaves both the box and the remembered name as
        // they were; typing in the box changes only the box.
        connect(l, &clickable_label::clicked, this, [this, e, ext, chosen_name] {
            const QString chosen = choose_target_file(this, ext, e->text());
            if (!chosen.isEmpty()) {
                e->setText(chosen);
                *chosen_name = chosen;
            }
        });
        fl->addWidget(l, row, 0);
        fl->addWidget(e, row, 1);
        *label = l;
        *box = e;
    };
    file_row(0, QStringLiteral("XLS file neve: "), QStringLiteral("lb_xlsfilename"), QStringLiteral("xlsfilename"),
             export_.xlsfilename, QStringLiteral("xls"), &lb_xls_, &xls_, &chosen_xls_);
    file_row(1, QStringLiteral("KML file neve: "), QStringLiteral("lb_kmlfilename"), QStringLiteral("kmlfilename"),
             export_.kmlfilename, QStringLiteral("kml"), &lb_kml_, &kml_, &chosen_kml_);
    // idClicked comes from a user's click and not from setChecked(), so the starting state needs
    // its own call of show_type() below.
    connect(group, &QButtonGroup::idClicked, this, [this] {
        show_type();
        (as_kml_->isChecked() ? kml_ : xls_)->setFocus();
    });
    show_type();

    // ---- data sources
    auto* sources = new QGroupBox(QStringLiteral(" Adatforrások könyvtárai "), this);
    auto* sl = new QVBoxLayout(sources);
    grid_ = new QTableWidget(0, 4, sources);
    grid_->setObjectName(QStringLiteral("grd_datasrc"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Aktív"), QStringLiteral("Könyvtár, elérési útvonal"), QString(), QString()});
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    grid_->setColumnWidth(2, 32);
    grid_->setColumnWidth(3, 32);
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setToolTip(QStringLiteral("Dupla kattintás: új adatforrás könyvtár"));
    grid_->setMinimumHeight(120);
    // Only the tick column is written back, straight into the list, which is why take() has
    // nothing to copy from the grid. The row is compared with the list's size before it is used as
    // an index.
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 0 && item->row() < export_.datasrc.size())
            export_.datasrc[item->row()].aktiv = item->checkState() == Qt::Checked;
    });
    // A double click anywhere in the grid, on a row or below the rows, adds a directory.
    grid_->viewport()->installEventFilter(this);
    sl->addWidget(grid_);
    fill_grid();

    auto* pb_lev = new QPushButton(QStringLiteral("Leválogatás"), this);
    pb_lev->setObjectName(QStringLiteral("pb_levalogatas"));
    connect(pb_lev, &QPushButton::clicked, this, &f_sitedataexport::leval_main);
    QPushButton* pb_esc = close_picture_button(this);

    auto* top = new QHBoxLayout;
    top->addWidget(codes);
    top->addWidget(limits, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(kind);
    middle->addWidget(files, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pb_lev);
    buttons->addWidget(pb_esc);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(middle);
    root->addWidget(sources, 1);
    root->addLayout(buttons);
    resize(900, 520);
}

QDoubleSpinBox* f_sitedataexport::number_box(const QString& name, double lo, double hi, int decimals, double value)
{
    auto* b = new QDoubleSpinBox(this);
    b->setObjectName(name);
    b->setRange(lo, hi);
    // Range and decimals must come before the value: a new QDoubleSpinBox holds 0 to 99.99 with
    // two decimals, so a coordinate of 250000 set first would be cut to 99.99.
    b->setDecimals(decimals);
    b->setValue(value);
    b->setButtonSymbols(QAbstractSpinBox::NoButtons);
    b->setAlignment(Qt::AlignRight);
    b->setMinimumWidth(decimals > 2 ? 110 : 80);
    return b;
}

// Shows the name box of the selected type and hides the other. The hidden box keeps its text, and
// take() reads both.
void f_sitedataexport::show_type()
{
    const bool kml = as_kml_->isChecked();
    lb_xls_->setVisible(!kml);
    xls_->setVisible(!kml);
    lb_kml_->setVisible(kml);
    kml_->setVisible(kml);
}

void f_sitedataexport::fill_grid()
{
    // Filling the cells would emit itemChanged and run the handler that writes ticks into the list
    // while the grid is still being built from it.
    const QSignalBlocker block(grid_);
    // Shrinking drops rows at the end together with their buttons. After the first of three
    // sources is removed, rows 0 and 1 are rewritten with the former second and third source, and
    // their buttons still carry the right row numbers.
    grid_->setRowCount(int(export_.datasrc.size()));
    for (int r = 0; r < export_.datasrc.size(); ++r) {
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(export_.datasrc[r].aktiv ? Qt::Checked : Qt::Unchecked);
        grid_->setItem(r, 0, tick);
        auto* dir = new QTableWidgetItem(export_.datasrc[r].konyvtar);
        dir->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid_->setItem(r, 1, dir);
        // The buttons of a row act on its row number, so a row keeps the ones it has.
        if (grid_->cellWidget(r, 2))
            continue;
        auto* change = new QPushButton(QStringLiteral("..."));
        change->setObjectName(QStringLiteral("pb_dir_%1").arg(r));
        // r is captured by value, so the button means the row's position and not the directory it
        // showed when it was made.
        connect(change, &QPushButton::clicked, this, [this, r] { change_directory(r); });
        grid_->setCellWidget(r, 2, change);
        auto* remove = new QPushButton(QStringLiteral("X"));
        remove->setObjectName(QStringLiteral("pb_del_%1").arg(r));
        connect(remove, &QPushButton::clicked, this, [this, r] { remove_directory(r); });
        grid_->setCellWidget(r, 3, remove);
    }
}

QString f_sitedataexport::pick_directory(const QString& title, const QString& button, const QString& start)
{
    // A directory_picker that has been set replaces the modal dialog for adding and for changing
    // alike; its answer is used just as the dialog's would be.
    return directory_picker ? directory_picker(title, button, start) : choose_directory(this, title, button, start);
}

void f_sitedataexport::add_directory()
{
    const QString dir = pick_directory(QStringLiteral("Könyvtár kiválasztása"), QStringLiteral("Elérési útvonal hozzáadása"),
                                       QString());
    // Without a choice dir is empty and goes to add_source() as it is; the grid is redrawn, and
    // its last row made current, only when that answers true.
    if (export_.add_source(dir)) {
        fill_grid();
        grid_->setCurrentCell(int(export_.datasrc.size()) - 1, 1);
    }
}

void f_sitedataexport::change_directory(int row)
{
    // The row is checked first because its present directory is read below as the picker's
    // starting place.
    if (row < 0 || row >= export_.datasrc.size())
        return;
    const QString dir = pick_directory(QStringLiteral("Válassza ki az adatbázis könyvtárát!"),
                                       QStringLiteral("Elérési útvonal megadása"), export_.datasrc[row].konyvtar);
    if (export_.set_source(row, dir))
        fill_grid();
}

void f_sitedataexport::remove_directory(int row)
{
    if (export_.remove_source(row))
        fill_grid();
}

// Copies every box into export_, in one direction only. A new filter box needs a line here as well
// as its starting value in the constructor, or the run would not see what the user entered.
void f_sitedataexport::take()
{
    export_.selpara_pkod = pkod_->text();
    export_.selpara_hkod = hkod_->text();
    export_.selpara_iratszam = iratszam_->text();
    export_.cb_terulet = terulet_->isChecked();
    export_.selpara_eovx = eovx_->value();
    export_.selpara_eovy = eovy_->value();
    export_.selpara_sugar = sugar_->value();
    export_.cb_frekvencia = frekvencia_->isChecked();
    export_.selpara_fr_tol = fr_tol_->value();
    export_.selpara_fr_ig = fr_ig_->value();
    export_.cb_txchspace = txchspace_->isChecked();
    export_.selpara_txchsp_tol = bw_tol_->value();
    export_.selpara_txchsp_ig = bw_ig_->value();
    export_.export_tipus = as_kml_->isChecked() ? 2 : 1;
    // Blanks around a typed name are dropped here, so the question about replacing and the run
    // both see the same name.
    export_.xlsfilename = xls_->text().trimmed();
    export_.kmlfilename = kml_->text().trimmed();
}

int f_sitedataexport::leval_main()
{
    // This must come first: the target names below and the run itself read export_, not the boxes.
    take();
    const bool kml = export_.export_tipus == 2;
    QStringList targets;
    if (kml) {
        targets << export_.kmlfilename;
    } else {
        // The number of records is not known before the run, so the names asked about are those of
        // a result filling 99 files. The factor is widened to qint64 before multiplying, which
        // keeps the product from overflowing an int.
        targets << export_.xlsfilename << telep_file_name(export_.xlsfilename);
        // A large result is split into numbered files; those already there are asked about too.
        for (const xls_split& part : split_xls_files(export_.xlsfilename, qint64(qev_sitedataexport::rows_per_file) * 99))
            targets << part.path;
    }
    // The name from the save dialog goes along because the user was already asked about it there.
    // A refusal returns before the run starts, though export_ has by then taken over the boxes'
    // values.
    if (!ui::may_replace(targets, kml ? chosen_kml_ : chosen_xls_))
        return -5;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The result is a count or a code: 0 and above is the number of records, and 0 is still
    // reported as a written export; -90 and below brings the message that nothing was written; -1
    // to -89 adds no message here.
    const int n = export_.leval_main();
    // Override cursors are stacked, so each set needs its restore; it comes before the messages so
    // that they appear with the normal pointer.
    QApplication::restoreOverrideCursor();
    // Before the writing the run has said what kept it from starting; a failed writing leaves
    // no file of it behind.
    if (n >= 0)
        ui::tell_written(QStringLiteral("Az export"), export_.written(),
                         with_note(QStringLiteral("Leválogatott rekordok száma: %1").arg(n),
                                   xls::replaced_characters_note(xls::format::biff5, export_.replaced())));
    else if (n <= -90)
        ui::tell_not_written(QStringLiteral("Az export"));
    return n;
}

bool f_sitedataexport::eventFilter(QObject* watched, QEvent* event)
{
    // A scroll area receives its mouse events on the viewport, so the filter watches that and not
    // the grid. Returning true ends the event here, and the table does not handle the double click
    // as well.
    if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        add_directory();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Accepting, rejecting and closing a visible dialog all arrive here, which makes it the one place
// for the saving.
void f_sitedataexport::done(int r)
{
    // The list is kept for the next opening, however the dialog is left.
    if (!saved_) {
        // Set before the save, so that a second done() arriving during or after it does not save
        // again.
        saved_ = true;
        export_.dsrc_save_dbf();
    }
    QDialog::done(r);
}

}  // namespace qaltin::station
