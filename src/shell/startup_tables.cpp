#include "shell/startup_tables.h"

#include "platform/db/database.h"
#include "platform/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>

#include <vector>

namespace qaltin::shell {

namespace {

const db::catalogue& work_catalogue()
{
    static const db::catalogue cat = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/work.schema"));
    return cat;
}

const db::table_def& def(const char* name)
{
    return *work_catalogue().table(QString::fromLatin1(name));
}

// How an existing table is judged to need its tags.
enum class tag_test {
    by_name,     // every tag of the catalogue must be present by name
    index_file,  // tags are built only when the table has none at all
};

struct table_check {
    const char* table;
    tag_test test;
};

// metszeth of an older structure (without kp_varos) is kept as metszeth_old and rebuilt
// with every row carried over.
bool old_metszeth(const db::database& db, const db::table_def& t)
{
    return t.name == u"metszeth" && db.table_exists(t.name) && !db.has_column(t.name, QStringLiteral("kp_varos"));
}

// Whether the table is missing, of the old structure or short of tags.
bool needs_work(const db::database& db, const table_check& c)
{
    const db::table_def& t = def(c.table);
    if (!db.table_exists(t.name) || old_metszeth(db, t))
        return true;
    const QStringList have = db.tags(t.name);
    if (c.test == tag_test::index_file && !have.isEmpty())
        return false;
    for (const auto& tag : t.indexes)
        if (!have.contains(tag.tag, Qt::CaseInsensitive))
            return true;
    return false;
}

outcome ensure_table(const db::database& db, const table_check& c)
{
    const db::table_def& t = def(c.table);
    if (old_metszeth(db, t)) {
        outcome r;
        if (db.table_exists(QStringLiteral("metszeth_old")))
            r = db.drop_table(QStringLiteral("metszeth_old"));
        if (r) r = db.rename_table(t.name, QStringLiteral("metszeth_old"));
        if (r) r = db.create_table(t);
        if (r) r = db.copy_rows(QStringLiteral("metszeth_old"), t.name);
        return r;
    }
    if (!db.table_exists(t.name)) {
        if (auto r = db.create_table(t); !r)
            return r;
        if (t.name == u"musorh") {
            auto ins = db.insert(t, {{QStringLiteral("kod"), QStringLiteral("   1")},
                                     {QStringLiteral("aantkod"), QStringLiteral("  0")},
                                     {QStringLiteral("lepeskoz"), 1000},
                                     {QStringLiteral("fstenyezo"), 4.0 / 3.0}});
            if (!ins)
                return outcome::failure(ins.error());
        }
        return {};
    }
    if (c.test == tag_test::index_file && !db.tags(t.name).isEmpty())
        return {};
    return db.create_missing_tags(t);
}

// One directory's file of tables as a start lays it down: its tables, the image of it laid
// down whole that the program carries (its name under :/start_tables/, none when the program
// carries none) and whether it belongs to the work directory, whose file is the program's own
// scratch file and never waits for the disk.
struct start_file {
    const char* image;
    std::vector<table_check> tables;
    bool work_directory = false;
};

const start_file work_file{"work",
                           {{"metszeth", tag_test::by_name}, {"metszet", tag_test::by_name},
                            {"ppth", tag_test::by_name}, {"ppt", tag_test::by_name},
                            {"musorh", tag_test::index_file}, {"musorc", tag_test::index_file},
                            {"mrzav", tag_test::index_file}, {"qorurhpp", tag_test::by_name}},
                           true};
const start_file work_messages_file{nullptr, {{"uzenet", tag_test::index_file}}, true};
const start_file reference_file{"ref", {{"ant", tag_test::index_file}}};
const start_file broadcast_file{"musor", {{"mradqor", tag_test::index_file}}};
const start_file messages_file{"isat", {{"uzenet", tag_test::index_file}, {"mainunit", tag_test::index_file}}};

const start_file* const imaged_files[] = {&work_file, &reference_file, &broadcast_file, &messages_file};

outcome build_tables(const db::database& db, const start_file& f)
{
    for (const table_check& c : f.tables)
        if (auto r = ensure_table(db, c); !r)
            return r;
    return {};
}

db::database::flush flush_of(const start_file& f)
{
    return f.work_directory ? db::database::flush::never : db::database::flush::once;
}

// The file's image as the program carries it; empty when it carries none.
QByteArray image_of(const start_file& f)
{
    if (!f.image)
        return {};
    const QResource image(QStringLiteral(":/start_tables/%1.db").arg(QLatin1String(f.image)));
    return image.isValid() ? image.uncompressedData() : QByteArray();
}

// A file that is not there yet is laid down whole under a name of its own and then renamed,
// waiting for the disk once (the work directory's not at all): copied from its image when the
// program carries one (the same bytes its tables would be built into, without the engine
// reading and writing every statement of them), else built table by table. In a file that
// exists, what is missing is laid down in one transaction, so that the disk is waited for once
// a file, not once a table, and a later start that finds everything in place writes nothing.
outcome ensure_tables(const QString& dir, const start_file& f)
{
    if (dir.isEmpty())
        return outcome::failure(QStringLiteral("A könyvtár nincs megadva."));
    const QString file = db::directory_tables_path(dir);
    if (!QFileInfo::exists(file)) {
        const QByteArray image = image_of(f);
        const auto made = image.isEmpty()
                              ? db::database::create_file(file, [&](const db::database& db) { return build_tables(db, f); }, flush_of(f))
                              : db::database::create_file_from_image(file, image, flush_of(f));
        if (!made)
            return outcome::failure(made.error());
        if (*made == db::database::new_file::made)
            return {};
        // Another program made it meanwhile: it is checked as any file that was there.
    }
    auto db = db::database::open(file);
    if (!db)
        return outcome::failure(db.error());
    std::vector<table_check> todo;
    for (const table_check& c : f.tables)
        if (needs_work(*db, c))
            todo.push_back(c);
    if (todo.empty())
        return {};
    if (f.work_directory)
        if (auto r = db->write_without_disk_sync(); !r)
            return r;
    db::transaction tr(*db);
    if (!tr.active())
        return outcome::failure(db->last_error());
    for (const table_check& c : todo)
        if (auto r = ensure_table(*db, c); !r)
            return r;
    if (!tr.commit())
        return outcome::failure(db->last_error());
    return {};
}

outcome ensure_directory(const QString& path, const QString& setting_name)
{
    if (path.isEmpty())
        return outcome::failure(QStringLiteral("A(z) %1 könyvtár nincs megadva a beállításokban.").arg(setting_name));
    const QFileInfo fi(path);
    if (fi.exists()) {
        if (!fi.isDir())
            return outcome::failure(QStringLiteral("A(z) %1 könyvtár helyén egy fájl áll: %2")
                                        .arg(setting_name, QDir::toNativeSeparators(path)));
        return {};
    }
    if (!QDir().mkpath(path))
        return outcome::failure(QStringLiteral("A(z) %1 könyvtár nem hozható létre: %2")
                                    .arg(setting_name, QDir::toNativeSeparators(path)));
    return {};
}

}  // namespace

outcome kezd_check(const public_paths& paths, const QString& operation)
{
    const QString work = paths.resolve(paths.path_workdir);
    if (operation == u"CR_WORK_UZENET") {
        if (auto r = ensure_directory(work, QStringLiteral("munka (tmp)")); !r)
            return r;
        return ensure_tables(work, work_messages_file);
    }
    if (!operation.isEmpty()) {
        ui::status(QStringLiteral("Ezt még nem tanították meg!"), 2000, true);
        return {};
    }

    const struct { const QString* value; const char* name; } dirs[] = {
        {&paths.path_mapdir, "térkép (mapdir)"},      {&paths.path_mehdir, "mentett számítások (mehdir)"},
        {&paths.path_refdir, "referencia (refdir)"},  {&paths.path_rszdir, "raszter (rszdir)"},
        {&paths.path_workdir, "munka (tmpdir)"},      {&paths.path_urhdir, "URH (urhdir)"},
        {&paths.path_mikrodir, "mikro (mikrodir)"},   {&paths.path_isatdir, "üzenet (isatdir)"},
        {&paths.path_mappicdir, "térképkép (mappicdir)"}, {&paths.path_musordir, "műsorszóró (musordir)"},
    };
    for (const auto& d : dirs)
        if (auto r = ensure_directory(paths.resolve(*d.value), QString::fromUtf8(d.name)); !r)
            return r;

    const QString ref = paths.resolve(paths.path_refdir);
    const QString musor = paths.resolve(paths.path_musordir);
    const QString isat = paths.resolve(paths.path_isatdir);

    if (auto r = ensure_tables(work, work_file); !r)
        return r;
    if (auto r = ensure_tables(ref, reference_file); !r)
        return r;
    if (auto r = ensure_tables(musor, broadcast_file); !r)
        return r;
    return ensure_tables(isat, messages_file);
}

outcome write_start_images(const QString& dir)
{
    for (const start_file* f : imaged_files) {
        const QString path = QDir(dir).filePath(QStringLiteral("%1.db").arg(QLatin1String(f->image)));
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return outcome::failure(QStringLiteral("A régi minta nem törölhető: %1").arg(QDir::toNativeSeparators(path)));
        const auto made = db::database::create_file(path, [f](const db::database& db) { return build_tables(db, *f); },
                                                    db::database::flush::never);
        if (!made)
            return outcome::failure(made.error());
    }
    return {};
}

bool kezd(const public_paths& paths, const QString& operation)
{
    const outcome r = kezd_check(paths, operation);
    if (!r) {
        ui::message(QStringLiteral("A munkakönyvtárak és munkatáblák előkészítése megszakadt:\r\n%1\r\n\r\n"
                                   "Ellenőrizze a Környezeti változók beállításait!")
                        .arg(r.error()),
                    ui::msg_warning, QStringLiteral("Probléma"));
        return false;
    }
    return true;
}

}  // namespace qaltin::shell
