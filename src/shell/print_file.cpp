#include "shell/print_file.h"

#include "shell/interrupt.h"

#include "platform/message.h"
#include "platform/system_error.h"

#include <QFile>
#include <QProcess>
#include <QSettings>

#include <memory>

namespace qaltin::shell {

namespace {

const QString error_title = QStringLiteral("Hiba");
const qint64 piece_size = 500;

void show_error(const QString& text)
{
    ui::message(text, ui::msg_warning, error_title);
}

// Where the pieces go.
class port_sink {
public:
    virtual ~port_sink() = default;
    // The error text, empty when the port is ready.
    virtual QString open() = 0;
    virtual bool write(const QByteArray& piece) = 0;
    // Ends the job; the error text, empty when it went out.
    virtual QString finish() = 0;
    // Ends the job without printing it: what was sent so far does not come out as a
    // partial plot.
    virtual void cancel() = 0;
};

class file_sink : public port_sink {
public:
    explicit file_sink(const QString& path) : file_(path) {}
    QString open() override
    {
        if (file_.fileName().isEmpty())
            return QStringLiteral("A nyomtató port nincs beállítva.");
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return QStringLiteral("A nyomtató port (%1) nem nyitható meg írásra:\r\n%2")
                .arg(file_.fileName(), platform::file_error_text(file_));
        return QString();
    }
    bool write(const QByteArray& piece) override
    {
        if (file_.write(piece) == piece.size())
            return true;
        // The system's code is read at once: the progress shown after it may change it.
        if (write_error_.isEmpty())
            write_error_ = platform::file_error_text(file_);
        return false;
    }
    QString finish() override
    {
        QString error = write_error_;
        if (error.isEmpty() && (!file_.flush() || file_.error() != QFileDevice::NoError))
            error = platform::file_error_text(file_);
        file_.close();
        return error.isEmpty() ? QString() : QStringLiteral("Port írási hiba!\r\n%1").arg(error);
    }
    // A device or file takes its bytes as they come: what it has is there.
    void cancel() override { file_.close(); }

private:
    QFile file_;
    QString write_error_;
};

// Raw printing through lp, the pieces on its standard input.
class lp_sink : public port_sink {
public:
    explicit lp_sink(const printer_port& port) : port_(port) {}
    ~lp_sink() override
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
    QString open() override
    {
        QStringList args;
        if (!port_.target.trimmed().isEmpty())
            args << QStringLiteral("-d") << port_.target.trimmed();
        args << QStringLiteral("-o") << QStringLiteral("raw");
        process_.start(port_.lp_program, args);
        if (!process_.waitForStarted(10000))
            return QStringLiteral("A nyomtatási parancs (%1) nem indítható:\r\n%2")
                .arg(port_.lp_program, process_.error() == QProcess::FailedToStart
                                           ? QStringLiteral("A program nem található, vagy nincs joga futtatni.")
                                           : QStringLiteral("A program nem indult el."));
        return QString();
    }
    bool write(const QByteArray& piece) override
    {
        if (process_.state() != QProcess::Running || process_.write(piece) != piece.size())
            return false;
        while (process_.bytesToWrite() > 0)
            if (!process_.waitForBytesWritten(30000))
                return false;
        return true;
    }
    QString finish() override
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(60000)) {
            process_.kill();
            process_.waitForFinished(3000);
            return QStringLiteral("A nyomtatási parancs (%1) nem fejeződött be.").arg(port_.lp_program);
        }
        if (process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0) {
            const QString said = QString::fromLocal8Bit(process_.readAllStandardError()).trimmed();
            return QStringLiteral("A nyomtatási parancs (%1) hibával állt le (%2).\r\n%3")
                .arg(port_.lp_program)
                .arg(process_.exitCode())
                .arg(said);
        }
        return QString();
    }
    void cancel() override
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }

private:
    printer_port port_;
    QProcess process_;
};

std::unique_ptr<port_sink> make_sink(const printer_port& port)
{
    if (port.type == printer_port::kind::file)
        return std::make_unique<file_sink>(port.target);
    return std::make_unique<lp_sink>(port);
}

}  // namespace

printer_port port_setting(const QString& port, const QSettings& settings)
{
    const QString value = settings.value(QStringLiteral("nyomtatoportok/") + port.trimmed()).toString().trimmed();
    printer_port p;
    if (value.startsWith(QLatin1String("lp:"))) {
        p.target = value.mid(3);
    } else if (value.startsWith(QLatin1String("file:"))) {
        p.type = printer_port::kind::file;
        p.target = value.mid(5);
    } else if (!value.isEmpty()) {
        p.type = printer_port::kind::file;
        p.target = value;
    }
    return p;
}

printer_port port_setting(const QString& port)
{
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Qaltin"),
                             QStringLiteral("qaltin"));
    return port_setting(port, settings);
}

bool copy_prn(const QString& file_name, const QString& port)
{
    if (file_name.trimmed().isEmpty())
        return copy_prn(file_name, printer_port{});
    return copy_prn(file_name, port_setting(port.trimmed().isEmpty() ? QStringLiteral("LPT1") : port));
}

bool copy_prn(const QString& file_name, const printer_port& port)
{
    if (file_name.trimmed().isEmpty()) {
        show_error(QStringLiteral("Hiba! copy_prn parameter nélkül lett meghívva!\r\nBillentyű ..."));
        return false;
    }
    QFile in(file_name);
    if (!in.open(QIODevice::ReadOnly)) {
        show_error(QStringLiteral("Hiba! %1 file nem nyitható!\r\nBillentyű").arg(file_name));
        return false;
    }
    std::unique_ptr<port_sink> sink = make_sink(port);
    if (const QString error = sink->open(); !error.isEmpty()) {
        show_error(error);
        return false;
    }

    QString failure;
    bool read_failed = false;
    {
        interrupt_watch watch;
        const qint64 size = in.size();
        qint64 position = 0;
        while (!watch.interrupted() && !in.atEnd()) {
            const QByteArray piece = in.read(piece_size);
            if (in.error() != QFileDevice::NoError) {
                failure = QStringLiteral("File olvasási hiba! \r\nBillentyű");
                read_failed = true;
                break;
            }
            if (!piece.isEmpty() && !sink->write(piece)) {
                failure = QStringLiteral("Port írási hiba! \r\nBillentyű");
                break;
            }
            if (piece.size() == piece_size) {
                position += piece_size;
                const int percent = size > 0 ? qRound(double(position) / double(size) * 100.0) : 100;
                ui::status(QStringLiteral("Kinyomtatva: %1 %").arg(percent, 3), 0);
                continue;
            }
            if (in.atEnd())
                ui::status(QStringLiteral("Nyomtatás vége."), 2000);
            else {
                failure = QStringLiteral("File olvasási hiba! \r\nBillentyű");
                read_failed = true;
            }
            break;
        }
    }
    // A file that could not be read whole is not printed in part: the job is cancelled.
    if (read_failed) {
        sink->cancel();
        ui::clear_status();
        show_error(failure);
        return false;
    }
    // The job's page eject, also after an interruption; a failed write has said so already.
    if (port.page_eject && failure.isEmpty() && !sink->write(QByteArray(1, '\f')))
        failure = QStringLiteral("Port írási hiba! \r\nBillentyű");
    // The printer's own reason (lp's error output) goes with a failed write, which alone tells
    // only that the port took no more.
    const QString ended = sink->finish();
    if (failure.isEmpty())
        failure = ended;
    else if (!ended.isEmpty())
        failure += QStringLiteral("\r\n") + ended;
    if (!failure.isEmpty()) {
        // The progress of a job that did not go out does not stay on the screen.
        ui::clear_status();
        show_error(failure);
        return false;
    }
    return true;
}

}  // namespace qaltin::shell
