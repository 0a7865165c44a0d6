/*
 * Builds the text of the postal documents in one growing buffer and hands it to the output sink in
 * blocks. The free functions turn dates, numbers and booleans into their written forms; the run's
 * methods wrap such texts in tags, indented by a level that the open and close methods raise and
 * lower, so an open needs its matching close. Text reaches the file through write_block, which
 * empties the buffer whatever the outcome. A failed block or a call of fail sets a flag that is
 * not cleared again, and later blocks are then dropped.
 */
#include "postal/exchange/qav_xml_output.h"

#include "platform/xml/xml_text.h"

#include <algorithm>
#include <cmath>

namespace qaltin::postal {

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString declaration = QStringLiteral("<?xml version= \"1.0\" encoding= \"UTF-8\"?>");
const QString generator = QStringLiteral("Qax-Qav xml_gen_verzio=\"6.2.0\"    DateTime:");

QString stamp(const QDateTime& at)
{
    return at.date().toString(u"yyyy-MM-dd") + QStringLiteral("  ") + at.time().toString(u"HH:mm:ss");
}

bool blank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// A character no XML 1.0 document may hold.
bool forbidden(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t' && u != u'\r' && u != u'\n') || u == 0xFFFE || u == 0xFFFF;
}

// "hh:mm" appended, each at least two digits with leading zeros (a value beyond 99 or below 0
// as QString::number writes it).
void append_hhmm(QString& to, int hour, int minute)
{
    // The usual range is built digit by digit on the stack, without a temporary string: 7 and 5
    // give 07:05. Values outside 0 to 99 take the slower way below, where 123 stays 123 and -5
    // stays -5, since both already fill two places.
    if (hour >= 0 && hour < 100 && minute >= 0 && minute < 100) {
        const char16_t text[5] = {char16_t(u'0' + hour / 10), char16_t(u'0' + hour % 10), u':', char16_t(u'0' + minute / 10),
                                  char16_t(u'0' + minute % 10)};
        to.append(QStringView(text, 5));
        return;
    }
    const auto two = [](int v) -> QString { return QString::number(v).rightJustified(2, u'0'); };
    to.append(two(hour)).append(u':').append(two(minute));
}

}  // namespace

QString xml_get_header(const QDateTime& at)
{
    return declaration + crlf + QStringLiteral("<!-- ") + generator + stamp(at) + QStringLiteral(" -->") + crlf
           + QStringLiteral("<halozati>") + crlf;
}

QString xml_get_header_arinfo(const QDateTime& at)
{
    // The generator text is a processing instruction here, while the network document carries the
    // same text in a comment.
    return declaration + crlf + QStringLiteral("<?") + generator + stamp(at) + QStringLiteral(" ?>") + crlf
           + QStringLiteral("<arinformacio>") + crlf;
}

QString xml_integer(double value)
{
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Going through an integer also
    // means -0.4 comes out as a plain 0.
    return QString::number(qint64(std::llround(value)));
}

QString xml_fixed(double value, int decimals)
{
    // A negative count of decimals is taken as 0. With 4 decimals -0.00001 first gives -0.0000;
    // once the sign, zeros and point are taken away nothing is left, so 0.0000 is returned, while
    // -0.0001 keeps its sign.
    QString s = QString::number(value, 'f', std::max(decimals, 0));
    // A value that rounds to zero is written without a sign.
    if (s.startsWith(u'-') && s.mid(1).remove(u'0').remove(u'.').isEmpty())
        s.remove(0, 1);
    return s;
}

QString xml_bool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString xml_date(const QDate& date)
{
    // The empty text for an invalid date makes the leaf writer skip the whole element.
    return date.isValid() ? date.toString(u"yyyy-MM-dd") : QString();
}

qav_xml_run::qav_xml_run(platform::xml::xml_sink& out, platform::xml::log_sink* log) : out_(out), log_(log) {}

void qav_xml_run::str_to_xmlstr(const QString& mezonev, const QString& tartalom, int nspace)
{
    append_leaf(mezonev, tartalom, nspace);
}

// The element's name as the caller holds it: a name written in the program is not copied.
void qav_xml_run::str_to_xmlstr(QLatin1StringView mezonev, const QString& tartalom, int nspace)
{
    append_leaf(mezonev, tartalom, nspace);
}

template <class Name>
void qav_xml_run::append_leaf(const Name& mezonev, const QString& tartalom, int nspace)
{
    if (std::all_of(tartalom.begin(), tartalom.end(), blank))
        return;
    QString value = tartalom;
    if (std::any_of(value.begin(), value.end(), forbidden)) {
        const qsizetype before = value.size();
        value.removeIf(forbidden);
        log(QStringLiteral("A(z) '%1' elem értékéből %2 vezérlőkarakter kimaradt.").arg(mezonev).arg(before - value.size()));
        // A control character between blanks passes the first test and is blank only now; without
        // this second test an empty element would be written.
        if (std::all_of(value.begin(), value.end(), blank))
            return;
    }
    // Just the space character is trimmed at the two ends; a tab or line break there stays in the
    // value. The blank tests above guarantee that something remains between the two positions.
    qsizetype from = 0;
    qsizetype to = value.size();
    while (from < to && value.at(from) == u' ')
        ++from;
    while (to > from && value.at(to - 1) == u' ')
        --to;
    // Appended piece by piece: a document of a million leaves makes no string of each line.
    xmlstr_.resize(xmlstr_.size() + std::max(nspace, 0), u' ');
    xmlstr_.append(u'<').append(mezonev).append(u'>');
    platform::xml::append_escaped(xmlstr_, QStringView(value).mid(from, to - from));
    xmlstr_.append(u"</").append(mezonev).append(u'>').append(crlf);
}

void qav_xml_run::time_leaf(QStringView name, int hour, int minute)
{
    // A time is never blank and holds nothing to escape or trim: the leaf written straight.
    xmlstr_.resize(xmlstr_.size() + noffsetspace(), u' ');
    xmlstr_.append(u'<').append(name).append(u'>');
    append_hhmm(xmlstr_, hour, minute);
    xmlstr_.append(u"</").append(name).append(u'>').append(crlf);
}

void qav_xml_run::tag_line(const QString& name, bool closing)
{
    xmlstr_.resize(xmlstr_.size() + noffsetspace(), u' ');
    xmlstr_.append(closing ? u"</" : u"<").append(name).append(u'>').append(crlf);
}

qsizetype qav_xml_run::pending_bytes() const
{
    // Counted without converting the buffer, so a caller can test the size after each item: ő adds
    // two bytes and € three.
    qsizetype bytes = 0;
    for (const QChar c : xmlstr_) {
        const char16_t u = c.unicode();
        // A pair of surrogates is four bytes: two for each half.
        bytes += u < 0x80 ? 1 : u < 0x800 || c.isSurrogate() ? 2 : 3;
    }
    return bytes;
}

void qav_xml_run::group_open(const QString& name)
{
    // From level 0 the tag stands at 4 blanks and the contents at 8, because the level is raised
    // both before and after the tag line. group_close undoes the two steps in reverse, which puts
    // its tag under the opening one.
    ntaglevel_inc();
    tag_line(name);
    ntaglevel_inc();
}

void qav_xml_run::group_close(const QString& name)
{
    ntaglevel_dec();
    tag_line(name, true);
    ntaglevel_dec();
}

void qav_xml_run::item_open(const QString& name)
{
    tag_line(name);
    ntaglevel_inc();
}

void qav_xml_run::item_close(const QString& name)
{
    // The level goes back first, so that the closing tag lines up with the opening one and not
    // with the contents.
    ntaglevel_dec();
    tag_line(name, true);
}

void qav_xml_run::xmlstr_szolgaltato(double quva_cegid, const QString& cegnev)
{
    group_open(QStringLiteral("szolgaltato"));
    leaf(QStringLiteral("id"), xml_integer(quva_cegid));
    leaf(QStringLiteral("nev"), cegnev.trimmed());
    group_close(QStringLiteral("szolgaltato"));
}

void qav_xml_run::xml_get_koordinata(const qav_coordinates& row)
{
    const auto pair = [this](const char* kind, const char* first, double a, const char* second, double b, int decimals) {
        item_open(QStringLiteral("koordinata"));
        item_open(QString::fromLatin1(kind));
        leaf(QString::fromLatin1(first), xml_fixed(a, decimals));
        leaf(QString::fromLatin1(second), xml_fixed(b, decimals));
        item_close(QString::fromLatin1(kind));
        item_close(QStringLiteral("koordinata"));
    };
    // A row whose kind and values do not match, or with one value missing, gets no element at all.
    // A value of 0 counts as missing, and negative ones are not written either.
    if (row.koordtip == 1 && row.eov_x > 0 && row.eov_y > 0)
        pair("EOV", "x", row.eov_x, "y", row.eov_y, 4);
    else if (row.koordtip == 2 && row.wgs_lati > 0 && row.wgs_longi > 0)
        pair("WGS84", "N", row.wgs_lati, "E", row.wgs_longi, 8);
}

bool qav_xml_run::write_block()
{
    const QByteArray bytes = xmlstr_.toUtf8();
    xmlstr_.resize(0);  // its room stays for the next block
    if (hiba_)
        return false;
    // An empty buffer is not passed to the sink and counts as written.
    if (!bytes.isEmpty() && !out_.write(bytes))
        hiba_ = true;
    return !hiba_;
}

void qav_xml_run::fail(const QString& why)
{
    log(why);
    // Later reasons are still logged, but the first is kept, as the ones after it may just be its
    // consequences.
    if (reason_.isEmpty())
        reason_ = why;
    hiba_ = true;
}

void qav_xml_run::log(const QString& text)
{
    if (log_)
        log_->timed(QStringLiteral("- ") + text);
}

void qav_xml_run::left_out(const QString& text)
{
    // Leaving a row out does not fail the run; it is counted and the export goes on.
    ++left_out_;
    log(text);
}

void qav_xml_run::log_blank_lines(int count)
{
    if (log_)
        for (int i = 0; i < count; ++i)
            log_->write(crlf);
}

}  // namespace qaltin::postal
