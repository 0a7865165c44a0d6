/*
 * Checks written spreadsheet files in two independent ways. open_with_libreoffice() has
 * LibreOffice convert them to CSV and, when details are asked for, to flat ODS, and reads the
 * results into one view per file. read_stream(), records() and shared_strings() take the binary
 * format apart themselves, each working on what the one before gives: the stream out of the
 * compound file, the records out of the stream, the strings out of the records. Errors are left as
 * text for the caller to check, and may come together with partial data.
 */
#include "common/xls_check.h"

#include "common/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QProcess>
#include <QXmlStreamReader>
#include <QtEndian>

#include <gtest/gtest.h>

#include <unistd.h>

namespace qaltin::testing::xls_check {

namespace {

constexpr int first_rows = 200;     // of a flat ODS sheet, which lists a million empty rows
constexpr int first_columns = 260;

// Reads character by character with one state, quoted, in which commas and line ends belong to the
// field and a doubled quote stands for one. The line a,"b""c" gives the fields a and b"c. Carriage
// returns are dropped outside quotes and kept inside them.
QList<QStringList> parse_csv(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // True once a character has been read since the last line end. It lets a last line without a
    // line end still become a row, while a line end at the close of the text adds no empty one.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        any = true;
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(field);
            field.clear();
        } else if (c == u'\n') {
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
            any = false;
        } else if (c != u'\r') {
            field += c;
        }
    }
    if (any) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

// Column widths come with their unit: "2.54cm" and "25.4mm" both give 1. Another unit, or no width
// at all, gives 0.
double inches(const QString& length)
{
    if (length.endsWith(u"in"))
        return length.chopped(2).toDouble();
    if (length.endsWith(u"cm"))
        return length.chopped(2).toDouble() / 2.54;
    if (length.endsWith(u"mm"))
        return length.chopped(2).toDouble() / 25.4;
    return 0;
}

// Describes a cell as a letter for its type and then its value, such as "n:12.5" or "b:TRUE". A
// text cell is only "s", as its text is read from the CSV; an empty cell is an empty string, and
// an unexpected type is shown after a question mark.
QString cell_of(const QXmlStreamAttributes& a)
{
    const QString type = a.value(QLatin1String("office:value-type")).toString();
    const QString formula = a.value(QLatin1String("table:formula")).toString();
    // Tested before the value type, so that such a formula counts as a boolean whatever type is
    // given for it. The cut drops the "of:=" in front and the "()" behind: "of:=TRUE()" has 10
    // characters, and 4 of them from position 4 are TRUE.
    if (formula == u"of:=TRUE()" || formula == u"of:=FALSE()")
        return u"b:" + formula.mid(4, formula.size() - 6);
    if (type == u"string")
        return QStringLiteral("s");
    if (type == u"float")
        return u"n:" + a.value(QLatin1String("office:value")).toString();
    if (type == u"date")
        return u"d:" + a.value(QLatin1String("office:date-value")).toString();
    if (type == u"boolean")
        return u"b:" + a.value(QLatin1String("office:boolean-value")).toString().toUpper();
    return type.isEmpty() ? QString() : u"?" + type;
}

// Reads the first table only, in one pass, and returns at its end. The column styles stand before
// the tables in the file, so the widths are known by the time the columns name them. Malformed XML
// ends the loop with whatever was read up to there.
void read_fods(const QString& path, sheet_view& view)
{
    QXmlStreamReader x(read_file(path));
    QHash<QString, double> column_styles;
    QString style;
    bool in_table = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement() && x.qualifiedName() == u"table:table")
            return;
        if (!x.isStartElement())
            continue;
        const auto a = x.attributes();
        const auto name = x.qualifiedName();
        // The column properties are a child element of their style, so the name seen last is the
        // one they belong to.
        if (name == u"style:style")
            style = a.value(QLatin1String("style:name")).toString();
        else if (name == u"style:table-column-properties")
            column_styles.insert(style, inches(a.value(QLatin1String("style:column-width")).toString()));
        else if (name == u"table:table" && !in_table) {
            in_table = true;
            view.name = a.value(QLatin1String("table:name")).toString();
        } else if (name == u"table:table-column") {
            // A missing repeat attribute reads as 0 and means one column. The loop is capped
            // because the last entry of a sheet usually repeats up to the sheet's full width.
            const int repeat = std::max(1, a.value(QLatin1String("table:number-columns-repeated")).toInt());
            for (int i = 0; i < repeat && view.column_widths.size() < first_columns; ++i)
                view.column_widths.append(column_styles.value(a.value(QLatin1String("table:style-name")).toString()));
        } else if (name == u"table:table-row") {
            if (view.cells.size() >= first_rows)
                return;
            view.cells.append(QStringList());
        } else if (name == u"table:table-cell" && !view.cells.isEmpty()) {
            const int repeat = std::max(1, a.value(QLatin1String("table:number-columns-repeated")).toInt());
            const QString cell = cell_of(a);
            for (int i = 0; i < repeat && view.cells.last().size() < first_columns; ++i)
                view.cells.last().append(cell);
        }
    }
}

}  // namespace

QString missing_libreoffice()
{
    if (!have_program(QStringLiteral("soffice")))
        return QStringLiteral("LibreOffice (soffice, package libreoffice-calc-nogui) is not installed");
    return {};
}

namespace {

// Every test process converts through one LibreOffice at a time, with one profile and one
// home of its own that are made once: LibreOffice started many times at once, or twice on
// one profile, crashes or answers nothing.
QString libreoffice_base()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("qaltin-libreoffice-%1").arg(::getuid()));
}

// A program that does not start or runs out of time leaves exit_code at -1 with crashed false;
// only a crash sets crashed, and run_libreoffice() repeats the conversion for that alone.
struct conversion {
    int exit_code = -1;
    bool crashed = false;
    QByteArray log;
};

conversion convert_once(const QStringList& args)
{
    const QString base = libreoffice_base();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With HOME and the profile both under the shared base, the user's own LibreOffice settings
    // are neither used nor changed.
    env.insert(QStringLiteral("HOME"), QDir(base).filePath(QStringLiteral("home")));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("soffice"),
            QStringList{u"-env:UserInstallation=file://" + QDir(base).filePath(QStringLiteral("profile")),
                        QStringLiteral("--headless"), QStringLiteral("--norestore")} +
                args);
    conversion c;
    if (!p.waitForStarted(10000))
        return c;
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        c.log = p.readAll();
        return c;
    }
    c.log = p.readAll();
    c.crashed = p.exitStatus() == QProcess::CrashExit;
    c.exit_code = c.crashed ? -1 : p.exitCode();
    return c;
}

}  // namespace

int run_libreoffice(const QStringList& args, QByteArray* log)
{
    // ctest gives its LibreOffice lock by the test's name (tests/discovered_tests.cmake): a test
    // named otherwise would run beside another conversion.
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        const QString name = QString::fromUtf8(test->test_suite_name()) + u'.' + QString::fromUtf8(test->name());
        if (!name.contains(u"libreoffice", Qt::CaseInsensitive)) {
            ADD_FAILURE() << "a test that runs LibreOffice has \"libreoffice\" in its name, so that ctest runs it "
                             "under the LibreOffice lock: "
                          << name.toStdString();
            if (log)
                *log = "LibreOffice not run: the test's name lacks \"libreoffice\"";
            return -1;
        }
    }
    // The file lock serializes the tests of executables run by hand as well.
    const QString base = libreoffice_base();
    // This also makes the base directory, without which the lock file could not be created.
    QDir().mkpath(QDir(base).filePath(QStringLiteral("home")));
    QLockFile lock(QDir(base).filePath(QStringLiteral("lock")));
    lock.setStaleLockTime(0);  // a first start may take minutes; only a dead holder frees it
    // Waits without limit for the holder. The lock is released when this function returns, so the
    // second try below still runs under it.
    if (!lock.lock()) {
        if (log)
            *log = "the LibreOffice lock could not be taken";
        return -1;
    }
    conversion c = convert_once(args);
    // The log of the first try is kept in front of the second's, so that a crash followed by a
    // success can still be seen.
    if (c.crashed) {
        // Killed by a signal (it happens on a loaded machine): once more.
        const QByteArray first = c.log;
        c = convert_once(args);
        c.log = first + "\n(tried again)\n" + c.log;
    }
    if (log)
        *log = c.log;
    return c.exit_code;
}

// The views stand in the order of the files. A result is found by its file's base name, so the
// files of one call need different base names: a/x.xls and b/x.xls would both become x.csv.
QList<sheet_view> open_with_libreoffice(const QStringList& files, const QString& work_dir, bool details)
{
    const QString out = QDir(work_dir).filePath(QStringLiteral("lo-out"));
    QDir().mkpath(out);
    QList<sheet_view> views(files.size());
    QByteArray log;
    // 44 and 34 are the character codes of the comma and the double quote, the two signs
    // parse_csv() splits on; a change here needs the same change there.
    QStringList targets{QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76")};
    if (details)
        targets.append(QStringLiteral("fods"));
    for (const QString& target : targets) {
        const int rc = run_libreoffice(QStringList{u"--convert-to"_qs, target, u"--outdir"_qs, out} + files, &log);
        for (int i = 0; i < files.size(); ++i) {
            const QString base = QDir(out).filePath(QFileInfo(files[i]).completeBaseName());
            const QString result = base + (target == u"fods" ? u".fods" : u".csv");
            // A missing result is what marks a file as failed; the exit code and the log only
            // explain it. The other files of the same run are still read.
            if (!QFileInfo::exists(result)) {
                views[i].error += QStringLiteral("soffice exit %1, no %2: %3").arg(rc).arg(result, QString::fromUtf8(log));
                continue;
            }
            if (target == u"fods")
                read_fods(result, views[i]);
            else
                views[i].csv = parse_csv(QString::fromUtf8(read_file(result)));
            // Removed so that a later call with the same directory cannot take this result for its
            // own.
            QFile::remove(result);
        }
    }
    return views;
}

// Follows the compound file from its header: the list of FAT sectors, the FAT itself, the
// directory, and then the chain of the named stream. Each sector number is checked against the
// file before it is read. The error must be looked at even when data is filled, since a chain of
// the wrong length still gives its bytes.
stream_read read_stream(const QByteArray& file, const QString& name)
{
    stream_read got;
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(file.constData() + at); };
    constexpr int sector = 512;
    // The sector size is stored as a power of two, and 9 stands for 512 bytes. The size test comes
    // first, so that the header fields read here and below lie inside the file.
    if (file.size() < sector || !file.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")) ||
        qFromLittleEndian<quint16>(file.constData() + 30) != 9) {
        got.error = QStringLiteral("no compound file with 512-byte sectors");
        return got;
    }
    if ((file.size() - sector) % sector != 0) {
        got.error = QStringLiteral("the file is not whole sectors");
        return got;
    }
    const qsizetype sectors = (file.size() - sector) / sector;
    // The header takes the place of one sector, so sector 0 starts at byte 512 and sector 2 at
    // byte 1536.
    auto at = [&](quint32 s) { return qsizetype(sector) * (s + 1); };

    // FAT sector numbers: 109 in the header, then the DIFAT chain.
    const quint32 fat_count = u32(44);
    QList<quint32> fat_sectors;
    for (int i = 0; i < 109 && quint32(fat_sectors.size()) < fat_count; ++i)
        fat_sectors.append(u32(76 + 4 * i));
    quint32 difat = u32(68);
    for (quint32 d = 0; d < u32(72); ++d) {
        if (difat >= sectors) {
            got.error = QStringLiteral("DIFAT chain leaves the file");
            return got;
        }
        // A DIFAT sector holds 127 FAT sector numbers and, in its last four bytes, the number of
        // the next DIFAT sector. With 110 FAT sectors the header names 109 and the first DIFAT
        // sector the last one.
        for (int i = 0; i < 127 && quint32(fat_sectors.size()) < fat_count; ++i)
            fat_sectors.append(u32(at(difat) + 4 * i));
        difat = u32(at(difat) + 4 * 127);
        ++got.difat_sectors;
    }
    QList<quint32> fat;
    for (quint32 s : fat_sectors) {
        if (s >= sectors) {
            got.error = QStringLiteral("a FAT sector lies outside the file");
            return got;
        }
        for (int i = 0; i < 128; ++i)
            fat.append(u32(at(s) + 4 * i));
    }
    // chain() looks up fat[s] for any s below sectors, so the table must be at least that long.
    if (fat.size() < sectors) {
        got.error = QStringLiteral("the FAT does not cover every sector");
        return got;
    }
    // The entry of a sector in the FAT is the number of the next one, and 0xFFFFFFFE ends the
    // chain. The seen list stops a chain that runs in a circle, and other special marks are too
    // large to be sectors and count as broken. The result is whole sectors, so it is usually
    // longer than the stream.
    auto chain = [&](quint32 start, QString* error) {
        QByteArray data;
        QList<bool> seen(sectors, false);
        for (quint32 s = start; s != 0xFFFFFFFE;) {
            if (s >= sectors || seen[s]) {
                *error = QStringLiteral("broken chain at sector %1").arg(s);
                return QByteArray();
            }
            seen[s] = true;
            data.append(file.mid(at(s), sector));
            s = fat[s];
        }
        return data;
    };
    const QByteArray dir = chain(u32(48), &got.error);
    if (!got.error.isEmpty())
        return got;
    for (qsizetype e = 0; e + 128 <= dir.size(); e += 128) {
        // The length counts the closing zero character: "Workbook" is stored with 18 bytes, and 18
        // / 2 - 1 gives its 8 characters. An unused entry with length 0 gives an empty name.
        const int name_bytes = qFromLittleEndian<quint16>(dir.constData() + e + 64);
        const QString entry = QString::fromUtf16(reinterpret_cast<const char16_t*>(dir.constData() + e),
                                                 std::max(0, name_bytes / 2 - 1));
        if (e == 0 && (entry != u"Root Entry" || dir[e + 66] != 5)) {
            got.error = QStringLiteral("the first directory entry is not the root");
            return got;
        }
        // Type 2 is a stream, so a storage of the same name is passed over; type 5 above is the
        // root.
        if (entry != name || dir[e + 66] != 2)
            continue;
        const quint32 size = qFromLittleEndian<quint32>(dir.constData() + e + 120);
        // Streams below 4096 bytes are kept in the mini stream, which is not read here, so such a
        // stream is reported as an error.
        if (size < 4096) {
            got.error = QStringLiteral("stream of %1 bytes belongs in the mini stream").arg(size);
            return got;
        }
        got.data = chain(qFromLittleEndian<quint32>(dir.constData() + e + 116), &got.error);
        // The chain must have exactly the sectors the size needs: 5000 bytes take 10 sectors or
        // 5120 bytes, while 9 sectors are too few and 11 too many.
        if (got.data.size() < size || got.data.size() >= size + sector)
            got.error = QStringLiteral("chain of %1 bytes for a stream of %2").arg(got.data.size()).arg(size);
        got.data.truncate(size);
        return got;
    }
    got.error = u"no stream " + name;
    return got;
}

// Each record is a type and a length of two bytes each, followed by its body. The offset kept is
// that of the head, which shared_strings() relies on for its positions. On an error the records
// before the bad one are still returned.
QList<record> records(const QByteArray& stream, QString* error)
{
    QList<record> recs;
    int pos = 0;
    while (pos + 4 <= stream.size()) {
        const quint16 type = qFromLittleEndian<quint16>(stream.constData() + pos);
        const quint16 length = qFromLittleEndian<quint16>(stream.constData() + pos + 2);
        // Zeros count as padding only straight after an EOF record; elsewhere they are taken as a
        // record of type 0 with an empty body.
        if (type == 0 && length == 0 && !recs.isEmpty() && recs.last().type == 0x000A)
            break;  // padding after the last EOF
        if (pos + 4 + length > stream.size()) {
            *error = QStringLiteral("record %1 at %2 runs past the stream").arg(type, 4, 16).arg(pos);
            break;
        }
        recs.append({type, pos, stream.mid(pos + 4, length)});
        pos += 4 + length;
    }
    return recs;
}

// Walks the string table with a cursor of two parts, the record r and the position pos in its
// body, and notes where each string starts. These starts are then compared with the EXTSST index.
// The strings read so far are returned on an error too, and in the index checks a later error
// replaces an earlier one.
QStringList shared_strings(const QList<record>& recs, QString* error)
{
    qsizetype first = -1;
    for (qsizetype i = 0; i < recs.size() && first < 0; ++i)
        if (recs[i].type == 0x00FC)
            first = i;
    if (first < 0) {
        *error = QStringLiteral("no SST");
        return {};
    }
    qsizetype r = first;
    // The body opens with two counts of four bytes; the second is the number of different strings,
    // read into unique below.
    int pos = 8;
    auto left = [&] { return int(recs[r].body.size()) - pos; };
    // Moves on only into a continuation record of type 0x003C; any other record ends the table.
    // The position is set to 0, as a continuation has no counts in front.
    auto next_record = [&] {
        if (r + 1 >= recs.size() || recs[r + 1].type != 0x003C)
            return false;
        ++r;
        pos = 0;
        return true;
    };
    auto byte = [&] { return quint8(recs[r].body[pos++]); };
    const quint32 unique = qFromLittleEndian<quint32>(recs[first].body.constData() + 4);
    QStringList strings;
    QList<std::pair<quint32, quint16>> starts;  // in the stream, and in its record
    while (quint32(strings.size()) < unique) {
        if (left() == 0 && !next_record()) {
            *error = QStringLiteral("SST ends after %1 of %2 strings").arg(strings.size()).arg(unique);
            return strings;
        }
        // The two bytes of length and the flag byte must stand in one record; only the characters
        // may run over into the next.
        if (left() < 3) {
            *error = QStringLiteral("the head of string %1 is split").arg(strings.size());
            return strings;
        }
        // The 4 is the record's head. For a table record at offset 1000 the first string, at
        // position 8 of the body, starts at 1012 in the stream and at 12 in its record.
        starts.append({quint32(recs[r].offset + 4 + pos), quint16(4 + pos)});
        const quint16 cch = qFromLittleEndian<quint16>(recs[r].body.constData() + pos);
        pos += 2;
        // The lowest bit tells whether characters take two bytes or one; a single byte is used
        // directly as the character's code.
        bool wide = byte() & 1;
        QString s;
        while (s.size() < cch) {
            if (left() == 0) {
                if (!next_record()) {
                    *error = QStringLiteral("string %1 runs past the SST").arg(strings.size());
                    return strings;
                }
                // A continuation that falls inside a string's characters starts with a flag byte
                // of its own, so one string may change between one and two bytes a character.
                wide = byte() & 1;
            }
            if (wide && left() < 2) {
                *error = QStringLiteral("a character of string %1 is split").arg(strings.size());
                return strings;
            }
            if (wide) {
                s += QChar(qFromLittleEndian<quint16>(recs[r].body.constData() + pos));
                pos += 2;
            } else {
                s += QChar(byte());
            }
        }
        strings.append(s);
    }
    if (left() != 0 || (r + 1 < recs.size() && recs[r + 1].type == 0x003C)) {
        *error = QStringLiteral("bytes after the last string");
        return strings;
    }
    // The index record: every bucket's first string where the table says.
    if (r + 1 >= recs.size() || recs[r + 1].type != 0x00FF) {
        *error = QStringLiteral("no EXTSST after the SST");
        return strings;
    }
    const QByteArray& ext = recs[r + 1].body;
    const int per_bucket = qFromLittleEndian<quint16>(ext.constData());
    // 20 strings give 20 / 128 + 1 = 1, raised to the least size of 8, while 2000 give 15 + 1 =
    // 16.
    if (per_bucket != std::max<int>(unique / 128 + 1, 8))
        *error = QStringLiteral("EXTSST bucket size %1").arg(per_bucket);
    // Rounded up, so that a last bucket that is not full counts: 20 strings in buckets of 8 make
    // 3, and the index then has 2 + 8 * 3 = 26 bytes.
    const int buckets = (int(unique) + per_bucket - 1) / per_bucket;
    if (ext.size() != 2 + 8 * buckets)
        *error = QStringLiteral("EXTSST holds %1 bytes for %2 buckets").arg(ext.size()).arg(buckets);
    for (int b = 0; b < buckets && 2 + 8 * b + 8 <= ext.size(); ++b) {
        const quint32 ib = qFromLittleEndian<quint32>(ext.constData() + 2 + 8 * b);
        const quint16 cb = qFromLittleEndian<quint16>(ext.constData() + 2 + 8 * b + 4);
        // Bucket b begins with string b * per_bucket, so with buckets of 8 the third entry must
        // give the start of string 16. Both positions must agree, the one in the stream and the
        // one in its record.
        if (std::pair(ib, cb) != starts[b * per_bucket])
            *error = QStringLiteral("EXTSST bucket %1 points at %2 (+%3), its string starts at %4 (+%5)")
                         .arg(b)
                         .arg(ib)
                         .arg(cb)
                         .arg(starts[b * per_bucket].first)
                         .arg(starts[b * per_bucket].second);
    }
    return strings;
}

}  // namespace qaltin::testing::xls_check
