#pragma once
// The rules a value goes through before it is stored in a field: a text longer than its
// field is refused (never cut silently), numbers are rounded to their decimals and a number
// too wide for its field is an error, dates and logicals are normalised.

#include "platform/db/schema.h"
#include "platform/result.h"

#include <QVariant>

namespace qaltin::db {

// The value's type, as QVariant::typeId() answers it, read from the value itself: the toolkit
// asks it through a call of its own, and a row's values are asked it many times.
inline int type_of(const QVariant& value)
{
    return value.data_ptr().typeId();
}

// The value as SQLite stores it, or a Hungarian error naming the field.
result<QVariant> coerce(const field_def& field, const QVariant& value);
// True when coerce() answers the value itself, unchanged: a text of no blank at its end that
// fits, a whole number (qlonglong) whose digits fit a field of no decimals. Rows of many values
// are checked so without a result made for each.
bool stored_as_it_stands(const field_def& field, const QVariant& value);
// The same for a whole number held as an int, which coerce() answers as the qlonglong of it.
bool stored_as_whole_number(const field_def& field, const QVariant& value);

// A number typed as text into a number field (a comma counts as the point, blanks around it
// are ignored, an empty text is the blank value): the value coerce() stores, or the field's
// error. Digits past the field's decimals are refused, never rounded away; zeros at the end
// of the decimals carry nothing and are let through.
result<QVariant> number_from_text(const field_def& field, const QString& text);

// The text a number field shows and is edited as: every decimal the field holds, a point
// as the decimal mark; a number held as text is shown the same way. A value that is no
// number is shown as it stands.
QString number_text(const field_def& field, const QVariant& value);

// The decimals a number field holds (four for currency, none for integers); -1 for a field
// that keeps every digit (double without decimals) and for fields that hold no number.
int field_decimals(const field_def& field);

// An error of coerce() that names the field by the caption the user sees beside it.
QString with_caption(const QString& error, const QString& field, const QString& caption);

// The value a blank field holds: "" for texts, 0 for numbers and logicals, null for dates.
QVariant blank_value(const field_def& field);

// Reads a stored value back as the field's Qt type (QString, double/qlonglong, bool, QDate,
// QDateTime).
QVariant from_stored(const field_def& field, const QVariant& stored);

}  // namespace qaltin::db
