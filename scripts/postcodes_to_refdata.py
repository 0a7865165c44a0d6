#!/usr/bin/env python3
"""Rebuilds the postal template's postcodes and settlement names from a postcode list.

Usage: scripts/postcodes_to_refdata.py POSTCODES.csv [REFDATA_DIR]

POSTCODES.csv is UTF-8, ';'-separated, with the header irszam;telepules;telepulesresz;megye.
Writes REFDATA_DIR/quva_qav/irszam.csv and telepuleshu_nev.csv (REFDATA_DIR defaults to the
repository's refdata/). The counties are matched by name to refdata/quva_qav/megye.csv; the
older name "Csongrád" is today's Csongrád-Csanád. The ten postcodes the template has always
shipped keep their keys 1-10 (databases made from it point to them); the others follow in
the order of postcode, settlement and settlement part.
"""
import collections
import csv
import os
import sys

# Older county names of postcode lists and the template's names for them.
COUNTY_NAMES = {"Csongrád": "Csongrád-Csanád"}
# County seats whose county the list gives wrongly and that share their postcode area with
# no other settlement, so the neighbours' vote below cannot mend them.
COUNTY_FIXES = {"Győr": "Győr-Moson-Sopron", "Szombathely": "Vas", "Szolnok": "Jász-Nagykun-Szolnok"}
# The postcodes of the template before the full list, in their key order.
FIRST_KEYS = [("1011", "Budapest", "I. kerület"), ("4024", "Debrecen", ""), ("6720", "Szeged", ""),
              ("7621", "Pécs", ""), ("9021", "Győr", ""), ("3525", "Miskolc", ""), ("6000", "Kecskemét", ""),
              ("2000", "Szentendre", ""), ("3300", "Eger", ""), ("9400", "Sopron", "")]
HUNGARY = 2000


def mend_counties(rows):
    """The county of a settlement that its postcode area plainly contradicts, mended.

    The list names a wrong county for some settlements (always the same one for every postcode
    of that settlement). Two votes of the neighbours, Budapest left out (a county of its own):
    1. Postcodes that share their first three digits lie in one district: a settlement is
       given the county of the others of its area when at least three other settlements share
       the area, at least 70 % of them lie in one county and none in the settlement's own.
    2. A county foreign to the postcode's region (under 5 % of the settlements whose postcodes
       share its first digit) is replaced by the county of at least 70 % of the settlements
       sharing the first two digits, when at most 10 % of them lie in the foreign one. Regions
       cross county lines, so a county at home in the region is never changed here."""
    county = {town: COUNTY_FIXES.get(town, k) for _c, town, _p, k in rows}

    def vote(digits, share, own_share, foreign=None):
        towns_of_area = collections.defaultdict(set)
        region = collections.defaultdict(collections.Counter)
        for code, town, _part, _county in rows:
            if town != "Budapest":
                towns_of_area[code[:digits]].add(town)
        for code, town, _part, _county in rows:
            if town != "Budapest":
                region[code[0]][county[town]] += 1
        mended = {}
        for code, town, _part, _county in rows:
            if town == "Budapest" or town in COUNTY_FIXES:
                continue
            if foreign is not None and region[code[0]][county[town]] >= foreign * sum(region[code[0]].values()):
                continue
            others = collections.Counter(county[t] for t in towns_of_area[code[:digits]] if t != town)
            total = sum(others.values())
            if total < 3:
                continue
            top, n = others.most_common(1)[0]
            if top != county[town] and n >= share * total and others[county[town]] <= own_share * total:
                mended[town] = top
        county.update(mended)
        return len(mended)

    first = vote(3, 0.7, 0.0)
    second = vote(2, 0.7, 0.1, foreign=0.05)
    print(f"{first} + {second} settlements given the county of their postcode area", file=sys.stderr)
    return [(c, t, p, county[t]) for c, t, p, _k in rows]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    here = os.path.dirname(os.path.abspath(__file__))
    refdata = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "refdata")
    out_dir = os.path.join(refdata, "quva_qav")
    with open(os.path.join(out_dir, "megye.csv"), encoding="utf-8") as f:
        counties = {r["megyenev"]: int(r["megyeid"]) for r in csv.DictReader(f, delimiter=";")}
    with open(sys.argv[1], encoding="utf-8") as f:
        rows = [(r["irszam"].strip(), r["telepules"].strip(), r["telepulesresz"].strip(), r["megye"].strip())
                for r in csv.DictReader(f, delimiter=";")]
    rows = mend_counties(rows)
    seen = set()
    records = []
    for code, town, part, county in rows:
        if not (len(code) == 4 and code.isdigit() and 1000 <= int(code) <= 9999 and town):
            sys.exit(f"bad row: {code};{town};{part};{county}")
        if any(";" in t or len(t) > 50 for t in (town, part)):
            sys.exit(f"text does not fit: {code};{town};{part}")
        if (code, town, part) in seen:
            continue
        seen.add((code, town, part))
        county = COUNTY_FIXES.get(town, COUNTY_NAMES.get(county, county))
        if county not in counties:
            sys.exit(f"unknown county: {county} ({code} {town})")
        records.append((code, town, part, counties[county]))
    by_pair = {r[:3]: r for r in records}
    missing = [k for k in FIRST_KEYS if k not in by_pair]
    if missing:
        sys.exit(f"the list lacks the template's postcodes: {missing}")
    first = [by_pair[k] for k in FIRST_KEYS]
    rest = sorted((r for r in records if r[:3] not in set(FIRST_KEYS)), key=lambda r: r[:3])
    with open(os.path.join(out_dir, "irszam.csv"), "w", encoding="utf-8", newline="") as f:
        f.write("irszamid;irszam;varos;varosresz;id_megye;id_orszag\n")
        for key, (code, town, part, county) in enumerate(first + rest, start=1):
            f.write(f"{key};{code};{town};{part};{county};{HUNGARY}\n")
    towns = sorted({r[1] for r in records})
    with open(os.path.join(out_dir, "telepuleshu_nev.csv"), "w", encoding="utf-8", newline="") as f:
        f.write("telephunev;statusz\n")
        for town in towns:
            f.write(f"{town};A\n")
    print(f"{len(records)} postcodes, {len(towns)} settlements")


if __name__ == "__main__":
    main()
