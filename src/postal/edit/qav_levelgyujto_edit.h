#pragma once
// The letter-box window `qav_hal_levelgyujto_edit_v2` on the element edit frame, without its
// widgets. It holds the postal database through the window registry, so that the permanent
// service point window opened on top of it works on the same database. Its emptying post
// office is one of the permanent service points of the letter box's own provider: picked from
// their list, created in the provider's network of permanent service points (found, or
// inserted at once), viewed, or unlinked; a save needs one.

#include "postal/edit/qav_element_edit.h"

namespace qaltin::postal {

const qav_element_edit_def& qav_hal_levelgyujto_edit_def();

class qav_levelgyujto_edit : public qav_element_edit {
public:
    qav_levelgyujto_edit(const shell::radiokornyezet& env, const shell::dolgozo& worker);

    // The emptying post office's name (empty while none is linked).
    QString hely_neve;
    int office() const { return element.value(QStringLiteral("id_allandohely")).toInt(); }

    // An answer of the list or of the point window: a found point becomes the office.
    bool take_office(int id);
    void unlink_office();
    // "Új postai szolgáltatóhely rögzítése": the network of permanent service points of the
    // letter box's provider and category, found or inserted; 0 when there is none (told).
    int office_network();

protected:
    void read_own() override;
    std::optional<save_answer> check_first() override;
};

}  // namespace qaltin::postal
