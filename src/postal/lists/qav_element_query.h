#pragma once
// The element list queries: every network element type's list is filled by one query of
// one design (the element with its address, postcode, county, region, country, network
// header, category and provider, for one provider, category and element type), written
// into a work table whose columns keep the type and width of their sources. The members
// differ only in their element table, their extra joins and their columns; one builder
// makes every member's list pieces.

#include "postal/base/qav_list.h"

#include "shell/environment.h"
#include "shell/user.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qaltin::postal {

struct qav_element_member {
    QString query;        // "q_qav_hal_csomagautomata_fulllist"
    QString code;         // the element type code, "7"
    QString table;        // the element table, "hal_csomagautomata"
    QString work_table;   // "ew_hcsomautlist"
    QString list_window;  // "qav_hal_csomagautomata_list"
    // The work table's columns in order; a name longer than ten characters is cut there.
    QStringList columns;
    // A member whose rows the shared design cannot give fills its list pieces itself.
    bool (*own_def)(qav_list_def& def) = nullptr;
};

// The seven members, parcel lockers first.
const QList<qav_element_member>& qav_element_members();
// The member of an element type code, or nullptr.
const qav_element_member* qav_element_member_of(const QString& code);

// Fills the work table, its structure, the SELECT with its joins, the condition on the
// header's provider, category and element code (binds in that order), the order and the id
// column of `def` for the member. False when a column has no source in the catalogue.
bool qav_element_query_def(const qav_element_member& member, qav_list_def& def);

// The member's query on its own: the number of rows written into its work table (0 when the
// provider has no header of that type and category), or -1 when no work table was made.
int q_qav_element_fulllist(const shell::radiokornyezet& env, const shell::dolgozo& worker,
                           const qav_element_member& member, int cegid, const QString& category);

}  // namespace qaltin::postal
