#!/usr/bin/env python3
"""Writes the reference curves of the Okumura coverage calculation into refdata/okumura/.

jkoz080.csv, jkoz160.csv, jkoz450.csv: the base median field strength for 1 kW ERP at 80,
160 and 450 MHz, for the thirteen effective-height classes of the base antenna and thirty
distances from 1 to 100 km:

    E = 139.37 + 20 log f - L          (dBuV/m; 139.37 = 107.22 + 30 dBW + 2.15 dB ERP/EIRP)

with L the Hata loss of a medium-sized city (mobile antenna 1.5 m):

    L = 69.55 + 26.16 log f - 13.82 log hb - a(hm) + (44.9 - 6.55 log hb) (log d)^b
    a(hm) = (1.1 log f - 0.7) hm - (1.56 log f - 0.8)

b = 1 up to 20 km; beyond it the extension of Recommendation ITU-R P.529:
    b = 1 + (0.14 + 1.87e-4 f + 1.07e-3 hb') (log (d / 20))^0.8,  hb' = hb / sqrt(1 + 7e-6 hb^2).

Hata's formula holds for 150 to 1500 MHz, base heights of 30 to 200 m and 1 to 20 km: a value
outside that range (80 MHz, classes below 30 m or above 200 m, distances beyond 20 km) is the
same formula carried on, marked 1 in the column `kiterj` (extrapolated).

jkdh.csv, jkfdh.csv: Okumura's corrections for rolling hilly terrain against the terrain
irregularity dh (m): the median correction (dB) and the fine correction at the crest of the
undulation (dB), read from Okumura's published curves (about 450 MHz) to a decibel or so.

Run from the repository's root:  python3 scripts/okumura_curves.py
"""

import math
import os

FREQUENCIES = {"jkoz080": 80.0, "jkoz160": 160.0, "jkoz450": 450.0}
CLASSES = [10, 20, 30, 60, 70, 100, 150, 200, 300, 450, 600, 800, 1000]
DISTANCES_KM = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 18, 20,
                25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 100]
MOBILE = 1.5

# dh (m), median correction (dB), fine correction at the crest (dB)
ROLLING_TERRAIN = [
    (0, 0.0, 0.0), (10, 0.0, 1.0), (20, -1.0, 2.0), (30, -2.5, 3.0), (40, -4.0, 4.0),
    (50, -5.0, 4.5), (70, -7.0, 5.5), (100, -9.5, 6.5), (150, -12.5, 7.5), (200, -14.5, 8.5),
    (300, -17.0, 9.5), (400, -18.5, 10.0), (500, -20.0, 10.5),
]


def hata_loss(f, hb, d_km, hm=MOBILE):
    lf = math.log10(f)
    a_hm = (1.1 * lf - 0.7) * hm - (1.56 * lf - 0.8)
    b = 1.0
    if d_km > 20:
        hb_eff = hb / math.sqrt(1 + 7e-6 * hb * hb)
        b = 1 + (0.14 + 1.87e-4 * f + 1.07e-3 * hb_eff) * math.log10(d_km / 20) ** 0.8
    return 69.55 + 26.16 * lf - 13.82 * math.log10(hb) - a_hm + (44.9 - 6.55 * math.log10(hb)) * math.log10(d_km) ** b


def field_strength(f, hb, d_km):
    return 139.37 + 20 * math.log10(f) - hata_loss(f, hb, d_km)


def in_hata_range(f, hb, d_km):
    return 150 <= f <= 1500 and 30 <= hb <= 200 and 1 <= d_km <= 20


def main():
    out = os.path.join("refdata", "okumura")
    os.makedirs(out, exist_ok=True)
    for name, f in FREQUENCIES.items():
        with open(os.path.join(out, name + ".csv"), "w", encoding="utf-8", newline="\n") as fh:
            fh.write("h1;tav;e;kiterj\n")
            for hb in CLASSES:
                for d in DISTANCES_KM:
                    e = field_strength(f, hb, d)
                    fh.write("%d;%d;%.2f;%d\n" % (hb, d * 1000, e, 0 if in_hata_range(f, hb, d) else 1))
    with open(os.path.join(out, "jkdh.csv"), "w", encoding="utf-8", newline="\n") as fh:
        fh.write("dh;korr\n")
        for dh, k, _ in ROLLING_TERRAIN:
            fh.write("%d;%.1f\n" % (dh, k))
    with open(os.path.join(out, "jkfdh.csv"), "w", encoding="utf-8", newline="\n") as fh:
        fh.write("dh;tenyezo\n")
        for dh, _, k in ROLLING_TERRAIN:
            fh.write("%d;%.1f\n" % (dh, k))


if __name__ == "__main__":
    main()
