/*
 * Fills one object's pair of profile tables and takes them away again with their drawings.
 * create_dtmprofilx() has to come first: it sets the connection both fillers write through, and a
 * filler called without that connection answers with its failure. One filler copies the profile
 * found in the work directory's dtmmetszeth and dtmmetszet, the other picks sections by direction
 * out of a pair of dBase files. Either writes heads and samples in one transaction, joined by
 * profilid. close_dtmprofilx() undoes it all and is also run by the destructor.
 */
#include "planning/coverage/dtmview_para.h"

#include "planning/coverage/input_para.h"
#include "planning/coverage/sections.h"

#include "geodesy/fedinfo.h"
#include "geodesy/terrain/dtmkezelo.h"
#include "geodesy/terrain/effective_height.h"
#include "geodesy/terrain/work_tables.h"
#include "platform/db/alias_registry.h"
#include "platform/db/statement_error.h"
#include "platform/dbf/reader.h"
#include "platform/message.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace qaltin::planning::coverage {

namespace terrain = geodesy::terrain;

namespace {

// The aliases are fixed while the table names carry the object's stem, so two objects never share
// a table but do compete for these two names: create_dtmprofilx() gives them to one object at a
// time.
const QString head_alias = QStringLiteral("dtmprofilh");
const QString sample_alias = QStringLiteral("dtmprofilt");

const db::catalogue& profile_catalogue()
{
    static const db::catalogue cat = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/dtmprofil.schema"));
    return cat;
}

// A copy of a catalogue layout under another table name. Creation and the inserts both take their
// definition from here, so the fields agree. `layout` must be a table of the catalogue, as the
// pointer is dereferenced untested.
db::table_def named(const char* layout, const QString& name)
{
    db::table_def t = *profile_catalogue().table(QLatin1String(layout));
    t.name = name;
    return t;
}

// Eight characters from the clock, unique within the program's run.
QString clock_stem()
{
    static qint64 last = 0;
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Two objects made within one millisecond, or after the clock was set back, would get the same
    // stem: with `last` at 1000 and the clock at 1000 or less, the stem is made from 1001.
    if (now <= last)
        now = last + 1;
    last = now;
    // The remainder keeps the number within eight base-36 digits and the zeros fill it up to
    // eight: 35 becomes "0000000z".
    return QString::number(now % 2821109907456LL, 36).rightJustified(8, u'0');  // 36^8
}

// The bulge of the drawing's earth, for k = 4/3.
double drawing_bulge(double d, double length) { return d * (length - d) / (4.0 / 3.0) / 12756000; }

// `why`: the database's words (or the failed read's), told on the next line when there are any.
void head_not_saved(const QString& why)
{
    ui::message(QStringLiteral("Sikertelen mentési kísérlet dtmprofilh területen!") + (why.isEmpty() ? QString() : u'\n' + why),
                ui::msg_info, QStringLiteral("Gond"));
}

// A profile head: every field blank but those given.
QVariantMap blank_head(const db::table_def& def, const QVariantMap& values)
{
    // The blanks go in first and the given values replace them by key, so that a field the caller
    // leaves out is stored as an empty text or a 0, not as null.
    QVariantMap row;
    for (const db::field_def& f : def.fields)
        row.insert(f.name, f.is_text() ? QVariant(QString()) : QVariant(0));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

}  // namespace

dtmview_para::dtmview_para() : dtmprofilx_sys3(clock_stem())
{
    // The printer list belongs to the drawing's form; the drawing takes the system's
    // default printer while this stays empty.
    Init();
}

// The tables and drawings of an object live no longer than the object.
dtmview_para::~dtmview_para() { (void)close_dtmprofilx(); }  // always true

// From here on oenv holds a value; work_dir() and make_kpvpmetszet() dereference it without a
// test.
void dtmview_para::Init() { oenv = planning_environment(); }

QString dtmview_para::work_dir() const { return oenv->dir_path(oenv->tmpdir); }

// True is also the answer when the aliases are taken: the user is told, but this call then makes
// no tables and sets no connection. False means that the tables could not be made.
bool dtmview_para::create_dtmprofilx()
{
    db::alias_registry& aliases = db::alias_registry::instance();
    // Tested before anything is created, so there is nothing to undo when another drawing holds
    // either name.
    if (aliases.is_open(head_alias) || aliases.is_open(sample_alias)) {
        ui::message(QStringLiteral("Valami még rajzol terepmetszetet! Először azt zárd le, ha újat szeretnél!"),
                    ui::msg_info, QStringLiteral("Torlódás"));
        return true;
    }
    auto db = terrain::open_directory_tables(work_dir());
    // `made` carries the first failure of the three steps (connection, head table, sample table),
    // so that one message below serves them all.
    outcome made = db ? terrain::recreate_table(*db, named("dtmprofilh", head_table_name())) : outcome::failure(db.error());
    if (made) {
        made = terrain::recreate_table(*db, named("dtmprofilt", sample_table_name()));
        if (!made)
            (void)db->drop_table(head_table_name());  // the half-made pair goes; the message says the drawing stops
    }
    if (!made) {
        ui::message(QStringLiteral("Sikertelen tmp adatbázis létrehozás miatt megállítom a rajzolást!") + u'\n' + made.error(),
                    ui::msg_warning, QStringLiteral("Gond"));
        return false;
    }
    // The connection and the ownership of the aliases are taken only once both tables stand:
    // close_dtmprofilx() acts on these two together.
    db_ = *db;
    aliases.open(head_alias);
    aliases.open(sample_alias);
    own_aliases_ = true;
    return true;
}

bool dtmview_para::close_dtmprofilx()
{
    // An object that took no aliases must not close those another object holds. The same test
    // makes a second call do nothing, so the destructor may follow an explicit close.
    if (!own_aliases_ || !db_)
        return true;
    // Cleaned because it is compared as text below: a trailing slash or a dot segment would make
    // equal directories look different.
    const QString work = QDir::cleanPath(work_dir());
    // The bitmaps' names are stored only in the head table, so they are read before it is dropped.
    // When the read fails the bitmaps stay, but the tables and aliases still go.
    auto bitmaps = db::read_all(*db_, QStringLiteral("SELECT bmpfilenev FROM %1").arg(db::quote_identifier(head_table_name())));
    if (bitmaps) {
        for (const QVariantList& r : *bitmaps) {
            const QString name = r[0].toString().trimmed();
            if (name.isEmpty())
                continue;
            // Only a drawing of the work directory is this object's to delete.
            const QFileInfo fi(QDir(work).filePath(QDir::fromNativeSeparators(name)));
            // The path is cleaned before the comparison, so a name such as "../a.bmp" counts as
            // lying in the parent directory and is left alone; so is an absolute path elsewhere or
            // a file in a subdirectory.
            if (fi.isFile() && QDir::cleanPath(fi.absolutePath()) == work)
                QFile::remove(fi.absoluteFilePath());
        }
    }
    (void)db_->drop_table(head_table_name());    // a work table that stays behind is laid down again by the next object
    (void)db_->drop_table(sample_table_name());  // under a name of its own: nothing depends on its going
    db::alias_registry::instance().close(head_alias);
    db::alias_registry::instance().close(sample_alias);
    own_aliases_ = false;
    db_.reset();
    return true;
}

// Answers 1 when the settings can be used, else the negative code of the first bad one;
// make_kpvpmetszet() goes by the sign alone.
int dtmview_para::ppc_adatellenorzes()
{
    struct check {
        bool bad;
        const char* text;
        int code;
    };
    // The order of the rows decides which problem is told when there are several. The limits
    // themselves pass: a step of 50 is accepted, 49.9 gives -14. A point is bad when either of its
    // coordinates is too small.
    const check checks[] = {
        {e_kpeovx < 1000 || e_kpeovy < 360000, "Helytelenül megadott kezdőpont koordináta!", -11},
        {e_vpeovx < 1000 || e_vpeovy < 360000, "Helytelenül megadott végpont koordináta!", -12},
        {e_frekvencia < 50, "Helytelenül megadott frekvencia!", -13},
        {e_lepeskoz < 50, "Helytelenül megadott lépésköz!", -14},
    };
    for (const check& c : checks)
        if (c.bad) {
            ui::message(QString::fromUtf8(c.text), ui::msg_info, QStringLiteral("Paraméter probléma"));
            return c.code;
        }
    return 1;
}

// Checks the settings, has the terrain reader make the profile, then copies it into this object's
// tables. The answer is the code of the step that failed (-11 to -14 from the check, the reader's
// own negative number, or profile_head_not_saved) or profile_made.
int dtmview_para::make_kpvpmetszet()
{
    if (const int checked = ppc_adatellenorzes(); checked < 0)
        return checked;
    terrain::dtmkezelo reader;
    // The reader gets the same directories as this object, so that it works in the tmpdir on which
    // create_dtmprofilx() opened the connection the copying reads through.
    reader.start_dir = oenv->start_dir;
    reader.tmpdir = oenv->tmpdir;
    reader.dtmdir = oenv->dtmdir;
    reader.refdir = oenv->refdir;
    ui::status(QStringLiteral("Terepmetszet generálása ..."), 0);
    const int read = reader.met_pont_pont({e_kpeovx, e_kpeovy, e_vpeovx, e_vpeovy, e_lepeskoz, 1});
    // Only the sign of the reader's answer is used; the profile itself is picked up from the
    // tables.
    if (read < 0)
        return read;
    const int copied = ppc_dtmmetszetx_fill_dtmprofilx();
    ui::clear_status();
    return copied;
}

// Copies the first profile head and all its samples from the work tables into this object's pair.
// It can be called only after create_dtmprofilx().
int dtmview_para::ppc_dtmmetszetx_fill_dtmprofilx()
{
    if (!db_)
        return profile_head_not_saved;
    const db::database& db = *db_;
    auto head = db::read_first(db, QStringLiteral("SELECT irany, tavolsag, dtmmethid FROM dtmmetszeth ORDER BY rowid LIMIT 1"));
    // The order matters: the first and last rows are taken below as the terrain at the start and
    // the end point.
    auto samples = db::read_all(db, QStringLiteral("SELECT tavolsag, tfmag, fedettseg, hun FROM dtmmetszet ORDER BY rowid"));
    // A failed read and an empty head table end the same way, but only the failed read has words
    // to show. An empty sample table is no failure: the head is then written with terrain heights
    // of 0.
    if (!head || !*head || !samples) {
        head_not_saved(!head ? head.error() : !samples ? samples.error() : QString());
        return profile_head_not_saved;
    }
    const QVariantList& h = **head;
    const double length = h[1].toDouble();
    const db::table_def hdef = named("dtmprofilh", head_table_name());
    const db::table_def sdef = named("dtmprofilt", sample_table_name());
    // Every return before the commit leaves the head and its samples uncommitted together.
    db::transaction tx(db);
    const QVariantMap values{{QStringLiteral("oknev"), QStringLiteral("Egyedi Kp<=>Vp")},
                             {QStringLiteral("kpallnev"), QStringLiteral("Kp.")},
                             {QStringLiteral("vpallnev"), QStringLiteral("Vp.")},
                             {QStringLiteral("okirany"), h[0]},
                             {QStringLiteral("oktav"), h[1]},
                             {QStringLiteral("kpeovx"), qRound64(e_kpeovx)},
                             {QStringLiteral("kpeovy"), qRound64(e_kpeovy)},
                             {QStringLiteral("kptfmag"), samples->isEmpty() ? 0 : samples->first()[1]},
                             {QStringLiteral("kphant"), e_kphant},
                             {QStringLiteral("vpeovx"), qRound64(e_vpeovx)},
                             {QStringLiteral("vpeovy"), qRound64(e_vpeovy)},
                             {QStringLiteral("vptfmag"), samples->isEmpty() ? 0 : samples->last()[1]},
                             {QStringLiteral("vphant"), e_vphant},
                             {QStringLiteral("freki"), e_frekvencia},
                             {QStringLiteral("lepeskoz"), qRound64(e_lepeskoz)},
                             {QStringLiteral("projektnev"), QStringLiteral("Egyedi metszet")},
                             {QStringLiteral("profilid"), h[2]}};
    // A transaction that did not start is turned into a failed insert, so one branch reports both.
    if (const auto in = tx.active() ? db.insert(hdef, blank_head(hdef, values)) : result<qint64>::failure(tx.error()); !in) {
        head_not_saved(in.error());
        return profile_head_not_saved;
    }
    for (const QVariantList& s : *samples) {
        // The bulge is worked out anew for the drawing: 0 at both ends and greatest halfway. For d
        // = 5000 of 10000 it is 5000 * 5000 / (4/3) / 12756000, about 1.47.
        const double d = s[0].toDouble();
        const int fed = s[2].toInt();
        if (const auto in = db.insert(sdef, {{QStringLiteral("profilid"), h[2]},
                              {QStringLiteral("tavolsag"), s[0]},
                              {QStringLiteral("tfmag"), s[1]},
                              {QStringLiteral("felmag"), drawing_bulge(d, length)},
                              {QStringLiteral("fed"), fed},
                              {QStringLiteral("fed_meter"), geodesy::fedinfo_to_fedmag(fed)},
                              {QStringLiteral("hun"), s[3]}});
            !in) {
            head_not_saved(in.error());
            return profile_head_not_saved;
        }
    }
    if (!tx.commit()) {
        head_not_saved(tx.error());
        return profile_head_not_saved;
    }
    return profile_made;
}

// Reads all samples into memory, finds where each section's run starts, then writes the sections
// whose direction fits the fb_ settings. False comes with a message already shown. True means the
// writing went through, even when no section fitted.
bool dtmview_para::fbmeh_to_dtmprofilx()
{
    const auto not_opened = [](const QString& why) {
        ui::message(QStringLiteral("Sikertelen metszetx tábla nyitás!\r\n") + why, ui::msg_info, QStringLiteral("Gond"));
        return false;
    };
    if (!db_)
        return not_opened(QStringLiteral("A metszet táblái nincsenek megnyitva."));
    // The sample file's name is the head file's without its last letter ("a.meh" gives "a.me"), so
    // a name needs at least two characters.
    if (fb_filename.size() < 2)
        return not_opened(QStringLiteral("A számítás file neve nincs megadva."));
    auto heads = dbf::reader::open(fb_filename);
    if (!heads)
        return not_opened(heads.error());
    auto samples = dbf::reader::open(fb_filename.chopped(1));
    if (!samples)
        return not_opened(samples.error());
    // The place of a field by name in any letter case, or -1. The places serve as indexes into
    // each record's values, so a -1 must be caught before the first record is read.
    const auto column = [](const dbf::reader& r, const char* name) {
        for (qsizetype i = 0; i < r.fields().size(); ++i)
            if (r.fields()[i].def.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    struct head_columns {
        int kod, kpnev, vpnev, okirany, oktav, kpeovx, kpeovy, aantmag, vantmag, freki;
    };
    const dbf::reader& hr = **heads;
    const dbf::reader& sr = **samples;
    // Filled by position: the order here must follow the members of head_columns.
    const head_columns hc{column(hr, "kod"),    column(hr, "kpnev"),  column(hr, "vpnev"),   column(hr, "okirany"),
                          column(hr, "oktav"),  column(hr, "kpeovx"), column(hr, "kpeovy"),  column(hr, "aantmag"),
                          column(hr, "vantmag"), column(hr, "freki")};
    const int s_kod = column(sr, "kod"), s_tav = column(sr, "tav"), s_tfmag = column(sr, "tfmag"),
              s_felmag = column(sr, "felmag"), s_fed = column(sr, "fed");
    // The smallest place is negative as soon as one field is not there, so one comparison covers
    // all ten.
    if (std::min({hc.kod, hc.kpnev, hc.vpnev, hc.okirany, hc.oktav, hc.kpeovx, hc.kpeovy, hc.aantmag, hc.vantmag, hc.freki}) < 0)
        return not_opened(QStringLiteral("A(z) %1 file-ból hiányzik a számítás egy mezője.").arg(fb_filename));
    if (std::min({s_kod, s_tav, s_tfmag, s_felmag, s_fed}) < 0)
        return not_opened(QStringLiteral("A(z) %1 file-ból hiányzik a számítás egy mezője.").arg(fb_filename.chopped(1)));

    // The samples of each section: where its run begins in the sample file.
    QList<dbf::record> rows;
    // Holds places in `rows`, not record numbers of the file. Kept rows with the kods 1, 1, 2, 2,
    // 2 give 1 -> 0 and 2 -> 2.
    QHash<QString, qsizetype> first_of;
    for (quint32 i = 0; i < sr.record_count(); ++i) {
        auto r = sr.read(i);
        if (!r)
            return not_opened(r.error());
        // Skipped before the place is noted, so deleted records do not shift the runs.
        if (r->deleted)
            continue;
        const QString kod = r->values[s_kod].toString();
        if (!first_of.contains(kod))
            first_of.insert(kod, rows.size());
        rows.append(*r);
    }

    const db::database& db = *db_;
    const db::table_def hdef = named("dtmprofilh", head_table_name());
    const db::table_def sdef = named("dtmprofilt", sample_table_name());
    // One transaction spans all the sections: a failure at the last one leaves none of them
    // committed.
    db::transaction tx(db);
    const double step = fb_lepeskoz;
    for (quint32 i = 0; i < hr.record_count(); ++i) {
        auto h = hr.read(i);
        if (!h)
            return not_opened(h.error());
        if (h->deleted)
            continue;
        const QVariantList& v = h->values;
        const double okirany = v[hc.okirany].toDouble();
        // Both limits belong to the range.
        const bool in_range = okirany >= fb_iranystart && okirany <= fb_iranystop;
        // Directions are multiples of fb_iranykoz counted from 0, not from fb_iranystart: with a
        // start of 5 and a spacing of 10, direction 5 is left out and 10 is drawn. std::remainder
        // goes to the nearest multiple, so 29.9999999 still counts as 30. A spacing of 0 selects
        // nothing.
        const bool on_step = fb_iranykoz > 0 && std::fabs(std::remainder(okirany, fb_iranykoz)) < 1e-6;
        const QString kod = v[hc.kod].toString();
        // A section without samples is skipped here, which is why rows[begin] and rows[end - 1]
        // exist below.
        if (!in_range || !on_step || !first_of.contains(kod))
            continue;
        qsizetype end = first_of.value(kod);
        // The run ends at the first different kod, so the samples of a section have to stand
        // together in the file.
        while (end < rows.size() && rows[end].values[s_kod].toString() == kod)
            ++end;
        const qsizetype begin = first_of.value(kod);
        const QString kpnev = v[hc.kpnev].toString().trimmed();
        const double length = v[hc.oktav].toDouble();
        const qint64 profilid = kod.trimmed().toLongLong();
        // The end heights come from the first and last rows of the whole run, whether or not those
        // rows fall on the step and are written as samples.
        const QVariantMap values{
            {QStringLiteral("oknev"), QString(kpnev + QStringLiteral(" metszete ") + terrain::whole_number_text(okirany, 3)
                                              + QStringLiteral("°-os irányba."))},
            {QStringLiteral("kpallnev"), kpnev},
            {QStringLiteral("vpallnev"), v[hc.vpnev].toString().trimmed()},
            {QStringLiteral("okirany"), okirany},
            {QStringLiteral("oktav"), qRound64(length)},
            {QStringLiteral("kpeovx"), qRound64(v[hc.kpeovx].toDouble())},
            {QStringLiteral("kpeovy"), qRound64(v[hc.kpeovy].toDouble())},
            {QStringLiteral("kptfmag"), qRound64(rows[begin].values[s_tfmag].toDouble())},
            {QStringLiteral("kphant"), v[hc.aantmag]},
            {QStringLiteral("vptfmag"), qRound64(rows[end - 1].values[s_tfmag].toDouble())},
            {QStringLiteral("vphant"), v[hc.vantmag]},
            {QStringLiteral("freki"), v[hc.freki]},
            {QStringLiteral("lepeskoz"), qRound64(step)},
            {QStringLiteral("projektnev"), QString(kpnev + QStringLiteral(" terepmetszetei"))},
            {QStringLiteral("profilid"), profilid}};
        if (const auto in = tx.active() ? db.insert(hdef, blank_head(hdef, values)) : result<qint64>::failure(tx.error()); !in) {
            head_not_saved(in.error());
            return false;
        }
        for (qsizetype k = begin; k < end; ++k) {
            const QVariantList& s = rows[k].values;
            const double tav = s[s_tav].toDouble();
            // Only samples on whole multiples of the step are kept: with 200, distance 400 stays
            // and 450 goes. A step of 0 or less writes the heads without samples.
            if (!(step > 0) || std::fabs(std::remainder(tav, step)) > 1e-6)
                continue;
            // A height of 0 or less is stored as 0 and no bulge is taken off it; 180 with a felmag
            // of 3.4 becomes 177.
            const double tfmag = s[s_tfmag].toDouble();
            const int fed = s[s_fed].toInt();
            // The section's own bulge comes off its terrain, whatever its earth-radius factor.
            if (const auto in = db.insert(sdef, {{QStringLiteral("profilid"), profilid},
                                  {QStringLiteral("tavolsag"), qRound64(tav)},
                                  {QStringLiteral("felmag"), drawing_bulge(tav, length)},
                                  {QStringLiteral("tfmag"), tfmag > 0 ? qRound64(tfmag - s[s_felmag].toDouble()) : 0},
                                  {QStringLiteral("fed"), fed},
                                  {QStringLiteral("fed_meter"), geodesy::fedinfo_to_fedmag(fed)},
                                  {QStringLiteral("hun"), true}});
                !in) {
                head_not_saved(in.error());
                return false;
            }
        }
    }
    // The transaction is tested again because the test beside the head insert is not reached when
    // no section fits.
    if (!tx.active() || !tx.commit()) {
        head_not_saved(tx.error());
        return false;
    }
    return true;
}

}  // namespace qaltin::planning::coverage
