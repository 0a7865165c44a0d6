/*
 * Builds the window in which the user names the old tables' directory and the registry's directory
 * and starts the import. The constructor first loads the environment and the worker, then fills
 * both boxes from them, and the user may change either box before starting. The button calls
 * convert, which hands over the texts as they stand at that moment, so nothing is checked or kept
 * here between runs. Opening goes through the form registry, which makes a new window at each
 * call.
 */
#include "oldreg/vhfuhf/msdos_import/forms/urh_dbf_konvertalo_form.h"

#include "oldreg/vhfuhf/msdos_import/urh_dbf_konvertalo.h"
#include "shell/app_context.h"
#include "shell/form_registry.h"

#include "platform/ui/form_host.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qaltin::oldreg {

namespace {

// Gives a directory in the platform's separators with exactly one added at the end if none is
// there: on Windows "C:/a/dbf" becomes "C:\a\dbf\", and "C:\a\" stays as it is.
QString native_dir(const QString& dir)
{
    const QString d = QDir::toNativeSeparators(dir);
    return d.endsWith(QDir::separator()) ? d : d + QDir::separator();
}

}  // namespace

urh_dbf_konvertalo_form::urh_dbf_konvertalo_form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("urh_dbf_konvertalo"));
    setWindowTitle(QStringLiteral("Adatbázis konvertáló"));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    // Has to run before the boxes are made, since their starting values read env_.start_dir and
    // env_.urhdir.
    shell::load_form_environment(env_, worker_);

    auto* note = new QLabel(QStringLiteral("Régi qupti.exe program által rögzített adatbázist az új programrendszerben található "
                                           "adatbázisba konvertálhatjuk. Konvertálás során a régi adatok felülírhatják az "
                                           "esetleges új adatainkat, ha azonosítóik megegyeznek."),
                            this);
    note->setWordWrap(true);
    auto* lb_olddbfdir = new picker_label(QStringLiteral("Qupti adatok (uxx.dbf) könyvtára : "), this);
    lb_olddbfdir->setObjectName(QStringLiteral("lb_olddbfdir"));
    // The old program's directory beside the start directory, as "c:\qupti\dbf\" stood beside the program.
    const QString start = env_.start_dir.isEmpty() ? QDir::currentPath() : env_.start_dir;
    get_olddbfdir_ = directory_box(QStringLiteral("get_olddbfdir"), native_dir(QDir(start).filePath(QStringLiteral("qupti/dbf"))), this);
    auto* lb_urhdir = new picker_label(QStringLiteral("Új adatok (urhxxx.dbf) könyvtára : "), this);
    lb_urhdir->setObjectName(QStringLiteral("lb_urhdir"));
    QString urhdir = env_.dir_path(env_.urhdir);
    // The running application's path settings win over the environment's own directory; without a
    // context or its paths the environment's value stays.
    if (const shell::app_context* ctx = shell::app_context::current(); ctx && ctx->paths)
        urhdir = ctx->paths->resolve(ctx->paths->path_urhdir);
    get_urhdir_ = directory_box(QStringLiteral("get_urhdir"), native_dir(urhdir), this);
    // The address of the member is handed over, not its present value, because the member is
    // public and may be filled after construction.
    connect_picker(lb_olddbfdir, get_olddbfdir_, &picker);
    connect_picker(lb_urhdir, get_urhdir_, &picker);
    auto* pb_input = new QPushButton(QStringLiteral("Régi adatbázis konvertálása"), this);
    pb_input->setObjectName(QStringLiteral("pb_input"));
    pb_input->setAutoDefault(false);
    QPushButton* pb_esc = exit_button(this);
    pb_esc->setObjectName(QStringLiteral("pb_esc"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(note, 0, 0, 1, 2);
    grid->addWidget(lb_olddbfdir, 1, 0);
    grid->addWidget(get_olddbfdir_, 1, 1);
    grid->addWidget(lb_urhdir, 2, 0);
    grid->addWidget(get_urhdir_, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pb_input);
    buttons->addStretch(1);
    buttons->addWidget(pb_esc);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    get_urhdir_->setMinimumWidth(360);

    connect(pb_input, &QPushButton::clicked, this, &urh_dbf_konvertalo_form::convert);
}

// Passes the box texts unchanged; urh_dbf_konvertalo puts them through set_dir itself.
void urh_dbf_konvertalo_form::convert()
{
    (void)urh_dbf_konvertalo({get_olddbfdir_->text(), get_urhdir_->text()}, env_, worker_);  // says itself what it did
}

void register_msdos_import_forms()
{
    shell::form_registry::instance().add(QStringLiteral("urh_dbf_konvertalo"), [](QWidget* parent, const QVariantList&) {
        auto* form = new urh_dbf_konvertalo_form(parent);
        // Nothing keeps the pointer after this function, so the window has to delete itself when
        // it is closed.
        form->setAttribute(Qt::WA_DeleteOnClose);
        ui::show_form(form);
    });
}

}  // namespace qaltin::oldreg
