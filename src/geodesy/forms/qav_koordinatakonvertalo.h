#pragma once
// The postal part's coordinate converter: EOV and WGS84 typed as free text, cleaned and
// checked against the country's extent (a warning, never a refusal).

#include "geodesy/converter_logic.h"
#include "geodesy/forms/converter_widgets.h"

#include <QDialog>

namespace qaltin::geodesy {

class qav_koordinatakonvertalo : public QDialog {
    Q_OBJECT
public:
    explicit qav_koordinatakonvertalo(const converter_call& call = {}, QWidget* parent = nullptr);
    ~qav_koordinatakonvertalo() override;

    const QString& hivas_tipus() const { return hivas_tipus_; }
    const QString& valasz() const { return valasz_; }
    const postal_converter& values() const { return conv_; }

private:
    void start(const converter_call& call);
    void leave_number(postal_box box, entry_box* widget);
    void leave_text(entry_box* widget, bool dms, bool latitude);
    void show_values();
    void ok();

    QString hivas_tipus_;
    QString valasz_;
    postal_converter conv_;
    entry_box* tb_eovx_ = nullptr;
    entry_box* tb_eovy_ = nullptr;
    geo_pane wgs_;
};

}  // namespace qaltin::geodesy
