#pragma once
// `xmldbc_to_mydbc`: the rows one SPECTRAexchange file left in the exchange database become
// rows of the station registry. Every application is a new network with its stations,
// effective heights, cells, frequencies, vehicles and links; partners, equipment types and
// antennas are found in the registers by exact keys and reused, or added. The mapping writes
// no transaction of its own: the import control runs each file in one, so a failed step
// (its message already shown) leaves nothing of that file. A read that fails (of the registry
// or the exchange database, the table named) stops the mapping as a failed write does:
// nothing is written after it and the file is not taken.

#include "station/exchange/exchange_files.h"
#include "station/exchange/network_rows_ahead.h"
#include "station/exchange/xml_writer_rows.h"
#include "station/registers/register_frame.h"

#include "platform/db/database.h"
#include "platform/db/row_writer.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <utility>

namespace qaltin::station::exchange {

inline const QString msg_stop_import = QStringLiteral("Most inkább kilépek a beolvasásból!");
// A text cut to its registry field: table, field, width, file, record, the whole value.
inline const QString msg_text_cut = QStringLiteral(
    "- Figyelem! A(z) %1.%2 mező értéke hosszabb a mező %3 karakterénél, levágva került tárolásra. Állomány: %4, %5, "
    "eredeti érték:>%6<");
inline const QString msg_vehicle_not_saved_stop = QStringLiteral("Megszakad az adatok további beolvasása!");
inline const QString msg_link_not_saved = QStringLiteral("Sikertelen állomás kapcsolat rekord mentés!");
// The mapping's progress under its title: networks mapped, networks of the file.
inline const QString msg_networks_mapped = QStringLiteral("Feldolgozott hálózatok: %1 / %2");
inline const QString status_mapping = QStringLiteral("Átmeneti állomány beolvasása a megadott útvonalon lévő saját adatbázisba ...");

// `aimpant`: the antennas identified so far in the run, by the file's temporary ident, so
// that an antenna given in full once serves every row that names only its ident. Rows are
// allocated 50 at a time.
struct aimpant_row {
    QString ident, nev, tipus, antid;
};
class aimpant_table {
public:
    aimpant_table() : rows(50) {}
    int size_aimpant() const { return static_cast<int>(rows.size()); }
    int ndatacnt_aimpant = 0;
    QList<aimpant_row> rows;
    // The next row taken into use; grows the table by 50 empty rows when it is full.
    int aimpant_inc_ndatacnt();
    // The used row of the ident, compared whole; nullptr when there is none.
    const aimpant_row* find(const QString& ident) const;
};

// `antjellege_xmldbc_to_mydbc`: the file's radiating-element word as the registry's kind.
QString antjellege_xmldbc_to_mydbc(const QString& word);

// Registry usage code of a file's usage code; the log block of an unknown code is written
// by the mapping.
int frhj_of_code(double code, int service);

// A row of the exchange database: its values in the columns' order, read by name
// (exchange_row, network_rows_ahead.h).

// A row of a registry table as the mapping builds it: the value of each field in the table's
// order, so that it is written as it stands, bound by place. A field is found by its name once
// per table: the names a run sets are the same few literals, known after the first time by
// their address. It reads as the map of the row would (a field that is not there gives an
// invalid value, an empty row stands for none). A row that is not the table's whole row under
// its fields' own names (one read from a table with other columns, or given a field the
// table lacks) is held as that map and written as the map is.
class registry_row {
public:
    // The fields of a table, shared by its rows.
    struct fields {
        QStringList names;            // in the table's order
        QHash<QString, int> places;   // name → place
        std::vector<int> cut_order;   // the texts that may be cut to their width, in the order of their names
        // Room for every name a table's rows are given, with few of them sharing a slot.
        writer_rows::places_by_address<9> by_address;
        int place_of(const char* name) const;
    };

    registry_row() = default;
    // The row of a map: whole when it holds every field under its own name and nothing else.
    static registry_row of(std::shared_ptr<const fields> f, const QVariantMap& map);

    bool isEmpty() const { return loose_ ? loose_->isEmpty() : values_.isEmpty(); }
    void clear() { *this = registry_row(); }
    bool whole() const { return !loose_ && fields_; }
    bool isSharedWith(const registry_row& other) const;
    const QVariant& value(const char* field) const;
    void set(const char* field, const QVariant& v);
    void insert(const QString& field, const QVariant& v);
    // Of a whole row: its fields, its values and the value at a place.
    const fields& layout() const { return *fields_; }
    const QVariantList& values() const { return values_; }
    void set_at(int place, const QVariant& v) { values_[place] = v; }
    QVariantMap to_map() const;

private:
    // Turns a whole row into its map.
    void loosen();
    std::shared_ptr<const fields> fields_;
    QVariantList values_;
    std::optional<QVariantMap> loose_;
};

inline QString txt(const registry_row& r, const char* f) { return writer_rows::as_text(r.value(f)); }
inline double num(const registry_row& r, const char* f) { return writer_rows::as_number(r.value(f)); }
inline qint64 key(const registry_row& r, const char* f) { return writer_rows::as_key(r.value(f)); }
inline bool flag(const registry_row& r, const char* f) { return r.value(f).toInt() != 0; }

// Texts copied field by field: {registry field, exchange field}.
void copy_texts(QVariantMap& into, const exchange_row& from, std::initializer_list<std::pair<const char*, const char*>> fields);
void copy_texts(registry_row& into, const exchange_row& from, std::initializer_list<std::pair<const char*, const char*>> fields);

// A party's telephone: the first number, "; " and the second, each trimmed; either alone.
QString joined_phones(const QString& first, const QString& second);

// A watts value as dBW; no value (-999.99) when it is not above 0.
double watts_to_dbw(double watts);

class import_mapping {
public:
    import_mapping(const registry_session& registry, const db::database& exchange, exchange_log_sink& log,
                   aimpant_table& aimpant, QChar decimal_mark = u'.', QDate today = QDate::currentDate());

    // The whole file; false after a failed read or write (its message shown): nothing more
    // of the file is mapped and the caller drops what was written.
    bool xmldbc_to_mydbc();

    // The pieces, each on its current exchange row.
    qint64 address_to_opartner(const exchange_row& address);
    qint64 address_to_opartnerdolgozo(const exchange_row& address);
    qint64 seek_site_ehoa(const QString& partnerkod, const QString& halozatkod, const QString& okiratszam,
                          const QString& allomaskod);
    int fill_sptxrx_antnametype_where_eanantidtemp(const QString& ident, const QString& name, const QString& type,
                                                    qint64 antennaid);

    QVariantMap ohalozat, opartner, opartnerdolgozo, ojarmu;
    registry_row osite, ocella;
    QString xml_version;
    QString source_file;  // the file being mapped, named in the log's lines of cut texts
    QString progress_title = status_mapping;  // the status text the progress is shown under

private:
    // networks and stations
    // The rows of a network's stations, read once for the network in the order of their
    // rowids and grouped by the key a station, transmitter or receiver finds them by: read
    // ahead on a thread of their own while the networks before are mapped (network_rows_ahead.h),
    // or here. The exchange database holds the file's rows as its read committed them.
    bool read_network_rows(const exchange_row& app);
    // Takes the network's rows read ahead, when there are, before its partners are mapped (the
    // reads of their addresses are answered from them too).
    void take_rows_ahead(const exchange_row& app);
    std::unique_ptr<network_rows_ahead> ahead_;
    bool network_read_ahead_ = false;  // network_ holds the current network's stations too
    // The group a query bound with the row's field finds.
    static QList<exchange_row> group_of(const QHash<qint64, QList<exchange_row>>& groups, const exchange_row& r, const char* field);
    network_rows network_;
    void application_to_ohalozat(const exchange_row& app);
    bool application_partner(const exchange_row& app, const QString& prefix, bool owner);
    bool app_adr_to_partner(const exchange_row& app);
    bool mydbc_save_ohalozat();
    void station_to_osite(const exchange_row& st);
    bool mydbc_save_osite();
    // The key the next new row of the station table takes; none when it cannot be told (the
    // row is then inserted at once, as any other).
    std::optional<qint64> next_site_key() const;
    // Inserts a new station's row under the key mydbc_save_osite gave it; false after the
    // failure, reported.
    bool write_new_site(const registry_row& row);
    bool site_pending_ = false;  // the station being mapped is new and its row not written yet
    registry_row new_site_;      // its row as fitted when it was saved (for a station without cells)
    bool stationheff_to_siteheff(const exchange_row& st);
    // The insert of `rows` whole rows of the heights' table in one statement, made once for each count.
    static constexpr int heights_per_statement = 16;
    const QString& heights_insert(const db::table_def& def, int rows);
    QHash<int, QString> heights_inserts_;
    qsizetype heights_fields_ = 0;
    bool vehicles(const exchange_row& app);
    bool mydbc_save_ojarmu();

    // cells, equipment, antennas
    bool txrx_to_cella(const exchange_row& st);
    qint64 berendezes_azonositas(const exchange_row& src, bool tx);
    qint64 antenna_azonositas(const QString& table, const exchange_row& src);
    qint64 antenna_pattern_to_antennairkar(qint64 antennaid, const QString& type);
    QVariantMap antenna_row(const QString& sql, const QVariantList& binds);
    // True when the file gives the antenna a pattern of the type.
    bool has_pattern(qint64 antennaid, const QString& type);
    QString emission(const exchange_row& src, bool tx, const char* field) const;

    // frequencies and links
    bool txfreq_to_frekvencia(const exchange_row& tx);
    bool rxfreq_to_frekvencia(const QList<exchange_row>& freqs);
    int frhj_xmldbc_to_mydbc(const exchange_row& freq, const QString& equipment);
    bool frekvencia_bc(qint64 frid, const exchange_row& freq, const exchange_row& tx);
    bool links_inside();
    bool links_outside();
    QList<qint64> sites_of_links(const QList<exchange_row>& group);
    // The registry station of each transmitter and receiver id of the file, as the links
    // find it: the first row of the id, with the station its mapping gave it.
    bool link_sites();
    // The cell the run gave a frequency, else the one its row holds.
    qint64 cell_of(const exchange_row& frequency) const;
    bool link_rule(qint64 first, qint64 second);
    bool add_link(qint64 from, qint64 to);
    bool site_exists(qint64 siteid) const;

    // The registry's rows of the stations, their heights, cells and frequencies, and of the
    // networks go in on a thread of their own (db::row_writer, on the registry's connection)
    // while the mapping goes on; every other write and every read of the registry waits for
    // the rows given before it (registry_db). The mapping gives a new row its key itself (the
    // key the table would give), so it goes on at once. What the mapping reads back of the
    // rows it gave a station (whether a network already holds a station of the same code
    // and name, a cell's frequencies) it knows without the file, where the registry held
    // none of them before the run and has no trigger. A write the engine refuses is told, as
    // it was refused, before the next network is begun: the file is not taken.
    std::unique_ptr<db::row_writer> writer_;
    mutable bool write_failed_ = false;  // a write of the writer was refused (reported)
    // Whether the rows given stand in the registry, so that the connection may be used; false
    // after a refused one, reported here (the mapping then stops and reads answer nothing).
    bool writes_stand() const;
    // Ends the writer's use (the rows given written first); false after a refused one.
    bool writer_done();
    // Whether the table's whole rows go through the writer.
    bool through_writer(const QString& table) const;
    // The writer is left, for the rest of the run, before a row of its tables is written
    // past it (under the table's own key).
    void leave_writer();
    // The stations the mapping gave the current network, with their code and name as stored,
    // while it knows them all (the registry held no station of the network before the run).
    struct given_site {
        qint64 siteid = 0;
        QVariant code, name;
    };
    qint64 sites_known_of_ = 0;   // the network whose stations are known; 0: none
    QList<given_site> given_sites_;
    std::optional<qint64> largest_site_network_;   // the largest network key of the stations before the run
    std::optional<qint64> largest_frequency_cell_; // the largest cell key of the frequencies before the run
    // The frequencies the mapping gave each cell of the current station, for the cells of
    // which the registry held none before the run: frid, afr, vfr and koordallid as stored.
    QHash<qint64, QList<std::array<QVariant, 4>>> given_frequencies_;
    bool site_given_ = false;  // a station's row went through the writer in this run
    // The largest value of a key column as of now, read once; none when it is not a whole number.
    std::optional<qint64> largest(const QString& table, const QString& sql) const;
    // The stored frequencies of a cell the mapping knows all of; nullptr when it does not.
    const QList<std::array<QVariant, 4>>* known_frequencies(qint64 cellaid) const;
    // A cell given in the run whose frequencies the mapping knows from here on, when the
    // registry held none of its key before the run.
    void know_cell(qint64 cellaid);
    // Notes a frequency row written for its cell, as stored (empty: not known).
    void note_frequency(qint64 cellaid, qint64 frid, const QVariantList& stored);
    std::array<qsizetype, 4> frequency_places_{};
    qsizetype frequency_places_of_ = -1;  // the field count of the layout they were found in

    // reading and writing: `table` is what a query reads (named when it fails). After the
    // first read that failed (reported at once by stop) reads answer nothing and the writes
    // below refuse.
    // A leaf that holds letters where a number belongs stops the mapping, naming the element
    // and its value; whole() is the integer of a number (times the scale, rounded or
    // truncated) and stops it, naming the registry's field too, when no integer holds it.
    double n(const exchange_row& r, const char* f) const;
    qint64 whole(const exchange_row& r, const char* f, const char* field, double scale = 1, bool round = true) const;
    QVariant date(const exchange_row& r, const char* f) const;
    QList<exchange_row> ex_rows(const QString& table, const QString& sql, const QVariantList& binds = {}) const;
    exchange_row ex_row(const QString& table, const QString& sql, const QVariantList& binds = {}) const;
    QVariantMap reg_row(const QString& table, const QString& sql, const QVariantList& binds = {}) const;
    QList<QVariantMap> reg_rows(const QString& table, const QString& sql, const QVariantList& binds = {}) const;
    template <class T>
    T read(result<T>&& r) const;
    // The rows of a query as field → value maps, as the writer's rows() gives them.
    result<QList<QVariantMap>> rows_of(const db::database& db, const QString& table, const QString& sql,
                                       const QVariantList& binds) const;
    void stop(const QString& why) const;
    bool stopped() const { return !stopped_.isEmpty() || write_failed_; }
    static QString not_written(const QString& table, const QString& why);
    // The values with every text longer than its registry field cut to the field's width,
    // each cut logged as a warning with the file, the record, the field and the whole value:
    // the authority's own files may carry longer texts than the registry holds.
    // A number too wide for its numeric field stops the mapping instead: the element it was
    // read from, its value as the file wrote it, the file and the line (see wide_number).
    QVariantMap fitted(const QString& table, const QVariantMap& values);
    registry_row fitted(const QString& table, const registry_row& values);
    // Whether the value of a numeric field fits it; when not, the mapping stops naming the
    // leaf the value came from (the latest number read whose value it is, or that value
    // scaled by a power of ten), its text, and its place in the file.
    bool number_fits(const QString& table, const db::field_def& f, const QVariant& value) const;
    void wide_number(const QString& table, const db::field_def& f, const QVariant& value, const QString& why) const;
    // The numeric fields of a table, by place, made once per table.
    const std::vector<int>& numeric_places(const db::table_def& def);
    QHash<QString, std::vector<int>> numeric_places_;
    // The numbers read lately, newest last: the leaf (lower case), its text and its value.
    struct read_number {
        const char* leaf = nullptr;
        QString text;
        double value = 0;
    };
    static constexpr int numbers_kept = 64;
    mutable std::array<read_number, numbers_kept> recent_numbers_{};
    mutable int next_number_ = 0;
    void note_number(const char* leaf, const QString& text, double value) const;
    // The text the value of a character field is cut to, when it is one that is cut and it
    // does not fit; its whole text (right-trimmed) in `whole`.
    static std::optional<QString> cut_text(const db::field_def& f, const QVariant& value, QString& whole);
    // Logs the cut of a field's text: the record named by the network's and the station's codes.
    void log_cut(const QString& table, const db::field_def& f, const QString& whole, const QString& halozatkod,
                 const QString& okiratszam, const QString& allomaskod);
    // The values as the table's whole row in its fields' order, the key field (when given)
    // as `key`; false when they are not every field of the table under its own name.
    bool whole_row(const db::table_def& def, const QVariantMap& values, const db::field_def* key_field, const QVariant& key,
                   QVariantList& row);
    QHash<QString, std::vector<int>> by_name_;  // the places of each table's fields in the order of their names
    const std::vector<int>& name_order(const db::table_def& def);
    // A blank row of a registry table, made once per table.
    const QVariantMap& blank(const QString& table);
    const registry_row& blank_row(const QString& table);
    // The fields of a registry table as its rows share them, made once per table.
    const std::shared_ptr<const registry_row::fields>& fields_of(const QString& table);
    // The row's values for insert_row or update_row, the key field's place given `key`; false
    // when the row is not the whole row of the table as the catalogue has it now.
    static bool row_values(const db::table_def& def, const registry_row& row, const db::field_def* key_field,
                           const QVariant& key, QVariantList& values);
    // Inserts the row; its new key, or 0 after the message "<what>" + CR LF + the stop line.
    qint64 insert(const QString& table, const QVariantMap& values, const QString& what, const QString& second = msg_stop_import);
    qint64 insert(const QString& table, const registry_row& values, const QString& what, const QString& second = msg_stop_import,
                  QVariantList* stored = nullptr);
    // A whole row inserted, through the writer when its table's rows go there; `stored`, when
    // given, then holds the row as a read of it answers.
    result<qint64> give_row(const QString& table, const db::table_def& def, const QVariantList& row, QVariantList* stored);
    // The insert of values already fitted.
    qint64 insert_fitted(const QString& table, const QVariantMap& values, const QString& what, const QString& second);
    // The key an insert gave; 0 after its failure, reported as insert() reports it.
    qint64 new_key(const result<qint64>& id, const QString& what, const QString& second);
    // fit false: the values are fitted already (their cuts logged).
    bool update(const QString& table, const QVariantMap& values, const char* key_field, qint64 key,
                const QString& what, bool fit = true);
    bool update(const QString& table, const registry_row& values, const char* key_field, qint64 key,
                const QString& what, bool fit = true);
    // Rewrites the whole row of the key; false after the failure, reported.
    bool rewritten(const db::table_def& def, const QVariantList& row, qint64 key, const QString& what);
    qint64 counter(const QString& name, const QString& what);
    void failed(const QString& what, const QString& reason = QString(), const QString& second = msg_stop_import) const;
    // The failure's line in the log and its message, told as they are.
    void tell_failure(const QString& what, const QString& reason = QString(), const QString& second = msg_stop_import) const;
    bool before_2_0_0() const;
    bool before_2_2_1() const;
    int service() const;

    const registry_session& registry_;
    const db::database& exchange_;
    exchange_log_sink& log_;
    aimpant_table& aimpant_;
    QChar mark_;
    QDate today_;
    QDateTime recorded_;  // the midnight of today_, stamped on every network and station: made once
    int nhalszamlalo_ = 0;
    QString tx_equipment_;  // the equipment name of the transmitter being mapped
    QHash<QString, QVariantMap> blanks_;
    QHash<QString, registry_row> blank_rows_;
    QHash<QString, std::shared_ptr<const registry_row::fields>> fields_;
    QHash<QString, QVariantMap> equipment_;  // equipment rows by their type name
    QHash<QString, QVariantMap> antennas_;   // antenna rows by the query that found them
    // The last emission row read (of a transmitter or a receiver, by its id) and the last
    // filter mask (by its filters' id).
    mutable exchange_row emission_row_;
    mutable QVariant emission_id_;
    mutable bool emission_tx_ = false, emission_read_ = false;
    QVariant mask_of_;
    QString mask_;
    QHash<qint64, quint8> pattern_kinds_;  // the kinds of pattern of the file's antennas, one bit each
    bool patterns_read_ = false;
    // The columns of a statement's rows as its maps hold them, by the statement's text.
    struct layout {
        QStringList names;
        QVariantMap blank;
        std::vector<int> in_order;
    };
    mutable QHash<QString, layout> layouts_;
    mutable QString stopped_;  // why the mapping stopped; empty while it goes on
    // What the run found for the file's rows and reads again, kept by their rowid in the
    // exchange database: the cell of each frequency, the station of each transmitter and
    // receiver; and the stations the links find by a transmitter's or receiver's id.
    QHash<qint64, qint64> frequency_cells_, transmitter_sites_, receiver_sites_;
    QHash<qint64, qint64> sites_by_transmitter_, sites_by_receiver_;
    int antennas_named_ = 0;  // the file's rows given an antenna's name by its ident so far
    bool mean_height_unwritten_ = false;  // the station's mean effective height is not in its stored row yet
};

}  // namespace qaltin::station::exchange
