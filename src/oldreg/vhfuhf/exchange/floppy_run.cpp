/*
 * Imports, exports and empties the five VHF/UHF tables. floppy_import() lets an importer stage the
 * lines of all files in one transaction and commits it at the end. make_dat() picks a partner's
 * stations and sends their rows through export_run into one or more dat_set objects, whose files
 * keep temporary names until all of them are complete. delete_all_urh() removes all rows in one
 * transaction. Each opens a set of work areas under a prefix, reaches them through area_of() and
 * has to close them again before it ends.
 */
#include "oldreg/vhfuhf/exchange/floppy_run.h"

#include "oldreg/free_tables.h"
#include "oldreg/records.h"
#include "oldreg/table_transaction.h"
#include "oldreg/vhfuhf/exchange/dat_format.h"
#include "oldreg/vhfuhf/urh_change_set.h"
#include "oldreg/work_areas.h"

#include "platform/dbf/files.h"
#include "platform/file_sync.h"
#include "platform/message.h"
#include "platform/system_error.h"
#include "platform/text/text.h"
#include "platform/written_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTime>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace qaltin::oldreg {

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString title_warning = QStringLiteral("Figyelem");
const QString what_dat = QStringLiteral("A soros adatszolgáltatás");

// What the user sees for one file. A missing file gets a passing status text, shown for missing_ms
// milliseconds, while one that cannot be read gets a message that has to be answered.
struct file_texts {
    const char* missing;
    int missing_ms;
    const char* open_failed;
    const char* progress;
    const char* counter;
};

// The rows stand in the order of dat_file, because read_file() picks its row by the value of the
// file.
const std::array<file_texts, 5> texts{{
    {"A megadott útvonalon nincs upa.dat file!", 2000,
     "A megadott könyvtárban nem tudom megnyitni a upa.dat-ot!\r\nA partner adatokat nem tudom beolvasni!",
     "upa.dat feldolgozása folyamatban...", "Partner rekord:"},
    {"A megadott útvonalon nincs uen.dat file!", 2000,
     "A megadott könyvtárban nem tudom megnyitni a uen.dat-ot!\r\nA hálózat adatokat nem tudom beolvasni!",
     "uen.dat feldolgozása folyamatban...", "Hálózat rekord:"},
    {"A megadott útvonalon nincs ual.dat file!", 2000,
     "A megadott könyvtárban nem tudom megnyitni a ual.dat-ot!\r\nAz állomás adatokat nem tudom beolvasni!",
     "ual.dat feldolgozása folyamatban...", "Állomás rekord:"},
    {"Nincs frekvencia adat!", 1000,
     "A megadott könyvtárban nem tudom megnyitni a ufr.dat-ot!\r\nA frekvencia adatokat nem tudom beolvasni!",
     "Frekvencia adatok feldolgozása folyamatban...", "Frekvencia rekord:"},
    {"Nincs torony adat!", 1000,
     "A megadott könyvtárban nem tudom megnyitni a uto.dat-ot!\r\nA torony adatokat nem tudom beolvasni!",
     "Torony adatok feldolgozása folyamatban...", "Torony rekord:"},
}};

// The writers' status texts when a line did not reach the disk whole.
const std::array<const char*, 5> write_failures{{
    "HIBA! Nem tudtam kiírni a lemezre a teljes pa stringet",
    "HIBA! Nem tudtam kiírni a lemezre a teljes hálózat stringet",
    "HIBA! Nem tudtam kiírni a lemezre a teljes állomás stringet",
    "HIBA! Nem tudtam kiírni a lemezre a teljes frekvencia stringet",
    "HIBA! Nem tudtam kiírni a lemezre a teljes torony stringet",
}};

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// The result of find() is used unchecked, so the set must have been opened under this prefix
// before. The suffixes are taken by the value of dat_file and must keep its order.
work_area& area_of(const QString& prefix, dat_file file)
{
    return *workspace::instance().find(prefix + urh_set_suffixes()[int(file)]);
}

// ---- import ----

enum class stored_as { row, skipped, failed };

// Carries one import from file to file. read_file() cuts a file into lines and store() finds the
// row for each line and stages it through put(). The files must come in the order of dat_files(),
// so that the stations are staged before the frequencies and towers look for them.
class importer {
public:
    importer(const floppy_import_request& r, const QString& prefix) : request_(r), prefix_(prefix) {}

    // False when a row could not be staged: the run stops and nothing is written.
    bool read_file(dat_file file, floppy_import_result& result);
    // Shared by all five files and public because floppy_import() commits it after the last one.
    table_transaction tx;

private:
    stored_as store(dat_file file, QVariantMap values);
    // The values into the row (-1: a new one); fields the values do not name keep theirs.
    bool put(work_area& area, int row, const QVariantMap& values);
    // The tag must exist in the table, as the result of find_tag() is used unchecked.
    const tag& tag_of(table_image& img, const char* name) { return *img.find_tag(QLatin1String(name)); }

    // Only a reference, so the request has to outlive the importer.
    const floppy_import_request& request_;
    QString prefix_;
    QHash<QString, int> keyed_;     // the current table's rows by the key the file matches
    QHash<QString, int> stations_;  // by the ehsza key, once the station file is read
    bool stations_known_ = false;
};

bool importer::put(work_area& area, int row, const QVariantMap& values)
{
    if (const outcome o = write_fields(tx, area, row, values); !o) {
        ui::message(o.error() + crlf + QStringLiteral("A beolvasás leállt. ") + msg_urh_unchanged, ui::msg_warning, title_warning);
        return false;
    }
    return true;
}

stored_as importer::store(dat_file file, QVariantMap values)
{
    work_area& area = area_of(prefix_, file);
    table_image& img = area.image();
    auto stored = [&](const QString& key, int row) {
        if (!put(area, row, values))
            return stored_as::failed;
        // The area stands on the row just written, new or old. Noting it under its key makes a
        // later line with the same key update this row instead of adding a second one, so the last
        // line wins.
        keyed_.insert(key, area.row());
        return stored_as::row;
    };
    if (file == dat_file::upa || file == dat_file::uen) {
        // The key is built from the line's values by the same tag that read_file() used to index
        // the table, so equal keys mean the same partner or licence.
        const QString key = key_of_values(img, tag_of(img, file == dat_file::upa ? "pekod" : "ehsz"), values);
        return stored(key, keyed_.value(key, -1));
    }
    if (file == dat_file::ual) {
        const QString key = key_of_values(img, tag_of(img, "ehsza"), values);
        const int row = keyed_.value(key, -1);
        // Only a new station gets an id. A known one keeps its own, since the values do not name
        // the field, and the frequencies and towers tied to that id stay with it.
        if (row < 0)
            values.insert(QStringLiteral("allomasid"), double(next_allomasid(area)));
        return stored(key, row);
    }
    // Frequencies and towers find their station by its key; one not stored is skipped.
    work_area& all = area_of(prefix_, dat_file::ual);
    // Built at the first frequency or tower line that needs it. It comes from the table and not
    // from ual.dat, so these files can also be read when the directory has no station file.
    if (!stations_known_) {
        stations_ = rows_by_key(all.image(), tag_of(all.image(), "ehsza"));
        stations_known_ = true;
    }
    const int station = stations_.value(key_of_values(all.image(), tag_of(all.image(), "ehsza"), values), -1);
    if (station < 0)
        return stored_as::skipped;
    // The line names its station by four key fields, the table by the internal id. The id goes in
    // and the key fields come out, after the lookup above that still needed them.
    values.insert(QStringLiteral("allomasid"), all.image().row(station)[all.image().field(QStringLiteral("allomasid"))]);
    for (const char* f : {"aekod", "aeszam", "ahkod", "aakod"})
        values.remove(QLatin1String(f));
    // Made only now, because the tower's tag is built on the allomasid that was put into the
    // values just above. A station therefore has one tower row, and a second tower line for it
    // replaces the first.
    const QString key = key_of_values(img, tag_of(img, file == dat_file::ufr ? "adovevo" : "allomasid"), values);
    return stored(key, keyed_.value(key, -1));
}

bool importer::read_file(dat_file file, floppy_import_result& result)
{
    const dat_file_info& info = dat_info(file);
    const file_texts& t = texts[size_t(file)];
    const QString path = dbf::find_file_nocase(request_.datdir, info.name);
    // A missing or unreadable file ends only its own reading: the answer is true and the run goes
    // on with the next file.
    if (path.isEmpty()) {
        ui::bell();
        ui::status(u8(t.missing), t.missing_ms);
        return true;
    }
    QFile in(path);
    const bool opened = in.open(QIODevice::ReadOnly);
    // The file is read whole before its first line is staged, so a read error halfway leaves none
    // of its rows in the transaction.
    const QByteArray all = opened ? in.readAll() : QByteArray();
    if (!opened || in.error() != QFileDevice::NoError) {
        ui::message(u8(t.open_failed) + crlf + platform::file_error_text(in), ui::msg_warning, title_warning);
        return true;
    }
    in.close();
    {
        work_area& area = area_of(prefix_, file);
        table_image& img = area.image();
        // One tag for each file in the order of dat_file. They must be the tags that store()
        // builds its keys with, or known rows would not be found and would be added again.
        static const char* const tags[] = {"pekod", "ehsz", "ehsza", "adovevo", "allomasid"};
        keyed_ = rows_by_key(img, tag_of(img, tags[size_t(file)]));
    }
    ui::status(u8(t.progress), 0);
    const double size = double(std::max<qsizetype>(all.size(), 1));
    qint64 read = 0;
    int line_number = 0;
    int& stored = result.stored[size_t(file)];
    qsizetype at = 0;
    while (at < all.size()) {
        // The last line may lack its line end: it then runs to the end of the data. A line end may
        // be LF alone or CR LF.
        qsizetype end = all.indexOf('\n', at);
        const qsizetype next = end < 0 ? all.size() : end + 1;
        if (end < 0)
            end = all.size();
        QByteArrayView line(all.constData() + at, end - at);
        if (line.endsWith('\r'))
            line.chop(1);
        at = next;
        // The end-of-file mark DOS editors leave after the last line.
        if (at >= all.size() && line == QByteArrayView("\x1a"))
            break;
        ++line_number;
        // Counts two bytes for the line end, as in the files that the export writes, and comes
        // before the length check, so refused lines move the percentage too.
        read += line.size() + 2;
        if (!dat_line_accepted(file, line)) {
            ++result.refused[size_t(file)];
            // A refused line does not stop the import. For the three converted files the user has
            // to answer a message, for ufr.dat a status text appears, and for uto.dat the line is
            // just counted.
            if (info.converted) {
                const QString first = dat_line_text(file, line.first(std::min<qsizetype>(40, line.size())), request_.from_852);
                ui::message(QStringLiteral("Hiba az %1 felolvasásakor, amelyet átlépek!").arg(info.name.toUpper()) + crlf
                                + QStringLiteral("A hiba a(z) ") + QString::number(line_number)
                                + QStringLiteral(". sorban van.  Rossz sorhossz.") + crlf
                                + QStringLiteral("A sor első 40 karaktere:") + crlf + first + crlf
                                + QStringLiteral("OK gomb lenyomása után folytatom a feldolgozást."),
                            ui::msg_warning, title_warning);
            } else if (file == dat_file::ufr) {
                ui::status(QStringLiteral("Rossz sorhossz a frekvencia állományban."), 0);
            }
            continue;
        }
        const stored_as s = store(file, parse_dat_line(file, dat_line_text(file, line, request_.from_852), request_.dates));
        if (s == stored_as::failed)
            return false;
        // A line whose station is not in the table is counted neither as stored nor as refused.
        if (s == stored_as::skipped)
            continue;
        ++stored;
        // The status is renewed at each hundredth stored row. With 38000 of 76000 bytes read at
        // that point it shows 50%.
        if (stored % 100 == 0)
            ui::status(u8(t.counter) + QString::number(stored).rightJustified(6, u' ') + QStringLiteral("    Kész:")
                           + QString::number(int(double(read) / size * 100.0)).rightJustified(4, u' ') + u'%',
                       0);
    }
    if (file == dat_file::ual)
        stations_known_ = false;  // read again for the frequencies, with the new stations
    ui::bell();
    return true;
}

}  // namespace

floppy_import_result floppy_import(const floppy_import_request& request, const shell::radiokornyezet& env,
                                   const shell::dolgozo& worker)
{
    floppy_import_result result;
    if (!shell::check_modify_right(worker))
        return result;
    const QString prefix = QStringLiteral("u");
    if (refuse_when_in_use(prefix))
        return result;
    const QString urhdir = set_dir(request.urhdir);
    if (!open_urh_set(urhdir, prefix, env))
        return result;
    // A copy with the directory normalised. It is declared outside the block below because the
    // importer keeps a reference to it.
    floppy_import_request r = request;
    r.datdir = set_dir(request.datdir);
    bool whole = true;
    {
        // The block ends the importer and its transaction before urh_dbf_close() closes the tables
        // that they work on.
        importer run(r, prefix);
        for (dat_file f : dat_files()) {
            if (!run.read_file(f, result)) {
                whole = false;
                break;
            }
        }
        if (whole) {
            // One commit for all five files. If a row could not be staged, this point is not
            // reached and the transaction ends uncommitted.
            if (const outcome o = run.tx.commit(); !o) {
                ui::message(QStringLiteral("Az URH adatbázis nem írható: %1").arg(o.error()) + crlf + run.tx.what_stayed(msg_urh_unchanged),
                            ui::msg_warning, title_warning);
                whole = false;
            }
        }
    }
    // Also true when a file was missing or some lines were refused; the counts in stored and
    // refused tell what came in.
    result.committed = whole;
    (void)urh_dbf_close(prefix);  // answers 0 in every case
    ui::status(QStringLiteral("Konvertálások vége!"), 0);
    return result;
}

// ---- export ----

QString normalised_partner_code(const QString& typed)
{
    // "12" becomes "  12", the right-aligned form in which the export compares the code. A code
    // longer than four characters is left as it is, and nothing but blanks gives an empty string.
    const QString t = typed.trimmed();
    return t.isEmpty() ? QString() : t.rightJustified(4, u' ');
}

namespace {

// With the pattern "1*3" and the value "1233", the star first takes nothing, then "2" on the first
// mismatch. The "3" of the pattern then meets the first "3", but a character is left over, so the
// star grows to "23" and the last "3" matches.
bool wildcard_match(QStringView p, QStringView v)
{
    // Iterative with one backtrack point: "*" takes as little as it can and more on failure.
    qsizetype pi = 0, vi = 0, star = -1, mark = 0;
    while (vi < v.size()) {
        if (pi < p.size() && (p[pi] == u'?' || p[pi] == v[vi])) {
            ++pi;
            ++vi;
        } else if (pi < p.size() && p[pi] == u'*') {
            star = pi++;
            mark = vi;
        } else if (star >= 0) {
            pi = star + 1;
            vi = ++mark;
        } else {
            return false;
        }
    }
    // The value is used up; stars left in the pattern can stand for nothing, any other character
    // left there means no match.
    while (pi < p.size() && p[pi] == u'*')
        ++pi;
    return pi == p.size();
}

}  // namespace

bool dat_pattern_matches(const QString& pattern, const QString& value)
{
    // Trailing blanks are dropped on both sides, so the padding of a field does not matter, while
    // leading blanks must match. An empty pattern sets no condition.
    const QString p = text::rtrim(pattern);
    return p.isEmpty() || wildcard_match(p, text::rtrim(value));
}

bool joallomas(const QString& network_pattern, const QString& document_pattern, const QString& network,
               const QString& document)
{
    return dat_pattern_matches(network_pattern, network) && dat_pattern_matches(document_pattern, document);
}

QString licence_subdir_name(const QString& partner, const QString& network, const QString& unique)
{
    QString name = text::zero_pad(partner, 4) + text::zero_pad(network, 3);
    // Characters other than ASCII letters and digits become "_", so that a "/" in a code cannot
    // split the path. Partner "1234", network "A/5" and the unique part "00123456" give
    // "1234A_5_00123456".
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            c = u'_';
    return name + u'_' + unique;
}

namespace {

// The five files of one directory, written under temporary names.
class dat_set {
public:
    // The calls go in the order open(), write() for each line, finish(), install(). If the set is
    // destroyed before install() has succeeded, the destructor removes its temporary files.
    explicit dat_set(QString dir) : dir_(std::move(dir)) {}
    ~dat_set() { discard(); }

    const QString& dir() const { return dir_; }
    // A failure names the file that could not be made and why (its status text shown).
    outcome open()
    {
        for (dat_file f : dat_files()) {
            auto file = std::make_unique<QFile>(part_of(f));
            // Unbuffered, so that write() learns of a full disk at the line that did not fit and
            // not at some later one.
            if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
                const QString why = platform::file_error_text(*file);
                ui::status(QStringLiteral("Nem tudom megnyitni %1 file-t!").arg(dat_info(f).name), 0);
                return outcome::failure(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(part_of(f)), why));
            }
            // Kept only once it is open: after a failure the places of this file and of those
            // behind it stay null, which discard() allows for.
            files_[size_t(f)] = std::move(file);
        }
        return {};
    }
    bool write(dat_file f, const QByteArray& line)
    {
        const QByteArray bytes = line + "\r\n";
        platform::file_change_point();
        QFile& file = *files_[size_t(f)];
        if (file.write(bytes) != bytes.size()) {
            const QString why = platform::file_error_text(file);
            ui::status(u8(write_failures[size_t(f)]), 2000, f == dat_file::uen);
            // The status goes with the run's end; the export keeps none of its files, which
            // the user must learn from a message that names the file.
            ui::message(QStringLiteral("A soros állomány nem írható a lemezre: %1: %2")
                                .arg(QDir::toNativeSeparators(QDir(dir_).filePath(dat_info(f).name)), why)
                            + crlf + QStringLiteral("A soros állományok nem készültek el."),
                        ui::msg_warning, title_warning);
            return false;
        }
        // Set after a complete write; kept_files() and install() decide by it whether a frequency
        // or tower file remains.
        written_[size_t(f)] = true;
        return true;
    }
    // The files this set leaves in its directory once installed (a frequency or tower file
    // only when it holds a line).
    QStringList kept_files() const
    {
        QStringList kept;
        // The same condition as `keep` in install(). The two have to agree, or the user would be
        // told of a file that was removed. The first three files stay even without a line.
        for (dat_file f : dat_files())
            if (written_[size_t(f)] || (f != dat_file::ufr && f != dat_file::uto))
                kept << QDir(dir_).filePath(dat_info(f).name);
        return kept;
    }
    // Every file on the disk under its temporary name; the error names the file.
    outcome finish()
    {
        for (dat_file f : dat_files()) {
            QFile& file = *files_[size_t(f)];
            if (const outcome o = platform::sync_file(file); !o)
                return outcome::failure(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(part_of(f)), o.error()));
            // Closed here because install() renames or removes the files by name.
            file.close();
        }
        return {};
    }
    // The files take their names: a frequency or tower file only when it holds a line (an
    // older one without lines now goes).
    outcome install()
    {
        for (dat_file f : dat_files()) {
            const QString target = QDir(dir_).filePath(dat_info(f).name);
            const bool keep = written_[size_t(f)] || (f != dat_file::ufr && f != dat_file::uto);
            if (!keep) {
                QFile::remove(part_of(f));
                // An older file that is not there is no error, so its existence is asked first.
                // std::remove() leaves its reason in errno, which the message reads.
                if (QFileInfo::exists(target) && std::remove(QFile::encodeName(target).constData()) != 0)
                    return outcome::failure(QStringLiteral("A régi %1 nem törölhető.").arg(QDir::toNativeSeparators(target)) + crlf
                                            + platform::system_error_text(errno));
                continue;
            }
            platform::file_change_point();
            if (std::rename(QFile::encodeName(part_of(f)).constData(), QFile::encodeName(target).constData()) != 0)
                return outcome::failure(QStringLiteral("A(z) %1 nem kaphatta meg a nevét: %2")
                                            .arg(QDir::toNativeSeparators(part_of(f)), QDir::toNativeSeparators(target))
                                        + crlf + platform::system_error_text(errno));
        }
        // Set after the last file. If a step above fails, discard() still removes the .part files
        // that have not been renamed.
        installed_ = true;
        return platform::sync_directory(dir_);
    }
    void discard()
    {
        if (installed_)
            return;
        for (dat_file f : dat_files()) {
            // An open file is closed before it is removed; a null entry is one that open() did not
            // get to or could not open.
            if (files_[size_t(f)])
                files_[size_t(f)]->close();
            QFile::remove(part_of(f));
        }
    }

private:
    // The temporary name, such as "upa.dat.part", lies in the target's own directory, so the
    // rename needs no copying between file systems.
    QString part_of(dat_file f) const { return QDir(dir_).filePath(dat_info(f).name + QStringLiteral(".part")); }
    QString dir_;
    std::array<std::unique_ptr<QFile>, 5> files_;
    std::array<bool, 5> written_{};
    bool installed_ = false;
};

// A licence's new subdirectory: its unique part from the clock, counted on past the names
// that stand already.
QString new_subdir(const QString& root, const QString& partner, const QString& network, int& last)
{
    // The clock counts in hundredths of a second since midnight: 10:00:00 gives 3600000, written
    // as "03600000". A day has 8640000 of them, so eight digits are enough. Two licences within
    // the same hundredth still differ, because the number is at least last + 1.
    int n = std::max(last + 1, QTime::currentTime().msecsSinceStartOfDay() / 10);
    QString dir;
    do {
        dir = QDir(root).filePath(licence_subdir_name(partner, network, text::zero_pad(qint64(n++), 8)));
    } while (QFileInfo::exists(dir));
    // n has already moved on in the loop, so n - 1 is the number that was used.
    last = n - 1;
    return dir;
}

// The state of one export. It owns each set until the end, so all of them can be dropped together,
// and it keeps the directories made on the way. The request is held by reference and must outlive
// it.
struct export_run {
    const floppy_export_request& request;
    std::vector<std::unique_ptr<dat_set>> sets;
    QStringList made_dirs;
    int last_unique = 0;

    // Null until new_set() has added a set. line() uses the answer unchecked, so a set must be
    // open before the first line.
    dat_set* current() { return sets.empty() ? nullptr : sets.back().get(); }
    // The set's files opened in `dir` (a licence's new subdirectory made first); a failure is
    // told, the file or directory and why on the line under the program's words.
    bool new_set(const QString& dir, bool make_dir)
    {
        outcome o = make_dir ? platform::make_path(dir) : outcome();
        if (!o)
            o = outcome::failure(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(dir), o.error()));
        if (o) {
            // The set joins the list before it is opened, so that drop_all() also removes the
            // files of a set that could be opened only in part.
            sets.push_back(std::make_unique<dat_set>(dir));
            o = sets.back()->open();
        }
        if (o)
            return true;
        ui::message(QStringLiteral("Nem tudtam megnyitni a soros *.dat állományokat!") + crlf + o.error(), ui::msg_warning, title_warning);
        return false;
    }
    // A line of a row: false, after its message, when it cannot be written.
    bool line(dat_file f, const QVariantMap& row, const QString& which)
    {
        // The line is built completely before any byte is written, so a value that does not fit
        // its column leaves no partial line behind.
        const result<QByteArray> bytes = write_dat_line(f, row, request.to_852);
        if (!bytes) {
            ui::message(QStringLiteral("A(z) %1 sora nem írható ki (%2): %3.").arg(dat_info(f).name, which, bytes.error())
                            + crlf + QStringLiteral("A soros állományok nem készültek el."),
                        ui::msg_warning, title_warning);
            return false;
        }
        return current()->write(f, *bytes);
    }
    void drop_all()
    {
        // The sets go first: their destructors remove the temporary files, and only then can the
        // directories be empty enough for rmdir().
        sets.clear();
        for (auto it = made_dirs.crbegin(); it != made_dirs.crend(); ++it)
            QDir().rmdir(*it);  // only when empty
    }
};

QString station_text(const QVariantMap& s)
{
    return QStringLiteral("állomás „%1 %2 %3 %4”")
        .arg(s.value(QStringLiteral("aekod")).toString(), s.value(QStringLiteral("ahkod")).toString(),
             text::rtrim(s.value(QStringLiteral("aeszam")).toString()), s.value(QStringLiteral("aakod")).toString());
}

}  // namespace

// Works in stages: index the tables, pick the partner's stations, write their lines under
// temporary names, ask about older files, bring all sets to the disk, and only then give the files
// their names. A failure before that last stage drops what was written and leaves files of an
// earlier export as they were.
floppy_export_result make_dat(const floppy_export_request& request, const shell::radiokornyezet& env)
{
    floppy_export_result result;
    const QString partner = normalised_partner_code(request.partner);
    if (partner.isEmpty()) {
        ui::status(QStringLiteral("Nincs megadva a partnerkód!"), 0);
        return result;
    }
    const QString prefix = QStringLiteral("useq");
    const QString root = set_dir(request.datdir);
    // Once the tables are being opened, the ways out lead through here, because the work areas
    // have to be closed. It answers a copy of result as it stands, so the fields must be filled
    // before the call.
    auto finish = [&] {
        (void)urh_dbf_close(prefix);  // answers 0 in every case
        ui::status(QStringLiteral("Soros állományok készítésének vége."), 0);
        return result;
    };
    if (urh_dbf_open(set_dir(request.urhdir), prefix, env) < 0 || urh_dbf_relation(prefix, QStringLiteral("ALL_EHSZA")) < 0)
        return finish();
    // These references belong to the open work areas and must not be used after finish() has
    // closed them.
    table_image& par = area_of(prefix, dat_file::upa).image();
    table_image& hal = area_of(prefix, dat_file::uen).image();
    table_image& all = area_of(prefix, dat_file::ual).image();
    table_image& fr = area_of(prefix, dat_file::ufr).image();
    table_image& tor = area_of(prefix, dat_file::uto).image();
    const QHash<QString, int> partners = rows_by_key(par, *par.find_tag(QStringLiteral("pekod")));
    const QHash<QString, int> licences = rows_by_key(hal, *hal.find_tag(QStringLiteral("ehsz")));
    // Rows of the frequency table by station id. The field holds a double, so it is rounded to a
    // whole number to give equal ids the same key.
    QMultiHash<qint64, int> frequencies;
    const int fr_id = fr.field(QStringLiteral("allomasid"));
    const QList<int> fr_rows = fr.order(QStringLiteral("allomasid"));
    for (auto it = fr_rows.crbegin(); it != fr_rows.crend(); ++it)  // values() answers the last inserted first
        frequencies.insert(std::llround(fr.row(*it)[fr_id].toDouble()), *it);
    const QHash<QString, int> towers = rows_by_key(tor, *tor.find_tag(QStringLiteral("allomasid")));
    const int all_id = all.field(QStringLiteral("allomasid"));

    QList<int> stations;
    // The order matters: the loop below compares a station only with the one before it, so the
    // stations of a licence must follow each other for its line to be written once.
    for (int r : all.order(QStringLiteral("ehsza"))) {
        const QVariantMap s = row_values(all, r);
        // A shorter code is padded to the four characters of the normalised partner code, so the
        // two are compared at the same width.
        if (s.value(QStringLiteral("aekod")).toString().leftJustified(4, u' ') == partner)
            stations.append(r);
    }
    if (stations.isEmpty()) {
        ui::message(QStringLiteral("A(z) „%1” partnerkódhoz nincs állomás: soros állomány nem készült.").arg(partner),
                    ui::msg_info, QStringLiteral("Figyelem"));
        return finish();
    }

    export_run run{request, {}, {}, 0};
    ui::status(QStringLiteral("Soros állományok készítése ..."), 0);
    QString last_partner, last_licence;
    bool ok = true;
    int written = 0;
    // Without subdirectories one set in the exchange directory takes all lines; otherwise the loop
    // opens a set at each new licence.
    if (!request.subdirs)
        ok = run.new_set(root, false);
    for (int r : stations) {
        if (!ok)
            break;
        const QVariantMap s = row_values(all, r);
        if (!joallomas(request.network_pattern, request.document_pattern, s.value(QStringLiteral("ahkod")).toString(),
                       s.value(QStringLiteral("aeszam")).toString()))
            continue;
        const QString partner_key = key_of_values(par, *par.find_tag(QStringLiteral("pekod")),
                                                  {{QStringLiteral("pekod"), s.value(QStringLiteral("aekod"))}});
        const QVariantMap licence_values{{QStringLiteral("eekod"), s.value(QStringLiteral("aekod"))},
                                         {QStringLiteral("ehkod"), s.value(QStringLiteral("ahkod"))},
                                         {QStringLiteral("eeszam"), s.value(QStringLiteral("aeszam"))}};
        const QString licence_key = key_of_values(hal, *hal.find_tag(QStringLiteral("ehsz")), licence_values);
        // A station without its partner or licence row is left out, since the upa and uen lines
        // that belong to it could not be written.
        if (!partners.contains(partner_key) || !licences.contains(licence_key))
            continue;
        const QVariantMap p = row_values(par, partners.value(partner_key));
        const QVariantMap h = row_values(hal, licences.value(licence_key));
        if (request.subdirs) {
            // For three stations of the licences A, A and B this makes two directories, each with
            // its own partner and licence line, the first with two station lines and the second
            // with one.
            if (licence_key != last_licence) {
                const QString dir = new_subdir(root, s.value(QStringLiteral("aekod")).toString(),
                                               s.value(QStringLiteral("ahkod")).toString(), run.last_unique);
                if (!run.new_set(dir, true)) {
                    ok = false;
                    break;
                }
                run.made_dirs.append(dir);
                ok = run.line(dat_file::uen, h, QStringLiteral("engedély")) && run.line(dat_file::upa, p, QStringLiteral("partner"));
                last_licence = licence_key;
                last_partner = partner_key;
            }
        } else {
            // In a single directory the same three stations give one partner line, two licence
            // lines and three station lines, because a line is written only when its key changes.
            if (partner_key != last_partner)
                ok = run.line(dat_file::upa, p, QStringLiteral("partner"));
            if (ok && licence_key != last_licence)
                ok = run.line(dat_file::uen, h, QStringLiteral("engedély"));
            last_partner = partner_key;
            last_licence = licence_key;
        }
        ok = ok && run.line(dat_file::ual, s, station_text(s));
        const qint64 id = std::llround(all.row(r)[all_id].toDouble());
        for (int f : frequencies.values(id)) {
            if (!ok)
                break;
            QVariantMap row = row_values(fr, f);
            // The table ties a frequency to its station by the internal id, which is not written
            // to the line. The station's four key fields go in instead, and the import finds its
            // own id by them.
            for (const char* k : {"aekod", "aeszam", "ahkod", "aakod"})
                row.insert(QLatin1String(k), s.value(QLatin1String(k)));
            ok = run.line(dat_file::ufr, row, station_text(s));
        }
        // The towers are indexed by the text of their tag's key, so the id has to be put into that
        // same form before the lookup.
        const auto tower = towers.constFind(number_key(double(id), 10, 0));
        if (ok && tower != towers.constEnd()) {
            QVariantMap row = row_values(tor, *tower);
            for (const char* k : {"aekod", "aeszam", "ahkod", "aakod"})
                row.insert(QLatin1String(k), s.value(QLatin1String(k)));
            ok = run.line(dat_file::uto, row, station_text(s));
        }
        // A station counts only when its own line and those of its frequencies and tower were all
        // written.
        written += ok ? 1 : 0;
    }
    ui::clear_status();
    // The patterns or the missing partner and licence rows left no station. The set may be open by
    // now, so its temporary files have to go.
    if (ok && written == 0) {
        run.drop_all();
        ui::message(QStringLiteral("A(z) „%1” partnerkódhoz nincs a feltételeknek megfelelő állomás: soros állomány nem készült.")
                        .arg(partner),
                    ui::msg_info, QStringLiteral("Figyelem"));
        return finish();
    }
    // A set of an earlier run in the exchange directory is replaced (or, for a frequency or
    // tower file the new set has no line for, removed) only when the user says so ("Nem"
    // preselected); the licences' subdirectories are new each time.
    if (ok && !request.subdirs) {
        QStringList targets;
        for (dat_file f : dat_files())
            targets << QDir(root).filePath(dat_info(f).name);
        // The new lines so far lie only in .part files, so a refusal leaves the earlier export
        // untouched. The question covers all five names, because install() may also remove an
        // older frequency or tower file.
        if (!ui::may_replace(targets)) {
            run.drop_all();
            (void)finish();
            ui::tell_not_written(what_dat);
            return result;
        }
    }
    // All sets are brought to the disk before the first one is installed, so that a full disk
    // shows up while no earlier file has been replaced yet.
    for (const auto& set : run.sets) {
        if (!ok)
            break;
        if (const outcome o = set->finish(); !o) {
            ui::message(QStringLiteral("A soros állomány nem írható a lemezre: %1").arg(o.error()) + crlf
                            + QStringLiteral("A soros állományok nem készültek el."),
                        ui::msg_warning, title_warning);
            ok = false;
        }
    }
    if (!ok) {
        run.drop_all();
        return finish();
    }
    for (const auto& set : run.sets) {
        if (const outcome o = set->install(); !o) {
            ui::message(o.error(), ui::msg_warning, title_warning);
            // Sets installed before the failing one keep their files: their destructors do
            // nothing, and rmdir() refuses a directory that is not empty. They are already listed
            // in result, but `written` is not set.
            run.drop_all();
            return finish();
        }
        result.dirs.append(set->dir());
        result.files << set->kept_files();
    }
    result.written = true;
    result.stations = written;
    (void)finish();
    ui::tell_written(what_dat, result.files);
    return result;
}

// ---- delete all ----

bool delete_all_urh(const QString& urhdir_text, const shell::radiokornyezet& env, const shell::dolgozo& worker)
{
    if (!shell::check_modify_right(worker))
        return false;
    // Any answer but Yes ends here, before a table is opened.
    if (ui::message(QStringLiteral("Valóban törli az URH adatbázis összes adatát?"), ui::msg_question, title_warning)
        != ui::id_yes)
        return false;
    const QString prefix = QStringLiteral("u");
    const QString urhdir = set_dir(urhdir_text);
    // A table that another window holds open is not emptied under it.
    bool in_use = urh_set_in_use(prefix);
    for (dat_file f : dat_files()) {
        const QString path = dbf::find_file_nocase(urhdir, dat_info(f).table + QStringLiteral(".dbf"));
        // Looks for the table files themselves as well, because a window may hold one open under
        // another prefix. A table file that does not exist cannot be in use.
        in_use = in_use || (!path.isEmpty() && workspace::instance().image_of(path));
    }
    if (in_use) {
        ui::message(msg_urh_in_use, ui::msg_warning, title_warning);
        return false;
    }
    if (!open_urh_set(urhdir, prefix, env))
        return false;
    outcome done;
    // Stands for the case that nothing was changed; once the transaction has run, its own account
    // of what stayed replaces it.
    QString stayed = msg_urh_unchanged;
    {
        table_transaction tx;
        for (dat_file f : dat_files()) {
            work_area& area = area_of(prefix, f);
            // The row numbers are collected first, so that removing rows does not disturb the
            // order being walked.
            const QList<int> rows = area.image().order(area.order());
            for (int r : rows) {
                area.go_row(r);
                // remove() works on the row the area stands on, hence go_row() before it. The
                // first failure leaves both loops, and the commit below is skipped.
                if (done = tx.remove(area); !done)
                    break;
            }
            if (!done)
                break;
        }
        if (done)
            done = tx.commit();
        // Asked inside the block, while the transaction still exists; the block also ends it
        // before the tables are closed.
        stayed = tx.what_stayed(msg_urh_unchanged);
    }
    (void)urh_dbf_close(prefix);  // answers 0 in every case
    if (!done) {
        ui::message(QStringLiteral("Az URH adatok nem törölhetők: %1").arg(done.error()) + crlf + stayed,
                    ui::msg_warning, title_warning);
        return false;
    }
    ui::status(QStringLiteral("Adatok törölve!"), 2000, true);
    return true;
}

}  // namespace qaltin::oldreg
