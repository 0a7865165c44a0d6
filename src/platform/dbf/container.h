#pragma once
// A legacy database container (.dbc with its .dct memo) of earlier versions of the program:
// a Visual FoxPro table whose records are the database's objects — the database itself, its
// tables, their fields, indexes and relations — each with a parent id and a property memo.
// Reading it gives that structure and opens the member tables, so an old database can be
// imported and upgraded.

#include "platform/dbf/reader.h"
#include "platform/result.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

namespace qaltin::dbf {

struct container_object {
    qint32 id = 0;
    qint32 parent_id = 0;
    QString type;  // "Database", "Table", "Field", "Index", "Relation"
    QString name;
    QMap<int, QByteArray> properties;  // property id → value bytes

    // A property's value as text, up to its terminating zero byte.
    QString property_text(int id, int code_page) const;
};

struct container_table {
    container_object object;
    QString name;
    QString path;  // the member table's file beside the container (checked to exist on open_table)
    QList<container_object> fields;
    QList<container_object> indexes;
    QList<container_object> relations;  // relations in which this table is the child
};

class container {
public:
    static result<container> open(const QString& path, const read_options& options = {});

    const QString& path() const { return path_; }
    int code_page() const { return code_page_; }
    const QList<container_object>& objects() const { return objects_; }
    const QList<container_table>& tables() const { return tables_; }
    // A member table by name (case does not matter), nullptr when the container has none.
    const container_table* table(const QString& name) const;
    result<std::unique_ptr<reader>> open_table(const QString& name, const read_options& options = {}) const;

    // Splits a property memo into its entries: a 4-byte length (of the whole entry), a 2-byte
    // kind, a 1-byte property id and the value.
    static result<QMap<int, QByteArray>> parse_properties(const QByteArray& memo);

private:
    QString path_;
    int code_page_ = 0;
    QList<container_object> objects_;
    QList<container_table> tables_;
};

}  // namespace qaltin::dbf
