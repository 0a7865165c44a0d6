/*
 * Builds the exchange window with its three pages: XML import, XML export and the conversion of a
 * Qelmo2 database. The constructor reads the selection and blank sender rows from the registry,
 * builds the pages, and then lets the apply functions set what is enabled and visible. Pattern
 * fields and grid both work on selection_: they change it, fill_grid redraws from it, and
 * request() collects its ticked networks. The run buttons gather the widgets into a request, pass
 * it to a ctrl function and turn the returned run into message boxes. The window is created
 * through the form registry, under the name given at the end.
 */
#include "station/exchange/forms/qev_xmladatcsere2.h"

#include "station/exchange/contact_choice.h"
#include "station/exchange/exchange_window.h"
#include "station/exchange/forms/event_log_view.h"
#include "station/picklists/forms/partner_lists.h"
#include "station/registers/forms/register_frame_ui.h"

#include "platform/message.h"
#include "platform/written_files.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/form_host.h"
#include "platform/ui/window_teardown.h"
#include "shell/app_context.h"
#include "shell/form_registry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QMdiArea>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qaltin::station::exchange {

namespace {

// The position in this list is the grid's column number. The cases of cell_text, the tick in
// column 0 and the coloured columns 1 to 8 in fill_grid count on this order, so a field added or
// moved here has to be moved there too.
const QStringList grid_fields = {"recsel", "partnerkod", "halozatkod", "okiratszam", "okitip", "ervido", "allomaskod",
                                 "allomasnev", "cim", "adofr", "vevofr", "azimut", "pnev", "statusz", "qorappid"};
const QColor header_normal(240, 240, 240);
const QColor header_active(222, 160, 165);

// The line that names the run's event log, empty without one.
QString log_line(const QString& log_path)
{
    if (log_path.isEmpty())
        return QString();
    return QStringLiteral("Eseménynapló: ") + QDir::toNativeSeparators(QFileInfo(log_path).absoluteFilePath());
}

// Column numbers follow grid_fields, e.g. column 3 is okiratszam. Column 0 has no text because
// fill_grid builds it as a check box item; it and unknown columns give an empty string.
QString cell_text(const selection_row& r, int column)
{
    switch (column) {
    case 1: return r.partnerkod;
    case 2: return r.halozatkod;
    case 3: return r.okiratszam;
    case 4: return r.okitip;
    case 5: return r.ervido;
    case 6: return r.allomaskod;
    case 7: return r.allomasnev;
    case 8: return r.cim;
    case 9: return r.adofr;
    case 10: return r.vevofr;
    case 11: return r.azimut;
    case 12: return r.pnev;
    case 13: return r.statusz;
    case 14: return QString::number(r.qorappid);
    default: return {};
    }
}

// Passes the grid header's mouse-downs with their button and modifier keys.
class header_clicks : public QObject {
public:
    // The object is a child of the header, so it needs no owner elsewhere and goes when the header
    // goes. The filter sits on the viewport because the header is a scroll area and its mouse
    // events arrive there.
    header_clicks(QHeaderView* header, std::function<void(int, int, int)> handler)
        : QObject(header), header_(header), handler_(std::move(handler))
    {
        header->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::MouseButtonPress)
            return false;
        auto* m = static_cast<QMouseEvent*>(e);
        // The logical index stays a column's number even if sections are moved, so it can index
        // grid_fields. A press to the right of the last section gives -1 and is left to the header
        // itself.
        const int column = header_->logicalIndexAt(m->position().toPoint());
        if (column < 0)
            return false;
        // The numbers are those export_selection::header_mousedown expects: 1 left, 2 right, and 4
        // for the middle button, which also covers further buttons.
        const int button = m->button() == Qt::LeftButton ? 1 : m->button() == Qt::RightButton ? 2 : 4;
        // The modifiers add up to one number: Shift with Ctrl gives 1 + 2 = 3, Ctrl with Alt gives
        // 2 + 4 = 6, and a plain click gives 0.
        int shift = 0;
        if (m->modifiers() & Qt::ShiftModifier) shift += 1;
        if (m->modifiers() & Qt::ControlModifier) shift += 2;
        if (m->modifiers() & Qt::AltModifier) shift += 4;
        handler_(column, button, shift);
        // The press is consumed, so the header does not start its own click handling on top of the
        // ordering.
        return true;
    }

private:
    QHeaderView* header_;
    std::function<void(int, int, int)> handler_;
};

// The page in front gets `active` as its background, the others `other`.
void paint_pages(QTabWidget* pages, const QColor& active, const QColor& other)
{
    for (int i = 0; i < pages->count(); ++i) {
        QWidget* page = pages->widget(i);
        QPalette p = page->palette();
        p.setColor(QPalette::Window, i == pages->currentIndex() ? active : other);
        page->setPalette(p);
        // A child widget does not paint its palette's Window colour by itself; without this the
        // colour set above would stay invisible.
        page->setAutoFillBackground(true);
    }
}

// Paints once at the call and again at each change of the front tab. Call it after the tabs have
// been added, since adding a further one in the background does not trigger a repaint here.
void keep_pages_painted(QTabWidget* pages, const QColor& active, const QColor& other)
{
    paint_pages(pages, active, other);
    // The capture by value copies both colours. The callers pass temporaries, which are gone long
    // before the first tab change.
    QObject::connect(pages, &QTabWidget::currentChanged, pages, [=] { paint_pages(pages, active, other); });
}

// A label that opens a dialog is red while the dialog is open.
class red_while_open {
public:
    // The label's style sheet is saved before it is overwritten and put back by the destructor, so
    // the end of the enclosing block restores it however the block is left. The label has to
    // outlive the object.
    explicit red_while_open(QLabel* label) : label_(label), sheet_(label->styleSheet())
    {
        label_->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    }
    ~red_while_open() { label_->setStyleSheet(sheet_); }
    // A copy would put the style back a second time, possibly while the dialog is still open.
    red_while_open(const red_while_open&) = delete;
    red_while_open& operator=(const red_while_open&) = delete;

private:
    QLabel* label_;
    QString sheet_;
};

}  // namespace

// Gives the chosen paths joined by CR LF, or an empty string when the dialog is cancelled.
// append_files tells the two cases apart by that and converts the line ends for its text box.
QString getfiles(QWidget* parent, const QString& mask)
{
    QFileDialog d(parent, QStringLiteral("Állomány(ok) kiválasztása"));
    d.setFileMode(QFileDialog::ExistingFiles);
    if (!mask.isEmpty())
        d.setNameFilter(mask);
    d.setMinimumSize(300, 520);
    if (d.exec() != QDialog::Accepted)
        return {};
    return d.selectedFiles().join(QStringLiteral("\r\n"));
}

// The base class deletes the child widgets only after this class's own members are gone. The
// children's signals are connected to lambdas that use those members, so the call stands here,
// while selection_ and the sender rows still exist.
qev_xmladatcsere2::~qev_xmladatcsere2()
{
    ui::detach_children(this);
}

// If the registry cannot be opened or the selection cannot be read, the constructor returns early:
// no page exists and the widget pointers must not be used. Callers have to ask opened() before
// showing the window, as the factory in register_exchange_forms does.
qev_xmladatcsere2::qev_xmladatcsere2(QWidget* parent, const QVariantList& args) : QWidget(parent)
{
    setObjectName(QStringLiteral("qev_xmladatcsere2"));
    setWindowTitle(QStringLiteral("Qaltin adatbázisával kapcsolatos export/import funkciók"));
    setMinimumSize(1000, 605);
    // This comes first because the session below and the default directories on the pages are
    // taken from oenv_.
    shell::load_form_environment(oenv_, worker_);
    {
        // The block limits the session to the reading at the start. What the window needs
        // afterwards is kept in members, and later actions open sessions of their own.
        registry_session session(QStringLiteral("xs"));
        if (!session.open(oenv_))
            return;
        auto rows = fill_selection(session.db());
        if (!rows) {
            ui::message(msg_selection_not_made, ui::msg_warning, QStringLiteral("Figyelem"), 15000);
            return;
        }
        selection_ = export_selection(*rows);
        // Blank rows stand for a sender that has not been chosen yet. Whether there is one is
        // judged by the ids: request() passes a row on only when its id is above 0.
        obekuldo_ceg_ = session.blank(QStringLiteral("partner"));
        obekuldo_dolgozo_ = session.blank(QStringLiteral("partnerdolgozo"));
        session.close();
    }
    // Set only once the registry has been read. From here on the constructor has no early return,
    // so an opened window has all three pages.
    opened_ = true;

    auto* root = new QVBoxLayout(this);
    pgf = new QTabWidget(this);
    // The order of the calls matters beyond the order of the tabs: export_page connects
    // pb_import_xml, which import_page creates.
    pgf->addTab(import_page(), QStringLiteral("Adatbázis / XML import"));
    pgf->addTab(export_page(), QStringLiteral("XML export"));
    pgf->addTab(conversion_page(), QStringLiteral("Import a Qelmo2 (régi) adatbázisból"));
    root->addWidget(pgf, 1);
    auto* buttons = new QHBoxLayout;
    pb_viewtxt = new QPushButton(QStringLiteral("Riport megtekintés"), this);
    pb_viewtxt->setToolTip(QStringLiteral("Export/import üzenetek megtekintése"));
    pb_viewtxt->setStatusTip(QStringLiteral("Utolsó export/import műveletek üzeneteinek megtekintése."));
    pb_esc = new QPushButton(this);
    pb_esc->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    // A plain QWidget, unlike a QDialog, does not close on Escape; the shortcut on this button
    // provides it.
    pb_esc->setShortcut(QKeySequence(Qt::Key_Escape));
    buttons->addStretch();
    buttons->addWidget(pb_viewtxt);
    buttons->addWidget(pb_esc);
    root->addLayout(buttons);
    connect(pb_viewtxt, &QPushButton::clicked, this,
            [this] { show_event_log(oenv_.dir_path(oenv_.tmpdir), this); });
    connect(pb_esc, &QPushButton::clicked, this, &QWidget::close);

    // Setting the texts from code does not emit editingFinished, so the ticks have to be made by
    // an explicit sync_patterns call when the opening arguments gave patterns.
    const opening_patterns p = patterns_of_opening(args);
    partnerkod->setText(p.partnerkod);
    halozatkod->setText(p.halozatkod);
    okiratszam->setText(p.okiratszam);
    if (p.given)
        sync_patterns();
    // Without patterns nothing has filled the table so far, so it is filled here in either case.
    fill_grid();
    // These calls reach across pages, so they wait until all pages are built: apply_input_mode,
    // for example, answers the radio buttons of the import page but also switches the export
    // button. apply_action comes after apply_version because the version may change the chosen
    // action.
    apply_input_mode();
    apply_version();
    apply_action();
    keep_pages_painted(pgf, QColor(192, 192, 192), QColor(240, 240, 240));
    keep_pages_painted(pgf_feltetel, QColor(192, 236, 19), QColor(0, 255, 255));
    // The window takes nine tenths of the main window's height; its pages grow with it.
    if (QMdiArea* area = ui::form_area())
        if (QWidget* main = area->window(); main && main->isVisible())
            resize(width(), qMax(minimumHeight(), int(0.9 * main->height()) + 1));
}

QWidget* qev_xmladatcsere2::import_page()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pg_xml"));
    auto* g = new QGridLayout(page);
    rb_single = new QRadioButton(page);
    rb_multi = new QRadioButton(page);
    auto* mode = new QButtonGroup(page);
    mode->addButton(rb_single, 1);
    mode->addButton(rb_multi, 2);
    rb_single->setChecked(true);
    // This one field serves both directions: import_xml reads from the file it names and request()
    // hands the same name to the export as its target.
    xmlfile = new QLineEdit(page);
    xmlfile->setMaxLength(240);
    xmlfile->setToolTip(QStringLiteral("Feldolgozásra kijelölt XML file neve"));
    xmlfile->setStatusTip(QStringLiteral("Létrehozandó/beolvasandó QOR által megadott struktúrájú XML file neve."));
    xmlfile->setText(QDir(oenv_.dir_path(oenv_.tmpdir))
                         .filePath(QStringLiteral("qaltin_data_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                                   QStringLiteral(".xml")));
    // The registry directory typed here is used by import_xml and also by export_xml, which puts
    // it in place of the configured one for its run.
    qevurhdir = new QLineEdit(oenv_.dir_path(oenv_.qev_datadir), page);
    qevurhdir->setMaxLength(240);
    qevurhdir->setToolTip(QStringLiteral("Saját Qelmo (QEV) adatbázis helye"));
    qevurhdir->setStatusTip(QStringLiteral("Qelmo3 program szerinti adatbázis elérési útvonala"));
    xmlfile_multi = new QPlainTextEdit(page);
    xmlfile_multi->setStatusTip(QStringLiteral("Duplakattintással listából választható"));
    pb_import_xml = new QPushButton(QStringLiteral("XML-adatok beolvasása"), page);
    cb_tizedesvesszo = new QCheckBox(QStringLiteral("Tizedespont jelölése vesszővel az állományban"), page);
    cb_tizedesvesszo->setToolTip(QStringLiteral("Tizedespont helyett tizedesvessző engedélyezése"));
    cb_tizedesvesszo->setStatusTip(
        QStringLiteral("Bekapcsolva a karakter->szám konverzióknál tizedesvesszőt keres, különben tizedesponot."));
    g->addWidget(rb_single, 0, 0);
    auto* lb_single = new clickable_label(QStringLiteral("Egy -  XML-file neve: "), page);
    auto* lb_dir = new clickable_label(QStringLiteral("QorQev adatok könyvtára : "), page);
    auto* lb_multi = new clickable_label(QStringLiteral("Több -  XML-file neve: "), page);
    // The labels are kept as members because the choosing functions turn them red while their
    // dialog is open.
    lb_xmlfile = lb_single;
    lb_qevurhdir = lb_dir;
    lb_xmlfile_multi = lb_multi;
    connect(lb_single, &clickable_label::clicked, this, &qev_xmladatcsere2::choose_xmlfile);
    connect(lb_dir, &clickable_label::clicked, this, &qev_xmladatcsere2::choose_qevurhdir);
    connect(lb_multi, &clickable_label::clicked, this, &qev_xmladatcsere2::append_files);
    g->addWidget(lb_xmlfile, 0, 1);
    g->addWidget(xmlfile, 0, 2);
    g->addWidget(lb_qevurhdir, 1, 1);
    g->addWidget(qevurhdir, 1, 2);
    g->addWidget(rb_multi, 2, 0, Qt::AlignTop);
    g->addWidget(lb_xmlfile_multi, 2, 1, Qt::AlignTop);
    g->addWidget(xmlfile_multi, 2, 2);
    g->addWidget(cb_tizedesvesszo, 3, 2);
    g->addWidget(pb_import_xml, 4, 2, Qt::AlignLeft);
    g->setColumnStretch(2, 1);
    g->setRowStretch(2, 1);
    // idClicked comes from the user's clicks only, not from setChecked above, so the constructor
    // calls apply_input_mode once itself.
    connect(mode, &QButtonGroup::idClicked, this, [this] { apply_input_mode(); });
    // Two filters for two kinds of event: focus changes reach the text box itself, double clicks
    // reach its viewport. eventFilter tells them apart by the watched object.
    xmlfile_multi->installEventFilter(this);
    xmlfile_multi->viewport()->installEventFilter(this);
    connect(xmlfile, &QLineEdit::editingFinished, this, [this] {
        if (xmlfile->text().trimmed().isEmpty())
            return;
        // This only informs. An existing file is what an import needs, while an export asks before
        // it replaces one.
        ui::status(QFileInfo::exists(xmlfile->text().trimmed()) ? QStringLiteral("Már létező xml file név került megadásra!")
                                                                : QStringLiteral("Még nem létező xml file név került megadásra!"));
    });
    return page;
}

QWidget* qev_xmladatcsere2::export_page()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pg_xmlexport"));
    auto* top = new QGridLayout;
    cl_xmlverzio = new QComboBox(page);
    // The position gives the version number: request() sends index + 1, so the four entries are
    // versions 1 to 4. A new entry belongs at the end, or the limit in apply_version shifts.
    cl_xmlverzio->addItems({QStringLiteral("ver.: 2.0.0"), QStringLiteral("ver.: 2.4.11"), QStringLiteral("ver.: 2.47.0"),
                            QStringLiteral("ver.:2.61.0")});
    // default_version_index counts from 1, the combo box from 0.
    cl_xmlverzio->setCurrentIndex(default_version_index - 1);
    cl_xmlactiontype = new QComboBox(page);
    // The texts have to stand in the same order as action_codes(), because request() looks up the
    // code by the index chosen here.
    cl_xmlactiontype->addItems(action_texts());
    cl_xmlactiontype->setToolTip(QStringLiteral("Az xml létrehozásának célja."));
    cl_xmlactiontype->setStatusTip(QStringLiteral("Megadható, hogy az xml adatszolgáltatást a Hatóság hogyan értelmezze."));
    lb_xmlactiontype = new QLabel(QStringLiteral("Adatközlés célja:"), page);
    cb_fellebbjog = new QCheckBox(QStringLiteral("Hatóság pozitív döntése esetén fellebbezési jogáról előre lemond."), page);
    cb_fellebbjog->setToolTip(QStringLiteral("Fellebbezési jogról való nyilatkozat"));
    cb_fellebbjog->setStatusTip(QStringLiteral("Fellebbezési jogról való lemondás. Elfogadás esetén a hatóság pozitív határozata "
                                               "kiadása utána azonnal jogerőssé válik."));
    cb_csatvaltkolt = new QCheckBox(QStringLiteral("Nemzetközi koordináció előtt kéri az okirat kiadását és nyilatkozik, "
                                                   "hogy vállalja az esetlges csatornaváltás költségeit."),
                                    page);
    cb_mikrohalperlink = new QCheckBox(QStringLiteral("A mikrohullámú sávokban hálózati adatok generálása linkenként"), page);
    cb_mikrohalperlink->setToolTip(QStringLiteral("Linkekre tördelés"));
    cb_mikrohalperlink->setStatusTip(QStringLiteral("Ha egy  hálózatban több összeköttetés is van, akkor azokat szétbontja egyedi linkekre."));
    cb_veznulvag_sitekod = new QCheckBox(QStringLiteral("Vezető 0 levágása az állomás azonosító kódjainál"), page);
    cb_veznulvag_sitekod->setStatusTip(QStringLiteral("Levágja a vezető nullákat a partner, a hálózat és az állomás kódoknál"));
    cb_veznulvag_ellensitekod =
        new QCheckBox(QStringLiteral("Vezető 0 levágása az állomás idegen hálózat kapcsolatának kódjainál"), page);
    cb_veznulvag_ellensitekod->setStatusTip(
        QStringLiteral("Levágja a vezető nullákat a hálózaton kívüli kapcsolatok partner, a hálózat és az állomás kódjainál"));
    cb_fileper_halo = new QCheckBox(QStringLiteral("File név létrehozása hálózatonként"), page);
    cb_fileper_size = new QCheckBox(QStringLiteral("Mérethatár túllépés esetén új hálózat, új file"), page);
    sp_size = new QSpinBox(page);
    sp_size->setRange(2, 128);
    sp_size->setValue(5);
    // The size counts only together with cb_fileper_size, whose toggling enables this box; both
    // start switched off.
    sp_size->setEnabled(false);
    sp_size->setToolTip(QStringLiteral("Min. file méret [MB]"));
    sp_size->setStatusTip(QStringLiteral("Az a file méret [MB], amely átlépése után új file-t kell létrehozni az újabb hálózat részére."));
    top->addWidget(new QLabel(QStringLiteral("XML-formátum:"), page), 0, 0);
    top->addWidget(cl_xmlverzio, 0, 1);
    top->addWidget(lb_xmlactiontype, 0, 2);
    top->addWidget(cl_xmlactiontype, 0, 3);
    top->addWidget(cb_fellebbjog, 1, 0, 1, 4);
    top->addWidget(cb_csatvaltkolt, 2, 0, 1, 4);
    top->addWidget(cb_mikrohalperlink, 3, 0, 1, 4);
    top->addWidget(cb_veznulvag_sitekod, 4, 0, 1, 4);
    top->addWidget(cb_veznulvag_ellensitekod, 5, 0, 1, 4);
    auto* size_row = new QHBoxLayout;
    size_row->addWidget(cb_fileper_halo);
    size_row->addSpacing(20);
    size_row->addWidget(cb_fileper_size);
    size_row->addWidget(sp_size);
    size_row->addWidget(new QLabel(QStringLiteral("[MB]"), page));
    size_row->addStretch();
    top->addLayout(size_row, 6, 0, 1, 4);
    cb_csatvaltkolt->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    cont_bekuldo = new QGroupBox(QStringLiteral(" Beküldő adatai: "), page);
    auto* sender = new QGridLayout(cont_bekuldo);
    auto* lb_ceg = new clickable_label(QStringLiteral("Cég neve: "), cont_bekuldo);
    auto* lb_dolgozo = new clickable_label(QStringLiteral("Ügyintéző: "), cont_bekuldo);
    lb_ceg->setObjectName(QStringLiteral("lb_bekuldo_ceg"));
    lb_dolgozo->setObjectName(QStringLiteral("lb_bekuldo_dolgozo"));
    // The casts give the braced list one common element type, which the loop needs.
    for (QLabel* l : {static_cast<QLabel*>(lb_ceg), static_cast<QLabel*>(lb_dolgozo)}) {
        l->setToolTip(QStringLiteral("Bal- választás  , Jobb- kapcsolat törlése"));
        l->setStatusTip(QStringLiteral("Bal- választás  , Jobb- kapcsolat törlése"));
    }
    bekuldo_cegnev = new QLineEdit(cont_bekuldo);
    bekuldo_cegnev->setReadOnly(true);
    bekuldo_cegnev->setStatusTip(QStringLiteral("Kérelemet benyújtó cég megnevezése."));
    bekuldo_cegnev->setToolTip(QStringLiteral("Kérelemet benyújtó cég megnevezése."));
    bekuldo_dolgozo = new QLineEdit(cont_bekuldo);
    bekuldo_dolgozo->setReadOnly(true);
    bekuldo_dolgozo->setStatusTip(QStringLiteral("Kérelemet benyújtó cég ügyintézőjének neve."));
    bekuldo_dolgozo->setToolTip(QStringLiteral("Kérelemet benyújtó cég ügyintézőjének neve."));
    levelszam = new QLineEdit(cont_bekuldo);
    levelszam->setMaxLength(30);
    levelszam->setToolTip(QStringLiteral("Beküldő levél/kérelem száma"));
    levelszam->setStatusTip(QStringLiteral("Beküldő levél/kérelem száma, amelyre a Hatóság hivatkozhat."));
    sender->addWidget(lb_ceg, 0, 0);
    sender->addWidget(bekuldo_cegnev, 0, 1);
    sender->addWidget(lb_dolgozo, 1, 0);
    sender->addWidget(bekuldo_dolgozo, 1, 1);
    sender->addWidget(new QLabel(QStringLiteral("Levél száma: "), cont_bekuldo), 2, 0);
    sender->addWidget(levelszam, 2, 1);
    connect(lb_ceg, &clickable_label::clicked, this, &qev_xmladatcsere2::choose_company);
    connect(lb_ceg, &clickable_label::right_clicked, this, &qev_xmladatcsere2::clear_company);
    connect(lb_dolgozo, &clickable_label::clicked, this, &qev_xmladatcsere2::choose_contact);
    connect(lb_dolgozo, &clickable_label::right_clicked, this, [this] {
        // Zero ids mark the contact as not chosen, so request() leaves it out. The other fields of
        // the row keep their old values, which is why the id and not the name has to be tested.
        obekuldo_dolgozo_.insert(QStringLiteral("dolgozoid"), 0);
        obekuldo_dolgozo_.insert(QStringLiteral("partnerid"), 0);
        bekuldo_dolgozo->clear();
    });

    auto* filter = new QGroupBox(QStringLiteral(" Szűrési feltételek "), page);
    auto* fl = new QVBoxLayout(filter);
    auto* kinds = new QHBoxLayout;
    rb_sql = new QRadioButton(QStringLiteral("SQL-feltétel "), filter);
    rb_tabla = new QRadioButton(QStringLiteral("Táblázatos megadás "), filter);
    // Agrees with the first tab, which is in front at the start, and makes request() send filter
    // kind 1.
    rb_sql->setChecked(true);
    kinds->addWidget(rb_sql);
    kinds->addWidget(rb_tabla);
    kinds->addStretch();
    pb_export_xml = new QPushButton(QStringLiteral("XML-adatok kiírása"), filter);
    pb_export_xml->setStatusTip(QStringLiteral("Saját adatainkról  *.xml állomány készítése."));
    kinds->addWidget(pb_export_xml);
    fl->addLayout(kinds);
    pgf_feltetel = new QTabWidget(filter);
    pgf_feltetel->setTabPosition(QTabWidget::West);
    auto* pg_sql = new QWidget;
    auto* sg = new QGridLayout(pg_sql);
    partnerkod = new QLineEdit(pg_sql);
    partnerkod->setMaxLength(10);
    halozatkod = new QLineEdit(pg_sql);
    halozatkod->setMaxLength(31);
    okiratszam = new QLineEdit(pg_sql);
    okiratszam->setMaxLength(20);
    sg->addWidget(new QLabel(QStringLiteral("Partnerkód: "), pg_sql), 0, 0);
    sg->addWidget(partnerkod, 0, 1);
    sg->addWidget(new QLabel(QStringLiteral("Hálózatkód: "), pg_sql), 1, 0);
    sg->addWidget(halozatkod, 1, 1);
    sg->addWidget(new QLabel(QStringLiteral("Okiratszám: "), pg_sql), 2, 0);
    sg->addWidget(okiratszam, 2, 1);
    auto* hint = new QLabel(QStringLiteral("SQL leválogatási lehetőség. Az esetleges vezető nullákról vagy szóközökről "
                                           "gondoskodni kell a beírásnál!"),
                            pg_sql);
    hint->setWordWrap(true);
    sg->addWidget(hint, 3, 0, 1, 2);
    sg->setRowStretch(4, 1);
    sg->setColumnStretch(1, 1);
    // editingFinished comes on Enter and on leaving the field, so the ticks follow a finished
    // pattern and not each keystroke.
    for (QLineEdit* e : {partnerkod, halozatkod, okiratszam})
        connect(e, &QLineEdit::editingFinished, this, &qev_xmladatcsere2::sync_patterns);
    auto* pg_tabla = new QWidget;
    auto* tl = new QVBoxLayout(pg_tabla);
    tabla = new QTableWidget(pg_tabla);
    tabla->setColumnCount(static_cast<int>(grid_fields.size()));
    QStringList captions;
    // Each name in grid_fields has to be one that selection_field_named knows, since the caption
    // is read directly from its answer.
    for (const QString& f : grid_fields)
        captions.append(QString::fromUtf8(selection_field_named(f)->caption));
    tabla->setHorizontalHeaderLabels(captions);
    tabla->horizontalHeader()->setFixedHeight(20);
    // The user cannot drag the column widths; fill_grid fits them to the contents at each filling.
    tabla->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tabla->verticalHeader()->setDefaultSectionSize(22);
    tabla->verticalHeader()->hide();
    tabla->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabla->setSelectionMode(QAbstractItemView::SingleSelection);
    // The header owns this object, so the pointer is not kept.
    new header_clicks(tabla->horizontalHeader(), [this](int c, int b, int s) { header_mousedown(c, b, s); });
    // itemChanged also comes for changes made by code. filling_ keeps fill_grid from writing its
    // own settings back into the selection, and other columns than the tick are ignored.
    connect(tabla, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_ || item->column() != 0)
            return;
        // The grid row is not the place in the selection once an order is in force. The tick item
        // carries the stored index, e.g. 7 for a row that is shown first.
        const int stored = item->data(Qt::UserRole).toInt();
        selection_.set_tick(stored, item->checkState() == Qt::Checked);
        // Changing the background emits itemChanged once more from inside this handler. The nested
        // call stores the same tick and sets the same colour, which Qt does not report as a
        // change, so it ends there.
        item->setBackground(item->checkState() == Qt::Checked ? QColor(0, 255, 0) : QColor(Qt::white));
    });
    // The grid row is translated through ordered() into a stored index, so the current row
    // survives a new order. A row of -1, sent when the table has no current cell, is ignored.
    connect(tabla, &QTableWidget::currentCellChanged, this, [this](int r) {
        if (!filling_ && r >= 0 && r < selection_.ordered().size())
            selection_.set_current(selection_.ordered()[r]);
    });
    lb_tabla_sorrend = new QLabel(QStringLiteral("Sorrend:"), pg_tabla);
    tl->addWidget(tabla, 1);
    tl->addWidget(lb_tabla_sorrend);
    pgf_feltetel->addTab(pg_sql, QStringLiteral("SQL"));
    pgf_feltetel->addTab(pg_tabla, QStringLiteral("Táblázat"));
    fl->addWidget(pgf_feltetel, 1);
    // The radio button brings its tab to the front, but a tab picked by hand leaves the radio
    // buttons as they are. request() takes the filter kind from rb_tabla.
    connect(rb_sql, &QRadioButton::clicked, this, [this] { pgf_feltetel->setCurrentIndex(0); });
    connect(rb_tabla, &QRadioButton::clicked, this, [this] { pgf_feltetel->setCurrentIndex(1); });

    auto* upper = new QHBoxLayout;
    upper->addLayout(top, 3);
    upper->addWidget(cont_bekuldo, 2, Qt::AlignTop);
    auto* v = new QVBoxLayout(page);
    v->addLayout(upper);
    v->addWidget(filter, 1);

    // Connected only now because filling the combo boxes above already changes their index, and
    // apply_version uses widgets that did not exist at that point.
    connect(cl_xmlverzio, &QComboBox::currentIndexChanged, this, [this] { apply_version(); });
    // Runs also when apply_version moves the action. Actions after the first one ask for the
    // waiver of appeal; the reminder goes to the status bar only and does not hold up the export.
    connect(cl_xmlactiontype, &QComboBox::currentIndexChanged, this, [this] {
        apply_action();
        if (cl_xmlactiontype->currentIndex() > 0 && !cb_fellebbjog->isChecked())
            ui::status(QStringLiteral("Ilyen jellegű akció esetén nyilatkozni kell a fellebbezési jog lemondásáról!"), 2000, true);
    });
    connect(cb_fileper_size, &QCheckBox::toggled, sp_size, &QSpinBox::setEnabled);
    // The export_run is dropped here since export_xml has already shown its result; callers from
    // code can use the return value.
    connect(pb_export_xml, &QPushButton::clicked, this, [this] { export_xml(); });
    // The button stands on the import page, which therefore has to be built before this one.
    connect(pb_import_xml, &QPushButton::clicked, this, [this] { import_xml(); });
    return page;
}

QWidget* qev_xmladatcsere2::conversion_page()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pg_old"));
    auto* g = new QGridLayout(page);
    auto* kind = new QGroupBox(QStringLiteral("Qelmo2-adatbázis típusa"), page);
    kind->setObjectName(QStringLiteral("rb_qelmo2"));
    auto* kind_row = new QHBoxLayout(kind);
    rb_qelmo2_urh = new QRadioButton(QStringLiteral("URH-adatbázis"), kind);
    rb_qelmo2_mikro = new QRadioButton(QStringLiteral("Mikro adatbázis"), kind);
    kind_row->addWidget(rb_qelmo2_urh);
    kind_row->addWidget(rb_qelmo2_mikro);
    kind_row->addStretch();
    auto* kinds = new QButtonGroup(page);
    kinds->addButton(rb_qelmo2_urh, 1);
    kinds->addButton(rb_qelmo2_mikro, 2);
    rb_qelmo2_urh->setChecked(true);
    // Makes a named line edit with a length limit. The object name can differ from the member: the
    // three old_ fields are named without the prefix, while the members need it to stay apart from
    // the pattern fields of the export page.
    auto box = [&](const char* name, const QString& text, int length) {
        auto* e = new QLineEdit(text, page);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(length);
        return e;
    };
    qelmo2_urhdir = box("qelmo2_urhdir", oenv_.dir_path(oenv_.urhdir), 240);
    qelmo2_mikrodir = box("qelmo2_mikrodir", oenv_.dir_path(oenv_.mikrodir), 240);
    qev_datadir = box("qev_datadir", oenv_.dir_path(oenv_.qev_datadir), 240);
    const QString hint = QStringLiteral("SQL leválogatási lehetőség. Az esetleges vezető szóközökről ugye nem feledkeztél el?");
    old_partnerkod = box("partnerkod", QString(), 6);
    old_halozatkod = box("halozatkod", QString(), 6);
    old_okiratszam = box("okiratszam", QString(), 20);
    for (QLineEdit* e : {old_partnerkod, old_halozatkod, old_okiratszam})
        e->setStatusTip(hint), e->setToolTip(hint);
    partnerkod_new = box("partnerkod_new", oenv_.fh_ceg_partnerkod, 6);
    cb_calcul_txcsill = new QCheckBox(QStringLiteral("Összegzett adóági csillapítás /Txcsill=Padó-ERP/ kiszámítása"), page);
    cb_calcul_txcsill->setChecked(true);
    cb_elevecio_leneg = new QCheckBox(QStringLiteral("Qelmo2-adatbázisban az eleváció előjele lefele irány esetén negatív"), page);
    cb_elevecio_leneg->setChecked(true);
    cb_irkar_toronyerp = new QCheckBox(QStringLiteral("Antenna iránykarakterisztika generálás torony tábla ERP-i alapján"), page);
    cb_irkar_toronyerp->setStatusTip(QStringLiteral("Kikapcsolva: először Qelmo3 adatbázisban keres azonos nevű antenna és csak "
                                                    "akkor generál újat, ha nem talál"));
    pb_import_qelmo2 = new QPushButton(QStringLiteral("Qelmo2-adatok beolvasása"), page);
    pb_import_qelmo2->setObjectName(QStringLiteral("pb_import_qelmo2"));
    auto* lb_urh = new clickable_label(QStringLiteral("URH könyvtár: "), page);
    auto* lb_mikro = new clickable_label(QStringLiteral("Mikro könyvtár: "), page);
    auto* lb_data = new clickable_label(QStringLiteral("Qelmo3 adatok könyvtára: "), page);
    lb_qelmo2_urhdir = lb_urh;
    lb_qelmo2_mikrodir = lb_mikro;
    connect(lb_urh, &clickable_label::clicked, this,
            [this] { choose_old_dir(qelmo2_urhdir, lb_qelmo2_urhdir, QStringLiteral("URH adatok könyvtára")); });
    connect(lb_mikro, &clickable_label::clicked, this,
            [this] { choose_old_dir(qelmo2_mikrodir, lb_qelmo2_mikrodir, QStringLiteral("Mikro adatok könyvtára")); });
    connect(lb_data, &clickable_label::clicked, this, [this, lb_data] {
        // The last argument keeps the case of the chosen path as it is; choose_old_dir can also
        // turn a path to lower case.
        choose_old_dir(qev_datadir, lb_data, QStringLiteral("Qelmo3 adatbázis könyvtára"), QStringLiteral("Könyvtár választás"), false);
    });
    // Looks for a table that belongs in a URH directory as soon as the field is left. It is a hint
    // in the status bar, and the typed directory stays.
    connect(qelmo2_urhdir, &QLineEdit::editingFinished, this, [this] {
        check_old_dir(qelmo2_urhdir, QStringLiteral("urhall.dbf"), QStringLiteral("A megadott könyvtárban nincsenek URH állomás adatok!"));
    });
    connect(qelmo2_mikrodir, &QLineEdit::editingFinished, this, [this] {
        check_old_dir(qelmo2_mikrodir, QStringLiteral("mikroall.dbf"),
                      QStringLiteral("A megadott könyvtárban nincsenek mikro állomás adatok!"));
    });
    connect(kinds, &QButtonGroup::idClicked, this, [this] { apply_qelmo2_kind(); });
    connect(pb_import_qelmo2, &QPushButton::clicked, this, [this] { (void)import_qelmo2(); });  // the run says what it did

    g->addWidget(kind, 0, 0, 1, 4);
    g->addWidget(lb_urh, 1, 0);
    g->addWidget(qelmo2_urhdir, 1, 1, 1, 3);
    g->addWidget(lb_mikro, 2, 0);
    g->addWidget(qelmo2_mikrodir, 2, 1, 1, 3);
    g->addWidget(lb_data, 3, 0);
    g->addWidget(qev_datadir, 3, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Partnerkód: "), page), 4, 0);
    g->addWidget(old_partnerkod, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Hálózatkód: "), page), 5, 0);
    g->addWidget(old_halozatkod, 5, 1);
    g->addWidget(new QLabel(QStringLiteral("Okiratszám: "), page), 6, 0);
    g->addWidget(old_okiratszam, 6, 1);
    g->addWidget(new QLabel(QStringLiteral("Partnerkód : "), page), 4, 2, Qt::AlignRight);
    g->addWidget(partnerkod_new, 4, 3);
    g->addWidget(cb_calcul_txcsill, 7, 0, 1, 4);
    g->addWidget(cb_elevecio_leneg, 8, 0, 1, 4);
    g->addWidget(cb_irkar_toronyerp, 9, 0, 1, 4);
    g->addWidget(pb_import_qelmo2, 10, 0, 1, 2, Qt::AlignLeft);
    g->setColumnStretch(3, 1);
    g->setRowStretch(11, 1);
    // Setting the radio button from code does not emit idClicked, so the starting state is applied
    // by hand, after the widgets it switches have been made.
    apply_qelmo2_kind();
    return page;
}

// Just one of the two source directories can be edited at a time. cb_irkar_toronyerp is shown for
// the URH kind only; while hidden it keeps its tick, and conversion_request still reads it.
void qev_xmladatcsere2::apply_qelmo2_kind()
{
    const bool urh = rb_qelmo2_urh->isChecked();
    qelmo2_urhdir->setEnabled(urh);
    lb_qelmo2_urhdir->setEnabled(urh);
    qelmo2_mikrodir->setEnabled(!urh);
    lb_qelmo2_mikrodir->setEnabled(!urh);
    cb_irkar_toronyerp->setVisible(urh);
}

// Common to the three directory labels of the conversion page. Cancelling leaves the box as it
// was; a chosen directory gets a closing slash, so "c:/data" becomes "c:/data/" and a file name
// can simply be appended to it.
void qev_xmladatcsere2::choose_old_dir(QLineEdit* box, QLabel* label, const QString& title, const QString& accept, bool lower)
{
    QString chosen;
    {
        // The inner block ends with the dialog, so the label has its own colour back before the
        // result is handled.
        red_while_open red(label);
        QFileDialog d(this, title, box->text().trimmed());
        d.setFileMode(QFileDialog::Directory);
        d.setOption(QFileDialog::ShowDirsOnly);
        d.setLabelText(QFileDialog::Accept, accept);
        if (d.exec() == QDialog::Accepted)
            chosen = d.selectedFiles().value(0).trimmed();
    }
    if (lower)
        chosen = chosen.toLower();
    if (chosen.isEmpty())
        return;
    if (!chosen.endsWith(QLatin1Char('/')) && !chosen.endsWith(QLatin1Char('\\')))
        chosen += QLatin1Char('/');
    box->setText(chosen);
}

// Completes the typed directory with a closing slash and reports in the status bar when the table
// is not there. An empty field passes without a word.
void qev_xmladatcsere2::check_old_dir(QLineEdit* box, const QString& table, const QString& missing)
{
    QString dir = box->text().trimmed();
    if (dir.isEmpty())
        return;
    // The assignment inside the call updates dir as well, so the test below works with the same
    // path that the box now shows.
    if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        box->setText(dir += QLatin1Char('/'));
    // Both spellings are tried because a file system may tell case apart: urhall.dbf and
    // URHALL.DBF are found there, a mixed spelling is not.
    if (!QFileInfo::exists(dir + table) && !QFileInfo::exists(dir + table.toUpper()))
        ui::status(missing, 2000, true);
}

// Takes a copy of the page's settings at this moment. The texts go on as typed, with leading
// blanks, which may be part of a code.
qelmo2_request qev_xmladatcsere2::conversion_request() const
{
    qelmo2_request r;
    // 1 is the URH database and 2 the mikro database, the same numbers as the ids in the button
    // group.
    r.rb_qelmo2 = rb_qelmo2_mikro->isChecked() ? 2 : 1;
    r.qelmo2_urhdir = qelmo2_urhdir->text();
    r.qelmo2_mikrodir = qelmo2_mikrodir->text();
    r.qev_datadir = qev_datadir->text();
    r.partnerkod = old_partnerkod->text();
    r.halozatkod = old_halozatkod->text();
    r.okiratszam = old_okiratszam->text();
    r.partnerkod_new = partnerkod_new->text();
    r.cb_calcul_txcsill = cb_calcul_txcsill->isChecked();
    r.cb_elevecio_leneg = cb_elevecio_leneg->isChecked();
    r.cb_irkar_toronyerp = cb_irkar_toronyerp->isChecked();
    r.env = oenv_;
    r.worker = worker_;
    return r;
}

// Starts the conversion from the page's settings, puts the focus on the directory field the run
// points to, and reports the outcome. run.ok and run.stored are separate: the report appears only
// when ok is set, and stored then decides whether it gives the counts or says that the database
// kept its earlier state.
qelmo2_run qev_xmladatcsere2::import_qelmo2()
{
    const qelmo2_run run = ctrl_import_qelmo2(conversion_request());
    switch (run.focus_to) {
    case qelmo2_run::focus::qev_datadir:
        qev_datadir->setFocus();
        break;
    case qelmo2_run::focus::qelmo2_urhdir:
        qelmo2_urhdir->setFocus();
        break;
    case qelmo2_run::focus::qelmo2_mikrodir:
        qelmo2_mikrodir->setFocus();
        break;
    case qelmo2_run::focus::none:
        break;
    }
    if (run.ok) {
        // Each arg call fills the lowest numbered place still open, so the order networks,
        // stations, links matters: 12, 40 and 25 give "12 hálózat, 40 állomás, 25 állomás
        // kapcsolat".
        const QString text = run.stored ? QStringLiteral("A konvertálás elkészült: %1 hálózat, %2 állomás, %3 állomás kapcsolat került az "
                                                         "adatbázisba.")
                                              .arg(run.networks)
                                              .arg(run.stations)
                                              .arg(run.links)
                                        : QStringLiteral("A konvertálás nem fejeződött be, az adatbázis a futás előtti állapotában maradt.");
        const QString log = log_line(run.log_path);
        ui::message(text + (log.isEmpty() ? QString() : crlf + log), run.stored ? ui::msg_info : ui::msg_warning,
                    run.stored ? QStringLiteral("Információ") : QStringLiteral("Figyelem"));
    }
    return run;
}

bool qev_xmladatcsere2::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the text box from also selecting the word under the double click.
    // append_files itself checks whether the box is enabled.
    if (watched == xmlfile_multi->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        append_files();
        return true;
    }
    // Leaving a list that is not empty names its first problem; the text stays as typed.
    if (watched == xmlfile_multi && event->type() == QEvent::FocusOut && !xmlfile_multi->toPlainText().trimmed().isEmpty()) {
        // The text box separates its lines by single line feeds, while the list is checked in its
        // CR LF form, so the ends are converted first. Even with visible text the list can count
        // as empty, and that case gets its own warning.
        const QString problem = file_list_problem(xmlfile_multi->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
        if (problem == msg_empty_file_list)
            ui::message(problem, ui::msg_warning, QStringLiteral("Paraméter probléma"));
        else if (!problem.isEmpty())
            ui::message(problem, ui::msg_stop);
    }
    return QWidget::eventFilter(watched, event);
}

// Rebuilds the whole grid from the selection: rows, colours, current cell, header colours and
// order line. Call it after a change of ticks or order, since the grid does not follow selection_
// by itself.
void qev_xmladatcsere2::fill_grid()
{
    // Filling the table emits itemChanged and currentCellChanged. Without this flag their handlers
    // would write half-built states back, for example replace the current row before it has been
    // looked up below. There must be no return before the flag is cleared at the end.
    filling_ = true;
    // Each element is a stored index at its place on the screen. With the order 2, 0, 1 the first
    // grid row shows stored row 2.
    const QList<int> order = selection_.ordered();
    tabla->setRowCount(static_cast<int>(order.size()));
    int current_row = -1;
    for (int r = 0; r < order.size(); ++r) {
        const selection_row& row = selection_.rows()[order[r]];
        // Rows with a qorappid above 0 get this colour in columns 1 to 8; the later columns stay
        // white.
        const QColor coded = row.qorappid > 0 ? QColor(128, 255, 255) : QColor(Qt::white);
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        tick->setCheckState(row.recsel ? Qt::Checked : Qt::Unchecked);
        // The link from the grid row back to the stored row, read by the itemChanged handler when
        // the user ticks the box.
        tick->setData(Qt::UserRole, order[r]);
        tick->setBackground(row.recsel ? QColor(0, 255, 0) : QColor(Qt::white));
        tabla->setItem(r, 0, tick);
        for (int c = 1; c < grid_fields.size(); ++c) {
            auto* item = new QTableWidgetItem(cell_text(row, c));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setBackground(c <= 8 ? coded : QColor(Qt::white));
            tabla->setItem(r, c, item);
        }
        if (order[r] == selection_.current())
            current_row = r;
    }
    tabla->resizeColumnsToContents();
    // The current column is kept across refills. At the first filling there is none, and column 1
    // is taken so that the cell is not the tick.
    if (current_row >= 0)
        tabla->setCurrentCell(current_row, tabla->currentColumn() < 0 ? 1 : tabla->currentColumn());
    // The headers of the order's columns in their own colour, and the order's captions.
    for (int c = 0; c < grid_fields.size(); ++c) {
        // A column counts as active when its field is a part of the key, whatever the width or
        // place of that part.
        const bool active = std::any_of(selection_.key().begin(), selection_.key().end(),
                                        [&](const key_part& p) { return p.field == grid_fields[c]; });
        tabla->horizontalHeaderItem(c)->setBackground(active ? header_active : header_normal);
    }
    lb_tabla_sorrend->setText(QStringLiteral("Sorrend: ") + selection_.label());
    filling_ = false;
}

// The selection decides what a click means; this function shows its notices, then its status text,
// and redraws. The redraw comes even when the order stayed the same, so the grid and the header
// colours match the selection in either case. A column outside the list is passed on as an empty
// field name.
void qev_xmladatcsere2::header_mousedown(int column, int button, int shift)
{
    const auto answer = selection_.header_mousedown(grid_fields.value(column), button, shift);
    for (const notice& n : answer.notices)
        ui::message(n.text, n.warning ? ui::msg_warning : ui::msg_info, n.title);
    if (!answer.status.isEmpty())
        ui::status(answer.status, 2000, answer.bell);
    fill_grid();
}

// Cleans the three pattern fields, lets the selection set its ticks by them and redraws the grid.
// It runs when a pattern field is finished and once from the constructor for patterns given at
// opening.
void qev_xmladatcsere2::sync_patterns()
{
    for (QLineEdit* e : {partnerkod, halozatkod, okiratszam}) {
        QString t = e->text();
        // Only trailing blanks go, since a leading blank may be part of a code: " 12  " becomes "
        // 12". Setting the text does not emit editingFinished, so the function is not entered
        // again.
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        e->setText(t);
    }
    ui::status(selection_.sync_patterns(partnerkod->text(), halozatkod->text(), okiratszam->text()), 2000, true);
    if (tabla)
        fill_grid();
}

// In list mode the export is switched off together with the single file name, because that name is
// the export's target.
void qev_xmladatcsere2::apply_input_mode()
{
    const bool single = rb_single->isChecked();
    xmlfile->setEnabled(single);
    xmlfile_multi->setEnabled(!single);
    lb_xmlfile_multi->setEnabled(!single);
    pb_export_xml->setEnabled(single);
}

void qev_xmladatcsere2::apply_version()
{
    // From here on versions count from 1 as in the request: the second entry is version 2 and not
    // recent, the third is version 3 and recent.
    const int index = cl_xmlverzio->currentIndex() + 1;
    const bool recent = index >= 3;
    // The versions 1 and 2 write full applications only: a hidden request action would be
    // written as the action of a full application.
    const int row = action_row_for_version(index, cl_xmlactiontype->currentIndex() + 1);
    // Moving the index emits currentIndexChanged, which runs apply_action, so the sender box
    // follows without a call here. The test avoids touching the box when the action may stay.
    if (row != cl_xmlactiontype->currentIndex() + 1)
        cl_xmlactiontype->setCurrentIndex(row - 1);
    cl_xmlactiontype->setVisible(recent);
    lb_xmlactiontype->setVisible(recent);
    cb_fellebbjog->setVisible(recent);
    cb_mikrohalperlink->setEnabled(recent);
}

// The combo box counts from 0 and sender_box_shown from 1. With no other condition here, the
// sender box depends on the action alone.
void qev_xmladatcsere2::apply_action() { cont_bekuldo->setVisible(sender_box_shown(cl_xmlactiontype->currentIndex() + 1)); }

// Asks the partner picklist for the sending company and reads its row from the registry. Picking
// nothing changes nothing, unlike in choose_contact, where it empties the contact.
void qev_xmladatcsere2::choose_company()
{
    registry_session session(QStringLiteral("xs"));
    if (!session.open(oenv_))
        return;
    const auto answer =
        shell::form_registry::instance().call(QStringLiteral("qev_select_partner"), this, {session.db().path()});
    // A missing answer is turned into -1, so it falls under the same test as an id below 1.
    const qint64 chosen = answer ? answer->toLongLong() : -1;
    if (chosen >= 1) {
        // An unreadable company leaves the sender as it was.
        const auto company = read_sender_row(session, QStringLiteral("partner"), QStringLiteral("partnerid"), chosen);
        if (!company) {
            ui::message(company.error(), ui::msg_warning, QStringLiteral("Figyelem"));
            return;
        }
        obekuldo_ceg_ = *company;
        bekuldo_cegnev->setText(obekuldo_ceg_.value(QStringLiteral("nev")).toString());
        // A contact belongs to one company. If the contact has partnerid 12 and company 15 is
        // picked, the contact is emptied; picking 12 again keeps it. The comparison needs the new
        // company row, so it follows the assignment above.
        if (obekuldo_dolgozo_.value(QStringLiteral("partnerid")).toLongLong() > 0 &&
            obekuldo_dolgozo_.value(QStringLiteral("partnerid")) != obekuldo_ceg_.value(QStringLiteral("partnerid"))) {
            obekuldo_dolgozo_ = session.blank(QStringLiteral("partnerdolgozo"));
            bekuldo_dolgozo->clear();
        }
    }
    session.close();
}

// Offers the contacts of the chosen company, so a company is required first. Reading errors and an
// empty list leave the present contact alone, while leaving the list without a choice replaces it
// by a blank row.
void qev_xmladatcsere2::choose_contact()
{
    const qint64 company = obekuldo_ceg_.value(QStringLiteral("partnerid")).toLongLong();
    if (company < 1) {
        ui::message(QStringLiteral("Előbb ki kell választani a beküldő céget, és csak utána következhet az ügyintéző!"),
                    ui::msg_warning, QStringLiteral("Információ"));
        return;
    }
    registry_session session(QStringLiteral("xs"));
    if (!session.open(oenv_))
        return;
    // An unreadable contact table says so; the contact keeps its value.
    const auto choice = read_contact_choice(session.db(), company);
    if (!choice) {
        ui::message(choice.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return;
    }
    // Without any contact in the registry nothing further happens.
    if (!choice->registry_has_contacts)
        return;
    const QList<registry::employee_row>& apartdolgsel = choice->apartdolgsel;
    if (apartdolgsel.isEmpty()) {
        // The contact keeps its value.
        ui::message(QStringLiteral("Nincs a beküldő céghez rögzítve dolgozó, nincs miből választani."));
        return;
    }
    // The answer counts from 1, and 0 means that nothing was picked; row 3 is therefore element 2
    // of the list.
    int row = 0;
    // A chooser that has been set takes the place of the dialog and gets the same list. Its answer
    // follows the same counting and passes the same range test below.
    if (contact_chooser_) {
        row = contact_chooser_(apartdolgsel);
    } else {
        picklists::qev_partnerdolgozo_valasztolista list(apartdolgsel, this);
        list.exec();
        row = list.answer();
    }
    if (row > 0 && row <= apartdolgsel.size()) {
        const auto chosen = read_sender_row(session, QStringLiteral("partnerdolgozo"), QStringLiteral("dolgozoid"),
                                            apartdolgsel[row - 1].dolgozoid);
        if (!chosen) {
            ui::message(chosen.error(), ui::msg_warning, QStringLiteral("Figyelem"));
            return;
        }
        obekuldo_dolgozo_ = *chosen;
    } else {
        obekuldo_dolgozo_ = session.blank(QStringLiteral("partnerdolgozo"));
        ui::status(QStringLiteral("Nem történt választás!"), 2000, true);
    }
    // Both branches meet here, so the field shows the name from whichever row has just been
    // stored.
    bekuldo_dolgozo->setText(obekuldo_dolgozo_.value(QStringLiteral("nev")).toString());
    session.close();
}

// The contact goes together with the company it belongs to. Zero ids are enough for request() to
// leave both out and for choose_contact to ask for a company first; the other fields of the rows
// keep their old values.
void qev_xmladatcsere2::clear_company()
{
    obekuldo_ceg_.insert(QStringLiteral("partnerid"), 0);
    obekuldo_dolgozo_.insert(QStringLiteral("partnerid"), 0);
    obekuldo_dolgozo_.insert(QStringLiteral("dolgozoid"), 0);
    bekuldo_cegnev->clear();
    bekuldo_dolgozo->clear();
}

// Collects the export page, the file name from the import page and the sender into one request. It
// changes nothing in the window and checks nothing; the patterns and the ticks are both passed on,
// with wi_szurojelleg telling which of them was chosen.
export_request qev_xmladatcsere2::request() const
{
    export_request r;
    r.settings.wi_xmlverzio = cl_xmlverzio->currentIndex() + 1;
    r.settings.wi_xmlactiontype = action_codes().value(cl_xmlactiontype->currentIndex());
    r.settings.wi_fellebbjog = cb_fellebbjog->isChecked();
    r.settings.wi_csatvaltkolt = cb_csatvaltkolt->isChecked();
    r.settings.cb_veznulvag_sitekod = cb_veznulvag_sitekod->isChecked();
    r.settings.cb_veznulvag_ellensitekod = cb_veznulvag_ellensitekod->isChecked();
    // A row is passed on only with a real id, so a blank or cleared sender leaves the setting at
    // its default. Company and contact are tested separately.
    if (obekuldo_ceg_.value(QStringLiteral("partnerid")).toLongLong() > 0)
        r.settings.obekuldo_ceg = obekuldo_ceg_;
    if (obekuldo_dolgozo_.value(QStringLiteral("dolgozoid")).toLongLong() > 0)
        r.settings.obekuldo_dolgozo = obekuldo_dolgozo_;
    r.settings.levelszam = levelszam->text();
    r.wi_szurojelleg = rb_tabla->isChecked() ? 2 : 1;
    r.wi_partnerkod = partnerkod->text();
    r.wi_halozatkod = halozatkod->text();
    r.wi_okiratszam = okiratszam->text();
    // Networks are named by their halozatid and not by their place in the grid, so the order in
    // force has no influence on the result.
    for (const selection_row& row : selection_.rows())
        if (row.recsel)
            r.ticked.insert(row.halozatid);
    r.wi_mikrohalperlink = cb_mikrohalperlink->isChecked();
    r.cb_fileper_halo = cb_fileper_halo->isChecked();
    r.cb_fileper_size = cb_fileper_size->isChecked();
    r.sp_size = sp_size->value();
    r.xmlfile = xmlfile->text();
    r.tmpdir = oenv_.dir_path(oenv_.tmpdir);
    return r;
}

// Exports the chosen networks and shows the outcome. The steps keep an order: the question about
// replacing a file comes before the registry is opened, and a refusal returns an empty run without
// any further message.
export_run qev_xmladatcsere2::export_xml()
{
    export_request r = request();
    // The directory typed on the import page is set in a copy, so it counts for this run only. An
    // empty field leaves the configured directory in force.
    shell::radiokornyezet env = oenv_;
    QString dir = qevurhdir->text().trimmed();
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    if (!dir.isEmpty())
        env.qev_datadir = dir;
    export_run run;
    // The file the run starts with is the one named (".xml" added); the further files of a
    // split export take names that are free.
    QString first = r.xmlfile.trimmed();
    // Only the name for the question is completed here, r.xmlfile stays as typed: "out" is asked
    // about as "out.xml", "OUT.XML" as it is. A path without a file name, such as one that ends in
    // a slash, gets no extension.
    if (!QFileInfo(first).fileName().isEmpty() && !first.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        first += QStringLiteral(".xml");
    if (!ui::may_replace({first}))
        return run;
    registry_session session(QStringLiteral("xe"));
    if (!session.open(env)) {
        // A registry that does not open also yields a run, so the boxes, the status text and the
        // bell are handled below in the same way for both outcomes.
        run = registry_not_opened(r);
    } else {
        run = ctrl_export_xmlfile(session.db(), r);
        session.close();
    }
    for (const notice& n : run.boxes)
        ui::message(n.text, n.warning ? ui::msg_warning : ui::msg_info, n.title);
    // A run that stopped says so until the user goes on.
    if (!run.status.isEmpty())
        ui::status(run.status, run.ok ? 2000 : 0, run.bell);
    if (run.ok)
        ui::tell_written(QStringLiteral("Az XML kiírás"), run.files, log_line(run.log_path));
    fill_grid();
    return run;
}

// Imports the single file or the list, depending on the radio buttons, into the typed registry
// directory. The report names the files that were taken in even when the run did not finish, so
// the user can see how far it got.
import_run qev_xmladatcsere2::import_xml()
{
    import_request r;
    r.rb_xmlfile_multiinput = rb_multi->isChecked() ? 2 : 1;
    r.xmlfile = xmlfile->text();
    // The first step turns line feeds into CR LF, the second repairs lines that already had a CR:
    // CR LF becomes CR CR LF and then CR LF again. Without it a stray CR would stay at the end of
    // a file name.
    r.xmlfile_multi = xmlfile_multi->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")).replace(QStringLiteral("\r\r\n"), QStringLiteral("\r\n"));
    r.qevurhdir = qevurhdir->text();
    r.cb_tizedesvesszo = cb_tizedesvesszo->isChecked();
    r.env = oenv_;
    r.worker = worker_;
    const import_run run = ctrl_import_xmlfile(r);
    // The run hands back its own value for the decimal comma setting, and the check box is made to
    // show it.
    cb_tizedesvesszo->setChecked(run.cb_tizedesvesszo);
    // What was read, and into which registry.
    const QString into = QDir::toNativeSeparators(QDir::cleanPath(r.qevurhdir.trimmed().isEmpty() ? oenv_.qev_datadir : r.qevurhdir.trimmed()));
    QStringList read;
    for (const QString& f : run.imported)
        read.append(QDir::toNativeSeparators(QFileInfo(f).absoluteFilePath()));
    QString text = run.ok ? QStringLiteral("Az XML beolvasás elkészült.") : QStringLiteral("Az XML beolvasás nem fejeződött be.");
    text += crlf + (read.isEmpty() ? QStringLiteral("Egyetlen állomány adatai sem kerültek az adatbázisba.")
                                   : QStringLiteral("Az adatbázisba (%1) beolvasott állományok:").arg(into) + crlf + read.join(crlf));
    if (const QString log = log_line(run.log_path); !log.isEmpty())
        text += crlf + log;
    ui::message(text, run.ok ? ui::msg_info : ui::msg_warning, run.ok ? QStringLiteral("Információ") : QStringLiteral("Figyelem"));
    return run;
}

// A cancelled dialog gives an empty name and leaves the field unchanged. The inner block ends the
// red label as soon as the dialog has closed.
void qev_xmladatcsere2::choose_xmlfile()
{
    QString chosen;
    {
        red_while_open red(lb_xmlfile);
        chosen = ui::choose_file(this, {QStringLiteral("xml"), QStringLiteral("XML file:"), QStringLiteral("Select"),
                                        QStringLiteral("QOR XML file kiválasztása")});
    }
    if (!chosen.trimmed().isEmpty())
        xmlfile->setText(chosen.trimmed());
}

void qev_xmladatcsere2::choose_qevurhdir()
{
    QString chosen;
    {
        red_while_open red(lb_qevurhdir);
        QFileDialog d(this, QStringLiteral("Qelmo3 adatbázis könyvtára"), qevurhdir->text().trimmed());
        d.setFileMode(QFileDialog::Directory);
        d.setOption(QFileDialog::ShowDirsOnly);
        d.setLabelText(QFileDialog::Accept, QStringLiteral("Könyvtár választás"));
        if (d.exec() == QDialog::Accepted)
            chosen = d.selectedFiles().value(0).trimmed();
    }
    if (chosen.isEmpty())
        return;
    // The closing slash is added only where neither kind of slash is there yet, so picking a
    // drive's root does not double it.
    if (!chosen.endsWith(QLatin1Char('/')) && !chosen.endsWith(QLatin1Char('\\')))
        chosen += QLatin1Char('/');
    qevurhdir->setText(chosen);
}

// Adds files to the end of the list and keeps what is there. The enabled test matters for the
// double click, which arrives through the event filter and not through the label.
void qev_xmladatcsere2::append_files()
{
    if (!xmlfile_multi->isEnabled())
        return;
    QString chosen;
    {
        red_while_open red(lb_xmlfile_multi);
        chosen = getfiles(this, QStringLiteral("*.xml"));
    }
    if (chosen.isEmpty()) {
        ui::status(QStringLiteral("Nem történt hozzáfűzés."), 2000, true);
        return;
    }
    // insertPlainText writes at the cursor, so the cursor is moved first; otherwise the new names
    // could land in the middle of a line.
    xmlfile_multi->moveCursor(QTextCursor::End);
    // The box holds its lines by line feeds; the list is read by CR LF.
    xmlfile_multi->insertPlainText(QString(chosen).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) + QStringLiteral("\n"));
}

// Has to run before other parts can open these two forms by name through the form registry.
void register_exchange_forms()
{
    shell::form_registry::instance().add(QStringLiteral("qev_xmladatcsere2"), [](QWidget* parent, const QVariantList& args) {
        auto* w = new qev_xmladatcsere2(parent, args);
        // The window owns itself from here: closing it deletes it, and no pointer to it is kept.
        w->setAttribute(Qt::WA_DeleteOnClose);
        if (!w->opened()) {
            // A window that did not open has no pages and is never shown, so no closing would
            // delete it. The reason has already been told during construction where the selection
            // failed.
            w->deleteLater();
            return;
        }
        ui::show_form(w);
    });
    // The read-only view of a run's log: (temporary directory, the log's file name, the
    // message when there is none).
    shell::form_registry::instance().add(QStringLiteral("event_log_view"), [](QWidget* parent, const QVariantList& args) {
        show_event_log(args.value(0).toString(), args.value(1).toString(), args.value(2).toString(), parent);
    });
}

}  // namespace qaltin::station::exchange
