#pragma once
// The SPECTRAexchange writer: a registry network with its parties, contact person,
// stations, effective heights, cells, equipment, antennas, patterns, filter curves and the
// frequencies of the link cross-reference as one APPLICATION of any of the four schema
// versions, or the short cancellation or renewal request of a network. It reads the
// registry through queries and the export's choices from one settings value; it builds one
// section at a time and appends it to the file at once, so a failed write is logged with
// the section it belongs to and ends the network (nothing more is added to the file). A read
// that fails ends the network the same way: the section it belonged to is never written,
// and neither is anything after it (read_failure() names the table and where it stopped).

#include "station/exchange/exchange_files.h"
#include "station/exchange/exchange_format.h"
#include "station/exchange/xml_writer_rows.h"

#include "platform/db/database.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <initializer_list>
#include <utility>

namespace qaltin::station::exchange {

// What the exchange window's export page and sender box hand to the writer.
struct export_settings {
    int wi_xmlverzio = default_version_index;
    QString wi_xmlactiontype = QStringLiteral("N");
    bool wi_fellebbjog = false;         // LI_CUSTOMER_CAT3 "Y"
    bool wi_csatvaltkolt = false;       // LI_CUSTOMER_CAT2 "Y"
    bool cb_veznulvag_sitekod = false;  // network and station codes without leading zeros
    bool cb_veznulvag_ellensitekod = false;  // the same for counter stations' codes
    // The sending partner (`partnerid`, `partnerkod`) and its contact person (`dolgozoid`,
    // `nev`, `nev_elotag`, `telefon`, `fax`, `mobil`, `email`, `qorpkod`) of the short form;
    // empty when none is chosen.
    QVariantMap obekuldo_ceg;
    QVariantMap obekuldo_dolgozo;
    QString levelszam;  // the sender's letter number
    QString namespace_host = default_namespace_host;
};

// The log texts of the sections whose write failed.
inline const QString log_application = QStringLiteral("Hiba az Application xml string kiírásánál!  Az xml string tartalma:");
inline const QString log_owner = QStringLiteral("Hiba az Application.tulaj xml string kiírásánál!  Az xml string tartalma:");
inline const QString log_operator = QStringLiteral("Hiba az Application.üzemeltető xml string kiírásánál!  Az xml string tartalma:");
inline const QString log_payer = QStringLiteral("Hiba az Application.Fizető xml string kiírásánál!  Az xml string tartalma:");
inline const QString log_sender = QStringLiteral("Hiba az Application.Beküldő xml string kiírásánál!  Az xml string tartalma:");
inline const QString log_contact = QStringLiteral("Hiba az Application.Beküldő.Ügyintéző xml string kiírásánál!  Az xml string tartalma:");
inline const QString log_designer = QStringLiteral("Hiba az Application.Tervező xml string kiírásánál!  Az xml string tartalma:");
inline const QString log_application_end = QStringLiteral("Hiba az Application lezáró xml string kiírásánál!  Az xml string tartalma:");
inline const QString log_station = QStringLiteral("Hiba a Station xml string kiírásánál!  Az xml string tartalma:");
inline const QString log_eff_heights = QStringLiteral("Hiba a Station.Eff_Heights xml string kiírásánál!  Az xml string tartalma:");
inline const QString log_station_end = QStringLiteral("Hiba a Station lezáró xml string kiírásánál!  Az xml string tartalma:");
inline const QString log_tx = QStringLiteral("Hiba a Site.Cella.Tx xml string kiírásánál!  Az xml string tartalma:");
inline const QString log_tx_freq = QStringLiteral("Hiba a Site.Cella.Tx.Freq xml string kiírásánál!  Az xml string tartalma:");
inline const QString log_rx = QStringLiteral("Hiba a Site.Cella.Rx xml string kiírásánál!  Az xml string tartalma:");
inline const QString log_rx_freq = QStringLiteral("Hiba a Site.Cella.Rx.Freq xml string kiírásánál!  Az xml string tartalma:");
inline const QString log_no_equipment_type = QStringLiteral("Nincs kitöltve a berendezés típus!!!");
inline const QString log_unknown_usage = QStringLiteral("    -Ismeretlen kódolású frek. használat!  Tx/Rx=");

// `conv_ido_to_hhmm`: a time of day stored as hh.mm (6.3 is 06:30) as "hhmm".
QString conv_ido_to_hhmm(double ido);
// `antjellege_mydbc_to_xmldbc`: the antenna kind as EAN_RAD_ELEM_TYPE writes it.
QString antjellege_mydbc_to_xmldbc(const QString& antjellege);

class xml_writer {
public:
    // registry: the station registry; work: the directory file that holds `xmlcrossfr`.
    // The clock gives the header's writing time (the current time without one).
    xml_writer(const db::database& registry, const db::database& work, exchange_log_sink& log,
               export_settings settings, std::function<QDateTime()> clock = {});

    const export_settings& settings() const { return settings_; }

    // A new output file: what follows goes to out, and every antenna is described again.
    void start_file(xml_sink& out);
    // `xml_get_header`, and writing it or the closing line to the file.
    QString xml_get_header() const;
    bool write_header();
    bool write_closing();

    // `myhalozat_to_xml`: the network's APPLICATION; with a link number and the link's two
    // sites only those sites (one application per link). False after a failed write.
    bool myhalozat_to_xml(qint64 halozatid, int ioklinkcntr = 0, const QList<qint64>& asiteidlist = {});

    // `make_xml_cancelprolong`: the short request of action "C" or "R" for the network, the
    // n-th of its file; its document number joins slistcancelprolong. Empty for an unknown
    // network.
    QString make_xml_cancelprolong(qint64 halozatid, int n = 1, const QString& action = QStringLiteral("R"));
    // The same request written to the file.
    bool write_cancelprolong(qint64 halozatid, int n = 1, const QString& action = QStringLiteral("R"));
    // The document numbers of the run's requests, one a line.
    QString slistcancelprolong;

    // `frhj_mydbc_to_xmldbc`: EFL_USE_TYPE of a usage code; an unknown code logs its line
    // in the services 1 to 3.
    QString frhj_mydbc_to_xmldbc(int frhj, double afr, double vfr);

    // The address texts alone (what mypartner_to_xml and mypartnerdolgozo_to_xml append).
    QString partner_address(qint64 partnerid, const QString& ad_type, const QString& role) const;
    QString contact_address(qint64 dolgozoid, const QString& ad_type, const QString& role) const;

    // The read that stopped the writer: the table, why, and the network and station being
    // written; empty while every read succeeded.
    const QString& read_failure() const { return read_failure_; }

private:
    const db::database& reg_;
    const db::database& work_;
    exchange_log_sink& log_;
    export_settings settings_;
    std::function<QDateTime()> clock_;
    xml_sink* out_ = nullptr;
    QSet<qint64> described_antennas_;
    // Every read of the registry and the cross-reference; after the first failure the writer
    // writes nothing more.
    mutable writer_rows::read_guard reads_;
    QString read_failure_;
    // True once a read failed; the first time, it logs the failure with where it happened.
    bool read_stopped();

    // What the network's stations and cells are written from, read once per network.
    struct network_reads {
        QHash<qint64, QList<writer_rows::record>> heights, cells;  // by station, in the order written
        QSet<qint64> receiving;                             // the cells with a receive frequency
        QHash<qint64, writer_rows::record> broadcast;               // `frekvencia_bc` by frid, the first stored
    };
    network_reads net_;
    void read_network(qint64 halozatid);
    // The cross-reference rows of the cell being written, read once for its transmitter and
    // its receiver.
    QList<writer_rows::record> cross_;
    qint64 cross_site_ = -1, cross_cell_ = -1;
    const QList<writer_rows::record>& cell_cross();
    mutable writer_rows::keyed_rows partners_, contacts_, equipment_, antennas_;

    // The network, station and cell being written.
    writer_rows::record halozat_, site_, cella_, berendezes_, antenna_;
    double site_heffmax_ = -9999;
    QString xmlstr;

    int index() const { return settings_.wi_xmlverzio; }
    bool broadcasting() const;
    void str_to_xmlstr(const QString& mezonev, const QString& tartalom, int nspace = 0);
    // Leaves of texts as stored, each (leaf, field of the row).
    void text_leaves(const writer_rows::record& from, std::initializer_list<std::pair<const char*, const char*>> leaves);
    // Writes xmlstr and clears it; a failure logs the text with what was to be written
    // (only its first 200 characters when cut).
    bool write_section(const QString& failure_text, bool cut = false);
    QString code_text(const QString& code, bool drop_zeros) const;

    void mypartner_to_xml(const writer_rows::record& partner, const QString& ad_type, const QString& role, QString& to) const;
    void mypartnerdolgozo_to_xml(const writer_rows::record& dolgozo, const QString& ad_type, const QString& role, QString& to) const;
    void sharedlink_to_xmlstr(const writer_rows::record& cross, bool transmitting);

    bool mysite_to_xml();
    bool mycella_to_xml();
    // The TRANSMITTER's or RECEIVER's start tag and its leading equipment leaves; its
    // antenna, filter and frequencies with the end tag, written in their two sections.
    void equipment_head(bool transmitting);
    bool equipment_tail(bool transmitting);
    void antenna_to_xmlstr();
    void filter_to_xmlstr(const QString& szurotipus);
    // The FILTERS block of each filter curve written in the run, by the curve's id: an
    // equipment's curves are written with every cell that uses it (at most 512 kept).
    QHash<qint64, QString> filter_blocks_;
    // Starts xmlstr again with the line of the tag, keeping the room it has grown to.
    void restart(const QString& tag);
    // A start or end tag on a line of its own.
    void add_line(const QString& tag);
    // A FREQUENCY's start with its link, pair and frequency; its channel, bandwidth and use.
    void frequency_head(const writer_rows::record& cross, bool transmitting);
    void frequency_use(const writer_rows::record& cross, bool transmitting);
    void frektx_to_xml();
    void frekrx_to_xml();
    QString antenna_polar(const QString& place) const;
};

}  // namespace qaltin::station::exchange
