#pragma once
// The text of the two postal XML documents (network data, root "halozati"; price
// information, root "arinformacio"): their opening lines, the leaf writer with its escaping,
// the tag levels of four blanks with the group and item patterns, the number, boolean and
// date forms, the provider and coordinate elements. One export run is one qav_xml_run: its
// buffer goes to the file in tested blocks, and once a block failed the run stays failed.
// The file is UTF-8 without a byte-order mark; every line ends with CR LF.

#include "platform/xml/event_log.h"
#include "platform/xml/xml_output.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace qaltin::postal {

// The run's event log in the temporary directory.
inline const QString qav_xml_log_file_name = QStringLiteral("event_qav_xmlexp.txt");

// The three opening lines of each document, each ending with CR LF; `at` is the moment of
// the header.
QString xml_get_header(const QDateTime& at);
QString xml_get_header_arinfo(const QDateTime& at);

// Whole numbers rounded, "-" only when negative; fixed-point with "." and the decimals
// given; booleans "true" / "false"; dates yyyy-mm-dd (empty for an invalid or null date).
QString xml_integer(double value);
QString xml_fixed(double value, int decimals);
QString xml_bool(bool value);
QString xml_date(const QDate& date);

// A field of a table row read by name, and its text without the blanks around it.
inline QVariant row_value(const QVariantMap& row, const char* field)
{
    return row.value(QString::fromLatin1(field));
}
inline QString row_text(const QVariantMap& row, const char* field)
{
    return row_value(row, field).toString().trimmed();
}

// An address row's coordinates (0 none, 1 EOV, 2 WGS84).
struct qav_coordinates {
    int koordtip = 0;
    double eov_x = 0;
    double eov_y = 0;
    double wgs_lati = 0;
    double wgs_longi = 0;
};

class qav_xml_run {
public:
    // The run writes into `out`; `log` (may be null) gets the run's log lines.
    qav_xml_run(platform::xml::xml_sink& out, platform::xml::log_sink* log);

    // --- the run's state
    int ntaglevel() const { return ntaglevel_; }
    // Blanks of the current indentation: the level times four.
    int noffsetspace() const { return ntaglevel_ * noffsetspacesize; }
    void ntaglevel_inc() { ++ntaglevel_; }
    void ntaglevel_dec() { --ntaglevel_; }
    // Set once a block failed (or the run was made to fail); it stays set.
    bool hiba() const { return hiba_; }
    void fail() { hiba_ = true; }
    // The same with the reason, logged and kept for the run's final message.
    void fail(const QString& why);
    // The first reason given; empty when none was.
    const QString& reason() const { return reason_; }
    // Where the run's log lines go (may be null).
    platform::xml::log_sink* log_sink() const { return log_; }
    // The text gathered and not yet written, and its size in the file (UTF-8 bytes).
    const QString& xmlstr() const { return xmlstr_; }
    qsizetype pending_bytes() const;

    // --- what is appended to the buffer
    // One leaf line at `nspace` blanks, or nothing for a null, empty or blank value (blanks,
    // tabs, CR, LF). The markup's five characters become entities ("&" first), leading and
    // trailing blanks go. Control characters other than TAB, CR and LF, which no XML file may
    // hold, are left out, and the log says so.
    void str_to_xmlstr(const QString& mezonev, const QString& tartalom, int nspace);
    void str_to_xmlstr(QLatin1StringView mezonev, const QString& tartalom, int nspace);
    // The same at the current indentation.
    void leaf(const QString& mezonev, const QString& tartalom) { str_to_xmlstr(mezonev, tartalom, noffsetspace()); }
    void leaf(QLatin1StringView mezonev, const QString& tartalom) { str_to_xmlstr(mezonev, tartalom, noffsetspace()); }
    // A leaf of a time of day, "hh:mm" as leaf() writes it.
    void time_leaf(QStringView name, int hour, int minute);
    // "<name>" or "</name>" alone at the current indentation.
    void tag_line(const QString& name, bool closing = false);
    // Group pattern: the tags one level below the current, the contents two; the level comes
    // back where it was.
    void group_open(const QString& name);
    void group_close(const QString& name);
    // Item pattern: the tags at the current level, the contents one below.
    void item_open(const QString& name);
    void item_close(const QString& name);
    // The provider element: "szolgaltato" with "id" (the authority's company id) and "nev".
    void xmlstr_szolgaltato(double quva_cegid, const QString& cegnev);
    // "koordinata" with "EOV" (x, y at 4 decimals) or "WGS84" (N, E at 8 decimals) when the
    // kind's two values are above 0; nothing otherwise.
    void xml_get_koordinata(const qav_coordinates& row);
    // Appends a text as it stands (already markup).
    void append(const QString& text) { xmlstr_ += text; }

    // --- writes
    // Writes the whole buffer as one block and empties it; false (and the run failed) when the
    // file did not take all of it. Nothing is written once the run has failed.
    bool write_block();
    // A log line: the time, then "- " and the text.
    void log(const QString& text);
    // A row the document cannot hold whole (its import would not read it back as it is stored)
    // is left out: the log line names it, and the run counts it.
    void left_out(const QString& text);
    int left_out_count() const { return left_out_; }
    // The elements written so far, by their table and id: a link to one not written would
    // name nothing in the document.
    void mark_written(const QString& table, qint64 id) { written_[table].insert(id); }
    bool was_written(const QString& table, qint64 id) const { return written_.value(table).contains(id); }
    // The same with blank lines after it.
    void log_blank_lines(int count);

    static constexpr int noffsetspacesize = 4;

private:
    platform::xml::xml_sink& out_;
    platform::xml::log_sink* log_;
    template <class Name>
    void append_leaf(const Name& mezonev, const QString& tartalom, int nspace);
    QString xmlstr_;
    int ntaglevel_ = 0;
    bool hiba_ = false;
    int left_out_ = 0;
    QHash<QString, QSet<qint64>> written_;
    QString reason_;
};

}  // namespace qaltin::postal
