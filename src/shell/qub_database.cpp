/*
 * Describes the `azongazd` container to the shared lifecycle engine and forwards the open,
 * relation and conversion calls to it. The description is built on the first call and reused
 * afterwards, so opening and converting work from the same keys and references. What is specific
 * to this database sits in that description, while the steps themselves run in the engine.
 */
#include "shell/qub_database.h"

#include "shell/dbctable.h"

namespace qaltin::shell {

namespace {

dbc_family make_family()
{
    dbc_family f = dbc_family_named(QStringLiteral("azongazd"), &radiokornyezet::qubdatadir, &radiokornyezet::qubrefdir,
                                    &radiokornyezet::qub_dbc_verzioszam, QStringLiteral("qub_dbcdata"), QStringLiteral("verzioszam"), 8500);
    f.declined_last_line = QStringLiteral("és utána ismét próbáld megnyitni az adatbázist a konverzióval!");
    // keep_keys stays false, so an upgrade renumbers these keys and records old and new values. A
    // table that a reference below points to must be listed here, or its old keys could not be
    // looked up.
    f.keys = {{QStringLiteral("qub_partner"), QStringLiteral("partnerid")},
              {QStringLiteral("qub_dolgozo"), QStringLiteral("dolgozoid")},
              {QStringLiteral("qub_kerelem"), QStringLiteral("kerelemid")},
              {QStringLiteral("qub_azonosito"), QStringLiteral("azonid")}};
    // Where the flag is true, an ugyintezo of 0 or -1 stays as it is, and only positive values are
    // looked up.
    f.references = {
        {QStringLiteral("qub_dolgozo"), QStringLiteral("partnerid"), QStringLiteral("qub_partner"), false, {}},
        {QStringLiteral("qub_kerelem"), QStringLiteral("partnerid"), QStringLiteral("qub_partner"), false, {}},
        {QStringLiteral("qub_azonosito"), QStringLiteral("kerelemid"), QStringLiteral("qub_kerelem"), false, {}},
        // The officer and the representative of a request are employees, renumbered with them.
        {QStringLiteral("qub_kerelem"), QStringLiteral("ugyintezo"), QStringLiteral("qub_dolgozo"), true, {}},
        {QStringLiteral("qub_kerelem"), QStringLiteral("kepviselo"), QStringLiteral("qub_dolgozo"), true, {}},
    };
    return f;
}

}  // namespace

const dbc_family& qub_family()
{
    static const dbc_family f = make_family();
    return f;
}

int qub_dbc_open(const radiokornyezet& env, const QString& prefix)
{
    return dbc_open(qub_family(), env, prefix);
}

int qub_dbc_relation(const QString& prefix, const QString& relation)
{
    Q_UNUSED(relation);  // no named relation set exists
    return dbc_relation(qub_family(), prefix, 8321);
}

int qub_dbc_new_struktura_konverzio(const radiokornyezet& new_env, const QString& new_prefix,
                                    const radiokornyezet& old_env, const QString& old_prefix)
{
    return dbc_convert_containers(qub_family(), new_env, new_prefix, old_env, old_prefix);
}

}  // namespace qaltin::shell
