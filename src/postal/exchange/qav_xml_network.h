#pragma once
// The sections of the network-data document, each written from its work table inside the
// common frame: the group tags, the items in the table's order, the buffer written after
// every 20th item or past 500 bytes, and the closing log line (or, after a failed write, the
// interruption line, the group left open and the run failed). A section reads its work table
// one row at a time (its memory does not grow with the network) and the postal database under
// one read lock: each element's own rows (the services of a point or contributor, the outlying
// areas of a support point, the opening hours of an address) on statements kept for the run,
// the rows of its export query as that query would lay them down, and what many elements look
// up (the day names, the notices' links, the routes' numbers) once. A value stored as -1 ("not
// given") is never written.

#include "postal/exchange/qav_xml_output.h"

#include "platform/db/database.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace qaltin::postal {

// What the section writers read.
struct qav_xml_sources {
    const db::database& postal;  // the postal database (opening hours, notice links, addresses)
    const db::database& work;    // the work tables' file of the temporary directory
    QString dbc_dir;             // the postal database's directory, for the sub-queries
    QString tmp_dir;             // the temporary directory, for the sub-queries
    // The days' exchange names by day code, read once for a section (see qav_xml_write_section);
    // null: each address's periods are read joined with the day table.
    const QHash<QString, QString>* day_names = nullptr;
};

// The writers' names, as the export control calls them.
QStringList qav_xml_network_writer_names();

// Writes the section `writer` names from `work_table`; `argument` is the category code ("1",
// "2", "3"; "B" for the served areas of category "3"). The number of items written (area
// entries for the areas), or -1 when the section failed (the run is failed then).
int qav_xml_write_section(qav_xml_run& run, const qav_xml_sources& src, const QString& writer, const QString& work_table,
                          const QString& argument);

// Whether a text may stand as an element name of the documents (letters, digits, "_", "-",
// "." and no leading digit, "-" or ".").
bool qav_xml_element_name(const QString& name);

}  // namespace qaltin::postal
