/*
 * Takes the mean of profile heights from the antenna's level at the first sample, by one strict
 * and one lenient rule, then averages such results over directions and formats them. No state is
 * kept, and the first sample must be the station's own.
 */
#include "geodesy/terrain/effective_height.h"

#include "platform/text/text.h"

namespace qaltin::geodesy::terrain {

std::optional<double> heff_one_direction(const std::vector<profile_sample>& samples, double antenna_height)
{
    double sum = 0;
    int count = 0;
    for (const profile_sample& s : samples) {
        if (s.distance < heff_window_from || s.distance > heff_window_to)
            continue;
        // A height of 0 or less ends the sum only inside the window; samples nearer than that were
        // passed over already.
        if (s.values.magassag <= 0)
            break;
        sum += s.values.magassag;
        ++count;
    }
    if (count <= 2 || samples.empty())
        return std::nullopt;
    const double heff = samples.front().values.magassag + antenna_height - sum / count;
    return heff < 0 ? 0 : heff;
}

double heff_fan_direction(const std::vector<profile_sample>& samples, double antenna_height,
                          double start_distance, bool allow_negative)
{
    if (samples.empty())
        return allow_negative || antenna_height >= 0 ? antenna_height : 0;
    const double h0 = samples.front().values.magassag;
    double sum = 0;
    int count = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i].distance >= start_distance) {
            sum += samples[i].values.magassag;
            ++count;
        }
    // Ground 200, antenna 30 and a mean of 150 give 80. Without counted samples h0 cancels out and
    // the antenna height is left.
    const double heff = h0 + antenna_height - (count > 0 ? sum / count : h0);
    return !allow_negative && heff < 0 ? 0 : heff;
}

double heff_mean(const QList<double>& heffs)
{
    if (heffs.isEmpty())
        return heff_no_rows;
    double sum = 0;
    for (double h : heffs)
        sum += h;
    return sum > 0 ? sum / heffs.size() : 0;
}

QString whole_number_text(double value, int width)
{
    return text::format_number(text::round_to(value, 0), 0).rightJustified(width, u' ');
}

}  // namespace qaltin::geodesy::terrain
