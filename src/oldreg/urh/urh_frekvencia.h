#pragma once
// The VHF/UHF frequency editor's logic: the station's frequency list in a work table of the
// work directory's free tables, one row a pair with its usage character and channel name;
// the receive frequency, character and name filled from the channel-name table where it
// knows the pair, else the receive frequency from the duplex band rules. OK rebuilds the
// caller's in-memory list; the registry tables change only when the window saves.

#include "oldreg/records.h"

#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qaltin::oldreg {

// The receive frequency the duplex band rules give a transmit frequency (both in MHz; the
// bounds compared in integers of 10⁻⁵ MHz).
double band_receive_frequency(double transmit);

struct frmod_row {
    qint64 rowid = 0;
    double adofr = 0, vevofr = 0;
    QString frhj, csatnev;
};

class urh_frekikarbantarto {
public:
    // Creates the work table "frmod_" + eight unique characters in `work_dir` and loads the
    // list into it; `channels` is the alias of the open channel-name table.
    urh_frekikarbantarto(const QString& work_dir, urhallomasfreki& list, const QString& channels = QStringLiteral("unycsatnev"));
    // Drops the work table, puts the channel table back into its order `avfr` and selects
    // the work area that was current at the opening.
    ~urh_frekikarbantarto();
    urh_frekikarbantarto(const urh_frekikarbantarto&) = delete;
    urh_frekikarbantarto& operator=(const urh_frekikarbantarto&) = delete;

    bool kileptetes = false;
    QString aliasnev;
    QString valasz = QStringLiteral("ESC");

    QList<frmod_row> rows() const;
    void append_row();
    // The entries of the grid's columns; a transmit frequency outside 0 … 2000 is refused.
    bool enter_adofr(int row, double mhz);
    void enter_vevofr(int row, double mhz);
    void enter_frhj(int row, const QString& frhj);
    void enter_csatnev(int row, const QString& name);
    // Every channel name in ascending order, for the drop-down.
    QStringList channel_names() const;
    // The rows that OK would drop although they hold a frequency (no character, or "0").
    int rows_without_character() const;
    // OK: the caller's list rebuilt from the work table and the answer "OK".
    void ok();

private:
    struct channel {
        double afr = 0, vfr = 0;
        QString frhj, csatnev;
    };
    std::optional<channel> find_channel(double afr, std::optional<double> vfr) const;
    void update(const frmod_row& r);
    // A statement on the work table (its name in place of %1); a failure is told.
    void run(const QString& statement, const QVariantList& binds);
    std::optional<db::database> db_;
    urhallomasfreki& list_;
    QString channels_;
    QString old_select_;
};

}  // namespace qaltin::oldreg
