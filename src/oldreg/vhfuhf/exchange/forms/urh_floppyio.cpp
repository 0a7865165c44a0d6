/*
 * Runs the floppy exchange from one window: import of the exchange files, export of a partner's
 * licences, and emptying of the tables. The constructor loads the environment and worker, fills
 * the boxes with starting values and ties three buttons to three methods. Each method reads the
 * boxes when clicked, builds its request and calls the matching run, whose result is dropped
 * because the run reports to the user itself. The partner, network and document boxes act on the
 * export alone. At the end the two exchange windows are entered in the form registry with the
 * functions that create them.
 */
#include "oldreg/vhfuhf/exchange/forms/urh_floppyio.h"

#include "oldreg/vhfuhf/exchange/floppy_run.h"
#include "oldreg/vhfuhf/exchange/forms/dat_cpconvert_form.h"
#include "shell/app_context.h"
#include "shell/form_registry.h"

#include "platform/text/text.h"
#include "platform/ui/form_host.h"

#include <QCheckBox>
#include <QDir>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qaltin::oldreg {

namespace {

// The VHF/UHF directory of the running program, else the setup's.
QString default_urhdir(const shell::radiokornyezet& env)
{
    // Both tests are needed: there may be no current context, or one without paths, and in either
    // case the setup's directory is used.
    if (const shell::app_context* ctx = shell::app_context::current(); ctx && ctx->paths)
        return QDir::toNativeSeparators(ctx->paths->resolve(ctx->paths->path_urhdir));
    return QDir::toNativeSeparators(env.dir_path(env.urhdir));
}

QString with_closing_separator(const QString& dir)
{
    const QString d = QDir::toNativeSeparators(dir);
    return d.endsWith(QDir::separator()) ? d : d + QDir::separator();
}

// The length caps both typed text and text set by the program, so a longer constructor argument is
// cut to fit.
QLineEdit* code_box(const char* name, int length, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(length);
    // Codes are stored with leading blanks: a fixed-pitch font shows them.
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return box;
}

}  // namespace

urh_floppyio::urh_floppyio(const QVariantList& args, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("urh_floppyio"));
    setWindowTitle(QStringLiteral("Soros URH adatok feldolgozása"));
    // Without the close box the window is left through the exit button or Esc; the registration
    // below asks form_place for the same.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    // Has to come before the directory boxes are made, since their starting texts are read from
    // env_. The same env_ and worker_ are later handed to the runs.
    shell::load_form_environment(env_, worker_);

    auto* lb_datdir = new picker_label(QStringLiteral("QOR adatok (*.dat) könyvtára : "), this);
    lb_datdir->setObjectName(QStringLiteral("lb_datdir"));
    // The exchange directory starts at the program's start directory.
    get_datdir_ = directory_box(QStringLiteral("get_datdir"), with_closing_separator(env_.start_dir.isEmpty() ? QDir::currentPath() : env_.start_dir), this);
    auto* lb_urhdir = new picker_label(QStringLiteral("Saját adatok könyvtára : "), this);
    lb_urhdir->setObjectName(QStringLiteral("lb_urhdir"));
    get_urhdir_ = directory_box(QStringLiteral("get_urhdir"), with_closing_separator(default_urhdir(env_)), this);
    // Both labels share one picker, and each passes it the text of its own box as the starting
    // directory.
    connect_picker(lb_datdir, get_datdir_, &picker);
    connect_picker(lb_urhdir, get_urhdir_, &picker);

    const QString cp_tip = QStringLiteral("Kódlap konvertálás engedélyezése");
    cb_ccppc852win_ = new QCheckBox(QStringLiteral("PC852->WIN kódkonvertálás "), this);
    cb_ccppc852win_->setObjectName(QStringLiteral("cb_ccppc852win"));
    cb_ccpwinpc852_ = new QCheckBox(QStringLiteral("WIN->PC852 kódkonvertálás "), this);
    cb_ccpwinpc852_->setObjectName(QStringLiteral("cb_ccpwinpc852"));
    for (QCheckBox* c : {cb_ccppc852win_, cb_ccpwinpc852_}) {
        c->setChecked(true);
        c->setToolTip(cp_tip);
        c->setStatusTip(cp_tip);
    }

    get_pktol_ = code_box("get_pktol", 4, this);
    get_hktol_ = code_box("get_hktol", 6, this);
    get_esztol_ = code_box("get_esztol", 14, this);
    auto* label1 = new QLabel(QStringLiteral("SQL leválogatási lehetőség. Az esetleges vezető szóközökről ugye nem feledkeztél el?"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setWordWrap(true);
    cb_subdir_ = new QCheckBox(QStringLiteral("Alkönyvtárok létrehozása külön hálózatoknak"), this);
    cb_subdir_->setObjectName(QStringLiteral("cb_subdir"));
    cb_subdir_->setStatusTip(QStringLiteral("A megadott QOR könyvtárba külön alkönyvtárokat generál a hálózatok részére."));
    cb_subdir_->setToolTip(QStringLiteral("Alkönyvtár a *.dat file-ok részére."));

    auto* pb_input = new QPushButton(QStringLiteral("QOR adatok beolvasása"), this);
    pb_input->setObjectName(QStringLiteral("pb_input"));
    pb_input->setStatusTip(QStringLiteral("Soros URH *.dat állományok beolvasása saját adatbázisba. "));
    auto* pb_output = new QPushButton(QStringLiteral("QOR adatok kiírása"), this);
    pb_output->setObjectName(QStringLiteral("pb_output"));
    pb_output->setStatusTip(QStringLiteral("Saját URH adatainkról soros *.dat állományok készítése."));
    auto* pb_delall = new QPushButton(QStringLiteral("Meglévő adatok törlése"), this);
    pb_delall->setObjectName(QStringLiteral("pb_delall"));
    QPushButton* pb_esc = exit_button(this);
    pb_esc->setObjectName(QStringLiteral("pb_esc"));
    for (QPushButton* b : {pb_input, pb_output, pb_delall})
        b->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lb_datdir, 0, 0);
    grid->addWidget(get_datdir_, 0, 1, 1, 3);
    grid->addWidget(lb_urhdir, 1, 0);
    grid->addWidget(get_urhdir_, 1, 1, 1, 3);
    grid->addWidget(cb_ccppc852win_, 2, 0, 1, 2);
    grid->addWidget(cb_ccpwinpc852_, 2, 2, 1, 2);
    auto* selection = new QGroupBox(this);
    auto* sel = new QGridLayout(selection);
    sel->addWidget(new QLabel(QStringLiteral("Partnerkód : "), selection), 0, 0);
    sel->addWidget(get_pktol_, 0, 1);
    sel->addWidget(new QLabel(QStringLiteral("Hálózatkód : "), selection), 1, 0);
    sel->addWidget(get_hktol_, 1, 1);
    sel->addWidget(new QLabel(QStringLiteral("Okiratszám : "), selection), 2, 0);
    sel->addWidget(get_esztol_, 2, 1);
    sel->addWidget(label1, 0, 2, 3, 1);
    sel->setColumnStretch(2, 1);
    grid->addWidget(selection, 3, 0, 1, 4);
    grid->addWidget(cb_subdir_, 4, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pb_input);
    buttons->addWidget(pb_output);
    buttons->addWidget(pb_delall);
    buttons->addStretch(1);
    buttons->addWidget(pb_esc);
    grid->addLayout(buttons, 5, 0, 1, 4);
    grid->setColumnStretch(1, 1);

    // The arguments are optional and go by position: partner code, network code, document number.
    // Each is tested by itself, so a caller may give only the first ones; boxes without an
    // argument stay empty, and an empty network or document pattern lets everything through.
    if (!args.isEmpty())
        get_pktol_->setText(args.value(0).toString());
    if (args.size() > 1)
        get_hktol_->setText(args.value(1).toString());
    // The star turns the document number into a prefix pattern: "AB12  " becomes "AB12*" and also
    // matches "AB123". The blanks go first, as the star would otherwise follow them and the
    // pattern would ask for them inside the value. An empty argument gives "*", which matches
    // every document. A number that already fills the 14 characters loses the star to the length
    // limit and matches only as a whole.
    if (args.size() > 2)
        get_esztol_->setText(text::rtrim(args.value(2).toString()) + u'*');

    connect(pb_input, &QPushButton::clicked, this, &urh_floppyio::import_files);
    connect(pb_output, &QPushButton::clicked, this, &urh_floppyio::export_files);
    connect(pb_delall, &QPushButton::clicked, this, &urh_floppyio::delete_all);
}

// The request's date form is not set here, so the import runs with the default one.
void urh_floppyio::import_files()
{
    floppy_import_request r;
    r.datdir = get_datdir_->text();
    r.urhdir = get_urhdir_->text();
    r.from_852 = cb_ccppc852win_->isChecked();
    (void)floppy_import(r, env_, worker_);  // says itself what it did
}

void urh_floppyio::export_files()
{
    floppy_export_request r;
    // Only trailing blanks are cut from the three codes. Leading ones belong to the stored value
    // and count in the patterns: a network typed without its leading blanks does not match the
    // stored code. The partner code is more forgiving, as the export aligns it to the stored
    // width, "7" to "   7".
    r.partner = text::rtrim(get_pktol_->text());
    r.network_pattern = text::rtrim(get_hktol_->text());
    r.document_pattern = text::rtrim(get_esztol_->text());
    r.datdir = get_datdir_->text();
    r.urhdir = get_urhdir_->text();
    r.to_852 = cb_ccpwinpc852_->isChecked();
    r.subdirs = cb_subdir_->isChecked();
    (void)make_dat(r, env_);  // says itself what it did
}

// Only the table directory matters here: the codes typed for the export do not narrow what is
// emptied. The question to the user is asked inside delete_all_urh.
void urh_floppyio::delete_all()
{
    (void)delete_all_urh(get_urhdir_->text(), env_, worker_);  // says itself what it did
}

// Enters both windows under the names they also carry as object names. Each function builds a new
// form whenever it is called; only urh_floppyio passes its arguments on, the other ignores them.
void register_exchange_forms()
{
    shell::form_registry& forms = shell::form_registry::instance();
    forms.add(QStringLiteral("urh_floppyio"), [](QWidget* parent, const QVariantList& args) {
        auto* form = new urh_floppyio(args, parent);
        // The form is created with new and no pointer to it is kept here, so it deletes itself
        // when closed.
        form->setAttribute(Qt::WA_DeleteOnClose);
        // No close box: the exit button (also Esc) closes the window.
        ui::form_place place;
        place.close_box = false;
        ui::show_form(form, place);
    });
    forms.add(QStringLiteral("dat_cpconvert"), [](QWidget* parent, const QVariantList&) {
        auto* form = new dat_cpconvert_form(parent);
        form->setAttribute(Qt::WA_DeleteOnClose);
        ui::show_form(form);
    });
}

}  // namespace qaltin::oldreg
