/*
 * Builds the map's button panel and its shortcut menu and wires them to the map. A panel button
 * other than close and "SetUp" ends with the caller's `after` hook, where the caller can bring the
 * readout up to date through show_state(). The handlers copy the options but hold the map by
 * reference, so the map must outlive the panel and the menu's parent. The returned map_panel has
 * plain pointers to labels and buttons that their Qt parents own and delete.
 */
#include "maps/forms/map_panel.h"

#include "maps/forms/mappich_setup.h"

#include <QCursor>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qaltin::maps {

QToolButton* tool_button(QWidget* parent, const char* name, const QString& text, const QString& tip,
                         const QString& status)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(tip);
    b->setStatusTip(status);
    // A click leaves the keyboard focus where it was, so using the panel does not take the keys
    // away from another widget.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    return b;
}

map_panel build_map_panel(QWidget* panel, terkep2_map& map, const map_panel_options& options)
{
    map_panel out;
    // Takes a copy of the options, because the reference argument may be gone by the time a button
    // is clicked. A missing hook is skipped here, so the handlers below can call `after` untested.
    const auto after = [options] {
        if (options.after)
            options.after();
    };
    // Giving the panel to the constructor installs the layout, so `panel` must come without a
    // layout of its own.
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);

    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    auto* pb_kilep = tool_button(panel, "pb_kilep", QString(), QStringLiteral("Térkép lezárása"),
                                 QStringLiteral("Kilépés a térképes megjelenítésből"));
    pb_kilep->setIcon(panel->style()->standardIcon(QStyle::SP_DialogCloseButton));
    QObject::connect(pb_kilep, &QToolButton::clicked, panel, [&map] { map.closewindow(); });
    auto* pb_printmap = tool_button(panel, "pb_printmap", QString(), QStringLiteral("Térkép kinyomtatása"),
                                    options.older
                                        ? QStringLiteral("A megjelenített térképet a default printeren kinyomtatja.")
                                        : QStringLiteral("A megjelenített térképet a default printeren kinyomtatja. vagy jobb gombra menü"));
    pb_printmap->setIcon(panel->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    // Without a print function the button stays visible but disabled, and no handler is connected
    // that would call the empty function.
    pb_printmap->setEnabled(bool(options.print));
    if (options.print) {
        QObject::connect(pb_printmap, &QToolButton::clicked, panel, [options, after] {
            options.print(QStringLiteral("DEFAULT"));
            after();
        });
        if (!options.older) {
            // Only under this policy does Qt emit customContextMenuRequested; with the default one
            // the right click would not reach the handler below.
            pb_printmap->setContextMenuPolicy(Qt::CustomContextMenu);
            QObject::connect(pb_printmap, &QWidget::customContextMenuRequested, panel,
                             [pb_printmap, options, after](const QPoint& at) {
                                 // On the stack, because exec() blocks until the menu closes and
                                 // the chosen entry's handler has run by the time it returns.
                                 QMenu menu(pb_printmap);
                                 menu.setObjectName(QStringLiteral("printmap_menu"));
                                 const std::pair<const char*, const char*> modes[] = {
                                     {"Default nyomtatóra", "DEFAULT"},
                                     {"Nyomtató prompt", "PROMPT"},
                                     {"Nyomtatás file-ba", "PLTFILE"}};
                                 for (const auto& [caption, mode] : modes) {
                                     const QString m = QString::fromLatin1(mode);
                                     menu.addAction(QString::fromUtf8(caption), pb_printmap, [options, after, m] {
                                         options.print(m);
                                         after();
                                     });
                                 }
                                 // Dismissing the menu does nothing.
                                 menu.exec(pb_printmap->mapToGlobal(at));
                             });
        }
    }
    auto* pb_terkepsetup = tool_button(panel, "pb_terkepsetup", QStringLiteral("SetUp"),
                                       QStringLiteral("Megjelenítési opciók"), QStringLiteral("Térkép beállítások változtatása."));
    // The hook is tested at the click: without one the button stays enabled and does nothing.
    QObject::connect(pb_terkepsetup, &QToolButton::clicked, panel, [options] {
        if (options.setup)
            options.setup();
    });
    auto* info = tool_button(panel, "start_eclr_scx", QStringLiteral("Infó"), QString(),
                             QStringLiteral("Néhány információ megjelenítése az ablakban."));
    info->setEnabled(!options.older);
    QObject::connect(info, &QToolButton::clicked, panel, [&map, after] {
        map.start_eclr_scx();
        after();
    });
    for (QToolButton* b : {pb_kilep, pb_printmap, pb_terkepsetup, info})
        top->addWidget(b);

    auto* middle = new QHBoxLayout;
    layout->addLayout(middle);
    auto* pbg_mapmove = new QWidget(panel);
    pbg_mapmove->setObjectName(QStringLiteral("pbg_mapmove"));
    auto* arrows = new QGridLayout(pbg_mapmove);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(1);
    // Listed row by row from the top left, so the place in the array gives both the direction and
    // the grid cell. The middle button has no arrow, but it is wired like the others and sends 5.
    const QString pictures[] = {QStringLiteral("↖"), QStringLiteral("↑"), QStringLiteral("↗"),
                                QStringLiteral("←"), QString(),           QStringLiteral("→"),
                                QStringLiteral("↙"), QStringLiteral("↓"), QStringLiteral("↘")};
    // v counts from 1, while the array and the grid count from 0. For v = 6 the picture is
    // pictures[5], "→", and the cell is row 5 / 3 = 1, column 5 % 3 = 2: the middle row at the
    // right.
    for (int v = 1; v <= 9; ++v) {
        const QByteArray name = "pb_mapmove" + QByteArray::number(v);
        auto* b = tool_button(pbg_mapmove, name.constData(), pictures[v - 1], QString());
        b->setFixedSize(24, 24);
        arrows->addWidget(b, (v - 1) / 3, (v - 1) % 3);
        QObject::connect(b, &QToolButton::clicked, panel, [&map, after, v] {
            map.pan(v);
            after();
        });
    }
    middle->addWidget(pbg_mapmove);
    auto* zooms = new QVBoxLayout;
    middle->addLayout(zooms);
    auto* plus_a = tool_button(panel, "pb_winnagyit", QStringLiteral("+A+"), QStringLiteral("Ablak nagyítás"),
                               QStringLiteral("Nagyítás adott nagyságra"));
    auto* minus_z = tool_button(panel, "pb_kicsinyit", QStringLiteral("-Z-"), QStringLiteral("1.5x kicsinyítés"));
    auto* plus_z = tool_button(panel, "pb_nagyit", QStringLiteral("+Z+"), QStringLiteral("2x nagyítás"));
    QObject::connect(plus_a, &QToolButton::clicked, panel, [&map, after] { map.pb_winnagyit(); after(); });
    QObject::connect(minus_z, &QToolButton::clicked, panel, [&map, after] { map.pb_kicsinyit(); after(); });
    QObject::connect(plus_z, &QToolButton::clicked, panel, [&map, after] { map.pb_nagyit(); after(); });
    for (QToolButton* b : {plus_a, minus_z, plus_z}) {
        b->setFixedWidth(40);
        zooms->addWidget(b);
    }
    middle->addStretch();

    auto* pbg_rajzmuv = new QWidget(panel);
    pbg_rajzmuv->setObjectName(QStringLiteral("pbg_rajzmuv"));
    auto* drawing = new QHBoxLayout(pbg_rajzmuv);
    drawing->setContentsMargins(0, 0, 0, 0);
    // `op` is the word handed to the map at a click, `code` the number the map reports back as its
    // armed tool. Both in a row must mean the same tool, or show_state() would mark another button
    // than the one clicked.
    struct drawing_tool {
        const char* name;
        const char* caption;
        const char* tip;
        const char* op;
        int code;
    };
    const drawing_tool tools[] = {{"pb_pont", "Pont", "Új pont", "PONT", tool::pont},
                                  {"pb_vonal", "Vonal", "Új vonal", "VONAL", tool::vonal},
                                  {"pb_kor", "Kör", "Új kör", "KOR", tool::kor}};
    for (const drawing_tool& t : tools) {
        auto* b = tool_button(pbg_rajzmuv, t.name, QString::fromUtf8(t.caption), QString::fromUtf8(t.tip));
        const QString op = QString::fromLatin1(t.op);
        QObject::connect(b, &QToolButton::clicked, panel, [&map, after, op] {
            map.pbg_rajzmuv(op);
            after();
        });
        drawing->addWidget(b);
        // Kept under the tool code, since show_state() compares this key with the map's armed
        // tool.
        out.drawing_buttons.insert(t.code, b);
    }
    layout->addWidget(pbg_rajzmuv);

    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    // The sample texts here and in the next label are replaced by show_state() before the panel is
    // returned.
    out.say_eger_eovxy = new QLabel(QStringLiteral(" 999999 / 999999"), panel);
    out.say_eger_eovxy->setObjectName(QStringLiteral("say_eger_eovxy"));
    out.say_tavirany = new QLabel(QStringLiteral(" 9999.9 km / 999.9°"), panel);
    out.say_tavirany->setObjectName(QStringLiteral("say_tavirany"));
    for (QLabel* l : {out.say_eger_eovxy, out.say_tavirany}) {
        l->setFont(fixed);
        // The width comes from a sample in the same fixed font, so the panel does not change its
        // width with each new readout as long as the text is no longer than the sample.
        l->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QStringLiteral(" 9999999 / 9999999°")));
        layout->addWidget(l);
    }
    // Has to come after the labels and the drawing buttons are made, as it writes to both labels
    // and may walk through the buttons.
    out.show_state(map);
    return out;
}

// The menu belongs to `parent`, and the caller shows it. Both hooks are called untested, so
// neither may be empty: calling an empty std::function throws.
QMenu* build_map_menu(QWidget* parent, terkep2_map& map, const std::function<void()>& after,
                      const std::function<void()>& setup)
{
    auto* menu = new QMenu(parent);
    // Adds an entry that passes its code to the map and then runs `after`. The target menu is a
    // parameter, so the same helper fills the main menu and the "Zoom Fix" submenu.
    const auto arm = [&map, after, parent](QMenu* m, const QString& caption, int code) {
        m->addAction(caption, parent, [&map, after, code] {
            map.arm_menu_tool(code);
            after();
        });
    };
    arm(menu, QStringLiteral("Ref.pont áthelyezés"), tool::refpont);
    arm(menu, QStringLiteral("Zoom 2x"), tool::zoom_in);
    arm(menu, QStringLiteral("Zoom 0.5x"), tool::zoom_out);
    arm(menu, QStringLiteral("Zoom Magyarország"), tool::country);
    QMenu* fixed = menu->addMenu(QStringLiteral("Zoom Fix"));
    // The order is tied to the tool codes: entry i gets tool::scale_1m + i, so "500000" at i = 2
    // gets scale_1m + 2. A scale added or moved here needs the codes in the same order and the
    // loop's count of 7 adjusted.
    const char* scales[] = {"1000000", "800000", "500000", "250000", "100000", "50000", "25000"};
    for (int i = 0; i < 7; ++i)
        arm(fixed, QStringLiteral("Zoom 1:") + QString::fromLatin1(scales[i]), tool::scale_1m + i);
    menu->addAction(QStringLiteral("Kép frissítés"), parent, [&map] { map.clear_and_redraw(); });
    // The cursor is read when the entry is chosen, so the point is where the pointer stands then
    // and not where the menu was opened. It is passed on in the parent's own coordinates.
    menu->addAction(QStringLiteral("Információ"), parent,
                    [&map, parent] { map.dblclick(parent->mapFromGlobal(QCursor::pos())); });
    menu->addAction(QStringLiteral("Térkép beállítások ..."), parent, [setup] { setup(); });
    menu->addAction(QStringLiteral("BMP beállítások ..."), parent, [&map, parent] {
        // True means that the browser was shown, whether or not a row was changed, so the map is
        // redrawn after each visit and left alone when the catalogue did not open.
        if (run_mappich_setup(parent, map.mappicdir, map.eger_eov.x, map.eger_eov.y, map.mapset.bmpview,
                              map.view.m_pixel))
            map.clear_and_redraw();
    });
    return menu;
}

// The texts are set at each call, the palettes only when the armed tool has changed, so it can be
// called after each action at little cost.
void map_panel::show_state(const terkep2_map& map)
{
    say_eger_eovxy->setText(map.say_eger_eovxy);
    say_tavirany->setText(map.say_tavirany);
    // An armed drawing tool's caption takes the panel's colour: the button shows it armed.
    if (shown_tool != map.armed_drawing_tool()) {
        shown_tool = map.armed_drawing_tool();
        // Goes through all the buttons, so that the tool armed before gets its black caption back.
        // A code that matches no key leaves every caption black.
        for (auto it = drawing_buttons.begin(); it != drawing_buttons.end(); ++it) {
            QPalette pal = it.value()->palette();
            pal.setColor(QPalette::ButtonText, it.key() == shown_tool ? pal.color(QPalette::Button) : QColor(Qt::black));
            it.value()->setPalette(pal);
        }
    }
}

}  // namespace qaltin::maps
