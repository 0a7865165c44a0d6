/*
 * Shows the broadcast data of the sheet's current frequency on three tabs and writes the user's
 * edits back. The box helpers create a widget, tie it to its field through binder_ and list it in
 * boxes_, which refresh() enables or disables as a whole. refresh() copies the sheet into the
 * boxes under loading_, and store() copies the boxes into the sheet. The links and buttons run in
 * a fixed order: store(), then the change to the sheet, then refresh(), so that typed values are
 * not overwritten. Work outside the pages goes through hooks_, whose entries may be empty.
 */
#include "station/registry/forms/broadcast_pages.h"

#include "station/registry/frequency_grid.h"

#include "geodesy/listitemcode.h"

#include "platform/message.h"
#include "platform/text/text.h"
#include "platform/ui/codelist_combo.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

namespace qaltin::station::registry {

namespace {

// Given the page as its parent, the layout installs itself on it. Fields stay at their size hint,
// so a box does not stretch over the whole width of the tab.
QFormLayout* form_of(QWidget* page)
{
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    return form;
}

// Measures a row of zeros in the widget's own font, with two spare characters for frame and
// margins: a length of 6 is measured as eight zeros.
int width_of(const QWidget* w, int characters)
{
    return w->fontMetrics().horizontalAdvance(QString(characters + 2, u'0'));
}

// The texts come in as UTF-8 because captions and tips have accented letters; the object name is
// plain Latin-1.
clickable_label* link_label(QWidget* page, const char* caption, const char* name, const char* tooltip, const char* status)
{
    auto* l = new clickable_label(QString::fromUtf8(caption), page);
    l->setObjectName(QString::fromLatin1(name));
    l->setCursor(Qt::PointingHandCursor);
    l->setToolTip(QString::fromUtf8(tooltip));
    l->setStatusTip(QString::fromUtf8(status));
    return l;
}

}  // namespace

broadcast_pages::broadcast_pages(registry_sheet& sheet, broadcast_hooks hooks, QWidget* parent)
    : QTabWidget(parent), sheet_(sheet), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("pgf_bc"));
    setStatusTip(QStringLiteral("Műsorszóró adatok"));
    // The cells grid beside it takes what width is left.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    addTab(make_general(), QStringLiteral("Általános"));
    addTab(make_coordination(), QStringLiteral("Koordináció"));
    addTab(make_contract(), QStringLiteral("Hatósági szerződés"));
    // Connected only after the three tabs are in: adding the first tab already emits
    // currentChanged, and refresh() would then reach for airtime and provider boxes that
    // make_contract() has not created yet.
    connect(this, &QTabWidget::currentChanged, this, [this] {
        paint_tabs();
        // Taken before refresh(), which fills the boxes from the sheet and would wipe out what was
        // typed on the tab just left.
        store();
        refresh();
    });
    // The signal was not connected while the tabs were added, so the first painting is done by
    // hand.
    paint_tabs();
}

void broadcast_pages::paint_tabs()
{
    // The page in front is marked in its own colour with an underlined caption.
    tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { background: rgb(128, 128, 128); color: white; padding: 3px 10px; }"
                                           "QTabBar::tab:selected { background: rgb(213, 206, 94); color: black; "
                                           "text-decoration: underline; }"));
}

// A box made here is loaded and stored by binder_ under its field name and also stores at each
// keystroke through watch(). Without a tooltip of its own it shows the status text.
QLineEdit* broadcast_pages::text_box(QWidget* page, const char* field, int length, const char* status, const char* tooltip)
{
    auto* e = new QLineEdit(page);
    e->setObjectName(QString::fromLatin1(field));
    e->setMaxLength(length);
    e->setStatusTip(QString::fromUtf8(status));
    e->setToolTip(QString::fromUtf8(tooltip ? tooltip : status));
    // The minimum never exceeds 18 characters, so a long field can shrink with the page. Short
    // fields are capped as well: a length of 6 gets the same minimum and maximum, while a length
    // of 30 may shrink to 18 and has no upper limit.
    e->setMinimumWidth(std::min(width_of(e, length), width_of(e, 18)));
    if (length < 24)
        e->setMaximumWidth(width_of(e, length));
    binder_.text(QString::fromLatin1(field), e, QByteArray(field) == "hang_mo_st");
    watch(e);
    boxes_.append(e);
    return e;
}

number_edit* broadcast_pages::number_box(QWidget* page, const char* field, int places, int decimals, const char* status)
{
    auto* e = new number_edit(places, decimals, page);
    e->setObjectName(QString::fromLatin1(field));
    e->setAlignment(Qt::AlignRight);
    e->setStatusTip(QString::fromUtf8(status));
    // One character is added for the decimal sign: 5 places and 5 decimals make 11, which
    // width_of() measures as 13 zeros.
    e->setMaximumWidth(width_of(e, places + decimals + 1));
    binder_.number(QString::fromLatin1(field), e);
    watch(e);
    boxes_.append(e);
    return e;
}

// The box has two ways to the row: the accessors given to it here, and binder_, through which
// refresh() and store() reach it. It is not passed to watch(), which takes line edits only.
QWidget* broadcast_pages::code_box(QWidget* page, const char* field, const char* list, int rows, const char* status, const char* tooltip)
{
    auto* c = new ui::listitemcode_combobox(page, &geodesy::read_listitemcode);
    const QString name = QString::fromLatin1(field);
    c->setObjectName(name);
    c->setStatusTip(QString::fromUtf8(status));
    c->setToolTip(QString::fromUtf8(tooltip ? tooltip : status));
    c->set_tag(QString::fromLatin1(list));
    // The accessors hold their own copy of the field name, since they are called long after this
    // function has returned. They ask for the current row at each call, so they follow when
    // another frequency becomes current.
    c->set_forrasvaltozo({[this, name] { return broadcast_values(sheet_).value(name); },
                          [this, name](const QVariant& v) { set_broadcast_value(sheet_, name, v); }});
    c->init();
    c->setMaxVisibleItems(rows);
    c->setMinimumWidth(width_of(c, 16));
    binder_.combo(name, c);
    boxes_.append(c);
    return c;
}

// textEdited comes from the user's typing and not from setText(), so filling a box does not arrive
// here. The loading_ test also keeps out an edit signalled while refresh() is still at work.
void broadcast_pages::watch(QLineEdit* box)
{
    // Typing changes the row at once.
    connect(box, &QLineEdit::textEdited, this, [this] {
        if (!loading_)
            store();
    });
}

QWidget* broadcast_pages::make_general()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pg_bc_altalanos"));
    auto* form = form_of(page);
    // The stretch at the end keeps the unit right beside its box instead of letting the two drift
    // apart when the line is wide.
    const auto with_unit = [page](QWidget* box, const char* unit) {
        auto* line = new QHBoxLayout;
        line->addWidget(box);
        line->addWidget(new QLabel(QString::fromUtf8(unit), page));
        line->addStretch();
        return line;
    };
    number_edit* afr = number_box(page, "afr", 5, 5, "Adófrekvencia [MHz]");
    // Besides being stored at each keystroke like the other boxes, the frequency is reported once
    // when its box is left, so the hook is not called for half-typed numbers.
    connect(afr, &number_edit::left_box, this, [this] {
        if (loading_ || isHidden())
            return;
        // The row has to hold the new frequency before the hook runs, as the hook is given no
        // value of its own.
        store();
        if (hooks_.frequency_edited)
            hooks_.frequency_edited();
    });
    form->addRow(QStringLiteral("Adófrek.: "), afr);
    form->addRow(QStringLiteral("Hasz.jellege: "), number_box(page, "frhj", 1, 0, "1- Kizárólagos,  2- Megosztott"));
    form->addRow(QStringLiteral("Tx sávsz.: "), with_unit(number_box(page, "txsavszkhz", 8, 0, "Adó sávszélessége [kHz]"), "kHz"));
    form->addRow(QStringLiteral("Ref. frek.: "), number_box(page, "ref_freq", 5, 5, "Referencia frekvencia [MHz]"));
    form->addRow(QStringLiteral("TV hangvivő1: "), number_box(page, "tv_hangv1", 5, 5, "TV 1. hangvivő frekvenciája [MHz]"));
    form->addRow(QStringLiteral("TV hangvivő2: "), number_box(page, "tv_hangv2", 5, 5, "TV 2. hangvivő frekvenciája [MHz]"));
    form->addRow(QStringLiteral("Csat.szám/azon.: "), text_box(page, "channel", 31, "Csatorna szám vagy azonosító"));
    form->addRow(QStringLiteral("Monó/Sztereó: "), text_box(page, "hang_mo_st", 1, "Monó vagy sztereó hang (M, S)"));
    number_edit* delay = number_box(page, "timedelay", 8, 0, "Késleltetés mértéke az SFN rendszerben [usec]");
    delay->setToolTip(QStringLiteral("Késleltetés [usec]"));
    form->addRow(QStringLiteral("SFN késleltetés : "), with_unit(delay, "usec"));
    form->addRow(QStringLiteral("TSID: "), text_box(page, "tsid", 6, "\"Stream ID\""));
    // Kept as a member because refresh() shows or hides it by whether the sheet still needs a
    // broadcast frequency.
    new_button_ = new QToolButton(page);
    new_button_->setObjectName(QStringLiteral("pb_frekvencia_felvitel"));
    new_button_->setText(QStringLiteral("Frekvencia felvitel..."));
    new_button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(new_button_, &QToolButton::clicked, this, &broadcast_pages::new_frequency);
    form->addRow(new_button_);
    return page;
}

QWidget* broadcast_pages::make_coordination()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pg_bc_koordinacio"));
    auto* form = form_of(page);
    form->addRow(QStringLiteral("ITU azonosító:"), text_box(page, "xserialnum", 30, "ITU azonosító szám"));
    form->addRow(QStringLiteral("Igazgatás ref.száma:"), text_box(page, "xadmrefid", 30, "Igazgatás által adott egyedi referencia szám"));
    form->addRow(QStringLiteral("Tervbejegyzés kódja:"), code_box(page, "xplanecode", "ITU_BC_PlanECode", 10, "Tervbejegyzés kódja  (1,2,3,4,5)"));
    form->addRow(QStringLiteral("Kijelölési kód:"), code_box(page, "xassigcode", "ITU_BC_AssigCode", 10, "Kijelölési kód.  (L, C, S)"));
    form->addRow(QStringLiteral("Körzet azonosító:"),
                 text_box(page, "xkorzetid", 30, "Annak a kiosztási körzetnek az azonosítója, amelynek része az állomás"));
    form->addRow(QStringLiteral("Ref. tervezési konfig.:"),
                 code_box(page, "xrefpconf", "ITU_BC_RefPConf", 10, "Referencia tervezési konfiguráció  (RPC 1,2,3,4,5)"));
    form->addRow(QStringLiteral("Vételi mód:"), code_box(page, "xrxmode", "ITU_BC_RxMode", 10, "Vételi mód (FX, PI, PO, MO)"));
    form->addRow(QStringLiteral("Tx spektrum maszk:"),
                 code_box(page, "xtxmask", "TxSpectrumMask", 6, "Adó spektrum maszk.  (T-DAB: 1,2,3  ;  DVB: N,S)"));
    // The single-frequency network's id is carried in the row, never shown.
    QLineEdit* sfn = text_box(page, "xsfnid", 30, "");
    auto* sfn_label = new QLabel(QStringLiteral("Egyfrek. hál. azon.:"), page);
    form->addRow(sfn_label, sfn);
    // Taken out of boxes_ so that refresh() does not enable it again. It stays known to binder_,
    // so the value is still loaded from the row and stored back with the others.
    boxes_.removeOne(sfn);
    sfn->setEnabled(false);
    sfn->hide();
    sfn_label->hide();
    auto* remarks = new QPlainTextEdit(page);
    remarks->setObjectName(QStringLiteral("xremarks"));
    remarks->setStatusTip(QStringLiteral("Koordinációs megjegyzés"));
    remarks->setToolTip(QStringLiteral("Koordinációs megjegyzés"));
    remarks->setMinimumWidth(width_of(remarks, 40));
    remarks->setMaximumHeight(80);
    binder_.memo(QStringLiteral("xremarks"), remarks);
    // Unlike textEdited of a line edit, textChanged also fires when the text is set by the
    // program. Without the loading_ test, loading the remark would call store() in the middle of
    // refresh(), while other boxes may still show the previous row.
    connect(remarks, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_)
            store();
    });
    boxes_.append(remarks);
    form->addRow(QStringLiteral("Megjegyzés:"), remarks);
    return page;
}

// Two forms stand side by side, the authority's decision and contract on the left, the provider
// and the programme on the right. Boxes are created with the page as parent and move to the half
// whose form they are added to.
QWidget* broadcast_pages::make_contract()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pg_bc_szerzodes"));
    auto* columns = new QHBoxLayout(page);
    auto* left_page = new QWidget(page);
    auto* right_page = new QWidget(page);
    auto* left = form_of(left_page);
    auto* right = form_of(right_page);
    left->setContentsMargins(0, 0, 0, 0);
    right->setContentsMargins(0, 0, 0, 0);
    columns->addWidget(left_page);
    columns->addWidget(right_page);
    columns->addStretch();
    // Does for dates what text_box() does for texts: the box is bound, watched and listed in
    // boxes_, so it is stored and enabled like the rest. Only the binding differs, going through
    // the binder's date().
    const auto date_box = [&](const char* field, const char* status) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(field));
        e->setStatusTip(QString::fromUtf8(status));
        e->setMaximumWidth(width_of(e, 11));
        binder_.date(QString::fromLatin1(field), e);
        watch(e);
        boxes_.append(e);
        return e;
    };
    left->addRow(QStringLiteral("Qemaru hat.száma: "), text_box(page, "or_h_szam", 15, "A médiahatóság határozatának száma"));
    left->addRow(QStringLiteral("Dátuma: "), date_box("or_h_datum", "A médiahatóság határozatának dátuma"));
    auto* contract = new QHBoxLayout;
    contract->addWidget(date_box("or_sz_from", "A médiahatósági szerződés kezdete"));
    contract->addWidget(new QLabel(QStringLiteral("vége: "), page));
    contract->addWidget(date_box("or_sz_to", "A médiahatósági szerződés vége"));
    contract->addStretch();
    left->addRow(QStringLiteral("szerz.kezdete: "), contract);
    left->addRow(QStringLiteral("Ellátottsági kat.: "), code_box(page, "prg_range", "PrgRange", 15, "Ellátottság kategóriája"));
    left->addRow(QStringLiteral("Médiaszolg-i kat.: "), code_box(page, "prg_char", "PrgCharacter", 15, "Műsorszolgáltatás kategóriája"));
    left->addRow(QStringLiteral("Kiegészítő szolg.: "), text_box(page, "prg_info", 31, "Kiegészítő szolgáltatás"));
    clickable_label* language =
        link_label(page, "Műsor nyelve: ", "lb_prg_nyelv", "Bal- magyar", "Bal- Műsor nyelvének beírása ");
    // Storing first keeps edits of the other boxes; the refresh then shows what
    // hungarian_programme() has put into the sheet.
    connect(language, &clickable_label::clicked, this, [this] {
        store();
        hungarian_programme(sheet_);
        refresh();
    });
    left->addRow(language, text_box(page, "prg_nyelv", 31, "A műsor nyelve"));

    // The programme provider: its code and name; the name is shown only.
    auto* provider = new QGridLayout;
    clickable_label* code_label = link_label(page, "P.kód: ", "lb_otmpfr_szolgaltato_pkod", "Bal- választás listából,  Jobb- partner menü",
                                             "Médiaszolgáltató kiválasztása");
    clickable_label* name_label =
        link_label(page, "Név: ", "lb_otmpfr_szolgaltato_nev", "Bal- választás listából", "Médiaszolgáltató kiválasztása");
    // The code is not bound through binder_, because it belongs to the provider record and not to
    // the frequency row. refresh() fills it from otmpfr_szolgaltato, and provider_left() and
    // store() take it back.
    provider_code_ = new QLineEdit(page);
    provider_code_->setObjectName(QStringLiteral("otmpfr_szolgaltato_partnerkod"));
    provider_code_->setMaxLength(6);
    // The pattern also accepts an empty text. QLineEdit emits editingFinished only for input its
    // validator accepts, so an emptied box is still reported when it is left.
    provider_code_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), provider_code_));
    provider_code_->setMinimumWidth(width_of(provider_code_, 6));
    provider_code_->setMaximumWidth(width_of(provider_code_, 8));
    provider_code_->setToolTip(QStringLiteral("Médiaszolgáltató partnerkódja"));
    provider_name_ = new QLineEdit(page);
    provider_name_->setObjectName(QStringLiteral("otmpfr_szolgaltato_nev"));
    provider_name_->setReadOnly(true);
    provider_name_->setToolTip(QStringLiteral("Médiaszolgáltató neve"));
    provider_name_->setMinimumWidth(width_of(provider_name_, 14));
    // Only the code box is listed for enabling; the name box is read-only and keeps its state
    // whether or not there is a row.
    boxes_.append(provider_code_);
    provider->addWidget(code_label, 0, 0);
    provider->addWidget(provider_code_, 0, 1);
    provider->addWidget(name_label, 0, 2);
    provider->addWidget(provider_name_, 0, 3);
    provider->setColumnStretch(3, 1);
    right->addRow(QStringLiteral("Médiaszolgáltató: "), provider);
    connect(provider_code_, &QLineEdit::editingFinished, this, &broadcast_pages::provider_left);
    connect(code_label, &clickable_label::clicked, this, [this] { pick_provider(QStringLiteral("partnerkod")); });
    connect(name_label, &clickable_label::clicked, this, [this] { pick_provider(QStringLiteral("nev")); });
    connect(code_label, &clickable_label::right_clicked, this, &broadcast_pages::provider_menu);

    clickable_label* airtime =
        link_label(page, "Napi sugárzási idő:", "lb_mido", "Bal- teljes nap beírása", "Bal- 00.00 - 24.00 feltöltése");
    connect(airtime, &clickable_label::clicked, this, [this] {
        store();
        whole_day(sheet_);
        refresh();
    });
    auto* times = new QHBoxLayout;
    // Both ends of the airtime are built by one loop body; the flag selects the member that is set
    // and the range checked later. Neither box is bound or watched, so a half-typed time does not
    // reach the row by itself.
    for (const auto& [field, end, status] : {std::tuple{"mido_from", false, "Napi sugárzási idő kezdete  (00.00-23-59)"},
                                            std::tuple{"mido_to", true, "Napi sugárzási idő vége  (00.00-24-00)"}}) {
        // Two places and two decimals hold a time as hours.minutes, so half past six is 6.30 and
        // not 6.5.
        auto* e = new number_edit(2, 2, page);
        e->setObjectName(QString::fromLatin1(field));
        e->setAlignment(Qt::AlignRight);
        e->setStatusTip(QString::fromUtf8(status));
        e->setToolTip(QString::fromUtf8(status));
        e->setMaximumWidth(width_of(e, 6));
        // A plain bool for the lambda, which outlives the temporary list that end refers to.
        const bool is_end = end;
        connect(e, &number_edit::left_box, this, [this, e, is_end] { airtime_left(e, is_end); });
        boxes_.append(e);
        (end ? mido_to_ : mido_from_) = e;
        times->addWidget(e);
        if (!end)
            times->addWidget(new QLabel(QStringLiteral("-"), page));
    }
    times->addStretch();
    right->addRow(airtime, times);
    right->addRow(QStringLiteral("Prog./műsor neve: "), text_box(page, "prg_nev", 63, "Elsődleges műsornév"));
    right->addRow(QStringLiteral("Másodlagos m.név: "), text_box(page, "prg_nev2", 63, "Másodlagos műsornév"));
    right->addRow(QStringLiteral("RDS PI kód: "), text_box(page, "rds_pikod", 10, "Elsődleges műsor RDS PI kódja"));
    right->addRow(QStringLiteral("Másodlagos RDS PI kód: "), text_box(page, "rds_pikod2", 10, "Másodlagos műsor RDS PI kódja"));
    return page;
}

// ---- showing and taking

void broadcast_pages::refresh()
{
    // Stays set until the last box is filled, so that signals raised by the filling are not taken
    // for edits and written back.
    loading_ = true;
    // Without a current frequency the boxes are still filled, from whatever broadcast_values()
    // gives, but they are disabled below.
    const bool has_row = current_frequency(sheet_) >= 0;
    const QVariantMap values = broadcast_values(sheet_);
    binder_.load(values);
    // These two are outside binder_ and are looked up by object name, which is the field name. Two
    // fixed decimals show 6.5 as 6.50, and a missing value as 0.00.
    for (number_edit* e : {mido_from_, mido_to_})
        e->setText(QString::number(values.value(e->objectName()).toDouble(), 'f', 2));
    provider_code_->setText(sheet_.otmpfr_szolgaltato.value(QStringLiteral("partnerkod")).toString());
    provider_name_->setText(text::rtrim(sheet_.otmpfr_szolgaltato.value(QStringLiteral("nev")).toString()));
    // A name longer than the box then shows its beginning; setText() leaves the cursor at the end.
    provider_name_->setCursorPosition(0);
    for (QWidget* w : boxes_)
        w->setEnabled(has_row);
    new_button_->setVisible(needs_broadcast_frequency(sheet_));
    loading_ = false;
}

// Copies the boxes into the current row and does nothing when there is none. It runs at each
// keystroke and before each action that changes the sheet, so it must cope with unfinished input:
// the airtimes are checked one by one, and a refused one leaves the row's old value in place.
void broadcast_pages::store()
{
    // Hidden for other services: the frequency grid edits the row then.
    if (isHidden() || current_frequency(sheet_) < 0)
        return;
    // The bound values are collected in a map first and then set field by field under their names;
    // the airtimes and the provider code follow separately.
    QVariantMap typed;
    binder_.store(typed);
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        set_broadcast_value(sheet_, it.key(), it.value());
    // An airtime outside its range stays out of the row.
    for (number_edit* e : {mido_from_, mido_to_})
        if (airtime_refusal(e->value(), e == mido_to_).isEmpty())
            set_broadcast_value(sheet_, e->objectName(), e->value());
    // A provider code typed but not yet left counts as left.
    const QString code = provider_code_->text().trimmed();
    // The lookup is made only for a code that differs from the sheet's, so storing again with the
    // same code does not repeat it. An empty box leaves the provider in the sheet unchanged.
    if (!code.isEmpty() && code != sheet_.otmpfr_szolgaltato.value(QStringLiteral("partnerkod")).toString())
        provider_by_code(sheet_, code);
}

void broadcast_pages::airtime_left(number_edit* box, bool end)
{
    // A signal that comes while refresh() fills the boxes, or from a box disabled for want of a
    // row, is not an edit.
    if (loading_ || !box->isEnabled())
        return;
    if (const QString refusal = airtime_refusal(box->value(), end); !refusal.isEmpty()) {
        ui::status(refusal, 2000, true);
        // The focus is on its way to another widget at this moment, so taking it back waits until
        // the event loop has finished that change. With the box as context, the call is dropped if
        // the box is destroyed first.
        QTimer::singleShot(0, box, [box] {
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
        });
        return;
    }
    set_broadcast_value(sheet_, box->objectName(), box->value());
}

void broadcast_pages::provider_left()
{
    if (loading_)
        return;
    // editingFinished also comes when the box is left or Enter is pressed without a new code; such
    // a case ends here, before anything is stored or redrawn.
    if (!partner_code_typed(provider_code_, sheet_.otmpfr_szolgaltato.value(QStringLiteral("partnerkod")).toString()))
        return;
    // The lookup itself happens inside store(), which finds the typed code different from the
    // sheet's. The refresh then shows the code and name the sheet holds afterwards.
    store();
    refresh();
}

void broadcast_pages::new_frequency()
{
    store();
    // When no frequency was added, neither the hook nor the refresh runs, though the typed values
    // are already stored.
    if (!new_broadcast_frequency(sheet_))
        return;
    if (hooks_.frequency_added)
        hooks_.frequency_added();
    refresh();
}

void broadcast_pages::pick_provider(const QString& order)
{
    store();
    // The order is passed on to the chooser and later decides which box gets the focus. A missing
    // hook counts as 0, the same as no choice, and leaves the provider as it was.
    const qint64 chosen = hooks_.choose_partner ? hooks_.choose_partner(order, sheet_.otmpfr_szolgaltato, provider_preset(sheet_)) : 0;
    if (chosen > 0)
        set_provider(sheet_, chosen);
    refresh();
    (order == u"nev" ? provider_name_ : provider_code_)->setFocus();
}

void broadcast_pages::provider_menu()
{
    store();
    // The hook gets the current provider's id and three actions: choose from the list, set a given
    // partner, and clear the provider by setting id 0. The two setters change only the sheet; the
    // refresh after the hook brings their result into the boxes.
    if (hooks_.partner_menu)
        hooks_.partner_menu(
            sheet_.otmpfr.value(QStringLiteral("pid_prg")).toLongLong(), [this] { pick_provider(QStringLiteral("partnerkod")); },
            [this](qint64 id) { set_provider(sheet_, id); }, [this] { set_provider(sheet_, 0); });
    refresh();
    provider_code_->setFocus();
}

}  // namespace qaltin::station::registry
