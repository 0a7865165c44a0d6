#pragma once
// A map label: a plus sign on a point of its holding form with a text behind it. It is a
// transparent child of the holder, so what lies under it is never read or saved: moving it
// lets the holder paint its old place again. The box is clipped to the holder; a box that
// keeps fewer than 2 visible pixels in width or height is not drawn.

#include <QString>
#include <QWidget>

namespace qaltin::siblings {

class mappoz_felirat_old : public QWidget {
public:
    // The label "Üres" with its plus sign on the point (3, 7).
    explicit mappoz_felirat_old(QWidget* holder);
    // An empty text becomes "Üres felirat".
    mappoz_felirat_old(QWidget* holder, const QString& text, int x = 3, int y = 7);

    QString felirat() const { return felirat_; }
    void set_felirat(const QString& text);
    int currentx() const { return currentx_; }
    int currenty() const { return currenty_; }
    static constexpr int offset_x = 3;
    static constexpr int offset_y = 7;

    // Takes the new point and draws the label there; the old place shows the holder again.
    void move_to(int x, int y);
    // Measures and draws again (after the holder changed size).
    void refresh();
    // Whether the label is drawn (false while its box is too small).
    bool drawn() const { return isVisible(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString shown() const { return QStringLiteral("+") + felirat_; }

    QString felirat_;
    int currentx_ = 3;
    int currenty_ = 7;
};

}  // namespace qaltin::siblings
