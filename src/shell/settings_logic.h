#pragma once
// The rules of the settings form `qelmo_ini`: which directories of the setup it edits, how a
// typed directory is completed, which values are refused, and how an edited setup becomes
// the running one.

#include "platform/result.h"

#include <QString>

#include <array>
#include <optional>

namespace qaltin::shell {

class app_context;
class radiokornyezet;

// One directory box of the form, in the order of the form.
struct settings_field {
    const char* label_name;  // `lb_munka`, ...
    const char* label;       // "Munka: ", ...
    const char* box;         // `get_workpath`, ...
    QString radiokornyezet::*member;
    int max_length;
    const char* status;
};

const std::array<settings_field, 12>& settings_fields();

// A directory text as it is kept once its box is left: trimmed, ending in a separator (the
// one the text already uses; a backslash by default). An empty text stays empty.
QString complete_directory(const QString& value);

// Why a directory text cannot be used (empty when it can). `start_dir` resolves relative
// values; the caption names the box in the message.
QString directory_problem(const QString& value, const settings_field& field, const QString& start_dir);

struct settings_problem {
    int field;  // index into settings_fields()
    QString text;
};
// Completes every directory of the form and checks it; the first problem found.
std::optional<settings_problem> complete_and_check(radiokornyezet& env);

// "Beállít" in a running program: the running environment takes the edited directories,
// the public path variables follow, and the missing directories and work tables are made.
// When they cannot be made, the running environment and the path variables are put back
// and the error is answered.
outcome apply_settings(const radiokornyezet& edited, app_context& ctx);

}  // namespace qaltin::shell
