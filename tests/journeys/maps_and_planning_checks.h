/*
 * Holds a python script as one string constant, which recomputes the planning results and compares
 * them with the files. Data goes one way: each calculation's tables go into `calcs`, `raster_of`
 * turns them into an expected raster, and the values read from the raster file go on in `rasters`
 * to the summary, the statistics and the strip counts. Later stages therefore judge the rasters as
 * they were read, not as they were expected. Calculations and rasters are paired by position, so
 * the JSON must list both in the same order. Differences gather in `errors` and are printed at the
 * end, so one run can report several.
 */
#pragma once
// The independent reading of the planning files of the maps-and-planning journey: a python
// script over python3-dbf (and python's own sqlite3 for the map's settlements) that reads the
// saved calculations, works every raster sample out anew from its calculation, merges the
// rasters into the summary it expects, counts the served area and the population, and counts
// the strips each band gives in the raster KML. It is given the journey's JSON of what went
// in and a scratch directory (python3-dbf reads a table only under a ".dbf" name, so the files
// are copied there); it prints "strips <band> <count>" lines and one "ERR" line for each
// difference, and exits 0 only when there is none.

namespace qaltin::journeys::maps_and_planning {

// The text is raw, so its backslashes reach python unchanged. `raster_of` walks rows southwards
// and columns eastwards: a station at x 250050, y 650050 with radius 1000 and step 100 gives the
// corner 251000, 649100 and 21 by 21 samples, with -99 beyond the radius. `vals` repeats the first
// direction at its end, so that the last sector interpolates back to it. `lround` takes halves
// away from zero, -2.5 to -3, where python's own round gives -2. `strips` drops a lone last
// sample: positions 0, 1 and 3 of a row inside a band count as one strip.
inline const char* const planning_checks = R"PY(
import dbf, json, math, os, shutil, sqlite3, sys

expected = json.load(open(sys.argv[1], encoding='utf-8'))
scratch = sys.argv[2]
errors = []
def err(text):
    errors.append(text)

def table(path, memo=None):
    stem = os.path.join(scratch, os.path.basename(path).replace('.', '_'))
    shutil.copy(path, stem + '.dbf')
    if memo:
        shutil.copy(memo, stem + '.fpt')
    t = dbf.Table(stem + '.dbf')
    t.open()
    return t

def lround(v):
    return int(math.floor(v + 0.5)) if v >= 0 else -int(math.floor(-v + 0.5))

def text(v):
    return v.rstrip() if isinstance(v, str) else v

# The journey's terrain model, node by node (as `hills` in the journey): land cover, height.
def hills(x, y):
    h = 200 + 60 * math.sin(x / 2300.0) * math.cos(y / 3100.0) + 20 * math.sin((x + y) / 1700.0)
    return (3 if int(x + y) // 1000 % 2 else 5, lround(h))

# The saved calculations: every direction and every sample with its digits.
calcs = []
for c in expected['calculations']:
    h = table(c['file'])
    d = table(c['file'][:-1])
    heads = list(h)
    samples = list(d)
    if ['%.1f' % r.okirany for r in heads] != c['okirany']:
        err('%s: directions %s' % (c['file'], [r.okirany for r in heads]))
    for r in heads:
        if text(r.kpnev) != c['kpnev'] or r.kpeovx != c['kpeovx'] or r.kpeovy != c['kpeovy']:
            err('%s: station %s %s %s' % (c['file'], r.kpnev, r.kpeovx, r.kpeovy))
    if ['%.1f' % r.tav for r in samples] != c['tav']:
        err('%s: distances' % c['file'])
    if ['%.1f' % r.je for r in samples] != c['je']:
        err('%s: field strengths' % c['file'])
    if [r.kod for r in samples] != c['kod']:
        err('%s: sample codes' % c['file'])
    def rows_text(t, rows):
        out = []
        for r in rows:
            row = []
            for name in t.field_names:
                info = t.field_info(name)
                v = r[name]
                if isinstance(v, str):
                    row.append(v.strip())
                else:
                    row.append('%.*f' % (info[2], v if v is not None else 0))
            out.append(row)
        return out
    for what, t, rows, want in (('head', h, heads, c['head_rows']), ('sample', d, samples, c['sample_rows'])):
        got = rows_text(t, rows)
        if got != want:
            bad = [k for k in range(min(len(got), len(want))) if got[k] != want[k]]
            err('%s: %d %s rows, %d differ from the calculation (first %s)' % (c['file'], len(got), what, len(bad),
                                                                               [got[k] for k in bad[:1]] + [want[k] for k in bad[:1]]))
    # The terrain under the samples: at the station it is the model's height at the station's
    # node (its tile's rows run south from x 256000, its columns east from y 624000, 100 m
    # apart; a point on a node line may read either side of it); further out, where the
    # sections' points come from the projection, it lies within the model's heights.
    def nw_node(x, y):
        return (256000 - math.floor((256000 - x) / 100) * 100, 624000 + math.floor((y - 624000) / 100) * 100)
    for h in heads:
        x0, y0 = float(h.kpeovx), float(h.kpeovy)
        station = {hills(*nw_node(x0 + ex, y0 + ey))[1] for ex in (-1e-6, 1e-6) for ey in (-1e-6, 1e-6)}
        for smp in (x for x in samples if x.kod == h.kod):
            ground = round(float(smp.tfmag) - float(smp.felmag))
            if (float(smp.tav) == 0 and ground not in station) or not 120 <= ground <= 280:
                err('%s: direction %s at %s m stands on %s m' % (c['file'], h.okirany, smp.tav, ground))
                break
    calcs.append((heads, samples))

def find(lo, hi, v, k):
    if k >= len(lo) or v < lo[k]:
        k = 0
    while k + 1 < len(lo) and hi[k] < v:
        k += 1
    return k

# A raster worked out from its calculation: the square around the station, each sample the
# field strength between the two directions and the two distances around it.
def raster_of(heads, samples, b):
    x0, y0, r = float(heads[0].kpeovx), float(heads[0].kpeovy), float(heads[0].oktav)
    dir_lo = [float(h.okirany) for h in heads]
    dir_hi = dir_lo[1:] + [360.01]
    first = heads[0].kod
    ns = 0
    while ns < len(samples) and samples[ns].kod == first:
        ns += 1
    dist_lo = [float(s.tav) for s in samples[:ns]]
    dist_hi = dist_lo[1:] + [r + 1000]
    vals = [float(s.je) for s in samples[:len(heads) * ns]] + [float(s.je) for s in samples[:ns]]
    e = lambda i, j: vals[i * ns + j]
    bfx = int(b * math.floor((x0 + r) / b))
    bfy = int(b * (math.floor((y0 - r) / b) + 1))
    szel = int(b * math.floor(2 * r / b))
    n = szel // int(b)
    out = []
    i = j = 0
    for rr in range(n + 1):
        x = bfx - rr * b
        for cc in range(n + 1):
            y = bfy + cc * b
            dx, dy = float(x) - x0, float(y) - y0
            t = math.sqrt(dx * dx + dy * dy)
            if t > r:
                out.append(-99)
                continue
            if dx == 0 and dy == 0:
                a = 0.0
            else:
                g = math.atan2(dx, dy) * 180 / math.pi
                a = 90 - g if g <= 90 else 450 - g
            i = find(dir_lo, dir_hi, a, i)
            j = find(dist_lo, dist_hi, t, j)
            def along(k):
                if j == ns - 1:
                    return e(k, ns - 1)
                lo, hi = dist_lo[j], dist_hi[j]
                return e(k, j) + (e(k, j + 1) - e(k, j)) * (t - lo) / (hi - lo)
            e1, e2 = along(i), along(i + 1)
            lo, hi = dir_lo[i], dir_hi[i]
            v = e1 + (e2 - e1) * (a - lo) / (hi - lo) if hi > lo else e1
            out.append(lround(v))
    return dict(bfx=bfx, bfy=bfy, szel=szel, mag=szel, bont=int(b), values=out, x0=x0, y0=y0)

b = expected['resolution']
rasters = []
for (heads, samples), rsh in zip(calcs, expected['rasters']):
    want = raster_of(heads, samples, b)
    h = list(table(rsh))
    if len(h) != 1:
        err('%s: %d header rows' % (rsh, len(h)))
        continue
    h = h[0]
    got = dict(bfx=h.bfx, bfy=h.bfy, szel=h.szel, mag=h.mag, bont=h.bont)
    for k in got:
        if got[k] != want[k]:
            err('%s: %s %s, not %s' % (rsh, k, got[k], want[k]))
    if text(h.fbnev) != text(heads[0].kpnev) or h.fbeovx != want['x0'] or h.fbeovy != want['y0'] or h.etip != 1:
        err('%s: station %s %s %s' % (rsh, h.fbnev, h.fbeovx, h.fbeovy))
    values = [r[0] for r in table(rsh[:-1])]
    if values != want['values']:
        diff = [k for k in range(min(len(values), len(want['values']))) if values[k] != want['values'][k]]
        err('%s: %d samples, %d differ (first at %s)' % (rsh, len(values), len(diff), diff[:1]))
    rasters.append(dict(want, values=values))

def at(g, x, y):
    if x > g['bfx'] or x < g['bfx'] - g['mag'] or y < g['bfy'] or y > g['bfy'] + g['szel']:
        return None
    n = g['szel'] // g['bont'] + 1
    r = int(round((g['bfx'] - x) / g['bont']))
    c = int(round((y - g['bfy']) / g['bont']))
    return g['values'][r * n + c]

# The summary: the union of the rasters, the larger value where both reach.
rsz = expected['rszdir']
sh = list(table(rsz + 'sumrszh.dbf', rsz + 'sumrszh.fpt'))
if len(sh) != 1:
    err('summary header rows: %d' % len(sh))
else:
    sh = sh[0]
    north = max(g['bfx'] for g in rasters)
    west = min(g['bfy'] for g in rasters)
    south = min(g['bfx'] - g['mag'] for g in rasters)
    east = max(g['bfy'] + g['szel'] for g in rasters)
    want = dict(bfx=north, bfy=west, mag=north - south, szel=east - west, bont=int(b))
    for k in want:
        if sh[k] != want[k]:
            err('summary %s %s, not %s' % (k, sh[k], want[k]))
    if sh.kpx != north - (north - south) // 2 or sh.kpy != west + (east - west) // 2:
        err('summary centre %s %s' % (sh.kpx, sh.kpy))
    if sh.filenevek != ''.join(p + '\r\n' for p in expected['rasters']):
        err('summary files %r' % sh.filenevek)
    if text(sh.felirat) != 'Összegzett területre számított statisztikai adatok.':
        err('summary caption %r' % sh.felirat)
    summary = dict(want, values=[r[0] for r in table(rsz + 'sumrsz.dbf')])
    bont = summary['bont']
    wanted = []
    for rr in range(summary['mag'] // bont + 1):
        for cc in range(summary['szel'] // bont + 1):
            x, y = summary['bfx'] - rr * bont, summary['bfy'] + cc * bont
            vs = [v for v in (at(g, x, y) for g in rasters) if v is not None]
            wanted.append(max(vs) if vs else -99)
    if summary['values'] != wanted:
        diff = [k for k in range(min(len(wanted), len(summary['values']))) if wanted[k] != summary['values'][k]]
        err('summary: %d samples, %d differ (first at %s)' % (len(summary['values']), len(diff), diff[:1]))

    # The statistics: the samples reaching the limit, the settlements whose sample (the grid
    # point at or north-west of them) reaches it.
    limit = expected['limit']
    served = sum(1 for v in summary['values'] if v >= limit)
    examined = sum(1 for v in summary['values'] if v > -90)
    if served * bont * bont != expected['served_m2']:
        err('served area %s m2, counted %s' % (expected['served_m2'], served * bont * bont))
    db = sqlite3.connect('file:' + os.path.join(expected['mapdir'], 'tables.db') + '?mode=ro', uri=True)
    people = 0
    towns = []
    for cid, irsz, nev, fo, ex, ey in db.execute('SELECT city_id, city_irsz, city_nev, city_fo, city_ex, city_ey FROM city ORDER BY rowid'):
        if not (irsz or '').strip():
            continue
        if ex > summary['bfx'] or ex < summary['bfx'] - summary['mag'] or ey < summary['bfy'] or ey > summary['bfy'] + summary['szel']:
            continue
        r = int(math.floor((summary['bfx'] - ex) / bont))
        c = int(math.floor((ey - summary['bfy']) / bont))
        if summary['values'][r * (summary['szel'] // bont + 1) + c] >= limit:
            people += fo
            towns.append((cid, irsz.strip(), nev.strip(), fo))
    text_want = ('%.2f [km2] vizsgált területen' % (examined * bont * bont / 1e6),
                 '%.2f [km2] területen várható.' % (served * bont * bont / 1e6),
                 '%d fő lakik a határértéknél nagyobb térerővel bíró területen.' % people)
    for t in text_want:
        if t not in expected['statistics']:
            err('the statistics box does not say %r: %r' % (t, expected['statistics']))
    if people == 0:
        err('no settlement is served: the journey checks nothing of the count')
    city = [(r.city_id, text(r.city_irsz), text(r.city_nev), r.city_fo) for r in table(rsz + 'sumrsz_city.dbf')]
    if city != towns:
        err('served settlements %s, not %s' % (city, towns))

# The strips of each band in the raster KML: the runs of neighbouring samples of a row within
# the band's bounds, the raster's last run only when it is longer than one sample.
def strips(values, n, lower, upper):
    runs, open_, first, last = 0, False, 0, 0
    for i, v in enumerate(values):
        inside = lower <= v <= upper
        if inside and open_ and i == last + 1 and i // n == last // n:
            last = i
            continue
        if inside:
            runs += 1 if open_ else 0
            open_, first, last = True, i, i
    return runs + (1 if open_ and first != last else 0)

for k, (lower, upper) in enumerate(expected['bands']):
    print('strips %d %d' % (k + 1, sum(strips(g['values'], g['szel'] // g['bont'] + 1, lower, upper) for g in rasters)))
for e in errors:
    print('ERR ' + e)
sys.exit(1 if errors else 0)
)PY";

}  // namespace qaltin::journeys::maps_and_planning
