#include "oldreg/urh/forms/furh.h"

#include "oldreg/urh/forms/caption_label.h"
#include "oldreg/urh/forms/urh_conf.h"
#include "oldreg/forms/oldreg_widgets.h"
#include "oldreg/urh/forms/urh_dialogs.h"
#include "oldreg/urh/urh_pages.h"
#include "oldreg/urh/urh_torles.h"

#include "shell/app_context.h"

#include "platform/message.h"
#include "platform/ui/form_host.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qaltin::oldreg {

namespace {

using fs = field_spec;

const QList<field_spec> partner_fields = {
    {"Eng.kód:", "PEKOD", "pekod", 4, fs::text, 0, leave_pekod, "PAR_PEKOD"},
    {"Név_1:", "NEV1", "nev1", 40, fs::text, 0, nullptr, "PAR_NEV"},
    {"Név_2:", "NEV2", "nev2", 40},
    {"Levélcím, ir.szám:", "LEV_IR", "lev_ir", 4},
    {"Pf:", "LEV_PF", "lev_pf", 5},
    {"Levélcím, város:", "LEV_HELY", "lev_hely", 30},
    {"Telephely, ir.szám:", "TEL_IR", "tel_ir", 4},
    {"Telephely, város:", "TEL_HELY", "tel_hely", 30},
    {"Telephely, utca:", "TEL_UT", "tel_ut", 30},
    {"Telephely, hsz.:", "TEL_HSZ", "tel_hsz", 20},
    {"Bankszámlaszám:", "BANK_SZLA", "bank_szla", 20},
    {"Főkönyvszám: ", "FK_SZAM", "fk_szam", 8},
    {"Adó / KSH szám:", "kshszam", "kshszam", 13},
    {"Belső megj.: ", "P_BMEGJ", "p_bmegj", 50},
    {"Külső megj.: ", "P_KMEGJ", "p_kmegj", 50},
};

const QList<field_spec> licence_fields = {
    {"Engedélyeskód:", "EEKOD", "eekod", 4, fs::text, 0, leave_eekod, "HAL_EHSZ"},
    {"Okiratszám:", "EESZAM", "eeszam", 14, fs::upper, 0, leave_eeszam, "HAL_EESZAM"},
    {"Hálózatkód:", "EHKOD", "ehkod", 3, fs::text, 0, leave_ehkod, "HAL_EHSZ"},
    {"Előzmény:", "ELOZMENY", "elozmeny", 14, fs::upper},
    {"Érvényesség:", "ERVIDO", "ervido", 10, fs::date},
    {"Típus:", "ETIPUS", "etipus", 1, fs::upper, 0, leave_etipus},
    {"Sorszám:", "ESORSZAM", "esorszam", 5, fs::number, 0, nullptr, nullptr, true},
    {"Hál. jellegkód:", "HALJEL", "haljel", 4},
    {"Szövegesen:", "HALJEL_SZ", "haljel_sz", 25},
    {"Fizető eng.kód:", "FIZ_EKOD", "fiz_ekod", 4, fs::text, 0, leave_fiz_ekod},
    {"Hívónév:", "HIVONEV", "hivonev", 12},
    {"Ant.polarizáció:", "ANTPOL", "antpol", 1, fs::upper, 0, leave_antpol},
    {"Felhasz. kat.:", "FELHASZKAT", "felhaszkat", 2, fs::upper},
    {"Védelmikód:", "VEDELMIKOD", "vedelmikod", 1},
    {"Szolgálat jellege:", "SZOLGJEL", "szolgjel", 2, fs::upper},
    {"Adásmód:", "ADASMOD", "adasmod", 9, fs::upper},
    {"Sávszélesség:", "FELH_SAVSZ", "felh_savsz", 8, fs::number, 1},
    {"Éves üzemidő:", "UITOL", "uitol", 4},
    {"---", "UIIG", "uiig", 4},
    {"Hívómű:", "HIVOMU", "hivomu", 1, fs::number},
    {"Kapcsolódás más vezetékes hálózathoz: ", "KAP_VHAL", "kap_vhal", 6},
    {"Kapcsolódás más vez.nélküli hálózathoz: ", "KAP_VNHAL", "kap_vnhal", 6},
    {"Felhasználás célja:", "FELH_CEL", "felh_cel", 2, fs::number},
    {"területe:", "FELH_TER", "felh_ter", 2, fs::number},
    {"Trönkszám:", "FELH_TRONK", "felh_tronk", 3, fs::number},
    {"Mozgáskörzet sug.:", "MOZG_KOR", "mozg_kor", 3, fs::number},
    {"Középpontja (X,Y):", "MOZG_EOVX", "mozg_eovx", 6, fs::number},
    {"", "MOZG_EOVY", "mozg_eovy", 6, fs::number},
    {"Üzemeltető:", "uzemelteto", "uzemelteto", 50},
    {"Belső megj.:", "E_BMEGJ", "e_bmegj", 50},
    {"Külső megj.:", "E_KMEGJ", "e_kmegj", 50},
};

const char* const order_items[] = {"01- Partner E.kód",    "02- Partner Név",      "03- Engedély EHSZ",
                                   "04- Engedély okiratszám", "05- Állomás EHÁ.kód", "06- Állomás okiratszám",
                                   "07- Állomás EHSZÁ",    "08- Adófrekvencia",    "09- Vevőfrekvencia"};

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

}  // namespace

struct furh::binding {
    QLineEdit* edit;
    old_record* record;
    field_spec spec;
};

furh::furh(QWidget* parent, const QVariantList& args) : QWidget(parent)
{
    setObjectName(QStringLiteral("furh"));
    setAttribute(Qt::WA_DeleteOnClose);
    setToolTipDuration(-1);
    shell::radiokornyezet env;
    shell::dolgozo user;
    shell::load_form_environment(env, user);
    w_ = std::make_unique<urh_karbantarto>(env, user);
    w_->valasztolista = [this](const QString& code) { return open_urh_valasztolista(this, code); };
    setWindowTitle(w_->caption());
    if (!w_->database_open())
        return;
    opened_ = true;

    pgf_ = new QTabWidget(this);
    pgf_->setObjectName(QStringLiteral("pgf"));
    pgf_->addTab(partner_page(), QStringLiteral("Partner"));
    pgf_->addTab(licence_page(), QStringLiteral("Engedély"));
    pgf_->addTab(station_page(1), QStringLiteral("Állomás_1"));
    pgf_->addTab(station_page(2), QStringLiteral("Állomás_2"));
    pgf_->addTab(tower_page(), QStringLiteral("Torony"));
    pgf_->setCurrentIndex(2);
    // The typed text reaches its record before another page shows.
    connect(pgf_->tabBar(), &QTabBar::tabBarClicked, this, [this] { commit_focused(); });

    auto* box = new QVBoxLayout(this);
    box->addWidget(command_bar());
    box->addWidget(pgf_, 1);

    w_->position(args);
    w_->on_refresh = [this] {
        show_all();
        refresh();
    };
    w_->set_refreshed();
    show_all();
    refresh();
}

furh::~furh()
{
    if (opened_ && !closed_)
        w_->close();
    qDeleteAll(bindings_);
}

QLineEdit* furh::field(const QString& name) const
{
    for (const binding* b : bindings_)
        if (QLatin1String(b->spec.name) == name)
            return b->edit;
    return nullptr;
}

QWidget* furh::command_bar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    cbo_puidx_ = order_combo(bar, "cbo_Puidx", QList<const char*>(std::begin(order_items), std::end(order_items)), 6,
                             QStringLiteral("Lista rendezettségénekt beállítása."), QStringLiteral("Léptetési rendezettség"));
    connect(cbo_puidx_, &QComboBox::activated, this, [this] {
        commit_focused();
        w_->database_relation(urh_karbantarto::cbo_puidx_to_relation(cbo_puidx_->currentText().left(2).toInt()));
    });
    row->addWidget(cbo_puidx_);

    cb_nyomkov_ = online_search_box(bar, [this](bool on) { w_->nyomkov = on; });
    row->addWidget(cb_nyomkov_);

    auto* steps = new QWidget(bar);
    steps->setObjectName(QStringLiteral("pbgr_idxskip"));
    auto* steps_row = new QHBoxLayout(steps);
    steps_row->setContentsMargins(0, 0, 0, 0);
    steps_row->setSpacing(2);
    struct step_def {
        const char* name;
        const char* caption;
        const char* status;
        const char* tip;
        int step;  // 0: the pick list
    };
    const step_def defs[] = {
        {"pb_idx_10", "<<", "Beállított index szerint 10-et visszalép", "Vissza 10 rekord", -10},
        {"pb_idx_1", "<", "Beállított index szerint előzre lép", "Előző rekord", -1},
        {"pb_idxkeres", "?", "Beállított index szerint keresési lista", "Index szerinti lista", 0},
        {"pb_idx1", ">", "Beállított index szerint a következőre lép", "Következő rekord", 1},
        {"pb_idx10", ">>", "Beállított index szerint 10-et előre lép", "Előre 10 rekord", 10},
    };
    for (const step_def& d : defs) {
        auto* b = new QPushButton(QString::fromLatin1(d.caption), steps);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setStatusTip(u8(d.status));
        b->setToolTip(u8(d.tip));
        b->setFixedWidth(36);
        const int n = d.step;
        connect(b, &QPushButton::clicked, this, [this, n] {
            commit_focused();
            const QString code = urh_karbantarto::cbo_puidx_to_relation(cbo_puidx_->currentText().left(2).toInt());
            if (n != 0) {
                step(code, n);
                return;
            }
            static const QHash<QString, QString> tables = {{"PAR", "unypar"}, {"HAL", "unyhal"}, {"ALL", "unyall"}, {"FR_", "unyfr"}};
            w_->pick(code, tables.value(code.left(3), QStringLiteral("unyall")));
            show_all();
            refresh();
        });
        steps_row->addWidget(b);
    }
    row->addWidget(steps);
    row->addStretch();

    auto* file = new QWidget(bar);
    file->setObjectName(QStringLiteral("pbg_file"));
    auto* file_row = new QHBoxLayout(file);
    file_row->setContentsMargins(0, 0, 0, 0);
    auto* save = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QString(), file);
    save->setObjectName(QStringLiteral("pb_save"));
    save->setStatusTip(QStringLiteral("Képernyő adatainak mentése lemezre"));
    save->setToolTip(QStringLiteral("Adatok mentése"));
    connect(save, &QPushButton::clicked, this, [this] {
        commit_focused();
        const int page = pgf_->currentIndex();
        rogzites(*w_, conf_dialogs(this), page == 0 ? urh_front::partner : page == 1 ? urh_front::licence : urh_front::station);
        show_all();
        refresh();
    });
    file_row->addWidget(save);
    auto* del = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), QString(), file);
    del->setObjectName(QStringLiteral("pb_del"));
    del->setStatusTip(QStringLiteral("Adatlap törlése beállítások után"));
    del->setToolTip(QStringLiteral("Adatok törlése"));
    connect(del, &QPushButton::clicked, this, [this] {
        commit_focused();
        torles(*w_, [this] { return urh_confirm_del(this, *w_); });
        show_all();
        refresh();
    });
    auto* esc = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QString(), file);
    esc->setObjectName(QStringLiteral("pb_esc"));
    esc->setStatusTip(QStringLiteral("Kilépés a karbantartóból mentés nélkül"));
    esc->setToolTip(QStringLiteral("Kilépés az ablakból"));
    esc->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(esc, &QPushButton::clicked, this, [this] { close(); });
    file_row->addWidget(del);
    file_row->addWidget(esc);
    row->addWidget(file);

    browsing_ = {cbo_puidx_, steps, cb_nyomkov_, del};
    return bar;
}

void furh::add_fields(QWidget* page, old_record& record, const QList<field_spec>& specs, int columns)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    const int per_column = int((specs.size() + columns - 1) / columns);
    for (int i = 0; i < specs.size(); ++i) {
        const field_spec& s = specs[i];
        const int col = (i / per_column) * 2;
        const int r = i % per_column;
        QLabel* caption = nullptr;
        if (s.pick) {
            const QString code = QString::fromLatin1(s.pick);
            const QString alias = code.startsWith(u"PAR") ? QStringLiteral("unypar") : QStringLiteral("unyhal");
            caption = pick_caption(u8(s.caption), page, [this, code, alias] {
                commit_focused();
                w_->pick(code, alias);
                show_all();
                refresh();
            });
        } else {
            caption = new QLabel(u8(s.caption), page);
        }
        caption->setObjectName(QStringLiteral("lbl_") + QString::fromLatin1(s.name));
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QString::fromLatin1(s.name));
        caption->setBuddy(edit);
        const QFontMetrics fm(edit->font());
        int chars = s.width;
        if (s.kind == fs::number) {
            chars = s.width + (s.decimals ? s.decimals + 1 : 0) + 1 + (s.grouped ? 1 : 0);
            number_box(edit, s.width + (s.grouped ? 1 : 0), s.decimals);
            edit->setMaxLength(chars);
        } else if (s.kind == fs::date) {
            date_box(edit);
            chars = 11;
        } else {
            edit->setMaxLength(s.width);
        }
        edit->setFixedWidth(std::min(300, fm.horizontalAdvance(QString(std::max(chars, 2), u'W')) * 4 / 5 + 12));
        if (s.kind == fs::upper)
            upper_case_box(edit);
        auto* b = new binding{edit, &record, s};
        bindings_.append(b);
        connect(edit, &QLineEdit::editingFinished, this, [this, b] { left(*b); });
        edit->installEventFilter(this);
        grid->addWidget(caption, r, col, Qt::AlignRight);
        grid->addWidget(edit, r, col + 1, Qt::AlignLeft);
    }
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c * 2 + 1, 1);
    static_cast<QVBoxLayout*>(page->layout())->addLayout(grid);
}

QWidget* furh::record_page(const char* name, old_record& record, const QList<field_spec>& specs, int columns,
                           const QList<page_step>& steps)
{
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto* box = new QVBoxLayout(page);
    add_fields(page, record, specs, columns);
    auto* bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("pbg"));
    auto* row = new QHBoxLayout(bar);
    for (const page_step& s : steps) {
        const QString code = QString::fromLatin1(s.code);
        const int n = s.step;
        row->addWidget(step_button(bar, s.name, s.caption, s.tip, s.status, [this, code, n] {
            commit_focused();
            step(code, n);
        }));
    }
    row->addStretch();
    box->addWidget(bar);
    box->addStretch();
    return page;
}

QWidget* furh::partner_page()
{
    return record_page("pg_par", w_->oupar, partner_fields, 2,
                       {{"pb_ekodprev", "-Ekód-", "Előző partnerkódra", "Ugrás az előző partnerkódra", "PAR_PEKOD", -1},
                        {"pb_ekodnext", "+Ekód+", "Következő partnerkódra", "Ugrás a következő partnerkódra", "PAR_PEKOD", 1},
                        {"pb_nevprev", "-Név-", "Előző partnernévre", "Ugrás a előző partnernévre", "PAR_NEV", -1},
                        {"pb_nevnext", "+Név+", "Következő partnernévre", "Ugrás a következő partnernévre", "PAR_NEV", 1}});
}

QWidget* furh::licence_page()
{
    return record_page(
        "pg_hal", w_->ouhal, licence_fields, 3,
        {{"pb_ekodprev", "-Ekód-", "Előző partnerkódra", "Előző partnerkódra ugrás az engedély adatokban", "HAL_EEKOD", -1},
         {"pb_ekodnext", "+Ekód+", "Következő partnerkódra", "Következő partnerkódra ugrás az engedély adatokban", "HAL_EEKOD", 1},
         {"pb_halprev", "-Hál-", "Előző hálózatkódra", "Előző hálózatkódra ugrás az engedély adatokban", "HAL_EHSZ", -1},
         {"pb_halnext", "+Hál+", "Következő hálózatkódra", "Következő hálózatkódra ugrás az engedély adatokban", "HAL_EHSZ", 1},
         {"pb_eszamprev", "-Eszám-", "Előző okiratszámra", "Előző okiratszámra ugrás az engedély adatokban", "HAL_EESZAM", -1},
         {"pb_eszamnext", "+Eszám+", "Következő okiratszámra", "Következő okiratszámra ugrás az engedély adatokban", "HAL_EESZAM", 1}});
}

// The station and tower pages show their records; their editing belongs to the station pages.
QWidget* furh::station_page(int which)
{
    auto* page = new QWidget;
    page->setObjectName(which == 1 ? QStringLiteral("pg_all1") : QStringLiteral("pg_all2"));
    auto* box = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    struct shown {
        const char* caption;
        const char* field;
    };
    const QList<shown> first = {{"Engedélyeskód:", "aekod"}, {"Hálózatkód:", "ahkod"}, {"Okiratszám:", "aeszam"},
                                {"Állomáskód:", "aakod"},    {"Város:", "varos"},      {"Utca:", "utca"},
                                {"Házszám:", "hsz"},         {"EOV X:", "eovx"},       {"EOV Y:", "eovy"},
                                {"Adóteljesítmény:", "pado"}, {"Antenna típusa:", "anttip"}, {"Antennamagasság:", "antmag"}};
    const QList<shown> second = {{"Berendezéskód:", "berkod"}, {"Antennakód:", "antkod"}, {"Szűrőkód:", "szurkod"},
                                 {"Üzembe helyezés:", "uhido"}, {"Éves üzemidő tól:", "evi_ui_tol"}, {"ig:", "evi_ui_ig"}};
    const QList<shown>& list = which == 1 ? first : second;
    for (int i = 0; i < list.size(); ++i) {
        grid->addWidget(new QLabel(u8(list[i].caption), page), i % 6, (i / 6) * 2, Qt::AlignRight);
        auto* value = new QLabel(page);
        value->setObjectName(QStringLiteral("lbl_") + QString::fromLatin1(list[i].field));
        value->setProperty("urh_field", QString::fromLatin1(list[i].field));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setMinimumWidth(160);
        value->setFrameShape(QFrame::StyledPanel);
        shown_values_.append(value);
        grid->addWidget(value, i % 6, (i / 6) * 2 + 1);
    }
    grid->setColumnStretch(3, 1);
    box->addLayout(grid);
    if (which == 1) {
        auto* group = new QGroupBox(QStringLiteral("Frekvenciák"), page);
        auto* inner = new QVBoxLayout(group);
        frequencies_ = new QPlainTextEdit(group);
        frequencies_->setObjectName(QStringLiteral("edt_frekilista"));
        frequencies_->setReadOnly(true);
        QFont mono = frequencies_->font();
        mono.setFamily(QStringLiteral("Monospace"));
        mono.setStyleHint(QFont::TypeWriter);
        frequencies_->setFont(mono);
        inner->addWidget(frequencies_);
        box->addWidget(group, 1);
    } else {
        box->addStretch();
    }
    return page;
}

QWidget* furh::tower_page()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pg_tor"));
    auto* box = new QVBoxLayout(page);
    cb_toronycsatolas_ = new QCheckBox(QStringLiteral("Állomáshoz csatlakozó toronyadat"), page);
    cb_toronycsatolas_->setObjectName(QStringLiteral("cb_toronycsatolas"));
    cb_toronycsatolas_->setEnabled(false);
    box->addWidget(cb_toronycsatolas_);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Irány"), page), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("heff"), page), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("ERP"), page), 0, 2);
    for (int i = 1; i <= 12; ++i) {
        for (int c = 0; c < 3; ++c) {
            auto* value = new QLabel(page);
            const QString f = QString::fromLatin1(c == 0 ? "ir%1" : c == 1 ? "heff%1" : "erp%1").arg(i);
            value->setObjectName(QStringLiteral("lbl_") + f);
            value->setProperty("urh_field", f);
            value->setProperty("urh_tower", true);
            value->setFrameShape(QFrame::StyledPanel);
            value->setMinimumWidth(70);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            shown_values_.append(value);
            grid->addWidget(value, i, c);
        }
    }
    grid->setColumnStretch(3, 1);
    box->addLayout(grid);
    box->addStretch();
    return page;
}

bool furh::eventFilter(QObject* watched, QEvent* event)
{
    // Every field selects its whole content when entered.
    if (event->type() == QEvent::FocusIn)
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    return QWidget::eventFilter(watched, event);
}

void furh::commit_focused()
{
    for (binding* b : bindings_)
        if (b->edit->hasFocus() && b->edit->isModified())
            left(*b);
}

void furh::left(binding& b)
{
    if (busy_)
        return;
    busy_ = true;
    const QString text = b.edit->text();
    const QString property = QString::fromLatin1(b.spec.property);
    bool stored = true;
    if (b.spec.kind == fs::number) {
        QString t = text;
        t.remove(u' ');
        t.replace(u',', u'.');
        b.record->set(property, t.toDouble());
    } else if (b.spec.kind == fs::date) {
        const QDate d = QDate::fromString(text.endsWith(u'.') ? text.chopped(1) : text, QStringLiteral("yyyy.MM.dd"));
        if (text.isEmpty() || d.isValid()) {
            b.record->set(property, d);
        } else {
            ui::status(QStringLiteral("Hibás dátum: ") + text + QStringLiteral(", az előző érték maradt."), 2000, true);
            stored = false;
        }
    } else {
        b.record->set(property, text);
    }
    b.edit->setModified(false);
    if (stored && b.spec.leave)
        b.spec.leave(*w_);
    show_all();
    refresh();
    busy_ = false;
}

void furh::show_all()
{
    const QLocale hu(QLocale::Hungarian, QLocale::Hungary);
    for (binding* b : bindings_) {
        const QVariant v = b->record->value(QString::fromLatin1(b->spec.property));
        QString t;
        if (b->spec.kind == fs::number)
            t = b->spec.grouped ? hu.toString(qint64(v.toDouble())) : QString::number(v.toDouble(), 'f', b->spec.decimals);
        else if (b->spec.kind == fs::date)
            t = v.toDate().isValid() ? v.toDate().toString(QStringLiteral("yyyy.MM.dd")) : QString();
        else
            t = rtrimmed(v.toString());
        if (b->edit->text() != t)
            b->edit->setText(t);
        b->edit->setModified(false);
    }
    for (QLabel* l : shown_values_) {
        const QString f = l->property("urh_field").toString();
        const old_record& r = l->property("urh_tower").toBool() ? static_cast<const old_record&>(w_->outor) : w_->ouall;
        const QVariant v = r.value(f);
        if (v.typeId() == QMetaType::QDate)
            l->setText(v.toDate().toString(QStringLiteral("yyyy.MM.dd")));
        else if (v.typeId() == QMetaType::Double)
            l->setText(QString::number(v.toDouble(), 'f', f == u"pado" || f == u"antmag" || f.startsWith(u"erp") ? 1 : 0));
        else
            l->setText(rtrimmed(v.toString()));
    }
    if (frequencies_)
        frequencies_->setPlainText(w_->ouallfr.lista);
    if (cb_toronycsatolas_)
        cb_toronycsatolas_->setChecked(w_->cb_toronycsatolas);
}

void furh::refresh()
{
    if (!opened_)
        return;
    const urh_enabled e = w_->enabled();
    pgf_->setTabEnabled(0, e.pg_par);
    pgf_->setTabEnabled(1, e.pg_hal);
    pgf_->setTabEnabled(2, e.pg_all);
    pgf_->setTabEnabled(3, e.pg_all);
    pgf_->setTabEnabled(4, e.pg_tor);
    for (QWidget* c : browsing_)
        c->setEnabled(e.browsing);
    setWindowTitle(w_->caption());
    if (QWidget* sub = parentWidget(); sub && sub->inherits("QMdiSubWindow"))
        sub->setWindowTitle(windowTitle());
}

void furh::step(const QString& code, int n)
{
    w_->leptetes(code, n);
    show_all();
    refresh();
}

void furh::changeEvent(QEvent* event)
{
    // Every activation of the window refreshes it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refresh();
    QWidget::changeEvent(event);
}

void furh::closeEvent(QCloseEvent* event)
{
    commit_focused();
    if (opened_ && !closed_) {
        if (!w_->may_drop_edits()) {
            event->ignore();
            return;
        }
        closed_ = true;
        w_->close();
    }
    event->accept();
}

void open_urh_karbantarto(QWidget*, const QVariantList& args)
{
    auto* form = new furh(nullptr, args);
    if (!form->opened()) {
        form->deleteLater();
        return;
    }
    ui::show_form(form);
}

}  // namespace qaltin::oldreg
