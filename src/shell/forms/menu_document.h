#pragma once
// What a form offers to the document commands of the File menu (save, save as, revert,
// page setup, print preview, print). A form that implements this interface gets those bars
// enabled while it is the focused form; for any other form they stay disabled.

namespace qaltin::shell {

enum class document_command { save, save_as, revert, page_setup, print_preview, print };

class document_form {
public:
    virtual ~document_form() = default;
    virtual bool supports(document_command command) const = 0;
    virtual void run(document_command command) = 0;
};

}  // namespace qaltin::shell
