#pragma once
// The postal XML import form: the file-name box (checked, with warnings only, when the user
// leaves it), the label that opens the file chooser, the import button, the read-only box of
// the run's progress lines and the close button. Everything it does is qav_xml_import's.

#include "postal/exchange/qav_xml_export.h"
#include "postal/exchange/qav_xml_import.h"

#include <QVariantList>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qaltin::postal {

class qav_xml_import_window : public QWidget {
    Q_OBJECT
public:
    qav_xml_import_window(QWidget* parent, const QVariantList& args);
    qav_xml_import& logic() { return *import_; }
    QString whivas_uzemmod() const { return whivas_uzemmod_; }

    // The import button: the message box begins anew, the run, its end.
    void run_import();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose_file();
    void add_line(const QString& text);

    std::unique_ptr<qav_xml_import> import_;
    QString whivas_uzemmod_ = QStringLiteral("Teszt");
    QLabel* file_label_ = nullptr;
    QLineEdit* file_box_ = nullptr;
    QPlainTextEdit* infomess_ = nullptr;
    bool running_ = false;
};

void register_xml_import_forms();

}  // namespace qaltin::postal
