#pragma once
// A run's event log, a text file of its own name in the temporary directory: one run (of an
// import, an export, a conversion) opens it (the previous run's log goes), hands it to
// everything it calls, and closes it on every way out (the object's end closes it too).
// Lines are written in code page 1250 exactly as their writers built them; a timed line
// begins with the time of day as hh:mm:ss. The lines go to the disk in blocks and with every
// timed line, so a run that stops keeps its log up to its last step. The run's warning and error counters
// (`ndb_messwarning`, `ndb_messerror`) live with the log.

#include <QFile>
#include <QString>
#include <QTime>

#include <optional>

namespace qaltin::platform::xml {

// What a run (and the rules and reports it calls) writes its log lines to.
class log_sink {
public:
    virtual ~log_sink() = default;
    // A whole line as its writer built it, with its own CR LF; nothing is added.
    virtual void write(const QString& line) = 0;
    // The run's counters.
    virtual void count_warning() = 0;
    virtual void count_error() = 0;

    // The time, the text and CR LF. A timed line marks a step of the run: what was written
    // up to it goes to the disk at once.
    void timed(const QString& text, const QTime& at = QTime::currentTime());
    // Everything written so far to its destination.
    virtual void flush() {}
    // Blanks instead of the time, the text and CR LF.
    void detail(int blanks, const QString& text);
};

inline const QString msg_log_not_created = QStringLiteral("Az esemény napló file nem hozható létre:");
inline const QString msg_log_not_written = QStringLiteral("Az esemény napló file nem írható tovább:");
inline const QString msg_no_event_log = QStringLiteral("Nincs a megadott tmp könyvtárban esemény napló file!");

// The path of the log of that name in a temporary directory (with or without its closing
// separator).
QString event_log_path(const QString& tmpdir, const QString& file_name);

class event_log : public log_sink {
public:
    // set_printer_to_txtfile: deletes the previous log of that name in the directory and
    // starts a new, empty one. A log that cannot be made is reported once; the run goes on
    // without it.
    event_log(const QString& tmpdir, const QString& file_name);
    ~event_log() override;
    event_log(const event_log&) = delete;
    event_log& operator=(const event_log&) = delete;

    bool is_open() const { return file_.isOpen(); }
    QString path() const { return file_.fileName(); }
    // Ends the routing: what was written stays on disk until the next run.
    void close();

    void write(const QString& line) override;
    void flush() override;
    void count_warning() override { ++ndb_messwarning; }
    void count_error() override { ++ndb_messerror; }

    int ndb_messwarning = 0;
    int ndb_messerror = 0;

private:
    QFile file_;
    QString pending_;  // lines not yet on the disk
    bool reported_ = false;
    void report_failure(const QString& what, const QString& reason);
};

// The text of the directory's log of that name read in code page 1250; nullopt when there is
// none.
std::optional<QString> read_event_log(const QString& tmpdir, const QString& file_name);

}  // namespace qaltin::platform::xml
