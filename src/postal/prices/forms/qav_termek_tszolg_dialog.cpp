/*
 * Edits one extra service of a product: its kind, description, fees and the details that depend on
 * the kind. The constructor builds one page of detail boxes per entry of page_list and records its
 * widgets in pages_; choose_kind then shows the page that fits the kind selected in the combo box.
 * fill_page carries an existing row into the boxes, and ok gathers them into a qav_tszolg_entry,
 * has it checked and writes the row. Pages differ in the boxes they have, so code that works on a
 * page must expect null for those it lacks.
 */
#include "postal/prices/forms/qav_termek_tszolg_dialog.h"

#include "postal/prices/forms/qav_termek_sav_dialogs.h"
#include "postal/prices/qav_termek_sav.h"

#include "platform/message.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qaltin::postal {

namespace {

// Limits both the typed description and the one loaded from a row.
constexpr int leiras_width = 512;

// The cast cuts the fraction, so 12.9 gives "12". It also avoids the short form for doubles, which
// would turn 1234567 into "1.23457e+06".
QString whole_text(double v)
{
    return QString::number(qint64(v));
}

// The labels of a page's boxes, by page: band start, band end, base unit (or the minimum
// number of addresses), and their unit.
struct page_texts {
    qav_tszolg_page page;
    const char* name;
    const char* caption;
    // Null for idogar and korfuvar, whose branches in the constructor have labels of their own and
    // never read it.
    const char* tol;
    const char* unit;
};

// Each entry becomes one page of the stack. There is none for qav_tszolg_page::unknown, so page_of
// finds nothing for it. Pages are looked up by their `page` value, not by position, so the order
// here is free.
const page_texts page_list[] = {
    {qav_tszolg_page::ertbiz, "pg_ertbiz", "Értékbiztosítás", "Értéknyilvánítási intervallum kezdete:", "Ft"},
    {qav_tszolg_page::idogar, "pg_idogar", "Időgarancia", nullptr, "óra"},
    {qav_tszolg_page::korfuvar, "pg_korfuvar", "Körfuvar", nullptr, "darab"},
    {qav_tszolg_page::raktar, "pg_raktar", "Raktározás", "Raktározási nap intervallum kezdete:", "nap"},
    {qav_tszolg_page::ugyint, "pg_ugyint", "Ügyintézés", "Ügyintézési óra intervallum kezdete:", "óra"},
    {qav_tszolg_page::utanvet, "pg_utanvet", "Utánvétel", "Utánvétel/címzett fizet ár intervallum kezdete:", "Ft"},
    {qav_tszolg_page::varakozas, "pg_varakozas", "Várakozás", "Várakozási perc intervallum kezdete:", "perc"},
};

// These pages have the fixed-price tick and a base unit in addition to the band; ertbiz and
// utanvet have the band alone.
bool timed(qav_tszolg_page p)
{
    return p == qav_tszolg_page::ugyint || p == qav_tszolg_page::varakozas || p == qav_tszolg_page::raktar;
}

}  // namespace

termek_tobbletszolg_ertekszerkeszto::termek_tobbletszolg_ertekszerkeszto(const QList<qav_tszolg_kind>& offered,
                                                                         const QList<qav_tszolg_row>& rows, qav_tszolg_row& row,
                                                                         QWidget* parent)
    : QDialog(parent), offered_(offered), rows_(rows), row_(row)
{
    setObjectName(QStringLiteral("termek_tobbletszolg_ertekszerkeszto"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Többletszolgáltatás kiválasztása és a hozzá tartozó adatok szerkesztése"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Igénybe vehető különszolgáltatás, többletszolgáltatás:"), this));
    auto* form = new QFormLayout();
    cmb_tsztipnev_ = new QComboBox(this);
    cmb_tsztipnev_->setObjectName(QStringLiteral("cmb_tsztipnev"));
    cmb_tsztipnev_->setMaxVisibleItems(16);
    for (const qav_tszolg_kind& k : offered_)
        cmb_tsztipnev_->addItem(k.tsztipnev);
    form->addRow(QStringLiteral("Típus *:"), cmb_tsztipnev_);
    tb_leiras_ = new QPlainTextEdit(this);
    tb_leiras_->setObjectName(QStringLiteral("tb_leiras"));
    tb_leiras_->setFixedHeight(tb_leiras_->fontMetrics().height() * 4 + 10);
    // The box takes no more than the field is given.
    connect(tb_leiras_, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = tb_leiras_->toPlainText();
        if (t.size() > leiras_width) {
            // Replacing the text would raise textChanged again from inside its own handler, so the
            // signals are held back. Of 600 pasted characters the first 512 remain.
            QSignalBlocker block(tb_leiras_);
            tb_leiras_->setPlainText(t.left(leiras_width));
            // setPlainText moves the cursor to the start, so it is put back at the end, where
            // typing went on.
            tb_leiras_->moveCursor(QTextCursor::End);
        }
    });
    form->addRow(QStringLiteral("Leírás *:"), tb_leiras_);
    // Makes a fee row of box and unit. The boxes share the event filter, which selects the text on
    // entry and cleans it on leaving.
    const auto number = [&](const char* name, const QString& label, const QString& unit) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setMaxLength(12);
        box->installEventFilter(this);
        auto* h = new QHBoxLayout();
        h->addWidget(box, 1);
        h->addWidget(new QLabel(unit, this));
        form->addRow(label, h);
        return box;
    };
    tb_alapdij_ = number("tb_alapdij", QStringLiteral("Alapdíj:"), QStringLiteral("Ft"));
    tb_fd_alapter_ = number("tb_fd_alapter", QStringLiteral("Alaptermék értékfüggő díj:"), QStringLiteral("%"));
    tb_fd_targyer_ = number("tb_fd_targyer", QStringLiteral("Tárgy értékfüggő díj:"), QStringLiteral("%"));
    tb_afakulcs_ = number("tb_afakulcs", QStringLiteral("ÁFA kulcs:"), QStringLiteral("%"));
    layout->addLayout(form);

    pgf_ = new QStackedWidget(this);
    pgf_->setObjectName(QStringLiteral("pgf"));
    for (const page_texts& t : page_list) {
        // Filled step by step and copied into pages_ at the end of the round. The copy holds the
        // same widget pointers, and the widgets belong to the page.
        detail d;
        d.page = new QWidget(pgf_);
        d.page->setObjectName(QLatin1String(t.name));
        d.page->setWindowTitle(QString::fromUtf8(t.caption));
        auto* grid = new QGridLayout(d.page);
        int line = 0;
        // Adds a row of label, box and unit. `group` collects the three so that they can be shown
        // and hidden together, and `whole` marks a box whose text eventFilter cuts to a whole
        // number on leaving.
        const auto box_row = [&](const char* name, const QString& label, const QString& unit, QList<QWidget*>* group, bool whole) {
            auto* l = new QLabel(label, d.page);
            auto* box = new QLineEdit(d.page);
            box->setObjectName(QLatin1String(name));
            box->setMaxLength(10);
            box->installEventFilter(this);
            if (whole)
                whole_boxes_ << box;
            auto* u = new QLabel(unit, d.page);
            grid->addWidget(l, line, 0);
            grid->addWidget(box, line, 1);
            grid->addWidget(u, line, 2);
            ++line;
            if (group)
                *group << l << box << u;
            return box;
        };
        // Unlike box_row it takes no group. cb_fixar must stay visible, since it is what hides the
        // others; a tick that should vanish with them is added to the group by the caller.
        const auto tick = [&](const char* name, const QString& label) {
            auto* l = new QLabel(label, d.page);
            auto* c = new QCheckBox(d.page);
            c->setObjectName(QLatin1String(name));
            grid->addWidget(l, line, 0);
            grid->addWidget(c, line, 1);
            ++line;
            return std::pair{l, c};
        };
        const QString unit = QString::fromUtf8(t.unit);
        if (t.page == qav_tszolg_page::idogar) {
            d.cmb_idogarancia = new QComboBox(d.page);
            d.cmb_idogarancia->setObjectName(QStringLiteral("cmb_idogarancia"));
            // The order carries meaning: position plus 1 is stored as id_idogar, so the first
            // entry is 1 and the last 4.
            d.cmb_idogarancia->addItems({QStringLiteral("Feladástól x óra"), QStringLiteral("Másnap 0. órától  x óra"),
                                         QStringLiteral("Ütemezett kiszállítás"), QStringLiteral("Fix időponthoz kötött kézbesítés")});
            d.cmb_idogarancia->setMaxVisibleItems(4);
            grid->addWidget(new QLabel(QStringLiteral("Típus, jelleg:"), d.page), line, 0);
            grid->addWidget(d.cmb_idogarancia, line, 1, 1, 2);
            ++line;
            // Not marked as whole, because the number of hours may have decimals.
            d.tb_idogar_ora = box_row("tb_idogar_ora", QStringLiteral("Órák száma:"), unit, &d.hours, false);
        } else if (t.page == qav_tszolg_page::korfuvar) {
            d.cb_fixar = tick("cb_fixar", QStringLiteral("Fix áras szolgáltatás:")).second;
            d.tb_korf_minci = box_row("tb_korf_minci", QStringLiteral("Legkevesebb címzettszám:"), unit, &d.banded, true);
            auto [l, c] = tick("cb_korf_arpci", QStringLiteral("Címenként számítandó díj:"));
            d.cb_korf_arpci = c;
            // The per-address tick has no meaning at a fixed price, so it is hidden with the
            // minimum number of addresses.
            d.banded << l << c;
        } else {
            if (timed(t.page))
                d.cb_fixar = tick("cb_fixar", QStringLiteral("Fix áras szolgáltatás:")).second;
            d.tb_sav_tol = box_row("tb_sav_tol", QString::fromUtf8(t.tol), unit, &d.banded, true);
            d.tb_sav_ig = box_row("tb_sav_ig", QStringLiteral("vége:"), unit, &d.banded, true);
            if (timed(t.page))
                d.tb_sav_alape = box_row("tb_sav_alape", QStringLiteral("felosztási alapegysége:"), unit, &d.banded, true);
        }
        grid->setRowStretch(line, 1);
        grid->setColumnStretch(1, 1);
        pgf_->addWidget(d.page);
        pages_ << QPair{t.page, d};
    }
    // The ticks and the time-guarantee kind show and hide their boxes.
    for (auto& [p, d] : pages_) {
        // The handlers keep this pointer into pages_, so the list must not grow after this loop
        // begins; an append could move its elements.
        const detail* dp = &d;
        if (d.cb_fixar)
            connect(d.cb_fixar, &QCheckBox::toggled, this, [dp](bool fixed) {
                for (QWidget* w : dp->banded)
                    w->setVisible(!fixed);
            });
        if (d.cmb_idogarancia)
            connect(d.cmb_idogarancia, &QComboBox::currentIndexChanged, this, [dp](int i) {
                // Only the first two kinds work with a number of hours. For the other two, or with
                // nothing selected, its label, box and unit are hidden.
                for (QWidget* w : dp->hours)
                    w->setVisible(i == 0 || i == 1);
            });
    }
    // The stack always has a current page, so it is hidden as a whole until choose_kind finds the
    // right one.
    pgf_->hide();
    layout->addWidget(pgf_);

    QPushButton* pb_ok = nullptr;
    layout->addLayout(termek_ok_row(this, &pb_ok));
    connect(pb_ok, &QPushButton::clicked, this, [this] { ok(); });

    // Opening: the row's own kind, its values and its page.
    int kind = 0;
    // A row with a kind is an existing one and fills the boxes. Otherwise only the VAT rate is
    // taken over, and the first offered kind is selected. A kind that is no longer offered also
    // leaves `kind` at 0.
    if (row.id_tsztip > 0) {
        for (int i = 0; i < offered_.size(); ++i)
            if (offered_[i].tsztipid == row.id_tsztip)
                kind = i;
        tb_leiras_->setPlainText(row.leiras.left(leiras_width));
        tb_alapdij_->setText(QString::number(row.alapdij, 'f', 5));
        tb_fd_alapter_->setText(QString::number(row.fd_alapter, 'f', 5));
        tb_fd_targyer_->setText(QString::number(row.fd_targyer, 'f', 5));
        tb_afakulcs_->setText(QString::number(row.afakulcs, 'f', 2));
        if (!offered_.isEmpty())
            fill_page(row);
    } else {
        tb_afakulcs_->setText(QString::number(row.afakulcs, 'f', 2));
    }
    if (!offered_.isEmpty()) {
        cmb_tsztipnev_->setCurrentIndex(kind);
        // Called directly, because the combo box is connected only below. The signal would not do
        // in any case: the box selects its first entry by itself when filled, so setting position
        // 0 changes nothing.
        choose_kind(kind, true);
    }
    connect(cmb_tsztipnev_, &QComboBox::currentIndexChanged, this, [this](int i) { choose_kind(i, true); });
    adjustSize();
}

// The pointer leads into pages_, so changes made through it reach the stored page. Null for a page
// that page_list does not have.
termek_tobbletszolg_ertekszerkeszto::detail* termek_tobbletszolg_ertekszerkeszto::page_of(qav_tszolg_page p)
{
    for (auto& [page, d] : pages_)
        if (page == p)
            return &d;
    return nullptr;
}

const termek_tobbletszolg_ertekszerkeszto::detail* termek_tobbletszolg_ertekszerkeszto::shown_page() const
{
    // A hidden stack still names a current widget, so without this test a page that the user
    // cannot see would be reported.
    if (pgf_->isHidden())
        return nullptr;
    for (const auto& [page, d] : pages_)
        if (d.page == pgf_->currentWidget())
            return &d;
    return nullptr;
}

// Switches pages without clearing anything: values typed on one page are there again when the user
// returns to its kind. A position outside the offered list, such as the -1 of an empty selection,
// hides the details.
void termek_tobbletszolg_ertekszerkeszto::choose_kind(int pos, bool tell)
{
    if (pos < 0 || pos >= offered_.size()) {
        pgf_->hide();
        return;
    }
    const qav_tszolg_page p = qav_tszolg_page_of(offered_[pos]);
    detail* d = page_of(p);
    // A kind without a known page is reported when `tell` is set. It stays selected, and the
    // details are hidden by the null test below.
    if (p == qav_tszolg_page::unknown && tell)
        ui::message(QStringLiteral("A hívó által megadott többletszolgáltatás xml név nem található a táblába!\r\n"
                                   "Kérem jelezze ezt a fejlesztőnek!"),
                    ui::msg_warning, QStringLiteral("Probléma"));
    if (!d) {
        pgf_->hide();
        return;
    }
    pgf_->setCurrentWidget(d->page);
    pgf_->show();
}

void termek_tobbletszolg_ertekszerkeszto::fill_page(const qav_tszolg_row& row)
{
    // The row's kind is looked up among the offered ones; if it is not there, the detail boxes
    // stay as they were built.
    const int k = qav_tszolg_kind_of(offered_, row.id_tsztip);
    if (k < 0)
        return;
    const qav_tszolg_page p = qav_tszolg_page_of(offered_[k]);
    detail* d = page_of(p);
    if (!d)
        return;
    // A start of 0 is shown and only a negative one leaves the box empty, while an end or a base
    // unit below 1 is left empty.
    if (d->tb_sav_tol)
        d->tb_sav_tol->setText(row.sav_tol < 0 ? QString() : whole_text(row.sav_tol));
    if (d->tb_sav_ig)
        d->tb_sav_ig->setText(row.sav_ig < 1 ? QString() : whole_text(row.sav_ig));
    if (d->tb_sav_alape)
        d->tb_sav_alape->setText(row.sav_alape < 1 ? QString() : QString::number(row.sav_alape));
    if (d->tb_korf_minci)
        d->tb_korf_minci->setText(row.korf_minci < 0 ? QString() : QString::number(row.korf_minci));
    if (d->cb_korf_arpci)
        d->cb_korf_arpci->setChecked(row.korf_arpci);
    // "I" ticks the box, and the toggled handler, connected before this call, then hides the band
    // boxes. Unticked is the state the box was built in, with the band visible.
    if (d->cb_fixar)
        d->cb_fixar->setChecked(row.fixar == u"I");
    if (d->cmb_idogarancia) {
        // The stored 1 to 4 become positions 0 to 3, so 3 selects position 2. Any other number
        // selects nothing.
        d->cmb_idogarancia->setCurrentIndex(row.id_idogar >= 1 && row.id_idogar <= 4 ? row.id_idogar - 1 : -1);
        d->tb_idogar_ora->setText(row.idogar_ora < 0 ? QString() : QString::number(row.idogar_ora, 'f', 5));
        // Set directly, because the combo box signals only a changed position: for id_idogar 1 the
        // first entry is already selected and no signal comes.
        for (QWidget* w : d->hours)
            w->setVisible(row.id_idogar == 1 || row.id_idogar == 2);
    }
}

bool termek_tobbletszolg_ertekszerkeszto::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::FocusIn) {
        // Delayed until the event loop runs again, since a mouse click places the cursor after the
        // focus has come and would clear the selection.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    } else if (box && event->type() == QEvent::FocusOut) {
        const QString clean = qav_sav_clean(box->text());
        // The limits, units and counts are whole numbers: an emptied box reads 0.
        box->setText(whole_boxes_.contains(box) ? whole_text(qav_sav_number(clean)) : clean);
    }
    return QDialog::eventFilter(watched, event);
}

void termek_tobbletszolg_ertekszerkeszto::ok()
{
    // Null stands for a box the page does not have and reads as 0, so the entry can be filled the
    // same way for every page.
    const auto number = [](const QLineEdit* box) { return box ? qav_sav_number(qav_sav_clean(box->text())) : 0.0; };
    qav_tszolg_entry e;
    // Position in offered_, or -1 when nothing is offered or selected; the page lookups below test
    // for it.
    e.kind = offered_.isEmpty() ? -1 : cmb_tsztipnev_->currentIndex();
    {
        const detail* shown = e.kind >= 0 ? page_of(qav_tszolg_page_of(offered_[e.kind])) : nullptr;
        // These texts are judged before they are turned into numbers, and the first refused one
        // gets the focus. The hours come from the page of the selected kind, so text left on
        // another kind's page is not examined. The whole-number boxes are not in this list.
        const std::pair<QLineEdit*, QString> decimal_boxes[] = {
            {tb_alapdij_, QStringLiteral("alapdíj")},
            {tb_fd_alapter_, QStringLiteral("alaptermék függő díj")},
            {tb_fd_targyer_, QStringLiteral("tárgyérték függő díj")},
            {tb_afakulcs_, QStringLiteral("ÁFA kulcs")},
            {shown ? shown->tb_idogar_ora : nullptr, QStringLiteral("időgarancia óraszáma")},
        };
        for (const auto& [box, what] : decimal_boxes)
            if (box)
                if (const auto refusal = qav_decimals_refusal(box->text(), what)) {
                    ui::status(*refusal, 2000, true);
                    box->setFocus();
                    return;
                }
    }
    e.leiras = tb_leiras_->toPlainText();
    e.alapdij = number(tb_alapdij_);
    e.fd_alapter = number(tb_fd_alapter_);
    e.fd_targyer = number(tb_fd_targyer_);
    e.afakulcs = number(tb_afakulcs_);
    // Only the selected kind's page is read. Without one, the detail fields keep the values that
    // the entry was created with.
    const detail* d = e.kind >= 0 ? page_of(qav_tszolg_page_of(offered_[e.kind])) : nullptr;
    if (d) {
        // A page without the tick counts as not fixed.
        e.fix = d->cb_fixar && d->cb_fixar->isChecked();
        e.sav_tol = number(d->tb_sav_tol);
        e.sav_ig = number(d->tb_sav_ig);
        e.sav_alape = int(number(d->tb_sav_alape));
        e.korf_minci = int(number(d->tb_korf_minci));
        e.korf_arpci = d->cb_korf_arpci && d->cb_korf_arpci->isChecked();
        // The reverse of fill_page: position 2 is stored as 3, and no selection, -1, becomes 0.
        e.id_idogar = d->cmb_idogarancia ? d->cmb_idogarancia->currentIndex() + 1 : 0;
        e.idogar_ora = number(d->tb_idogar_ora);
    }
    // The key tells the check which of the rows is being edited. A refusal leaves row_ unchanged
    // and the dialog open.
    if (const auto refusal = qav_tszolg_check(e, offered_, rows_, row_.key)) {
        ui::message(refusal->text, ui::msg_warning, QStringLiteral("Beviteli hiba"));
        using f = qav_tszolg_focus;
        // Stays null when the refusal names no box or one that the page lacks; then the focus is
        // not moved.
        QWidget* to = nullptr;
        switch (refusal->focus) {
            case f::kind:
                to = cmb_tsztipnev_;
                break;
            case f::leiras:
                to = tb_leiras_;
                break;
            case f::alapdij:
                to = tb_alapdij_;
                break;
            case f::fd_alapter:
                to = tb_fd_alapter_;
                break;
            case f::fd_targyer:
                to = tb_fd_targyer_;
                break;
            case f::afakulcs:
                to = tb_afakulcs_;
                break;
            case f::sav_tol:
                to = d ? d->tb_sav_tol : nullptr;
                break;
            case f::sav_ig:
                to = d ? d->tb_sav_ig : nullptr;
                break;
            case f::sav_alape:
                to = d ? d->tb_sav_alape : nullptr;
                break;
            case f::korf_minci:
                to = d ? d->tb_korf_minci : nullptr;
                break;
            case f::idogar:
                to = d ? d->cmb_idogarancia : nullptr;
                break;
            case f::none:
                break;
        }
        if (to)
            to->setFocus();
        return;
    }
    // Indexing offered_ needs a valid position, so this relies on the check above to have refused
    // a kind of -1.
    row_ = qav_tszolg_write(e, offered_[e.kind], row_.key);
    // Counted from 1, so the first offered kind gives 1 and not 0.
    win_return_ = e.kind + 1;
    accept();
}

// Blocks until the dialog closes and returns its win_return: after "Ok" the position of the chosen
// kind in `offered`, counted from 1.
int termek_tobbletszolg_ertekszerkeszto_run(const QList<qav_tszolg_kind>& offered, const QList<qav_tszolg_row>& rows, qav_tszolg_row& row,
                                            QWidget* parent)
{
    termek_tobbletszolg_ertekszerkeszto d(offered, rows, row, parent);
    d.exec();
    return d.win_return();
}

}  // namespace qaltin::postal
