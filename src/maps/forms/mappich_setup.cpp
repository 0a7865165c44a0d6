/*
 * Shows the picture catalogue as a read-only list beside an edit pane and writes changed rows back
 * through the calibration browser. Choosing a row runs load(), which fills the pane; finishing an
 * edit runs store(), which collects the whole pane, saves it if it differs from the row and
 * refreshes the list. Both find the editors by object name, which is the field's name, and
 * current_ ties the pane to its row.
 */
#include "maps/forms/mappich_setup.h"

#include "maps/layers/calibration.h"
#include "platform/message.h"
#include "shell/user.h"
#include "platform/ui/window_teardown.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QSplitter>
#include <QTableWidget>

namespace qaltin::maps {

namespace {

class mappich_setup_dialog : public QDialog {
public:
    mappich_setup_dialog(layers::calibration_browser browser, int start, QWidget* parent)
        : QDialog(parent), browser_(std::move(browser))
    {
        setObjectName(QStringLiteral("mappich_setup"));
        setWindowTitle(QStringLiteral("Illesztési jellemzők"));
        setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
        setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
        setSizeGripEnabled(true);
        auto* split = new QSplitter(Qt::Horizontal, this);
        list_ = new QTableWidget(browser_.row_count(), int(layers::calibration_fields().size()), split);
        list_->setObjectName(QStringLiteral("grd_mappich"));
        list_->setHorizontalHeaderLabels(layers::calibration_fields());
        list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list_->setSelectionBehavior(QAbstractItemView::SelectRows);
        list_->setSelectionMode(QAbstractItemView::SingleSelection);
        for (int r = 0; r < browser_.row_count(); ++r)
            show_row(r);
        auto* pane = new QWidget(split);
        auto* form = new QFormLayout(pane);
        for (const QString& f : layers::calibration_fields()) {
            QWidget* editor = nullptr;
            if (f == u"fullpath") {
                auto* box = new QCheckBox(pane);
                // setChecked() does not emit clicked, nor does setText() emit editingFinished, so
                // filling the pane from a row does not store it.
                connect(box, &QCheckBox::clicked, this, [this] { store(); });
                editor = box;
            } else {
                auto* line = new QLineEdit(pane);
                // Emitted on Return and on loss of focus: a click into the list stores the pane
                // into the old row before the new one is loaded.
                connect(line, &QLineEdit::editingFinished, this, [this] { store(); });
                editor = line;
            }
            editor->setObjectName(f);
            form->addRow(f, editor);
        }
        split->setStretchFactor(0, 3);
        split->setStretchFactor(1, 1);
        auto* layout = new QHBoxLayout(this);
        layout->addWidget(split);
        connect(list_, &QTableWidget::currentCellChanged, this, [this](int row) { load(row); });
        if (parent)
            resize(int(parent->width() * 0.92), parent->height() / 2);
        split->setSizes({width() * 3 / 4, width() / 4});
        // Selecting the cell can already load the row through the signal; the call after it fills
        // the pane even if no signal came. A start outside the rows is ignored by load().
        list_->setCurrentCell(start, 0);
        load(start);
    }

    // Runs while browser_ and the other members still exist. Qt deletes the child widgets later,
    // in the QWidget destructor, when a handler of theirs would find those members gone.
    ~mappich_setup_dialog() override { ui::detach_children(this); }
    int current() const { return current_; }

private:
    // Also used to refresh a row after a save: setItem() takes ownership of the new item and
    // deletes the one it replaces.
    void show_row(int r)
    {
        const QVariantMap& v = browser_.row(r);
        for (int c = 0; c < layers::calibration_fields().size(); ++c)
            list_->setItem(r, c, new QTableWidgetItem(v.value(layers::calibration_fields()[c]).toString()));
    }
    void load(int row)
    {
        if (row < 0 || row >= browser_.row_count())
            return;
        current_ = row;
        // Until it is reset, store() returns at once, as the pane holds a mixture of two rows
        // while it is being filled.
        loading_ = true;
        const QVariantMap& v = browser_.row(row);
        for (const QString& f : layers::calibration_fields()) {
            if (auto* box = findChild<QCheckBox*>(f))
                box->setChecked(v.value(f).toBool());
            else if (auto* line = findChild<QLineEdit*>(f))
                line->setText(v.value(f).toString());
        }
        loading_ = false;
    }
    // The pane's values stored into the current row; a refused value is told, and the
    // typed text stays in the pane.
    void store()
    {
        if (loading_ || current_ < 0)
            return;
        QVariantMap values;
        for (const QString& f : layers::calibration_fields()) {
            if (auto* box = findChild<QCheckBox*>(f))
                values[f] = box->isChecked();
            else if (auto* line = findChild<QLineEdit*>(f))
                values[f] = line->text();
        }
        // Leaving an editor with nothing changed ends here, without a save or a message.
        if (values == browser_.row(current_))
            return;
        if (outcome saved = browser_.save(current_, values, worker_); !saved) {
            ui::message(saved.error(), ui::msg_warning,
                        saved.error() == shell::modify_right_text ? QStringLiteral("Bocsi") : QStringLiteral("Figyelem"));
            return;
        }
        // Taken from the browser and not from the pane, so the list shows the row as save() left
        // it.
        show_row(current_);
    }

    layers::calibration_browser browser_;
    // The running program's user, or every right when the window runs alone.
    shell::dolgozo worker_ = shell::running_worker();
    QTableWidget* list_ = nullptr;
    int current_ = -1;
    bool loading_ = false;
};

}  // namespace

bool run_mappich_setup(QWidget* parent, const QString& mappicdir, double eovx, double eovy,
                       const QList<tick_row>& bmpview, double m_pixel)
{
    std::optional<layers::calibration_browser> browser = layers::calibration_browser::open(mappicdir);
    if (!browser)
        return false;
    // Must be asked before the browser is moved into the dialog below.
    const int start = browser->start_row(eovx, eovy, bmpview, m_pixel);
    mappich_setup_dialog dialog(std::move(*browser), start, parent);
    dialog.exec();
    return true;
}

}  // namespace qaltin::maps
