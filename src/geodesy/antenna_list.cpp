/*
 * Reads the rows of an antenna table for a pick list and searches them as the user types.
 * read_antenna_list fills picks, cells and keys in step, one entry per table row in the sort
 * order, so one row number fits all three. antenna_type_ahead holds its own list of keys and a
 * growing search text, and answers the row number to show.
 */
#include "geodesy/antenna_list.h"

#include "platform/message.h"
#include "platform/text/text.h"
#include "shell/app_context.h"

namespace qaltin::geodesy {

QString antenna_pick::key(int code_width) const
{
    return text::pad(akod, code_width) + sik + pol;
}

// ---------------------------------------------------------------------------------------

QString antenna_type_ahead::caption() const
{
    return kifejezes_.isEmpty() ? felirat() : felirat() + QStringLiteral("    Keresett->") + kifejezes_;
}

int antenna_type_ahead::seek(int current_row) const
{
    // The first key in list order that starts with the text wins, and case counts. With keys A10,
    // A12 and B1, "A1" gives row 0 and "A12" row 1.
    for (int i = 0; i < keys_.size(); ++i)
        if (keys_[i].startsWith(kifejezes_))
            return i;
    ui::status(QStringLiteral("Nem található ilyen kezdetű kifejezés!"), 2000, true);
    // A miss leaves the selection where it was. Without a valid current row the last row is taken,
    // which comes out as -1 for an empty list.
    if (current_row >= 0 && current_row < keys_.size())
        return current_row;
    return int(keys_.size()) - 1;
}

int antenna_type_ahead::type(QChar c, int current_row)
{
    kifejezes_ += c;
    return seek(current_row);
}

int antenna_type_ahead::backspace(int current_row)
{
    // An empty search text would match every key and jump to row 0, so removing the last character
    // skips the search and keeps the row.
    if (kifejezes_.size() < 2) {
        kifejezes_.clear();
        return current_row;
    }
    kifejezes_.chop(1);
    return seek(current_row);
}

// ---------------------------------------------------------------------------------------

namespace {

struct column {
    const char* header;
    const char* field;
};

const QList<column>& columns(antenna_list_kind k)
{
    // read_antenna_list reads by position: the first three columns must stay code, plane and
    // polarisation, and anttipus must stay fourth here.
    static const QList<column> antenna_cols{{"Kód", "akod"},    {"Sík", "sik"}, {"Pol", "pol"},
                                            {"Típus", "anttipus"}, {"Gyártó", "gyarto"}, {"G", "fo_g"},
                                            {"E-H viszony", "ehviszony"}, {"Frek.sáv", "frsav"}};
    static const QList<column> ant_cols{{"Kód", "akod"},    {"Sík", "sik"}, {"Pol", "pol"},
                                        {"Név", "anev"},    {"Gyártó", "agyarto"}, {"G", "fo_g"},
                                        {"E-H viszony", "ehviszony"}, {"Frek.sáv", "frsav"}};
    return k == antenna_list_kind::antenna_grid ? antenna_cols : ant_cols;
}

}  // namespace

antenna_list read_antenna_list(antenna_list_kind k, const db::database& db, antenna_order order, qint64 current_rowid)
{
    antenna_list list;
    const bool store = k == antenna_list_kind::antenna_grid;
    const QString table = store ? QStringLiteral("antenna") : QStringLiteral("ant");
    const QString order_by = order == antenna_order::anttipus && store ? QStringLiteral("anttipus COLLATE hu, rowid")
                                                                       : QStringLiteral("akod, sik, pol, rowid");
    QStringList fields;
    for (const column& c : columns(k)) {
        fields << QString::fromLatin1(c.field);
        list.headers << QString::fromUtf8(c.header);
    }
    // The headers are already filled, so a list without a table still has its columns.
    if (!db.table_exists(table))
        return list;
    auto q = db.exec(QStringLiteral("SELECT rowid, ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                     + db::quote_identifier(table) + QStringLiteral(" ORDER BY ") + order_by);
    while (q && q->next()) {
        antenna_pick p{q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toString(), q->value(3).toString()};
        if (p.rowid == current_rowid)
            list.start_row = int(list.picks.size());
        list.picks.append(p);
        QStringList cells;
        for (int c = 0; c < fields.size(); ++c)
            cells << q->value(c + 1).toString();
        list.cells.append(cells);
        // Keys follow the sort order. Value 0 is the rowid, so value 4 is the fourth column,
        // anttipus.
        list.keys << (order == antenna_order::anttipus && store ? q->value(4).toString() : p.key());
    }
    return list;
}

result<db::database> open_reference_tables()
{
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    return db::database::open(db::directory_tables_path(env.dir_path(env.refdir)), db::database::mode::existing);
}

}  // namespace qaltin::geodesy
