#pragma once
// The permanent postal service point window `qav_hal_allandohely_edit_v2` without its widgets:
// a post office of a provider's network with its name (unique in the network, letter case
// counting), its contacts, four properties, the ticked services of its category and the
// frame's address, coordinates and opening hours. The window is of the second generation: the
// window registry holds the postal database for it. A save writes the address, the hours, the
// point and its service links in one transaction; a changed point gets link rows only for the
// ticks that changed.

#include "postal/edit/qav_element_edit.h"

#include <QList>
#include <QString>

namespace qaltin::postal {

// `sql_hallszolgfulllist`: every catalogue service of the category that belongs to permanent
// service points (`kod_hetip` "2"), whatever its kind and status, by name and unticked. The
// number of rows, or -1 when the catalogue cannot be read (`rows` empty then).
int sql_hallszolgfulllist(const db::database& db, const QString& category, QList<qav_szolg_row>& rows);

const qav_element_edit_def& qav_hal_allandohely_edit_def();


class qav_hal_allandohely_edit : public qav_element_edit {
public:
    qav_hal_allandohely_edit(const shell::radiokornyezet& env, const shell::dolgozo& worker);

    // The services of the window's category, ticked where the point offers them.
    QList<qav_szolg_row> szolg;
    // `grd_szolg_requery`: the list rebuilt, and in "ModRec" ticked by the point's links.
    bool grd_szolg_requery();

    // The e-mail box left with `typed`: false after the window's message when its form is wrong.
    bool field_left(const QString& field, const QString& typed) override;

protected:
    bool open_own() override;
    void read_own() override;
    std::optional<save_answer> check_first() override;
    std::optional<save_answer> check_last() override;
    std::optional<save_answer> check_after_periods() override;
    bool write_own(const db::database& db, const QVariantMap& el) override;
    void continue_own() override;

private:
    // Step 14: another point of the network bears the trimmed name.
    bool name_taken(const db::database& db, const QString& name) const;
};

}  // namespace qaltin::postal
