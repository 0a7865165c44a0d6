/*
 * Shows a stored event log as read-only, fixed-width text in a window of its own. show_event_log
 * reads the log from the temporary directory and builds the window only when there is a log to
 * show; the shorter overload supplies the usual file name and message. The text is copied into the
 * view at opening, so lines written to the log afterwards do not appear in it.
 */
#include "station/exchange/forms/event_log_view.h"

#include "station/exchange/exchange_files.h"

#include "platform/message.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qaltin::station::exchange {

event_log_view::event_log_view(const QString& text, const QString& path, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("event_qelmo3_expimp"));
    setWindowTitle(QDir::toNativeSeparators(path));
    auto* layout = new QVBoxLayout(this);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("edt_naplo"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The log's lines end with CR LF; the view shows them as lines.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text_->setPlainText(shown);
    layout->addWidget(text_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(900, 600);
}

event_log_view* show_event_log(const QString& tmpdir, QWidget* parent)
{
    return show_event_log(tmpdir, event_log_file_name, msg_no_event_log, parent);
}

event_log_view* show_event_log(const QString& tmpdir, const QString& file_name, const QString& missing, QWidget* parent)
{
    const std::optional<QString> text = platform::xml::read_event_log(tmpdir, file_name);
    if (!text) {
        ui::message(missing, ui::msg_info, QStringLiteral("Figyelem"));
        return nullptr;
    }
    auto* view = new event_log_view(*text, platform::xml::event_log_path(tmpdir, file_name), parent);
    // With a parent the view deletes itself on closing. Without one it survives closing, and
    // whoever holds the returned pointer has to delete it.
    view->setAttribute(Qt::WA_DeleteOnClose, parent != nullptr);
    view->show();
    return view;
}

}  // namespace qaltin::station::exchange
