#pragma once
// The postal wizard without its widgets: its groups of kinds (each a list window and a
// counter), which groups apply to the default provider and where they stand, the 26 counts
// of the default provider's records, the refresh after a list closed, and the switch-off.

#include "shell/environment.h"
#include "shell/user.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

namespace qaltin::postal {

// One kind of record: its button, the list it opens and its counter (no label: no counter).
struct qav_wizard_kind {
    QString stem;
    QString button;
    QString form;
    QString label;
    QString table;      // counted rows; for a network kind the element table
    QString heltip;     // the element type of a network kind; empty otherwise
};

struct qav_wizard_group {
    QString name;       // "cont_ceg"
    QString frame;
    QString category;   // "1", "2", "3" for a network group; empty otherwise
    QList<qav_wizard_kind> kinds;
};

// The groups in their order from the top: provider, settlement groups, categories "3", "2",
// "1", prices.
const QList<qav_wizard_group>& qav_wizard_groups();

// A counter's key: the stem, with "_" and the category for a network kind.
QString qav_wizard_counter_key(const qav_wizard_group& group, const qav_wizard_kind& kind);

// The arguments a kind's button gives its list.
QVariantList qav_wizard_arguments(const qav_wizard_group& group, const shell::radiokornyezet& env);

// Whether a group applies to the environment's default provider.
bool qav_wizard_group_shown(const qav_wizard_group& group, const shell::radiokornyezet& env);

// The layout: the top of every shown group (by name, in order) and of the close button, from
// the groups' heights and the provider group's own top.
struct qav_wizard_layout_answer {
    QList<QPair<QString, int>> shown;
    int close_top = 0;
};
qav_wizard_layout_answer qav_wizard_layout(const shell::radiokornyezet& env, const QHash<QString, int>& heights,
                                           int provider_top);

// The background of a counter: green above 0, yellow at 0.
struct qav_rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const qav_rgb&) const = default;
};
qav_rgb qav_wizard_counter_colour(int count);

class qav_wizard_logic {
public:
    qav_wizard_logic(const shell::radiokornyezet& env, const shell::dolgozo& worker);

    // Opening: the database checked, the default provider looked up (a vanished one reset
    // and stored), everything counted, the refresh flag cleared. False when the window is
    // not to open.
    bool open();
    // After a list closed: the running environment again, the provider looked up and counted.
    // False when the database could not be opened (the counts stay).
    bool refresh();
    // The refresh flag of the running environment: cleared and answered.
    static bool take_refresh_flag();
    // The window closes: the switch goes to -1 and is stored.
    void switch_off();

    const shell::radiokornyezet& env() const { return env_; }
    QString caption() const { return caption_; }
    QString cegnev() const { return cegnev_; }
    int count(const QString& key) const { return counts_.value(key); }
    const QHash<QString, int>& counts() const { return counts_; }

private:
    bool count_xtyperecord();

    shell::radiokornyezet env_;
    shell::dolgozo worker_;
    QString caption_;
    QString cegnev_;
    QHash<QString, int> counts_;
};

}  // namespace qaltin::postal
