#include "station/picklists/forms/list_window.h"

#include "platform/ui/form_host.h"

#include <QStyle>

namespace qaltin::station::picklists {

QSize main_room()
{
    return ui::window_room().size();
}

ok_close make_ok_close(QDialog* dlg, const std::function<void()>& ok_action)
{
    ok_close b;
    b.ok = new QPushButton(QStringLiteral("Ok"), dlg);
    b.ok->setObjectName(QStringLiteral("pb_ok"));
    b.ok->setStatusTip(QStringLiteral("Ugrás a kiválasztott rekordra."));
    b.ok->setToolTip(QStringLiteral("Kiválasztás"));
    b.ok->setAutoDefault(false);
    b.esc = new QPushButton(dlg);
    b.esc->setObjectName(QStringLiteral("pb_esc"));
    b.esc->setIcon(dlg->style()->standardIcon(QStyle::SP_DialogCloseButton));
    b.esc->setStatusTip(QStringLiteral("Kilépés az ablakból választás nélkül"));
    b.esc->setToolTip(QStringLiteral("Kilépés"));
    b.esc->setAutoDefault(false);
    QObject::connect(b.ok, &QPushButton::clicked, dlg, ok_action);
    QObject::connect(b.esc, &QPushButton::clicked, dlg, &QDialog::reject);
    return b;
}

}  // namespace qaltin::station::picklists
