#pragma once
// The map display settings (`mapsetup`): which background layers the map draws and how,
// kept in the one-row table `mapsetup` of the work directory, and the settings dialog's
// work without its widgets: the lists of user contours and picture groups the user ticks,
// their tick rules, and what "LOAD", "Beállít", "Ment" and "Kilép" give back.

#include "platform/result.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace qaltin::maps {

// One row of a stored tick array: "*" when ticked, else a blank; the row's key.
struct tick_row {
    QString tick;
    QString key;
    bool operator==(const tick_row&) const = default;
};

class mapsetup {
public:
    QString name = QStringLiteral("MapSetup");
    QString version = QStringLiteral("1.0");
    int size_a3 = 0, allolap = 0;
    int mapscale = 1;
    int maporszag = 0, mapmegye = 0, mapkozigh = 0, mapviz = 0, mappalya = 0, mapfout = 0;
    int mapfine = 2;
    int citydbf = 1;
    int cityminfo = 8000;
    int ukonthdbf = 1;
    QList<tick_row> ukhview;
    int mappichdbf = 0;
    QList<tick_row> bmpview;
    bool operator==(const mapsetup&) const = default;
};

// A tick array as its memo holds it: one line a row, the tick, a tab, the key.
QString tick_lines(const QList<tick_row>& rows);
QList<tick_row> parse_tick_lines(const QString& text);

// The stored settings of the work directory. A missing table is created with its row of
// defaults first; a table that cannot be opened, created or read is a failure whose text
// says so ("Nem tudtam megnyitni a mapsetup.dbf állományt!", "Nem tudtam létrehozni …").
result<mapsetup> mapsetupdbf_read(const QString& workdir);
// Writes the settings into the first row (created when the table has none); a failure
// leaves the stored row as it was.
outcome mapsetupdbf_save(const QString& workdir, const mapsetup& settings);

// A row of the dialog's lists: tick, key, name.
struct list_row {
    QString tick;
    QString key;
    QString name;
};

// The contour key of a user contour: type × 1000 + number, right-aligned in 7 characters.
QString contour_key(int ukhtip, int ukhtipsz);
// The key of a picture group: its code right-aligned in 10 characters.
QString picture_group_key(qint64 mph_kod);

// The settings dialog without its widgets (`terkep2_setup`).
class mapsetup_dialog {
public:
    enum class list_kind { contours, pictures };
    // The directories the dialog reads: the map data (ukonth), the pictures (mappich) and
    // the work directory (mapsetup); absolute paths.
    struct dirs {
        QString mapdir, mappicdir, workdir;
    };
    explicit mapsetup_dialog(dirs d) : dirs_(std::move(d)) {}

    // "LOAD": the stored settings with their ticks. A catalogue that is missing or cannot be
    // read leaves its list empty (its status text says so); the settings are still given.
    // Nothing when the settings table cannot be opened or created (its message shown).
    std::optional<mapsetup> load();
    // "SETUP": the lists built, and the object to edit: the given one with its ticks on the
    // lists, or the stored settings when none is given (their class defaults when the table
    // cannot be read).
    void setup(const mapsetup* given);

    const mapsetup& edited() const { return msupclass_; }
    const QList<list_row>& list(list_kind kind) const { return kind == list_kind::contours ? ukhview_ : bmpview_; }

    // A click toggles the row's tick; a double click ticks it and the next rows of its
    // group; a right click unticks them.
    void click(list_kind kind, int row);
    void double_click(list_kind kind, int row);
    void right_click(list_kind kind, int row);
    // Ticks the rows whose keys the object holds ticked.
    void xxxview_set(const mapsetup& settings);

    // "Beállít": the controls' values with both arrays taken from the lists.
    mapsetup beallit(const mapsetup& controls);
    // "Ment": the same, and stored; a failed store is told (the stored row stays) and the
    // object is still given.
    mapsetup ment(const mapsetup& controls);

private:
    void build_lists();
    QList<list_row>& rows(list_kind kind) { return kind == list_kind::contours ? ukhview_ : bmpview_; }
    void mark_group(list_kind kind, int row, const QString& tick);

    dirs dirs_;
    mapsetup msupclass_;
    QList<list_row> ukhview_, bmpview_;
};

// The directories of the settings dialog: from the running program's environment, or from
// the default setup when the dialog runs without it.
mapsetup_dialog::dirs terkep2_setup_dirs();
// The older window's: the public path variables once the program has declared them, else
// the default directories.
mapsetup_dialog::dirs terkep_setup_dirs();

}  // namespace qaltin::maps

Q_DECLARE_METATYPE(qaltin::maps::mapsetup)
