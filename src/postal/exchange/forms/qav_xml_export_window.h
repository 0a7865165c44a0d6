#pragma once
// The postal XML export form: the kind of document, its file-name box (checked when the user
// leaves it), the export button, the company's name, the log's button and the close button.
// Everything it does is qav_xml_export's; the form only wires its widgets to it.

#include "postal/exchange/qav_xml_export.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qaltin::postal {

class qav_xml_export_window : public QWidget {
    Q_OBJECT
public:
    qav_xml_export_window(QWidget* parent, const QVariantList& args);
    // False when the database could not be opened: the form does not appear.
    bool opened() const { return opened_; }
    qav_xml_export& logic() { return *export_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct kind_controls {
        QString kind;
        QLabel* label = nullptr;
        QLineEdit* box = nullptr;
        QPushButton* button = nullptr;
        bool accepted = true;  // the box's name passed the rules when it was last left
    };
    void show_kind(int value);
    void leave_box(kind_controls& k);
    void choose_file(kind_controls& k);
    void run_export(kind_controls& k);
    void show_log();

    std::unique_ptr<qav_xml_export> export_;
    bool opened_ = false;
    QRadioButton* network_choice_ = nullptr;
    QRadioButton* price_choice_ = nullptr;
    kind_controls network_;
    kind_controls price_;
    QLineEdit* company_ = nullptr;
    bool running_ = false;
};

void register_xml_export_forms();

}  // namespace qaltin::postal
