#pragma once
// The radio modem and GPS window of the tracking application, "Rádió modem vezérlése soros
// porton keresztül" ("Közvetlen GPS mérés" in the call mode "GPS"): reads GPS sentences and
// modem frames from one serial port, stores the positions as messages of the tracking
// database under the running service, and shows the decoded frames. The reading and the
// storing are widget-free (stream_parser, tracking_store); the form wires the port, the
// timer and the buttons to them.

#include "siblings/environment.h"
#include "siblings/tracking/route_map.h"
#include "siblings/tracking/stream_parser.h"
#include "siblings/tracking/tracking_store.h"

#include "geodesy/foldrajzipont.h"
#include "maps/map_caller.h"
#include "maps/map_opener.h"
#include "shell/user.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSerialPort;
class QSpinBox;
class QTimer;

namespace qaltin::siblings::tracking {

// The form is the map window's caller: the map's events come to eventinterface.
class qibloz_modemvezerlo : public QWidget, public maps::map_caller {
public:
    // Told after each stored GPS position: object code "F_MOV", event "RxNewMess".
    using caller_event = std::function<void(const QString& object, const QString& event)>;

    // mode "GPS" gives the direct GPS look. Without a hosting environment (one with a text
    // `tmpdir`) the form loads the tracking application's own setup.
    explicit qibloz_modemvezerlo(QWidget* parent = nullptr, const QString& mode = QStringLiteral("NORMAL"),
                                 caller_event caller = {}, const kornyezet* host_env = nullptr);
    ~qibloz_modemvezerlo() override;

    bool database_open();
    void database_close();
    // Start and Stop as their buttons do them.
    void start_clicked();
    void stop_clicked();
    // Stores the current point: 1 stored, -1 no valid position, -10 not stored.
    int savecurgpspoz();
    // Everything waiting at the port, through the parser.
    void rx_vezerles();

    // The route map (`pb_view`): a click shows it, a right click closes it.
    void view_clicked();
    void view_right_clicked();
    bool mapview() const { return mapview_; }
    maps::map_handle* mapwindow() const { return mapwindow_.get(); }
    const route_map& route() const { return route_; }

    bool vaneventinterface() const override { return true; }
    QVariant eventinterface(const QString& ob, const QString& eventid, double para3 = 0, double para4 = 0,
                            double para5 = 0) override;
    void set_mapview(bool shown) override { mapview_ = shown; }
    // The map takes its directories from the tracking environment.
    const shell::radiokornyezet* oenv() const override { return &map_env_; }

    QSerialPort& port() { return *port_; }
    const QString& port_state() const { return cpm_statusz_; }
    qint64 service_id() const;
    const kornyezet& env() const { return oenv_; }
    // The running program's user, or every right when the form runs alone. Start and every
    // stored position need its save right.
    const shell::dolgozo& worker() const { return worker_; }
    const geodesy::foldrajzipont& current_point() const { return okoordpont_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void take_position(const gps_position& p);
    void show_frame(const radio_frame& f);
    void timer_tick();
    void end_service();

    kornyezet oenv_;
    caller_event caller_;
    QString whivas_uzemmod_;
    QString dbfnevelo_;
    tracking_store store_;
    stream_parser parser_;
    geodesy::foldrajzipont okoordpont_;
    bool kileptetes_ = false;
    bool old_used_uzenet_ = false;
    QString old_dbc_;  // the container current at creation; empty: none
    QString gpsinpallapot_;
    QString cpm_statusz_;
    QString port_device_;
    QString port_settings_;
    route_map route_;
    std::unique_ptr<maps::map_handle> mapwindow_;
    bool mapview_ = false;
    shell::radiokornyezet map_env_;
    shell::dolgozo worker_;

    QLabel* lb_pr_ceg_nev_ = nullptr;
    QLineEdit* radiokod_ = nullptr;
    QSpinBox* idokoz_ = nullptr;
    QSpinBox* get_portnum_ = nullptr;
    QLineEdit* get_portset_ = nullptr;
    QLineEdit* szolgid_ = nullptr;
    QPlainTextEdit* megjegyzes_ = nullptr;
    QPlainTextEdit* edit_data_ = nullptr;
    QCheckBox* cb_gpsmeres_ = nullptr;
    QPushButton* pb_datainp_ = nullptr;
    QPushButton* pb_datainp_end_ = nullptr;
    QPushButton* pb_view_ = nullptr;
    QPushButton* pb_esc_ = nullptr;
    QTimer* timer_poz_ = nullptr;
    QSerialPort* port_ = nullptr;
};

// Registers the form with the form registry under `qibloz_modemvezerlo`.
void register_tracking_forms();

}  // namespace qaltin::siblings::tracking
