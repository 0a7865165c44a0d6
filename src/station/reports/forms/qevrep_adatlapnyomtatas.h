#pragma once
// The datasheet printing dialog "Adatlapok nyomtatása": four code patterns, the kinds of
// sheet, preview or printer; each press of the print button runs one printing run.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace qaltin::station {

class qevrep_nyomtatas;

// What the dialog hands to a run.
struct adatlap_settings {
    QString partnerkod, halozatkod = QStringLiteral("*"), okiratszam = QStringLiteral("*"), allomaskod;
    bool cb_halozat = true, cb_site = true, cb_antenna = true, cb_berendezes = true;
    bool cb_euadatlap = false, cb_umtsdij = false, cb_sitelist = false;
    bool cb_reppreview = false;
    QString printernev;
    QString pdf_file;  // a PDF file chosen in the printer choice instead of a printer
    bool pdf_confirmed = false;  // chosen just now, in a dialog that asked before replacing it

    bool any_sheet() const
    {
        return cb_halozat || cb_site || cb_antenna || cb_berendezes || cb_euadatlap || cb_umtsdij || cb_sitelist;
    }
};

// Copies the settings into a run: wildcard completion on, the filters right-trimmed with
// "*" appended, the printer name trimmed, `muvelet` "Adatlap".
void apply_settings(const adatlap_settings& s, qevrep_nyomtatas& run);

class qevrep_adatlapnyomtatas : public QDialog {
    Q_OBJECT
public:
    // Each filter given as a text replaces its start value.
    explicit qevrep_adatlapnyomtatas(QWidget* parent = nullptr, const QVariantList& args = {});

    adatlap_settings settings() const;
    // The print button; answers whether a run was started.
    bool print();
    // The printer label's clicks: the printer choice and the default printer.
    void choose_printer();
    void default_printer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* filter_box(const QString& name, int max_length, const QString& start);
    QCheckBox* sheet_box(const QString& name, const QString& caption, bool ticked);

    QLineEdit *partnerkod_ = nullptr, *halozatkod_ = nullptr, *okiratszam_ = nullptr, *allomaskod_ = nullptr;
    QLineEdit* printernev_ = nullptr;
    QLabel* lb_printernev_ = nullptr;
    QCheckBox* preview_ = nullptr;
    QString pdf_file_;
    bool pdf_confirmed_ = false;
};

}  // namespace qaltin::station
