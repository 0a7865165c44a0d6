/*
 * Keeps the environment setups of seven programs (directories, firm data, ports) in tables of a
 * database file in the start directory, driven by descriptions instead of separate code. An
 * env_class lists the properties with their column and default; a kornyezet holds the values by
 * property name and reads or writes them by walking that list. Reading and writing need
 * open_kornyezetdbf first, which creates or renews the table and takes the class's alias, and
 * close_kornyezetdbf afterwards, which frees it; inic_load, inic_save and setup_recdel make these
 * calls themselves. Single-row classes keep one setup, named ones several, told apart by
 * setupname, with defaultenv marking the preferred one.
 */
#include "siblings/environment.h"

#include "shell/app_context.h"
#include "shell/environment.h"
#include "shell/qev_lifecycle.h"

#include "platform/db/alias_registry.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/message.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>

#include <map>

namespace qaltin::siblings {

namespace {

using shell::str_crlf;
// The success answer of the text-coded routines; callers compare with it, and any other text is a
// failure or a name that was not found.
const QString ok = QStringLiteral("OK");

env_property txt(const char* name, const char* field, int width, const char* fallback)
{
    return {QString::fromLatin1(name), QString::fromLatin1(field), 'C', width, QString::fromUtf8(fallback)};
}

// A property without a column: table_def, to_row and rec_read skip it because its field is empty,
// so it lives in memory only. Its type follows the fallback, text or number.
env_property loose(const char* name, const QVariant& fallback)
{
    return {QString::fromLatin1(name), QString(), fallback.typeId() == QMetaType::QString ? 'C' : 'N', 0, fallback};
}

env_property number(const char* name, int digits, int fallback)
{
    return {QString::fromLatin1(name), QString::fromLatin1(name), 'N', digits, fallback};
}

env_property logical(const char* name, bool fallback)
{
    return {QString::fromLatin1(name), QString::fromLatin1(name), 'L', 1, fallback};
}

QList<env_property> loose_texts(std::initializer_list<const char*> names, const QString& fallback = QString())
{
    QList<env_property> out;
    for (const char* n : names)
        out << loose(n, fallback);
    return out;
}

// The stored part of the accounting, programmer and supervision setups: name, default flag,
// three directories and the user firm.
QList<env_property> firm_setup(const char* datadir, const char* refdir, bool bank_account)
{
    // Property and column names may differ: fh_adoszam is stored in the column adoszam. rec_read
    // finds a value by its column name, so a column renamed here no longer finds what is already
    // stored.
    QList<env_property> p = {txt("setupname", "setupname", 20, "SetDefault"), logical("defaultenv", false),
                             txt("datadir", "datadir", 200, datadir),       txt("refdir", "refdir", 200, refdir),
                             txt("tmpdir", "tmpdir", 200, ".\\tmp\\"),      txt("fh_adoszam", "adoszam", 20, "")};
    if (bank_account)
        p << txt("fh_bankszamlaszam", "bszszam", 30, "");
    p << env_property{QStringLiteral("fh_ceg_nev"), QStringLiteral("ceg_nev"), 'C', 60, default_firm_name()}
      << txt("fh_cim_irsz", "cim_irsz", 4, "") << txt("fh_cim_varos", "cim_varos", 25, "")
      << txt("fh_cim_uhsz", "cim_uhsz", 50, "");
    return p;
}

env_class base(const char* name, const char* table, const char* alias)
{
    env_class c;
    c.name = QString::fromLatin1(name);
    c.table = QString::fromLatin1(table);
    c.alias = QString::fromLatin1(alias);
    return c;
}

env_class make_konyveles()
{
    // The stored firm data comes from firm_setup; pr_ceg_nev is added as a loose property and so
    // starts from its default in each new object.
    env_class c = base("konyveles_kornyezet", "env_konyveles", "env_konyveles");
    c.properties = firm_setup(".\\konyveles\\dbf\\", ".\\konyveles\\refdbf\\", true);
    c.properties << loose("pr_ceg_nev", default_firm_name());
    return c;
}

env_class make_qodrin()
{
    env_class c = base("qodrin_kornyezet", "env_qodrin", "env_qodrin");
    c.properties = firm_setup(".\\qodrin\\dbf_qodrin\\", ".\\qodrin\\refdbf\\minta_qodrin\\", false);
    c.properties << env_property{QStringLiteral("egetocomportnum"), QStringLiteral("comportnum"), 'N', 1, 1}
                 << txt("egetocomportset", "comportset", 20, "9600,N,8,1");
    c.properties << loose("pr_ceg_nev", default_firm_name()) << loose_texts({"pr_ceg_irsz", "pr_ceg_varos", "pr_ceg_uhsz"});
    // read_from_mem leaves these three alone, so the receiving object keeps its own values.
    // pr_ceg_nev is not listed and is copied.
    c.mem_skip = {QStringLiteral("pr_ceg_irsz"), QStringLiteral("pr_ceg_varos"), QStringLiteral("pr_ceg_uhsz")};
    return c;
}

env_class make_fougyelet()
{
    env_class c = base("fougyelet_kornyezet", "env_fougyelet", "env_fougyelet");
    c.properties = firm_setup(".\\fougyelet\\dbf_fougyelet\\", ".\\fougyelet\\refdbf\\minta_fougyelet\\", false);
    c.properties << loose("pr_ceg_nev", default_firm_name()) << loose_texts({"pr_ceg_varos", "pr_ceg_uhsz", "pr_ceg_irsz"});
    c.mem_skip = {QStringLiteral("pr_ceg_varos"), QStringLiteral("pr_ceg_uhsz"), QStringLiteral("pr_ceg_irsz")};
    return c;
}

env_class make_qimbra()
{
    // The alias differs from the table name here. The alias is what marks the setup table as in
    // use, while the SQL statements use the table name.
    env_class c = base("qimbra_kornyezet", "env_qimbra", "kornyezet");
    c.properties = {txt("setupname", "setupname", 30, "Alapeset"), logical("defaultenv", false),
                    txt("dir_dbc", "dir_dbc", 250, ".\\dbc_qimbra\\"), txt("dir_tmp", "dir_tmp", 250, ".\\tmp\\"),
                    txt("ver_envdbf", "ver_envdbf", 10, "1.0.0"),      loose("dbc_ver_qimbra", QStringLiteral("1.0.0")),
                    loose("prog_ver", QStringLiteral("1.0.0")),         loose("prog_caption", QStringLiteral("Qimbra")),
                    loose("cegmenu", QStringLiteral("QEZ")),            loose("cegnev", default_firm_name())};
    c.properties << loose_texts({"fh_ceg_nev", "fh_ceg_irsz", "fh_ceg_varos", "fh_ceg_uhsz", "fh_ceg_partnerkod"})
                 << loose("pr_ceg_nev", default_firm_name()) << loose_texts({"pr_ceg_irsz", "pr_ceg_varos", "pr_ceg_uhsz"});
    // The constructor first sets the defaults, then puts the declared values over them: defaultenv
    // is false in the list but true in a new object. A later set_default makes it false again.
    c.set_default_at_construction = false;
    c.declared = {{QStringLiteral("defaultenv"), true}};
    c.mem_requires_text = QStringLiteral("dir_tmp");
    c.mem_skip = {QStringLiteral("cegmenu"), QStringLiteral("cegnev"), QStringLiteral("prog_caption")};
    c.mem_trim = {QStringLiteral("dir_dbc"), QStringLiteral("dir_tmp"), QStringLiteral("ver_envdbf")};
    // The version in this column decides whether rebuild_if_outdated renews the table. A change of
    // the stored properties that existing tables must take over by a rebuild needs a higher
    // structure_version.
    c.structure_field = QStringLiteral("ver_envdbf");
    c.structure_version = QStringLiteral("1.0.0");
    return c;
}

// The stored part of the vehicle register's and the tracking application's setups: eight
// directories, two map icons and the radio modem's port.
QList<env_property> vehicle_setup(int width, const char* datadir, const char* mintadir, const char* tmpdir,
                                  const char* userdir, const env_property& icon1, const env_property& icon2, int port_digits)
{
    // The icons come from the caller because their property and column names differ between the
    // two programs. The port's width differs as well: one digit for jarmu, two for qibloz.
    return {txt("datadir", "datadir", width, datadir),
            txt("dtmdir", "dtmdir", width, ".\\dtm\\"),
            txt("mapdir", "mapdir", width, ".\\mapdbf\\"),
            txt("mappicdir", "mappicdir", width, ".\\mappic\\"),
            txt("mintadir", "mintadir", width, mintadir),
            txt("refdir", "refdir", width, ".\\refdbf\\"),
            txt("tmpdir", "tmpdir", width, tmpdir),
            txt("userdir", "userdir", width, userdir),
            icon1,
            icon2,
            number("radiocpnum", port_digits, 1),
            txt("radiocpset", "radiocpset", 15, "9600,n,8,1")};
}

env_class make_jarmu()
{
    env_class c = base("jarmu_kornyezet", "env_jarmu", "env_jarmu");
    // A single-row class has no setupname or defaultenv property, so code that deals with these
    // two columns has to test the kind first.
    c.kind = setup_kind::single_row;
    c.properties = vehicle_setup(200, ".\\dbf_jarmu\\", ".\\refdbf\\minta_jarmu\\", ".\\tmp\\", ".\\dbf\\",
                                 txt("cardeficon", "cardeficon", 200, ".\\defcaricon.bmp"),
                                 txt("pardeficon", "pardeficon", 200, ".\\defobjicon.bmp"), 1);
    c.properties << loose_texts({"fh_ceg_belsoid", "fh_ceg_nev"}) << loose("pr_ceg_nev", default_firm_name());
    return c;
}

env_class make_qibloz()
{
    env_class c = base("qibloz_kornyezet", "env_qibloz", "env_qibloz");
    c.kind = setup_kind::single_row;
    c.properties = vehicle_setup(250, ".\\dbf_qibloz\\", ".\\refdbf\\ref_qibloz\\", ".\\tmp_qibloz\\", ".\\dbf_qibloz\\",
                                 txt("deficon_jarmu", "deficon_j", 250, ".\\deficon_jarmu.bmp"),
                                 txt("deficon_stabil", "deficon_s", 250, ".\\deficon_stabil.bmp"), 2);
    c.properties << loose("dbc_verzioszam_qibloz", QStringLiteral("1.0.0")) << loose("fh_ceg_nev", default_firm_name())
                 << loose("pr_ceg_nev", default_firm_name())
                 << loose_texts({"fh_ceg_irsz", "fh_ceg_varos", "fh_ceg_uhsz", "pr_ceg_irsz", "pr_ceg_varos", "pr_ceg_uhsz",
                                 "prog_verzioszam"});
    // read_from_mem refuses a source without a text in tmpdir. A qimbra_kornyezet is such a
    // source, as its own property is called dir_tmp.
    c.mem_requires_text = QStringLiteral("tmpdir");
    return c;
}

env_class make_radioberengkornyezet()
{
    env_class c = base("radioberengkornyezet", "envinic", "envinic");
    c.kind = setup_kind::single_row;
    c.properties = {txt("datadir", "datadir", 200, ".\\dbf\\"), txt("refdir", "refdir", 200, ".\\refdbf\\"),
                    txt("tmpdir", "tmpdir", 200, ".\\tmp\\"), txt("userdir", "userdir", 200, ".\\dbf\\"),
                    loose("fh_ceg_nev", QString()), loose("pr_ceg_nev", default_firm_name())};
    return c;
}

// The in-use message of every class.
void in_use_message()
{
    ui::message(QStringLiteral("Jelenleg az környezet változókat tartalmazó adatbázis") + str_crlf
                    + QStringLiteral("használt, ezért nem lehet újat létrehozni!") + str_crlf
                    + QStringLiteral("Előbb fejezze be a jelenlegi felhasználó program futtatását,") + str_crlf
                    + QStringLiteral("és kezdje el ismét a kívánt műveletsort!"),
                ui::msg_warning, QStringLiteral("Hiba"));
}

QVariant blank_of(const env_property& p)
{
    // The values for an empty table. They keep the type of the property, so a text property stays
    // a QString and is_text still answers true for it.
    switch (p.type) {
    case 'N': return 0;
    case 'L': return false;
    default: return QString();
    }
}

QVariant stored_value(const env_property& p, const QVariant& v)
{
    // Brings a value to the property's type in both directions, for to_row and for rec_read. A
    // flag stored as 0 or 1 becomes a bool, and texts lose the blanks around them.
    switch (p.type) {
    case 'N': return v.toInt();
    case 'L': return v.toInt() != 0;
    default: return v.toString().trimmed();
    }
}

// The live rows of the setup table in stored order, each with its rowid under "rowid".
result<QList<QVariantMap>> rows_of(const db::database& db, const env_class& cls)
{
    QList<QVariantMap> rows;
    // The rowid gets a name of its own, qaltin_rowid, under which write_row and setup_recdel look
    // it up to address the row they change.
    auto q = db.exec(QStringLiteral("SELECT rowid AS qaltin_rowid, * FROM %1 ORDER BY rowid").arg(db::quote_identifier(cls.table)));
    if (!q)
        return result<QList<QVariantMap>>::failure(QStringLiteral("A(z) %1 tábla nem olvasható: %2").arg(cls.table, q.error()));
    // The rows are read out completely and the query ends with this function, so the callers hold
    // no open statement on the table when they change it.
    while (q->next()) {
        const QSqlRecord rec = q->record();
        QVariantMap row;
        for (int i = 0; i < rec.count(); ++i)
            row.insert(rec.fieldName(i).toLower(), rec.value(i));
        rows << row;
    }
    return rows;
}

}  // namespace

QString default_firm_name()
{
    return QStringLiteral("Qaltin Kft.");
}

const env_property* env_class::property(const QString& n) const
{
    for (const auto& p : properties)
        if (p.name == n)
            return &p;
    return nullptr;
}

const db::table_def& env_class::table_def() const
{
    // One structure per class for the life of the program, made on first use.
    static std::map<QString, db::table_def> made;
    auto it = made.find(name);
    if (it == made.end()) {
        QString schema = QStringLiteral("table %1\n").arg(table);
        for (const auto& p : properties) {
            if (p.field.isEmpty())
                continue;
            // A logical column is written without a width: the property defaultenv gives
            // "defaultenv L", while setupname of width 20 gives "setupname C 20".
            const QString type = p.type == 'L' ? QStringLiteral("L") : QStringLiteral("%1 %2").arg(QChar::fromLatin1(p.type)).arg(p.width);
            schema += QStringLiteral("  %1 %2\n").arg(p.field, type);
        }
        auto cat = db::catalogue::parse(schema);
        it = made.emplace(name, *cat->table(table)).first;
    }
    return it->second;
}

// Each class is built once, on the first call, and stays at the same address until the program
// ends. That matters because a kornyezet keeps only a pointer to it.
#define QALTIN_ENV_CLASS(fn, maker)      \
    const env_class& fn()                \
    {                                    \
        static const env_class c = maker(); \
        return c;                        \
    }
QALTIN_ENV_CLASS(konyveles_kornyezet_class, make_konyveles)
QALTIN_ENV_CLASS(qodrin_kornyezet_class, make_qodrin)
QALTIN_ENV_CLASS(fougyelet_kornyezet_class, make_fougyelet)
QALTIN_ENV_CLASS(qimbra_kornyezet_class, make_qimbra)
QALTIN_ENV_CLASS(jarmu_kornyezet_class, make_jarmu)
QALTIN_ENV_CLASS(qibloz_kornyezet_class, make_qibloz)
QALTIN_ENV_CLASS(radioberengkornyezet_class, make_radioberengkornyezet)
#undef QALTIN_ENV_CLASS

QList<const env_class*> all_env_classes()
{
    return {&konyveles_kornyezet_class(), &qodrin_kornyezet_class(), &fougyelet_kornyezet_class(),
            &qimbra_kornyezet_class(),    &jarmu_kornyezet_class(),   &qibloz_kornyezet_class(),
            &radioberengkornyezet_class()};
}

kornyezet konyveles_kornyezet() { return kornyezet(konyveles_kornyezet_class()); }
kornyezet qodrin_kornyezet() { return kornyezet(qodrin_kornyezet_class()); }
kornyezet fougyelet_kornyezet() { return kornyezet(fougyelet_kornyezet_class()); }
kornyezet qimbra_kornyezet() { return kornyezet(qimbra_kornyezet_class()); }
kornyezet jarmu_kornyezet() { return kornyezet(jarmu_kornyezet_class()); }
kornyezet qibloz_kornyezet() { return kornyezet(qibloz_kornyezet_class()); }
kornyezet radioberengkornyezet() { return kornyezet(radioberengkornyezet_class()); }

// The object does not own cls and needs it for as long as it lives.
kornyezet::kornyezet(const env_class& cls) : cls_(&cls)
{
    set_default();
    if (!cls.set_default_at_construction)
        for (auto it = cls.declared.begin(); it != cls.declared.end(); ++it)
            values_.insert(it.key(), it.value());
}

bool kornyezet::is_text(const QString& property) const
{
    // A property that is unknown or holds a number or flag is not a text; an empty text is one.
    const auto it = values_.find(property);
    return it != values_.end() && it->typeId() == QMetaType::QString;
}

QString kornyezet::dir_path(const QString& property) const
{
    return shell::resolve_dir(start_dir, text(property));
}

void kornyezet::set_default()
{
    // Only the listed properties are set; start_dir and an open table are left as they are.
    for (const auto& p : cls_->properties)
        values_.insert(p.name, p.fallback);
}

QString kornyezet::setup_file() const
{
    return db::directory_tables_path(start_dir.isEmpty() ? QDir::currentPath() : start_dir);
}

QString kornyezet::lookup_name(const QString& name) const
{
    const env_property* p = cls_->property(QStringLiteral("setupname"));
    // The name is cut to the column's width, so a name typed too long still finds the row it was
    // saved under. The second trim is needed because the cut may end in a blank: 25 characters
    // with a blank at the twentieth give 19. Width 20 stands in for a class without setupname.
    return name.trimmed().left(p ? p->width : 20).trimmed();
}

QVariantMap kornyezet::to_row() const
{
    QVariantMap row;
    for (const auto& p : cls_->properties) {
        // The row is keyed by column name, and loose properties are left out.
        if (p.field.isEmpty())
            continue;
        QVariant v = stored_value(p, values_.value(p.name));
        // The stored name gets the same form that the searches use; otherwise a long name would be
        // saved but not found again.
        if (p.name == u"setupname")
            v = lookup_name(v.toString());
        row.insert(p.field, v);
    }
    return row;
}

void kornyezet::rec_read(const QVariantMap* row)
{
    // Without a row the stored properties become blank, not their defaults. Loose properties keep
    // their values in either case.
    for (const auto& p : cls_->properties)
        if (!p.field.isEmpty())
            values_.insert(p.name, row ? stored_value(p, row->value(p.field.toLower())) : blank_of(p));
}

outcome kornyezet::create_table(const db::database& db)
{
    // The table has to exist before its first row is written. write_row does not test the worker's
    // rights, so this first row is written for a worker without them too.
    if (auto r = db.create_table(cls_->table_def()); !r)
        return r;
    // A new named-setup table starts with the object's setup as it is, unflagged after
    // construction; the tables of a structure version and the single-row tables get theirs
    // as a save writes it.
    if (cls_->kind == setup_kind::named && cls_->structure_field.isEmpty()) {
        auto ins = db.insert(cls_->table_def(), to_row());
        return ins ? outcome() : outcome::failure(ins.error());
    }
    return write_row();
}

outcome kornyezet::rebuild_if_outdated(const db::database& db)
{
    if (cls_->structure_field.isEmpty())
        return {};
    auto q = db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid LIMIT 1").arg(db::quote_identifier(cls_->table)));
    if (!q)
        return outcome::failure(q.error());
    // An empty table has no version to compare and is left as it is.
    if (!q->next())
        return {};
    const int at = q->record().indexOf(cls_->structure_field);
    // The first row speaks for the whole table. A table without the version column counts as
    // outdated.
    const QString stored = at < 0 ? QString() : q->value(at).toString().trimmed();
    q = result<QSqlQuery>::failure(QString());  // the statement ends before the table changes
    // An equal or newer version is not rebuilt: stored "1.0.0" against "1.0.0" only goes through
    // repair_table.
    if (at >= 0 && shell::compare_versions(stored, cls_->structure_version) >= 0)
        return db.repair_table(cls_->table_def());
    // The old table is kept beside the new one; the rows come over field by field by name.
    const QString old = cls_->table + QStringLiteral("_old");
    db::transaction tr(db);
    outcome r;
    // A copy left by an earlier rebuild has to go first, or the rename would meet a table of that
    // name.
    if (db.table_exists(old))
        r = db.drop_table(old);
    if (r) r = db.rename_table(cls_->table, old);
    if (r) r = db.create_table(cls_->table_def());
    if (r) r = db.copy_rows(old, cls_->table);
    if (r) {
        // The copied rows bring their old version along. Without the new stamp the next opening
        // would find the table outdated and rebuild it again.
        auto stamped = db.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(db::quote_identifier(cls_->table),
                                                                        db::quote_identifier(cls_->structure_field)),
                               {cls_->structure_version});
        if (!stamped)
            r = outcome::failure(stamped.error());
    }
    if (!r)
        return r;
    if (!tr.commit())
        return outcome::failure(db.last_error());
    return {};
}

QString kornyezet::open_kornyezetdbf()
{
    auto& aliases = db::alias_registry::instance();
    last_open_error_.clear();
    // The alias works as the lock of the class: while one object has the table open, a second open
    // is refused, whichever object asks for it.
    if (aliases.is_open(cls_->alias)) {
        last_open_error_ = QStringLiteral("A(z) %1 beállítótábla használatban van.").arg(cls_->table);
        in_use_message();
        return QStringLiteral("ERROR_CR_ENVDBF");
    }
    const QString path = setup_file();
    // Asked before the opening, which may create the file: afterwards it could not be told whether
    // an existing file failed to open (ERROR_CO_ENVDBF) or a new one could not be made
    // (ERROR_CC_ENVDBF).
    const bool existed = QFileInfo::exists(path);
    auto db = db::database::open(path, db::database::mode::create);
    if (!db) {
        last_open_error_ = db.error();
        return existed ? QStringLiteral("ERROR_CO_ENVDBF") : QStringLiteral("ERROR_CC_ENVDBF");
    }
    // Set before the table is made because create_table can end in write_row, which refuses to
    // work without it. The failing branches below clear it again.
    open_path_ = path;
    if (!db->table_exists(cls_->table)) {
        // The new table and its first row land together.
        db::transaction tr(*db);
        outcome made = create_table(*db);
        if (made && !tr.commit())
            made = outcome::failure(db->last_error());
        if (!made) {
            open_path_.reset();
            last_open_error_ = made.error();
            return QStringLiteral("ERROR_CC_ENVDBF");
        }
    } else if (outcome renewed = rebuild_if_outdated(*db); !renewed) {
        open_path_.reset();
        last_open_error_ = renewed.error();
        return QStringLiteral("ERROR_CC_ENVDBF");
    }
    // The alias is taken only after the table is ready, so a failed opening leaves nothing to
    // free.
    aliases.open(cls_->alias);
    return ok;
}

void kornyezet::close_kornyezetdbf()
{
    // An object that did not open the table must not free the alias, which may belong to another
    // object.
    if (open_path_)
        db::alias_registry::instance().close(cls_->alias);
    open_path_.reset();
}

QString kornyezet::read_from_dbf(const QVariant& key)
{
    if (!open_path_)
        return QStringLiteral("NemTalalt");
    auto db = db::database::open(*open_path_, db::database::mode::existing);
    const auto rows = db ? rows_of(*db, *cls_) : result<QList<QVariantMap>>::failure(db.error());
    // The error text is kept because the answer is the same as for an unknown name; inic_load
    // tells the two apart by it.
    if (!rows) {
        last_open_error_ = rows.error();
        return QStringLiteral("NemTalalt");
    }
    const QVariantMap* first = rows->isEmpty() ? nullptr : &rows->first();
    // Single-row classes ignore the key, and a missing key also means the first row. An empty
    // table blanks the stored properties and still answers OK.
    if (cls_->kind == setup_kind::single_row || !key.isValid()) {
        rec_read(first);
        return ok;
    }
    // A key that is not a text asks by position: 1 takes the first row flagged in defaultenv, or
    // the first row when none is flagged; another number takes the first row.
    if (key.typeId() != QMetaType::QString) {
        const QVariantMap* chosen = first;
        if (key.toInt() == 1)
            for (const auto& row : *rows)
                if (row.value(QStringLiteral("defaultenv")).toInt() != 0) {
                    chosen = &row;
                    break;
                }
        rec_read(chosen);
        return ok;
    }
    const QString wanted = lookup_name(key.toString());
    for (const auto& row : *rows)
        if (row.value(QStringLiteral("setupname")).toString().trimmed() == wanted) {
            rec_read(&row);
            return ok;
        }
    // An unknown name still loads the first row, or blanks when there is none, so the caller has
    // to look at the answer to know that this is not the setup it asked for.
    rec_read(first);
    return QStringLiteral("NemTalalt");
}

outcome kornyezet::write_to_dbf()
{
    // The rights are tested here and not in write_row, because create_table also uses write_row
    // for the first row of a new table.
    if (!worker.may_modify())
        return outcome::failure(shell::modify_right_text);
    return write_row();
}

outcome kornyezet::write_row()
{
    if (!open_path_)
        return outcome::failure(QStringLiteral("A(z) %1 beállítótábla nincs megnyitva.").arg(cls_->table));
    auto opened = db::database::open(*open_path_, db::database::mode::existing);
    if (!opened)
        return outcome::failure(opened.error());
    const db::database& db = *opened;
    const db::table_def& def = cls_->table_def();
    const QString table = db::quote_identifier(cls_->table);
    // Finding the row, adding it, clearing the other flags and storing the values belong to one
    // transaction, so the table is not left with the old flag cleared and the new one missing.
    db::transaction tr(db);
    if (!tr.active())
        return outcome::failure(db.last_error());
    const auto rows = rows_of(db, *cls_);
    if (!rows)
        return outcome::failure(rows.error());
    // -1 means that no row was found; the steps below then add one.
    qint64 rowid = -1;
    if (cls_->kind == setup_kind::single_row) {
        if (!rows->isEmpty())
            rowid = rows->first().value(QStringLiteral("qaltin_rowid")).toLongLong();
    } else {
        // The stored name is compared in its cut and trimmed form, so saving under a known name
        // replaces that setup and a new name adds one.
        const QString name = lookup_name(text(QStringLiteral("setupname")));
        for (const auto& row : *rows)
            if (row.value(QStringLiteral("setupname")).toString().trimmed() == name) {
                rowid = row.value(QStringLiteral("qaltin_rowid")).toLongLong();
                break;
            }
        if (rowid < 0)
            set(QStringLiteral("defaultenv"), true);  // a setup saved for the first time becomes the default
    }
    if (rowid < 0) {
        // An empty row is added only to get a rowid; the update below fills new and existing rows
        // alike.
        auto ins = db.insert(def, {});
        if (!ins)
            return outcome::failure(ins.error());
        rowid = *ins;
    }
    // At most one setup is the default. If row 1 has the flag and row 2 is saved with it, row 1 is
    // cleared here and row 2 gets it from the update. Saving without the flag leaves the other
    // rows alone. Single-row tables have no such column, hence the test of the kind.
    if (cls_->kind == setup_kind::named && flag(QStringLiteral("defaultenv")))
        if (auto r = db.exec(QStringLiteral("UPDATE %1 SET defaultenv = 0 WHERE defaultenv <> 0 AND rowid <> ?").arg(table), {rowid}); !r)
            return outcome::failure(r.error());
    if (auto upd = db.update(def, to_row(), QStringLiteral("rowid = ?"), {rowid}); !upd)
        return outcome::failure(upd.error());
    if (!tr.commit())
        return outcome::failure(db.last_error());
    return {};
}

QString kornyezet::inic_load(const QString& name)
{
    if (open_kornyezetdbf() != ok)
        return QStringLiteral("ErrorInOpen");
    // A table that cannot be read loads nothing: the properties stay as they were.
    const kornyezet before = *this;
    // An empty name becomes the number 1, which asks read_from_dbf for the default setup.
    const QString answer = read_from_dbf(name.isEmpty() ? QVariant(1) : QVariant(name));
    // An unknown name also answers something other than OK, but leaves the error text empty, since
    // the opening cleared it. Only a table that could not be read sets it.
    const bool unread = answer != ok && !last_open_error_.isEmpty();
    close_kornyezetdbf();
    if (unread) {
        const QString why = last_open_error_;
        *this = before;
        last_open_error_ = why;
        return QStringLiteral("ErrorInOpen");
    }
    return answer;
}

outcome kornyezet::inic_save()
{
    const auto not_saved = [this](const QString& why) {
        return outcome::failure(QStringLiteral("A beállítás nem menthető a(z) %1 fájl %2 táblájába, a tárolt beállítás nem változott.")
                                    .arg(QDir::toNativeSeparators(setup_file()), cls_->table)
                                + str_crlf + why);
    };
    // Tested before the opening, which could otherwise create the file and table for a worker who
    // may not change them. write_to_dbf tests again because it can be called alone.
    if (!worker.may_modify())
        return outcome::failure(shell::modify_right_text);
    if (open_kornyezetdbf() != ok)
        return not_saved(last_open_error_);
    const outcome w = write_to_dbf();
    // The table is closed before the result is looked at, so a failed write does not leave the
    // alias taken.
    close_kornyezetdbf();
    return w ? w : not_saved(w.error());
}

void kornyezet::setup_recdel()
{
    // The order matters: a worker without the right gets the message and the table is not opened,
    // so nothing is created. From here on, each way out closes the table.
    if (!shell::check_modify_right(worker) || open_kornyezetdbf() != ok)
        return;
    const auto failed = [](const QString& why) {
        ui::message(QStringLiteral("A beállítás nem törölhető:") + str_crlf + why, ui::msg_warning, QStringLiteral("Figyelem"));
    };
    auto db = db::database::open(*open_path_, db::database::mode::existing);
    const auto rows = db ? rows_of(*db, *cls_) : result<QList<QVariantMap>>::failure(db.error());
    if (!rows) {
        failed(rows.error());
        close_kornyezetdbf();
        return;
    }
    // The setup to delete is the one named in this object's setupname, not the one last read from
    // the table. The values in memory stay as they are after the deletion.
    const QString name = lookup_name(text(QStringLiteral("setupname")));
    qint64 rowid = -1;
    for (const auto& row : *rows)
        if (row.value(QStringLiteral("setupname")).toString().trimmed() == name) {
            rowid = row.value(QStringLiteral("qaltin_rowid")).toLongLong();
            break;
        }
    if (rowid < 0) {
        ui::message(QStringLiteral("Nincs mentve >") + text(QStringLiteral("setupname"))
                        + QStringLiteral("< névvel jegyzett környezeti beállítás!"),
                    ui::msg_warning, QStringLiteral("Figyelem"), 8000);
    } else if (auto del = db->exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(db::quote_identifier(cls_->table)), {rowid});
               !del) {
        failed(del.error());
    } else {
        ui::status(QStringLiteral("Törölve!"), 2000, true);
    }
    close_kornyezetdbf();
}

bool kornyezet::read_from_mem(const kornyezet& source)
{
    // A refused source changes nothing in this object.
    if (!cls_->mem_requires_text.isEmpty() && !source.is_text(cls_->mem_requires_text)) {
        ui::message(QStringLiteral("Nincs megadva vagy nincs még definiálva") + str_crlf
                        + QStringLiteral("a kiindulási környezeti objektum!"),
                    ui::msg_warning, QStringLiteral("Figyelem!"));
        return false;
    }
    for (const auto& p : cls_->properties) {
        // The list walked is this object's own, so a source of another class gives only the
        // properties whose names both have. Those it lacks keep their present values.
        if (cls_->mem_skip.contains(p.name) || !source.values_.contains(p.name))
            continue;
        QVariant v = source.value(p.name);
        if (cls_->mem_trim.contains(p.name) && v.typeId() == QMetaType::QString)
            v = v.toString().trimmed();
        values_.insert(p.name, v);
    }
    // Without the start directory the copied relative directories would be resolved against
    // another place, and setup_file would point to another database.
    start_dir = source.start_dir;
    return true;
}

}  // namespace qaltin::siblings
