#pragma once
// The trial km price table `xx_deftablazat_kmar` without widgets: contiguous km ranges from 0
// to the largest km value, a row split off by lowering the last row's upper limit and merged
// back into its neighbour when deleted, kept in the work table `xx_deftab_kmar` of the work
// directory. Nothing reaches the postal database.

#include "platform/db/database.h"
#include "platform/result.h"

#include <QList>
#include <QString>

#include <optional>

namespace qaltin::postal {

struct qav_kmar_sav {
    int sav_low = 0;
    int sav_high = 0;
    int sav_ar = 0;
    int id_gramm = 0;
    int recordid = 0;
    bool operator==(const qav_kmar_sav&) const = default;
};

// The table's rows and rules, in the order of their lower limits.
class qav_kmar_table {
public:
    static constexpr int default_maximum = 5000;
    int maximum() const { return maximum_; }
    const QList<qav_kmar_sav>& rows() const { return rows_; }
    // The first row: 0 to the maximum, price 100, row id 1001.
    void start(int maximum);

    // A new upper limit of a row: the refusal's text (title "Adat hiba"), or nothing when
    // it was taken (also when unchanged, see `unchanged`).
    std::optional<QString> set_upper(int pos, int value, bool* unchanged = nullptr);
    void set_price(int pos, int price);
    // Deleting a row: the refusal when it is the only one (title "Tájékoztatás"), the
    // question to ask otherwise, and the delete itself.
    std::optional<QString> delete_refusal(int pos) const;
    QString delete_question(int pos) const;
    void remove(int pos);

private:
    int maximum_ = default_maximum;
    int last_id_ = 1001;
    QList<qav_kmar_sav> rows_;
};

// The work table in the work directory `dir`, made anew.
class qav_kmar_work {
public:
    static constexpr const char* table = "xx_deftab_kmar";
    // A failure names the table.
    static result<qav_kmar_work> create(const QString& dir);
    // The rows written over the table's old ones, all or nothing.
    outcome write(const QList<qav_kmar_sav>& rows) const;
    // The rows as stored, by lower limit.
    result<QList<qav_kmar_sav>> read() const;

private:
    db::database db_;
    db::table_def def_;
};

}  // namespace qaltin::postal
