/*
 * Bytes from one serial port pass through the parser and become either decoded frames or GPS
 * sentences. Both can move the current point, okoordpont_, which savecurgpspoz then writes to the
 * tracking database, draws on an open route map and reports to the caller. What triggers a store
 * is a sentence, a timer tick or a repeated press of Start, depending on the interval. Two small
 * state strings steer this: cpm_statusz_ for the port and gpsinpallapot_ for the recording. The
 * database is opened in the constructor and given back in closeEvent, after the running service
 * has been stopped.
 */
#include "siblings/tracking/forms/qibloz_modemvezerlo.h"

#include "siblings/tracking/serial_settings.h"

#include "maps/terkep2_map.h"

#include "shell/app_context.h"
#include "shell/dbctable.h"
#include "shell/form_registry.h"
#include "shell/qumrutin.h"

#include "platform/db/alias_registry.h"
#include "platform/message.h"
#include "platform/ui/form_host.h"
#include "platform/ui/window_teardown.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace qaltin::siblings::tracking {

namespace {

// Lower-case letters alone are told apart; 'n', like any letter not listed, gives no parity.
QSerialPort::Parity parity_of(char p)
{
    switch (p) {
    case 'e': return QSerialPort::EvenParity;
    case 'o': return QSerialPort::OddParity;
    case 'm': return QSerialPort::MarkParity;
    case 's': return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}

// The stop bits come in tenths so that one and a half stays a whole number: 10 is one, 15 one and
// a half, 20 two. Any other value counts as one.
QSerialPort::StopBits stop_bits_of(int tenths)
{
    return tenths == 20 ? QSerialPort::TwoStop : tenths == 15 ? QSerialPort::OneAndHalfStop : QSerialPort::OneStop;
}

// Gives back the same pointer with its own type, so a widget can be created, named and stored in
// its member in one expression. A null status or tip leaves that text unset. The texts are read as
// UTF-8 because they carry accented letters.
template <typename W>
W* named(W* w, const char* name, const char* status, const char* tip)
{
    w->setObjectName(QString::fromLatin1(name));
    if (status)
        w->setStatusTip(QString::fromUtf8(status));
    if (tip)
        w->setToolTip(QString::fromUtf8(tip));
    return w;
}

// Two upper-case digits for a byte with a space between bytes: the bytes 10 and 255 give "0A FF".
QString hex_bytes(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

}  // namespace

// The store starts as a placeholder because worker_ is declared after store_ and is not yet
// constructed when the initializer list runs; the working store is assigned in the body, once the
// worker is known. A database that cannot be opened does not stop the construction: the form is
// still built in full, and showEvent closes it.
qibloz_modemvezerlo::qibloz_modemvezerlo(QWidget* parent, const QString& mode, caller_event caller, const kornyezet* host_env)
    : QWidget(parent), oenv_(qibloz_kornyezet()), caller_(std::move(caller)), whivas_uzemmod_(mode), store_(QString(), shell::dolgozo())
{
    setObjectName(QStringLiteral("qibloz_modemvezerlo"));
    if (host_env && host_env->is_text(QStringLiteral("tmpdir"))) {
        (void)oenv_.read_from_mem(*host_env);  // the source was tested above: the copy cannot be refused
    } else {
        // The start directory has to be in place before the setup is loaded, so it is taken from
        // the running program when there is one.
        if (shell::app_context* ctx = shell::app_context::current())
            oenv_.start_dir = ctx->radioenv.start_dir;
        (void)oenv_.inic_load();  // a setup that does not load leaves the class's values, which the open then answers for
    }
    worker_ = shell::running_worker();
    store_ = tracking_store(dbfnevelo_, worker_);
    // -1 in both coordinates means that no position has arrived yet.
    okoordpont_.eovx = okoordpont_.eovy = -1;
    map_env_.start_dir = oenv_.start_dir;
    // Pointers to members pair each directory field of the map's environment with the property of
    // the same name, so one more directory needs just one more pair. The values are copied once; a
    // later change in oenv_ does not reach the map.
    for (const auto& [member, property] : {std::pair{&shell::radiokornyezet::tmpdir, "tmpdir"}, std::pair{&shell::radiokornyezet::mapdir, "mapdir"},
                                           std::pair{&shell::radiokornyezet::mappicdir, "mappicdir"},
                                           std::pair{&shell::radiokornyezet::dtmdir, "dtmdir"},
                                           std::pair{&shell::radiokornyezet::refdir, "refdir"}})
        map_env_.*member = oenv_.text(QString::fromLatin1(property));
    database_open();
    build();
}

// The port is closed here for a form destroyed without being closed. Stopping the service and
// giving back the database belong to closeEvent, not to the destructor.
qibloz_modemvezerlo::~qibloz_modemvezerlo()
{
    ui::detach_children(this);
    if (port_ && port_->isOpen())
        port_->close();
}

// Notes what was there before, so that database_close can put it back: the current container, and
// whether the `uzenet` table was already open. In the second case the tables belong to someone
// else and are used as they are. A negative answer from the open sets kileptetes_, which is how
// the failure reaches showEvent.
bool qibloz_modemvezerlo::database_open()
{
    if (const shell::dbc_container* c = shell::dbc_workspace::instance().current())
        old_dbc_ = c->path;
    if (db::alias_registry::instance().is_open(dbfnevelo_ + QStringLiteral("uzenet"))) {
        old_used_uzenet_ = true;
        return true;
    }
    const int r = shell::qumrutin(QStringLiteral("QIBLOZ_DBC_OPEN"), &oenv_, dbfnevelo_, QStringLiteral("OFF")).toInt();
    kileptetes_ = r < 0;
    return !kileptetes_;
}

void qibloz_modemvezerlo::database_close()
{
    // Tables that were open before this form stay open for whoever opened them, and the current
    // container is not touched.
    if (old_used_uzenet_)
        return;
    if (db::alias_registry::instance().is_open(dbfnevelo_ + QStringLiteral("uzenet")))
        (void)shell::qumrutin(QStringLiteral("QIBLOZ_DBC_CLOSE"), dbfnevelo_);  // the close always answers 0
    // The container that was current before the form opened is current again.
    auto& ws = shell::dbc_workspace::instance();
    // With no earlier container the state to restore is none current, so the one left current is
    // closed rather than replaced.
    if (old_dbc_.isEmpty()) {
        if (const shell::dbc_container* c = ws.current())
            ws.close(c->path);
    } else {
        ws.set_current(ws.find(old_dbc_));
    }
}

void qibloz_modemvezerlo::build()
{
    // The call mode changes the title and the background colour here and nothing else; recording
    // is governed by the check box.
    const bool gps_look = whivas_uzemmod_ == u"GPS";
    setWindowTitle(gps_look ? QStringLiteral("Közvetlen GPS mérés") : QStringLiteral("Rádió modem vezérlése soros porton keresztül"));
    // With CustomizeWindowHint the title bar has just the parts named here, so it shows no close
    // button: the user leaves by `pb_esc` or Escape.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    if (gps_look) {
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(255, 255, 128));
        setPalette(p);
        setAutoFillBackground(true);
    }

    const QString firm = oenv_.text(QStringLiteral("pr_ceg_nev")).trimmed();
    lb_pr_ceg_nev_ = named(new QLabel(u' ' + (firm.isEmpty() ? default_firm_name() : firm) + u' ', this), "lb_pr_ceg_nev",
                           nullptr, nullptr);
    radiokod_ = named(new QLineEdit(QStringLiteral("AAA1"), this), "radiokod", "GPS-hez rendelt rádiókód", "Rádiókód");
    radiokod_->setMaxLength(4);
    // textEdited comes from the user's typing and not from setText, so the change made here does
    // not call back. setText moves the cursor to the end, hence the restore: typing "b" after the
    // first letter of "AA1" gives "ABA1" with the cursor still at 2.
    connect(radiokod_, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int at = radiokod_->cursorPosition();
            radiokod_->setText(t.toUpper());
            radiokod_->setCursorPosition(at);
        }
    });
    connect(radiokod_, &QLineEdit::editingFinished, this, [this] { radiokod_->setText(normalized_radiokod(radiokod_->text())); });
    idokoz_ = named(new QSpinBox(this), "idokoz", "Hány másodpercenként történjen a GPS pozíció mentése",
                    "GPS pozíció gyakorisága [sec]");
    // 0 is a meaningful value: no timer, and the Start button turns into a button for saving by
    // hand.
    idokoz_->setRange(0, 500);
    idokoz_->setSingleStep(5);
    idokoz_->setValue(30);
    get_portnum_ = named(new QSpinBox(this), "get_portnum", "Soros port száma", "Soros port száma");
    get_portnum_->setRange(1, 9);
    // A number outside the range is pulled to its nearer end: 0 becomes 1 and 12 becomes 9.
    get_portnum_->setValue(std::clamp(oenv_.number(QStringLiteral("radiocpnum")), 1, 9));
    get_portset_ = named(new QLineEdit(oenv_.text(QStringLiteral("radiocpset")), this), "get_portset",
                         "Soros port beállítási paraméterei", "Port beállítása");
    szolgid_ = named(new QLineEdit(QStringLiteral("-1"), this), "szolgid", "Szolgálat egyedi azonosítója   /Automatikus kiosztású/",
                     "Szolgálat azonosító");
    // The field is disabled because it is also the form's record of the running service:
    // service_id reads it back, and -1 means none.
    szolgid_->setEnabled(false);
    megjegyzes_ = named(new QPlainTextEdit(this), "megjegyzes", "Szolgálathoz tartozó megjegyzés", "Szolgálat megjegyzése");
    edit_data_ = named(new QPlainTextEdit(this), "edit_data", "Soros porton keresztül adott/vett utolsó byte-ok",
                       "Kommunikációs byte-ok");
    edit_data_->setReadOnly(true);
    cb_gpsmeres_ = named(new QCheckBox(QStringLiteral("GPS útvonal rögzítés"), this), "cb_gpsmeres",
                         "Bekapcsolva közvetlen GPS útvonal mérés történik", "Közvetlen útvonal rögzítés");
    pb_datainp_ = named(new QPushButton(QStringLiteral("Start"), this), "pb_datainp",
                        "Soros porton keresztül történő kommunikáció indítása", "Kommunikáció indítása");
    pb_datainp_end_ = named(new QPushButton(QStringLiteral("Stop"), this), "pb_datainp_end", "Kommunikáció leállítása",
                            "Kommunikáció leállítása");
    pb_view_ = named(new QPushButton(this), "pb_view", "Térképes megjelenítés bekapcsolása", "Térkép");
    pb_view_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    pb_view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pb_view_, &QPushButton::clicked, this, &qibloz_modemvezerlo::view_clicked);
    connect(pb_view_, &QWidget::customContextMenuRequested, this, &qibloz_modemvezerlo::view_right_clicked);
    pb_esc_ = named(new QPushButton(this), "pb_esc", "Ablak lezárása", "Kilépés");
    pb_esc_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    auto* grid = new QGridLayout;
    const auto row = [&](int r, const char* label, QWidget* w) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), r, 0);
        grid->addWidget(w, r, 1);
    };
    row(0, "Rádiókód: ", radiokod_);
    row(1, "Időköz: ", idokoz_);
    row(2, "Port : ", get_portnum_);
    grid->addWidget(get_portset_, 2, 2);
    row(3, "Szolgálat ID: ", szolgid_);
    grid->addWidget(new QLabel(QStringLiteral("Megjegyzés: "), this), 4, 0, Qt::AlignTop);
    grid->addWidget(megjegyzes_, 4, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Data: "), this), 5, 0, Qt::AlignTop);
    grid->addWidget(edit_data_, 5, 1, 1, 2);
    megjegyzes_->setMaximumHeight(70);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cb_gpsmeres_);
    buttons->addStretch();
    for (QPushButton* b : {pb_datainp_, pb_datainp_end_, pb_view_, pb_esc_})
        buttons->addWidget(b);
    auto* main = new QVBoxLayout(this);
    main->addWidget(lb_pr_ceg_nev_);
    main->addLayout(grid);
    main->addLayout(buttons);

    timer_poz_ = new QTimer(this);
    timer_poz_->setObjectName(QStringLiteral("timer_poz"));
    // This interval is a starting value; start_clicked sets the one chosen by the user before it
    // starts the timer.
    timer_poz_->setInterval(6000);
    connect(timer_poz_, &QTimer::timeout, this, &qibloz_modemvezerlo::timer_tick);

    // The port takes its number and settings once, as the form opens.
    port_ = new QSerialPort(this);
    port_->setObjectName(QStringLiteral("cp_modem"));
    // start_clicked opens the port with these two copies, so a number or setting edited later in
    // the window does not change the port used.
    port_device_ = serial_device(get_portnum_->value());
    port_settings_ = get_portset_->text().trimmed();
    connect(port_, &QSerialPort::readyRead, this, &qibloz_modemvezerlo::rx_vezerles);
    connect(port_, &QSerialPort::bytesWritten, this, [] { ui::status(QStringLiteral("Elküldve a kívánt adat!"), 2000, true); });

    connect(pb_datainp_, &QPushButton::clicked, this, &qibloz_modemvezerlo::start_clicked);
    connect(pb_datainp_end_, &QPushButton::clicked, this, &qibloz_modemvezerlo::stop_clicked);
    connect(pb_esc_, &QPushButton::clicked, this, &QWidget::close);
    resize(560, 420);
}

// A text that is no number reads as 0, which end_service treats like -1: no service to stop.
qint64 qibloz_modemvezerlo::service_id() const
{
    return szolgid_->text().toLongLong();
}

// One button, several meanings. The first press opens the port and, with the recording box ticked,
// starts a service. Later presses, while cpm_statusz_ is "W", store the current point or start the
// timer. A failure on the first press leaves cpm_statusz_ empty, so the next press tries from the
// beginning.
void qibloz_modemvezerlo::start_clicked()
{
    // Recording writes services and positions: without the save right the port stays closed.
    if (!shell::check_modify_right(worker_))
        return;
    if (cpm_statusz_.isEmpty()) {
        if (!port_->isOpen()) {
            const auto settings = parse_serial_settings(port_settings_);
            if (!settings) {
                ui::message(settings.error(), ui::msg_warning, QStringLiteral("Figyelem"));
                return;
            }
            // Half a sentence or frame left from an earlier session must not be joined to the
            // first bytes of this one.
            parser_.clear();
            port_->setPortName(port_device_);
            if (!port_->open(QIODevice::ReadWrite)) {
                ui::message(QStringLiteral("A(z) %1. soros port (%2) nem nyitható meg:").arg(get_portnum_->value()).arg(port_device_)
                                + shell::str_crlf + port_->errorString(),
                            ui::msg_warning, QStringLiteral("Figyelem"));
                return;
            }
            // The settings are made after the open because a setter then reports whether the
            // device really took the value; on a closed port it would merely note it. The chain
            // stops at the first refusal, so the error text belongs to that setting.
            const bool set = port_->setBaudRate(settings->speed) && port_->setParity(parity_of(settings->parity))
                             && port_->setDataBits(QSerialPort::DataBits(settings->data_bits))
                             && port_->setStopBits(stop_bits_of(settings->stop_tenths));
            if (!set) {
                // Closing the port resets its error text, so the reason is saved first.
                const QString why = port_->errorString();
                port_->close();
                ui::message(QStringLiteral("A(z) %1 soros port nem állítható be így: %2").arg(port_device_, port_settings_)
                                + shell::str_crlf + why,
                            ui::msg_warning, QStringLiteral("Figyelem"));
                return;
            }
        }
        cpm_statusz_ = QStringLiteral("W");
        if (gpsinpallapot_.isEmpty() && cb_gpsmeres_->isChecked()) {
            if (radiokod_->text().trimmed().isEmpty())
                radiokod_->setText(QStringLiteral("AAA1"));
            const qint64 id = store_.meres_start(normalized_radiokod(radiokod_->text()), megjegyzes_->toPlainText());
            // The port is already open and marked as running at this point; both are undone so
            // that a refused service leaves the form as it was before the press.
            if (id < 0) {
                port_->close();
                cpm_statusz_.clear();
                return;
            }
            szolgid_->setText(QString::number(id));
            gpsinpallapot_ = QStringLiteral("W");
            // A point received before the start must not be stored as the first position of the
            // new service.
            okoordpont_.eovx = okoordpont_.eovy = -1;
            if (idokoz_->value() == 0) {
                pb_datainp_->setText(QStringLiteral("SavePoz"));
            } else {
                // Timed recording: the sentences move the point, each tick stores it.
                pb_datainp_->setEnabled(false);
                // Seconds to milliseconds: the default 30 gives 30000, the largest choice 500
                // gives 500000.
                timer_poz_->setInterval(idokoz_->value() * 1000);
                timer_poz_->start();
            }
        }
        return;
    }
    if (!cb_gpsmeres_->isChecked())
        return;
    // From here on the port was already running. If recording began with interval 0 and the user
    // then sets 10, this press starts a timer of 10000 ms under the same service. With the timer
    // already running, a press stores the point at once and the timer goes on.
    if (idokoz_->value() == 0) {
        (void)savecurgpspoz();  // what was not stored has been said
    } else if (!timer_poz_->isActive()) {
        gpsinpallapot_ = QStringLiteral("W");
        timer_poz_->setInterval(idokoz_->value() * 1000);
        timer_poz_->start();
    } else {
        (void)savecurgpspoz();
    }
}

// May be called twice, as when Stop is followed by closing the window: the first call sets the id
// back to -1, so the second writes no stop time.
void qibloz_modemvezerlo::end_service()
{
    if (service_id() > 0)
        (void)store_.meres_stop(service_id());  // a stop time not written has been said
    gpsinpallapot_.clear();
    szolgid_->setText(QStringLiteral("-1"));
}

void qibloz_modemvezerlo::stop_clicked()
{
    // The port goes first, so no further data arrives while the recording is being taken down.
    if (port_->isOpen())
        port_->close();
    gpsinpallapot_.clear();
    timer_poz_->stop();
    cpm_statusz_.clear();
    pb_datainp_->setText(QStringLiteral("Start"));
    pb_datainp_->setEnabled(true);
    end_service();
    ui::bell();
}

void qibloz_modemvezerlo::timer_tick()
{
    ui::status(QStringLiteral("Timer esemény történt"), 2000, true);
    if (gpsinpallapot_ != u"W")
        return;
    // "T" marks a store in progress. Should storing run an event loop of its own, for a message
    // for instance, a tick delivered meanwhile fails the test above and does not store a second
    // time.
    gpsinpallapot_ = QStringLiteral("T");
    (void)savecurgpspoz();  // what was not stored has been said
    gpsinpallapot_ = QStringLiteral("W");
}

// The result speaks of the database alone. A point that was not stored is neither drawn nor
// reported; a stored one that cannot be drawn still returns 1 and is still told to the caller.
int qibloz_modemvezerlo::savecurgpspoz()
{
    qint64 id = 0;
    const int r = store_.savecurgpspoz(okoordpont_.eovx, okoordpont_.eovy, normalized_radiokod(radiokod_->text()), service_id(), &id);
    if (r != 1)
        return r;
    // The map may have been closed at any moment, so the route table, the flag, the handle and the
    // map itself are all tested before drawing. The new position is added to the route first,
    // because the drawing works from the route.
    if (route_.is_open() && mapview_ && mapwindow_ && mapwindow_->map()) {
        outcome drawn = route_.add(id, okoordpont_.eovx, okoordpont_.eovy);
        if (drawn)
            drawn = route_.draw(QStringLiteral("N"), *mapwindow_->map());
        if (!drawn)
            ui::status(QStringLiteral("Az útvonal nem rajzolható: ") + drawn.error(), 3000);
    }
    // Calling an empty std::function throws, and the caller is optional.
    if (caller_)
        caller_(QStringLiteral("F_MOV"), QStringLiteral("RxNewMess"));
    return r;
}

void qibloz_modemvezerlo::view_clicked()
{
    if (mapview_ && mapwindow_ && mapwindow_->is_open()) {
        ui::bell();
        return;
    }
    // The route's table comes before the window: savecurgpspoz adds points only while it is open,
    // and without it no map is shown.
    if (!route_.create(oenv_.dir_path(QStringLiteral("tmpdir")))) {
        ui::status(QStringLiteral("Nem tudtam megnyitni a rajzoláshoz szükséges átmeneti táblát!"), 3000);
        return;
    }
    if (!mapwindow_ || !mapwindow_->is_open()) {
        maps::terkep_startparameter start;
        start.f_terkep_left = 40;
        start.f_terkep_top = 15;
        start.screen_print_type = QStringLiteral("G");
        mapwindow_ = maps::open_terkep2(this, &start);
    } else {
        // The window can still be open with mapview_ false, since set_mapview lets the flag be
        // cleared from outside; it is then reused instead of a second one being opened.
        mapwindow_->bring_to_front();
        mapwindow_->clear_and_redraw();
    }
    mapview_ = mapwindow_ && mapwindow_->is_open();
}

// closeEvent calls this too, so it has to work when no map was ever opened. The route is closed
// before the window that shows it.
void qibloz_modemvezerlo::view_right_clicked()
{
    route_.close();
    if (mapwindow_ && mapwindow_->is_open())
        (void)mapwindow_->closewindow();  // this form keeps no map open: its own answer lets the map go
    mapview_ = false;
    activateWindow();
}

QVariant qibloz_modemvezerlo::eventinterface(const QString& ob, const QString& eventid, double, double, double)
{
    if (ob != u"F_MAP")
        return true;
    if (eventid == u"PRN_GET_FELIRAT")
        return QStringLiteral("Útvonal térkép");
    // When the map is closed from its own side, drawing stops but recording goes on. mapwindow_ is
    // kept; view_clicked asks it whether it is open and replaces it if not.
    if (eventid == u"BeforeCloseMap") {
        route_.close();
        mapview_ = false;
    }
    return true;
}

// The conversion fills a local point, so a failed one leaves the last good position in
// okoordpont_. Longitude is passed before latitude.
void qibloz_modemvezerlo::take_position(const gps_position& p)
{
    geodesy::foldrajzipont point;
    if (outcome converted = point.koordinatakonverzio(QStringLiteral("WGS"), p.longitude, p.latitude, 100.0); !converted) {
        ui::status(converted.error(), 3000);
        return;
    }
    okoordpont_ = point;
}

// Shows a frame and, if it carries a position, moves the current point, but stores nothing itself.
// With a bad checksum the raw bytes are shown and the decoded fields are not used, so a damaged
// frame cannot move the point.
void qibloz_modemvezerlo::show_frame(const radio_frame& f)
{
    QString text = hex_bytes(f.bytes);
    if (!f.checksum_ok) {
        ui::status(QStringLiteral("Rossz CheckSum érték!"), 2000, true);
        edit_data_->setPlainText(text + QStringLiteral("\nRossz CheckSum érték!"));
        return;
    }
    text += QStringLiteral("\nRádiókód: %1  Üzenet: %2  Típus: %3").arg(f.sender).arg(f.message_number).arg(f.type);
    // A position takes precedence over the type: the event and zone of a type 2 frame are shown
    // when it has none.
    if (f.position) {
        take_position(*f.position);
        const QString eov = QStringLiteral("Eov: %1 / %2").arg(okoordpont_.eovx, 6, 'f', 0).arg(okoordpont_.eovy, 6, 'f', 0);
        ui::status(eov, 2000);
        text += QStringLiteral("\n") + eov;
    } else if (f.type == 2) {
        text += QStringLiteral("\nEsemény: %1  Zóna: %2").arg(f.event_code, f.zone_code);
    }
    edit_data_->setPlainText(text);
}

// One call may yield several items or none, since the port delivers bytes in arbitrary pieces. An
// item without a frame is taken to hold a sentence, which is read without a further test.
void qibloz_modemvezerlo::rx_vezerles()
{
    for (const received& item : parser_.feed(port_->readAll())) {
        if (item.frame) {
            show_frame(*item.frame);
            continue;
        }
        take_position(item.sentence->position);
        // The arg calls bind to the literal alone and not to the joined text, so a percent sign in
        // the received sentence cannot be mistaken for a placeholder.
        ui::status(QString::fromLatin1(item.sentence->text) + QStringLiteral("\n%1 / %2\n%3 / %4")
                       .arg(item.sentence->position.latitude, 12, 'f', 8)
                       .arg(item.sentence->position.longitude, 12, 'f', 8)
                       .arg(okoordpont_.eovx, 10, 'f', 2)
                       .arg(okoordpont_.eovy, 10, 'f', 2),
                   2000);
        // While the timer stores the route, a sentence only moves the point.
        if (!timer_poz_->isActive())
            (void)savecurgpspoz();  // what was not stored has been said
    }
}

// The constructor cannot refuse, so a form without its database is closed here. The zero timer
// puts the close off until the event loop runs again, after the show has finished.
void qibloz_modemvezerlo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (kileptetes_)
        QTimer::singleShot(0, this, &QWidget::close);
}

void qibloz_modemvezerlo::closeEvent(QCloseEvent* event)
{
    // A running service ends with the window, and the port closes.
    timer_poz_->stop();
    if (port_->isOpen())
        port_->close();
    cpm_statusz_.clear();
    // The stop time is written to the tracking tables, so this has to come before database_close.
    end_service();
    view_right_clicked();
    database_close();
    QWidget::closeEvent(event);
}

// Escape goes through close and so through the same ending in closeEvent as the exit button.
void qibloz_modemvezerlo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The form is made without a caller or a hosting environment, so it loads its own setup and
// reports stored points to no one. A first argument that is text becomes the mode; an empty list,
// or a first argument such as the number 5, gives "NORMAL".
void register_tracking_forms()
{
    shell::form_registry::instance().add(QStringLiteral("qibloz_modemvezerlo"), [](QWidget* parent, const QVariantList& args) {
        const QString mode = !args.isEmpty() && args[0].typeId() == QMetaType::QString ? args[0].toString() : QStringLiteral("NORMAL");
        auto* form = new qibloz_modemvezerlo(parent, mode);
        // Nothing here keeps the pointer, so the form has to delete itself when it closes.
        form->setAttribute(Qt::WA_DeleteOnClose);
        ui::form_place place;
        place.min_max = false;
        ui::show_form(form, place);
    });
}

}  // namespace qaltin::siblings::tracking
