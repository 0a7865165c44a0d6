/*
 * Turns one value into the fixed-width bytes of its field, or into an error text, and leaves every
 * other field of the record alone. Empty values of counter and nullable fields are settled first,
 * then binary data, which is copied undecoded; other values pass through db::coerce and are laid
 * out by type. The caller supplies the layout, the record buffer and the text for errors, and
 * reads memo_failed afterwards to learn whether the memo file is still usable.
 */
#include "platform/dbf/record_encoder.h"

#include "platform/db/field_rules.h"
#include "platform/dbf/bytes.h"
#include "platform/text/text.h"

#include <QDateTime>

#include <cmath>
#include <cstring>
#include <optional>

namespace qaltin::dbf {

using db::field_type;

// `rec` must arrive filled with spaces and with its null-flag bytes zeroed: short texts and blank
// dates rely on the spaces already there, and null bits are set here but not cleared. A failure
// may come after counters moved for earlier fields, so a caller that goes on has to restore them
// itself.
outcome record_encoder::encode(int i, const QVariant& value, char* rec)
{
    field& f = layout.fields[i];
    char* out = rec + f.offset;
    const int width = f.def.width;
    const bool vfp = layout.kind == dialect::visual_foxpro;
    const bool empty = !value.isValid() || value.isNull();
    auto bad = [&](const QString& what) { return outcome::failure(fail_text(what)); };
    auto field_bad = [&](const QString& what) {
        return bad(QStringLiteral("A(z) „%1” mező: %2").arg(f.def.name.toLower(), what));
    };

    // Tested before the null case, so an empty counter field takes the next number even when it is
    // nullable: with next 5 and step 1 it stores 5 and leaves 6.
    if (f.def.autoinc && empty) {
        bytes::put_le32(out, f.autoinc_next);
        f.autoinc_next += f.autoinc_step;
        return {};
    }
    if (f.def.nullable && empty) {
        // Null bit 9 is bit 1 of the second flag byte. The binary types are zeroed as well,
        // because four leftover spaces would read as the integer 538976288.
        rec[layout.null_flags_offset + f.null_bit / 8] |= char(1 << (f.null_bit % 8));
        switch (f.def.type) {
        case field_type::integer:
        case field_type::double_:
        case field_type::currency:
        case field_type::datetime:
            std::memset(out, 0, size_t(width));
            break;
        case field_type::memo:
            if (vfp)
                std::memset(out, 0, size_t(width));
            break;
        default:
            break;  // blanks
        }
        return {};
    }
    auto encoded = [&](const QString& s) -> std::optional<QByteArray> {
        if (!text::encodable(s, code_page))
            return std::nullopt;
        return text::encode(s, code_page);
    };
    auto not_encodable = [&](const QString& s) {
        return field_bad(QStringLiteral("a(z) „%1” szöveg nem írható a(z) %2 kódlapon.").arg(s).arg(code_page));
    };
    auto write_memo = [&](const QByteArray& data) -> outcome {
        if (!memo)
            return field_bad(QStringLiteral("memómező itt nem írható."));
        auto block = memo->append(data, true);
        if (!block) {
            memo_failed = true;
            return field_bad(block.error());
        }
        // Visual FoxPro stores the block number as four binary bytes, the older dialects as
        // right-aligned digits, so block 8 in a width of 10 is nine spaces and an 8. There a block
        // number of 0 leaves the field blank.
        if (vfp)
            bytes::put_le32(out, *block);
        else if (*block)
            std::memcpy(out, QByteArray::number(*block).rightJustified(width, ' ').constData(), size_t(width));
        return {};
    };

    if (f.binary && (f.def.type == field_type::character || f.def.type == field_type::memo)) {
        const QByteArray b = value.toByteArray();
        if (f.def.type == field_type::memo)
            return write_memo(b);
        if (b.size() > width)
            return field_bad(QStringLiteral("legfeljebb %1 bájt lehet, a megadott érték %2 bájt.").arg(width).arg(b.size()));
        std::memcpy(out, b.constData(), size_t(b.size()));
        return {};
    }

    // Null is already dealt with, so the rules are asked about the field as if it could not hold
    // one.
    db::field_def plain = f.def;
    plain.nullable = false;
    const auto stored = db::coerce(plain, value);
    if (!stored)
        return bad(stored.error());
    const QVariant& v = *stored;
    switch (f.def.type) {
    case field_type::character: {
        const auto b = encoded(v.toString());
        if (!b)
            return not_encodable(v.toString());
        // The limit counts encoded bytes, not characters, which differ in a multi-byte code page.
        if (b->size() > width)
            return field_bad(QStringLiteral("legfeljebb %1 bájt lehet, a megadott szöveg %2 bájt.").arg(width).arg(b->size()));
        std::memcpy(out, b->constData(), size_t(b->size()));
        return {};
    }
    case field_type::memo: {
        const auto b = encoded(v.toString());
        if (!b)
            return not_encodable(v.toString());
        return write_memo(*b);
    }
    case field_type::numeric:
    case field_type::floating: {
        // 12.5 with two decimals and width 8 becomes three spaces and 12.50. Without decimals the
        // number stays a qlonglong, since a double would lose digits above 2^53.
        const QString s = f.def.decimals ? QString::number(v.toDouble(), 'f', f.def.decimals)
                                         : QString::number(v.toLongLong());
        if (s.size() > width)
            return field_bad(QStringLiteral("a(z) %1 érték nem fér el a mezőben (%2 jegy, %3 tizedes).")
                                 .arg(s).arg(width).arg(f.def.decimals));
        std::memcpy(out, s.rightJustified(width, u' ').toLatin1().constData(), size_t(width));
        return {};
    }
    case field_type::integer: {
        const qlonglong n = v.toLongLong();
        bytes::put_le32(out, quint32(qint32(n)));
        // A number given by the caller pushes the counter past itself: 10 with next 5 and step 1
        // makes the next 11, while 3 leaves it at 5.
        if (f.def.autoinc && n + f.autoinc_step > qlonglong(f.autoinc_next))
            f.autoinc_next = quint32(n + f.autoinc_step);
        return {};
    }
    case field_type::double_:
        bytes::put_le_double(out, v.toDouble());
        return {};
    case field_type::currency:
        // Stored as a whole number of ten-thousandths: 12.34 becomes 123400.
        bytes::put_le64(out, std::llround(v.toDouble() * 10000.0));
        return {};
    case field_type::logical:
        out[0] = v.toInt() ? 'T' : 'F';
        return {};
    case field_type::date: {
        if (v.isNull())
            return {};
        const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
        if (!d.isValid() || d.year() < 1 || d.year() > 9999)
            return field_bad(QStringLiteral("a(z) „%1” dátum nem írható.").arg(v.toString()));
        std::memcpy(out, d.toString(QStringLiteral("yyyyMMdd")).toLatin1().constData(), 8);
        return {};
    }
    case field_type::datetime: {
        // A null time is eight zero bytes, not the spaces the record was filled with.
        std::memset(out, 0, 8);
        if (v.isNull())
            return {};
        const QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODate);
        if (!dt.isValid() || dt.date().year() < 1)
            return field_bad(QStringLiteral("a(z) „%1” időpont nem írható.").arg(v.toString()));
        bytes::put_le32(out, quint32(dt.date().toJulianDay()));
        // Milliseconds of the day, cut to whole seconds: 43200750 becomes 43200000.
        bytes::put_le32(out + 4, quint32(dt.time().msecsSinceStartOfDay() / 1000 * 1000));
        return {};
    }
    case field_type::general:
        break;
    }
    return field_bad(QStringLiteral("ez a mezőtípus nem írható."));
}

}  // namespace qaltin::dbf
