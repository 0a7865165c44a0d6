/*
 * Moves a record between a QVariantMap and its controls, and runs the windows around it. Controls
 * are first bound to field names; load then fills them from the map, on_user_edit reports the
 * user's changes, and store writes the values back. A window is started by run_modal or
 * show_modeless and ends in closewindow, which settles the question about edits, the cleanup and
 * the dialog result in that order. The pick list is a dialog of its own that returns the chosen
 * row's key, or -1 without a choice.
 */
#include "platform/ui/record_window.h"

#include "platform/message.h"
#include "platform/ui/codelist_combo.h"
#include "platform/ui/form_host.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::ui {

using db::find_pick_row;
using db::pick_list_row;
using db::pick_request;
using db::read_pick_rows;

void apply_modal_look(QDialog* dialog, const QList<QWidget*>& disabled, const QString& caption)
{
    dialog->setWindowTitle(caption);
    dialog->setModal(true);
    QPalette pal = dialog->palette();
    // The colour is set in the palette, so child widgets that inherit the Window role take it too.
    pal.setColor(QPalette::Window, QColor(255, 255, 128));
    dialog->setPalette(pal);
    dialog->setAutoFillBackground(true);
    for (QWidget* w : disabled)
        w->setEnabled(false);
}

// ---- the plain pick list

qint64 plain_pick_list(const pick_request& request)
{
    if (!request.db || request.table.isEmpty())
        return -1;
    // The dialog lives on the stack and is the parent of the widgets and the model, so they all go
    // with it on return. The lambdas below may therefore capture locals by reference.
    QDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(QStringLiteral("Választás listából"));
    dlg.setModal(true);
    auto* layout = new QVBoxLayout(&dlg);
    auto* search = new QLineEdit(&dlg);
    search->setObjectName(QStringLiteral("tb_kereses"));
    auto* view = new QTableView(&dlg);
    view->setObjectName(QStringLiteral("grd_lista"));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto read = read_pick_rows(request);
    // A failed read is reported, and the dialog still opens with an empty list; OK then finds no
    // selected row and returns -1.
    if (!read)
        message(read.error(), ui::msg_warning, QStringLiteral("Figyelem"));
    const QList<pick_list_row> rows = read ? *read : QList<pick_list_row>();
    auto* model = new QStandardItemModel(0, int(request.shown.size()), &dlg);
    for (const pick_list_row& row : rows) {
        QList<QStandardItem*> items;
        for (const QString& t : row.shown)
            items << new QStandardItem(t);
        model->appendRow(items);
    }
    // The columns are headed by the captions of the fields they show and fill the list's width.
    QStringList headers;
    // A field without a caption is headed by its own name.
    for (const QString& field : request.shown)
        headers << request.captions.value(field, field);
    model->setHorizontalHeaderLabels(headers);
    view->setModel(model);
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->hide();
    dlg.resize(520, 420);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    layout->addWidget(search);
    layout->addWidget(view);
    layout->addWidget(buttons);

    // Selects a row and copies its text into the search box. An index outside the list, such as 0
    // in an empty one, does nothing. setText does not emit textEdited, so this never sets off the
    // search below.
    const auto go = [&](int row) {
        if (row >= 0 && row < rows.size()) {
            view->selectRow(row);
            search->setText(rows[row].text());
        }
    };
    // Opens on the row that matches the request's search text, or on the first row when none does.
    const int start = find_pick_row(rows, request.search.trimmed());
    go(start >= 0 ? start : 0);
    // Typing only moves the selection and leaves the search box alone, since rewriting it would
    // disturb the user's typing. Without a match the earlier selection stays.
    QObject::connect(search, &QLineEdit::textEdited, &dlg, [&](const QString& text) {
        const int r = find_pick_row(rows, text);
        if (r < 0)
            status(QStringLiteral("Nem található ilyen kezdetű kifejezés!"), 2000, true);
        else
            view->selectRow(r);
    });
    QObject::connect(view, &QTableView::clicked, &dlg, [&](const QModelIndex& i) { go(i.row()); });
    QObject::connect(view, &QTableView::doubleClicked, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return -1;
    const QModelIndexList sel = view->selectionModel()->selectedRows();
    if (sel.isEmpty())
        return -1;
    // The model was filled in the order of `rows` and the view does not sort, so the view's row
    // number is also the index into `rows`.
    return rows.value(sel.first().row()).key;
}

void install_default_pick_list()
{
    if (!db::generic_pick_list())
        db::set_generic_pick_list(plain_pick_list);
}

// ---- number_edit

QValidator* number_validator(int places, int decimals, QObject* parent)
{
    // Two alternatives let the minus sign use up one place. With places 5 and decimals 2 the
    // pattern allows -1234.56 and 12345.67 but refuses -12345. Every part is optional, so an empty
    // box and a lone minus sign pass too. %2 stands in both alternatives and a single arg fills
    // both.
    QString pattern;
    if (decimals > 0)
        pattern = QStringLiteral("-?\\d{0,%1}(\\.\\d{0,%2})?|\\d{0,%3}(\\.\\d{0,%2})?")
                      .arg(qMax(0, places - 1))
                      .arg(decimals)
                      .arg(places);
    else if (decimals == 0)
        pattern = QStringLiteral("-?\\d{0,%1}|\\d{0,%2}").arg(qMax(0, places - 1)).arg(places);
    else
        pattern = QStringLiteral("-?\\d*(\\.\\d*)?");
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

number_edit::number_edit(int places, int decimals, QWidget* parent) : QLineEdit(parent), decimals_(decimals)
{
    setValidator(number_validator(places, decimals, this));
}

double number_edit::value() const
{
    // Text that is no number, such as an empty box or a lone minus sign, gives 0.
    return text().trimmed().toDouble();
}

void number_edit::set_value(double v)
{
    // With 2 decimals 3.14159 is shown as 3.14. Without fixed decimals up to 15 significant digits
    // are written, enough to keep 0.1 from showing binary rounding noise.
    setText(decimals_ > 0 ? QString::number(v, 'f', decimals_) : QString::number(v, 'g', 15));
}

void number_edit::keyPressEvent(QKeyEvent* event)
{
    // The keypad modifier is masked out, so a comma from the numeric keypad is converted as well.
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->text() == QStringLiteral(",") && mods == Qt::NoModifier) {
        // insert() replaces any selection and still passes the validator, so a second point is
        // refused.
        insert(QStringLiteral("."));
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void number_edit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && right_click_value_) {
        set_value(*right_click_value_);
        // Tells listeners about the new value at once, as if the user had left the box.
        Q_EMIT left_box();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void number_edit::focusOutEvent(QFocusEvent* event)
{
    // The base class goes first, so editingFinished is emitted before left_box.
    QLineEdit::focusOutEvent(event);
    Q_EMIT left_box();
}

// ---- record_binder

void record_binder::text(const QString& field, QLineEdit* edit, bool upper)
{
    // setText emits textChanged but not textEdited, so the handler does not call itself. It also
    // moves the cursor to the end, hence the saved position. As this connection is made before the
    // binding is added, it runs ahead of those made by on_user_edit.
    if (upper)
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
            const int pos = edit->cursorPosition();
            edit->setText(t.toUpper());
            edit->setCursorPosition(pos);
        });
    bindings_.push_back({field, kind::text, edit});
}

void record_binder::number(const QString& field, number_edit* edit)
{
    bindings_.push_back({field, kind::number, edit});
}

void record_binder::check(const QString& field, QCheckBox* box)
{
    bindings_.push_back({field, kind::check, box});
}

void record_binder::memo(const QString& field, QPlainTextEdit* edit)
{
    bindings_.push_back({field, kind::memo, edit});
}

void record_binder::date(const QString& field, QLineEdit* edit)
{
    // The mask keeps the two points fixed and takes digits only; an untouched box reads as "..",
    // which store turns into a null date.
    edit->setInputMask(QStringLiteral("0000.00.00;_"));
    bindings_.push_back({field, kind::date, edit});
}

void record_binder::combo(const QString& field, listitemcode_combobox* box)
{
    bindings_.push_back({field, kind::combo, box});
}

void record_binder::read_only(const QString& field, QLineEdit* edit)
{
    edit->setReadOnly(true);
    bindings_.push_back({field, kind::read_only, edit});
}

void record_binder::on_user_edit(QObject* context, const std::function<void()>& edited) const
{
    // Only controls bound before this call are followed, so it belongs after the last binding. The
    // signals chosen for boxes, ticks and lists come from the user's acts, not from load.
    for (const binding& b : bindings_) {
        switch (b.k) {
        case kind::text:
        case kind::number:
        case kind::date:
            QObject::connect(static_cast<QLineEdit*>(b.w), &QLineEdit::textEdited, context, edited);
            break;
        case kind::check: QObject::connect(static_cast<QCheckBox*>(b.w), &QCheckBox::clicked, context, edited); break;
        case kind::memo: {
            // A memo tells no typing of its own: a change while it has the cursor is the user's.
            auto* memo = static_cast<QPlainTextEdit*>(b.w);
            QObject::connect(memo, &QPlainTextEdit::textChanged, context, [memo, edited] {
                if (memo->hasFocus())
                    edited();
            });
            break;
        }
        case kind::combo: {
            auto* combo = static_cast<listitemcode_combobox*>(b.w);
            QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), context, edited);
            // Only an editable combo box has a line edit; otherwise choosing an item is the one
            // signal.
            if (QLineEdit* line = combo->lineEdit())
                QObject::connect(line, &QLineEdit::textEdited, context, edited);
            break;
        }
        case kind::read_only: break;
        }
    }
}

void record_binder::load(const QVariantMap& record) const
{
    for (const binding& b : bindings_) {
        // A field missing from the record gives an invalid QVariant, which shows as empty text,
        // zero or an unticked box.
        const QVariant v = record.value(b.field);
        switch (b.k) {
        case kind::text:
            static_cast<QLineEdit*>(b.w)->setText(v.toString());
            break;
        case kind::number:
            static_cast<number_edit*>(b.w)->set_value(v.toDouble());
            break;
        case kind::check:
            static_cast<QCheckBox*>(b.w)->setChecked(v.toBool());
            break;
        case kind::memo:
            static_cast<QPlainTextEdit*>(b.w)->setPlainText(v.toString());
            break;
        case kind::date:
            static_cast<QLineEdit*>(b.w)->setText(v.toDate().isValid() ? v.toDate().toString(QStringLiteral("yyyy.MM.dd"))
                                                                       : QString());
            break;
        case kind::combo:
            // The box gets no value from the map here; it is only told to refresh itself.
            static_cast<listitemcode_combobox*>(b.w)->refresh();
            break;
        case kind::read_only:
            static_cast<QLineEdit*>(b.w)->setText(v.typeId() == QMetaType::QDateTime
                                                      ? v.toDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"))
                                                      : v.toString());
            break;
        }
    }
}

void record_binder::store(QVariantMap& record) const
{
    // Only bound fields are written, so the record's other entries stay as they were. An empty
    // number box is stored as 0, not as null.
    for (const binding& b : bindings_) {
        switch (b.k) {
        case kind::text:
            record.insert(b.field, static_cast<QLineEdit*>(b.w)->text());
            break;
        case kind::number:
            record.insert(b.field, static_cast<number_edit*>(b.w)->value());
            break;
        case kind::check:
            record.insert(b.field, static_cast<QCheckBox*>(b.w)->isChecked());
            break;
        case kind::memo:
            record.insert(b.field, static_cast<QPlainTextEdit*>(b.w)->toPlainText());
            break;
        case kind::date: {
            const QDate d = QDate::fromString(static_cast<QLineEdit*>(b.w)->text(), QStringLiteral("yyyy.MM.dd"));
            // An incomplete or impossible date, such as 2024.02.30, is stored as a null that still
            // has the date type.
            record.insert(b.field, d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)));
            break;
        }
        case kind::combo:  // the box writes its code itself
        case kind::read_only:
            break;
        }
    }
}

QWidget* record_binder::control(const QString& field) const
{
    // The first binding wins when a field is bound to several controls.
    for (const binding& b : bindings_)
        if (b.field == field)
            return b.w;
    return nullptr;
}


void commit_open_cell(QWidget* window)
{
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* w = focus; w && w != window; w = w->parentWidget()) {
        auto* view = qobject_cast<QAbstractItemView*>(w);
        // An editor is the only focusable child of a view's viewport.
        if (!view || !view->viewport()->isAncestorOf(focus))
            continue;
        if (QAbstractItemDelegate* d = view->itemDelegateForIndex(view->currentIndex())) {
            // The text must be committed before the editor is closed, because closing discards the
            // editor. The loop then stops at this nearest view.
            Q_EMIT d->commitData(focus);
            Q_EMIT d->closeEditor(focus, QAbstractItemDelegate::NoHint);
        }
        break;
    }
}

// ---- the frame of a record window

void record_dialog::closewindow()
{
    // A saved record leaves nothing to ask about.
    if (closed_ || (opened() && win_return_ <= 0 && !may_close()))
        return;
    // Set before closing() runs, so a second close request arriving meanwhile returns at once and
    // the cleanup happens once.
    closed_ = true;
    closing();
    // The base class versions are named outright: this class's own reject() leads back here, where
    // closed_ would stop it and leave the dialog open.
    if (modal_call() && win_return_ > 0)
        QDialog::accept();
    else
        QDialog::reject();
}

void record_dialog::reject()
{
    // Esc and the title bar's close button both arrive here through QDialog. If the user keeps the
    // edits, the dialog stays visible and QDialog ignores the close.
    closewindow();
}

qint64 run_modal(record_dialog& form)
{
    if (!form.opened())
        return 0;
    // The caller owns the form, so it outlives exec() and its key can still be read.
    form.exec();
    return form.win_return();
}

void show_modeless(record_dialog* form)
{
    // The form must come from the heap, as it deletes itself on closing. One that never opened is
    // never shown or closed, so it is deleted explicitly.
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (!form->opened()) {
        form->deleteLater();
        return;
    }
    show_form(form);
}

}  // namespace qaltin::ui
