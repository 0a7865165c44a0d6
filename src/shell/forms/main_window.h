#pragma once
// The main window `qelmo`: the splash painted on its background, the main menu, the exit
// sequence of the File menu and the shutdown handler that runs when the window is closed.

#include <QMainWindow>
#include <QMdiArea>

class QSessionManager;

namespace qaltin::shell {

class app_context;

// The client area of the main window, where the forms open: the splash (`qumcls`) is its
// background, re-centred on every resize while the running environment exists.
class splash_view : public QMdiArea {
    Q_OBJECT
public:
    explicit splash_view(app_context* ctx, QWidget* parent = nullptr);
    void set_cleared(bool cleared);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    app_context* ctx_;
    bool cleared_ = false;
};

class main_window : public QMainWindow {
    Q_OBJECT
public:
    explicit main_window(app_context* ctx, QWidget* parent = nullptr);
    // Keeps the window's place and state for the next start.
    ~main_window() override;

    // Shows the window as the user left it the last time, kept within the screen's available
    // area, or maximised on that area (filling it also where no window manager maximises it).
    void show_as_left();

    // Shrinks the window to at most 1900 by 980 pixels; a smaller one keeps its size.
    void limit_size();
    // The caption: "Qaltin program   /Ver.:6.2.8/    >Env.: Alapeset<".
    static QString caption_for(const QString& prog_caption, const QString& version, const QString& setupname);

    // The exit bar "Kilépés a programból": menu off, databases closed, objects released,
    // background cleared, "See You Later!" for one second, the run ends with status 0.
    // A form that refuses to close (its unsaved-edits question answered No) stops the exit.
    void exit_sequence();
    // `qum_shutdown`: windows released, databases closed, the run ends. The forms are asked
    // to close first; one that refuses (its unsaved edits kept) stops it: false.
    bool qum_shutdown();

    splash_view* splash() const { return splash_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Asks every open form to close; false when one refuses and stays.
    bool close_forms();
    // Moves and shrinks the window, frame and all, into its screen's available area.
    void keep_on_screen();
    void ask_before_logout(QSessionManager& manager);

    app_context* ctx_;
    splash_view* splash_;
    bool ending_ = false;
};

}  // namespace qaltin::shell
