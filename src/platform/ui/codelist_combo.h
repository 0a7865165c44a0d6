#pragma once
// The code-list combo box `listitemcode_combobox`: fills itself with the list named by its
// Tag, shows the text of the bound field's code, completes typed text and writes the chosen
// code into the bound field. The rules live in codelist_logic; this is the widget. Its rows
// come from the reader it is given (the code-list table of the start directory).
//
// Its size is the combo box's own (as wide as its widest entry, as Qt's box measures it),
// with the same answers at the same moments, but measured once where Qt's box measures every
// entry for each of its two hints and again when it is first shown, each entry's text laid
// out anew each time. As Qt's box does, it keeps the measure it took when first shown while
// its entries change, takes its hint anew when its font or style changes and its minimum
// only when its style does. The entries' widths are remembered for the program's run by font
// (see text_measure.h): a window opened again measures the same lists in the same font. Its
// frame and button are drawn once and copied where the same box stands on the same colour
// (panels_once.h), the same pixels as Qt's box draws.

#include "platform/codelist.h"
#include "platform/db/alias_registry.h"

#include <QComboBox>

#include <memory>

namespace qaltin::ui {

class listitemcode_combobox : public QComboBox {
    Q_OBJECT
public:
    explicit listitemcode_combobox(QWidget* parent = nullptr, codelist_reader reader = {});
    ~listitemcode_combobox() override;

    void set_tag(const QString& tag) { tag_ = tag; }
    QString tag() const { return tag_; }
    // The field that receives the chosen code and whose code the box shows.
    void set_forrasvaltozo(code_binding binding) { logic_.forrasvaltozo = std::move(binding); }
    // A closed list takes only its own entries: a typed text that is none is refused.
    void set_closed_list(bool closed) { logic_.closed_list = closed; }

    // Init: reads the list through the reader from the start directory's code-list table
    // (the running program's when start_dir is empty). Without the table (or a reader) the
    // box has one empty entry and hibakod() is -10.
    void init(const QString& start_dir = QString());
    // Refresh: shows the text of the bound field's current code.
    void refresh();
    // Valid: turns the shown text into the code and writes it; false when it was refused
    // (the refusal is shown and the field keeps its code).
    bool valid();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QVariant selecteditemcode() const { return logic_.selecteditemcode(); }
    int hibakod() const { return logic_.hibakod(); }
    const codelist_logic& logic() const { return logic_; }

Q_SIGNALS:
    // After every accepted Valid: forms add their own handling here.
    void code_chosen(const QVariant& code);

protected:
    void showEvent(QShowEvent* event) override;
    // QComboBox's paint, its frame and button drawn once and copied (panels_once.h).
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void on_text_edited(const QString& text);
    void show_logic_state();
    // The box's size from its entries, as Qt's box measures it for a box that adjusts to its
    // contents; the settings that measure depends on besides the entries, font and style.
    QSize measure() const;
    struct measure_settings {
        QComboBox::SizeAdjustPolicy policy;
        int minimum_length;
        QSize icon_size;
        QString placeholder;
        bool operator==(const measure_settings&) const = default;
    };
    measure_settings settings() const;
    void entries_changed();

    QString tag_;
    codelist_reader reader_;
    codelist_logic logic_;
    std::unique_ptr<db::alias_guard> alias_;
    bool in_valid_ = false;
    QString last_edit_;
    mutable QSize hint_;     // invalid until measured
    mutable QSize minimum_;  // likewise
    mutable measure_settings hint_settings_{};
    mutable measure_settings minimum_settings_{};
    mutable bool changed_since_measure_ = false;  // the entries, since hint_ was measured
    bool shown_once_ = false;
};

}  // namespace qaltin::ui
