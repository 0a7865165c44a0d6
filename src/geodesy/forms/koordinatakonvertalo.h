#pragma once
// The general coordinate converter dialog: EOV, IUGG and WGS84 panes, converting again
// whenever the user leaves a box. Opened from the calculations menu without arguments and
// by the forms that take a converted EOV point back (mode "EOV").

#include "geodesy/converter_logic.h"
#include "geodesy/forms/converter_widgets.h"

#include <QDialog>

namespace qaltin::geodesy {

class koordinatakonvertalo : public QDialog {
    Q_OBJECT
public:
    explicit koordinatakonvertalo(const converter_call& call = {}, QWidget* parent = nullptr);
    ~koordinatakonvertalo() override;

    const QString& hivas_tipus() const { return hivas_tipus_; }
    // The answer: empty unless the form was closed with "OK" in a mode that answers.
    const QString& valasz() const { return valasz_; }
    const general_converter& values() const { return conv_; }

private:
    enum class source { eov, iugg, wgs };
    void start(const converter_call& call);
    void leave_number(entry_box* box, double* value);
    void leave_text(entry_box* box, const QString& pattern, bool dms, geo_point* target,
                    bool latitude);
    void convert(source from, general_converter before);
    void show_values();
    void ok();

    QString hivas_tipus_;
    QString valasz_;
    general_converter conv_;
    bool texts_shown_ = false;
    entry_box* tb_eovx_ = nullptr;
    entry_box* tb_eovy_ = nullptr;
    geo_pane iugg_;
    geo_pane wgs_;
};

}  // namespace qaltin::geodesy
