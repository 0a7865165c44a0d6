/*
 * Asks the user how a changed key is carried through the licence and station tables. One modal
 * dialog serves the three kinds of key change: the constructor builds the controls that fit the
 * kind and presets them from key_change_vars. Each button goes through finish, which stores the
 * button's code in vreturn and copies the choices back only when the change is confirmed. The
 * wrappers at the end drop the result of exec(), so callers learn the answer from key_change_vars
 * alone.
 */
#include "oldreg/urh/forms/urh_conf.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qaltin::oldreg {

namespace {

// Only 1 ticks the box; any other value leaves it clear.
QCheckBox* check(QWidget* parent, const char* name, const QString& text, int value)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(value == 1);
    return c;
}

// Button ids start at 1 and are the very numbers kept in key_change_vars, so a value of 2 ticks
// the second text and checkedId() later gives 2 back.
QButtonGroup* options(QWidget* parent, QVBoxLayout* box, const char* name, const QString& status, const QStringList& texts, int value)
{
    auto* group = new QButtonGroup(parent);
    auto* frame = new QWidget(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setStatusTip(status);
    auto* col = new QVBoxLayout(frame);
    col->setContentsMargins(16, 0, 0, 0);
    for (int i = 0; i < texts.size(); ++i) {
        auto* r = new QRadioButton(texts[i], frame);
        r->setObjectName(QString::fromLatin1(name) + QString::number(i + 1));
        r->setStatusTip(status);
        group->addButton(r, i + 1);
        col->addWidget(r);
    }
    // A value outside 1 to the number of texts finds no button, so the group opens with nothing
    // chosen.
    if (QAbstractButton* b = group->button(value))
        b->setChecked(true);
    box->addWidget(frame);
    return group;
}

const QString licence_status = QStringLiteral("A másolás során Engedélyes+Hálózatkód ütközéskor mi történjen.");
const QString station_status = QStringLiteral("A másolás során Engedélyes+Hálózat+Állomáskód ütközéskor mi történjen.");

// The position of a text decides the number stored for it, so reordering the list changes what a
// saved hkut means.
QStringList licence_options()
{
    return {QStringLiteral("A másolandó üres hálózatkódra helyezése"), QStringLiteral("A másolandó engedély adatlapja marad"),
            QStringLiteral("Az eredeti engedély adatlapja marad")};
}

// The optional text comes last, so that 1 and 2 keep their meaning with or without it.
QStringList station_options(bool three)
{
    QStringList o = {QStringLiteral("A másolandó üres állomáskódra helyezése"), QStringLiteral("A másolandó állomás adatlapja marad")};
    if (three)
        o.append(QStringLiteral("Az eredeti állomás adatlapja marad"));
    return o;
}

QLabel* mono_label(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setFamily(QStringLiteral("Monospace"));
    // The hint makes Qt fall back to a typewriter face where no family of that name exists; the
    // padded key lines need equal character widths.
    f.setStyleHint(QFont::TypeWriter);
    l->setFont(f);
    return l;
}

}  // namespace

// The window flags leave a title bar without a close button. Controls that do not belong to the
// kind are not created, which is why finish tests vossz_, vakt_ and hkut_ before reading them,
// while akut_ and vdup_ exist for every kind.
conf_dialog::conf_dialog(QWidget* parent, key_change_kind kind, const QString& new_key, const QString& old_key, key_change_vars& vars)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), kind_(kind), vars_(vars)
{
    setModal(true);
    auto* box = new QVBoxLayout(this);
    if (kind == key_change_kind::partner) {
        setObjectName(QStringLiteral("conf_pa"));
        setWindowTitle(QStringLiteral(" Partnerkód változtatás "));
        box->addWidget(new QLabel(QStringLiteral("A ") + old_key + QStringLiteral(" kód megváltozott. Az új kód: ") + new_key, this));
        box->addWidget(new QLabel(QStringLiteral("A kódváltozással kapcsolatban a következő műveleteket lehet"), this));
        box->addWidget(new QLabel(QStringLiteral("végrehajtani az engedély és az állomás állományban:"), this));
        vossz_ = check(this, "cb_vossz", QStringLiteral("Az összes hálózatban változik a partnerkód"), vars.vossz);
        vakt_ = check(this, "cb_vakt", QStringLiteral("Csak az aktuális hálózatban változik a partnerkód"), vars.vakt);
        box->addWidget(vossz_);
        box->addWidget(vakt_);
    } else if (kind == key_change_kind::licence) {
        setObjectName(QStringLiteral("conf_en"));
        setWindowTitle(QStringLiteral(" Hálózat azonosító változtatás "));
        // Both captions are padded to 13 characters, so the old and new keys stand exactly under
        // each other and differing characters show up.
        box->addWidget(mono_label(this, QStringLiteral("Régi kulcs:  ") + old_key + u'\n' + QStringLiteral("   Új kulcs: ") + new_key + u'\n'
                                            + QString(65, u'-')));
        vossz_ = check(this, "cb_vossz", QStringLiteral("A hálózat állomásainak is változik a kulcsa"), vars.vossz);
        box->addWidget(vossz_);
    } else {
        setObjectName(QStringLiteral("conf_al"));
        setWindowTitle(QStringLiteral(" Állomáskulcs változás "));
        box->addWidget(mono_label(this, QStringLiteral("Régi kulcs: ") + old_key + u'\n' + QStringLiteral("  Új kulcs: ") + new_key + u'\n'
                                            + QString(80, u'-')));
    }
    // A station key change cannot collide in the licence table, so that kind gets no og_hkut
    // group.
    if (kind != key_change_kind::station) {
        box->addWidget(new QLabel(QStringLiteral("Hálózatkód ütközés esetén az engedély állományban:"), this));
        hkut_ = options(this, box, "og_hkut", licence_status, licence_options(), vars.hkut);
        box->addWidget(new QLabel(QStringLiteral("Állomáskód ütközés esetén az állomás állományban:"), this));
    }
    // For a station key change the third choice, keeping the original station's sheet, is not
    // offered.
    akut_ = options(this, box, "og_akut", station_status, station_options(kind != key_change_kind::station), vars.akut);
    vdup_ = check(this, "cb_vdup",
                  kind == key_change_kind::station ? QStringLiteral("Az eredeti állomás változatlanul marad")
                                                   : QStringLiteral("Az eredeti engedély és állomás adatok változatlanul maradnak"),
                  vars.vdup);
    box->addWidget(vdup_);

    struct button_entry {
        const char* name;
        QString text, status;
        int vreturn;
    };
    const button_entry entries[] = {
        {"pb_eredeti", QStringLiteral("Eredeti visszaolvasása"), QStringLiteral("A változás nem rögzítődik és az eredeti adatok visszaállíthatók."), -1},
        {"pb_rogzit", QStringLiteral("Változások rögzítése"), QStringLiteral("A változtatások lerögzíthetők a megadott opciók mellett."), 1},
        {"pb_kilep", QStringLiteral("Kilép"), QStringLiteral("Kilépés a dialógusablakból a változások mentése nélkül."), 0},
    };
    auto* row = new QHBoxLayout;
    for (const button_entry& s : entries) {
        auto* b = new QPushButton(s.text, this);
        b->setObjectName(QString::fromLatin1(s.name));
        b->setStatusTip(s.status);
        b->setToolTip(s.status);
        // Keeps Enter from pressing a button as the dialog's automatic default.
        b->setAutoDefault(false);
        // Copied because the click comes after the constructor has returned, when entries no
        // longer exists.
        const int r = s.vreturn;
        connect(b, &QPushButton::clicked, this, [this, r] { finish(r); });
        row->addWidget(b);
    }
    box->addLayout(row);
}

// With -1 or 0 only vreturn is written and the option values stay as the caller passed them.
void conf_dialog::finish(int vreturn)
{
    vars_.vreturn = vreturn;
    if (vreturn == 1) {
        if (vossz_)
            vars_.vossz = vossz_->isChecked() ? 1 : 0;
        if (vakt_)
            vars_.vakt = vakt_->isChecked() ? 1 : 0;
        vars_.vdup = vdup_->isChecked() ? 1 : 0;
        // checkedId() is -1 when nothing is chosen; the test then keeps the earlier number.
        if (hkut_ && hkut_->checkedId() > 0)
            vars_.hkut = hkut_->checkedId();
        if (akut_->checkedId() > 0)
            vars_.akut = akut_->checkedId();
    }
    // Both -1 and 0 end as Rejected, so only vreturn tells restoring the original data from plain
    // leaving.
    done(vreturn == 1 ? QDialog::Accepted : QDialog::Rejected);
}

// QDialog calls this for Escape without passing through finish, so vreturn must be set here or it
// would keep the value it had on entry.
void conf_dialog::reject()
{
    // Escape is "Kilép".
    vars_.vreturn = 0;
    QDialog::reject();
}

// A close request can still come from the keyboard or the window manager; ignoring it keeps exec()
// waiting for an answer.
void conf_dialog::closeEvent(QCloseEvent* event)
{
    // Only the three buttons end the dialog.
    event->ignore();
}

// The dialog is a temporary: exec() blocks until it is answered, and it is destroyed at the end of
// the statement.
void conf_pa(QWidget* parent, const QString& new_key, const QString& old_key, key_change_vars& vars)
{
    conf_dialog(parent, key_change_kind::partner, new_key, old_key, vars).exec();
}

void conf_en(QWidget* parent, const QString& new_key, const QString& old_key, key_change_vars& vars)
{
    conf_dialog(parent, key_change_kind::licence, new_key, old_key, vars).exec();
}

void conf_al(QWidget* parent, const QString& new_key, const QString& old_key, key_change_vars& vars)
{
    conf_dialog(parent, key_change_kind::station, new_key, old_key, vars).exec();
}

// The returned function takes the kind at each call, so one callable covers all three dialogs. It
// holds the bare parent pointer, so the parent must outlive it.
key_change_dialog conf_dialogs(QWidget* parent)
{
    return [parent](key_change_kind kind, const QString& new_key, const QString& old_key, key_change_vars& vars) {
        conf_dialog(parent, kind, new_key, old_key, vars).exec();
    };
}

}  // namespace qaltin::oldreg
