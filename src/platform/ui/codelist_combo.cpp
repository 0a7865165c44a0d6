#include "platform/ui/codelist_combo.h"

#include "platform/message.h"
#include "platform/ui/panels_once.h"
#include "platform/ui/text_measure.h"

#include <QCompleter>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPointer>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>

#include <cmath>

namespace qaltin::ui {

namespace {

// The completer every box's edit holds while the box takes it (see below): one for all of
// them, made once, since making one costs as much as a quarter of the box.
QCompleter* stand_in_completer()
{
    static QPointer<QCompleter> shared;
    if (!shared)
        shared = new QCompleter(QCoreApplication::instance());
    return shared;
}

}  // namespace

listitemcode_combobox::listitemcode_combobox(QWidget* parent, codelist_reader reader)
    : QComboBox(parent), reader_(std::move(reader))
{
    // Editable through a line edit given to it: a window makes dozens of these boxes, and the
    // list's popup is then made when it first opens, not with each box. The edit comes with a
    // stand-in completer, so that no default one is made over the list only to be dropped:
    // completion follows the list's own rules, with no completer. The stand-in belongs to no
    // edit, so that letting it go leaves it for the next box.
    {
        auto* edit = new QLineEdit(this);
        edit->setPalette(palette());
        edit->setCompleter(stand_in_completer());
        setLineEdit(edit);
        edit->setCompleter(nullptr);
    }
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(10);
    connect(lineEdit(), &QLineEdit::textEdited, this, &listitemcode_combobox::on_text_edited);
    connect(this, &QComboBox::activated, this, [this](int) { valid(); });
    QAbstractItemModel* entries = model();
    connect(entries, &QAbstractItemModel::rowsInserted, this, &listitemcode_combobox::entries_changed);
    connect(entries, &QAbstractItemModel::rowsRemoved, this, &listitemcode_combobox::entries_changed);
    connect(entries, &QAbstractItemModel::dataChanged, this, &listitemcode_combobox::entries_changed);
    connect(entries, &QAbstractItemModel::modelReset, this, &listitemcode_combobox::entries_changed);
    connect(entries, &QAbstractItemModel::layoutChanged, this, &listitemcode_combobox::entries_changed);
}

listitemcode_combobox::measure_settings listitemcode_combobox::settings() const
{
    return {sizeAdjustPolicy(), minimumContentsLength(), iconSize(), placeholderText()};
}

QSize listitemcode_combobox::measure() const
{
    // The measure of QComboBox::sizeHint() for a box adjusting to its contents with no minimum
    // contents length (the only one asked for here): the widest entry (seven x's when there
    // is none) and the placeholder, a line of the font high, then the style's frame and button
    // around it.
    const QFontMetrics& fm = fontMetrics();
    const QSize icon = iconSize();
    bool has_icon = false;
    int width = -1;
    const int n = count();
    if (n == 0)
        width = 7 * fm.horizontalAdvance(u'x');
    for (int i = 0; i < n; ++i) {
        const bool with_icon = !itemIcon(i).isNull();
        has_icon = has_icon || with_icon;
        width = std::max(width, remembered_bounding_width(*this, itemText(i)) + (with_icon ? icon.width() + 4 : 0));
    }
    if (!placeholderText().isEmpty())
        width = std::max(width, remembered_bounding_width(*this, placeholderText()));
    int height = std::max(int(std::ceil(QFontMetricsF(fm).height())), 14) + 2;
    if (has_icon)
        height = std::max(height, icon.height() + 2);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(width, height), this);
}

QSize listitemcode_combobox::sizeHint() const
{
    // Another way of sizing (to a minimum length, with icons) is Qt's own.
    if (sizeAdjustPolicy() != QComboBox::AdjustToContentsOnFirstShow || minimumContentsLength() > 0)
        return QComboBox::sizeHint();
    if (!hint_.isValid() || !(hint_settings_ == settings())) {
        hint_settings_ = settings();
        hint_ = measure();
        changed_since_measure_ = false;
    }
    return hint_;
}

QSize listitemcode_combobox::minimumSizeHint() const
{
    if (sizeAdjustPolicy() != QComboBox::AdjustToContentsOnFirstShow || minimumContentsLength() > 0)
        return QComboBox::minimumSizeHint();
    // Measured as the hint is when no minimum length is set, once, and kept as Qt's box keeps
    // it (until its style changes); the hint's measure serves while it holds.
    if (!minimum_.isValid() || !(minimum_settings_ == settings())) {
        minimum_settings_ = settings();
        minimum_ = hint_.isValid() && !changed_since_measure_ && hint_settings_ == minimum_settings_ ? hint_ : measure();
    }
    return minimum_;
}

void listitemcode_combobox::entries_changed()
{
    changed_since_measure_ = true;
}

void listitemcode_combobox::showEvent(QShowEvent* event)
{
    // Qt's box measures itself again as it is first shown: needed only when its entries
    // changed since its measure.
    if (!shown_once_ && changed_since_measure_)
        hint_ = QSize();
    shown_once_ = true;
    QComboBox::showEvent(event);
}

void listitemcode_combobox::paintEvent(QPaintEvent*)
{
    // As QComboBox paints itself, with its frame and button from the kept images.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    draw_combo_box_once(painter, opt, this);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        opt.palette.setBrush(QPalette::ButtonText, opt.palette.placeholderText());
        opt.currentText = placeholderText();
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void listitemcode_combobox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        hint_ = QSize();
    if (event->type() == QEvent::StyleChange)
        minimum_ = QSize();
    QComboBox::changeEvent(event);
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
