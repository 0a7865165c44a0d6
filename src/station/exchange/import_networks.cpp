// The import's driver and its networks, owners and operators of the older files, stations
// and effective heights; the reading and writing helpers every part of the mapping uses.

#include "station/exchange/import_mapping.h"
#include "station/exchange/xml_writer_rows.h"

#include "geodesy/foldrajzipont.h"

#include "platform/db/engine_text.h"
#include "platform/db/field_rules.h"
#include "platform/message.h"
#include "platform/text/number_check.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <limits>
#include <tuple>

namespace qaltin::station::exchange {

using writer_rows::key;
using writer_rows::txt;

namespace {

const QString crlf = QStringLiteral("\r\n");

QString now() { return QTime::currentTime().toString(QStringLiteral("hh:mm:ss")); }

// Month and day as mmdd of a yyyy-mm-dd text.
QString mmdd(const QString& date)
{
    const QString t = date.trimmed();
    return t.isEmpty() ? QString() : t.mid(5, 2) + t.right(2);
}

// The place of a field in its table's order; -1 when the table has no such field.
qsizetype place(const db::table_def& def, const char* name)
{
    const db::field_def* f = def.field(QLatin1String(name));
    return f ? f - def.fields.constData() : -1;
}

// The sub-services of a category "F" document that the registry keeps under another code.
QString remapped_subservice(const QString& code)
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("522"), QStringLiteral("521")}, {QStringLiteral("532"), QStringLiteral("531")},
        {QStringLiteral("720"), QStringLiteral("529")}, {QStringLiteral("804"), QStringLiteral("803")},
        {QStringLiteral("814"), QStringLiteral("813")}, {QStringLiteral("824"), QStringLiteral("823")},
        {QStringLiteral("844"), QStringLiteral("843")}, {QStringLiteral("854"), QStringLiteral("853")},
        {QStringLiteral("864"), QStringLiteral("863")}, {QStringLiteral("872"), QStringLiteral("871")}};
    return map.value(code.trimmed(), code);
}

}  // namespace

// ---- reading and writing

import_mapping::import_mapping(const registry_session& registry, const db::database& exchange, exchange_log_sink& log,
                               aimpant_table& aimpant, QChar decimal_mark, QDate today)
    : registry_(registry), exchange_(exchange), log_(log), aimpant_(aimpant), mark_(decimal_mark), today_(today),
      recorded_(today, QTime(0, 0))
{
}

double import_mapping::n(const exchange_row& r, const char* f) const
{
    const QString t = txt(r, f);
    // Most leaves are empty or whole numbers of plain digits, which every reading of a number
    // takes alike: they are read here in one pass (no value comes to 0, as below).
    if (t.isEmpty())
        return 0;
    if (t.size() <= 15) {
        qint64 digits = 0;
        bool plain = true;
        for (const QChar c : t) {
            if (c < u'0' || c > u'9') {
                plain = false;
                break;
            }
            digits = digits * 10 + (c.unicode() - u'0');
        }
        if (plain) {
            note_number(f, t, double(digits));
            return double(digits);
        }
    }
    // Either mark passes here: which one the file meant is the option's and its question's.
    if (!t.trimmed().isEmpty() && !text::is_number(t, u',')) {
        stop(QStringLiteral("A(z) %1 elem értéke („%2”) nem szám, a nyilvántartásba nem írható.")
                 .arg(QString::fromLatin1(f).toUpper(), t.trimmed().left(40)));
        return 0;
    }
    const double v = text::numeric_value(t, mark_);
    note_number(f, t, v);
    return v;
}

void import_mapping::note_number(const char* leaf, const QString& text, double value) const
{
    read_number& r = recent_numbers_[size_t(next_number_)];
    r.leaf = leaf;
    r.text = text;
    r.value = value;
    next_number_ = (next_number_ + 1) % numbers_kept;
}

qint64 import_mapping::whole(const exchange_row& r, const char* f, const char* field, double scale, bool round) const
{
    const double v = n(r, f) * scale;
    if (const auto w = round ? text::rounded_integer(v) : text::truncated_integer(v))
        return *w;
    stop(QStringLiteral("A(z) %1 elem értéke („%2”) nem fér el a nyilvántartás %3 mezőjében.")
             .arg(QString::fromLatin1(f).toUpper(), txt(r, f).trimmed().left(40), QLatin1String(field)));
    return 0;
}

QVariant import_mapping::date(const exchange_row& r, const char* f) const
{
    const QString t = txt(r, f).trimmed().left(10);
    // The plain form of ten digits and dashes is read by hand; the general reading of a
    // format costs more than the rest of the row.
    if (t.isEmpty())
        return QVariant();
    if (t.size() == 10 && t[4] == u'-' && t[7] == u'-') {
        int parts[3] = {0, 0, 0};
        bool digits = true;
        for (const auto& [from, to, part] : {std::tuple{0, 4, 0}, std::tuple{5, 7, 1}, std::tuple{8, 10, 2}})
            for (int i = from; i < to && digits; ++i) {
                digits = t[i] >= u'0' && t[i] <= u'9';
                parts[part] = parts[part] * 10 + (t[i].unicode() - u'0');
            }
        if (digits) {
            const QDate d(parts[0], parts[1], parts[2]);
            return d.isValid() ? QVariant(d) : QVariant();
        }
    }
    const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? QVariant(d) : QVariant();
}

QString import_mapping::not_written(const QString& table, const QString& why)
{
    return QStringLiteral("A(z) %1 tábla nem írható: %2").arg(table, why);
}

void import_mapping::stop(const QString& why) const
{
    // A row given before and refused is told instead: the mapping stopped there. No write
    // goes on while the message waits for its answer.
    if (stopped() || !writes_stand())
        return;
    stopped_ = db::with_engine_cause(why);
    log_.timed(QStringLiteral("- ") + stopped_);
    ui::message(stopped_ + crlf + msg_stop_import, ui::msg_warning, QStringLiteral("Hiba"));
}

template <class T>
T import_mapping::read(result<T>&& r) const
{
    if (r)
        return std::move(*r);
    stop(r.error());
    return T();
}

result<QList<QVariantMap>> import_mapping::rows_of(const db::database& db, const QString& table, const QString& sql,
                                                   const QVariantList& binds) const
{
    QList<QVariantMap> out;
    // Each row is a copy of a map that holds the field names, filled in the map's own order;
    // the map and the order are made once for the statement's columns, not once for each read.
    // A name given twice takes the value of its last column.
    const layout* shape = nullptr;
    const outcome done = db.read(sql, binds, [&](const db::row_view& q) {
        if (!shape) {
            layout& known = layouts_[sql];
            if (known.names != q.names() || known.in_order.empty()) {
                known = layout{q.names(), {}, {}};
                QHash<QString, int> column;
                for (int i = 0; i < q.count(); ++i) {
                    known.blank.insert(q.name(i), QVariant());
                    column.insert(q.name(i), i);
                }
                known.in_order.reserve(known.blank.size());
                for (auto it = known.blank.cbegin(); it != known.blank.cend(); ++it)
                    known.in_order.push_back(column.value(it.key()));
            }
            shape = &known;
        }
        QVariantMap m = shape->blank;
        auto pos = shape->in_order.cbegin();
        for (auto it = m.begin(); it != m.end(); ++it, ++pos)
            it.value() = q.value(*pos);
        out.append(std::move(m));
    });
    if (!done)
        return result<QList<QVariantMap>>::failure(writer_rows::read_failed(table, done.error()));
    return out;
}

QList<exchange_row> import_mapping::ex_rows(const QString& table, const QString& sql, const QVariantList& binds) const
{
    if (stopped())
        return {};
    // A read of the network's rows ahead answers it as the database would: the tables it reads
    // are not changed by the mapping.
    if (network_read_ahead_ && !network_.answers.isEmpty())
        if (const auto it = network_.answers.constFind(answer_key(sql, binds)); it != network_.answers.cend())
            return *it;
    return read(writer_rows::records(exchange_, table, sql, binds));
}

exchange_row import_mapping::ex_row(const QString& table, const QString& sql, const QVariantList& binds) const
{
    return ex_rows(table, sql, binds).value(0);
}

QVariantMap import_mapping::reg_row(const QString& table, const QString& sql, const QVariantList& binds) const
{
    return reg_rows(table, sql, binds).value(0);
}

QList<QVariantMap> import_mapping::reg_rows(const QString& table, const QString& sql, const QVariantList& binds) const
{
    return stopped() || !writes_stand() ? QList<QVariantMap>() : read(rows_of(registry_.db(), table, sql, binds));
}

const QVariantMap& import_mapping::blank(const QString& table)
{
    auto it = blanks_.find(table);
    if (it == blanks_.end())
        it = blanks_.insert(table, registry_.blank(table));
    return *it;
}

void import_mapping::failed(const QString& what, const QString& reason, const QString& second) const
{
    // As stop(): a refused row given before is told in its place.
    if (writes_stand())
        tell_failure(what, reason, second);
}

void import_mapping::tell_failure(const QString& what, const QString& reason, const QString& second) const
{
    if (!reason.isEmpty())
        log_.timed(QStringLiteral("- ") + db::with_engine_cause(what + QLatin1Char(' ') + reason));
    const QString cause = db::engine_cause(reason);
    ui::message((cause.isEmpty() ? QString() : cause + crlf) + what + crlf + second, ui::msg_warning, QStringLiteral("Hiba"));
}

namespace {

// The tables whose rows belong to the station being mapped.
bool of_station(const QString& table)
{
    static const QSet<QString> tables = {QStringLiteral("site"),       QStringLiteral("siteheff"),
                                         QStringLiteral("cella"),      QStringLiteral("frekvencia"),
                                         QStringLiteral("frekvencia_bc"), QStringLiteral("frekkoord"),
                                         QStringLiteral("sitekapcsolat")};
    return tables.contains(table);
}

// Whether a text of the field may be cut to its width. Codes that identify a record or name an
// entry of a code list may not: one cut would name another record or no entry at all, so a
// code too long still fails its file.
bool may_cut(const db::field_def& f)
{
    static const QSet<QString> codes = {
        QStringLiteral("partnerkod"), QStringLiteral("qorpkod"),     QStringLiteral("halozatkod"), QStringLiteral("okiratszam"),
        QStringLiteral("allomaskod"), QStringLiteral("szolgalat"),   QStringLiteral("alszolgalat"), QStringLiteral("okirattipus"),
        QStringLiteral("haldijkat"),  QStringLiteral("alldijkat"),   QStringLiteral("berdijkat"),  QStringLiteral("felh_tip"),
        QStringLiteral("osztaly"),    QStringLiteral("szolgjelleg"), QStringLiteral("felhkateg"),  QStringLiteral("sitelocation"),
        QStringLiteral("frektipus"),  QStringLiteral("polar"),       QStringLiteral("antjellege"), QStringLiteral("iranyitott"),
        QStringLiteral("uzemidotol"), QStringLiteral("uzemidoig"),   QStringLiteral("analog"),     QStringLiteral("vezcsat"),
        QStringLiteral("hivomutip"),  QStringLiteral("txadasmod"),   QStringLiteral("txteljtipus")};
    return f.type == db::field_type::character && !codes.contains(f.name) && !f.name.endsWith(QLatin1String("orszag"));
}

bool numeric(const db::field_def& f)
{
    return f.type == db::field_type::numeric || f.type == db::field_type::floating || f.type == db::field_type::integer;
}

// Whether a value written by the engine would be a number of the given value.
std::optional<double> number_of(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toDouble();
    default:
        return std::nullopt;
    }
}

// Whether `value` is `read`, or `read` times a power of ten (a unit the mapping converts).
bool comes_from(double value, double read)
{
    if (value == read)
        return true;
    if (value == 0 || read == 0 || (value < 0) != (read < 0))
        return false;
    const double power = std::log10(value / read);
    return std::abs(power) <= 9 && std::abs(power - std::round(power)) < 1e-9;
}

// Where the file writes the leaf with the text, as an element's content or an attribute's
// value: its line and column (from 1), or 0 and 0 when it is not found on one line. The file
// is read line by line, only when a value is refused.
std::pair<int, int> place_in_file(const QString& path, const QByteArray& leaf, const QByteArray& text)
{
    QFile f(path);
    if (leaf.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {0, 0};
    const auto name_char = [](char c) { return std::isalnum(uchar(c)) || c == '_' || c == '-' || c == '.'; };
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    int line = 1;
    qsizetype column_base = 0;  // a line longer than one piece goes on in the next
    while (!f.atEnd()) {
        const QByteArray piece = f.readLine(1 << 20);
        if (piece.isEmpty())
            break;
        const QByteArray low = piece.toLower();
        for (qsizetype at = low.indexOf(leaf); at >= 0; at = low.indexOf(leaf, at + 1)) {
            const qsizetype end = at + leaf.size();
            if ((at > 0 && name_char(low[at - 1])) || (end < low.size() && name_char(low[end])))
                continue;
            // The start of an element: "<NAME" or "<prefix:NAME", then its content.
            qsizetype open = at - 1;
            if (open >= 0 && low[open] == ':')
                while (open >= 0 && low[open] != '<' && !blank(low[open]) && low[open] != '>')
                    --open;
            if (open >= 0 && low[open] == '<') {
                const qsizetype gt = low.indexOf('>', end);
                const qsizetype lt = gt < 0 ? -1 : low.indexOf('<', gt + 1);
                if (gt > 0 && low[gt - 1] != '/' && lt > gt && piece.mid(gt + 1, lt - gt - 1).trimmed() == text)
                    return {line, int(column_base + open + 1)};
                continue;
            }
            // An attribute: NAME = "value".
            qsizetype i = end;
            while (i < low.size() && blank(low[i]))
                ++i;
            if (i >= low.size() || low[i] != '=' || at == 0 || !blank(low[at - 1]))
                continue;
            for (++i; i < low.size() && blank(low[i]);)
                ++i;
            if (i >= low.size() || (low[i] != '"' && low[i] != '\''))
                continue;
            const qsizetype close = low.indexOf(low[i], i + 1);
            if (close > i && piece.mid(i + 1, close - i - 1).trimmed() == text)
                return {line, int(column_base + at + 1)};
        }
        if (piece.endsWith('\n')) {
            ++line;
            column_base = 0;
        } else {
            column_base += piece.size();
        }
    }
    return {0, 0};
}

}  // namespace

const std::vector<int>& import_mapping::numeric_places(const db::table_def& def)
{
    auto it = numeric_places_.find(def.name);
    if (it == numeric_places_.end()) {
        std::vector<int> places;
        for (int i = 0; i < def.fields.size(); ++i)
            if (numeric(def.fields[i]))
                places.push_back(i);
        it = numeric_places_.insert(def.name, std::move(places));
    }
    return *it;
}

bool import_mapping::number_fits(const QString& table, const db::field_def& f, const QVariant& value) const
{
    const std::optional<double> x = number_of(value);
    if (!x || !numeric(f))
        return true;
    // Most values are far from their field's bounds: told without the engine's rule. A field
    // of n places holds every number of fewer whole digits than it has places beside its
    // decimals, its point and a sign.
    const int whole_places = f.type == db::field_type::integer ? 9 : f.width - (f.decimals > 0 ? f.decimals + 1 : 0) - 1;
    static constexpr double tens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double room = whole_places < int(std::size(tens)) ? tens[std::max(whole_places, 0)] : std::pow(10.0, whole_places);
    if (whole_places > 0 && std::abs(*x) < room - 1)
        return true;
    const result<QVariant> stored = db::coerce(f, value);
    if (stored)
        return true;
    wide_number(table, f, value, stored.error());
    return false;
}

void import_mapping::wide_number(const QString& table, const db::field_def& f, const QVariant& value, const QString& why) const
{
    const double x = value.toDouble();
    const read_number* from = nullptr;
    for (int i = 1; i <= numbers_kept && !from; ++i) {
        const read_number& r = recent_numbers_[size_t((next_number_ - i + numbers_kept) % numbers_kept)];
        if (r.leaf && comes_from(x, r.value))
            from = &r;
    }
    const QString field = table + u'.' + f.name;
    const QString room = f.type == db::field_type::integer ? QString()
                                                            : QStringLiteral(" (%1 jegy, %2 tizedes)").arg(f.width).arg(f.decimals);
    QString text = source_file.isEmpty() ? QString() : QStringLiteral("XML fájl: ") + source_file + crlf;
    if (!from) {
        stop(text + QStringLiteral("A(z) %1 mező értéke nem fér el a nyilvántartásban: %2").arg(field, why));
        return;
    }
    const QString written = from->text.trimmed();
    const auto [line, column] = place_in_file(QDir::fromNativeSeparators(source_file), QByteArray(from->leaf).toLower(), written.toUtf8());
    if (line > 0)
        text += QStringLiteral("Az XML fájl hibás a(z) %1. sor %2. oszlopában: a(z) ").arg(line).arg(column);
    else
        text += QStringLiteral("A(z) ");
    stop(text + QStringLiteral("%1 elem értéke („%2”) nem fér el a nyilvántartás %3 mezőjében%4.")
                    .arg(QString::fromLatin1(from->leaf).toUpper(), written.left(40), field, room));
}

std::optional<QString> import_mapping::cut_text(const db::field_def& f, const QVariant& value, QString& whole)
{
    if (value.isNull())
        return std::nullopt;
    // Trailing blanks only shorten a text: one that fits as it is fits.
    if (value.typeId() == QMetaType::QString && static_cast<const QString*>(value.constData())->size() <= f.width)
        return std::nullopt;
    if (!may_cut(f))
        return std::nullopt;
    whole = text::rtrim(value.toString());
    if (whole.size() <= f.width)
        return std::nullopt;
    QString cut = whole.left(f.width);
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    return text::rtrim(cut);
}

void import_mapping::log_cut(const QString& table, const db::field_def& f, const QString& whole, const QString& halozatkod,
                             const QString& okiratszam, const QString& allomaskod)
{
    QString record = QStringLiteral("hálózat: %1 / %2").arg(text::rtrim(halozatkod), text::rtrim(okiratszam));
    if (of_station(table))
        record += QStringLiteral(", állomás: ") + text::rtrim(allomaskod);
    log_.timed(msg_text_cut.arg(table, f.name).arg(f.width).arg(source_file, record, whole));
    log_.count_warning();
}

QVariantMap import_mapping::fitted(const QString& table, const QVariantMap& values)
{
    QVariantMap v = values;
    const db::table_def& def = registry_.def(table);
    // The map and the table's fields are walked side by side in the order of their names: a
    // row of the table's own fields finds each of them as the next one.
    const std::vector<int>& order = name_order(def);
    std::size_t next = 0;
    // Read in place: the map is copied only when a text is cut.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        while (next < order.size() && def.fields[order[next]].name < it.key())
            ++next;
        const db::field_def* f = next < order.size() && def.fields[order[next]].name == it.key() ? &def.fields[order[next]] : def.field(it.key());
        if (f && !number_fits(table, *f, it.value()))
            return v;
        QString whole;
        const std::optional<QString> cut = f ? cut_text(*f, it.value(), whole) : std::nullopt;
        if (!cut)
            continue;
        v.insert(it.key(), *cut);
        const QVariantMap& net = table == u"halozat" ? v : ohalozat;
        log_cut(table, *f, whole, txt(net, "halozatkod"), txt(net, "okiratszam"),
                table == u"site" && v.contains(QStringLiteral("allomaskod")) ? txt(v, "allomaskod") : txt(osite, "allomaskod"));
    }
    return v;
}

registry_row import_mapping::fitted(const QString& table, const registry_row& values)
{
    if (!values.whole())
        return registry_row::of(fields_of(table), fitted(table, values.to_map()));
    const db::table_def& def = registry_.def(table);
    if (values.layout().names.size() != def.fields.size())
        return registry_row::of(fields_of(table), fitted(table, values.to_map()));
    for (const int i : numeric_places(def))
        if (!number_fits(table, def.fields[i], values.values().at(i)))
            return values;
    // Only the texts that may be cut are looked at, in the order a map of the row holds them;
    // the row is copied only when one is cut.
    registry_row v = values;
    for (const int i : values.layout().cut_order) {
        const db::field_def& f = def.fields[i];
        const QVariant& value = values.values().at(i);
        // Most texts fit as they are: told here without the call.
        if (value.typeId() == QMetaType::QString && static_cast<const QString*>(value.constData())->size() <= f.width)
            continue;
        QString whole;
        const std::optional<QString> cut = cut_text(f, value, whole);
        if (!cut)
            continue;
        v.set_at(i, *cut);
        const bool network = table == u"halozat";
        log_cut(table, f, whole, network ? txt(v, "halozatkod") : txt(ohalozat, "halozatkod"),
                network ? txt(v, "okiratszam") : txt(ohalozat, "okiratszam"),
                table == u"site" ? txt(v, "allomaskod") : txt(osite, "allomaskod"));
    }
    return v;
}

qint64 import_mapping::insert(const QString& table, const QVariantMap& values, const QString& what, const QString& second)
{
    if (stopped())
        return 0;
    const QVariantMap v = fitted(table, values);
    return stopped() ? 0 : insert_fitted(table, v, what, second);
}

qint64 import_mapping::insert_fitted(const QString& table, const QVariantMap& v, const QString& what, const QString& second)
{
    const db::table_def& def = registry_.def(table);
    // The key comes from the table.
    const db::field_def* key_field = def.autoinc_field();
    QVariantList row;
    if (whole_row(def, v, key_field, QVariant(), row))
        return new_key(give_row(table, def, row, nullptr), what, second);
    // A row of other fields than the table's is written under the table's own key.
    if (through_writer(table))
        leave_writer();
    if (!writes_stand())
        return 0;
    QVariantMap given = v;
    if (key_field)
        given.remove(key_field->name);
    return new_key(registry_.db().insert(def, given), what, second);
}

result<qint64> import_mapping::give_row(const QString& table, const db::table_def& def, const QVariantList& row, QVariantList* stored)
{
    if (through_writer(table)) {
        site_given_ = site_given_ || table == u"site";
        if (def.autoinc_field() || stored)
            return writer_->insert_row(def, row, stored);
        // A row of a table without a key of its own (a broadcast frequency's extras): its
        // rowid is not asked for, only that it is taken.
        if (const outcome given = writer_->insert_unkeyed(def, row); !given)
            return result<qint64>::failure(given.error());
        return qint64(1);
    }
    if (!writes_stand())
        return result<qint64>::failure(QString());
    return stored ? registry_.db().insert_row(def, row, *stored) : registry_.db().insert_row(def, row);
}

qint64 import_mapping::new_key(const result<qint64>& id, const QString& what, const QString& second)
{
    if (!id || *id <= 0) {
        // A refused write of the writer is told already.
        if (!write_failed_)
            failed(what, id ? QString() : id.error(), second);
        return 0;
    }
    return *id;
}

qint64 import_mapping::insert(const QString& table, const registry_row& values, const QString& what, const QString& second,
                              QVariantList* stored)
{
    if (stopped())
        return 0;
    const registry_row v = fitted(table, values);
    if (stopped())
        return 0;
    const db::table_def& def = registry_.def(table);
    // The key comes from the table.
    const db::field_def* key_field = def.autoinc_field();
    QVariantList row;
    if (!row_values(def, v, key_field, QVariant(), row)) {
        if (stored)
            stored->clear();
        return insert_fitted(table, v.to_map(), what, second);
    }
    return new_key(give_row(table, def, row, stored), what, second);
}

bool import_mapping::update(const QString& table, const QVariantMap& values, const char* key_field, qint64 k,
                            const QString& what, bool fit)
{
    if (stopped())
        return false;
    const QVariantMap v = fit ? fitted(table, values) : values;
    if (stopped())
        return false;
    const db::table_def& def = registry_.def(table);
    // A whole row of a table keyed by its own rowid is written as the table's whole row.
    const db::field_def* own_key = def.autoinc_field();
    QVariantList row;
    if (own_key && own_key->name == QLatin1String(key_field) && whole_row(def, v, own_key, k, row))
        return rewritten(def, row, k, what);
    if (!writes_stand())
        return false;
    QVariantMap given = v;
    given.remove(QLatin1String(key_field));
    auto done = registry_.db().update(def, given, db::quote_identifier(QLatin1String(key_field)) + QStringLiteral(" = ?"), {k});
    if (!done) {
        failed(what, done.error());
        return false;
    }
    return true;
}

bool import_mapping::update(const QString& table, const registry_row& values, const char* key_field, qint64 k,
                            const QString& what, bool fit)
{
    if (stopped())
        return false;
    const registry_row v = fit ? fitted(table, values) : values;
    if (stopped())
        return false;
    const db::table_def& def = registry_.def(table);
    // A whole row of a table keyed by its own rowid is written as the table's whole row.
    const db::field_def* own_key = def.autoinc_field();
    QVariantList row;
    if (!own_key || own_key->name != QLatin1String(key_field) || !row_values(def, v, own_key, k, row))
        return update(table, v.to_map(), key_field, k, what, false);
    return rewritten(def, row, k, what);
}

bool import_mapping::rewritten(const db::table_def& def, const QVariantList& row, qint64 k, const QString& what)
{
    if (!writes_stand())
        return false;
    if (auto done = registry_.db().update_row(def, row, k); !done) {
        failed(what, done.error());
        return false;
    }
    return true;
}

bool import_mapping::row_values(const db::table_def& def, const registry_row& row, const db::field_def* key_field,
                                const QVariant& key, QVariantList& values)
{
    if (!row.whole() || row.layout().names.size() != def.fields.size())
        return false;
    values = row.values();
    if (!key_field)
        return true;
    // The row is copied only when its key field holds other than what is written: an insert
    // writes no key where the row holds none (NULL or not above 0), as it does for `key`; an
    // update writes the key the row holds.
    const qsizetype at = key_field - def.fields.constData();
    const QVariant& held = values.at(at);
    const bool same = key.isValid() ? held.typeId() == QMetaType::LongLong && key.typeId() == QMetaType::LongLong &&
                                          *static_cast<const qlonglong*>(held.constData()) == *static_cast<const qlonglong*>(key.constData())
                                    : held.isNull() || held.toLongLong() <= 0;
    if (!same)
        values[at] = key;
    return true;
}

const std::shared_ptr<const registry_row::fields>& import_mapping::fields_of(const QString& table)
{
    auto it = fields_.find(table);
    if (it == fields_.end()) {
        const db::table_def& def = registry_.def(table);
        auto made = std::make_shared<registry_row::fields>();
        for (int i = 0; i < def.fields.size(); ++i) {
            made->names.append(def.fields[i].name);
            made->places.insert(def.fields[i].name, i);
        }
        for (const int i : name_order(def))
            if (may_cut(def.fields[i]))
                made->cut_order.push_back(i);
        it = fields_.insert(table, std::move(made));
    }
    return *it;
}

const registry_row& import_mapping::blank_row(const QString& table)
{
    auto it = blank_rows_.find(table);
    if (it == blank_rows_.end())
        it = blank_rows_.insert(table, registry_row::of(fields_of(table), blank(table)));
    return *it;
}

// ---- registry rows

namespace {
const QVariant no_value;
}  // namespace

int registry_row::fields::place_of(const char* name) const
{
    return by_address.place_of(name, [&](const std::string& n) { return places.value(QString::fromLatin1(n.data(), qsizetype(n.size())), -1); });
}

registry_row registry_row::of(std::shared_ptr<const fields> f, const QVariantMap& map)
{
    registry_row r;
    r.fields_ = std::move(f);
    bool whole = map.size() == r.fields_->names.size();
    if (whole) {
        r.values_.resize(r.fields_->names.size());
        for (auto it = map.cbegin(); it != map.cend() && whole; ++it) {
            const int place = r.fields_->places.value(it.key(), -1);
            whole = place >= 0;
            if (whole)
                r.values_[place] = it.value();
        }
    }
    if (!whole) {
        r.values_.clear();
        r.loose_ = map;
    }
    return r;
}

bool registry_row::isSharedWith(const registry_row& other) const
{
    if (loose_ || other.loose_)
        return loose_ && other.loose_ && loose_->isSharedWith(*other.loose_);
    return values_.isSharedWith(other.values_);
}

const QVariant& registry_row::value(const char* field) const
{
    if (loose_) {
        const auto it = loose_->constFind(writer_rows::field_name(field));
        return it == loose_->cend() ? no_value : *it;
    }
    const int place = fields_ ? fields_->place_of(field) : -1;
    return place < 0 ? no_value : values_.at(place);
}

void registry_row::set(const char* field, const QVariant& v)
{
    const int place = !loose_ && fields_ ? fields_->place_of(field) : -1;
    if (place >= 0) {
        values_[place] = v;
        return;
    }
    loosen();
    loose_->insert(writer_rows::field_name(field), v);
}

void registry_row::insert(const QString& field, const QVariant& v)
{
    const int place = !loose_ && fields_ ? fields_->places.value(field, -1) : -1;
    if (place >= 0) {
        values_[place] = v;
        return;
    }
    loosen();
    loose_->insert(field, v);
}

QVariantMap registry_row::to_map() const
{
    if (loose_)
        return *loose_;
    QVariantMap m;
    for (qsizetype i = 0; i < values_.size(); ++i)
        m.insert(fields_->names.at(i), values_.at(i));
    return m;
}

void registry_row::loosen()
{
    if (loose_)
        return;
    loose_ = fields_ ? to_map() : QVariantMap();
    values_.clear();
}

const std::vector<int>& import_mapping::name_order(const db::table_def& def)
{
    // The places of the table's fields in the order of their names, as a map holds its keys,
    // made once for each table.
    auto order = by_name_.find(def.name);
    if (order == by_name_.end() || order->size() != std::size_t(def.fields.size())) {
        std::vector<int> places(def.fields.size());
        for (int i = 0; i < int(places.size()); ++i)
            places[i] = i;
        std::sort(places.begin(), places.end(), [&def](int a, int b) { return def.fields[a].name < def.fields[b].name; });
        order = by_name_.insert(def.name, std::move(places));
    }
    return *order;
}

bool import_mapping::whole_row(const db::table_def& def, const QVariantMap& values, const db::field_def* key_field,
                               const QVariant& key, QVariantList& row)
{
    // The map and the fields are walked side by side.
    const std::vector<int>& order = name_order(def);
    // Every field of the table once, under its own name, and nothing else; the key field
    // may be left out and takes `key`.
    row.clear();
    row.resize(def.fields.size());
    auto it = values.cbegin();
    for (const int i : order) {
        const db::field_def& f = def.fields[i];
        const bool given = it != values.cend() && it.key() == f.name;
        if (&f == key_field)
            row[i] = key;
        else if (given)
            row[i] = *it;
        else
            return false;
        if (given)
            ++it;
    }
    return it == values.cend();
}

bool import_mapping::before_2_0_0() const { return xml_version < QLatin1String("2.0.0"); }
bool import_mapping::before_2_2_1() const { return xml_version < QLatin1String("2.2.1"); }
int import_mapping::service() const
{
    // A service no int holds is no service.
    const qint64 v = text::truncated_integer(text::numeric_value(txt(ohalozat, "szolgalat"))).value_or(0);
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() ? static_cast<int>(v) : 0;
}

// ---- the driver

bool import_mapping::xmldbc_to_mydbc()
{
    nhalszamlalo_ = 0;
    bool ok = true;
    const QList<exchange_row> apps = ex_rows(QStringLiteral("application"),
                                            QStringLiteral("SELECT rowid AS _rowid, * FROM application ORDER BY rowid"));
    int shown_percent = -1;
    // The networks' rows are read ahead of the mapping while there is more than one network.
    if (apps.size() > 1) {
        QVariantList networks;
        for (const exchange_row& app : apps)
            networks.append(app.value("halozatid"));
        ahead_ = std::make_unique<network_rows_ahead>(exchange_.path(), std::move(networks));
    }
    site_given_ = false;
    largest_site_network_.reset();
    largest_frequency_cell_.reset();
    if (!apps.isEmpty() && !stopped()) {
        writer_ = std::make_unique<db::row_writer>(registry_.db());
        // A trigger of the registry's may change the rows it is given (the writer then writes
        // each at once): every row the run reads back is read from the registry.
        if (writer_->writes_at_once())
            largest_site_network_ = largest_frequency_cell_ = -1;
    }
    for (const exchange_row& app : apps) {
        // The networks mapped so far, shown as each hundredth of them is reached.
        if (const int percent = int(qint64(nhalszamlalo_) * 100 / apps.size()); percent != shown_percent) {
            shown_percent = percent;
            ui::status(progress_title + crlf + msg_networks_mapped.arg(nhalszamlalo_).arg(apps.size()), 0);
        }
        xml_version = txt(app, "xml_version");
        log_.write(QStringLiteral("    ") + now() + QStringLiteral("- Application: Ap_Ref_Number:") +
                   text::rtrim(txt(app, "ap_ref_number")) + QStringLiteral(";   [Hál.kód:") +
                   text::rtrim(txt(app, "tcc_sat_netid")) + QStringLiteral("]") + crlf);
        ++nhalszamlalo_;
        take_rows_ahead(app);
        application_to_ohalozat(app);
        if (before_2_0_0())
            ok = application_partner(app, QStringLiteral("ad_"), true) && application_partner(app, QStringLiteral("ado_"), false);
        else
            ok = app_adr_to_partner(app);
        ok = ok && mydbc_save_ohalozat() && read_network_rows(app);
        if (ok) {
            const QList<exchange_row> stations = network_read_ahead_ ? network_.stations
                : ex_rows(QStringLiteral("station"), network_stations_sql(), {app.value("halozatid")});
            for (const exchange_row& st : stations) {
                given_frequencies_.clear();
                station_to_osite(st);
                ok = mydbc_save_osite() && stationheff_to_siteheff(st) && txrx_to_cella(st);
                if (!ok)
                    break;
                // The station's rows are written while the next one is mapped.
                if (writer_)
                    writer_->flush();
            }
        }
        // A write refused is told before the next network is begun.
        ok = ok && vehicles(app) && writes_stand() && !stopped();
        if (!ok)
            break;
    }
    // The threads end before the links are read, and before the caller ends the
    // transactions.
    ahead_.reset();
    network_read_ahead_ = false;
    if (ok)
        ok = writer_done();
    writer_.reset();
    given_frequencies_.clear();
    given_sites_.clear();
    sites_known_of_ = 0;
    if (ok && !apps.isEmpty())
        ui::status(progress_title + crlf + msg_networks_mapped.arg(apps.size()).arg(apps.size()), 0);
    // A failed read leaves nothing to map from: the file is not taken.
    ok = ok && !stopped();
    if (ok) {
        ok = links_inside() && links_outside();
    } else {
        // Nothing more of the file is mapped; the phases still say where the run stands.
        log_.timed(QStringLiteral("- Hálózaton belüli állomás kapcsolatok felolvasása."));
        log_.timed(QStringLiteral("- Hálózaton kívüli állomás kapcsolatok felolvasása."));
    }
    log_.timed(QStringLiteral("- Állomás kapcsolatok felolvasás vége.") + crlf + crlf);
    ui::clear_status();
    ui::bell();
    return ok && !stopped();
}

// ---- networks

void import_mapping::take_rows_ahead(const exchange_row& app)
{
    network_read_ahead_ = false;
    // Rows read ahead are the database's own for as long as the mapping has named no antenna
    // in it; after that, and after a read the thread could not make, the rest are read here.
    if (ahead_)
        ahead_->let_go(std::move(network_));
    if (ahead_ && antennas_named_ == 0 && !stopped()) {
        if (std::optional<network_rows> rows = ahead_->next(app.value("halozatid"))) {
            network_ = std::move(*rows);
            network_read_ahead_ = true;
            return;
        }
    }
    ahead_.reset();
    network_ = network_rows();
}

bool import_mapping::read_network_rows(const exchange_row& app)
{
    if (stopped())
        return false;
    if (network_read_ahead_)
        return true;
    const QVariant& network = app.value("halozatid");
    if (const QString error = read_network_groups(exchange_, network, network_); !error.isEmpty()) {
        stop(error);
        return false;
    }
    return true;
}

QList<exchange_row> import_mapping::group_of(const QHash<qint64, QList<exchange_row>>& groups, const exchange_row& r, const char* field)
{
    // No value finds no row, as "= NULL" does.
    const QVariant& v = r.value(field);
    return v.isNull() ? QList<exchange_row>() : groups.value(key(r, field));
}

void import_mapping::application_to_ohalozat(const exchange_row& app)
{
    ohalozat = blank(QStringLiteral("halozat"));
    auto set = [&](const char* field, const QVariant& v) { ohalozat.insert(writer_rows::field_name(field), v); };
    const QString category = txt(app, "ap_category").trimmed();
    set("szolgalat", txt(app, "sv_sv_id"));
    set("okirattipus", category);
    set("alszolgalat", category == QLatin1String("F") ? remapped_subservice(txt(app, "ss_ss_id")) : txt(app, "ss_ss_id"));
    set("qorappid", whole(app, "ap_name", "qorappid", 1, false));
    set("projektnev", txt(app, "ap_prj_ident"));
    set("koncszam", txt(app, "ap_concession_ident"));
    const QString number = QString::number(nhalszamlalo_);
    const QString ref = txt(app, "ap_ref_number");
    set("okiratszam", ref.isEmpty() ? QString(QStringLiteral("NoRefNum_") + number) : ref);
    set("appmegj", txt(app, "ap_comment"));
    const bool broadcast = service() == 1;
    const QString netid = txt(app, "tcc_sat_netid");
    if (netid.isEmpty()) {
        set("halozatkod", QString((broadcast ? QStringLiteral("000099_") : QStringLiteral("999999_")) + number));
        if (!broadcast)
            log_.detail(15, QStringLiteral("Figyelem! Üres a hálózatkód!   Okiratszám= ") + text::rtrim(txt(ohalozat, "okiratszam")));
    } else {
        set("halozatkod", netid);
    }
    if (broadcast)
        set("bc_netsfnid", netid);
    set("mozgter", n(app, "tcc_nw_area_size"));
    set("szinkron", txt(app, "tcc_network_type") == QLatin1String("1"));
    copy_texts(ohalozat, app, {{"felh_tip", "tcc_nw_service_type"}, {"sat_elszamolo", "tcc_aaic"},
                {"sat_elszamolo_inm", "tcc_aaic_ic"}});
    set("kerelemdate", date(app, "li_req_date"));
    set("jogerodate", date(app, "li_lic_date"));
    set("ervdate", date(app, "li_cancel_date"));
    set("meghosszdate", date(app, "li_renewal_date"));
    set("uzemidotol", mmdd(txt(app, "li_per_op_time_begin")));
    set("uzemidoig", mmdd(txt(app, "li_per_op_time_end")));
    set("dijszor_k", txt(app, "li_factor_perc_once").trimmed().isEmpty() ? 100.0 : n(app, "li_factor_perc_once"));
    set("dijszor_e", txt(app, "li_factor_perc_regular").trimmed().isEmpty() ? 100.0 : n(app, "li_factor_perc_regular"));
    copy_texts(ohalozat, app, {{"licmegj", "li_comment"}, {"haldijkat", "li_csli_category"},
                {"kerelemszam", "li_customer_ref_no"}, {"tervszam", "ap_plan_no"},
                {"rendelesszam", "li_customer_char4"}, {"dvbt_networkid", "tcc_orig_net_id"}});
    set("rog_date", recorded_);
    set("rog_uid", 100);
}

// The owner (ad_) or the operator (ado_) of a file before "2.0.0", carried in the
// application's own fields.
bool import_mapping::application_partner(const exchange_row& app, const QString& prefix, bool owner)
{
    auto f = [&](const char* name) { return app.value(prefix + QLatin1String(name)).toString(); };
    const char* network_field = owner ? "pid_tulaj" : "pid_uzemelteto";
    const char* role = owner ? "tip_tulajdonos" : "tip_uzemelteto";
    opartner = blank(QStringLiteral("partner"));
    const QString man = f("man_number").trimmed();
    const QString company = text::rtrim(f("company"));
    if (man.isEmpty() && company.isEmpty()) {
        ohalozat.insert(writer_rows::field_name(network_field), 0);
        return true;
    }
    const QVariantMap found =
        man.isEmpty() ? reg_row(QStringLiteral("partner"),
                                QStringLiteral("SELECT * FROM partner WHERE nev = ? ORDER BY nev, partnerid LIMIT 1"), {company})
                      : reg_row(QStringLiteral("partner"),
                                QStringLiteral("SELECT * FROM partner WHERE partnerkod = ? ORDER BY partnerid LIMIT 1"),
                                {text::zero_pad(man, 6)});
    auto copy_group = [&] {
        const QString comp = f("company");
        opartner.insert(QStringLiteral("nev"), comp.isEmpty() ? f("name") : comp);
        opartner.insert(QStringLiteral("tel_hazszam"), f("house"));
        opartner.insert(QStringLiteral("tel_utca"), f("street"));
        opartner.insert(QStringLiteral("tel_ir"), f("zip"));
        opartner.insert(QStringLiteral("tel_varos"), f("city"));
        opartner.insert(QStringLiteral("tel_orszag"), f("country"));
        opartner.insert(QStringLiteral("lev_pf"), f("po_box"));
        opartner.insert(QStringLiteral("lev_ir"), f("zip_po_box"));
        opartner.insert(QStringLiteral("lev_varos"), f("city_po_box"));
        opartner.insert(QStringLiteral("telefon"), joined_phones(f("phone"), f("phone2")));
        opartner.insert(QStringLiteral("fax"), f("fax"));
        opartner.insert(QStringLiteral("mobil"), f("mobile"));
        opartner.insert(QStringLiteral("email"), f("e_mail"));
        opartner.insert(QStringLiteral("megjegyzes"), f("comment"));
        if (!man.isEmpty() || key(opartner, "partnerid") <= 0)
            opartner.insert(QStringLiteral("partnerkod"), text::zero_pad(man, 6));
        opartner.insert(QStringLiteral("adoszam"), f("tax_admin_num"));
    };
    const QString what = QStringLiteral("Sikertelen partner rekord mentés!");
    if (!found.isEmpty()) {
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            opartner.insert(it.key(), it.value());
        if (owner) {
            copy_group();
            opartner.insert(writer_rows::field_name(role), true);
            if (!update(QStringLiteral("partner"), opartner, "partnerid", key(opartner, "partnerid"), what))
                return false;
        } else if (!writer_rows::flag(opartner, role)) {
            opartner.insert(writer_rows::field_name(role), true);
            if (!update(QStringLiteral("partner"), {{QLatin1String(role), true}}, "partnerid", key(opartner, "partnerid"), what))
                return false;
        }
    } else {
        copy_group();
        opartner.insert(writer_rows::field_name(role), true);
        const qint64 id = insert(QStringLiteral("partner"), opartner, what);
        if (id <= 0)
            return false;
        opartner.insert(QStringLiteral("partnerid"), id);
    }
    ohalozat.insert(writer_rows::field_name(network_field), key(opartner, "partnerid"));
    return true;
}

bool import_mapping::mydbc_save_ohalozat()
{
    const qint64 qorappid = key(ohalozat, "qorappid");
    if (qorappid > 0 && !reg_row(QStringLiteral("halozat"),
                                 QStringLiteral("SELECT halozatid FROM halozat WHERE qorappid = ? LIMIT 1"), {qorappid}).isEmpty())
        ui::message(QStringLiteral("Már korábban beolvasásra került ugyanezzel a QUVA ApId kóddal jelzett hálózat!") + crlf +
                        QStringLiteral("Lehet, hogy duplán lesz majd az adatbázisban. Ezért vigyázz esetleg, hogy melyiket szerkeszted, nézed!"),
                    ui::msg_warning, QStringLiteral("Figyelem!!!"));
    const qint64 id = insert(QStringLiteral("halozat"), ohalozat, QStringLiteral("Sikertelen hálózati rekord mentés!"));
    if (id <= 0)
        return false;
    ohalozat.insert(QStringLiteral("halozatid"), id);
    // A key above every network the registry's stations named before the run: the network's
    // stations are the ones the run gives it.
    sites_known_of_ = 0;
    given_sites_.clear();
    if (writer_ && !largest_site_network_)
        largest_site_network_ = largest(QStringLiteral("site"), QStringLiteral("SELECT coalesce(max(halozatid), 0) AS largest FROM site"));
    if (writer_ && largest_site_network_ && *largest_site_network_ >= 0 && id > *largest_site_network_)
        sites_known_of_ = id;
    return !stopped();
}

// ---- the registry's writer

bool import_mapping::through_writer(const QString& table) const
{
    static const QSet<QString> tables = {QStringLiteral("halozat"), QStringLiteral("site"), QStringLiteral("siteheff"),
                                         QStringLiteral("cella"), QStringLiteral("frekvencia"), QStringLiteral("frekvencia_bc")};
    return writer_ && tables.contains(table);
}

bool import_mapping::writes_stand() const
{
    if (write_failed_)
        return false;
    if (!writer_)
        return true;
    const outcome s = writer_->settle();
    if (s)
        return true;
    // The words the mapping gives a failed write of the table.
    const QString table = writer_->failed_table();
    const QString what = table == u"halozat" ? QStringLiteral("Sikertelen hálózati rekord mentés!")
                         : table == u"cella" ? QStringLiteral("Sikertelen cella rekord mentés!")
                         : table == u"frekvencia" || table == u"frekvencia_bc" ? QStringLiteral("Sikertelen frekvencia rekord mentés!")
                                                                                : QStringLiteral("Sikertelen site mentés!");
    write_failed_ = true;
    tell_failure(what, s.error());
    return false;
}

bool import_mapping::writer_done()
{
    const bool stand = writes_stand();
    writer_.reset();
    return stand;
}

void import_mapping::leave_writer()
{
    if (writer_)
        (void)writer_done();
}

const QList<std::array<QVariant, 4>>* import_mapping::known_frequencies(qint64 cellaid) const
{
    const auto it = given_frequencies_.constFind(cellaid);
    return writer_ && it != given_frequencies_.cend() ? &*it : nullptr;
}

void import_mapping::know_cell(qint64 cellaid)
{
    if (!writer_)
        return;
    if (!largest_frequency_cell_)
        largest_frequency_cell_ =
            largest(QStringLiteral("frekvencia"), QStringLiteral("SELECT coalesce(max(cellaid), 0) AS largest FROM frekvencia"));
    if (largest_frequency_cell_ && *largest_frequency_cell_ >= 0 && cellaid > *largest_frequency_cell_)
        given_frequencies_.insert(cellaid, {});
}

void import_mapping::note_frequency(qint64 cellaid, qint64 frid, const QVariantList& stored)
{
    const auto it = given_frequencies_.find(cellaid);
    if (it == given_frequencies_.end())
        return;
    const db::table_def& def = registry_.def(QStringLiteral("frekvencia"));
    // The places of the four fields, found once for the table's layout.
    if (frequency_places_of_ != def.fields.size()) {
        frequency_places_ = {place(def, "frid"), place(def, "afr"), place(def, "vfr"), place(def, "koordallid")};
        frequency_places_of_ = def.fields.size();
    }
    const auto& at = frequency_places_;
    if (frid <= 0 || stored.size() != def.fields.size() || std::find(at.begin(), at.end(), -1) != at.end()) {
        given_frequencies_.erase(it);
        return;
    }
    it->append({stored.at(at[0]), stored.at(at[1]), stored.at(at[2]), stored.at(at[3])});
}

// ---- stations

void import_mapping::station_to_osite(const exchange_row& st)
{
    osite = blank_row(QStringLiteral("site"));
    auto set = [&](const char* field, const QVariant& v) { osite.set(field, v); };
    const bool broadcast = service() == 1;
    set("halozatid", key(ohalozat, "halozatid"));
    set(broadcast ? "allkoordnev" : "allomasnev", txt(st, "tcs_name"));
    set("hivonev", txt(st, "tcs_call"));
    set("szolgsug", n(st, "tcs_area_radius") / 1000);
    set("allomaskod", text::zero_pad(txt(st, "tcs_station_ident"), 4));
    set("darabszam", n(st, "tcs_set_num") > 0 ? n(st, "tcs_set_num") : 1.0);
    set("uzemidotol", mmdd(txt(st, "tcs_per_op_time_begin")));
    set("uzemidoig", mmdd(txt(st, "tcs_per_op_time_end")));
    set("alldijkat", txt(st, "tcs_csst_category"));
    set("basestation", txt(st, "tcs_num") == QLatin1String("1"));
    copy_texts(osite, st, {{"szolgjelleg", "tcsc_nat_s"}, {"felhkateg", "tcsc_nat_u"}, {"osztaly", "tcsc_s_cat"},
                {"allmegj", "tcs_comment"}, {"sat_name", "sa_sat_name"}, {"sitelocation", "sid_loc"}});
    set("tfmag", n(st, "sid_h_nn"));
    set("heffatlag", -999.0);
    set("kmegj", txt(st, "sid_comment"));
    set("qorsiteid", whole(st, "tcs_internal_ident", "qorsiteid", 1, false));
    set("ubedate", date(st, "tcs_use_date"));
    set("rog_date", recorded_);
    set("rog_uid", 100);

    // The degrees are numbers: a longitude above 14 and a latitude above 44 lie in the
    // region the conversion is made for.
    set("eovx", 0.0);
    set("eovy", 0.0);
    if (n(st, "sid_long_deg") > 14 && n(st, "sid_lat_deg") > 44) {
        const double lat = n(st, "sid_lat_deg") + (60 * n(st, "sid_lat_min") + n(st, "sid_lat_sec")) / 3600;
        const double lon = n(st, "sid_long_deg") + (60 * n(st, "sid_long_min") + n(st, "sid_long_sec")) / 3600;
        geodesy::foldrajzipont p;
        if (p.koordinatakonverzio(QStringLiteral("WGS"), lon, lat, 120.0)) {
            set("eovx", p.eovx);
            set("eovy", p.eovy);
        }
    }

    const qint64 adr = key(st, "adrid_telephelycim");
    const auto ahead = network_read_ahead_ && !stopped() ? network_.addresses.constFind(adr) : network_.addresses.cend();
    const exchange_row address = ahead != network_.addresses.cend() ? *ahead
                                 : adr > 0                          ? ex_row(QStringLiteral("address"), station_address_sql(), {adr})
                                                                    : exchange_row{};
    const exchange_row& from = address.isEmpty() ? st : address;
    const QString country = txt(from, "ad_country");
    set("orszag", address.isEmpty() || !country.isEmpty() ? country : QStringLiteral("HNG"));
    const QString city = txt(from, "ad_city");
    set("varos", !address.isEmpty() && city.isEmpty() ? txt(from, "ad_name") : city);
    set("utca", txt(from, "ad_street"));
    set("hazszam", txt(from, "ad_house"));
    if (!address.isEmpty() && broadcast)
        set("allomasnev", txt(address, "ad_name"));

    if (text::numeric_value(txt(osite, "allomaskod")) == 0)
        log_.detail(15, QStringLiteral("Figyelem! Üres az állomáskód!   Állomásnév= ") + text::rtrim(txt(osite, "allomasnev")));
}

bool import_mapping::mydbc_save_osite()
{
    const QString what = QStringLiteral("Sikertelen site mentés!");
    const QString code = txt(osite, "allomaskod"), name = text::rtrim(txt(osite, "allomasnev"));
    qint64 same = 0;
    // The stations given to the network so far answer as its rows in the registry would
    // (the texts compared as the engine compares them; NULL equals nothing).
    const auto equal = [](const QVariant& stored, const QString& given) {
        return stored.typeId() == QMetaType::QString && *static_cast<const QString*>(stored.constData()) == given;
    };
    if (sites_known_of_ > 0 && sites_known_of_ == key(osite, "halozatid")) {
        for (const given_site& g : given_sites_)
            if (equal(g.code, code) && equal(g.name, name)) {
                same = g.siteid;
                break;
            }
    } else {
        same = key(reg_row(QStringLiteral("site"),
                           QStringLiteral("SELECT siteid FROM site WHERE halozatid = ? AND allomaskod = ? AND "
                                          "allomasnev = ? ORDER BY siteid LIMIT 1"),
                           {key(osite, "halozatid"), code, name}),
                   "siteid");
    }
    site_pending_ = false;
    if (stopped())
        return false;
    if (same > 0) {
        // The station's row is rewritten: the network's rows are read from here on.
        sites_known_of_ = 0;
        osite.insert(QStringLiteral("siteid"), same);
        return update(QStringLiteral("site"), osite, "siteid", key(osite, "siteid"), what);
    }
    // A new station's row is written once, when its cells have given it their values
    // (write_new_site): here its texts are fitted, each cut logged, and its numbers checked as
    // its insert checks them, and it takes the key its insert would be given now. The
    // station's heights, cells and frequencies name that key; nothing reads the station's
    // row before the links of the whole file.
    if (const std::optional<qint64> next = next_site_key()) {
        new_site_ = fitted(QStringLiteral("site"), osite);
        if (stopped())
            return false;
        new_site_.insert(QStringLiteral("siteid"), *next);
        osite.insert(QStringLiteral("siteid"), *next);
        site_pending_ = true;
        return true;
    }
    sites_known_of_ = 0;
    const qint64 id = insert(QStringLiteral("site"), osite, what);
    if (id <= 0)
        return false;
    osite.insert(QStringLiteral("siteid"), id);
    return true;
}

std::optional<qint64> import_mapping::largest(const QString& table, const QString& sql) const
{
    const QList<QVariantMap> got = reg_rows(table, sql);
    const QVariant v = got.value(0).value(QStringLiteral("largest"));
    if (stopped())
        return std::nullopt;
    // -1: not a whole number, nothing is known by it.
    return v.typeId() == QMetaType::LongLong ? v.toLongLong() : -1;
}

std::optional<qint64> import_mapping::next_site_key() const
{
    // The key SQLite gives the next row of a table of its own keys: one above the largest
    // it ever handed out and the largest in the table. The first row the table ever takes is
    // inserted at once: its insert adds the table's counter, in the order of the other
    // tables' first rows.
    if (stopped())
        return std::nullopt;
    // After the run's first station the writer gives the keys.
    if (writer_ && site_given_)
        if (const result<qint64> next = writer_->next_key(registry_.def(QStringLiteral("site"))))
            return *next;
    if (!writes_stand())
        return std::nullopt;
    const auto got = rows_of(registry_.db(), QStringLiteral("site"),
                             QStringLiteral("SELECT max(seq, coalesce((SELECT max(siteid) FROM site), 0)) AS last "
                                            "FROM sqlite_sequence WHERE name = 'site'"),
                             {});
    if (!got || got->isEmpty())
        return std::nullopt;
    const QVariant& last = got->first().value(QStringLiteral("last"));
    if (last.typeId() != QMetaType::LongLong || last.toLongLong() < 0 || last.toLongLong() >= std::numeric_limits<qint64>::max())
        return std::nullopt;
    return last.toLongLong() + 1;
}

bool import_mapping::write_new_site(const registry_row& row)
{
    site_pending_ = false;
    if (stopped())
        return false;
    const QString what = QStringLiteral("Sikertelen site mentés!");
    const db::table_def& def = registry_.def(QStringLiteral("site"));
    const db::field_def* key_field = def.autoinc_field();
    const QVariant id(qlonglong(key(osite, "siteid")));
    QVariantList values, stored;
    result<qint64> written = result<qint64>::failure(QString());
    const bool known = sites_known_of_ > 0 && sites_known_of_ == key(osite, "halozatid");
    if (key_field && row_values(def, row, key_field, id, values)) {
        written = give_row(QStringLiteral("site"), def, values, known ? &stored : nullptr);
    } else {
        leave_writer();
        if (!writes_stand())
            return false;
        QVariantMap given = row.to_map();
        if (key_field)
            given.insert(key_field->name, id);
        written = registry_.db().insert(def, given);
    }
    const qint64 got = new_key(written, what, msg_stop_import);
    if (got > 0 && got != id.toLongLong()) {
        // The station's heights, cells and frequencies name the key it was to take.
        stop(QStringLiteral("A(z) site tábla sora nem a neki szánt kulcsot kapta (%1 helyett %2).").arg(id.toLongLong()).arg(got));
        return false;
    }
    const qsizetype at_code = place(def, "allomaskod"), at_name = place(def, "allomasnev");
    if (got > 0 && known && stored.size() == def.fields.size() && at_code >= 0 && at_name >= 0)
        given_sites_.append({got, stored.at(at_code), stored.at(at_name)});
    else
        sites_known_of_ = 0;
    return got > 0;
}

const QString& import_mapping::heights_insert(const db::table_def& def, int rows)
{
    if (heights_fields_ != def.fields.size()) {
        heights_inserts_.clear();
        heights_fields_ = def.fields.size();
    }
    QString& text = heights_inserts_[rows];
    if (text.isEmpty()) {
        QStringList names, marks;
        for (const db::field_def& f : def.fields) {
            names << db::quote_identifier(f.name);
            marks << QStringLiteral("?");
        }
        const QString one = QStringLiteral("(") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
        QStringList values;
        for (int i = 0; i < rows; ++i)
            values << one;
        text = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                   .arg(db::quote_identifier(def.name), names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    }
    return text;
}

bool import_mapping::stationheff_to_siteheff(const exchange_row& st)
{
    mean_height_unwritten_ = false;
    const QList<exchange_row> heights = group_of(network_.heights, st, "siteid");
    if (heights.isEmpty())
        return true;
    const qint64 siteid = key(osite, "siteid");
    const QString what = QStringLiteral("Sikertelen site mentés!");
    if (stopped())
        return false;
    const bool queued = through_writer(QStringLiteral("siteheff"));
    const QString removal = QStringLiteral("DELETE FROM siteheff WHERE siteid = ?");
    if (queued) {
        writer_->change(QStringLiteral("siteheff"), removal, {siteid}, QStringLiteral("%1"));
    } else if (!writes_stand()) {
        return false;
    } else if (auto r = registry_.db().change(removal, {siteid}); !r) {
        failed(what, r.error());
        return false;
    }
    // A height is the table's whole row: its fields' places are found once for all the rows.
    const db::table_def& def = registry_.def(QStringLiteral("siteheff"));
    const qsizetype at_site = place(def, "siteid"), at_angle = place(def, "irany"), at_height = place(def, "heff");
    QVariantList row(def.fields.size());
    const bool whole = def.fields.size() == 3 && at_site >= 0 && at_angle >= 0 && at_height >= 0;
    // Whole rows go in statements of up to heights_per_statement rows, each value checked as
    // a row's own insert checks it: a station's dozens of heights cost a few statements.
    QVariantList batch;
    const auto write_batch = [&] {
        if (batch.isEmpty())
            return true;
        const int rows = int(batch.size() / def.fields.size());
        if (queued) {
            writer_->change(def.name, heights_insert(def, rows), batch, QStringLiteral("A(z) ") + def.name + QStringLiteral(" táblába nem írható sor: %1"));
            batch.clear();
            return true;
        }
        if (!writes_stand())
            return false;
        if (auto done = registry_.db().change(heights_insert(def, rows), batch); !done) {
            failed(what, QStringLiteral("A(z) %1 táblába nem írható sor: %2").arg(def.name, done.error()));
            return false;
        }
        batch.clear();
        return true;
    };
    double sum = 0;
    for (const exchange_row& h : heights) {
        const double heff = n(h, "eh_height");
        sum += heff;
        const double angle = n(h, "eh_angle");
        if (whole) {
            row[at_site] = siteid;
            row[at_angle] = angle;
            row[at_height] = heff;
            for (qsizetype i = 0; i < row.size(); ++i) {
                auto v = db::coerce(def.fields.at(i), row.at(i));
                if (!v) {
                    failed(what, v.error());
                    return false;
                }
                batch.append(std::move(*v));
            }
            if (batch.size() >= heights_per_statement * def.fields.size() && !write_batch())
                return false;
            continue;
        }
        if (!writes_stand())
            return false;
        auto id = registry_.db().insert(def, {{QStringLiteral("siteid"), siteid}, {QStringLiteral("irany"), angle},
                                              {QStringLiteral("heff"), heff}});
        if (!id) {
            failed(what, id.error());
            return false;
        }
    }
    if (!write_batch())
        return false;
    // The mean goes into the station's row when its cells write it whole (txrx_to_cella).
    osite.insert(QStringLiteral("heffatlag"), sum / heights.size());
    mean_height_unwritten_ = true;
    return true;
}

}  // namespace qaltin::station::exchange
