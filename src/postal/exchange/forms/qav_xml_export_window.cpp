/*
 * Lets the user pick one of two kinds of XML, name its file and start the export, while
 * `qav_xml_export` does the work. Both kinds have the same set of controls, kept in two
 * `kind_controls` members, and the radio buttons decide which set is visible. A name reaches the
 * export only once its `accepted` flag is true: leaving the box sets the flag by the name check,
 * choosing a file clears it, and the export button repeats the check where needed. `running_`
 * spans a run, holding off a second start and the check on leaving a box.
 */
#include "postal/exchange/forms/qav_xml_export_window.h"

#include "postal/base/forms/qav_form_buttons.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"

#include "platform/ui/file_dialog.h"
#include "platform/ui/form_host.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qaltin::postal {

qav_xml_export_window::qav_xml_export_window(QWidget* parent, const QVariantList& args) : QWidget(parent)
{
    setObjectName(QStringLiteral("f_xmlexport"));
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    // The export object has to exist and be started before the widgets are made, since the
    // caption, the default file names and the company name are read from it.
    export_ = std::make_unique<qav_xml_export>(env);
    // A failed start does not stop the constructor: the widgets are still built, and the code that
    // opens the form looks at `opened()` and drops the window.
    opened_ = export_->start(args);
    setWindowTitle(opened_ ? export_->caption() : qav_xml_caption);

    auto* layout = new QVBoxLayout(this);
    auto* kinds = new QHBoxLayout;
    network_choice_ = new QRadioButton(QStringLiteral("Hálózati XML létrehozása "), this);
    network_choice_->setObjectName(QStringLiteral("opt_halozati"));
    price_choice_ = new QRadioButton(QStringLiteral("Árinformációkat tartalmazó XML létrehozása "), this);
    price_choice_->setObjectName(QStringLiteral("opt_arinformacio"));
    auto* group = new QButtonGroup(this);
    group->setObjectName(QStringLiteral("og_xmltipus"));
    // The ids 1 and 2 are what `idClicked` passes on to `show_kind`, where 1 stands for the
    // network set.
    group->addButton(network_choice_, 1);
    group->addButton(price_choice_, 2);
    network_choice_->setChecked(true);
    kinds->addWidget(network_choice_);
    kinds->addWidget(price_choice_);
    kinds->addStretch();
    layout->addLayout(kinds);

    auto* grid = new QGridLayout;
    // Fills one set of controls and puts it into two grid rows: the label into `row`, the box and
    // the button into the next. The network set takes rows 0 and 1, the price set 2 and 3, so a
    // third set would start at 4.
    const auto make_kind = [&](kind_controls& k, const QString& kind, const char* label_name, const QString& label, const char* box_name,
                               const char* button_name, const QString& button, int row) {
        k.kind = kind;
        k.label = new QLabel(label, this);
        k.label->setObjectName(QLatin1String(label_name));
        // Without a filled background the red that `choose_file` puts into the label's palette
        // would not be seen.
        k.label->setAutoFillBackground(true);
        // A `QLabel` has no clicked signal, so a press on it is caught in `eventFilter`.
        k.label->installEventFilter(this);
        k.box = new QLineEdit(this);
        k.box->setObjectName(QLatin1String(box_name));
        k.box->setMaxLength(240);
        k.box->setStatusTip(QStringLiteral("Létrehozandó, QUVA által megadott struktúrájú XML file neve."));
        k.box->setToolTip(QStringLiteral("Feldolgozásra kijelölt XML file neve"));
        k.box->setMinimumWidth(560);
        k.box->setText(export_->default_name(kind));
        k.box->installEventFilter(this);
        k.button = new QPushButton(button, this);
        k.button->setObjectName(QLatin1String(button_name));
        k.button->setToolTip(QStringLiteral("xml állomány generálsáa"));
        grid->addWidget(k.label, row, 0, 1, 2);
        grid->addWidget(k.box, row + 1, 0);
        grid->addWidget(k.button, row + 1, 1);
        // The handler keeps a reference to `k` beyond the constructor. That holds because `k` is
        // the member `network_` or `price_`; a local `kind_controls` passed here would leave it
        // dangling.
        connect(k.button, &QPushButton::clicked, this, [this, &k] { run_export(k); });
    };
    make_kind(network_, qav_xml_kind_network, "lbl_halfile", QStringLiteral(" Hálózati XML-file könyvtára és neve: "), "tb_halfile",
              "pb_halexport", QStringLiteral("Hálózati adatok XML exportja"), 0);
    make_kind(price_, qav_xml_kind_price, "lbl_arfile", QStringLiteral(" Árinformációs XML-file könyvtára és neve: "), "tb_arfile",
              "pb_arexport", QStringLiteral("Árinformációk XML exportja"), 2);
    layout->addLayout(grid);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Cégnév:"), this));
    company_ = new QLineEdit(this);
    company_->setObjectName(QStringLiteral("tb_cegnev"));
    company_->setReadOnly(true);
    company_->setText(export_->oceg_szolgaltato().value(QStringLiteral("cegnev")).toString().trimmed());
    bottom->addWidget(company_, 1);
    // The log's button: the user's way to what the last run wrote there.
    auto* report = new QPushButton(QStringLiteral("Riport megtekintése"), this);
    report->setObjectName(QStringLiteral("pb_riport"));
    report->setStatusTip(QStringLiteral("Utolsó export/import műveletek üzeneteinek megtekintése."));
    report->setToolTip(QStringLiteral("Export/import üzenetek megtekintése"));
    connect(report, &QPushButton::clicked, this, &qav_xml_export_window::show_log);
    bottom->addWidget(report);
    QPushButton* close = qav_close_button(this, QStringLiteral("Ablak bezárása mentés nélkül."));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    layout->addStretch();

    connect(group, &QButtonGroup::idClicked, this, &qav_xml_export_window::show_kind);
    // `idClicked` comes from the user's clicks and not from `setChecked`, so the first view has to
    // be set by hand. Otherwise both sets would be visible at opening.
    show_kind(1);
}

void qav_xml_export_window::show_kind(int value)
{
    for (kind_controls* k : {&network_, &price_}) {
        // True when the set and the choice agree. With value 2 the network set gives true == false
        // and is hidden, the price set gives false == false and is shown. A hidden set keeps its
        // text and its `accepted` flag.
        const bool shown = (k == &network_) == (value == 1);
        k->label->setVisible(shown);
        k->box->setVisible(shown);
        k->button->setVisible(shown);
    }
}

// Watches both boxes and both labels. A focus loss is also passed on, since the line edit needs it
// for its own work, whereas a press on a label ends here.
bool qav_xml_export_window::eventFilter(QObject* watched, QEvent* event)
{
    for (kind_controls* k : {&network_, &price_}) {
        // Leaving the box, not the window: a message box or another window taking the focus
        // is no leave.
        if (watched == k->box && event->type() == QEvent::FocusOut && !running_) {
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
                leave_box(*k);
        }
        if (watched == k->label && event->type() == QEvent::MouseButtonPress) {
            choose_file(*k);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void qav_xml_export_window::keyPressEvent(QKeyEvent* event)
{
    // A plain `QWidget` does not close on Escape by itself. Going through `close()` brings
    // `closeEvent`, and with it the closing of the database, just as the close button does.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void qav_xml_export_window::closeEvent(QCloseEvent* event)
{
    // The form's tables go with it, so the menu may open it again.
    export_->database_close();
    QWidget::closeEvent(event);
}

// Puts the name back into the box as the check shows it and remembers the verdict. The focus
// returns through a zero timer because this may run inside the focus-out event, while the focus is
// still moving. The box is the timer's context, so nothing is called if it is destroyed first.
void qav_xml_export_window::leave_box(kind_controls& k)
{
    const qav_xml_name_check check = qav_xml_check_name(k.box->text(), k.kind);
    k.box->setText(check.shown);
    k.accepted = check.accepted;
    // A refused name keeps the focus, so no export starts with it.
    if (!check.accepted)
        QTimer::singleShot(0, k.box, [box = k.box] { box->setFocus(); });
}

void qav_xml_export_window::choose_file(kind_controls& k)
{
    const QPalette before = k.label->palette();
    QPalette red = before;
    red.setColor(QPalette::Window, Qt::red);
    k.label->setPalette(red);
    const QString chosen = ui::choose_file(this, {QStringLiteral("xml"), QStringLiteral("XML fájl:"), QStringLiteral("Kiválaszt"),
                                                  QStringLiteral("XML fájl megadása")});
    // The old palette comes back before the answer is looked at, so a cancelled dialog does not
    // leave the label red.
    k.label->setPalette(before);
    if (chosen.trimmed().isEmpty())
        return;
    k.box->setText(chosen.trimmed());
    // A chosen name has not been checked yet. Clearing the flag makes `run_export` check it even
    // if the box has lost the focus meanwhile.
    k.accepted = false;
    k.box->setFocus();
}

// Checks the name if it is still being edited or not accepted, then hands the box's text to the
// export. The text is read after the check, so the export gets the name as the check rewrote it.
void qav_xml_export_window::run_export(kind_controls& k)
{
    if (running_)
        return;
    // A name not accepted since it was last refused or chosen is checked again here, so the
    // refusal is said in its box rather than the button doing nothing.
    if (k.box->hasFocus() || !k.accepted)
        leave_box(k);
    if (!k.accepted)
        return;
    // Set for the whole run, so a message box shown by it does not set off the name check in
    // `eventFilter`, and a click arriving meanwhile returns at once.
    running_ = true;
    (void)export_->ctrl_export_xmlfile(k.kind, k.box->text());  // the run has told the user how it ended
    running_ = false;
}

void qav_xml_export_window::show_log()
{
    shell::form_registry::instance().open(
        QStringLiteral("event_log_view"), this,
        {export_->env().dir_path(export_->env().tmpdir), qav_xml_log_file_name,
         QStringLiteral("Nincs a megadott tmp könyvtárban esemény napló fájl!")});
}

// Makes the form known to the registry under its name; until this has run, it cannot be opened by
// that name.
void register_xml_export_forms()
{
    shell::form_registry::instance().add(QStringLiteral("qav_xml_export"), [](QWidget* parent, const QVariantList& args) {
        auto* w = new qav_xml_export_window(parent, args);
        w->setAttribute(Qt::WA_DeleteOnClose);
        if (!w->opened()) {
            // This window was never shown and so will not be closed by the user, which is what
            // `WA_DeleteOnClose` waits for. It has to be deleted explicitly.
            w->deleteLater();
            return;
        }
        ui::form_place place;
        place.min_max = false;
        ui::show_form(w, place);
    });
}

}  // namespace qaltin::postal
