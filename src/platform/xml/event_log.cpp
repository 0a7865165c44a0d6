#include "platform/xml/event_log.h"

#include "platform/xml/xml_text.h"

#include "platform/text/text.h"
#include "platform/message.h"
#include "platform/system_error.h"

#include <QDir>

namespace qaltin::platform::xml {

namespace {
constexpr int log_code_page = 1250;
// Characters held before they go to the disk.
constexpr qsizetype log_block = 16384;
}

void log_sink::timed(const QString& text, const QTime& at)
{
    write(at.toString(u"HH:mm:ss") + text + QStringLiteral("\r\n"));
    flush();
}

void log_sink::detail(int blanks, const QString& text)
{
    write(QString(std::max(blanks, 0), u' ') + text + QStringLiteral("\r\n"));
}

QString event_log_path(const QString& tmpdir, const QString& file_name)
{
    QString dir = QDir::fromNativeSeparators(tmpdir);
    if (!dir.isEmpty() && !dir.endsWith(u'/'))
        dir += u'/';
    return dir + file_name;
}

event_log::event_log(const QString& tmpdir, const QString& file_name)
{
    file_.setFileName(event_log_path(tmpdir, file_name));
    if (QFile::exists(file_.fileName()) && !QFile::remove(file_.fileName())) {
        report_failure(msg_log_not_created, QStringLiteral("A korábbi napló nem törölhető."));
        return;
    }
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append))
        report_failure(msg_log_not_created, platform::file_error_text(file_));
}

event_log::~event_log()
{
    close();
}

void event_log::close()
{
    flush();
    if (file_.isOpen())
        file_.close();
}

void event_log::report_failure(const QString& what, const QString& reason)
{
    if (reported_)
        return;
    reported_ = true;
    ui::message(what + QStringLiteral("\r\n") + QDir::toNativeSeparators(file_.fileName())
                    + QStringLiteral("\r\n") + reason + QStringLiteral("\r\nA futás napló nélkül folytatódik."),
                ui::msg_warning, QStringLiteral("Figyelem"));
}

void event_log::write(const QString& line)
{
    if (!file_.isOpen())
        return;
    pending_ += line;
    if (pending_.size() >= log_block)
        flush();
}

void event_log::flush()
{
    if (!file_.isOpen() || pending_.isEmpty())
        return;
    const auto by_table = encode_by_table(pending_, log_code_page);
    const QByteArray bytes = by_table ? *by_table : text::encode(pending_, log_code_page);
    pending_.clear();
    if (file_.write(bytes) != bytes.size() || !file_.flush()) {
        const QString reason = platform::file_error_text(file_);
        file_.close();
        report_failure(msg_log_not_written, reason);
    }
}

std::optional<QString> read_event_log(const QString& tmpdir, const QString& file_name)
{
    QFile f(event_log_path(tmpdir, file_name));
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return text::decode(f.readAll(), log_code_page);
}

}  // namespace qaltin::platform::xml
