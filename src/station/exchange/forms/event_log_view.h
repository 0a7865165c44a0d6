#pragma once
// The read-only view of the exchange event log that "Riport megtekintés" opens.

#include <QDialog>

class QPlainTextEdit;

namespace qaltin::station::exchange {

class event_log_view : public QDialog {
    Q_OBJECT
public:
    event_log_view(const QString& text, const QString& path, QWidget* parent = nullptr);
    QPlainTextEdit* text_box() const { return text_; }

private:
    QPlainTextEdit* text_ = nullptr;
};

// Shows the log of the temporary directory in a modeless view and answers it (the caller's
// parent owns it); without a log the message "Nincs a megadott tmp könyvtárban esemény
// napló file!" and nullptr.
event_log_view* show_event_log(const QString& tmpdir, QWidget* parent = nullptr);
// The same for the log of that name of another run, with its own message when it is missing.
event_log_view* show_event_log(const QString& tmpdir, const QString& file_name, const QString& missing, QWidget* parent);

}  // namespace qaltin::station::exchange
