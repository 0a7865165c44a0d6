#include "targets.h"

#include "pristine_tree.h"

#include "geodesy/terrain/terrain_model.h"
#include "maps/layers/legacy_import.h"
#include "maps/layers/vector_layers.h"
#include "platform/db/alias_registry.h"
#include "platform/dbf/code_page.h"
#include "platform/dbf/container.h"
#include "platform/dbf/journal.h"
#include "platform/dbf/memo.h"
#include "platform/dbf/reader.h"
#include "platform/dbf/table_change.h"
#include "oldreg/free_tables.h"
#include "oldreg/records.h"
#include "oldreg/work_areas.h"
#include "oldreg/microwave/exchange/mikro_exchange.h"
#include "oldreg/vhfuhf/exchange/floppy_run.h"
#include "oldreg/vhfuhf/msdos_import/urh_dbf_konvertalo.h"
#include "platform/message.h"
#include "postal/base/qav_database.h"
#include "postal/exchange/import/qav_import_handlers.h"
#include "postal/exchange/qav_xml_import_frame.h"
#include "shell/environment.h"
#include "station/antenna/pattern_files.h"
#include "station/exchange/exchange_database.h"
#include "station/exchange/exchange_reader.h"
#include "station/exchange/import_mapping.h"
#include "station/registers/register_frame.h"
#include "shell/qev_database.h"
#include "siblings/tracking/stream_parser.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qaltin::fuzz {

namespace {

// Reading goes on after a fault where the reader allows it; this many texts are enough.
constexpr int max_refusals = 8;

void refuse(verdict& v, const QString& text)
{
    if (text.trimmed().isEmpty())
        v.silent_refusal = true;
    if (v.refusals.size() < max_refusals)
        v.refusals.append(text);
}

verdict finish(verdict v)
{
    v.accepted = v.refusals.isEmpty() && !v.silent_refusal;
    return v;
}

// A guard the fuzzers stop at: what a reader must never do, whatever the input.
void require(bool holds, const char* what, const QString& detail = QString())
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz target: %s %s\n", what, qPrintable(detail));
    std::abort();
}

// The files of a run live in memory-backed storage where there is one: the fuzzers write
// them for every input.
QString scratch_root()
{
    static const std::unique_ptr<QTemporaryDir> root = [] {
        const QString shm = QStringLiteral("/dev/shm");
        auto d = QFileInfo(shm).isWritable() ? std::make_unique<QTemporaryDir>(shm + QStringLiteral("/qaltin-fuzz-XXXXXX"))
                                             : std::make_unique<QTemporaryDir>();
        require(d->isValid(), "no scratch directory");
        return d;
    }();
    return root->path();
}

// An empty directory of the target under the scratch root.
QString fresh_dir(const char* name)
{
    QDir d(QDir(scratch_root()).filePath(QString::fromLatin1(name)));
    d.removeRecursively();
    require(QDir().mkpath(d.path()), "scratch directory not made");
    return d.path();
}

// Written with the system's calls: the registry targets write five files an input, and a
// QFile costs more to make, open and destroy than writing such a file.
QString put(const QString& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(dir).filePath(name);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    require(fd >= 0, "scratch file not written:", path);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        require(n > 0 || (n < 0 && errno == EINTR), "scratch file not written:", path);
        if (n > 0)
            done += n;
    }
    require(::close(fd) == 0, "scratch file not written:", path);
    return path;
}

bool inside(const QString& dir, const QString& path)
{
    const QString d = QDir::cleanPath(QFileInfo(dir).absoluteFilePath()) + u'/';
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(d);
}

// Every record of an open table, memos included.
void read_records(const dbf::reader& t, verdict& v)
{
    for (quint32 i = 0; i < t.record_count(); ++i) {
        (void)t.deleted(i);
        auto rec = t.read(i);
        if (!rec) {
            refuse(v, rec.error());
            if (v.refusals.size() >= max_refusals)
                return;
            continue;
        }
        require(rec->values.size() == t.fields().size(), "a record read with a value missing");
    }
}

void read_table(const QString& path, verdict& v)
{
    auto r = dbf::reader::open(path);
    if (!r) {
        refuse(v, r.error());
        return;
    }
    require(inside(QFileInfo(path).path(), (*r)->memo_path().isEmpty() ? path : (*r)->memo_path()),
            "a memo file outside the table's directory:", (*r)->memo_path());
    read_records(**r, v);
}

// ---- the targets

verdict run_dbf(QByteArrayView input)
{
    verdict v;
    const QList<QByteArray> files = split_files(input);
    const QString dir = fresh_dir("dbf");
    const QString path = put(dir, QStringLiteral("tabla.dbf"), files.value(0));
    if (files.size() > 1) {
        put(dir, QStringLiteral("tabla.fpt"), files[1]);
        put(dir, QStringLiteral("tabla.dbt"), files[1]);
    }
    if (auto mark = dbf::read_code_page_mark(path); !mark)
        refuse(v, mark.error());
    read_table(path, v);
    return finish(v);
}

// Walks the memos of a memo file from its first block as the writers lay them out; a clean
// walk as any of the three kinds accepts the file.
verdict run_memo(QByteArrayView input)
{
    const QString path = put(fresh_dir("memo"), QStringLiteral("memo.fpt"), input.toByteArray());
    const qint64 size = input.size();
    verdict all;
    bool clean = false;
    for (const dbf::memo_kind kind : {dbf::memo_kind::fpt, dbf::memo_kind::dbt3, dbf::memo_kind::dbt4}) {
        verdict v;
        auto m = dbf::memo_reader::open(path, kind);
        if (!m) {
            refuse(all, m.error());
            continue;
        }
        // The block size as the reader takes it from the header.
        qint64 block_size = 512;
        if (kind == dbf::memo_kind::fpt && size >= 8)
            block_size = qMax(1, (quint8(input[6]) << 8) | quint8(input[7]));
        else if (kind == dbf::memo_kind::dbt4 && size >= 22)
            block_size = qMax(1, quint8(input[20]) | (quint8(input[21]) << 8));
        if (block_size == 1 && kind == dbf::memo_kind::dbt4)
            block_size = 512;
        const qint64 header_blocks = (512 + block_size - 1) / block_size;
        for (qint64 block = header_blocks; block * block_size < size && block <= 0xFFFFFFFF;) {
            auto memo = (*m)->read(quint32(block));
            if (!memo) {
                refuse(v, memo.error());
                break;
            }
            require(memo->size() <= size, "a memo longer than its file");
            const qint64 used = memo->size() + (kind == dbf::memo_kind::dbt3 ? 2 : 8);
            block += qMax<qint64>(1, (used + block_size - 1) / block_size);
        }
        clean = clean || v.refusals.isEmpty();
        for (const QString& text : std::as_const(v.refusals))
            refuse(all, text);
    }
    verdict out = finish(all);
    out.accepted = clean && !all.silent_refusal;
    return out;
}

verdict run_container(QByteArrayView input)
{
    verdict v;
    const QList<QByteArray> files = split_files(input);
    const QString dir = fresh_dir("container");
    const QString path = put(dir, QStringLiteral("regi.dbc"), files.value(0));
    if (files.size() > 1)
        put(dir, QStringLiteral("regi.dct"), files[1]);
    // The member tables: t1.dbf, t1.fpt, t2.dbf, t2.fpt, …
    for (qsizetype i = 2; i < files.size(); ++i)
        put(dir, QStringLiteral("t%1.%2").arg((i - 2) / 2 + 1).arg(i % 2 == 0 ? u"dbf" : u"fpt"), files[i]);
    auto c = dbf::container::open(path);
    if (!c) {
        refuse(v, c.error());
        return finish(v);
    }
    for (const dbf::container_object& o : c->objects())
        (void)o.property_text(1, c->code_page());
    for (const dbf::container_table& t : c->tables()) {
        require(inside(dir, t.path), "a member table outside the container's directory:", t.path);
        auto r = c->open_table(t.name);
        if (!r) {
            refuse(v, r.error());
            continue;
        }
        read_records(**r, v);
    }
    return finish(v);
}

// A canvas that draws nothing and notes whether every position it was given is a number.
class counting_canvas : public maps::map_canvas {
public:
    bool finite = true;
    void line(QPointF a, QPointF b) override { check(a), check(b); }
    void box(QRectF r) override { check(r.topLeft()), check(r.bottomRight()); }
    void circle(QPointF c, double r) override { check(c), check({r, r}); }
    void point(QPointF at) override { check(at); }
    void text(QPointF at, const QString&) override { check(at); }
    void picture(const QRectF& r, const QImage&) override { check(r.topLeft()); }
    void clear() override {}
    void lock_updates(bool) override {}
    double text_width(const QString& t) const override { return 5.0 * t.size(); }
    double text_ascent() const override { return 8; }
    double average_char_width() const override { return 5; }

private:
    void check(QPointF p) { finite = finite && std::isfinite(p.x()) && std::isfinite(p.y()); }
};

// An earlier system's map directory (kont.dbf, konth.dbf, city.dbf, citykont.dbf): taken
// over into the program's tables, its files left as they were, and drawn.
verdict run_map_layers(QByteArrayView input)
{
    verdict v;
    const QList<QByteArray> files = split_files(input);
    const QString dir = fresh_dir("map_layers");
    const char* names[] = {"kont.dbf", "konth.dbf", "city.dbf", "citykont.dbf"};
    for (qsizetype i = 0; i < std::min<qsizetype>(files.size(), 4); ++i)
        put(dir, QString::fromLatin1(names[i]), files[i]);
    result<maps::layers::import_report> done = maps::layers::import_earlier_map_dirs(dir, QString());
    if (!done)
        refuse(v, done.error());
    for (qsizetype i = 0; i < std::min<qsizetype>(files.size(), 4); ++i) {
        QFile f(QDir(dir).filePath(QString::fromLatin1(names[i])));
        require(f.open(QIODevice::ReadOnly) && f.readAll() == files[i], "a file of the map directory changed:",
                QString::fromLatin1(names[i]));
    }
    counting_canvas canvas;
    maps::map_view view;
    view.set_property(520, 520);
    maps::mapsetup settings;
    settings.maporszag = settings.mapmegye = settings.mapkozigh = settings.mapviz = settings.mappalya =
        settings.mapfout = 1;
    settings.mapfine = 0;
    settings.ukonthdbf = 0;
    maps::layers::layer_target t{canvas, view, dir, {}};
    (void)maps::layers::terkep_vector_layers(t, settings, 510);  // nothing asks to stop here
    require(canvas.finite, "a position drawn that is not a number");
    return finish(v);
}

verdict run_pattern(QByteArrayView input, station::pattern_file_kind kind)
{
    verdict v;
    const QStringList lines = station::pattern_file_lines(input.toByteArray());
    for (const QString& line : lines)
        require(line.size() <= 254, "a pattern file line longer than the readers take");
    const station::pattern_file_content c = station::parse_pattern_file(lines, kind);
    if (c.bad_line > 0)
        refuse(v, station::malformed_pattern_text(c));
    for (const station::pattern_block& b : c.blocks)
        for (const auto& [direction, attenuation] : b.rows)
            require(direction >= 0 && direction <= 360 && attenuation >= -99.9 && attenuation <= 999.9,
                    "a pattern point out of range read as good");
    return finish(v);
}

verdict run_msi(QByteArrayView input)
{
    return run_pattern(input, station::pattern_file_kind::msi);
}

verdict run_text_pattern(QByteArrayView input)
{
    return run_pattern(input, station::pattern_file_kind::text);
}

// The points read from a model: the start tile across its northern rows, its neighbour to
// the east, a tile without data, a point outside the area, and back to the start tile.
QList<geodesy::eov_point> terrain_points()
{
    QList<geodesy::eov_point> out;
    for (double x : {256000.0, 255990.0, 255951.0, 255900.0, 255801.0})
        for (double y : {624000.0, 624049.0, 640000.0, 671950.0, 672000.0})
            out.append({x, y});
    out.append({255900, 680000});
    out.append({10000, 400000});
    out.append({10000, 1200000});
    out.append({255950, 624100});
    return out;
}

void read_terrain(const geodesy::terrain::terrain_dirs& dirs, verdict& v)
{
    geodesy::terrain::terrain_model model;
    const geodesy::terrain::terrain_status opened = model.open(dirs);
    if (!opened.ok()) {
        refuse(v, opened.message);
        require(!model.is_open(), "a model left open after a failed open");
        return;
    }
    for (const geodesy::eov_point p : terrain_points()) {
        const geodesy::terrain::point_read r = model.read(p);
        if (!r.ok()) {
            refuse(v, r.status.message);
            require(r.values == geodesy::terrain::point_values{}, "a failed read handed back values");
        }
    }
}

// A model laid out from the input's files: each goes to the terrain directory (or the
// reference directory) under its name; files the input does not hold are not written.
struct model_file {
    bool in_ref;
    const char* name;
};

verdict run_terrain(QByteArrayView input, const char* target, std::initializer_list<model_file> layout)
{
    verdict v;
    const QList<QByteArray> files = split_files(input);
    const QString root = fresh_dir(target);
    const QString dtm = QDir(root).filePath(QStringLiteral("dtm"));
    const QString ref = QDir(root).filePath(QStringLiteral("ref"));
    require(QDir().mkpath(dtm) && QDir().mkpath(ref), "terrain directories not made");
    qsizetype i = 0;
    for (const model_file& f : layout) {
        if (i < files.size())
            put(f.in_ref ? ref : dtm, QString::fromLatin1(f.name), files[i]);
        ++i;
    }
    read_terrain({dtm, ref}, v);
    return finish(v);
}

// A journal found beside a table: read and put back; nothing outside the directory is touched.
verdict run_dbf_journal(QByteArrayView input)
{
    verdict v;
    const QList<QByteArray> files = split_files(input);
    const QString root = fresh_dir("dbf_journal");
    const QString dir = QDir(root).filePath(QStringLiteral("tablak"));
    require(QDir().mkpath(dir), "journal directory not made");
    put(dir, QStringLiteral("t.dbf"), files.value(1));
    const QByteArray journal = files.value(0);
    put(dir, QString::fromLatin1(dbf::journal_file_name), journal);
    if (auto entries = dbf::parse_journal(journal); !entries)
        refuse(v, entries.error());
    if (const outcome back = dbf::roll_back_journal(dir); !back)
        refuse(v, back.error());
    else
        require(!dbf::has_journal(dir), "a journal left after it was put back");
    require(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) == QStringList{QStringLiteral("tablak")},
            "a file made outside the journal's directory");
    return finish(v);
}

// A table changed in place: its first record written back as it reads and a copy appended.
verdict run_dbf_edit(QByteArrayView input)
{
    verdict v;
    const QString dir = fresh_dir("dbf_edit");
    const QString path = put(dir, QStringLiteral("t.dbf"), input.toByteArray());
    if (auto head = dbf::editable_header(input.toByteArray(), input.size(), path); !head) {
        refuse(v, head.error());
        return finish(v);
    }
    auto r = dbf::reader::open(path);
    if (!r) {
        refuse(v, r.error());
        return finish(v);
    }
    const quint32 count = (*r)->record_count();
    if (count == 0)
        return finish(v);
    auto rec = (*r)->read(0);
    r->reset();
    if (!rec) {
        refuse(v, rec.error());
        return finish(v);
    }
    dbf::table_change c(dir);
    if (const outcome o = c.overwrite(path, 0, rec->values); !o)
        refuse(v, o.error());
    else if (auto added = c.append(path, rec->values); !added)
        refuse(v, added.error());
    else if (const outcome done = c.commit(); !done)
        refuse(v, done.error());
    else if (auto again = dbf::reader::open(path); !again)
        refuse(v, again.error());
    else
        require((*again)->record_count() == count + 1, "an appended record not counted");
    return finish(v);
}

// The root of a registry target, laid down once: the input directory `in` empty and an empty
// VHF/UHF or microwave set opened in `set`, which writes the set's tables there and the
// templates and the channel-name table under the reference directory. Without `keep_set` the
// set's own tables go again (the input brings them), the templates stay.
std::unique_ptr<pristine_tree> lay_empty_set(const char* name, const char* in, const char* set, bool mikro, bool keep_set)
{
    const QString root = fresh_dir(name);
    const QString set_dir = QDir(root).filePath(QString::fromLatin1(set));
    require(QDir().mkpath(QDir(root).filePath(QString::fromLatin1(in))) && QDir().mkpath(set_dir), "set directories not made");
    ui::message_recorder rec(ui::id_yes);
    shell::radiokornyezet env;
    env.set_default();
    env.start_dir = root;
    const QString prefix = QStringLiteral("lay");
    require((mikro ? oldreg::mikro_dbf_open(set_dir, prefix, env) : oldreg::urh_dbf_open(set_dir, prefix, env)) > 0,
            "the empty set not laid down in", set_dir);
    oldreg::workspace::instance().close_all();
    if (!keep_set)
        require(QDir(set_dir).removeRecursively() && QDir().mkpath(set_dir), "the laid-down set not emptied:", set_dir);
    return std::make_unique<pristine_tree>(root);
}

// The end of a registry target's input: its tables closed and the tree put back as it was laid
// down, so that the next input starts from it. The workspace keeps a copy of each table's
// image as read, for the table's next opening; those of the files put back go at once, so that
// an input frees what it made and the laid-down tables' copies stay from input to input (an
// input that keeps more blocks than it frees is run again, for a leak).
void end_registry_input(const pristine_tree& tree)
{
    oldreg::workspace::instance().close_all();
    tree.restore();
    oldreg::workspace::instance().drop_read_changed();
}

// A VHF/UHF set of files opened, related by station and stepped through with its records.
verdict run_oldreg_set(QByteArrayView input)
{
    verdict v;
    const QList<QByteArray> files = split_files(input);
    static const auto tree = lay_empty_set("oldreg_set", "refdbf", "urhdbf", false, false);
    const QString root = tree->root();
    const QString dir = tree->path(QStringLiteral("urhdbf"));
    const QString ref = tree->path(QStringLiteral("refdbf"));
    const char* names[] = {"urhpar.dbf", "urhhal.dbf", "urhall.dbf", "urhfr.dbf", "urhtor.dbf"};
    for (qsizetype i = 0; i < 5 && i < files.size(); ++i)
        put(dir, QString::fromLatin1(names[i]), files[i]);
    if (files.size() > 5)
        put(ref, QStringLiteral("csatornanev.dbf"), files[5]);
    ui::message_recorder rec(ui::id_yes);
    shell::radiokornyezet env;
    env.set_default();
    env.start_dir = root;
    const int opened = oldreg::urh_dbf_open(dir, QStringLiteral("fz"), env);
    if (opened < 0) {
        for (const auto& m : rec.messages())
            refuse(v, m.text);
        if (rec.messages().isEmpty())
            refuse(v, QString());
    } else if (oldreg::urh_dbf_relation(QStringLiteral("fz"), QStringLiteral("ALL_EHSZA")) == 3101) {
        oldreg::work_area* all = oldreg::workspace::instance().find(QStringLiteral("fzall"));
        for (int steps = 0; all && !all->eof() && steps < 10000; ++steps) {
            oldreg::urhallomas a;
            (void)a.read_from_dbf(QStringLiteral("fzall"));  // a name: never a wrong type
            oldreg::urhallomasfreki f;
            (void)f.read_from_dbf(QStringLiteral("fzfr"), qint64(a.value(QStringLiteral("allomasid")).toDouble()));
            require(f.fr_darab == f.fr.size(), "a frequency count that differs from its list");
            all->skip();
        }
    }
    end_registry_input(*tree);
    return finish(v);
}

// The five floppy exchange files (upa, uen, ual, ufr, uto) read into an empty VHF/UHF set;
// what was stored is then written out again for every partner.
verdict run_floppy_dat(QByteArrayView input)
{
    verdict v;
    const QList<QByteArray> files = split_files(input);
    static const auto tree = lay_empty_set("floppy_dat", "dat", "urhdbf", false, true);
    const QString root = tree->root();
    const QString datdir = tree->path(QStringLiteral("dat"));
    const QString urhdir = tree->path(QStringLiteral("urhdbf"));
    const char* names[] = {"upa.dat", "uen.dat", "ual.dat", "ufr.dat", "uto.dat"};
    for (qsizetype i = 0; i < 5 && i < files.size(); ++i)
        put(datdir, QString::fromLatin1(names[i]), files[i]);
    ui::message_recorder rec(ui::id_yes);
    shell::radiokornyezet env;
    env.set_default();
    env.start_dir = root;
    shell::dolgozo worker;
    worker.jog = 63;
    const oldreg::floppy_import_result in = oldreg::floppy_import({datdir, urhdir, true}, env, worker);
    require(!oldreg::workspace::instance().is_open(QStringLiteral("uall")), "the import left its tables open");
    for (const auto& m : rec.messages())
        if (m.code == ui::msg_warning)
            refuse(v, m.text);
    if (in.committed) {
        require(oldreg::urh_dbf_open(urhdir, QStringLiteral("fz"), env) > 0, "the imported set does not open");
        QStringList partners;
        const oldreg::table_image& par = oldreg::workspace::instance().find(QStringLiteral("fzpar"))->image();
        for (int r = 0; r < par.row_count() && partners.size() < 3; ++r)
            partners.append(par.row(r)[par.field(QStringLiteral("pekod"))].toString());
        // The set stays open while it is exported: each export's opening then shares the
        // tables read here instead of reading them again.
        const QString out = QDir(root).filePath(QStringLiteral("out"));
        require(QDir().mkpath(out), "export directory not made");
        for (const QString& p : partners) {
            oldreg::floppy_export_request r;
            r.partner = p;
            r.datdir = out;
            r.urhdir = urhdir;
            r.subdirs = true;
            (void)oldreg::make_dat(r, env);  // its messages are the verdict's
            for (const QString& f : QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
                require(QFileInfo(QDir(out).filePath(f)).isDir() && !f.contains(QStringLiteral("..")), "an export name outside its directory:", f);
        }
        (void)oldreg::urh_dbf_close(QStringLiteral("fz"));  // answers 0 in every case
    }
    end_registry_input(*tree);
    return finish(v);
}

// Another program's five DBF tables laid out under their names and imported into an empty set
// by `run`; every warning the import gives is a refusal. The set must open again afterwards.
verdict run_table_import(QByteArrayView input, const pristine_tree& tree, const std::array<const char*, 5>& files,
                         const std::function<bool(const QString& in, const QString& set, const shell::radiokornyezet&,
                                                  const shell::dolgozo&)>& run,
                         const std::function<int(const QString& set, const shell::radiokornyezet&)>& reopen)
{
    verdict v;
    const QList<QByteArray> parts = split_files(input);
    const QString root = tree.root();
    const QString in = tree.path(QStringLiteral("in"));
    const QString set = tree.path(QStringLiteral("set"));
    for (qsizetype i = 0; i < 5 && i < parts.size(); ++i)
        put(in, QString::fromLatin1(files[size_t(i)]), parts[i]);
    ui::message_recorder rec(ui::id_yes);
    shell::radiokornyezet env;
    env.set_default();
    env.start_dir = root;
    shell::dolgozo worker;
    worker.jog = 63;
    const bool committed = run(in, set, env, worker);
    for (const auto& m : rec.messages())
        if (m.code == ui::msg_warning)
            refuse(v, m.text);
    require(!oldreg::workspace::instance().is_open(QStringLiteral("uall"))
                && !oldreg::workspace::instance().is_open(QStringLiteral("mikroall")),
            "the import left its tables open");
    if (committed)
        require(reopen(set, env) > 0, "the imported set does not open");
    end_registry_input(tree);
    return finish(v);
}

verdict run_msdos_import(QByteArrayView input)
{
    static const auto tree = lay_empty_set("msdos_import", "in", "set", false, true);
    return run_table_import(
        input, *tree, {"upa.dbf", "uen.dbf", "ual.dbf", "ufr.dbf", "uto.dbf"},
        [](const QString& in, const QString& set, const shell::radiokornyezet& env, const shell::dolgozo& worker) {
            return oldreg::urh_dbf_konvertalo({in, set}, env, worker).committed;
        },
        [](const QString& set, const shell::radiokornyezet& env) { return oldreg::urh_dbf_open(set, QStringLiteral("fz"), env); });
}

verdict run_mikro_import(QByteArrayView input)
{
    static const auto tree = lay_empty_set("mikro_import", "in", "set", true, true);
    return run_table_import(
        input, *tree, {"engfile.dbf", "halfile.dbf", "allfile.dbf", "antfile.dbf", "berfile.dbf"},
        [](const QString& in, const QString& set, const shell::radiokornyezet& env, const shell::dolgozo& worker) {
            oldreg::mikro_import_settings s;
            s.qordir = in;
            s.mikrodir = set;
            return oldreg::mikro_import(s, env, worker).committed;
        },
        [](const QString& set, const shell::radiokornyezet& env) { return oldreg::mikro_dbf_open(set, QStringLiteral("fz"), env); });
}

verdict run_terrain_table(QByteArrayView input)
{
    return run_terrain(input, "terrain_table", {{false, "dtmh.dbf"}, {false, "u0605.DBF"}, {false, "u0606.DBF"}});
}

// The start tile's height file is also the marker of the raw form.
verdict run_terrain_raw(QByteArrayView input)
{
    return run_terrain(input, "terrain_raw", {{true, "dtmh_qor.dbf"}, {false, "u0605.hdd"}, {false, "u0605.fed"}});
}

verdict run_setup(QByteArrayView input)
{
    verdict v;
    const QString start = fresh_dir("setup");
    put(start, QStringLiteral("tables.db"), input.toByteArray());
    shell::radiokornyezet env;
    env.start_dir = start;
    const QString answer = env.inic_load();
    if (answer != u"OK")
        refuse(v, env.last_open_error());
    require(!db::alias_registry::instance().is_open(QStringLiteral("env_radio")),
            "the setup table left open after a load");
    return finish(v);
}

// One exchange database for the whole run, emptied after each input: laying it down anew for
// every input would leave the fuzzer little time for the reader. Its writes need not outlive
// the process, so they skip the disk's flushes.
db::database scratch_exchange_db(const char* name)
{
    auto made = station::exchange::qev_create_spexch_dbc(fresh_dir(name));
    require(made.ok(), "the exchange database not made:", made.error());
    for (const char* pragma : {"PRAGMA synchronous = OFF", "PRAGMA journal_mode = MEMORY"})
        require(made->exec(QString::fromLatin1(pragma)).ok(), "the exchange database not set up:", QString::fromLatin1(pragma));
    return *made;
}

// The one exchange database of both exchange targets.
const db::database& shared_exchange_db()
{
    static const db::database exchange = scratch_exchange_db("exchange_db");
    return exchange;
}

// Every row goes, in one transaction; a refused file left none. Straight through the engine,
// one text for the count and one for the deletes: a statement of its own for each table
// would cost more than most inputs' reading.
void empty_exchange_db(const db::database& exchange, bool may_hold_rows)
{
    namespace x = station::exchange;
    static const auto texts = [] {
        QStringList counts, deletes;
        for (const db::table_def& t : x::exchange_catalogue().tables()) {
            counts << QStringLiteral("(SELECT count(*) FROM %1)").arg(db::quote_identifier(t.name));
            deletes << QStringLiteral("DELETE FROM %1;").arg(db::quote_identifier(t.name));
        }
        return std::pair{(QStringLiteral("SELECT ") + counts.join(u'+')).toUtf8(),
                         (QStringLiteral("BEGIN;") + deletes.join(QString()) + QStringLiteral("COMMIT;")).toUtf8()};
    }();
    sqlite3* h = exchange.handle();
    qint64 rows = -1;
    require(sqlite3_exec(
                h, texts.first.constData(),
                [](void* to, int, char** values, char**) {
                    *static_cast<qint64*>(to) = values[0] ? QByteArray(values[0]).toLongLong() : -1;
                    return 0;
                },
                &rows, nullptr) == SQLITE_OK,
            "the exchange database's rows not counted");
    require(may_hold_rows || rows == 0, "rows of a refused file in the exchange database");
    if (rows != 0)
        require(sqlite3_exec(h, texts.second.constData(), nullptr, nullptr, nullptr) == SQLITE_OK, "the exchange database not emptied");
}

// The exchange reader's log: every line it writes is a whole line.
class exchange_lines final : public station::exchange::exchange_log_sink {
public:
    void write(const QString& line) override
    {
        require(line.endsWith(QStringLiteral("\r\n")) && line.size() > 2, "an exchange log line that is no whole line:", line);
    }
    void count_warning() override {}
    void count_error() override {}
};

// An exchange file read into a new exchange database: read whole, or refused with its text
// and nothing of it in the tables.
verdict run_exchange(QByteArrayView input)
{
    namespace x = station::exchange;
    verdict v;
    const db::database& exchange = shared_exchange_db();
    static const QString dir = fresh_dir("exchange");
    const QString path = put(dir, QStringLiteral("csere.xml"), input.toByteArray());
    exchange_lines log;
    const x::exchange_read r = x::read_exchange_file(exchange, path, log);
    require(!exchange.in_transaction(), "the exchange database left inside a transaction");
    if (!r.ok)
        refuse(v, r.error);
    empty_exchange_db(exchange, r.ok);
    return finish(v);
}

// An exchange file through the whole import's mapping: read into the exchange database and
// mapped into a registry inside a transaction that is rolled back, so the registry is the
// same empty one for every input. A file the mapping refuses says why in a box.
verdict run_exchange_mapping(QByteArrayView input)
{
    namespace x = station::exchange;
    verdict v;
    const db::database& exchange = shared_exchange_db();
    static const QString dir = fresh_dir("exchange_mapping");
    static shell::radiokornyezet env = [] {
        shell::radiokornyezet e;
        e.set_default();
        const QString root = fresh_dir("mapping_registry") + u'/';
        e.qev_datadir = root + QStringLiteral("data/");
        e.qev_refdir = root + QStringLiteral("ref/");
        e.tmpdir = root + QStringLiteral("tmp/");
        e.start_dir = root;
        e.dbc_verzioszam_qev = shell::qev_program_version;
        for (const QString& d : {e.qev_datadir, e.qev_refdir, e.tmpdir})
            require(QDir().mkpath(d), "scratch directory not made");
        return e;
    }();
    // Closed while the application still stands: as a plain static its connection would
    // outlive the Qt SQL it belongs to.
    static station::registry_session* const session = [] {
        auto* made = new station::registry_session(QStringLiteral("xi_"));
        qAddPostRoutine([] {
            delete session;
            db::database::close_all();  // as the program's exit does
        });
        return made;
    }();
    station::registry_session& registry = *session;
    static const bool opened = registry.open(env);
    require(opened, "the scratch registry not opened");
    const QString path = put(dir, QStringLiteral("csere.xml"), input.toByteArray());
    exchange_lines log;
    const x::exchange_read r = x::read_exchange_file(exchange, path, log);
    if (!r.ok) {
        refuse(v, r.error);
    } else {
        QStringList said;
        ui::set_message_handler([&](const ui::message_request& m) {
            said.append(m.text);
            return ui::id_yes;
        });
        x::aimpant_table aimpant;
        x::import_mapping mapping(registry, exchange, log, aimpant, u'.', QDate(2026, 1, 1));
        require(registry.db().begin(), "the scratch registry's transaction not begun");
        require(exchange.begin(), "the exchange database's transaction not begun");
        const bool stored = mapping.xmldbc_to_mydbc();
        require(exchange.rollback(), "the exchange database's transaction not rolled back");
        require(registry.db().rollback(), "the scratch registry's transaction not rolled back");
        ui::set_message_handler([](const ui::message_request&) { return ui::id_yes; });
        if (!stored)
            refuse(v, said.isEmpty() ? QString() : said.last());
    }
    require(!exchange.in_transaction() && !registry.db().in_transaction(), "a transaction left open");
    empty_exchange_db(exchange, true);
    return finish(v);
}

// The postal import's log: the lines a refusal leaves there.
class postal_lines : public platform::xml::log_sink {
public:
    QStringList lines;
    void write(const QString& line) override
    {
        require(line.endsWith(QStringLiteral("\r\n")), "a postal import log line without its end:", line);
        lines.append(line);
    }
    void count_warning() override {}
    void count_error() override {}
};

// A postal XML document read under the shipped tag table and its handlers into one working
// copy of the postal template, inside a transaction that is rolled back: read to its end, or
// refused with its text in a box or the log and no row of it kept.
verdict run_postal_xml(QByteArrayView input)
{
    verdict v;
    static const QString dir = fresh_dir("postal_xml");
    // The templates are made once, and the working copy is opened once for the whole run (its
    // writes never reach the disk: each input's are rolled back); opening it for every input
    // would cost more than reading most inputs. It is closed while the application still
    // stands, as the program's exit closes its databases.
    struct templates {
        QString postal;
        QList<postal::qav_xml_tag_row> tags;
    };
    static const templates made = [] {
        shell::radiokornyezet e;
        e.set_default();
        const QString root = fresh_dir("postal_xml_template") + u'/';
        e.start_dir = root;
        e.qav_dir_ref = root + QStringLiteral("ref/");
        require(QDir().mkpath(e.qav_dir_ref), "scratch directory not made");
        templates t;
        t.postal = shell::dbc_template(postal::qav_family(), e);
        require(!t.postal.isEmpty(), "the postal template not made");
        const QString ref = postal::qav_xmlimpref_template(e);
        require(!ref.isEmpty(), "the import's reference database not made");
        postal::import::qav_xml_register_import_handlers(postal::qav_xml_handlers::instance());
        auto r = db::database::open(ref, db::database::mode::existing);
        require(r.ok(), "the import's reference database not opened");
        auto tags = postal::qav_xml_load_tags(*r, postal::qav_xml_handlers::instance());
        require(tags.ok(), "the shipped tag table not loaded:", tags.ok() ? QString() : tags.error());
        t.tags = *tags;
        return t;
    }();
    static const db::database* const working = [] {
        auto opened = db::database::open(made.postal, db::database::mode::existing);
        require(opened.ok(), "the postal template not opened:", opened.ok() ? QString() : opened.error());
        for (const char* pragma : {"PRAGMA synchronous = OFF", "PRAGMA journal_mode = MEMORY"})
            require(opened->exec(QString::fromLatin1(pragma)).ok(), "the working copy not set up:", QString::fromLatin1(pragma));
        // The tags a reading inside a transaction lifts (a table's only tag, on its own
        // autoincrement key) go once here: lifted and made again for every input, they would
        // change the engine's schema twice an input, which costs more than reading most inputs.
        // The reading finds rows by the key alike without them.
        for (const QString& table : opened->tables()) {
            const db::table_def* def = postal::qav_table_def(table);
            const db::field_def* key = def ? def->autoinc_field() : nullptr;
            if (!key || def->indexes.size() != 1
                || def->indexes.front().expression.trimmed().compare(key->name, Qt::CaseInsensitive) != 0
                || !opened->tags(def->name).contains(def->indexes.front().tag, Qt::CaseInsensitive))
                continue;
            const QString drop = QStringLiteral("DROP INDEX %1").arg(db::quote_identifier(db::index_name(def->name, def->indexes.front().tag)));
            require(opened->exec(drop).ok(), "the working copy's key tag not dropped:", drop);
        }
        // Every page of the copy read into the engine's cache now: a page an input reads first
        // would otherwise stay cached after it, which the fuzzer takes for a leak to look for
        // (running the input again and searching the whole heap).
        auto whole = opened->exec(QStringLiteral("PRAGMA integrity_check"));
        require(whole.ok() && whole->next() && whole->value(0).toString() == u"ok", "the working copy is not whole");
        auto* kept = new db::database(*opened);
        qAddPostRoutine([] {
            delete working;
            db::database::close_all();
        });
        return kept;
    }();
    const db::database& work = *working;
    const QList<postal::qav_xml_tag_row>& tags = made.tags;
    const QString path = put(dir, QStringLiteral("qax_qav_halozati_fuzz.xml"), input.toByteArray());
    postal_lines log;
    QStringList said;
    ui::set_message_handler([&](const ui::message_request& m) {
        said.append(m.text);
        return ui::id_yes;
    });
    postal::qav_xml_import_run run;
    run.db = &work;
    run.log = &log;
    run.tags = tags;
    require(work.begin(), "the working copy's transaction not begun");
    const bool read = postal::qav_xml_read_document(run, path);
    require(work.rollback(), "the working copy's transaction not rolled back");
    ui::set_message_handler([](const ui::message_request&) { return ui::id_yes; });
    require(read || run.ndb_messerror > 0, "a refused document not counted");
    if (run.ndb_messerror > 0)
        refuse(v, !said.isEmpty() ? said.last() : log.lines.isEmpty() ? QString() : log.lines.last());
    // One statement for every table: asked one by one, the counts would cost more than reading
    // most inputs.
    static const QString counts = []() -> QString {
        QStringList each;
        for (const char* table : {"ceg", "halozat", "cim", "idokoz", "telcsop", "hal_ugyfelszolgalat", "hal_allandohely", "hal_tampont",
                                  "hal_telepules"})
            each << QStringLiteral("(SELECT count(*) FROM %1)").arg(QLatin1String(table));
        return QStringLiteral("SELECT ") + each.join(u',');
    }();
    auto left = work.exec(counts);
    require(left.ok() && left->next(), "the working copy's rows not counted");
    for (int i = 0; i < 9; ++i)
        require(left->value(i).toInt() == 0, "rows of a rolled-back document in the working copy:", counts.section(u',', i, i));
    return finish(v);
}

// The tracking modem's serial input: the same bytes whole and in pieces of one to seven
// bytes give the same sentences and frames and keep the same rest, never more than the
// 32 bytes a line end or an end mark may still complete.
verdict run_tracking_stream(QByteArrayView input)
{
    const QByteArray bytes = input.toByteArray();
    siblings::tracking::stream_parser whole, pieces;
    const auto a = whole.feed(bytes);
    QList<siblings::tracking::received> b;
    qsizetype step = 1;
    for (qsizetype at = 0; at < bytes.size(); at += step, step = step % 7 + 1)
        b += pieces.feed(bytes.mid(at, step));
    require(a.size() == b.size(), "the pieces gave another number of items");
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QByteArray x = a[i].sentence ? a[i].sentence->text : a[i].frame->bytes;
        const QByteArray y = b[i].sentence ? b[i].sentence->text : b[i].frame->bytes;
        require(x == y && bool(a[i].sentence) == bool(b[i].sentence), "the pieces gave another item");
        if (a[i].sentence)
            require(std::isfinite(a[i].sentence->position.latitude) && std::isfinite(a[i].sentence->position.longitude),
                    "a position that is no number");
    }
    require(whole.pending() == pieces.pending(), "the pieces kept another rest");
    require(whole.pending().size() <= 32, "more than 32 bytes kept");
    verdict v;
    v.accepted = true;
    return v;
}

constexpr target all_targets[] = {
    {"dbf", run_dbf},
    {"memo", run_memo},
    {"container", run_container},
    {"msi", run_msi},
    {"text_pattern", run_text_pattern},
    {"terrain_table", run_terrain_table},
    {"terrain_raw", run_terrain_raw},
    {"setup", run_setup},
    {"exchange", run_exchange},
    {"exchange_mapping", run_exchange_mapping},
    {"postal_xml", run_postal_xml},
    {"dbf_journal", run_dbf_journal},
    {"dbf_edit", run_dbf_edit},
    {"oldreg_set", run_oldreg_set},
    {"floppy_dat", run_floppy_dat},
    {"msdos_import", run_msdos_import},
    {"mikro_import", run_mikro_import},
    {"map_layers", run_map_layers},
    {"tracking_stream", run_tracking_stream},
};

}  // namespace

std::span<const target> targets()
{
    return all_targets;
}

const target* find_target(const QString& name)
{
    for (const target& t : all_targets)
        if (name == QLatin1String(t.name))
            return &t;
    return nullptr;
}

QList<QByteArray> split_files(QByteArrayView input)
{
    const QByteArrayView sep(file_separator);
    QList<QByteArray> out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = input.indexOf(sep, from);
        if (at < 0)
            break;
        out.append(input.sliced(from, at - from).toByteArray());
        from = at + sep.size();
    }
    out.append(input.sliced(from).toByteArray());
    return out;
}

QByteArray join_files(const QList<QByteArray>& files)
{
    return files.join(QByteArrayView(file_separator));
}

void prepare()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "qaltin-fuzz";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    ui::set_message_handler([](const ui::message_request&) { return ui::id_yes; });
    ui::set_status_handler([](const QString&, int, bool) {});
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

}  // namespace qaltin::fuzz
