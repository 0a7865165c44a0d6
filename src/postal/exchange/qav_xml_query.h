#pragma once
// The export queries of the network-data document: each selects, for one provider, service
// category and element type, the rows one section needs and lays them down as a work table
// of the temporary directory's file (the table made anew on every call), whose column names
// are cut to ten characters and whose rows stand in the section's order; the element's own
// id is `recordid`. Element-driven queries join the element's address, postcode, county and
// region (and its serving point or kind) and leave out an element that lacks one, which the
// log names; header-driven ones start from the category table, so that a header without
// elements gives one row of nulls.

#include "platform/xml/event_log.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace qaltin::postal {

struct qav_xml_query_params {
    QString dbc_dir;     // the postal database's directory
    QString tmp_dir;     // where the work table's file is
    QString work_table;  // empty: the program's own name
    qint64 id = 0;       // the provider's `cegid`; the element's id for the three sub-queries
    QString category;    // "1", "2", "3"; empty: the program's default
    QString type;        // the element type code; empty: the program's default
};

// The programs' names: the twelve main queries, the settlement groups, the three sub-queries.
QStringList qav_xml_query_programs();
// The program's default work table; empty for a name that is no program.
QString qav_xml_query_work_table(const QString& program);

// A program's rows read straight from the postal database, for the sub-queries an export
// runs once per element: the statement gives the columns, rows and order the work table would
// hold, under the same names, and `binds` its values. Nothing for a name that is no program.
struct qav_xml_query_read {
    QString sql;
    QVariantList binds;
};
std::optional<qav_xml_query_read> qav_xml_query_select(const QString& program, const qav_xml_query_params& params);

// Runs the program: the number of rows of its work table (0 is a result), or -1 when no
// work table was made (an unknown program, a missing directory, a failed read or write,
// said in the log when there is one).
int qav_xml_query(const QString& program, const qav_xml_query_params& params, platform::xml::log_sink* log = nullptr);

}  // namespace qaltin::postal
