/*
 * Converts between EOV and WGS84 for the postal side, with the converter holding the texts of the
 * boxes instead of numbers. Leaving a box hands its text to conv_, which cleans and converts it,
 * and show_values writes the resulting texts back to both panes. Range warnings go to the status
 * line and do not stop the conversion, while conversion errors come up as a message. The
 * constructor fills the boxes and connects them before start() applies the mode, since start()
 * reuses the same handlers as the user's own entries.
 */
#include "geodesy/forms/qav_koordinatakonvertalo.h"

#include "platform/message.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace qaltin::geodesy {

namespace {

// Accepts whatever characters are typed, up to max_length, and leaves the cleaning to the
// converter. With the EOV limit of 10, a text such as "650000.1234" from the form has 11
// characters and can be shown but not typed.
entry_box* free_box(const QString& name, int max_length, QWidget* parent)
{
    auto* box = new entry_box(parent);
    box->setObjectName(name);
    // The limit holds for typing; the form's own texts (four decimals) may be longer.
    box->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(".{0,%1}").arg(max_length)), box));
    box->set_decimal_comma(true);
    return box;
}

entry_box* degree_box(const QString& name, QWidget* parent)
{
    return free_box(name, 12, parent);
}

entry_box* eov_box(const QString& name, QWidget* parent)
{
    return free_box(name, 10, parent);
}

}  // namespace

qav_koordinatakonvertalo::qav_koordinatakonvertalo(const converter_call& call, QWidget* parent)
    : QDialog(parent), hivas_tipus_(call.mode)
{
    setObjectName(QStringLiteral("qav_koordinatakonvertalo"));
    const eov_pane eov = make_eov_pane(QStringLiteral("EOV rendszer"), QStringLiteral("X : "),
                                       QStringLiteral("Y : "), this, eov_box);
    tb_eovx_ = eov.x;
    tb_eovy_ = eov.y;

    wgs_ = make_geo_pane({QStringLiteral("WGS rendszer"), QStringLiteral("wgs"), dms_mask_postal,
                          QStringLiteral("Szélesség : "), QStringLiteral("Hosszúság : "),
                          QStringLiteral("Fi : "), QStringLiteral("Lambda : ")},
                         this, degree_box);

    QPushButton* pb_ok = lay_out_converter(this, {eov.group, wgs_.group});
    connect(pb_ok, &QPushButton::clicked, this, &qav_koordinatakonvertalo::ok);

    connect(tb_eovx_, &entry_box::left, this, [this] { leave_number(postal_box::eov_x, tb_eovx_); });
    connect(tb_eovy_, &entry_box::left, this, [this] { leave_number(postal_box::eov_y, tb_eovy_); });
    connect(wgs_.fi, &entry_box::left, this, [this] { leave_number(postal_box::fi, wgs_.fi); });
    connect(wgs_.lambda, &entry_box::left, this, [this] { leave_number(postal_box::lambda, wgs_.lambda); });
    connect(wgs_.dms_lat, &entry_box::left, this, [this] { leave_text(wgs_.dms_lat, true, true); });
    connect(wgs_.dms_lon, &entry_box::left, this, [this] { leave_text(wgs_.dms_lon, true, false); });
    connect(wgs_.dm_lat, &entry_box::left, this, [this] { leave_text(wgs_.dm_lat, false, true); });
    connect(wgs_.dm_lon, &entry_box::left, this, [this] { leave_text(wgs_.dm_lon, false, false); });

    show_values();
    start(call);
}

// Has to happen here, while conv_ still exists: the child boxes are deleted later, by the QWidget
// base destructor.
qav_koordinatakonvertalo::~qav_koordinatakonvertalo()
{
    // Focus leaving a box while the form is taken down must not convert any more.
    for (entry_box* box : findChildren<entry_box*>())
        box->disconnect(this);
}

void qav_koordinatakonvertalo::start(const converter_call& call)
{
    if (call.mode == u"EOV") {
        const auto x = positive_number(call.arg2);
        const auto y = positive_number(call.arg3);
        if (x && y) {
            // The converter works on texts, so the numbers are written with four decimals and a
            // point whatever the locale: 239542 becomes "239542.0000".
            conv_.eovx = QString::number(*x, 'f', 4);
            conv_.eovy = QString::number(*y, 'f', 4);
            if (const outcome done = conv_.from_eov(); !done)
                show_problem(done.error());
            show_values();
            // The form is not on the screen yet while the constructor runs, so this chooses the
            // box that has the focus when it opens.
            wgs_.dms_lat->setFocus();
        }
    } else if (call.mode == u"WGS84_FPM") {
        const QString lat = call.arg2.toString();
        const QString lon = call.arg3.toString();
        if (!lat.isEmpty() || !lon.isEmpty()) {
            // Set as if typed, so that leaving the box reads them.
            wgs_.dms_lat->setText(display_from_stored(lat, dms_mask_postal));
            leave_text(wgs_.dms_lat, true, true);
            // Set after the latitude has been processed, because that step ends in show_values(),
            // which would overwrite a longitude entered earlier.
            wgs_.dms_lon->setText(display_from_stored(lon, dms_mask_postal));
            leave_text(wgs_.dms_lon, true, false);
        }
    } else if (call.mode == u"FILAMBDA") {
        const auto lat = positive_number(call.arg2);
        const auto lon = positive_number(call.arg3);
        // The start point is used only as a pair: if either value is missing or not positive, both
        // boxes get the default 47.50 and 19.00.
        wgs_.fi->setText(lat && lon ? QString::number(*lat, 'f', 10) : QStringLiteral("47.50"));
        wgs_.lambda->setText(lat && lon ? QString::number(*lon, 'f', 10) : QStringLiteral("19.00"));
        // The latitude is put into the converter directly, so that the one call for the longitude
        // converts the complete pair. Without this line the conversion would use the old latitude
        // and show_values() would write it back over the box.
        conv_.fi = wgs_.fi->text();
        leave_number(postal_box::lambda, wgs_.lambda);
        tb_eovx_->setFocus();
    } else {
        if (const outcome done = conv_.from_eov(); !done)
            show_problem(done.error());
        show_values();
    }
}

// Passes the text on whether or not it was edited. A warning can come together with a successful
// conversion, so the two results are reported separately, and the boxes are rewritten from conv_
// in either case.
void qav_koordinatakonvertalo::leave_number(postal_box box, entry_box* widget)
{
    const postal_converter::left_box r = conv_.leave_number(box, widget->text());
    if (!r.warning.isEmpty())
        ui::status(r.warning, 4000, true, false);
    if (!r.converted)
        show_problem(r.converted.error());
    show_values();
}

void qav_koordinatakonvertalo::leave_text(entry_box* widget, bool dms, bool latitude)
{
    // An unchanged text converts from the degrees held, which have more digits than shown.
    outcome done;
    if (!widget->edited()) {
        done = conv_.from_wgs();
    } else {
        // The mask must be the one the box was built with, as it tells which characters are stored
        // digits; the degree-minute-second row uses the postal mask here, not the general one.
        const QString stored = stored_text(widget, dms ? dms_mask_postal : dm_mask);
        done = dms ? conv_.leave_dms(latitude, stored) : conv_.leave_dm(latitude, stored);
    }
    if (!done)
        show_problem(done.error());
    show_values();
}

// conv_ already holds finished texts, so nothing is formatted here. Going through write() also
// makes the boxes count as unedited, which leave_text relies on.
void qav_koordinatakonvertalo::show_values()
{
    tb_eovx_->write(conv_.eovx);
    tb_eovy_->write(conv_.eovy);
    wgs_.fi->write(conv_.fi);
    wgs_.lambda->write(conv_.lambda);
    write_stored(wgs_.dms_lat, conv_.dms_lat, dms_mask_postal);
    write_stored(wgs_.dms_lon, conv_.dms_lon, dms_mask_postal);
    write_stored(wgs_.dm_lat, conv_.dm_lat, dm_mask);
    write_stored(wgs_.dm_lon, conv_.dm_lon, dm_mask);
}

void qav_koordinatakonvertalo::ok()
{
    // Built from the converter's texts and the mode the form was opened with, not from the boxes.
    valasz_ = postal_converter::answer(hivas_tipus_, conv_);
    accept();
}

}  // namespace qaltin::geodesy
