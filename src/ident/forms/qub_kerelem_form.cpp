/*
 * Shows one request and keeps three kinds of data on screen in step with the register that owns
 * them: the record's own fields, the linked partner and persons, and the grid of identifiers. A
 * change of a link runs in a fixed order: store() takes the boxes into the record, the register
 * changes the link, and refresh() draws everything again. settled() copies what was just shown and
 * modified() compares the register with that copy. The sheet and the XML file work from the
 * database and the request's key, so edits not yet saved do not reach them.
 */
#include "ident/forms/qub_kerelem_form.h"

#include "ident/forms/azon_grid.h"
#include "ident/qub_kerelem_xml.h"
#include "ident/qub_rep_kerelem.h"

#include "geodesy/listitemcode.h"
#include "shell/form_registry.h"

#include "platform/message.h"
#include "platform/report/forms/render.h"
#include "platform/report/output.h"
#include "platform/ui/check_cell.h"
#include "platform/ui/codelist_combo.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/form_host.h"
#include "platform/ui/record_window.h"
#include "platform/written_files.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::ident {

namespace {

// The partner's map and both persons' maps hold the name under this same key.
const QString f_nev = QStringLiteral("nev");

// Holds what differs between the two persons, so that one loop and one menu method serve both. The
// prefix is plain ASCII and is read with fromLatin1(); the caption and the word have accented
// letters and must go through fromUtf8().
struct role_texts {
    const char* prefix;  // of the objectNames
    const char* caption;
    const char* word;    // "Ügyintéző", "Képviselő" in the menu items
};

// The table is static, so the reference stays valid after the return. Any role other than
// ugyintezo gets the second entry.
const role_texts& texts_of(person_role role)
{
    static const role_texts texts[] = {{"ugyintezo", "Ügyintéző: ", "Ügyintéző"}, {"kepviselo", "Képviselő: ", "Képviselő"}};
    return texts[role == person_role::ugyintezo ? 0 : 1];
}

// The key a called form answered, 0 when it answered none.
qint64 called(QWidget* parent, const char* form, const QVariantList& args)
{
    // A call without an answer becomes 0, which the take_called_ methods treat as "leave the link
    // alone".
    const auto answer = shell::form_registry::instance().call(QString::fromLatin1(form), parent, args);
    return answer ? answer->toLongLong() : 0;
}

}  // namespace

// start() has to come first, because the rows, the grid and the column widths below all reach into
// the register it is given. Filling comes last, because refresh() writes to boxes and a model that
// exist only by then.
qub_kerelem_form::qub_kerelem_form(QWidget* parent)
    : qub_window(parent, QStringLiteral("f_kerelem"), QStringLiteral("QUB- Kérelmek adatai"))
{
    // requests() casts rules() to kerelem_register without a check, so the register handed over
    // here must be of that type.
    start(std::make_unique<kerelem_register>(session_, qub_codes::read()), QVariant(), QVariant(), QString());
    const bool change = may_change();

    add_id_row();

    auto* head = new QHBoxLayout;
    auto* request = new QFormLayout;
    add_text(request, QStringLiteral("iratszam"), QStringLiteral("Iratszám: "));
    tipus_ = new ui::listitemcode_combobox(this, &geodesy::read_listitemcode);
    tipus_->setObjectName(QStringLiteral("kerelemtipus"));
    tipus_->set_tag(QStringLiteral("QubKerelemTipus"));
    tipus_->setMaxVisibleItems(10);
    tipus_->setStatusTip(QStringLiteral("Kérelem típusa, legördülő listából választható"));
    tipus_->setToolTip(QStringLiteral("Kérelem típusa"));
    // The combo reads and writes the record's field through this pair instead of add_text(), so
    // settled() has to list the field by name for its edits to be noticed.
    tipus_->set_forrasvaltozo({[this] { return requests().record.value(QStringLiteral("kerelemtipus")); },
                               [this](const QVariant& v) { requests().record.insert(QStringLiteral("kerelemtipus"), v); }});
    tipus_->init();
    tipus_->setEnabled(change);
    request->addRow(QStringLiteral("Típus: "), tipus_);
    head->addLayout(request, 2);

    // Makes a read-only box that only refresh() fills; its value changes through the link's menu,
    // not by typing. A label passed in takes the place of the caption, which is why the clickable
    // rows pass an empty one.
    const auto shown = [this](QFormLayout* form, const char* name, const QString& caption, QLabel* label = nullptr) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setReadOnly(true);
        form->addRow(label ? label : new QLabel(caption, this), box);
        return box;
    };
    auto* partner = new QGroupBox(QStringLiteral(" Partner "), this);
    auto* pf = new QFormLayout(partner);
    auto* partner_label = new click_label(QStringLiteral("Név: "), partner);
    partner_label->setObjectName(QStringLiteral("lb_partner_nev"));
    partner_nev_ = shown(pf, "partner_nev", QString(), partner_label);
    partner_adoszam_ = shown(pf, "partner_adoszam", QStringLiteral("Adószám: "));
    partner_varos_ = shown(pf, "partner_tel_varos", QStringLiteral("Város: "));
    partner_id_ = shown(pf, "partnerid", QStringLiteral("Partner Id: "));
    head->addWidget(partner, 3);
    // The right to change is asked at each click. The right-click menu opens for every user, since
    // viewing a linked record needs no such right; its items are enabled one by one.
    connect(partner_label, &click_label::clicked, this, [this] {
        if (may_change())
            choose_partner();
    });
    connect(partner_label, &click_label::right_clicked, this, [this](const QPoint& at) { partner_menu()->exec(at); });

    auto* persons = new QVBoxLayout;
    for (person_role role : {person_role::ugyintezo, person_role::kepviselo}) {
        const role_texts& t = texts_of(role);
        auto* box = new QGroupBox(this);
        auto* f = new QFormLayout(box);
        auto* label = new click_label(QString::fromUtf8(t.caption), box);
        label->setObjectName(QStringLiteral("lb_") + QString::fromLatin1(t.prefix));
        const QString p = QString::fromLatin1(t.prefix);
        // The temporary byte array lives until the call ends, and shown() copies the name into a
        // QString, so the bare pointer is not used after that.
        QLineEdit* nev = shown(f, (p + QStringLiteral("_nev")).toLatin1().constData(), QString(), label);
        QLineEdit* tel = shown(f, (p + QStringLiteral("_telefon")).toLatin1().constData(), QStringLiteral("Tel: "));
        QLineEdit* id = shown(f, p.toLatin1().constData(),
                              role == person_role::ugyintezo ? QStringLiteral("Üi. Id: ") : QStringLiteral("Képv. Id: "));
        (role == person_role::ugyintezo ? u_nev_ : k_nev_) = nev;
        (role == person_role::ugyintezo ? u_tel_ : k_tel_) = tel;
        (role == person_role::ugyintezo ? u_id_ : k_id_) = id;
        persons->addWidget(box);
        // The role is captured by value, because the loop variable is gone by the time the label
        // is clicked.
        connect(label, &click_label::clicked, this, [this, role] {
            if (may_change())
                choose_person(role);
        });
        connect(label, &click_label::right_clicked, this, [this, role](const QPoint& at) { person_menu(role)->exec(at); });
    }
    head->addLayout(persons, 3);
    root()->addLayout(head);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("gr_azonosito"));
    model_ = new azon_model(requests(), change, this);
    grid_->setModel(model_);
    grid_->setItemDelegate(new azon_delegate(requests().codes(), grid_));
    // A column's delegate takes precedence over the one set for the whole grid. The view does not
    // own its delegates; they are freed through their parent, the grid.
    grid_->setItemDelegateForColumn(c_torol, new ui::check_cell(grid_));
    // Any trigger opens an editor, even moving to another cell, so a cell is often still open when
    // a button is pressed. store() relies on commit_open_cell() for that case.
    grid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grid_->verticalHeader()->hide();
    // The columns hold their widest label or number whatever the rows hold; the grid scrolls
    // sideways in a narrow window.
    const QFontMetrics fm = grid_->fontMetrics();
    // Measures the longest label of a code list, with 24 pixels to spare: a widest label of 200
    // gives a column of 224. Both calls pass an empty head, so the column's title does not count
    // here.
    const auto widest = [&fm](const QList<code_row>& rows, const QString& head) {
        int w = fm.horizontalAdvance(head);
        for (const code_row& r : rows)
            w = std::max(w, fm.horizontalAdvance(r.label));
        return w + 24;
    };
    // Takes the wider of the sample and the column's title and adds 16 pixels. With an empty
    // sample, as for c_torol, the title alone decides.
    const auto wide = [&](int column, const QString& sample) {
        grid_->setColumnWidth(column, std::max(fm.horizontalAdvance(sample), fm.horizontalAdvance(model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString())) + 16);
    };
    grid_->setColumnWidth(c_tipus, widest(requests().codes().a_azonositotipus, QString()));
    grid_->setColumnWidth(c_szolgfajta, widest(requests().codes().a_szolgfajta, QString()));
    wide(c_torol, QString());
    wide(c_brs, QStringLiteral("000000"));
    wide(c_start, QStringLiteral("00000000000"));
    wide(c_stop, QStringLiteral("00000000000"));
    wide(c_tervdatum, QStringLiteral("0000.00.00"));
    wide(c_elozmirat, QString(16, u'M'));
    wide(c_azonid, QStringLiteral("0000000"));
    wide(c_szolgleir, QString(28, u'x'));
    grid_->horizontalHeader()->setStretchLastSection(true);
    // The policy is set on the viewport, not on the grid, so the point arrives in the coordinates
    // that indexAt() and the mapToGlobal() below expect, with no header offset to subtract.
    grid_->viewport()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_->viewport(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A click below the last row gives an invalid index and opens nothing.
        const QModelIndex cell = grid_->indexAt(at);
        if (!cell.isValid() || cell.column() != c_szolgleir)
            return;
        if (QMenu* menu = template_menu(cell.row()))
            menu->exec(grid_->viewport()->mapToGlobal(at));
    });
    auto* grid_row = new QHBoxLayout;
    grid_row->addWidget(grid_, 1);
    auto* grid_buttons = new QVBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Új"), this);
    add->setObjectName(QStringLiteral("pb_azonosito_add"));
    add->setEnabled(change);
    auto* xml = new QPushButton(QStringLiteral("Export -> Xml"), this);
    xml->setObjectName(QStringLiteral("pb_export"));
    xml->setStatusTip(QStringLiteral("Xml file létrehozása az aktuális kérelem alapján"));
    xml->setToolTip(QStringLiteral("Xml file generálása"));
    grid_buttons->addWidget(add);
    grid_buttons->addStretch();
    grid_buttons->addWidget(xml);
    grid_row->addLayout(grid_buttons);
    root()->addLayout(grid_row, 1);
    connect(add, &QPushButton::clicked, this, &qub_kerelem_form::azonosito_add);
    connect(xml, &QPushButton::clicked, this, &qub_kerelem_form::xml_mainctrl);

    // The sheet prints from both buttons of the mouse.
    QToolButton* print = button("pb_print");
    print->setEnabled(true);
    // This policy turns a right click into the signal connected below. The slot takes no argument,
    // so Qt drops the point the signal carries.
    print->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(print, &QToolButton::clicked, this, &qub_kerelem_form::nyomtatas);
    connect(print, &QWidget::customContextMenuRequested, this, &qub_kerelem_form::nyomtatas);
    setMinimumSize(750, 550);

    // The boxes are filled before settled() takes its copy, so an untouched window does not count
    // as edited.
    if (opened_) {
        refresh();
        settled();
    }
}

// Works in whole pixels and never goes below the minimum size: a room of 810 × 610 gives 769 ×
// 488, which is raised to 769 × 550. A room exactly 800 wide or 600 high gets the minimum.
QSize qub_kerelem_form::sizeHint() const
{
    const QRect room = ui::window_room();
    if (room.width() > 800 && room.height() > 600)
        return QSize(room.width() * 95 / 100, room.height() * 80 / 100).expandedTo(minimumSize());
    return minimumSize();
}

// Rewrites the boxes from the register, so text typed but not yet stored is lost; callers that act
// on the record run store() first. Without a linked record the maps lack the fields, and the
// missing values come out as empty text, which clears the boxes.
void qub_kerelem_form::refresh()
{
    qub_window::refresh();
    kerelem_register& r = requests();
    tipus_->refresh();
    partner_id_->setText(QString::number(r.partner_key()));
    partner_nev_->setText(r.opartner.value(f_nev).toString());
    partner_adoszam_->setText(r.opartner.value(QStringLiteral("adoszam")).toString());
    partner_varos_->setText(r.opartner.value(QStringLiteral("tel_varos")).toString());
    u_id_->setText(QString::number(r.person_key(person_role::ugyintezo)));
    u_nev_->setText(r.ougyintezo.value(f_nev).toString());
    u_tel_->setText(r.ougyintezo.value(QStringLiteral("telefon")).toString());
    k_id_->setText(QString::number(r.person_key(person_role::kepviselo)));
    k_nev_->setText(r.okepviselo.value(f_nev).toString());
    k_tel_->setText(r.okepviselo.value(QStringLiteral("telefon")).toString());
    // A long name shows from its start.
    for (QLineEdit* box : {partner_nev_, partner_adoszam_, partner_varos_, u_nev_, u_tel_, k_nev_, k_tel_})
        box->setCursorPosition(0);
    model_->reload();
}

void qub_kerelem_form::store()
{
    // A cell being edited gives its text to the grid first.
    ui::commit_open_cell(this);
    qub_window::store();
}

// Sets the point from which modified() measures. The four fields kept by name have no box made by
// add_text(); a further field of that kind must be added here or its change goes unnoticed.
void qub_kerelem_form::settled()
{
    qub_window::settled();
    // QList shares its data until one side is written to, so later edits in the register leave
    // this copy as it was.
    shown_rows_ = requests().rows;
    shown_links_.clear();
    for (const char* f : {"partnerid", "ugyintezo", "kepviselo", "kerelemtipus"})
        shown_links_.insert(QString::fromLatin1(f), requests().record.value(QString::fromLatin1(f)));
}

bool qub_kerelem_form::modified()
{
    if (qub_window::modified() || requests().rows != shown_rows_)
        return true;
    // Values are compared as trimmed text, so a number 5 equals the text "5" and a null equals an
    // empty string. A null and a 0 still differ, as "" and "0".
    for (auto it = shown_links_.cbegin(); it != shown_links_.cend(); ++it)
        if (requests().record.value(it.key()).toString().trimmed() != it.value().toString().trimmed())
            return true;
    return false;
}

// The boxes are stored before the choice, since the refresh after it would otherwise overwrite
// them. When nothing was chosen the screen is left alone.
void qub_kerelem_form::choose_partner()
{
    store();
    if (requests().choose_partner())
        refresh();
}

void qub_kerelem_form::choose_person(person_role role)
{
    store();
    if (requests().choose_person(role))
        refresh();
}

// Runs after the called form has closed, with the key it answered. A key of 0 keeps the present
// link; unlinking goes through take_partner(0) in the menu instead. The focus returns to the
// document number in either case.
void qub_kerelem_form::take_called_partner(qint64 key)
{
    store();
    if (key > 0 && requests().take_partner(key))
        refresh();
    focus_field(QStringLiteral("iratszam"));
}

void qub_kerelem_form::take_called_person(person_role role, qint64 key)
{
    store();
    if (key > 0 && requests().take_person(role, key))
        refresh();
    focus_field(QStringLiteral("iratszam"));
}

// The menu is built once and kept, but its items are enabled anew at each call, because the linked
// partner may have changed since. With a partner key of 0, viewing and unlinking are off.
QMenu* qub_kerelem_form::partner_menu()
{
    // The items outlive the record on screen, so they ask for the partner's key when triggered and
    // do not capture it here. The viewing item opens the partner's form in the "MOD" mode.
    if (!partner_menu_)
        partner_menu_ = make_link_menu(
            this, QStringLiteral("partner_menu"),
            {QStringLiteral("Partner"), [this] { choose_partner(); },
             [this] { take_called_partner(called(this, "qub_partner", {QStringLiteral("NEW")})); },
             [this] { take_called_partner(called(this, "qub_partner", {QStringLiteral("MOD"), requests().partner_key()})); },
             [this] {
                 store();
                 if (requests().take_partner(0))
                     refresh();
             }});
    enable_link_menu(partner_menu_, may_change(), requests().partner_key() >= 1);
    return partner_menu_;
}

QMenu* qub_kerelem_form::person_menu(person_role role)
{
    // A reference to the array's slot, so the assignment below keeps the new menu for the next
    // call.
    QMenu*& menu = person_menus_[role == person_role::ugyintezo ? 0 : 1];
    if (!menu)
        menu = make_link_menu(
            this, QString::fromLatin1(texts_of(role).prefix) + QStringLiteral("_menu"),
            {QString::fromUtf8(texts_of(role).word), [this, role] { choose_person(role); },
             [this, role] { take_called_person(role, called(this, "qub_dolgozo", {QStringLiteral("NEW")})); },
             [this, role] { take_called_person(role, called(this, "qub_dolgozo", {QStringLiteral("MOD"), requests().person_key(role)})); },
             [this, role] {
                 store();
                 if (requests().take_person(role, 0))
                     refresh();
             }});
    enable_link_menu(menu, may_change(), requests().person_key(role) >= 1);
    return menu;
}

// Storing first closes an open cell, so its text reaches its own row before the list grows.
void qub_kerelem_form::azonosito_add()
{
    store();
    requests().add_row(QDate::currentDate());
    model_->reload();
    grid_->setFocus();
    // The index can be made only after reload() has told the model of the new row. The row is
    // looked for at the end: with three rows after the adding, that is row 2.
    grid_->setCurrentIndex(model_->index(int(requests().rows.size()) - 1, c_tipus));
}

// One menu serves all rows and is filled again at each call, so a menu returned earlier changes
// with it. The caller must check for nullptr before running it.
QMenu* qub_kerelem_form::template_menu(int row)
{
    const QStringList& shown = requests().codes().a_szolgleir;
    const QModelIndex cell = model_->index(row, c_szolgleir);
    if (shown.isEmpty() || !model_->cell_editable(cell))
        return nullptr;
    if (!templates_) {
        templates_ = new QMenu(this);
        templates_->setObjectName(QStringLiteral("szolgleir_menu"));
    }
    // Clearing deletes the old actions with their connections, so no item is left that would write
    // to the row of an earlier call.
    templates_->clear();
    for (const QString& text : shown)
        connect(templates_->addAction(text), &QAction::triggered, this, [this, row, text] {
            // The index is made from the row number at the moment of the choice, because a
            // QModelIndex is not meant to be kept while the model may change. Writing through
            // setData() takes the model's own way of changing a cell.
            model_->setData(model_->index(row, c_szolgleir), text, Qt::EditRole);
        });
    return templates_;
}

// Goes from name to question to writing, and each step can end it. Neither store() nor a save runs
// here, so the file shows the request as last saved.
void qub_kerelem_form::xml_mainctrl()
{
    QString chosen;
    if (choose_xml_file) {
        chosen = choose_xml_file();
    } else {
        auto dialog = ui::make_file_dialog(this, {QStringLiteral("xml"), QStringLiteral("Xml file:"), QStringLiteral("Ok"),
                                                  QStringLiteral("Kérem az xml file nevét")});
        // An existing or a new file.
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        // A cancelled dialog leaves the name empty, which the test below handles together with a
        // name of blanks only.
        if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            chosen = dialog->selectedFiles().first();
    }
    if (chosen.trimmed().isEmpty()) {
        ui::status(QStringLiteral("Xml generálás megszakítva!"), 2000, true);
        return;
    }
    // The file takes a lower-case name ending in ".xml": when that is not the name the dialog
    // asked about, a file there already is asked about here ("Nem" preselected).
    const QString path = kerelem_xml_path(chosen);
    if (!ui::may_replace({path}, chosen)) {
        ui::tell_not_written(QStringLiteral("Az XML file"));
        return;
    }
    const QString tmp = oenv_.dir_path(oenv_.tmpdir);
    // The same folder goes to the writer and to the log view, so the view looks where this run was
    // told to work.
    const kerelem_xml_run run = write_kerelem_xml(session_.db(), rules().key(), path, tmp);
    if (run.created)
        shell::form_registry::instance().open(QStringLiteral("event_log_view"), this,
                                              {tmp, kerelem_log_file_name, QStringLiteral("Nincs a megadott tmp könyvtárban esemény napló fájl!")});
}

void qub_kerelem_form::nyomtatas()
{
    const qint64 key = rules().key();
    // A request that has not been saved has no key, and so no row from which to build the sheet.
    if (key < 1) {
        ui::message(QStringLiteral("Nincs megadva, hogy melyik kérelem adatlapot szeretnéd nyomtatni!\r\nKérlek, először lépj rá a megfelelőre!"),
                    ui::msg_warning, QStringLiteral("Figyelem!"));
        return;
    }
    const auto doc = kerelem_sheet(session_.db(), key, requests().codes());
    if (!doc) {
        shell::tell_read_failure(doc.error());
        return;
    }
    // Declared before the preview and read after it; the order matters, because the list is asked
    // only once the preview has returned.
    report::shortened_values shortened;
    // A failed preview reports its error alone; the note about shortened values appears only after
    // a successful one.
    if (auto shown = report::preview_document(*doc, this); !shown)
        ui::message(shown.error(), ui::msg_warning, QStringLiteral("Nyomtatás"));
    else if (!shortened.values().isEmpty())
        ui::message(report::shortened_message(shortened.values()), ui::msg_warning, QStringLiteral("Figyelem"));
}

// The window is still open when this returns, so there is no saved key to answer and the result is
// 0.
qint64 open_qub_kerelem(QWidget* parent)
{
    show_modeless(new qub_kerelem_form(parent));
    return 0;
}

}  // namespace qaltin::ident
