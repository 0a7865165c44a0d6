#pragma once
// The exchange's event log `event_qelmo3_expimp.txt` and its XML file, as the exchange's runs
// name them: the log object and the file written under NAME.part are shared with the other
// XML writers of the program.

#include "platform/xml/event_log.h"
#include "platform/xml/xml_output.h"

namespace qaltin::station::exchange {

using exchange_log_sink = platform::xml::log_sink;
using platform::xml::msg_log_not_created;
using platform::xml::msg_log_not_written;
using platform::xml::msg_no_event_log;

inline const QString event_log_file_name = QStringLiteral("event_qelmo3_expimp.txt");

// The exchange's log in a temporary directory (with or without its closing separator).
inline QString event_log_path(const QString& tmpdir)
{
    return platform::xml::event_log_path(tmpdir, event_log_file_name);
}

class event_log final : public platform::xml::event_log {
public:
    explicit event_log(const QString& tmpdir) : platform::xml::event_log(tmpdir, event_log_file_name) {}
};

// The text of the directory's exchange log; nullopt when there is none.
inline std::optional<QString> read_event_log(const QString& tmpdir)
{
    return platform::xml::read_event_log(tmpdir, event_log_file_name);
}

using platform::xml::msg_disk_full;
using platform::xml::msg_xml_not_created;
using platform::xml::msg_xml_not_finished;
using platform::xml::msg_xml_not_synced;
using platform::xml::msg_xml_not_written;
using platform::xml::xml_file;
using platform::xml::xml_sink;

}  // namespace qaltin::station::exchange
