#pragma once
// The provider companies: the provider list's pieces for the list window, the edit window's
// rules (name, authority id and service categories; a category unticked while it still has
// networks is deleted in the same transaction as the company's save, after two questions)
// and the choice of the default provider, which the setup keeps by its id.

#include "postal/base/qav_list.h"

#include "shell/environment.h"
#include "shell/user.h"

#include <QList>
#include <QPair>
#include <QString>

namespace qaltin::postal {

// A service category as the provider windows name it.
struct qav_category {
    QString code;     // '1', '2', '3'
    QString flag;     // `jel_epsz`, `jel_epszh`, `jel_epsznh`
    QString caption;  // of its check box
    QString line;     // in the question that lists the categories to delete
    QString heading;  // of its delete report
};
const QList<qav_category>& qav_categories();

// The default provider (its id and its three category flags) goes into the window's
// environment and the running one; the setup keeps its id (the running setup's, or the
// window's own when it runs alone). The message of a store that failed is the answer; the
// choice then holds for this run only.
outcome qav_choose_default_provider(shell::radiokornyezet& own, int cegid, const int* flags);

// The legal notice that the save's category messages show.
QString qav_legal_notice();

// The provider list `qav_ceg_list`.
qav_list_def qav_ceg_list_def();

// The record object `oceg`: one field per column of `ceg`.
struct qav_ceg_record {
    int cegid = 0;
    QString cegnev;
    qint64 quva_cegid = 0;
    QString adoszam, cgjszam, cegprefix;
    int jel[3] = {0, 0, 0};  // jel_epsz, jel_epszh, jel_epsznh
};

// The edit window `qav_ceg_edit` without its widgets. It holds the postal database through
// the database registry as "f_ceg_edit" from open() until close().
class qav_ceg_edit_logic {
public:
    qav_ceg_edit_logic(const shell::radiokornyezet& env, const shell::dolgozo& worker);
    ~qav_ceg_edit_logic();
    qav_ceg_edit_logic(const qav_ceg_edit_logic&) = delete;
    qav_ceg_edit_logic& operator=(const qav_ceg_edit_logic&) = delete;

    // Opens the database and loads the company (id below 1: a new one). False when the window
    // is not to open (its message told).
    bool open(int id);
    void close();

    QString caption() const { return caption_; }
    QString mode() const { return mode_; }
    // A company that vanished before it could be loaded: shown, never saved.
    bool read_only() const { return read_only_; }
    // "Mentés + Kijelölés" is offered unless the company already is the default provider.
    bool offers_select() const;
    int win_return() const { return win_return_; }
    shell::radiokornyezet& env() { return env_; }

    qav_ceg_record oceg;

    // Where the focus goes after a refused save.
    enum class focus { none, name, authority_id, first_category, third_category };
    struct save_answer {
        bool saved = false;
        focus to = focus::none;
    };
    // `adatmentes`: select true for "Mentés + Kijelölés".
    save_answer adatmentes(bool select);

    // The status texts of leaving the name and the authority id boxes (empty: none).
    static QString name_left(const QString& name);
    static QString authority_id_left(qint64 id);

private:
    std::optional<db::database> database() const;
    // The categories unticked that still have networks, asked twice; nullopt when the user
    // did not agree.
    std::optional<QList<qav_category>> categories_to_delete(const db::database& db);
    void take_as_default(bool store);

    shell::radiokornyezet env_;
    shell::dolgozo worker_;
    QString mode_ = QStringLiteral("NewRec");
    QString caption_;
    QString old_dbc_;
    bool registered_ = false;
    bool read_only_ = false;
    int win_return_ = 0;
};

// The default-provider dialog `qav_defszolgceg_kijelol` without its widgets. It holds the
// company table under the alias "set_ceg" from open() until close().
class qav_defszolgceg_logic {
public:
    explicit qav_defszolgceg_logic(const shell::radiokornyezet* running);
    ~qav_defszolgceg_logic();
    qav_defszolgceg_logic(const qav_defszolgceg_logic&) = delete;
    qav_defszolgceg_logic& operator=(const qav_defszolgceg_logic&) = delete;

    // False when the dialog closes at once (the company table missing or without the
    // category flags: said in a message).
    bool open();
    void close(bool wizard_open);

    QString caption() const { return caption_; }
    // (`cegnev`, `cegid`) of every company by name.
    const QList<QPair<QString, int>>& aceglist() const { return aceglist_; }
    // The company the combo box stands on at start; 0: none.
    int initial_choice() const { return initial_; }
    // "Kijelölés": false (with "Meg kell adni a céget!") when nothing is chosen.
    bool kijeloles(int cegid);
    const shell::radiokornyezet& env() const { return env_; }

private:
    shell::radiokornyezet env_;
    QString caption_;
    QList<QPair<QString, int>> aceglist_;
    int initial_ = 0;
    bool alias_held_ = false;
    bool closed_ = false;
};

}  // namespace qaltin::postal
