#include "platform/ui/codelist_combo.h"

#include "platform/message.h"

#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

namespace qaltin::ui {

listitemcode_combobox::listitemcode_combobox(QWidget* parent, codelist_reader reader)
    : QComboBox(parent), reader_(std::move(reader))
{
    // Editable through a line edit given to it: a window makes dozens of these boxes, and the
    // list's popup is then made when it first opens, not with each box. The edit comes with a
    // stand-in completer, so that no default one is made over the list only to be dropped:
    // completion follows the list's own rules, with no completer (the edit lets the stand-in go).
    {
        auto* edit = new QLineEdit(this);
        edit->setPalette(palette());
        const QPointer<QCompleter> stand_in = new QCompleter(edit);
        edit->setCompleter(stand_in);
        setLineEdit(edit);
        edit->setCompleter(nullptr);
        delete stand_in.data();
    }
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(10);
    connect(lineEdit(), &QLineEdit::textEdited, this, &listitemcode_combobox::on_text_edited);
    connect(this, &QComboBox::activated, this, [this](int) { valid(); });
}

listitemcode_combobox::~listitemcode_combobox() = default;

void listitemcode_combobox::init(const QString& start_dir)
{
    codelist_rows read;
    if (reader_)
        read = reader_(tag_, start_dir);
    else
        read.error_code = listitemcode_open_error;
    if (read.opened && !alias_)
        alias_ = std::make_unique<db::alias_guard>(QStringLiteral("listitemcode"));
    logic_.init(read.rows, read.error_code);
    const QSignalBlocker block(this);
    clear();
    for (const list_item& row : logic_.a_listitems())
        addItem(row.listaelem);
    show_logic_state();
}

void listitemcode_combobox::show_logic_state()
{
    const QSignalBlocker block(this);
    setCurrentIndex(logic_.list_index());
    setEditText(logic_.display());
    last_edit_.clear();
}

void listitemcode_combobox::refresh()
{
    logic_.refresh();
    show_logic_state();
}

bool listitemcode_combobox::valid()
{
    if (in_valid_)
        return true;
    in_valid_ = true;
    const auto answer = logic_.valid(currentText());
    if (!answer.accepted) {
        ui::message(answer.error, ui::msg_warning, QStringLiteral("Figyelem"));
        logic_.refresh();
        show_logic_state();
        in_valid_ = false;
        return false;
    }
    show_logic_state();
    in_valid_ = false;
    Q_EMIT code_chosen(logic_.selecteditemcode());
    return true;
}

void listitemcode_combobox::on_text_edited(const QString& text)
{
    // A deletion is not completed again, so that Backspace can shorten the text.
    const bool shorter = text.size() <= last_edit_.size();
    last_edit_ = text;
    if (shorter)
        return;
    const auto c = logic_.interactive_change(text);
    if (!c)
        return;
    lineEdit()->setText(c->text);
    lineEdit()->setSelection(c->selection_start, c->selection_length);
}

void listitemcode_combobox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        valid();
}

void listitemcode_combobox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    last_edit_.clear();
    // The text is selected on entry, so that typing replaces it.
    QTimer::singleShot(0, lineEdit(), &QLineEdit::selectAll);
}

void listitemcode_combobox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        valid();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

}  // namespace qaltin::ui
