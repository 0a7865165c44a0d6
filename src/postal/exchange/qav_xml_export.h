#pragma once
// The postal XML export without its widgets: the call's arguments and the provider it falls
// back to, the default file names, the rules a typed file name must pass, the form's own
// connection to the postal database (its company table held as "xe_ceg" while open), and
// `ctrl_export_xmlfile`, one run from the file name to the final message. The document is
// written under NAME.part and takes its name only when the run succeeded, so a failed run
// leaves an earlier file as it was. The sections and the price lists are written through
// hooks that hold the documents' own writers from the start (a caller may replace them).

#include "postal/exchange/qav_xml_output.h"

#include "shell/environment.h"

#include "platform/db/database.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace qaltin::postal {

inline const QString qav_xml_caption = QStringLiteral("Adatok exportálása XML formátumba");
inline const QString qav_xml_kind_network = QStringLiteral("Hal");
inline const QString qav_xml_kind_price = QStringLiteral("Ar");

// The mode and the company id of a call: none gives "Teszt" and 101; a mode alone the
// environment's default provider when it is above 0, else 101; a numeric id is taken as it is.
struct qav_xml_call {
    QString mode;
    int id = 0;
};
qav_xml_call qav_xml_export_args(const QVariantList& args, int default_provider);

// The temporary directory + "qax_qav_halozati_" (or "qax_qav_arinformacio_") + yyyymmdd + ".xml".
QString qav_xml_default_name(const QString& tmpdir, const QString& kind, const QDate& day);

// The word a file name of the kind must hold.
QString qav_xml_required_word(const QString& kind);

// The file-name rules applied when the user leaves a name box: the text the box then shows
// (".xml" added, the file name lower-cased, the directory as typed), and whether the name was
// accepted. A refusal shows its message; an accepted name gets its status text.
struct qav_xml_name_check {
    bool accepted = false;
    QString shown;
};
qav_xml_name_check qav_xml_check_name(const QString& text, const QString& kind);

// The first of the character rules a file name (without its directory) breaks: the forbidden
// characters, the accented letters, a blank; empty when it breaks none.
QString qav_xml_name_character_fault(const QString& name);
// The name with ".xml" added when its extension is another, the file name lower-cased and the
// directory as typed.
QString qav_xml_with_extension(const QString& text);

// One section of a category: the export query, its work table, the element type argument,
// the writer's name and argument.
struct qav_xml_section {
    QString query;
    QString work_table;
    QString type;
    QString writer;
    QString argument;
    bool required = false;
};
// A category's sections in writing order.
QList<qav_xml_section> qav_xml_sections(const QString& category);

class qav_xml_export {
public:
    explicit qav_xml_export(const shell::radiokornyezet& env);
    ~qav_xml_export();
    qav_xml_export(const qav_xml_export&) = delete;
    qav_xml_export& operator=(const qav_xml_export&) = delete;

    shell::radiokornyezet& env() { return env_; }

    // 1 when the postal database and its tables are open; -10 the database cannot be made
    // ready, -12 its file is missing, -13 one of the tested tables is missing (each said).
    int database_open();
    void database_close();
    bool tables_open() const { return db_.has_value(); }

    // The form's start: the database, then the call's company (or the last one by `cegid`,
    // or a blank row when there is none). False when the database could not be opened.
    bool start(const QVariantList& args);
    const qav_xml_call& call() const { return call_; }
    const QVariantMap& oceg_szolgaltato() const { return oceg_szolgaltato_; }
    // "Adatok exportálása XML formátumba   /Dbc: " + the database's path + "/".
    QString caption() const;
    QString default_name(const QString& kind) const;

    // One run of the kind ("Hal" or "Ar") into the file named by the text.
    bool ctrl_export_xmlfile(const QString& para_xmltipus, const QString& file_text);
    // What the last run counted.
    int ndb_ossz() const { return ndb_ossz_; }

    // The moment of the header (the clock by default).
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // Section writers by name (the network sections' own at first); a section without one
    // writes nothing.
    using section_writer = std::function<void(qav_xml_run& run, const db::database& work, const qav_xml_section& section,
                                              const QString& category)>;
    QHash<QString, section_writer> writers;
    // The price document's products and zones for the provider's `cegid` (its own at first).
    std::function<void(qav_xml_run& run, const db::database& postal, qint64 cegid)> price_writer;

private:
    // The document's header and the provider element, each as one block: 1 written, 0 the
    // provider is not in the company table, -1 the run failed.
    int open_document(qav_xml_run& run, const QString& header);
    bool network_document(qav_xml_run& run);
    bool price_document(qav_xml_run& run);
    bool category(qav_xml_run& run, const QString& code);
    // The company's row; nullopt when there is none, or when it cannot be read (`error` says why).
    std::optional<QVariantMap> company(qint64 cegid, QString& error);
    // A count of the form's tables; nullopt (and the run failed) when it cannot be read.
    std::optional<qint64> count(qav_xml_run& run, const QString& table, const QString& where, const QVariantList& binds);
    void fail(qav_xml_run& run, const QString& why);

    shell::radiokornyezet env_;
    std::optional<db::database> db_;
    bool alias_held_ = false;
    qav_xml_call call_;
    QVariantMap oceg_szolgaltato_;
    int ndb_ossz_ = 0;
    QString failure_detail_;
};

}  // namespace qaltin::postal
