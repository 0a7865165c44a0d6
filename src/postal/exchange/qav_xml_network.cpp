#include "postal/exchange/qav_xml_network.h"

#include "postal/exchange/qav_xml_query.h"

#include "platform/db/statement_error.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <tuple>

namespace qaltin::postal {

namespace {

const QString crlf = QStringLiteral("\r\n");
// The mobile-post work table of category "1", still there when the notices are written.
const QString mobile_work_table = QStringLiteral("xe_hmobposlist");

// A row as a read hands it over: its values by position and the statement's column names,
// shared by every row of the statement; a field is found by its name.
class row_t {
public:
    explicit row_t(const db::row_view& row) : names_(row.names())
    {
        values_.reserve(row.count());
        for (int i = 0; i < row.count(); ++i)
            values_ << row.value(i);
    }
    // The field's value; an invalid one for a name the row lacks.
    QVariant value(const char* field) const
    {
        const QLatin1StringView name(field);
        for (qsizetype i = 0; i < names_.size(); ++i)
            if (names_.at(i) == name)
                return values_.at(i);
        return QVariant();
    }

private:
    QStringList names_;
    QVariantList values_;
};

QVariant row_value(const row_t& r, const char* field)
{
    return r.value(field);
}
QString row_text(const row_t& r, const char* field)
{
    return r.value(field).toString().trimmed();
}

qint64 number(const row_t& r, const char* field)
{
    return row_value(r, field).toLongLong();
}
QString flag(const row_t& r, const char* field)
{
    return xml_bool(row_value(r, field).toBool());
}
// An id in decimal digits; empty for a null.
QString id_text(const QVariant& v)
{
    return v.isNull() ? QString() : QString::number(v.toLongLong());
}
// A count; empty for a null or for -1 and below ("not given").
QString count_text(const QVariant& v)
{
    return v.isNull() || v.toLongLong() < 0 ? QString() : QString::number(v.toLongLong());
}
qav_coordinates coordinates_of(const row_t& r)
{
    return {int(number(r, "koordtip")), row_value(r, "eov_x").toDouble(), row_value(r, "eov_y").toDouble(), row_value(r, "wgs_lati").toDouble(),
            row_value(r, "wgs_longi").toDouble()};
}
void coordinates(qav_xml_run& run, const row_t& r)
{
    if (number(r, "koordtip") > 0)
        run.xml_get_koordinata(coordinates_of(r));
}
void leaf(qav_xml_run& run, const char* name, const QString& content)
{
    run.leaf(QLatin1StringView(name), content);
}

// Hands the rows of a statement to `on_row` one at a time, until it answers false; false when
// they cannot be read, the message given by `failure` from the reason. Only the row at hand is
// held, so a section of any size takes the same memory.
bool each_row(qav_xml_run& run, const db::database& db, const QString& sql, const QVariantList& binds,
              const std::function<bool(const row_t&)>& on_row, const std::function<QString(const QString&)>& failure)
{
    bool more = true;
    const outcome read = db.read(sql, binds, [&](const db::row_view& row) {
        if (more)
            more = on_row(row_t(row));
    });
    if (!read) {
        run.fail(failure(db::statement_error(db, sql, read.error())));
        return false;
    }
    return true;
}

// The rows of a table of the work file in its order; false (the run failed) when it cannot be read.
bool each_work_row(qav_xml_run& run, const db::database& work, const QString& table, const std::function<bool(const row_t&)>& on_row)
{
    return each_row(run, work, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(db::quote_identifier(table)), {}, on_row,
                    [&](const QString& why) { return QStringLiteral("A(z) %1 munkatábla nem olvasható: %2").arg(table, why); });
}

// The same by runs of consecutive rows with the same `key`: each run handed over whole.
bool each_work_run(qav_xml_run& run, const db::database& work, const QString& table, const char* key,
                   const std::function<bool(const QList<row_t>&)>& on_run)
{
    QList<row_t> pending;
    bool more = true;
    const bool read = each_work_row(run, work, table, [&](const row_t& r) {
        if (!pending.isEmpty() && number(pending.first(), key) != number(r, key)) {
            more = on_run(pending);
            pending.clear();
        }
        pending << r;
        return more;
    });
    if (read && more && !pending.isEmpty())
        on_run(pending);
    return read;
}

// A row the section passes over for an empty town or county, said in the log.
void passed_over(qav_xml_run& run, const QString& element_table, const row_t& r, const QString& lacks)
{
    run.left_out(QStringLiteral("A(z) %1 tábla %2 azonosítójú eleme nem kerül az xml-be, mert üres %3.")
                .arg(element_table, id_text(row_value(r, "recordid")), lacks));
}

enum class flush_rule { every_20, over_500 };

// The frame every section runs in: group tags, flushes, the closing or interruption line.
class section_frame {
public:
    section_frame(qav_xml_run& run, QString group, QString item, flush_rule rule, bool joined_count = false)
        : run_(run), group_(std::move(group)), item_(std::move(item)), rule_(rule), joined_(joined_count), base_(run.ntaglevel())
    {
        run_.group_open(group_);
        run_.write_block();
    }
    // One item (or area entry) written: counted, and the buffer written by the rule.
    void done()
    {
        ++count_;
        if (rule_ == flush_rule::every_20 ? count_ % 20 == 0 : run_.pending_bytes() > 500)
            run_.write_block();
    }
    // The group closed, the closing line logged; -1 (the group left open) when the run failed.
    int finish()
    {
        if (!run_.hiba()) {
            run_.group_close(group_);
            run_.write_block();
        }
        const QString indent(base_ * qav_xml_run::noffsetspacesize, u' ');
        if (run_.hiba()) {
            timed(indent + QStringLiteral("- hiba miatt <") + group_ + QStringLiteral("> komplex tag elemeinek kiírása megszakadt."));
            return -1;
        }
        timed(indent + QStringLiteral("- <") + group_ + QStringLiteral("> tagon belül ") + QString::number(count_)
              + (joined_ ? QString() : QStringLiteral(" ")) + QStringLiteral("db <") + item_ + QStringLiteral("> tag került kiírásra."));
        return count_;
    }

private:
    void timed(const QString& line)
    {
        if (run_.log_sink())
            run_.log_sink()->timed(line);
    }
    qav_xml_run& run_;
    QString group_;
    QString item_;
    flush_rule rule_;
    bool joined_;
    int base_;
    int count_ = 0;
};

// A section's frame opened with its first row, so that a work table that cannot be read
// writes nothing of its section.
class row_frame {
public:
    row_frame(qav_xml_run& run, QString group, QString item, flush_rule rule, bool joined_count = false)
        : run_(run), group_(std::move(group)), item_(std::move(item)), rule_(rule), joined_(joined_count)
    {
    }
    section_frame& operator()()
    {
        if (!frame_)
            frame_.emplace(run_, group_, item_, rule_, joined_);
        return *frame_;
    }
    // What section_frame::finish answers; -1 when the table could not be read at all.
    int finish(bool read) { return !read && !frame_ ? -1 : (*this)().finish(); }

private:
    qav_xml_run& run_;
    QString group_;
    QString item_;
    flush_rule rule_;
    bool joined_;
    std::optional<section_frame> frame_;
};

// The time block of an address in the wrapper: one element per day, named by the day's
// exchange name, holding its intervals as kezd/veg pairs. The intervals written; 0 when the
// address has none (no wrapper); -1 when the run failed.
int time_block(qav_xml_run& run, const qav_xml_sources& src, const QString& wrapper, qint64 id_cim)
{
    if (id_cim <= 0)
        return 0;
    // The periods as the edit windows list them (q_qav_nyitvatartas_fulllist), only the
    // fields written, on a statement kept for the run.
    struct period {
        QString day;  // the day's exchange name, trimmed
        QString code;
        int start_oo, start_pp, stop_oo, stop_pp;
    };
    QList<period> rows;
    // A field as QVariant::toInt gives it, a whole number read as it is.
    const auto whole = [](const db::row_view& q, int i) {
        const std::optional<qint64> v = q.integer(i);
        return v && *v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max() ? int(*v) : q.value(i).toInt();
    };
    const auto add = [&](const QString& day, QString code, const db::row_view& q) {
        rows.append({day.trimmed(), std::move(code), whole(q, 2), whole(q, 3), whole(q, 4), whole(q, 5)});
    };
    // With the day table at hand a period's day is looked up here; a period of a day the table
    // lacks is left out, as the join leaves it out.
    const auto day_of = [&](const db::row_view& q, QString& code) -> const QString* {
        // A code that is null matches no day, as in the join.
        const QVariant value = q.value(1);
        if (value.typeId() != QMetaType::QString || value.toString().isNull())
            return nullptr;
        code = value.toString();
        const auto day = src.day_names->constFind(code);
        return day != src.day_names->cend() ? &*day : nullptr;
    };
    const QString ordered = QStringLiteral(" ORDER BY i.kod_hetnap, i.start_oo, i.start_pp, i.idokozid");
    outcome read;
    if (src.day_names) {
        // The engine would sort each address's few periods in a table of its own: they are put
        // in the same order here when their keys are texts without surrogates and whole
        // numbers (where both orders are sure to agree); otherwise the engine orders them.
        struct keyed {
            qint64 start_oo, start_pp, id;
        };
        QList<keyed> keys;
        bool plain = true;
        read = src.postal.read(QStringLiteral("SELECT NULL, i.kod_hetnap, i.start_oo, i.start_pp, i.stop_oo, i.stop_pp, "
                                              "i.idokozid FROM idokoz i WHERE i.id_cim = ?"),
                               {int(id_cim)}, [&](const db::row_view& q) {
                                   QString code;
                                   const QString* day = plain ? day_of(q, code) : nullptr;
                                   if (!day)
                                       return;
                                   const std::optional<qint64> oo = q.integer(2), pp = q.integer(3), id = q.integer(6);
                                   plain = oo && pp && id && std::all_of(code.begin(), code.end(), [](QChar c) { return c.unicode() < 0xD800; });
                                   add(*day, std::move(code), q);
                                   keys.append({oo.value_or(0), pp.value_or(0), id.value_or(0)});
                               });
        if (read && plain && rows.size() > 1) {
            QList<qsizetype> order(rows.size());
            std::iota(order.begin(), order.end(), 0);
            std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
                if (const int c = rows[a].code.compare(rows[b].code); c != 0)
                    return c < 0;
                return std::tie(keys[a].start_oo, keys[a].start_pp, keys[a].id) < std::tie(keys[b].start_oo, keys[b].start_pp, keys[b].id);
            });
            QList<period> sorted;
            sorted.reserve(rows.size());
            for (qsizetype i : order)
                sorted.append(std::move(rows[i]));
            rows = std::move(sorted);
        } else if (read && !plain) {
            rows.clear();
            read = src.postal.read(QStringLiteral("SELECT NULL, i.kod_hetnap, i.start_oo, i.start_pp, i.stop_oo, i.stop_pp "
                                                  "FROM idokoz i WHERE i.id_cim = ?")
                                       + ordered,
                                   {int(id_cim)}, [&](const db::row_view& q) {
                                       QString code;
                                       if (const QString* day = day_of(q, code))
                                           add(*day, std::move(code), q);
                                   });
        }
    } else {
        read = src.postal.read(QStringLiteral("SELECT h.nap_xml, i.kod_hetnap, i.start_oo, i.start_pp, i.stop_oo, i.stop_pp "
                                              "FROM idokoz i JOIN hetnap h ON h.napkod = i.kod_hetnap WHERE i.id_cim = ?")
                                   + ordered,
                               {int(id_cim)}, [&](const db::row_view& q) { add(q.value(0).toString(), q.value(1).toString(), q); });
    }
    if (!read) {
        run.fail(QStringLiteral("Az idokoz tábla nem olvasható, a(z) %1 azonosítójú cím időszakai nem írhatók ki.").arg(id_cim));
        return -1;
    }
    const int n = int(rows.size());
    if (n < 1)
        return 0;
    // The day's name becomes an element's name as it stands: one that cannot be one would
    // leave a file no reader accepts.
    for (const period& r : rows)
        if (!qav_xml_element_name(r.day)) {
            run.fail(QStringLiteral("A hetnap tábla %1 kódú napjának xml neve ('%2') nem lehet xml elem neve, a kiírás megszakad.")
                         .arg(r.code, r.day));
            return -1;
        }
    run.item_open(wrapper);
    QString day;
    for (const period& r : rows) {
        if (r.day != day) {
            if (!day.isEmpty())
                run.item_close(day);
            day = r.day;
            run.item_open(day);
        }
        run.time_leaf(u"kezd", r.start_oo, r.start_pp);
        run.time_leaf(u"veg", r.stop_oo, r.stop_pp);
    }
    run.item_close(day);
    const bool written = run.write_block();
    run.item_close(wrapper);
    return written ? n : -1;
}

// A sub-query's rows (services, outlying areas) of the element `id`, read straight from the
// postal database on a statement kept for the whole run; nullopt when the run failed.
std::optional<QList<row_t>> sub_rows(qav_xml_run& run, const qav_xml_sources& src, const char* program, qint64 id, const QString& category)
{
    const auto select = qav_xml_query_select(QString::fromLatin1(program), {src.dbc_dir, src.tmp_dir, QString(), id, category, QString()});
    QList<row_t> rows;
    if (!select) {
        run.fail(QStringLiteral("Ismeretlen lekérdezés: ") + QString::fromLatin1(program));
        return std::nullopt;
    }
    const bool read = each_row(run, src.postal, select->sql, select->binds, [&](const row_t& r) { rows << r; return true; },
                               [&](const QString& why) {
                                   return QStringLiteral("A(z) %1 azonosítójú elem %2 sorai nem olvashatók: %3").arg(id).arg(program, why);
                               });
    if (!read)
        return std::nullopt;
    return rows;
}

// The section of elements at an address: one item per row that carries an element and whose
// `skip_field` is not empty; `write` gives the item's children and answers false when the
// run failed inside.
int point_section(qav_xml_run& run, const qav_xml_sources& src, const QString& work_table, const char* group, const char* item,
                  flush_rule rule, const char* skip_field, const QString& element_table, const QString& lacks,
                  const std::function<bool(const row_t&)>& write, const std::function<QString(const row_t&)>& leave_out = {})
{
    row_frame frame(run, QString::fromLatin1(group), QString::fromLatin1(item), rule);
    const bool read = each_work_row(run, src.work, work_table, [&](const row_t& r) {
        frame();
        if (run.hiba())
            return false;
        if (row_value(r, "recordid").isNull())
            return true;
        if (row_text(r, skip_field).isEmpty()) {
            if (!lacks.isEmpty())
                passed_over(run, element_table, r, lacks);
            return true;
        }
        if (leave_out) {
            const QString why = leave_out(r);
            if (run.hiba())
                return false;
            if (!why.isEmpty()) {
                run.left_out(why);
                return true;
            }
        }
        run.item_open(QString::fromLatin1(item));
        const bool ok = write(r);
        run.item_close(QString::fromLatin1(item));
        if (!ok)
            return false;
        run.mark_written(element_table, qint64(number(r, "recordid")));
        frame().done();
        return true;
    });
    return frame.finish(read);
}

const QString no_town = QStringLiteral("a település neve");
const QString no_county = QStringLiteral("a megye neve");

// Services of one kind of a permanent service point as one block.
void xml_write_szolgaltatas(qav_xml_run& run, const QList<row_t>& services, const QString& category, const QString& kind)
{
    const QString block = category == u"1" ? (kind == u"E" ? QStringLiteral("egyetemes") : QStringLiteral("egyeb_postai"))
                                           : (kind == u"H" ? QStringLiteral("helyettesito") : QStringLiteral("egyeb_postai"));
    const QString item = kind == u"M" ? QStringLiteral("egyeb_szolg") : QStringLiteral("szolgaltatas");
    run.item_open(block);
    for (const row_t& s : services)
        if (row_text(s, "kod_sztip") == kind)
            run.leaf(item, row_text(s, "szolgnev_x"));
    run.item_close(block);
    run.write_block();
}

bool service_blocks(qav_xml_run& run, const qav_xml_sources& src, qint64 point, const QString& category)
{
    const auto services = sub_rows(run, src, "q_qav_xml_hal_allandohely_szolg", point, category);
    if (!services)
        return false;
    const QStringList kinds = category == u"1" ? QStringList{QStringLiteral("E"), QStringLiteral("M")}
                                               : QStringList{QStringLiteral("H"), QStringLiteral("M")};
    for (const QString& kind : kinds)
        if (std::any_of(services->begin(), services->end(), [&](const row_t& s) { return row_text(s, "kod_sztip") == kind; }))
            xml_write_szolgaltatas(run, *services, category, kind);
    return !run.hiba();
}

int xml_write_ugyfelszolgalatok(qav_xml_run& run, const qav_xml_sources& src, const QString& table, const QString& category)
{
    const bool one = category == u"1";
    return point_section(run, src, table, "ugyfelszolgalatok", "ugyfelszolgalat", flush_rule::over_500, "varos",
                         QStringLiteral("hal_ugyfelszolgalat"), no_town, [&](const row_t& r) {
                             leaf(run, "irszam", row_text(r, "irszam"));
                             leaf(run, "telepulesnev", row_text(r, "varos"));
                             leaf(run, "cim", row_text(r, "uhsz"));
                             if (!one)
                                 coordinates(run, r);
                             leaf(run, "telefon", row_text(r, "telefon"));
                             leaf(run, "honlap", row_text(r, "honlap"));
                             leaf(run, "email", row_text(r, "email"));
                             leaf(run, "akadalymentesitett", flag(r, "akadmentes"));
                             if (category == u"3")
                                 for (const char* f : {"futar", "expressz", "ems", "egyeb"})
                                     leaf(run, f, flag(r, f));
                             if (time_block(run, src, QStringLiteral("nyitva"), number(r, "id_cim")) < 0)
                                 return false;
                             if (one)
                                 coordinates(run, r);
                             return true;
                         });
}

int xml_write_allandohelyek(qav_xml_run& run, const qav_xml_sources& src, const QString& table, const QString& category)
{
    const bool one = category == u"1";
    return point_section(run, src, table, "allando_helyek", "allando_hely", flush_rule::over_500, "varos",
                         QStringLiteral("hal_allandohely"), no_town, [&](const row_t& r) {
                             leaf(run, "posta_azon", id_text(row_value(r, "recordid")));
                             leaf(run, "neve", row_text(r, "hely_neve"));
                             leaf(run, "irszam", row_text(r, "irszam"));
                             leaf(run, "telepulesnev", row_text(r, "varos"));
                             leaf(run, "cim", row_text(r, "uhsz"));
                             if (!one)
                                 coordinates(run, r);
                             leaf(run, "telefon", row_text(r, "telefon"));
                             if (one)
                                 coordinates(run, r);
                             if (category == u"2") {
                                 leaf(run, "honlap", row_text(r, "honlap"));
                                 leaf(run, "email", row_text(r, "email"));
                             }
                             leaf(run, "akadalymentesitett", flag(r, "akadmentes"));
                             leaf(run, "felvetel", flag(r, "felvetel"));
                             leaf(run, "kezbesites", flag(r, "kezbesites"));
                             leaf(run, "postafiok", flag(r, "postafiok"));
                             if (time_block(run, src, QStringLiteral("nyitva"), number(r, "id_cim")) < 0)
                                 return false;
                             return service_blocks(run, src, number(r, "recordid"), category);
                         });
}

int xml_write_levelgyujtok(qav_xml_run& run, const qav_xml_sources& src, const QString& table, const QString& /*category*/)
{
    return point_section(run, src, table, "levelgyujtok", "levelgyujto", flush_rule::over_500, "varos",
                         QStringLiteral("hal_levelgyujto"), no_town, [&](const row_t& r) {
                             leaf(run, "levelgyujto_azon", id_text(row_value(r, "recordid")));
                             leaf(run, "posta_azon", id_text(row_value(r, "id_allando")));
                             leaf(run, "irszam", row_text(r, "irszam"));
                             leaf(run, "telepulesnev", row_text(r, "varos"));
                             leaf(run, "telepulesresz", row_text(r, "varosresz"));
                             leaf(run, "cim", row_text(r, "uhsz"));
                             coordinates(run, r);
                             leaf(run, "akadalymentesitett", flag(r, "akadmentes"));
                             return time_block(run, src, QStringLiteral("urites_ido"), number(r, "id_cim")) >= 0;
                         });
}

int xml_write_kozremukodok(qav_xml_run& run, const qav_xml_sources& src, const QString& table, const QString& category)
{
    return point_section(run, src, table, "kozremukodok", "kozremukodo", flush_rule::over_500, "varos",
                         QStringLiteral("hal_kozremukodo"), no_town, [&](const row_t& r) {
                             leaf(run, "kozremukodo_neve", row_text(r, "kmcegnev"));
                             leaf(run, "cim_irszam", row_text(r, "irszam"));
                             leaf(run, "cim_telepulesnev", row_text(r, "varos"));
                             leaf(run, "cim_telepulesresz", row_text(r, "varosresz"));
                             leaf(run, "cim_utca_hazszam", row_text(r, "uhsz"));
                             leaf(run, "adoszam", row_text(r, "kmadoszam"));
                             leaf(run, "cegvagynyilvszam", row_text(r, "kmcgjszam"));
                             if (category == u"1")
                                 leaf(run, "kozremukodo_tip", row_text(r, "kmtipus"));
                             coordinates(run, r);
                             leaf(run, "telefon", row_text(r, "telefon"));
                             leaf(run, "felvetel", flag(r, "felvetel"));
                             leaf(run, "gyujtes", flag(r, "gyujtes"));
                             leaf(run, "szallitas", flag(r, "szallitas"));
                             leaf(run, "feldolgozas", flag(r, "feldolgoza"));
                             leaf(run, "kezbesites", flag(r, "kezbesites"));
                             const auto services =
                                 sub_rows(run, src, "q_qav_xml_hal_kozremukodo_szolg", number(r, "recordid"), category);
                             if (!services)
                                 return false;
                             for (const row_t& s : *services)
                                 leaf(run, "szolg_tipus", row_text(s, "szolgnev_x"));
                             return true;
                         });
}

int xml_write_csomagautomatak(qav_xml_run& run, const qav_xml_sources& src, const QString& table, const QString& category)
{
    return point_section(run, src, table, "csomag_automatak", "csomag_automata", flush_rule::every_20, "varos",
                         QStringLiteral("hal_csomagautomata"), no_town, [&](const row_t& r) {
                             if (category == u"1")
                                 leaf(run, "csomagautomata_azon", id_text(row_value(r, "recordid")));
                             leaf(run, "irszam", row_text(r, "irszam"));
                             leaf(run, "telepulesnev", row_text(r, "varos"));
                             leaf(run, "telepulesresz", row_text(r, "varosresz"));
                             leaf(run, "cim", row_text(r, "uhsz"));
                             coordinates(run, r);
                             if (category == u"3")
                                 leaf(run, "akadalymentesitett", flag(r, "akadmentes"));
                             if (time_block(run, src, QStringLiteral("nyitva"), number(r, "id_cim")) < 0)
                                 return false;
                             if (category != u"3")
                                 leaf(run, "akadalymentesitett", flag(r, "akadmentes"));
                             return true;
                         });
}

int xml_write_feldolgozopontok(qav_xml_run& run, const qav_xml_sources& src, const QString& table, const QString& /*category*/)
{
    return point_section(run, src, table, "feldolgozo_pontok", "feldolgozo_pont", flush_rule::every_20, "varos",
                         QStringLiteral("hal_feldolgozopont"), no_town, [&](const row_t& r) {
                             leaf(run, "irszam", row_text(r, "irszam"));
                             leaf(run, "telepulesnev", row_text(r, "varos"));
                             leaf(run, "cim", row_text(r, "uhsz"));
                             return true;
                         });
}

// Service or served areas: one item per service, one entry per area row of it.
int xml_write_telepulesek(qav_xml_run& run, const qav_xml_sources& src, const QString& table, const QString& argument)
{
    const bool served = argument != u"1" && argument != u"2";
    const QString item = served ? QStringLiteral("ellatott_ter_szolgaltatas") : QStringLiteral("szolgaltatas");
    row_frame frame(run, served ? QStringLiteral("ellatott_teruletek") : QStringLiteral("szolgaltatas_teruletek"), item,
                    flush_rule::every_20);
    std::optional<qint64> service;
    const bool read = each_work_row(run, src.work, table, [&](const row_t& r) {
        frame();
        if (run.hiba())
            return false;
        const bool national = row_value(r, "orszagos").toBool();
        if (row_value(r, "recordid").isNull()
            || (!national && number(r, "id_irszam") <= 0 && number(r, "id_telcsop") <= 0 && number(r, "id_tampont") <= 0))
            return true;
        if (!service || *service != number(r, "id_szolgal")) {
            if (service)
                run.item_close(item);
            service = number(r, "id_szolgal");
            run.item_open(item);
            leaf(run, "szolgaltatas_tipus", row_text(r, "szolgnev_x"));
        }
        if (national) {
            leaf(run, "orszagos", xml_bool(true));
        } else if (number(r, "id_irszam") > 0) {
            run.item_open(QStringLiteral("telepules"));
            leaf(run, "nev", row_text(r, "varos"));
            leaf(run, "irsz", row_text(r, "irszam"));
            run.item_close(QStringLiteral("telepules"));
        } else if (number(r, "id_telcsop") > 0) {
            leaf(run, "telepules_csoport_azon", row_text(r, "telcsopnev"));
        } else {
            leaf(run, "tampont_azon", id_text(row_value(r, "id_tampont")));
        }
        frame().done();
        return true;
    });
    if (service && !run.hiba())
        run.item_close(item);
    return frame.finish(read);
}

// The settlements and outlying areas a support point serves, by postcode runs.
bool served_settlements(qav_xml_run& run, const qav_xml_sources& src, qint64 point)
{
    const auto rows = sub_rows(run, src, "q_qav_xml_hal_tampont_kulter", point, QString());
    if (!rows)
        return false;
    if (rows->isEmpty())
        return true;
    run.item_open(QStringLiteral("kiszolgalt_telepulesek"));
    for (qsizetype i = 0; i < rows->size();) {
        const QString code = row_text(rows->at(i), "irszam");
        run.item_open(QStringLiteral("kiszolgalt_telepules"));
        leaf(run, "kiszolg_irszam", code);
        leaf(run, "kiszolg_telepulesnev", row_text(rows->at(i), "varos"));
        run.item_open(QStringLiteral("kiszolgalt_kulteruletek"));
        for (; i < rows->size() && row_text(rows->at(i), "irszam") == code; ++i)
            leaf(run, "kiszolgalt_kulterulet", row_text(rows->at(i), "kulterulet"));
        run.item_close(QStringLiteral("kiszolgalt_kulteruletek"));
        run.item_close(QStringLiteral("kiszolgalt_telepules"));
    }
    run.item_close(QStringLiteral("kiszolgalt_telepulesek"));
    return true;
}

int xml_write_tampontok(qav_xml_run& run, const qav_xml_sources& src, const QString& table, const QString& /*category*/)
{
    return point_section(run, src, table, "tampontok", "tampont", flush_rule::over_500, "megyenev", QStringLiteral("hal_tampont"),
                         no_county, [&](const row_t& r) {
                             leaf(run, "tampont_azon", id_text(row_value(r, "recordid")));
                             leaf(run, "posta_azon", id_text(row_value(r, "id_allando")));
                             leaf(run, "jaratszam", row_text(r, "jaratszam"));
                             if (!served_settlements(run, src, number(r, "recordid")))
                                 return false;
                             leaf(run, "telepitesi_irszam", row_text(r, "irszam"));
                             leaf(run, "telepitesi_telepulesnev", row_text(r, "varos"));
                             if (!row_text(r, "uhsz").isEmpty())
                                 leaf(run, "telepitesi_cim", row_text(r, "uhsz"));
                             else
                                 leaf(run, "helyrajziszam", row_text(r, "hrsz"));
                             coordinates(run, r);
                             if (time_block(run, src, QStringLiteral("tartozkodasi_ido"), number(r, "id_cim")) < 0)
                                 return false;
                             leaf(run, "kiszolgalt_cimekszama", count_text(row_value(r, "kiszolgcim")));
                             return true;
                         });
}

// Mobile post: one item per route, one stop per row of its run of rows.
int xml_write_mobilpostak(qav_xml_run& run, const qav_xml_sources& src, const QString& table, const QString& /*category*/)
{
    row_frame frame(run, QStringLiteral("mobilpostak"), QStringLiteral("mobilposta"), flush_rule::over_500, true);
    // One route's rows (or the rows of no route) at a time.
    const bool read = each_work_run(run, src.work, table, "recordid", [&](const QList<row_t>& rows) {
        frame();
        for (qsizetype i = 0; i < rows.size() && !run.hiba();) {
            const row_t& first = rows.at(i);
            if (row_value(first, "recordid").isNull() || row_text(first, "megyenev").isEmpty()) {
                // A route without stops has one row without a stop; only a real stop is worth a line.
                if (!row_value(first, "recordid").isNull() && !row_value(first, "id_cim_tel").isNull())
                    passed_over(run, QStringLiteral("hal_mobilposta"), first, no_county);
                ++i;
                continue;
            }
            run.item_open(QStringLiteral("mobilposta"));
            leaf(run, "mobiljarat_azon", row_text(first, "jaratszam"));
            leaf(run, "posta_azon", id_text(row_value(first, "id_allando")));
            run.item_open(QStringLiteral("mobiljaratadatok"));
            bool ok = true;
            for (; ok && i < rows.size(); ++i) {
                const row_t& stop = rows.at(i);
                run.item_open(QStringLiteral("mobiljaratadat"));
                leaf(run, "irszam", row_text(stop, "irszam"));
                leaf(run, "telepulesnev", row_text(stop, "varos"));
                ok = time_block(run, src, QStringLiteral("telepules_ido"), number(stop, "id_cim_tel")) >= 0;
                if (ok && number(stop, "id_cim_tar") > 0) {
                    leaf(run, "tartozkodasi_cim", row_text(stop, "uhsz"));
                    coordinates(run, stop);
                    ok = time_block(run, src, QStringLiteral("tartozkodasi_ido"), number(stop, "id_cim_tar")) >= 0;
                }
                leaf(run, "felvetel", flag(stop, "felvetel"));
                run.item_close(QStringLiteral("mobiljaratadat"));
            }
            run.item_close(QStringLiteral("mobiljaratadatok"));
            run.item_close(QStringLiteral("mobilposta"));
            if (!ok)
                return false;
            frame().done();
        }
        return !run.hiba();
    });
    return frame.finish(read);
}

// The other address that stands in for closed elements, with its opening hours.
bool other_address(qav_xml_run& run, const qav_xml_sources& src, qint64 notice, qint64 cimid)
{
    std::optional<row_t> found;
    if (!each_row(
            run, src.postal,
            QStringLiteral("SELECT i.irszam AS irszam, i.varos AS varos, c.uhsz AS uhsz FROM cim c "
                           "LEFT JOIN irszam i ON i.irszamid = c.id_irszam WHERE c.cimid = ?"),
            {cimid},
            [&](const row_t& r) {
                found = r;
                return false;
            },
            [](const QString& why) -> QString { return QStringLiteral("A(z) cim tábla nem olvasható: ") + why; }))
        return false;
    if (!found) {
        run.log(QStringLiteral("A(z) %1 azonosítójú tájékoztatás helyettesítő címe (%2) nem található, nem kerül az xml-be.")
                    .arg(notice)
                    .arg(cimid));
        return true;
    }
    const row_t& a = *found;
    run.item_open(QStringLiteral("egyeb_helyettesito"));
    leaf(run, "ideiglenes_irszam", row_text(a, "irszam"));
    leaf(run, "ideiglenes_telepulesnev", row_text(a, "varos"));
    leaf(run, "ideiglenes_cim", row_text(a, "uhsz"));
    const bool ok = time_block(run, src, QStringLiteral("ideiglenes_nyitva"), cimid) >= 0;
    run.item_close(QStringLiteral("egyeb_helyettesito"));
    return ok;
}

// A link row of a notice.
struct notice_link {
    QString tipus;      // trimmed
    QVariant id_tipus;  // null when not given
    bool helysitett = false;
    bool helysito = false;
    qint64 id() const { return id_tipus.toLongLong(); }
};

// What the notices' section looks up for each notice, each table read once in the section
// when it is first wanted: the link rows of every notice (their table has no index by notice,
// so a read per notice would go through all of it), and the route number of each route of the
// mobile-post work table (which has no index either).
struct notice_lookups {
    const qav_xml_sources& src;
    std::optional<QHash<qint64, QList<notice_link>>> links;
    std::optional<QHash<qint64, QString>> routes;
};

// The route number of the first row of `route` in the mobile-post work table; nullopt when
// it has none, and the run failed when the table cannot be read.
std::optional<QString> route_number(qav_xml_run& run, notice_lookups& look, qint64 route)
{
    if (!look.routes) {
        QHash<qint64, QString> routes;
        const bool read = each_row(
            run, look.src.work,
            QStringLiteral("SELECT recordid, jaratszam FROM %1 WHERE recordid IS NOT NULL ORDER BY rowid").arg(db::quote_identifier(mobile_work_table)),
            {},
            [&](const row_t& r) {
                const qint64 id = number(r, "recordid");
                if (!routes.contains(id))
                    routes.insert(id, row_text(r, "jaratszam"));
                return true;
            },
            [](const QString& why) { return QStringLiteral("A(z) %1 munkatábla nem olvasható: %2").arg(mobile_work_table, why); });
        if (!read)
            return std::nullopt;
        look.routes = std::move(routes);
    }
    const auto at = look.routes->constFind(route);
    if (at == look.routes->cend())
        return std::nullopt;
    return *at;
}

// The id element of a notice's link row; false when the run failed.
bool link_element(qav_xml_run& run, notice_lookups& look, qint64 notice, const notice_link& link, bool substitute)
{
    const QString& type = link.tipus;
    const QString id = id_text(link.id_tipus);
    if (type == u"hal_allandohely") {
        leaf(run, "posta_azon", id);
    } else if (type == u"hal_tampont") {
        leaf(run, "tampont_azon", id);
    } else if (type == u"hal_levelgyujto") {
        leaf(run, "levelgyujto_azon", id);
    } else if (type == u"hal_csomagautomata") {
        leaf(run, "csomagautomata_azon", id);
    } else if (type == u"hal_mobilposta") {
        const auto route = route_number(run, look, link.id());
        if (run.hiba())
            return false;
        if (route)
            leaf(run, "mobiljarat_azon", *route);
        else
            run.log(QStringLiteral("A(z) %1 azonosítójú tájékoztatás %2 azonosítójú mobilposta járata nincs a kiírt járatok között, "
                                   "azonosítója nem kerül az xml-be.")
                        .arg(notice)
                        .arg(id));
    } else if (type == u"cim" && substitute) {
        return other_address(run, look.src, notice, link.id());
    }
    return true;
}

// The links of a notice in their stored order; nullopt (the run failed) when they cannot be read.
std::optional<QList<notice_link>> notice_links(qav_xml_run& run, notice_lookups& look, qint64 notice)
{
    if (!look.links) {
        QHash<qint64, QList<notice_link>> links;
        const bool read = each_row(
            run, look.src.postal,
            QStringLiteral("SELECT id_haltaj, tipus, id_tipus, helysitett, helysito FROM hal_tajekoztatas_helyettes "
                           "WHERE id_haltaj IS NOT NULL ORDER BY id_haltaj, helyettid"),
            {},
            [&](const row_t& r) {
                links[number(r, "id_haltaj")] << notice_link{row_text(r, "tipus"), row_value(r, "id_tipus"),
                                                             row_value(r, "helysitett").toBool(), row_value(r, "helysito").toBool()};
                return true;
            },
            [](const QString& why) -> QString { return QStringLiteral("A(z) hal_tajekoztatas_helyettes tábla nem olvasható: ") + why; });
        if (!read)
            return std::nullopt;
        look.links = std::move(links);
    }
    return look.links->value(notice);
}

// Why a notice cannot be written whole: a link of it names a service point, support point,
// letter box or parcel locker the document does not hold (left out before, or gone), whose id
// its import would not find. Empty when every such link names one written; the run failed
// when the links could not be read. (A route not written and an address not found lose only
// their own element, as the notice's writer says.)
QString notice_link_missing(qav_xml_run& run, notice_lookups& look, qint64 notice)
{
    const auto links = notice_links(run, look, notice);
    if (!links)
        return QString();
    static const QStringList points = {QStringLiteral("hal_allandohely"), QStringLiteral("hal_tampont"), QStringLiteral("hal_levelgyujto"),
                                       QStringLiteral("hal_csomagautomata")};
    for (const notice_link& l : *links) {
        const bool replaced = l.helysitett;
        const bool substitute = l.helysito && l.id() > 0;
        if (!replaced && !substitute)
            continue;
        const QString& type = l.tipus;
        const qint64 id = l.id();
        const QString role = substitute && !replaced ? QStringLiteral("helyettesítő") : QStringLiteral("helyettesített");
        const auto missing = [&](const QString& what) {
            return QStringLiteral("A(z) %1 azonosítójú tájékoztatás nem kerül az xml-be, mert %2 eleme (%3, %4) %5.")
                .arg(notice)
                .arg(role, type)
                .arg(id)
                .arg(what);
        };
        if (points.contains(type) && !run.was_written(type, id))
            return missing(QStringLiteral("nem került az xml-be"));
    }
    return QString();
}

// "yyyy-mm-ddThh:mm:ss" of a date and a stored time, the time given by `blank_time` when the
// stored one starts blank; empty without a date.
QString moment(const QVariant& date, const QString& time, const char* blank_time)
{
    const QString day = xml_date(date.toDate());
    if (day.isEmpty())
        return QString();
    return day + u'T' + (time.left(2).trimmed().isEmpty() ? QString::fromLatin1(blank_time) : time.trimmed());
}

int xml_write_tajekoztatasok(qav_xml_run& run, const qav_xml_sources& src, const QString& table, const QString& /*category*/)
{
    notice_lookups look{src, std::nullopt, std::nullopt};
    return point_section(run, src, table, "tajekoztatasok", "tajekoztatas", flush_rule::over_500, "tajmod",
                         QStringLiteral("hal_tajekoztatas"), QString(), [&](const row_t& r) {
                             const qint64 notice = number(r, "recordid");
                             const auto links = notice_links(run, look, notice);
                             if (!links)
                                 return false;
                             run.item_open(QStringLiteral("helyettesitett_elemek"));
                             bool ok = true;
                             for (const notice_link& l : *links)
                                 if (ok && l.helysitett)
                                     ok = link_element(run, look, notice, l, false);
                             run.item_close(QStringLiteral("helyettesitett_elemek"));
                             QList<notice_link> substitutes;
                             for (const notice_link& l : *links)
                                 if (l.helysito && l.id() > 0)
                                     substitutes << l;
                             if (ok && !substitutes.isEmpty()) {
                                 run.item_open(QStringLiteral("helyettesito_elem"));
                                 for (const notice_link& l : substitutes)
                                     if (ok)
                                         ok = link_element(run, look, notice, l, true);
                                 run.item_close(QStringLiteral("helyettesito_elem"));
                             }
                             if (!ok)
                                 return false;
                             leaf(run, "akadaly_tip", row_text(r, "akadalytip"));
                             leaf(run, "akadaly_oka", row_text(r, "akadalyoka"));
                             leaf(run, "szunet_kezd", moment(row_value(r, "datum_tol"), row_value(r, "ido_tol").toString(), "00:00:00"));
                             leaf(run, "kiterjedes", row_text(r, "kiterjedes"));
                             leaf(run, "szunet_vege", moment(row_value(r, "datum_ig"), row_value(r, "ido_ig").toString(), "23:59:59"));
                             leaf(run, "tajekoztat", row_text(r, "tajmod"));
                             return true;
                         },
                         [&](const row_t& r) { return notice_link_missing(run, look, qint64(number(r, "recordid"))); });
}

// The provider's settlement groups: one item per group, one `telepules` per town.
int xml_write_telepulescsoport(qav_xml_run& run, const qav_xml_sources& src, const QString& table, const QString& /*category*/)
{
    row_frame frame(run, QStringLiteral("telepules_csoportok"), QStringLiteral("telepules_csoport"), flush_rule::every_20);
    // One group's rows at a time.
    const bool read = each_work_run(run, src.work, table, "id_telcsop", [&](const QList<row_t>& rows) {
        frame();
        for (qsizetype i = 0; i < rows.size() && !run.hiba();) {
            const row_t& first = rows.at(i);
            if (row_value(first, "recordid").isNull() || row_text(first, "varos").isEmpty()) {
                if (!row_value(first, "recordid").isNull())
                    passed_over(run, QStringLiteral("telcsop_irszam"), first, no_town);
                ++i;
                continue;
            }
            const qint64 group = number(first, "id_telcsop");
            run.item_open(QStringLiteral("telepules_csoport"));
            run.append(QString(run.noffsetspace(), u' ') + QStringLiteral("<!-- TelepulesCsoportId= ") + QString::number(group)
                       + QStringLiteral(" -->") + crlf);
            leaf(run, "csoport_azon", row_text(first, "telcsopnev"));
            while (i < rows.size()) {
                const QString town = row_text(rows.at(i), "varos");
                run.item_open(QStringLiteral("telepules"));
                leaf(run, "nev", town);
                for (; i < rows.size() && row_text(rows.at(i), "varos") == town; ++i)
                    leaf(run, "irsz", row_text(rows.at(i), "irszam"));
                run.item_close(QStringLiteral("telepules"));
            }
            run.item_close(QStringLiteral("telepules_csoport"));
            frame().done();
        }
        return !run.hiba();
    });
    return frame.finish(read);
}

}  // namespace

bool qav_xml_element_name(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QChar first = name.front();
    if (!(first.isLetter() || first == u'_'))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'; });
}

namespace {

using section_writer = int (*)(qav_xml_run&, const qav_xml_sources&, const QString&, const QString&);
struct named_writer {
    const char* name;
    section_writer write;
};
const named_writer section_writers[] = {
    {"xml_write_ugyfelszolgalatok", xml_write_ugyfelszolgalatok}, {"xml_write_telepulesek", xml_write_telepulesek},
    {"xml_write_allandohelyek", xml_write_allandohelyek},         {"xml_write_tampontok", xml_write_tampontok},
    {"xml_write_mobilpostak", xml_write_mobilpostak},             {"xml_write_levelgyujtok", xml_write_levelgyujtok},
    {"xml_write_kozremukodok", xml_write_kozremukodok},           {"xml_write_csomagautomatak", xml_write_csomagautomatak},
    {"xml_write_tajekoztatasok", xml_write_tajekoztatasok},       {"xml_write_feldolgozopontok", xml_write_feldolgozopontok},
    {"xml_write_telepulescsoport", xml_write_telepulescsoport},
};

// The day table by day code, each code a text of one row; nothing when it cannot be read or a
// code stands in more than one row or is no text (the periods are then read joined with it).
std::optional<QHash<QString, QString>> day_names(const db::database& postal)
{
    QHash<QString, QString> days;
    bool plain = true;
    const outcome read = postal.read(QStringLiteral("SELECT napkod, nap_xml FROM hetnap"), {}, [&](const db::row_view& q) {
        const QVariant code = q.value(0);
        if (code.typeId() == QMetaType::QString && code.toString().isNull())
            return;  // a null code matches no period
        if (code.typeId() != QMetaType::QString || days.contains(code.toString()))
            plain = false;
        else
            days.insert(code.toString(), q.value(1).toString());
    });
    if (!read || !plain)
        return std::nullopt;
    return days;
}

}  // namespace

QStringList qav_xml_network_writer_names()
{
    QStringList names;
    for (const named_writer& w : section_writers)
        names << QString::fromLatin1(w.name);
    return names;
}

int qav_xml_write_section(qav_xml_run& run, const qav_xml_sources& src, const QString& writer, const QString& work_table,
                          const QString& argument)
{
    for (const named_writer& w : section_writers)
        if (writer == QLatin1String(w.name)) {
            // The section reads the postal database under one read lock, taken once instead of
            // at each of its thousands of look-ups, and sees its rows as they stood when it began.
            // A section only reads and never waits for the user, so nothing else runs meanwhile.
            db::transaction reading(src.postal);
            const auto days = day_names(src.postal);
            qav_xml_sources with_days = src;
            with_days.day_names = days ? &*days : nullptr;
            const int written = w.write(run, with_days, work_table, argument);
            if (reading.active())
                (void)reading.commit();  // nothing was written: a failed end loses nothing
            return written;
        }
    run.fail(QStringLiteral("Ismeretlen szakaszíró: ") + writer);
    return -1;
}

}  // namespace qaltin::postal
