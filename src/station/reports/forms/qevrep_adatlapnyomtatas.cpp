/*
 * Shows the modeless datasheet dialog and turns its state into one printing run for each press of
 * the print button. settings() takes a snapshot of boxes and fields, print() refuses it when no
 * sheet is ticked, and apply_settings() copies it into a new qevrep_nyomtatas, which does the
 * work. The printer choice is held in two members that change together: a non-empty pdf_file_
 * outranks the name shown in printernev_. Clicks on the printer label arrive through
 * eventFilter(), which hands them to choose_printer() or default_printer().
 */
#include "station/reports/forms/qevrep_adatlapnyomtatas.h"

#include "station/reports/qevrep_nyomtatas.h"
#include "station/reports/report_texts.h"

#include "platform/report/forms/render.h"
#include "platform/message.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace qaltin::station {

namespace {

// Cuts blanks from the right end alone, where QString::trimmed() would also cut the left: "  AB  "
// becomes "  AB". A text of nothing but blanks ends up empty.
QString right_trimmed(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

}  // namespace

void apply_settings(const adatlap_settings& s, qevrep_nyomtatas& run)
{
    run.cb_reppreview = s.cb_reppreview;
    run.printernev = s.printernev.trimmed();
    run.pdf_file = s.pdf_file;
    // The run gets the confirmed path instead of a flag, so the consent is tied to that one file.
    // Unconfirmed, the text is empty.
    run.pdf_confirmed = s.pdf_confirmed ? s.pdf_file : QString();
    run.cb_sqlszurofeltetel = true;
    run.cb_halozat = s.cb_halozat;
    run.cb_site = s.cb_site;
    // No box of the dialog offers this one or cb_uiglap, so both are switched off here explicitly.
    run.cb_frekvencia = false;
    run.cb_antenna = s.cb_antenna;
    run.cb_berendezes = s.cb_berendezes;
    run.cb_euadatlap = s.cb_euadatlap;
    run.cb_uiglap = false;
    run.cb_umtsdij = s.cb_umtsdij;
    run.cb_sitelist = s.cb_sitelist;
    // nyomtatas() puts the four patterns through complete_filter() once more, so a completed
    // pattern has to withstand a second completion.
    run.partnerkod = complete_filter(s.partnerkod, true);
    run.halozatkod = complete_filter(s.halozatkod, true);
    run.okiratszam = complete_filter(s.okiratszam, true);
    run.allomaskod = complete_filter(s.allomaskod, true);
    // nyomtatas() branches off for "Antenna" and "Berendezes"; this value lets it go on to the run
    // over the filtered stations.
    run.muvelet = QStringLiteral("Adatlap");
}

qevrep_adatlapnyomtatas::qevrep_adatlapnyomtatas(QWidget* parent, const QVariantList& args) : QDialog(parent)
{
    setObjectName(QStringLiteral("qevrep_adatlapnyomtatas"));
    setWindowTitle(QStringLiteral("Adatlapok nyomtatása"));
    setModal(false);
    // With these flags the title bar carries no close button, which leaves the exit button and
    // Escape as the dialog's own ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // An argument counts only when it exists and holds a text, otherwise the start value stays. An
    // empty text counts too: passed for halozatkod it replaces the "*".
    const auto arg = [&](int i, const QString& start) {
        return i < args.size() && args[i].typeId() == QMetaType::QString ? args[i].toString() : start;
    };

    auto* filters = new QGroupBox(QStringLiteral(" Szűrőfeltételek:"), this);
    auto* form = new QFormLayout(filters);
    partnerkod_ = filter_box(QStringLiteral("partnerkod"), 10, arg(0, QString()));
    halozatkod_ = filter_box(QStringLiteral("halozatkod"), 40, arg(1, QStringLiteral("*")));
    okiratszam_ = filter_box(QStringLiteral("okiratszam"), 25, arg(2, QStringLiteral("*")));
    allomaskod_ = filter_box(QStringLiteral("allomaskod"), 10, arg(3, QString()));
    // These two fields show the trimmed text as soon as editing ends; the other two keep their
    // blanks on screen until apply_settings(). setText() does not emit editingFinished, so the
    // handler does not call itself.
    for (QLineEdit* e : {partnerkod_, halozatkod_})
        connect(e, &QLineEdit::editingFinished, e, [e] {
            if (!e->text().isEmpty())
                e->setText(right_trimmed(e->text()));
        });
    form->addRow(QStringLiteral("Partnerkód: "), partnerkod_);
    form->addRow(QStringLiteral("Hálózatkód: "), halozatkod_);
    form->addRow(QStringLiteral("Okiratszám: "), okiratszam_);
    form->addRow(QStringLiteral("Állomáskód: "), allomaskod_);
    auto* help = new QLabel(QStringLiteral("SQL-parancs szerint paraméterezhető feltételek. Szerepelhet a * és a ? karakter "
                                           "is. Jobb oldali üres karakter elveszik a feltételből."),
                            filters);
    help->setWordWrap(true);
    form->addRow(help);

    auto* sheets = new QGroupBox(QStringLiteral(" Nyomtatandó:"), this);
    auto* sl = new QVBoxLayout(sheets);
    QCheckBox* halozat = sheet_box(QStringLiteral("cb_halozat"), QStringLiteral("Hálózat és okirat adatok"), true);
    halozat->setToolTip(QStringLiteral("Partner és hálózat"));
    // The object names are the keys settings() looks the boxes up by, so a box renamed here has to
    // be renamed there as well.
    for (QCheckBox* b : {halozat, sheet_box(QStringLiteral("cb_site"), QStringLiteral("Állomás és heff adatlap"), true),
                         sheet_box(QStringLiteral("cb_antenna"), QStringLiteral("Antenna adatlap"), true),
                         sheet_box(QStringLiteral("cb_berendezes"), QStringLiteral("Berendezés adatlap"), true),
                         sheet_box(QStringLiteral("cb_euadatlap"), QStringLiteral("Egészségügyi adatlap"), false),
                         sheet_box(QStringLiteral("cb_umtsdij"), QStringLiteral("UMTS díj összítő táblázat"), false),
                         sheet_box(QStringLiteral("cb_sitelist"), QStringLiteral("Gyors állomás lista"), false)})
        sl->addWidget(b);

    preview_ = sheet_box(QStringLiteral("cb_reppreview"), QStringLiteral("Előnézeti kép"), false);
    lb_printernev_ = new QLabel(QStringLiteral("Nyomtató: "), this);
    lb_printernev_->setObjectName(QStringLiteral("lb_printernev"));
    lb_printernev_->setToolTip(QStringLiteral("Nyomtató választás"));
    lb_printernev_->setStatusTip(
        QStringLiteral("Bal- Nyomtató kiválasztása listából , Jobb- alapértelmezett nyomtató beállítása"));
    // QLabel has no clicked signal, so the mouse release is caught in eventFilter().
    lb_printernev_->installEventFilter(this);
    printernev_ = new QLineEdit(report::default_printer_name(), this);
    printernev_->setObjectName(QStringLiteral("printernev"));
    printernev_->setReadOnly(true);
    connect(preview_, &QCheckBox::toggled, this, [this](bool on) {
        lb_printernev_->setEnabled(!on);
        printernev_->setEnabled(!on);
    });

    auto* pb_nyomtatas = new QPushButton(QStringLiteral("Nyomtatás"), this);
    pb_nyomtatas->setObjectName(QStringLiteral("pb_nyomtatas"));
    connect(pb_nyomtatas, &QPushButton::clicked, this, &qevrep_adatlapnyomtatas::print);
    auto* pb_kilepes = new QPushButton(QStringLiteral("Kilépés"), this);
    pb_kilepes->setObjectName(QStringLiteral("pb_kilepes"));
    connect(pb_kilepes, &QPushButton::clicked, this, &QDialog::close);
    // Escape presses the exit button, so both ways of leaving go through close().
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, pb_kilepes, &QPushButton::click);

    auto* printer_row = new QHBoxLayout;
    printer_row->addWidget(lb_printernev_);
    printer_row->addWidget(printernev_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(preview_);
    buttons->addStretch();
    buttons->addWidget(pb_nyomtatas);
    buttons->addWidget(pb_kilepes);
    auto* root = new QVBoxLayout(this);
    root->addWidget(filters);
    root->addWidget(sheets);
    root->addLayout(printer_row);
    root->addLayout(buttons);
}

QLineEdit* qevrep_adatlapnyomtatas::filter_box(const QString& name, int max_length, const QString& start)
{
    // The start text is cut to the limit as well: an argument of 12 characters for partnerkod,
    // whose limit is 10, keeps its first 10.
    auto* e = new QLineEdit(start.left(max_length), this);
    e->setObjectName(name);
    e->setMaxLength(max_length);
    return e;
}

QCheckBox* qevrep_adatlapnyomtatas::sheet_box(const QString& name, const QString& caption, bool ticked)
{
    auto* b = new QCheckBox(caption, this);
    b->setObjectName(name);
    b->setChecked(ticked);
    return b;
}

adatlap_settings qevrep_adatlapnyomtatas::settings() const
{
    // An unknown name reads as unticked without any message. The search goes down through the
    // group box, where the layout has moved the boxes.
    const auto ticked = [this](const char* name) {
        const QCheckBox* b = findChild<QCheckBox*>(QString::fromLatin1(name));
        return b && b->isChecked();
    };
    adatlap_settings s;
    s.partnerkod = partnerkod_->text();
    s.halozatkod = halozatkod_->text();
    s.okiratszam = okiratszam_->text();
    s.allomaskod = allomaskod_->text();
    s.cb_halozat = ticked("cb_halozat");
    s.cb_site = ticked("cb_site");
    s.cb_antenna = ticked("cb_antenna");
    s.cb_berendezes = ticked("cb_berendezes");
    s.cb_euadatlap = ticked("cb_euadatlap");
    s.cb_umtsdij = ticked("cb_umtsdij");
    s.cb_sitelist = ticked("cb_sitelist");
    s.cb_reppreview = preview_->isChecked();
    // With a PDF chosen the field shows "PDF: " and the path, which is no printer name, so none is
    // passed on.
    s.printernev = pdf_file_.isEmpty() ? printernev_->text() : QString();
    s.pdf_file = pdf_file_;
    s.pdf_confirmed = pdf_confirmed_;
    return s;
}

// True says that a run was started, not that anything was printed: nyomtatas() reports its own
// errors and returns nothing. The run lives on the stack, so its databases are gone when this
// returns.
bool qevrep_adatlapnyomtatas::print()
{
    const adatlap_settings s = settings();
    if (!s.any_sheet()) {
        ui::message(QStringLiteral("Nincs megadva, hogy milyen adatlapot szeretnél nyomtatni!\r\n"
                                   "Kérlek, hogy legalább egy négyzet legyen bekapcsolva!"),
                    ui::msg_warning, QStringLiteral("Figyelem!"));
        return false;
    }
    qevrep_nyomtatas run;
    apply_settings(s, run);
    run.nyomtatas();
    // The print dialog's question stood for the file as it was; a later print asks again.
    pdf_confirmed_ = false;
    return true;
}

void qevrep_adatlapnyomtatas::choose_printer()
{
    QPrinter printer(QPrinter::HighResolution);
    // The shown text is preselected in the print dialog only while it is a printer's name and not
    // the "PDF: " text.
    if (!printernev_->text().isEmpty() && pdf_file_.isEmpty())
        printer.setPrinterName(printernev_->text());
    QPrintDialog dialog(&printer, this);
    // Cancelling leaves the earlier printer or PDF choice as it was.
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        pdf_file_ = printer.outputFileName();
        pdf_confirmed_ = true;
        printernev_->setText(QStringLiteral("PDF: ") + pdf_file_);
    } else {
        // Clearing the path is what leads the next run back to a printer. A pdf_confirmed_ left
        // true does no harm then, as apply_settings() copies the empty path.
        pdf_file_.clear();
        printernev_->setText(printer.printerName());
    }
}

void qevrep_adatlapnyomtatas::default_printer()
{
    pdf_file_.clear();
    printernev_->setText(report::default_printer_name());
}

bool qevrep_adatlapnyomtatas::eventFilter(QObject* watched, QEvent* event)
{
    // The isEnabled() test makes the label ignore clicks while the preview box is ticked. The
    // right button restores the default printer, whatever other button opens the choice, and true
    // ends the handling of the event here.
    if (watched == lb_printernev_ && event->type() == QEvent::MouseButtonRelease && lb_printernev_->isEnabled()) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            default_printer();
        else
            choose_printer();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace qaltin::station
