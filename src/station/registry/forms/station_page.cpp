/*
 * Builds the station page of the registry window and carries edits between its fields and the
 * sheet held by that window. Plain fields are bound to the osite record through the window's
 * binder; the tariff box, the equipment type name and the grid of links stand outside it and are
 * filled by load(). The usual order in a handler is to store what the fields hold, change the
 * sheet, then load or refresh the display. The links live in the sheet's list, which the grid
 * model refers to directly, so code that adds, replaces or removes a link reloads the model before
 * it uses grid rows again.
 */
#include "station/registry/forms/station_page.h"

#include "station/registry/forms/qev_adatkarbantarto.h"
#include "station/registry/forms/sheet_models.h"
#include "station/registry/forms/station_tariff.h"
#include "station/registry/registry_choice.h"
#include "station/registry/registry_duplication.h"
#include "station/registers/forms/register_forms.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"
#include "shell/user.h"

#include "platform/db/field_rules.h"
#include "platform/message.h"
#include "platform/text/text.h"
#include "platform/ui/codelist_combo.h"

#include <QCheckBox>
#include <QColor>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qaltin::station::registry {

namespace {

// The code lists of the page, by their place in the code rows below.
const QStringList code_lists{QStringLiteral("AllOsztaly"),   QStringLiteral("AllSzolgJelleg"), QStringLiteral("AllFelhKateg"),
                             QStringLiteral("BerModTipusa"), QStringLiteral("EqStandbyMode"),  QStringLiteral("EqTVPrecOffset"),
                             QStringLiteral("EqTVOff"),      QStringLiteral("EqTVColorSys"),   QStringLiteral("EqpEqPurpose"),
                             QStringLiteral("EqTransType"),  QStringLiteral("EqFreqBand")};

// The label does nothing by itself: the caller connects clicked and, where there is a menu,
// right_clicked. Texts are read as UTF-8 because the captions are accented; without a status text
// the status tip stays unset.
clickable_label* action_label(QWidget* parent, const char* name, const char* caption, const char* tooltip,
                              const char* status = nullptr)
{
    auto* l = new clickable_label(QString::fromUtf8(caption), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setCursor(Qt::PointingHandCursor);
    l->setToolTip(QString::fromUtf8(tooltip));
    if (status)
        l->setStatusTip(QString::fromUtf8(status));
    return l;
}

// Hands back the very widget it got, in its own type, so a field can be made, tipped and put into
// a layout in one expression. A null text leaves that tip as it was, which is why calls with a
// tooltip only pass nullptr first.
template <class W>
W* tipped(W* w, const char* status, const char* tooltip = nullptr)
{
    if (status)
        w->setStatusTip(QString::fromUtf8(status));
    if (tooltip)
        w->setToolTip(QString::fromUtf8(tooltip));
    return w;
}

// The group box goes into the given column at once; the form returned is the box's own layout.
// Widgets added to it become children of the group box, even when they were created with another
// parent.
QFormLayout* group_form(QWidget* parent, QVBoxLayout* into, const char* name, const char* title)
{
    auto* g = new QGroupBox(QString::fromUtf8(title), parent);
    g->setObjectName(QString::fromLatin1(name));
    into->addWidget(g);
    return new QFormLayout(g);
}

// An emission designator: nine characters at most, the first a digit.
void designator_entry(QLineEdit* e)
{
    // The whole pattern is optional, so the field may be left empty. "16K0F3E" passes as a digit
    // and six more characters; "F3E" is refused at its first letter. One digit plus up to eight
    // characters gives the same limit of nine that the fields themselves are made with.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("(\\d[0-9A-Za-z]{0,8})?")), e));
}

// A caption that runs upwards beside what it names.
class vertical_caption : public QWidget {
public:
    // The text is painted by hand, so no label carries it: the accessible name gives it to screen
    // readers, and the tooltip shows it level.
    vertical_caption(const QString& text, QWidget* parent) : QWidget(parent), text_(text)
    {
        setAccessibleName(text);
        setToolTip(text);
    }
    QSize sizeHint() const override
    {
        // Width and height change places because the text is turned: the font's height sets the
        // width and the text's length the height. A font 16 pixels high and a text 80 long give 20
        // by 88.
        return {fontMetrics().height() + 4, fontMetrics().horizontalAdvance(text_) + 8};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The origin moves to the lower left corner before the turn, so that the text's x axis
        // then runs up the widget. Without the move the text would be drawn above the top edge.
        // The rectangle is given in turned coordinates: for a widget of 20 by 88 it is 88 wide and
        // 20 high.
        p.translate(0, height());
        p.rotate(-90);
        p.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

// A bar of a menu; an empty text is a separator.
struct menu_bar {
    QString text;
    // Bars listed with a text alone can be chosen; only those with a condition give a second
    // value.
    bool enabled = true;
};

// The bar chosen: the one given by its text, or the one picked from the menu opened at the
// mouse; empty when none. A greyed bar is never chosen, not even by its text.
QString menu_choice(QWidget* parent, const QString& given, const QList<menu_bar>& bars)
{
    // With a text given no menu opens. The comparison is exact, and both a greyed bar and an
    // unknown text end as an empty string, which matches none of the callers' branches.
    if (!given.isEmpty()) {
        for (const menu_bar& b : bars)
            if (b.text == given)
                return b.enabled ? given : QString();
        return {};
    }
    QMenu menu(parent);
    for (const menu_bar& b : bars) {
        if (b.text.isEmpty())
            menu.addSeparator();
        else
            menu.addAction(b.text)->setEnabled(b.enabled);
    }
    // Waits until the menu closes and gives null when it closes without a choice. The actions
    // belong to the local menu and go with it, so only the text is handed out.
    const QAction* a = menu.exec(QCursor::pos());
    return a ? a->text() : QString();
}

}  // namespace

// The parts are built in the constructor because load(), store() and release() use the tariff box,
// the type name, the grid and its model without asking whether they exist. The window's sheet and
// binder must be there already, since the builders use both. The stretches of 1 and 2 give the
// equipment side two thirds of the spare width.
station_page::station_page(qev_adatkarbantarto& window) : w_(window)
{
    auto* outer = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns);
    columns->addWidget(identification(), 1);
    columns->addWidget(equipment(), 2);
    outer->addWidget(make_link_grid());
    outer->addStretch(1);
}

// Reads the window's pointer at each call, so it must be set whenever a handler runs. The link
// model, by contrast, keeps a reference to the list of the sheet it was built with.
registry_sheet& station_page::sheet()
{
    return *w_.sheet_;
}

// The window finds a field by page and name; the page part is the same for all fields here, so
// callers give the name only.
void station_page::focus(const QString& field)
{
    w_.show_focus({QStringLiteral("pg_all"), field});
}

// Left column: who and where the station is. The click handlers here that write a value into osite
// first call w_.store(); otherwise the load that follows would show the record's older values over
// text just typed into other fields.
QWidget* station_page::identification()
{
    auto* box = new QWidget(this);
    auto* form = new QFormLayout(box);
    record_binder& b = w_.site_binder_;

    auto* kod = w_.line(b, QStringLiteral("allomaskod"), 4);
    kod->setToolTip(QStringLiteral("Állomáskód"));
    auto* lb_kod = action_label(box, "lb_allomaskod", "Állomáskód: ", "Bal- állomás keresés, választás,  Jobb- állomás menü");
    connect(lb_kod, &clickable_label::clicked, this, [this] { w_.choose(false); });
    connect(lb_kod, &clickable_label::right_clicked, this, [this] { station_menu(); });
    connect(kod, &QLineEdit::editingFinished, this, [this, kod] {
        // An empty box stays empty and leaves the info bar alone.
        if (kod->text().isEmpty())
            return;
        // The code in its registry form goes to the box, the record and the info bar together, so
        // the three agree without storing and loading the whole page.
        const QString code = station_code(kod->text());
        kod->setText(code);
        sheet().osite.insert(QStringLiteral("allomaskod"), code);
        w_.info_.value(QStringLiteral("info_akod"))->setText(code);
    });
    form->addRow(lb_kod, kod);

    auto* nev = tipped(w_.line(b, QStringLiteral("allomasnev"), 50), nullptr, "Állomás neve");
    // The info bar takes the name as typed, before the rule sees it. The rule works on the stored
    // record, hence the store first, and the fields are loaded again only when it comes back with
    // a notice, ahead of the message box.
    connect(nev, &QLineEdit::editingFinished, this, [this, nev] {
        w_.store();
        w_.info_.value(QStringLiteral("info_allomasnev"))->setText(nev->text());
        const page_notice n = station_name_left(sheet().osite, sheet().ohalozat.value(QStringLiteral("szolgalat")).toString());
        if (!n.text.isEmpty()) {
            w_.site_binder_.load(sheet().osite);
            show_notice(n);
        }
    });
    form->addRow(QStringLiteral("Neve: "), nev);
    auto* koord = tipped(w_.line(b, QStringLiteral("allkoordnev"), 50, true),
                         "Állomás / telephely koordinációs neve. Nem tartalmazhat ékezetes karaktert!");
    // Unlike the station name, this field is loaded again after each leaving, whether or not there
    // is a notice, so the box shows what the rule left in the record. show_notice() drops an empty
    // notice.
    connect(koord, &QLineEdit::editingFinished, this, [this] {
        w_.store();
        const page_notice n = coordination_name_left(sheet().osite);
        w_.site_binder_.load(sheet().osite);
        show_notice(n);
    });
    form->addRow(QStringLiteral("Koord.név: "), koord);
    // The number before the status text is the row's place in code_lists: szolgjelleg has 1 and so
    // takes AllSzolgJelleg. Inserting a list in the middle of code_lists would shift the rows
    // behind it to wrong lists.
    static const field_row code_rows[] = {
        {"osztaly", "Áll. osztálya: ", field_kind::code, 0, 0, "Állomás osztálya. /FB, FX, MO, ML stb/", nullptr},
        {"szolgjelleg", "Szolg. jellege: ", field_kind::code, 0, 1, "Szolgálat jellege. /CO, CP, CR, CV, OT/", nullptr},
        {"felhkateg", "Felh.kategória: ", field_kind::code, 0, 2, "Felhasználási kategória. /A, B, E, HH, I, W stb/", nullptr}};
    for (const field_row& r : code_rows)
        add_field_row(form, box, b, &sheet().osite, r, code_lists);
    form->addRow(QStringLiteral("Város: "), w_.line(b, QStringLiteral("varos"), 32));
    form->addRow(QStringLiteral("Utca: "), w_.line(b, QStringLiteral("utca"), 30));
    form->addRow(QStringLiteral("Házszám: "), w_.line(b, QStringLiteral("hazszam"), 20));
    auto* lb_orszag = action_label(box, "lb_orszag", "Orsz.: ", "Bal- HNG", "Telephely ország kódja.  Bal- HNG");
    connect(lb_orszag, &clickable_label::clicked, this, [this] {
        w_.store();
        sheet().osite.insert(QStringLiteral("orszag"), QStringLiteral("HNG"));
        w_.site_binder_.load(sheet().osite);
    });
    form->addRow(lb_orszag, w_.line(b, QStringLiteral("orszag"), 4, true));

    auto* lb_eov = action_label(box, "lb_eov", "Eov X /Y: ", "Bal- Koordináta átszámítás", "Telephely koordináta.  Bal- átszámító ablak");
    connect(lb_eov, &clickable_label::clicked, this, [this] { convert_coordinates(); });
    auto* eov = new QHBoxLayout;
    auto* eovx = w_.number(b, QStringLiteral("eovx"), 7, 2);
    auto* eovy = w_.number(b, QStringLiteral("eovy"), 7, 2);
    // Both coordinates share one leaving rule, and the axis tells it which of the two was left.
    eov_box(eovx, eov_axis::x);
    eov_box(eovy, eov_axis::y);
    eov->addWidget(eovx);
    eov->addWidget(new QLabel(QStringLiteral("/"), box));
    eov->addWidget(eovy);
    eov->addStretch();
    form->addRow(lb_eov, eov);
    auto* lb_tfmag = action_label(box, "lb_tfmag", "Tf.mag.: ", "Bal- magasság a terepmodellből");
    connect(lb_tfmag, &clickable_label::clicked, this, [this] { read_terrain_height(); });
    form->addRow(lb_tfmag, tipped(w_.number(b, QStringLiteral("tfmag"), 4, 0), "Telephely tengerszint feletti magassága [m]"));
    auto* lb_szolgsug = action_label(box, "lb_szolgsug", "Szolgálat sug.: ", "Bal- távolság és irányszög az első kapcsolódó állomásig");
    connect(lb_szolgsug, &clickable_label::clicked, this, [this] { open_distance(); });
    form->addRow(lb_szolgsug, tipped(w_.number(b, QStringLiteral("szolgsug"), 3, 1), "Szolgálat sugara [km]"));
    form->addRow(QStringLiteral("Mozg.kör sug.: "), tipped(w_.number(b, QStringLiteral("mozgaskor"), 3, 0), nullptr, "Mozgáskörzet sugara"));
    form->addRow(QStringLiteral("Darab:"), w_.number(b, QStringLiteral("darabszam"), 4, 0));
    form->addRow(QStringLiteral("Hívónév: "), tipped(w_.line(b, QStringLiteral("hivonev"), 20), nullptr, "Állomás hívóneve"));
    auto* ube = new QLineEdit(box);
    ube->setObjectName(QStringLiteral("ubedate"));
    // Measured in the field's own font, so the limit grows with the font. The sample has thirteen
    // characters, three more than a date written like 2000.01.01.
    ube->setMaximumWidth(ube->fontMetrics().horizontalAdvance(QStringLiteral("0000.00.00.MM")));
    b.date(QStringLiteral("ubedate"), ube);
    auto* lb_ube = action_label(box, "lb_ubedate", "Üzem.dátuma: ", "Bal- Mai dátum beírása");
    // The date goes into the record as a date value, not as text; the binder's load then writes it
    // into the box in its own form.
    connect(lb_ube, &clickable_label::clicked, this, [this] {
        w_.store();
        sheet().osite.insert(QStringLiteral("ubedate"), QDate::currentDate());
        w_.site_binder_.load(sheet().osite);
        focus(QStringLiteral("ubedate"));
    });
    form->addRow(lb_ube, ube);
    // tariff_ is set while the row is being added. The container works on the sheet itself, and
    // the page later only tells it when to refresh and when to store.
    form->addRow(tariff_ = new tariff_container(sheet(), box));
    auto* rel = new QPushButton(QStringLiteral("Rel.info..."), box);
    rel->setObjectName(QStringLiteral("pb_relacioinfo"));
    // Stored first so that the identifiers are made from what is on the screen, not from the last
    // stored state.
    connect(rel, &QPushButton::clicked, this, [this] {
        w_.store();
        ui::message(site_relation_info(sheet().osite), 0, QStringLiteral("Relációs azonosítók"));
    });
    form->addRow(QString(), rel);
    return box;
}

// Connects a coordinate box to the rule that runs when it is left. The lambda keeps the box and
// its axis, so one function serves X and Y.
void station_page::eov_box(number_edit* box, eov_axis axis)
{
    connect(box, &number_edit::left_box, this, [this, box, axis] {
        // The refusal's box takes the focus from the field: that is no second leaving.
        if (in_rule_)
            return;
        // The flag belongs to the page, not to one box: while the rule for X has a message open,
        // leaving Y is ignored too. It must be set before the store and the rule, as either may
        // move the focus.
        in_rule_ = true;
        w_.store();
        const bool taken = eov_left(sheet().osite, axis, terrain_options_);
        in_rule_ = false;
        // A refused value puts the cursor back and skips the load, so what was typed stays in the
        // box to be corrected. Only an accepted value is followed by a load, which shows the
        // record as the rule left it.
        if (!taken) {
            box->setFocus();
            return;
        }
        w_.site_binder_.load(sheet().osite);
    });
}

// An empty text is how a rule says it has nothing to report, so callers may pass its result on
// unchecked. How long the box stays open comes with the notice.
void station_page::show_notice(const page_notice& notice)
{
    if (!notice.text.isEmpty())
        ui::message(notice.text, ui::msg_info, QStringLiteral("Tájékoztatás"), notice.timeout_ms);
}

// Right side of the page, itself in two columns: the equipment with its TV and aeronautical groups
// on the left, receiver, link, diversity and remarks on the right. Except for the type name, the
// input fields here belong to the osite record.
QWidget* station_page::equipment()
{
    auto* box = new QWidget(this);
    auto* columns = new QHBoxLayout(box);
    columns->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    record_binder& b = w_.site_binder_;
    QVariantMap* osite = &sheet().osite;

    auto* form = new QFormLayout;
    left->addLayout(form);
    auto* lb_ber = action_label(box, "lb_berendezes", "Berend. típus: ", "Bal- Berendezés választás listából,  Jobb- menü");
    connect(lb_ber, &clickable_label::clicked, this, [this] { choose_equipment(); });
    connect(lb_ber, &clickable_label::right_clicked, this, [this] { equipment_menu(); });
    // Not bound to osite: the name comes from the sheet's oberendezes record and is written by
    // load(). It is read-only because a type changes only through the list, the register or the
    // unlinking, which also change the data that go with it.
    type_name_ = new QLineEdit(box);
    type_name_->setObjectName(QStringLiteral("oberendezes_tipus"));
    type_name_->setReadOnly(true);
    type_name_->setMaxLength(30);
    form->addRow(lb_ber, type_name_);
    auto* adasmod = tipped(w_.line(b, QStringLiteral("txadasmod"), 9, true),
                           "Adásmód, sávszélesség a Rádiószabályzat szerinti jelöléssel");
    designator_entry(adasmod);
    form->addRow(QStringLiteral("Adásmód,sávsz.:"), adasmod);
    form->addRow(QStringLiteral("Tx sávszélesség:"),
                 tipped(w_.number(b, QStringLiteral("txsavszkhz"), 8, 2), "Adó sávszélesség, csatorna osztás (kHz)"));
    add_field_row(form, box, b, osite, {"modtipusa", "Moduláció:", field_kind::code, 0, 3, "Moduláció típusának kiválasztása", nullptr},
                  code_lists);
    form->addRow(QStringLiteral("Analóg/Digitális:"), tipped(w_.line(b, QStringLiteral("analog"), 1, true), "A- Analóg ; D- Digitális"));
    add_field_row(form, box, b, osite, {"standbymode", "Tartalék mód: ", field_kind::code, 0, 4, nullptr, nullptr}, code_lists);
    auto* megj = new QPlainTextEdit(box);
    megj->setObjectName(QStringLiteral("bermegj"));
    megj->setToolTip(QStringLiteral("Berendezés megjegyzés"));
    megj->setMaximumHeight(48);
    b.memo(QStringLiteral("bermegj"), megj);
    form->addRow(QStringLiteral("Berendezés megj.: "), megj);
    form->addRow(QStringLiteral("Gyáriszám:"), w_.line(b, QStringLiteral("bergyariszam"), 61));
    form->addRow(QStringLiteral("Rendszervariáns kódja:"), tipped(w_.line(b, QStringLiteral("tv_sys"), 3, true), "Rendszervariáns kódja"));

    // The TV transmitter's data.
    QFormLayout* tv = group_form(box, left, "cont_tv", "  TV adó  ");
    add_field_row(tv, box, b, osite, {"tv_prec_offset", "Offset típus:", field_kind::code, 0, 5, "Frekvenciaeltolás típusa", nullptr},
                  code_lists);
    // The widget is kept as a combo box because the frequency below follows its choice, and the
    // signal and the current text belong to that class.
    auto* offset = qobject_cast<ui::listitemcode_combobox*>(
        add_field_row(tv, box, b, osite, {"tv_offset", "Offset jel:", field_kind::code, 0, 6, "Frekvenciaeltolás jele", nullptr}, code_lists));
    auto* freq = tipped(w_.number(b, QStringLiteral("tv_offset_freq"), 8, 0), "Offset frekvencia [Hz]");
    freq->setReadOnly(true);
    auto* freq_row = new QHBoxLayout;
    freq_row->addWidget(freq);
    freq_row->addWidget(new QLabel(QStringLiteral("Hz"), box));
    freq_row->addStretch();
    tv->addRow(QString(), freq_row);
    // The frequency is derived from the text of the chosen code, which is why its box is
    // read-only. Record and box are both written here, so this one value needs no store and load
    // of the page.
    connect(offset, &ui::listitemcode_combobox::code_chosen, this, [this, offset, freq] {
        const qint64 hz = tv_offset_freq(offset->currentText());
        sheet().osite.insert(QStringLiteral("tv_offset_freq"), hz);
        freq->set_value(double(hz));
    });
    // Field names are plain ASCII, captions and status texts are not: hence fromLatin1 for the
    // first and UTF-8 for the others. Both sound carriers follow the same designator pattern as
    // the main emission.
    for (const auto& [field, caption, status] :
         {std::tuple{"tv_hangv1_emi", "Hangvivő adásmód:", "TV 1. hangvivő adásmód, sávszélessége"},
          std::tuple{"tv_hangv2_emi", "2.:", "TV 2. hangvivő adásmód, sávszélessége"}}) {
        auto* e = tipped(w_.line(b, QString::fromLatin1(field), 9, true), status);
        designator_entry(e);
        tv->addRow(QString::fromUtf8(caption), e);
    }
    auto* ratios = new QHBoxLayout;
    ratios->addWidget(tipped(w_.number(b, QStringLiteral("tv_power_ratio1"), 3, 5), "Első kép/vivő arány"));
    ratios->addWidget(tipped(w_.number(b, QStringLiteral("tv_power_ratio2"), 3, 5), "Második kép/vivő arány"));
    ratios->addStretch();
    tv->addRow(QStringLiteral("Kép/Hang:"), ratios);
    add_field_row(tv, box, b, osite, {"tv_color_sys", "Színrendszer:", field_kind::code, 0, 7, "Színrendszer nemzetközi jele", nullptr},
                  code_lists);
    tv->addRow(QStringLiteral("TV 2. hangcsat. rendszer:"),
               tipped(w_.line(b, QStringLiteral("tv_sec_sound_sys"), 5, true), "TV 2. hangcsatorna hangrendszere"));

    // Aeronautical and maritime equipment: list entries only.
    QFormLayout* aero = group_form(box, left, "cont_aeromari", "  Légi / tengeri berendezés  ");
    // The places 8, 9 and 10 point at the last three entries of code_lists. These combos are
    // closed after they are made; the other code rows of the page are left as add_field_row()
    // gives them.
    for (const field_row& r : {field_row{"rendeltetes", "Rendeltetése: ", field_kind::code, 0, 8, "Kommunikáció elsődleges rendeltetése", nullptr},
                               field_row{"transtype", "Kommunikáció jellege: ", field_kind::code, 0, 9, "Adás célja", nullptr},
                               field_row{"frsav", "Üzemi frekvenciasáv: ", field_kind::code, 0, 10,
                                         "Állomás berendzésének üzemi frekvenciasávja", nullptr}})
        if (auto* combo = qobject_cast<ui::listitemcode_combobox*>(add_field_row(aero, box, b, osite, r, code_lists)))
            combo->set_closed_list(true);
    left->addStretch(1);

    // Receiver and link data.
    QFormLayout* lm = group_form(box, right, "cont_lm", "  Vevő és összeköttetés  ");
    lm->addRow(QStringLiteral("Rx sávszélesség:"), tipped(w_.number(b, QStringLiteral("rxsavszkhz"), 8, 2), "Vevő sávszélesség (kHz)"));
    lm->addRow(QStringLiteral("Átl. vételszint: "), tipped(w_.number(b, QStringLiteral("reclev_atlag"), 5, 2),
                                                          "Átlagos teljesítményszint a vevő bemenetén.  [dBW]"));
    lm->addRow(QStringLiteral("BER vételszint: "),
               tipped(w_.number(b, QStringLiteral("reclev_min"), 5, 2),
                      "BER szerinti minőségű összeköttetés megszakadásához tartozó vételszint  [dBW]"));
    lm->addRow(QStringLiteral("C/I: "), tipped(w_.number(b, QStringLiteral("jelzaj"), 5, 1), nullptr, "Jel/zajviszony (dB)"));
    lm->addRow(QStringLiteral("Átv. sebesség:"),
               tipped(w_.line(b, QStringLiteral("atvsebesseg"), 6, true), "Áviteli sebesség, kapacitás [Mbit/s]"));
    lm->addRow(QStringLiteral("Hosszú idejű C/I: "), tipped(w_.number(b, QStringLiteral("ci_hosszu"), 4, 5), "Hosszú idejű jel/zaj viszony"));
    lm->addRow(QStringLiteral("Rövid idejű C/I: "), tipped(w_.number(b, QStringLiteral("ci_rovid"), 4, 5), "Rövid idejű jel/zaj viszony"));
    auto* ber = tipped(w_.number(b, QStringLiteral("bithibaarany"), 3, 10), "Küszöbszinthez tartozó bit hibaarány mértéke /BER/");
    auto* lb_ber_rate = action_label(box, "lb_bithibaarany", "Bit Error Rate: ", "Bal- 0.001");
    // Same order as the other click handlers: store, change the record, load. The focus is set on
    // the box directly, since the lambda already holds it.
    connect(lb_ber_rate, &clickable_label::clicked, this, [this, ber] {
        w_.store();
        sheet().osite.insert(QStringLiteral("bithibaarany"), 0.001);
        w_.site_binder_.load(sheet().osite);
        ber->setFocus();
    });
    lm->addRow(lb_ber_rate, ber);
    auto* diversity = new QGroupBox(QStringLiteral("  Diversity  "), box);
    diversity->setObjectName(QStringLiteral("cont_diversity"));
    auto* ticks = new QVBoxLayout(diversity);
    // Four separate yes/no fields, so any combination may be ticked. Each box carries its field's
    // name both as object name and as the key under which the binder finds its value.
    for (const auto& [field, caption, status] :
         {std::tuple{"div_space", "Tér diversity", "Beklikkelt, ha tér diversity rendszer"},
          std::tuple{"div_freq", "Frekvencia diversity", "Beklikkelt, ha frekvencia diversity rendszer"},
          std::tuple{"div_angle", "Irány diversity", "Beklikkelt, ha irány diversity rendszer"},
          std::tuple{"div_pol", "Polár diversity", "Beklikkelt, ha polarizáció diversity rendszer"}}) {
        auto* c = tipped(new QCheckBox(QString::fromUtf8(caption), diversity), status);
        c->setObjectName(QString::fromLatin1(field));
        b.check(QString::fromLatin1(field), c);
        ticks->addWidget(c);
    }
    right->addWidget(diversity);
    right->addWidget(remarks());
    right->addStretch(1);
    return box;
}

// The three notes are fields of one osite record, although the tabs speak of station and site.
// They are bound like the other fields, so a page that is not in front is loaded and stored as
// well.
QWidget* station_page::remarks()
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // The caption runs down beside the pages.
    auto* caption = new vertical_caption(QStringLiteral("Megjegyzések"), box);
    row->addWidget(caption);
    auto* pages = new QTabWidget(box);
    pages->setObjectName(QStringLiteral("pgf_megj"));
    pages->setToolTip(QStringLiteral("Állomás és telephely megjegyzések"));
    // The page in front light grey, the others dark grey.
    pages->setStyleSheet(QStringLiteral("QTabBar::tab { background: rgb(128, 128, 128); padding: 3px 8px; }"
                                        "QTabBar::tab:selected { background: rgb(240, 240, 240); }"));
    for (const auto& [field, title, status] :
         {std::tuple{"allmegj", "Állomás", "Állomáshoz kapcsolódó megjegyzés"},
          std::tuple{"kmegj", "Telephely", "Telephelyhez kapcsolódó külső, megjelenő megjegyzés"},
          std::tuple{"bmegj", "Telephely_belső", "Telephelyhez kapcsolódó belső, felhasználói megjegyzés"}}) {
        auto* memo = tipped(new QPlainTextEdit(pages), status);
        memo->setObjectName(QString::fromLatin1(field));
        w_.site_binder_.memo(QString::fromLatin1(field), memo);
        pages->addTab(memo, QString::fromUtf8(title));
    }
    // At least as tall as the caption beside it, with room for a few lines.
    pages->setMinimumHeight(std::max(caption->sizeHint().height(), 8 * fontMetrics().height()));
    row->addWidget(pages, 1);
    return box;
}

// Shows again what the site binder does not cover. It only reads the sheet for the type name and
// the links, so it must run after the sheet has been filled or changed.
void station_page::load()
{
    tariff_->refresh();
    type_name_->setText(text::rtrim(sheet().oberendezes.value(QStringLiteral("tipus")).toString()));
    // Setting a text leaves the cursor at its end, and a long type name would show its tail; at
    // position 0 its beginning is seen.
    type_name_->setCursorPosition(0);
    links_model_->reload();
}

// The open cell editor comes first: its text is not yet in the link row and would be missing from
// the sheet. Committing a code cell may set off the resolving of that row and a reload of the
// model, so model indexes taken before a store should not be used after it.
void station_page::store()
{
    link_grid_->commit_open_editor();
    tariff_->store();
}

// Takes the model off the grid, so the view no longer reads the sheet's links through it. The
// model itself remains, as a child of the page.
void station_page::release()
{
    link_grid_->setModel(nullptr);
}

// ---- position tools

void station_page::convert_coordinates()
{
    // The converter gets the coordinates from the record, so what is typed must be stored first.
    // The arguments are the system's name, then X, then Y.
    w_.store();
    const QVariantList args{QStringLiteral("EOV"), sheet().osite.value(QStringLiteral("eovx")).toDouble(),
                            sheet().osite.value(QStringLiteral("eovy")).toDouble()};
    // A converter set on the page takes the place of the registered form. When the form gives no
    // answer the result becomes an empty string and goes through converter_point() like any other
    // answer.
    const QString answer = converter_ ? converter_(args)
                                      : shell::form_registry::instance()
                                            .call(QStringLiteral("koordinatakonvertalo"), &w_, args)
                                            .value_or(QVariant())
                                            .toString();
    // An answer outside the converter's box is dropped without a word.
    if (const auto p = converter_point(answer)) {
        // The two values are replaced together and go straight into the record; eov_left() is not
        // run on them.
        sheet().osite.insert(QStringLiteral("eovx"), p->x);
        sheet().osite.insert(QStringLiteral("eovy"), p->y);
        w_.refresh();
    }
}

void station_page::read_terrain_height()
{
    w_.store();
    // An empty text from terrain_height() means success; a failure is shown for three seconds. The
    // fields are loaded in both cases and so show whatever the record holds now.
    if (const QString failure = terrain_height(sheet().osite, terrain_options_); !failure.isEmpty())
        ui::status(failure, 3000, true);
    w_.site_binder_.load(sheet().osite);
}

void station_page::open_distance()
{
    // The distance is taken to the first linked station, so that row is made current in the grid
    // to show which one is meant. Without links the selection is left alone and the form is opened
    // all the same.
    w_.store();
    if (!sheet().links.isEmpty())
        link_grid_->setCurrentIndex(links_model_->index(0, 0));
    shell::form_registry::instance().open(QStringLiteral("tavolsag"), &w_, distance_call(sheet().osite, sheet().links));
}

// ---- the station menu

void station_page::station_menu(const QString& choice)
{
    // A non-empty choice runs that bar without opening the menu and must match the bar's text
    // exactly. The fields are stored first because the bars' conditions, the question about
    // unsaved edits and the duplicate all work on the sheet.
    w_.store();
    const QString move = QStringLiteral("Állomás átmozgatása másik hálózatba");
    const QString copy = QStringLiteral("Állomás átmásolása másik hálózatba");
    const QString dup = QStringLiteral("Új állomás a jelenlegi adataival");
    const QString table = QStringLiteral("Site adatok módosítása táblázatban");
    const QString quick = QStringLiteral("Adatok módosítása táblázatban !ÓVATOSAN!");
    // A station that is only in memory has no positive siteid. Moving, copying, duplicating and
    // the quick edit need a stored one; the site table does not.
    const bool stored = sheet().osite.value(QStringLiteral("siteid")).toLongLong() > 0;
    const auto& forms = shell::form_registry::instance();
    // The texts serve both as captions and as the values compared below, so each is defined once.
    // The quick edit is greyed also when its form is not registered.
    const QString chosen = menu_choice(this, choice,
                                       {{move, stored}, {copy, stored}, {dup, stored}, {QString()}, {table},
                                        {quick, stored && forms.has(QStringLiteral("qev_quickedit"))}});
    if (chosen == move || chosen == copy) {
        // What the sheet holds unsaved is asked about before the save chain writes it.
        if (!w_.may_discard()) {
            focus(QStringLiteral("allomaskod"));
            return;
        }
        // Edits let go of: the station moved or copied is the stored one.
        if (sheet().modified())
            w_.read(sheet().osite.value(QStringLiteral("halozatid")).toLongLong(), sheet().osite.value(QStringLiteral("siteid")).toLongLong());
        // By now unsaved edits have been let go of. Leaving the list without a choice therefore
        // does not bring them back; the sheet stays as it was read again.
        const qint64 halozatid = w_.choose_in_list(QStringLiteral("Hal"));
        if (halozatid <= 0) {
            ui::status(QStringLiteral("Nem történt választás!"), 2000, true);
        } else {
            // Moving and copying share one call, told apart by the last argument. The sheet is
            // read again only when the result names a station, and with the ids given there, which
            // need not be those shown before.
            const network_move_result r = move_site_to_network(sheet(), w_.worker_, halozatid, chosen == copy);
            if (r.reread)
                w_.read(r.reread->halozatid, r.reread->siteid);
            if (!r.status.isEmpty())
                ui::status(r.status, 3000);
        }
    } else if (chosen == dup) {
        // Nothing is written to the registry here, so there is no question about unsaved edits:
        // the new station starts from the sheet as it stands, edits included, and exists only once
        // it is saved.
        dup_site_in_memory(sheet());
        w_.refresh();
        ui::status(QStringLiteral("Új állomást létrehoztam a memóriában. Ne feledkez el a mentésről!"), 2000, true);
    } else if (chosen == table) {
        w_.quick_table_edit(site_quick_table(), QStringLiteral("Qelmo3 site tábla gyors módosítása"));
    } else if (chosen == quick) {
        // The right is checked first, so a user without it is not asked to give up edits for a
        // form that would not open.
        if (shell::check_modify_right(w_.worker_) && w_.may_discard())
            forms.open(QStringLiteral("qev_quickedit"), &w_, {sheet().osite.value(QStringLiteral("siteid"))});
    }
    // Reached also when the menu was closed without a choice or an unknown text was given.
    focus(QStringLiteral("allomaskod"));
}

// ---- equipment

void station_page::choose_equipment()
{
    w_.store();
    // A pick of 0 or less means nothing was chosen, and take_equipment() is then not called. The
    // page is refreshed only when the type was really taken; the focus returns to the type name in
    // any case.
    const qint64 berid = pick_row(generic_pick_list(), equipment_pick(sheet()));
    if (berid > 0 && take_equipment(sheet(), berid))
        w_.refresh();
    focus(QStringLiteral("oberendezes_tipus"));
}

void station_page::equipment_register(const QString& mode)
{
    // Does not store the fields itself: equipment_menu() has done so before calling. The station's
    // present equipment id is passed in both modes, for a new type too. A function set on the page
    // takes the place of the modal register.
    const qint64 berid = sheet().osite.value(QStringLiteral("berid")).toLongLong();
    const qint64 saved = equipment_register_ ? equipment_register_(mode, berid) : qev_berendezes_modal(&w_, mode, berid);
    // A type saved in the register is copied into the station again; an unknown id is ignored.
    if (saved > 0 && take_equipment(sheet(), saved))
        w_.refresh();
    focus(QStringLiteral("oberendezes_tipus"));
}

void station_page::equipment_menu(const QString& choice)
{
    w_.store();
    const QString pick = QStringLiteral("Berendezés kiválasztása listából");
    const QString create = QStringLiteral("Új berendezés rögzítése");
    const QString view = QStringLiteral("Berendezés adat megtekintése");
    const QString unlink = QStringLiteral("Berendezés kapcsolat bontása");
    // Viewing needs a linked type, so an id below 1 greys that bar, and then giving its text has
    // no effect either. The other three can be chosen without one.
    const bool linked = sheet().osite.value(QStringLiteral("berid")).toLongLong() >= 1;
    const QString chosen = menu_choice(this, choice, {{pick}, {create}, {view, linked}, {unlink}});
    if (chosen == pick) {
        choose_equipment();
    } else if (chosen == create) {
        equipment_register(QStringLiteral("NEWBER"));
    } else if (chosen == view) {
        equipment_register(QStringLiteral("MODBER"));
    } else if (chosen == unlink) {
        unlink_equipment(sheet());
        w_.refresh();
    }
}

// ---- links

// The station's links: four codes per counter station, resolved when a code cell is left.
QWidget* station_page::make_link_grid()
{
    // A typed code travels from the cell into the sheet's row, from there through the dataChanged
    // handler below, which normalises and resolves it, and back to the grid by a reload.
    auto* grid = new sheet_grid(this);
    setup_grid(grid, QStringLiteral("grd_sitekapcsolat"));
    grid->setToolTip(QStringLiteral("Kapcsolódó állomások azonosítói és adatai"));
    grid->setStatusTip(QStringLiteral("Kapcsolódó állomások azonosítóinak direkt megadása és nyilvántartási adatai.  Dupla- Új rekord , Jobb- menü"));
    grid->setMinimumHeight(140);
    // The order of the columns carries meaning: 0 to 3 are the codes that can be typed, and the
    // background and the resolving both test for a column above 3, while the context menu tests
    // for column 0. A column added among the first four means changing those tests.
    links_model_ = new sheet_rows_model(sheet().links,
                                        {{"Par.kód", "partnerkod", -1, 6, "Kapcsolódó állomás tulajdonosának partnerkódjának direkt megadása.  Jobb- menü"},
                                         {"Hál.kód", "halozatkod", -1, 31, ""},
                                         {"Okiratszám", "okiratszam", -1, 20, ""},
                                         {"Áll.kód", "allomaskod", -1, 4, ""},
                                         {"Állomás neve", "allomasnev", -3, 0, ""},
                                         {"Eov X", "eovx", -2, 0, ""},
                                         {"Eov Y", "eovy", -2, 0, ""},
                                         {"Cím    / város, utca, házszám /", "cim", -3, 0, ""},
                                         {"Tulajdonos neve", "pnev", -3, 0, ""},
                                         {"Site id", "siteid", -2, 0, ""},
                                         {"Ellen site id", "ellen_sid", -2, 0, ""}},
                                        this);
    // Colours the code cells by ellen_sid: a positive id such as 512 gives light cyan, -1 a tan,
    // anything else white, as with the 0 of a row fresh from add_link(). From column 4 on the
    // invalid variant means no background.
    links_model_->set_background([](const QVariantMap& row, int column) -> QVariant {
        if (column > 3)
            return {};
        const qint64 state = row.value(QStringLiteral("ellen_sid")).toLongLong();
        return state > 0 ? QColor(128, 255, 255) : state == -1 ? QColor(227, 192, 111) : QColor(255, 255, 255);
    });
    // Codes as the registry writes them: partner codes in 6 digits, station codes in 4,
    // document numbers in upper case; then the row is resolved.
    links_model_->set_accept([](const QString&, const QVariant&) { return true; });
    // Runs after the typed value is already in the sheet's row. Columns past the codes have
    // nothing to resolve, and a change signalled while a row is being resolved is passed over, so
    // the handler cannot set itself off again.
    connect(links_model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& at, const QModelIndex&) {
        if (at.column() > 3 || resolving_)
            return;
        // Grid rows leave out removed links, so they differ from places in the list: with the
        // list's second row removed, grid row 1 is list row 2.
        const int row = links_model_->sheet_index(at.row());
        if (row < 0)
            return;
        resolving_ = true;
        // A reference, so the inserts below change the sheet itself. They bypass the model, which
        // is why a reload is needed at the end.
        QVariantMap& v = sheet().links[row].values;
        const QString partner = v.value(QStringLiteral("partnerkod")).toString().trimmed();
        QString digits;
        // Takes the leading digits only: "12a4" gives "12", and "abc" gives nothing.
        for (QChar c : partner) {
            if (!c.isDigit())
                break;
            digits += c;
        }
        // Going through a number drops leading zeros before padding, so "12" and "00000012" both
        // become "000012". A text without leading digits counts as 0 and becomes "000000", while
        // an empty cell stays empty. Padding does not cut a longer number.
        v.insert(QStringLiteral("partnerkod"), partner.isEmpty() ? QString() : QString::number(digits.toLongLong()).rightJustified(6, u'0'));
        v.insert(QStringLiteral("allomaskod"), station_code(v.value(QStringLiteral("allomaskod")).toString().trimmed()));
        v.insert(QStringLiteral("okiratszam"), v.value(QStringLiteral("okiratszam")).toString().toUpper());
        // Comes after the codes are rewritten, so the search sees them in the registry's form. The
        // reload then shows both the codes and what the search put into the row.
        tsk_seek_ellensitedata(sheet(), row);
        links_model_->reload();
        resolving_ = false;
    });
    grid->setModel(links_model_);
    grid->on_empty_double_click = [this] { add_link(); };
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
        // Stored before the cell is looked up: ending an open edit may reload the model, and an
        // index taken earlier would no longer hold.
        w_.store();
        QMenu menu(this);
        const QModelIndex cell = grid->indexAt(at);
        QAction* pick = menu.addAction(QStringLiteral("Új kapcsolat választása listából"));
        QAction* pick_old = menu.addAction(QStringLiteral("Ellenállomás választás listából (régi)..."));
        QAction* remove = nullptr;
        QAction* add = nullptr;
        QAction* attach = nullptr;
        // Only the partner code column counts as a link's own cell. A click in another column gets
        // the same menu as the empty area, without the deletion.
        const bool code_cell = cell.isValid() && cell.column() == 0;
        if (code_cell) {
            remove = menu.addAction(QStringLiteral("Kapcsolat törlése"));
        } else {
            // Made by hand so that it can be put before the first bar, already added. The menu is
            // its parent and removes it.
            add = new QAction(QStringLiteral("Új kapcsolat hozzáadása"), &menu);
            menu.insertAction(pick, add);
            menu.addSeparator();
            attach = menu.addAction(QStringLiteral("A hálózat összes berendezésének csatolása"));
            attach->setEnabled(sheet().ohalozat.value(QStringLiteral("halozatid")).toLongLong() >= 1);
        }
        // The point arrives in the coordinates of the grid's viewport, so the viewport turns it
        // into a screen position. A menu closed without a choice must end here: the bars not built
        // for this cell are null, and a null choice would match them.
        QAction* chosen = menu.exec(grid->viewport()->mapToGlobal(at));
        if (!chosen)
            return;
        // Chosen on a code cell, the new link takes that row's place; elsewhere -1 makes
        // pick_link() append it. The older list follows the same rule.
        if (chosen == pick)
            pick_link(code_cell ? links_model_->sheet_index(cell.row()) : -1);
        else if (chosen == pick_old)
            pick_link(code_cell ? links_model_->sheet_index(cell.row()) : -1, true);
        else if (chosen == remove)
            remove_link(links_model_->sheet_index(cell.row()));
        else if (chosen == add)
            add_link();
        else if (chosen == attach) {
            // The call changes the sheet's list behind the model's back, so the model has to be
            // reloaded.
            fill_haloellenall(sheet());
            links_model_->reload();
        }
    });
    link_grid_ = grid;
    return grid;
}

void station_page::add_link()
{
    // Stored first, so that an edit still open in another row is in the list before the list grows
    // and the grid is rebuilt.
    w_.store();
    sheet_row row;
    // Gives the row a blank value for each field of the table, so later code finds every key. The
    // two ids are set after that, as the blanks would overwrite them.
    for (const auto& f : tmpsitekapcsolat_def().fields)
        row.values.insert(f.name, db::blank_value(f));
    row.values.insert(QStringLiteral("siteid"), sheet().osite.value(QStringLiteral("siteid")));
    row.values.insert(QStringLiteral("ellen_sid"), 0);
    sheet().links.append(row);
    links_model_->reload();
    // The new link is last in the list but not necessarily at that grid row: with five links of
    // which an earlier one is removed, list index 4 is grid row 3. The reload must come first,
    // since the mapping is built there.
    link_grid_->setCurrentIndex(links_model_->index(links_model_->grid_row(int(sheet().links.size()) - 1), 0));
}

void station_page::pick_link(int index, bool old_list)
{
    w_.store();
    // An index of -1 or one past the end means appending instead of replacing.
    const bool over = index >= 0 && index < sheet().links.size();
    // The list starts on the station the row points to, else on the station itself.
    const qint64 pointed = over ? sheet().links.at(index).id(QStringLiteral("ellen_sid")) : 0;
    const qint64 chosen = old_list ? w_.choose_counter_station_old() : w_.choose_in_list(QStringLiteral("Eall"), pointed);
    if (chosen <= 0)
        return;
    // The list remains as it was when nothing is chosen or when no row can be made from the chosen
    // station; a row is replaced only once its successor is complete.
    const std::optional<sheet_row> row = picked_link(sheet(), chosen);
    if (!row)
        return;
    if (over) {
        // The whole row is exchanged, so no code or address of the former counter station is left
        // in it.
        sheet().links[index] = *row;
    } else {
        sheet().links.append(*row);
        // Points the index at the appended row, so the selection below works alike for both cases.
        index = int(sheet().links.size()) - 1;
    }
    links_model_->reload();
    link_grid_->setCurrentIndex(links_model_->index(links_model_->grid_row(index), 0));
}

void station_page::remove_link(int index)
{
    // Also catches the -1 that sheet_index() gives when the grid row belongs to no link.
    if (index < 0 || index >= sheet().links.size())
        return;
    // Takes the row out of the list instead of marking it, so the links behind it move down by one
    // and indexes taken before no longer fit.
    sheet().links.removeAt(index);
    links_model_->reload();
    // Asks the model, not the list, because only rows shown in the grid can be made current; with
    // none left the selection is not touched.
    if (links_model_->rowCount() > 0)
        link_grid_->setCurrentIndex(links_model_->index(0, 0));
}

}  // namespace qaltin::station::registry
