/*
 * Writes a new table from its field list and rows, replacing a former file of that name at the
 * end. create() checks the fields, works out the record and header layout and writes a provisional
 * header; append() encodes each row into one reused buffer and adds it; commit() writes the final
 * header and gives the files their names. The layout carries the running record count and counters
 * between these steps. Once a file write has failed, `failed_` bars further appends and the
 * commit.
 */
#include "platform/dbf/writer.h"

#include "platform/dbf/record_encoder.h"

#include "platform/db/field_rules.h"
#include "platform/dbf/bytes.h"
#include "platform/dbf/code_page.h"
#include "platform/dbf/files.h"
#include "platform/file_sync.h"
#include "platform/system_error.h"
#include "platform/text/text.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <cstring>

namespace qaltin::dbf {

namespace {

using db::field_type;

// Decides by dialect which types can be written: F is missing from dBase III, and the integer,
// double, currency and datetime types need Visual FoxPro. General fields are refused everywhere,
// in line with the encoder, which has no form for them.
bool allowed(field_type t, dialect d)
{
    switch (t) {
    case field_type::character:
    case field_type::numeric:
    case field_type::date:
    case field_type::logical:
    case field_type::memo:
        return true;
    case field_type::floating:
        return d != dialect::dbase3;
    case field_type::integer:
    case field_type::double_:
    case field_type::currency:
    case field_type::datetime:
        return d == dialect::visual_foxpro;
    case field_type::general:
        return false;
    }
    return false;
}

QString dialect_name(dialect d)
{
    switch (d) {
    case dialect::dbase3: return QStringLiteral("dBase III");
    case dialect::foxpro2: return QStringLiteral("FoxPro 2");
    case dialect::visual_foxpro: return QStringLiteral("Visual FoxPro");
    }
    return QString();
}

bool is_memo(field_type t) { return t == field_type::memo || t == field_type::general; }

}  // namespace

// Plain definitions carry no counter state, so counters start at 1 and step by 1. The overload
// taking fields keeps the counters and binary marks it is given.
result<std::unique_ptr<writer>> writer::create(const QString& path, const db::table_def& table,
                                               const write_options& options)
{
    QList<field> fields;
    for (const auto& d : table.fields) {
        field f;
        f.def = d;
        if (d.autoinc) {
            f.autoinc_next = 1;
            f.autoinc_step = 1;
        }
        fields.append(f);
    }
    return create(path, fields, options);
}

// Checks the whole definition before a file is opened, so a refused one leaves the disk untouched.
// Widths and decimals are brought to what the type requires, and the fields in the writer's layout
// can therefore differ from those passed in.
result<std::unique_ptr<writer>> writer::create(const QString& path, const QList<field>& fields,
                                               const write_options& options)
{
    using R = result<std::unique_ptr<writer>>;
    auto fail = [&](const QString& what) {
        return R::failure(QStringLiteral("A(z) „%1” DBF állomány nem írható: %2").arg(path, what));
    };
    const dialect kind = options.kind;
    const bool vfp = kind == dialect::visual_foxpro;
    if (fields.isEmpty())
        return fail(QStringLiteral("a táblának nincs mezője."));

    std::unique_ptr<writer> w(new writer);
    w->path_ = path;
    dbf::layout& l = w->layout_;
    l.kind = kind;
    l.last_update = options.last_update.isValid() ? options.last_update : QDate::currentDate();
    l.backlink = vfp ? options.backlink : QString();
    if (l.backlink.toLatin1().size() > backlink_size)
        return fail(QStringLiteral("a konténer elérési útja hosszabb %1 bájtnál.").arg(backlink_size));

    static const QRegularExpression name_rx(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,9}$"));
    // Byte 0 is the deleted flag. A 10-byte text and an integer then lie at offsets 1 and 11 and
    // give a record of 15 bytes.
    int offset = 1;
    int null_bits = 0;
    bool has_text = false, has_memo = false, has_autoinc = false;
    QStringList names;
    // Taken by copy, because the loop adjusts the definition before it goes into the layout.
    for (field f : fields) {
        db::field_def& d = f.def;
        if (!name_rx.match(d.name).hasMatch())
            return fail(QStringLiteral("a(z) „%1” mezőnév nem megengedett (betűvel kezdődik, legfeljebb 10 betű, számjegy vagy _).")
                            .arg(d.name));
        if (names.contains(d.name, Qt::CaseInsensitive))
            return fail(QStringLiteral("a(z) „%1” mező kétszer szerepel.").arg(d.name));
        names.append(d.name);
        const QString type_text(QChar::fromLatin1(static_cast<char>(d.type)));
        if (!allowed(d.type, kind))
            return fail(QStringLiteral("a(z) „%1” mező típusa (%2) %3 táblában nem írható.")
                            .arg(d.name, type_text, dialect_name(kind)));
        if ((d.nullable || d.autoinc) && !vfp)
            return fail(QStringLiteral("a(z) „%1” mező %2 nem lehet %3 táblában.")
                            .arg(d.name, d.nullable ? QStringLiteral("null értékű") : QStringLiteral("automatikus számlálású"),
                                 dialect_name(kind)));
        if (d.autoinc && d.type != field_type::integer)
            return fail(QStringLiteral("a(z) „%1” mező csak I típusú mezőként lehet automatikus számlálású.").arg(d.name));
        switch (d.type) {
        case field_type::character:
            if (d.width < 1 || d.width > 254)
                return fail(QStringLiteral("a(z) „%1” mező hossza (%2) 1 és 254 között lehet.").arg(d.name).arg(d.width));
            d.decimals = 0;
            break;
        case field_type::numeric:
        case field_type::floating:
            // Decimals need room for the point and one digit before it: width 5 allows 3 decimals,
            // as in 0.123, but not 4. Without decimals a width of 1 is enough.
            if (d.width < 1 || d.width > 20 || d.decimals < 0 || (d.decimals > 0 && d.decimals > d.width - 2))
                return fail(QStringLiteral("a(z) „%1” mező mérete (%2.%3) nem megengedett.").arg(d.name).arg(d.width).arg(d.decimals));
            break;
        // From here on the type fixes the width, and the caller's is overwritten without an error.
        case field_type::date: d.width = 8; d.decimals = 0; break;
        case field_type::logical: d.width = 1; d.decimals = 0; break;
        case field_type::integer: d.width = 4; d.decimals = 0; break;
        case field_type::double_: d.width = 8; d.decimals = qBound(0, d.decimals, 18); break;
        case field_type::currency: d.width = 8; d.decimals = 4; break;
        case field_type::datetime: d.width = 8; d.decimals = 0; break;
        case field_type::memo:
        // The field holds the memo's block number: four binary bytes in Visual FoxPro, ten digits
        // elsewhere.
        case field_type::general: d.width = vfp ? 4 : 10; d.decimals = 0; break;
        }
        // Binary fields do not count as text, so a table without any text field is accepted
        // whatever its code page.
        has_text = has_text || (!f.binary && (d.type == field_type::character || d.type == field_type::memo));
        has_memo = has_memo || is_memo(d.type);
        has_autoinc = has_autoinc || d.autoinc;
        // A step of 0 would give every row the same number.
        if (d.autoinc && f.autoinc_step == 0)
            f.autoinc_step = 1;
        // Null bits are numbered over the nullable fields alone, in file order; -1 marks a field
        // without one.
        f.null_bit = d.nullable ? null_bits++ : -1;
        f.offset = offset;
        offset += d.width;
        l.fields.append(f);
    }
    // The flags follow the last field, one bit for each nullable field rounded up to bytes: 9 such
    // fields take 2 bytes.
    if (null_bits > 0) {
        l.null_flags_offset = offset;
        l.null_flags_width = (null_bits + 7) / 8;
        offset += l.null_flags_width;
    }
    if (offset > 65500)
        return fail(QStringLiteral("a rekordhossz (%1) nagyobb a megengedettnél (65500).").arg(offset));
    // The null flags need a descriptor of their own, so a table with a nullable field has room for
    // 254 others.
    const int descriptors = int(l.fields.size()) + (null_bits > 0 ? 1 : 0);
    if (descriptors > 255)
        return fail(QStringLiteral("legfeljebb 255 mezője lehet, ennek %1 van.").arg(descriptors));
    l.record_length = offset;
    // Header, descriptors and the terminator byte, plus the container path in Visual FoxPro. Three
    // fields in dBase III give 32 + 96 + 1 = 129 bytes.
    l.header_length = header_size + descriptor_size * descriptors + 1 + (vfp ? backlink_size : 0);

    w->code_page_ = options.code_page;
    if (has_text && !text::code_page_supported(options.code_page))
        return fail(QStringLiteral("a(z) %1 kódlapon a program nem tud írni.").arg(options.code_page));
    // A page without a mark is recorded as 0, and readers must then be told the page or assume
    // one.
    l.code_page_mark = mark_for_code_page(options.code_page).value_or(0);

    // A database container is itself a table, but its memo file ends in dct and it has a flag of
    // its own.
    const bool container = QFileInfo(path).suffix().compare(u"dbc", Qt::CaseInsensitive) == 0;
    switch (kind) {
    // The older dialects show in the version byte whether a memo file belongs to the table; Visual
    // FoxPro says so in the table flags and uses the version to tell of counters.
    case dialect::dbase3: l.version = has_memo ? 0x83 : 0x03; break;
    case dialect::foxpro2: l.version = has_memo ? 0xF5 : 0x03; break;
    case dialect::visual_foxpro: l.version = has_autoinc ? 0x31 : 0x30; break;
    }
    if (vfp)
        l.table_flags = quint8((has_memo ? 0x02 : 0) | (container ? 0x04 : 0));

    // QSaveFile writes to a temporary file, so a table already at this path stays as it is until
    // commit().
    w->file_ = std::make_unique<QSaveFile>(path);
    if (!w->file_->open(QIODevice::WriteOnly))
        return fail(platform::file_error_text(*w->file_));
    // Holds the place with a record count of 0. Its length is final, which lets commit() write
    // over it without moving a record.
    if (w->file_->write(build_header(l)) != l.header_length)
        return fail(platform::file_error_text(*w->file_));
    if (has_memo) {
        const memo_kind mk = kind == dialect::dbase3 ? memo_kind::dbt3 : memo_kind::fpt;
        w->memo_path_ = sibling_path(path, container ? QStringLiteral("dct")
                                           : mk == memo_kind::fpt ? QStringLiteral("fpt") : QStringLiteral("dbt"));
        w->memo_ = std::make_unique<memo_writer>(w->memo_path_, mk, options.memo_block_size);
        if (!w->memo_->open())
            return fail(QStringLiteral("a memóállomány („%1”) nem hozható létre: %2").arg(w->memo_path_, w->memo_->error()));
    }
    w->record_.resize(l.record_length);
    return w;
}

writer::~writer() = default;

// The record being written is not counted yet, hence the 1 added; append() must raise the count
// after the encoding and the write.
QString writer::fail_text(const QString& what) const
{
    return QStringLiteral("A(z) „%1” DBF állomány %2. rekordja nem írható. %3")
        .arg(path_).arg(qint64(layout_.record_count) + 1).arg(what);
}

// A refused value costs only its own row: nothing of it has gone to the table file, and the caller
// may append the next one. A failed file or memo write is different and ends the writing.
outcome writer::append(const QVariantList& values, bool deleted)
{
    if (failed_ || !file_)
        return outcome::failure(QStringLiteral("A(z) „%1” DBF állomány írása már félbeszakadt.").arg(path_));
    if (values.size() != layout_.fields.size())
        return outcome::failure(fail_text(QStringLiteral("%1 mezőhöz %2 érték tartozik.")
                                              .arg(layout_.fields.size()).arg(values.size())));
    if (layout_.record_count == 0xFFFFFFFFu)
        return outcome::failure(fail_text(QStringLiteral("a tábla nem bővíthető tovább.")));
    // Autoincrement counters move only when the whole record is written.
    const QList<field> before = layout_.fields;
    record_.fill(' ');
    record_[0] = deleted ? '*' : ' ';
    // These bytes must start from zero, since the encoder only adds bits and a space has one set
    // already.
    if (layout_.null_flags_offset >= 0)
        std::memset(record_.data() + layout_.null_flags_offset, 0, size_t(layout_.null_flags_width));
    for (int i = 0; i < layout_.fields.size(); ++i) {
        const outcome o = encode(i, values[i], record_.data());
        if (!o) {
            layout_.fields = before;
            return o;
        }
    }
    if (file_->write(record_) != record_.size()) {
        // Part of the record may have been written, and every later record would then be out of
        // place.
        failed_ = true;
        return outcome::failure(fail_text(platform::file_error_text(*file_)));
    }
    ++layout_.record_count;
    return {};
}

// The encoder is made anew for each value, so a memo failure has to be carried over into the
// writer's own state here.
outcome writer::encode(int i, const QVariant& value, char* rec)
{
    record_encoder e{layout_, code_page_, memo_.get(), [this](const QString& what) { return fail_text(what); }};
    const outcome o = e.encode(i, value, rec);
    if (e.memo_failed)
        failed_ = true;
    return o;
}

// Works in a fixed order: contents complete, memo finished, then the names. Every failure sets
// `failed_`, so a commit that failed cannot be tried again.
outcome writer::commit()
{
    auto fail = [&](const QString& what) {
        failed_ = true;
        return outcome::failure(QStringLiteral("A(z) „%1” DBF állomány nem írható: %2").arg(path_, what));
    };
    if (failed_ || !file_)
        return fail(QStringLiteral("az írás félbeszakadt, a korábbi állomány változatlan."));
    // The end-of-file mark after the last record, then the final header with the record count
    // and the autoincrement counters.
    if (file_->write("\x1A", 1) != 1 || !file_->seek(0) || file_->write(build_header(layout_)) != layout_.header_length)
        return fail(platform::file_error_text(*file_));
    if (memo_ && !memo_->finish())
        return fail(QStringLiteral("a memóállomány („%1”): %2").arg(memo_path_, memo_->error()));
    if (!file_->flush())
        return fail(platform::file_error_text(*file_));
    // QSaveFile flushes each file to the disk before it takes its name; the directory that
    // holds the new names is flushed after the last rename.
    if (!memo_) {
        if (!file_->commit())
            return fail(platform::file_error_text(*file_));
    } else {
        // Two files cannot be renamed at once: the old memo is kept aside until the new table
        // is in place, so a failed rename puts the old pair back.
        const QString aside = memo_path_ + QStringLiteral(".regi");
        // A leftover from an earlier run would make the rename below fail.
        QFile::remove(aside);
        const bool had_old = QFile::exists(memo_path_);
        if (had_old && !QFile::rename(memo_path_, aside))
            return fail(QStringLiteral("a régi memóállomány („%1”) nem nevezhető át.").arg(memo_path_));
        if (!memo_->commit()) {
            if (had_old)
                QFile::rename(aside, memo_path_);
            return fail(QStringLiteral("a memóállomány („%1”): %2").arg(memo_path_, memo_->error()));
        }
        if (!file_->commit()) {
            const QString why = platform::file_error_text(*file_);
            // The new memo must leave the name first, as a rename does not replace a file. Without
            // an old memo, removing the new one already restores the former state.
            QFile::remove(memo_path_);
            if (had_old)
                QFile::rename(aside, memo_path_);
            return fail(why);
        }
        QFile::remove(aside);
    }
    // The writer is spent from here on: append() and commit() both refuse when there is no file.
    file_.reset();
    memo_.reset();
    // Both files already have their new names, so a failure here means that the names may not
    // survive a power loss.
    if (const outcome synced = platform::sync_directory_of(path_); !synced)
        return fail(synced.error());
    return {};
}

// The first refused row ends the work without a commit, and the table that stood at the path
// before remains.
outcome write_table(const QString& path, const db::table_def& table, const QList<QVariantList>& rows,
                    const write_options& options)
{
    auto w = writer::create(path, table, options);
    if (!w)
        return outcome::failure(w.error());
    for (const auto& row : rows)
        if (const outcome o = (*w)->append(row); !o)
            return o;
    return (*w)->commit();
}

}  // namespace qaltin::dbf
