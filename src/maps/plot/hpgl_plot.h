#pragma once
// The map's HP-GL/2 plot inside a PCL job, written command by command into a file: the job
// start with its palette, the EOV grid with arrows, labels and scale, the vector layers of
// vmap.db, the line layers and user contours, the settlements, the caption box, the
// field-strength raster with its legend and the caller's drawing requests, and the end of
// the job. Coordinates are plotter units of the plot frame (def_printer), rounded half away
// from zero; labels end in ETX and are sent in PC-852 (winpc852), the symbol set the plot
// declares with "SD1,565". The first write that fails ends the writing: nothing further is
// written and the run is told why.

#include "maps/layers/raster.h"
#include "maps/mapsetup.h"
#include "maps/plot/def_printer.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>

namespace qaltin::maps::plot {

// A value rounded to a whole plotter unit, halves away from zero.
QByteArray unit(double v);
// `rgb_int_to_string`: red, green and blue of a colour integer, each right-aligned in three
// characters, separated by commas ("  0,128, 64").
QString rgb_int_to_string(qint64 intrgb);

// The 16-colour table of the map windows (`sz_rgb`): 0 black … 15 yellow, 16 white.
const std::array<qint64, 17>& sz_rgb();

class hpgl_plot {
public:
    enum class variant { terkep2, terkep };
    // `prnset` is read as it is when each stage runs (the run sets its view first).
    hpgl_plot(QIODevice& out, const def_printer& prnset, variant v);
    hpgl_plot(const hpgl_plot&) = delete;
    hpgl_plot& operator=(const hpgl_plot&) = delete;

    // `megszakitas`: 0 go on; a handler or the key question sets it, and every stage stops
    // before its next record once it is not 0. `interrupted` asks the key handler.
    int megszakitas = 0;
    std::function<bool()> interrupted;
    bool stop();

    // `plotpar`: writes `par` unchanged; false once a write has failed (the stages go on
    // without writing, and the run, seeing failed(), removes the file and sends nothing).
    bool plotpar(const QByteArray& par);
    bool failed() const { return !error_.isEmpty(); }
    const QString& error() const { return error_; }

    // The plot position of an EOV point, and whether it lies in the plotted ground window.
    double px(double eovy) const { return p_.grbax + (eovy - p_.map_bfey) * p_.map_m_gdu; }
    double py(double eovx) const { return p_.grbay + (eovx - p_.map_jaex) * p_.map_m_gdu; }
    QByteArray xy(double eovx, double eovy) const { return unit(px(eovy)) + ',' + unit(py(eovx)); }
    bool inside(double eovx, double eovy) const
    {
        return eovx >= p_.map_jaex && eovx <= p_.map_bfex && eovy >= p_.map_bfey && eovy <= p_.map_jaey;
    }
    const def_printer& prnset() const { return p_; }

    // --- the stages
    // `ini_hpgl`: ESC "%0BIN;" (the older set turns the axes with "RO90;" unless `allolap`),
    // the palette unless monochrome, "SP1;PA 0,0;".
    void ini_hpgl(int allolap = 1);
    bool eovhalo_to_prn();
    int vmapdbc_to_prn(const QString& mapdir);
    // Settlements above `limit` (the older set: outlines or circles too).
    int citydbf_to_prn(const QString& mapdir, int limit);
    void cimfelirat_to_prn(const QVariant& rajzfelirat);
    bool konthdbf_to_prn(const QString& mapdir, const mapsetup& settings);
    int ukonthdbf_to_prn(const QString& mapdir, const mapsetup& settings);
    bool drawraszter_to_hpgl(layers::raster_caller& caller);
    bool eclr_to_hpgl(const QList<layers::eclr_level>& levels);
    // ESC "%0A " ESC "E".
    void end_job();

    // --- the caller's drawing requests during a run
    void circle_eov_prn(double x, double y, double radius);
    void line_eov_to_eov_prn(double x1, double y1, double x2, double y2);
    void line_eov_to_prn(double x, double y);

private:
    // One line layer from its first point: `kontdbf_to_prn`.
    void kontdbf_to_prn(const QList<QVariantList>& points, qint64 code, double linewidth, double linetype, int skip);
    QByteArray label(const QString& text) const;

    QIODevice& out_;
    const def_printer& p_;
    variant v_;
    QString error_;
};

}  // namespace qaltin::maps::plot
