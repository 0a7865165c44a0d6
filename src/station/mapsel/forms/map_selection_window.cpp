/*
 * Gives the map selection its windows: the base class finds the stations and calls the overridden
 * methods here to show them, while a double click in the popup goes back to the base through
 * show_cell. The list and the popup are held by QPointer because the user can close either at any
 * moment; the list is deleted when it closes, the popup is only hidden and used again. The list
 * also feeds back into the searches, since its displayed order decides which station is met first.
 */
#include "station/mapsel/forms/map_selection_window.h"

#include "maps/terkep2_map.h"
#include "station/registers/forms/xfind.h"
#include "station/registry/forms/registry_map_window.h"

#include "platform/message.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/form_host.h"

#include <QCursor>

#include <algorithm>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qaltin::station::mapsel {

tomblistazo::tomblistazo(terkep_dbc_para& selection, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), selection_(selection)
{
    setObjectName(QStringLiteral("f_curxyobj"));
    setWindowTitle(QStringLiteral("Pillanatnyi pozíció objektumainak listája"));
    reclist_ = new QTreeWidget(this);
    reclist_->setObjectName(QStringLiteral("reclist"));
    reclist_->setRootIsDecorated(false);
    reclist_->setSelectionMode(QAbstractItemView::SingleSelection);
    reclist_->setHeaderLabels(popup_headings());
    const QList<int> widths = popup_column_widths();
    int total = 0;
    for (int c = 0; c < widths.size(); ++c) {
        reclist_->setColumnWidth(c, widths[c]);
        total += widths[c];
    }
    connect(reclist_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { row_chosen(reclist_->indexOfTopLevelItem(item)); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(reclist_);
    // The designed widths add up to 650, so the popup starts 670 pixels wide, with 20 to spare
    // beyond the columns.
    resize(total + 20, popup_designed_height);
}

void tomblistazo::fill_data_from_ocurxy(const curxyobj_obj& data)
{
    // Each row carries its texts in the order of the headings; row_chosen relies on the cell id
    // being the last of them.
    reclist_->clear();
    for (const QStringList& row : data.listdata)
        reclist_->addTopLevelItem(new QTreeWidgetItem(row));
    if (reclist_->topLevelItemCount() > 0)
        reclist_->setCurrentItem(reclist_->topLevelItem(0));
    // The designed widths, wider where a text would not fit whole.
    const QList<int> widths = popup_column_widths();
    int total = 0;
    for (int c = 0; c < widths.size(); ++c) {
        reclist_->resizeColumnToContents(c);
        // Fitting to the contents may also narrow a column, so the designed width is put back as
        // the lower bound.
        reclist_->setColumnWidth(c, std::max(widths[c], reclist_->columnWidth(c)));
        total += reclist_->columnWidth(c);
    }
    // Six stations give a height of 90 + 2 * 16 + 15 = 137. The width stops at the main window's,
    // however long the texts are.
    resize(std::min(total + 20, ui::window_room().width()), popup_height(int(data.listdata.size())));
}

void tomblistazo::place_at(QPoint global)
{
    const QRect room = ui::window_room();
    // A pointer the platform cannot tell (or outside the window) counts as its nearest point.
    const QPoint mouse(std::clamp(global.x(), room.left(), room.right()), std::clamp(global.y(), room.top(), room.bottom()));
    // popup_position counts from the corner of the room, so the corner is taken off and added
    // back: with the room at (100, 50), a mouse at (300, 200) opens a popup that fits at (301,
    // 201). It uses the present size, so the rows must be filled in first.
    move(room.topLeft() + popup_position(mouse - room.topLeft(), size(), room.size()));
}

void tomblistazo::row_chosen(int row)
{
    const QTreeWidgetItem* item = reclist_->topLevelItem(row);
    // An index without a row gives the id 0, which show_cell ignores.
    const qint64 cellaid = item ? item->text(11).trimmed().toLongLong() : 0;
    // Hidden before the registry shows the station: its question must not sit under the popup.
    close();
    selection_.show_cell(cellaid);
}

// ---------------------------------------------------------------------------------------

map_selection_window::~map_selection_window()
{
    // A virtual call from the base destructor would no longer reach this class, so the windows are
    // closed here. The base then closes once more and finds no file left to remove.
    map_selection_window::dbc_close();
    delete popup_;
}

void map_selection_window::dbc_close()
{
    // The list and the popup show the selection: they go with it.
    if (popup_)
        popup_->close();
    if (list_)
        list_->close();
    terkep_dbc_para::dbc_close();
}

bool map_selection_window::list_open() const
{
    return list_ && list_->isVisible();
}

void map_selection_window::open_list(const QString& title)
{
    title_ = title;
    // The new list is loaded before the old window closes, so a failed load leaves the old one on
    // the screen.
    auto list = xfind_list::load(dbc(), dbf_name(), selection_captions());
    if (!list) {
        ui::message(list.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return;
    }
    xfind_para para;
    para.xfw_title = title;
    para.xfw_windowtype = 0;
    para.xfw_jellege = xfind_kijelzo;
    para.xf_path = para.xf_tmpdir = context().tmpdir;
    para.forras_dbfnevelo = dbfnevelo();
    para.forras = context().registry;
    if (list_)
        list_->close();
    auto* w = new xfind(std::move(*list), para, 0);
    // Deletion on close empties list_, which the other methods test before they use the window.
    w->setAttribute(Qt::WA_DeleteOnClose);
    list_ = w;
    ui::show_form(w);
}

void map_selection_window::redraw_list()
{
    if (!list_)
        return;
    auto list = xfind_list::load(dbc(), dbf_name(), selection_captions());
    if (!list) {
        ui::message(list.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return;
    }
    list_->reload(std::move(*list));
}

QList<qint64> map_selection_window::listed_order() const
{
    QList<qint64> order;
    if (!list_open())
        return order;
    const xfind_list& l = list_->list();
    // The view holds indexes into the stored rows; they are turned into rowids, which also
    // identify the rows of the selection table.
    for (int stored : l.view())
        order << l.rowid(stored);
    return order;
}

void map_selection_window::show_in_list(qint64 rowid, const QString& key)
{
    if (!list_ || !list_->isVisible())
        return;
    // The list is a window of the main window's client area: its frame comes to the front.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(list_->parentWidget()))
        sub->raise();
    list_->show_found(rowid, key);
}

void map_selection_window::show_popup(registry::map_window& window, const curxyobj_obj& data)
{
    maps::terkep2_map* map = window.map();
    if (!popup_) {
        popup_ = new tomblistazo(*this);
        if (map) {
            // The map keeps a QPointer of its own, so its call does nothing once the popup has
            // been deleted with the selection.
            map->close_owcurxy = [p = QPointer<tomblistazo>(popup_)] {
                if (p)
                    p->close();
            };
        }
    }
    // The rows set the size that place_at needs, so filling comes before placing.
    popup_->fill_data_from_ocurxy(data);
    popup_->place_at(QCursor::pos());
    popup_->show();
    popup_->raise();
    popup_->reclist()->setFocus();
    if (map)
        map->owcurxy_shown = true;
}

QString map_selection_window::ask_kml_file()
{
    if (kml_file_chooser)
        return kml_file_chooser();
    const auto dialog = ui::make_file_dialog(nullptr, {QStringLiteral("kml"), QStringLiteral("KML file neve"), QStringLiteral("Ok")});
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QStringLiteral("kml"));
    dialog->setDirectory(context().tmpdir);
    // A file of the name that is there already is replaced only after the dialog asked.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().constFirst();
}

void install_map_services()
{
    // The first service makes a new selection object at each call, so two of them do not share a
    // work database.
    registry::set_map_services({[] { return std::make_unique<map_selection_window>(); }, &registry::open_terkep2_map});
}

}  // namespace qaltin::station::mapsel
