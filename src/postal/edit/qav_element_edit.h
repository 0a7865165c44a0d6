#pragma once
// The frame of every postal element edit window, without its widgets: the call ("NewRec" with
// a network header, "ModRec" with an element, "Teszt" without either), the database opened or
// made current and given back as it was, the copies of the element, its address, postcode,
// county and region, the postcode pick, the coordinate boxes, the period rows, and the save.
// A save writes the address, the periods and the element in one transaction: when any step
// fails nothing is written and the copies are as they were before, so a retry inserts no
// second address. A "ModRec" whose element vanished shows the first element read-only.

#include "postal/base/qav_irszam.h"
#include "postal/base/qav_timedef.h"
#include "postal/edit/qav_edit_texts.h"
#include "postal/edit/qav_koord.h"
#include "postal/edit/qav_nyitvatartas.h"

#include "shell/environment.h"
#include "shell/user.h"

#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace qaltin::postal {

inline const QString qav_mode_newrec = QStringLiteral("NewRec");
inline const QString qav_mode_modrec = QStringLiteral("ModRec");
// One new element and no continuation.
inline const QString qav_mode_newrecone = QStringLiteral("NewRecOne");
inline const QString qav_mode_teszt = QStringLiteral("Teszt");

// A check box on a logical field of the element; one with a category is shown in that service
// category only (elsewhere the stored value stays as it is).
struct qav_edit_flag {
    QString field;
    QString caption;
    QString category = {};
    QString name = {};  // the control's name; empty: "chk_" + field
};

// A text box on a text field of the element (`tb_` and the field name), taking at most `limit`
// characters or what the field holds.
struct qav_edit_text {
    QString field;
    QString caption;
    int limit = 0;
    // The categories in which the box and its label are hidden.
    QStringList hidden_in = {};
};

// What one edit window is: its element table, its words, its check boxes and which of the
// frame's sections it has.
struct qav_element_edit_def {
    QString window_name;  // "qav_hal_csomagautomata_edit"
    QString table;        // "hal_csomagautomata"
    QString caption;
    // "ModRec" on an element that is not stored ("Gond").
    QString not_found;
    // The element's insert failed, and the element to update is gone ("Mentési hiba").
    QString insert_failed;
    QString update_missing;
    // The question after a saved new element ("Információ").
    QString continue_question;
    QList<qav_edit_flag> flags;
    const qav_edit_texts* texts = nullptr;

    // The sections: coordinates, the weekly periods, the settlement part's box.
    bool koord = true;
    bool periods = true;
    bool varosresz = true;
    // A picked postcode brings its own settlement part into the address.
    bool pick_takes_varosresz = true;
    // The street's entry limit and its fewest characters (trimmed) at saving.
    int uhsz_limit = 100;
    int uhsz_min = 1;
    int hrsz_limit = 100;
    // The save's refusals of a missing postcode and a missing or short street ("Adathiány!").
    QString irszam_missing = QStringLiteral("Az irányítószám megadása kötelező!");
    QString uhsz_missing = QStringLiteral("Az 'utca, házszám' mező megadása kötelező!");
    // A street shorter than `uhsz_min` when it has words of its own for that.
    QString uhsz_short = {};
    // No period that is stored or new ("Adathiány!").
    QString periods_missing = QStringLiteral("A nyitvatartási időt kötelző megadni!");
    // The coordinates are checked after the periods and the window's last checks.
    bool koord_check_last = false;
    // The text boxes of the element below the address, under their heading.
    QString text_fields_heading = {};
    QList<qav_edit_text> text_fields = {};
    // "Rekord rögzítve" after a save.
    bool saved_status = true;
    // The land-registry number's box is shown under this caption and edited (hidden when empty);
    // then exactly one of street and land-registry number is to be given.
    QString hrsz_caption = {};
    // The period section's caption and the words of its start and stop columns.
    QString periods_caption = QStringLiteral(" Nyitvatartási idő * ");
    QString period_start = QStringLiteral("Nyitás"), period_stop = QStringLiteral("Zárás");
    QString period_new = QStringLiteral("Új...");
    QString varosresz_caption = QStringLiteral("Településrész:");
    QString save_tip = QStringLiteral("Adatok mentése");
    // The status texts (with a bell) of a street box left empty or too short; none when empty.
    QString uhsz_left_empty = {}, uhsz_left_short = {};
    // Continuing after a new element empties the land-registry number as well.
    bool continue_clears_hrsz = false;
    // The box that gets the focus when a new element follows (its object name; the street's
    // when empty).
    QString continue_control = {};
    // "Teszt" keeps the window open after its "Mentés".
    bool teszt_stays_open = false;
    // The call starts with the network's service category: (category, mode, id).
    bool category_first = false;
    // Tables of the element's own rows, opened beside the element table.
    QStringList child_tables = {};
    // Tables whose absence the window tells in words of its own (code -13, before the address
    // tables' check): the second line of that message; empty: none.
    QStringList own_required_tables = {};
    QString own_missing_line = {};
    // The window holds the postal database through the window registry under its name, shares
    // it with the windows it opens on top of itself, and hands back no current database.
    bool registered = false;
    // The name it is registered under, when not its window name.
    QString registry_name = {};
    // Latitude and longitude as their boxes show them on opening.
    int wgs_decimals = 8;
};

// A service in a window's grid of services; the tick is the service offered.
struct qav_szolg_row {
    bool aktiv = false;
    QString szolgnev, kod_hsztip, kod_sztip, statusz;
    int id = 0;
};

// The parcel-locker window `qav_hal_csomagautomata_edit`.
const qav_element_edit_def& qav_hal_csomagautomata_edit_def();
// The processing-point window `qav_hal_feldolgozopont_edit`: an address and nothing else.
const qav_element_edit_def& qav_hal_feldolgozopont_edit_def();

class qav_element_edit {
public:
    qav_element_edit(const qav_element_edit_def& def, const shell::radiokornyezet& env, const shell::dolgozo& worker);
    virtual ~qav_element_edit();
    qav_element_edit(const qav_element_edit&) = delete;
    qav_element_edit& operator=(const qav_element_edit&) = delete;

    // The window's call: ("NewRec", network header id), ("ModRec", element id), or nothing
    // ("Teszt"); a window whose call starts with the category takes (category, mode, id). Opens the database and reads the record: 1, or -11 (the window's aliases are
    // in use), -12 (no postal database), -13 (an address table missing), -14 (the element or
    // a period table missing), each told; then the window does not open. A registered window
    // answers -14 when the registry refuses it and -15 when a table is missing, untold; any
    // window -15 when its own rows cannot be read (told by the window).
    int open(const QVariantList& args);
    // Lets go of the aliases, closes the postal database when the window opened it, and makes
    // the database that was current at opening current again. Runs once.
    void close();

    const qav_element_edit_def& def() const { return def_; }
    QString caption() const { return caption_; }
    QString mode() const { return mode_; }
    int whivas_id() const { return whivas_id_; }
    // "NewRec" or "NewRecOne": the save inserts.
    bool creating() const { return mode_ == qav_mode_newrec || mode_ == qav_mode_newrecone; }
    // The call's service category ('1' when the call names none).
    QString category() const { return category_; }
    // The element asked for was not there: another one is shown, and never saved.
    bool read_only() const { return read_only_; }
    int win_return() const { return win_return_; }

    // The copies the controls edit. `element` holds every field of the element's row.
    QVariantMap element;
    qav_cim_record ocim;
    qav_irszam_record oirszam;
    QString megyenev, regionev;
    // The period cursor, in day and opening-time order.
    QList<qav_idokoz_row> nyitvatartas;

    // The postcode list's answer: a found postcode replaces the postcode with its county and
    // region, and its own settlement part the address's. False when nothing changed.
    bool take_irszam(int irszamid);
    // A coordinate box left with `typed`: its value goes into the address copy, a value out of
    // range after its warning; answers what the box shows now.
    QString koord_left(qav_koord_field f, const QString& typed);
    // What a coordinate box shows.
    QString koord_box(qav_koord_field f) const { return koord_box_[int(f)]; }
    // "Töröl" on the period row at `at`.
    qav_torol period_torol(int at);
    // The street box left with `typed`: a value the save will refuse is told as a status text.
    void uhsz_left(const QString& typed) const;
    // A text box of the window left with `typed`: false when the box is to keep the focus.
    virtual bool field_left(const QString& field, const QString& typed);
    // The check box is shown (its category is the window's, or it has none).
    bool flag_shown(const qav_edit_flag& f) const { return f.category.isEmpty() || f.category == category_; }

    enum class focus { none, street, eov_x, wgs_lati, period_new };
    struct save_answer {
        bool close = false;      // the window closes
        bool continued = false;  // a new element of the same network follows
        focus to = focus::none;
        // A box of the window's own section that gets the focus (its object name).
        QString control = {};
    };
    // `adatmentes`: the checks, the writes, and after a new element the question whether
    // another follows.
    save_answer adatmentes();

    // The provider of the element's own network: the call's network for a new element, the
    // stored one's otherwise (0 when it has none, as in "Teszt").
    int own_provider() const;
    // A permanent service point by its id: its identifier and name; nothing when it is not stored.
    struct allandohely_names {
        QString hely_azon, hely_neve;
    };
    std::optional<allandohely_names> allandohely(int id) const;
    // The office list's answer: a stored permanent service point becomes the element's
    // `id_allandohely` and its names are written into `names`. False (nothing changed) when it
    // is not stored.
    bool take_allandohely(int id, allandohely_names& names);

    // The database the window works on (empty before open() and after close()).
    const std::optional<db::database>& database() const { return db_; }

protected:
    // What a window with rows or fields of its own adds to the frame. Each runs after the
    // frame's step of the same kind: the opening (false: the window does not open), the
    // reading of a record, the checks before the address, the checks after the coordinates,
    // the writes after the element (inside the save's transaction, `el` the saved element;
    // false when a step failed, told), and continuing after a new element.
    virtual bool open_own() { return true; }
    virtual void read_own() {}
    // Said by read_own() when the window's own rows could not be read (after its message): the
    // window does not open, open() answers -15.
    void own_rows_unread() { own_rows_unread_ = true; }
    virtual std::optional<save_answer> check_first() { return std::nullopt; }
    virtual std::optional<save_answer> check_after_address() { return std::nullopt; }
    virtual std::optional<save_answer> check_last() { return std::nullopt; }
    // After the periods (and the coordinates), before the writes.
    virtual std::optional<save_answer> check_after_periods() { return std::nullopt; }
    virtual bool write_own(const db::database&, const QVariantMap&) { return true; }
    // The save was committed: the window's own copies written by write_own() are taken over.
    virtual void commit_own() {}
    virtual void continue_own() {}
    // A window's own work table, held under its alias while the window is open.
    void hold_alias(const QString& alias);
    const shell::radiokornyezet& env() const { return env_; }
    const shell::dolgozo& worker() const { return worker_; }
    // A window with a save of its own hands its saved element's id to the caller.
    void set_win_return(int id) { win_return_ = id; }

private:
    int database_open();
    int database_open_registered();
    void database_read();
    bool read_place(int irszamid);
    void blank_element();
    void show_koord();
    QString registry_window() const { return def_.registry_name.isEmpty() ? def_.window_name : def_.registry_name; }
    // The writes of one save, inside its transaction; false when a step failed (told).
    bool write_all(qav_cim_record& cim, QVariantMap& el, QList<qav_idokoz_row>& periods);
    // After a saved new element, answered yes: ready for the next one.
    void continue_new();

    const qav_element_edit_def& def_;
    shell::radiokornyezet env_;
    shell::dolgozo worker_;
    std::optional<db::database> db_;
    QString mode_ = qav_mode_teszt;
    int whivas_id_ = 0;
    QString category_ = QStringLiteral("1");
    QString caption_;
    QString old_dbc_;
    bool opened_dbc_ = false;
    bool registered_ = false;
    // The postal database was open before a registered window opened.
    bool was_open_ = false;
    QString koord_box_[4];
    QStringList aliases_;
    bool read_only_ = false;
    bool own_rows_unread_ = false;
    bool closed_ = false;
    int win_return_ = 0;
};

// An e-mail address of the form the edit windows take: an at sign after at least one character,
// at least one character from it to the first full stop after it, and at least two after
// that stop. Trimmed first; empty passes.
bool qav_email_form_ok(const QString& email);

}  // namespace qaltin::postal
