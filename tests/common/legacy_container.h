#pragma once
// Building blocks of legacy database containers (.dbc) that the tests write themselves.

#include "platform/db/field_rules.h"
#include "platform/db/schema.h"
#include "platform/dbf/writer.h"
#include "platform/result.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QPair>
#include <QVariantMap>
#include <QtEndian>

namespace qaltin::testing {

// One property entry of a container object: entry length, kind, id, value, zero byte.
inline QByteArray container_property(int id, const QByteArray& value)
{
    QByteArray e(7, '\0');
    qToLittleEndian<quint32>(quint32(7 + value.size() + 1), e.data());
    qToLittleEndian<quint16>(1, e.data() + 4);
    e[6] = char(id);
    return e + value + '\0';
}

// A member table of a legacy container: its rows, each with its deleted mark.
struct legacy_table {
    QString name;
    QList<QPair<QVariantMap, bool>> rows;
};

// Writes the container NAME.dbc into dir, listing the tables with their fields as the
// catalogue declares them, and each table's file beside it; the table files hold the field
// names cut to ten characters, the container the long ones.
inline outcome write_legacy_container(const QString& dir, const QString& name, const db::catalogue& cat,
                                      const QList<legacy_table>& tables)
{
    const auto field = [](const char* n, const char* decl) {
        dbf::field f;
        f.def = *db::parse_field_type(QString::fromLatin1(n), QString::fromLatin1(decl));
        return f;
    };
    const QList<dbf::field> object_fields = {field("objectid", "I"),      field("parentid", "I"), field("objecttype", "C 10"),
                                             field("objectname", "C 128"), field("property", "M"), field("code", "M"),
                                             field("riinfo", "C 6"),       field("user", "M")};
    const QString container = name + QStringLiteral(".dbc");
    auto w = dbf::writer::create(QDir(dir).filePath(container), object_fields);
    if (!w)
        return outcome::failure(w.error());
    int id = 1;
    const auto object = [&](int parent, const char* type, const QString& object_name, const QByteArray& props) {
        return (*w)->append({id++, parent, QString::fromLatin1(type), object_name, props, QByteArray(), QString(), QString()});
    };
    if (auto r = object(1, "Database", QStringLiteral("Database"), {}); !r)
        return r;
    for (const legacy_table& t : tables) {
        const db::table_def* def = cat.table(t.name);
        if (!def)
            return outcome::failure(QStringLiteral("nincs ilyen tábla: ") + t.name);
        const int table_id = id;
        if (auto r = object(1, "Table", t.name, container_property(1, (t.name + QStringLiteral(".dbf")).toLatin1())); !r)
            return r;
        for (const auto& f : def->fields)
            if (auto r = object(table_id, "Field", f.name, {}); !r)
                return r;
    }
    if (auto r = (*w)->commit(); !r)
        return r;

    dbf::write_options member;
    member.backlink = container;
    for (const legacy_table& t : tables) {
        db::table_def def = *cat.table(t.name);
        for (auto& f : def.fields)
            f.name = f.name.left(10);
        auto tw = dbf::writer::create(QDir(dir).filePath(t.name + QStringLiteral(".dbf")), def, member);
        if (!tw)
            return outcome::failure(tw.error());
        for (const auto& [values, deleted] : t.rows) {
            QVariantList record;
            for (const auto& f : cat.table(t.name)->fields)
                record << (values.contains(f.name) ? values.value(f.name) : db::blank_value(f));
            if (auto r = (*tw)->append(record, deleted); !r)
                return r;
        }
        if (auto r = (*tw)->commit(); !r)
            return r;
    }
    return {};
}

}  // namespace qaltin::testing
