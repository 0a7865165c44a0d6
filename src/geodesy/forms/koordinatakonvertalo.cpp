/*
 * Keeps one point in three systems (EOV, IUGG, WGS84) and recalculates the other two whenever one
 * is entered. A box's left signal leads to leave_number or leave_text, which put the typed value
 * into conv_ and call convert; that runs the conversion and show_values writes the boxes again. A
 * copy of conv_ taken before the change travels along, so a failed conversion can be undone as a
 * whole. The constructor connects the boxes and shows the start values before start() applies the
 * caller's mode.
 */
#include "geodesy/forms/koordinatakonvertalo.h"

#include "platform/text/text.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace qaltin::geodesy {

namespace {

constexpr int eov_decimals = 2;     // mask 999999.99
constexpr int degree_decimals = 8;  // mask 99.99999999

// With whole 6 and decimals 2 the validator lets through "-123456.78" but blocks a seventh whole
// digit or a third decimal. Every part of the pattern is optional, so an empty box is acceptable
// too and leave_number has to deal with it.
entry_box* number_box(const QString& name, int whole, int decimals, QWidget* parent)
{
    auto* box = new entry_box(parent);
    box->setObjectName(name);
    box->set_decimal_comma(true);
    box->setAlignment(Qt::AlignRight);
    box->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d{0,%1}(\\.\\d{0,%2})?").arg(whole).arg(decimals)), box));
    return box;
}

entry_box* degree_box(const QString& name, QWidget* parent)
{
    return number_box(name, 2, degree_decimals, parent);
}

entry_box* eov_box(const QString& name, QWidget* parent)
{
    return number_box(name, 6, eov_decimals, parent);
}

QString not_a_number()
{
    return QStringLiteral("A megadott érték nem értelmezhető számként!");
}

}  // namespace

koordinatakonvertalo::koordinatakonvertalo(const converter_call& call, QWidget* parent)
    : QDialog(parent), hivas_tipus_(call.mode)
{
    setObjectName(QStringLiteral("koordinatakonvertalo"));
    const eov_pane eov = make_eov_pane(QStringLiteral("EOV"), QStringLiteral("X: "),
                                       QStringLiteral("Y: "), this, eov_box);
    tb_eovx_ = eov.x;
    tb_eovy_ = eov.y;

    const QString lat = QStringLiteral("Szélesség: ");
    const QString lon = QStringLiteral("Hosszúság: ");
    iugg_ = make_geo_pane({QStringLiteral(" IUGG"), QStringLiteral("iugg"), dms_mask_general, lat,
                           lon, QStringLiteral("Fi: "), QStringLiteral("Lambda: ")},
                          this, degree_box);
    wgs_ = make_geo_pane({QStringLiteral("WGS84"), QStringLiteral("wgs"), dms_mask_general, lat,
                          lon, QStringLiteral("Fi: "), QStringLiteral("Lambda: ")},
                         this, degree_box);

    QPushButton* pb_ok = lay_out_converter(this, {eov.group, iugg_.group, wgs_.group});
    connect(pb_ok, &QPushButton::clicked, this, &koordinatakonvertalo::ok);

    connect(tb_eovx_, &entry_box::left, this, [this] { leave_number(tb_eovx_, &conv_.eov.x); });
    connect(tb_eovy_, &entry_box::left, this, [this] { leave_number(tb_eovy_, &conv_.eov.y); });
    // The pairs hold the addresses of this form's own members, so the handlers write straight into
    // conv_. The plain pointers p and g are there because C++17 lambdas cannot capture structured
    // bindings.
    for (const auto& [pane, target] : {std::pair{&iugg_, &conv_.iugg}, std::pair{&wgs_, &conv_.wgs}}) {
        geo_pane* p = pane;
        geo_point* g = target;
        connect(p->dms_lat, &entry_box::left, this, [this, p, g] { leave_text(p->dms_lat, dms_mask_general, true, g, true); });
        connect(p->dms_lon, &entry_box::left, this, [this, p, g] { leave_text(p->dms_lon, dms_mask_general, true, g, false); });
        connect(p->dm_lat, &entry_box::left, this, [this, p, g] { leave_text(p->dm_lat, dm_mask, false, g, true); });
        connect(p->dm_lon, &entry_box::left, this, [this, p, g] { leave_text(p->dm_lon, dm_mask, false, g, false); });
        connect(p->fi, &entry_box::left, this, [this, p, g] { leave_number(p->fi, &g->lat_deg); });
        connect(p->lambda, &entry_box::left, this, [this, p, g] { leave_number(p->lambda, &g->lon_deg); });
    }

    // Must come before start(): texts_shown_ is still false, so only the number boxes are filled,
    // and start() may leave the form in just this state.
    show_values();
    start(call);
}

// The boxes are child widgets, deleted by the QWidget base destructor after conv_ and the panes
// are already gone. A handler still connected at that point would work on destroyed members.
koordinatakonvertalo::~koordinatakonvertalo()
{
    // Focus leaving a box while the form is taken down must not convert any more.
    for (entry_box* box : findChildren<entry_box*>())
        box->disconnect(this);
}

void koordinatakonvertalo::start(const converter_call& call)
{
    if (call.mode == u"EOV") {
        const auto x = positive_number(call.arg2);
        const auto y = positive_number(call.arg3);
        // Without a point of its own the form keeps its start values unconverted.
        if (x && y) {
            // Copied before the new point goes in, so a point that cannot be converted gives way
            // to the start values.
            const general_converter before = conv_;
            conv_.eov = {*x, *y};
            convert(source::eov, before);
        }
    } else if (call.mode == u"WGS84_FPM") {
        const QString lat = call.arg2.toString();
        const QString lon = call.arg3.toString();
        if (!lat.isEmpty() || !lon.isEmpty()) {
            // Set as if typed, so that leaving the box reads them.
            wgs_.dms_lat->setText(display_from_stored(lat, dms_mask_general));
            leave_text(wgs_.dms_lat, dms_mask_general, true, &conv_.wgs, true);
            // The longitude may be set only after the latitude has been taken in, because
            // show_values() at the end of that step rewrites the longitude box too. The latitude
            // is therefore first converted together with the longitude held from the start.
            wgs_.dms_lon->setText(display_from_stored(lon, dms_mask_general));
            leave_text(wgs_.dms_lon, dms_mask_general, true, &conv_.wgs, false);
        }
    } else if (call.mode == u"FILAMBDA") {
        // The degrees handed over are WGS84 ones, as the postal data keeps them.
        const auto lat = positive_number(call.arg2);
        const auto lon = positive_number(call.arg3);
        if (lat && lon) {
            const general_converter before = conv_;
            conv_.wgs = {*lat, *lon};
            convert(source::wgs, before);
        } else {
            convert(source::eov, conv_);
        }
    } else {
        convert(source::eov, conv_);
    }
}

// The box decides which system to convert from, with EOV for the two boxes that belong to neither
// geographic pane. value points into conv_, so the copy for undoing has to be taken before it is
// written.
void koordinatakonvertalo::leave_number(entry_box* box, double* value)
{
    source from = source::eov;
    if (box == iugg_.fi || box == iugg_.lambda)
        from = source::iugg;
    else if (box == wgs_.fi || box == wgs_.lambda)
        from = source::wgs;
    const general_converter before = conv_;
    // An unchanged box converts from the value held, which has more digits than shown.
    if (box->edited()) {
        const QString t = box->text().trimmed();
        // An emptied box counts as 0. An unreadable text returns before *value is touched, so
        // show_values() brings back the last good text.
        const auto v = t.isEmpty() ? std::optional<double>(0) : text::parse_number(t);
        if (!v) {
            show_problem(not_a_number());
            show_values();
            return;
        }
        *value = *v;
    }
    convert(from, before);
}

// target must be the address of conv_.iugg or conv_.wgs, since comparing it with the former
// selects the source system. dms selects the reader for the stored characters, which has to fit
// the pattern, and latitude selects the field that is set.
void koordinatakonvertalo::leave_text(entry_box* box, const QString& pattern, bool dms,
                                      geo_point* target, bool latitude)
{
    const source from = target == &conv_.iugg ? source::iugg : source::wgs;
    const general_converter before = conv_;
    if (box->edited()) {
        const QString stored = stored_text(box, pattern);
        const auto v = dms ? read_dms_stored(stored) : read_dm_stored(stored);
        if (!v) {
            show_problem(not_a_number());
            show_values();
            return;
        }
        (latitude ? target->lat_deg : target->lon_deg) = *v;
    }
    convert(from, before);
}

// before is taken by value because start() passes conv_ itself; through a reference the conversion
// would overwrite the very values needed for going back.
void koordinatakonvertalo::convert(source from, general_converter before)
{
    const outcome done = from == source::eov    ? conv_.from_eov()
                         : from == source::iugg ? conv_.from_iugg()
                                                : conv_.from_wgs();
    if (!done) {
        // Every pane keeps what it showed before the value that could not be converted.
        conv_ = before;
        show_problem(done.error());
    } else {
        // From the first successful conversion on, the degree-minute rows are filled as well;
        // until then they stay blank, as their texts would not belong to a converted point.
        texts_shown_ = true;
    }
    show_values();
}

// Writes through write(), so afterwards no rewritten box counts as edited and leaving it untouched
// converts from the full value in conv_.
void koordinatakonvertalo::show_values()
{
    tb_eovx_->write(text::format_number(conv_.eov.x, eov_decimals));
    tb_eovy_->write(text::format_number(conv_.eov.y, eov_decimals));
    for (const auto& [pane, g] : {std::pair{&iugg_, conv_.iugg}, std::pair{&wgs_, conv_.wgs}}) {
        pane->fi->write(text::format_number(g.lat_deg, degree_decimals));
        pane->lambda->write(text::format_number(g.lon_deg, degree_decimals));
    }
    if (!texts_shown_)
        return;
    write_stored(iugg_.dms_lat, conv_.iugg_dms(true), dms_mask_general);
    write_stored(iugg_.dms_lon, conv_.iugg_dms(false), dms_mask_general);
    write_stored(iugg_.dm_lat, conv_.iugg_dm(true), dm_mask);
    write_stored(iugg_.dm_lon, conv_.iugg_dm(false), dm_mask);
    write_stored(wgs_.dms_lat, conv_.wgs_dms(true), dms_mask_general);
    write_stored(wgs_.dms_lon, conv_.wgs_dms(false), dms_mask_general);
    write_stored(wgs_.dm_lat, conv_.wgs_dm(true), dm_mask);
    write_stored(wgs_.dm_lon, conv_.wgs_dm(false), dm_mask);
}

void koordinatakonvertalo::ok()
{
    // The EOV point comes from the held values with all their digits, while the WGS84 texts are
    // taken from the boxes as they stand.
    valasz_ = general_converter::answer(hivas_tipus_, conv_.eov,
                                        stored_text(wgs_.dms_lat, dms_mask_general),
                                        stored_text(wgs_.dms_lon, dms_mask_general));
    accept();
}

}  // namespace qaltin::geodesy
