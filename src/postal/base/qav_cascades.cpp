/*
 * Removes a provider's rows table by table with plain SQL and recomputes its category flags, where
 * the first failing statement ends the run before the commit. An array tells which child rows and
 * addresses hang on an element table; the class cascade reads it to clear one such table for one
 * network, and both deletions build on that step. One deletion works on tables already open under
 * an alias prefix, the other on a connection it opens itself. Ids are read into memory first and
 * dependent rows go before their owners, since they can be found only through them.
 */
#include "postal/base/qav_cascades.h"

#include "shell/app_context.h"
#include "shell/dbctable.h"

#include "platform/db/alias_registry.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

namespace qaltin::postal {

using shell::str_crlf;

namespace {

// An element table of the networks and what hangs on its rows besides its own address.
struct element_table {
    // Also the key that delete_addresses_of compares with its literals, case included, so the
    // spelling here and there must stay the same.
    const char* name;
    const char* child = nullptr;  // rows of the element in a child table, by child_key
    const char* child_key = nullptr;
    bool own_address = false;     // the element's address in `id_cim`
};

// A row with just a name, such as hal_telepules, has neither child rows nor an address.
// hal_mobilposta has child rows but no address of its own: its addresses sit in the child rows. A
// table left out of this array is refused as unknown by the category deletion and passed over by
// the company deletion, so a new element table has to be entered here.
const element_table element_tables[] = {
    {"hal_telepules"},
    {"hal_allandohely", "hal_allandohely_szolg", "id_halall", true},
    {"hal_tampont", "hal_tampont_kulter", "id_tampont", true},
    {"hal_mobilposta", "hal_mobilposta_tartozkodas", "id_mobilposta", false},
    {"hal_levelgyujto", nullptr, nullptr, true},
    {"hal_kozremukodo", "hal_kozremukodo_szolg", "id_halkoz", true},
    {"hal_csomagautomata", nullptr, nullptr, true},
    {"hal_tajekoztatas", "hal_tajekoztatas_helyettes", "id_haltaj", false},
    {"hal_feldolgozopont", nullptr, nullptr, true},
    {"hal_ugyfelszolgalat", nullptr, nullptr, true},
};

// The name comes from the data in halelemtip, hence the comparison without regard to case. The
// pointer leads into the static array, so it stays valid and is not to be freed; an empty or
// unknown name gives nullptr.
const element_table* element_table_named(const QString& name)
{
    for (const auto& e : element_tables)
        if (name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

// Every table a network's deletion touches.
QStringList network_tables()
{
    // Ten element tables, five of them with a child table, make 3 + 10 + 5 = 18 names. Callers
    // append the further tables they need themselves.
    QStringList out = {QStringLiteral("halozat"), QStringLiteral("cim"), QStringLiteral("idokoz")};
    for (const auto& e : element_tables) {
        out << QLatin1String(e.name);
        if (e.child)
            out << QLatin1String(e.child);
    }
    return out;
}

// The value for each placeholder of a statement that names it more than once.
QVariantList each_placeholder(const QString& sql, const QVariant& value)
{
    // Counts the question marks in the text, so one inside a quoted literal would be counted too.
    // The mobile post query below has two, and id 7 gives the list 7, 7.
    return QVariantList(sql.count(u'?'), value);
}

QString q(const char* table)
{
    return db::quote_identifier(QLatin1String(table));
}

// The deletes of one cascade, on one connection inside the caller's transaction.
class cascade {
public:
    // Keeps a reference, so the database object must outlive the cascade.
    explicit cascade(const db::database& db) : db_(db) {}

    outcome run(const QString& sql, const QVariantList& binds) const
    {
        auto r = db_.exec(sql, binds);
        return r ? outcome() : outcome::failure(r.error());
    }

    // Reads the whole result before it returns, so the deletes that follow do not run while a
    // select on the same tables is still being stepped through. No match gives an empty list, not
    // a failure.
    result<QList<QVariantList>> rows(const QString& sql, const QVariantList& binds, int columns) const
    {
        auto r = db_.exec(sql, binds);
        if (!r)
            return result<QList<QVariantList>>::failure(r.error());
        QList<QVariantList> out;
        while (r->next()) {
            QVariantList row;
            for (int i = 0; i < columns; ++i)
                row << r->value(i);
            out << row;
        }
        return out;
    }

    // An address with its intervals; an id below 1 names none.
    outcome delete_address(qint64 cimid) const
    {
        // A NULL address column reads as 0 and ends here too, so callers pass on what they read
        // without testing it.
        if (cimid < 1)
            return {};
        // The intervals point at the address through id_cim, so they go before it.
        if (auto r = run(QStringLiteral("DELETE FROM idokoz WHERE id_cim = ?"), {cimid}); !r)
            return r;
        return run(QStringLiteral("DELETE FROM cim WHERE cimid = ?"), {cimid});
    }

    // The rows of one element table in the network with all that hangs on them; answers how
    // many element rows went.
    result<int> delete_elements(const element_table& e, qint64 network) const
    {
        const QString table = q(e.name);
        // A table without its own address column selects the constant 0 in its place. The row thus
        // has two columns for either kind of table, and delete_address does nothing with the 0.
        auto elements = rows(QStringLiteral("SELECT id, %1 FROM %2 WHERE id_halozat = ? ORDER BY rowid")
                                 .arg(e.own_address ? QStringLiteral("id_cim") : QStringLiteral("0"), table),
                             {network}, 2);
        if (!elements)
            return result<int>::failure(elements.error());
        const QString name = QLatin1String(e.name);
        for (const QVariantList& row : *elements) {
            const qint64 id = row[0].toLongLong();
            // Must come before the delete of the child rows below, because the address ids are
            // read from those rows.
            if (auto r = delete_addresses_of(name, id); !r)
                return result<int>::failure(r.error());
            if (e.child)
                if (auto r = run(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(e.child), q(e.child_key)), {id}); !r)
                    return result<int>::failure(r.error());
            if (auto r = delete_address(row[1].toLongLong()); !r)
                return result<int>::failure(r.error());
            if (auto r = run(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table), {id}); !r)
                return result<int>::failure(r.error());
        }
        // Counts element rows alone; child rows, addresses and intervals are not in the number the
        // report shows.
        return int(elements->size());
    }

private:
    // The addresses an element holds through its child rows: a stop's settlement and stay
    // addresses, a closure notice's own substitute address.
    outcome delete_addresses_of(const QString& element, qint64 id) const
    {
        QString sql;
        // One child row holds two address ids, which UNION ALL turns into two result rows. An
        // address named twice does no harm, as its second delete finds nothing. In
        // hal_tajekoztatas_helyettes the column id_tipus holds an address id only where tipus is
        // 'cim', so the filter keeps ids of other kinds from deleting unrelated addresses.
        if (element == u"hal_mobilposta")
            sql = QStringLiteral("SELECT id_cim_tel FROM hal_mobilposta_tartozkodas WHERE id_mobilposta = ? "
                                 "UNION ALL SELECT id_cim_tar FROM hal_mobilposta_tartozkodas WHERE id_mobilposta = ?");
        else if (element == u"hal_tajekoztatas")
            sql = QStringLiteral("SELECT id_tipus FROM hal_tajekoztatas_helyettes WHERE id_haltaj = ? AND trim(tipus) = 'cim'");
        else
            return {};
        auto ids = rows(sql, each_placeholder(sql, id), 1);
        if (!ids)
            return outcome::failure(ids.error());
        for (const QVariantList& row : *ids)
            if (auto r = delete_address(row[0].toLongLong()); !r)
                return r;
        return {};
    }

    const db::database& db_;
};

// The container that holds every table under the prefix, or nullptr.
shell::dbc_container* container_of(const QString& prefix, const QStringList& tables)
{
    // The statements run on one connection with the plain table names. So each alias must stand
    // for the table of that same name, be open, and belong to the same container as the ones
    // before it; a single miss gives nullptr, and so does an empty list.
    shell::dbc_container* owner = nullptr;
    for (const QString& t : tables) {
        auto [c, table] = shell::dbc_workspace::instance().alias_owner(prefix + t);
        if (!c || table.compare(t, Qt::CaseInsensitive) != 0 || (owner && owner != c)
            || !db::alias_registry::instance().is_open(prefix + t))
            return nullptr;
        owner = c;
    }
    return owner;
}

}  // namespace

QString qav_unreadable_tables(const db::database& db, const QStringList& tables)
{
    // Reads a row instead of asking whether the table exists, so that the engine itself supplies
    // the error text. An empty table passes.
    for (const QString& t : tables) {
        const QString sql = QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(db::quote_identifier(t));
        if (auto q = db.exec(sql); !q)
            return db::statement_error(db, sql, q.error());
    }
    return QString();
}

int qav_tables_not_opened(const QString& why)
{
    // The -3 is returned from here so that a delete routine can show the text and leave with its
    // code in one statement.
    ui::status(QStringLiteral("Sikertelen tábla nyitás miatt nem történt törlés!") + str_crlf + why, 2000, true);
    return -3;
}

bool qav_tables_there(const db::database& db, const QStringList& tables)
{
    // The reason is fetched only for the table found missing, and the -3 is dropped because this
    // answer is a bool.
    for (const QString& t : tables)
        if (!db.table_exists(t)) {
            (void)qav_tables_not_opened(qav_unreadable_tables(db, {t}));
            return false;
        }
    return true;
}

result<int> qav_set_category_flags(const db::database& db, int cegid)
{
    db::transaction tx(db);
    if (!tx.active())
        return result<int>::failure(db.last_error());
    const cascade k(db);
    // With cegid 0 the first condition holds for each row and all companies are taken; with 12 it
    // is false and the second picks company 12.
    auto companies = k.rows(QStringLiteral("SELECT rowid, cegid FROM ceg WHERE ? < 1 OR cegid = ? ORDER BY rowid"), {cegid, cegid}, 2);
    if (!companies)
        return result<int>::failure(companies.error());
    // Two companies with the flags 1, 0, 1 and 0, 1, 0 give 3.
    int sum = 0;
    for (const QVariantList& c : *companies) {
        // The comparisons yield 0 or 1 and max tells whether one of them matched: networks of the
        // categories 1, 3 and 3 give 1, 0, 1. Without networks max is NULL, which coalesce turns
        // into 0. An aggregate without GROUP BY answers with one row even then, so first() below
        // has something to read.
        auto flags = k.rows(QStringLiteral("SELECT coalesce(max(kod_hsztip = '1'), 0), coalesce(max(kod_hsztip = '2'), 0), "
                                           "coalesce(max(kod_hsztip = '3'), 0) FROM halozat WHERE id_ceg = ?"),
                            {c[1]}, 3);
        if (!flags)
            return result<int>::failure(flags.error());
        const QVariantList& f = flags->first();
        if (auto r = k.run(QStringLiteral("UPDATE ceg SET jel_epsz = ?, jel_epszh = ?, jel_epsznh = ? WHERE rowid = ?"),
                           {f[0], f[1], f[2], c[0]});
            !r)
            return result<int>::failure(r.error());
        sum += f[0].toInt() + f[1].toInt() + f[2].toInt();
    }
    if (!tx.commit())
        return result<int>::failure(db.last_error());
    return sum;
}

int dbc_qav_set_ceg_szolgkat_value(const shell::radiokornyezet* env, const QString& prefix, int cegid)
{
    Q_UNUSED(env);
    shell::dbc_container* c = container_of(prefix, {QStringLiteral("ceg"), QStringLiteral("halozat")});
    // The same 0 comes back when the company has no networks, so a caller cannot tell a failure by
    // the number alone.
    if (!c)
        return 0;
    auto sum = qav_set_category_flags(c->db, cegid);
    if (!sum) {
        ui::message(QStringLiteral("A cégek szolgáltatási kategóriái nem állíthatók be:") + str_crlf + sum.error(),
                    ui::msg_warning, QStringLiteral("Probléma"));
        return 0;
    }
    return *sum;
}

QString dbc_qav_del_ceg_szolgkat_hal(const shell::radiokornyezet* env, const QString& prefix, int cegid,
                                     const QString& kategoria)
{
    Q_UNUSED(env);
    // The edit window's save recognises a failure by this opening word, so each failing return has
    // to start with it and no report may.
    const QString error = QStringLiteral("Hiba!") + str_crlf;
    shell::dbc_container* c = container_of(prefix, network_tables() << QStringLiteral("halelemtip"));
    if (!c)
        return error;
    const db::database& db = c->db;
    const cascade k(db);

    struct element_type {
        QString name;
        const element_table* table = nullptr;
        int deleted = 0;
    };
    // The map also gathers the counts while the networks are deleted. A code listed twice in
    // halelemtip keeps its last row.
    QMap<QString, element_type> types;  // in code order
    auto type_rows = k.rows(QStringLiteral("SELECT heltipkod, halelem, halelem_table FROM halelemtip"), {}, 3);
    auto networks = k.rows(QStringLiteral("SELECT halozatid, kod_heltip FROM halozat WHERE id_ceg = ? AND kod_hsztip = ? "
                                          "ORDER BY rowid"),
                           {cegid, kategoria}, 2);
    if (!type_rows || !networks)
        return error;
    // An unknown table name is stored as nullptr here and refused further down only if a network
    // really uses that type.
    for (const QVariantList& t : *type_rows)
        types.insert(t[0].toString(), {t[1].toString().trimmed(), element_table_named(t[2].toString().trimmed()), 0});

    // The edit window's save calls this while its own transaction is open on the database, so this
    // one has to work nested inside another.
    db::transaction tx(db);
    if (!tx.active())
        return error + db.last_error() + str_crlf;
    for (const QVariantList& n : *networks) {
        const qint64 network = n[0].toLongLong();
        // An element type without a known table would leave its elements behind.
        auto type = types.find(n[1].toString());
        // Leaves before the commit, so the networks already handled in this loop are not committed
        // either.
        if (type == types.end() || !type->table)
            return error + QStringLiteral("A(z) „%1” hálózati elemtípus táblája ismeretlen.").arg(n[1].toString()) + str_crlf;
        auto deleted = k.delete_elements(*type->table, network);
        if (!deleted)
            return error + deleted.error() + str_crlf;
        type->deleted += *deleted;
        if (auto r = k.run(QStringLiteral("DELETE FROM halozat WHERE halozatid = ?"), {network}); !r)
            return error + r.error() + str_crlf;
    }
    if (!tx.commit())
        return error + db.last_error() + str_crlf;

    if (networks->isEmpty())
        return QStringLiteral("Nem volt törölhető hálózati elem.");
    // This number counts networks, the lines below count element rows. Two networks with 40
    // settlements between them report 2 here and 40 in the line of their type; types without
    // deleted rows get no line, and without such lines the heading is left out too.
    QString report = QStringLiteral("Összesen %1 darab hálózati elem került törlésre.").arg(networks->size()) + str_crlf;
    bool heading = false;
    for (const element_type& t : std::as_const(types)) {
        if (t.deleted <= 0)
            continue;
        if (!heading)
            report += QStringLiteral("A törölt hálózati elemekhez tartozó törölt rekordok mennyisége:") + str_crlf;
        heading = true;
        report += t.name + QStringLiteral(" bejegyzésből ") + QString::number(t.deleted) + QStringLiteral(" darab") + str_crlf;
    }
    return report;
}

std::optional<db::database> qav_open_for_delete(const QString& data_dir)
{
    const QString file = db::container_path(shell::resolve_dir(QString(), data_dir), QStringLiteral("quva_qav"));
    // The text for a missing file, replaced by the engine's own error when the file is there but
    // does not open.
    QString why = QStringLiteral("A(z) %1 adatbázis nem létezik.").arg(QDir::toNativeSeparators(file));
    if (QFileInfo::exists(file)) {
        auto db = db::database::open(file, db::database::mode::existing);
        if (db)
            return *db;
        why = db.error();
    }
    ui::status(QStringLiteral("Nem tudtam megnyitni a törléshez az adatbázist!") + str_crlf + why, 6000, true);
    return std::nullopt;
}

int c_del_qav_ceg_szolgaltato(const QString& data_dir, int cegid)
{
    if (cegid < 1) {
        ui::status(QStringLiteral("Nem adta meg a hívó a törlendő cég egyedi azonosítóját!"), 2000, true);
        return -1;
    }
    const auto opened = qav_open_for_delete(data_dir);
    if (!opened)
        return -2;
    const db::database& db = *opened;
    // Checked apart from the other tables because a failure here answers -23 instead of -3.
    const QStringList price_tables = {QStringLiteral("ar_termek"),       QStringLiteral("ar_szolgar"),
                                      QStringLiteral("ar_szolgar_zona"), QStringLiteral("ar_szolgar_km"),
                                      QStringLiteral("ar_tobbletszolg"), QStringLiteral("zonadef"),
                                      QStringLiteral("zonadef_orszag")};
    if (const QString why = qav_unreadable_tables(
            db, network_tables() << QStringLiteral("telcsop") << QStringLiteral("telcsop_irszam") << QStringLiteral("ceg"));
        !why.isEmpty())
        return qav_tables_not_opened(why);
    if (const QString why = qav_unreadable_tables(db, price_tables); !why.isEmpty()) {
        ui::status(QStringLiteral("Sikertelen tábla nyitás miatt nem történt árinfó törlés!") + str_crlf + why, 2000, true);
        return -23;
    }

    const cascade k(db);
    db::transaction tx(db);
    // Rolls back before the message appears, so the transaction is not held open while the user
    // reads it.
    const auto failed = [&](int code, const QString& why) {
        tx.rollback();
        ui::message(QStringLiteral("A cég törlése nem sikerült, az adatbázisból semmi sem törlődött.") + str_crlf + why,
                    ui::msg_warning, QStringLiteral("Probléma"));
        return code;
    };
    if (!tx.active())
        return failed(-3, db.last_error());

    // The networks of every category.
    auto networks = k.rows(QStringLiteral("SELECT halozatid FROM halozat WHERE id_ceg = ? ORDER BY rowid"), {cegid}, 1);
    if (!networks)
        return failed(-3, networks.error());
    // Goes through each element table for each network, whatever the type of the network, so 3
    // networks mean 30 calls. Elements stored in a table other than the one their network's type
    // names are removed as well.
    for (const auto& e : element_tables)
        for (const QVariantList& n : *networks)
            if (auto r = k.delete_elements(e, n[0].toLongLong()); !r)
                return failed(-3, r.error());
    if (auto r = k.run(QStringLiteral("DELETE FROM halozat WHERE id_ceg = ?"), {cegid}); !r)
        return failed(-3, r.error());

    // Products with their extra services, weight bands and band prices; zones with their countries.
    const QString products = QStringLiteral("(SELECT termekid FROM ar_termek WHERE id_ceg = ?)");
    const QString bands = QStringLiteral("(SELECT szolgarid FROM ar_szolgar WHERE id_termek IN %1)").arg(products);
    // The order matters: the subselects find bands through ar_szolgar and ar_termek, and countries
    // through zonadef. If the products went first, the deletes for services and bands would match
    // nothing and leave their rows behind.
    for (const QString& sql : QStringList{QStringLiteral("DELETE FROM ar_tobbletszolg WHERE id_termek IN ") + products,
                               QStringLiteral("DELETE FROM ar_szolgar_zona WHERE id_szolgar IN ") + bands,
                               QStringLiteral("DELETE FROM ar_szolgar_km WHERE id_szolgar IN ") + bands,
                               QStringLiteral("DELETE FROM ar_szolgar WHERE id_termek IN ") + products,
                               QStringLiteral("DELETE FROM ar_termek WHERE id_ceg = ?"),
                               QStringLiteral("DELETE FROM zonadef_orszag WHERE id_zonadef IN "
                                              "(SELECT zonadefid FROM zonadef WHERE id_ceg = ?)"),
                               QStringLiteral("DELETE FROM zonadef WHERE id_ceg = ?")})
        if (auto r = k.run(sql, each_placeholder(sql, cegid)); !r)
            return failed(-23, r.error());

    // Settlement groups with their postcodes, then the company itself.
    for (const QString& sql : QStringList{QStringLiteral("DELETE FROM telcsop_irszam WHERE id_telcsop IN "
                                              "(SELECT telcsopid FROM telcsop WHERE id_ceg = ?)"),
                               QStringLiteral("DELETE FROM telcsop WHERE id_ceg = ?"),
                               QStringLiteral("DELETE FROM ceg WHERE cegid = ?")})
        if (auto r = k.run(sql, each_placeholder(sql, cegid)); !r)
            return failed(-3, r.error());
    if (!tx.commit())
        return failed(-3, db.last_error());
    return 1;
}

}  // namespace qaltin::postal
