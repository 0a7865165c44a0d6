// The network page of the registry window: identification, documents, dates, fees, the
// partner roles and the clerk, and the network menu.

#include "station/registry/forms/qev_adatkarbantarto.h"

#include "station/picklists/forms/partner_lists.h"
#include "station/picklists/forms/qev_quickedit.h"
#include "station/picklists/halozatsite_list.h"

#include "station/registry/forms/cell_page.h"
#include "station/registry/forms/sheet_models.h"
#include "station/registry/forms/station_page.h"
#include "station/registry/forms/station_tariff.h"
#include "station/registry/registry_choice.h"
#include "station/registry/registry_duplication.h"
#include "station/registry/registry_map.h"
#include "station/registry/network_table.h"
#include "station/registry/page_visibility.h"
#include "station/registers/forms/xfind.h"
#include "station/registry/registry_navigation.h"
#include "station/registers/forms/partner_form.h"
#include "station/rules/registry_rules.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"
#include "shell/interrupt.h"
#include "shell/user.h"

#include "platform/db/field_rules.h"
#include "platform/ui/codelist_combo.h"
#include "platform/ui/form_host.h"
#include "platform/ui/text_label.h"
#include "platform/message.h"
#include "platform/text/text.h"
#include "platform/ui/text_measure.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QDir>
#include <QFormLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QAbstractTableModel>
#include <QVBoxLayout>

namespace qaltin::station::registry {

namespace {

// Hands the widget back so that a box can be made, given its tooltip and passed to add_row in one
// expression. The result is a plain QWidget, so settings that need the box's own type must be made
// before the call.
QWidget* with_tip(QWidget* w, const char* text)
{
    w->setToolTip(QString::fromUtf8(text));
    return w;
}

// A row of a form under its caption, the caption measured once (see ui::text_label) and the
// field its buddy, as the caption the form would make of the text.
void add_row(QFormLayout* form, const QString& caption, QWidget* field)
{
    auto* label = new ui::text_label(caption);
    label->setBuddy(field);
    form->addRow(label, field);
}

// A layout is no widget and so cannot be a buddy, which is why this overload sets none. The yearly
// period, two boxes side by side, is the row that uses it.
void add_row(QFormLayout* form, const QString& caption, QLayout* field)
{
    form->addRow(new ui::text_label(caption), field);
}

}  // namespace

// Builds the page once and returns it without a parent, so the caller has to place it in one. The
// boxes are tied to the network record's fields through net_binder_. The handlers that change the
// sheet keep one order: store() first, so that typed text is not lost, then the change, then
// refresh() or a direct update of the box.
QWidget* qev_adatkarbantarto::make_network_page()
{
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns);
    // The group goes under the two columns and stays empty until add_role_rows fills its grid. The
    // stretch added after it takes the spare height of the page.
    auto* roles = new QGroupBox(QStringLiteral("Partnerek"), page);
    roles->setObjectName(QStringLiteral("cont_partnerek"));
    auto* role_grid = new QGridLayout(roles);
    outer->addWidget(roles);
    outer->addStretch(1);
    auto* form = new QFormLayout;
    auto* more = new QFormLayout;
    // The rows keep their height; what is left over stays below them.
    for (QFormLayout* f : {form, more}) {
        // Both forms are hung into the page's layout before they get any rows. Boxes and captions
        // made without a parent therefore become children of the page as soon as their row is
        // added, and the findChild loop at the end of this method depends on that. The equal
        // stretch of 1 shares the width between the two columns.
        auto* column = new QVBoxLayout;
        column->addLayout(f);
        column->addStretch(1);
        columns->addLayout(column, 1);
    }
    auto* lb_halozatkod = new clickable_label(QStringLiteral("Hálózatkód: "), page);
    lb_halozatkod->setObjectName(QStringLiteral("lb_halozatkod"));
    lb_halozatkod->setCursor(Qt::PointingHandCursor);
    lb_halozatkod->setToolTip(QStringLiteral("Bal- hálózat keresés, választás,  Jobb- hálózat menü"));
    connect(lb_halozatkod, &clickable_label::clicked, this, [this] { choose(true); });
    connect(lb_halozatkod, &clickable_label::right_clicked, this, [this] { network_menu(); });
    auto* kod = line(net_binder_, QStringLiteral("halozatkod"), 31);
    kod->setToolTip(QStringLiteral("Hálózatkód"));
    kod->setStatusTip(QStringLiteral("Hálózat azonosítására szolgáló szám max. 6 karakteres, vezető 0-val"));
    // The info box is looked up when editing ends, not while the page is built, so it may be
    // created after this page. It must be in info_ under this key by the time the user can leave
    // the box, because the pointer is used without a test.
    connect(kod, &QLineEdit::editingFinished, this, [this, kod] { info_.value(QStringLiteral("info_hkod"))->setText(kod->text()); });
    form->addRow(lb_halozatkod, kod);
    auto* okirat = line(net_binder_, QStringLiteral("okiratszam"), 20, true);
    okirat->setToolTip(QStringLiteral("Okiratszám"));
    okirat->setStatusTip(QStringLiteral("Hatóságnál nyilvántartott okiratszám"));
    // Turns the text to capitals while it is typed. setText puts the cursor at the end, so the
    // position is saved and restored: a "b" typed into "AC" after the A gives "AbC" with the
    // cursor at 2, and it is still at 2 in "ABC". setText does not emit textEdited, so the handler
    // does not call itself.
    connect(okirat, &QLineEdit::textEdited, okirat, [okirat](const QString& t) {
        const int at = okirat->cursorPosition();
        okirat->setText(t.toUpper());
        okirat->setCursorPosition(at);
    });
    connect(okirat, &QLineEdit::editingFinished, this,
            [this, okirat] { info_.value(QStringLiteral("info_okiratszam"))->setText(okirat->text()); });
    add_row(form, QStringLiteral("Okiratszám: "), okirat);
    add_role_rows(role_grid, roles);
    // The five code lists; the record's field takes the chosen code.
    static const field_row code_rows[] = {
        {"szolgalat", "Szolgálat: ", field_kind::code, 0, 0, "Szolgálat, legördülő listából választható", "Szolgálat"},
        {"alszolgalat", "Alszolgálat: ", field_kind::code, 0, 1, "Alszolgálat legördülő listából választható", "Alszolgálat"},
        {"haldijkat", "Hálózat díjkat.: ", field_kind::code, 0, 2, "Hálózat díjkategóriája", "Hálózat díjkategóriája"},
        {"felh_tip", "Felhasz.típusa: ", field_kind::code, 0, 3, "Felhasználás típusa, jellege, célja", "Használat célja"},
        {"okirattipus", "Okirat típusa: ", field_kind::code, 0, 4, "Az okirat típusa legördülő listából választható",
         "Okirat típusa, jellege"}};
    // The fifth value of each code row, 0 to 4, matches the place of its list here: felh_tip has 3
    // and HalFelhTip stands at index 3. A list added or moved here needs the same change in
    // code_rows.
    const QStringList tags{QStringLiteral("Szolgalat"), QStringLiteral("AlSzolgalat"), QStringLiteral("HalDijKat"),
                           QStringLiteral("HalFelhTip"), QStringLiteral("OkiratTipus")};
    for (const field_row& r : code_rows) {
        QWidget* w = add_field_row(form, page, net_binder_, &sheet_->ohalozat, r, tags);
        // Both names are wrapped so that their characters are compared; comparing the bare
        // pointers would compare addresses. The cast then gives access to the combo box's own
        // settings, and a widget of another type is left as it is.
        if (QLatin1String(r.field) == QLatin1String("szolgalat"))
            if (auto* combo = qobject_cast<ui::listitemcode_combobox*>(w)) {
                // The service takes list entries only: the pages' groups rest on its codes.
                combo->set_closed_list(true);
                // A chosen service shows its fields at once.
                connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
                    // activated comes only from a choice by the user, so filling the box from code
                    // does not run this handler. store() goes first so that the sheet has the new
                    // service code before the visibility of the fields is worked out.
                    store();
                    apply_visibility();
                });
            }
    }
    add_row(form, QStringLiteral("Kérelem száma:"), with_tip(line(net_binder_, QStringLiteral("kerelemszam"), 40), "Küldő iratszáma"));
    auto* kerelem = new QLineEdit(page);
    kerelem->setObjectName(QStringLiteral("kerelemdate"));
    kerelem->setToolTip(QStringLiteral("Kelt vagy BC-ben az érv.idő kezdete (éééé.hh.nn)"));
    // The sample is longer than a date such as 2002.11.14 by a point and two wide letters, so a
    // full date fits with room to spare. The validity date below takes over the same limit, which
    // keeps the two boxes aligned.
    kerelem->setMaximumWidth(ui::remembered_advance(*kerelem, QStringLiteral("0000.00.00.MM")));
    net_binder_.date(QStringLiteral("kerelemdate"), kerelem);
    auto* lb_kerelem = new clickable_label(QStringLiteral("Kérelem dátuma:"), page);
    lb_kerelem->setObjectName(QStringLiteral("lb_kerelemdate"));
    lb_kerelem->setToolTip(QStringLiteral("Bal- Mai dátum beírása"));
    connect(lb_kerelem, &clickable_label::clicked, this, [this] {
        // The order matters: store() saves the other boxes' text, then today's date goes into the
        // sheet, then refresh() shows it. With store() after the insert, the old text of the date
        // box could replace today's date.
        store();
        sheet_->ohalozat.insert(QStringLiteral("kerelemdate"), QDate::currentDate());
        refresh();
    });
    form->addRow(lb_kerelem, kerelem);
    auto* erv = new QLineEdit(page);
    erv->setObjectName(QStringLiteral("ervdate"));
    erv->setToolTip(QStringLiteral("Érvényesség dátuma  (éééé.hh.nn)"));
    erv->setMaximumWidth(kerelem->maximumWidth());
    net_binder_.date(QStringLiteral("ervdate"), erv);
    add_row(form, QStringLiteral("Érvényességi idő vége: "), erv);
    add_cleared_date(form, page, QStringLiteral("meghosszdate"), QStringLiteral("Meghossz. dátuma: "), QStringLiteral("lblMeghosszdate"),
                     QStringLiteral("Jobb- törli a meghosszabbítás dátumát a mezőből"),
                     QStringLiteral("A Hatóság által elvégzett meghosszabbítás dátuma"));
    // Has to come before the remarks and the status texts. Rows are appended, so the licence
    // remark ends the second column only if the other rows are already there, and the status text
    // loop finds only boxes that exist.
    add_network_details(more, page);
    // The request's remark closes the first column, the licence's the second: one below the
    // other they would push the partners below a 768 pixel high screen.
    for (const auto& [field, caption, tooltip, column] :
         {std::tuple{"appmegj", "Kérelem megjegyzés:", "Kérele megjegyzés", form},
          std::tuple{"licmegj", "Engedély megjegyzés:", "Engedély megjegyzés", more}}) {
        auto* memo = new QPlainTextEdit(page);
        memo->setObjectName(QString::fromLatin1(field));
        memo->setToolTip(QString::fromUtf8(tooltip));
        // Limits the height by the font in use: with a line spacing of 16 pixels the box is at
        // most 3 * 16 + 12 = 60 pixels high. Longer remarks scroll inside the box.
        memo->setMaximumHeight(3 * memo->fontMetrics().lineSpacing() + 12);  // three lines
        net_binder_.memo(QString::fromLatin1(field), memo);
        add_row(column, QString::fromUtf8(caption), memo);
    }
    // The status-bar texts of the boxes whose tooltips are shorter; where the two are the
    // same, the status bar shows the tooltip's text.
    static const std::pair<const char*, const char*> status_texts[] = {
        {"kerelemszam", "Beküldőtt kérelem száma"},
        {"kerelemdate", "Kérelem kelte vagy BC szolgálatban az érv.idő kezdete.   Formátum: éééé.hh.nn  /pl.: 2002.11.14/"},
        {"ervdate", "Határozat érvényességi ideje"},
        {"mozgkorzet", "Mozgáskörzet szöveges megjelölése (pl. Komárom-Esztergom megye)"},
        {"mozgter", "Mozgáskörzet területe km2-ben megadva"},
        {"vezcsat", "Vezetékes csatlakozás"},
        {"hivomutip", "Hívómű kódjele útmutató alapján"},
        {"hivojel", "Hálózati hívójel"},
        {"bc_netsfnid", "BC egyfrekvenciás hálózati azonosító"},
        {"dvbt_networkid", "DBV-T szabvány szerinti kisugárzott hálózat azonosító"},
        {"qorappid", "QUVA által meghatározott QEV azonosító (AppId)"},
        {"rendelesszam", "Rendelés száma, amely a számlán is megjelenik."},
    };
    // Finds each box by its object name, so this has to stay after the last row is added. A name
    // that no widget on the page has is passed over without a message, so a renamed field must be
    // renamed in the table too. A status text set earlier on the same box is replaced.
    for (const auto& [name, text] : status_texts)
        if (QWidget* w = page->findChild<QWidget*>(QString::fromLatin1(name)))
            w->setStatusTip(QString::fromUtf8(text));
    return page;
}

// The network page's second column: concession, project, the yearly period, the fee
// multipliers and the service's own fields.
void qev_adatkarbantarto::add_network_details(QFormLayout* more, QWidget* page)
{
    add_row(more, QStringLiteral("Konc.szám: "), with_tip(line(net_binder_, QStringLiteral("koncszam"), 50), "Koncessziós szám"));
    auto* projekt = line(net_binder_, QStringLiteral("projektnev"), 60);
    projekt->setStatusTip(QStringLiteral("Projekt név járulékos információk közlésére"));
    add_row(more, QStringLiteral("Projektnév: "), with_tip(projekt, "Projekt neve"));
    add_row(more, QStringLiteral("Terv száma: "), with_tip(line(net_binder_, QStringLiteral("tervszam"), 40), "Terv száma"));
    add_cleared_date(more, page, QStringLiteral("jogerodate"), QStringLiteral("Jogerősítés dátuma: "), QStringLiteral("lblJogerodate"),
                     QStringLiteral("Jobb- törli a jogerősítés dátumát a mezőből"), QStringLiteral("Jogerősítés dátuma"));
    // The yearly period: month and day through the mask 99.99, stored without the point.
    auto* period = new QHBoxLayout;
    // The start comes before the end here, and that order decides both the places on the row and
    // the order in period_boxes_. A value shown as 03.15 is stored as 0315.
    for (const auto& [field, suffix, tooltip] : {std::tuple{"uzemidotol", "-tól", "Időszakos üzem kezdete"},
                                                std::tuple{"uzemidoig", "-ig", "Időszakos üzem vége"}}) {
        QLineEdit* e = period_box(page, QString::fromLatin1(field));
        e->setToolTip(QString::fromUtf8(tooltip));
        // The boxes are kept in this list because, unlike their neighbours, they are not handed to
        // net_binder_ here. Code that walks the list gets the start of the period first, then the
        // end.
        period_boxes_.append(e);
        period->addWidget(e);
        period->addWidget(new ui::text_label(QString::fromUtf8(suffix), page));
    }
    period->addStretch();
    add_row(more, QStringLiteral("Időszakos üzem: "), period);
    for (const auto& [field, caption, tooltip] : {std::tuple{"dijszor_e", "Eng.díjszorzó: ", "Engedély díjszorzó"},
                                                 std::tuple{"dijszor_k", "Kij.díjszorzó: ", "Kijelölés díjszorzó"}}) {
        auto* e = number(net_binder_, QString::fromLatin1(field), 3, 0);
        e->setToolTip(QString::fromUtf8(tooltip));
        // Checked when the box is left, not at each key, so a half typed number is not refused. A
        // wrong value stays in the box: the user sees the message for two seconds and gets the
        // focus back to correct it.
        connect(e, &number_edit::left_box, this, [e] {
            if (!fee_multiplier_valid(e->value())) {
                ui::status(QStringLiteral("Helytelen érték!"), 2000);
                e->setFocus();
            }
        });
        add_row(more, QString::fromUtf8(caption), e);
    }
    auto* szinkron = new QCheckBox(QStringLiteral("Szinkron rendszer"), page);
    szinkron->setObjectName(QStringLiteral("szinkron"));
    net_binder_.check(QStringLiteral("szinkron"), szinkron);
    // The check box carries its own text, so the caption is empty and the box lines up with the
    // fields. The button at the end of this column is placed the same way.
    more->addRow(QString(), szinkron);
    add_row(more, QStringLiteral("Csatornaszám: "), with_tip(number(net_binder_, QStringLiteral("csatszam"), 5, 0), "Csatornaszám"));
    add_row(more, QStringLiteral("Mozgáskörzet: "), with_tip(line(net_binder_, QStringLiteral("mozgkorzet"), 30), "Mozgáskörzet szövegesen"));
    add_row(more, QStringLiteral("Mozg.ter.: "), with_tip(number(net_binder_, QStringLiteral("mozgter"), 7, 0), "Mozgáskörzet területe"));
    add_row(more, QStringLiteral("Vez.csat.: "), with_tip(line(net_binder_, QStringLiteral("vezcsat"), 1), "Vezetékes csatlakozás"));
    add_row(more, QStringLiteral("Hívómű: "), with_tip(line(net_binder_, QStringLiteral("hivomutip"), 1), "Hívómű"));
    add_row(more, QStringLiteral("Hívójel: "), with_tip(line(net_binder_, QStringLiteral("hivojel"), 10), "Hívójel"));
    add_row(more, QStringLiteral("BC SFN ID:"), with_tip(line(net_binder_, QStringLiteral("bc_netsfnid"), 200), "Egyfrekvenciás SFN Id"));
    add_row(more, QStringLiteral("DVB-T Network Id (NID):"), with_tip(line(net_binder_, QStringLiteral("dvbt_networkid"), 6), "DVB-T kisugárzott hálózat azonosító"));
    auto* mari = new QGroupBox(page);
    mari->setObjectName(QStringLiteral("cont_mari"));
    auto* mari_form = new QFormLayout(mari);
    add_row(mari_form, QStringLiteral("Műholdas elszámoló: "), line(net_binder_, QStringLiteral("sat_elszamolo"), 15));
    add_row(mari_form, QStringLiteral("INMARSAT elszámoló: "), line(net_binder_, QStringLiteral("sat_elszamolo_inm"), 15));
    // Added without a caption, so the group takes the full width of the form. Its two rows live in
    // a form of their own, and their captions do not line up with those outside.
    more->addRow(mari);
    auto* appid = number(net_binder_, QStringLiteral("qorappid"), 7, 0);
    appid->setToolTip(QStringLiteral("QEV kód (AppId)"));
    add_row(more, QStringLiteral("QUVA QEV kód:"), appid);
    add_row(more, QStringLiteral("Rendelés száma: "), with_tip(line(net_binder_, QStringLiteral("rendelesszam"), 100), "Rendelés száma, amely a számlán is megjelenik."));
    auto* relacio = new QPushButton(QStringLiteral("Relációs info ..."), page);
    relacio->setObjectName(QStringLiteral("pb_relacioinfo"));
    connect(relacio, &QPushButton::clicked, this, [this] {
        // relation_info reads the sheet's network record, not the boxes, so the typed values have
        // to be stored before it is asked.
        store();
        ui::message(relation_info(sheet_->ohalozat), 0, QStringLiteral("Relációs azonosítók"));
    });
    more->addRow(QString(), relacio);
}

// Adds one grid line for each partner role and a last one for the clerk, and appends the roles'
// boxes to role_rows_. The list has to be empty at the call, because its size gives the next free
// line of the grid.
void qev_adatkarbantarto::add_role_rows(QGridLayout* grid, QWidget* page)
{
    // Describes one role's line. The members are filled by position and nearly all are plain
    // texts, so two swapped entries still compile. A null caption marks the owner. The stem makes
    // the object names: "ohalfizeto" gives lb_ohalfizeto_pkod, ohalfizeto_nev and
    // ohalfizeto_tel_varos.
    struct role_layout {
        partner_role role;
        const char *caption, *code_label, *code_name, *name_label, *stem, *code_tip, *name_tip, *town_tip;
        const char *code_status, *name_status, *town_status;  // the status-bar texts
    };
    const role_layout layouts[] = {
        {partner_role::owner, nullptr, "Partnerkód: ", "ohaltulaj_pkod", "Partner neve: ", "ohaltulaj", "Partnerkód", "Engedélyes neve",
         "Engedélyes városa", "Engedélyes partnerkódja a Hatóság területi irodájának nyilvántartásában",
         "Engedélyes neve a Hatóság területi irodájának nyilvántartásában", "Engedély tulajdonos telephelyének városa"},
        {partner_role::operator_, "Üzemeltető: ", "P.kód: ", "ohaluzemelteto_partnerkod", "Név: ", "ohaluzemelteto", "Üzemeltető kódja",
         "Üzemeltető neve", "Üzemeltető város",
         "Üzemeltető partnerkódja a Hatóság területi irodájának nyilvántartásában", "Üzemeltető neve a Hatóság nyilvántartásában", "Üzemeltető városa"},
        {partner_role::payer, "Fizető: ", "P.kód: ", "ohalfizeto_partnerkod", "Név: ", "ohalfizeto", "Fizető kód", "Fizető neve",
         "Fizető város", "Fizető partnerkódja a Hatóság területi irodájának nyilvántartásában", "Fizető neve a Hatóság nyilvántartásában", "Fizető városa"},
        {partner_role::sender, "Beküldő: ", "P.kód: ", "ohalbekuldo_partnerkod", "Név: ", "ohalbekuldo", "Beküldő kód", "Beküldő neve",
         "Beküldő város", "Beküldő partnerkódja a Hatóság területi irodájának nyilvántartásában", "Beküldő neve a Hatóság nyilvántartásában", "Beküldő városa"},
        {partner_role::designer, "Tervező: ", "P.kód: ", "ohaltervezo_partnerkod", "Név: ", "ohaltervezo", "Tervező kód", "Tervező neve ",
         "Tervező város", "Tervező partnerkódja a Hatóság területi irodájának nyilvántartásában", "Tervező neve a Hatóság nyilvántartásában", "Tervező városa"}};
    for (const role_layout& sp : layouts) {
        role_row r;
        r.role = sp.role;
        const QString stem = QString::fromLatin1(sp.stem);
        const int line_no = int(role_rows_.size());
        grid->addWidget(new ui::text_label(sp.caption ? QString::fromUtf8(sp.caption) : QStringLiteral("Tulajdonos: "), page), line_no, 0);
        if (sp.caption) {
            r.id = new QLineEdit(page);
            // The box is named after the network record's field that holds this role's partner id,
            // the same field role_menu reads. The owner's line has no such box and leaves column 1
            // empty, so code walking role_rows_ cannot count on an id box in each row.
            r.id->setObjectName(QString::fromLatin1(info_of(sp.role).id_field));
            r.id->setReadOnly(true);
            r.id->setMaximumWidth(ui::remembered_advance(*r.id, QStringLiteral("00000000")));
            grid->addWidget(r.id, line_no, 1);
        }
        auto* code_label = new clickable_label(QString::fromUtf8(sp.code_label), page);
        // The owner's label does not follow the stem pattern: it is lb_partnerkod, not
        // lb_ohaltulaj_pkod. Code that looks labels up by name has to know this exception.
        code_label->setObjectName(sp.role == partner_role::owner ? QStringLiteral("lb_partnerkod") : QStringLiteral("lb_") + stem + QStringLiteral("_pkod"));
        code_label->setCursor(Qt::PointingHandCursor);
        r.code = new QLineEdit(page);
        r.code->setObjectName(QString::fromLatin1(sp.code_name));
        r.code->setMaxLength(6);
        // Zero digits are allowed on purpose. QLineEdit does not report editingFinished while its
        // validator finds the text incomplete, so a pattern asking for at least one digit would
        // keep an emptied code from reaching the handler below.
        r.code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), r.code));
        r.code->setToolTip(QString::fromUtf8(sp.code_tip));
        r.code->setStatusTip(QString::fromUtf8(sp.code_status));
        r.code->setMaximumWidth(ui::remembered_advance(*r.code, QStringLiteral("0000000000")));
        auto* name_label = new clickable_label(QString::fromUtf8(sp.name_label), page);
        name_label->setObjectName(QStringLiteral("lb_") + stem + QStringLiteral("_nev"));
        name_label->setCursor(Qt::PointingHandCursor);
        // The names and towns are shown only: a typed name would never be stored.
        r.name = new QLineEdit(page);
        r.name->setObjectName(stem + QStringLiteral("_nev"));
        r.name->setReadOnly(true);
        r.name->setToolTip(QString::fromUtf8(sp.name_tip));
        r.name->setStatusTip(QString::fromUtf8(sp.name_status));
        r.town = new QLineEdit(page);
        r.town->setObjectName(stem + QStringLiteral("_tel_varos"));
        r.town->setReadOnly(true);
        r.town->setToolTip(QString::fromUtf8(sp.town_tip));
        r.town->setStatusTip(QString::fromUtf8(sp.town_status));
        r.town->setMaximumWidth(ui::remembered_advance(*r.town, QString(18, u'M')));
        grid->addWidget(code_label, line_no, 2);
        grid->addWidget(r.code, line_no, 3);
        grid->addWidget(name_label, line_no, 4);
        grid->addWidget(r.name, line_no, 5);
        grid->addWidget(new ui::text_label(QStringLiteral("Város: "), page), line_no, 6);
        grid->addWidget(r.town, line_no, 7);
        // The role and the pointer to the code box are copied into locals for the handlers, which
        // run long after this method has returned. The table entry and r are gone by then and must
        // not be captured by reference.
        const partner_role role = sp.role;
        QLineEdit* code = r.code;
        connect(code, &QLineEdit::editingFinished, this, [this, role, code] {
            // editingFinished comes on Enter and also when the focus leaves, even if nothing was
            // typed. The box is therefore compared with the code the sheet holds at that moment,
            // and without this test each pass through the box would store and redraw the page.
            if (!partner_code_typed(code, record_of(*sheet_, role).value(QStringLiteral("partnerkod")).toString()))
                return;
            store();
            refresh();
        });
        // The label clicked decides the field the partner list is ordered and searched by: the
        // code label uses partnerkod, the name label nev. The right click menu is on the code
        // label only.
        connect(code_label, &clickable_label::clicked, this, [this, role] { pick_role(role, QStringLiteral("partnerkod")); });
        connect(name_label, &clickable_label::clicked, this, [this, role] { pick_role(role, QStringLiteral("nev")); });
        connect(code_label, &clickable_label::right_clicked, this, [this, role] { role_menu(role); });
        role_rows_.append(r);
    }
    // The clerk, one of the sender's employees.
    const int clerk_line = int(role_rows_.size());
    // The name column alone takes the spare width, so the code, id and town boxes keep their
    // measured sizes when the window grows.
    grid->setColumnStretch(5, 1);
    clerk_id_ = new QLineEdit(page);
    clerk_id_->setObjectName(QStringLiteral("pid_ugyintezo"));
    clerk_id_->setReadOnly(true);
    clerk_id_->setMaximumWidth(ui::remembered_advance(*clerk_id_, QStringLiteral("00000000")));
    auto* clerk_label = new clickable_label(QStringLiteral("Név: "), page);
    clerk_label->setObjectName(QStringLiteral("lb_ohalugyintezo_nev"));
    clerk_label->setCursor(Qt::PointingHandCursor);
    clerk_label->setToolTip(QStringLiteral("Bal- kiválasztás, csatolás,  ; Jobb- csatolás törlése"));
    clerk_name_ = new QLineEdit(page);
    clerk_name_->setObjectName(QStringLiteral("ohalugyintezo_nev"));
    clerk_name_->setReadOnly(true);
    clerk_name_->setToolTip(QStringLiteral("Ügyintéző neve"));
    clerk_name_->setStatusTip(QStringLiteral("Ügyintéző neve a Hatóság nyilvántartásában"));
    clerk_phone_ = new QLineEdit(page);
    clerk_phone_->setObjectName(QStringLiteral("ohalugyintezo_telefon"));
    clerk_phone_->setReadOnly(true);
    clerk_phone_->setToolTip(QStringLiteral("Ügyintéző telefonszáma"));
    clerk_phone_->setStatusTip(QStringLiteral("Ügyintéző telefonszáma"));
    // The clerk uses the same columns as the roles: the id in 1, the name in 5, and the telephone
    // where the roles show the town. Columns 2 and 3 stay empty, as a clerk has no partner code
    // here.
    grid->addWidget(new ui::text_label(QStringLiteral("Ügyintéző: "), page), clerk_line, 0);
    grid->addWidget(clerk_id_, clerk_line, 1);
    grid->addWidget(clerk_label, clerk_line, 4);
    grid->addWidget(clerk_name_, clerk_line, 5);
    grid->addWidget(new ui::text_label(QStringLiteral("Tel.: "), page), clerk_line, 6);
    grid->addWidget(clerk_phone_, clerk_line, 7);
    connect(clerk_label, &clickable_label::clicked, this, [this] { pick_clerk(); });
    connect(clerk_label, &clickable_label::right_clicked, this, [this] {
        store();
        // The page is redrawn only when unlink_clerk answers true. The focus goes to the name box
        // in both cases, as it does after a choice in pick_clerk.
        if (unlink_clerk(*sheet_))
            refresh();
        clerk_name_->setFocus();
    });
}

// Asks for a partner and returns its id; zero or less means that none was chosen, which the user
// has then already been told. The sheet is not changed here, so the caller has to set the role and
// refresh. The field in order has two uses: with "nev" the list is ordered by name and the search
// starts from the current partner's name.
qint64 qev_adatkarbantarto::choose_partner(const QString& order, const QVariantMap& current, const QVariantMap& preset)
{
    pick_request request = session_.pick_in(QStringLiteral("partner"), QStringLiteral("partnerid"), order);
    request.search = current.value(order).toString();
    request.shown = {QStringLiteral("partnerkod"), QStringLiteral("nev")};
    request.roles = preset;
    // The list is reached through a function that may not be set. Then the answer is 0, and the
    // caller sees the same result as when the user closes the list without choosing.
    const qint64 chosen = partner_pick_list() ? partner_pick_list()(request) : 0;
    if (chosen <= 0)
        ui::status(QStringLiteral("Nem történt választás!"), 2000, true);
    return chosen;
}

// Runs the partner menu for whoever holds the id, with the actual changes left to the three
// callbacks. True tells the caller to refresh. False means that the menu was closed, or that pick
// was run, which does its own refresh. True also comes back when the partner window was left
// without an answer, where the refresh merely repeats what is shown.
bool qev_adatkarbantarto::partner_menu(qint64 id, const std::function<void()>& pick, const std::function<void(qint64)>& take,
                                       const std::function<void()>& unlink)
{
    QMenu menu(this);
    QAction* pick_bar = menu.addAction(QStringLiteral("Partner kiválasztása listából"));
    QAction* fresh = menu.addAction(QStringLiteral("Új partner rögzítése"));
    QAction* view = menu.addAction(QStringLiteral("Partner adat megtekintése"));
    QAction* unlink_bar = menu.addAction(QStringLiteral("Partner kapcsolat bontása"));
    // Viewing needs a linked partner, and an id of 0 means there is none. The other three bars
    // stay available without one.
    view->setEnabled(id >= 1);
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen == pick_bar) {
        pick();
        return false;
    }
    if (chosen == fresh || chosen == view) {
        qev_partner partner(this, chosen == fresh ? QStringLiteral("NEWCEG") : QStringLiteral("MODCEG"), id);
        if (const qint64 answered = run_modal(partner); answered > 0) {
            // The answered id is linked first, and only then is an edited partner read again, so
            // that the reading also covers the role just set. An answer of 0 or less leaves the
            // sheet as it was.
            take(answered);
            // An edited partner is read again wherever the sheet holds it.
            if (chosen == view)
                refresh_partner(*sheet_, answered);
        }
    } else if (chosen == unlink_bar) {
        unlink();
    } else {
        // Reached when the menu is closed without a choice: exec then returns null, which equals
        // none of the four bars.
        return false;
    }
    return true;
}

// Stores first, so that the search text and the preset come from what the boxes now hold. Without
// a choice the role stays as it was and no refresh is needed.
void qev_adatkarbantarto::pick_role(partner_role role, const QString& order)
{
    store();
    if (const qint64 chosen = choose_partner(order, record_of(*sheet_, role), role_preset(*sheet_, role)); chosen > 0) {
        set_role(*sheet_, role, chosen);
        refresh();
    }
}

void qev_adatkarbantarto::role_menu(partner_role role)
{
    store();
    // Read after store(), so it is the id now in the sheet. A missing or empty field gives 0,
    // which greys the viewing bar. The picking callback goes through pick_role, which refreshes by
    // itself; the other two only change the sheet and rely on the refresh below.
    const qint64 id = sheet_->ohalozat.value(QString::fromLatin1(info_of(role).id_field)).toLongLong();
    if (partner_menu(
            id, [this, role] { pick_role(role, QStringLiteral("partnerkod")); },
            [this, role](qint64 answered) { set_role(*sheet_, role, answered); }, [this, role] { unlink_role(*sheet_, role); }))
        refresh();
}

void qev_adatkarbantarto::pick_clerk()
{
    store();
    // A failed read and an empty list are kept apart: the first reports the error, the second says
    // that the sender has no employees to choose from. Both leave before the focus is moved.
    const auto read = sender_employees(*sheet_);
    if (!read) {
        tell_read_failure(read.error());
        return;
    }
    const QList<employee_row>& rows = *read;
    if (rows.isEmpty()) {
        ui::message(QStringLiteral("Nincs a beküldő céghez rögzítve dolgozó, nincs miből választani."), ui::msg_info);
        return;
    }
    int row = -1;
    // A chooser that has been set replaces the dialog and answers with a row counted from 0. The
    // dialog counts from 1, so its answer is lowered by one: 3 becomes row 2, and 0, no choice,
    // becomes -1.
    if (clerk_chooser_) {
        row = clerk_chooser_(rows);
    } else {
        picklists::qev_partnerdolgozo_valasztolista list(rows, this);
        list.exec();
        row = list.answer() - 1;
    }
    // The range test covers both ways of choosing, so -1 and a row past the end count as no choice
    // and never index the list.
    if (row >= 0 && row < rows.size()) {
        set_clerk(*sheet_, rows[row].dolgozoid);
        refresh();
    } else {
        ui::status(QStringLiteral("Nem történt választás!"), 2000, true);
    }
    clerk_name_->setFocus();
}

// A date shown only, which the right click on its label clears (the only way to change it).
void qev_adatkarbantarto::add_cleared_date(QFormLayout* form, QWidget* page, const QString& field, const QString& caption,
                                           const QString& label_name, const QString& label_tip, const QString& box_tip)
{
    auto* box = new QLineEdit(page);
    box->setObjectName(field);
    // Disabled, so the user cannot type a date here; the label stays enabled and takes the right
    // click.
    box->setEnabled(false);
    box->setToolTip(box_tip);
    box->setMaximumWidth(ui::remembered_advance(*box, QStringLiteral("0000.00.00.MM")));
    net_binder_.date(field, box);
    auto* label = new clickable_label(caption, page);
    label->setObjectName(label_name);
    label->setToolTip(label_tip);
    // field is a reference parameter, but the handler keeps its own copy, so it stays valid after
    // this method returns.
    connect(label, &clickable_label::right_clicked, this, [this, box, field] {
        // store() comes before the clearing, or it could write the date still in the box back to
        // the sheet. The sheet and the box are then cleared together: if only one were, the next
        // store() or refresh() could bring the old date back. The rest of the page does not
        // change, so no refresh is made.
        store();
        sheet_->ohalozat.insert(field, QVariant());
        box->clear();
    });
    form->addRow(label, box);
}

void qev_adatkarbantarto::network_menu()
{
    store();
    // Both the network and its station need an id above 0; a missing id reads as 0. A stored
    // network shown with no stored station therefore counts as not saved, and only the two bars
    // for a new sheet can be chosen.
    const bool saved = sheet_->ohalozat.value(QStringLiteral("halozatid")).toLongLong() > 0
                       && sheet_->osite.value(QStringLiteral("siteid")).toLongLong() > 0;
    const auto& forms = shell::form_registry::instance();
    QMenu menu(this);
    QAction* empty = menu.addAction(QStringLiteral("Új, üres hálózat adatlap"));
    QAction* dup_sheet = menu.addAction(QStringLiteral("Hálózat adatlap duplikálása állomás adatlap nélkül"));
    menu.addSeparator();
    QAction* dup_all = menu.addAction(QStringLiteral("Hálózat és a hozzá tartozó állomások duplikálása"));
    QAction* table = menu.addAction(QStringLiteral("Hálózat adatok módosítása táblázatban"));
    QAction* batch = menu.addAction(QStringLiteral("Kötegelt heff és ERP számítások"));
    menu.addSeparator();
    QAction* xls = menu.addAction(QStringLiteral("Hálózat adatok exportálása XLS táblába"));
    QAction* merge = menu.addAction(QStringLiteral("Hálózatok egybefűzése"));
    QAction* fee = menu.addAction(QStringLiteral("Frek.díj számítás"));
    dup_all->setEnabled(saved);
    fee->setEnabled(saved);
    // The windows of the batch tools open by name; one not built yet stays greyed.
    table->setEnabled(saved);
    batch->setEnabled(saved && forms.has(QStringLiteral("qev_calc_kot_hefferp")));
    xls->setEnabled(saved && forms.has(QStringLiteral("qev_sitedataexport")));
    merge->setEnabled(saved && forms.has(QStringLiteral("halozat_osszefuzes")));
    QAction* chosen = menu.exec(QCursor::pos());
    const QString pkod = sheet_->ohaltulaj.value(QStringLiteral("partnerkod")).toString();
    // The trailing blanks are cut because a star is put after the code further down: "000123  "
    // has to become "000123*", not "000123  *".
    const QString hkod = text::rtrim(sheet_->ohalozat.value(QStringLiteral("halozatkod")).toString());
    const QString okirat = text::rtrim(sheet_->ohalozat.value(QStringLiteral("okiratszam")).toString());
    if (chosen == empty || chosen == dup_sheet || chosen == dup_all)
        new_sheet_menu(chosen->text());
    else if (chosen == table)
        quick_table_edit();
    else if (chosen == batch && may_discard()) {
        // The calculations write the registry under the sheet: it is read again afterwards.
        forms.call(QStringLiteral("qev_calc_kot_hefferp"), this, {pkod, hkod, QString(okirat + u'*')});
        // Both ids are above 0 here, since the bar is enabled only for a saved sheet. When
        // may_discard() refuses, the branch is skipped, none of the later ones matches, and
        // neither the calculation nor this reading takes place.
        read(sheet_->ohalozat.value(QStringLiteral("halozatid")).toLongLong(), sheet_->osite.value(QStringLiteral("siteid")).toLongLong());
    }
    else if (chosen == xls)
        forms.call(QStringLiteral("qev_sitedataexport"), this,
                   {QStringLiteral("halozat"), pkod, QString(hkod + u'*'), QString(okirat + u'*')});
    else if (chosen == merge)
        forms.call(QStringLiteral("halozat_osszefuzes"), this, {});
    else if (chosen == fee)  // the estimate computes nothing and answers true
        rules::qev_frekdij_2012becsles(QStringLiteral("HalId"), sheet_->ohalozat.value(QStringLiteral("halozatid")).toLongLong());
}

}  // namespace qaltin::station::registry
