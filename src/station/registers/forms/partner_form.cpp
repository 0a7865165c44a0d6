/*
 * Shows one partner record on tabbed pages and its employees in an editable grid, with the rules
 * left to partner_register. The bound controls work on logic_->opartner by way of binder_: store
 * before an action, load after it. The employees take another way, since employee_model keeps a
 * copy of the register's rows and writes each accepted cell edit through at once. The model refers
 * to the register, so it has to go before the register's work is closed. The caption tables feed
 * both the window and partner_field_captions(), which keeps the names in pick lists in line with
 * the labels.
 */
#include "station/registers/forms/partner_form.h"

#include "platform/ui/codelist_combo.h"
#include "geodesy/listitemcode.h"

#include "platform/db/field_rules.h"
#include "platform/message.h"
#include "platform/ui/window_teardown.h"

#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <span>

namespace qaltin::station {

namespace {

const QString caption_base = QStringLiteral("Partner adatok nyilvántartása");

// One input line of an address block. The name lacks the page prefix, because the same block is
// built on three pages; length and upper become the limit and the capital letter setting of the
// line.
struct address_field {
    const char* name;
    const char* caption;
    int length;
    bool upper;
};
// These names are joined to a page prefix both in build() and in partner_field_captions(), so a
// new entry appears on all three pages and needs its prefixed fields in the record as well.
const address_field seat_fields[] = {{"tel_orszag", "Ország: ", 4, true}, {"tel_ir", "Ir.szám: ", 16, false},
                                     {"tel_varos", "Város: ", 32, false}, {"tel_utca", "Utca: ", 30, false},
                                     {"tel_hazszam", "Házszám: ", 20, false}};
const address_field postal_fields[] = {
    {"lev_ir", "Ir.szám: ", 16, false}, {"lev_pf", "Postafiók: ", 16, false}, {"lev_varos", "Város: ", 32, false}};

// The three address pages: the prefix of their fields, their title, and how a list that
// shows their fields side by side names the page's seat and postal address.
struct address_page_def {
    // Empty for the first page, so tel_ir stays as it is there; on the second it becomes sz_tel_ir
    // and on the third er_tel_ir.
    const char* prefix;
    const char* title;
    // This and postal are not shown in the window; they tell the otherwise equal captions of the
    // three pages apart in lists.
    const char* seat;
    const char* postal;
};
// build() takes the pages by index 0, 1 and 2 and gives each its own extra controls, so the order
// here can't be changed alone.
const address_page_def address_pages[] = {{"", "Székhely", "Telephely", "Levelezési"},
                                          {"sz_", "Számlázás", "Számlázási telephely", "Számlázási levelezési"},
                                          {"er_", "Értesítés/Iroda", "Értesítési telephely", "Értesítési levelezési"}};

// A field name with its caption as UTF-8 text; three tables share this type, which lets one loop
// read them all.
struct field_caption {
    const char* field;
    const char* caption;
};
// The captions the window gives the rest of the partner's fields, as they stand beside them.
const field_caption field_captions_shown[] = {
    {"partnerkod", "Partnerkód: "},
    {"nev", "Név: "},
    {"adoszam", "Adószám: "},
    {"adoszam_cs", "Csoportos adószám: "},
    {"euadoszam", "EU-adószám: "},
    {"bank_szla", "Bankszámla:"},
    {"kategoria", "Partner kategória : "},
    {"megjegyzes", "Megjegyzés: "},
    {"ebizkezcim", "Elektronikus biztonságos kézbesítési cím: "},
    {"eszamlacim", "Elektronikus számla küldési e-mail címe: "},
    {"telefon", "Telefon: "},
    {"fax", "Fax: "},
    {"mobil", "Mobil: "},
    {"email", "E-mail: "},
    {"webaddress", "WEB cím: "},
    {"titulus", "Titulus:"},
    {"keresztnev", "Keresztnév:"},
    {"data_privat", "Védett adatkezelés a hatósági listában"},
    {"szul_nev", "Születési név:"},
    {"anyjaneve", "Anyja neve:"},
    {"szul_date", "Születési dátum:"},
    {"szul_hely", "Születési hely:"},
    {"szul_orszag", "Szül.ország:"},
    {"rog_date", "Rög.dátuma: "},
    {"rog_uid", "Rög.uid: "},
    {"partnerid", "Partner.id: "},
    {"qorpartnerid", "QOR pid: "},
    {"reszletfizkedv", "Részletfizetési kedvezmény"},
    {"fokonyviszam", "Főkönyvi szám:"},
};
// The role flags, in the order of their ticks (two columns of four).
const field_caption role_flags[] = {
    {"tip_tulajdonos", "Engedély tulajdonos"}, {"tip_uzemelteto", "Üzemeltető"}, {"tip_fizeto", "Fizető"},
    {"tip_bekuldo", "Beküldő"},               {"tip_ugyintezo", "Ügyintéző"},   {"tip_tervezo", "Tervező"},
    {"tip_telephely", "Telephely tulajdonos"}, {"tip_gyarto", "Gyártó"}};
// Fields of the partner that other parts of the program keep and the window does not show:
// they go by the names the tabular editor gives them (the seat's district, the one address
// field no other page repeats, among them).
const field_caption fields_not_shown[] = {{"statusz", "Státusz"}, {"halal_date", "Elhalálozás dátuma"}, {"tel_ker", "Ker."}};

// Finds the caption by comparing names one by one, which is fast enough for a table of this size.
// A name missing from the table stops a debug build at the assertion; with assertions off, the
// bare field name becomes the label.
QString caption_of(const char* field)
{
    for (const field_caption& f : field_captions_shown)
        if (qstrcmp(f.field, field) == 0)
            return QString::fromUtf8(f.caption);
    Q_ASSERT_X(false, "caption_of", field);
    return QString::fromLatin1(field);
}

}  // namespace

// The employees grid over the partner register's employees: every field of the work table
// but its row key and delete mark, the key columns shown, not edited; "Aktív" is a tick box;
// an edit is written at once through the register, and a refused one is said and not shown;
// a row with the delete mark shows it in its header and is struck through until the save.
class employee_model : public QAbstractTableModel {
public:
    // Takes the columns from the definition of the work table, so a field added there turns up in
    // the grid by itself. The register is kept by reference and must outlive the model.
    explicit employee_model(partner_register& logic, QObject* parent) : QAbstractTableModel(parent), logic_(logic)
    {
        for (const db::field_def& f : partner_register::work_def().fields)
            if (f.name != u"rid")
                fields_.append(f.name);
    }
    // Fetches the rows anew between the reset calls, so the view drops its selection and any open
    // editor. Unfinished cell edits must be committed before.
    void reload()
    {
        beginResetModel();
        const auto rows = logic_.employees();
        if (!rows)
            ui::message(rows.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        // After a failed read the grid is emptied, so that rows of an earlier record don't stay on
        // screen.
        rows_ = rows ? *rows : QList<QVariantMap>();
        endResetModel();
    }
    // Gives -1 for a name the work table doesn't have; the caption loop in build() tests for that.
    int fieldIndex(const QString& field) const { return int(fields_.indexOf(field)); }
    // Emits no change signal, so the captions are set before the view gets the model.
    void setHeaderText(int column, const QString& text) { headers_.insert(column, text); }

    // A valid parent has no rows or columns, as Qt expects of a table model whose cells have no
    // children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(fields_.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const QVariant v = rows_[index.row()].value(fields_[index.column()]);
        const bool tick = index.column() == fieldIndex(QStringLiteral("aktiv"));
        // The tick column answers just the check state and returns nothing for other roles.
        // Otherwise the view would write the value as text beside the box. Since it returns here,
        // the strike-out and grey below don't apply to this column.
        if (tick)
            return role == Qt::CheckStateRole ? QVariant(v.toBool() ? Qt::Checked : Qt::Unchecked) : QVariant();
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return v;
        // The mark belongs to the row, so the text cells of a marked employee are struck through
        // here and greyed by the next test.
        if (role == Qt::FontRole && marked(index.row())) {
            QFont font;
            font.setStrikeOut(true);
            return font;
        }
        if (role == Qt::ForegroundRole && marked(index.row()))
            return QColor(128, 128, 128);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        // A column without a caption of its own falls back to its field name, so a new work table
        // field is still recognisable.
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < fields_.size())
            return headers_.value(section, fields_[section]);
        // Unmarked rows are numbered from 1, so row 0 shows "1"; a marked row shows "Törölt" in
        // place of its number.
        if (o == Qt::Vertical && role == Qt::DisplayRole)
            return marked(section) ? QStringLiteral("Törölt") : QString::number(section + 1);
        if (o == Qt::Vertical && role == Qt::ForegroundRole && marked(section))
            return QColor(192, 0, 0);
        return QAbstractTableModel::headerData(section, o, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags fl = QAbstractTableModel::flags(index);
        // value() returns an empty name for the column -1 of an invalid index, where the subscript
        // operator would go out of range.
        const QString& f = fields_.value(index.column());
        // The three key fields stay read-only, because rows are found by them: uj_dolgozo() and
        // mark_employee_deleted() both go by dolgozoid.
        if (index.isValid() && f != u"qorpid" && f != u"partnerid" && f != u"dolgozoid")
            fl |= Qt::ItemIsEditable;
        if (f == u"aktiv")
            fl |= Qt::ItemIsUserCheckable;  // the tick is its only editor (tick_delegate)
        return fl;
    }
    // Writes an edit to the register first and to the local row after that, so the grid never
    // shows a value the register refused. Returning false tells the view that the edit was not
    // taken.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        const bool tick = index.column() == fieldIndex(QStringLiteral("aktiv"));
        // Ordinary cells accept the edit role; the check state role is let through for the tick
        // column alone.
        if (!index.isValid() || (role != Qt::EditRole && !(tick && role == Qt::CheckStateRole)))
            return false;
        QVariantMap& row = rows_[index.row()];
        const QString& field = fields_[index.column()];
        // A click on the box delivers the check state as a number: 2 is Qt::Checked and becomes
        // true, 0 becomes false. The register therefore gets a plain boolean.
        const QVariant stored = tick ? QVariant(value.toInt() == Qt::Checked) : value;
        const outcome written = logic_.set_employee_field(row.value(QStringLiteral("rid")).toLongLong(), field, stored);
        if (!written) {
            // The message names the field by its column caption, or by its field name if there is
            // none.
            ui::message(db::with_caption(written.error(), field, headers_.value(index.column(), field)), ui::msg_warning,
                        QStringLiteral("Figyelem"));
            return false;
        }
        // Keeps the local copy in step without reading all rows again, which would reset the view
        // and lose the current cell.
        row.insert(field, stored);
        Q_EMIT dataChanged(index, index);
        return true;
    }
    // A row out of range gives an empty map and so counts as unmarked; the header can ask without
    // a check of its own.
    bool marked(int row) const { return rows_.value(row).value(QStringLiteral("torolt")).toBool(); }

private:
    partner_register& logic_;
    QStringList fields_;
    // Keyed by column number, so the entries hold only while fields_ keeps its order, which is set
    // once in the constructor.
    QHash<int, QString> headers_;
    // A copy made by reload(). Changes made in the register by other ways become visible at the
    // next reload.
    QList<QVariantMap> rows_;
};

// A tick box column opens no text editor: a click or the space bar turns the tick.
class tick_delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Returning null makes the view open no editor. The tick still turns, because
    // QStyledItemDelegate handles the click and the space bar in its event handling, for which the
    // item must be checkable.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};

// Creates the register before build(), since the controls and the employee model refer to it, and
// fills the window at the end.
qev_partner::qev_partner(QWidget* parent, const QVariant& mode, const QVariant& id)
    : register_window(parent, QStringLiteral("qev_partner"), QStringLiteral("pk_"))
{
    setWindowTitle(caption_base);
    pick_ = partner_pick_list();
    logic_ = std::make_unique<partner_register>(session_);
    bind_record(&logic_->opartner);
    open_registry(*logic_, mode, QStringLiteral("NEWCEG"), QStringLiteral("MODCEG"));
    build();
    // With kileptetes_ set, the controls are there but no record is started and no employees are
    // read.
    if (kileptetes_)
        return;
    start_call(caption_base, QStringLiteral("   Megtekintés,módosítás!!!"), id);
    refresh();
}

// Runs while logic_ still exists. Inside a destructor the call to database_close() reaches the
// version of this class, which removes the employee model first.
qev_partner::~qev_partner()
{
    ui::detach_children(this);
    database_close();
}

// Takes the model from the view and deletes it before the base class closes, as the model would
// otherwise go on reading through a register whose database is closed. Clearing the pointer makes
// a second call pass over this part, and refresh() relies on it too.
void qev_partner::database_close()
{
    if (model_) {
        grid_->setModel(nullptr);
        delete model_;
        model_ = nullptr;
    }
    register_window::database_close();
}

// Makes a bound input line whose object name equals its field, which is how focus_control() is
// given it later. Leaving the line runs field_left() through field_rule(), so a field made with
// this helper takes part in the rules without further wiring.
QLineEdit* qev_partner::line(const QString& field, int length, bool upper, const QString& tooltip)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(field);
    e->setMaxLength(length);
    e->setToolTip(tooltip);
    binder_.text(field, e, upper);
    connect(e, &QLineEdit::editingFinished, this, [this, field] { field_rule([this, field] { field_left(field); }); });
    return e;
}

// Sets up the head fields, then the pages in tab order, and hands the finished tab widget to
// watch_pages(). The helpers defined along the way capture this, and the handlers keep their own
// copies of names and flags.
void qev_partner::build()
{
    auto* root = new QVBoxLayout(this);
    add_bars(root, {QStringLiteral("Nyomtatás"),
                    QStringLiteral("Bal gomb- Nyomtatás leválogatás,   Jobb- Gyors adatlap az aktuális rekordról"),
                    {}});
    connect(bars_.uj, &QToolButton::clicked, this, &qev_partner::uj_adatlap);

    auto* head = new QFormLayout;
    // Makes a caption that searches by its own field when clicked. The object name is the field
    // with "lbl_" in front, so it can't be confused with the input line of the same field.
    const auto search_label = [this](const QString& text, const QString& field) {
        auto* l = new clickable_label(text, this);
        l->setObjectName(QStringLiteral("lbl_") + field);
        connect(l, &clickable_label::clicked, this, [this, field] { search_by(field); });
        return l;
    };
    auto* kod = line(QStringLiteral("partnerkod"), 6);
    // Allows up to six digits or an empty box; a letter can't be typed. The code remains text, so
    // leading zeros are kept in the box.
    kod->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), kod));
    head->addRow(search_label(caption_of("partnerkod"), QStringLiteral("partnerkod")), kod);
    head->addRow(search_label(caption_of("nev"), QStringLiteral("nev")), line(QStringLiteral("nev"), 120));
    head->addRow(search_label(caption_of("adoszam"), QStringLiteral("adoszam")),
                 line(QStringLiteral("adoszam"), 17, true, QStringLiteral("NAV által kiadott adószám")));
    head->addRow(caption_of("adoszam_cs"),
                 line(QStringLiteral("adoszam_cs"), 17, true, QStringLiteral("NAV által kiadott csoportos adószám")));
    // The rest beside, so that the pages below keep their room on a 1366×768 screen.
    auto* side = new QFormLayout;
    side->addRow(caption_of("euadoszam"), line(QStringLiteral("euadoszam"), 14, true));
    side->addRow(caption_of("bank_szla"), line(QStringLiteral("bank_szla"), 30));
    auto* kategoria = new ui::listitemcode_combobox(this, &geodesy::read_listitemcode);
    kategoria->setObjectName(QStringLiteral("kategoria"));
    kategoria->set_tag(QStringLiteral("PartnerKategoria"));
    // Gives the combo box a reader and a writer for the kategoria value of the record. Both go
    // through logic_ at the time of the call, so they follow a change of record.
    kategoria->set_forrasvaltozo({[this] { return logic_->opartner.value(QStringLiteral("kategoria")); },
                                  [this](const QVariant& v) { logic_->opartner.insert(QStringLiteral("kategoria"), v); }});
    // Comes after the tag and the source are set, since the list to read depends on the tag.
    kategoria->init();
    binder_.combo(QStringLiteral("kategoria"), kategoria);
    side->addRow(caption_of("kategoria"), kategoria);
    auto* megj = new QPlainTextEdit(this);
    megj->setObjectName(QStringLiteral("megjegyzes"));
    binder_.memo(QStringLiteral("megjegyzes"), megj);
    // Limits the note to about four lines of text, the 12 pixels leaving room for the frame and
    // margins, so that the tab pages keep their height.
    megj->setMaximumHeight(4 * megj->fontMetrics().lineSpacing() + 12);
    head->addRow(caption_of("megjegyzes"), megj);
    auto* top = new QHBoxLayout;
    top->addLayout(head, 3);
    top->addLayout(side, 2);
    root->addLayout(top);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pf_lapok"));
    root->addWidget(pages_);

    // Address pages: seat, billing, notice.
    const auto address_page = [this](const QString& prefix, QFormLayout* form) {
        // The prefix makes one block serve three records of fields: with "er_" the post box line
        // edits er_lev_pf, and with the empty prefix it edits lev_pf.
        auto* seat = new QGroupBox(QStringLiteral("Telephely cím"), this);
        auto* sf = new QFormLayout(seat);
        for (const auto& f : seat_fields)
            sf->addRow(QString::fromUtf8(f.caption), line(prefix + QString::fromLatin1(f.name), f.length, f.upper));
        auto* post = new QGroupBox(QStringLiteral("Levelezési cím"), this);
        auto* pf = new QFormLayout(post);
        for (const auto& f : postal_fields)
            pf->addRow(QString::fromUtf8(f.caption), line(prefix + QString::fromLatin1(f.name), f.length, f.upper));
        form->addRow(seat);
        form->addRow(post);
    };
    // The two flags choose the targets of the seat address: the button on the first page fills
    // billing and notice together, while those on the other pages fill just their own block.
    const auto copy_button = [this](const char* name, const QString& text, bool billing, bool notice) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, [this, billing, notice] {
            // The seat address may have been typed a moment ago, so it is stored before copying;
            // refresh() then brings the copied fields into the controls.
            binder_.store(logic_->opartner);
            logic_->copy_seat_address(billing, notice);
            refresh();
        });
        return b;
    };
    {
        auto* page = new QWidget(this);
        auto* form = new QFormLayout(page);
        address_page(QString::fromLatin1(address_pages[0].prefix), form);
        // Besides the shared block, each of the first two pages has a delivery address of its own;
        // this one is turned to capitals, the e-mail address on the billing page is not.
        form->addRow(caption_of("ebizkezcim"),
                     line(QStringLiteral("ebizkezcim"), 63, true,
                          QStringLiteral("Biztonságos kézbesítési cím (cégkapu, hivatali kapu cím)")));
        form->addRow(copy_button("pb_cimfeltoltes", QStringLiteral("Számlázási és értesítési cím adat feltöltése"), true, true));
        pages_->addTab(page, QString::fromUtf8(address_pages[0].title));
    }
    {
        auto* page = new QWidget(this);
        auto* form = new QFormLayout(page);
        address_page(QString::fromLatin1(address_pages[1].prefix), form);
        form->addRow(caption_of("eszamlacim"),
                     line(QStringLiteral("eszamlacim"), 63, false,
                          QStringLiteral("Elektronikus számla esetén a Hatóság erre az email címre küldi a számlát.")));
        form->addRow(copy_button("pb_szfeltoltes", QStringLiteral("Feltöltés a székhely cím alapján"), true, false));
        pages_->addTab(page, QString::fromUtf8(address_pages[1].title));
    }
    {
        auto* page = new QWidget(this);
        auto* form = new QFormLayout(page);
        address_page(QString::fromLatin1(address_pages[2].prefix), form);
        form->addRow(copy_button("pb_erfeltoltes", QStringLiteral("Feltöltés a székhely cím alapján"), false, true));
        pages_->addTab(page, QString::fromUtf8(address_pages[2].title));
    }
    {
        auto* page = new QWidget(this);
        auto* form = new QFormLayout(page);
        form->addRow(caption_of("telefon"), line(QStringLiteral("telefon"), 50));
        form->addRow(caption_of("fax"), line(QStringLiteral("fax"), 50));
        form->addRow(caption_of("mobil"), line(QStringLiteral("mobil"), 50));
        form->addRow(caption_of("email"), line(QStringLiteral("email"), 50));
        form->addRow(caption_of("webaddress"), line(QStringLiteral("webaddress"), 100));
        auto* roles = new QGroupBox(QStringLiteral(" Partner adat jellege "), this);
        // Two columns of ticks, down the first, then the second.
        auto* rl = new QGridLayout(roles);
        int i = 0;
        for (const auto& [name, text] : role_flags) {
            auto* cb = new QCheckBox(QString::fromUtf8(text), roles);
            cb->setObjectName(QString::fromLatin1(name));
            binder_.check(QString::fromLatin1(name), cb);
            // The remainder gives the row and the quotient the column: tip_tervezo has i = 5, so
            // it stands in row 1 of column 1, counted from zero. More than eight flags would open
            // a third column.
            rl->addWidget(cb, i % 4, i / 4);
            ++i;
        }
        form->addRow(roles);
        pages_->addTab(page, QStringLiteral("Tel., Fax, E-mail, jelleg"));
    }
    {
        auto* page = new QWidget(this);
        auto* vl = new QVBoxLayout(page);
        grid_ = new QTableView(page);
        grid_->setObjectName(QStringLiteral("grd_dolgozo"));
        model_ = new employee_model(*logic_, this);
        const std::pair<const char*, const char*> headers[] = {
            {"nev", "Dolgozó neve"}, {"nev_elotag", "Előtag"},  {"nev_utotag", "Utótag"},     {"telefon", "Telefon"},
            {"mobil", "Mobil tel.szám"}, {"fax", "Fax"},        {"email", "E-mail cím"},      {"aktiv", "Aktív"},
            {"qorpkod", "Hat.pkód"}, {"qorpid", "Hat.Par.Id"}, {"partnerid", "PartnerId"}, {"dolgozoid", "Dolg.Id"}};
        for (const auto& [name, text] : headers) {
            const int col = model_->fieldIndex(QString::fromLatin1(name));
            // A caption whose field is not in the work table is passed over, since -1 is no
            // column.
            if (col >= 0)
                model_->setHeaderText(col, QString::fromUtf8(text));
        }
        grid_->setModel(model_);
        // A view doesn't take ownership of a delegate, so the grid is given as its parent and
        // deletes it.
        grid_->setItemDelegateForColumn(model_->fieldIndex(QStringLiteral("aktiv")), new tick_delegate(grid_));
        // The delete mark is a field of the work table and so a column of the model; it stays out
        // of sight because the row header shows it. The view can hide a column only after it has a
        // model.
        grid_->hideColumn(model_->fieldIndex(QStringLiteral("torolt")));
        // The row header is the delete mark: a click puts it on or takes it back; a marked
        // employee leaves the partner at the save.
        grid_->verticalHeader()->setToolTip(QStringLiteral("Törlés jel"));
        connect(grid_->verticalHeader(), &QHeaderView::sectionClicked, this, &qev_partner::mark_employee_deleted);
        vl->addWidget(grid_);
        auto* add = new QPushButton(QStringLiteral("Új dolgozó"), page);
        add->setObjectName(QStringLiteral("pb_ujdolgozo"));
        add->setToolTip(QStringLiteral("Új dolgozói rekord hozzáadása a listához"));
        connect(add, &QPushButton::clicked, this, &qev_partner::uj_dolgozo);
        vl->addWidget(add);
        pages_->addTab(page, QStringLiteral("Dolgozók"));
    }
    {
        auto* page = new QWidget(this);
        auto* form = new QFormLayout(page);
        form->addRow(caption_of("titulus"), line(QStringLiteral("titulus"), 5));
        form->addRow(caption_of("keresztnev"), line(QStringLiteral("keresztnev"), 31));
        auto* privat = new QCheckBox(caption_of("data_privat"), page);
        privat->setObjectName(QStringLiteral("data_privat"));
        binder_.check(QStringLiteral("data_privat"), privat);
        form->addRow(privat);
        form->addRow(caption_of("szul_nev"), line(QStringLiteral("szul_nev"), 120));
        form->addRow(caption_of("anyjaneve"), line(QStringLiteral("anyjaneve"), 120));
        // This box is bound as a date and not made with line(), so leaving it doesn't run
        // field_left().
        auto* date = new QLineEdit(page);
        date->setObjectName(QStringLiteral("szul_date"));
        binder_.date(QStringLiteral("szul_date"), date);
        form->addRow(caption_of("szul_date"), date);
        form->addRow(caption_of("szul_hely"), line(QStringLiteral("szul_hely"), 40));
        form->addRow(caption_of("szul_orszag"), line(QStringLiteral("szul_orszag"), 4, true));
        form->addRow(new QLabel(QStringLiteral("Csak akkor kell kitölteni, ha a partner olyan magánszemély, aki az amatőr szolgálat engedélyese."),
                                page));
        pages_->addTab(page, QStringLiteral("Amatőr szolgálat"));
    }
    {
        auto* page = new QWidget(this);
        auto* form = new QFormLayout(page);
        // Makes a box that displays its field without letting the user edit it; used for the
        // values this page doesn't let anyone change.
        const auto shown = [this, page](const QString& field) {
            auto* e = new QLineEdit(page);
            e->setObjectName(field);
            binder_.read_only(field, e);
            return e;
        };
        form->addRow(caption_of("rog_date"), shown(QStringLiteral("rog_date")));
        form->addRow(caption_of("rog_uid"), shown(QStringLiteral("rog_uid")));
        // The key itself can't be typed over, yet its caption still opens the search, started from
        // the current partner's key.
        form->addRow(search_label(caption_of("partnerid"), QStringLiteral("partnerid")), shown(QStringLiteral("partnerid")));
        form->addRow(caption_of("qorpartnerid"), shown(QStringLiteral("qorpartnerid")));
        auto* reszlet = new QCheckBox(caption_of("reszletfizkedv"), page);
        reszlet->setObjectName(QStringLiteral("reszletfizkedv"));
        reszlet->setEnabled(false);
        binder_.check(QStringLiteral("reszletfizkedv"), reszlet);
        form->addRow(reszlet);
        form->addRow(caption_of("fokonyviszam"), shown(QStringLiteral("fokonyviszam")));
        form->addRow(new QLabel(QStringLiteral("Olyan információs adatok, amelyek a felhasználó által nem szerkeszthetőek, de egy-egy rekord azonosításánál vagy esetleges hibakeresésnél segíthetnek."),
                                page));
        pages_->addTab(page, QStringLiteral("Belső inf. mezők"));
    }
    watch_pages(pages_);
}

// Loads the record into the controls and reads the employees again, which resets the grid. The
// model is null after database_close(), hence the test.
void qev_partner::refresh()
{
    binder_.load(logic_->opartner);
    if (model_)
        model_->reload();
}

// Stores the controls, applies the rule of the field just left, and reloads only if the rule
// changed the record. Fields without a branch of their own go to address_left().
void qev_partner::field_left(const QString& field)
{
    binder_.store(logic_->opartner);
    bool changed = false;
    if (field == QStringLiteral("partnerkod"))
        changed = logic_->partnerkod_left();
    else if (field == QStringLiteral("tel_ir"))
        changed = logic_->tel_ir_left();
    else if (field == QStringLiteral("email") || field == QStringLiteral("eszamlacim")) {
        // An empty address is accepted. A badly formed one brings a message and the focus back to
        // the box, but the text stays in the record and changed stays false.
        const QString value = field_text(logic_->opartner, field);
        if (!value.isEmpty() && !email_format_ok(value)) {
            ui::message(msg_email_bad, ui::msg_info, QStringLiteral("Gond"));
            focus_control(field);
        }
    } else
        changed = logic_->address_left(field);
    // The reload is skipped when nothing changed, so the controls aren't rewritten needlessly
    // while the user moves between them.
    if (changed)
        binder_.load(logic_->opartner);
}

// Stores and saves. If the save is refused, the result names the field to go to and the method
// ends there, without after_save().
void qev_partner::adatmentes()
{
    binder_.store(logic_->opartner);
    const partner_save_result r = logic_->save(worker_);
    if (!r.saved) {
        focus_control(r.focus_field);
        return;
    }
    after_save();
}

// Asks before dropping the current sheet; the typed text is not stored, because the new record
// takes its place.
void qev_partner::uj_adatlap()
{
    if (!may_discard())
        return;
    logic_->new_record();
    show_fresh();
    focus_control(QStringLiteral("partnerkod"));
}

// Adds an employee and puts the cursor on the name cell of its row, ready for typing. The answer
// is the key the register gave the new row.
qint64 qev_partner::uj_dolgozo()
{
    // refresh() below reloads the controls and resets the grid, so pending input has to be written
    // before that.
    commit_typed();
    const qint64 temp = logic_->add_employee();
    refresh();
    // The new row is looked up by its key, so the method doesn't depend on where the register
    // places it in the list.
    for (int r = 0; r < model_->rowCount(); ++r)
        if (model_->index(r, model_->fieldIndex(QStringLiteral("dolgozoid"))).data().toLongLong() == temp) {
            grid_->setCurrentIndex(model_->index(r, model_->fieldIndex(QStringLiteral("nev"))));
            grid_->setFocus();
        }
    return temp;
}

// Turns the delete mark of the clicked row. The row number is checked against the model first, as
// the call may come with no model or with a row that is no longer there.
void qev_partner::mark_employee_deleted(int row)
{
    if (!model_ || row < 0 || row >= model_->rowCount())
        return;
    commit_typed();
    // The register is given the employee's key and not the row number. The key is read after the
    // commit, from the row as it then stands.
    logic_->mark_employee(model_->index(row, model_->fieldIndex(QStringLiteral("dolgozoid"))).data().toLongLong());
    refresh();
}

// Opens the partner list on one field, with the text now in that field as the search; the store
// makes sure that this is what the user sees.
void qev_partner::search_by(const QString& field)
{
    binder_.store(logic_->opartner);
    pick_request req = session_.pick_in(QStringLiteral("partner"), QStringLiteral("partnerid"), field);
    req.search = logic_->opartner.value(field).toString();
    req.shown = {field};
    // The whole record goes along with the request, so the list has the partner's role ticks at
    // hand besides the search text.
    req.roles = logic_->opartner;
    read_picked(pick_, req);
}

// Runs the window from the stack and answers what run_modal() returns; the window and its register
// are gone when the caller continues.
qint64 qev_partner_modal(QWidget* parent, const QString& mode, qint64 partnerid)
{
    qev_partner form(parent, mode, partnerid);
    return run_modal(form);
}

// Collects a caption for every field in the tables above. The three address pages give 24 entries,
// eight each, and the other tables add theirs under their plain field names.
QHash<QString, QString> partner_field_captions()
{
    QHash<QString, QString> captions;
    for (const address_page_def& page : address_pages) {
        const QString prefix = QString::fromLatin1(page.prefix);
        const auto qualified = [&](const char* group, const address_field& f) {
            // Puts the group name before the caption, because "Város" alone would occur six times:
            // sz_tel_varos begins with "Számlázási telephely: " and sz_lev_varos with "Számlázási
            // levelezési: ".
            captions.insert(prefix + QString::fromLatin1(f.name), QString::fromUtf8(group) + QStringLiteral(": ") + caption_alone(f.caption));
        };
        for (const address_field& f : seat_fields)
            qualified(page.seat, f);
        for (const address_field& f : postal_fields)
            qualified(page.postal, f);
    }
    // The tables are arrays of different length and so of different type; as spans they fit in one
    // list. A field listed twice would keep the later caption, since insert() replaces.
    for (std::span<const field_caption> table : {std::span<const field_caption>(field_captions_shown),
                                                 std::span<const field_caption>(role_flags),
                                                 std::span<const field_caption>(fields_not_shown)})
        for (const field_caption& f : table)
            captions.insert(QString::fromLatin1(f.field), caption_alone(f.caption));
    return captions;
}

}  // namespace qaltin::station
