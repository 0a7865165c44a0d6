/*
 * Builds a modal dialog around one export object and runs that export from a button. The
 * constructor shows the object's patterns and target name in line edits, and nothing flows back
 * until sitetoexcel_main copies the texts into the object, settles whether the target may be
 * replaced, runs the export and reports by the result's sign. The object lives as long as the
 * dialog, so its fields carry over from one run to the next.
 */
#include "station/exports/forms/f_sitetoexcel.h"

#include "station/exports/forms/dialog_parts.h"
#include "station/registers/forms/register_frame_ui.h"

#include "platform/text/text.h"
#include "platform/written_files.h"
#include "platform/xls/workbook.h"

#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace qaltin::station {

f_sitetoexcel::f_sitetoexcel(QWidget* parent, const QVariantList& args) : QDialog(parent), export_(args)
{
    setObjectName(QStringLiteral("f_sitetoexcel"));
    setWindowTitle(QStringLiteral("Állomás adatok konvertálása Excel táblába"));
    setModal(true);
    // A name of its own, so that the sheet of one station does not replace the network
    // export's file of the same work directory.
    export_.xlsfilename = QDir(export_.oenv.dir_path(export_.oenv.tmpdir)).filePath(QStringLiteral("sitetoexcel.xls"));

    auto* filters = new QGroupBox(QStringLiteral(" Szűrőfeltételek:"), this);
    auto* form = new QFormLayout(filters);
    // Captures the constructor's locals by reference, so it may be called only before the
    // constructor returns. The inner slot fires later and therefore copies the pointer e; e is
    // also the connection's context, which ends the connection with the edit.
    const auto box = [&](const QString& name, int length, const QString& value, bool trim_on_leave) {
        QLineEdit* e = pattern_box(filters, name, length, value);
        if (trim_on_leave)
            connect(e, &QLineEdit::editingFinished, e, [e] { e->setText(text::rtrim(e->text())); });
        return e;
    };
    partnerkod_ = box(QStringLiteral("partnerkod"), 10, export_.partnerkod, true);
    halozatkod_ = box(QStringLiteral("halozatkod"), 32, export_.halozatkod, true);
    // These two keep trailing blanks as typed: leaving the box does not rewrite their text.
    okiratszam_ = box(QStringLiteral("okiratszam"), 21, export_.okiratszam, false);
    allomaskod_ = box(QStringLiteral("allomaskod"), 10, export_.allomaskod, false);
    form->addRow(QStringLiteral("Partnerkód : "), partnerkod_);
    form->addRow(QStringLiteral("Hálózatkód : "), halozatkod_);
    form->addRow(QStringLiteral("Okiratszám : "), okiratszam_);
    form->addRow(QStringLiteral("Állomáskód : "), allomaskod_);
    // Broken by hand: a wrapping label would leave the frame taller than its text.
    auto* note = new QLabel(QStringLiteral("SQL parancs szerint paraméterezhető feltételek. Szerepelhet a * és a ? karakter "
                                           "is.\nJobb oldali üres karakter elveszik a feltételből."),
                            filters);
    form->addRow(note);

    auto* lb_xls = new clickable_label(QStringLiteral("XLS file neve: "), this);
    lb_xls->setObjectName(QStringLiteral("lb_xlsfilename"));
    lb_xls->setCursor(Qt::PointingHandCursor);
    lb_xls->setToolTip(QStringLiteral("Cél file kiválasztása"));
    xls_ = new QLineEdit(export_.xlsfilename, this);
    xls_->setObjectName(QStringLiteral("xlsfilename"));
    connect(lb_xls, &clickable_label::clicked, this, [this] {
        // An empty answer leaves both the box and the remembered name alone. The two are kept
        // apart because the box can still be edited afterwards, and may_replace then gets the
        // edited name beside the one the save dialog gave.
        const QString chosen = choose_target_file(this, QStringLiteral("xls"), xls_->text());
        if (!chosen.isEmpty()) {
            xls_->setText(chosen);
            chosen_xls_ = chosen;
        }
    });

    auto* pb_nyomtatas = new QPushButton(QStringLiteral("Konverzió"), this);
    pb_nyomtatas->setObjectName(QStringLiteral("pb_nyomtatas"));
    connect(pb_nyomtatas, &QPushButton::clicked, this, &f_sitetoexcel::sitetoexcel_main);
    auto* pb_kilepes = new QPushButton(QStringLiteral("Kilépés"), this);
    pb_kilepes->setObjectName(QStringLiteral("pb_kilepes"));
    connect(pb_kilepes, &QPushButton::clicked, this, &QDialog::reject);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape goes through the button's click, so key and mouse leave the dialog by the same route.
    connect(esc, &QShortcut::activated, pb_kilepes, &QPushButton::click);

    auto* file_row = new QHBoxLayout;
    file_row->addWidget(lb_xls);
    file_row->addWidget(xls_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pb_nyomtatas);
    buttons->addWidget(pb_kilepes);
    auto* root = new QVBoxLayout(this);
    root->addWidget(filters);
    root->addLayout(file_row);
    root->addLayout(buttons);
    setMinimumWidth(520);
    adjustSize();
}

// The run reads only the export object's fields, so the boxes are copied before anything else. A
// result of -5 means the run never started, though the fields already hold the new texts; every
// other value is the run's own and does not collide with -5.
int f_sitetoexcel::sitetoexcel_main()
{
    export_.partnerkod = partnerkod_->text();
    export_.halozatkod = halozatkod_->text();
    export_.okiratszam = okiratszam_->text();
    export_.allomaskod = allomaskod_->text();
    export_.xlsfilename = xls_->text().trimmed();
    if (!ui::may_replace({export_.xlsfilename}, chosen_xls_))
        return -5;
    // Override cursors are stacked: a return between this line and the restore would leave the
    // wait cursor on for the whole application.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Zero rows still count as success and give a sheet without data rows. Of the failures, -1 and
    // -2 get no further message here, while -90, -91 and -93 do.
    const int n = export_.sitetoexcel_main();
    QApplication::restoreOverrideCursor();
    // Before the writing the run has said what kept it from starting.
    if (n >= 0)
        ui::tell_written(QStringLiteral("Az Excel tábla"), {export_.xlsfilename},
                         with_note(QStringLiteral("Kiírt sorok száma: %1").arg(n),
                                   xls::replaced_characters_note(xls::format::biff2, export_.replaced)));
    else if (n <= -90)
        ui::tell_not_written(QStringLiteral("Az Excel tábla"));
    return n;
}

}  // namespace qaltin::station
