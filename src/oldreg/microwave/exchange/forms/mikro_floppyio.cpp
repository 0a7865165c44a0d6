/*
 * Shows the window that gathers the directories, settings and codes of the microwave exchange and
 * hands them to mikro_import and mikro_export. The constructor loads env_ and worker_ first,
 * because the proposed directories come from the environment and the runs need both later. Nothing
 * is kept between runs: import_files and export_files read the boxes at the moment of the click.
 * For files without fixed names the import calls back into choose_file while it runs. The form
 * registry builds the window by name, with the two export codes as optional arguments.
 */
#include "oldreg/microwave/exchange/forms/mikro_floppyio.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"

#include "platform/ui/file_dialog.h"
#include "platform/ui/form_host.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qaltin::oldreg {

namespace {

// A code box that takes its number right-aligned when it is left.
class code_edit : public QLineEdit {
public:
    // The width serves twice: as the limit on typing here and as the padded length when the box is
    // left.
    code_edit(int width, QWidget* parent) : QLineEdit(parent), width_(width) { setMaxLength(width); }

protected:
    void focusOutEvent(QFocusEvent* e) override
    {
        // A blank box is left alone, so "no code" stays possible; otherwise "12" in a box of width
        // 4 becomes "  12".
        if (!text().trimmed().isEmpty())
            setText(mikro_code(text(), width_));
        // The base handler comes last, so whoever listens to editingFinished already sees the
        // aligned code.
        QLineEdit::focusOutEvent(e);
    }

private:
    int width_;
};

// Makes a code box with a start text. The text goes in as given and is aligned only when the box
// loses the focus, so callers pass codes already padded, as "  1" for width 3.
QLineEdit* code_box(const char* name, int width, const QString& text, QWidget* parent)
{
    auto* box = new code_edit(width, parent);
    box->setObjectName(QLatin1String(name));
    // Codes are stored with leading blanks: a fixed-pitch font shows them.
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    box->setText(text);
    return box;
}

QCheckBox* check(const char* name, const char* caption, bool on, QWidget* parent)
{
    auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
    c->setObjectName(QLatin1String(name));
    c->setChecked(on);
    return c;
}

// Gives the directory in the platform's notation with exactly one separator added when none closes
// it: on Windows "C:/qor" becomes "C:\qor\".
QString native_dir(const QString& dir)
{
    const QString d = QDir::toNativeSeparators(dir);
    return d.endsWith(QDir::separator()) ? d : d + QDir::separator();
}

// Prompt and window title of the file dialogs. choose_file indexes the rows with the number of the
// mikro_file value, so their order must follow that enumeration.
const char* const prompts[][2] = {
    {"Partner file:", "Kötetlen nevű partner állomány kiválasztása"},
    {"Hálózat file:", "Kötetlen nevű hálózat állomány kiválasztása"},
    {"Állomás file:", "Kötetlen nevű állomás file kiválasztása"},
    {"Antenna file:", "Kötetlen nevű antenna file kiválasztása"},
    {"Berendezés file:", "Kötetlen nevű berendezés file kiválasztása"},
};

}  // namespace

mikro_floppyio::mikro_floppyio(const QVariantList& args, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("mikro_floppyio"));
    setWindowTitle(QStringLiteral("Qelmo2 formátumú mikro (dbf) adatok felolvasása"));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    // Has to come before the directory boxes: their start texts are taken from env_.
    shell::load_form_environment(env_, worker_);

    auto* lb_qordir = new picker_label(QStringLiteral("QOR mikrohullámú adatok könyvtára: "), this);
    lb_qordir->setObjectName(QStringLiteral("lb_qordir"));
    // Without a start directory in the environment the exchange directory begins as the current
    // one.
    const QString start = env_.start_dir.isEmpty() ? QDir::currentPath() : env_.start_dir;
    get_qordir_ = directory_box(QStringLiteral("get_qordir"), native_dir(start), this);
    auto* lb_mikrodir = new picker_label(QStringLiteral("Qelmo2 mikrohullámú adatok könyvtára: "), this);
    lb_mikrodir->setObjectName(QStringLiteral("lb_mikrodir"));
    QString mikrodir = env_.dir_path(env_.mikrodir);
    // The paths of a running application go before the environment's mikrodir; the latter serves
    // when there is no context or it has no paths.
    if (const shell::app_context* ctx = shell::app_context::current(); ctx && ctx->paths)
        mikrodir = ctx->paths->resolve(ctx->paths->path_mikrodir);
    get_mikrodir_ = directory_box(QStringLiteral("get_mikrodir"), native_dir(mikrodir), this);
    connect_picker(lb_qordir, get_qordir_, &picker);
    connect_picker(lb_mikrodir, get_mikrodir_, &picker);

    cb_kotottfilenev_ = check("cb_kotottfilenev", "Kötött file nevek (engfile.dbf, halfile.dbf, allfile.dbf stb.)", true, this);
    cb_kotottfilenev_->setStatusTip(QStringLiteral("Beolvasáskor csak engfile.dbf, halfile.dbf, allfile.dbf, antfile.dbf, berfile.dbf állományokat keresse-e."));
    cb_kotottfilenev_->setToolTip(QStringLiteral("Kötött vagy szabad elnevezésű dbf adatok"));
    cb_gen_hianyzohalrek_ = check("cb_gen_hianyzohalrek", "Hiányzó hálózat rekord automatikus generálása", true, this);
    cb_gen_hianyzohalrek_->setStatusTip(QStringLiteral("Kitöltetlen hálózat rekordot autimatikusan generálja a rendszer az állomás adatok beolvasásakor"));
    cb_gen_hianyzohalrek_->setToolTip(QStringLiteral("Hiányzó hálózat rekord automatikus generálása"));
    cb_fill_xkod_ = check("cb_fill_xkod", "Partner, hálózat, okiratszám felülírás beolvasáskor", false, this);
    // These three texts are not only for overriding: the import also falls back on them when a
    // record carries no code or document number of its own.
    fill_pkod_ = code_box("fill_pkod", 4, QStringLiteral("8499"), this);
    fill_hkod_ = code_box("fill_hkod", 3, QStringLiteral("  1"), this);
    fill_okiratszam_ = new QLineEdit(QStringLiteral("E01/2002"), this);
    fill_okiratszam_->setObjectName(QStringLiteral("fill_okiratszam"));
    fill_okiratszam_->setMaxLength(14);
    cb_allkod_kiosztas_ = check("cb_allkod_kiosztas", "Állomáskód újra generálása 1-től kezdve", false, this);
    // A missing argument yields an invalid variant and so an empty box.
    get_pkod_ = code_box("get_pkod", 4, args.value(0).toString(), this);
    get_hkod_ = code_box("get_hkod", 3, args.value(1).toString(), this);
    auto fills_follow = [this] {
        for (QLineEdit* b : {fill_pkod_, fill_hkod_, fill_okiratszam_})
            b->setEnabled(cb_fill_xkod_->isChecked());
    };
    // toggled fires only on a change, so the first state is set by hand: the override starts off
    // and the three boxes start disabled.
    fills_follow();
    connect(cb_fill_xkod_, &QCheckBox::toggled, this, fills_follow);

    auto* pb_input = new QPushButton(QStringLiteral("Dbf formátumú adatok beolvasása"), this);
    pb_input->setObjectName(QStringLiteral("pb_input"));
    pb_input->setStatusTip(QStringLiteral("Qelmo2 formátumú dbf állományok felolvasása Qelmo2 szerkezetbe"));
    pb_input->setToolTip(QStringLiteral("Qelmo2 adatszerkezet feltöltése"));
    auto* pb_output = new QPushButton(QStringLiteral("Dbf formátumú adatok kiírása"), this);
    pb_output->setObjectName(QStringLiteral("pb_output"));
    pb_output->setStatusTip(QStringLiteral("Qelmo2 formátumú dbf állományok generálása"));
    pb_output->setToolTip(QStringLiteral("Qelmo2 export"));
    QPushButton* pb_esc = exit_button(this);
    pb_esc->setObjectName(QStringLiteral("pb_esc"));
    pb_esc->setStatusTip(QStringLiteral("Ablak lezárása"));
    pb_esc->setToolTip(QStringLiteral("Kilépés"));
    for (QPushButton* b : {pb_input, pb_output})
        b->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lb_qordir, 0, 0);
    grid->addWidget(get_qordir_, 0, 1);
    grid->addWidget(lb_mikrodir, 1, 0);
    grid->addWidget(get_mikrodir_, 1, 1);
    auto* import_box = new QGroupBox(QStringLiteral("Import paraméterek"), this);
    // The fields were made as children of the window; adding them to this layout moves them into
    // the group box.
    auto* ig = new QGridLayout(import_box);
    ig->addWidget(cb_kotottfilenev_, 0, 0, 1, 4);
    ig->addWidget(cb_gen_hianyzohalrek_, 1, 0, 1, 4);
    ig->addWidget(cb_fill_xkod_, 2, 0, 1, 4);
    ig->addWidget(new QLabel(QStringLiteral("Partnerkód: "), import_box), 3, 0);
    ig->addWidget(fill_pkod_, 3, 1);
    ig->addWidget(new QLabel(QStringLiteral("Hálózatkód: "), import_box), 3, 2);
    ig->addWidget(fill_hkod_, 3, 3);
    ig->addWidget(new QLabel(QStringLiteral("Okiratszám: "), import_box), 4, 0);
    ig->addWidget(fill_okiratszam_, 4, 1, 1, 3);
    ig->addWidget(cb_allkod_kiosztas_, 5, 0, 1, 4);
    grid->addWidget(import_box, 2, 0, 1, 2);
    auto* export_box = new QGroupBox(QStringLiteral("Export paraméterek"), this);
    auto* eg = new QGridLayout(export_box);
    eg->addWidget(new QLabel(QStringLiteral("Partnerkód : "), export_box), 0, 0);
    eg->addWidget(get_pkod_, 0, 1);
    eg->addWidget(new QLabel(QStringLiteral("Hálózatkód : "), export_box), 0, 2);
    eg->addWidget(get_hkod_, 0, 3);
    // The empty fifth column takes the spare width and keeps the code boxes at the left.
    eg->setColumnStretch(4, 1);
    grid->addWidget(export_box, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pb_input);
    buttons->addWidget(pb_output);
    buttons->addStretch(1);
    buttons->addWidget(pb_esc);
    grid->addLayout(buttons, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    get_mikrodir_->setMinimumWidth(340);

    connect(pb_input, &QPushButton::clicked, this, &mikro_floppyio::import_files);
    connect(pb_output, &QPushButton::clicked, this, &mikro_floppyio::export_files);
}

// Asks for one file and gives one of three answers, on which the import acts differently: a path
// is read, an empty string passes over this file, nullopt stops the whole run. A chooser put in
// from outside replaces the dialog completely.
std::optional<QString> mikro_floppyio::choose_file(mikro_file f)
{
    if (chooser)
        return chooser(f);
    const auto* p = prompts[int(f)];
    std::unique_ptr<QFileDialog> dialog = ui::make_file_dialog(
        this, {QStringLiteral("dbf"), QString::fromUtf8(p[0]), QStringLiteral("Felolvas"), QString::fromUtf8(p[1])});
    // Read anew at each call, so the dialog opens in the directory that stands in the box now.
    dialog->setDirectory(QDir::fromNativeSeparators(get_qordir_->text()));
    // The skip button: this file is not read, the run goes on.
    bool skipped = false;
    // The button can be added only when the dialog has a button box among its children. Without
    // one there is no skip button, and leaving the dialog counts as Cancel.
    if (auto* box = dialog->findChild<QDialogButtonBox*>()) {
        QPushButton* skip = box->addButton(QStringLiteral("Kihagyás"), QDialogButtonBox::ActionRole);
        // Skipping closes the dialog by reject, just as Cancel does; only the flag tells the two
        // apart afterwards. The lambda writes to a local variable, which is alive because it runs
        // inside exec().
        connect(skip, &QPushButton::clicked, dialog.get(), [&skipped, d = dialog.get()] {
            skipped = true;
            d->reject();
        });
    }
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        return dialog->selectedFiles().constFirst();
    if (skipped)
        return QString();
    return std::nullopt;
}

// Copies the state of the boxes into a settings object that lives for the length of the run. The
// fill texts are passed even when their boxes are disabled, since the importer uses them as a
// fallback.
void mikro_floppyio::import_files()
{
    mikro_import_settings s;
    s.qordir = get_qordir_->text();
    s.mikrodir = get_mikrodir_->text();
    s.fixed_names = cb_kotottfilenev_->isChecked();
    s.generate_networks = cb_gen_hianyzohalrek_->isChecked();
    s.override_codes = cb_fill_xkod_->isChecked();
    s.fill_pkod = fill_pkod_->text();
    s.fill_hkod = fill_hkod_->text();
    s.fill_okiratszam = fill_okiratszam_->text();
    s.renumber = cb_allkod_kiosztas_->isChecked();
    // Called back in the middle of the run, and only when the names are not fixed; the form must
    // therefore stay alive until mikro_import returns.
    s.choose = [this](mikro_file f) { return choose_file(f); };
    (void)mikro_import(s, env_, worker_);  // says itself what it did
}

void mikro_floppyio::export_files()
{
    (void)mikro_export({get_qordir_->text(), get_mikrodir_->text(), get_pkod_->text(), get_hkod_->text()}, env_);  // says itself
}

void register_mikro_exchange_forms()
{
    shell::form_registry::instance().add(QStringLiteral("mikro_floppyio"), [](QWidget* parent, const QVariantList& args) {
        // The form deletes itself when it is closed, so the registry's function keeps no pointer
        // to it.
        auto* form = new mikro_floppyio(args, parent);
        form->setAttribute(Qt::WA_DeleteOnClose);
        // No close box: the exit button (also Esc) closes the window.
        ui::form_place place;
        place.close_box = false;
        ui::show_form(form, place);
    });
}

}  // namespace qaltin::oldreg
